// The REMAP badges on the MOD MATRIX wires and the TIME SOURCE links that
// end at them: placement, hit tests, tooltips and their menus.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

int FenkModMatrix::badgeAt (juce::Point<float>) const
{
    return -1;
}

int FenkModMatrix::timeSourceLinkAt (juce::Point<float>) const
{
    return -1;
}

juce::String FenkModMatrix::badgeTooltip (int) const
{
    return {};
}

juce::String FenkModMatrix::controlLinkTooltip (int) const
{
    return {};
}

void FenkModMatrix::showBadgeMenuAt (int, juce::Rectangle<int>) {}

void FenkModMatrix::showControlWireMenu (int) {}
