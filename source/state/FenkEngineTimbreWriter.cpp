// Writing an analysed or refined engine timbre into the engine parameters.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::applyEngineTimbre (const FenkEngineShape& timbre, const juce::String& suffix)
{
    // An id without a parameter under this suffix, or a NaN or infinite value, is skipped, so the
    // other values are still written. setValueNotifyingHost expects 0 to 1, hence the conversion
    // from plain units.
    auto set = [&] (const char* id, float plainValue)
    {
        if (auto* param = parameters.getParameter (juce::String (id) + suffix))
            if (std::isfinite (plainValue))
                param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    };
    set ("bright", timbre.bright);
    set ("soft", timbre.soft);
    set ("full", timbre.full);
    set ("jag", timbre.jag);
    set ("warp", timbre.warp);
    set ("stretch", timbre.stretch);
    set ("drive", timbre.drive);
    set ("formant", timbre.formant);
    set ("shape", (float) timbre.shape);
    set ("pw", timbre.pw);
    set ("crush", timbre.crush);
    set ("cycle", timbre.cycle);
    // A switch needs no conversion: its two states are the ends of the normalised range.
    if (auto* key = parameters.getParameter ("cyclekey" + suffix))
        key->setValueNotifyingHost (timbre.cyclekey ? 1.0f : 0.0f);
}
