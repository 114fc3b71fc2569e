#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML documents from outside (presets, section presets, pack contents, files
// dropped or imported). juce::XmlDocument::parse (File) and juce::parseXML
// (File) hand a file's raw bytes to the parser as UTF-8 without checking
// them, and string operations on what they return then read past the end of
// their heap block at a malformed sequence. Here the bytes become text
// first, their encoding checked, and only text is parsed.
//
// Any thread; no state.
namespace fenkfiles
{
// The bytes as text: a UTF-16 file (named by its byte order mark) is
// decoded; anything else must be well-formed UTF-8, its byte order mark
// dropped. A zero byte ends the text, as it ends the parser's own reading of
// a file. False, with `text` cleared, for bytes that are not text.
bool textFromBytes (const void* data, size_t size, juce::String& text);

// True when the text ends as a complete XML document does: with a '>'
// after any trailing white space.
bool endsLikeADocument (const juce::String& text);

// The document an outside file or its bytes hold; null when the bytes are
// not text, the text is not XML or it was cut short.
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size);
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);
} // namespace fenkfiles
