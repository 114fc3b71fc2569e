/*
 * Exercises the preset library from three sides: the folder scan and its path rules, the marks
 * kept as text in the user settings, and the hash of a sample file. The scan tests build a preset
 * tree in a temporary folder, run one scan and compare packs and entries as joined strings, so a
 * wrong order fails as surely as a wrong name. The marks tests write through the library and read
 * the raw setting back, which pins the stored text format as well as the behaviour. The hash tests
 * compare fixed values and then change bytes, size and write time to see which of them matter.
 */
#include "LibraryTestUtils.h"
#include "library/FenkPresetLibrary.h"
#include "library/FenkUserSettings.h"

#include <gtest/gtest.h>

namespace
{
using fenktest::writeText;

// With neither name nor pack the file gets no FenkMeta element at all, so the scan has to derive
// both from the path. Building the element with XmlElement leaves the escaping of attribute values
// to JUCE.
void writePreset (const juce::File& file, const juce::String& name = {}, const juce::String& pack = {})
{
    juce::String meta;
    if (name.isNotEmpty() || pack.isNotEmpty())
    {
        juce::XmlElement e ("FenkMeta");
        if (name.isNotEmpty()) e.setAttribute ("name", name);
        if (pack.isNotEmpty()) e.setAttribute ("pack", pack);
        meta = e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
    writeText (file, "<?xml version=\"1.0\"?>\n<FENK>\n  <PARAM id=\"cutoff\" value=\"1\"/>\n  " + meta + "\n</FENK>\n");
}

// Joins the packs in scan order as name[folder], such as "Alpha Pack[Zed]", so one comparison
// covers the shown name, the folder behind it and the sorting.
juce::String packNames (const FenkPresetLibrary::Scan& s)
{
    juce::StringArray names;
    for (const auto& p : s.packs)
        names.add (p.name + "[" + p.folder + "]");
    return names.joinIntoString (",");
}

// Uses the pack name the scan assigned, not the one stored in the preset; the two can differ, as
// the entry Z shows below.
juce::String entryNames (const FenkPresetLibrary::Scan& s)
{
    juce::StringArray names;
    for (const auto& e : s.entries)
        names.add (e.packName + "/" + e.meta.name);
    return names.joinIntoString (",");
}
} // namespace

TEST (PresetLibrary, EmptyRootGivesUserPackAndCreatesIt)
{
    fenktest::TempFolder t;
    // The test does not create this path, so the User folder found afterwards was made by the
    // scan, parents included.
    const auto root = t.folder.getChildFile ("Fenk/Presets");
    const auto scan = FenkPresetLibrary::scan (root);
    EXPECT_EQ (packNames (scan), "User[User]");
    EXPECT_TRUE (scan.entries.empty());
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    EXPECT_GE (scan.scanMillis, 0.0);

    const FenkPresetLibrary::Scan blank;
    EXPECT_TRUE (blank.entries.empty() && blank.packs.empty());
    EXPECT_EQ (blank.scanMillis, 0.0);
}

// Presets count directly in a pack folder or in its inner Presets folder; one level deeper, or in
// another subfolder, they are left out. Hidden folders and the library's own folders (sections,
// Modulation, EQ, mseg) give no pack, whatever their capitals.
TEST (PresetLibrary, FolderRulesAndSorting)
{
    fenktest::TempFolder t;
    const auto root = t.folder.getChildFile ("Fenk/Presets");
    writePreset (root.getChildFile ("User/Pad 2.xml"), "Pad 2");
    writePreset (root.getChildFile ("User/Pad 10.xml"), "Pad 10");
    // Without a stored name the entry is called after the file. The lower-case p also checks the
    // sorting: "pad 1" comes before "Pad 10", so case is ignored, and "Pad 10" before "Pad 2", so
    // digits compare as characters and not as numbers.
    writePreset (root.getChildFile ("User/pad 1.xml"));
    writePreset (root.getChildFile ("Loose.xml"), "Loose");
    // The extension matches in capitals too, and a preset lying in the root goes to Unsorted, a
    // pack with an empty folder name.
    writePreset (root.getChildFile ("Shout.XML"));
    writePreset (root.getChildFile ("Factory/Init.xml"), "Init");
    writePreset (root.getChildFile ("Factory/Presets/Inner.xml"), "Inner");
    writePreset (root.getChildFile ("Factory/Presets/Deep/TooDeep.xml"), "TooDeep");
    writePreset (root.getChildFile ("Factory/Deeper/AlsoTooDeep.xml"));
    writePreset (root.getChildFile (".hidden/H.xml"));
    writePreset (root.getChildFile ("sections/S.xml"));
    writePreset (root.getChildFile ("Modulation/M.xml"));
    writePreset (root.getChildFile ("EQ/E.xml"));
    writePreset (root.getChildFile ("mseg/C.xml"));
    writePreset (root.getChildFile ("Zed/Z.xml"), "Z", "Somewhere Else");
    writeText (root.getChildFile ("Zed/pack.json"),
               R"({"name":"Alpha Pack","author":"A","blurb":"B","artwork":"a.png","url":"u","version":2,"readOnly":true})");
    // A pack.json that does not parse, and the one below that parses to an array instead of an
    // object, both leave the pack with its folder name.
    writePreset (root.getChildFile ("Broken/B.xml"));
    writeText (root.getChildFile ("Broken/pack.json"), "{ not json");
    writePreset (root.getChildFile ("Arr/R.xml"));
    writeText (root.getChildFile ("Arr/pack.json"), R"(["name"])");
    writeText (root.getChildFile ("User/notes.txt"), "not a preset");

    const auto scan = FenkPresetLibrary::scan (root);
    EXPECT_EQ (packNames (scan), "Alpha Pack[Zed],Arr[Arr],Broken[Broken],Factory[Factory],Unsorted[],User[User]");
    EXPECT_EQ (entryNames (scan), "Alpha Pack/Z,Arr/R,Broken/B,Factory/Init,Factory/Inner,"
                                  "Unsorted/Loose,Unsorted/Shout,User/pad 1,User/Pad 10,User/Pad 2");

    // Alpha Pack is first because packs sort by shown name; by folder, Zed would be last.
    const auto& alpha = scan.packs[0];
    EXPECT_EQ (alpha.author, "A");
    EXPECT_EQ (alpha.blurb, "B");
    EXPECT_EQ (alpha.artwork, "a.png");
    EXPECT_EQ (alpha.url, "u");
    // The JSON holds the number 2, and the scan hands it on as text.
    EXPECT_EQ (alpha.version, "2");
    EXPECT_TRUE (alpha.readOnly);
    EXPECT_FALSE (scan.packs[2].readOnly);
    EXPECT_TRUE (scan.packs[2].author.isEmpty());

    // The entry's pack row and the pack in its metadata are separate values. Z is listed under
    // Alpha Pack but keeps its stored pack, while files without one get the name derived from the
    // path.
    for (const auto& e : scan.entries)
    {
        if (e.meta.name == "Z")
            EXPECT_EQ (e.meta.pack, "Somewhere Else");   // what the file says of itself
        else if (e.packName == "Unsorted")
            EXPECT_EQ (e.meta.pack, "Unsorted");
        else
            EXPECT_EQ (e.meta.pack, e.packName);
    }
}

// A preset that cannot be read must still show up in the list, so that the user can see it.
TEST (PresetLibrary, BadFilesAreListedAndNothingThrows)
{
    fenktest::TempFolder t;
    const auto root = t.folder.getChildFile ("Presets");
    juce::MemoryBlock garbage;
    juce::Random r (7);
    // Each round appends the first 1 to 14 bytes of the literal, whose 13 characters and closing
    // zero make exactly 14, so the read stays inside it. The fixed seed gives the same garbage on
    // every run.
    for (int i = 0; i < 5000; ++i)
        garbage.append ("\0<FenkMeta \xff/", (size_t) (1 + r.nextInt (14)));
    root.getChildFile ("User").createDirectory();
    root.getChildFile ("User/Garbage.xml").replaceWithData (garbage.getData(), garbage.getSize());
    root.getChildFile ("User/Empty.xml").create();
    // getChildFile takes an absolute path as it stands, so the link's target lies outside the root
    // and does not exist. The link itself is User/Dangling.xml.
    root.getChildFile ("/nonexistent/target.xml").createSymbolicLink (root.getChildFile ("User/Dangling.xml"), true);

    const auto scan = FenkPresetLibrary::scan (root);
    const auto names = entryNames (scan);
    EXPECT_TRUE (names.contains ("User/Garbage")) << names;
    EXPECT_EQ (names, "User/Dangling,User/Empty,User/Garbage");   // unreadable: name from the file
    for (const auto& e : scan.entries)
        EXPECT_EQ (e.meta.pack, "User");

    // A root that cannot hold folders still gives the User row.
    const auto notAFolder = t.folder.getChildFile ("file-root");
    // A plain file stands where the root should be, so the scan cannot create User below it.
    notAFolder.create();
    const auto fromFile = FenkPresetLibrary::scan (notAFolder);
    EXPECT_EQ (packNames (fromFile), "User[User]");
    EXPECT_TRUE (fromFile.entries.empty());
}

// Packs merge by shown name: the single row keeps folder A, and the entries of both folders are
// listed under it.
TEST (PresetLibrary, TwoFoldersNamingOnePackMakeOneRow)
{
    fenktest::TempFolder t;
    const auto root = t.folder.getChildFile ("Presets");
    for (const char* folder : { "A", "B" })
    {
        writeText (root.getChildFile (folder).getChildFile ("pack.json"), R"({"name":"Same"})");
        writePreset (root.getChildFile (folder).getChildFile (juce::String (folder) + ".xml"));
    }
    const auto scan = FenkPresetLibrary::scan (root);
    EXPECT_EQ (packNames (scan), "Same[A],User[User]");
    EXPECT_EQ (entryNames (scan), "Same/A,Same/B");
}

TEST (PresetLibrary, PackNameFromPathAndRelativePath)
{
    // Nothing is created here; the answers come from the path text alone.
    const juce::File root ("/data/TALVEN/Fenk/Presets");
    // The function gets no root. This file and Pack/Presets/x.xml below both lie in a folder
    // called Presets, so what stands above that folder has to tell Unsorted from Pack.
    EXPECT_EQ (FenkPresetLibrary::packNameFromPath (root.getChildFile ("x.xml")), "Unsorted");
    EXPECT_EQ (FenkPresetLibrary::packNameFromPath (root.getChildFile ("Pack/x.xml")), "Pack");
    EXPECT_EQ (FenkPresetLibrary::packNameFromPath (root.getChildFile ("Pack/Presets/x.xml")), "Pack");
    // Only a file directly in the inner Presets folder takes the outer name; one level further
    // down the nearest folder counts.
    EXPECT_EQ (FenkPresetLibrary::packNameFromPath (root.getChildFile ("Pack/presets/Deep/x.xml")), "Deep");
    EXPECT_EQ (FenkPresetLibrary::relativePath (root.getChildFile ("Pack/Presets/x.xml"), root), "Pack/Presets/x.xml");

    EXPECT_TRUE (FenkPresetLibrary::isReservedFolderName ("msEG"));
    EXPECT_FALSE (FenkPresetLibrary::isReservedFolderName ("Factory"));
    // Surrounding spaces and case are ignored, but the whole name has to match, so "Factory 2" is
    // an ordinary pack.
    EXPECT_TRUE (FenkPresetLibrary::isFactoryPack (" factory "));
    EXPECT_FALSE (FenkPresetLibrary::isFactoryPack ("Factory 2"));
}

// A pack is kept as the save target when the file lies below User or the pack is Unsorted in any
// capitals; the other cases fall back to User. "Userland/X.xml" guards against a plain prefix
// test, which would take it for a file inside User.
TEST (PresetLibrary, DefaultSavePack)
{
    const juce::File root ("/data/Presets");
    struct Case { const char* file; const char* pack; const char* expected; };
    const Case cases[] = {
        { "Factory/Init.xml", "Factory", "User" },
        { "User/Sub/Mine.xml", "My Pack", "My Pack" },
        { "Loose.xml", "unsorted", "unsorted" },
        { "", "Factory", "User" },
        { "Userland/X.xml", "Userland", "User" },
    };
    for (const auto& c : cases)
    {
        // An empty path stands for a preset without a file, so it becomes a null File instead of a
        // child of the root.
        const auto file = juce::String (c.file).isEmpty() ? juce::File() : root.getChildFile (c.file);
        EXPECT_EQ (FenkPresetLibrary::defaultSavePack (file, c.pack, root), c.expected) << c.file;
    }
}

//==============================================================================
namespace
{
// The folder is declared before the settings because the settings file is placed inside it;
// members are destroyed in reverse, so the folder also outlives the settings.
struct SettingsInTemp
{
    fenktest::TempFolder t;
    FenkUserSettings settings { t.folder.getChildFile ("Fenk.settings"), {} };
};
} // namespace

TEST (PresetMarks, Favourites)
{
    SettingsInTemp s;
    // Of the four pieces between semicolons, the empty one and the blank one are dropped on
    // loading.
    s.settings.setValue ("presetFavorites", "User/A.xml;; ;Pack/B.xml");
    EXPECT_EQ (FenkPresetLibrary::loadFavorites (s.settings), (juce::StringArray { "User/A.xml", "Pack/B.xml" }));
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (s.settings, "user/a.XML"));
    EXPECT_FALSE (FenkPresetLibrary::isFavorite (s.settings, ""));

    FenkPresetLibrary::toggleFavorite (s.settings, "USER/A.XML");   // other capitals: removes
    EXPECT_EQ (s.settings.getString ("presetFavorites"), "Pack/B.xml");
    FenkPresetLibrary::toggleFavorite (s.settings, "New/C.xml");
    EXPECT_EQ (s.settings.getString ("presetFavorites"), "Pack/B.xml;New/C.xml");
    // An empty path is ignored, so it can never become a favourite.
    FenkPresetLibrary::toggleFavorite (s.settings, "");
    EXPECT_EQ (s.settings.getString ("presetFavorites"), "Pack/B.xml;New/C.xml");
}

TEST (PresetMarks, Ratings)
{
    SettingsInTemp s;
    // Each piece tests one parsing rule. b=9 is capped at 5, the later a=4 beats a=3, and " 2x"
    // reads as 2. Zero, negative, keyless and valueless pieces vanish, and k=v=5 yields neither k
    // nor k=v.
    s.settings.setValue ("presetRatings", "b=9;a=3;c=0;x;=4;d=-2;e= 2x;k=v=5;a=4;");
    const auto ratings = FenkPresetLibrary::loadRatings (s.settings);
    EXPECT_EQ (ratings, (FenkPresetLibrary::RatingMap { { "a", 4 }, { "b", 5 }, { "e", 2 } }));
    EXPECT_EQ (FenkPresetLibrary::getRating (s.settings, "A"), 0);   // case-sensitive
    EXPECT_EQ (FenkPresetLibrary::getRating (s.settings, "b"), 5);

    // The 7 is stored as 5, a rating of 0 removes the entry, and an empty key is ignored. B
    // becomes a second key beside b, since ratings, unlike favourites, tell capitals apart.
    FenkPresetLibrary::setRating (s.settings, "Z", 7);
    FenkPresetLibrary::setRating (s.settings, "B", 2);
    FenkPresetLibrary::setRating (s.settings, "e", 0);
    FenkPresetLibrary::setRating (s.settings, "", 3);
    // Byte order: capitals before lower case.
    EXPECT_EQ (s.settings.getString ("presetRatings"), "B=2;Z=5;a=4;b=5;");

    // Saving an empty map writes an empty string and does not remove the key; otherwise the
    // fallback "unset" would come back.
    FenkPresetLibrary::saveRatings (s.settings, {});
    EXPECT_EQ (s.settings.getString ("presetRatings", "unset"), "");
}

TEST (PresetMarks, RecentKeepsTwentyNewestFirst)
{
    SettingsInTemp s;
    // One push more than the list holds, so P1 drops off the end and P2 becomes the oldest.
    for (int i = 1; i <= 21; ++i)
        FenkPresetLibrary::pushRecent (s.settings, "P" + juce::String (i));
    auto recent = FenkPresetLibrary::loadRecent (s.settings);
    ASSERT_EQ (recent.size(), 20);
    EXPECT_EQ (recent[0], "P21");
    EXPECT_EQ (recent[19], "P2");

    // The match ignores case, so p10 replaces P10 and moves to the front in its new spelling. The
    // size stays at 20, and the case-sensitive indexOf no longer finds the old form.
    FenkPresetLibrary::pushRecent (s.settings, "p10");
    recent = FenkPresetLibrary::loadRecent (s.settings);
    EXPECT_EQ (recent.size(), 20);
    EXPECT_EQ (recent[0], "p10");
    EXPECT_EQ (recent.indexOf ("P10"), -1);
    EXPECT_EQ (recent[1], "P21");

    FenkPresetLibrary::pushRecent (s.settings, "");
    EXPECT_EQ (FenkPresetLibrary::loadRecent (s.settings)[0], "p10");
}

// With a null settings file the writing calls must be harmless and leave nothing to read back.
TEST (PresetMarks, NoPropertiesFileMeansEmptyLists)
{
    FenkUserSettings absent (juce::File(), {});
    FenkPresetLibrary::toggleFavorite (absent, "a");
    FenkPresetLibrary::setRating (absent, "a", 3);
    FenkPresetLibrary::pushRecent (absent, "a");
    EXPECT_TRUE (FenkPresetLibrary::loadFavorites (absent).isEmpty());
    EXPECT_TRUE (FenkPresetLibrary::loadRatings (absent).empty());
    EXPECT_TRUE (FenkPresetLibrary::loadRecent (absent).isEmpty());
    EXPECT_FALSE (FenkPresetLibrary::isFavorite (absent, "a"));
}

//==============================================================================
TEST (SourceHash, KnownValues)
{
    fenktest::TempFolder t;
    const auto empty = t.folder.getChildFile ("empty.wav");
    empty.create();
    const auto abc = t.folder.getChildFile ("abc.wav");
    abc.replaceWithText ("abc");
    // A missing file and an empty one share this value, so it cannot be used to tell them apart.
    // The cached lookup returns it for relative and empty paths as well.
    EXPECT_EQ (FenkPresetLibrary::hashSourceFile (t.folder.getChildFile ("missing.wav")), "af63bd4c8601b7df");
    EXPECT_EQ (FenkPresetLibrary::hashSourceFile (empty), "af63bd4c8601b7df");
    EXPECT_EQ (FenkPresetLibrary::hashSourceFile (abc), "fc17b883ee074f58");
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash ("relative/abc.wav"), "af63bd4c8601b7df");
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash (""), "af63bd4c8601b7df");
}

TEST (SourceHash, OnlyTheFirstEightMebibytesAndTheSizeCount)
{
    fenktest::TempFolder t;
    juce::MemoryBlock data (8 * 1024 * 1024 + 100, true);
    const auto a = t.folder.getChildFile ("a.raw");
    const auto b = t.folder.getChildFile ("b.raw");
    a.replaceWithData (data.getData(), data.getSize());
    // The changed byte is at index 8388707, beyond the first 8388608 bytes, so both files hash
    // alike: same size and same leading part.
    static_cast<char*> (data.getData())[data.getSize() - 1] = 7;
    b.replaceWithData (data.getData(), data.getSize());
    EXPECT_EQ (FenkPresetLibrary::hashSourceFile (a), FenkPresetLibrary::hashSourceFile (b));

    const auto before = FenkPresetLibrary::hashSourceFile (b);
    b.appendData ("x", 1);
    EXPECT_NE (FenkPresetLibrary::hashSourceFile (b), before);

    // Inside the budget every byte counts.
    static_cast<char*> (data.getData())[10] = 1;
    a.replaceWithData (data.getData(), data.getSize());
    EXPECT_NE (FenkPresetLibrary::hashSourceFile (a), FenkPresetLibrary::hashSourceFile (b));
}

TEST (SourceHash, CacheFollowsWriteTimeAndSize)
{
    fenktest::TempFolder t;
    const auto f = t.folder.getChildFile ("s.wav");
    f.replaceWithText ("abc");
    const auto path = f.getFullPathName();
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash (path), "fc17b883ee074f58");

    // Same size, other content, same time stamp: the cache answers.
    const auto stamp = f.getLastModificationTime();
    f.replaceWithText ("abd");
    // Writing gave the file a new time; putting the old one back leaves the content as the only
    // difference, which the cache key does not cover.
    f.setLastModificationTime (stamp);
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash (path), "fc17b883ee074f58");

    // Touched: recomputed.
    f.setLastModificationTime (stamp + juce::RelativeTime::seconds (5));
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash (path), FenkPresetLibrary::hashSourceFile (f));
    EXPECT_NE (FenkPresetLibrary::cachedSourceHash (path), "fc17b883ee074f58");

    // A cached value must not outlive its file: once it is deleted, the lookup gives the
    // missing-file value.
    f.deleteFile();
    EXPECT_EQ (FenkPresetLibrary::cachedSourceHash (path), "af63bd4c8601b7df");
}
