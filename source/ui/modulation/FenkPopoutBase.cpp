/*
 * The common frame of the modulation popouts: title strip, close button, window dragging, Escape
 * handling and a timed refresh. showAndStartRefresh builds the panes and starts the timer; each
 * tick then compares paneSignature with the last one and rebuilds the panes only on a difference,
 * while the pane values are refreshed every time. The close button and Escape both end in
 * closePopout, which stops the timer and calls requestClose. Without a processor, refresh does
 * nothing.
 */
#include "ui/modulation/FenkPopoutBase.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/foundation/FenkPaintWatch.h"

juce::String fenkPopoutSlotName (const FenkAudioProcessor& processor, int slot)
{
    return modSlotDisplayName (&processor, slot);
}

// Slots come in ascending order; an inactive slot is left out even if its source type matches.
std::vector<int> fenkPopoutSlotsOfType (const FenkAudioProcessor& processor, int sourceType)
{
    std::vector<int> slots;
    for (int s = 0; s < 12; ++s)
        if (processor.isModSlotActive (s) && processor.getModSlotSource (s) == sourceType)
            slots.push_back (s);
    return slots;
}

//==============================================================================
FenkPopoutBase::FenkPopoutBase (juce::String titleText, juce::String closeTooltip, juce::String empty)
    : FenkFrameTimer (static_cast<juce::Component&> (*this)), title (std::move (titleText)), emptyText (std::move (empty))
{
    // Lets the popout take the focus itself, so that Escape reaches keyPressed.
    setWantsKeyboardFocus (true);
    setOpaque (true);
    closeButton.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
    closeButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    closeButton.setTooltip (closeTooltip);
    closeButton.onClick = [this] { closePopout(); };
    addAndMakeVisible (closeButton);
}

FenkPopoutBase::~FenkPopoutBase()
{
    stopTimer();
}

// slotColours must hold 12 entries when set; without it, or for a slot outside 0..11, the accent
// colour stands in.
juce::Colour FenkPopoutBase::slotColour (int slot) const
{
    if (slotColours == nullptr || slot < 0 || slot > 11)
        return fenkpalette::accentB;
    return slotColours[slot];
}

// One entry per matching slot, for example "2:WOBBLE:" plus the colour value and "|". The text
// therefore changes when a slot is added, removed, renamed or recoloured.
juce::String FenkPopoutBase::slotsSignature (int sourceType) const
{
    juce::String s;
    if (processor == nullptr)
        return s;
    for (const int slot : fenkPopoutSlotsOfType (*processor, sourceType))
        s << slot << ":" << fenkPopoutSlotName (*processor, slot) << ":" << juce::String (slotColour (slot).getARGB())
          << "|";
    return s;
}

juce::Colour FenkPopoutBase::skinScaled (juce::Colour c) const
{
    const float b = fenkcarapace::isSkinActiveFor (this) ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    return fenkScaleAlpha (c, b);
}

void FenkPopoutBase::refresh (bool force)
{
    if (processor == nullptr)
        return;
    const auto signature = paneSignature();
    if (force || signature != lastSignature)
    {
        lastSignature = signature;
        rebuildPanes();
        // New panes need their bounds before the repaint.
        layoutPanes();
        repaint();
        const int n = paneCount();
        if ((force || n != lastPaneCount) && onPaneCountChanged)
        {
            // Stored before the callback, so a refresh made from inside it already sees the new
            // count.
            lastPaneCount = n;
            onPaneCountChanged();
        }
        lastPaneCount = paneCount();
    }
    refreshPaneValues();
}

void FenkPopoutBase::showAndStartRefresh()
{
    setVisible (true);
    // Only a component that is on screen can take the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    refresh (true);
    resized();
    startTimer (refreshIntervalMs);
}

void FenkPopoutBase::closePopout()
{
    // The timer stops first, so no tick follows the close request. requestClose is the last step,
    // and no member is used after it.
    stopTimer();
    requestClose (*this);
}

void FenkPopoutBase::timerCallback()
{
    // While the popout is hidden, ticks go on but do no work.
    if (processor != nullptr && isVisible())
        refresh (false);
}

bool FenkPopoutBase::isInTitleStrip (juce::Point<int> p) const noexcept
{
    // The strip ends at the close button's left edge, so a press over the button never starts a
    // window drag.
    return p.y < titleHeight && p.x < closeButton.getX();
}

void FenkPopoutBase::mouseDown (const juce::MouseEvent& e)
{
    if (isInTitleStrip (e.getPosition()))
        startWindowDrag (e);
}

void FenkPopoutBase::mouseDrag (const juce::MouseEvent& e)
{
    continueWindowDrag (e);
}

void FenkPopoutBase::mouseUp (const juce::MouseEvent& e)
{
    endWindowDrag (e);
}

juce::MouseCursor FenkPopoutBase::getMouseCursor()
{
    return cursorFor (*this, getMouseXYRelative().y < titleHeight);
}

bool FenkPopoutBase::keyPressed (const juce::KeyPress& key)
{
    if (! isPlainEscape (key))
        return false;
    // Escape first takes back a pending MIDI learn (armed here or in the
    // editor); only the next one closes.
    if (midiLearn.armedParamId && midiLearn.cancelLearn && midiLearn.armedParamId().isNotEmpty())
    {
        midiLearn.cancelLearn();
        return true;
    }
    closePopout();
    return true;
}

void FenkPopoutBase::resized()
{
    // The button is 28 wide and starts 34 from the right edge, leaving a margin of 6.
    closeButton.setBounds (getWidth() - 34, 5, 28, 20);
    layoutPanes();
    repaint();
}

void FenkPopoutBase::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Stays 1 without a skin; with one, the texts below fade along with the panel.
    float a = 1.0f;
    if (fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds()))
    {
        a = fenkcarapace::panelAlphaFor (this);
        fenkPaintWell (g, { 0.0f, 0.0f, (float) w, (float) titleHeight });
    }
    else
    {
        g.fillAll (fenkpalette::background);
        g.setColour (fenkpalette::deepPanel);
        g.fillRect (0, 0, w, titleHeight);
        g.setColour (juce::Colour (0xFF262626));
        g.drawLine (0.0f, (float) titleHeight, (float) w, (float) titleHeight, 1.0f);
    }

    g.setFont (fenkUiFontFor (this, 13.0f).boldened());
    g.setColour (fenkScaleAlpha (fenkpalette::text, a));
    // The title ends 44 pixels from the right edge, 10 short of the close button.
    fenkui::drawText (g, title, 12, 0, w - 56, titleHeight, juce::Justification::centredLeft, true);

    if (paneCount() == 0)
    {
        g.setFont (fenkUiFontFor (this, 13.0f));
        g.setColour (fenkScaleAlpha (fenkpalette::dimText, a));
        fenkui::drawText (g, emptyText, 0, titleHeight, w, juce::jmax (0, h - titleHeight), juce::Justification::centred, true);
    }
}
