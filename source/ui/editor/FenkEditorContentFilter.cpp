/*
 * Keeps two identically built filter panels at the same coordinates and shows one of them by
 * switching visibility. Setup fills the boxes and styles the knobs, and attaching then binds them
 * and installs the value texts. From there the type parameter drives the panels:
 * arrangeFilterPanels compares it with the type last shown and, on a change, either lays the
 * editor out again or only refreshes visibility. filterView holds the selected and previewed
 * filter, while sectionView holds the flags for the collapsed section and the optional rows.
 */
#include "ui/editor/FenkEditorContent.h"

#include "engine/FenkResoBank.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkStateKeys.h"
#include "ui/editor/FenkHelpTextTable.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"

// The FILTER section: the two filter panels (FILTER 1 bound to the plain IDs,
// FILTER 2 to the "f2_" ones), one shown at a time in the same place, with
// the type-dependent option combos and the RESO bank row; and the BODY row
// below them. Controls, attachments, value texts, placement and the per-type
// visibility that the refresh timer keeps up to date.

namespace
{
namespace sections = fenkeditorsections;

struct KnobRow { const char* caption; const char* id; };
// FilterPanelUI::allKnobs order.
constexpr KnobRow filterKnobRows[16] = {
    { "CUTOFF", "cutoff" },         { "RESO", "resonance" },          { "ENV AMT", "filtenv" },
    { "ATK", "fattack" },           { "DEC", "fdecay" },              { "SUS", "fsustain" },
    { "REL", "frelease" },          { "KEY TRACK", "keytrack" },      { "MODES", "filtreso_modes" },
    { "INHARM", "filtreso_inharm" }, { "DAMP", "filtreso_damp" },     { "POSITION", "filtreso_pos" },
    { "EXCITE", "filtreso_excite" }, { "SPREAD", "filtreso_spread" }, { "MIX", "filtreso_mix" },
    { "GAIN", "filtreso_gain" } };
constexpr int filterEnvKnob0 = 3;    // ATK; DEC, SUS, REL follow

// The index is the type number that filterTypeIndex returns and optionOfType switches on, and the
// item ID is one more: PHASER is type 8 with ID 9. Reordering the names alone would give types the
// wrong option box.
const char* const typeItems[10] = { "LP", "BP", "HP", "CMB", "LADDER", "DIODE", "FORMANT", "NOTCH", "PHASER", "RESO" };
const char* const slopeItems[2] = { "12 dB", "24 dB" };
const char* const stagesItems[4] = { "2 ST", "4 ST", "6 ST", "8 ST" };
const char* const shiftItems[3] = { "LOW", "MID", "HIGH" };
constexpr int materialCount = 15;

// The envelope IDs of each display (string literals outlive the displays).
const char* const envIds[2][5] = { { "fattack", "fdecay", "fsustain", "frelease", "fenvtimex" },
                                   { "f2_fattack", "f2_fdecay", "f2_fsustain", "f2_frelease", "f2_fenvtimex" } };

// Filter types that take an option combo: SLOPE for LP, BP, HP, LADDER and
// NOTCH, STAGES for PHASER, SHIFT for FORMANT.
enum class FilterOption { none, slope, stages, shift };
// CMB (3), DIODE (5) and RESO (9) fall through to none, as would a number outside the list.
FilterOption optionOfType (int type)
{
    switch (type)
    {
        case 0: case 1: case 2: case 4: case 7: return FilterOption::slope;
        case 8:                                 return FilterOption::stages;
        case 6:                                 return FilterOption::shift;
        default:                                return FilterOption::none;
    }
}

juce::Colour filterAccent (int k) { return k == 0 ? fenkpalette::dimText : fenkpalette::accentB; }
juce::String filterId (int k, const char* id) { return filterParamId (k == 1, id); }

void setCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, fenkpalette::dimText);
    label.setInterceptsMouseClicks (false, false);
}

// The RESO knob's help while it sets the RESO bank's decay.
constexpr const char* resoDecayHelp =
    "DECAY - how long the fundamental mode rings after it is struck, from a short thud to many seconds; the top of "
    "the travel is INF (never dies away). Higher modes follow it, shaped by DAMP. The readout is the 60 dB ring time.";
} // namespace

// The order matches the first eight rows of filterKnobRows, which attachFilterAmpUnison relies on
// when it pairs knob i with ID i. The pointers refer to this panel's own members and are valid as
// long as the panel is.
std::array<FenkEditorContent::CaptionedKnob*, 8> FenkEditorContent::FilterPanelUI::mainRow()
{
    return { &cutoff, &reso, &envAmt, &env[0], &env[1], &env[2], &env[3], &keyTrack };
}

std::array<FenkEditorContent::CaptionedKnob*, 16> FenkEditorContent::FilterPanelUI::allKnobs()
{
    auto& r = resonator;
    return { &cutoff, &reso, &envAmt, &env[0], &env[1], &env[2], &env[3], &keyTrack,
             &r[0],   &r[1], &r[2],    &r[3],   &r[4],   &r[5],   &r[6],   &gain };
}

int FenkEditorContent::shownFilter() const
{
    // A previewed filter shows in place of the selected one.
    if (! processor.isFilter2Active())
        return 0;
    // Values other than 0 and 1 mean that nothing is previewed. With filter 1 selected, a preview
    // of 1 shows FILTER 2.
    if (filterView.previewedFilter == 0 || filterView.previewedFilter == 1)
        return filterView.previewedFilter;
    return filterView.selectedFilter == 1 ? 1 : 0;
}

int FenkEditorContent::filterTypeIndex (int filter) const
{
    // Read through the processor's cached pointer: the refresh tick asks often.
    if (auto* v = processor.paramCache.get (filter == 1 ? FenkParamCache::f2_filttype : FenkParamCache::filttype))
        return juce::jlimit (0, 9, juce::roundToInt (v->load()));
    return 0;
}

//==============================================================================
// Construction

void FenkEditorContent::setUpFilterAmpUnison()
{
    for (int k = 0; k < 2; ++k)
    {
        auto& f = filterPanels[(size_t) k];
        auto knobs = f.allKnobs();
        for (size_t i = 0; i < knobs.size(); ++i)
            styleKnob (*knobs[i], filterKnobRows[i].caption, filterAccent (k));
        f.autoGainButton.setClickingTogglesState (true);
        f.autoGainButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        f.autoGainButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha (0.85f));
        f.autoGainButton.getProperties().set ("winSkin", "fxtoggle");
        addAndMakeVisible (f.autoGainButton);
        // Only this filter's display follows its envelope knobs.
        for (auto& e : f.env)
            e.knob.onValueChange = [this, k] { repaintFilterEnvDisplay (k); };
    }

    setUpBodyKnobs();

    for (auto& f : filterPanels)
    {
        setCaption (f.typeLabel, "TYPE");
        addAndMakeVisible (f.typeLabel);
        for (int i = 0; i < 10; ++i)
            f.typeBox.addItem (typeItems[i], i + 1);
        addAndMakeVisible (f.typeBox);
    }
    for (auto& f : filterPanels)
    {
        for (int i = 0; i < 2; ++i)
            f.slopeBox.addItem (slopeItems[i], i + 1);
        for (int i = 0; i < 4; ++i)
            f.stagesBox.addItem (stagesItems[i], i + 1);
        for (int i = 0; i < 3; ++i)
            f.shiftBox.addItem (shiftItems[i], i + 1);
        for (int i = 0; i < materialCount; ++i)
            f.materialBox.addItem (resoMaterialName (i), i + 1);
        for (auto* box : { &f.slopeBox, &f.stagesBox, &f.shiftBox, &f.materialBox })
            addAndMakeVisible (*box);
        const std::pair<juce::Label*, const char*> captions[] = {
            { &f.slopeLabel, "SLOPE" }, { &f.stagesLabel, "STAGES" }, { &f.shiftLabel, "SHIFT" }, { &f.materialLabel, "MATERIAL" } };
        for (auto& [label, text] : captions)
        {
            setCaption (*label, text);
            addAndMakeVisible (*label);
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        auto& d = filterPanels[(size_t) k].envDisplay;
        d.setProcessor (&processor);
        d.setBackgroundImage (&fenkSkinImages().filterDisplay);
        d.setLineColour (filterAccent (k));
        d.setParameterIds (envIds[k][0], envIds[k][1], envIds[k][2], envIds[k][3]);
        d.setTimeMultiplierId (envIds[k][4]);
        d.setIsAmp (false);
        d.setFilterIndex (k);
        addAndMakeVisible (d);
    }
    for (auto& f : filterPanels)
    {
        setCaption (f.anchorLabel, "ANCHOR");
        addAndMakeVisible (f.anchorLabel);
        auto& s = f.anchorSlider;
        s.setRange (0.0, 127.0, 1.0);
        fenkStyleSliderTextBox (s, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 40, 22,
                                { fenkpalette::text, fenkpalette::deepPanel, juce::Colours::transparentBlack });
        addAndMakeVisible (s);
    }

    setUpAmpAndUnison();
}

void FenkEditorContent::attachFilterAmpUnison()
{
    auto& state = processor.parameters;
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    for (int k = 0; k < 2; ++k)
    {
        auto& f = filterPanels[(size_t) k];
        auto slider = [&] (const char* id, juce::Slider& s) {
            f.sliderAttachments.push_back (std::make_unique<FenkSliderAttachment> (state, filterId (k, id), s));
        };
        auto combo = [&] (const char* id, juce::ComboBox& box) {
            f.comboAttachments.push_back (std::make_unique<ComboAttachment> (state, filterId (k, id), box));
        };
        slider ("cutoff", f.cutoff.knob);
        fenkknobtext::installCutoffText (f.cutoff.knob);
        fenkknobtext::wrapKnobTextForCurve (f.cutoff.knob, state, false);
        f.cutoff.knob.updateText();
        for (int i = 1; i < 8; ++i)
            slider (filterKnobRows[i].id, f.mainRow()[(size_t) i]->knob);
        combo ("filttype", f.typeBox);
        slider ("keytrack_anchor", f.anchorSlider);
        combo ("filtslope", f.slopeBox);
        combo ("filtstages", f.stagesBox);
        combo ("filtshift", f.shiftBox);
        combo ("filtreso_material", f.materialBox);
        for (size_t i = 0; i < f.resonator.size(); ++i)
            slider (filterKnobRows[8 + i].id, f.resonator[i].knob);
        slider ("filtreso_gain", f.gain.knob);
        f.autoGainAttachment = std::make_unique<ButtonAttachment> (state, filterId (k, "filtreso_autogain"), f.autoGainButton);
        f.resonator[0].knob.setNumDecimalPlacesToDisplay (0);
        f.resonator[0].knob.updateText();
        // The RESO knob reads as a decay time while this filter is a RESO bank.
        fenkknobtext::installResoText (f.reso.knob, [this, k] { return filterTypeIndex (k); });
        f.reso.knob.updateText();
    }

    attachAmpUnisonBody();

    // The envelope times, each then put behind its response curve.
    std::vector<juce::Slider*> times;
    for (auto& f : filterPanels)
        for (int i : { 0, 1, 3 })
            times.push_back (&f.env[(size_t) i].knob);
    for (int i : { 0, 1, 3 })
        times.push_back (&ampKnobs[(size_t) i].knob);
    for (auto* t : times)
    {
        fenkknobtext::installTimeText (*t);
        fenkknobtext::wrapKnobTextForCurve (*t, state, true);
        t->updateText();
    }
}

void FenkEditorContent::repaintFilterEnvDisplay (int filter)
{
    ++filterView.filterEnvRepaints[(size_t) filter];
    filterPanels[(size_t) filter].envDisplay.repaint();
}

void FenkEditorContent::repaintFilterEnvDisplays()
{
    repaintFilterEnvDisplay (0);
    repaintFilterEnvDisplay (1);
}

//==============================================================================
// Arrangement by type

void FenkEditorContent::arrangeFilterPanels()
{
    bool changed = false;
    for (int k = 0; k < 2; ++k)
    {
        auto& f = filterPanels[(size_t) k];
        const int type = filterTypeIndex (k);
        if (type == f.shownFilterType)
            continue;
        f.shownFilterType = type;
        changed = true;
        // RESO turns the knob into the bank's decay time, and its help with it.
        const bool decay = type == fenkknobtext::resoFilterType;
        f.reso.caption.setText (decay ? "DECAY" : "RESO", juce::dontSendNotification);
        f.reso.knob.updateText();
        const auto help = decay ? juce::String (k == 1 ? fenkhelptext::filter2Prefix : "") + resoDecayHelp
                                : fenkhelptext::forParameter (f.reso.knob.getProperties()["midiParam"].toString());
        setControlHelp (f.reso.knob, help);
        setControlHelp (f.reso.caption, help);
    }
    if (! changed)
        return;
    if (refreshResoFlag())
        relayoutAfterHeightChange();
    else
        refreshFilterControlsVisibility();
}

void FenkEditorContent::refreshFilterControlsVisibility()
{
    const bool open = ! sectionView.sectionCollapsed[sections::filter];
    const int shown = visibleFilter();   // a hovered tile previews its filter
    for (int k = 0; k < 2; ++k)
    {
        auto& f = filterPanels[(size_t) k];
        const bool panel = open && k == shown;
        const int type = filterTypeIndex (k);
        const auto option = optionOfType (type);
        const bool reso = panel && type == fenkknobtext::resoFilterType && sectionView.resonatorRowShown;

        for (auto* knob : f.mainRow())
        {
            knob->knob.setVisible (panel);
            knob->caption.setVisible (panel);
        }
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &f.typeLabel, &f.typeBox, &f.anchorLabel, &f.anchorSlider, &f.envDisplay })
            c->setVisible (panel);
        f.slopeBox.setVisible (panel && option == FilterOption::slope);
        f.slopeLabel.setVisible (f.slopeBox.isVisible());
        f.stagesBox.setVisible (panel && option == FilterOption::stages);
        f.stagesLabel.setVisible (f.stagesBox.isVisible());
        f.shiftBox.setVisible (panel && option == FilterOption::shift);
        f.shiftLabel.setVisible (f.shiftBox.isVisible());
        for (auto& r : f.resonator)
        {
            r.knob.setVisible (reso);
            r.caption.setVisible (reso);
        }
        f.gain.knob.setVisible (reso);
        f.gain.caption.setVisible (reso);
        f.materialBox.setVisible (reso);
        f.materialLabel.setVisible (reso);
        f.autoGainButton.setVisible (reso);
    }
}

//==============================================================================
// Layout

void FenkEditorContent::layoutFilterSection (int hb, bool open)
{
    if (open)
    {
        const int y0 = hb + 5, y1 = y0 + 98;
        auto placeKnob = [] (CaptionedKnob& k, int x, int y) {
            k.caption.setBounds (x, y, 58, 14);
            k.knob.setBounds (x, y + 16, 58, 76);
        };
        for (auto& f : filterPanels)
        {
            f.typeLabel.setBounds (12, y0, 66, 14);
            f.typeBox.setBounds (12, y0 + 15, 66, 22);
            for (auto* label : { &f.slopeLabel, &f.stagesLabel, &f.shiftLabel })
                label->setBounds (12, y0 + 40, 66, 14);
            for (auto* box : { &f.slopeBox, &f.stagesBox, &f.shiftBox })
                box->setBounds (12, y0 + 55, 66, 22);
            auto row = f.mainRow();
            for (size_t i = 0; i < row.size(); ++i)
                placeKnob (*row[i], 92 + 72 * (int) i, y0);
            f.anchorLabel.setBounds (668, y0, 66, 14);
            f.anchorSlider.setBounds (668, y0 + 15, 66, 22);
            f.envDisplay.setBounds (742, y0, 146, 93);

            for (size_t i = 0; i < f.resonator.size(); ++i)
                placeKnob (f.resonator[i], 92 + 72 * (int) i, y1);
            placeKnob (f.gain, 92 + 72 * 7, y1);
            f.autoGainButton.setBounds (12, y1 + 15, 66, 22);
            f.materialLabel.setBounds (668, y1, 66, 14);
            f.materialBox.setBounds (668, y1 + 15, 66, 22);
        }
        const int yb = sectionView.resonatorRowShown ? y0 + 196 : y0 + 98;
        for (size_t i = 0; i < bodyKnobs.size(); ++i)
            placeKnob (bodyKnobs[i], 92 + 72 * (int) i, yb);
    }
    refreshFilterControlsVisibility();
    for (auto& b : bodyKnobs)
    {
        b.knob.setVisible (open && sectionView.bodyRowShown);
        b.caption.setVisible (open && sectionView.bodyRowShown);
    }
}
