/*
 * Shows one pane for each active X/Y pad slot, laid out in a grid of equal squares. The base
 * compares paneSignature on its refresh and has the panes rebuilt when it changes; in between,
 * refreshPaneValues pulls positions and labels from the processor. Pad moves go the other way,
 * through onChange to the processor. Each pane refers back to the popout for the processor, the
 * colours and the MIDI-learn link, so panes must not outlive it.
 */
#include "ui/modulation/FenkXyPopout.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModParamIds.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

// Tries every column count and keeps the one with the largest square cell, with 10 px gaps; a tie
// keeps fewer columns. For 3 panes in 400 x 300, one column gives 86 px, two give 135 and three
// give 120, so two columns win. The result holds exactly n cells, which layoutPanes relies on when
// indexing.
std::vector<juce::Rectangle<int>> fenkXyPaneGrid (juce::Rectangle<int> area, int n)
{
    std::vector<juce::Rectangle<int>> cells;
    if (n <= 0)
        return cells;
    const int W = area.getWidth(), H = area.getHeight();
    int bestCell = 0, columns = 1;
    for (int k = 1; k <= n; ++k)
    {
        const int r = (n + k - 1) / k;
        const int cell = juce::jmin ((H - 10 * (r + 1)) / r, (W - 10 * (k + 1)) / k);
        // The first candidate is taken even when its size is zero or negative, as in a tiny area;
        // the minimum of 1 px is applied afterwards.
        if (k == 1 || cell > bestCell)
        {
            bestCell = cell;
            columns = k;
        }
    }
    const int cell = juce::jmax (bestCell, 1);
    const int pitch = cell + 10;
    const int rows = (n + columns - 1) / columns;
    // A block of rows is pitch * rows less one trailing gap, hence the + 10 when centring.
    const int top = area.getY() + (H - pitch * rows + 10) / 2;
    cells.reserve ((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const int row = j / columns, column = j % columns;
        // A short last row is centred by itself: in the 400 px example the single pane of row two
        // starts at (400 - 145 + 10) / 2 = 132.
        const int inRow = juce::jmin (columns, n - columns * row);
        const int left = area.getX() + (W - pitch * inRow + 10) / 2;
        cells.push_back ({ left + pitch * column, top + pitch * row, cell, cell });
    }
    return cells;
}

//==============================================================================
FenkXyPopout::FenkXyPopout() : FenkPopoutBase ("X/Y PADS", "Close the X/Y pad window (Escape).", "NO X/Y SLOTS") {}

FenkXyPopout::~FenkXyPopout()
{
    // The timer stops first so that no refresh runs on panes being deleted, and the panes go while
    // the popout they refer to is still whole.
    stopTimer();
    panes.clear();
}

// Gives "-" when there is no processor or the target is negative. An inverted target gets a "- "
// prefix, so target 7 without a targetLabelFor callback reads "- 7".
juce::String FenkXyPopout::edgeTargetLabel (int slot, int edge) const
{
    if (processor == nullptr)
        return "-";
    slot = juce::jlimit (0, 11, slot);
    edge = juce::jlimit (0, 3, edge);
    const int t = processor->getXyPadTarget (slot, edge);
    if (t < 0)
        return "-";
    auto label = targetLabelFor ? targetLabelFor (t).toUpperCase() : juce::String (t);
    if (processor->getXyPadTargetInvert (slot, edge))
        label = "- " + label;
    return label;
}

juce::String FenkXyPopout::paneSignature() const
{
    // Must use the same source type as rebuildPanes, or changes to the slots shown would not
    // trigger a rebuild.
    return slotsSignature (talven::sourceXyPad);
}

void FenkXyPopout::rebuildPanes()
{
    remakePanes (panes, *this, talven::sourceXyPad, *this);
}

void FenkXyPopout::layoutPanes()
{
    const auto cells = fenkXyPaneGrid ({ 0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight) },
                                       (int) panes.size());
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i]->setBounds (cells[i]);
}

void FenkXyPopout::refreshPaneValues()
{
    // The pads repaint themselves when their values are set; the pane around them repaints only if
    // it reports a change.
    for (auto& pane : panes)
        if (pane->refreshFromProcessor())
            pane->repaint();
}

//==============================================================================
FenkXyPopout::Pane::Pane (FenkXyPopout& o, int s)
    : owner (o), slot (s), name (o.processor != nullptr ? fenkPopoutSlotName (*o.processor, s) : juce::String()),
      colour (o.slotColour (s))
{
    pad.inset = 15;
    pad.padColour = colour;
    pad.setBackgroundImage (owner.padImage);
    pad.onChange = [this] (float x, float y) {
        if (owner.processor != nullptr)
            owner.processor->setXyPadPosition (slot, x, y);
    };
    pad.onRightClick = [this] (const juce::MouseEvent& e) { showMidiMenu (e); };
    addAndMakeVisible (pad);
}

FenkXyPopout::Pane::~Pane() = default;

int FenkXyPopout::Pane::padSide() const noexcept
{
    // Leaves room for the title and the edge letters: a 238 x 250 pane gives a 200 px pad. The
    // minimum of 40 wins in smaller panes, where the pad may overrun the margins. paint uses the
    // same side for the letters.
    return juce::jmax (40, juce::jmin (getWidth() - 38, getHeight() - 50));
}

void FenkXyPopout::Pane::resized()
{
    const int c = padSide();
    // The 31 px above the pad hold the title line and the top letter; spare height is split
    // evenly, and the pad never moves up into them.
    pad.setBounds ((getWidth() - c) / 2, 31 + juce::jmax (0, (getHeight() - 50 - c) / 2), c, c);
}

// Returns 0 for none, 1 for X and 2 for Y. A parameter armed for another slot counts as none.
int FenkXyPopout::Pane::learningAxis() const
{
    if (! owner.midiLearn.armedParamId)
        return 0;
    const auto armed = owner.midiLearn.armedParamId();
    if (armed.isEmpty())
        return 0;
    if (armed == modPadParamId (slot, false))
        return 1;
    if (armed == modPadParamId (slot, true))
        return 2;
    return 0;
}

bool FenkXyPopout::Pane::refreshFromProcessor()
{
    // When learning ends the axis differs from the last one, which gives one more repaint to
    // remove the outline.
    const int a = learningAxis();
    // A learning pane repaints every tick: its outline pulses.
    bool changed = a != lastLearningAxis || a != 0;
    lastLearningAxis = a;

    auto* p = owner.processor;
    if (p == nullptr)
        return changed;
    // While the user holds the pad, the pad shows where the mouse put it.
    if (! (owner.isPadHeld && owner.isPadHeld (pad)))
    {
        pad.setValue (p->getXyPadX (slot), p->getXyPadY (slot));
        pad.setDisplayValue (p->modulatedXyPadX (slot), p->modulatedXyPadY (slot));
    }
    // Labels are compared with the kept ones, so an unchanged target costs no repaint.
    for (int k = 0; k < 4; ++k)
    {
        auto label = owner.edgeTargetLabel (slot, k);
        if (label != edgeLabels[(size_t) k])
        {
            edgeLabels[(size_t) k] = std::move (label);
            changed = true;
        }
    }
    return changed;
}

juce::PopupMenu FenkXyPopout::Pane::buildMidiMenu() const
{
    const auto& link = owner.midiLearn;
    // Called unchecked here, so showMidiMenu tests learnedCcFor before building the menu.
    const int ccX = link.learnedCcFor (modPadParamId (slot, false));
    const int ccY = link.learnedCcFor (modPadParamId (slot, true));
    auto learnText = [] (const char* axis, int cc) {
        juce::String s ("MIDI LEARN ");
        s << axis;
        if (cc >= 0)
            s << " (CC " << cc << ")";
        return s;
    };
    juce::PopupMenu menu;
    menu.addItem (1, learnText ("X", ccX));
    menu.addItem (2, learnText ("Y", ccY));
    // CC 0 is a valid controller, so only a negative number hides the item. Item numbers 1 to 4
    // must match the cases in applyMidiMenuChoice.
    if (ccX >= 0)
        menu.addItem (3, "FORGET X CC " + juce::String (ccX));
    if (ccY >= 0)
        menu.addItem (4, "FORGET Y CC " + juce::String (ccY));
    return menu;
}

void FenkXyPopout::Pane::showMidiMenu (const juce::MouseEvent&)
{
    const auto& link = owner.midiLearn;
    if (owner.processor == nullptr || ! link.learnedCcFor || ! link.learn || ! link.forget)
        return;
    auto menu = buildMidiMenu();
    const auto at = juce::Desktop::getMousePosition();
    // The screen area is set after the target component, which would otherwise place the menu by
    // the whole pad instead of the mouse.
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&pad).withTargetScreenArea ({ at.x, at.y, 1, 1 });
    fenkShowMenuAsync (menu, options, menuReply());
}

std::function<void (int)> FenkXyPopout::Pane::menuReply()
{
    // The reply may come after a rebuild deleted this pane: it holds a safe
    // pointer and its own copies of the IDs.
    juce::Component::SafePointer<Pane> self (this);
    const auto idX = modPadParamId (slot, false), idY = modPadParamId (slot, true);
    return [self, idX, idY] (int result) {
        if (self != nullptr)
            self->applyMidiMenuChoice (result, idX, idY);
    };
}

void FenkXyPopout::Pane::applyMidiMenuChoice (int result, const juce::String& idX, const juce::String& idY)
{
    // The menu answers later, so the processor and the callbacks are checked again. A result of 0
    // means the menu was dismissed.
    const auto& link = owner.midiLearn;
    if (result <= 0 || owner.processor == nullptr)
        return;
    switch (result)
    {
        case 1: if (link.learn) link.learn (idX); break;
        case 2: if (link.learn) link.learn (idY); break;
        case 3: if (link.forget) link.forget (idX); break;
        case 4: if (link.forget) link.forget (idY); break;
        default: return;
    }
    repaint();
}

void FenkXyPopout::Pane::paintEdgeLetter (juce::Graphics& g, int edge, juce::Rectangle<float> r, float angle,
                                          juce::Colour c)
{
    // Text is laid out horizontally and then turned about the centre, so a rotated letter takes
    // its length from the rectangle's height: a 12 x 200 strip becomes a 200 x 12 text box. The
    // saved state keeps the rotation from reaching later drawing.
    const float length = angle == 0.0f ? r.getWidth() : r.getHeight();
    const auto centre = r.getCentre();
    juce::Graphics::ScopedSaveState state (g);
    if (angle != 0.0f)
        g.addTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    g.setFont (fenkUiFontFor (&owner, 10.0f).boldened());
    g.setColour (c);
    fenkui::drawText (g, juce::String::charToString ((juce::juce_wchar) ('A' + edge)),
                juce::Rectangle<float> (centre.x - length / 2.0f, centre.y - 6.0f, length, 12.0f),
                juce::Justification::centred, false);
}

void FenkXyPopout::Pane::paint (juce::Graphics& g)
{
    const auto c = owner.skinScaled (colour);
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (c);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 3.0f, 1.0f);
    g.setFont (fenkUiFontFor (&owner, 10.0f).boldened());

    const int a = learningAxis();
    if (a != 0)
    {
        // One pulse a second, with alpha between 0.3 and 1: phase 0.25 gives 1 and phase 0.75
        // gives 0.3. It moves only because refreshFromProcessor asks for a repaint on each refresh
        // while learning.
        const double phase = (double) (juce::Time::getMillisecondCounter() % 1000u) / 1000.0;
        const float pulse = (float) ((std::sin (juce::MathConstants<double>::twoPi * phase) * 0.5 + 0.5) * 0.7 + 0.3);
        g.setColour (fenkpalette::accentA.withAlpha (pulse));
        g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 3.0f, 3.0f);
        g.setColour (fenkpalette::accentA);
        fenkui::drawFittedText (g, juce::String ("MOVE A CONTROLLER FOR PAD ") + (a == 1 ? "X" : "Y") + "...",
                          4, 3, getWidth() - 8, 12, juce::Justification::centred, 1, 0.6f);
    }
    else
    {
        g.setColour (c);
        fenkui::drawText (g, name, 4, 3, getWidth() - 8, 12, juce::Justification::centred, true);
    }

    const float side = (float) padSide();
    const float px = (float) pad.getX(), py = (float) pad.getY();
    // Edges count clockwise from the top: A above, B right, C below, D left. The side letters are
    // turned a quarter turn in opposite directions.
    paintEdgeLetter (g, 0, { px, py - 15.0f, side, 12.0f }, 0.0f, c);
    paintEdgeLetter (g, 2, { px, py + side + 3.0f, side, 12.0f }, 0.0f, c);
    paintEdgeLetter (g, 1, { px + side + 3.0f, py, 12.0f, side }, juce::MathConstants<float>::halfPi, c);
    paintEdgeLetter (g, 3, { px - 15.0f, py, 12.0f, side }, -juce::MathConstants<float>::halfPi, c);
}
