/*
 * Checks on a live editor that both engines' panels, the SHAPE boxes with their drawn-cycle editor
 * and the CONTROLS row are wired to the processor's parameters. Each test builds its own
 * EditorFixture, then writes a parameter and reads the control, or works the control and reads the
 * parameter. Most bindings are read from the control's midiParam property instead of being moved
 * one by one. Clicks are only posted by triggerClick, so those steps run the message loop before
 * they look at the result.
 */
#include "ui/editor/FenkEditorContent.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

using fenkeditortest::EditorFixture;

namespace
{
// A control without the property yields an empty string, so an unbound control fails the
// comparison with its ID.
juce::String midiParamOf (const juce::Component& c) { return c.getProperties()["midiParam"].toString(); }

// v is the 0 to 1 position, not the parameter's own unit. ASSERT_NE leaves only this helper, so an
// unknown ID is reported and the calling test carries on.
void setNormalised (FenkAudioProcessor& p, const juce::String& id, float v)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (v);
}
} // namespace

TEST (EditorEngines, ControlsAreBoundToTheirEnginesParameters)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    const char* timbre[] = { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant" };
    for (int e = 0; e < 2; ++e)
    {
        // Engine A's IDs are bare and engine B's end in _b: bright on the first pass, bright_b on
        // the second.
        const juce::String suffix = e == 0 ? "" : "_b";
        auto& eng = c.engines[(size_t) e];
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ (midiParamOf (eng.timbre[i].knob), timbre[i] + suffix);
        const std::pair<FenkEditorContent::CaptionedKnob*, const char*> rest[] = {
            { &eng.pulseWidth, "pw" }, { &eng.crush, "crush" }, { &eng.cycle, "cycle" }, { &eng.weight, "weight" },
            { &eng.shapeAmount, "shapeinf" }, { &eng.air, "air" }, { &eng.mesh, "mesh" }, { &eng.pan, "pan" } };
        for (auto& [k, id] : rest)
            EXPECT_EQ (midiParamOf (k->knob), id + suffix);
        EXPECT_EQ (midiParamOf (eng.engineSlot), "shapeinf" + suffix);
        EXPECT_TRUE ((bool) eng.pan.knob.getProperties()["centreArc"]);
        EXPECT_TRUE ((bool) eng.shapeAmount.knob.getProperties()["smallKnob"]);
        EXPECT_EQ (eng.engineSlot.getProperties()["winSkin"].toString(), "engineslot");
        EXPECT_EQ (eng.shapeBox.getProperties()["winSkin"].toString(), "filtcombo");
        EXPECT_FALSE (eng.shape2Box.getProperties().contains ("winSkin"));
        EXPECT_EQ (eng.keyButton.getProperties()["winSkin"].toString(), "engkey");

        // A shapeinf change moves both of its controls.
        setNormalised (*f.processor, "shapeinf" + suffix, 0.7f);
        EXPECT_NEAR (eng.engineSlot.getValue(), 0.7, 1.0e-3);
        EXPECT_NEAR (eng.shapeAmount.knob.getValue(), eng.engineSlot.getValue(), 1.0e-6);

        // KEY follows cyclekey both ways.
        setNormalised (*f.processor, "cyclekey" + suffix, 1.0f);
        EXPECT_TRUE (eng.keyButton.getToggleState());
        // The toggle is on at this point, so one click has to bring the parameter below 0.5.
        eng.keyButton.triggerClick();
        fenkeditortest::runMessageLoop (20);
        EXPECT_LT (f.processor->parameters.getParameter ("cyclekey" + suffix)->getValue(), 0.5f);

        // SHAPE boxes: the eight items, bound to shape / shape2.
        ASSERT_EQ (eng.shapeBox.getNumItems(), 8);
        EXPECT_EQ (eng.shapeBox.getItemText (0), "SAW");
        EXPECT_EQ (eng.shapeBox.getItemText (7), "DRAW");
        // Eight items share the range, so 1.0 is the last index, 7. Item IDs start at 1, which
        // makes that ID 8, DRAW.
        setNormalised (*f.processor, "shape2" + suffix, 1.0f);
        EXPECT_EQ (eng.shape2Box.getSelectedId(), 8);
    }

    // 19 engine B controls wear the engine-B look; engine A the content's.
    EXPECT_EQ (&c.engines[1].timbre[0].knob.getLookAndFeel(), &c.engineBLookAndFeel);
    EXPECT_EQ (&c.engines[1].engineSlot.getLookAndFeel(), &c.engineBLookAndFeel);
    EXPECT_EQ (&c.engines[1].shape2Box.getLookAndFeel(), &c.engineBLookAndFeel);
    EXPECT_EQ (&c.engines[0].timbre[0].knob.getLookAndFeel(), &c.mainLookAndFeel);
    EXPECT_EQ (&c.engines[1].keyButton.getLookAndFeel(), &c.mainLookAndFeel);
}

TEST (EditorEngines, DrawOpensOnlyFromTheListAndWaveNeedsALiteralTable)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // Each open is seen as the drawn-cycle slot the DRAW WAVE editor edits.
    std::vector<int> opened;
    // Matches by address, not by content, so two slots with equal samples are still told apart. It
    // dereferences drawEditorWindows, so call it only after a pick has created the windows.
    auto record = [&] {
        auto& editor = c.drawEditorWindows->drawWave->content;
        const float* cycle = editor.getCurrentCycle();
        for (int slot = 0; slot < 4; ++slot)
            if (cycle == f.processor->waveData.drawnCycles[(size_t) slot].data())
                opened.push_back (slot);
        editor.commitAndClose();
    };

    // DRAW from the parameter (automation, preset): no editor.
    setNormalised (*f.processor, "shape_b", 1.0f);
    ASSERT_EQ (c.engines[1].shapeBox.getSelectedId(), 8);
    EXPECT_TRUE (opened.empty());

    // Picked in the popup: every time, also when already selected.
    EXPECT_EQ (c.drawEditorWindows, nullptr);
    // A SafePointer turns null if the box is deleted before a popup answers. Calling
    // applyPopupResult directly makes the pick without showing a menu.
    juce::Component::SafePointer<juce::Component> box (&c.engines[1].shapeBox);
    FenkEditorContent::ShapeComboBox::applyPopupResult (box, 8);
    record();
    FenkEditorContent::ShapeComboBox::applyPopupResult (box, 8);
    record();
    juce::Component::SafePointer<juce::Component> box2 (&c.engines[0].shape2Box);
    FenkEditorContent::ShapeComboBox::applyPopupResult (box2, 8);
    record();
    // ID 3 is not DRAW, so the editor that the last record() closed has to stay hidden.
    FenkEditorContent::ShapeComboBox::applyPopupResult (box2, 3);
    EXPECT_FALSE (c.drawEditorWindows->drawWave->content.isVisible());
    // Engine B's first SHAPE is slot 2, engine A's second slot 1.
    const std::vector<int> expected { 2, 2, 1 };
    EXPECT_EQ (opened, expected);

    // The pencil shows beside a DRAW box and opens its slot.
    c.resized();
    EXPECT_TRUE (c.engines[1].drawButton.isVisible());
    // Engine A's second box was moved to item 3 above, so its pencil is gone while engine B's box
    // still stands at DRAW.
    EXPECT_FALSE (c.engines[0].draw2Button.isVisible());
    c.engines[1].drawButton.triggerClick();
    fenkeditortest::runMessageLoop (20);
    record();
    EXPECT_EQ (opened.back(), 2);

    // WAVE (ID 7) only while a literal wavetable is loaded.
    EXPECT_FALSE (c.engines[0].shapeBox.isItemEnabled (7));
    // This is a plain write to a flag, so refreshShapeItemsEnabled is called after each change to
    // carry it to the boxes of both engines.
    f.processor->wavetable.literalTableActive = true;
    c.refreshShapeItemsEnabled();
    EXPECT_TRUE (c.engines[0].shapeBox.isItemEnabled (7));
    EXPECT_TRUE (c.engines[1].shape2Box.isItemEnabled (7));
    f.processor->wavetable.literalTableActive = false;
    c.refreshShapeItemsEnabled();
    EXPECT_FALSE (c.engines[1].shape2Box.isItemEnabled (7));
}

TEST (EditorEngines, GridFollowsTheSectionAndItsPlaces)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.resized();
    auto& a = c.engines[0];
    auto& b = c.engines[1];
    ASSERT_TRUE (a.timbre[0].knob.isVisible());
    EXPECT_FALSE (a.shapeAmount.knob.isVisible());
    // Row 0 col 0 is BRIGHT; engine B sits 453.75 px to the right.
    EXPECT_NEAR (b.timbre[0].knob.getX() - a.timbre[0].knob.getX(), 454, 1);
    EXPECT_EQ (a.weight.knob.getY(), a.timbre[0].knob.getY());
    EXPECT_EQ (a.pan.knob.getX(), a.crush.knob.getX());
    EXPECT_GT (a.pan.knob.getY(), a.crush.knob.getY());
    EXPECT_EQ (a.shapeLabel.getText(), "SHAPE 1");
    EXPECT_EQ (a.shape2Label.getText(), "SHAPE 2");
}

TEST (EditorControlsRow, KnobsBoundAndChoiceKnobsShowWordsFromTheStart)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Written before makeEditor, so the words checked below come from the editor's opening state
    // and not from a later change. The three modes are 0, 1 and 2, which puts the middle one at
    // 0.5.
    setNormalised (p, "engmode", 0.5f);     // MIX
    f.makeEditor();
    auto& c = f.content();

    auto row = c.controlsRowKnobs();
    const char* ids[] = { "position", "curve", "morphblur", "posspread", "glide", "detail",
                          "random", "engmode", "glidemode", "glidetime", "pitch", "gain" };
    const char* captions[] = { "POSITION", "CURVE", "BLUR", "SPREAD", "BLEND", "DETAIL",
                               "RANDOM", "ENGINE", "GLIDE", "GL TIME", "PITCH", "GAIN" };
    // IDs and captions are matched by position, so a reordered row fails even if each knob is
    // still bound.
    for (size_t i = 0; i < row.size(); ++i)
    {
        EXPECT_EQ (midiParamOf (row[i]->knob), ids[i]);
        EXPECT_EQ (row[i]->caption.getText(), captions[i]);
    }
    EXPECT_EQ (midiParamOf (c.fmKnobs[3].knob), "fm_ratio");
    EXPECT_EQ (midiParamOf (c.bodyHarmKnobs[7].knob), "hb_gain3");

    // Words, not numbers, from the moment the editor opens.
    EXPECT_EQ (c.wavetableKnobs[5].knob.getTextFromValue (c.wavetableKnobs[5].knob.getValue()), "MIX");
    EXPECT_EQ (c.glideModeKnob.knob.getTextFromValue (0.0), "OFF");
    EXPECT_EQ (c.fmKnobs[0].knob.getTextFromValue (1.0), "RING");
    EXPECT_EQ (c.fmKnobs[1].knob.getTextFromValue (1.0), "SELF");
    // The ratio knob's value is an index, not the ratio: 2 reads x1, and a typed 1.75 comes back
    // as 3.
    EXPECT_EQ (c.fmKnobs[3].knob.getTextFromValue (2.0), "x1");
    // Typed words are matched without regard to case or outer spaces: " b " is B, index 2.
    EXPECT_EQ (c.wavetableKnobs[5].knob.getValueFromText (" b "), 2.0);
    EXPECT_EQ (c.fmKnobs[3].knob.getValueFromText ("1.75"), 3.0);
    // The value is in seconds but the text in milliseconds: 0.25 reads 250 ms, and a bare 100 is
    // taken as 0.1.
    EXPECT_EQ (c.glideTimeKnob.knob.getTextFromValue (0.25), "250 ms");
    EXPECT_NEAR (c.glideTimeKnob.knob.getValueFromText ("100"), 0.1, 1.0e-6);

    // Typed into the text box, the word sets the parameter.
    c.wavetableKnobs[5].knob.setValue (c.wavetableKnobs[5].knob.getValueFromText ("A"), juce::sendNotificationSync);
    EXPECT_EQ (p.parameters.getParameter ("engmode")->getValue(), 0.0f);

    // CONTROLS is open by default; FM is collapsed, so its row is hidden;
    // the H-BODY row shows only while hb_amt is above zero (or always shown).
    c.resized();
    EXPECT_TRUE (c.wavetableKnobs[0].knob.isVisible());
    EXPECT_FALSE (c.fmKnobs[0].knob.isVisible());
    EXPECT_EQ (c.blurKnob.knob.getX() - c.wavetableKnobs[1].knob.getX(), 72);
}
