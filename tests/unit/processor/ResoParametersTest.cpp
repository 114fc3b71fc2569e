/*
 * Plays one note through a fresh processor for each render, changes a single resonator setting at
 * a time and measures how far the output moves from an unchanged render. A setting that never
 * reached the sound would leave the two renders alike and fail its threshold. A separate check
 * compares the material choices of both filters with the bank's names, index by index.
 */
#include <gtest/gtest.h>
#include "engine/FenkResoBank.h"
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// One A4 note through a processor with filter 1 set to RESO and the given
// parameter changes; the left channel of 9600 samples.
std::vector<float> playReso (const std::vector<std::pair<const char*, float>>& changes)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    fenktest::setPlain (p, "filttype", 9.0f);
    fenktest::setPlain (p, "resonance", 0.6f);
    fenktest::setPlain (p, "keytrack", 1.0f);
    for (const auto& [id, value] : changes)
        fenktest::setPlain (p, id, value);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 2) // once the type change has faded in
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        // Collection begins with the note's own block, so index 0 lines up with the note-on in
        // each render.
        if (block >= 2)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                out.push_back (buffer.getSample (0, i));
    }
    return out;
}

// Sum of absolute sample differences. The length comes from a, so b must be at least as long.
double distance (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d += std::abs ((double) a[i] - b[i]);
    return d;
}
} // namespace

TEST (ResoParameters, MaterialChoicesAreTheBankMaterials)
{
    FenkAudioProcessor p;
    for (const char* id : { "filtreso_material", "f2_filtreso_material" })
    {
        // The cast gives null for an unknown id and for a parameter that is not a choice.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        ASSERT_EQ (choice->choices.size(), FenkResoBank::materialCount);
        for (int m = 0; m < FenkResoBank::materialCount; ++m)
            EXPECT_EQ (choice->choices[m], juce::String (resoMaterialName (m))) << id << " " << m;
    }
}

TEST (ResoParameters, EachResoParameterReachesTheBank)
{
    const auto base = playReso ({});
    double level = 0.0;
    for (float x : base)
    {
        ASSERT_TRUE (std::isfinite (x));
        level += std::abs (x);
    }
    ASSERT_GT (level, 1.0);
    EXPECT_GT (distance (base, playReso ({ { "filtreso_mix", 0.0f } })), 0.05 * level) << "dry";

    const std::pair<const char*, float> changes[] = {
        { "filtreso_material", 7.0f }, { "filtreso_modes", 1.0f },   { "filtreso_inharm", 0.8f },
        { "filtreso_damp", 1.0f },     { "filtreso_pos", 0.9f },     { "filtreso_excite", 1.0f },
        { "filtreso_gain", -12.0f },   { "filtreso_autogain", 0.0f },
    };
    for (const auto& change : changes)
    {
        const auto y = playReso ({ change });
        // Checked before the distance, because an infinite sample would make the distance infinite
        // and pass the threshold.
        for (float x : y)
            ASSERT_TRUE (std::isfinite (x)) << change.first;
        EXPECT_GT (distance (base, y), 0.01 * level) << change.first;
    }
}
