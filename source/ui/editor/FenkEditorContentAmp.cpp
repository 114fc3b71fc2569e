/*
 * Builds three rows of captioned knobs from constant tables that pair each caption with a
 * parameter id. Styling, attaching and placing all go by index, so a knob's position in its array
 * decides which parameter it controls. The setup methods style the knobs and prepare the envelope
 * display, attachAmpUnisonBody() then links the knobs to the parameters, and layoutAmpUnison()
 * places or hides the envelope and unison controls whenever the section's position or open state
 * changes.
 */
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"

// The AMP ENV section (the amplitude envelope knobs and display, and the
// UNISON knobs to the right of it) and the BODY knob row of the FILTER
// section: controls, attachments and placement.

namespace
{
struct KnobRow { const char* caption; const char* id; };
// The loops below run to the size of the knob arrays and index these tables, so a knob array must
// not be longer than its table, and reordering a row here moves the parameter with the caption.
constexpr KnobRow bodyRow[8] = { { "BODY", "body_mix" }, { "Q", "body_q" },   { "F1 Hz", "body_f1" }, { "G1", "body_g1" },
                                 { "F2 Hz", "body_f2" }, { "G2", "body_g2" }, { "F3 Hz", "body_f3" }, { "G3", "body_g3" } };
constexpr KnobRow ampRow[4] = { { "ATK", "aattack" }, { "DEC", "adecay" }, { "SUS", "asustain" }, { "REL", "arelease" } };
constexpr KnobRow unisonRow[5] = { { "VOICES", "univoices" }, { "DETUNE", "unidetune" }, { "WIDTH", "uniwidth" },
                                   { "BLEND", "uniblend" },   { "PHASE", "uniphase" } };
constexpr int ampKnobX[4] = { 16, 88, 160, 232 };
constexpr int unisonKnobX[5] = { 527, 599, 671, 743, 815 };
} // namespace

void FenkEditorContent::setUpBodyKnobs()
{
    for (size_t i = 0; i < bodyKnobs.size(); ++i)
        styleKnob (bodyKnobs[i], bodyRow[i].caption, fenkpalette::accentB);
}

void FenkEditorContent::setUpAmpAndUnison()
{
    for (size_t i = 0; i < ampKnobs.size(); ++i)
        styleKnob (ampKnobs[i], ampRow[i].caption, fenkpalette::dimText);
    ampEnvDisplay.setProcessor (&processor);
    ampEnvDisplay.setBackgroundImage (&fenkSkinImages().modDisplay);
    ampEnvDisplay.setLineColour (fenkpalette::dimText);
    // These are the same ids as in ampRow, so display and knobs work on the same parameters;
    // change both together.
    ampEnvDisplay.setParameterIds ("aattack", "adecay", "asustain", "arelease");
    ampEnvDisplay.setTimeMultiplierId ("aenvtimex");
    ampEnvDisplay.setIsAmp (true);
    addAndMakeVisible (ampEnvDisplay);
    // The display is a separate component, so a knob's change has to ask it to redraw.
    for (auto& k : ampKnobs)
        k.knob.onValueChange = [this] { ampEnvDisplay.repaint(); };

    for (size_t i = 0; i < unisonKnobs.size(); ++i)
        styleKnob (unisonKnobs[i], unisonRow[i].caption, fenkpalette::dimText);
}

void FenkEditorContent::attachAmpUnisonBody()
{
    // The member vector owns the attachments, which must outlive this call to keep the knobs
    // linked. Calling the method twice would add a second set.
    auto attach = [this] (const char* id, juce::Slider& s) {
        ampUnisonBodyAttachments.push_back (std::make_unique<FenkSliderAttachment> (processor.parameters, id, s));
    };
    for (size_t i = 0; i < bodyKnobs.size(); ++i)
        attach (bodyRow[i].id, bodyKnobs[i].knob);
    for (size_t i = 0; i < ampKnobs.size(); ++i)
        attach (ampRow[i].id, ampKnobs[i].knob);
    for (size_t i = 0; i < unisonKnobs.size(); ++i)
        attach (unisonRow[i].id, unisonKnobs[i].knob);

    // Index 4 is PHASE and index 0 is VOICES, as ordered in unisonRow. Changing how a value is
    // written does not change the value, so updateText() is needed to refresh the text already
    // shown.
    fenkknobtext::installChoiceWordText (unisonKnobs[4].knob, fenkknobtext::unisonPhaseWords());
    unisonKnobs[4].knob.updateText();
    unisonKnobs[0].knob.setNumDecimalPlacesToDisplay (0);
    unisonKnobs[0].knob.updateText();
}

void FenkEditorContent::layoutAmpUnison (int hb, bool open)
{
    // Captions come first and knobs 16 below: hb = 100 puts the captions at 105 to 119 and the
    // knobs at 121 to 197. Bounds are set even when the section is closed; only visibility follows
    // open.
    const int y0 = hb + 5;
    auto place = [open, y0] (CaptionedKnob& k, int x) {
        k.knob.setVisible (open);
        k.caption.setVisible (open);
        k.caption.setBounds (x, y0, 58, 14);
        k.knob.setBounds (x, y0 + 16, 58, 76);
    };
    for (size_t i = 0; i < ampKnobs.size(); ++i)
        place (ampKnobs[i], ampKnobX[i]);
    for (size_t i = 0; i < unisonKnobs.size(); ++i)
        place (unisonKnobs[i], unisonKnobX[i]);
    ampEnvDisplay.setVisible (open);
    // Fills the gap between the two rows: REL ends at 232 + 58 = 290, the display spans 306 to
    // 470, and VOICES starts at 527.
    ampEnvDisplay.setBounds (306, hb + 4, 164, 105);
}
