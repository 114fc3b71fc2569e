/*
 * Builds, binds and places three rows of knobs that share one column grid. Set-up styles the knobs
 * and adds the seed field, binding then ties each slider to its parameter id and installs the word
 * and time texts, and the two layout methods set bounds and visibility from a top offset and an
 * open flag. Screen order and array order differ in the CONTROLS row, so set-up and layout both
 * take their knobs from one ordered list. The binding step repeats that order by hand, with the
 * ids beside the knobs.
 */
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/foundation/FenkPalette.h"

// The CONTROLS row (wavetable, glide and level knobs), its H-BODY row and the
// FM row: controls, attachments, value texts and placement.

namespace
{
namespace sections = fenkeditorsections;

// Caption and parameter id sit in one row, so the set-up loop and the binding loop can use the
// same index for the same knob.
struct KnobRow { const char* caption; const char* id; };
// wavetableKnobs by index.
constexpr KnobRow wavetableRow[8] = { { "POSITION", "position" }, { "CURVE", "curve" }, { "BLEND", "glide" },
                                      { "DETAIL", "detail" },     { "RANDOM", "random" }, { "ENGINE", "engmode" },
                                      { "GAIN", "gain" },         { "PITCH", "pitch" } };
// The row number is also the index into fmKnobs. Binding picks rows 0, 1 and 3 by number for their
// special value texts, so a reordered table needs those numbers changed as well.
constexpr KnobRow fmRow[9] = { { "MODE", "fm_mode" },   { "SOURCE", "fm_source" },     { "AMOUNT", "fm_amount" },
                               { "RATIO", "fm_ratio" }, { "FINE", "fm_fine" },         { "FIXED", "fm_fixed" },
                               { "FEEDBACK", "fm_feedback" }, { "PHASE", "fm_phase" }, { "CLEAN", "fm_clean" } };
constexpr KnobRow bodyRow[8] = { { "H-BODY", "hb_amt" }, { "WIDTH", "hb_width" }, { "H1", "hb_pos1" }, { "G1", "hb_gain1" },
                                 { "H2", "hb_pos2" },    { "G2", "hb_gain2" },    { "H3", "hb_pos3" }, { "G3", "hb_gain3" } };
} // namespace

// Left-to-right screen order. The last two entries swap the array order: PITCH is w[7] and stands
// before GAIN, w[6].
std::array<FenkEditorContent::CaptionedKnob*, 12> FenkEditorContent::controlsRowKnobs()
{
    auto& w = wavetableKnobs;
    return { &w[0], &w[1], &blurKnob, &spreadKnob, &w[2], &w[3], &w[4], &w[5], &glideModeKnob, &glideTimeKnob, &w[7], &w[6] };
}

void FenkEditorContent::setUpWavetableControlsFmBody()
{
    const auto neutral = fenkpalette::dimText;
    // Matched by position with controlsRowKnobs, so both lists have to change together or a knob
    // gets its neighbour's caption.
    const juce::String captions[12] = { "POSITION", "CURVE", "BLUR", "SPREAD", "BLEND", "DETAIL",
                                        "RANDOM", "ENGINE", "GLIDE", "GL TIME", "PITCH", "GAIN" };
    auto row = controlsRowKnobs();
    for (size_t i = 0; i < row.size(); ++i)
        styleKnob (*row[i], captions[i], neutral);
    for (size_t i = 0; i < fmKnobs.size(); ++i)
        styleKnob (fmKnobs[i], fmRow[i].caption, neutral);
    for (size_t i = 0; i < bodyHarmKnobs.size(); ++i)
        styleKnob (bodyHarmKnobs[i], bodyRow[i].caption, fenkpalette::accentA);
    setUpSeedRow();
}

void FenkEditorContent::setUpSeedRow()
{
    // The slider keeps a plain pointer to the look-and-feel, so seedLookAndFeel has to outlive
    // that use or be detached first.
    seedKnob.setLookAndFeel (&seedLookAndFeel);
    fenkStyleSliderTextBox (seedKnob, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 46, 20,
                            { fenkpalette::dimText, fenkpalette::deepPanel, juce::Colours::transparentBlack });
    // Added hidden, like its label below, while RAND is shown at once; the seed field appears when
    // something makes it visible.
    addChildComponent (seedKnob);
    seedLabel.setText ("SEED", juce::dontSendNotification);
    seedLabel.setJustificationType (juce::Justification::centredRight);
    seedLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    addChildComponent (seedLabel);
    randomizeButton.setButtonText ("RAND");
    randomizeButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    randomizeButton.onClick = [this] { randomizePatch(); };
    addAndMakeVisible (randomizeButton);
}

void FenkEditorContent::attachControlsFmBody()
{
    // In screen order: the CONTROLS row, then FM, then H-BODY.
    const std::pair<CaptionedKnob*, const char*> controls[] = {
        { &wavetableKnobs[0], "position" }, { &wavetableKnobs[1], "curve" }, { &blurKnob, "morphblur" },
        { &spreadKnob, "posspread" },       { &wavetableKnobs[2], "glide" }, { &wavetableKnobs[3], "detail" },
        { &wavetableKnobs[4], "random" },   { &wavetableKnobs[5], "engmode" }, { &glideModeKnob, "glidemode" },
        { &glideTimeKnob, "glidetime" },    { &wavetableKnobs[7], "pitch" }, { &wavetableKnobs[6], "gain" } };
    for (auto& [knob, id] : controls)
        attachSlider (id, knob->knob);
    seedAttachment = std::make_unique<FenkSliderAttachment> (processor.parameters, "seed", seedKnob);
    for (size_t i = 0; i < fmKnobs.size(); ++i)
        attachSlider (fmRow[i].id, fmKnobs[i].knob);
    for (size_t i = 0; i < bodyHarmKnobs.size(); ++i)
        attachSlider (bodyRow[i].id, bodyHarmKnobs[i].knob);

    using namespace fenkknobtext;
    installChoiceWordText (wavetableKnobs[5].knob, engineModeWords());
    installChoiceWordText (glideModeKnob.knob, glideModeWords());
    installChoiceWordText (fmKnobs[0].knob, fmModeWords());
    installChoiceWordText (fmKnobs[1].knob, fmSourceWords());
    installFmRatioText (fmKnobs[3].knob);
    installTimeText (glideTimeKnob.knob);
    wrapKnobTextForCurve (glideTimeKnob.knob, true);
    // A slider does not redraw its text when its text function is replaced. The list names the six
    // knobs given one above; a knob added there belongs here too.
    for (auto* k : { &wavetableKnobs[5], &glideModeKnob, &fmKnobs[0], &fmKnobs[1], &fmKnobs[3], &glideTimeKnob })
        k->knob.updateText();
    engineView.fmFeedbackIndex = modTargetIndexOf ("fm_feedback");
}

void FenkEditorContent::layoutControlsRow (int hb, bool open)
{
    // 850 is the width of twelve columns: 11 steps of 72 plus a 58 px knob. At a width of 1000, x0
    // is 75 and the last knob spans 867 to 925. Below 850, x0 turns negative and the row runs off
    // both sides.
    const int x0 = (getWidth() - 850) / 2;
    const int y = hb + 2;
    auto row = controlsRowKnobs();
    for (size_t i = 0; i < row.size(); ++i)
    {
        const int x = x0 + 72 * (int) i;
        row[i]->knob.setVisible (open);
        row[i]->caption.setVisible (open);
        row[i]->caption.setBounds (x, y + 3, 58, 14);
        row[i]->knob.setBounds (x, y + 19, 58, 76);
    }
    // The H-BODY row needs both the open section and its own flag. Bounds are set in either case,
    // so hidden knobs already have their place.
    const bool bodyShown = open && sectionView.hbRowShown;
    // The upper knobs end at y + 95, which leaves 5 px before the H-BODY captions.
    const int y2 = y + 100;
    for (size_t i = 0; i < bodyHarmKnobs.size(); ++i)
    {
        const int x = x0 + 72 * ((int) i + 2);   // columns 2..9
        bodyHarmKnobs[i].knob.setVisible (bodyShown);
        bodyHarmKnobs[i].caption.setVisible (bodyShown);
        bodyHarmKnobs[i].caption.setBounds (x, y2, 58, 14);
        bodyHarmKnobs[i].knob.setBounds (x, y2 + 16, 58, 76);
    }
}

void FenkEditorContent::layoutFmRow (int hb, bool open)
{
    // The same 850 px grid as the CONTROLS row, so FM knobs line up with the columns there
    // although nine knobs fill fewer of them.
    const int x0 = (getWidth() - 850) / 2;
    const int y = hb + 2;
    for (size_t i = 0; i < fmKnobs.size(); ++i)
    {
        const int x = x0 + 72 * ((int) i + 1);   // columns 1..9
        fmKnobs[i].knob.setVisible (open);
        fmKnobs[i].caption.setVisible (open);
        fmKnobs[i].caption.setBounds (x, y + 3, 58, 14);
        fmKnobs[i].knob.setBounds (x, y + 19, 58, 76);
    }
}
