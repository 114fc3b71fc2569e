/*
 * Turns an audio file into cycles of 2048 samples. Both loaders take the same path: readMono
 * checks the header, decodes in chunks and mixes to mono, cycleLengthFor settles the length of a
 * cycle from the tag or the default, and resampleCycle brings the chosen cycles to size. Problems
 * travel as a reason string, and a loader writes to its outputs only once that string is still
 * empty after the checks. The tag is searched in the raw bytes through a second stream,
 * independently of the audio reader.
 */
#include "analysis/FenkWavetableFile.h"
#include "analysis/FenkAnalysisFft.h"
#include "analysis/FenkAudioHeaderCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace fenkwavetable
{
namespace
{
constexpr int tagSearchBytes = 4096;
constexpr int chunkSamples = 8192;              // bounded decode buffer: channels x 8192 floats
using fenkaudiocheck::isUncompressedPcm;

juce::uint32 readLittle32 (const juce::uint8* b) noexcept
{
    // Built by shifts, so the result does not depend on the host's byte order. The casts come
    // first to keep a high top byte out of an int's sign bit.
    return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
}

juce::uint32 readBig32 (const juce::uint8* b) noexcept
{
    return (juce::uint32) b[3] | ((juce::uint32) b[2] << 8) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[0] << 24);
}

// Where the sample data of a RIFF/RF64 or FORM (AIFF) file starts, by walking
// its chunk headers; -1 when no data chunk is found.
juce::int64 findDataStart (juce::InputStream& in)
{
    // Moves the stream's read position; checkHeader saves and restores it, because the audio
    // reader decodes from the same stream.
    juce::uint8 head[12] {};
    in.setPosition (0);
    if (in.read (head, 12) != 12)
        return -1;
    const bool riff = std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0;
    const bool form = std::memcmp (head, "FORM", 4) == 0;
    if (! riff && ! form)
        return -1;

    const auto total = in.getTotalLength();
    juce::int64 pos = 12;
    // Each step advances by at least 8 bytes, and the guard bounds the walk through a file made of
    // tiny chunks.
    for (int guard = 0; guard < 4096 && pos + 8 <= total; ++guard)
    {
        juce::uint8 chunk[8] {};
        in.setPosition (pos);
        if (in.read (chunk, 8) != 8)
            return -1;
        // Widened from unsigned, so a size above 2 GB does not turn negative and send pos
        // backwards.
        const auto size = (juce::int64) (riff ? readLittle32 (chunk + 4) : readBig32 (chunk + 4));
        if (riff && std::memcmp (chunk, "data", 4) == 0)
            return pos + 8;
        if (form && std::memcmp (chunk, "SSND", 4) == 0)
        {
            juce::uint8 offset[4] {};
            if (in.read (offset, 4) != 4)
                return -1;
            // The chunk header takes 8 bytes, the offset and block size fields another 8; the
            // samples start offset bytes after those.
            return pos + 16 + (juce::int64) readBig32 (offset);
        }
        // Chunks are padded to an even length: a size of 5 moves pos by 14.
        pos += 8 + size + (size & 1);
    }
    return -1;
}

juce::String checkHeader (juce::AudioFormatReader& reader)
{
    if (! fenkaudiocheck::plausibleHeader (reader))
        return "The file's audio header is damaged.";
    if (reader.lengthInSamples < 1)
        return "The file holds no audio.";

    // WAV and AIFF readers take the length from the header and read zeros
    // past the end of the data: a header promising more than the file holds
    // is a truncated file.
    if (isUncompressedPcm (reader) && reader.input != nullptr)
    {
        const auto savedPosition = reader.input->getPosition();
        const auto total = reader.input->getTotalLength();
        const auto dataStart = findDataStart (*reader.input);
        reader.input->setPosition (savedPosition);
        // At least one byte per sample, so a depth below 8 bits does not make the divisor zero.
        // For 16-bit stereo a frame is 4 bytes: 400 bytes hold 100 frames, and a header that
        // claims 101 is refused.
        const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) std::max (1u, reader.bitsPerSample / 8);
        // When the total length is unknown or no data chunk was found, there is nothing to compare
        // and the header is accepted.
        if (total >= 0 && dataStart >= 0
            && (total - dataStart) / bytesPerFrame < reader.lengthInSamples)
            return "The file is truncated: its header promises more audio than it holds.";
    }
    return {};
}
} // namespace

std::vector<float> readMono (const juce::File& file, int32_t limit, juce::String& error)
{
    // Cleared first, so a reason left from an earlier call is not taken for a failure of this one.
    error = {};
    if (! file.existsAsFile())
    {
        error = "The wavetable file does not exist.";
        return {};
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "The file is not an audio file Fenk can read.";
        return {};
    }
    error = checkHeader (*reader);
    if (error.isNotEmpty())
        return {};

    const int channels = (int) reader->numChannels;
    // At least 1, as checkHeader refused empty files and the limit is raised to 1. The cast to int
    // fits because the limit is an int32_t.
    const auto n = (int) std::min<juce::int64> (reader->lengthInSamples, std::max (1, limit));
    std::vector<float> mono;
    std::unique_ptr<juce::AudioBuffer<float>> chunk;
    // Both buffers are allocated inside the try, so running out of memory becomes a reason in
    // error instead of an exception.
    try
    {
        mono.assign ((size_t) n, 0.0f);
        chunk = std::make_unique<juce::AudioBuffer<float>> (channels, chunkSamples);
    }
    catch (const std::bad_alloc&)
    {
        error = "The file is too large to load.";
        return {};
    }

    const float scale = 1.0f / (float) std::max (1, channels);
    for (int start = 0; start < n; start += chunkSamples)
    {
        // The last chunk may be shorter: 20000 samples are read as 8192, 8192 and 3616.
        const int count = std::min (chunkSamples, n - start);
        if (! reader->read (chunk->getArrayOfWritePointers(), channels, start, count))
        {
            error = "The file could not be read.";
            return {};
        }
        for (int c = 0; c < channels; ++c)
        {
            const auto* d = chunk->getReadPointer (c);
            // One bad sample refuses the whole file; the part already mixed is dropped.
            for (int i = 0; i < count; ++i)
                if (! std::isfinite (d[i]))
                {
                    error = "The file holds samples that are not numbers.";
                    return {};
                }
        }
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += chunk->getSample (c, i);
            float m = sum * scale;
            if (! std::isfinite (m))
            {
                // Channels near the float range overflow a float sum: mixed
                // again in double, whose mean always fits.
                double wide = 0.0;
                for (int c = 0; c < channels; ++c)
                    wide += (double) chunk->getSample (c, i);
                m = (float) (wide / channels);
            }
            mono[(size_t) (start + i)] = m;
        }
    }
    return mono;
}
} // namespace fenkwavetable

namespace
{
using fenkwavetable::cycleLength;

// The cycle length b of n mono samples: the file's tag when 1 < tag <= n,
// else min (n, 2048).
int32_t cycleLengthFor (const juce::File& file, int32_t n)
{
    // n is the count actually read, after the read limit. A tag of 4096 on 1000 samples is
    // ignored, and the file becomes one cycle of 1000.
    const int32_t tag = readWavetableCycleLength (file);
    return tag > 1 && tag <= n ? tag : std::min (n, cycleLength);
}

// Leaves headroom for the transform's sums: 65536 samples of 1e30 add up to 6.6e34, well under the
// float maximum of about 3.4e38.
constexpr float hugeSample = 1.0e30f;

float toFloatRange (double v)
{
    // Clamped before the cast, because converting a double outside the float range is undefined.
    constexpr double largest = std::numeric_limits<float>::max();
    return std::isfinite (v) ? (float) std::clamp (v, -largest, largest) : 0.0f;
}

// Resamples by copying the low bins of the count-point spectrum into a 2048-point one and
// transforming back. count must be a power of two; resampleCycle admits only 8 to 65536.
void spectralResample (const float* src, int32_t count, float* dst)
{
    using Complex = std::complex<float>;
    const int order = juce::roundToInt (std::log2 ((double) count));
    const auto* forward = FenkSampleImport::sharedFft (order);
    const auto* inverse = FenkSampleImport::sharedFft (11);

    std::vector<Complex> x ((size_t) count), spectrum ((size_t) count), y ((size_t) cycleLength, Complex()),
        out ((size_t) cycleLength);
    for (int32_t i = 0; i < count; ++i)
        x[(size_t) i] = Complex (src[i], 0.0f);
    forward->perform (x.data(), spectrum.data(), false);

    // The forward sum grows with count while the inverse divides by 2048, so without this factor
    // 512 samples would come out at a quarter of their level; s is 4 there.
    const float s = (float) cycleLength / (float) count;
    // Half of the shorter length. From 4096 samples only the bins below 1024 are kept, as higher
    // ones cannot be represented in 2048 samples and would alias.
    const int32_t h = std::min (count, cycleLength) / 2;
    y[0] = s * spectrum[0];
    for (int32_t l = 1; l < h; ++l)
    {
        y[(size_t) l] = s * spectrum[(size_t) l];
        // The mirrored bins hold the negative frequencies; both halves are needed for a real
        // output.
        y[(size_t) (cycleLength - l)] = s * spectrum[(size_t) (count - l)];
    }
    // For a longer source this is skipped and bin h stays zero.
    if (count < cycleLength)
    {
        // The Nyquist bin of the shorter cycle is split between the two
        // halves of the longer spectrum.
        const Complex half (s * spectrum[(size_t) h].real() * 0.5f, 0.0f);
        y[(size_t) h] = half;
        y[(size_t) (cycleLength - h)] = half;
    }
    // JUCE's inverse transform divides by its size already.
    inverse->perform (y.data(), out.data(), true);
    for (int32_t j = 0; j < cycleLength; ++j)
        dst[j] = out[(size_t) j].real();
}
} // namespace

int32_t readWavetableCycleLength (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return 0;
    const auto size = (int) std::min<juce::int64> (in.getTotalLength(), 4096);
    if (size < 3)
        return 0;
    juce::HeapBlock<char> bytes ((size_t) size);
    if (in.read (bytes.get(), size) != size)
        return 0;

    // The first tag decides, even when no digits follow it; later tags are not looked at.
    for (int i = 0; i + 2 < size; ++i)
    {
        if (bytes[i] != '<' || bytes[i + 1] != '!' || bytes[i + 2] != '>')
            continue;
        int p = i + 3;
        while (p < size && (bytes[p] == ' ' || bytes[p] == '\t' || bytes[p] == '\n' || bytes[p] == '\r'
                            || bytes[p] == '\f' || bytes[p] == '\v'))
            ++p;
        bool negative = false;
        if (p < size && (bytes[p] == '+' || bytes[p] == '-'))
            negative = bytes[p++] == '-';
        juce::int64 value = 0;
        // Capped at each digit, so the next multiplication by ten fits in 64 bits however long the
        // number is. "<!>2048 20000000" stops at the space and gives 2048.
        for (; p < size && bytes[p] >= '0' && bytes[p] <= '9'; ++p)
            value = std::min<juce::int64> (value * 10 + (bytes[p] - '0'), std::numeric_limits<int32_t>::max());
        return (int32_t) (negative ? -value : value);
    }
    return 0;
}

void resampleCycle (const float* source, int32_t count, float* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    if (count < 1)
    {
        std::fill_n (destination, cycleLength, 0.0f);
        return;
    }
    // Copied without a transform, so cycles already at the engine length keep their exact values.
    if (count == cycleLength)
    {
        std::copy_n (source, cycleLength, destination);
        return;
    }
    if (count >= 8 && count <= 65536 && juce::isPowerOfTwo (count))
    {
        // Samples near the float range overflow the transform: such a cycle
        // is resampled at unit peak and scaled back, held to the range.
        float peak = 0.0f;
        for (int32_t i = 0; i < count; ++i)
            peak = std::max (peak, std::abs (source[i]));
        if (peak <= hugeSample)
        {
            spectralResample (source, count, destination);
        }
        else
        {
            std::vector<float> scaled (source, source + count);
            for (auto& x : scaled)
                x /= peak;
            spectralResample (scaled.data(), count, destination);
            for (int32_t j = 0; j < cycleLength; ++j)
                destination[j] = toFloatRange ((double) destination[j] * peak);
        }
        return;
    }
    for (int32_t j = 0; j < cycleLength; ++j)
    {
        // p stays below count, and the modulo wraps the right neighbour to the start of the cycle.
        // With 1000 samples, j = 2047 gives p = 999.5, halfway between the last sample and the
        // first.
        const double p = (double) j * count / cycleLength;
        const auto i = (int32_t) p;
        const float a = source[i % count];
        const float b = source[(i + 1) % count];
        const float v = a + (b - a) * (float) (p - i);
        // b - a overflows for neighbours of opposite sign near the range's end.
        destination[j] = std::isfinite (v) ? v : toFloatRange ((double) a + ((double) b - a) * (p - i));
    }
}

int32_t loadWavetableFrames (const juce::File& file, FenkWavetableFrames& frames, juce::String* error)
{
    frames.clear();
    juce::String reason;
    const auto mono = fenkwavetable::readMono (file, fenkwavetable::framesReadLimit, reason);
    const auto n = (int32_t) mono.size();
    // A single sample gives b = 1 and is refused below, as is a negative or oversized tag once it
    // has fallen back to that.
    const int32_t b = n > 0 ? cycleLengthFor (file, n) : 0;
    if (reason.isEmpty() && b <= 1)
        reason = "The file is too short to hold a cycle.";
    if (reason.isNotEmpty())
    {
        if (error != nullptr)
            *error = reason;
        return 0;
    }

    const int32_t c = std::max (1, n / b);
    // Keeps the list at 511 frames or fewer: 511 cycles give stride 1 and all are kept, 512 give
    // stride 2 and 256 frames, 600 give 300.
    const int32_t stride = std::max (1, c / 256);
    const int64_t step = (int64_t) stride * b;
    FenkWavetableFrames out;
    // Rounded up, because cycle 0 is always taken: 5 cycles at stride 2 would be 3 frames.
    out.reserve ((size_t) ((c + stride - 1) / stride));
    for (int32_t k = 0; (int64_t) k * stride < c; ++k)
    {
        const int64_t start = k * step;
        std::vector<float> frame ((size_t) cycleLength);
        resampleCycle (mono.data() + start, (int32_t) std::max<int64_t> (1, std::min<int64_t> (n - start, b)), frame.data());
        out.push_back (std::move (frame));
    }
    // Handed over only when complete, so an exception while building leaves the caller's list
    // empty.
    frames = std::move (out);
    if (error != nullptr)
        *error = {};
    return (int32_t) frames.size();
}

bool loadWavetableCyclePair (const juce::File& file, float* cycleA, float* cycleB, juce::String* error)
{
    juce::String reason;
    // Missing buffers are caught before the file is opened, sparing the decode.
    const auto mono = (cycleA == nullptr || cycleB == nullptr)
                          ? std::vector<float>()
                          : fenkwavetable::readMono (file, fenkwavetable::pairReadLimit, reason);
    const auto n = (int32_t) mono.size();
    const int32_t b = n > 0 ? cycleLengthFor (file, n) : 0;
    if (reason.isEmpty() && (cycleA == nullptr || cycleB == nullptr))
        reason = "No cycle buffers were given.";
    else if (reason.isEmpty() && b <= 1)
        reason = "The file is too short to hold a cycle.";
    if (reason.isNotEmpty())
    {
        if (error != nullptr)
            *error = reason;
        return false;
    }

    const int32_t c = n / b;
    resampleCycle (mono.data(), std::min (n, b), cycleA);
    // Each buffer must hold 4096 floats. The second copy lets a reader run on past the first
    // period without wrapping.
    std::copy_n (cycleA, cycleLength, cycleA + cycleLength);
    // Start of the last whole cycle; a remainder is left out. For n = 5000 and b = 2048 it is
    // 2048, and samples from 4096 on are unused. With a single cycle both buffers get the same
    // one.
    const int64_t o = (int64_t) (std::max (c, 1) - 1) * b;
    resampleCycle (mono.data() + o, (int32_t) std::min<int64_t> (n - o, b), cycleB);
    std::copy_n (cycleB, cycleLength, cycleB + cycleLength);
    if (error != nullptr)
        *error = {};
    return true;
}
