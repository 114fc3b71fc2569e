/*
 * Covers a preset rename from start to finish: checking the typed name, looking for a clash in the
 * folder, moving the file and rewriting the name stored in it, then carrying the user's
 * favourites, rating and recent entries to the new key. The disk tests work in temporary folders
 * and judge the outcome by listing the folder and reading files back. Two of them keep Pad.xml and
 * pad.xml side by side, so they expect a case-sensitive file system.
 */
#include "LibraryTestUtils.h"
#include "library/FenkPresetLibrary.h"
#include "library/FenkPresetRename.h"
#include "library/FenkUserSettings.h"

#include <gtest/gtest.h>

namespace
{
using namespace FenkPresetRename;

// The name goes into the XML unescaped, so callers must pass one without quotes, ampersands or
// angle brackets. The fixed old modified time lets a test see that a rename stamped a new one.
void writePreset (const juce::File& file, const juce::String& name)
{
    fenktest::writeText (file, "<?xml version=\"1.0\"?>\n<FENK>\n  <PARAM id=\"cutoff\" value=\"0.25\"/>\n  <FenkMeta name=\""
                                   + name + "\" modified=\"2020-01-01T00:00:00Z\"/>\n</FENK>\n");
}

// Lists files and folders directly inside the folder, so one comparison also shows a leftover
// temporary file. The sort heeds case, which puts "Pad.xml" before "pad.xml" whatever order the
// file system returns.
juce::String listing (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names.joinIntoString (",");
}

const juce::String forbidden = "The name can't contain any of these characters: < > : \" / \\ | ? *";
} // namespace

TEST (PresetRename, NameRules)
{
    struct Case
    {
        juce::String name;
        juce::String message;   // empty: accepted
    };
    // Rows where two rules apply pin the order of the checks: "." both starts and ends with a
    // period and must report the end. Reserved names are matched ignoring case on the part before
    // the period, so "Con.txt" fails, while "COM10" and "CONSOLE" pass because the match must be
    // whole.
    const Case cases[] = {
        { "  Warm Pad  ", {} },
        { juce::String::repeatedString ("a", 100), {} },
        { juce::String::repeatedString ("a", 101), "The name is too long (100 characters at most)." },
        { juce::String::repeatedString (juce::String::charToString (0x00e9), 100), {} },   // code points, not bytes
        { "", "The name can't be empty." },
        { "   ", "The name can't be empty." },
        { "A/B", forbidden },
        { "Tab\there", "The name can't contain control characters." },
        { "A*\x01", forbidden },                    // the first offending character decides
        { juce::String ("x") + juce::String::charToString (127), "The name can't contain control characters." },
        { juce::String ("x") + juce::String::charToString (0x85), "The name can't contain control characters." },   // C1
        { juce::String::charToString (0x202e) + "daP", "The name can't contain control characters." },           // bidi override
        { juce::String ("a") + juce::String::charToString (0x2066) + "b", "The name can't contain control characters." },
        { "Pad.", "The name can't end with a period." },
        { ".Pad", "The name can't start with a period." },
        { ".", "The name can't end with a period." },
        { "CON", "\"CON\" is a reserved name on Windows. Please choose another." },
        { "con", "\"con\" is a reserved name on Windows. Please choose another." },
        { "Con.txt", "\"Con.txt\" is a reserved name on Windows. Please choose another." },
        { "LPT9", "\"LPT9\" is a reserved name on Windows. Please choose another." },
        { "com1.backup", "\"com1.backup\" is a reserved name on Windows. Please choose another." },
        { " nul ", "\"nul\" is a reserved name on Windows. Please choose another." },
        { "COM0", {} },
        { "COM10", {} },
        { "CONSOLE", {} },
        { "LPT", {} },
        { "~home", {} },
    };
    for (const auto& c : cases)
    {
        const auto check = validateName (c.name);
        EXPECT_EQ (check.ok, c.message.isEmpty()) << c.name;
        EXPECT_EQ (check.message, c.message) << c.name;
        // An accepted name comes back trimmed and a rejected one as an empty string, so this field
        // doesn't carry text that failed a rule.
        EXPECT_EQ (check.name, c.message.isEmpty() ? c.name.trim() : juce::String()) << c.name;
    }
}

TEST (PresetRename, CollisionCountsOnlyTheExactPathAsItself)
{
    fenktest::TempFolder t;
    const auto pad = t.folder.getChildFile ("Pad.xml");
    writePreset (pad, "Pad");
    writePreset (t.folder.getChildFile ("Lead.xml"), "Lead");

    // The only file with this name, ignoring case, is the preset being renamed, so changing its
    // case is no clash.
    EXPECT_TRUE (checkRenameTarget ("pad", pad).ok);
    EXPECT_TRUE (checkRenameTarget ("Pad", pad).ok);

    // Another preset clashes whatever the case or surrounding spaces. The message repeats the
    // trimmed input, so it says "LEAD" and not "Lead".
    for (const char* other : { "Lead", "LEAD", " lead " })
    {
        const auto check = checkRenameTarget (other, pad);
        EXPECT_FALSE (check.ok) << other;
        EXPECT_EQ (check.name, juce::String (other).trim());
        EXPECT_EQ (check.message, "A preset named \"" + juce::String (other).trim() + "\" already exists in this folder.");
    }

    // On a case-sensitive file system "pad.xml" is another preset.
    writePreset (t.folder.getChildFile ("pad.xml"), "pad");
    // The same call passed above. Now pad.xml is a separate file whose exact path is not the one
    // being renamed, so it clashes.
    EXPECT_FALSE (checkRenameTarget ("pad", pad).ok);
    EXPECT_EQ (checkRenameTarget ("pad", pad).message, "A preset named \"pad\" already exists in this folder.");
    // The name rules apply here too: the slash is refused and not taken as a subfolder.
    EXPECT_FALSE (checkRenameTarget ("Pa/d", pad).ok);
}

TEST (PresetRename, RenameOnDiskMovesAndRewritesTheStoredName)
{
    fenktest::TempFolder t;
    const auto pad = t.folder.getChildFile ("Pad.xml");
    writePreset (pad, "Pad");

    // Same file name: only the stored name and the modified time change.
    auto r = renameOnDisk (pad, "Pad");
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (r.file, pad);
    auto meta = FenkPresetMeta::fromFile (pad);
    EXPECT_EQ (meta.storedName, "Pad");
    EXPECT_NE (meta.modified, "2020-01-01T00:00:00Z");
    EXPECT_TRUE (fenktest::readBytes (pad).contains ("<PARAM id=\"cutoff\" value=\"0.25\"/>"));

    // Case only: through a temporary file, which does not stay behind.
    r = renameOnDisk (pad, "pad");
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (r.file.getFileName(), "pad.xml");
    EXPECT_EQ (listing (t.folder), "pad.xml");
    EXPECT_EQ (FenkPresetMeta::fromFile (r.file).storedName, "pad");

    // A plain move.
    r = renameOnDisk (r.file, "Dark Pad");
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (listing (t.folder), "Dark Pad.xml");
    EXPECT_EQ (FenkPresetMeta::fromFile (r.file).name, "Dark Pad");

    r = renameOnDisk (t.folder.getChildFile ("Gone.xml"), "X");
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.error, "The preset file no longer exists.");
}

TEST (PresetRename, RenameOnDiskNeverReplacesAnotherFile)
{
    fenktest::TempFolder t;
    const auto pad = t.folder.getChildFile ("Pad.xml");
    writePreset (pad, "Pad");
    const auto other = t.folder.getChildFile ("pad.xml");
    writePreset (other, "other pad");
    writePreset (t.folder.getChildFile ("Lead.xml"), "Lead");

    // "pad" is a case-only change and "Lead" a plain move. Both must stop before touching a file,
    // which the listing and the stored names confirm after the loop.
    for (const char* name : { "pad", "Lead" })
    {
        const auto r = renameOnDisk (pad, name);
        EXPECT_FALSE (r.ok) << name;
        EXPECT_EQ (r.error, "A file named \"" + juce::String (name) + ".xml\" already exists in this folder.");
    }
    EXPECT_EQ (listing (t.folder), "Lead.xml,Pad.xml,pad.xml");
    EXPECT_EQ (FenkPresetMeta::fromFile (other).storedName, "other pad");
    EXPECT_EQ (FenkPresetMeta::fromFile (pad).storedName, "Pad");

    // A folder of that name counts too.
    t.folder.getChildFile ("Keys.xml").createDirectory();
    EXPECT_EQ (renameOnDisk (pad, "Keys").error, "A file named \"Keys.xml\" already exists in this folder.");
}

// The move comes first and the stored name second, so a file that can't be parsed fails when it
// has already moved. It must then be back under its old name with the same bytes.
TEST (PresetRename, FailedRewriteUndoesTheMove)
{
    fenktest::TempFolder t;
    const auto broken = t.folder.getChildFile ("Broken.xml");
    fenktest::writeText (broken, "<FENK><PARAM id=\"x\"");   // does not parse
    const auto before = fenktest::readBytes (broken);

    // "Fixed" undoes a plain move and "broken" a case-only one, where the listing also shows the
    // capital B restored and no temporary file left.
    for (const char* name : { "Fixed", "broken" })
    {
        const auto r = renameOnDisk (broken, name);
        EXPECT_FALSE (r.ok) << name;
        EXPECT_EQ (r.error, "The preset file was renamed but its name could not be updated, so the rename was undone.");
        EXPECT_EQ (listing (t.folder), "Broken.xml") << name;
        EXPECT_EQ (fenktest::readBytes (broken), before);
    }
}

TEST (PresetRename, MoveUserMarksKeepsPlacesAndRatings)
{
    fenktest::TempFolder t;
    FenkUserSettings settings (t.folder.getChildFile ("Fenk.settings"), {});
    using namespace FenkPresetLibrary;

    saveFavorites (settings, { "User/A.xml", "User/Pad.xml", "User/C.xml" });
    setRating (settings, "User/Pad.xml", 4);
    // The old key appears twice, in two spellings, and the new key is already listed. The move
    // folds all three into one entry at the first position.
    settings.setValue ("presetRecent", "User/pad.xml;User/X.xml;User/New.xml;User/Pad.xml");

    // The old key is matched ignoring case, so "user/pad.xml" finds marks saved under
    // "User/Pad.xml". In the favourites the new key takes the old one's place in the middle, which
    // keeps the user's order.
    EXPECT_TRUE (moveUserMarks (settings, "user/pad.xml", "User/New.xml"));
    EXPECT_EQ (loadFavorites (settings).joinIntoString (";"), "User/A.xml;User/New.xml;User/C.xml");
    EXPECT_EQ (getRating (settings, "User/New.xml"), 4);
    EXPECT_EQ (getRating (settings, "User/Pad.xml"), 0);
    EXPECT_EQ (settings.getString ("presetRecent"), "User/New.xml;User/X.xml");

    // The new key's own rating stays; a favourite already listed is not doubled.
    saveFavorites (settings, { "User/Old.xml", "User/Keep.xml" });
    setRating (settings, "User/Old.xml", 2);
    setRating (settings, "User/Keep.xml", 5);
    EXPECT_TRUE (moveUserMarks (settings, "User/Old.xml", "User/Keep.xml"));
    EXPECT_EQ (loadFavorites (settings).joinIntoString (";"), "User/Keep.xml");
    EXPECT_EQ (getRating (settings, "User/Keep.xml"), 5);
    EXPECT_EQ (getRating (settings, "User/Old.xml"), 0);

    // The three calls below have nothing to move: the keys are equal, the old key is empty, or
    // nothing is stored under it. They return false and must leave the favourites as they were.
    const auto favourites = loadFavorites (settings);
    EXPECT_FALSE (moveUserMarks (settings, "User/Keep.xml", "User/Keep.xml"));
    EXPECT_FALSE (moveUserMarks (settings, "", "User/Z.xml"));
    EXPECT_FALSE (moveUserMarks (settings, "User/None.xml", "User/Z.xml"));
    EXPECT_EQ (loadFavorites (settings), favourites);
}
