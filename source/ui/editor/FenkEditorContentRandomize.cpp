#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

// The patch randomizer behind RAND in the ENGINES header.

namespace
{
// [0, 1), never quite 1 so a choice drawn from it stays inside its list.
float nextFloat (juce::Random& r) { return juce::jmin (r.nextFloat(), 0.9999999f); }

void setNormalised (juce::AudioProcessorValueTreeState& state, const juce::String& id, float v)
{
    if (auto* p = state.getParameter (id))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
        p->endChangeGesture();
    }
}

void setReal (juce::AudioProcessorValueTreeState& state, const juce::String& id, float real)
{
    if (auto* p = state.getParameter (id))
    {
        const auto& range = p->getNormalisableRange();
        setNormalised (state, id, range.convertTo0to1 (range.snapToLegalValue (real)));
    }
}

// Choice k of a choice parameter as its normalised value.
void setChoice (juce::AudioProcessorValueTreeState& state, const juce::String& id, int k)
{
    if (auto* p = state.getParameter (id))
    {
        const int n = p->getNumSteps();
        setNormalised (state, id, (float) k / (float) (n < 3 ? 1 : n - 1));
    }
}
} // namespace

void FenkEditorContent::randomizePatch()
{
    auto& state = processor.parameters;
    // The first gesture opens the named step; the rest join it (the step
    // closes after this call returns).
    processor.setPendingUndoName ("Randomize");
    juce::Random random (1);
    random.setSeedRandomly();

    setReal (state, "seed", (float) random.nextInt (10000));

    // The engines the ENGINE mode plays: A unless B alone, B unless A alone.
    const auto* mode = state.getRawParameterValue ("engmode");
    const int m = mode != nullptr ? juce::roundToInt (mode->load()) : 0;
    const bool a = m != 2, b = m != 0;
    auto both = [&] (const char* id, float scale) {
        const float va = nextFloat (random) * scale, vb = nextFloat (random) * scale;
        if (a)
            setNormalised (state, id, va);
        if (b)
            setNormalised (state, juce::String (id) + "_b", vb);
    };
    for (auto* id : { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant" })
        both (id, 1.0f);
    both ("pw", 0.6f);
    both ("crush", 0.6f);
    both ("weight", 1.0f);
    both ("aircolor", 1.0f);

    for (int e = 0; e < 2; ++e)
    {
        if (e == 0 ? ! a : ! b)
            continue;
        const juce::String suffix = e == 0 ? "" : "_b";
        setChoice (state, "shape" + suffix, random.nextInt (6));
        setChoice (state, "shape2" + suffix, random.nextInt (6));
        setNormalised (state, "shapeinf" + suffix, nextFloat (random));
    }
    // Into the named step now: the framework's own copy comes from a timer,
    // after the step has closed.
    processor.flushParamsToState();
}
