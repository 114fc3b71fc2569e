// The editor's text and shading functions: section-prefixed parameter labels
// (also through the MIDI-learn label of the real editor), the zebra
// cut-outs over a small component tree, and the zebra painter on the real
// editor content.
#include "FenkEditorTestSupport.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkSectionLabel.h"
#include "ui/editor/FenkZebraCutouts.h"

using namespace fenkeditortest;

TEST (SectionLabel, PrefixesTheSectionWordOnce)
{
    const struct
    {
        const char* id;
        const char* name;
        const char* label;
    } cases[] = {
        { "fxDelay_time", "Time", "FX TIME" },       { "fxDelay_time", "FX TIME", "FX TIME" },
        { "gain", "Gain", "GAIN" },                  { "f2_cutoff", "cutoff", "FILTER CUTOFF" },
        { "cutoff", "Cutoff", "FILTER CUTOFF" },     { "keytrack_anchor", "Anchor", "FILTER ANCHOR" },
        { "filtenv", "Env Amount", "FILTER ENV AMOUNT" }, { "f_slope", "slope", "FILTER SLOPE" },
        { "unidetune", "Detune", "UNISON DETUNE" },  { "uniwidth", "UNISON WIDTH", "UNISON WIDTH" },
        { "ampatk", "  attack ", "AMP ATTACK" },     { "fxSat_drive", "Drive", "FX DRIVE" },
        // "fx" wins over the later rules; an ID without a section keeps the name.
        { "fxfilt", "Cut", "FX CUT" },               { "pitch", "Pitch", "PITCH" },
        { "resonance", "FILTERED", "FILTERED" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkSectionPrefixedLabel (c.id, c.name), juce::String (c.label)) << c.id << " / " << c.name;
}

TEST (SectionLabel, MidiLearnLabelsOfTheEditorUseIt)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // Parameters that are no modulation target are named by their section
    // label (targets carry their target label, MOD slot names included).
    int named = 0;
    for (auto* param : f.processor->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param);
        if (withId == nullptr || modTargetIndexOf (withId->paramID) >= 0)
            continue;
        EXPECT_EQ (c.midiParamLabel (withId->paramID), fenkSectionPrefixedLabel (withId->paramID, param->getName (64)))
            << withId->paramID;
        ++named;
    }
    EXPECT_GT (named, 20);
    // MOD slot parameters carry the slot's name, "MOD n" while it has none.
    EXPECT_TRUE (c.midiParamLabel ("lfo3_rate").startsWith ("MOD 3")) << c.midiParamLabel ("lfo3_rate");
    f.processor->parameters.state.setProperty ("lfo3Name", "WOBBLE", nullptr);
    EXPECT_TRUE (c.midiParamLabel ("lfo3_rate").startsWith ("WOBBLE")) << c.midiParamLabel ("lfo3_rate");
}

//==============================================================================
namespace
{
// root (0, 0, 400, 300) > panel at (100, 50) > knob, stepper, bar, combo,
// hidden combo, and a box holding a second knob at (200, 100) in root.
struct CutoutTree
{
    CutoutTree()
    {
        root.setBounds (0, 0, 400, 300);
        root.addAndMakeVisible (panel);
        panel.setBounds (100, 50, 250, 200);
        for (auto* s : { &knob, &innerKnob })
        {
            s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            s->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 14);
        }
        knob.setBounds (0, 0, 60, 70);           // value box (10, 56, 40, 14)
        stepper.setSliderStyle (juce::Slider::IncDecButtons);
        stepper.setBounds (70, 0, 50, 20);
        bar.setSliderStyle (juce::Slider::LinearBar);
        bar.setBounds (70, 30, 50, 16);
        combo.setBounds (130, 0, 80, 20);
        hidden.setBounds (130, 30, 80, 20);
        box.setBounds (100, 50, 100, 100);
        innerKnob.setBounds (0, 0, 60, 70);
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &stepper, &bar, &combo, &box })
            panel.addAndMakeVisible (c);
        panel.addChildComponent (hidden);
        box.addAndMakeVisible (innerKnob);
    }
    juce::Array<juce::Rectangle<int>> collect (juce::Rectangle<int> area)
    {
        juce::Array<juce::Rectangle<int>> out;
        fenkCollectZebraCutouts (root, area, out, root);
        return out;
    }
    juce::Component root, panel, box;
    juce::Slider knob, innerKnob, stepper, bar;
    juce::ComboBox combo, hidden;
};
} // namespace

TEST (ZebraCutouts, KnobsKeepOnlyTheirValueBoxAndFieldsStayWhole)
{
    CutoutTree t;
    const auto all = t.collect (t.root.getLocalBounds());
    using R = juce::Rectangle<int>;
    const juce::Array<R> expected {
        R (110, 106, 40, 14),   // the knob's value box, not the knob
        R (170, 50, 50, 20),    // IncDecButtons stepper, whole
        R (170, 80, 50, 16),    // LinearBar, whole
        R (230, 50, 80, 20),    // combo, whole; the hidden one is left out
        R (210, 156, 40, 14),   // the knob inside the box, found by descending
    };
    EXPECT_EQ (all, expected);

    // Only what overlaps the area counts.
    EXPECT_EQ (t.collect ({ 225, 40, 100, 20 }), juce::Array<R> (R (230, 50, 80, 20)));
    EXPECT_TRUE (t.collect ({ 0, 0, 90, 40 }).isEmpty());
    EXPECT_TRUE (t.collect ({}).isEmpty());

    // A knob without a visible value box leaves nothing clear.
    t.knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    EXPECT_FALSE (t.collect (t.root.getLocalBounds()).contains (R (110, 106, 40, 14)));
}

TEST (ZebraShading, AlternateSectionsAreLightenedAroundFieldsAndDisplays)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    const auto& order = fenkeditorsections::screenOrder();
    // The second section on screen is shaded, the first is not.
    const int shadedSection = order[1], plainSection = order[0];
    for (int s : { shadedSection, plainSection })
        c.setSectionCollapsed (s, false);
    const auto shadedArea = c.zebraSectionArea (shadedSection);
    const auto plainArea = c.zebraSectionArea (plainSection);
    ASSERT_FALSE (shadedArea.isEmpty());
    ASSERT_FALSE (plainArea.isEmpty());

    auto shot = [&] (bool zebra) {
        c.settingsFlags.zebra = zebra;
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    };
    const auto off = shot (false), on = shot (true);

    juce::Array<juce::Rectangle<int>> cutouts;
    fenkCollectZebraCutouts (c, shadedArea, cutouts, c);
    ASSERT_FALSE (cutouts.isEmpty());

    int lighter = 0, changedInCutouts = 0, changedElsewhere = 0;
    for (int y = shadedArea.getY(); y < shadedArea.getBottom(); y += 3)
        for (int x = shadedArea.getX(); x < shadedArea.getRight(); x += 3)
        {
            const bool inCutout = std::any_of (cutouts.begin(), cutouts.end(),
                                               [&] (const auto& r) { return r.contains (x, y); });
            const bool changed = on.getPixelAt (x, y) != off.getPixelAt (x, y);
            if (inCutout)
                changedInCutouts += changed ? 1 : 0;
            else if (on.getPixelAt (x, y).getBrightness() > off.getPixelAt (x, y).getBrightness())
                ++lighter;
        }
    for (int y = plainArea.getY(); y < plainArea.getBottom(); y += 3)
        for (int x = plainArea.getX(); x < plainArea.getRight(); x += 3)
            changedElsewhere += on.getPixelAt (x, y) != off.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (lighter, 100);
    EXPECT_EQ (changedInCutouts, 0);
    EXPECT_EQ (changedElsewhere, 0);
}
