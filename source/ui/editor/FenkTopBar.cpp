#include "ui/editor/FenkTopBar.h"

#include "ui/editor/FenkEditorContent.h"

FenkTopBar::FenkTopBar (FenkEditorContent& c) : content (c)
{
    setOpaque (true);
}

void FenkTopBar::paint (juce::Graphics& g)
{
    content.paintTopBar (g, getWidth());
}
