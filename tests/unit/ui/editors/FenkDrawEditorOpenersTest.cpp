/*
 * Each test calls one opener on the editor content, then works on the draw editor inside the
 * window that opened. An edit is made straight on the editor's node arrays or by loading a curve
 * text; timerCallback() then sends it to the processor as a live change. Closing goes through
 * commitAndClose() for CANCEL or applyAndClose() for OK, and the test compares the processor's
 * stored curves, undo history or table requests. Tests reopen the same window and keep using their
 * first editor reference, so state left by one opening reaches the next.
 */
#include "modulation/FenkSegmentShape.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <cmath>

// The main editor content's draw editor windows on a real processor: what
// each opener hands the editor and what the links do to the processor. The
// windows open for real, so these tests need a window manager.
using fenkeditortest::EditorFixture;

namespace
{
// Node pairs x,y come first, then one curvature and one type per segment (three for these four
// nodes), then the loop markers after L. It is compared as text, so the four decimals matter.
const juce::String adsr =
    "N 0.0000,0.0000 0.1000,1.0000 0.5000,0.6000 1.0000,0.0000 | 0.0000 0.0000 0.0000 | 0 0 0 | L 0.1000 0.5000";
// Has no loop part, as in the REMAP texts, and is already in the four-decimal form, so the stored
// text can be compared with it directly.
const juce::String bent = "N 0.0000,0.0000 0.5000,0.8000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";

// Takes the value in the parameter's own units and converts it, because setValueNotifyingHost()
// expects 0..1. For an unknown id the assertion leaves this helper, not the calling test.
void setRaw (FenkAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The three window accessors follow the window pointers without a check, so call them after the
// matching opener, as the tests do.
struct OpenersFixture : EditorFixture
{
    OpenersFixture()
    {
        // The editor has to exist before its content can be given the callback; from here on each
        // show or hide report is appended in order.
        makeEditor();
        content().onDialogShowingChanged = [this] (bool showing) { reports.push_back (showing); };
    }
    FenkAudioProcessor& p() { return *processor; }
    FenkDrawEditor& mseg() { return content().drawEditorWindows->mseg->content; }
    FenkDrawEditor& remap() { return content().drawEditorWindows->remap->content; }
    FenkDrawEditor& wave() { return content().drawEditorWindows->drawWave->content; }
    std::vector<bool> reports;
};
} // namespace

TEST (DrawEditorOpeners, MsegEditsTheSlotWithOneUndoStepOnOk)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    auto& c = f.content();
    ASSERT_TRUE (f.p().modShapes.msegText[0].isEmpty());
    c.openMsegEditor (0);
    auto& ed = f.mseg();
    EXPECT_EQ (ed.title, "MSEG: MOD 1");
    EXPECT_EQ (ed.msegCurveText(), adsr);
    EXPECT_TRUE (c.isAnyDialogShowing());
    EXPECT_EQ (f.reports, (std::vector<bool> { true }));

    // Live sends store and rebuild, without undo.
    f.p().undoManager.clearUndoHistory();
    // Moves the third node of the default curve from 0.6 to 0.25. The samples are rendered before
    // the timer callback, which is called by hand so that the send does not depend on real time.
    ed.nodes[2].y = 0.25f;
    ed.renderCurveSamples();
    ed.timerCallback();
    const juce::String edited = ed.msegCurveText();
    EXPECT_EQ (f.p().modShapes.msegText[0].get(), edited);
    EXPECT_FALSE (f.p().undoManager.canUndo());

    // CANCEL stores the text it opened with: the default for an empty slot.
    ed.commitAndClose();
    EXPECT_EQ (f.p().modShapes.msegText[0].get(), adsr);
    EXPECT_FALSE (c.isAnyDialogShowing());
    EXPECT_EQ (f.reports, (std::vector<bool> { true, false }));

    // OK records exactly one undo step named after the slot.
    f.p().parameters.state.setProperty ("lfo1Name", "Wobble", nullptr);
    c.openMsegEditor (0);
    EXPECT_EQ (ed.title, "MSEG: Wobble");
    ed.nodes[2].y = 0.25f;
    ed.renderCurveSamples();
    ed.timerCallback();
    // Still nothing to undo after the live send, so the step found below must come from
    // applyAndClose().
    EXPECT_FALSE (f.p().undoManager.canUndo());
    ed.applyAndClose();
    EXPECT_EQ (f.p().modShapes.msegText[0].get(), edited);
    EXPECT_TRUE (f.p().undoManager.canUndo());
    EXPECT_EQ (f.p().undoManager.getUndoDescription(), "MSEG Wobble");
    // A single undo has to empty the history again, which shows that OK recorded one step and not
    // several.
    f.p().undoManager.undo();
    EXPECT_FALSE (f.p().undoManager.canUndo());
}

TEST (DrawEditorOpeners, MsegClockFollowsTheSlotParameters)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    struct Case
    {
        float rate;
        double seconds;
    };
    // The rate runs exponentially from 0.05 Hz to 200 Hz, a ratio of 4000. Halfway that gives 0.05
    // x sqrt(4000), about 3.16 Hz, or a cycle of about 0.316 s.
    for (const auto c : { Case { 0.0f, 20.0 }, Case { 1.0f, 1.0 / 200.0 }, Case { 0.5f, 1.0 / (0.05 * std::sqrt (4000.0)) } })
    {
        // Slot indices count from 0 and parameter ids from 1, so slot 2 reads the lfo3 parameters.
        // The value is set before opening because the check reads the clock the opener handed
        // over.
        setRaw (f.p(), "lfo3_rate", c.rate);
        f.content().openMsegEditor (2);
        // The tolerance is a thousandth of the expected time, as the cases reach from 5 ms to 20
        // s.
        EXPECT_NEAR (f.mseg().msegClock.cycleSeconds, c.seconds, c.seconds * 1.0e-3) << c.rate;
        f.mseg().commitAndClose();
    }
    setRaw (f.p(), "lfo3_syncon", 1.0f);
    setRaw (f.p(), "lfo3_syncnum", 3.0f);
    setRaw (f.p(), "lfo3_syncden", 16.0f);
    f.content().openMsegEditor (2);
    EXPECT_TRUE (f.mseg().msegClock.syncOn);
    EXPECT_EQ (f.mseg().msegClock.syncNum, 3);
    EXPECT_EQ (f.mseg().msegClock.syncDen, 16);
    f.mseg().commitAndClose();

    // Slots past the ends are clamped.
    f.content().openMsegEditor (40);
    EXPECT_EQ (f.mseg().title, "MSEG: MOD 12");
}

TEST (DrawEditorOpeners, RemapCancelRestoresTheRoutingAndWakesOnlyForTableTargets)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    for (const int target : { 40, 10 })
    {
        SCOPED_TRACE (target);
        f.content().openRemapEditor (0, target, -1);
        auto& ed = f.remap();
        EXPECT_TRUE (ed.title.startsWith ("REMAP: MOD 1 -> ")) << ed.title;
        EXPECT_EQ (ed.curveText(), "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1");
        ASSERT_TRUE (ed.loadCurveText (bent));
        ed.renderCurveSamples();
        ed.timerCallback();
        EXPECT_EQ (f.p().routeRemaps.valueCurveText (0, target), bent);

        // Counted after the live send, so that a request made by the edit itself is not mistaken
        // for one made by CANCEL.
        const int before = f.p().tableGenerator.requestCount();
        ed.commitAndClose();
        // For target 40 the count must rise; for target 10 it must stay as it was.
        EXPECT_EQ (f.p().tableGenerator.requestCount() > before, target == 40);
        // The routing had no curve before, and CANCEL brings back that empty text, not the
        // identity curve the editor displayed.
        EXPECT_TRUE (f.p().routeRemaps.valueCurveText (0, target).isEmpty());
    }
}

TEST (DrawEditorOpeners, RemapOkRecordsOneUndoStepNamedByTheTarget)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    f.content().openRemapEditor (1, 40, -1);
    auto& ed = f.remap();
    // The target's name is taken from the title, so the undo description can be checked without
    // spelling the name out here.
    const juce::String label = ed.title.fromFirstOccurrenceOf (" -> ", false, false);
    EXPECT_TRUE (label.isNotEmpty());
    EXPECT_EQ (ed.routeSlot, 1);
    ASSERT_TRUE (ed.loadCurveText (bent));
    ed.toggleBoth();
    // Cleared after the edits and right before OK, so the description read next belongs to the
    // step OK records.
    f.p().undoManager.clearUndoHistory();
    ed.applyAndClose();
    EXPECT_EQ (f.p().undoManager.getUndoDescription(), "Remap " + label);
    EXPECT_EQ (f.p().routeRemaps.valueCurveText (1, 40), bent);
    EXPECT_TRUE (f.p().getRouteTimeRemap (1, 40).both);

    // Reopened, the editor shows what was stored, in the TIME view.
    f.content().openRemapEditor (1, 40, -1);
    // In the TIME view the value curve is not the one being edited; it waits in keptValueText, and
    // the cancel below must not lose it.
    EXPECT_TRUE (ed.timeView);
    EXPECT_EQ (ed.keptValueText, bent);
    ed.commitAndClose();
    EXPECT_EQ (f.p().routeRemaps.valueCurveText (1, 40), bent);
}

TEST (DrawEditorOpeners, RemapXyEdgeAndOutOfRangeRoutings)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    // The slot is bipolar, yet opened with edge 2 the source counts as unipolar. Opened with -1
    // further down, the slot's own setting applies.
    f.p().modEngine.slots[3].bipolar = true;
    f.content().openRemapEditor (3, 40, 2);
    auto& ed = f.remap();
    EXPECT_TRUE (ed.title.contains ("REMAP: MOD 4 SOURCE C -> ")) << ed.title;
    EXPECT_FALSE (ed.bipolarSource);
    f.p().setXyPadPosition (3, 0.5f, 0.9f);
    EXPECT_NEAR (ed.getSourceValue(), 0.8f, 1.0e-5f); // edge C: 2 x (y - 0.5)
    ed.commitAndClose();

    f.content().openRemapEditor (3, 40, -1);
    EXPECT_TRUE (ed.bipolarSource);
    ed.commitAndClose();

    // No such routing: the default settings, no curve, no playhead, no writes.
    f.content().openRemapEditor (12, 600, -1);
    EXPECT_EQ (ed.getTimePlayhead(), -1.0f);
    EXPECT_EQ (ed.timeCfg, fenkremaptime::Cfg());
    ASSERT_TRUE (ed.loadCurveText (bent));
    ed.timerCallback();
    ed.applyAndClose();
    // Row 11 is the last slot. An opener that clamped 12 to it, as the MSEG opener clamps its
    // slot, would leave the curve there.
    for (int t = 0; t < 569; ++t)
        ASSERT_TRUE (f.p().routeRemaps.valueCurveText (11, t).isEmpty());
}

TEST (DrawEditorOpeners, DrawWaveEditsTheSlotOfEngineAndShape)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    struct Case
    {
        int engine, shape, slot;
    };
    // The slot is 2 x engine + shape with both held to 0..1: engine 1, shape 0 gives 2, while 3
    // and 2 become 1 and 1 and give 3.
    for (const auto c : { Case { 1, 1, 3 }, Case { 0, 1, 1 }, Case { 1, 0, 2 }, Case { 0, 0, 0 }, Case { 3, 2, 3 },
                          Case { -1, 0, 0 } })
    {
        f.content().openDrawEditor (c.engine, c.shape);
        // Compares addresses, not contents: the editor must work on the processor's own array for
        // that slot.
        EXPECT_EQ (f.wave().getCurrentCycle(), f.p().waveData.drawnCycles[(size_t) c.slot].data())
            << c.engine << " " << c.shape;
        f.wave().commitAndClose();
    }

    // OK stores the node text and the normalised cycle in the slot.
    f.content().openDrawEditor (1, 1);
    auto& ed = f.wave();
    EXPECT_EQ (ed.accentColour, fenkpalette::accentB);
    ed.nodes = { { 0, 0.1f }, { 0.3f, 0.8f }, { 1, 0.1f } };
    ed.curvatures = { 0.0f, 0.0f };
    ed.segmentTypes = { 1, 1 };
    ed.renderCurveSamples();
    const juce::String text = ed.curveText();
    ed.applyAndClose();
    EXPECT_EQ (f.p().waveData.drawnCycleModels[3].get(), text);
    const auto& cycle = f.p().waveData.drawnCycles[3];
    float peak = 0.0f;
    for (float s : cycle)
        peak = std::max (peak, std::abs (s));
    // The nodes reach 0.8 but the stored cycle peaks at 0.9, so this sees the level change made on
    // OK.
    EXPECT_NEAR (peak, 0.9f, 1.0e-5f);

    // Reopened, the stored node text comes back with the NODES tool.
    f.content().openDrawEditor (1, 1);
    EXPECT_EQ (ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_EQ (ed.curveText(), text);

    // The editor's close-all reverts a live edit through the opening cycle.
    const auto stored = cycle;
    // The variable stored is a copy, while cycle refers to the processor's array, so the checks
    // below see both the cleared curve and its return.
    ed.clearCurve();
    ed.timerCallback();
    EXPECT_EQ (cycle[0], 0.0f);
    f.content().hideOwnedWindows();
    EXPECT_FALSE (f.content().isAnyDialogShowing());
    EXPECT_EQ (cycle, stored);
}

TEST (DrawEditorOpeners, SharedLinksReachThePresetFolderAndSettings)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OpenersFixture f;
    f.content().openMsegEditor (0);
    auto& ed = f.mseg();
    const auto folder = ed.getPresetFolder();
    EXPECT_EQ (folder, f.content().presetsDir().getChildFile ("MSEG"));
    EXPECT_TRUE (folder.isDirectory());
    ed.writeIntSetting ("simplifyStrength", 2);
    // The fallback passed is 1, so a setting that was not written would read 1 and fail here.
    EXPECT_EQ (f.p().userSettings.getInt ("simplifyStrength", 1), 2);
    EXPECT_EQ (ed.readIntSetting ("simplifyStrength", 1), 2);
    ed.commitAndClose();
}
