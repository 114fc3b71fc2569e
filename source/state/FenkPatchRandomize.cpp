// The ENGINES and EFFECTS randomizers (source/state/FenkPatchRandomize.h;
// MODULATION: FenkModulationRandomize.cpp). Each press runs inside one
// state-load bracket in its own transaction: the processor's setters record
// what they change, the parameters' values are flushed into the same step.
// Message thread.
#include "state/FenkPatchRandomize.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkRandomDraws.h"
#include "state/FenkStateLoadBracket.h"

using namespace fenkrandomize;

namespace fenkpatch
{
namespace
{
// One ENGINES randomize: the generator and the engines the mode plays.
struct PatchDraw
{
    juce::AudioProcessorValueTreeState& state;
    juce::Random& random;
    bool engineA = true, engineB = true;
};

// The engines the ENGINE mode plays: A unless B alone, B unless A alone.
PatchDraw makePatchDraw (FenkAudioProcessor& processor, juce::Random& random)
{
    PatchDraw d { processor.parameters, random };
    const auto* mode = d.state.getRawParameterValue ("engmode");
    const int m = mode != nullptr ? juce::roundToInt (mode->load()) : 0;
    d.engineA = m != 2;
    d.engineB = m != 0;
    return d;
}

void drawSeed (PatchDraw& d)
{
    setReal (d.state, "seed", (float) d.random.nextInt (10000));
}

// Each timbre setting draws A's value, then B's, whichever engines play.
void drawTimbre (PatchDraw& d)
{
    const auto both = [&d] (const char* id, float scale)
    {
        const float va = nextFloat (d.random) * scale, vb = nextFloat (d.random) * scale;
        if (d.engineA)
            setNormalised (d.state, id, va);
        if (d.engineB)
            setNormalised (d.state, juce::String (id) + "_b", vb);
    };
    for (auto* id : { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant" })
        both (id, 1.0f);
    both ("pw", 0.6f);
    both ("crush", 0.6f);
    both ("weight", 1.0f);
    both ("aircolor", 1.0f);
}

// The shapes are drawn only for the engines that play.
void drawShapes (PatchDraw& d)
{
    for (int e = 0; e < 2; ++e)
    {
        if (e == 0 ? ! d.engineA : ! d.engineB)
            continue;
        const juce::String suffix = e == 0 ? "" : "_b";
        setChoice (d.state, "shape" + suffix, d.random.nextInt (6));
        setChoice (d.state, "shape2" + suffix, d.random.nextInt (6));
        setNormalised (d.state, "shapeinf" + suffix, nextFloat (d.random));
    }
}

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

void drawFxBypasses (FenkAudioProcessor& processor, juce::Random& random)
{
    for (int type = 0; type < 7; ++type)
        processor.setFxBypass (type, random.nextBool(), &processor.undoManager);
}

// Every randomized setting in the parameter list's order, then the REZN8R
// mode among its first four.
void drawFxSettings (FenkAudioProcessor& processor, juce::Random& random)
{
    auto& state = processor.parameters;
    for (auto* base : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (randomizedFxParameter (p->getParameterID()))
                setNormalised (state, p->getParameterID(), nextFloat (random));
    setReal (state, "fxRez_mode", (float) random.nextInt (4));
}

// A shuffle of the identity order.
void drawFxOrder (FenkAudioProcessor& processor, juce::Random& random)
{
    std::array<int, 7> order { 0, 1, 2, 3, 4, 5, 6 };
    for (int i = 6; i >= 1; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);
    processor.setFxOrder (order, &processor.undoManager);
}

bool isLocked (const FenkAudioProcessor& processor, FenkLockSection section)
{
    return isSectionLocked (processor.presetEdit.presetLockMask.load(), section);
}
} // namespace

bool randomizePatch (FenkAudioProcessor& processor, juce::Random& random)
{
    if (isLocked (processor, FenkLockSection::engines))
        return false;
    FenkStateLoadBracket bracket (processor, "Randomize", FenkStateLoadBracket::OwnTransaction {});
    auto draw = makePatchDraw (processor, random);
    drawSeed (draw);
    drawTimbre (draw);
    drawShapes (draw);
    bracket.commit (true);
    return true;
}

bool randomizeEffects (FenkAudioProcessor& processor, juce::Random& random)
{
    if (isLocked (processor, FenkLockSection::fx))
        return false;
    // Sounding notes are cut first: a new rack under held notes can jump.
    processor.blockRun.resetRequest = true;
    FenkStateLoadBracket bracket (processor, "Randomize Effects", FenkStateLoadBracket::OwnTransaction {});
    drawFxBypasses (processor, random);
    drawFxSettings (processor, random);
    drawFxOrder (processor, random);
    bracket.commit (true);
    return true;
}
} // namespace fenkpatch
