#include "state/FenkStateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fenkstate
{
juce::MemoryBlock writeStateBlob (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

BlobReadResult readStateBlob (const void* data, int sizeInBytes)
{
    BlobReadResult result;
    if (data == nullptr || sizeInBytes < 9)
    {
        result.error = "too short";
        return result;
    }

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
    {
        result.error = "not a state blob";
        return result;
    }

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length >= 0x80000000u)
    {
        result.error = "bad length";
        return result;
    }

    // The text is copied behind a terminating zero: the UTF-8 decoder looks one
    // byte past a truncated sequence, which must not be the host's memory.
    const auto available = (size_t) sizeInBytes - 8;
    const auto textBytes = juce::jmin ((size_t) length, available);
    juce::HeapBlock<char> text (textBytes + 1);
    std::memcpy (text.get(), bytes + 8, textBytes);
    text[textBytes] = 0;

    // A zero byte inside the text ends it, as it ends the framework's reader.
    const auto used = (int) std::strlen (text.get());
    if (used == 0 || ! juce::CharPointer_UTF8::isValidString (text.get(), used))
    {
        result.error = "text is not UTF-8";
        return result;
    }

    auto xml = juce::parseXML (juce::String::fromUTF8 (text.get(), used));
    if (xml == nullptr)
    {
        result.error = "text is not XML";
        return result;
    }
    if (! xml->getTagName().equalsIgnoreCase ("FENK"))
    {
        result.error = "root element is " + xml->getTagName();
        return result;
    }

    result.xml = std::move (xml);
    return result;
}
} // namespace fenkstate
