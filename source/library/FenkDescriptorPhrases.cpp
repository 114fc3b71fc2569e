#include "library/FenkDescriptorPhrases.h"

namespace fenkfp
{
namespace
{
// The 24 phrases of one engine, in the order of its descriptor rows: 13
// shaping values, CYCLE, the eight shape types, SHAPE 2 and the shape blend.
const char* const enginePhrases[] = {
    "brighter", "softer", "fuller", "more jagged", "more warped", "more stretched", "more driven",
    "more formant", "wider pulse", "more crushed", "heavier", "airier", "warmer air",
    "later cycle",
    "SAW shape", "SQUARE shape", "TRIANGLE shape", "RECT shape", "NOISE shape", "SINE shape",
    "WAVE shape", "DRAWN shape",
    "later SHAPE 2",
    "more shape blend",
};

// Dimensions 48..109.
const char* const sharedPhrases[] = {
    "later WT position", "more curve", "more blur", "wider spread",
    "LP filter", "BP filter", "HP filter", "COMB filter", "LADDER filter", "DIODE filter",
    "FORMANT filter", "NOTCH filter", "PHASER filter", "RESO filter",
    "higher cutoff", "more resonance", "more filter env", "more keytrack",
    "longer amp attack", "longer amp decay", "longer amp release", "higher amp sustain",
    "longer filter attack", "longer filter decay", "longer filter release", "higher filter sustain",
    "more unison voices", "more detune", "wider unison", "more unison blend",
    "more body", "higher body Q",
    "SAT on", "more drive",
    "GRIND on", "more grind", "FOLDBACK grind", "HARD CLIP grind", "RECTIFY grind", "BITCRUSH grind",
    "SAMPLE RATE grind",
    "CHORUS on", "more chorus depth", "wetter chorus",
    "DELAY on", "wetter delay", "more delay feedback",
    "REVERB on", "bigger reverb", "wetter reverb",
    "SMEAR on", "bigger smear", "wetter smear",
    "REZN8R on", "longer rezn8r decay", "wetter rezn8r",
    "more comp", "higher EQ out",
    "more energy", "brighter spectrum", "brighter (quiet)", "brighter (loud)",
};
} // namespace

const std::vector<juce::String>& dimensionPhrases()
{
    static const std::vector<juce::String> phrases = [] {
        std::vector<juce::String> list;
        for (const char* prefix : { "A ", "B " })
            for (const char* phrase : enginePhrases)
                list.push_back (juce::String (prefix) + phrase);
        for (const char* phrase : sharedPhrases)
            list.push_back (phrase);
        return list;
    }();
    return phrases;
}
} // namespace fenkfp
