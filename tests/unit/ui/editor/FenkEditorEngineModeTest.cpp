// The ENGINE mode's hold on the engine panels: with A alone or B alone the
// silent engine shows no control, registers no modulation target and opens
// no AIR COLOR popup; MIX and values the mode cannot take show both.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "unit/ui/modulation/FenkModDisplayTestSupport.h"

using namespace fenkeditortest;

namespace
{
// Every control of an engine that the mode shows or hides.
std::vector<juce::Component*> engineControls (FenkEditorContent& c, int e)
{
    auto& eng = c.engines[(size_t) e];
    std::vector<juce::Component*> list { &eng.shapeBox, &eng.shape2Box, &eng.shapeLabel, &eng.shape2Label,
                                         &eng.engineSlot, &eng.keyButton };
    for (int cell = 0; cell < 15; ++cell)
    {
        auto& k = c.engineGridKnob (e, cell);
        list.push_back (&k.knob);
        list.push_back (&k.caption);
    }
    return list;
}

int countVisible (const std::vector<juce::Component*>& list)
{
    int n = 0;
    for (auto* comp : list)
        n += comp->isVisible() ? 1 : 0;
    return n;
}

bool isTarget (const FenkModOverlay& overlay, const juce::String& id)
{
    for (const auto& e : overlay.getTargets())
        if (e.target == modTargetIndexOf (id))
            return true;
    return false;
}

// Turns the CONTROLS row's ENGINE knob to A, MIX or B, as a drag ends.
void turnEngineKnob (FenkEditorContent& c, int mode)
{
    auto& knob = c.wavetableKnobs[5].knob;
    const double v = knob.getMinimum() + (knob.getMaximum() - knob.getMinimum()) * mode / 2.0;
    knob.setValue (v, juce::sendNotificationSync);
}
} // namespace

TEST (EditorEngineMode, AAloneAndBAloneHideTheSilentEngine)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const auto a = engineControls (c, 0), b = engineControls (c, 1);
    ASSERT_EQ (p.currentEngineMode(), 1);
    ASSERT_EQ (countVisible (a), (int) a.size());
    ASSERT_EQ (countVisible (b), (int) b.size());

    struct Case
    {
        int mode;
        bool aShown, bShown;
    };
    for (const auto& k : { Case { 0, true, false }, Case { 2, false, true }, Case { 1, true, true } })
    {
        turnEngineKnob (c, k.mode);
        ASSERT_EQ (p.currentEngineMode(), k.mode);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == k.mode; })) << k.mode;
        EXPECT_EQ (countVisible (a), k.aShown ? (int) a.size() : 0) << k.mode;
        EXPECT_EQ (countVisible (b), k.bShown ? (int) b.size() : 0) << k.mode;
        // FENK_SHOT_DIR keeps a picture of the ENGINES section (shown at a third of the scale).
        fenkmodtest::saveShot (c.createComponentSnapshot (c.laidOut.engineAreas[0].getUnion (c.laidOut.engineAreas[1]), true, 0.34f),
                               "engineMode" + juce::String (k.mode));
        // The hidden knobs take no routes: their targets are gone with them.
        for (const char* id : { "bright", "air", "pan", "shapeinf" })
        {
            EXPECT_EQ (isTarget (c.modOverlay, id), k.aShown) << id << " " << k.mode;
            EXPECT_EQ (isTarget (c.modOverlay, juce::String (id) + "_b"), k.bShown) << id << " " << k.mode;
        }
    }
}

TEST (EditorEngineMode, TheSilentEnginesAirColorPopupDoesNotOpen)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& popup = c.airColorPopup;

    // Open for B while both play; A alone closes it.
    c.openAirColorPopup (true, &c.engines[1].air.knob);
    ASSERT_TRUE (popup.isOpen());
    turnEngineKnob (c, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == 0; }));
    EXPECT_FALSE (popup.isOpen());

    // Neither the knob's own path nor ASSIGN TO's "AIR COLOR..." opens B's now.
    c.openAirColorPopup (true, &c.engines[1].air.knob);
    EXPECT_FALSE (popup.isOpen());
    c.overlayExtraItemChosen (modTargetIndexOf ("air_b"), 0);
    EXPECT_FALSE (popup.isOpen());
    c.openAirColorPopup (false, &c.engines[0].air.knob);
    EXPECT_TRUE (popup.isOpen());
    EXPECT_FALSE (popup.servesEngineB());
    popup.close();

    // B alone: A's popup stays shut.
    turnEngineKnob (c, 2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == 2; }));
    c.openAirColorPopup (false, &c.engines[0].air.knob);
    EXPECT_FALSE (popup.isOpen());
}

TEST (EditorEngineMode, AModeOutsideZeroToTwoReadsAsMix)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    turnEngineKnob (c, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == 0; }));

    // A broken override (as a modulated mode publishes it) is MIX, for the
    // engine and the editor alike.
    for (int broken : { 3, -1, 77 })
    {
        p.engineModeOverride.store (broken);
        p.engineModeOverridden.store (true);
        EXPECT_EQ (p.currentEngineMode(), 1) << broken;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == 1; })) << broken;
        EXPECT_TRUE (c.engines[1].timbre[0].knob.isVisible());
        EXPECT_TRUE (c.engines[0].timbre[0].knob.isVisible());
    }
    p.engineModeOverridden.store (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.engineView.shownEngineMode == 0; }));

    c.applyEngineModeVisibility (9);
    EXPECT_EQ (c.engineView.shownEngineMode, 1);
    EXPECT_TRUE (c.engineModeShows (0) && c.engineModeShows (1));
}
