/*
 * Turns a state tree into compressed XML bytes and back, and prices an undo step by the size of
 * its two packed states.
 */
#include "state/FenkSnapshotUndo.h"

#include <algorithm>

namespace fenksnap
{
std::shared_ptr<const Packed> pack (const juce::ValueTree& tree)
{
    auto packed = std::make_shared<Packed>();
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return packed;

    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    {
        juce::MemoryOutputStream out (packed->bytes, false);
        // Window bits 15 give zlib framing.
        juce::GZIPCompressorOutputStream zip (out, 6, 15);
        // The length is in UTF-8 bytes, since a character count would cut off text with non-ASCII
        // characters.
        zip.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        zip.flush();
    }
    return packed;
}

juce::ValueTree unpack (const Packed& packed)
{
    if (packed.bytes.isEmpty())
        return {};
    // The stream reads the packed bytes in place, without a copy.
    juce::MemoryInputStream in (packed.bytes, false);
    juce::GZIPDecompressorInputStream unzip (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    const auto text = unzip.readEntireStreamAsString();
    const auto xml = juce::parseXML (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
bool sameBytes (const Packed& a, const Packed& b) noexcept
{
    return a.bytes == b.bytes;
}

int stepUnits (size_t beforeBytes, size_t afterBytes) noexcept
{
    constexpr size_t limit = 2000000000;
    // Each size is limited before adding, so the sum cannot wrap even with a 32-bit size_t. Sizes
    // of 3000 and 5000 give 10,049 units.
    const size_t before = std::min (beforeBytes, limit), after = std::min (afterBytes, limit);
    return (int) std::clamp (before + after + 2049, (size_t) 1, limit);
}
} // namespace fenksnap
