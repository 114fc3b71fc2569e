/*
 * Cuts a strip into square frames, first as views and then, for the slicing variant, as deep
 * copies of those views.
 */
#include "ui/editor/FenkKnobStrip.h"

std::vector<juce::Image> fenkKnobStripViews (const juce::Image& strip)
{
    std::vector<juce::Image> frames;
    if (! strip.isValid())
        return frames;
    const int side = strip.getWidth();
    // Whole division: a 64 x 200 strip gives 3 frames, its last 8 rows unused.
    const int count = side > 0 ? strip.getHeight() / side : 0;
    frames.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        frames.push_back (strip.getClippedImage ({ 0, i * side, side, side }));
    return frames;
}

std::vector<juce::Image> fenkSliceKnobStrip (const juce::Image& strip)
{
    auto frames = fenkKnobStripViews (strip);
    for (auto& frame : frames)
        frame = frame.createCopy();
    return frames;
}
