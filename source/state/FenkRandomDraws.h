#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The draws and parameter writes the randomizers share. Each randomizer
// makes its own generator (seeded with 1, then from the clock and system
// state), so no two presses give the same patch. Message thread.
namespace fenkrandomize
{
// A generator for one press.
inline juce::Random makeGenerator()
{
    juce::Random random (1);
    random.setSeedRandomly();
    return random;
}

// [0, 1), never quite 1, so a choice drawn from it stays inside its list.
inline float nextFloat (juce::Random& r) { return juce::jmin (r.nextFloat(), 0.9999999f); }

// A normalised value (0..1) inside a gesture, notifying the host; a missing
// parameter is skipped. The value is snapped to one the parameter can hold
// (a switch or choice takes its nearest step), so the state tree and an
// undo see exactly what was set.
inline void setNormalised (juce::AudioProcessorValueTreeState& state, const juce::String& id, float v)
{
    if (auto* p = state.getParameter (id))
    {
        const auto& range = p->getNormalisableRange();
        const float legal = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));
        p->beginChangeGesture();
        p->setValueNotifyingHost (legal);
        p->endChangeGesture();
    }
}

// A real value, snapped to the parameter's range first.
inline void setReal (juce::AudioProcessorValueTreeState& state, const juce::String& id, float real)
{
    if (auto* p = state.getParameter (id))
        setNormalised (state, id, p->getNormalisableRange().convertTo0to1 (real));
}

// Choice k of a choice parameter as its normalised value (a list of fewer
// than three entries divides by 1).
inline void setChoice (juce::AudioProcessorValueTreeState& state, const juce::String& id, int k)
{
    if (auto* p = state.getParameter (id))
    {
        const int n = p->getNumSteps();
        setNormalised (state, id, (float) k / (float) (n < 3 ? 1 : n - 1));
    }
}
} // namespace fenkrandomize
