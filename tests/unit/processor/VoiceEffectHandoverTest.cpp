// The effects that can run inside the voices hand over between the rack and
// the voices without a click: switching MONO/POLY or bypassing a POLY effect
// mid-note fades, and the output's sample-to-sample steps stay those of the
// steady sound.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using fenktest::setPlain;

constexpr int block = 256;

// Renders blocks of a held chord and returns the left channel.
struct Player
{
    Player()
    {
        for (int t = 0; t < fenkfx::numFxTypes; ++t)
            p.setFxBypass (t, true, nullptr);
        p.prepareToPlay (48000.0, block);
    }

    void play (int blocks, std::vector<float>& out, const juce::MidiBuffer& first = {})
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer midi;
            if (k == 0)
                midi = first;
            buffer.clear();
            p.processBlock (buffer, midi);
            ASSERT_TRUE (fenktest::allFinite (buffer));
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
    }

    FenkAudioProcessor p;
    juce::AudioBuffer<float> buffer { 2, block };
};

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i] - x[i - 1]));
    return m;
}

struct Case
{
    const char* name;
    int type;
    std::function<void (FenkAudioProcessor&)> setUp, change;
};
} // namespace

TEST (VoiceEffectHandover, SwitchesMidNoteFadeWithoutClicks)
{
    auto drive = [] (FenkAudioProcessor& p)
    {
        setPlain (p, "fxSat_drive", 1.0f);
        setPlain (p, "fxSat_mix", 1.0f);
        setPlain (p, "fxSat_bias", 0.5f);
    };
    const Case cases[] = {
        { "SATURATE POLY to MONO", fenkfx::typeSaturate,
          [&] (FenkAudioProcessor& p) { drive (p); setPlain (p, "fxSat_poly", 1.0f); },
          [] (FenkAudioProcessor& p) { setPlain (p, "fxSat_poly", 0.0f); } },
        { "SATURATE MONO to POLY", fenkfx::typeSaturate,
          [&] (FenkAudioProcessor& p) { drive (p); setPlain (p, "fxSat_poly", 0.0f); },
          [] (FenkAudioProcessor& p) { setPlain (p, "fxSat_poly", 1.0f); } },
        { "POLY SATURATE bypassed", fenkfx::typeSaturate,
          [&] (FenkAudioProcessor& p) { drive (p); setPlain (p, "fxSat_poly", 1.0f); },
          [] (FenkAudioProcessor& p) { p.setFxBypass (fenkfx::typeSaturate, true, nullptr); } },
        { "DELAY POLY to MONO", fenkfx::typeDelay,
          [] (FenkAudioProcessor& p)
          {
              setPlain (p, "fxDelay_mix", 1.0f);
              setPlain (p, "fxDelay_feedback", 0.7f);
              setPlain (p, "fxDelay_poly", 1.0f);
          },
          [] (FenkAudioProcessor& p) { setPlain (p, "fxDelay_poly", 0.0f); } },
    };

    for (const auto& c : cases)
    {
        Player player;
        auto& p = player.p;
        c.setUp (p);
        p.setFxBypass (c.type, false, nullptr);
        setPlain (p, "cutoff", 0.35f); // a round sound, whose steps are small

        juce::MidiBuffer chord;
        for (int note : { 45, 52, 57 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        std::vector<float> out;
        player.play (120, out, chord); // 0.64 s: the sound and the echoes settle
        const size_t switchAt = out.size();
        c.change (p);
        player.play (60, out);

        // The largest step of the steady sound before and after (which may
        // differ: saturating each voice gives a louder chord than saturating
        // the mix) bounds the steps through the change.
        const float before = largestStep (out, switchAt - 4800, switchAt);
        const float after = largestStep (out, switchAt + 4800, out.size());
        const float around = largestStep (out, switchAt, switchAt + 4800);
        ASSERT_GT (before, 1.0e-3f) << c.name;
        // (Cut over without the fades, these cases step 2.6 to 12 times as far.)
        EXPECT_LT (around, 1.6f * std::max (before, after)) << c.name << ": before " << before << ", after " << after
                                                               << ", through the change " << around;
    }
}
