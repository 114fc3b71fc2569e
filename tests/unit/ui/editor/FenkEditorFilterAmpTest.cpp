/*
 * Drives the filter, amp envelope, unison, BODY and seed controls through the processor's
 * parameters and checks what the editor shows: bindings, value texts, positions and visibility.
 * Each test owns an EditorFixture, and settings that the editor must find when it opens are
 * written between makeProcessor and makeEditor. A parameter write reaches the bound combos and
 * toggles at once, while a filter panel takes up a new type on the content's tick, so those tests
 * run the message loop first. The RAND test also covers undo, and the last one covers the backdrop
 * field.
 */
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/carapace/FenkWindowSkin.h"

using fenkeditortest::EditorFixture;
using fenkeditortest::runMessageLoop;
using fenkeditortest::runMessageLoopUntil;

namespace
{
namespace sections = fenkeditorsections;

juce::String midiParamOf (const juce::Component& c) { return c.getProperties()["midiParam"].toString(); }
// An untagged component gives an empty string, so a missing tag fails the comparison.
juce::String winSkinOf (const juce::Component& c) { return c.getProperties()["winSkin"].toString(); }

// Works in the 0 to 1 range; setReal is the one for real units. An unknown ID ends only the
// helper, not the test that called it.
void setNormalised (FenkAudioProcessor& p, const juce::String& id, float v)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (v);
}

// Takes the parameter's own units, so callers can write filttype 9 or univoices 3. convertTo0to1
// maps the number through the parameter's range, because the host is told normalised values.
void setReal (FenkAudioProcessor& p, const juce::String& id, float real)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (real));
}

// Direct children of the root drawn with the look-and-feel.
int countUsing (juce::Component& root, juce::LookAndFeel& lnf)
{
    // getLookAndFeel falls back to the parent's look, so a child with none of its own is counted
    // under the look it inherits.
    int n = 0;
    for (auto* child : root.getChildren())
        n += &child->getLookAndFeel() == &lnf ? 1 : 0;
    return n;
}
} // namespace

TEST (EditorFilterPanels, EachPanelIsBoundToItsFiltersIdsAndLook)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    // The order has to match allKnobs, since the loop below pairs the two by index. Both filters
    // use the same list: cutoff becomes f2_cutoff on the second pass.
    const char* knobIds[16] = { "cutoff", "resonance", "filtenv", "fattack", "fdecay", "fsustain", "frelease", "keytrack",
                                "filtreso_modes", "filtreso_inharm", "filtreso_damp", "filtreso_pos", "filtreso_excite",
                                "filtreso_spread", "filtreso_mix", "filtreso_gain" };
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        const juce::String prefix = k == 0 ? "" : "f2_";
        auto& panel = c.filterPanels[(size_t) k];
        // These 16 knobs, the five combos, the anchor slider and the AUTO GAIN toggle make up the
        // 23 FILTER 2 controls in the count at the end.
        auto knobs = panel.allKnobs();
        for (size_t i = 0; i < knobs.size(); ++i)
            EXPECT_EQ (midiParamOf (knobs[i]->knob), prefix + knobIds[i]);
        EXPECT_EQ (midiParamOf (panel.anchorSlider), prefix + "keytrack_anchor");

        // Combos and the AUTO GAIN toggle follow their parameters.
        const std::pair<juce::ComboBox*, const char*> combos[] = { { &panel.typeBox, "filttype" },
                                                                   { &panel.slopeBox, "filtslope" },
                                                                   { &panel.stagesBox, "filtstages" },
                                                                   { &panel.shiftBox, "filtshift" },
                                                                   { &panel.materialBox, "filtreso_material" } };
        for (auto& [box, id] : combos)
        {
            // The top and then the bottom of the range are tried. Item IDs start at 1, so the last
            // ID equals the item count (10 for the type box), and 0 gives ID 1.
            setNormalised (*f.processor, prefix + id, 1.0f);
            EXPECT_EQ (box->getSelectedId(), box->getNumItems()) << id;
            setNormalised (*f.processor, prefix + id, 0.0f);
            EXPECT_EQ (box->getSelectedId(), 1) << id;
        }
        // Off and then on, so at least one of the two writes has to move the toggle, whatever its
        // default.
        setNormalised (*f.processor, prefix + "filtreso_autogain", 0.0f);
        EXPECT_FALSE (panel.autoGainButton.getToggleState());
        setNormalised (*f.processor, prefix + "filtreso_autogain", 1.0f);
        EXPECT_TRUE (panel.autoGainButton.getToggleState());

        ASSERT_EQ (panel.typeBox.getNumItems(), 10);
        EXPECT_EQ (panel.typeBox.getItemText (9), "RESO");
        ASSERT_EQ (panel.materialBox.getNumItems(), 15);
        EXPECT_EQ (panel.materialBox.getItemText (0), "HARMONIC");
        EXPECT_EQ (panel.materialBox.getItemText (14), "SCATTER");
        EXPECT_EQ (panel.stagesBox.getItemText (3), "8 ST");

        // Window art tags of the combos and the toggle.
        for (juce::Component* box : std::initializer_list<juce::Component*> {
                 &panel.typeBox, &panel.anchorSlider, &panel.slopeBox, &panel.stagesBox, &panel.shiftBox, &panel.materialBox })
            EXPECT_EQ (winSkinOf (*box), "filtcombo");
        EXPECT_EQ (winSkinOf (panel.autoGainButton), "fxtoggle");

        // FILTER 2 wears the engine-B look; FILTER 1 the content's.
        auto& lnf = k == 0 ? static_cast<juce::LookAndFeel&> (c.mainLookAndFeel) : c.engineBLookAndFeel;
        EXPECT_EQ (&panel.cutoff.knob.getLookAndFeel(), &lnf);
        EXPECT_EQ (&panel.materialBox.getLookAndFeel(), &lnf);
        EXPECT_EQ (&panel.autoGainButton.getLookAndFeel(), &lnf);
        EXPECT_EQ (&panel.anchorSlider.getLookAndFeel(), &lnf);
    }
    // 8 timbre knobs, 11 more ENGINE B controls and 23 FILTER 2 controls.
    EXPECT_EQ (countUsing (c, c.engineBLookAndFeel), 42);
}

TEST (EditorFilterPanels, EnvelopeKnobsRepaintOnlyTheirOwnDisplay)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // Lets the repaints from opening the editor run out, so they are not counted against the
    // writes below.
    runMessageLoop (50);
    const auto before = c.filterView.filterEnvRepaints;

    const char* ids[] = { "fattack", "fdecay", "fsustain", "frelease" };
    for (int k = 0; k < 2; ++k)
        for (auto* id : ids)
        {
            // A fresh copy on each pass, so a write is judged by its own repaint and not by
            // earlier ones. Index 1 - k is the other filter, whose counter must not move at all.
            const auto was = c.filterView.filterEnvRepaints;
            setNormalised (*f.processor, (k == 0 ? "" : "f2_") + juce::String (id), 0.37f);
            runMessageLoop (20);
            EXPECT_GT (c.filterView.filterEnvRepaints[(size_t) k], was[(size_t) k]) << id;
            EXPECT_EQ (c.filterView.filterEnvRepaints[(size_t) (1 - k)], was[(size_t) (1 - k)]) << id;
        }
    // Changes elsewhere repaint neither.
    const auto was = c.filterView.filterEnvRepaints;
    // Two near misses: cutoff belongs to FILTER 1 but not to its envelope, and aattack is an
    // envelope time, but the amp's.
    setNormalised (*f.processor, "cutoff", 0.2f);
    setNormalised (*f.processor, "aattack", 0.2f);
    runMessageLoop (20);
    EXPECT_EQ (c.filterView.filterEnvRepaints, was);
    EXPECT_NE (c.filterView.filterEnvRepaints, before);

    // The displays read their own filter's envelope.
    EXPECT_NEAR (c.filterPanels[1].envDisplay.paramValue ("f2_fsustain"), 0.37f, 1.0e-3f);
}

TEST (EditorFilterPanels, FirstTickArrangesBothPanelsAndTypesPickTheirControls)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Set before makeEditor, because the editor takes its collapsed sections from the state as it
    // opens; the ASSERT below confirms that it did.
    p.parameters.state.setProperty ("filterCollapsed", false, nullptr);
    f.makeEditor();
    auto& c = f.content();
    ASSERT_FALSE (c.sectionView.sectionCollapsed[sections::filter]);
    // -1 means that no type has been arranged yet. The first tick does that, not the opening of
    // the editor, so both panels keep -1 until the message loop runs.
    EXPECT_EQ (c.filterPanels[0].shownFilterType, -1);
    EXPECT_EQ (c.filterPanels[1].shownFilterType, -1);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return c.filterPanels[0].shownFilterType >= 0 && c.filterPanels[1].shownFilterType >= 0; }));
    EXPECT_EQ (c.filterPanels[0].shownFilterType, 0);
    EXPECT_EQ (c.filterPanels[1].shownFilterType, 0);

    // FILTER 2 is not shown while it is off, whatever its types.
    auto& f1 = c.filterPanels[0];
    auto& f2 = c.filterPanels[1];
    EXPECT_TRUE (f1.cutoff.knob.isVisible());
    EXPECT_FALSE (f2.cutoff.knob.isVisible());
    EXPECT_FALSE (f2.envDisplay.isVisible());

    // A row holds a type index and which of the slope, stages, shift and resonator controls that
    // type brings up. CMB, index 3, brings up none of them.
    struct Case { int type; bool slope, stages, shift, reso; };
    const Case cases[] = { { 0, true, false, false, false },  // LP
                           { 3, false, false, false, false }, // CMB
                           { 4, true, false, false, false },  // LADDER
                           { 6, false, false, true, false },  // FORMANT
                           { 7, true, false, false, false },  // NOTCH
                           { 8, false, true, false, false },  // PHASER
                           { 9, false, false, false, true } }; // RESO
    // Taken while type 0 is shown, so this is the height without the resonator row. The RESO case
    // has to add 99 px to it, the other cases nothing.
    const int closedHeight = c.sectionExpandedHeight (sections::filter);
    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.type);
        // On the first pass type 0 is already shown and the wait ends at once. For the later ones
        // the tick has to come first, or the checks would read the previous type's layout.
        setReal (p, "filttype", (float) t.type);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return f1.shownFilterType == t.type; }));   // the content's tick
        EXPECT_EQ (f1.slopeBox.isVisible(), t.slope);
        EXPECT_EQ (f1.slopeLabel.isVisible(), t.slope);
        EXPECT_EQ (f1.stagesBox.isVisible(), t.stages);
        EXPECT_EQ (f1.shiftBox.isVisible(), t.shift);
        EXPECT_EQ (f1.materialBox.isVisible(), t.reso);
        EXPECT_EQ (f1.resonator[0].knob.isVisible(), t.reso);
        EXPECT_EQ (f1.gain.knob.isVisible(), t.reso);
        EXPECT_EQ (f1.autoGainButton.isVisible(), t.reso);
        EXPECT_EQ (c.sectionView.resonatorRowShown, t.reso);
        EXPECT_EQ (c.sectionExpandedHeight (sections::filter), closedHeight + (t.reso ? 99 : 0));
        // The same knob sets a decay time in a RESO bank, so its caption follows the type.
        EXPECT_EQ (f1.reso.caption.getText(), t.reso ? "DECAY" : "RESO");
        // Only the shown filter's controls, never FILTER 2's.
        EXPECT_FALSE (f2.resonator[0].knob.isVisible());
    }

    // RESO row: the second row sits 98 px under the first, BODY below it.
    EXPECT_EQ (f1.resonator[0].knob.getY() - f1.cutoff.knob.getY(), 98);
    EXPECT_EQ (f1.resonator[0].knob.getX(), f1.cutoff.knob.getX());

    // With FILTER 2 on and selected, its panel takes the same place.
    p.addFilter2();
    // selectedFilter counts from 0, so 1 is FILTER 2. It is written directly here, and resized()
    // then lays out the panels for it.
    c.filterView.selectedFilter = 1;
    c.resized();
    EXPECT_TRUE (f2.cutoff.knob.isVisible());
    EXPECT_FALSE (f1.cutoff.knob.isVisible());
    // FILTER 1's controls are hidden by now but still have bounds, so equal bounds mean that the
    // panels swap in place.
    EXPECT_EQ (f2.cutoff.knob.getBounds(), f1.cutoff.knob.getBounds());
    EXPECT_EQ (f2.envDisplay.getBounds(), f1.envDisplay.getBounds());
}

TEST (EditorFilterPanels, ValueTextsOfCutoffResoTimesAndModes)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    auto& f1 = c.filterPanels[0];
    auto& f2 = c.filterPanels[1];

    setNormalised (p, "cutoff", 0.5f);
    EXPECT_EQ (f1.cutoff.knob.getTextFromValue (f1.cutoff.knob.getValue()), "632 Hz");

    // RESO: a decay time only while that filter is a RESO bank.
    setReal (p, "f2_filttype", 9.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return f2.shownFilterType == 9; }));   // the content's tick
    EXPECT_EQ (f2.reso.knob.getTextFromValue (1.0), "INF");
    EXPECT_NEAR (f2.reso.knob.getValueFromText ("inf"), 1.0, 1.0e-9);
    EXPECT_NE (f1.reso.knob.getTextFromValue (1.0), "INF");

    // ATK, DEC, REL show times and take typed units; SUS does not.
    for (auto* k : { &f1.env[0], &f2.env[1], &f1.env[3], &c.ampKnobs[0], &c.ampKnobs[3] })
    {
        // The knob's unit is seconds: 100 MS becomes 0.1 and 5 sec stays 5. Upper-case units are
        // taken too.
        EXPECT_NEAR (k->knob.getValueFromText ("100 MS"), 0.1, 1.0e-6);
        EXPECT_NEAR (k->knob.getValueFromText ("5 sec"), 5.0, 1.0e-6);
    }
    // 0.9996 s is 999.6 ms, which is shown rounded to whole milliseconds and still in ms, not as
    // seconds.
    setReal (p, "aattack", 0.9996f);
    EXPECT_EQ (c.ampKnobs[0].knob.getTextFromValue (c.ampKnobs[0].knob.getValue()), "1000 ms");
    // SUS is a level.
    EXPECT_FALSE (f1.env[2].knob.getTextFromValue (0.5).containsIgnoreCase ("ms"));
    // The unit means nothing to a level: the text that gave 0.1 on the time knobs gives 1.0 here.
    EXPECT_NEAR (f2.env[2].knob.getValueFromText ("100 MS"), 1.0, 1.0e-6);

    // MODES and VOICES whole numbers, PHASE words.
    setReal (p, "univoices", 3.0f);
    EXPECT_EQ (c.unisonKnobs[0].knob.getTextFromValue (c.unisonKnobs[0].knob.getValue()), "3");
    EXPECT_EQ (f1.resonator[0].knob.getNumDecimalPlacesToDisplay(), 0);
    setReal (p, "uniphase", 1.0f);
    EXPECT_EQ (c.unisonKnobs[4].knob.getTextFromValue (c.unisonKnobs[4].knob.getValue()), "RANDOM");
    // The knob's value is the index of the word: RANDOM is 1 and FREE is 2, and lower case is
    // accepted.
    EXPECT_NEAR (c.unisonKnobs[4].knob.getValueFromText ("free"), 2.0, 1.0e-9);
}

TEST (EditorAmpUnisonBody, BoundAndPlacedInTheirSections)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Both sections are opened and the body mix is raised before the editor is made, so the AMP
    // knobs and the BODY row are on show when the layout is read.
    p.parameters.state.setProperty ("ampCollapsed", false, nullptr);
    p.parameters.state.setProperty ("filterCollapsed", false, nullptr);
    setNormalised (p, "body_mix", 0.5f);
    f.makeEditor();
    auto& c = f.content();
    c.resized();

    const char* amp[] = { "aattack", "adecay", "asustain", "arelease" };
    const char* uni[] = { "univoices", "unidetune", "uniwidth", "uniblend", "uniphase" };
    const char* body[] = { "body_mix", "body_q", "body_f1", "body_g1", "body_f2", "body_g2", "body_f3", "body_g3" };
    // Both groups step by 72 px. The AMP knobs end at 232 + 58 = 290 and UNISON starts at 527,
    // which leaves room for the envelope display from 306 to 470.
    const int ampX[] = { 16, 88, 160, 232 };
    const int uniX[] = { 527, 599, 671, 743, 815 };
    // Vertical positions are measured from the bottom of the AMP header, so the test does not
    // depend on the height of the sections above it.
    const int hb = c.laidOut.sectionHeaderRects[sections::ampEnv].getBottom();
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (midiParamOf (c.ampKnobs[i].knob), amp[i]);
        EXPECT_EQ (c.ampKnobs[i].knob.getBounds(), juce::Rectangle<int> (ampX[i], hb + 21, 58, 76));
        EXPECT_TRUE (c.ampKnobs[i].knob.isVisible());
    }
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (midiParamOf (c.unisonKnobs[i].knob), uni[i]);
        // The caption fills hb + 5 to hb + 19 and so ends just above the knob line, which the AMP
        // loop found at hb + 21.
        EXPECT_EQ (c.unisonKnobs[i].caption.getBounds(), juce::Rectangle<int> (uniX[i], hb + 5, 58, 14));
    }
    EXPECT_EQ (c.ampEnvDisplay.getBounds(), juce::Rectangle<int> (306, hb + 4, 164, 105));
    EXPECT_TRUE (c.ampEnvDisplay.isVisible());
    EXPECT_NEAR (c.ampEnvDisplay.paramValue ("asustain"), p.parameters.getRawParameterValue ("asustain")->load(), 1e-6);

    // BODY: one row under the filter's first (no RESO bank shown).
    ASSERT_TRUE (c.sectionView.bodyRowShown);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (midiParamOf (c.bodyKnobs[i].knob), body[i]);
        EXPECT_TRUE (c.bodyKnobs[i].knob.isVisible());
    }
    EXPECT_EQ (c.bodyKnobs[2].caption.getText(), "F1 Hz");
    // With no RESO bank, BODY moves up to where the resonator row would be, the same 98 px under
    // cutoff.
    EXPECT_EQ (c.bodyKnobs[0].knob.getY() - c.filterPanels[0].cutoff.knob.getY(), 98);

    // Collapsing hides them all.
    c.setSectionCollapsed (sections::ampEnv, true);
    c.setSectionCollapsed (sections::filter, true);
    EXPECT_FALSE (c.ampKnobs[0].knob.isVisible());
    EXPECT_FALSE (c.unisonKnobs[4].knob.isVisible());
    EXPECT_FALSE (c.ampEnvDisplay.isVisible());
    EXPECT_FALSE (c.bodyKnobs[0].knob.isVisible());
    EXPECT_FALSE (c.filterPanels[0].typeBox.isVisible());
}

TEST (EditorSeedRow, RandSitsInTheEnginesHeaderAndRollsOnlyThePlayedEngines)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    // Collapsing takes the seed knob away with the section's body, while RAND has to keep its
    // place in the header row.
    c.setSectionCollapsed (sections::engines, true);
    const auto header = c.laidOut.sectionHeaderRects[sections::engines];
    EXPECT_EQ (c.randomizeButton.getBounds(), juce::Rectangle<int> (c.getWidth() - 88, header.getY() + 3, 44, 16));
    EXPECT_EQ (c.randomizeButton.getButtonText(), "RAND");
    EXPECT_EQ (winSkinOf (c.randomizeButton), "modsavedel");
    EXPECT_EQ (midiParamOf (c.seedKnob), "seed");
    EXPECT_EQ (winSkinOf (c.seedKnob), "seed");
    EXPECT_FALSE (c.seedKnob.isVisible());
    EXPECT_EQ (c.engineView.fmFeedbackIndex, 495);

    // ENGINE A alone: engine B's parameters stay; one undo step brings all back.
    setReal (p, "engmode", 0.0f);
    runMessageLoop (50);
    // The order matters. Pending parameter values go into the state first and the history is
    // cleared after that, so the engmode change leaves no undo step of its own. The snapshot comes
    // last and holds exactly what the undo must restore.
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    const auto before = fenkeditortest::parameterValues (p);
    c.randomizeButton.triggerClick();
    runMessageLoop (20);
    auto valueOf = [&] (const char* id) { return p.parameters.getParameter (id)->getValue(); };
    // The snapshot is indexed by the order of getParameters(), so an ID has to be turned into its
    // place there. An unknown ID gives -1, which the size_t casts below would make a huge index,
    // so pass only IDs that exist.
    auto indexOf = [&] (const char* id) {
        auto params = p.getParameters();
        for (int i = 0; i < params.size(); ++i)
            if (auto* wp = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]); wp != nullptr && wp->paramID == id)
                return i;
        return -1;
    };
    int changedA = 0;
    for (auto* id : { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant", "weight" })
        changedA += valueOf (id) != before[(size_t) indexOf (id)] ? 1 : 0;
    // Nine IDs are compared, but a random value may land on or next to the old one, so seven
    // changes are enough.
    EXPECT_GE (changedA, 7);
    for (auto* id : { "bright_b", "formant_b", "pw_b", "shape_b", "shapeinf_b", "aircolor_b" })
        EXPECT_EQ (valueOf (id), before[(size_t) indexOf (id)]) << id;
    // These two are normalised values: the roll keeps pw and crush within the lower 0.6 of their
    // range.
    EXPECT_LE (valueOf ("pw"), 0.6f);
    EXPECT_LE (valueOf ("crush"), 0.6f);
    // The parameter counts from 0 while the box's item IDs count from 1, so WAVE is 6 and DRAW is
    // 7 here; 5 is the last shape the roll may pick.
    EXPECT_LE (juce::roundToInt (p.parameters.getRawParameterValue ("shape")->load()), 5);   // never WAVE or DRAW
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Randomize");
    // A single undo has to restore the entire set, so the roll must write all its parameters in
    // one transaction.
    p.undoManager.undo();
    EXPECT_EQ (fenkeditortest::parameterValues (p), before);
}

TEST (EditorBackdrop, TheFieldCoversTheContentAndMovesWithItsScroll)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& knob = c.engines[0].timbre[0].knob;
    // The field is placed once, for the content's full size. Each component then gets that same
    // rectangle in its own coordinates, so the pieces join up without seams.
    const auto whole = fenkcarapace::WindowSkin::placement (c.getWidth(), c.getHeight(), 0.5f, 0.5f);
    EXPECT_EQ (c.backdropFieldBounds (c, c, 0), whole);
    // The third argument is the scroll: at 40 the field moves up by 40 px. A component at x, y
    // inside the content shifts it by a further -x and -y.
    EXPECT_EQ (c.backdropFieldBounds (c, c, 40), whole.translated (0.0f, -40.0f));
    // A descendant draws its own piece of the same field.
    EXPECT_EQ (c.backdropFieldBounds (knob, c, 40),
               whole.translated ((float) -knob.getX(), (float) (-knob.getY() - 40)));

    // The DEFAULT skin paints no field.
    c.setSkin (0);
    // The last argument clears the image to transparent, so alpha 0 at the middle pixel means that
    // nothing was painted there.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope ends the Graphics before the pixel is read, as a context may hold back
        // drawing until it is destroyed.
        juce::Graphics g (image);
        c.paintBackdrop (g, c, { 0, 0, 20, 20 });
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}
