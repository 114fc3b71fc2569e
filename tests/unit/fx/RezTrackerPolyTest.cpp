// The side-chain tracker with two to four voices: the multi-pitch estimate,
// how its pitches become voices (at once after a fresh attack, else after
// three frames), how voices end, and what a voice-count change clears.
#include <gtest/gtest.h>
#include "fx/FenkRezTracker.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

struct Tones
{
    std::vector<float> hz;
    float amplitude = 0.25f;
    double t = 0.0;
    double sr = 48000.0;

    float next() noexcept
    {
        double x = 0.0;
        for (auto f : hz)
            x += std::sin (twoPi * f * t / sr);
        t += 1.0;
        return (float) (amplitude * x);
    }
};

float centsOff (float hz, float target)
{
    return std::abs (1200.0f * std::log2 (std::max (hz, 1.0f) / target));
}

int voicesOn (const fenkfx::RezTracker& t)
{
    int n = 0;
    for (int v = 0; v < 4; ++v)
        n += t.output (v).on ? 1 : 0;
    return n;
}

bool hasVoiceNear (const fenkfx::RezTracker& t, float hz, float cents)
{
    for (int v = 0; v < 4; ++v)
        if (t.output (v).on && centsOff (t.output (v).frequency, hz) <= cents)
            return true;
    return false;
}

// Pushes samples one hop at a time; calls frame() after every new analysis.
template <typename Frame>
void run (fenkfx::RezTracker& t, Tones& tones, double seconds, Frame&& frame)
{
    const int total = (int) (seconds * tones.sr);
    std::vector<float> hop ((size_t) t.hopSize());
    for (int done = 0; done < total; done += (int) hop.size())
    {
        for (auto& x : hop)
            x = tones.next();
        const auto before = t.analysisCount();
        t.push (hop.data(), (int) hop.size());
        if (t.analysisCount() != before)
            frame();
    }
}

void run (fenkfx::RezTracker& t, Tones& tones, double seconds)
{
    run (t, tones, seconds, [] {});
}

// A two-voice tracker at 48 kHz that has followed the fifth for 0.4 s.
void settleOnFifth (fenkfx::RezTracker& t, Tones& fifth)
{
    t.prepare (48000.0);
    t.setVoices (2);
    run (t, fifth, 0.4);
    ASSERT_EQ (voicesOn (t), 2);
}
} // namespace

TEST (RezTrackerPoly, FifthAfterAFreshAttackTurnsBothVoicesOnInOneFrame)
{
    // After an attack each pitch becomes a voice in the first frame that
    // estimates it with confidence 0.6 and four of its periods in the window.
    for (const double sr : { 44100.0, 48000.0, 96000.0 })
    {
        fenkfx::RezTracker t;
        t.prepare (sr);
        t.setVoices (2);
        Tones silence { {}, 0.0f, 0.0, sr };
        run (t, silence, 0.05);
        const float pitches[2] = { 220.0f, 329.63f };
        Tones fifth { { pitches[0], pitches[1] }, 0.25f, 0.0, sr };
        int frame = 0, qualifiedAt[2] = { -1, -1 }, onAt[2] = { -1, -1 };
        run (t, fifth, 0.3, [&] {
            ++frame;
            const int b = (int) std::min<int64_t> (t.samplesSinceOnset(), t.polyWindowSize());
            std::array<fenkfx::RezTracker::Estimate, 4> e {};
            const int found = t.estimatePitches (b, 2, e.data());
            for (int k = 0; k < 2; ++k)
            {
                for (int j = 0; j < found; ++j)
                    if (qualifiedAt[k] < 0 && centsOff (e[(size_t) j].frequency, pitches[k]) < 30.0f
                        && e[(size_t) j].confidence >= 0.6f && b >= 4.0 * sr / e[(size_t) j].frequency)
                        qualifiedAt[k] = frame;
                if (onAt[k] < 0 && hasVoiceNear (t, pitches[k], 30.0f))
                    onAt[k] = frame;
            }
        });
        EXPECT_EQ (t.onsetCount(), 1) << sr;
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_GT (qualifiedAt[k], 0) << sr << " " << pitches[k];
            EXPECT_EQ (onAt[k], qualifiedAt[k]) << sr << " " << pitches[k];
        }
        EXPECT_EQ (voicesOn (t), 2) << sr;
        EXPECT_TRUE (hasVoiceNear (t, 220.0f, 10.0f)) << sr;
        EXPECT_TRUE (hasVoiceNear (t, 329.63f, 10.0f)) << sr;
        EXPECT_GE (t.output (0).confidence, 0.6f);
        // The first voice that is on is the tracker's main reading.
        EXPECT_TRUE (t.voiced());
        EXPECT_FLOAT_EQ (t.pitch(), t.output (0).frequency);
    }
}

TEST (RezTrackerPoly, WithoutAFreshAttackAPitchNeedsThreeFrames)
{
    // Tones that have sounded for a while; the voice count changes under
    // them, which clears every voice and candidate but is no attack.
    fenkfx::RezTracker t;
    Tones fifth { { 220.0f, 329.63f } };
    settleOnFifth (t, fifth);

    t.setVoices (3);
    EXPECT_EQ (voicesOn (t), 0);
    int frame = 0, onAt = -1;
    run (t, fifth, 0.2, [&] {
        ++frame;
        if (voicesOn (t) > 0 && onAt < 0)
            onAt = frame;
    });
    EXPECT_EQ (onAt, 3);
    EXPECT_TRUE (hasVoiceNear (t, 220.0f, 10.0f));
    EXPECT_TRUE (hasVoiceNear (t, 329.63f, 10.0f));
}

TEST (RezTrackerPoly, SharedHarmonicsDoNotTurnIntoTheirCommonSubharmonic)
{
    // 220 + 329.63 + 660 Hz: 110 Hz explains all three, but its own
    // fundamental is missing; the estimate corrects to the octave above.
    fenkfx::RezTracker t;
    t.prepare (48000.0);
    t.setVoices (4);
    Tones chord { { 220.0f, 329.63f, 660.0f }, 0.2f };
    run (t, chord, 0.4);
    EXPECT_GE (voicesOn (t), 2);
    EXPECT_TRUE (hasVoiceNear (t, 220.0f, 10.0f));
    EXPECT_TRUE (hasVoiceNear (t, 329.63f, 10.0f));
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE (! t.output (v).on || t.output (v).frequency > 200.0f) << v << " " << t.output (v).frequency;
}

TEST (RezTrackerPoly, AVoiceWhosePitchIsGoneEndsAfterEightMisses)
{
    fenkfx::RezTracker t;
    Tones fifth { { 220.0f, 329.63f } };
    settleOnFifth (t, fifth);

    // The upper tone stops without an attack; the window still holds it for
    // a while, then it misses frame after frame.
    Tones low { { 220.0f }, 0.25f, fifth.t };
    int framesOn = 0;
    run (t, low, 0.5, [&] {
        if (hasVoiceNear (t, 329.63f, 30.0f))
            ++framesOn;
    });
    EXPECT_FALSE (hasVoiceNear (t, 329.63f, 30.0f));
    EXPECT_TRUE (hasVoiceNear (t, 220.0f, 10.0f));
    EXPECT_EQ (voicesOn (t), 1);
    EXPECT_GT (framesOn, 7); // at least its eight misses
}

TEST (RezTrackerPoly, SilenceAndShortWindowsFindNoPitch)
{
    fenkfx::RezTracker t;
    t.prepare (48000.0);
    t.setVoices (2);
    Tones silence { {}, 0.0f };
    run (t, silence, 0.2);
    EXPECT_EQ (voicesOn (t), 0);
    EXPECT_FALSE (t.voiced());
    EXPECT_LE (t.level(), -80.0f);

    // A window too short for the range finds nothing.
    Tones tone { { 220.0f } };
    run (t, tone, 0.2);
    std::array<fenkfx::RezTracker::Estimate, 4> e {};
    EXPECT_EQ (t.estimatePitches (64, 4, e.data()), 0);
    EXPECT_GE (t.estimatePitches (t.polyWindowSize(), 4, e.data()), 1);
    EXPECT_LT (centsOff (e[0].frequency, 220.0f), 10.0f);

    // Non-finite input counts as silence.
    std::vector<float> bad ((size_t) t.hopSize() * 200, std::numeric_limits<float>::quiet_NaN());
    t.push (bad.data(), (int) bad.size());
    EXPECT_TRUE (std::isfinite (t.level()));
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE (std::isfinite (t.output (v).frequency));
}
