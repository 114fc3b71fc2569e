// FenkEditorContent: hover help (help mode, the box beside the pointer).
// MIDI learn arming is in FenkEditorContentMidiLearn.cpp.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

//==============================================================================
// Hover help

void FenkEditorContent::setHelpEnabled (bool on)
{
    helpEnabled = on;
    if (helpButton.getToggleState() != on)
        helpButton.setToggleState (on, juce::dontSendNotification);
    hideHelpTip();
    repaint();
}

void FenkEditorContent::hideHelpTip()
{
    shownHelpText.clear();
    helpTipArea = {};
    helpOverlay.setTip ({}, nullptr);
}

void FenkEditorContent::updateHoverHelp (juce::Component* over, juce::Point<int> at)
{
    if (! helpEnabled)
        return;

    // The control's own text, else its nearest ancestor's below the content.
    juce::String text;
    for (auto* c = over; c != nullptr && c != this; c = c->getParentComponent())
        if (const auto found = helpTexts.find (c); found != helpTexts.end())
        {
            text = found->second;
            break;
        }

    juce::Rectangle<int> area;
    if (text.isNotEmpty())
    {
        if (text != shownHelpText || helpTipLayout.getNumLines() == 0)
        {
            juce::AttributedString s;
            s.setJustification (juce::Justification::topLeft);
            s.append (text, FenkLookAndFeel::getBaseFont().withHeight (12.0f), fenkpalette::text);
            helpTipLayout.createLayout (s, 280.0f, 10000000.0f);
        }
        const int w = (int) std::ceil (helpTipLayout.getWidth()) + 18;
        const int h = (int) std::ceil (helpTipLayout.getHeight()) + 18;
        int x = at.x + 16;
        if (x + w > getWidth() - 4)
            x = at.x - w - 16;
        x = juce::jmax (4, x);
        int y = at.y + 20;
        if (y + h > getHeight() - 4)
            y = at.y - h - 20;
        y = juce::jmax (56, y);
        area = { x, y, w, h };
    }

    if (text == shownHelpText && area == helpTipArea)
        return;
    helpTipArea = area;
    shownHelpText = text;
    // The overlay lies over the whole content from (0, 0).
    helpOverlay.setTip (area, area.isEmpty() ? nullptr : &helpTipLayout);
}
