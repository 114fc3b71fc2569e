#pragma once

#include "ui/foundation/FenkLookAndFeel.h"

// The look of the editor's call-out boxes (tag picker, GEN RANGE popup): a
// panel-coloured body with a thin grey outline.
class FenkCalloutLnf : public FenkLookAndFeel
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;
};
