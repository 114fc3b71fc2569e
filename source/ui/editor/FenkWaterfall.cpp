/*
 * Works out what the waterfall draws from a table set, a frame number and a render scale, and
 * keeps no state between calls. displayedCycle falls back on shownBankIndex to pick a bank when it
 * cannot use the live table, and stripText builds its label from axisName. The two step functions
 * grow as the scale falls, so a coarser picture draws fewer traces.
 */
#include "ui/editor/FenkWaterfall.h"

#include <cmath>

namespace fenkwaterfall
{
juce::String axisName (int index)
{
    static const char* const names[12] = { "BRIGHT", "SOFT",    "FULL",  "JAG",   "WARP",  "STRETCH",
                                           "DRIVE",  "FORMANT", "PULSE W", "CRUSH", "CYCLE", "WEIGHT" };
    return names[juce::jlimit (0, 11, index)];
}

int shownBankIndex (const FenkTableSet& set) noexcept
{
    const int banks = (int) set.banks.size();
    if (banks <= 1 || (set.kind != 2 && set.kind != 3))
        return 0;
    const float value = set.kind == 2 ? set.axis1Center : set.axis2Center;
    const float first = set.kind == 2 ? set.axis1First : set.axis2First;
    const float step = set.kind == 2 ? set.axis1Step : set.axis2Step;
    if (step == 0.0f || ! std::isfinite (step))
        return 0;
    // With first 0, step 0.25 and value 0.6 the index is 2.4, which reads bank 2. The range is
    // tested while still a float, because lround has no defined result for a value too large for a
    // long.
    const float index = (value - first) / step;
    if (! std::isfinite (index) || index < -1.0f)
        return 0;
    if (index >= (float) banks)
        return banks - 1;
    const long rounded = std::lround (index);
    // An index from -1 up to 0 gets this far, and -0.6 rounds to -1, so the lower clamp is still
    // needed.
    return rounded < 0 ? 0 : (int) juce::jmin ((long) banks - 1, rounded);
}

const float* displayedCycle (const FenkTableSet& set, const float* liveTable, int frame) noexcept
{
    frame = juce::jlimit (0, fenktable::numFrames - 1, frame);
    // The result points into the caller's table or the set and is not a copy, so it is valid only
    // as long as they are. The live table must hold numFrames cycles end to end.
    if (set.kind != 0 && liveTable != nullptr)
        return liveTable + (size_t) frame * fenktable::cycleSize;
    if (set.banks.empty())
        return nullptr;
    return set.banks[(size_t) shownBankIndex (set)].mainFrame (frame);
}

juce::String stripText (const FenkTableSet& set)
{
    auto engine = [] (int e) { return e != 0 ? " B" : " A"; };
    juce::String text = "STRIP: " + axisName (set.axis1Param) + engine (set.axis1Engine);
    if (set.kind == 2)
        text << " +POS";
    else if (set.kind == 3)
        text << " x " << axisName (set.axis2Param) << engine (set.axis2Engine);
    return text;
}

// A scale of 0.25 gives 2 / 0.25 = 8. Zero or less takes the coarsest step instead of dividing.
int frameStep (float s) noexcept { return s > 0.0f ? juce::jmax (2, (int) std::lround (2.0f / s)) : 8; }
int bankStep (float s) noexcept { return s > 0.0f ? juce::jmax (1, (int) std::lround (1.0f / s)) : 4; }
} // namespace fenkwaterfall
