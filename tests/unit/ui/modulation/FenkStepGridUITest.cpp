/*
 * Sends synthetic mouse and wheel events to a step grid tied to slot 2 of a real processor, then
 * checks the stored sequence, the shown page or the pixels of a snapshot. Edits travel from the
 * grid into the processor, and seq() reads them back from there. Playback is imitated by writing
 * the voice flag and phase directly, except in one test where a second thread steps the engine
 * while the grid paints.
 */
#include "FenkModDisplayTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkStepGridUI.h"

#include <atomic>
#include <thread>

namespace
{
using namespace fenkmodtest;

// A JUCE component passes a wheel event it doesn't handle to its parent, so this count rises only
// when the grid lets the event through.
struct WheelCatcher : juce::Component
{
    int wheels = 0;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

struct StepGridTest : ::testing::Test
{
    static constexpr int slot = 2;
    FenkAudioProcessor processor;
    // Declared after the processor so that it is destroyed first, as it was given a pointer to it.
    FenkStepGridUI grid;

    void SetUp() override
    {
        grid.setSource (&processor, slot);
        grid.setSize (160, 60);   // 8 steps: columns of 18 px, pitch 20
        processor.setStepCount (slot, 8);
        processor.undoManager.clearUndoHistory();
    }
    ModStepSequence seq() const { return processor.getModStepSequence (slot); }
    // Plays as if notes sounded with the slot's cycle at `phase`.
    void sound (bool on, double phase = 0.0)
    {
        // The phase is a fraction of the whole sequence, not of a page: 0.9 of 40 steps is step
        // 36, and 0.5 of 8 steps is step 4.
        processor.editorFeeds.anyVoiceActive.store (on);
        processor.modEngine.runtime[(size_t) slot].phase = phase;
    }
};

TEST_F (StepGridTest, EightStepsAreOnePageWithoutLabelAndTheWheelGoesToTheParent)
{
    WheelCatcher parent;
    parent.setSize (300, 100);
    parent.addAndMakeVisible (grid);
    EXPECT_EQ (grid.pageCount(), 1);
    EXPECT_EQ (grid.pageLabel(), "");
    grid.mouseWheelMove (event (grid, { 50, 30 }), fenkeditortest::wheel (-1.0f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (grid.selectedPage, 0);
    // Steps change at the 20 px pitch: 19 is still step 0, 21 is step 1, and 159 / 20 = 7.95 gives
    // step 7. Positions left of the grid clamp to step 0.
    EXPECT_EQ (grid.stepIndexAt (0.0f), 0);
    EXPECT_EQ (grid.stepIndexAt (19.0f), 0);
    EXPECT_EQ (grid.stepIndexAt (21.0f), 1);
    EXPECT_EQ (grid.stepIndexAt (159.0f), 7);
    EXPECT_EQ (grid.stepIndexAt (-5.0f), 0);
}

TEST_F (StepGridTest, FortyStepsPageWithTheWheelAndFollowThePlayheadWhileNotesSound)
{
    WheelCatcher parent;
    parent.addAndMakeVisible (grid);
    processor.setStepCount (slot, 40);
    EXPECT_EQ (grid.pageCount(), 3);
    EXPECT_EQ (grid.pageLabel(), "1/3");
    // Four notches are more than the three pages need. The page stops at the last one, and the
    // surplus notches are still kept from the parent.
    for (int i = 0; i < 4; ++i)
        grid.mouseWheelMove (event (grid, { 50, 30 }), fenkeditortest::wheel (-1.0f));
    EXPECT_EQ (parent.wheels, 0);
    EXPECT_EQ (grid.selectedPage, 2);
    EXPECT_EQ (grid.pageLabel(), "3/3");
    // The third page holds 8 steps in columns as wide as an 8-step grid's.
    EXPECT_EQ (grid.stepIndexAt (21.0f), 33);
    EXPECT_EQ (grid.stepIndexAt (159.0f), 39);
    auto shot = snapshot (grid);
    saveShot (shot, "step_grid_40_page3");
    EXPECT_GT (countNear (shot, fenkTowardsWhite (juce::Colour (0xFFEE82EE), 0.71428573f), 50, { 130, 1, 28, 11 }), 0);

    grid.mouseWheelMove (event (grid, { 50, 30 }), fenkeditortest::wheel (1.0f));
    EXPECT_EQ (grid.shownPage(), 1);
    // Step 36 lies on page 36 / 16 = 2. The playhead overrides the page only while notes sound;
    // the page chosen with the wheel is kept and returns afterwards.
    sound (true, 0.9);   // step 36 plays
    EXPECT_EQ (grid.shownPage(), 2);
    sound (false);
    EXPECT_EQ (grid.shownPage(), 1);
}

TEST_F (StepGridTest, LeftDrawsValuesRightProbabilitiesAndCtrlClickZeroesKeepingTheProbability)
{
    // Top of the second column: value 1.
    grid.mouseDown (event (grid, { 25, 2 }));
    EXPECT_FLOAT_EQ (seq().values[1], 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Edit MOD 3 Step");
    // A drag across two more columns to below the centre.
    grid.mouseDrag (event (grid, { 45, 44 }, leftButton, 1, { 25, 2 }));
    grid.mouseDrag (event (grid, { 65, 58 }, leftButton, 1, { 25, 2 }));
    // Values run from the centre at y 30 over 28 px each way, value = (30 - y) / 28. So y 2 gives
    // 1, y 44 gives -0.5 and y 58 gives -1.
    EXPECT_NEAR (seq().values[2], -14.0f / 28.0f, 1e-5);
    EXPECT_FLOAT_EQ (seq().values[3], -1.0f);
    // Undo restores the state; the engine follows it as after any undo.
    processor.undoManager.undo();
    processor.syncEngineFromState();
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FLOAT_EQ (seq().values[1], 0.0f);
    EXPECT_FLOAT_EQ (seq().values[3], 0.0f) << "press and drag are one undo step";

    grid.mouseDown (event (grid, { 5, 59 }, rightButton));
    // Probability uses the full height from the bottom, (60 - y) / 60, so y 59 gives 1/60.
    // Positions above or below the grid clamp to 1 and 0.
    EXPECT_NEAR (seq().probabilities[0], 1.0f / 60.0f, 1e-5);
    grid.mouseDrag (event (grid, { 5, -10 }, rightButton, 1, { 5, 59 }));
    EXPECT_FLOAT_EQ (seq().probabilities[0], 1.0f);
    grid.mouseDrag (event (grid, { 5, 80 }, rightButton, 1, { 5, 59 }));
    EXPECT_FLOAT_EQ (seq().probabilities[0], 0.0f);

    processor.setStepValue (slot, 4, 0.7f);
    processor.setStepProbability (slot, 4, 0.3f);
    grid.mouseDown (event (grid, { 85, 10 }, ctrlLeft));
    // An ordinary drag to this point would set step 5 to (30 - 10) / 28, about 0.71.
    grid.mouseDrag (event (grid, { 105, 10 }, ctrlLeft, 1, { 85, 10 }));
    EXPECT_FLOAT_EQ (seq().values[4], 0.0f);
    EXPECT_FLOAT_EQ (seq().values[5], 0.0f) << "a ctrl drag draws nothing";
    EXPECT_FLOAT_EQ (seq().probabilities[4], 0.3f);
}

TEST_F (StepGridTest, AStepOfProbabilityZeroStillShowsAtTheOpacityFloor)
{
    for (int i = 0; i < 8; ++i)
        processor.setStepValue (slot, i, 1.0f);
    processor.setStepProbability (slot, 0, 0.0f);
    processor.setStepProbability (slot, 1, 1.0f);
    auto shot = snapshot (grid);
    saveShot (shot, "step_grid_8");
    // Both points lie inside full bars, which span y 2 to 30. Red comes to about 42 for the faint
    // bar and 132 for the full one.
    const auto faint = shot.getPixelAt (10, 15), full = shot.getPixelAt (30, 15);
    // 0x1A ground under the bar colour at 0.15 x 0.5 and at 0.5.
    EXPECT_NEAR (faint.getRed(), 0x1A + (0xEE - 0x1A) * 0.075f, 3.0f);
    EXPECT_NEAR (full.getRed(), 0x1A + (0xEE - 0x1A) * 0.5f, 3.0f);
}

TEST_F (StepGridTest, DoubleClickRestoresTheStepAndOpensTheSequenceWindow)
{
    processor.setStepValue (slot, 3, 0.25f);
    processor.undoManager.clearUndoHistory();
    int opened = 0;
    grid.onDoubleClick = [&] { ++opened; };
    grid.mouseDown (event (grid, { 65, 2 }));
    EXPECT_FLOAT_EQ (seq().values[3], 1.0f);
    grid.mouseUp (event (grid, { 65, 2 }));
    grid.mouseDown (event (grid, { 65, 2 }, leftButton, 2));
    // The first press has already drawn 1 into the step, so the double click has to bring back the
    // 0.25 from before both presses.
    grid.mouseDoubleClick (event (grid, { 65, 2 }, leftButton, 2));
    EXPECT_FLOAT_EQ (seq().values[3], 0.25f);
    EXPECT_EQ (opened, 1);
}

TEST_F (StepGridTest, RandomDirectionShowsGeneratedValuesAndIgnoresEdits)
{
    processor.setStepDirection (slot, ModStepSequence::randomValues);
    processor.modEngine.runtime[(size_t) slot].stepGenerated.fill (0.0f);
    processor.modEngine.runtime[(size_t) slot].stepGenerated[0] = 1.0f;
    const auto before = seq();
    grid.mouseDown (event (grid, { 5, 2 }));
    grid.mouseDrag (event (grid, { 45, 2 }, leftButton, 1, { 5, 2 }));
    grid.mouseDown (event (grid, { 5, 2 }, rightButton));
    grid.mouseDown (event (grid, { 5, 2 }, ctrlLeft));
    EXPECT_TRUE (seq() == before);

    auto shot = snapshot (grid);
    // At y 8 only a bar close to full height is hit: step 0 has the generated value 1, step 1 has
    // 0 and leaves the dark ground.
    EXPECT_GT (shot.getPixelAt (10, 8).getRed(), 0x40) << "the generated value 1 draws a full bar";
    EXPECT_LT (shot.getPixelAt (30, 8).getRed(), 0x30) << "the drawn values are not shown";
}

// The RANDOM view reads the values the audio thread generates while it plays:
// painting while a thread steps the sequence must be race-free (the sanitizer
// build of this test reports any plain read of them).
TEST_F (StepGridTest, RandomDirectionPaintsWhileTheAudioThreadGenerates)
{
    processor.setStepDirection (slot, ModStepSequence::randomValues);
    std::atomic<bool> stop { false };
    std::atomic<int> steps { 0 };
    std::thread audio ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            // The phase is the middle of a step, for example 3.5 / 8 for i = 3, so rounding can't
            // move it into a neighbour.
            processor.modEngine.stepSequenceValue (slot, ((i % 8) + 0.5) / 8.0, 0.0f, 48000.0);
            steps.fetch_add (1);
        }
    });
    // Paints at least 20 times and until the thread has made 1000 steps, so the two really
    // overlap. The limit on i ends the loop if the thread makes no progress, and the final check
    // then fails.
    for (int i = 0; i < 20 || steps.load() < 1000; ++i)
    {
        const auto shot = snapshot (grid);
        ASSERT_EQ (shot.getWidth(), grid.getWidth());
        if (i > 100000)
            break;
    }
    stop.store (true);
    audio.join();
    EXPECT_GE (steps.load(), 1000);
}

TEST_F (StepGridTest, ChangedIsFalseAfterAPollAndTrueAfterAnEdit)
{
    EXPECT_TRUE (grid.stepGridChanged());
    grid.pollProcessor();
    EXPECT_FALSE (grid.stepGridChanged());
    processor.setStepProbability (slot, 6, 0.5f);
    EXPECT_TRUE (grid.stepGridChanged());
    grid.pollProcessor();
    sound (true, 0.5);
    EXPECT_TRUE (grid.stepGridChanged()) << "the play step moved";
    grid.pollProcessor();
    EXPECT_FALSE (grid.stepGridChanged());
    sound (false);
}

TEST_F (StepGridTest, WithoutAProcessorNothingIsDrawnAndTheMouseIsIgnored)
{
    FenkStepGridUI empty;
    empty.setSize (160, 60);
    EXPECT_EQ (countOpaque (snapshot (empty)), 0);
    empty.mouseDown (event (empty, { 5, 2 }));
    empty.mouseDoubleClick (event (empty, { 5, 2 }, leftButton, 2));
    empty.pollProcessor();
    EXPECT_FALSE (empty.stepGridChanged());
    EXPECT_FALSE (processor.undoManager.canUndo());
}
} // namespace
