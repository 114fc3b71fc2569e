// The preset file the editor writes: its text form, the element layout, the
// embedded source copy and its limits, and the pack/name -> file rule.
#include "library/FenkPresetFile.h"

#include <gtest/gtest.h>

using namespace fenkpresetfile;

namespace
{
// A folder for one test, removed with its contents by the destructor, which also runs when a fatal
// assertion leaves the test early.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    // Picks a name that is not yet taken. The member is initialised before the constructor body
    // runs, so the path is ready when the folder is created.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("fenk-preset-file", "");
};

// A small state with something for each writing rule: uiScale and presetLockMask must be left out
// of the file, lfo1Name must be kept, and the two children must stay ahead of the elements the
// writer adds.
juce::ValueTree smallState()
{
    juce::ValueTree state ("FENK");
    state.setProperty ("stateVersion", 1, nullptr);
    state.setProperty ("uiScale", 1.5, nullptr);
    state.setProperty ("presetLockMask", 3, nullptr);
    state.setProperty ("lfo1Name", "Wob", nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "cutoff", nullptr);
    param.setProperty ("value", 0.5, nullptr);
    state.appendChild (param, nullptr);
    state.appendChild (juce::ValueTree ("modRoutings"), nullptr);
    return state;
}

// Leaves the other fields empty, so tests can see that these get no attribute. The creation time
// is fixed text and does not depend on the clock.
FenkPresetMeta namedMeta()
{
    FenkPresetMeta meta;
    meta.name = "Deep";
    meta.pack = "User";
    meta.type = "Bass";
    meta.created = "2026-01-02T03:04:05Z";
    return meta;
}
} // namespace

TEST (PresetFile, WrittenTextIsUtf8XmlWithCrlfAndTheStateFirst)
{
    TempFolder t;
    auto meta = namedMeta();
    meta.tags = { "a", "b" };
    const auto xml = buildPresetXml (smallState(), meta, nullptr);
    ASSERT_NE (xml, nullptr);
    const auto file = t.folder.getChildFile ("Deep.xml");
    ASSERT_TRUE (writePresetXml (*xml, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CRLF pair taken out, any line feed still left would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Root without the UI keys, other root properties kept.
    EXPECT_FALSE (text.contains ("uiScale"));
    EXPECT_FALSE (text.contains ("presetLockMask"));
    EXPECT_TRUE (text.contains ("lfo1Name=\"Wob\""));

    const auto parsed = juce::XmlDocument::parse (file);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "FENK");
    juce::StringArray children;
    for (auto* c : parsed->getChildIterator())
        children.add (c->getTagName());
    // No source copy was passed in, so no FenkSourceFile element follows.
    EXPECT_EQ (children, juce::StringArray ({ "PARAM", "modRoutings", "FenkMeta", "FenkTags" }));
    EXPECT_EQ (parsed->getChildByName ("FenkTags")->getStringAttribute ("value"), "a,b");

    // FenkMeta: self-closing, non-empty attributes in the file's order.
    const auto* m = parsed->getChildByName ("FenkMeta");
    EXPECT_EQ (m->getNumChildElements(), 0);
    juce::StringArray names;
    for (int i = 0; i < m->getNumAttributes(); ++i)
        names.add (m->getAttributeName (i));
    // Tags were set last but come before created, so the order is the writer's own and not that of
    // assignment.
    EXPECT_EQ (names, juce::StringArray ({ "name", "pack", "type", "tags", "created" }));
    EXPECT_EQ (m->getStringAttribute ("tags"), "a,b");
    juce::String element;
    // Works on the raw text, because a parsed tree cannot show whether the element was written in
    // its self-closing form.
    ASSERT_TRUE (FenkPresetMeta::extractElementText (text, "FenkMeta", element));
    EXPECT_TRUE (element.endsWith ("/>"));
    EXPECT_TRUE (element.contains ("created="));
}

TEST (PresetFile, UntaggedHasNoTagElementAndEmptyMetaStillWritten)
{
    const auto xml = buildPresetXml (smallState(), FenkPresetMeta(), nullptr);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("FenkTags"), nullptr);
    EXPECT_EQ (xml->getChildByName ("FenkSourceFile"), nullptr);
    const auto* m = xml->getChildByName ("FenkMeta");
    // The metadata element is written even with nothing to say, unlike the tag and source
    // elements, so a reader can count on finding it.
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getNumAttributes(), 0);
}

TEST (PresetFile, SourceCopyRoundTripsAndBadDataIsIgnored)
{
    SourceCopy copy;
    // A zero byte and a 255 make sure the data is handled as bytes and not as text. Eight bytes
    // leave two over after groups of three, hence the single padding sign.
    const char bytes[] = { 'R', 'I', 'F', 'F', 0, 1, 2, (char) 255 };
    copy.data.append (bytes, sizeof (bytes));
    copy.name = "kick.wav";
    copy.kind = "sample";
    auto xml = buildPresetXml (smallState(), namedMeta(), &copy);
    const auto* e = xml->getChildByName ("FenkSourceFile");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getAttributeName (0), "name");
    EXPECT_EQ (e->getAttributeName (1), "kind");
    EXPECT_EQ (e->getAttributeName (2), "data");
    EXPECT_EQ (e->getStringAttribute ("data"), "UklGRgABAv8=");   // RFC 4648 with padding

    SourceCopy back;
    ASSERT_TRUE (readSourceCopy (*xml, back));
    EXPECT_EQ (back.data, copy.data);
    EXPECT_EQ (back.name, "kick.wav");

    struct Case
    {
        const char* data;
        const char* why;
    };
    // The first text has a valid length of 12, so the asterisk alone makes it fail. The second is
    // the valid text without its padding, 11 characters long.
    for (const auto& c : { Case { "UklGRg*BAv8=", "character outside the alphabet" },
                           Case { "UklGRgABAv8", "length not a multiple of four" },
                           Case { "", "empty" } })
    {
        xml->getChildByName ("FenkSourceFile")->setAttribute ("data", c.data);
        SourceCopy out;
        out.name = "untouched";
        EXPECT_FALSE (readSourceCopy (*xml, out)) << c.why;
        // A failed read must not touch the output, not even in part.
        EXPECT_EQ (out.name, "untouched") << c.why;
    }
    // Over the 32 MiB text limit: not decoded at all.
    xml->getChildByName ("FenkSourceFile")->setAttribute ("data", juce::String::repeatedString ("AAAA", maxEmbeddedBase64Chars / 4 + 1));
    SourceCopy out;
    EXPECT_FALSE (readSourceCopy (*xml, out));
}

TEST (PresetFile, EmbedLimitIsExactly32MiBAndTheSizeIsCheckedFirst)
{
    TempFolder t;
    const auto source = t.folder.getChildFile ("big.wav");
    {
        juce::FileOutputStream out (source);
        ASSERT_TRUE (out.openedOk());
        out.writeRepeatedByte (7, (size_t) maxEmbeddedBytes);
    }
    auto choice = chooseSourceCopy (source.getFullPathName(), "sample", {}, {});
    // A file of exactly the limit is still embedded; the single byte appended below tips it over.
    EXPECT_TRUE (choice.embed);
    EXPECT_EQ ((juce::int64) choice.copy.data.getSize(), maxEmbeddedBytes);
    EXPECT_EQ (choice.copy.name, "big.wav");
    EXPECT_TRUE (choice.message.isEmpty());

    {
        juce::FileOutputStream out (source);   // appends
        out.writeByte (7);
    }
    // Over the limit, and a held copy is no way around it.
    juce::MemoryBlock held ("x", 1);
    choice = chooseSourceCopy (source.getFullPathName(), "sample", held, "old.wav");
    EXPECT_FALSE (choice.embed);
    EXPECT_EQ (choice.message, "\"big.wav\" is over the 32 MB embed limit -- saved without an embedded copy.");
}

TEST (PresetFile, MissingSourceFallsBackToTheHeldCopyUnderItsOwnName)
{
    const juce::String gone = "/nonexistent/fenk/loop.wav";
    juce::MemoryBlock held ("abc", 3);
    auto choice = chooseSourceCopy (gone, "sample", held, "first name.wav");
    EXPECT_TRUE (choice.embed);
    // The held copy keeps the name it was stored with, not loop.wav from the missing path.
    EXPECT_EQ (choice.copy.name, "first name.wav");
    EXPECT_EQ (choice.copy.data, held);

    choice = chooseSourceCopy (gone, "sample", {}, {});
    EXPECT_FALSE (choice.embed);
    EXPECT_EQ (choice.message, "The source file could not be found or read -- saved without an embedded copy.");

    // An empty path means there is no source at all, so the held copy is ignored and there is no
    // message, unlike a path that cannot be read.
    EXPECT_FALSE (chooseSourceCopy ({}, {}, held, "x").embed);   // no source: nothing asked
    EXPECT_TRUE (chooseSourceCopy ({}, {}, held, "x").message.isEmpty());
    // Both kinds of slash separate folders whatever the platform, since a preset may come from
    // another system.
    EXPECT_EQ (embeddedNameOf ("C:\\Samples\\Bass\\sub.wav"), "sub.wav");
    EXPECT_EQ (embeddedNameOf ("/home/u/tables/saw.wt"), "saw.wt");
}

TEST (PresetFile, TargetsStayInThePresetsRootOrOnePackFolder)
{
    TempFolder t;
    const auto root = t.folder.getChildFile ("Presets");
    struct Case
    {
        const char* pack;
        const char* name;
        const char* expected;   // relative to the root; nullptr = refused
    };
    // The Unsorted pack, in any case, stands for the root itself and gets no folder. Names with
    // either slash, a pack of two dots and empty parts are refused, which keeps the target at most
    // one folder deep.
    const Case cases[] = {
        { "User", "Deep", "User/Deep.xml" },
        { "Unsorted", "Loose", "Loose.xml" },
        { "unsorted", "Loose", "Loose.xml" },
        { "~", "Home", "~/Home.xml" },            // joined as text, not the home folder
        { "My Pack", "~x", "My Pack/~x.xml" },
        { "..", "Up", nullptr },
        { "User", "../Up", nullptr },
        { "a/b", "Deep", nullptr },
        { "User", "a\\b", nullptr },
        { "User", "", nullptr },
        { "", "Deep", nullptr },
    };
    for (const auto& c : cases)
    {
        // A default-constructed File means refusal, so callers have to check for it before
        // writing.
        const auto target = targetFile (root, c.pack, c.name);
        if (c.expected == nullptr)
            EXPECT_EQ (target, juce::File()) << c.pack << " | " << c.name;
        else
            EXPECT_EQ (target.getFullPathName(), root.getFullPathName() + "/" + c.expected) << c.pack << " | " << c.name;
    }
}
