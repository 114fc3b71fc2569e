// FenkEditorContent: the PLAY panel body (construction, bindings, layout),
// the binder's binding-changed callback, VEL MODE's enabling of VELOCITY and
// the 30 Hz refresh of the PLAY section. The slot strip and the status
// display are in FenkEditorContentPlayStrip.cpp, the menus in
// FenkEditorContentPlayMenus.cpp, the modulation targets and route rings in
// FenkEditorContentPlayTargets.cpp, the PATTERN window opener in
// FenkEditorContentPatternWindow.cpp.

#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkBackdropTiles.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionFlags.h"
#include "ui/foundation/FenkPalette.h"
#include "processor/FenkProcessWide.h"
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkTextFit.h"

namespace
{
namespace sections = fenkeditorsections;

// One row per knob of the panel. The row's position is the knob's index in playKnobs, because
// setUpKnob reads both arrays with the same number.
struct PlayKnobSpec
{
    const char* caption;
    const char* paramId;
    int decimals;          // -1: the knob's own
    double resetValue;     // NaN: no double-click / Alt-click reset
};

// Rows must stay in the order of the playKnob indices, and a new knob needs its own row. A row
// left out at the end would be zero-filled: a null caption, 0 decimals and a reset value of 0.0,
// which is not NaN and so would switch the double-click reset on.
const PlayKnobSpec playKnobSpecs[FenkEditorContent::numPlayKnobs] = {
    { "RATE", "play_rate", -1, std::numeric_limits<double>::quiet_NaN() },
    { "SWING", "play_swing", -1, std::numeric_limits<double>::quiet_NaN() },
    { "GATE", "play_gate", -1, std::numeric_limits<double>::quiet_NaN() },
    { "OCTAVES", "play_octaves", 0, std::numeric_limits<double>::quiet_NaN() },
    { "VELOCITY", "play_velocity", -1, std::numeric_limits<double>::quiet_NaN() },
    { "CHANCE", "play_chance", -1, std::numeric_limits<double>::quiet_NaN() },
    { "TRANSPOSE", "play_transpose", 0, 0.0 },
    { "SHIFT", "play_shift", 0, std::numeric_limits<double>::quiet_NaN() },
    { "RANGE", "play_range", 0, std::numeric_limits<double>::quiet_NaN() },
    { "OFFSET", "play_offset", 0, std::numeric_limits<double>::quiet_NaN() },
    { "REPEATS", "play_repeats", 0, std::numeric_limits<double>::quiet_NaN() },
    { "LOCK", "play_lock", -1, 1.0 },
};

// One row per combo, matched to playCombos by position. The order of the items carries meaning
// too: index 1 of VEL MODE (FIXED) enables VELOCITY, and index 1 of MODE (SEQ) turns ORDER off.
struct PlayComboSpec
{
    const char* caption;
    const char* paramId;
    // Refers to its strings without owning them. The backing array lives as long as the table
    // because each row is brace-initialised in place, so a row must not be built from a temporary
    // list and stored elsewhere.
    std::initializer_list<const char*> items;
};

const PlayComboSpec playComboSpecs[FenkEditorContent::numPlayCombos] = {
    { "ORDER", "play_order",
      { "UP", "DOWN", "UP/DN EXCL", "UP/DN INCL", "DOWN/UP", "CONVERGE", "DIVERGE", "THUMB", "PINKY", "AS PLAYED",
        "CHORD", "RANDOM", "RAND NO-RPT", "RAND WALK", "PATTERN" } },
    { "OCT ORDER", "play_octorder", { "WITH ORDER", "UP", "DOWN", "UP/DOWN", "RANDOM" } },
    { "RETRIG", "play_retrig", { "OFF", "FIRST NOTE", "EVERY NOTE", "EVERY BAR" } },
    { "VEL MODE", "play_velmode", { "AS PLAYED", "FIXED" } },
    { "KEY", "play_key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
    { "SCALE", "play_scale",
      { "OFF", "CHROMATIC", "MAJOR", "NATURAL MINOR", "HARMONIC MINOR", "MELODIC MINOR", "DORIAN", "PHRYGIAN",
        "LYDIAN", "MIXOLYDIAN", "LOCRIAN", "MAJ PENTATONIC", "MIN PENTATONIC", "BLUES", "WHOLE TONE" } },
    { "MODE", "play_mode", { "ARP", "SEQ" } },
    { "CHANCE MODE", "play_chancemode", { "POST", "PRE" } },
    { "SHAPE", "play_rangeshape",
      { "UP", "DOWN", "UP/DOWN", "DOWN/UP", "UP+DOWN", "DOWN+UP", "THUMB UP", "THUMB UD", "PINKY UP", "PINKY UD",
        "CONVERGE", "DIVERGE", "CON+DIVERGE", "CHORD", "RANDOM", "RND NO-DUP", "RND DRIFT", "RND ONCE" } },
    { "SOURCE", "play_source", { "KEYS", "INPUT" } },
};

const juce::Colour darkLabelBackground { 0xFF080808 };

// Width in the base font, rounded to the nearest pixel. It holds no padding, so callers add their
// own.
int baseTextWidth (const juce::String& text)
{
    return juce::roundToInt (FenkLookAndFeel::getBaseFont().getStringWidthFloat (text));
}

void placeKnob (FenkEditorContent::CaptionedKnob& k, int x, int y)
{
    // The caption 3 px wider than the knob each side, so that the longest
    // (TRANSPOSE) fits at the size of the others; knobs stand at least 71 px
    // apart, so neighbouring captions keep a gap.
    k.caption.setBounds (x - 3, y, 64, 14);
    // Caption and knob together take 92 px from y (16 + 76). The second row starts 107 px below
    // the first, which leaves 15 px between them.
    k.knob.setBounds (x, y + 16, 58, 76);
}

// Caption, a 1 px gap and the box come to 37 px in height. Two combos stacked 53 px apart, as
// RETRIG and VEL MODE are, therefore have 16 px between them.
void placeCombo (FenkEditorContent::CaptionedCombo& c, int x, int y, int w)
{
    c.caption.setBounds (x, y, w, 14);
    c.box.setBounds (x, y + 15, w, 22);
}
} // namespace

//==============================================================================
// Construction

void FenkEditorContent::setupPlayControls()
{
    playSlotBinder.processor = &processor;
    playSlotBinder.onBindingChanged = [this] { onPlayBindingChanged(); };

    // Binding is the last step, after styling, decimals and reset value are in place.
    auto setUpKnob = [this] (int i, juce::Colour colour) {
        const auto& spec = playKnobSpecs[i];
        auto& k = playKnobs[(size_t) i];
        styleKnob (k, spec.caption, colour);
        if (spec.decimals >= 0)
            k.knob.setNumDecimalPlacesToDisplay (spec.decimals);
        // NaN is the marker for "no reset" because 0.0 is a real reset value (TRANSPOSE). It
        // compares unequal even to itself, so only isnan can detect it.
        if (! std::isnan (spec.resetValue))
            k.knob.setDoubleClickReturnValue (true, spec.resetValue, juce::ModifierKeys::altModifier);
        playSlotBinder.bindSlider (k.knob, spec.paramId);
    };

    // Both ends are inclusive. The two calls, ORDER to SCALE and MODE to SOURCE, must cover the
    // whole table between them, or a combo stays empty and unbound.
    auto setUpCombos = [this] (int first, int last) {
        for (int i = first; i <= last; ++i)
        {
            const auto& spec = playComboSpecs[i];
            juce::StringArray items;
            for (auto* item : spec.items)
                items.add (item);
            auto& combo = playCombos[(size_t) i];
            setupPlayCombo (combo.box, combo.caption, spec.caption, items, spec.paramId);
        }
    };

    // First of two runs over the knobs; CHANCE to LOCK follow further down. A knob outside both
    // ranges would get neither style nor binding.
    for (int i = playKnobRate; i <= playKnobVelocity; ++i)
        setUpKnob (i, i == playKnobRate ? fenkpalette::accentA : fenkpalette::dimText);

    playSyncButton.setClickingTogglesState (true);
    playSyncButton.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
    playSyncButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha (0.9f));
    playSyncButton.setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
    playSyncButton.getProperties().set ("winSkin", "square");
    addAndMakeVisible (playSyncButton);

    for (auto* field : { &playSyncNum, &playSyncDen })
    {
        field->setRange (1.0, 99.0, 1.0);
        fenkStyleSliderTextBox (*field, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 24, 24,
                                { fenkpalette::text, fenkpalette::field, fenkpalette::midGrey });
        field->getProperties().set ("winSkin", "square");
        // The pointer is captured by value. Capturing the loop variable by reference would leave
        // the handler with a dangling reference once the loop ends.
        field->onRightClick = [this, field] (const juce::MouseEvent&) { showPlayDivMenu (*field); };
        addAndMakeVisible (*field);
    }

    playSyncSlash.setText ("/", juce::dontSendNotification);
    playSyncSlash.setJustificationType (juce::Justification::centred);
    playSyncSlash.setColour (juce::Label::textColourId, fenkpalette::dimText);
    playSyncSlash.setFont (juce::Font ("Verdana", 20.0f, juce::Font::bold));
    playSyncSlash.setBorderSize ({ 0, 0, 0, 0 });
    // A minimum scale of 1 stops the label from squeezing the glyph, and the zero border above
    // gives it the full 14 px that layoutPlayPanel allots.
    playSyncSlash.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (playSyncSlash);
    playSyncCaption.setText ("SYNC", juce::dontSendNotification);
    playSyncCaption.setJustificationType (juce::Justification::centred);
    playSyncCaption.setColour (juce::Label::textColourId, fenkpalette::dimText);
    addAndMakeVisible (playSyncCaption);

    // The SYNC switch goes through the binder, so it follows the edited slot. The two division
    // fields are attached straight to the live parameters, which is why onPlayBindingChanged
    // disables them while a stored slot is edited.
    playSlotBinder.bindButton (playSyncButton, "play_syncon");
    playSyncNumAttachment = std::make_unique<FenkSliderAttachment> (processor.parameters, "play_syncnum", playSyncNum);
    playSyncDenAttachment = std::make_unique<FenkSliderAttachment> (processor.parameters, "play_syncden", playSyncDen);

    setUpCombos (playComboOrder, playComboScale);

    // Needs the VEL MODE box filled and bound, so it comes after setUpCombos. This call sets the
    // starting state and the handler below follows later changes.
    refreshVelocityEnabled();
    playCombos[playComboVelMode].box.onChange = [this] { refreshVelocityEnabled(); };

    // The cast gives both entries the same pointer type, without which the braced list has no
    // single element type to deduce.
    for (auto* b : { &playLatchButton, static_cast<juce::TextButton*> (&playThruButton) })
    {
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonColourId, fenkpalette::field);
        b->setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha ((juce::uint8) 0xD9));
        addAndMakeVisible (*b);
    }
    // LATCH is tied to the live parameter whichever slot is being edited, while THRU below goes
    // through the binder.
    playLatchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, "play_latch", playLatchButton);
    playSlotBinder.bindButton (playThruButton, "play_thru");
    playThruButton.onRightClick = [this] (const juce::MouseEvent&) { showThruVoiceMenu(); };
    refreshThruButtonText();

    playEditButton.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
    playEditButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha ((juce::uint8) 0xD9));
    playEditButton.getProperties().set ("winSkin", "button");
    // The click has already flipped the toggle state when onClick runs. togglePatternWindow then
    // overwrites it with what the window really shows, so a flipped state never stands on its own.
    playEditButton.setClickingTogglesState (true);
    playEditButton.onClick = [this] { togglePatternWindow(); };
    playEditButton.setTooltip ("EDIT - open the PATTERN window: step-grid editor for the PATTERN graph, all 13 lanes, "
                               "and the 12-slot bank (shortcut P).");
    setControlHelp (playEditButton, playEditButton.getTooltip());
    addAndMakeVisible (playEditButton);

    // Edits on double-click, not on single click, and keeps the typed text when focus is lost. The
    // label is not added to the panel here: the RENAME entry of the slot menu adds it, places it
    // over the tile and opens its editor.
    playRenameLabel.setEditable (false, true, false);
    playRenameLabel.setJustificationType (juce::Justification::centred);
    playRenameLabel.setColour (juce::Label::backgroundColourId, darkLabelBackground);
    playRenameLabel.setColour (juce::Label::textColourId, fenkpalette::text);
    playRenameLabel.setColour (juce::Label::outlineColourId, fenkpalette::accentA);
    playRenameLabel.onEditorShow = [this] { fenkGrowLabelEditor (playRenameLabel); };
    playRenameLabel.onEditorHide = [this] { commitPlaySlotRename(); };

    for (int i = playKnobChance; i <= playKnobLock; ++i)
        setUpKnob (i, fenkpalette::dimText);

    setUpCombos (playComboMode, playComboSource);
    // Runs once the controls above are bound and the combos hold their items, since a resulting
    // binding change touches many of them through onPlayBindingChanged.
    playSlotBinder.refreshBinding();
}

void FenkEditorContent::setupPlayCombo (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText,
                                        const juce::StringArray& items, const juce::String& paramId)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, fenkpalette::dimText);
    caption.setFont (FenkLookAndFeel::getBaseFont());
    caption.setInterceptsMouseClicks (false, false);
    fenktextfit::fitLabel (caption);
    addAndMakeVisible (caption);
    // The items go in before the box is attached, so that the attachment can select the current
    // value. Ids start at 1 because a ComboBox uses 0 for "nothing selected".
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    box.setColour (juce::ComboBox::textColourId, fenkpalette::text);
    box.getProperties().set ("winSkin", "filtcombo");
    addAndMakeVisible (box);
    // SOURCE bypasses the binder and stays on the live parameter, so editing a stored slot does
    // not change what it shows or sets.
    if (paramId == "play_source")
        playSourceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            processor.parameters, paramId, box);
    else
        playSlotBinder.bindComboBox (box, paramId);
}

// Measures the whole item list rather than the selected text, so the width stays the same when the
// choice changes. With a widest item of 70.4 px the result is 70 + 16 = 86; a box without items
// gives 16.
int FenkEditorContent::playComboWidth (const juce::ComboBox& box) const
{
    const auto font = FenkLookAndFeel::getBaseFont();
    float widest = 0.0f;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, box.getItemText (i), 0.0f, 0.0f);
        widest = std::max (widest, glyphs.getBoundingBox (0, -1, true).getWidth());
    }
    return juce::roundToInt (widest) + 16;
}

void FenkEditorContent::refreshVelocityEnabled()
{
    // Index 1 is FIXED. With nothing selected the index is -1, which also leaves the knob
    // disabled.
    playKnobs[playKnobVelocity].knob.setEnabled (playCombos[playComboVelMode].box.getSelectedItemIndex() == 1);
}

//==============================================================================
// Layout

std::array<juce::Component*, 52> FenkEditorContent::playPanelComponents()
{
    // The size is 12 knobs and 10 combos with a caption each, plus the 8 single controls below: 24
    // + 20 + 8 = 52. Adding a control means raising the number here and in the return type.
    std::array<juce::Component*, 52> all {};
    size_t n = 0;
    for (auto& k : playKnobs)
    {
        all[n++] = &k.knob;
        all[n++] = &k.caption;
    }
    for (auto& c : playCombos)
    {
        all[n++] = &c.box;
        all[n++] = &c.caption;
    }
    for (juce::Component* c : std::initializer_list<juce::Component*> { &playSyncButton, &playSyncNum, &playSyncDen,
                                                                         &playSyncSlash, &playSyncCaption,
                                                                         &playLatchButton, &playThruButton,
                                                                         &playEditButton })
        all[n++] = c;
    // The count must match exactly: layoutPlayPanel calls through these pointers without a null
    // check, so no entry may stay empty.
    jassert (n == all.size());
    return all;
}

std::vector<juce::Rectangle<int>> FenkEditorContent::playTiles()
{
    // Around the panel's two rows of controls, as the layout placed them; the
    // second row holds the painted status box (IDLE / STEP n) at its right.
    if (laidOut.playBody.isEmpty())
        return {};
    // A line between the two rows of layoutPlayPanel, whose tops lie at body + 4 and body + 111.
    // For a body at 200 the split is 307: the lowest first-row controls start at 274 and the
    // second row at 311. It sorts by current bounds, so the layout must have run before, and a
    // change to the row spacing has to be carried over here.
    const int split = laidOut.playBody.getY() + 4 + 103;
    std::vector<FenkBackdropGroup> rows (2);
    for (auto* c : playPanelComponents())
        if (c != nullptr)
            rows[c->getY() < split ? 0 : 1].add (*c);
    rows[1].add (playView.playStatusArea);
    // Inside the art's side margins, where the fixed panels used to end. The
    // two rows' panels share their left and right edges, as one block of
    // two rows.
    auto tiles = fenkBackdropTiles (rows, {}, 6, 4, laidOut.playBody.withX (12).withWidth (getWidth() - 24), 0);
    // Any other number of tiles is returned as it came. Example: tiles spanning 12 to 900 and 20
    // to 880 both end up spanning 12 to 900.
    if (tiles.size() == 2)
    {
        const int left = std::min (tiles[0].getX(), tiles[1].getX());
        const int right = std::max (tiles[0].getRight(), tiles[1].getRight());
        for (auto& t : tiles)
            t = t.withLeft (left).withRight (right);
    }
    return tiles;
}

void FenkEditorContent::layoutPlayPanel()
{
    const bool open = ! sectionView.sectionCollapsed[sections::play] && ! laidOut.playBody.isEmpty();
    for (auto* c : playPanelComponents())
        c->setVisible (open);
    if (! open)
    {
        // An empty status area also makes tickPlaySection stop before it polls the play monitor.
        playView.playStatusArea = {};
        return;
    }

    const int Y = laidOut.playBody.getY() + 4;
    const int B = Y + 107;
    auto w = [this] (int combo) { return playComboWidth (playCombos[(size_t) combo].box); };
    // Never narrower than 156 px. The text measured is a three-digit step, so the box does not
    // have to change size while steps count up.
    const int statusW = std::max (140, baseTextWidth ("STEP 999")) + 16;

    placeKnob (playKnobs[playKnobRate], 41, Y);
    placeCombo (playCombos[playComboOrder], 116, Y, w (playComboOrder));
    playSyncCaption.setBounds (116, Y + 39, 118, 14);
    playSyncButton.setBounds (116, Y + 54, 22, 24);
    playSyncNum.setBounds (144, Y + 54, 38, 24);
    playSyncSlash.setBounds (182, Y + 54, 14, 24);
    playSyncDen.setBounds (196, Y + 54, 38, 24);
    placeKnob (playKnobs[playKnobSwing], 251, Y);
    placeKnob (playKnobs[playKnobGate], 322, Y);
    placeKnob (playKnobs[playKnobOctaves], 395, Y);
    const int octW = w (playComboOctOrder);
    placeCombo (playCombos[playComboOctOrder], 471, Y, octW);
    // Centres the 50 px buttons under OCT ORDER: with octW = 88 the box runs from 471 to 559 and
    // the buttons from 490 to 540, both centred on 515.
    playLatchButton.setBounds (446 + octW / 2, Y + 44, 50, 22);
    playThruButton.setBounds (446 + octW / 2, Y + 70, 50, 22);
    const int retrigW = w (playComboRetrig);
    placeCombo (playCombos[playComboRetrig], 564, Y, retrigW);
    placeCombo (playCombos[playComboVelMode], 564, Y + 53, retrigW);
    placeKnob (playKnobs[playKnobVelocity], 663, Y);
    const int scaleW = w (playComboScale), keyW = w (playComboKey);
    placeCombo (playCombos[playComboScale], 743, Y, scaleW);
    // Centres KEY, an 8 px gap and the 44 px EDIT button as one group under SCALE. With scaleW =
    // 130 and keyW = 40, k is 743 + 19 = 762 and EDIT ends at 854, 19 px short of the right edge
    // of SCALE.
    const int k = 743 + (scaleW - keyW - 52) / 2;
    placeCombo (playCombos[playComboKey], k, Y + 53, keyW);
    playEditButton.setBounds (k + keyW + 8, Y + 70, 44, 22);

    const int modeW = w (playComboMode);
    playCombos[playComboMode].caption.setBounds (18, B, modeW, 14);
    playCombos[playComboMode].box.setBounds (18, B + 34, modeW, 22);

    const int chanceModeW = w (playComboChanceMode);
    // The caption can be wider than its box, in which case h is negative and shifts it left to
    // stay centred. With a box of 52 and a caption of 66, h = -7 and m = 132, so both centre on
    // 165.
    const int cw = std::max (chanceModeW, baseTextWidth ("CHANCE") + 16);
    const int h = (chanceModeW - cw) / 2;
    const int m = 139 + h;
    const int i = (h + 29) / 2;
    // The first term leaves a gap of i between the CHANCE knob and the caption, and r leaves the
    // same gap before TRANSPOSE. The second term keeps the knob's centre at least 26 px right of
    // the MODE box. With h = -7, i = 11 and modeW = 40, max (92, 84) gives c = 63: the knob ends
    // at 121, the caption spans 132 to 198 and r is 209.
    const int c = std::max (h - i + 110, modeW + 44) - 29;
    const int r = cw + i + m;
    placeKnob (playKnobs[playKnobChance], c, B);
    auto& chanceCaption = playCombos[playComboChanceMode].caption;
    chanceCaption.setBounds (m, B, cw, 28);
    chanceCaption.setText ("CHANCE\nMODE", juce::dontSendNotification);
    // setupPlayCombo centred this caption vertically as well. Aligned to the top, its first line
    // sits level with the other captions of the row.
    if (chanceCaption.getJustificationType() != juce::Justification::centredTop)
    {
        chanceCaption.setJustificationType (juce::Justification::centredTop);
        chanceCaption.repaint();
    }
    playCombos[playComboChanceMode].box.setBounds (139, B + 34, chanceModeW, 22);
    placeKnob (playKnobs[playKnobTranspose], r, B);
    placeKnob (playKnobs[playKnobShift], r + 72, B);
    placeKnob (playKnobs[playKnobRange], r + 144, B);
    const int shapeW = w (playComboShape);
    playCombos[playComboShape].caption.setBounds (r + 210, B, shapeW, 14);
    playCombos[playComboShape].box.setBounds (r + 210, B + 34, shapeW, 22);
    placeKnob (playKnobs[playKnobOffset], r + shapeW + 218, B);
    placeKnob (playKnobs[playKnobRepeats], r + shapeW + 327 - octW / 2, B);
    // OFFSET, REPEATS and LOCK step by 109 - octW / 2 each. The halving is done before the
    // doubling so that odd widths keep the steps equal: for octW = 77 both are 71, whereas
    // subtracting 77 itself would make the second one 70.
    placeKnob (playKnobs[playKnobLock], r + shapeW + 436 - 2 * (octW / 2), B);
    placeCombo (playCombos[playComboSource], 888 - statusW, B + 42, std::min (statusW, w (playComboSource)));
    playView.playStatusArea = { 888 - statusW, B, statusW, 34 };
}

//==============================================================================
// Binding changes and the ORDER combo's SEQ rule

void FenkEditorContent::onPlayBindingChanged()
{
    refreshPlayPanelModTargets();
    // A negative edit slot means that the controls show the live program.
    const bool live = playSlotBinder.getEditSlot() < 0;
    for (auto* field : { &playSyncNum, &playSyncDen })
    {
        field->setEnabled (live);
        field->setAlpha (live ? 1.0f : 0.35f);
    }
    setPlayOrderInactive (playSlotBinder.valueFor (FenkParamCache::play_mode) >= 0.5f);
    refreshThruButtonText();
    setupShiftKnobText();   // a re-attached knob lost its shift text
    repaint (laidOut.sectionHeaderRects[sections::play]);
    if (! laidOut.playBody.isEmpty())
        repaint (laidOut.playBody);
}

void FenkEditorContent::setPlayOrderInactive (bool inactive)
{
    // In SEQ mode the step order comes from the pattern: ORDER does nothing.
    playView.playOrderInactive = inactive;
    auto& order = playCombos[playComboOrder];
    order.box.setEnabled (! inactive);
    const float alpha = inactive ? 0.35f : 1.0f;
    // A component stores its alpha in 8 bits, so 0.35 reads back as 89/255 and would never equal
    // the float. Compared in steps of 1/255, an unchanged alpha is recognised.
    if (juce::roundToInt (order.box.getAlpha() * 255.0f) != juce::roundToInt (alpha * 255.0f))
        order.box.setAlpha (alpha);
    const juce::String help = inactive ? juce::String ("Inactive in SEQ: SEQ always plays the pattern grid.")
                                       : juce::String (playOrderHelp);
    setControlHelp (order.box, help);
    setControlHelp (order.caption, help);
}

// Sets the state once and then follows the user's choice in the MODE box at once. Changes from
// elsewhere are picked up by tickPlaySection.
void FenkEditorContent::applyPlayOrderInactive()
{
    setPlayOrderInactive (playSlotBinder.valueFor (FenkParamCache::play_mode) >= 0.5f);
    playCombos[playComboMode].box.onChange = [this] {
        setPlayOrderInactive (playCombos[playComboMode].box.getSelectedItemIndex() == 1);
    };
}

//==============================================================================
// The 30 Hz refresh

void FenkEditorContent::tickPlaySection()
{
    // Comes first so that the values read through the binder below belong to the slot being edited
    // now. The steps up to the collapsed check run even when the section is folded.
    playSlotBinder.refreshBinding();
    // MODE changed by undo, a load or the host: ORDER follows.
    if (const bool seq = playSlotBinder.valueFor (FenkParamCache::play_mode) >= 0.5f; seq != playView.playOrderInactive)
        setPlayOrderInactive (seq);
    refreshThruButtonText();
    refreshModRouteHighlights();
    if (isPatternWindowShowing() != playEditButton.getToggleState())
        playEditButton.setToggleState (isPatternWindowShowing(), juce::dontSendNotification);

    if (sectionView.sectionCollapsed[sections::play])
        return;
    refreshPlaySyncCaption();

    // The strip: active and edited slot, used flags, label mode.
    juce::int64 strip = (juce::int64) (processor.playRuntime.activePlaySlot + 1) | ((juce::int64) (processor.playRuntime.editPlaySlot + 1) << 4)
                        | ((juce::int64) (playSlotBinder.getEditSlot() + 1) << 8);
    // Bits 0 to 11 hold three slot numbers, each plus one so that -1 becomes 0 and slot 11 becomes
    // 12, which fits in 4 bits. The used flags take bits 12 to 23. Slot 2 active, none edited,
    // slots 0 and 2 used: 3 + 4096 + 16384 = 20483.
    for (int s = 0; s < 12; ++s)
        if (processor.playSlotBank.slot (s).used)
            strip |= (juce::int64) 1 << (12 + s);
    // Stores 1 or 2, never 0, so a missing parameter gives a key of its own.
    if (auto* v = playTriggerOctaveRaw)
        strip |= (juce::int64) (v->load() < 0.0f ? 1 : 2) << 24;
    if (strip != playView.playStripKey)
    {
        playView.playStripKey = strip;
        // The area reaches 200 px to the left of the strip, so what is painted beside it is
        // redrawn with it.
        repaint (laidOut.playSlotStrip.withLeft (laidOut.playSlotStrip.getX() - 200));
    }

    if (playView.playStatusArea.isEmpty())
        return;
    const auto monitor = processor.getPlayMonitor();
    auto raw = [] (const std::atomic<float>* v) { return v != nullptr && v->load() > 0.5f; };
    // Packs what the status box depends on into one number, so that it repaints only on a change.
    // Each value has its own bits: held keys 0 to 3, step 4 to 19, voice peak 20 to 29, input note
    // 30 to 37, two switches at 38 and 39, polyphony from 40. Three held keys at step 7 give 3 +
    // (8 << 4) = 131 in the low bits.
    juce::int64 status = (juce::int64) std::min (12, std::max (0, monitor.heldCount));
    status |= (juce::int64) ((monitor.currentStep + 1) & 0xFFFF) << 4;
    // Relaxed loads are enough here: each number is shown on its own and no other data is read on
    // the strength of it.
    status |= (juce::int64) (processor.midiIntake.shownVoicePeak.load (std::memory_order_relaxed) & 0x3FF) << 20;
    status |= (juce::int64) ((processor.playRuntime.playInputNote.load (std::memory_order_relaxed) + 1) & 0xFF) << 30;
    status |= (juce::int64) (raw (processor.paramCache.get (FenkParamCache::play_on)) ? 1 : 0) << 38;
    status |= (juce::int64) (raw (playSourceRaw) ? 1 : 0) << 39;
    status |= (juce::int64) readProcessPolyphony() << 40;
    if (status != playView.playStatusKey)
    {
        playView.playStatusKey = status;
        repaint (playView.playStatusArea.expanded (1));
    }
}
