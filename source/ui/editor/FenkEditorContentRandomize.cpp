// The randomizers behind RAND in the ENGINES and EFFECTS headers (MOD:
// FenkEditorContentRandomizeMod.cpp). Each press is one undo step; the
// parameter tree reaches the undo manager only on the framework's timer, so
// the values are flushed into the tree before the step closes.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkEditorRandomDraws.h"

using namespace fenkrandomize;

void FenkEditorContent::randomizePatch()
{
    auto& state = processor.parameters;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Randomize");
    auto random = makeGenerator();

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
    processor.flushParamsToState();
    processor.endUndoStep (undo);
}

namespace
{
// Settings the effects randomizer leaves alone: the rack's dry/wet, the
// per-voice, oversampling and key-tracking switches, and the REZN8R's
// side-chain and freeze set-up (which decide what it listens to, not its
// sound).
bool randomizedFxParameter (const juce::String& id)
{
    static const juce::StringArray rezKept { "fxRez_freeze", "fxRez_size",    "fxRez_gate",     "fxRez_mode",
                                             "fxRez_scsens", "fxRez_snap",    "fxRez_scvoices", "fxRez_scrange",
                                             "fxRez_sclook", "fxRez_sccut" };
    if (! id.startsWith ("fx") || id == "fxmix")
        return false;
    if (id.contains ("_poly") || id.contains ("_os") || id.contains ("_key"))
        return false;
    return ! rezKept.contains (id);
}
} // namespace

void FenkEditorContent::randomizeEffects()
{
    // Sounding notes are cut first: a new rack under held notes can jump.
    processor.blockRun.resetRequest = true;

    auto& state = processor.parameters;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Randomize Effects");
    auto random = makeGenerator();

    for (int type = 0; type < 7; ++type)
        processor.setFxBypass (type, random.nextBool(), undo);

    for (auto* base : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (randomizedFxParameter (p->getParameterID()))
                setNormalised (state, p->getParameterID(), nextFloat (random));
    setReal (state, "fxRez_mode", (float) random.nextInt (4));

    std::array<int, 7> order { 0, 1, 2, 3, 4, 5, 6 };
    for (int i = 6; i >= 1; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);
    processor.setFxOrder (order, undo);

    processor.flushParamsToState();
    processor.endUndoStep (undo);

    if (! sectionView.sectionCollapsed[(size_t) fenkeditorsections::effects])
    {
        layoutFxRack();
        layoutFxModules();
        repaint();
    }
}
