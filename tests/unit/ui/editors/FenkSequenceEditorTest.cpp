/*
 * Feeds mouse events, key presses and tool calls to the step sequence editor and checks what ends
 * up in the processor's stored sequence and in its undo history. Most tests share a fixture that
 * attaches the editor to MOD 3 and calls the timer callback by hand, so a gesture runs through the
 * editor into the processor and is read back with seq(). Where a test prepares data, it writes
 * straight to the processor, forces a refresh so that the editor's copy matches, and clears the
 * undo history before counting steps. The tests of text parsing and time grid lines call static
 * functions and need no processor.
 */
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "ui/editors/FenkSequenceEditor.h"
#include "unit/library/LibraryTestUtils.h"
#include "support/FenkUiAudit.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
using fenkeditortest::mouseEvent;

// Default for press, drag and clickAt. release defaults to no modifiers, because the button is up
// by then.
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// A real processor in private user folders and an editor on MOD 3 (index 2)
// at the window's default size, not on the desktop. Ticks are driven by the
// tests; the provider answers `provided`.
struct SequenceFixture : ::testing::Test
{
    // Zero-based for the processor calls, while parameter IDs and undo names count from 1: slot 2
    // goes with "lfo3_syncon" and "Set MOD 3 Steps".
    static constexpr int slot = 2;
    // Declared first, so the folders are in place before the constructor body creates the
    // processor, and they go last when the members are destroyed.
    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor;
    FenkSequenceEditor editor;
    // The provider lambda reads this when it is called, so a test switches the slot by assigning a
    // new index and ticking; -1 makes the editor close.
    int provided = slot;
    int closes = 0;

    SequenceFixture()
    {
        // Reset before the processor is created and again after it is destroyed, so state shared
        // across the process does not pass from one test to the next.
        fenkprocess::resetProcessPolyphonyForTesting();
        processor = std::make_unique<FenkAudioProcessor>();
    }
    ~SequenceFixture() override
    {
        // The editor is a member and outlives this body, while the processor goes on the next
        // line. The timer stops first so that no tick can arrive in between.
        editor.stopTimer();
        processor.reset();
        fenkprocess::resetProcessPolyphonyForTesting();
    }

    void SetUp() override { open(); }

    // Tests also call this again after changing user settings or parameters, which makes the
    // editor read them afresh.
    void open()
    {
        editor.attach (processor.get(), nullptr, [this] { return provided; });
        editor.onRequestClose = [this] { ++closes; };
        editor.setSize (960, 480);
        editor.setVisible (true);
        editor.timerCallback();   // picks the provided slot, forced refresh
        // From here the history is empty, so a test can compare undoNames() with the complete list
        // it expects.
        processor->undoManager.clearUndoHistory();
    }

    FenkAudioProcessor& p() { return *processor; }
    // Fetches the sequence from the processor on each call, so expectations see what was stored
    // and not the editor's own model.
    ModStepSequence seq() const { return processor->getModStepSequence (slot); }
    juce::StringArray undoNames() { return processor->undoManager.getUndoDescriptions(); }
    // Takes the value in the parameter's own units and converts it, since setValueNotifyingHost
    // expects 0 to 1. ASSERT_NE returns from this helper alone: an unknown ID fails the test, but
    // the test body goes on.
    void setPlain (const juce::String& id, float value)
    {
        auto* param = processor->parameters.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
    // The length is written past the editor, so the forced refresh must come before a test asks
    // for cell geometry.
    void setLength (int n)
    {
        processor->setStepCount (slot, n);
        editor.refresh (true);
        processor->undoManager.clearUndoHistory();
    }

    float cellX (int cell) const { return editor.cellBounds (cell).getCentreX(); }
    float yOf (float v) const { return editor.valueToY (v); }
    // Centre of the cell across and the height of the value down, so tests name cells and values
    // and do not depend on pixel positions.
    juce::Point<float> at (int cell, float v) const { return { cellX (cell), yOf (v) }; }

    void press (juce::Point<float> pt, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        editor.mouseDown (mouseEvent (editor, pt, mods, clicks));
    }
    void drag (juce::Point<float> pt, juce::ModifierKeys mods = leftButton)
    {
        editor.mouseDrag (mouseEvent (editor, pt, mods));
    }
    void release (juce::Point<float> pt, juce::ModifierKeys mods = {})
    {
        editor.mouseUp (mouseEvent (editor, pt, mods));
    }
    // Press and release at one point with no drag between. The release carries no modifiers even
    // when the press had Alt or the right button.
    void clickAt (juce::Point<float> pt, juce::ModifierKeys mods = leftButton)
    {
        press (pt, mods);
        release (pt);
    }
    // Takes an item ID: 1 is OFF, 2 is "4" with rows at -1, -0.5, 0, 0.5 and 1, 7 is a row every
    // 10 % and 8 is TARGET. The notification is synchronous, so the editor has taken the choice
    // when this returns.
    void pickValueGrid (int id)
    {
        editor.valueGridCombo.setSelectedId (id, juce::sendNotificationSync);
    }
    // Fills the cells from index 0 on; cells past the end of the list keep their values.
    void setValues (std::initializer_list<float> values)
    {
        int i = 0;
        for (const float v : values)
            processor->setStepValue (slot, i++, v);
        editor.refresh (true);
        processor->undoManager.clearUndoHistory();
    }
};

//==============================================================================
// Geometry and displayed cells.

TEST_F (SequenceFixture, DisplayedCellsRoundUpToSixteensAndColumnsStayInside)
{
    // The cell count is the length rounded up to a multiple of 16: 17 needs a second block and
    // gives 32, 33 a third and gives 48, while 16 and 64 fill theirs exactly.
    struct Case { int length, cells; };
    for (const Case c : { Case { 1, 16 }, Case { 12, 16 }, Case { 16, 16 }, Case { 17, 32 }, Case { 33, 48 },
                          Case { 64, 64 } })
    {
        setLength (c.length);
        EXPECT_EQ (editor.displayedCells(), c.cells) << c.length;
        EXPECT_EQ (editor.lengthSlider.getValue(), c.length);
        // Far left, far right and beyond the plot clamp to the displayed cells.
        EXPECT_EQ (editor.columnAt (-500.0f), 0);
        EXPECT_EQ (editor.columnAt (5000.0f), c.cells - 1);
        EXPECT_EQ (editor.columnAt (cellX (c.cells - 1)), c.cells - 1);
    }
}

TEST_F (SequenceFixture, EndMarkerOfTwelveStandsBetweenCellsElevenAndTwelveAndDragsLength)
{
    setLength (12);
    EXPECT_EQ (editor.displayedCells(), 16);
    // Cells count from 0, so a length of 12 ends at the left edge of cell 12, which is also the
    // right edge of cell 11.
    const float edge = editor.cellBounds (12).getX();
    EXPECT_NEAR (edge, editor.cellBounds (11).getRight(), 0.01f);

    // Dragging the marker to the right stops at the displayed 16 cells; to the
    // left edge it gives 1. The whole drag is one "Set MOD 3 Steps" step.
    press ({ edge, 75.0f });
    drag ({ 5000.0f, 75.0f });
    EXPECT_EQ (seq().steps, 16);
    // Two pixels past the left edge of cell 5 still leaves five whole cells before the marker, so
    // the length is 5.
    drag ({ editor.cellBounds (5).getX() + 2.0f, 75.0f });
    EXPECT_EQ (seq().steps, 5);
    drag ({ 0.0f, 75.0f });
    EXPECT_EQ (seq().steps, 1);
    release ({ 0.0f, 75.0f });
    EXPECT_EQ (undoNames(), juce::StringArray ("Set MOD 3 Steps"));
}

TEST_F (SequenceFixture, LengthSliderIsOneNamedStepAndSyncingDoesNotWrite)
{
    editor.refresh (true);   // writes the slider without notification
    EXPECT_EQ (undoNames().size(), 0);
    editor.lengthSlider.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (seq().steps, 20);
    EXPECT_EQ (undoNames(), juce::StringArray ("Set MOD 3 Steps"));
}

//==============================================================================
// Settings and control states.

TEST_F (SequenceFixture, StoredSettingsAreClampedWhenRead)
{
    // A stored grid outside 1 to 8 moves to the nearer end: 12 gives 8, 0 and -3 give 1, and 3
    // stays. The time grid stored as 7 likewise comes back as 2.
    struct Case { int stored, valueGrid; };
    for (const Case c : { Case { 12, 8 }, Case { 0, 1 }, Case { -3, 1 }, Case { 3, 3 } })
    {
        p().userSettings.setValue ("sequenceValueGrid", c.stored);
        p().userSettings.setValue ("sequenceTimeGrid", 7);
        p().userSettings.setValue ("sequenceSnap", 0);
        open();
        EXPECT_EQ (editor.valueGrid, c.valueGrid) << c.stored;
        EXPECT_EQ (editor.timeGrid, 2);
        EXPECT_FALSE (editor.snap);
        EXPECT_FALSE (editor.snapButton.getToggleState());
    }
    EXPECT_EQ (editor.lastDivisionGrid, 3);   // the last read division grid
}

TEST_F (SequenceFixture, TimeGridShowsStepsAndIsDisabledWhileSyncIsOff)
{
    p().userSettings.setValue ("sequenceTimeGrid", 2);
    setPlain ("lfo3_syncon", 0.0f);
    open();
    // The stored choice 2 survives while sync is off and the combo merely shows STEPS, so
    // switching sync on brings BARS back without a new choice.
    EXPECT_EQ (editor.timeGrid, 2);
    EXPECT_EQ (editor.timeGridCombo.getText(), "STEPS");
    EXPECT_FALSE (editor.timeGridCombo.isEnabled());

    setPlain ("lfo3_syncon", 1.0f);
    editor.refresh (true);
    EXPECT_GT (editor.syncBeats, 0.0);
    EXPECT_EQ (editor.timeGridCombo.getText(), "BARS");
    EXPECT_TRUE (editor.timeGridCombo.isEnabled());
}

TEST_F (SequenceFixture, ControlChoicesAreSavedAndTargetNeedsARouting)
{
    pickValueGrid (2);
    EXPECT_EQ (editor.valueGrid, 2);
    EXPECT_EQ (editor.lastDivisionGrid, 2);
    EXPECT_EQ (p().userSettings.getInt ("sequenceValueGrid", -1), 2);
    editor.snapButton.triggerClick();
    // triggerClick posts a message and does not click at once, so the message loop has to run
    // before the toggle can be checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (editor.snap);
    EXPECT_EQ (p().userSettings.getInt ("sequenceSnap", -1), 0);

    // No routing: the TARGET item is disabled and the TARGET combo hidden.
    EXPECT_TRUE (editor.targetGrids.empty());
    EXPECT_FALSE (editor.valueGridCombo.isItemEnabled (8));
    EXPECT_FALSE (editor.targetCombo.isVisible());
}

//==============================================================================
// Drawing and snapping.

TEST_F (SequenceFixture, SnapFollowsTheValueGridAndAltDrawsFreely)
{
    // On grid "4" the value 0.3 lies (0.3 + 1) / 2 * 4 = 2.6 rows up, rounds to row 3 and is
    // stored as 3 / 4 * 2 - 1 = 0.5.
    struct Case { int grid; bool snapOn; juce::ModifierKeys mods; float drawn, stored; };
    const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    for (const Case c : { Case { 2, true, leftButton, 0.3f, 0.5f },   // "4": k = 3 of 4
                          Case { 2, true, alt, 0.3f, 0.3f },
                          Case { 2, false, leftButton, 0.3f, 0.3f },
                          Case { 1, true, leftButton, 0.3f, 0.3f },   // OFF never snaps
                          Case { 7, true, leftButton, 0.33f, 0.3f },  // every 10 %
                          // TARGET without rows falls back to the last division grid ("10%").
                          Case { 8, true, leftButton, 0.27f, 0.3f } })
    {
        // The order of the cases matters: the TARGET case relies on the 10 % grid picked just
        // before it, whose row nearest to 0.27 is 0.3. Reordering the table would change its
        // result.
        pickValueGrid (c.grid);
        editor.snap = c.snapOn;
        clickAt (at (4, c.drawn), c.mods);
        // The tolerance leaves room for the way from value to y and back when nothing snaps. It is
        // far smaller than the distance between two rows, so a wrong row still fails.
        EXPECT_NEAR (seq().values[4], c.stored, 0.006f) << c.grid << " " << c.snapOn;
    }
}

TEST_F (SequenceFixture, FastDragInterpolatesAcrossSkippedCellsAsOneUndoStep)
{
    pickValueGrid (2);
    press (at (2, -1.0f));
    // No event is sent for cells 3 to 5, so the editor has to fill them itself. The value climbs
    // by 2 over 4 cells, 0.5 per cell, and each result already lies on a row of grid "4".
    drag (at (6, 1.0f));
    release (at (6, 1.0f));
    const float expected[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (seq().values[(size_t) (2 + i)], expected[i], 1.0e-5f) << i;
    EXPECT_EQ (seq().values[1], 0.0f);
    EXPECT_EQ (seq().values[7], 0.0f);
    EXPECT_EQ (undoNames(), juce::StringArray ("Edit MOD 3 Sequence"));
    // A single undo must take back the filled cells too, not just the two that received an event;
    // cell 4 is one of those in between.
    p().undoManager.undo();
    EXPECT_EQ (p().getModStepSequence (slot).values[4], 0.0f);
}

TEST_F (SequenceFixture, ProbabilityFromTheLaneAndFromARightDragOverTheValues)
{
    // Probability grows upwards from 0 at the bottom of the lane, so half a pixel above the bottom
    // is close to 0 and half the height is 0.5.
    const float laneTop = (float) editor.laneTop(), laneBottom = laneTop + (float) editor.laneHeight();
    press ({ cellX (1), laneBottom - 0.5f });
    EXPECT_NEAR (seq().probabilities[1], 0.0f, 0.02f);
    drag ({ cellX (3), laneTop + (float) editor.laneHeight() * 0.5f });
    // The release lies at the bottom of the lane, yet cell 3 keeps 0.5: letting go does not write
    // a value of its own.
    release ({ cellX (3), laneBottom });
    // The run from the previous cell takes the new value, without interpolation.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ (seq().probabilities[(size_t) i], 0.5f) << i;
    EXPECT_FLOAT_EQ (seq().probabilities[0], 1.0f);
    EXPECT_FLOAT_EQ (seq().probabilities[4], 1.0f);

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    // A right press over the plot reads the plot's height as probability, so the middle stores 0.5
    // and the cell's value is left alone.
    const float mid = (float) FenkSequenceEditor::plotTop + (float) editor.plotHeight() * 0.5f;
    press ({ cellX (5), mid }, right);
    release ({ cellX (5), mid });
    EXPECT_NEAR (seq().probabilities[5], 0.5f, 0.01f);
    EXPECT_EQ (seq().values[5], 0.0f);
    // One step for the lane drag and one for the right click, since each gesture is recorded on
    // its own.
    EXPECT_EQ (undoNames().size(), 2);
}

TEST_F (SequenceFixture, LineModeDrawsAStraightSnappedLine)
{
    pickValueGrid (2);
    editor.lineButton.setToggleState (true, juce::dontSendNotification);
    // The button above changed without a notification, so its handler did not run and the mode has
    // to be set here as well.
    editor.lineMode = true;
    press (at (0, -1.0f));
    drag (at (3, 0.2f));   // 0.2 snaps to 0 on "4"
    // Each drag event draws the line anew from the pressed cell. Cell 3 was the end of the first
    // line at 0 and is now a point on the way to cell 4, so it must finish at 0.5.
    drag (at (4, 1.0f));
    release (at (4, 1.0f));
    const float expected[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (seq().values[(size_t) i], expected[i], 1.0e-5f) << i;
    EXPECT_EQ (undoNames(), juce::StringArray ("Edit MOD 3 Sequence"));
}

TEST_F (SequenceFixture, DoubleClickTakesBackTheFirstClickAndOpensTheValueEditor)
{
    processor->setStepValue (slot, 3, -0.25f);
    editor.refresh (true);
    processor->undoManager.clearUndoHistory();

    press (at (3, 0.8f));
    release (at (3, 0.8f));
    // Makes sure the first click really drew something; otherwise the restored value below would
    // prove nothing.
    ASSERT_NE (seq().values[3], -0.25f);
    editor.mouseDoubleClick (mouseEvent (editor, at (3, 0.8f), leftButton, 2));
    EXPECT_FLOAT_EQ (seq().values[3], -0.25f);
    EXPECT_TRUE (editor.valueEditor.isVisible());
    EXPECT_EQ (editor.typedCell, 3);
    // The text is the restored value in percent, -0.25 as -25, and not the 80 or so that the first
    // click had drawn.
    EXPECT_EQ (editor.valueEditor.getText(), "-25");
}

TEST_F (SequenceFixture, RandomDirectionBlocksValueEditsButNotTheLane)
{
    ASSERT_TRUE (p().setStepDirection (slot, ModStepSequence::randomValues));
    editor.refresh (true);
    processor->undoManager.clearUndoHistory();

    clickAt (at (2, 0.9f));
    // A right click over the plot would normally set a probability, but this direction blocks that
    // way too; the lane is where it can still be changed.
    clickAt (at (2, 0.9f), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    editor.mouseDoubleClick (mouseEvent (editor, at (2, 0.9f), leftButton, 2));
    EXPECT_EQ (seq().values[2], 0.0f);
    EXPECT_EQ (seq().probabilities[2], 1.0f);
    EXPECT_FALSE (editor.valueEditor.isVisible());
    EXPECT_EQ (undoNames().size(), 0);

    // The last pixel row of the lane, where the probability is close to 0.
    clickAt ({ cellX (2), (float) (editor.laneTop() + editor.laneHeight() - 1) });
    EXPECT_LT (seq().probabilities[2], 0.1f);
}

TEST_F (SequenceFixture, ShiftDragSelectsAndAPlainClickClearsThenDraws)
{
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Cells 7 back to 3 (indices 6 and 2).
    press (at (6, 0.0f), shift);
    drag (at (2, 0.5f), shift);
    release (at (2, 0.5f));
    // Start is the cell that was pressed and end the cell reached, so start can be the larger one.
    // Code that walks the selection has to order them first; the status text does, and counts from
    // 1, so 6 and 2 read as 3-7.
    EXPECT_EQ (editor.selectionStart, 6);
    EXPECT_EQ (editor.selectionEnd, 2);
    EXPECT_EQ (undoNames().size(), 0);
    EXPECT_EQ (editor.defaultStatusText(), "SELECTED CELLS 3-7  |  TOOLS ACT ON THE SELECTION  |  ESC OR CLICK = "
                                           "DESELECT  |  CTRL+C / CTRL+V = COPY / PASTE");

    pickValueGrid (2);
    clickAt (at (5, 0.5f));
    EXPECT_FALSE (editor.hasSelection());
    EXPECT_FLOAT_EQ (seq().values[5], 0.5f);
}

TEST_F (SequenceFixture, EscapeClearsTheSelectionFirstAndClosesOnTheSecondPress)
{
    editor.setSelection (2, 4);
    // The key is reported as handled both times, but a press that clears a selection must not also
    // close the window.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.hasSelection());
    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (SequenceFixture, NoProcessorOrSlotMakesEditsInert)
{
    FenkSequenceEditor bare;
    bare.setSize (960, 480);
    bare.mouseDown (mouseEvent (bare, { 200.0f, 200.0f }, leftButton));
    bare.mouseUp (mouseEvent (bare, { 200.0f, 200.0f }));
    EXPECT_FALSE (bare.applyTool (FenkSequenceEditor::toolClear));
    EXPECT_FALSE (bare.commitTypedValue (0, "50"));
    bare.refresh (true);   // no crash, nothing read

    // The title strip still drags the window.
    int drags = 0;
    bare.onWindowDragStart = [&drags] (const juce::MouseEvent&) { ++drags; };
    // At y = 10 the press lands on the title strip, which works without a processor; the earlier
    // press at y = 200 was below it.
    bare.mouseDown (mouseEvent (bare, { 300.0f, 10.0f }, leftButton));
    EXPECT_EQ (drags, 1);
    EXPECT_TRUE (bare.titleDrag);
}

//==============================================================================
// Typed values.

TEST (SequenceEditorText, PercentTextParsesWholeNumbersOnly)
{
    // The text must be a number as a whole, with blanks and a percent sign allowed, and fractions
    // are fine: 12.5 gives 0.125. A finite number beyond 100 % is clamped, so 150 gives 1, whereas
    // 1e999 does not fit a double and is refused.
    struct Case { const char* text; bool ok; float value; };
    for (const Case c : { Case { "+50", true, 0.5f }, Case { "50%", true, 0.5f }, Case { "50 %", true, 0.5f },
                          Case { " - 25 ", true, -0.25f }, Case { "150", true, 1.0f }, Case { "-250", true, -1.0f },
                          Case { "12.5", true, 0.125f }, Case { "abc", false, 0.0f }, Case { "5x", false, 0.0f },
                          Case { "", false, 0.0f }, Case { "%", false, 0.0f }, Case { "nan", false, 0.0f },
                          Case { "inf", false, 0.0f }, Case { "1e999", false, 0.0f }, Case { "0x10", false, 0.0f } })
    {
        const auto parsed = FenkSequenceEditor::parsePercentText (c.text);
        EXPECT_EQ (parsed.has_value(), c.ok) << c.text;
        // Testing c.ok as well keeps a wrongly accepted text to one failure, since the 0 in its
        // table row is only a filler.
        if (parsed && c.ok)
        {
            EXPECT_FLOAT_EQ (*parsed, c.value) << c.text;
        }
    }
}

TEST (SequenceEditorText, TargetTextMatchesLabelsThenNumbersByKind)
{
    fenkseq::Route route;
    route.depth = 1.0;
    std::vector<fenkseq::SlotInfo> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back ({ i, "SLOT " + juce::String (i + 1), i == 1 ? "Big Lead" : "" });
    const auto playGrid = fenkseq::playSlotGrid (route, slots);
    ASSERT_GE (playGrid.rows.size(), 3u);
    auto rowOf = [&playGrid] (int id)
    {
        for (const auto& r : playGrid.rows)
            if (r.id == id)
                return r.value;
        // Far outside the -1 to 1 range of step values, so a row that was not found fails the
        // comparison and cannot match by chance.
        return -99.0f;
    };
    auto parse = [] (const fenkseq::TargetGrid& g, const char* text) { return FenkSequenceEditor::parseTargetValue (g, text); };

    // The result is optional, so it is asserted before the next line reads through it.
    ASSERT_TRUE (parse (playGrid, "3"));
    EXPECT_FLOAT_EQ (parse (playGrid, "3")->first, rowOf (2));     // typed numbers are 1-based
    ASSERT_TRUE (parse (playGrid, "slot 4"));
    EXPECT_FLOAT_EQ (parse (playGrid, "slot 4")->first, rowOf (3));   // upper-cased without blanks
    // Row 1 belongs to the slot that was given the name "Big Lead". Its full label is typed in
    // lower case to show that case does not matter.
    const auto& second = playGrid.rows[(size_t) 1];
    if (second.fullLabel.isNotEmpty())
    {
        EXPECT_TRUE (parse (playGrid, second.fullLabel.toLowerCase().toRawUTF8()));
    }
    // There are four slots, so 9 matches no row, and neither a number written as a word nor plain
    // blanks count as input.
    EXPECT_FALSE (parse (playGrid, "9"));
    EXPECT_FALSE (parse (playGrid, "three"));
    EXPECT_FALSE (parse (playGrid, "  "));

    const auto onOff = fenkseq::onOffGrid (route, "SAT", "ON", "OFF");
    ASSERT_TRUE (parse (onOff, "7"));
    ASSERT_TRUE (parse (onOff, "on"));
    // In an on/off grid a typed number is not a row number: 7 means ON and 0 means OFF. The words
    // are accepted in either case.
    EXPECT_FLOAT_EQ (parse (onOff, "7")->first, parse (onOff, "on")->first);
    EXPECT_FLOAT_EQ (parse (onOff, "0")->first, parse (onOff, "OFF")->first);
}

TEST_F (SequenceFixture, TypedValueIsOneNamedStepAndBadTextChangesNothing)
{
    for (const char* bad : { "abc", "", "1e999", "--5" })
        EXPECT_FALSE (editor.commitTypedValue (4, bad)) << bad;
    // Cells run from 0 to 63, so 64 is the first index past the end and is refused although the
    // text is valid.
    EXPECT_FALSE (editor.commitTypedValue (64, "50"));
    EXPECT_EQ (undoNames().size(), 0);

    EXPECT_TRUE (editor.commitTypedValue (4, "+50"));
    EXPECT_FLOAT_EQ (seq().values[4], 0.5f);
    // A typed value is recorded as "Step", unlike drawing and the tools, which are recorded as
    // "Sequence".
    EXPECT_EQ (undoNames(), juce::StringArray ("Edit MOD 3 Step"));
}

//==============================================================================
// Status texts.

TEST_F (SequenceFixture, HoverStatusNamesCellValueBarAndProbability)
{
    setPlain ("lfo3_syncon", 1.0f);
    setPlain ("lfo3_syncnum", 1.0f);
    setPlain ("lfo3_syncden", 16.0f);
    // 32 steps make the second block of 16 visible, which the hover over index 16 needs.
    setLength (32);
    processor->setStepValue (slot, 15, 0.5f);
    processor->setStepProbability (slot, 16, 0.25f);
    editor.refresh (true);
    // A sixteenth is 0.25 beats, so 16 cells fill a bar of four beats. Index 15 is then the last
    // cell of bar 1, and index 16, shown as CELL 17, the first of bar 2.
    ASSERT_DOUBLE_EQ (editor.syncBeats, 0.25);

    editor.updateHoverStatus (at (16, 0.0f).toInt());
    EXPECT_EQ (editor.statusText, "CELL 17   0%   BAR 2   PROB 25%");
    editor.updateHoverStatus (at (15, 0.0f).toInt());
    EXPECT_EQ (editor.statusText, "CELL 16   +50%   BAR 1   PROB 100%");
    // Outside the plot and on leaving: the help text.
    editor.updateHoverStatus ({ 10, 200 });
    EXPECT_TRUE (editor.statusText.startsWith ("DRAG TO DRAW  |  ALT = FREE"));
}

TEST_F (SequenceFixture, TargetWithoutRoutingShowsItsMessageAndFlashesExpire)
{
    pickValueGrid (8);
    EXPECT_EQ (editor.statusText, "TARGET: ROUTE THIS SLOT TO ANY MOD TARGET TO FOLLOW IT");
    EXPECT_FALSE (editor.targetRowsShown());

    editor.flashText = "CLAMPED";
    // Each refresh that shows the flash uses up one tick: two refreshes show CLAMPED, and the
    // third finds none left and returns to the default text.
    editor.flashTicks = 2;
    editor.refresh (false);
    EXPECT_EQ (editor.statusText, "CLAMPED");
    editor.refresh (false);
    EXPECT_EQ (editor.statusText, "CLAMPED");
    editor.refresh (false);
    EXPECT_EQ (editor.statusText, "TARGET: ROUTE THIS SLOT TO ANY MOD TARGET TO FOLLOW IT");
}

//==============================================================================
// Tools.

TEST_F (SequenceFixture, ShiftReverseAndClearActOnLengthOrSelection)
{
    setLength (8);
    const float a[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    // The ninth value lies just beyond the length of 8 and acts as a guard: no tool in this test
    // may move or clear it.
    setValues ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f });

    // The left key rotates within the length: each cell takes its right neighbour's value and the
    // first value wraps round to cell 7. The shift to the right further down must restore the
    // original order exactly.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (seq().values[(size_t) i], a[(i + 1) % 8]) << i;
    EXPECT_FLOAT_EQ (seq().values[8], 0.9f);   // beyond LENGTH untouched

    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolShiftRight));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (seq().values[(size_t) i], a[i]) << i;

    // The reverse below swaps cells 2 and 4 and leaves cell 3 in place. A probability travels with
    // its value, so the 0.25 written here ends up in cell 4.
    processor->setStepProbability (slot, 2, 0.25f);
    editor.setSelection (2, 4);
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolReverse));
    EXPECT_FLOAT_EQ (seq().values[2], 0.5f);
    EXPECT_FLOAT_EQ (seq().values[4], 0.3f);
    EXPECT_FLOAT_EQ (seq().probabilities[4], 0.25f);
    EXPECT_FLOAT_EQ (seq().probabilities[2], 1.0f);

    // The left key, the shift to the right and the reverse, in one step each; the probability
    // written directly to the processor adds none.
    EXPECT_EQ (undoNames(), juce::StringArray ({ "Edit MOD 3 Sequence", "Edit MOD 3 Sequence", "Edit MOD 3 Sequence" }));

    // A one-cell shift changes nothing and records nothing; CLEAR twice
    // records once.
    editor.setSelection (6, 6);
    EXPECT_FALSE (editor.applyTool (FenkSequenceEditor::toolShiftLeft));
    editor.clearSelection();
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolClear));
    EXPECT_FALSE (editor.applyTool (FenkSequenceEditor::toolClear));
    // The three steps from before plus the first CLEAR.
    EXPECT_EQ (undoNames().size(), 4);
    EXPECT_FLOAT_EQ (seq().values[8], 0.9f);
}

TEST_F (SequenceFixture, CopyThenPasteStopsAtLength)
{
    setLength (8);
    setValues ({ 0.1f, 0.2f, 0.3f, 0.4f });
    EXPECT_FALSE (editor.applyTool (FenkSequenceEditor::toolPaste));   // nothing copied yet
    editor.setSelection (0, 3);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (editor.clipboardValid);
    EXPECT_EQ (editor.clipboard.count, 4);
    EXPECT_EQ (undoNames().size(), 0);

    // Paste starts at the selected cell but is not confined to it: of the four copied cells two
    // fit into 6 and 7, and the other two are dropped at the end of the length.
    editor.setSelection (6, 6);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ (seq().values[6], 0.1f);
    EXPECT_FLOAT_EQ (seq().values[7], 0.2f);
    EXPECT_FLOAT_EQ (seq().values[8], 0.0f);
    EXPECT_FLOAT_EQ (seq().values[9], 0.0f);
    EXPECT_EQ (undoNames(), juce::StringArray ("Edit MOD 3 Sequence"));
}

TEST_F (SequenceFixture, InvertAndRandomizeFollowTheGrid)
{
    setLength (16);
    setValues ({ 0.3f });
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolInvert));   // OFF: plain mirror
    EXPECT_FLOAT_EQ (seq().values[0], -0.3f);
    setValues ({ 0.3f });
    pickValueGrid (2);
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolInvert));
    // With a grid the mirrored value must land on a row as well: -0.3 is nearest to -0.5.
    EXPECT_FLOAT_EQ (seq().values[0], -0.5f);

    // These values are exact in binary floating point, so looking them up in a set of floats works
    // without a tolerance.
    const std::set<float> rows { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    // The tools draw random numbers, so the test checks the rules each result must keep, over
    // several rounds, and not particular values.
    for (int round = 0; round < 4; ++round)
    {
        editor.applyTool (FenkSequenceEditor::toolRandomizeValues);
        editor.applyTool (FenkSequenceEditor::toolRandomizeProbability);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ (rows.count (seq().values[(size_t) i]), 1u) << seq().values[(size_t) i];
            const float p = seq().probabilities[(size_t) i];
            EXPECT_GE (p, 0.05f - 1.0e-6f);
            // A whole number after multiplying by 20 means steps of 5 %: 0.35 gives 7. Together
            // with the lower bound of 0.05 this keeps a randomised cell from getting probability
            // 0.
            EXPECT_NEAR (p * 20.0f, std::round (p * 20.0f), 1.0e-4f) << p;
        }
    }
}

TEST_F (SequenceFixture, RandomDirectionLeavesOnlyProbabilityAndCopyTools)
{
    ASSERT_TRUE (p().setStepDirection (slot, ModStepSequence::randomValues));
    editor.refresh (true);
    processor->undoManager.clearUndoHistory();
    // These tools must refuse even when called directly, not just appear disabled in the menu,
    // because keys reach them without it.
    for (const int id : { 3, 4, 5, 6, 7, 10, 11 })
        EXPECT_FALSE (editor.applyTool (id)) << id;
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolCopy));
    EXPECT_TRUE (editor.applyTool (FenkSequenceEditor::toolRandomizeProbability));

    // The menu shows the same states.
    auto menu = editor.buildToolsMenu();
    std::map<int, bool> enabled;
    // Separators and headings carry the item ID 0 and are skipped. The iterator does not enter
    // submenus, so the eleven tools have to be at the top level.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID > 0)
            enabled[it.getItem().itemID] = it.getItem().isEnabled;
    EXPECT_EQ (enabled.size(), 11u);
    EXPECT_FALSE (enabled[3]);
    EXPECT_FALSE (enabled[10]);
    EXPECT_TRUE (enabled[8]);
    EXPECT_TRUE (enabled[9]);
}

//==============================================================================
// Painting and refresh.

TEST (SequenceEditorTimeGrid, BeatsAndBarsFollowSyncAndTimeSignature)
{
    // 64 cells, one step per sixteenth in 4/4.
    const auto beats = FenkSequenceEditor::buildTimeGridLines (1, 64, 0.25, 4.0);
    // 64 cells of 0.25 beats are 16 beats, and a line at both ends makes 17. A beat spans 4 cells,
    // and each fourth line also starts a bar.
    ASSERT_EQ (beats.size(), 17u);
    for (size_t j = 0; j < beats.size(); ++j)
    {
        EXPECT_DOUBLE_EQ (beats[j].position, 4.0 * (double) j);
        EXPECT_EQ (beats[j].bar, j % 4 == 0) << j;
    }
    const auto bars = FenkSequenceEditor::buildTimeGridLines (2, 64, 0.25, 4.0);
    // A bar of 4 beats spans 16 cells, so four bars have five lines, the one at the right end
    // included.
    ASSERT_EQ (bars.size(), 5u);
    for (size_t j = 0; j < bars.size(); ++j)
    {
        EXPECT_DOUBLE_EQ (bars[j].position, 16.0 * (double) j);
        EXPECT_TRUE (bars[j].bar);
        EXPECT_EQ (bars[j].number, (int) j + 1);
    }
    // Steps: one line per cell edge; a beat shorter than a quarter cell falls back to steps.
    EXPECT_EQ (FenkSequenceEditor::buildTimeGridLines (0, 16, 0.25, 4.0).size(), 17u);
    // At 8 beats per cell a beat is an eighth of a cell wide. Beat lines would number 129, so the
    // 17 cell edges are used.
    EXPECT_EQ (FenkSequenceEditor::buildTimeGridLines (1, 16, 8.0, 4.0).size(), 17u);
    // With 0 beats per cell no bar width can be worked out, so this also ends in one line per cell
    // edge.
    EXPECT_EQ (FenkSequenceEditor::buildTimeGridLines (2, 16, 0.0, 4.0).size(), 17u);
}

TEST_F (SequenceFixture, TargetRowLabelsArePaintedFromTheTop)
{
    // Built by hand because the fixture has no routing that would give the editor a target grid.
    fenkseq::TargetGrid grid;
    grid.kind = fenkseq::GridKind::Choice;
    grid.title = "TEST";
    grid.target = 5;
    for (const auto& [v, label] : { std::pair<float, const char*> { -1.0f, "LOW" }, { 0.98f, "NEAR" }, { 1.0f, "TOP" } })
    {
        fenkseq::ValueRow row;
        row.value = v;
        row.label = label;
        grid.rows.push_back (row);
    }
    editor.targetGrids = { grid };
    editor.selectedTarget = 0;
    editor.valueGrid = FenkSequenceEditor::valueGridTarget;
    ASSERT_TRUE (editor.targetRowsShown());
    // Taking the snapshot runs the paint code, which leaves the position of the last label in
    // lastLabelY.
    editor.createComponentSnapshot (editor.getLocalBounds());
    // Drawn from the top: TOP, NEAR dropped (3 px away), LOW last.
    EXPECT_FLOAT_EQ (editor.lastLabelY, editor.valueToY (-1.0f));
    EXPECT_DOUBLE_EQ (FenkSequenceEditor::nearestRowValue ({ -1.0f, 0.98f, 1.0f }, 0.99f), 0.98f);   // first on ties
}

TEST_F (SequenceFixture, IdleWindowDoesNotRepaintAndChangesDo)
{
    // Settles whatever is still pending before the count is taken, so the twenty ticks start from
    // rest.
    editor.refresh (false);
    const int before = editor.repaintCount;
    for (int i = 0; i < 20; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.repaintCount, before);

    processor->setStepValue (slot, 9, 0.7f);   // e.g. from automation or another view
    editor.timerCallback();
    EXPECT_EQ (editor.repaintCount, before + 1);
    // The tick must also have copied the new value into the editor's model, which is separate from
    // the processor's sequence.
    EXPECT_FLOAT_EQ (editor.model.values[9], 0.7f);
}

TEST_F (SequenceFixture, ProviderSwitchesSlotsAndMinusOneCloses)
{
    provided = 5;
    editor.timerCallback();
    EXPECT_EQ (editor.slot, 5);
    provided = -1;
    editor.timerCallback();
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (SequenceFixture, PaintsAtDefaultAndTinySizes)
{
    setLength (12);
    for (const auto& size : { juce::Point<int> (960, 480), juce::Point<int> (860, 330), juce::Point<int> (40, 20),
                              juce::Point<int> (0, 0) })
    {
        editor.setSize (size.x, size.y);
        // An empty component has no image to take, so at 0 by 0 the test covers just the resize
        // and its layout.
        if (size.x > 0)
            editor.createComponentSnapshot (editor.getLocalBounds());
    }
    editor.setSize (960, 480);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // The dimmed overlay beyond LENGTH: cell 14 is darker than cell 2 at the same height.
    const auto y = (int) editor.valueToY (0.5f);
    const auto inside = image.getPixelAt ((int) editor.cellBounds (2).getCentreX(), y).getBrightness();
    const auto beyond = image.getPixelAt ((int) editor.cellBounds (14).getCentreX(), y).getBrightness();
    EXPECT_LT (beyond, inside + 1.0e-6f);
}
} // namespace

//==============================================================================
// What the toolbar and the ruler paint stays apart.

TEST_F (SequenceFixture, ToolbarCaptionsStandApartFromTheirControls)
{
    // Each caption's ink ends 4 px or more before the control it names.
    const struct
    {
        const char* caption;
        const juce::Component* control;
    } captions[] = { { "LENGTH", &editor.lengthSlider }, { "TIME", &editor.timeGridCombo },
                     { "VALUE GRID", &editor.valueGridCombo } };
    // Lists the text runs painted by the editor and its children, each with the component that
    // painted it and the area its ink covers.
    const auto runs = fenkuiaudit::paintedRuns (editor);
    for (const auto& k : captions)
    {
        const fenkuiaudit::PaintedRun* run = nullptr;
        // The component check leaves out the same text painted by a child control; the captions
        // are painted by the editor itself.
        for (const auto& r : runs)
            if (r.text == k.caption && r.component == &editor)
                run = &r;
        ASSERT_NE (run, nullptr) << k.caption;
        // Measured from the ink, not from the box the text was laid out in, since the box may be
        // wider than what is seen.
        EXPECT_GE ((float) k.control->getX() - run->ink.getRight(), 4.0f)
            << k.caption << " ink " << run->ink.toString() << " / " << k.control->getBounds().toString();
    }
}

TEST_F (SequenceFixture, TheLoopEndFlagLeavesTheNextStepsNumberUncovered)
{
    // After 8 steps the ruler numbers step 9 just right of the end line,
    // where the flag must not lie: none of its coloured pixels in the
    // number's ink.
    setLength (8);
    const fenkuiaudit::PaintedRun* nine = nullptr;
    const auto runs = fenkuiaudit::paintedRuns (editor);
    for (const auto& r : runs)
        if (r.text == "9" && r.component == &editor)
            nine = &r;
    ASSERT_NE (nine, nullptr);
    // At scale 1 an image pixel equals a component coordinate, so the ink area can be used
    // directly to address pixels.
    const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // Rounded outwards, so pixels the number covers only in part are searched too.
    const auto box = nine->ink.getSmallestIntegerContainer();
    // A pixel counts as the flag's when it is clearly coloured and not too dark. Grey has a
    // saturation of 0, so grey text and background are not counted.
    int flagged = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (shot.getPixelAt (x, y).getSaturation() > 0.4f && shot.getPixelAt (x, y).getBrightness() > 0.3f)
                ++flagged;
    EXPECT_EQ (flagged, 0) << "in " << box.toString();
}
