#include "LibraryTestUtils.h"
#include "library/FenkPresetMeta.h"
#include "library/FenkXmlFile.h"

#include <gtest/gtest.h>

#include <string>

// Outside XML is read as checked text: malformed UTF-8 is refused before the
// parser or any string operation sees it; well-formed text in UTF-8 (with or
// without a byte order mark) or UTF-16 reads as before.
TEST (OutsideXml, BytesBecomeTextOnlyWhenWellFormed)
{
    struct Case
    {
        const char* why;
        std::string bytes;
        bool text;
        const char* expected;   // the text, when it is one
    };
    const Case cases[] = {
        { "ASCII", "<a x=\"1\"/>", true, "<a x=\"1\"/>" },
        { "two- and three-byte sequences", "<a x=\"\xc3\xa9\xe2\x80\x94\"/>", true, "<a x=\"\xc3\xa9\xe2\x80\x94\"/>" },
        { "byte order mark", "\xef\xbb\xbf<a/>", true, "<a/>" },
        { "a zero byte ends the text", std::string ("<a/>\0\xed", 6), true, "<a/>" },
        { "lead byte before a comma", "<a x=\"0.5,\xeb;1\"/>", false, "" },
        { "lone lead byte at the end", "<a/>\xed", false, "" },
        { "four-byte lead cut short", "<a/>\xf0\x9f\x98", false, "" },
        { "stray continuation byte", "<a x=\"\x80\"/>", false, "" },
        { "empty", "", false, "" },
        { "only a zero byte", std::string ("\0<a/>", 5), false, "" },
    };
    for (const auto& c : cases)
    {
        juce::String text ("left over");
        EXPECT_EQ (fenkfiles::textFromBytes (c.bytes.data(), c.bytes.size(), text), c.text) << c.why;
        EXPECT_EQ (text, juce::String::fromUTF8 (c.expected)) << c.why;
    }

    // UTF-16 (little-endian, with its byte order mark) decodes.
    const char utf16[] = { '\xff', '\xfe', '<', 0, 'a', 0, '/', 0, '>', 0 };
    juce::String text;
    ASSERT_TRUE (fenkfiles::textFromBytes (utf16, sizeof (utf16), text));
    EXPECT_EQ (text, "<a/>");
}

// The files that read past the end of their text before: a preset with 0xEB
// inside a step list, a section preset cut after a lone 0xED and a section
// preset with a malformed curve. Each is refused; the same bytes made
// well-formed parse (where the document is complete).
TEST (OutsideXml, MalformedFilesAreRefusedAndTheirRepairedCopiesParse)
{
    fenktest::TempFolder temp;
    for (const char* name : { "preset-malformed-steps.xml", "section-ends-in-lead-byte.xml", "section-malformed-curve.xml" })
    {
        const auto file = fenktest::malformedFixture (name);
        ASSERT_TRUE (file.existsAsFile()) << name;
        EXPECT_EQ (fenkfiles::parseXmlFile (file), nullptr) << name;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (fenkfiles::parseXmlBytes (bytes.getData(), bytes.getSize()), nullptr) << name;
    }
    for (const char* name : { "preset-malformed-steps.xml", "section-malformed-curve.xml" })
    {
        const auto repaired = fenktest::repairedBytes (name);
        const auto copy = temp.folder.getChildFile (name);
        ASSERT_TRUE (copy.replaceWithData (repaired.getData(), repaired.getSize()));
        EXPECT_NE (fenkfiles::parseXmlFile (copy), nullptr) << name;
    }
    EXPECT_EQ (fenkfiles::parseXmlFile (temp.folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (fenkfiles::parseXmlFile (temp.folder), nullptr);
}

// The library scan reads a preset's metadata element from the raw bytes: a
// malformed element counts as absent, a well-formed one reads as before.
TEST (OutsideXml, TheScanReadsNoMalformedMetadata)
{
    fenktest::TempFolder temp;
    const auto file = temp.folder.getChildFile ("Scan.xml");
    const auto write = [&file] (const std::string& meta)
    {
        const auto text = "<FENK>\n  <PARAM id=\"cutoff\" value=\"0.5\"/>\n  " + meta + "\n</FENK>\n";
        return file.replaceWithData (text.data(), text.size());
    };
    ASSERT_TRUE (write ("<FenkMeta name=\"Bass\" type=\"Lead \xc3\xa9\"/>"));
    EXPECT_EQ (FenkPresetMeta::fromFile (file).type, juce::String::fromUTF8 ("Lead \xc3\xa9"));
    ASSERT_TRUE (write ("<FenkMeta name=\"Bass\" type=\"Lead\xeb\"/>"));
    const auto meta = FenkPresetMeta::fromFile (file);
    EXPECT_TRUE (meta.type.isEmpty());
    EXPECT_EQ (meta.name, "Scan");
}

// A file cut short is refused wherever the cut falls, inside the root's
// start tag too, where the parser itself gives back an element and no error;
// complete documents with white space, a comment or a declaration around
// them still parse.
TEST (OutsideXml, DocumentsCutShortAreRefused)
{
    struct Case
    {
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        { "<FENK bright=", false },
        { "<FENK bright=\"0.5\"", false },
        { "<FENK bright=\"0.5\" /", false },
        { "<FENK bright=\"0.5\">", false },
        { "<FENK bright=\"0.5\"><PARAM id=\"cutoff\" value=\"0.5\"/>", false },
        { "<FENK bright=\"0.5\"/>", true },
        { "<?xml version=\"1.0\"?>\n<FENK><PARAM id=\"cutoff\"/></FENK>\n\n", true },
        { "<FENK/>\n<!-- written by hand -->\r\n", true },
    };
    for (const auto& c : cases)
    {
        const std::string bytes (c.text);
        EXPECT_EQ (fenkfiles::parseXmlBytes (bytes.data(), bytes.size()) != nullptr, c.parses) << c.text;
    }
}
