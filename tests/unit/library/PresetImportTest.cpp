/*
 * Checks that a preset file from outside is copied into the library's Imported folder, or found
 * there already if some library file has the same bytes. Tests that import work on a temporary
 * library with a second folder beside it for the sources. Several of them depend on order, since
 * each import leaves a file and a preset name that the next one has to avoid. Byte comparisons
 * tell a plain copy from a file rewritten with a new stored name.
 */
#include "LibraryTestUtils.h"
#include "library/FenkPresetImport.h"

#include <gtest/gtest.h>

namespace
{
using namespace FenkPresetImport;

// With an empty name the text has no FenkMeta element at all. Changing only the value, say 0.5 to
// 0.6, gives a file of the same size with different bytes.
juce::String presetText (const juce::String& storedName, const juce::String& value = "0.5")
{
    juce::String meta;
    if (storedName.isNotEmpty())
    {
        juce::XmlElement e ("FenkMeta");
        e.setAttribute ("name", storedName);
        e.setAttribute ("type", "Bass");
        meta = "  " + e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) + "\n";
    }
    // Plain line feeds and a header without an encoding set this text apart from what a rewrite
    // produces, so a test can tell copied from rewritten.
    return "<?xml version=\"1.0\"?>\n<FENK>\n  <PARAM id=\"cutoff\" value=\"" + value + "\"/>\n" + meta + "</FENK>\n";
}

struct Library
{
    // Must stay the first member: members are initialised in the order they are declared, and the
    // two folders below are derived from it.
    fenktest::TempFolder temp;
    juce::File root = temp.folder.getChildFile ("Presets");
    juce::File outside = temp.folder.getChildFile ("Downloads");

    juce::File write (const juce::String& relative, const juce::String& text, bool inLibrary = true)
    {
        const auto f = (inLibrary ? root : outside).getChildFile (relative);
        fenktest::writeText (f, text);
        return f;
    }
};
} // namespace

TEST (PresetImport, RecognisesPresetFiles)
{
    // The returned pointer owns the tree and lives until the end of the full expression, which is
    // long enough for the call it is dereferenced in.
    auto parse = [] (const char* xml) { return juce::parseXML (juce::String (xml)); };
    // Tag names match in any case, but the id attribute only in lower case, and a root needs at
    // least one PARAM that has it.
    EXPECT_TRUE (isPresetRoot (*parse ("<fenk><param id=\"a\"/></fenk>")));
    EXPECT_FALSE (isPresetRoot (*parse ("<FENK><PARAM ID=\"a\"/></FENK>")));
    EXPECT_FALSE (isPresetRoot (*parse ("<FENK/>")));
    EXPECT_FALSE (isPresetRoot (*parse ("<Other><PARAM id=\"a\"/></Other>")));

    EXPECT_TRUE (isSinglePresetFile ({ "/tmp/a.XML" }));
    EXPECT_FALSE (isSinglePresetFile ({ "/tmp/a.xml", "/tmp/b.xml" }));
    EXPECT_FALSE (isSinglePresetFile ({ "/tmp/a.fenkpack" }));
    EXPECT_FALSE (isSinglePresetFile ({}));

    Library lib;
    // Writing a file beneath it makes Folder.xml a directory, which has to be refused although its
    // extension fits.
    const auto folder = lib.write ("Folder.xml/x", "");
    EXPECT_EQ (importPresetFile (lib.root, folder.getParentDirectory()).message, "That file is not a Fenk preset (.xml).");
    EXPECT_EQ (importPresetFile (lib.root, lib.write ("a.txt", presetText ("A"), false)).message, "That file is not a Fenk preset (.xml).");
    const auto wrongRoot = lib.write ("b.xml", "<Other><PARAM id=\"x\"/></Other>", false);
    const auto r = importPresetFile (lib.root, wrongRoot);
    EXPECT_EQ (r.status, notAPreset);
    EXPECT_EQ (r.message, "That file is not a Fenk preset.");
    EXPECT_EQ (importPresetFile (lib.root, lib.write ("c.xml", "<FENK><PARAM name=\"x\"/></FENK>", false)).message,
               "That file is not a Fenk preset.");
    // A refusal leaves no trace: not even an empty Imported folder may appear.
    EXPECT_FALSE (lib.root.getChildFile ("Imported").exists());

    // What a load refuses (bytes that are not UTF-8) is no preset to import.
    const auto malformed = lib.outside.getChildFile ("Malformed.xml");
    ASSERT_TRUE (fenktest::malformedFixture ("preset-malformed-steps.xml").copyFileTo (malformed));
    const auto refused = importPresetFile (lib.root, malformed);
    EXPECT_EQ (refused.status, notAPreset);
    EXPECT_EQ (refused.message, "That file is not a Fenk preset.");
    EXPECT_FALSE (lib.root.getChildFile ("Imported").exists());
}

TEST (PresetImport, FindsAnIdenticalFileInTheLibrary)
{
    Library lib;
    lib.write ("User/Other.xml", presetText ("Other", "0.6"));   // same size, other bytes
    const auto inPack = lib.write ("Acid/Presets/Acid Bass.xml", presetText ("Acid Bass"));
    const auto copy = lib.write ("Acid Bass.xml", presetText ("Acid Bass"), false);

    auto r = importPresetFile (lib.root, copy);
    ASSERT_EQ (r.status, alreadyInLibrary) << r.message;
    EXPECT_EQ (r.entry.file, inPack);
    // The pack is the top folder below the root, not the folder that directly holds the file.
    EXPECT_EQ (r.entry.packName, "Acid");
    // Finding an identical file counts as success, and the entry then points to the existing one,
    // so a caller can use it in both cases.
    EXPECT_TRUE (r.succeeded());
    EXPECT_FALSE (lib.root.getChildFile ("Imported").exists());

    // One byte different: a new file.
    const auto changed = lib.write ("Acid Bass.xml", presetText ("Acid Bass", "0.7"), false);
    r = importPresetFile (lib.root, changed);
    ASSERT_EQ (r.status, imported) << r.message;
    // Nothing in Imported has this name yet; the number comes from the preset in the Acid pack,
    // because names are compared across the whole library.
    EXPECT_EQ (r.entry.file.getFileName(), "Acid Bass 2.xml");
}

TEST (PresetImport, NamesClashNeitherWithFilesNorWithPresetNames)
{
    Library lib;
    lib.write ("User/Bass.xml", presetText ("Bass"));

    const auto first = lib.write ("Bass.xml", presetText ("Bass", "0.1"), false);
    auto r = importPresetFile (lib.root, first);
    ASSERT_EQ (r.status, imported) << r.message;
    EXPECT_EQ (r.entry.file, lib.root.getChildFile ("Imported/Bass 2.xml"));
    EXPECT_EQ (r.entry.meta.name, "Bass 2");
    // The stored name is changed together with the file name, otherwise two presets called Bass
    // would be listed.
    EXPECT_EQ (r.entry.meta.storedName, "Bass 2");
    EXPECT_EQ (r.entry.packName, "Imported");
    EXPECT_EQ (r.entry.meta.pack, "Imported");
    // Rewritten with the standard header and CRLF line ends.
    EXPECT_TRUE (fenktest::readBytes (r.entry.file).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_EQ (fenktest::readBytes (first), presetText ("Bass", "0.1"));   // source untouched

    const auto second = lib.write ("Bass.xml", presetText ("Bass", "0.2"), false);
    r = importPresetFile (lib.root, second);
    // Bass is taken in User and Bass 2 by the import just before, so 3 is the first free number.
    EXPECT_EQ (r.entry.file.getFileName(), "Bass 3.xml");

    // The same source again: the first copy has a new stored name, so it is not identical.
    r = importPresetFile (lib.root, first);
    EXPECT_EQ (r.entry.file.getFileName(), "Bass 4.xml");
}

TEST (PresetImport, FileNamesMadeLegalAndUnchangedBytesCopied)
{
    Library lib;
    const auto unnamed = lib.write ("Lead #1.xml", presetText ({}), false);
    auto r = importPresetFile (lib.root, unnamed);
    ASSERT_EQ (r.status, imported) << r.message;
    EXPECT_EQ (r.entry.file.getFileName(), "Lead 1.xml");
    // There is no stored name to bring in line with the new file name, so the bytes are copied as
    // they are.
    EXPECT_EQ (fenktest::readBytes (r.entry.file), fenktest::readBytes (unnamed));

    const auto named = lib.write ("Lead #1.xml", presetText ("Lead #1", "0.3"), false);
    r = importPresetFile (lib.root, named);
    ASSERT_EQ (r.status, imported) << r.message;
    // "Lead 1.xml" is taken, and "Lead 1 2" is no legal form of "Lead #1".
    EXPECT_EQ (r.entry.file.getFileName(), "Lead 1 2.xml");
    EXPECT_EQ (r.entry.meta.storedName, "Lead 1 2");

    // A stored name that would leave the folder as a file name stays inside it.
    const auto tilde = lib.write ("x.xml", presetText ("~tilde", "0.4"), false);
    r = importPresetFile (lib.root, tilde);
    ASSERT_EQ (r.status, imported) << r.message;
    EXPECT_EQ (r.entry.file.getParentDirectory(), lib.root.getChildFile ("Imported"));
}

TEST (PresetImport, StoredNameKeptWhenTheFileNameIsItsLegalForm)
{
    Library lib;
    const auto named = lib.write ("Lead #1.xml", presetText ("Lead #1"), false);
    const auto r = importPresetFile (lib.root, named);
    ASSERT_EQ (r.status, imported) << r.message;
    EXPECT_EQ (r.entry.file.getFileName(), "Lead 1.xml");
    // Only the file name loses the #. Lead 1 is the legal form of Lead #1, so the two still belong
    // together and the file needs no rewrite.
    EXPECT_EQ (r.entry.meta.storedName, "Lead #1");
    EXPECT_EQ (fenktest::readBytes (r.entry.file), fenktest::readBytes (named));
}

TEST (PresetImport, MakeUniqueName)
{
    EXPECT_EQ (makeUniqueName ("Pad", [] (const juce::String&) { return false; }), "Pad");
    // Numbering starts at 2, since the plain name counts as the first.
    EXPECT_EQ (makeUniqueName ("Pad", [] (const juce::String& n) { return n == "Pad" || n == "Pad 2"; }), "Pad 3");
    const auto before = juce::Time::currentTimeMillis();
    // When every name is refused, counting up can't go on for ever; the search ends with the
    // current time in milliseconds as the number.
    const auto last = makeUniqueName ("Pad", [] (const juce::String&) { return true; });
    ASSERT_TRUE (last.startsWith ("Pad "));
    // Dropping the four characters of the name and its space leaves that time, which can't be
    // earlier than the one read before the call.
    EXPECT_GE (last.substring (4).getLargeIntValue(), before);
}
