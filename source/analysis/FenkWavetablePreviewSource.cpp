/*
 * Plays a wavetable as a tone of fixed pitch that sweeps once from the first frame to the last,
 * then falls silent. The constructor evens out the frames and sets the gain; prepareToPlay derives
 * step, length and fades from the rate and must run before playback. getNextAudioBlock pulls
 * samples from nextSample, which advances the phase within the cycle and the position within the
 * sweep.
 */
#include "analysis/FenkWavetablePreviewSource.h"

#include <algorithm>
#include <cmath>

FenkWavetablePreviewSource::FenkWavetablePreviewSource (std::vector<std::vector<float>> table, double hz)
    : frames (std::move (table)), frequency (std::isfinite (hz) ? hz : 0.0)
{
    frameCount = (int32_t) frames.size();
    frameLength = frames.empty() ? 0 : (int32_t) frames.front().size();

    float peak = 0.0f;
    for (auto& frame : frames)
    {
        // Every frame gets the length of the first, so nextSample can read two frames with the
        // same index.
        frame.resize ((size_t) frameLength, 0.0f);
        for (auto& s : frame)
        {
            if (! std::isfinite (s))
                s = 0.0f;
            peak = std::max (peak, std::abs (s));
        }
    }
    // Brings the peak to 0.5; a nearly silent table is not blown up.
    gain = peak > 1.0e-6f ? 0.5f / peak : 0.5f;
}

void FenkWavetablePreviewSource::prepareToPlay (int, double rate)
{
    sampleRate = rate;
    // An unusable rate gives length 0, which nextSample answers with silence.
    totalLength = rate > 0.0 && std::isfinite (rate) ? (juce::int64) (rate * sweepSeconds) : 0;
    phase = 0.0;
    position = 0;
    // Table samples per output sample: 2048 at 440 Hz and 44100 Hz steps by 20.4.
    increment = frameLength > 0 && rate > 0.0 && std::isfinite (rate) ? frameLength * frequency / rate : 0.0;
    // A tone above the output's Nyquist frequency could step the phase past
    // several frames at once; keep it inside one frame per sample.
    increment = std::clamp (increment, 0.0, (double) std::max (0, frameLength - 1));
    // At least 1, since the fades divide by it.
    fadeLength = std::max (1, totalLength > 0 ? (int32_t) (rate * fadeSeconds) : 1);
}

void FenkWavetablePreviewSource::setNextReadPosition (juce::int64 newPosition)
{
    position = newPosition;
    phase = 0.0;
}

float FenkWavetablePreviewSource::nextSample() noexcept
{
    if (frameLength < 2 || frameCount < 1 || position >= totalLength || position < 0)
        return 0.0f;

    const auto g = (int32_t) phase;
    const int32_t g1 = (g + 1) % frameLength;
    const auto f = (float) (phase - g);
    // Place in the table: with 3 frames, three quarters through gives 1.5, an even blend of frames
    // 1 and 2.
    const double h = totalLength > 0 ? (double) (frameCount - 1) * (double) position / (double) totalLength : 0.0;
    const auto k = (int32_t) h;
    const int32_t k1 = std::min (k + 1, frameCount - 1);

    const auto& a = frames[(size_t) k];
    const auto& b = frames[(size_t) k1];
    const float x = a[(size_t) g] + (a[(size_t) g1] - a[(size_t) g]) * f;
    const float y = b[(size_t) g] + (b[(size_t) g1] - b[(size_t) g]) * f;
    float v = (x + (y - x) * (float) (h - k)) * gain;

    if (position < fadeLength)
        v *= (float) position / (float) fadeLength;
    else if (position > totalLength - fadeLength)
        v *= (float) (totalLength - position) / (float) fadeLength;

    phase += increment;
    // One subtraction is enough, as the increment is kept below a frame.
    if (phase >= frameLength)
        phase -= frameLength;
    ++position;
    return v;
}

void FenkWavetablePreviewSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr || info.numSamples <= 0)
        return;
    const int channels = info.buffer->getNumChannels();
    if (channels <= 0)
        return;

    // Rendered once and copied, because each nextSample call moves the playback on.
    auto* first = info.buffer->getWritePointer (0, info.startSample);
    for (int i = 0; i < info.numSamples; ++i)
        first[i] = nextSample();
    for (int c = 1; c < channels; ++c)
        info.buffer->copyFrom (c, info.startSample, *info.buffer, 0, info.startSample, info.numSamples);
}
