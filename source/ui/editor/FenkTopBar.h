#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FenkEditorContent;

// The fixed 52 px bar at the top of the editor (900 design px wide, scaled
// with the content). The content paints its background and owns the
// controls the shell moves into it.
class FenkTopBar : public juce::Component
{
public:
    explicit FenkTopBar (FenkEditorContent& content);

    void paint (juce::Graphics&) override;

private:
    FenkEditorContent& content;

    JUCE_DECLARE_NON_COPYABLE (FenkTopBar)
};
