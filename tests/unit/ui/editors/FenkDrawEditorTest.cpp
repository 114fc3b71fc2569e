/*
 * Opens a draw editor in each of its four modes (MSEG, RESPONSE, REMAP, DRAW WAVE), changes it
 * through fields, methods or key presses, and compares what arrives at its links. An Owner fills
 * those links with recorders, so a test reads as open, edit, then one of three exits:
 * timerCallback for a live send, applyAndClose for OK, commitAndClose for CANCEL. Edits reach the
 * live recorders on a tick, not at the moment they are made, so a test has to tick before it
 * looks. Curves are mostly compared as text, which holds four decimals and hides smaller float
 * errors.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

// The draw editor on its own (no window, no processor): a small owner records
// what the links receive. The timer is driven by hand, one call per tick.
namespace
{
// The sections of a curve text are split by bars: x,y nodes, then one curvature per segment, then
// one type per segment. Two nodes make one segment, hence the single 0.0000 and the single 1, the
// number written for fenksegment::line.
const juce::String flatTime = "N 0.0000,1.0000 1.0000,1.0000 | 0.0000 | 1";
// Four nodes give three curvatures and three types. The extra L section holds the loop start and
// end, here on the x of the second and third nodes.
const juce::String adsr =
    "N 0.0000,0.0000 0.1000,1.0000 0.5000,0.6000 1.0000,0.0000 | 0.0000 0.0000 0.0000 | 0 0 0 | L 0.1000 0.5000";

// The links capture this, so an Owner has to stay at the address where it was built; the tests
// create it as a plain local and do not move it.
struct Owner
{
    FenkDrawEditor ed;
    std::vector<juce::String> liveTexts, commitTexts, nodeTexts;
    std::vector<bool> identities;
    std::vector<fenkremaptime::Edit> liveRemaps, commitRemaps;
    std::vector<std::vector<float>> liveCycles, appliedCycles;
    // Text and cycle sends share this one list because separate vectors could not show which of
    // the two came first.
    std::vector<juce::String> events;
    int reverts = 0, closes = 0;
    // The cycle links pass a bare pointer with no length, so 2048 is a size both sides must agree
    // on. Keep this vector at 2048 whenever a test refills it.
    std::vector<float> cycle = std::vector<float> (2048, 0.0f);
    juce::String storedNodeText;
    bool poolFull = false;

    Owner()
    {
        ed.setSize (760, 476);
        ed.onLiveText = [this] (const juce::String& t) { liveTexts.push_back (t); };
        // The identity flag is kept in step with commitTexts, so the same index in both vectors
        // describes the same commit.
        ed.onCommitText = [this] (const juce::String& t, bool identity) {
            commitTexts.push_back (t);
            identities.push_back (identity);
        };
        ed.onRevert = [this] { ++reverts; };
        ed.onRequestClose = [this] { ++closes; };
        ed.onLiveRemap = [this] (const fenkremaptime::Edit& e) { liveRemaps.push_back (e); };
        ed.onCommitRemap = [this] (const fenkremaptime::Edit& e) { commitRemaps.push_back (e); };
        ed.isTimePoolFull = [this] { return poolFull; };
        // The editor gets a pointer into the vector, not a copy. Tests fill the cycle before
        // openDrawWave so that the opening state is built from it.
        ed.getCurrentCycle = [this] { return cycle.data(); };
        ed.getCycleNodeText = [this] { return storedNodeText; };
        ed.onCycleNodeText = [this] (const juce::String& t) {
            nodeTexts.push_back (t);
            events.push_back ("text");
        };
        // The samples are copied out at once, so a recorded cycle can still be compared after the
        // editor has changed or closed.
        ed.onLiveCycle = [this] (const float* c) { liveCycles.emplace_back (c, c + 2048); };
        ed.onApplyCycle = [this] (const float* c) {
            appliedCycles.emplace_back (c, c + 2048);
            events.push_back ("cycle");
        };
    }

    // Writes the curve straight into the editor's fields, without going through mouse or key
    // handling. Segments lie between nodes, so curvatures and types must each be one shorter than
    // nodes. The final render brings the samples in line with the new nodes; without it they would
    // still show the old curve.
    void setCurve (std::vector<FenkDrawEditor::Node> nodes, std::vector<float> curvatures, std::vector<int> types)
    {
        ed.nodes = std::move (nodes);
        ed.curvatures = std::move (curvatures);
        ed.segmentTypes = std::move (types);
        ed.renderCurveSamples();
    }
};

// Gives a routing that already has TIME on, which makes openRemap start in the TIME view. All
// other settings keep their defaults.
fenkremaptime::Cfg timeOnCfg (const juce::String& timeText)
{
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.curveText = timeText;
    return cfg;
}

// The middle node sits 0.3 above the diagonal, far outside the tolerance that turns a value curve
// into an empty text, so this text comes back unchanged wherever it is sent.
const juce::String bentValue = "N 0.0000,0.0000 0.5000,0.8000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";
} // namespace

//==============================================================================
// Curve text

TEST (DrawEditor, CurveTextWritesNodesAndReadsEveryForm)
{
    Owner o;
    o.ed.openRemap ({}, false, "REMAP: MOD 1 -> CUTOFF", juce::Colours::red, {});
    o.setCurve ({ { 0, 1 }, { 1, 1 } }, { 0.0f }, { fenksegment::line });
    EXPECT_EQ (o.ed.curveText(), flatTime);

    // An unreadable text leaves the curve as it was.
    for (const char* bad : { "", "N 0.5,0.5", "Z 0,0 1,1", "   " })
    {
        EXPECT_FALSE (o.ed.loadCurveText (bad)) << bad;
        EXPECT_EQ (o.ed.curveText(), flatTime) << bad;
    }
    // The outer nodes are pinned to the ends of the range: x 0.2 becomes 0 and 0.7 becomes 1,
    // while the text may leave out curvatures and types, which are then filled in as 0.
    ASSERT_TRUE (o.ed.loadCurveText ("N 0.2,0.5 0.7,0.9"));
    ASSERT_EQ (o.ed.nodes.size(), 2u);
    EXPECT_EQ (o.ed.nodes[0].x, 0.0f);
    EXPECT_EQ (o.ed.nodes[1].x, 1.0f);
    EXPECT_EQ (o.ed.curvatures, (std::vector<float> { 0.0f }));
    EXPECT_EQ (o.ed.segmentTypes, (std::vector<int> { 0 }));

    // DRAW WAVE: "P" switches to the pen and keeps the samples; "H" sets harmonics.
    Owner w;
    w.ed.openDrawWave (juce::Colours::green);
    ASSERT_TRUE (w.ed.loadCurveText ("P"));
    EXPECT_EQ (w.ed.tool, FenkDrawEditor::toolPen);
    EXPECT_EQ (w.ed.curveText(), "P");
    ASSERT_TRUE (w.ed.loadCurveText ("H 0.5"));
    EXPECT_EQ (w.ed.tool, FenkDrawEditor::toolHarmonics);
    EXPECT_EQ (w.ed.harmonics[0], 0.5f);
    // Harmonic levels are held to 0..1, so there are no negative values to cancel out and a zero
    // sum means that each remaining harmonic is zero.
    EXPECT_EQ (std::accumulate (w.ed.harmonics.begin() + 1, w.ed.harmonics.end(), 0.0f), 0.0f);
    // One value for each way out of range: 2 is cut to 1, nan becomes 0 and -1 is raised to 0. A
    // nan let through would spread into every synthesised sample.
    ASSERT_TRUE (w.ed.loadCurveText ("H 2 nan -1"));
    EXPECT_EQ (w.ed.harmonics[0], 1.0f);
    EXPECT_EQ (w.ed.harmonics[1], 0.0f);
    EXPECT_EQ (w.ed.harmonics[2], 0.0f);
    EXPECT_TRUE (w.ed.curveText().startsWith ("H 1.0000 0.0000"));
    // The synthesised wave peaks at 0.9.
    float peak = 0.0f;
    for (float s : w.ed.samples)
        peak = std::max (peak, std::abs (s));
    EXPECT_NEAR (peak, 0.9f, 1.0e-3f);
}

//==============================================================================
// Live sends

TEST (DrawEditor, MsegSendsAtMostOneLiveTextPerTick)
{
    Owner o;
    o.ed.openMseg ({}, false, "MSEG: MOD 1", juce::Colours::red, {});
    // An empty text opens the ADSR default with its loop, and the first tick sends it.
    EXPECT_EQ (o.ed.msegCurveText(), adsr);
    EXPECT_FLOAT_EQ (o.ed.msegLoopStart, 0.1f);
    EXPECT_FLOAT_EQ (o.ed.msegLoopEnd, 0.5f);
    o.ed.timerCallback();
    ASSERT_EQ (o.liveTexts.size(), 1u);
    EXPECT_EQ (o.liveTexts[0], adsr);

    o.ed.nodes[1].selected = true;
    // Ten steps of -0.01 take the peak node from 1.0 to 0.9. The send count stays at one until the
    // next tick, which then carries just the final position.
    for (int i = 0; i < 10; ++i)
        o.ed.nudgeSelectedNodes (0.0f, -0.01f);
    EXPECT_EQ (o.liveTexts.size(), 1u);
    o.ed.timerCallback();
    ASSERT_EQ (o.liveTexts.size(), 2u);
    EXPECT_TRUE (o.liveTexts[1].contains ("0.1000,0.9000")) << o.liveTexts[1];
    // With no edit since the last send, this tick has to stay silent.
    o.ed.timerCallback();
    EXPECT_EQ (o.liveTexts.size(), 2u);

    // A text that does not parse falls back to the default too.
    o.ed.openMseg ("garbage", true, "MSEG: MOD 2", juce::Colours::red, {});
    EXPECT_EQ (o.ed.msegCurveText(), adsr);
    EXPECT_TRUE (o.ed.msegBipolar);
}

// Unlike the other tests this one lets the real timer run, so it depends on wall time and on a
// working message loop.
TEST (DrawEditor, TheRunningTimerCoalescesEditsIntoOneSendPerTick)
{
    Owner o;
    o.ed.openMseg ({}, false, "MSEG: MOD 1", juce::Colours::red, {});
    ASSERT_TRUE (o.ed.isTimerRunning());
    o.ed.nodes[2].selected = true;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int edits = 0;
    // A third of a second of edits, longer (up to 20 s) until a busy machine
    // has made enough of them and ticked twice.
    for (;;)
    {
        const double ran = juce::Time::getMillisecondCounterHiRes() - start;
        // Leaves once 330 ms have passed with more than 40 edits and two sends, or after 20 s in
        // any case. The expectations after the loop then report which condition was missed instead
        // of the test hanging.
        if (ran >= 20000.0 || (ran >= 330.0 && edits > 40 && o.liveTexts.size() >= 2u))
            break;
        // Alternating the sign keeps the node near 0.6 however long the loop runs, so it does not
        // drift into a limit where edits would stop changing the text. A step of 0.001 still shows
        // in four decimals.
        o.ed.nudgeSelectedNodes (0.0f, (edits % 2) == 0 ? 0.001f : -0.001f);
        ++edits;
        // Timer callbacks are delivered by the message loop, so without this short run no tick
        // would arrive between the edits.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    // Measured again after the loop, because the last dispatch may have delivered one more tick
    // than the time read inside the loop accounts for.
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GT (edits, 40);
    EXPECT_GE (o.liveTexts.size(), 2u);
    // Allows one send per 33 ms plus one for a tick at the edge: 330 ms gives at most 11 sends,
    // well below the 40 or more edits made in that time.
    EXPECT_LE ((double) o.liveTexts.size(), elapsed / 33.0 + 1.0);
}

TEST (DrawEditor, MsegOkCommitsOnceAndCancelReverts)
{
    Owner o;
    o.ed.openMseg (adsr, false, "MSEG: MOD 1", juce::Colours::red, {});
    o.ed.applyAndClose();
    ASSERT_EQ (o.commitTexts.size(), 1u);
    EXPECT_EQ (o.commitTexts[0], adsr);
    EXPECT_FALSE (o.identities[0]);
    EXPECT_EQ (o.reverts, 0);
    EXPECT_EQ (o.closes, 1);
    EXPECT_FALSE (o.ed.isVisible());
    EXPECT_FALSE (o.ed.isTimerRunning());

    // A later CANCEL (the owner's close-all) must not undo what OK stored.
    o.ed.commitAndClose();
    EXPECT_EQ (o.reverts, 0);

    o.ed.openMseg (adsr, false, "MSEG: MOD 1", juce::Colours::red, {});
    EXPECT_TRUE (o.ed.isVisible());
    // Despite its name, commitAndClose is the CANCEL path: it asks the owner to revert and leaves
    // the commit count at 1. Opening the editor again is what makes a revert possible after the
    // earlier OK.
    o.ed.commitAndClose();
    EXPECT_EQ (o.reverts, 1);
    EXPECT_EQ (o.commitTexts.size(), 1u);
}

// Uses a bare editor instead of an Owner, so every link starts empty and each call has to cope
// without one.
TEST (DrawEditor, UnsetLinksDisableOnlyTheirFeature)
{
    FenkDrawEditor ed;
    ed.setSize (700, 460);
    ed.openMseg (adsr, false, "MSEG", juce::Colours::red, {});
    ed.timerCallback();
    // Without a live link the edit stays pending.
    EXPECT_TRUE (ed.dirty);
    ed.applyAndClose();
    EXPECT_FALSE (ed.isVisible());

    // Settings fall back to the editor's own map.
    EXPECT_EQ (ed.readIntSetting ("simplifyAuto", 0), 0);
    ed.writeIntSetting ("simplifyAuto", 1);
    EXPECT_EQ (ed.readIntSetting ("simplifyAuto", 0), 1);
    int written = -1;
    // Once the setting links are present they take over from the map. The 0 goes to the setter,
    // and the read gives 2 + 40 = 42 from the getter, not the 1 stored in the map before.
    ed.setIntSetting = [&] (const juce::String&, int v) { written = v; };
    ed.getIntSetting = [] (const juce::String&, int fallback) { return fallback + 40; };
    ed.writeIntSetting ("simplifyAuto", 0);
    EXPECT_EQ (written, 0);
    EXPECT_EQ (ed.readIntSetting ("simplifyAuto", 2), 42);
}

//==============================================================================
// RESPONSE

TEST (DrawEditor, ResponseOkCommitsEmptyTextForTheDiagonal)
{
    struct Case
    {
        float offset;
        bool identity;
    };
    // The line runs from (0, offset) to (1, 1), so its largest distance from the diagonal is the
    // offset itself, at x = 0. 0.002 still counts as the identity and 0.003 does not, which places
    // the tolerance between the two.
    for (const auto c : { Case { 0.0f, true }, Case { 0.002f, true }, Case { 0.003f, false } })
    {
        SCOPED_TRACE (c.offset);
        Owner o;
        o.ed.openResponse ({}, "RESPONSE CURVE: CUTOFF", juce::Colours::red, false, true);
        EXPECT_TRUE (o.ed.responseMode);
        EXPECT_EQ (o.ed.getMode(), FenkDrawEditor::Mode::response);
        o.setCurve ({ { 0, c.offset }, { 1, 1 } }, { 0.0f }, { fenksegment::line });
        o.ed.applyAndClose();
        ASSERT_EQ (o.commitTexts.size(), 1u);
        EXPECT_EQ (o.identities[0], c.identity);
        // The identity goes out as an empty text together with the flag, so an owner can drop the
        // curve instead of storing a diagonal.
        EXPECT_EQ (o.commitTexts[0].isEmpty(), c.identity);
        if (! c.identity)
        {
            EXPECT_EQ (o.commitTexts[0], "N 0.0000,0.0030 1.0000,1.0000 | 0.0000 | 1");
        }
    }
}

TEST (DrawEditor, ResponseLiveSendsTextAndModThroughFollowsAvailability)
{
    Owner o;
    // Deliberately above the range: the marker position is held to 0..1, so 1.7 shows at the right
    // edge as 1.0.
    float knob = 1.7f;
    o.ed.getSourceValue = [&] { return knob; };
    // The last two arguments are the stored MOD THROUGH state and whether it is available. Stored
    // on but unavailable has to show as off and disabled; the second open below has both true.
    o.ed.openResponse (bentValue, "RESPONSE CURVE: GAIN", juce::Colours::red, true, false);
    EXPECT_FALSE (o.ed.modThroughButton.getToggleState());
    EXPECT_FALSE (o.ed.modThroughButton.isEnabled());
    o.ed.timerCallback();
    EXPECT_EQ (o.ed.liveInputX, 1.0f);
    // The opening text goes out on the first tick although nothing was edited.
    ASSERT_EQ (o.liveTexts.size(), 1u);
    EXPECT_EQ (o.liveTexts[0], bentValue);

    o.ed.openResponse ({}, "RESPONSE CURVE: CUTOFF", juce::Colours::red, true, true);
    EXPECT_TRUE (o.ed.modThroughButton.getToggleState());
    EXPECT_TRUE (o.ed.modThroughButton.isEnabled());
}

//==============================================================================
// REMAP

TEST (DrawEditor, RemapValueCurveNearTheDiagonalGoesOutEmpty)
{
    struct Case
    {
        float offset;
        bool empty;
    };
    // The same kind of slanted line as in the RESPONSE test, but checked on the edit that is built
    // for sending: 0.0025 still gives an empty value text and 0.004 gives a real one.
    for (const auto c : { Case { 0.0f, true }, Case { 0.0025f, true }, Case { 0.004f, false } })
    {
        SCOPED_TRACE (c.offset);
        Owner o;
        o.ed.openRemap ({}, false, "REMAP", juce::Colours::red, {});
        o.setCurve ({ { 0, c.offset }, { 1, 1 } }, { 0.0f }, { fenksegment::line });
        const auto edit = o.ed.buildRemapEdit();
        EXPECT_EQ (edit.valueText.isEmpty(), c.empty);
        EXPECT_FALSE (edit.cfg.timeOn);
    }
}

TEST (DrawEditor, RemapViewsKeepBothCurves)
{
    Owner o;
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, {});
    EXPECT_FALSE (o.ed.timeView);
    EXPECT_EQ (o.ed.curveText(), bentValue);
    EXPECT_EQ (o.ed.clearButton.getButtonText(), "LINEAR");

    // TIME starts flat at full level when the routing has no TIME curve.
    o.ed.setTimeView (true);
    EXPECT_TRUE (o.ed.timeView);
    EXPECT_EQ (o.ed.curveText(), flatTime);
    EXPECT_EQ (o.ed.clearButton.getButtonText(), "FLAT");
    EXPECT_FALSE (o.ed.timeLabelStrip.isEmpty());
    o.setCurve ({ { 0, 1 }, { 0.5f, 0.25f }, { 1, 1 } }, { 0.0f, 0.0f }, { 1, 1 });
    // Taken from the editor after the edit, so the later checks compare against the exact text it
    // writes for this curve.
    const juce::String drawnTime = o.ed.curveText();

    // The TIME view sends the kept VALUE text and the edited TIME text.
    o.ed.timerCallback();
    ASSERT_FALSE (o.liveRemaps.empty());
    EXPECT_EQ (o.liveRemaps.back().valueText, bentValue);
    EXPECT_EQ (o.liveRemaps.back().cfg.curveText, drawnTime);
    EXPECT_TRUE (o.liveRemaps.back().cfg.timeOn);

    // One set of nodes serves both views, and the curve that is not shown is kept as text. Leaving
    // TIME therefore has to store the drawn curve in timeCfg first. timeOn goes off with the view
    // because BOTH is off, but the text survives for the next switch.
    o.ed.setTimeView (false);
    EXPECT_EQ (o.ed.curveText(), bentValue);
    EXPECT_EQ (o.ed.timeCfg.curveText, drawnTime);
    EXPECT_FALSE (o.ed.timeCfg.timeOn);
    o.ed.setTimeView (true);
    EXPECT_EQ (o.ed.curveText(), drawnTime);
    // Switching views leaves no undo steps behind, so an undo cannot bring the nodes of one view
    // into the other.
    EXPECT_TRUE (o.ed.undoStack.empty());

    // OK from the TIME view commits both.
    o.ed.applyAndClose();
    ASSERT_EQ (o.commitRemaps.size(), 1u);
    EXPECT_EQ (o.commitRemaps[0].valueText, bentValue);
    EXPECT_EQ (o.commitRemaps[0].cfg.curveText, drawnTime);
    EXPECT_EQ (o.reverts, 0);
}

TEST (DrawEditor, RemapBothTurnsTimeOnAndIsClearedWhenTimeIsOff)
{
    Owner o;
    fenkremaptime::Cfg stale;
    stale.both = true; // BOTH without TIME on: not a state the routing can be in
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, stale);
    EXPECT_FALSE (o.ed.timeCfg.both);
    EXPECT_FALSE (o.ed.bothButton.getToggleState());
    EXPECT_FALSE (o.ed.timeSourceButton.isEnabled());

    // BOTH runs the two curves together, so it turns TIME on in the built edit although the editor
    // stays in the VALUE view.
    o.ed.toggleBoth();
    EXPECT_TRUE (o.ed.bothButton.getToggleState());
    EXPECT_TRUE (o.ed.timeSourceButton.isEnabled());
    const auto edit = o.ed.buildRemapEdit();
    EXPECT_TRUE (edit.cfg.both);
    EXPECT_TRUE (edit.cfg.timeOn);
    EXPECT_EQ (edit.valueText, bentValue);
    EXPECT_FALSE (o.ed.timeView);

    // Opened in the TIME view with its curve; BOTH off again leaves TIME on.
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, timeOnCfg (flatTime));
    EXPECT_TRUE (o.ed.timeView);
    EXPECT_EQ (o.ed.keptValueText, bentValue);
    // The first toggle turns BOTH on and the second turns it off. TIME stays on afterwards because
    // the TIME view itself is showing; in the VALUE view BOTH is what keeps it on.
    o.ed.toggleBoth();
    o.ed.toggleBoth();
    EXPECT_TRUE (o.ed.buildRemapEdit().cfg.timeOn);
}

TEST (DrawEditor, FullTimePoolKeepsValueOnlyRoutingsFromTime)
{
    Owner o;
    o.poolFull = true;
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, {});
    EXPECT_FALSE (o.ed.timeButton.isEnabled());
    EXPECT_FALSE (o.ed.bothButton.isEnabled());
    // Called directly, past the disabled buttons, to show that the methods refuse as well. Relying
    // on the button state alone would let other callers take a TIME curve from a full pool.
    o.ed.setTimeView (true);
    o.ed.toggleBoth();
    EXPECT_FALSE (o.ed.timeView);
    EXPECT_FALSE (o.ed.timeCfg.both);
    EXPECT_FALSE (o.ed.buildRemapEdit().cfg.timeOn);

    // A routing shown in its TIME view keeps it (and may still leave it).
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, timeOnCfg (flatTime));
    EXPECT_TRUE (o.ed.timeButton.isEnabled());
    EXPECT_TRUE (o.ed.buildRemapEdit().cfg.timeOn);
    // Leaving is a one-way step while the pool is full: as soon as the routing is back in VALUE,
    // the button that would return to TIME is disabled.
    o.ed.setTimeView (false);
    EXPECT_FALSE (o.ed.timeView);
    EXPECT_FALSE (o.ed.timeButton.isEnabled());

    // With room in the pool both are enabled.
    o.poolFull = false;
    o.ed.openRemap (bentValue, false, "REMAP", juce::Colours::red, {});
    EXPECT_TRUE (o.ed.timeButton.isEnabled());
    EXPECT_TRUE (o.ed.bothButton.isEnabled());
}

TEST (DrawEditor, RemapLiveInputAndTimeSource)
{
    Owner o;
    float source = -1.0f;
    o.ed.getSourceValue = [&] { return source; };
    o.ed.getSlotName = [] (int slot) { return slot == 2 ? juce::String ("wobble") : "MOD " + juce::String (slot + 1); };
    o.ed.isSlotActive = [] (int slot) { return slot != 5; };
    // The second argument marks the source as bipolar, so a value v is shown at (v + 1) / 2: -1
    // gives 0 and 0.5 gives 0.75.
    o.ed.openRemap ({}, true, "REMAP", juce::Colours::red, {});
    o.ed.timerCallback();
    EXPECT_EQ (o.ed.liveInputX, 0.0f); // bipolar -1 shows at the left edge
    source = 0.5f;
    o.ed.timerCallback();
    EXPECT_FLOAT_EQ (o.ed.liveInputX, 0.75f);

    // BOTH comes first because the source button is disabled until TIME is on.
    o.ed.toggleBoth();
    // Menu results from 100 upwards stand for slots counted from zero: 102 is slot 2, 105 is slot
    // 5. Result 1 is the clock, stored as time source -1.
    o.ed.applyTimeSourceMenuResult (102);
    EXPECT_EQ (o.ed.timeSourceButton.getButtonText(), "SOURCE: WOBBLE");
    EXPECT_TRUE (o.ed.isTimeSourceLive());
    // A slot source greys out the clock controls; they keep their values.
    EXPECT_FALSE (o.ed.syncButton.isEnabled());
    EXPECT_FALSE (o.ed.rateSlider.isEnabled());
    // Slot 5 is the one reported as inactive, and its name counts from one, hence MOD 6. An empty
    // slot cannot drive the curve, so the clock controls become usable again while the choice
    // itself stays.
    o.ed.applyTimeSourceMenuResult (105);
    EXPECT_EQ (o.ed.timeSourceButton.getButtonText(), "SOURCE: MOD 6 (EMPTY)");
    EXPECT_FALSE (o.ed.isTimeSourceLive());
    EXPECT_TRUE (o.ed.syncButton.isEnabled());
    o.ed.applyTimeSourceMenuResult (1);
    EXPECT_EQ (o.ed.timeSourceButton.getButtonText(), "SOURCE: CLOCK");
    EXPECT_EQ (o.ed.buildRemapEdit().cfg.timeSource, -1);
    // SYNC on: NUM / DEN enabled, RATE not; SYNC off the reverse.
    EXPECT_TRUE (o.ed.syncNumSlider.isEnabled());
    EXPECT_FALSE (o.ed.rateSlider.isEnabled());
    EXPECT_TRUE (o.ed.slashLabel.isEnabled());
    // The synchronous notification runs the button's handler before the call returns, so the
    // enabled states can be checked on the next line.
    o.ed.syncButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (o.ed.syncNumSlider.isEnabled());
    EXPECT_TRUE (o.ed.rateSlider.isEnabled());
    // The "/" goes with the steppers: disabled, not faded (the disabled
    // colours keep it legible under HIGH CONTRAST).
    EXPECT_FALSE (o.ed.slashLabel.isEnabled());
    EXPECT_FLOAT_EQ (o.ed.slashLabel.getAlpha(), 1.0f);
}

//==============================================================================
// Control texts and states

TEST (DrawEditor, ModesShowTheirControls)
{
    // All four editors have the same size, which makes the row positions below comparable between
    // modes.
    Owner remap, response, mseg, wave;
    remap.ed.openRemap ({}, false, "REMAP", juce::Colours::red, {});
    response.ed.openResponse ({}, "RESPONSE", juce::Colours::red, false, true);
    mseg.ed.openMseg ({}, false, "MSEG", juce::Colours::red, {});
    wave.ed.openDrawWave (juce::Colours::red);

    auto timeControls = [] (FenkDrawEditor& e) {
        return std::vector<juce::Component*> { &e.valueButton, &e.timeButton, &e.syncButton, &e.syncNumSlider,
                                               &e.slashLabel, &e.syncDenSlider, &e.rateSlider, &e.retrigButton,
                                               &e.bothButton, &e.timeSourceButton };
    };
    for (auto* c : timeControls (remap.ed))
        EXPECT_TRUE (c->isVisible());
    EXPECT_FALSE (remap.ed.modThroughButton.isVisible());
    for (auto* c : timeControls (response.ed))
        EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (response.ed.modThroughButton.isVisible());
    // The TIME row takes the first row in REMAP and is absent in RESPONSE.
    EXPECT_LT (remap.ed.valueButton.getY(), remap.ed.toolButton.getY());
    // With no TIME row above it, the tool row moves up in RESPONSE.
    EXPECT_LT (response.ed.toolButton.getY(), remap.ed.toolButton.getY());
    EXPECT_EQ (response.ed.modThroughButton.getY(), response.ed.mirrorButton.getY());

    EXPECT_EQ (mseg.ed.clearButton.getButtonText(), "RESET");
    EXPECT_FALSE (mseg.ed.loopMarkerStrip.isEmpty());
    EXPECT_TRUE (remap.ed.loopMarkerStrip.isEmpty());
    EXPECT_EQ (wave.ed.clearButton.getButtonText(), "CLEAR");
    EXPECT_EQ (response.ed.clearButton.getButtonText(), "LINEAR");
    for (auto* c : { &wave.ed.seedButton, &wave.ed.liveButton, &wave.ed.bandLimitButton, &wave.ed.normButton })
        EXPECT_TRUE (c->isVisible());
    EXPECT_FALSE (mseg.ed.liveButton.isVisible());
    EXPECT_TRUE (mseg.ed.titleTooltip.getTooltip().startsWith ("MSEG - X is time"));
    EXPECT_EQ (wave.ed.title, "DRAW WAVE");
    // The literal is split in two because a hex escape takes in every hex digit that follows, and
    // the 2 would otherwise become part of the second escape.
    EXPECT_EQ (wave.ed.splitGridButton.getButtonText(), juce::String::fromUTF8 ("\xc3\x97" "2"));

    // PEN in a node mode: the tool button and the help say so.
    mseg.ed.cycleTool();
    EXPECT_EQ (mseg.ed.toolButton.getButtonText(), "PEN");
    EXPECT_TRUE (mseg.ed.helpText().startsWith ("MSEG PEN - drag across"));
}

TEST (DrawEditor, GridCyclesAndSplitDoublesItsText)
{
    Owner o;
    o.ed.openMseg ({}, false, "MSEG", juce::Colours::red, {});
    // Setting the field directly skips the button update, so refreshToolRow has to follow before
    // the text is read.
    o.ed.gridDivisions = 0;
    o.ed.refreshToolRow();
    EXPECT_EQ (o.ed.gridButton.getButtonText(), "GRID OFF");
    const char* expected[] = { "GRID 4", "GRID 8", "GRID 12", "GRID 16", "GRID 24", "GRID 32", "GRID OFF", "GRID 4" };
    for (const char* text : expected)
    {
        o.ed.cycleGrid();
        EXPECT_EQ (o.ed.gridButton.getButtonText(), text);
    }
    o.ed.gridDivisions = 7; // not on the cycle: goes to 4
    o.ed.cycleGrid();
    EXPECT_EQ (o.ed.gridDivisions, 4);

    o.ed.gridDivisions = 24;
    // The split doubles the number shown on the button, 24 to 48, so the text gives the real count
    // of columns.
    o.ed.splitGridButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (o.ed.gridButton.getButtonText(), "GRID 48");
    EXPECT_TRUE (o.ed.splitGridButton.isEnabled());
    // The split stays switched on here, but with no grid there is nothing to double: the text
    // reads OFF and the button is disabled.
    o.ed.gridDivisions = 0;
    o.ed.refreshToolRow();
    EXPECT_EQ (o.ed.gridButton.getButtonText(), "GRID OFF");
    EXPECT_FALSE (o.ed.splitGridButton.isEnabled());

    // Snapping: grid off snaps x to sixteenths and values to eighths; the
    // split grid doubles x only.
    EXPECT_FLOAT_EQ (o.ed.snapPosition (0.03f), 0.0f);
    EXPECT_FLOAT_EQ (o.ed.snapPosition (0.04f), 0.0625f);
    EXPECT_FLOAT_EQ (o.ed.snapValue (0.07f), 0.125f);
    o.ed.gridDivisions = 8;
    // Eight columns split into sixteen put 0.04 at 0.0625 again; without the split it would fall
    // to 0. Values ignore the split and move in quarters here, so 0.14 goes to 0.25.
    EXPECT_FLOAT_EQ (o.ed.snapPosition (0.04f), 0.0625f);
    EXPECT_FLOAT_EQ (o.ed.snapValue (0.14f), 0.25f);
}

// Three texts come from two flags: VOICE is retrig without firstKey, FIRST KEY sets firstKey, and
// the third press clears retrig again.
TEST (DrawEditor, RetrigCyclesThroughItsThreeTexts)
{
    Owner o;
    o.ed.openRemap ({}, false, "REMAP", juce::Colours::red, timeOnCfg (flatTime));
    EXPECT_EQ (o.ed.retrigButton.getButtonText(), "RETRIG OFF");
    o.ed.cycleRetrig();
    EXPECT_EQ (o.ed.retrigButton.getButtonText(), "RETRIG VOICE");
    EXPECT_TRUE (o.ed.timeCfg.retrig);
    EXPECT_FALSE (o.ed.timeCfg.firstKey);
    o.ed.cycleRetrig();
    EXPECT_EQ (o.ed.retrigButton.getButtonText(), "RETRIG FIRST KEY");
    EXPECT_TRUE (o.ed.buildRemapEdit().cfg.firstKey);
    o.ed.cycleRetrig();
    EXPECT_EQ (o.ed.retrigButton.getButtonText(), "RETRIG OFF");
    EXPECT_FALSE (o.ed.buildRemapEdit().cfg.retrig);
}

//==============================================================================
// DRAW WAVE

TEST (DrawEditor, DrawWaveOpensWithTheToolItsCycleNeeds)
{
    Owner empty;
    empty.ed.openDrawWave (juce::Colours::green);
    // A silent cycle gives nothing to keep, so the editor starts with a flat two-node line, and it
    // must not count as an edit.
    EXPECT_EQ (empty.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_EQ (empty.ed.nodes.size(), 2u);
    for (float s : empty.ed.samples)
        EXPECT_EQ (s, 0.0f);
    EXPECT_FALSE (empty.ed.dirty);

    Owner drawn;
    for (int i = 0; i < 2048; ++i)
        drawn.cycle[(size_t) i] = 0.5f * std::sin (6.2831853f * (float) i / 2048.0f);
    drawn.ed.openDrawWave (juce::Colours::green);
    EXPECT_EQ (drawn.ed.tool, FenkDrawEditor::toolPen);
    const int n = (int) drawn.ed.samples.size();
    // The samples are indexed by plot column and not by cycle position, so the sine's peak is
    // looked up at a quarter of their own count. The tolerance covers the conversion from 2048
    // points.
    EXPECT_NEAR (drawn.ed.samples[(size_t) n / 4], 0.5f, 0.01f);

    // A stored node text wins over the cycle and brings its own tool.
    Owner nodes;
    // Given the same sine that opened in PEN above, so the stored text is the one reason left for
    // the NODES tool.
    nodes.cycle = drawn.cycle;
    nodes.storedNodeText = "N 0.0000,-1.0000 1.0000,1.0000 | 0.0000 | 1";
    nodes.ed.openDrawWave (juce::Colours::green);
    EXPECT_EQ (nodes.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_FLOAT_EQ (nodes.ed.samples.front(), -1.0f);
    EXPECT_FLOAT_EQ (nodes.ed.samples.back(), 1.0f);
}

TEST (DrawEditor, DrawWaveOkSendsNodeTextThenANormalisedCycle)
{
    Owner o;
    o.ed.openDrawWave (juce::Colours::green);
    o.ed.applyAndClose();
    ASSERT_EQ (o.events, (std::vector<juce::String> { "text", "cycle" }));
    EXPECT_EQ (o.nodeTexts[0], "N 0.0000,0.0000 1.0000,0.0000 | 0.0000 | 0");
    // A flat line is 2048 zeros.
    for (float s : o.appliedCycles[0])
        EXPECT_EQ (s, 0.0f);

    // Any drawn level: zero mean, peak 0.9.
    Owner d;
    d.ed.openDrawWave (juce::Colours::green);
    // All three nodes lie above zero, so the mean has to be removed before scaling. Doing it the
    // other way round would move the peak away from 0.9 again.
    d.setCurve ({ { 0, 0.1f }, { 0.3f, 0.4f }, { 1, 0.2f } }, { 0.0f, 0.0f }, { 1, 1 });
    d.ed.applyAndClose();
    ASSERT_EQ (d.appliedCycles.size(), 1u);
    const auto& c = d.appliedCycles[0];
    double sum = 0.0;
    float peak = 0.0f;
    for (float s : c)
    {
        sum += s;
        peak = std::max (peak, std::abs (s));
    }
    EXPECT_NEAR (sum / 2048.0, 0.0, 1.0e-6);
    EXPECT_NEAR (peak, 0.9f, 1.0e-5f);
}

TEST (DrawEditor, DrawWaveLiveOffSendsNothingUntilOk)
{
    Owner o;
    // Switched off before opening, to show that the choice outlasts openDrawWave and keeps the
    // timer from starting.
    o.ed.liveButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (o.ed.liveAudition);
    o.ed.openDrawWave (juce::Colours::green);
    EXPECT_FALSE (o.ed.isTimerRunning());
    o.setCurve ({ { 0, -0.5f }, { 1, 0.5f } }, { 0.0f }, { 1 });
    o.ed.timerCallback();
    EXPECT_TRUE (o.liveCycles.empty());
    // With LIVE off nothing was auditioned, so CANCEL has no opening cycle to send back either.
    o.ed.commitAndClose();
    EXPECT_TRUE (o.liveCycles.empty());
    EXPECT_TRUE (o.appliedCycles.empty());

    // LIVE on: an edit goes out on the next tick, and CANCEL sends the
    // opening cycle back.
    Owner live;
    // The peak is 0.25, not the 0.9 of a normalised wave, so the exact comparison at the end
    // proves that CANCEL returns the cycle untouched. Being non-zero, it also makes the editor
    // open in PEN.
    live.cycle.assign (2048, 0.25f);
    live.cycle[0] = -0.25f;
    live.ed.openDrawWave (juce::Colours::green);
    EXPECT_TRUE (live.ed.isTimerRunning());
    live.ed.timerCallback();
    EXPECT_TRUE (live.liveCycles.empty()); // nothing changed yet
    live.ed.cycleTool();                   // PEN -> HARMONICS changes the wave
    // Two ticks after a single change give one send; the second finds nothing new.
    live.ed.timerCallback();
    live.ed.timerCallback();
    EXPECT_EQ (live.liveCycles.size(), 1u);
    live.ed.commitAndClose();
    ASSERT_EQ (live.liveCycles.size(), 2u);
    EXPECT_EQ (live.liveCycles.back(), live.cycle);
}

TEST (DrawEditor, ToolCycleWalksNodesPenHarmonics)
{
    Owner o;
    for (int i = 0; i < 2048; ++i)
        o.cycle[(size_t) i] = std::sin (6.2831853f * (float) i / 2048.0f);
    o.ed.openDrawWave (juce::Colours::green);
    ASSERT_EQ (o.ed.tool, FenkDrawEditor::toolPen);
    o.ed.cycleTool();
    EXPECT_EQ (o.ed.tool, FenkDrawEditor::toolHarmonics);
    EXPECT_EQ (o.ed.toolButton.getButtonText(), "HARM");
    // One sine cycle is all fundamental, so the first harmonic is scaled to 1. The others are
    // allowed up to 0.02, because the analysis works on the converted samples.
    EXPECT_NEAR (o.ed.harmonics[0], 1.0f, 1.0e-6f);
    for (int h = 1; h < 32; ++h)
        EXPECT_LT (o.ed.harmonics[(size_t) h], 0.02f) << h;
    o.ed.cycleTool();
    EXPECT_EQ (o.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_EQ (o.ed.nodes.size(), 9u);
    o.ed.cycleTool();
    EXPECT_EQ (o.ed.tool, FenkDrawEditor::toolPen);
    // In DRAW WAVE every tool change is an undo step, since it rebuilds the wave. Undo therefore
    // goes back to NODES, the tool before the last change.
    EXPECT_EQ (o.ed.undoStack.size(), 3u);
    o.ed.undo();
    EXPECT_EQ (o.ed.tool, FenkDrawEditor::toolNodes);
}

//==============================================================================
// Pen strokes in node modes

TEST (DrawEditor, PenStrokeReplacesOnlyThePartDrawn)
{
    Owner o;
    // Nodes at 0.2 and 0.8 lie on either side of the stroke from 0.4 to 0.6, and the curvature of
    // 0.3 sits on a segment that the stroke does not reach.
    o.ed.openMseg ("N 0.0000,0.0000 0.2000,1.0000 0.8000,0.5000 1.0000,0.0000 | 0.3000 0.0000 0.0000 | 0 1 1",
                   false, "MSEG", juce::Colours::red, {});
    o.ed.cycleTool();
    ASSERT_TRUE (o.ed.curvePen);
    const auto plot = o.ed.plotBounds;
    const int y = plot.getCentreY();
    const int x0 = plot.getX() + (int) (0.4f * (float) plot.getWidth());
    const int x1 = plot.getX() + (int) (0.6f * (float) plot.getWidth());
    // Opens the stroke before any painting, so that everything up to finishPenStroke counts as one
    // edit.
    o.ed.beginPenStroke (x0, y);
    // A zigzag of 20 pixels up and down every 5 pixels cannot be reduced to a few nodes, so it
    // puts pressure on the limit checked below.
    for (int x = x0; x <= x1; x += 5)
        o.ed.penPaintAt (x, y + ((x / 5) % 2 == 0 ? 20 : -20));
    EXPECT_TRUE (o.ed.strokeActive);
    o.ed.timerCallback(); // the live send converts the stroke so far
    EXPECT_FALSE (o.ed.strokeChanged);
    o.ed.finishPenStroke();
    EXPECT_FALSE (o.ed.strokeActive);

    const auto& n = o.ed.nodes;
    // The four old nodes plus at least two for the stroke.
    ASSERT_GE (n.size(), 6u);
    EXPECT_EQ (n.front().x, 0.0f);
    EXPECT_EQ (n.back().x, 1.0f);
    EXPECT_FLOAT_EQ (n[1].x, 0.2f);
    EXPECT_FLOAT_EQ (n[1].y, 1.0f);
    EXPECT_FLOAT_EQ (n[n.size() - 2].x, 0.8f);
    EXPECT_FLOAT_EQ (n[n.size() - 2].y, 0.5f);
    EXPECT_FLOAT_EQ (o.ed.curvatures[0], 0.3f);
    // Taking off the four original nodes leaves those made from the stroke, at most 64 however
    // rough it is.
    EXPECT_LE ((int) n.size() - 4, 64);
    // One step for the whole stroke, in spite of the live send in the middle. In a node mode the
    // change to PEN added no step of its own.
    EXPECT_EQ (o.ed.undoStack.size(), 1u);

    // A fast drag fills the skipped columns on a line.
    Owner w;
    w.ed.openDrawWave (juce::Colours::green);
    w.ed.tool = FenkDrawEditor::toolPen;
    const auto p = w.ed.plotBounds;
    // -1 stands for no previous contact, so the first paint sets its own column and draws no line
    // from an older position.
    w.ed.lastPenX = -1;
    w.ed.penPaintAt (p.getX() + 10, p.getY() + 4);
    w.ed.penPaintAt (p.getX() + 50, p.getBottom() - 5);
    // Columns 11 to 49 were skipped by the jump. Column 30, for example, has to lie halfway
    // between the samples at 10 and 50.
    for (int i = 11; i < 50; ++i)
    {
        const float expected = w.ed.samples[10] + (w.ed.samples[50] - w.ed.samples[10]) * (float) (i - 10) / 40.0f;
        EXPECT_NEAR (w.ed.samples[(size_t) i], expected, 1.0e-5f);
    }
    // Outside the plot nothing is painted and the next contact starts afresh.
    const auto before = w.ed.samples;
    w.ed.penPaintAt (p.getX() + 60, p.getY() - 3);
    EXPECT_EQ (w.ed.samples, before);
    EXPECT_EQ (w.ed.lastPenX, -1);
}

//==============================================================================
// Keys

TEST (DrawEditor, KeysCloseApplyUndoAndIgnoreModifiers)
{
    Owner o;
    o.ed.openMseg ({}, false, "MSEG", juce::Colours::red, {});
    using K = juce::KeyPress;
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier),
        alt (juce::ModifierKeys::altModifier);
    // Each key is tried with each modifier and has to be left unhandled, so that a host or parent
    // can still use the combination. The visibility check afterwards shows that a modified Escape
    // did not close the editor.
    for (auto mods : { shift, ctrl, alt })
        for (int code : { K::escapeKey, K::returnKey, K::deleteKey, K::backspaceKey, K::leftKey, K::upKey })
            EXPECT_FALSE (o.ed.keyPressed (K (code, mods, 0))) << code;
    EXPECT_TRUE (o.ed.isVisible());

    // Ctrl+Z with no history is handled and does nothing.
    EXPECT_TRUE (o.ed.keyPressed (K ('z', ctrl, 0)));
    EXPECT_TRUE (o.ed.undoStack.empty());

    // Arrows nudge the selection one grid step, as one undo step each.
    o.ed.nodes[2].selected = true;
    const float x = o.ed.nodes[2].x, y = o.ed.nodes[2].y;
    EXPECT_TRUE (o.ed.keyPressed (K (K::rightKey)));
    EXPECT_NEAR (o.ed.nodes[2].x, x + 1.0f / 8.0f, 1.0e-6f);
    EXPECT_TRUE (o.ed.keyPressed (K (K::downKey)));
    EXPECT_NEAR (o.ed.nodes[2].y, y - 0.25f, 1.0e-6f);
    EXPECT_EQ (o.ed.undoStack.size(), 2u);
    // Upper-case Z here and lower-case z above: the shortcut must work with either key code. Just
    // the last nudge is undone, so y returns and x keeps its new place.
    EXPECT_TRUE (o.ed.keyPressed (K ('Z', ctrl, 0)));
    EXPECT_NEAR (o.ed.nodes[2].y, y, 1.0e-6f);
    EXPECT_TRUE (o.ed.keyPressed (K ('y', ctrl, 0)));
    EXPECT_NEAR (o.ed.nodes[2].y, y - 0.25f, 1.0e-6f);

    EXPECT_TRUE (o.ed.keyPressed (K (K::escapeKey)));
    EXPECT_FALSE (o.ed.isVisible());
    EXPECT_EQ (o.reverts, 1);
    o.ed.openMseg ({}, false, "MSEG", juce::Colours::red, {});
    EXPECT_TRUE (o.ed.keyPressed (K (K::returnKey)));
    EXPECT_EQ (o.commitTexts.size(), 1u);
    // One close request from Escape and one from Return.
    EXPECT_EQ (o.closes, 2);
}

TEST (DrawEditor, RightClickButtonRoutesRightPresses)
{
    FenkDrawEditor::RightClickButton b ("SIMPLIFY");
    b.setBounds (0, 0, 80, 26);
    int right = 0, clicks = 0;
    b.onClick = [&] { ++clicks; };
    // Builds a press at 5, 5, inside the button's bounds, and hands it to mouseDown directly, so
    // no window or real mouse is needed. No release follows, which is why isDown shows whether the
    // press was taken as a normal one.
    auto press = [&] (juce::ModifierKeys mods) {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 0.0f, 0.0f,
                                  0.0f, 0.0f, 0.0f, &b, &b, juce::Time::getCurrentTime(), { 5.0f, 5.0f },
                                  juce::Time::getCurrentTime(), 1, false);
        b.mouseDown (e);
    };
    // Without a right-click link a right press does nothing at all.
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (b.isDown());
    b.onRightClick = [&] { ++right; };
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // The action runs on the press itself, and the button neither goes down nor clicks, so a right
    // press cannot trigger the left-button action as well.
    EXPECT_EQ (right, 1);
    EXPECT_FALSE (b.isDown());
    EXPECT_EQ (clicks, 0);
    // A left press with a modifier is a plain press, never the right-click action.
    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (right, 1);
}
