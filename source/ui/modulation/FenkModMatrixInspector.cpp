// The MOD MATRIX inspector along the right edge of the graph: the routing
// and MOD panels, their controls, layout, scroll, hit test and clicks.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

int FenkModMatrix::inspectorHitTest (juce::Point<float>, int& row) const
{
    row = -1;
    return 0;
}

void FenkModMatrix::handleInspectorClick (int, int) {}

void FenkModMatrix::refreshInspector()
{
    inspectorScroll = std::max (0.0f, inspectorScroll);
}
