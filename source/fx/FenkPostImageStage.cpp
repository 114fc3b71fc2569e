/*
 * Turns left and right into mid and side, changes the side alone, and turns them back. SPACE feeds
 * the mid through five allpass lines in series and adds the result to the side; width scaling and
 * the bass high-pass follow in that order. The mid is left as it is, so the sum of both channels
 * stays the same whatever the settings. prepare must come first, because process returns while the
 * lines are empty.
 */
#include "fx/FenkPostImageStage.h"

#include <algorithm>
#include <cmath>

namespace fenkpost
{
namespace
{
constexpr double kLineMs[ImageStage::kLines] = { 1.7, 3.1, 5.3, 8.9, 14.3 };
// Samples the lines keep running after SPACE reached 0.
constexpr int kSpaceTail = 4096;
} // namespace

ImageStage::ImageStage()
{
    width.setCurrentAndTargetValue (1.0f);
    space.setCurrentAndTargetValue (0.0f);
    bassOn.setCurrentAndTargetValue (0.0f);
    bassFreq.setCurrentAndTargetValue (100.0f);
}

void ImageStage::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Rounded to whole samples: 1.7 ms at 48000 Hz is 81.6, so 82.
    for (int i = 0; i < kLines; ++i)
        lines[i].buffer.assign ((size_t) std::max (2, (int) std::lround (kLineMs[i] * 0.001 * sampleRate)), 0.0f);
    const int ramp = (int) std::floor (0.02 * sampleRate);
    for (auto* s : { &width, &space, &bassOn, &bassFreq })
        s->reset (ramp);
    width.setCurrentAndTargetValue (1.0f);
    space.setCurrentAndTargetValue (0.0f);
    bassOn.setCurrentAndTargetValue (0.0f);
    bassFreq.setCurrentAndTargetValue (100.0f);
    started = false;
    clear();
}

void ImageStage::clear() noexcept
{
    for (auto& l : lines)
    {
        std::fill (l.buffer.begin(), l.buffer.end(), 0.0f);
        l.position = 0;
    }
    bassFilter[0].reset();
    bassFilter[1].reset();
    recompute = true;
    tail = 0;
}

void ImageStage::process (float* left, float* right, int n, float widthIn, float spaceIn, float bassMonoHz) noexcept
{
    if (left == nullptr || right == nullptr || n <= 0 || lines[0].buffer.empty())
        return;

    const float w = juce::jlimit (0.0f, 2.0f, widthIn);
    const float s = juce::jlimit (0.0f, 1.0f, spaceIn);
    const float b = juce::jlimit (40.0f, 500.0f, bassMonoHz);
    // Tested on the raw value, since b is already clamped to 40 or more; 0 therefore means off.
    const bool on = bassMonoHz >= 40.0f;

    if (started)
    {
        width.setTargetValue (w);
        space.setTargetValue (s);
        // When bass mono is switched off, the frequency is left alone, so the fade-out keeps
        // filtering where it was.
        if (on)
        {
            // Bass mono that is already sounding glides to the new frequency;
            // one switching on starts at it.
            if (bassOn.getCurrentValue() > 0.0f || bassOn.isSmoothing())
                bassFreq.setTargetValue (b);
            else
            {
                bassFreq.setCurrentAndTargetValue (b);
                recompute = true;
            }
        }
        bassOn.setTargetValue (on ? 1.0f : 0.0f);
    }
    else
    {
        width.setCurrentAndTargetValue (w);
        space.setCurrentAndTargetValue (s);
        bassOn.setCurrentAndTargetValue (on ? 1.0f : 0.0f);
        if (on)
            bassFreq.setCurrentAndTargetValue (b);
        started = true;
        recompute = true;
    }

    // With neutral settings and no ramp running, the block is returned untouched, without rounding
    // from the mid/side trip.
    if (! width.isSmoothing() && ! space.isSmoothing() && ! bassOn.isSmoothing()
        && width.getCurrentValue() == 1.0f && space.getCurrentValue() == 0.0f && bassOn.getCurrentValue() == 0.0f)
    {
        // Nothing audible is left in the lines once SPACE is 0: stop them now.
        if (tail > 0)
        {
            for (auto& l : lines)
                std::fill (l.buffer.begin(), l.buffer.end(), 0.0f);
            tail = 0;
        }
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float wv = width.getNextValue();
        const float sv = space.getNextValue();
        const float bo = bassOn.getNextValue();
        const bool freqRamping = bassFreq.isSmoothing();
        const float bf = bassFreq.getNextValue();
        // During a glide the cutoff is set once per 16 samples to spare the coefficient work.
        if (recompute || (freqRamping && (i % 16) == 0))
        {
            bassFilter[0].setCutoff (bf, sampleRate);
            bassFilter[1].setCutoff (bf, sampleRate);
            recompute = false;
        }

        const float mid = (left[i] + right[i]) * 0.5f;
        float side = (left[i] - right[i]) * 0.5f;

        if (sv > 0.0f || tail > 0)
        {
            float d = mid;
            for (auto& l : lines)
            {
                const float read = l.buffer[(size_t) l.position];
                // Allpass with gain 0.5: an impulse of 1 leaves at once as 0.5, and one line
                // length later as 0.75, from v = -0.5 and read = 1.
                const float v = flushState (d - 0.5f * read);
                l.buffer[(size_t) l.position] = v;
                if (++l.position >= (int) l.buffer.size())
                    l.position = 0;
                d = 0.5f * v + read;
            }
            // The lines run on for a while after SPACE reaches 0, so a quick return finds them
            // filled. They are then zeroed so that old sound cannot come back later.
            if (sv > 0.0f)
                tail = kSpaceTail;
            else if (--tail == 0)
                for (auto& l : lines)
                    std::fill (l.buffer.begin(), l.buffer.end(), 0.0f);
            side += sv * d;
        }

        side *= wv;

        if (bo > 0.0f)
        {
            const float h = bassFilter[1].process (bassFilter[0].process (side).high).high;
            // bo blends from the plain side at 0 to the filtered side at 1, so switching does not
            // click.
            side += (h - side) * bo;
        }

        // With an unchanged side this gives back (L + R) / 2 + (L - R) / 2 = L.
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace fenkpost
