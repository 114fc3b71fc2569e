// The pattern window's lane tools on a real processor: DICE, the GEN RANGE
// popup and its bar, TARGET routing of the TIMBRE lanes and ACCENT 303.
#include "FenkPatternTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/editors/FenkPatternDice.h"
#include "ui/editors/FenkPatternGenRange.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <set>

using fenkpattest::PatternFixture;
using fenkpattest::click;
using fenkpattest::mouseAt;

namespace
{
constexpr int velocityLane = 1, octaveLane = 3, chanceLane = 5, ratchetLane = 6, timbreALane = 10,
              harmonicLane = 12;

float plain (FenkAudioProcessor& p, const char* id)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (id));
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : -12345.0f;
}

double cutoffHz (FenkAudioProcessor& p)
{
    return p.parameters.getParameter ("cutoff")->getCurrentValueAsText().getDoubleValue();
}

void setCutoffHz (FenkAudioProcessor& p, double hz)
{
    auto* cutoff = p.parameters.getParameter ("cutoff");
    cutoff->setValueNotifyingHost (cutoff->getValueForText (juce::String (hz)));
}

int target (const char* id)
{
    return modTargetIndexOf (id);
}

// Every MOD slot off but the last (a patch keeps one slot on), so the
// routing operations pick predictable slots.
void allSlotsOff (FenkAudioProcessor& p)
{
    for (int s = 0; s < 11; ++s)
        p.setModSlotActive (s, false, nullptr);
    p.setModSlotActive (11, true, nullptr);
    p.saveModRoutingsToState (nullptr);
    p.undoManager.clearUndoHistory();
}
} // namespace

//==============================================================================
TEST (PatternDice, ALaneOfLengthOneChangesOnlyItsFirstStep)
{
    juce::Random random (7);
    for (int lane = 1; lane < fenkpat::numLanes; ++lane)
    {
        PlayPattern pattern;
        PlayStepLanes lanes;
        fenkpat::setLaneLength (pattern, lanes, lane, 1);
        for (int step = 1; step < 64; ++step)
            fenkpat::setLaneValue (lanes, lane, step, 1.0f);
        for (int round = 0; round < 20; ++round)
            fenkpat::randomizeLane (pattern, lanes, lane, false, random);
        for (int step = 1; step < 64; ++step)
            ASSERT_EQ (fenkpat::laneValue (lanes, lane, step), 1.0f) << fenkpat::laneInfo (lane).name << " " << step;
    }
    // PATTERN: steps past the length keep their rows.
    PlayPattern pattern;
    PlayStepLanes lanes;
    pattern.length = 1;
    pattern.steps[1].index = 42;
    for (int round = 0; round < 20; ++round)
        fenkpat::randomizeLane (pattern, lanes, 0, true, random);
    EXPECT_EQ (pattern.steps[1].index, 42);
}

TEST (PatternDice, RangedLanesDrawOnlyInsideTheirRange)
{
    struct Case
    {
        const char* what;
        int lane;
        std::function<void (PlayPattern&)> setRange;
        float low, high;
        bool integral;
    };
    const Case cases[] = {
        { "RATCHET 3..5 (1 outside)", ratchetLane, [] (PlayPattern& p) { p.genRatchetLo = 3; p.genRatchetHi = 5; }, 3, 5, true },
        { "CHANCE 20..60", chanceLane, [] (PlayPattern& p) { p.genChanceLo = 20; p.genChanceHi = 60; }, 0.2f, 0.6f, false },
        { "VELOCITY 50..80", velocityLane, [] (PlayPattern& p) { p.genVelLo = 50; p.genVelHi = 80; }, 0.5f, 0.8f, false },
        { "OCTAVE 1..2", octaveLane, [] (PlayPattern& p) { p.genOctLo = 1; p.genOctHi = 2; }, 1, 2, true },
        { "TIMBRE A 10..30", timbreALane, [] (PlayPattern& p) { p.genTimbALo = 10; p.genTimbAHi = 30; }, 0.1f, 0.3f, false },
        { "HARMONIC 4..6", harmonicLane, [] (PlayPattern& p) { p.genHarmLo = 4; p.genHarmHi = 6; }, 4, 6, true },
    };
    juce::Random random (11);
    for (const auto& k : cases)
    {
        PlayPattern pattern;
        PlayStepLanes lanes;
        k.setRange (pattern);
        fenkpat::setLaneLength (pattern, lanes, k.lane, 64);
        std::set<float> seen;
        for (int round = 0; round < 10; ++round)
        {
            fenkpat::randomizeLane (pattern, lanes, k.lane, false, random);
            for (int step = 0; step < 64; ++step)
            {
                const float v = fenkpat::laneValue (lanes, k.lane, step);
                ASSERT_GE (v, k.low - 1.0e-6f) << k.what;
                ASSERT_LE (v, k.high + 1.0e-6f) << k.what;
                seen.insert (v);
            }
        }
        if (k.integral)
        {
            EXPECT_EQ (seen.size(), (size_t) (k.high - k.low + 1)) << k.what;   // every value turns up
        }
    }

    // HARMONIC with its full range uses the plain rule: mostly 0, else 1..6.
    PlayPattern pattern;
    PlayStepLanes lanes;
    fenkpat::setLaneLength (pattern, lanes, harmonicLane, 64);
    int zeros = 0;
    for (int round = 0; round < 20; ++round)
    {
        fenkpat::randomizeLane (pattern, lanes, harmonicLane, false, random);
        for (int step = 0; step < 64; ++step)
        {
            const float v = fenkpat::laneValue (lanes, harmonicLane, step);
            ASSERT_LE (v, 6.0f);
            zeros += v == 0.0f ? 1 : 0;
        }
    }
    EXPECT_NEAR (zeros / 1280.0, 0.7, 0.06);

    // SEQ PATTERN with range 0..0: every row 0, about 12 % rests.
    PlayPattern seq;
    seq.genPatLo = seq.genPatHi = 0;
    seq.length = 64;
    int rests = 0;
    for (int round = 0; round < 20; ++round)
    {
        fenkpat::randomizeLane (seq, lanes, 0, true, random);
        for (int step = 0; step < 64; ++step)
        {
            ASSERT_EQ (seq.steps[(size_t) step].index, 0);
            rests += seq.steps[(size_t) step].rest ? 1 : 0;
        }
    }
    EXPECT_NEAR (rests / 1280.0, 0.12, 0.04);
}

TEST (PatternDice, TheButtonRecordsOneEntryUnderTheCommitsName)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();
    fenkpat::setLaneLength (w.editPattern, w.editLanes, velocityLane, 16);
    w.commitPattern (false);
    f.undo().clearUndoHistory();
    const auto before = w.editLanes.velLane.values;

    click (w.diceButtons[(size_t) velocityLane]);
    ASSERT_EQ (f.entries(), juce::StringArray ("Edit PLAY lanes"));
    EXPECT_NE (f.p().playRuntime.livePlayLanes.velLane.values, before);
    EXPECT_EQ (f.p().playRuntime.livePlayLanes.velLane.values, w.editLanes.velLane.values);

    // On a stored slot that is not playing: the slot's entry, the sound stays.
    f.playSlotOneAndEdit (2);
    const auto live = f.p().playRuntime.livePlayLanes.velLane.values;
    click (w.diceButtons[(size_t) velocityLane]);
    EXPECT_EQ (f.entries()[0], "Edit PLAY slot 3");
    EXPECT_EQ (f.p().playRuntime.livePlayLanes.velLane.values, live);
    EXPECT_EQ (f.p().playSlotBank.slot (2).data.lanes.velLane.values, w.editLanes.velLane.values);
}

//==============================================================================
TEST (PatternGenRange, BarValuesDragsAndTexts)
{
    // OCTAVE: whole octaves, at least one wide, read in octaves.
    fenkpat::GenRangePopup octave ("OCTAVE RANGE", -36, 36, 12, 12, 12, -36, 36);
    auto& bar = octave.bar;
    EXPECT_EQ (octave.getBounds().getWidth(), 300);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 22, 300, 64));
    EXPECT_EQ (bar.rangeText(), "-3 .. +3 OCT");
    std::vector<std::pair<int, int>> changes;
    std::vector<bool> finals;
    bar.onRangeChange = [&] (int lo, int hi, bool final) {
        changes.push_back ({ lo, hi });
        finals.push_back (final);
    };
    // Low handle from the left end to far past the high one: stops an octave below it.
    const float left = bar.xOf (-36), right = bar.xOf (36);
    bar.mouseDown (mouseAt (bar, { juce::roundToInt (left), 30 }));
    bar.mouseDrag (mouseAt (bar, { juce::roundToInt (bar.xOf (-5)), 30 }));
    EXPECT_EQ (bar.lowValue, 0);   // -5 semitones snap to the octave at 0
    bar.mouseDrag (mouseAt (bar, { juce::roundToInt (right) + 20, 30 }));
    EXPECT_EQ (bar.lowValue, 24);
    EXPECT_EQ (bar.highValue, 36);
    bar.mouseUp (mouseAt (bar, { juce::roundToInt (right) + 20, 30 }));
    EXPECT_EQ (bar.rangeText(), "+2 .. +3 OCT");
    ASSERT_FALSE (finals.empty());
    EXPECT_TRUE (finals.back());
    EXPECT_EQ (std::count (finals.begin(), finals.end(), true), 1);   // only the release is final

    // A press on a handle that does not move it records nothing.
    changes.clear();
    bar.mouseDown (mouseAt (bar, { juce::roundToInt (bar.xOf (36)), 30 }));
    bar.mouseUp (mouseAt (bar, { juce::roundToInt (bar.xOf (36)), 30 }));
    EXPECT_TRUE (changes.empty());

    // Units: TIMBRE A -50..50 reads signed percent; between the handles the
    // whole range moves, keeping its width, up to the end.
    fenkpat::GenRangePopup timbre ("TIMBRE A RANGE", -100, 100, 5, 0, 1, -50, 50);
    auto& tb = timbre.bar;
    tb.showUnits = true;
    tb.signedLabels = true;
    tb.unitText = "%";
    EXPECT_EQ (tb.rangeText(), "-50% .. +50%");
    tb.mouseDown (mouseAt (tb, { juce::roundToInt (tb.xOf (0)), 30 }));
    EXPECT_EQ (tb.dragMode, 3);
    tb.mouseDrag (mouseAt (tb, { juce::roundToInt (tb.xOf (100)) + 30, 30 }));
    EXPECT_EQ (tb.lowValue, 0);
    EXPECT_EQ (tb.highValue, 100);
    tb.mouseUp (mouseAt (tb, { 0, 30 }));

    // Popups clamp what they are given.
    fenkpat::GenRangePopup clamped ("OCTAVE RANGE", -36, 36, 12, 12, 12, 36, -99);
    EXPECT_EQ (clamped.bar.lowValue, 24);
    EXPECT_EQ (clamped.bar.highValue, 36);
}

TEST (PatternGenRange, TheWindowsPopupWritesTheLaneAndUndoesAtTheEnd)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();

    // TIE, SLIDE and ACCENT have none; PATTERN outside SEQ has no bar.
    for (int lane : { 7, 8, 9, 13 })
        EXPECT_EQ (w.makeGenRangePopup (lane), nullptr) << lane;
    w.editSettings.playMode = 0;
    auto arp = w.makeGenRangePopup (0);
    auto* arpPopup = dynamic_cast<fenkpat::GenRangePopup*> (arp.get());
    ASSERT_NE (arpPopup, nullptr);
    EXPECT_FALSE (arpPopup->hasRange);
    EXPECT_EQ (arpPopup->title, "PATTERN RANGE");
    EXPECT_STREQ (fenkpat::GenRangePopup::noRangeText, "NO RANGE IN ARP MODE. SET MODE TO SEQ.");
    EXPECT_EQ (arpPopup->getHeight(), 58);

    auto popup = w.makeGenRangePopup (octaveLane);
    auto& bar = dynamic_cast<fenkpat::GenRangePopup&> (*popup).bar;
    bar.setBounds (0, 22, 300, 64);
    EXPECT_EQ (w.genButtons[(size_t) octaveLane].getButtonText(), "GEN");
    // A drag publishes every step and records one entry at its end.
    bar.mouseDown (mouseAt (bar, { juce::roundToInt (bar.xOf (-36)), 30 }));
    bar.mouseDrag (mouseAt (bar, { juce::roundToInt (bar.xOf (-12)), 30 }));
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.genOctLo, -1);
    EXPECT_EQ (f.entries().size(), 0);
    bar.mouseUp (mouseAt (bar, { juce::roundToInt (bar.xOf (-12)), 30 }));
    EXPECT_EQ (f.entries().size(), 1);
    EXPECT_EQ (w.editPattern.genOctLo, -1);
    EXPECT_EQ (w.genButtons[(size_t) octaveLane].getButtonText(), "GEN+");

    // A double click restores the full range in one more entry.
    bar.mouseDoubleClick (mouseAt (bar, { 150, 30 }, {}, 2));
    EXPECT_EQ (f.entries().size(), 2);
    EXPECT_EQ (w.editPattern.genOctLo, -3);
    EXPECT_EQ (w.editPattern.genOctHi, 3);
    EXPECT_EQ (w.genButtons[(size_t) octaveLane].getButtonText(), "GEN");

    // The units bars: VELOCITY reads percent, TIMBRE A signed percent.
    auto velocity = w.makeGenRangePopup (velocityLane);
    EXPECT_EQ (dynamic_cast<fenkpat::GenRangePopup&> (*velocity).bar.rangeText(), "0% .. 200%");
    w.editPattern.genTimbALo = -50;
    w.editPattern.genTimbAHi = 50;
    auto timbre = w.makeGenRangePopup (timbreALane);
    EXPECT_EQ (dynamic_cast<fenkpat::GenRangePopup&> (*timbre).bar.rangeText(), "-50% .. +50%");
}

//==============================================================================
TEST (PatternRouting, TargetReusesThePlaySlotOrClaimsAFreeOne)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    allSlotsOff (p);
    const int cutoff = target ("cutoff"), drive = target ("fxSat_drive");

    // No PLAY slot of TIMBRE A: the first inactive slot is claimed, with full DEPTH.
    EXPECT_EQ (w.playModSlotFor (0), 0);
    FenkModTargetItemMap items { { 7, cutoff }, { 8, drive } };
    w.routeLaneToTarget (0, "TIMBRE A", w.playModSlotFor (0), 7, items);
    EXPECT_TRUE (w.isPlayModSlotOf (0, 0));
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("lfo1_depth")->getValue(), 1.0f);
    EXPECT_EQ (f.entries(), juce::StringArray ("Route PLAY TIMBRE A"));
    EXPECT_EQ (w.timbreModSlot (0), 0);

    // Again: the same slot takes the new route; its DEPTH is left alone.
    p.parameters.getParameter ("lfo1_depth")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (w.playModSlotFor (0), 0);
    w.routeLaneToTarget (0, "TIMBRE A", 0, 8, items);
    EXPECT_FLOAT_EQ (p.getModDepth (0, drive), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("lfo1_depth")->getValue(), 0.0f);

    // TIMBRE B goes to the next free slot; a dismissed or unknown reply does nothing.
    const int before = f.entries().size();
    w.routeLaneToTarget (1, "TIMBRE B", 1, 0, items);
    w.routeLaneToTarget (1, "TIMBRE B", 1, 99, items);
    EXPECT_FALSE (p.isModSlotActive (1));
    EXPECT_EQ (f.entries().size(), before);
    EXPECT_EQ (w.playModSlotFor (1), 1);
}

TEST (PatternRouting, RoutesUndoAndRedoWithTheirSlotAndParameters)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    allSlotsOff (p);
    const int cutoff = target ("cutoff");
    FenkModTargetItemMap items { { 1, cutoff } };

    w.routeLaneToTarget (0, "TIMBRE A", 0, 1, items);
    // A later, unrelated step: undoing it keeps the route.
    p.undoManager.beginNewTransaction ("Later");
    fenkpattest::setPlain (p, "filtenv", -0.7f);
    p.flushParamsToState();
    ASSERT_TRUE (p.undoManager.undo());
    p.syncEngineFromState();
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 0.5f);
    EXPECT_TRUE (p.isModSlotActive (0));

    ASSERT_TRUE (p.undoManager.undo());   // the routing itself
    p.syncEngineFromState();
    EXPECT_FALSE (p.isModSlotActive (0));
    EXPECT_NEAR (p.getModDepth (0, cutoff), 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("lfo1_depth")->getValue(), 0.0f);

    ASSERT_TRUE (p.undoManager.redo());
    p.syncEngineFromState();
    EXPECT_TRUE (w.isPlayModSlotOf (0, 0));
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 0.5f);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("lfo1_depth")->getValue(), 1.0f);
}

TEST (PatternRouting, NoFreeSlotShowsANoticeAndChangesNothing)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, true, nullptr);
    p.undoManager.clearUndoHistory();
    std::vector<std::pair<juce::String, juce::String>> notices;
    w.onNotice = [&] (const juce::String& title, const juce::String& text) { notices.push_back ({ title, text }); };

    w.openLaneTargetMenu (1, "TIMBRE B");
    w.toggleAccent303();
    ASSERT_EQ (notices.size(), 2u);
    EXPECT_EQ (notices[0].first, "PLAY TIMBRE B");
    EXPECT_EQ (notices[0].second, "All 12 MOD slots are in use. Free one to route TIMBRE B.");
    EXPECT_EQ (notices[1].first, "ACCENT 303");
    EXPECT_EQ (notices[1].second, "All 12 MOD slots are in use. Free one to route ACCENT.");
    EXPECT_EQ (f.entries().size(), 0);
    EXPECT_FALSE (w.accent303Button.getToggleState());
}

TEST (PatternRouting, Accent303AddsItsRoutesAndClosesAWideOpenLowPass)
{
    struct Case
    {
        const char* what;
        float filterType, cutoffHz, envAmount;
        float expectedCutoff, expectedEnv;
    };
    const Case cases[] = {
        { "LP at 12 kHz", 0, 12000, 0.01f, 650, 0.4f },
        { "LADDER at 9 kHz", 4, 9000, -0.3f, 650, -0.3f },
        { "BP at 12 kHz", 1, 12000, 0.01f, 12000, 0.4f },
        { "LP at 3 kHz", 0, 3000, 0.5f, 3000, 0.5f },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        PatternFixture f;
        auto& p = f.p();
        auto& w = f.w();
        allSlotsOff (p);
        fenkpattest::setPlain (p, "filttype", k.filterType);
        setCutoffHz (p, k.cutoffHz);
        ASSERT_NEAR (cutoffHz (p), k.cutoffHz, k.cutoffHz * 0.01);
        fenkpattest::setPlain (p, "filtenv", k.envAmount);
        p.flushParamsToState();
        p.undoManager.clearUndoHistory();

        click (w.accent303Button);
        ASSERT_EQ (f.entries(), juce::StringArray ("ACCENT 303"));
        EXPECT_EQ (w.accentModSlot(), 0);
        EXPECT_TRUE (w.accent303Button.getToggleState());
        EXPECT_FLOAT_EQ (p.getModDepth (0, target ("filtenv")), 0.5f);
        EXPECT_FLOAT_EQ (p.getModDepth (0, target ("cutoff")), 0.3f);
        EXPECT_FLOAT_EQ (p.getModDepth (0, target ("fxSat_drive")), 0.4f);
        EXPECT_NEAR (cutoffHz (p), k.expectedCutoff, k.expectedCutoff * 0.01);
        EXPECT_NEAR (plain (p, "filtenv"), k.expectedEnv, 1.0e-4f);

        // One undo takes back the routes, the slot and the parameters.
        ASSERT_TRUE (p.undoManager.undo());
        p.syncEngineFromState();
        EXPECT_FALSE (p.isModSlotActive (0));
        EXPECT_NEAR (cutoffHz (p), k.cutoffHz, k.cutoffHz * 0.01);
        EXPECT_NEAR (plain (p, "filtenv"), k.envAmount, 1.0e-4f);
        ASSERT_TRUE (p.undoManager.redo());
        p.syncEngineFromState();
        EXPECT_EQ (w.accentModSlot(), 0);
        EXPECT_NEAR (cutoffHz (p), k.expectedCutoff, k.expectedCutoff * 0.01);
    }
}

TEST (PatternRouting, Accent303KeepsExistingRoutesAndRemovingFreesTheSlot)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    allSlotsOff (p);
    // An ACCENT PLAY slot that already routes cutoff at -0.2 and one more target.
    w.ensurePlayModSlot (2, 3);
    p.setModDepth (2, target ("cutoff"), -0.2f);
    p.setModDepth (2, target ("pan"), 0.6f);
    ASSERT_GE (target ("pan"), 0);
    EXPECT_EQ (w.playModSlotFor (3), 2);

    w.toggleAccent303();
    EXPECT_EQ (w.accentModSlot(), 2);
    EXPECT_FLOAT_EQ (p.getModDepth (2, target ("cutoff")), -0.2f);
    EXPECT_FLOAT_EQ (p.getModDepth (2, target ("filtenv")), 0.5f);

    // Off: the three go, the fourth keeps the slot on.
    w.toggleAccent303();
    EXPECT_EQ (f.entries()[0], "Remove ACCENT 303");
    EXPECT_EQ (w.accentModSlot(), -1);
    EXPECT_TRUE (p.isModSlotActive (2));
    EXPECT_FLOAT_EQ (p.getModDepth (2, target ("pan")), 0.6f);
    EXPECT_FALSE (w.accent303Button.getToggleState());

    // Without the fourth route, removing it frees the slot.
    p.setModDepth (2, target ("pan"), 0.0f);
    w.toggleAccent303();
    w.toggleAccent303();
    EXPECT_FALSE (p.isModSlotActive (2));
}

//==============================================================================
TEST (PatternLaneToolsWindows, TheRealMenuAlertAndRangeBoxOpenAndCloseLeavingSlotsAlone)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    allSlotsOff (p);
    w.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    w.setVisible (true);
    // A real menu closes at once while the process has no focused window:
    // wait until the window's focus has arrived (the wait asks for it).
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return w.isShowing() && juce::Process::isForegroundProcess(); }));
    auto* modal = juce::ModalComponentManager::getInstance();

    // TARGET: the real target menu; dismissed, every slot stays as it was.
    click (w.targetAButton);
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    fenkuitest::pumpFor (50);
    for (int s = 0; s < 11; ++s)
        EXPECT_FALSE (p.isModSlotActive (s)) << s;
    EXPECT_EQ (f.entries().size(), 0);

    // GEN's right click: the range box opens over the window.
    auto& gen = w.genButtons[(size_t) octaveLane];
    gen.mouseDown (mouseAt (gen, { 4, 4 }, fenkpattest::rightButton));
    gen.mouseUp (mouseAt (gen, { 4, 4 }));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return modal->getNumModalComponents() > 0; }));
    modal->cancelAllModalComponents();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return modal->getNumModalComponents() == 0; }));
    // TIE has none.
    auto& tie = w.genButtons[7];
    tie.mouseDown (mouseAt (tie, { 4, 4 }, fenkpattest::rightButton));
    tie.mouseUp (mouseAt (tie, { 4, 4 }));
    fenkuitest::pumpFor (50);
    EXPECT_EQ (modal->getNumModalComponents(), 0);

    // No free slot: the real alert.
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, true, nullptr);
    click (w.targetBButton);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return modal->getNumModalComponents() > 0; }));
    modal->cancelAllModalComponents();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return modal->getNumModalComponents() == 0; }));
    w.removeFromDesktop();
}
