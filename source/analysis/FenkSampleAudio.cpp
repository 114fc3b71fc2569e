#include "analysis/FenkSampleAudio.h"

#include "analysis/FenkAudioHeaderCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace FenkSampleImport
{
namespace
{
constexpr double maxSeconds = 60.0;
constexpr int chunkSamples = 8192; // bounded decode buffer: channels x 8192 floats

using fenkaudiocheck::isUncompressedPcm;

void removeMean (std::vector<float>& v, double sum)
{
    if (v.empty())
        return;
    const auto mean = (float) (sum / (double) v.size());
    constexpr double largest = std::numeric_limits<float>::max();
    for (auto& x : v)
    {
        // A sample near the float range's end minus a mean of the other sign
        // overflows: held to the range.
        const float y = x - mean;
        x = std::isfinite (y) ? y : (float) std::clamp ((double) x - (double) mean, -largest, largest);
    }
}
} // namespace

SampleAudio readSampleAudio (juce::AudioFormatReader& reader)
{
    SampleAudio out;

    if (reader.lengthInSamples <= 0 || reader.numChannels == 0 || reader.numChannels > fenkaudiocheck::maxChannels
        || reader.bitsPerSample > fenkaudiocheck::maxBitsPerSample)
        return out;

    // A rate that is not finite, or above anything a real file carries, is a
    // corrupt header: it would only make the 60-second limit ask for gigabytes.
    const double readerRate = reader.sampleRate;
    if (! std::isfinite (readerRate) || readerRate > fenkaudiocheck::maxSampleRate)
        return out;

    const double sampleRate = readerRate > 0.0 ? readerRate : 44100.0;
    const int numChannels = (int) reader.numChannels;

    int64_t count = std::min<int64_t> ((int64_t) std::llround (sampleRate * maxSeconds), reader.lengthInSamples);

    // WAV and AIFF readers take the length from the header and read zeros past
    // the end of the data; never read more frames than the stream can hold.
    count = std::min<int64_t> (count, fenkaudiocheck::framesTheStreamHolds (reader));

    count = std::clamp<int64_t> (count, 0, std::numeric_limits<int32_t>::max());
    if (count <= 0)
        return out;

    const bool keepPair = numChannels > 1;
    std::vector<float> mono, left, right;
    std::unique_ptr<juce::AudioBuffer<float>> chunk;

    // A compressed stream's length comes from its header alone; the signals
    // grow with what is decoded (see below) instead of taking that length
    // on trust.
    const bool lengthTrusted = isUncompressedPcm (reader);
    const bool isFlac = reader.getFormatName() == "FLAC file";
    try
    {
        const auto reserved = (size_t) (lengthTrusted ? count : std::min<int64_t> (count, 1 << 20));
        mono.reserve (reserved);
        if (keepPair)
        {
            left.reserve (reserved);
            right.reserve (reserved);
        }
        chunk = std::make_unique<juce::AudioBuffer<float>> (numChannels, chunkSamples);
    }
    catch (const std::bad_alloc&)
    {
        return out;
    }

    double monoSum = 0.0, leftSum = 0.0, rightSum = 0.0;
    const float channelScale = 1.0f / (float) std::max (1, numChannels);

    for (int64_t start = 0; start < count; start += chunkSamples)
    {
        const int n = (int) std::min<int64_t> (chunkSamples, count - start);
        if (! reader.read (chunk->getArrayOfWritePointers(), numChannels, start, n))
            return SampleAudio {};

        // A sample that is not finite (a corrupt float file) reads as silence.
        bool allZero = true;
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = chunk->getWritePointer (c);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (d[i]))
                    d[i] = 0.0f;
                allZero = allZero && d[i] == 0.0f;
            }
        }

        // Past the end of its data JUCE's FLAC reader pads with zeros up to
        // the header's length (a damaged 3 KB FLAC claimed 36 million
        // samples): once the input is used up, a silent chunk ends the read.
        if (isFlac && allZero && reader.input != nullptr
            && (reader.input->isExhausted()
                || (reader.input->getTotalLength() >= 0 && reader.input->getPosition() >= reader.input->getTotalLength())))
            break;

        try
        {
            mono.resize ((size_t) (start + n));
            if (keepPair)
            {
                left.resize ((size_t) (start + n));
                right.resize ((size_t) (start + n));
            }
        }
        catch (const std::bad_alloc&)
        {
            return SampleAudio {};
        }

        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                sum += chunk->getSample (c, i);
            float m = sum * channelScale;
            if (! std::isfinite (m))
            {
                // Channels near the float range overflow a float sum: mixed
                // again in double, whose mean always fits.
                double wide = 0.0;
                for (int c = 0; c < numChannels; ++c)
                    wide += (double) chunk->getSample (c, i);
                m = (float) (wide / (double) numChannels);
            }
            mono[(size_t) (start + i)] = m;
            monoSum += (double) m;
        }

        if (keepPair)
        {
            const auto* l = chunk->getReadPointer (0);
            const auto* r = chunk->getReadPointer (1);
            std::copy (l, l + n, left.begin() + start);
            std::copy (r, r + n, right.begin() + start);
            for (int i = 0; i < n; ++i)
            {
                leftSum += (double) l[i];
                rightSum += (double) r[i];
            }
        }
    }

    removeMean (mono, monoSum);
    removeMean (left, leftSum);
    removeMean (right, rightSum);

    out.mono = std::move (mono);
    out.left = std::move (left);
    out.right = std::move (right);
    out.numChannels = numChannels;
    out.sampleRate = sampleRate;
    return out;
}

SampleAudio readSampleAudio (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    return readSampleAudio (*reader);
}
} // namespace FenkSampleImport
