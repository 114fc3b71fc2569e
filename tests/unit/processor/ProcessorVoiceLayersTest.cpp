#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "../engine/TableTestHelpers.h"

#include <cmath>
#include <utility>
#include <vector>

// FM, AIR and MESH from their parameters through the whole processor.
namespace
{
constexpr double fs = 48000.0;

// One held A3 (220 Hz) for n samples in blocks of 256; the left channel.
std::vector<float> playNote (std::initializer_list<std::pair<const char*, float>> params, int n, bool& finite)
{
    FenkAudioProcessor p;
    for (const auto& [id, value] : params)
        fenktest::setPlain (p, id, value);
    p.prepareToPlay (fs, 256);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    finite = true;
    for (int done = 0; done < n; done += 256)
    {
        juce::MidiBuffer midi;
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
        for (int i = 0; i < 256; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

// Share of the energy of the last 8192 samples away from the note's
// harmonics (220 Hz is not bin-aligned: more than a bin from every harmonic).
double awayFromHarmonics (const std::vector<float>& x)
{
    const auto mags = fenktest::spectrumOf (x.data() + (x.size() - 8192), 8192);
    double away = 0.0, total = 0.0;
    for (size_t b = 1; b < mags.size(); ++b)
    {
        const double hz = (double) b * fs / 8192.0;
        const double e = (double) mags[b] * mags[b];
        total += e;
        const double h = hz / 220.0;
        if (std::abs (h - std::round (h)) * 220.0 > 40.0)
            away += e;
    }
    return away / std::max (total, 1e-30);
}
} // namespace

TEST (ProcessorVoiceLayers, FmAirAndMeshChangeWhatANoteSounds)
{
    bool finite = false;
    const auto dry = playNote ({}, 24576, finite);
    ASSERT_TRUE (finite);
    const double dryAway = awayFromHarmonics (dry);

    // FM, RING and AIR put energy between the harmonics. MESH shapes the AIR
    // noise after the note's wave: still more between the harmonics than the
    // dry note, clearly less than the same AIR without MESH.
    struct Case { const char* name; std::initializer_list<std::pair<const char*, float>> params; bool meshOfAir; };
    const Case cases[] = {
        { "PM ratio x1.5", { { "fm_amount", 0.5f }, { "fm_ratio", 3.0f } }, false },
        { "RING fixed", { { "fm_amount", 1.0f }, { "fm_mode", 1.0f }, { "fm_fixed", 0.6f } }, false },
        { "AIR", { { "air", 0.5f }, { "air_b", 0.5f } }, false },
        { "MESH", { { "air", 0.5f }, { "air_b", 0.5f }, { "mesh", 1.0f }, { "mesh_b", 1.0f } }, true },
    };
    double airAway = 0.0;
    for (const auto& c : cases)
    {
        const auto wet = playNote (c.params, 24576, finite);
        EXPECT_TRUE (finite) << c.name;
        const double away = awayFromHarmonics (wet);
        if (c.meshOfAir)
        {
            EXPECT_GT (away, 1.3 * dryAway) << c.name;
            EXPECT_LT (away, 0.85 * airAway) << c.name;
        }
        else
        {
            EXPECT_GT (away, 2.0 * dryAway + 0.01) << c.name;
            airAway = away;
        }
    }
}
