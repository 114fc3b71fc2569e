/*
 * Judges the header values of an opened audio reader and limits the length it claims to what its
 * stream can hold.
 */
#include "analysis/FenkAudioHeaderCheck.h"

#include <algorithm>
#include <cmath>

namespace fenkaudiocheck
{
bool plausibleHeader (const juce::AudioFormatReader& reader) noexcept
{
    const double rate = reader.sampleRate;
    // Bits are rounded up to whole bytes, so a 12-bit sample counts as 2.
    return std::isfinite (rate) && rate > 0.0 && rate <= maxSampleRate && reader.numChannels >= 1
           && reader.numChannels <= maxChannels && reader.bitsPerSample <= maxBitsPerSample
           && (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8) <= maxFrameBytes;
}

bool isUncompressedPcm (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

juce::int64 framesTheStreamHolds (const juce::AudioFormatReader& reader)
{
    juce::int64 frames = std::max<juce::int64> (reader.lengthInSamples, 0);
    if (isUncompressedPcm (reader) && reader.input != nullptr)
    {
        const auto totalBytes = reader.input->getTotalLength();
        // The lower limits of 1 prevent a division by zero.
        const auto bytesPerFrame = (juce::int64) std::max (1u, reader.numChannels)
                                   * (juce::int64) std::max (1u, reader.bitsPerSample / 8);
        // Stereo at 16 bits takes 4 bytes a frame, so a stream of 4000 bytes caps the length at
        // 1000. File headers count towards the bytes too, which makes this an upper bound. A
        // negative total leaves the claimed length as it is.
        if (totalBytes >= 0)
            frames = std::min (frames, totalBytes / bytesPerFrame);
    }
    return frames;
}
} // namespace fenkaudiocheck
