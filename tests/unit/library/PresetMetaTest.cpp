/*
 * Checks how preset metadata travels between a preset file, a FenkMeta element and the record in
 * memory. Writing is compared as exact text. Reading is tested on a single element, on whole files
 * through the fast reader and, for display names, through a full XML parse that must agree with
 * it. The rewrite tests edit a record in a callback and then parse the file again, to show that
 * metadata changes while the preset body stays.
 */
#include "LibraryTestUtils.h"
#include "library/FenkPresetMeta.h"

#include <gtest/gtest.h>

namespace
{
using fenktest::writeText;

// The children go in after the PARAM line and have to bring their own line ends. The CRLF ends
// matter to the rewrite test, which looks for them afterwards.
juce::String preset (const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<FENK stateVersion=\"1\">\r\n"
           "  <PARAM id=\"cutoff\" value=\"0.5\"/>\r\n" + children + "</FENK>\r\n";
}

// Builds the same type as the record's list fields, so that they can be compared directly.
std::vector<juce::String> vec (std::initializer_list<const char*> items)
{
    std::vector<juce::String> out;
    for (auto* s : items)
        out.emplace_back (s);
    return out;
}
} // namespace

TEST (PresetMeta, ToXmlWritesNonEmptyFieldsInFileOrder)
{
    FenkPresetMeta m;
    // The fields are set in exactly the reverse of the written order, so the attribute order below
    // can only come from toXml.
    m.preview = "60:0:480:100";
    m.sourceKind = "sample";
    m.sourceHash = "af63bd4c8601b7df";
    m.source = "/s.wav";
    m.parent = "Factory / Init";
    m.engine = "2026.11.263";
    m.modified = "2026-03-01T08:05:09Z";
    m.created = "2026-03-01T08:05:00Z";
    m.macros = vec ({ "Cut", "Res" });
    m.description = "d";
    m.tags = vec ({ "Warm", "Pad" });
    m.character = vec ({ "Dark", "Wide" });
    m.genres = vec ({ "House", "Techno" });
    m.type = "Pad";
    m.pack = "User";
    m.author = "me";
    m.name = "Init";
    // storedName and hasSourceFile describe what was read from a file; neither appears in the
    // output below.
    m.storedName = "never written";
    m.hasSourceFile = true;

    auto e = FenkPresetMeta::toXml (m);
    // Genres, character and macros are joined with "; ", while tags use a bare comma.
    EXPECT_EQ (e->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<FenkMeta name=\"Init\" author=\"me\" pack=\"User\" type=\"Pad\" genres=\"House; Techno\" "
               "character=\"Dark; Wide\" tags=\"Warm,Pad\" description=\"d\" macros=\"Cut; Res\" "
               "created=\"2026-03-01T08:05:00Z\" modified=\"2026-03-01T08:05:09Z\" engine=\"2026.11.263\" "
               "parent=\"Factory / Init\" source=\"/s.wav\" sourceHash=\"af63bd4c8601b7df\" sourceKind=\"sample\" "
               "preview=\"60:0:480:100\"/>");

    EXPECT_EQ (FenkPresetMeta::toXml (FenkPresetMeta())->getNumAttributes(), 0);

    // A list whose joined text is empty writes nothing.
    FenkPresetMeta blank;
    // The list has one item but joins to empty text, so the test is on the joined text and not on
    // the number of items.
    blank.tags = vec ({ "" });
    EXPECT_EQ (FenkPresetMeta::toXml (blank)->getNumAttributes(), 0);
}

TEST (PresetMeta, ReadMetaElementNormalisesTypesAndLists)
{
    struct Case { const char* type; const char* expected; };
    // Older type words map to current ones whatever their capitals; a known type and an empty one
    // pass through unchanged.
    const Case types[] = { { "drum", "Percussive" }, { "PLUCK", "Strings" }, { "Keys", "Keys" }, { "", "" } };
    for (const auto& c : types)
    {
        juce::XmlElement e ("FenkMeta");
        e.setAttribute ("type", c.type);
        FenkPresetMeta m;
        FenkPresetMeta::readMetaElement (e, m);
        EXPECT_EQ (m.type, c.expected);
    }

    juce::XmlElement e ("FenkMeta");
    // Tags are trimmed, stripped of blanks and reduced to the first spelling of each word. Genres
    // are trimmed only, so a blank between two semicolons stays as an empty item and the later
    // ones keep their position.
    e.setAttribute ("tags", "Warm, warm ,,Pad");
    e.setAttribute ("genres", "House; ;Techno");
    e.setAttribute ("character", " Dark ");
    FenkPresetMeta m;
    FenkPresetMeta::readMetaElement (e, m);
    EXPECT_EQ (m.tags, vec ({ "Warm", "Pad" }));
    EXPECT_EQ (m.genres, vec ({ "House", "", "Techno" }));
    EXPECT_EQ (m.character, vec ({ "Dark" }));
    EXPECT_TRUE (m.macros.empty());
}

// The stored name is shown while it still fits the file name; once the file has been renamed, the
// file name wins.
TEST (PresetMeta, DisplayNameFollowsRenamesOutsideTheProgram)
{
    struct Case { const char* fileName; const char* stored; const char* shown; };
    // "acid line " fits "Acid Line" because case and outer spaces are ignored, and it is shown
    // just as stored. "A/B" fits "AB" because a file name cannot hold the slash. Blank names fall
    // back to the file, which loses only its last extension: my.lead.xml gives "my.lead".
    const Case cases[] = {
        { "Acid Line.xml", "acid line ", "acid line " },
        { "Bass 1.xml", "acid line ", "Bass 1" },
        { "AB.xml", "A/B", "A/B" },
        { "Lead.xml", "   ", "Lead" },
        { "Lead.xml", "", "Lead" },
        { "my.lead.xml", "other", "my.lead" },
    };
    fenktest::TempFolder t;
    for (const auto& c : cases)
    {
        const auto file = t.folder.getChildFile ("Pack").getChildFile (c.fileName);
        juce::XmlElement meta ("FenkMeta");
        meta.setAttribute ("name", c.stored);
        writeText (file, preset ("  " + meta.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) + "\r\n"));

        const auto m = FenkPresetMeta::fromFile (file);
        EXPECT_EQ (m.name, c.shown) << c.fileName;
        // The raw name is kept beside the shown one, even when the file name has won.
        EXPECT_EQ (m.storedName, c.stored) << c.fileName;
        EXPECT_EQ (m.pack, "Pack");

        auto parsed = juce::parseXML (file);
        ASSERT_NE (parsed, nullptr);
        // The full parse must apply the same naming rule as the fast reader.
        EXPECT_EQ (FenkPresetMeta::fromPresetXml (*parsed, file).name, c.shown) << c.fileName;
    }
}

TEST (PresetMeta, FastReadFindsOnlyTheMetadataElements)
{
    fenktest::TempFolder t;
    // The path ends in Fenk/Presets because the pack is worked out from the folders above a file;
    // the loose file below counts as Unsorted here.
    const auto dir = t.folder.getChildFile ("Fenk/Presets");

    // Legacy tags only.
    auto legacy = dir.getChildFile ("Old.xml");
    // Without a FenkMeta element the tags come from here, cleaned like the tags attribute: the
    // empty piece and the second "dark" go.
    writeText (legacy, preset ("  <FenkTags value=\"Dark,, dark,Bass\"/>\r\n"));
    auto m = FenkPresetMeta::fromFile (legacy);
    EXPECT_EQ (m.tags, vec ({ "Dark", "Bass" }));
    EXPECT_EQ (m.name, "Old");
    EXPECT_EQ (m.pack, "Unsorted");   // loose in the presets root
    EXPECT_TRUE (m.author.isEmpty());

    // A FenkMeta that does not parse: empty record, FenkTags not tried.
    auto broken = dir.getChildFile ("Pack/Presets/Broken.xml");
    // The attribute author has no value, which is not valid XML. The name X is therefore not used,
    // yet the embedded source file is still noticed.
    writeText (broken, preset ("  <FenkMeta name=\"X\" author/>\r\n  <FenkTags value=\"T\"/>\r\n"
                               "  <FenkSourceFile name=\"s.wav\" data=\"\"/>\r\n"));
    m = FenkPresetMeta::fromFile (broken);
    EXPECT_EQ (m.name, "Broken");
    EXPECT_TRUE (m.storedName.isEmpty());
    EXPECT_TRUE (m.author.isEmpty());
    EXPECT_TRUE (m.tags.empty());
    EXPECT_EQ (m.pack, "Pack");   // inner Presets folder: the pack folder
    EXPECT_TRUE (m.hasSourceFile);

    // Saved as UTF-16 by another editor.
    auto wide = dir.getChildFile ("User/Wide.xml");
    // replaceWithText does not create missing folders.
    wide.getParentDirectory().createDirectory();
    const juce::String zoe (juce::CharPointer_UTF8 ("Zo\xc3\xab"));
    // The two flags ask for UTF-16 with a byte order mark, while the XML declaration in the text
    // still says UTF-8, so the reader cannot rely on the declaration.
    wide.replaceWithText (preset ("  <FenkMeta name=\"wide\" author=\"" + zoe + "\"/>\r\n"), true, true);
    m = FenkPresetMeta::fromFile (wide);
    EXPECT_EQ (m.name, "wide");
    EXPECT_EQ (m.author, zoe);

    // Unreadable (missing) file: derived fields only.
    m = FenkPresetMeta::fromFile (dir.getChildFile ("Gone/Missing.xml"));
    EXPECT_EQ (m.name, "Missing");
    EXPECT_EQ (m.pack, "Gone");

    // Stored pack wins over the folder.
    auto packed = dir.getChildFile ("User/P.xml");
    writeText (packed, preset ("  <FenkMeta name=\"P\" pack=\"Factory\" type=\"Drum\"/>\r\n"));
    m = FenkPresetMeta::fromFile (packed);
    EXPECT_EQ (m.pack, "Factory");
    EXPECT_EQ (m.type, "Percussive");
    EXPECT_FALSE (m.hasSourceFile);
}

// The function returns the first self-closing element of the given name as raw text. The name must
// match in full and in case, so FenkMetaData does not count as FenkMeta, and an element without
// "/>" is not found.
TEST (PresetMeta, ExtractElementText)
{
    juce::String out;
    EXPECT_TRUE (FenkPresetMeta::extractElementText ("a<FenkMeta x=\"1\"/>b<FenkMeta y=\"2\"/>", "FenkMeta", out));
    EXPECT_EQ (out, "<FenkMeta x=\"1\"/>");
    EXPECT_TRUE (FenkPresetMeta::extractElementText ("<FenkTags/>", "FenkTags", out));
    EXPECT_EQ (out, "<FenkTags/>");
    EXPECT_FALSE (FenkPresetMeta::extractElementText ("<FenkMetaData x=\"1\"/>", "FenkMeta", out));
    EXPECT_FALSE (FenkPresetMeta::extractElementText ("<FenkMeta x=\"1\">", "FenkMeta", out));
    EXPECT_FALSE (FenkPresetMeta::extractElementText ("<fenkmeta x=\"1\"/>", "FenkMeta", out));
}

TEST (PresetMeta, RewriteInFileMovesMetadataToTheEndAndKeepsTheBody)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("User/Keep.xml");
    // The metadata stands between body elements, and there are two FenkMeta elements. The first
    // one supplies the record; after the rewrite a single one remains.
    writeText (file, preset ("  <FenkTags value=\"Old\"/>\r\n  <modRoutings/>\r\n"
                             "  <FenkMeta name=\"Keep\" author=\"a\"/>\r\n  <FenkMeta name=\"Second\"/>\r\n"
                             "  <FenkSourceFile name=\"s.wav\"/>\r\n"));

    bool sawSourceFile = false;
    // The callback edits the record read from the file, so fields it leaves alone, such as the
    // author, are written back.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (file, [&] (FenkPresetMeta& m)
    {
        EXPECT_EQ (m.name, "Keep");          // stored name, no display rules
        EXPECT_TRUE (m.storedName.isEmpty());
        EXPECT_TRUE (m.pack.isEmpty());
        sawSourceFile = m.hasSourceFile;
        m.tags = vec ({ "New", "Tags" });
        m.description = "edited";
    }));
    EXPECT_TRUE (sawSourceFile);

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    juce::StringArray order;
    for (auto* c : xml->getChildIterator())
        order.add (c->getTagName());
    EXPECT_EQ (order.joinIntoString (","), "PARAM,modRoutings,FenkSourceFile,FenkMeta,FenkTags");
    EXPECT_EQ (xml->getChildByName ("FenkMeta")->getStringAttribute ("description"), "edited");
    EXPECT_EQ (xml->getChildByName ("FenkMeta")->getStringAttribute ("author"), "a");
    // The tags are also written to a FenkTags child, replacing the earlier value "Old".
    EXPECT_EQ (xml->getChildByName ("FenkTags")->getStringAttribute ("value"), "New,Tags");
    EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), "0.5");
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    // No tags: no FenkTags child.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (file, [] (FenkPresetMeta& m) { m.tags.clear(); }));
    // This rewrite starts from the result of the first, so the FenkTags element it wrote has to
    // disappear again.
    xml = juce::parseXML (file);
    EXPECT_EQ (xml->getChildByName ("FenkTags"), nullptr);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "FenkMeta");
}

TEST (PresetMeta, RewriteOfBrokenFileChangesNothing)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Bad.xml");
    // The text breaks off inside a tag. The file must be refused before the callback runs and keep
    // its exact bytes.
    writeText (file, "<FENK><PARAM id=\"x\"");
    bool called = false;
    EXPECT_FALSE (FenkPresetMeta::rewriteInFile (file, [&] (FenkPresetMeta&) { called = true; }));
    EXPECT_FALSE (called);
    EXPECT_EQ (file.loadFileAsString(), "<FENK><PARAM id=\"x\"");
    // The callback is empty, so a missing file has to be turned down before anything is called.
    EXPECT_FALSE (FenkPresetMeta::rewriteInFile (t.folder.getChildFile ("none.xml"), {}));
}

TEST (PresetMeta, CleanListAndTimestamp)
{
    // Items are trimmed, blanks dropped and repeats removed without regard to case. The first
    // spelling stays: " a" gives "a", and "A" is then a repeat.
    EXPECT_EQ (FenkPresetMeta::cleanList (juce::StringArray { " a", "A", "", "  ", "b ", "B", "c" }),
               (juce::StringArray { "a", "b", "c" }));

    const auto ts = FenkPresetMeta::utcTimestampNow();
    // The form is that of "2026-03-01T08:05:09Z": 20 characters, of which 14 are digits once the
    // separators and letters are removed.
    EXPECT_EQ (ts.length(), 20);
    for (int i : { 4, 7 })
        EXPECT_EQ (ts[i], '-') << ts;
    for (int i : { 13, 16 })
        EXPECT_EQ (ts[i], ':') << ts;
    EXPECT_EQ (ts[10], 'T');
    EXPECT_EQ (ts.getLastCharacter(), 'Z');
    EXPECT_TRUE (ts.removeCharacters ("-:TZ").containsOnly ("0123456789")) << ts;

    // The swap must carry the lists across as well as the plain strings.
    FenkPresetMeta a, b;
    a.name = "A";
    a.tags = vec ({ "t" });
    b.name = "B";
    a.swap (b);
    EXPECT_EQ (a.name, "B");
    EXPECT_TRUE (a.tags.empty());
    EXPECT_EQ (b.tags, vec ({ "t" }));
}
