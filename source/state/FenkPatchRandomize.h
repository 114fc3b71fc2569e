#pragma once

#include <juce_core/juce_core.h>

class FenkAudioProcessor;

// The randomizers behind the RAND buttons of ENGINES, EFFECTS and
// MODULATION, over the processor alone. Each press is one undo step of its
// name that marks the patch modified and that one undo takes back with the
// mark; every value comes from `random`, so a generator seeded alike gives
// the same patch. A randomizer whose section is locked changes nothing and
// records no step (false). Message thread.
namespace fenkpatch
{
// "Randomize": the engines' timbre and shapes and the SEED; the engine the
// ENGINE mode does not play keeps its values. Locked by ENGINES.
bool randomizePatch (FenkAudioProcessor& processor, juce::Random& random);
// "Randomize Effects": sounding notes cut first, then the rack's bypasses,
// settings and order (the dry/wet, the per-voice, oversampling and
// key-tracking switches and the REZN8R's listening set-up kept). Locked by FX.
bool randomizeEffects (FenkAudioProcessor& processor, juce::Random& random);
// "Randomize Modulation": two to six of the lowest MOD slots active with
// random sources and settings (the last of them an X/Y PAD now and then),
// and random routes onto the targets that can act now. Locked by MOD.
bool randomizeModulation (FenkAudioProcessor& processor, juce::Random& random);
} // namespace fenkpatch
