#include "library/FenkXmlFile.h"

#include <cstring>
#include <limits>

namespace fenkfiles
{
bool textFromBytes (const void* data, size_t size, juce::String& text)
{
    text.clear();
    if (data == nullptr || size == 0 || size >= (size_t) std::numeric_limits<int>::max())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        // Every pair of bytes decodes to some character: nothing to refuse.
        text = juce::String::createStringFromData (bytes, (int) size);
        return text.isNotEmpty();
    }

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    // Checked behind a terminating zero: the check looks one byte past a
    // truncated sequence at the end, which must not be the caller's memory.
    juce::HeapBlock<char> copy (size + 1);
    std::memcpy (copy.get(), bytes, size);
    copy[size] = 0;
    const auto used = (int) std::strlen (copy.get());
    if (used == 0 || ! juce::CharPointer_UTF8::isValidString (copy.get(), used))
        return false;
    text = juce::String::fromUTF8 (copy.get(), used);
    return true;
}

bool endsLikeADocument (const juce::String& text)
{
    // Every complete document ends with the '>' of its root's end tag (or of
    // a comment or processing instruction after it). JUCE's parser reports a
    // file cut inside the root's children, but one cut inside the root's own
    // start tag ("<FENK bright=") comes back as an element with no error, and
    // would load as an empty patch.
    return text.trimEnd().endsWithChar ('>');
}

std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size)
{
    juce::String text;
    if (! textFromBytes (data, size, text) || ! endsLikeADocument (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return nullptr;
    return parseXmlBytes (bytes.getData(), bytes.getSize());
}
} // namespace fenkfiles
