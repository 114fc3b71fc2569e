/*
 * Builds parameter IDs by string work alone: one function maps an envelope time ID to its switch
 * ID, the other forms a pad ID, and neither looks a parameter up.
 */
#include "processor/FenkModParamIds.h"

juce::String timeMultiplierParamFor (const juce::String& id)
{
    if (id == "aattack" || id == "adecay" || id == "arelease")
        return "aenvtimex";
    if (id == "fattack" || id == "fdecay" || id == "frelease")
        return "fenvtimex";
    if (id == "f2_fattack" || id == "f2_fdecay" || id == "f2_frelease")
        return "f2_fenvtimex";

    if (id.startsWith ("lfo"))
    {
        const int underscore = id.indexOfChar ('_');
        // The underscore must come after at least one character following "lfo", so "lfo_atk"
        // gives an empty result. With "lfo12_dec" the underscore is at 5, "dec" matches, and
        // "lfo12_" plus "timex" is returned.
        if (underscore > 3)
        {
            const auto rest = id.substring (underscore + 1);
            if (rest == "atk" || rest == "hold" || rest == "dec" || rest == "rel")
                return id.substring (0, underscore + 1) + "timex";
        }
    }
    return {};
}

juce::String modPadParamId (int slot, bool yAxis)
{
    return "mod" + juce::String (slot + 1) + (yAxis ? "_pady" : "_padx");
}
