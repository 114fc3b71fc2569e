/*
 * Tests installing .fenkpack archives into the presets root, and the move to the system trash that
 * a replacing install depends on. Archives are built in a temporary downloads folder, some of them
 * then altered byte by byte, and installed in merge or replace mode. Most checks compare the
 * result message and a sorted listing of the root, so a stray partial file or staging folder shows
 * up as a difference. The central rule is that a failed install leaves the root as it was before,
 * whichever mode was asked for.
 */
#include "LibraryTestUtils.h"
#include "PackTestUtils.h"
#include "library/FenkPresetPacks.h"
#include "library/FenkTrash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
using namespace FenkPresetPacks;
using fenktest::ZipEntries;

// The order of the members matters: root and downloads are paths inside the temporary folder owned
// by user, so user has to be constructed first. Only root is created up front.
struct PackFixture : ::testing::Test
{
    fenktest::ScopedUserFolders user;   // the trash lives under XDG_DATA_HOME
    juce::File root = user.temp.folder.getChildFile ("Presets");
    juce::File downloads = user.temp.folder.getChildFile ("Downloads");

    void SetUp() override { root.createDirectory(); }

    juce::File archive (const juce::String& fileName, const ZipEntries& entries)
    {
        return fenktest::writeZip (downloads.getChildFile (fileName), fenktest::makeZip (entries));
    }

    // Lists files and folders at any depth, folders with a trailing slash, in case-sensitive
    // order, so capitals come before lower case. Hidden names are included, which is how a
    // forgotten staging folder would be seen.
    juce::String tree (const juce::File& folder) const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (folder) + (f.isDirectory() ? "/" : ""));
        names.sort (false);
        return names.joinIntoString (",");
    }
};

// Four files and one folder entry. The name carries spaces and a final dot, and "samples" is in
// lower case, so that a plain install also passes through the name and spelling rules.
const ZipEntries basicPack = {
    { "pack.json", "{\"name\": \" My Pack. \"}" },
    { "Presets/", "" },
    { "Presets/Lead.xml", "<FENK/>" },
    { "samples/kick.wav", "RIFF" },
    { "cover.png", "PNG" },
};
} // namespace

TEST (PresetPacks, NameRules)
{
    for (const char* reserved : { "Factory", " factory ", "User", "Unsorted", "MSEG", "eq", "Sections", "modulation" })
        EXPECT_TRUE (isReservedPackName (reserved)) << reserved;
    EXPECT_FALSE (isReservedPackName (" Unsorted "));   // untrimmed compare, as the scan names it
    EXPECT_FALSE (isReservedPackName ("My Pack"));

    // Outer spaces and the trailing dot go; inner spaces stay.
    EXPECT_EQ (sanitiseFolderName (" My Pack. "), "My Pack");
    // Replacement is one for one: four illegal characters give four underscores.
    EXPECT_EQ (sanitiseFolderName ("<>:|"), "____");
    EXPECT_EQ (sanitiseFolderName ("a/b\\c\td"), "a_b_c_d");
    // U+0085 is a control character and U+202E reverses the reading direction; each becomes one
    // underscore, although it takes several bytes. The literal is split because b and c are hex
    // digits and would otherwise be read as part of the escape before them.
    EXPECT_EQ (sanitiseFolderName (juce::String::fromUTF8 ("a\xc2\x85" "b\xe2\x80\xae" "c")), "a_b_c");
    // When nothing but dots and spaces is left, the fixed name "Pack" steps in. This also covers
    // "..", which as a folder name would mean the parent of the root.
    EXPECT_EQ (sanitiseFolderName (" . . "), "Pack");
    EXPECT_EQ (sanitiseFolderName (""), "Pack");
    EXPECT_EQ (sanitiseFolderName (".."), "Pack");

    // A file may lie at the top of the pack or below Presets, Samples or Wavetables, in any
    // capitals and with either slash.
    for (const char* safe : { "pack.json", "cover.png", "Presets/a.xml", "presets/a.xml", "SAMPLES/x/y.wav", "Wavetables\\t.wav" })
        EXPECT_TRUE (isSafeEntryPath (safe)) << safe;
    // The refused forms are empty names, steps upward, absolute and drive paths, home shortcuts,
    // control characters and other top folders. "Presetsx/a.xml" shows that the folder name is
    // compared whole and not as a prefix.
    for (const char* unsafe : { "", "../x", "Presets/../../x", "/etc/passwd", "\\x", "C:\\Windows\\x.dll", "C:x",
                                "Docs/readme.txt", "Presetsx/a.xml", "~/x", "~", "\x01", "a\tb.xml",
                                "Presets/a\x1f.xml", "Samples/\n.wav", "x\x7f" })
        EXPECT_FALSE (isSafeEntryPath (unsafe)) << unsafe;
}

TEST_F (PackFixture, PackNameFromJsonOrArchiveName)
{
    // The dot is still there: reading the name only trims spaces, and the folder rules are applied
    // later, at install.
    EXPECT_EQ (readPackName (archive ("a.fenkpack", basicPack)), "My Pack.");
    // A blank name counts as no name, so the archive's file name without its extension is used.
    EXPECT_EQ (readPackName (archive ("Blank Name.fenkpack", { { "pack.json", "{\"name\": \"  \"}" } })), "Blank Name");
    // Only a pack.json at the top of the archive is looked at, but there in any capitals, as the
    // next two archives show.
    EXPECT_EQ (readPackName (archive ("Nested.fenkpack", { { "Presets/pack.json", "{\"name\": \"X\"}" } })), "Nested");
    EXPECT_EQ (readPackName (archive ("Array.fenkpack", { { "PACK.JSON", "[1]" } })), "Array");
    EXPECT_EQ (readPackName (archive ("Upper.fenkpack", { { "PACK.JSON", "{\"name\": \"Up\"}" } })), "Up");
    // Even an archive that cannot be opened yields a name to show.
    EXPECT_EQ (readPackName (downloads.getChildFile ("missing.fenkpack")), "missing");
}

TEST_F (PackFixture, MergeInstallsIntoTheSanitisedFolder)
{
    auto r = installPack (archive ("a.fenkpack", basicPack), root, merge);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.packFolder, "My Pack");
    // The "Presets/" folder entry is not counted, only the four files.
    EXPECT_EQ (r.installedCount, 4);
    // The first folder in its canonical spelling: the scan looks for "Samples" exactly.
    EXPECT_EQ (tree (root.getChildFile ("My Pack")), "Presets/,Presets/Lead.xml,Samples/,Samples/kick.wav,cover.png,pack.json");
    EXPECT_EQ (root.getChildFile ("My Pack/Presets/Lead.xml").loadFileAsString(), "<FENK/>");

    // Existing files are kept and listed; missing ones are added.
    root.getChildFile ("My Pack/Presets/Lead.xml").replaceWithText ("mine");
    // With the cover gone, the second merge has exactly one file to add.
    root.getChildFile ("My Pack/cover.png").deleteFile();
    r = installPack (archive ("a.fenkpack", basicPack), root, merge);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.installedCount, 1);
    // Kept files are listed as the archive spells them, so "samples" stays in lower case here
    // although the folder on disk is "Samples".
    EXPECT_EQ (r.keptExisting.joinIntoString ("|"), "pack.json|Presets/Lead.xml|samples/kick.wav");
    EXPECT_EQ (root.getChildFile ("My Pack/Presets/Lead.xml").loadFileAsString(), "mine");

    // Without pack.json: the archive's name; illegal characters only: underscores.
    r = installPack (archive ("Plain.fenkpack", { { "Presets/A.xml", "a" } }), root, merge);
    EXPECT_EQ (r.packFolder, "Plain");
    r = installPack (archive ("x.fenkpack", { { "pack.json", "{\"name\": \"<>|\"}" }, { "a.txt", "a" } }), root, merge);
    EXPECT_EQ (r.packFolder, "___");
    EXPECT_TRUE (root.getChildFile ("___/a.txt").existsAsFile());
}

// One bad entry refuses the whole pack, and the check comes before any writing: the acceptable
// file ahead of "../evil.txt" must not appear either.
TEST_F (PackFixture, RefusalsWriteNothing)
{
    struct Case
    {
        ZipEntries entries;
        juce::String message;
    };
    // The message names the first refused entry. Characters that would not show, or would change
    // how the line reads, are spelled as their UTF-8 bytes: a carriage return as \x0D, U+202E as
    // \xE2\x80\xAE.
    const Case cases[] = {
        { { { "Presets/ok.xml", "a" }, { "../evil.txt", "x" }, { "/abs.txt", "y" } },
          "Refused unsafe entry \"../evil.txt\" -- install cancelled." },
        { { { "/abs.txt", "y" } }, "Refused unsafe entry \"/abs.txt\" -- install cancelled." },
        { { { "C:\\Windows\\evil.dll", "y" } }, "Refused unsafe entry \"C:\\Windows\\evil.dll\" -- install cancelled." },
        { { { "Docs/readme.txt", "y" } }, "Refused unsafe entry \"Docs/readme.txt\" -- install cancelled." },
        { { { "Presets/ok.xml", "a" }, { "\x01", "y" } }, "Refused unsafe entry \"\\x01\" -- install cancelled." },
        { { { "Presets/a\rb.xml", "y" } }, "Refused unsafe entry \"Presets/a\\x0Db.xml\" -- install cancelled." },
        { { { juce::String::fromUTF8 ("Presets/a\xc2\x85" "b.xml"), "y" } }, "Refused unsafe entry \"Presets/a\\xC2\\x85" "b.xml\" -- install cancelled." },
        { { { juce::String::fromUTF8 ("Presets/a\xe2\x80\xaelmx.xml"), "y" } }, "Refused unsafe entry \"Presets/a\\xE2\\x80\\xAElmx.xml\" -- install cancelled." },
        { { { juce::String::fromUTF8 ("Presets/\xe2\x81\xa6" "a.xml"), "y" } }, "Refused unsafe entry \"Presets/\\xE2\\x81\\xA6" "a.xml\" -- install cancelled." },
        { { { "pack.json", "{\"name\": \"Unsorted\"}" } }, "\"Unsorted\" is a reserved pack name." },
    };
    // Both modes must give the same refusal, and the empty listing also rules out a leftover
    // staging folder.
    for (const auto& c : cases)
        for (const auto mode : { merge, replace })
        {
            const auto r = installPack (archive ("Bad.fenkpack", c.entries), root, mode);
            EXPECT_FALSE (r.ok);
            EXPECT_EQ (r.message, c.message);
            EXPECT_EQ (tree (root), "") << c.message;
        }

    downloads.getChildFile ("junk.fenkpack").replaceWithText ("not a zip");
    // A file that is no zip and a file that does not exist give the same message.
    EXPECT_EQ (installPack (downloads.getChildFile ("junk.fenkpack"), root, merge).message, "Not a valid .fenkpack file.");
    EXPECT_EQ (installPack (downloads.getChildFile ("none.fenkpack"), root, merge).message, "Not a valid .fenkpack file.");
}

TEST_F (PackFixture, MalformedUtf8EntryNamesAreRefusedBeforeAnythingIsWritten)
{
    // Each placeholder byte run below is patched in the archive's bytes, so
    // the names reach the reader exactly as a foreign zip tool wrote them.
    struct Case
    {
        std::vector<juce::uint8> bytes;
        const char* shown;
    };
    const Case cases[] = {
        { { 0xaf }, "Presets/A\\xAF.xml" },                   // stray continuation byte
        { { 0xf0 }, "Presets/A\\xF0.xml" },                   // lead byte without its continuations
        { { 0xc0, 0xaf }, "Presets/A\\xC0\\xAF.xml" },         // overlong "/"
        { { 0xed, 0xa0, 0x80 }, "Presets/A\\xED\\xA0\\x80.xml" }, // UTF-16 surrogate
        { { 0xf4, 0x90, 0x80, 0x80 }, "Presets/A\\xF4\\x90\\x80\\x80.xml" }, // past U+10FFFF
        { { 0x00 }, "Presets/A\\x00..." },                   // a zero byte, which ends the name JUCE gives
    };
    // A pack called Mine already exists, so a replace that acted before checking the names would
    // change the listing.
    root.getChildFile ("Mine/Presets/Keep.xml").create();
    const auto before = tree (root);
    for (const auto& c : cases)
    {
        // There is one underscore for each byte to be patched in, so the name keeps its length,
        // and the lengths and offsets recorded in the zip stay valid.
        const auto placeholder = "Presets/A" + juce::String::repeatedString ("_", (int) c.bytes.size()) + ".xml";
        auto zip = fenktest::makeZip ({ { "pack.json", "{\"name\": \"Mine\"}" }, { "Presets/ok.xml", "a" }, { placeholder, "b" } }, 0);
        auto* data = static_cast<juce::uint8*> (zip.getData());
        const auto name = placeholder.toStdString();
        int patched = 0;
        // The bound keeps the comparison inside the block: the last position tried is the one
        // where the name just fits.
        for (size_t i = 0; i + name.size() <= zip.getSize(); ++i)
            if (std::memcmp (data + i, name.data(), name.size()) == 0)
            {
                // The offset 9 is the length of "Presets/A", so the copy lands exactly on the
                // underscores.
                std::copy (c.bytes.begin(), c.bytes.end(), data + i + 9);
                ++patched;
            }
        ASSERT_EQ (patched, 2); // local header and central directory

        const auto file = fenktest::writeZip (downloads.getChildFile ("Mine.fenkpack"), zip);
        EXPECT_EQ (readPackName (file), "Mine") << c.shown; // from the archive's name, not its entries
        for (const auto mode : { merge, replace })
        {
            const auto r = installPack (file, root, mode);
            EXPECT_FALSE (r.ok);
            EXPECT_EQ (r.message, juce::String ("Refused unsafe entry \"") + c.shown + "\" -- install cancelled.");
            EXPECT_EQ (tree (root), before) << c.shown;
        }
    }
}

TEST_F (PackFixture, SymlinkEntriesAreRefused)
{
    // The zip builder stores a link as a link entry; the installer must not
    // create it (it would point anywhere, e.g. at the user's home).
    const auto source = user.temp.folder.getChildFile ("src");
    source.createDirectory();
    ASSERT_TRUE (juce::File::createSymbolicLink (source.getChildFile ("home"), user.home().getFullPathName(), true));
    juce::ZipFile::Builder builder;
    builder.addFile (source.getChildFile ("home"), 0, "Presets/home");
    juce::MemoryBlock data;
    {
        // The stream writes into the block and may leave spare room at its end; the inner scope
        // destroys it, which trims the block to size before the archive is saved.
        juce::MemoryOutputStream out (data, false);
        builder.writeToStream (out, nullptr);
    }
    const auto zip = fenktest::writeZip (downloads.getChildFile ("Link.fenkpack"), data);
    for (const auto mode : { merge, replace })
    {
        const auto r = installPack (zip, root, mode);
        EXPECT_EQ (r.message, "Refused unsafe entry \"Presets/home\" -- install cancelled.");
        EXPECT_EQ (tree (root), "");
    }
}

TEST_F (PackFixture, SizeLimitUsesDeclaredSizes)
{
    auto data = fenktest::makeZip ({ { "a.bin", "aaaa" }, { "b.bin", "bbbb" } }, 0);
    // 0x10000000 is 268435456 bytes, or 256 MiB, so the two entries together declare exactly 512
    // MiB. Only the declared sizes change; each entry still holds four bytes.
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "a.bin", 0x10000000));
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "b.bin", 0x10000000));
    // Exactly at the limit passes the size check (the entries, shorter than
    // they claim, then fail as damaged).
    auto r = installPack (fenktest::writeZip (downloads.getChildFile ("Exact.fenkpack"), data), root, merge);
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.message.startsWith ("Failed to extract \"a.bin\": Entry a.bin ends early (4 of 268435456 bytes)")) << r.message;

    // One byte more is over the limit. The message still says 512 MB, since the figure is rounded
    // down to whole megabytes.
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "b.bin", 0x10000001));
    r = installPack (fenktest::writeZip (downloads.getChildFile ("Over.fenkpack"), data), root, merge);
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.message, "This pack is 512 MB uncompressed, over the 512 MB install limit -- install cancelled.");
    EXPECT_FALSE (root.getChildFile ("Over").exists());

    // Sizes are unsigned 32-bit: two entries of 4 GiB - 1 do not wrap below the limit.
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "a.bin", 0xffffffff));
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "b.bin", 0xffffffff));
    r = installPack (fenktest::writeZip (downloads.getChildFile ("Huge.fenkpack"), data), root, merge);
    // Twice 4294967295 bytes is 8589934590, two bytes short of 8192 MiB, hence 8191. Read as
    // signed 32-bit numbers, the sizes would be -1 each and their sum would pass the limit.
    EXPECT_EQ (r.message, "This pack is 8191 MB uncompressed, over the 512 MB install limit -- install cancelled.");
}

TEST_F (PackFixture, EntryInflatingPastItsDeclaredSizeStops)
{
    const auto big = juce::String::repeatedString ("z", 200000);
    auto data = fenktest::makeZip ({ { "Presets/ok.xml", "fine" }, { "Presets/bomb.xml", big } }, 9);
    // The entry claims 10 bytes but inflates to 200000, so its declared size passes the limit
    // check and only the extraction can notice.
    ASSERT_TRUE (fenktest::setDeclaredSize (data, "Presets/bomb.xml", 10));
    const auto zip = fenktest::writeZip (downloads.getChildFile ("Bomb.fenkpack"), data);

    // "Presets/ok.xml" comes first in the archive and is already extracted when the second entry
    // fails, so this also exercises the clean-up.
    auto r = installPack (zip, root, merge);
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.message.startsWith ("Failed to extract \"Presets/bomb.xml\": ")) << r.message;
    // MERGE removes what it extracted before; the bad entry leaves no partial file.
    EXPECT_EQ (tree (root), "");

    r = installPack (zip, root, replace);
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.message.endsWith ("\nNothing was installed.")) << r.message;
    EXPECT_EQ (tree (root), "");   // staging folder removed

    // The archive has no pack.json, so its target is the folder Bomb, named after the file. With
    // that folder present, the closing line of the message has to say that it was left alone.
    fenktest::writeText (root.getChildFile ("Bomb/Old.xml"), "old");
    r = installPack (zip, root, replace);
    EXPECT_TRUE (r.message.endsWith ("\nThe existing \"Bomb\" folder was left as it was.")) << r.message;
    EXPECT_EQ (tree (root), "Bomb/,Bomb/Old.xml");
}

// An entry whose data ends before its declared size (a deflate stream cut
// in half) or fails its CRC-32 fails the whole install, named in the
// message; in either mode nothing that was there changes and nothing new
// stays (no entry written before it, no new folder).
TEST_F (PackFixture, DamagedEntriesFailTheInstallAndTouchNothing)
{
    // Seeded random digits are the same on every run and compress far less than a repeated letter
    // would, which leaves a deflate stream long enough to be cut in half.
    juce::Random random (7);
    juce::String big;
    while (big.length() < 13834)
        big << juce::String (random.nextInt (1000000)) << (random.nextBool() ? " " : ",");
    // The entry to be damaged has others before and after it, so the failure comes midway, with
    // files already extracted.
    const ZipEntries entries = { { "pack.json", "{\"name\": \"Mine\"}" }, { "Presets/First.xml", "<FENK/>" },
                                 { "Presets/Big.xml", big }, { "Presets/Last.xml", "<FENK/>" } };

    struct Case
    {
        const char* why;
        std::function<bool (juce::MemoryBlock&)> damage;
        juce::String message;
    };
    // In a zip's central directory record, offset 20 holds the compressed size and offset 16 the
    // CRC-32. Halving the first ends the data early; changing the second leaves the data whole but
    // no longer matching its checksum.
    const Case cases[] = {
        { "deflate stream cut in half",
          [] (juce::MemoryBlock& zip)
          { return fenktest::setCentralField (zip, "Presets/Big.xml", 20, fenktest::centralField (zip, "Presets/Big.xml", 20) / 2); },
          "Entry Presets/Big.xml ends early (" },
        { "flipped CRC-32", [] (juce::MemoryBlock& zip) { return fenktest::setCentralField (zip, "Presets/Big.xml", 16, 1, true); },
          "Entry Presets/Big.xml fails its CRC-32 check: the pack is damaged" },
    };
    // Each kind of damage is tried in both modes, first on an empty root and then over an
    // installed pack.
    for (const bool existing : { false, true })
    {
        root.deleteRecursively();
        root.createDirectory();
        if (existing)
        {
            fenktest::writeText (root.getChildFile ("Mine/Presets/Keep.xml"), "mine");
            // The name starts like the damaged entry's, so a clean-up that matched by prefix would
            // delete this file and change the listing.
            fenktest::writeText (root.getChildFile ("Mine/Presets/Big.xml.txt"), "mine too");
        }
        const auto before = tree (root);
        for (const auto& c : cases)
            for (const auto mode : { merge, replace })
            {
                // The damage is done in place, so every run needs a fresh archive.
                auto zip = fenktest::makeZip (entries, 9);
                ASSERT_TRUE (c.damage (zip)) << c.why;
                const auto file = fenktest::writeZip (downloads.getChildFile ("Mine.fenkpack"), zip);
                const auto r = installPack (file, root, mode);
                const auto where = juce::String (c.why) + (mode == merge ? ", MERGE" : ", REPLACE") + (existing ? ", over a pack" : "");
                EXPECT_FALSE (r.ok) << where;
                // The count is zero even though entries before the damaged one had been extracted,
                // because those were taken back.
                EXPECT_EQ (r.installedCount, 0) << where;
                EXPECT_TRUE (r.message.startsWith ("Failed to extract \"Presets/Big.xml\": " + c.message)) << where << ": " << r.message;
                EXPECT_EQ (tree (root), before) << where;
                if (existing)
                {
                    EXPECT_EQ (root.getChildFile ("Mine/Presets/Keep.xml").loadFileAsString(), "mine") << where;
                }
            }
    }

    // The same pack undamaged installs whole in both modes, byte for byte.
    for (const auto mode : { merge, replace })
    {
        // Starting from an empty root lets merge install all four files instead of keeping some
        // from the previous round.
        root.deleteRecursively();
        root.createDirectory();
        const auto r = installPack (archive ("Mine.fenkpack", entries), root, mode);
        EXPECT_TRUE (r.ok) << r.message;
        EXPECT_EQ (r.installedCount, 4);
        EXPECT_EQ (root.getChildFile ("Mine/Presets/Big.xml").loadFileAsString(), big);
    }
}

TEST_F (PackFixture, ExtractionNeverFollowsLinksOutOfThePack)
{
    const auto outside = user.temp.folder.getChildFile ("outside");
    outside.createDirectory();
    const auto pack = root.getChildFile ("Evil");
    pack.createDirectory();
    // The pack folder holds two links: Presets leads to an existing folder elsewhere, note.txt to
    // a file that does not exist. Writing through either one would make something appear in the
    // outside folder.
    ASSERT_TRUE (juce::File::createSymbolicLink (pack.getChildFile ("Presets"), outside.getFullPathName(), true));
    ASSERT_TRUE (juce::File::createSymbolicLink (pack.getChildFile ("note.txt"), outside.getChildFile ("planted.txt").getFullPathName(), true));

    const auto r = installPack (archive ("Evil.fenkpack", { { "note.txt", "text" }, { "Presets/a.xml", "a" } }), root, merge);
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.message.startsWith ("Failed to extract \"Presets/a.xml\": Parent directory leads through symlink")) << r.message;
    // MERGE keeps what stands at an entry's place: the dangling link stays
    // as it was, not followed.
    EXPECT_EQ (tree (outside), "");
    EXPECT_TRUE (pack.getChildFile ("note.txt").isSymbolicLink());
    // A failed install reports no kept files, even though the link at note.txt was left standing.
    EXPECT_EQ (r.keptExisting.size(), 0);

    // REPLACE writes into a staging folder of its own: the link is not there.
    pack.getChildFile ("Presets").deleteFile();
    const auto replaced = installPack (archive ("Evil.fenkpack", { { "note.txt", "text" }, { "Presets/a.xml", "a" } }), root, replace);
    EXPECT_TRUE (replaced.ok) << replaced.message;
    EXPECT_EQ (tree (outside), "");
    // The new note.txt is a regular file with the archive's text; the link went away with the old
    // folder, and the listing of the outside folder is still empty.
    EXPECT_FALSE (pack.getChildFile ("note.txt").isSymbolicLink());
    EXPECT_EQ (pack.getChildFile ("note.txt").loadFileAsString(), "text");
}

TEST_F (PackFixture, ReplaceTrashesTheOldFolder)
{
    const auto factory = root.getChildFile ("Factory");
    fenktest::writeText (factory.getChildFile ("Presets/Old.xml"), "old");

    // Factory counts as a reserved name in the rules above, yet a pack of that name installs and
    // replaces the folder; the name refused outright in these tests is Unsorted.
    auto r = installPack (archive ("f.fenkpack", { { "pack.json", "{\"name\": \"Factory\"}" }, { "Presets/New.xml", "new" } }), root, replace);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.installedCount, 2);
    EXPECT_EQ (tree (factory), "Presets/,Presets/New.xml,pack.json");

    const auto trash = user.home().getChildFile (".local/share/Trash");
    // The old folder is moved whole, so its file is found in the trash under the same inner path.
    EXPECT_EQ (trash.getChildFile ("files/Factory/Presets/Old.xml").loadFileAsString(), "old");
    const auto info = trash.getChildFile ("info/Factory.trashinfo").loadFileAsString();
    // The info file records where the folder came from, which a desktop needs to restore it.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + factory.getFullPathName() + "\nDeletionDate=")) << info;
    EXPECT_EQ (tree (root), "Factory/,Factory/Presets/,Factory/Presets/New.xml,Factory/pack.json");   // no staging folder left

    // User and the library's own folders cannot be replaced, only merged.
    for (const char* name : { "User", "MSEG" })
    {
        r = installPack (archive ("u.fenkpack", { { "pack.json", "{\"name\": \"" + juce::String (name) + "\"}" }, { "a.txt", "a" } }), root, replace);
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.message, "\"" + juce::String (name) + "\" is a protected folder and can't be replaced (MERGE is still possible).");
        // The folder name is filled in on this refusal too, so a caller can still say which folder
        // is meant.
        EXPECT_EQ (r.packFolder, name);
    }
    EXPECT_TRUE (installPack (archive ("u.fenkpack", { { "pack.json", "{\"name\": \"User\"}" }, { "a.txt", "a" } }), root, merge).ok);
}

TEST_F (PackFixture, StagingFolderNamesSkipLeftovers)
{
    // This is the first name the installer would pick for staging a pack called X, so the install
    // has to move on to a numbered one and leave this folder alone.
    const auto leftover = root.getChildFile (".X.fenkinstall");
    fenktest::writeText (leftover.getChildFile ("kept.txt"), "from an earlier failed install");

    auto r = installPack (archive ("X.fenkpack", { { "a.txt", "a" } }), root, replace);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (leftover.getChildFile ("kept.txt").loadFileAsString(), "from an earlier failed install");
    EXPECT_TRUE (root.getChildFile ("X/a.txt").existsAsFile());

    // Together with the unnumbered leftover, these 998 folders take up all the names that are
    // tried, and the install gives up instead of reusing one.
    for (int n = 2; n <= 999; ++n)
        root.getChildFile (".X.fenkinstall" + juce::String (n)).createDirectory();
    r = installPack (archive ("X.fenkpack", { { "b.txt", "b" } }), root, replace);
    EXPECT_EQ (r.message, "Could not create a staging folder in " + root.getFullPathName());
    EXPECT_FALSE (root.getChildFile ("X/b.txt").exists());
}

TEST_F (PackFixture, ReplaceWhenTheTrashIsUnavailableLeavesTheOldFolder)
{
    // XDG_DATA_HOME names a plain file: no trash folder can be made.
    const auto blocker = user.temp.folder.getChildFile ("blocker");
    // A path below a plain file cannot be created, so every attempt to make the trash folder
    // fails.
    blocker.replaceWithText ("x");
    ::setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    fenktest::writeText (root.getChildFile ("Keys/Presets/Old.xml"), "old");
    const auto r = installPack (archive ("k.fenkpack", { { "pack.json", "{\"name\": \"Keys\"}" }, { "Presets/New.xml", "new" } }), root, replace);
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.message, "Could not move the existing \"Keys\" folder to the system trash. It was left as it was.");
    EXPECT_EQ (r.installedCount, 0);
    // The old pack is complete, and the staging folder with the new files has been removed again.
    EXPECT_EQ (tree (root), "Keys/,Keys/Presets/,Keys/Presets/Old.xml");
}

TEST_F (PackFixture, TrashKeepsEveryItemAndItsOrigin)
{
    // The space and the percent sign are there for the info file, where the path is
    // percent-encoded, while the name in the trash stays as it is.
    const auto a = user.temp.folder.getChildFile ("dir one/a%b.txt");
    fenktest::writeText (a, "1");
    ASSERT_TRUE (FenkTrash::moveToTrash (a));
    // The same path is filled and trashed a second time, so two items compete for one name in the
    // trash.
    fenktest::writeText (a, "2");
    ASSERT_TRUE (FenkTrash::moveToTrash (a));
    EXPECT_FALSE (a.exists());

    const auto trash = FenkTrash::homeTrashFolder();
    EXPECT_EQ (trash, user.home().getChildFile (".local/share/Trash"));
    EXPECT_EQ (trash.getChildFile ("files/a%b.txt").loadFileAsString(), "1");
    // The second item gets ".2" after its full name, and its info file carries the same suffix, so
    // each item keeps its own record.
    EXPECT_EQ (trash.getChildFile ("files/a%b.txt.2").loadFileAsString(), "2");
    const auto info = trash.getChildFile ("info/a%b.txt.2.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.contains ("Path=" + user.temp.folder.getFullPathName() + "/dir%20one/a%25b.txt\n")) << info;

    // A link goes as the link; its target stays.
    const auto target = user.temp.folder.getChildFile ("target.txt");
    target.replaceWithText ("t");
    const auto link = user.temp.folder.getChildFile ("link");
    ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), true));
    ASSERT_TRUE (FenkTrash::moveToTrash (link));
    EXPECT_TRUE (trash.getChildFile ("files/link").isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "t");

    // Moving something that does not exist is reported as a failure.
    EXPECT_FALSE (FenkTrash::moveToTrash (user.temp.folder.getChildFile ("nothing")));
}
