// The SEQUENCE window's controls, settings, geometry and poll-and-repaint
// cycle. Message thread only.

#include "ui/editors/FenkSequenceEditor.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

namespace
{
const char* const timeGridKey = "sequenceTimeGrid";
const char* const valueGridKey = "sequenceValueGrid";
const char* const snapKey = "sequenceSnap";
// Between a toolbar caption and the control it names.
constexpr int captionGap = 6;

const char* const valueGridTipNoTargets
    = "VALUE GRID - OFF, equal divisions (4, 8, 12, 16, 24), every 10%, or TARGET. TARGET is unavailable: route "
      "this slot to a mod target first.";
const char* const valueGridTipTargets
    = "VALUE GRID - OFF, equal divisions (4, 8, 12, 16, 24), every 10%, or TARGET: rows for what this slot drives, "
      "each snapping to the CENTER of that step. If the depth cannot reach every step, only the reachable rows are "
      "shown.";
} // namespace

// Runs before attach, so there is no processor yet and the callbacks test for null before they use
// it. Those of LENGTH and the three combo boxes also return early while syncControls is setting
// the controls, since that is not a user's edit.
FenkSequenceEditor::FenkSequenceEditor() : FenkFrameTimer (static_cast<juce::Component&> (*this))
{
    using namespace fenkpalette;

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
    closeButton.setColour (juce::TextButton::textColourOffId, dimText);
    closeButton.setTooltip ("Close the SEQUENCE window (Escape).");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    lengthSlider.setSliderStyle (juce::Slider::IncDecButtons);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 34, 22);
    lengthSlider.setRange (1.0, 64.0, 1.0);
    lengthSlider.setValue (8.0, juce::dontSendNotification);
    lengthSlider.setColour (juce::Slider::textBoxTextColourId, text);
    lengthSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFF141414));
    lengthSlider.setTooltip ("LENGTH - how many cells play (1-64). You can also drag the end marker on the ruler.");
    lengthSlider.onValueChange = [this]
    {
        if (syncingControls || processor == nullptr || slot < 0)
            return;
        openTransaction ("Steps");
        processor->setStepCount (slot, (int) lengthSlider.getValue());
        refresh (true);
    };
    addAndMakeVisible (lengthSlider);

    timeGridCombo.addItem ("STEPS", 1);
    timeGridCombo.addItem ("BEATS", 2);
    timeGridCombo.addItem ("BARS", 3);
    timeGridCombo.setTooltip ("TIME GRID - vertical lines: every STEP, every BEAT, or every BAR. BEATS and BARS use "
                              "the slot's SYNC division and the host time signature; with SYNC off only STEPS is "
                              "available.");
    timeGridCombo.onChange = [this]
    {
        if (syncingControls)
            return;
        timeGrid = juce::jlimit (0, 2, timeGridCombo.getSelectedItemIndex());
        if (processor != nullptr)
            processor->userSettings.setValue (timeGridKey, timeGrid);
        repaint();
    };
    addAndMakeVisible (timeGridCombo);

    const char* const valueItems[] = { "OFF", "4", "8", "12", "16", "24", "10%", "TARGET" };
    for (int i = 0; i < 8; ++i)
        valueGridCombo.addItem (valueItems[i], i + 1);
    valueGridCombo.setTooltip (
        "VALUE GRID - horizontal lines: equal divisions of the -100..+100 range (4, 8, 12, 16, 24), every 10%, or "
        "TARGET: rows for what this slot drives (PLAY SLOT slots, ENGINE MODE, PLAY ORDER, semitones...), each "
        "snapping to the CENTER of that step (ON / OFF targets get two rows, continuous knobs get round values in "
        "their own units). TARGET needs a routing from this slot to any target.");
    valueGridCombo.onChange = [this]
    {
        if (syncingControls)
            return;
        // Stored as the item ID, 1 to 8, and compared with valueGridOff and valueGridTarget in
        // that numbering; the time grid is stored as an index, 0 to 2.
        valueGrid = juce::jlimit (1, 8, valueGridCombo.getSelectedId());
        if (valueGrid != valueGridOff && valueGrid != valueGridTarget)
            lastDivisionGrid = valueGrid;
        if (processor != nullptr)
            processor->userSettings.setValue (valueGridKey, valueGrid);
        refresh (true);
    };
    addAndMakeVisible (valueGridCombo);

    targetCombo.setTooltip ("TARGET - which routing of this slot the TARGET grid follows (the slot drives more than "
                            "one target).");
    targetCombo.onChange = [this]
    {
        if (syncingControls)
            return;
        // The ID is the index in targetGrids plus 1. Untitled entries are left out of the list, so
        // an item's position there may differ from its index. The target is remembered and not the
        // index, because the list is rebuilt while the window is open.
        const int index = targetCombo.getSelectedId() - 1;
        if (index >= 0 && index < (int) targetGrids.size())
            targetRouteId = targetGrids[(size_t) index].target;
        refresh (true);
    };
    addChildComponent (targetCombo);

    snapButton.setClickingTogglesState (true);
    snapButton.setToggleState (true, juce::dontSendNotification);
    snapButton.setTooltip ("SNAP - values land on the nearest grid row while you draw. Hold ALT (Option) to draw "
                           "freely. Does nothing while the VALUE GRID is OFF.");
    snapButton.onClick = [this]
    {
        snap = snapButton.getToggleState();
        if (processor != nullptr)
            processor->userSettings.setValue (snapKey, snap ? 1 : 0);
        repaint();
    };
    addAndMakeVisible (snapButton);

    lineButton.setClickingTogglesState (true);
    lineButton.setTooltip ("LINE - while on, dragging in the value area draws a straight line from where you pressed "
                           "to the pointer (snapped per cell like normal drawing; ALT = free). Right-drag still sets "
                           "probability.");
    lineButton.onClick = [this]
    {
        lineMode = lineButton.getToggleState();
        repaint();
    };
    addAndMakeVisible (lineButton);

    toolsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF1E1E1E));
    toolsButton.setColour (juce::TextButton::textColourOffId, text);
    toolsButton.setTooltip ("TOOLS - SELECT ALL, SHIFT LEFT / RIGHT, REVERSE, INVERT, RANDOMIZE, COPY, PASTE, CLEAR. "
                            "They act on the selection (SHIFT-drag to select) or the whole LENGTH, follow SNAP and "
                            "the VALUE GRID, and are one undo step each.");
    toolsButton.onClick = [this] { showToolsMenu(); };
    addAndMakeVisible (toolsButton);

    valueEditor.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF080808));
    valueEditor.setColour (juce::Label::textColourId, text);
    valueEditor.setColour (juce::Label::outlineColourId, accentA);
    valueEditor.setJustificationType (juce::Justification::centred);
    valueEditor.setEditable (false, true, false);
    valueEditor.onEditorShow = [this] { fenkGrowLabelEditor (valueEditor); };
    valueEditor.onEditorHide = [this]
    {
        fenkRestoreLabelBounds (valueEditor);
        // Hiding the label also lets polls load the model again, which refresh holds back while
        // the editor is visible.
        valueEditor.setVisible (false);
    };
    valueEditor.onTextChange = [this]
    {
        if (typedCell >= 0)
            commitTypedValue (typedCell, valueEditor.getText());
    };
    addChildComponent (valueEditor);

    setWantsKeyboardFocus (true);
    statusText = defaultStatusText();
}

FenkSequenceEditor::~FenkSequenceEditor()
{
    stopTimer();
}

// Keeps plain pointers: the processor and the colours, one for each of the 12 slots, must outlive
// their use here. The slot comes later, when timerCallback asks the provider.
void FenkSequenceEditor::attach (FenkAudioProcessor* p, const juce::Colour* colours, std::function<int()> provider)
{
    processor = p;
    slotColours = colours;
    slotProvider = std::move (provider);
    if (processor == nullptr)
        return;
    auto& settings = processor->userSettings;
    timeGrid = juce::jlimit (0, 2, settings.getInt (timeGridKey, 0));
    // Saved numbers are clamped before use: 20 would become 8. The combo boxes themselves are set
    // later by syncControls.
    valueGrid = juce::jlimit (1, 8, settings.getInt (valueGridKey, 1));
    if (valueGrid != valueGridOff && valueGrid != valueGridTarget)
        lastDivisionGrid = valueGrid;
    snap = settings.getInt (snapKey, 1) != 0;
    snapButton.setToggleState (snap, juce::dontSendNotification);
}

void FenkSequenceEditor::close()
{
    stopTimer();
    valueEditor.setVisible (false);
    setVisible (false);
    if (onRequestClose)
        onRequestClose();
}

// Polls the provider for the slot to show. A negative answer, or no provider, closes the window.
// An unchanged slot gets a light refresh that respects an edit in progress; a new slot gets a
// forced one, which replaces the model even then.
void FenkSequenceEditor::timerCallback()
{
    if (processor == nullptr || ! isVisible())
        return;
    const int wanted = slotProvider ? slotProvider() : -1;
    if (wanted < 0)
    {
        close();
        return;
    }
    if (wanted == slot)
    {
        refresh (false);
        return;
    }
    slot = juce::jlimit (0, 11, wanted);
    refresh (true);
}

// Slot 2 with Steps gives the name Set MOD 3 Steps; another text gives Edit MOD 3 and that text.
// The word is compared exactly, so callers must spell it the same way.
void FenkSequenceEditor::openTransaction (const juce::String& what)
{
    if (processor != nullptr && slot >= 0)
        processor->undoManager.beginNewTransaction ((what == "Steps" ? "Set MOD " : "Edit MOD ")
                                                    + juce::String (slot + 1) + " " + what);
}

//==============================================================================
// Geometry.

int FenkSequenceEditor::plotWidth() const noexcept
{
    // A width of 800 with a margin of 56 leaves 734 pixels. Both limits keep a small window from
    // giving a negative size.
    return juce::jmax (juce::jmax (getWidth() - leftMargin, 0) - 10, 0);
}

int FenkSequenceEditor::plotHeight() const noexcept
{
    // The 74 pixels below the plot are the 24 under the lane, the lane's 44 and a gap of 6. At a
    // height of 500 the plot's lower limit is 426 and the lane starts at 432, so these numbers
    // must change together.
    return juce::jmax (juce::jmax (getHeight() - plotTop, 0) - 74, 0);
}

int FenkSequenceEditor::rulerHeight() const noexcept
{
    return juce::jmin (22, juce::jmax (getHeight() - rulerTop, 0));
}

// In a window less than 68 pixels high the lane shrinks instead of starting above the top: a
// height of 50 gives 26, and laneTop is then 0.
int FenkSequenceEditor::laneHeight() const noexcept
{
    return juce::jmin (juce::jmax (getHeight() - 24, 0), 44);
}

int FenkSequenceEditor::laneTop() const noexcept
{
    return juce::jmax (getHeight() - 24, 0) - laneHeight();
}

// Rounds the length up to whole groups of 16, so 8 steps show 16 cells and 17 show 32. The result
// is at least 16, which lets cellWidth divide by it.
int FenkSequenceEditor::displayedCells() const noexcept
{
    const int n = juce::jlimit (1, 64, (int) model.steps);
    return juce::jmax (16, 16 * ((n + 15) / 16));
}

float FenkSequenceEditor::cellWidth() const noexcept
{
    return (float) plotWidth() / (float) displayedCells();
}

// Returns a displayed cell, which can lie beyond the playing length. With a margin of 56 and cells
// 40 wide, x = 140 gives 2.1 and so cell 2; positions outside the plot go to the first or last
// cell.
int FenkSequenceEditor::columnAt (float x) const noexcept
{
    const float c = std::floor ((x - (float) leftMargin) / juce::jmax (cellWidth(), 1.0f));
    // Written as a negation so that a NaN also ends in cell 0.
    if (! (c >= 0.0f))
        return 0;
    // The float is limited before the cast, since converting a value too large for int is
    // undefined.
    return juce::jmin ((int) juce::jmin (c, 1000.0f), displayedCells() - 1);
}

juce::Rectangle<float> FenkSequenceEditor::cellBounds (int cell) const noexcept
{
    const float cw = cellWidth();
    return { cw * (float) cell + (float) leftMargin, (float) plotTop, cw, (float) plotHeight() };
}

// Leaves 3 pixels free at both ends. In a plot 206 high, +1 lies 3 pixels below plotTop, 0 lies at
// 103 and -1 at 203. valueAtY is the inverse and must keep the same inset.
float FenkSequenceEditor::valueToY (float v) const noexcept
{
    const float half = (float) plotHeight() * 0.5f;
    return half + (float) plotTop - (half - 3.0f) * v;
}

float FenkSequenceEditor::valueAtY (float y) const noexcept
{
    const float half = (float) plotHeight() * 0.5f;
    // Positions in the inset or outside the plot clamp to -1 or +1. The divisor is at least 1, so
    // a flat plot does not divide by zero.
    return juce::jlimit (-1.0f, 1.0f, (half + (float) plotTop - y) / juce::jmax (half - 3.0f, 1.0f));
}

float FenkSequenceEditor::probabilityAtY (float y) const noexcept
{
    // The top of the area is 1 and its bottom 0: 11 pixels down a lane 44 high gives 0.75. The
    // flag picks whether the plot or the lane is measured.
    const float p = probFromValueArea ? 1.0f - (y - (float) plotTop) / (float) juce::jmax (plotHeight(), 1)
                                      : 1.0f - (y - (float) laneTop()) / (float) juce::jmax (laneHeight(), 1);
    return juce::jlimit (0.0f, 1.0f, p);
}

int FenkSequenceEditor::endMarkerX() const noexcept
{
    return (int) std::lround (cellWidth() * (float) juce::jlimit (1, 64, (int) model.steps) + (float) leftMargin);
}

// Counted in quarter notes: 6/8 gives 3 and 4/4 gives 4. Numbers below 2 are read as 1, which also
// keeps a zero out of the division.
double FenkSequenceEditor::beatsPerBar() const noexcept
{
    const int num = timeSigNumerator < 2 ? 1 : timeSigNumerator;
    const int den = timeSigDenominator < 2 ? 1 : timeSigDenominator;
    return (double) num * 4.0 / (double) den;
}

juce::Colour FenkSequenceEditor::slotColour() const
{
    if (slotColours == nullptr || slot < 0 || slot > 11)
        return fenkpalette::accentB;
    return slotColours[slot];
}

FenkSequenceEditor::StepArrays FenkSequenceEditor::copyStepArrays() const noexcept
{
    // One array holds both sets: values from index 0, probabilities from index maxSteps on. Code
    // that reads it must use the same offset.
    StepArrays a {};
    for (int i = 0; i < ModStepSequence::maxSteps; ++i)
    {
        a[(size_t) i] = model.values[(size_t) i];
        a[(size_t) (i + ModStepSequence::maxSteps)] = model.probabilities[(size_t) i];
    }
    return a;
}

//==============================================================================
// Refresh.

void FenkSequenceEditor::rebuildTargetGrids()
{
    const int ph = plotHeight();
    // About one row per 16 pixels, between 3 and 13: a plot 206 high allows 12. A plot of 39
    // pixels or less gets 13, not the minimum.
    const int maxRows = ph <= 39 ? 13 : juce::jlimit (3, 13, (ph - 6) / 16);
    targetGrids = processor->sequenceTargetGrids (slot, maxRows);
    // The selection is found again by target, because its index may have changed. When the old
    // target is gone the first entry takes over; an empty list keeps targetRouteId, so the choice
    // returns if its route does.
    selectedTarget = -1;
    for (int i = 0; i < (int) targetGrids.size(); ++i)
        if (targetGrids[(size_t) i].target == targetRouteId)
            selectedTarget = i;
    if (selectedTarget < 0 && ! targetGrids.empty())
    {
        selectedTarget = 0;
        targetRouteId = targetGrids.front().target;
    }
}

void FenkSequenceEditor::refresh (bool force)
{
    if (processor == nullptr || slot < 0)
        return;

    // While the user draws or types, a poll must not replace the model under the edit.
    if (force || ! (editingGesture || valueEditor.isVisible()))
        model = processor->getModStepSequence (slot);

    // This call counts slots from 1, the others here from 0.
    syncBeats = processor->modSlotSyncBeats (slot + 1);
    timeSigNumerator = processor->transport.displayNumerator.load();
    timeSigDenominator = processor->transport.displayDenominator.load();
    voicesActive = processor->isAnyVoiceActive();
    playIndex = voicesActive ? processor->getStepPlayIndex (slot) : -1;

    // Only polls count, and the target grids are rebuilt on every eighth one unless a gesture is
    // running. A forced refresh rebuilds them at once.
    if (! force)
        ++refreshTick;
    if ((force || refreshTick % 8 == 0) && (force || ! editingGesture))
        rebuildTargetGrids();

    syncControls();

    const auto signature = buildSignature();
    // Counted down after the signature is built: on the poll after the count reaches 0, both the
    // status text and the signature change, so the flash message is repainted away.
    if (flashTicks > 0)
        --flashTicks;

    // Done before the early return, since the signature holds the rows' values but not their
    // labels; a new margin repaints through resized.
    updateLeftMargin();

    if (! force && signature == changeSignature)
        return;
    changeSignature = signature;
    ++repaintCount;
    repaint();
}

void FenkSequenceEditor::updateLeftMargin()
{
    int margin = 56;
    if (targetRowsShown())
    {
        const auto font = fenkUiFontFor (this, 10.0f);
        int widest = 0;
        for (const auto& row : targetGrids[(size_t) selectedTarget].rows)
            if (row.label.isNotEmpty())
                widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (row.label)));
        // A widest label of 60 gives 74, one of 30 stays at 56 and one of 200 stops at 150.
        margin = juce::jmin (150, juce::jmax (56, widest + 14));
    }
    if (margin != leftMargin)
    {
        leftMargin = margin;
        resized();
    }
}

// Gathers the state whose change calls for a repaint into one text, which refresh compares with
// the last. State left out of it does not trigger a repaint on a poll. Step values are rounded
// first, so 0.5 and 0.5003 both give 500 and count as equal.
juce::String FenkSequenceEditor::buildSignature() const
{
    juce::String s;
    s << slot << ',' << (int) model.steps << ',' << playIndex << ',' << (int) voicesActive << ',' << syncBeats << ','
      << valueGrid << ',' << timeGrid << ',' << selectedTarget << ',' << (int) snap << ',' << timeSigNumerator << '/'
      << timeSigDenominator << ',' << (int) model.direction << ';';
    for (int i = 0; i < ModStepSequence::maxSteps; ++i)
        s << (int) std::lround (model.values[(size_t) i] * 1000.0f) << ':'
          << (int) std::lround (model.probabilities[(size_t) i] * 100.0f) << ',';
    if (selectedTarget >= 0 && selectedTarget < (int) targetGrids.size())
    {
        const auto& grid = targetGrids[(size_t) selectedTarget];
        s << ';' << (int) grid.rows.size() << ',' << grid.route.depth;
        for (const auto& row : grid.rows)
            s << ',' << (int) std::lround (row.value * 1000.0f);
    }
    s << ';' << selectionStart << ',' << selectionEnd << ',' << (int) lineMode << ',' << (int) clipboardValid << ','
      << (int) (flashTicks > 0);
    if (model.direction == ModStepSequence::randomValues)
    {
        // The bars follow the generator, whose values change while it plays.
        const auto& generated = processor->modEngine.runtime[(size_t) slot].stepGenerated;
        for (const float v : generated)
            s << ',' << (int) std::lround (v * 1000.0f);
    }
    return s;
}

void FenkSequenceEditor::syncControls()
{
    const juce::ScopedValueSetter<bool> guard (syncingControls, true);

    // SNAP and LINE light up in the accent while on, with dark text on the
    // lit face (the look-and-feel's own on face is as dark as the text). Read
    // on every sync: HIGH CONTRAST changes the accent.
    for (auto* b : { &snapButton, &lineButton })
    {
        if (b->findColour (juce::TextButton::buttonOnColourId) != fenkpalette::accentA)
            b->setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA);
        if (b->findColour (juce::TextButton::textColourOnId) != fenkpalette::shade)
            b->setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
    }

    lengthSlider.setValue (juce::jlimit (1, 64, (int) model.steps), juce::dontSendNotification);

    const bool synced = syncBeats > 0.0;
    timeGridCombo.setItemEnabled (2, synced);
    timeGridCombo.setItemEnabled (3, synced);
    // Without sync the box shows STEPS, but timeGrid keeps the user's choice, which comes back
    // with sync.
    timeGridCombo.setSelectedItemIndex (synced ? timeGrid : 0, juce::dontSendNotification);
    timeGridCombo.setEnabled (synced);

    valueGridCombo.setItemEnabled (valueGridTarget, ! targetGrids.empty());
    valueGridCombo.setSelectedId (valueGrid, juce::dontSendNotification);
    valueGridCombo.setTooltip (targetGrids.empty() ? valueGridTipNoTargets : valueGridTipTargets);

    const bool showTarget = valueGrid == valueGridTarget && ! targetGrids.empty();
    targetCombo.setVisible (showTarget);
    if (showTarget)
    {
        // Refilled on every sync, with the index plus 1 as the ID so that skipped untitled entries
        // do not shift the others.
        targetCombo.clear (juce::dontSendNotification);
        for (int i = 0; i < (int) targetGrids.size(); ++i)
            if (targetGrids[(size_t) i].title.isNotEmpty())
                targetCombo.addItem (targetGrids[(size_t) i].title, i + 1);
        targetCombo.setSelectedId (selectedTarget + 1, juce::dontSendNotification);
        if (selectedTarget >= 0)
            targetCombo.setTooltip ("TARGET - the routing the grid follows. "
                                    + targetGrids[(size_t) selectedTarget].note);
    }

    // In order of rank: a running flash message, the selected target's note, then the default,
    // which is held back while a cell is hovered so that the present text stays.
    if (flashTicks > 0)
        statusText = flashText;
    else if (targetRowsShown() && targetGrids[(size_t) selectedTarget].note.isNotEmpty())
        statusText = targetGrids[(size_t) selectedTarget].note;
    else if (! hoveringCell)
        statusText = defaultStatusText();
}

void FenkSequenceEditor::resized()
{
    closeButton.setBounds (getWidth() - 34, 5, 28, 20);

    controlCaptions.clear();
    juce::Rectangle<int> row (10, 36, juce::jmax (getWidth() - 20, 0), 26);
    const auto font = fenkUiFontFor (this, 10.0f);
    // Cuts the caption and the control off the left of the remaining row. Each cut is limited to
    // the width still there, so in a narrow window the last controls end up with no width instead
    // of overlapping.
    auto place = [&] (const char* caption, juce::Component& control, int width)
    {
        if (caption != nullptr)
        {
            const int cw = (int) std::ceil (font.getStringWidthFloat (caption)) + 8;
            controlCaptions.emplace_back (caption, row.removeFromLeft (juce::jmin (row.getWidth(), cw)));
            // The caption ends flush right in its box: a gap before the control.
            row.removeFromLeft (juce::jmin (row.getWidth(), captionGap));
        }
        control.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), width)));
        row.removeFromLeft (juce::jmin (row.getWidth(), 10));
    };
    place ("LENGTH", lengthSlider, 96);
    place ("TIME", timeGridCombo, 84);
    place ("VALUE GRID", valueGridCombo, 84);
    place (nullptr, snapButton, 56);
    place (nullptr, lineButton, 50);
    place (nullptr, toolsButton, 64);
    targetCombo.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 220)));

    // An open value editor must be placed again, since the geometry it was placed by may have
    // changed.
    if (valueEditor.isVisible())
        placeValueEditor();
    repaint();
}
