/*
 * Shows a scrolling grid of knobs, one pane for each macro slot, and marks how far modulation
 * moves each one. The grid function works out positions from a width and a count alone, and
 * layoutPanes() applies them to the panes that rebuildPanes() made. Knob edits travel through a
 * parameter attachment, while refreshPaneValues() copies the processor's live offsets into the
 * panes, which draw them as dots.
 */
#include "ui/modulation/FenkMacroPopout.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
juce::String macroParamId (int slot)
{
    // The knob binding and the live offset lookup both use this ID, so they refer to the same
    // parameter.
    return "lfo" + juce::String (slot + 1) + "_macro";
}
} // namespace

FenkMacroPaneGrid fenkMacroPaneGrid (int width, int n)
{
    FenkMacroPaneGrid grid;
    if (n <= 0)
        return grid;
    // At least one column is kept however narrow the width is, which also keeps the divisions
    // below from dividing by zero.
    const int columns = juce::jmax (1, (width - 8) / 130);
    const int used = juce::jmin (n, columns);
    // Only the columns in use are centred. Width 500 and five panes give 3 columns, 380 px in all,
    // so x0 = 60; the fifth pane, index 4, sits at x = 190, y = 132.
    const int x0 = juce::jmax (10, (width - (120 * used + 10 * juce::jmax (0, used - 1))) / 2);
    grid.panes.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
        grid.panes.push_back ({ x0 + (i % columns) * 130, (i / columns) * 122 + 10, 120, 112 });
    // The row count is rounded up: five panes in three columns make 2 rows, so 2 * 122 + 10 = 254.
    grid.contentHeight = ((n + columns - 1) / columns) * 122 + 10;
    return grid;
}

//==============================================================================
FenkMacroPopout::FenkMacroPopout() : FenkPopoutBase ("MACROS", "Close the MACROS window (Escape).", "NO MACRO SLOTS")
{
    viewport.setViewedComponent (&holder, false);
    viewport.setScrollBarsShown (true, false, false, false);
    // layoutPanes() subtracts the same 10 px when the rows overflow; change both together.
    viewport.setScrollBarThickness (10);
    addAndMakeVisible (viewport);
}

FenkMacroPopout::~FenkMacroPopout()
{
    // The timer stops first, so no tick can reach panes that are being destroyed.
    stopTimer();
    panes.clear();
}

juce::String FenkMacroPopout::paneSignature() const
{
    return slotsSignature (talven::sourceMacro);
}

void FenkMacroPopout::rebuildPanes()
{
    // Uses the same source type as paneSignature(), so the signature and the panes describe the
    // same kind of slot.
    remakePanes (panes, *this, talven::sourceMacro, holder);
}

void FenkMacroPopout::layoutPanes()
{
    viewport.setBounds (0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight));
    int vw = viewport.getWidth();
    const int vh = viewport.getHeight();
    const int n = (int) panes.size();
    auto grid = fenkMacroPaneGrid (vw, n);
    // An overflow of up to 4 px keeps the full width. Beyond that the grid is computed again, as
    // losing 10 px can cost a column: 398 px fits three, 388 px only two.
    if (grid.contentHeight > vh + 4)
    {
        vw -= 10;   // the scroll bar takes its width
        grid = fenkMacroPaneGrid (vw, n);
    }
    // Keeping the holder's own position preserves the scroll offset across a new layout.
    holder.setBounds (holder.getX(), holder.getY(), juce::jmax (0, vw), juce::jmax (vh, grid.contentHeight));
    for (int i = 0; i < n; ++i)
        panes[(size_t) i]->setBounds (grid.panes[(size_t) i]);
}

void FenkMacroPopout::refreshPaneValues()
{
    if (processor == nullptr)
        return;
    for (auto& pane : panes)
    {
        // The table lookup can fail, so the index is checked at both ends and the offset falls
        // back to 0.
        const int target = modTargetIndexOf (macroParamId (pane->getSlot()));
        float v = target >= 0 && target < (int) processor->liveOffset.size()
                      ? processor->liveOffset[(size_t) target].load (std::memory_order_relaxed)
                      : 0.0f;
        // Small or non-finite offsets become exactly 0, the value paintOverChildren() tests for;
        // 0.0015 therefore shows no dot and causes no repaints through jitter.
        if (! std::isfinite (v) || std::abs (v) < liveDeadZone)
            v = 0.0f;
        if (v != pane->liveOffset)
        {
            pane->liveOffset = v;
            pane->repaint();
        }
    }
}

//==============================================================================
FenkMacroPopout::Pane::Pane (FenkMacroPopout& o, int s)
    : owner (o), slot (s), name (o.processor != nullptr ? fenkPopoutSlotName (*o.processor, s) : juce::String()),
      colour (o.slotColour (s))
{
    // The pane lets clicks through while its knob still receives them. Name and colour are const,
    // so a renamed or recoloured slot needs a new pane.
    setInterceptsMouseClicks (false, true);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 16);
    knob.setPaintingIsUnclipped (true);
    knob.getProperties().set ("accentColour", (int) colour.getARGB());
    knob.setColour (juce::Slider::textBoxTextColourId, colour);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, fenkpalette::field);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setTooltip ("MACRO - a manual, host-automatable control (0-100%). This is the same knob as in the MOD "
                     "drawer; double-click resets it.");
    const auto id = macroParamId (slot);
    fenkSetMidiParam (knob, id);
    addAndMakeVisible (knob);
    // Without a processor or a matching parameter the knob is shown but stays unbound.
    if (owner.processor != nullptr && owner.processor->parameters.getParameter (id) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (owner.processor->parameters,
                                                                                              id, knob);
}

FenkMacroPopout::Pane::~Pane()
{
    // The attachment listens to the knob and must be gone before the knob is destroyed.
    attachment.reset();
}

void FenkMacroPopout::Pane::resized()
{
    // The knob starts at y = 20, just under the 20 px name strip that paint() draws.
    knob.setBounds ((getWidth() - 58) / 2, 20, 58, 82);
}

void FenkMacroPopout::Pane::paint (juce::Graphics& g)
{
    const auto c = owner.skinScaled (colour);
    g.setColour (c);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                            juce::jmax (0.0f, (float) getHeight() - 1.0f), 3.0f, 1.0f);
    g.setFont (fenkUiFontFor (&owner, 12.0f).boldened());
    fenkui::drawText (g, name, 6, 0, getWidth() - 12, 20, juce::Justification::centred, true);
}

juce::Point<float> FenkMacroPopout::Pane::liveDotCentre()
{
    // The layout's slider bounds leave out the text box, so the dot circles the ring's centre and
    // not that of the whole knob.
    const auto bounds = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds.toFloat();
    const auto rotary = knob.getRotaryParameters();
    // The offset is added to the knob's position as a proportion: a knob at 0.5 with an offset of
    // 0.2 puts the dot at 0.7. The sum is clamped so the dot stays on the arc.
    const double p = juce::jlimit (0.0, 1.0, knob.valueToProportionOfLength (knob.getValue()) + (double) liveOffset);
    const float angle = rotary.startAngleRadians + (rotary.endAngleRadians - rotary.startAngleRadians) * (float) p;
    const float r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.42f;
    const float cx = bounds.getCentreX() + (float) knob.getX(), cy = bounds.getCentreY() + (float) knob.getY();
    // Rotary angles run clockwise from the top, hence sine for x and minus cosine for y: angle 0
    // is straight above the centre.
    return { cx + std::sin (angle) * r, cy - std::cos (angle) * r };
}

void FenkMacroPopout::Pane::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so the dot lies on top of the knob.
    if (liveOffset == 0.0f)
        return;
    const auto centre = liveDotCentre();
    const juce::Rectangle<float> dot (centre.x - 3.0f, centre.y - 3.0f, 6.0f, 6.0f);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xE6));
    g.fillEllipse (dot);
    g.setColour (colour);
    g.drawEllipse (dot, 1.2f);
}
