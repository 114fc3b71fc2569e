#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The bytes a host keeps for one instance: "VC2!" (56 43 32 21), a
// little-endian uint32 holding the blob size minus 9, the state tree as
// single-line UTF-8 XML with the default declaration, and one zero byte.
// This is the framework's binary XML format, so blobs of either writer read
// in the other.
namespace fenkstate
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!" read little-endian

juce::MemoryBlock writeStateBlob (const juce::ValueTree& tree);

struct BlobReadResult
{
    std::unique_ptr<juce::XmlElement> xml; // null on failure
    juce::String error;                    // why the blob was refused

    explicit operator bool() const noexcept { return xml != nullptr; }
};

// Reads a blob from outside. Refused: fewer than 9 bytes, another magic, a
// length field of 0 or at least 2^31, text that is not UTF-8 or not XML, and a
// root element not named "FENK" (case ignored). A length beyond the data reads
// to the end, so a blob that lost its final zero byte still reads. Any thread;
// never reads outside [data, data + sizeInBytes).
BlobReadResult readStateBlob (const void* data, int sizeInBytes);
} // namespace fenkstate
