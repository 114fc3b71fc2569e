/*
 * Turns static tables of captions and parameter ids into the controls of seven effect modules, and
 * handles the menu behind their sync fields. A short-lived builder adds and styles a control,
 * fills it and then attaches it to its parameter, while one set-up method per effect decides which
 * parts its module gets. The effect's index, 0 to 6, ties together its name, colour, module and
 * sync target, so these orders must agree. Menu results travel as plain item ids: the build method
 * assigns them, and the choice handler decodes them into a field value, a SYNC MULT row or an
 * ASSIGN TO request.
 */
#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkContrastRecolour.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"

// The EFFECTS module panels: the controls of the seven effects, built once
// from the tables below and bound to their parameters; the sync-division menu
// of the synced effects and their SYNC MULT rows.

namespace
{
using Group = int;
// Other group numbers are positions in the module's type list, which start at 0, so -1 cannot
// match a selected type. In GRIND, group 3 is BITCRUSH and group 4 is SAMPLE RATE.
constexpr Group always = -1;

// One knob of an effect without pages. The row's position in its table becomes the knob's index in
// the module, since addKnob fills the slots in order.
struct FxKnobRow
{
    const char* caption;
    const char* id;
    Group group;
};

// Indexed by effect type, like fxModules and syncMultTargets. The names also go into the undo step
// names of the SYNC MULT rows.
const char* const fxNames[7] = { "SATURATE", "GRIND", "CHORUS", "DELAY", "REVERB", "SMEAR", "REZN8R" };

constexpr FxKnobRow saturateKnobs[] = { { "BIAS", "fxSat_bias", always },
                                        { "TONE", "fxSat_tone", always },
                                        { "OUTPUT", "fxSat_output", always },
                                        { "FEEDBACK", "fxSat_feedback", always },
                                        { "MIX", "fxSat_mix", always } };
// RATIO, INDEX and FOLDS carry group 0, FOLDBACK's place in the type list. Moving a type in that
// list means renumbering the groups here.
constexpr FxKnobRow grindKnobs[] = { { "SYMM", "fxGrind_symmetry", always }, { "RATIO", "fxGrind_ratio", 0 },
                                     { "INDEX", "fxGrind_index", 0 },        { "FEEDBACK", "fxGrind_feedback", always },
                                     { "TONE", "fxGrind_tone", always },     { "OUTPUT", "fxGrind_output", always },
                                     { "MIX", "fxGrind_mix", always },       { "FOLDS", "fxGrind_folds", 0 },
                                     { "BITS", "fxGrind_bits", 3 },          { "DECIMATE", "fxGrind_downsample", 3 },
                                     { "RATE", "fxGrind_srate", 4 } };
constexpr FxKnobRow chorusKnobs[] = { { "RATE", "fxChorus_rate", always },
                                      { "DEPTH", "fxChorus_depth", always },
                                      { "CENTER", "fxChorus_center", always },
                                      { "FEEDBACK", "fxChorus_feedback", always },
                                      { "SPREAD", "fxChorus_spread", always } };
constexpr FxKnobRow delayKnobs[] = { { "TIME", "fxDelay_time", always },    { "TAPS", "fxDelay_taps", always },
                                     { "SPREAD", "fxDelay_spread", always }, { "TAPER", "fxDelay_taper", always },
                                     { "FEEDBACK", "fxDelay_feedback", always }, { "TONE", "fxDelay_tone", always },
                                     { "WIDTH", "fxDelay_width", always },   { "CHARACTER", "fxDelay_character", 2 } };
constexpr FxKnobRow reverbKnobs[] = { { "SIZE", "fxReverb_size", always },       { "PREDELAY", "fxReverb_predelay", always },
                                      { "DAMP", "fxReverb_damp", always },       { "LOW CUT", "fxReverb_lowcut", always },
                                      { "HIGH CUT", "fxReverb_highcut", always }, { "WIDTH", "fxReverb_width", always },
                                      { "SHIMMER", "fxReverb_shimmer", 2 } };
constexpr FxKnobRow smearKnobs[] = { { "SIZE", "fxSmear_size", always },       { "DENSITY", "fxSmear_density", always },
                                     { "FEEDBACK", "fxSmear_feedback", always }, { "TONE", "fxSmear_tone", always },
                                     { "OUTPUT", "fxSmear_output", always },   { "MIX", "fxSmear_mix", always } };

// Page and column give the knob's place, separate from its index in the module, which comes from
// the table order. The mask holds bits counted by MODE index, with 0 in the rows that name no
// modes.
struct RezKnobRow
{
    const char* caption;
    const char* id;
    int page, column, modeMask;
};
// The 24 rows fill three pages of eight columns with no place used twice. As bits, 0x10 is 1 << 4,
// the index of SIDECHAIN in the MODE list, and 0x1E covers indexes 1 to 4, which leaves out KEYS.
// The SC knobs stand last in the table yet take columns between or after the others.
constexpr RezKnobRow rezKnobs[24] = {
    { "ROOT", "fxRez_root", 0, 0, 0x1E },        { "DECAY", "fxRez_decay", 0, 1, 0 },
    { "PARTIALS", "fxRez_partials", 0, 2, 0 },   { "STRETCH", "fxRez_stretch", 0, 3, 0 },
    { "SHIFT", "fxRez_shift", 0, 4, 0 },         { "WIDTH", "fxRez_width", 0, 5, 0 },
    { "TILT", "fxRez_tilt", 0, 6, 0 },           { "ODD/EVEN", "fxRez_oddeven", 0, 7, 0 },
    { "BLOOM", "fxRez_bloom", 1, 0, 0 },         { "DRIFT", "fxRez_drift", 1, 1, 0 },
    { "DRIFT RATE", "fxRez_driftrate", 1, 2, 0 }, { "SPREAD", "fxRez_spread", 1, 3, 0 },
    { "STRUM", "fxRez_strum", 1, 4, 0 },         { "UNISON", "fxRez_unison", 1, 5, 0 },
    { "DETUNE", "fxRez_detune", 1, 6, 0 },       { "GATE", "fxRez_gate", 2, 0, 0 },
    { "GATE REL", "fxRez_gaterel", 2, 1, 0 },    { "DUCK", "fxRez_duck", 2, 2, 0 },
    { "DUCK REL", "fxRez_duckrel", 2, 3, 0 },    { "INPUT", "fxRez_input", 2, 6, 0 },
    { "OUTPUT", "fxRez_output", 2, 7, 0 },       { "SC SENS", "fxRez_scsens", 2, 4, 0x10 },
    { "SC GLIDE", "fxRez_scglide", 2, 5, 0x10 }, { "SC CUT", "fxRez_sccut", 1, 7, 0x10 },
};

// The entries that are not null are at 2, 3 and 5, the same indexes isSyncedFx accepts. The menu
// handler asks isSyncedFx first, so a null id is not looked up.
const char* const syncMultTargets[7] = { nullptr, nullptr, "fxChorus_syncmult", "fxDelay_syncmult",
                                         nullptr, "fxSmear_syncmult", nullptr };

// A newly synced effect has to be added here, in syncMultTargets and in the rack index mapping of
// fxSyncMultMenuRows.
bool isSyncedFx (int fxType) noexcept { return fxType == 2 || fxType == 3 || fxType == 5; }

// An index out of range takes the nearest end of the palette instead of reading past it: 9 gives
// the colour of 6.
juce::Colour moduleColour (int fxType) { return fenkpalette::fxColours[juce::jlimit (0, 6, fxType)]; }

void styleCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, fenkpalette::dimText);
    // Clicks on a caption fall through to the component behind it.
    label.setInterceptsMouseClicks (false, false);
    fenktextfit::fitLabel (label);
}

void styleSwitch (juce::TextButton& b, juce::Colour colour)
{
    // Makes a plain on/off switch. A button with more than two states has to turn this off again
    // after the call, as the oversample button does.
    b.setClickingTogglesState (true);
    b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    b.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha ((juce::uint8) 0xD9));
    b.getProperties().set (fenkFixedColoursProperty, true);   // module colours stay as at start-up
}
} // namespace

//==============================================================================
FenkEditorContent::FxModuleUI::FxModuleUI()
{
    // -1 equals the group "always" and also stands for no page. Only the REZN8R set-up fills in
    // page, column and mask, so the other modules keep these values.
    knobGroup.fill (-1);
    knobPage.fill (-1);
    knobColumn.fill (0);
    knobModeMask.fill (0);
}

// Lists the controls whether or not the module uses them, so it can contain ones that were never
// added to the editor, such as the sync fields of REVERB. The pointers refer to members and hold
// only as long as the module does.
std::vector<juce::Component*> FenkEditorContent::FxModuleUI::components()
{
    std::vector<juce::Component*> list { &rack.knob, &rack.caption, &typeCombo, &typeLabel };
    for (auto& k : knobs)
    {
        list.push_back (&k.knob);
        list.push_back (&k.caption);
    }
    // The list type is spelled out because buttons, sliders, labels and combos have different
    // pointer types, from which no common type is deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &syncOnButton, &syncNumerator, &syncDenominator, &slashLabel, &toggles[0], &toggles[1], &extraCombo,
             &extraLabel, &polyButton, &oversampleButton, &oversampleLabel, &pageButton, &pageLabel, &chordCombo,
             &chordLabel, &timbreCombo, &timbreLabel, &scaleCombo, &snapCombo })
        list.push_back (c);
    return list;
}

int FenkEditorContent::FxModuleUI::selectedType() const
{
    // A combo with nothing selected reports -1, which becomes type 0. SMEAR has no type combo and
    // so also counts as type 0.
    return hasTypeCombo ? juce::jmax (0, typeCombo.getSelectedItemIndex()) : 0;
}

//==============================================================================
// Adds the controls of one effect module and binds them to their parameters;
// a parameter the layout lacks leaves its control unbound.
struct FenkEditorContent::FxModuleBuilder
{
    // Holds references to the editor and its parameter tree, and lives only during set-up.
    // Callbacks made by its methods therefore capture the editor's pointer, not the builder.
    explicit FxModuleBuilder (FenkEditorContent& e) : editor (e), state (e.processor.parameters) {}

    bool has (const juce::String& id) const { return state.getParameter (id) != nullptr; }

    void addRackKnob (FxModuleUI& m, const char* id, const char* caption, juce::Colour colour)
    {
        editor.styleKnob (m.rack, caption, colour);
        m.rack.knob.getProperties().set (fenkFixedColoursProperty, true);
        m.rackParamId = id;
        if (has (id))
            m.rackAttachment = std::make_unique<FenkSliderAttachment> (state, id, m.rack.knob);
    }
    void addTypeCombo (FxModuleUI& m, const char* id, juce::StringArray items)
    {
        m.hasTypeCombo = true;
        m.typeParamId = id;
        m.typeNames = items;
        // Reads labelBaseText at this moment, so a module with another caption has to set it
        // before the call; REZN8R does so with MODE.
        styleCaption (m.typeLabel, m.labelBaseText);
        editor.addAndMakeVisible (m.typeLabel);
        // The items go in before the attachment is made, because JUCE's attachment turns the
        // parameter value into an index using the number of items. With four types, a normalised
        // 2/3 becomes round (2/3 * 3) = 2. Ids start at 1 since 0 means nothing selected.
        m.typeCombo.addItemList (items, 1);
        m.typeCombo.getProperties().set (fenkFitTextProperty, true);   // TRANSFORMER
        m.typeCombo.setColour (juce::ComboBox::textColourId, fenkpalette::text);
        editor.addAndMakeVisible (m.typeCombo);
        if (has (id))
            m.typeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id,
                                                                                                      m.typeCombo);
    }
    // The knob's index in the module, -1 when the module is full.
    int addKnob (FxModuleUI& m, const char* id, const char* caption, juce::Colour colour, int group)
    {
        const int i = m.knobCount;
        jassert (i < fxKnobCapacity);
        // The assertion vanishes in release builds, so this test is what keeps the writes below
        // inside the arrays. Callers get -1 and must not use it as an index.
        if (i >= fxKnobCapacity)
            return -1;
        ++m.knobCount;
        editor.styleKnob (m.knobs[(size_t) i], caption, colour);
        m.knobs[(size_t) i].knob.getProperties().set (fenkFixedColoursProperty, true);
        // Group, id and attachment are stored under the same index as the knob; these parallel
        // arrays have to stay in step.
        m.knobGroup[(size_t) i] = group;
        m.knobParamIds[(size_t) i] = id;
        if (has (id))
            m.knobAttachments[(size_t) i] = std::make_unique<FenkSliderAttachment> (state, id, m.knobs[(size_t) i].knob);
        return i;
    }
    void addToggle (FxModuleUI& m, int slot, const char* id, juce::Colour colour)
    {
        // Slot 1 holds the limit switch in all seven modules. Slot 0 is the effect's own switch,
        // WIDEN, KEY or FREEZE, and togglePresent stays unset there for the modules without one.
        auto& b = m.toggles[(size_t) slot];
        m.togglePresent[(size_t) slot] = true;
        styleSwitch (b, colour);
        editor.addAndMakeVisible (b);
        if (has (id))
            m.toggleAttachments[(size_t) slot] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                state, id, b);
    }
    void addExtraCombo (FxModuleUI& m, const char* id, const char* caption, juce::StringArray items, int group)
    {
        m.hasExtraCombo = true;
        // Same numbering as the knob groups: SHAPE uses 0 for FOLDBACK, and STAGES uses 2 for
        // PHASER.
        m.extraGroup = group;
        m.extraCombo.getProperties().set ("helpParam", juce::String (id));   // its hover-help text
        styleCaption (m.extraLabel, caption);
        editor.addAndMakeVisible (m.extraLabel);
        m.extraCombo.addItemList (items, 1);
        m.extraCombo.setColour (juce::ComboBox::textColourId, fenkpalette::text);
        editor.addAndMakeVisible (m.extraCombo);
        if (has (id))
            m.extraAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id,
                                                                                                       m.extraCombo);
    }
    void addPolySwitch (FxModuleUI& m, const char* id, juce::Colour colour)
    {
        m.hasPoly = true;
        styleSwitch (m.polyButton, colour);
        // Plain pointers are enough: the callback belongs to the button, and the button to a
        // module of the editor. The builder is gone by the time a click arrives.
        auto* button = &m.polyButton;
        auto* content = &editor;
        // The attachment sets the toggle with a synchronous notification, so
        // the text follows preset loads, undo and automation as well.
        m.polyButton.onClick = [content, button] {
            button->setButtonText (button->getToggleState() ? "POLY" : "MONO");
            content->repaint();
        };
        editor.addAndMakeVisible (m.polyButton);
        if (has (id))
            m.polyAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id,
                                                                                                    m.polyButton);
        // Needed for the start: a parameter that is off does not change the toggle state, so
        // attaching it triggers no onClick. The same goes for a missing parameter.
        m.polyButton.setButtonText (m.polyButton.getToggleState() ? "POLY" : "MONO");
    }
    void addOversampleButton (FxModuleUI& m, const char* id, juce::Colour colour)
    {
        m.hasOversample = true;
        styleCaption (m.oversampleLabel, "OVERSAMPLE");
        editor.addAndMakeVisible (m.oversampleLabel);
        styleSwitch (m.oversampleButton, colour);
        // Undoes the toggling set by styleSwitch. A click here steps through three settings, and
        // the button's look comes from refreshOversampleButton.
        m.oversampleButton.setClickingTogglesState (false);
        // An owned copy of the id, captured by value so the callback does not depend on the
        // argument.
        const juce::String paramId (id);
        auto* content = &editor;
        m.oversampleButton.onClick = [content, paramId] {
            auto* param = content->processor.parameters.getParameter (paramId);
            if (param == nullptr)
                return;
            // The parameter's normalised value maps to steps 0, 1 and 2. From 0.5, e is 1 and the
            // next value is 2 * 0.5 = 1.0; from 1.0, e is 2 and (2 + 1) % 3 wraps to 0.
            const int e = juce::roundToInt (2.0f * param->getValue());
            // The gesture calls bracket the change, so a host sees one complete edit; both have to
            // stay around the set.
            param->beginChangeGesture();
            param->setValueNotifyingHost ((float) (((e + 1) % 3 + 3) % 3) * 0.5f);
            param->endChangeGesture();
            content->refreshOversampleButton();
        };
        editor.addAndMakeVisible (m.oversampleButton);
    }
    // The prefix supplies the ids, for example fxDelay_syncon, fxDelay_syncnum and
    // fxDelay_syncden. fxType is needed just for the right-click menu.
    void addSyncFields (FxModuleUI& m, const juce::String& prefix, int fxType)
    {
        m.hasSync = true;
        m.syncOnButton.setClickingTogglesState (true);
        m.syncOnButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        m.syncOnButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha ((juce::uint8) 0xE6));
        m.syncOnButton.setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
        m.syncOnButton.getProperties().set ("winSkin", "square");
        editor.addAndMakeVisible (m.syncOnButton);
        if (has (prefix + "_syncon"))
            m.syncOnAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                state, prefix + "_syncon", m.syncOnButton);
        auto* content = &editor;
        for (auto* field : { &m.syncNumerator, &m.syncDenominator })
        {
            // Worked out in the loop and captured by value, so each field's menu later knows which
            // half of the division it sets.
            const bool numerator = field == &m.syncNumerator;
            field->setRange (1.0, 99.0, 1.0);
            fenkStyleSliderTextBox (*field, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 24, 24,
                                    { fenkpalette::text, juce::Colours::transparentBlack, juce::Colours::transparentBlack });
            field->getProperties().set ("winSkin", "square");
            field->onRightClick = [content, fxType, numerator] (const juce::MouseEvent&) {
                content->showFxSyncDivMenu (fxType, numerator);
            };
            editor.addAndMakeVisible (*field);
        }
        if (has (prefix + "_syncnum"))
            m.syncNumAttachment = std::make_unique<FenkSliderAttachment> (state, prefix + "_syncnum", m.syncNumerator);
        if (has (prefix + "_syncden"))
            m.syncDenAttachment = std::make_unique<FenkSliderAttachment> (state, prefix + "_syncden", m.syncDenominator);
        styleCaption (m.slashLabel, "/");
        // Comes after styleCaption, which fits the label's font, so that the slash keeps its size.
        // The empty border and the scale of 1.0 keep JUCE from narrowing the glyph in a small
        // label.
        m.slashLabel.setFont (juce::Font ("Verdana", "Bold", 20.0f));
        m.slashLabel.setBorderSize ({});
        m.slashLabel.setMinimumHorizontalScale (1.0f);
        editor.addAndMakeVisible (m.slashLabel);
    }
    // The knobs of a table in order; the sync fields follow the knob named
    // syncAfter (none when null).
    template <size_t N>
    void addKnobRows (FxModuleUI& m, const FxKnobRow (&rows)[N], juce::Colour colour, const char* syncAfter = nullptr,
                      const juce::String& syncPrefix = {}, int fxType = 0)
    {
        for (size_t r = 0; r < N; ++r)
        {
            const int i = addKnob (m, rows[r].id, rows[r].caption, colour, rows[r].group);
            // Compared as strings, since comparing two const char pointers would test addresses
            // and not the text.
            if (syncAfter != nullptr && juce::String (rows[r].id) == syncAfter)
            {
                addSyncFields (m, syncPrefix, fxType);
                // Remembers which knob the sync fields belong to: RATE in CHORUS, TIME in DELAY,
                // DENSITY in SMEAR. In a full module, i would be -1 here.
                m.syncKnobIndex = i;
            }
        }
    }

    FenkEditorContent& editor;
    juce::AudioProcessorValueTreeState& state;
};

void FenkEditorContent::setUpFxModules()
{
    for (int t = 0; t < 7; ++t)
        fxModules[(size_t) t].name = fxNames[t];

    // One builder serves all modules and ends with this method; what lasts is stored in the
    // modules.
    FxModuleBuilder build (*this);
    setUpSaturateModule (build);
    setUpGrindModule (build);
    setUpChorusModule (build);
    setUpDelayModule (build);
    setUpReverbModule (build);
    setUpSmearModule (build);
    setUpRezModule (build);
    setUpRezDisplay();
    setUpFxMixKnob (build);
}

void FenkEditorContent::setUpSaturateModule (FxModuleBuilder& b)
{
    // The literal 0 appears again in moduleColour, and both must be this effect's place in
    // fxNames. The other set-up methods follow the same pattern.
    auto& m = fxModules[0];
    const auto c = moduleColour (0);
    b.addRackKnob (m, "fxSat_drive", "DRIVE", c);
    b.addTypeCombo (m, "fxSat_type", { "TUBE", "TAPE", "TRANSFORMER", "HYSTERESIS" });
    b.addKnobRows (m, saturateKnobs, c);
    m.toggles[0].setButtonText ("WIDEN");
    b.addToggle (m, 0, "fxSat_widen", c);
    b.addToggle (m, 1, "fxSat_limit", c);
    b.addPolySwitch (m, "fxSat_poly", c);
    b.addOversampleButton (m, "fxSat_os", c);
    // addOversampleButton creates no attachment, so nothing else in this set-up brings the button
    // in line with the parameter's current value.
    refreshOversampleButton();
}

void FenkEditorContent::setUpGrindModule (FxModuleBuilder& b)
{
    auto& m = fxModules[1];
    const auto c = moduleColour (1);
    b.addRackKnob (m, "fxGrind_grind", "GRIND", c);
    // The order is shared with the parameter's choices and with the group numbers in grindKnobs,
    // so a type cannot be moved here alone.
    b.addTypeCombo (m, "fxGrind_type", { "FOLDBACK", "HARD CLIP", "RECTIFY", "BITCRUSH", "SAMPLE RATE" });
    b.addKnobRows (m, grindKnobs, c);
    b.addExtraCombo (m, "fxGrind_shape", "SHAPE", { "SINE", "TRI", "SAW", "SQR" }, 0);
    b.addToggle (m, 1, "fxGrind_limit", c);
    b.addPolySwitch (m, "fxGrind_poly", c);
}

void FenkEditorContent::setUpChorusModule (FxModuleBuilder& b)
{
    auto& m = fxModules[2];
    const auto c = moduleColour (2);
    b.addRackKnob (m, "fxChorus_mix", "MIX", c);
    b.addTypeCombo (m, "fxChorus_type", { "CHORUS", "FLANGER", "PHASER" });
    // The fourth argument names the knob after which the sync fields are added; the last one, 2,
    // is this effect's index, passed on to the division menu.
    b.addKnobRows (m, chorusKnobs, c, "fxChorus_rate", "fxChorus", 2);
    b.addExtraCombo (m, "fxChorus_stages", "STAGES", { "4", "6", "8" }, 2);
    b.addToggle (m, 1, "fxChorus_limit", c);
    b.addPolySwitch (m, "fxChorus_poly", c);
}

void FenkEditorContent::setUpDelayModule (FxModuleBuilder& b)
{
    auto& m = fxModules[3];
    const auto c = moduleColour (3);
    b.addRackKnob (m, "fxDelay_mix", "MIX", c);
    b.addTypeCombo (m, "fxDelay_type", { "STEREO", "PING-PONG", "TAPE" });
    b.addKnobRows (m, delayKnobs, c, "fxDelay_time", "fxDelay", 3);
    b.addToggle (m, 1, "fxDelay_limit", c);
    m.toggles[0].setButtonText ("KEY");
    b.addToggle (m, 0, "fxDelay_key", c);
    b.addPolySwitch (m, "fxDelay_poly", c);
}

void FenkEditorContent::setUpReverbModule (FxModuleBuilder& b)
{
    auto& m = fxModules[4];
    const auto c = moduleColour (4);
    b.addRackKnob (m, "fxReverb_mix", "MIX", c);
    b.addTypeCombo (m, "fxReverb_type", { "PLATE", "HALL", "SHIMMER" });
    b.addKnobRows (m, reverbKnobs, c);
    b.addToggle (m, 1, "fxReverb_limit", c);
}

void FenkEditorContent::setUpSmearModule (FxModuleBuilder& b)
{
    auto& m = fxModules[5];
    const auto c = moduleColour (5);
    b.addRackKnob (m, "fxSmear_smear", "SMEAR", c);
    // No type combo is added, so the knobs all use the group "always", and the sync fields follow
    // DENSITY.
    b.addKnobRows (m, smearKnobs, c, "fxSmear_density", "fxSmear", 5);
    b.addToggle (m, 1, "fxSmear_limit", c);
}

// REZN8R: MODE, its combos, the page switch and the paged knobs.
void FenkEditorContent::setUpRezModule (FxModuleBuilder& b)
{
    auto& state = b.state;
    auto& m = fxModules[6];
    const auto c = moduleColour (6);
    b.addRackKnob (m, "fxRez_mix", "MIX", c);
    // Has to stand before addTypeCombo, which copies this text into the label.
    m.labelBaseText = "MODE";
    b.addTypeCombo (m, "fxRez_mode", { "KEYS", "ROOT", "CHORD", "SCALE", "SIDECHAIN" });
    m.isRez = true;

    auto addRezCombo = [&] (juce::ComboBox& box, const char* id, juce::StringArray items) {
        // An empty list asks for the parameter's own choices, so those names are kept in one
        // place. A parameter that is missing or not a choice gives a null cast and leaves the list
        // empty.
        if (items.isEmpty())
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
                items = choice->choices;
        if (items.isEmpty())
            return;   // a missing choice parameter leaves the combo empty and unbound
        box.addItemList (items, 1);
        box.setColour (juce::ComboBox::textColourId, fenkpalette::text);
        addAndMakeVisible (box);
        if (b.has (id))
            m.rezComboAttachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id, box));
    };
    addRezCombo (m.chordCombo, "fxRez_chord", { "MAJ", "MIN", "5TH", "SUS2", "SUS4", "MAJ7", "MIN7", "OCT" });
    styleCaption (m.chordLabel, "CHORD");
    addAndMakeVisible (m.chordLabel);
    addRezCombo (m.timbreCombo, "fxRez_timbre", { "FLAT", "ENGINE A", "ENGINE B", "MORPH" });
    styleCaption (m.timbreLabel, "TIMBRE");
    addAndMakeVisible (m.timbreLabel);
    // SCALE and SNAP pass no items and so take their entries from the parameters.
    addRezCombo (m.scaleCombo, "fxRez_scale", {});
    addRezCombo (m.snapCombo, "fxRez_snap", {});
    m.toggles[0].setButtonText ("FREEZE");
    b.addToggle (m, 0, "fxRez_freeze", c);
    b.addToggle (m, 1, "fxRez_limit", c);

    styleCaption (m.pageLabel, "PAGE");
    addAndMakeVisible (m.pageLabel);
    m.pageButton.setClickingTogglesState (false);
    m.pageButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    m.pageButton.setColour (juce::TextButton::buttonOnColourId, c.withAlpha (0.9f));
    m.pageButton.setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
    // Kept in the on state for its colours: toggling by click is off, so the button keeps this
    // look while it steps through pages.
    m.pageButton.setToggleState (true, juce::dontSendNotification);
    m.pageButton.onStep = [this] (int direction) {
        // Any direction that is not negative counts as one step forward.
        const int d = direction < 0 ? -1 : 1;
        // Wraps both ways over pages 0 to 2. Back from page 0 gives -1 % 3 = -1 in C++, so the + 3
        // is needed to reach 2; forward from page 2 gives 3 % 3 = 0.
        selectRezPage (((rezView.rezPage + d) % 3 + 3) % 3);
    };
    addAndMakeVisible (m.pageButton);

    // The true includes child components, because the combo's own text label covers much of it and
    // would otherwise take the clicks. The combo does not own the listener.
    m.typeCombo.addMouseListener (&rezModeMouse, true);
    rezModeMouse.onRightClick = [this] (const juce::MouseEvent&) {
        if (auto* mode = processor.parameters.getRawParameterValue ("fxRez_mode"))
            if (juce::roundToInt (mode->load()) == 4)
                showRezScMenu();
    };

    // Cleared first, so a slot that gets no knob below does not point at a real modulation target.
    rezView.rezKnobTargets.fill (-1);
    for (size_t r = 0; r < std::size (rezKnobs); ++r)
    {
        const int i = b.addKnob (m, rezKnobs[r].id, rezKnobs[r].caption, c, always);
        // A full module skips the row, which keeps -1 from being used as an index in the lines
        // below.
        if (i < 0)
            continue;
        m.knobPage[(size_t) i] = rezKnobs[r].page;
        m.knobColumn[(size_t) i] = rezKnobs[r].column;
        m.knobModeMask[(size_t) i] = rezKnobs[r].modeMask;
        // The lookup by name is done once here and kept under the knob's index.
        rezView.rezKnobTargets[(size_t) i] = modTargetIndexOf (rezKnobs[r].id);
    }
}

// The REZN8R inline display: SIZE, RANGE and SCALE, the pop-out triangle.
void FenkEditorContent::setUpRezDisplay()
{
    rezDisplay.setFont (FenkLookAndFeel::getBaseFont());
    for (int i = 0; i < 3; ++i)
        rezDisplay.sizeItem (i).onClick = [this, i] { setParamValueWithUndo ("fxRez_size", i, "REZN8R SIZE"); };
    // Reads the parameter at the time of the click, so the next step starts from the current value
    // even after an undo or a load. A missing parameter counts as 1. Both callbacks below hold a
    // copy of this lambda.
    auto currentRange = [this] {
        auto* v = processor.parameters.getRawParameterValue ("fxRez_range");
        return v != nullptr ? juce::roundToInt (v->load()) : 1;
    };
    rezDisplay.getRangeLabel().onClick = [this, currentRange] {
        const int r = currentRange();
        // A click cycles 1, 2, 3, 4 and back to 1.
        setParamValueWithUndo ("fxRez_range", r >= 4 ? 1 : r + 1, "REZN8R RANGE");
    };
    rezDisplay.getRangeLabel().onWheel = [this, currentRange] (int step) {
        // The wheel stops at the ends instead of wrapping: a step of +1 at 4 stays at 4.
        setParamValueWithUndo ("fxRez_range", juce::jlimit (1, 4, currentRange() + step), "REZN8R RANGE");
    };
    rezDisplay.getScaleLabel().onClick = [this] { showRezScaleMenu(); };
    rezDisplay.getPopoutTriangle().enabled = true;
    rezDisplay.getPopoutTriangle().onClick = [this] { openRezPopout(); };
    addChildComponent (rezDisplay);

    // The page is a property of the state tree, not a parameter. A missing value opens page 0, and
    // a stored value out of range is clamped, so 7 becomes 2.
    rezView.rezPage = juce::jlimit (0, 2, (int) processor.parameters.state.getProperty ("fxRezPage", 0));
}

void FenkEditorContent::setUpFxMixKnob (FxModuleBuilder& b)
{
    styleKnob (fxMixKnob, "MIX", fenkpalette::dimText);
    if (b.has ("fxmix"))
        fxMixAttachment = std::make_unique<FenkSliderAttachment> (b.state, "fxmix", fxMixKnob.knob);
}

//==============================================================================
// Sync division menu

juce::PopupMenu FenkEditorContent::buildFxSyncDivMenu (int fxType)
{
    juce::PopupMenu menu;
    // The item id is the division number itself, so the handler can put it straight into the
    // field. Ids 1 to 64 are taken by this; the SYNC MULT rows start at 101 and ASSIGN TO is 200,
    // and the three ranges must not overlap.
    for (int n : { 1, 2, 4, 8, 16, 32, 64 })
        menu.addItem (n, juce::String (n), true, false);
    if (! isSyncedFx (fxType))
        return menu;
    const auto rows = fxSyncMultMenuRows (fxType);
    juce::String group;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Starts a new block when the group name changes. SHOW LIVE RESULT has an empty group, so
        // it gets a separator but no header.
        if (i == 0 || rows[i].group != group)
        {
            group = rows[i].group;
            menu.addSeparator();
            if (group.isNotEmpty())
                menu.addSectionHeader (group);
        }
        // Seven rows give ids 101 to 107, and the handler subtracts 101 to get the row back.
        menu.addItem (101 + (int) i, rows[i].text, rows[i].enabled, rows[i].ticked);
    }
    menu.addSeparator();
    menu.addItem (200, "ASSIGN TO...");
    return menu;
}

void FenkEditorContent::showFxSyncDivMenu (int fxType, bool numerator)
{
    auto menu = buildFxSyncDivMenu (fxType);
    // The menu returns at once and its result comes later, when the editor may already be closed.
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [safe, fxType, numerator] (int result) {
                           if (safe != nullptr)
                               safe->handleFxSyncDivChoice (fxType, numerator, result);
                       });
}

void FenkEditorContent::handleFxSyncDivChoice (int fxType, bool numerator, int result)
{
    // 0 means the menu was dismissed. The range test on fxType protects the array accesses below.
    if (result <= 0 || fxType < 0 || fxType > 6)
        return;
    // Tested before the range above 100, which would otherwise treat 200 as row 99.
    if (result == 200)
    {
        if (isSyncedFx (fxType))
        {
            const int target = modTargetIndexOf (syncMultTargets[fxType]);
            // A negative index means the target table has no such entry, and no menu opens.
            if (target >= 0)
                modOverlay.showAssignToMenu (target);
        }
        return;
    }
    if (result > 100)
    {
        applyFxSyncMult (fxType, result - 101);
        return;
    }
    auto& m = fxModules[(size_t) fxType];
    if (! m.hasSync)
        return;
    // The name is set first because the synchronous notification makes the change reach the
    // field's listeners inside setValue. Later would be too late to name this edit.
    processor.setPendingUndoName ("Sync division");
    (numerator ? m.syncNumerator : m.syncDenominator).setValue ((double) result, juce::sendNotificationSync);
}

//==============================================================================
// SYNC MULT rows of the synced effects

std::vector<fenkassign::ExtraItem> FenkEditorContent::fxSyncMultMenuRows (int fxType) const
{
    if (! isSyncedFx (fxType))
        return {};
    const auto& rack = processor.fxRackState;
    // The getters here count the synced effects alone: CHORUS 0, DELAY 1, SMEAR 2. The setters in
    // applyFxSyncMult take the effect type itself, so the two numbers must not be mixed up.
    const int j = fxType == 2 ? 0 : (fxType == 3 ? 1 : 2);
    const int steps = rack.syncMultSet (j);
    int shownSwitch = rack.syncMultSwitch (j);
    if (shownSwitch < 2 || shownSwitch > 4)
        shownSwitch = 2;   // the effects' default point is BEAT
    // The position of a row is its meaning: applyFxSyncMult acts on the row number, not on the
    // text. Rows 0 to 2 choose the steps, 3 to 5 the switch point and 6 the live display.
    return {
        { "x1/4 TO x4 (DEFAULT)", steps == 0, true, "SYNC MULT STEPS" },
        { "x1/2 TO x2", steps == 1, true, "SYNC MULT STEPS" },
        { "x1/8 TO x8", steps == 2, true, "SYNC MULT STEPS" },
        { "BEAT (DEFAULT)", shownSwitch == 2, true, "SWITCH AT" },
        { "BAR", shownSwitch == 3, true, "SWITCH AT" },
        { "CYCLE", shownSwitch == 4, true, "SWITCH AT" },
        { "SHOW LIVE RESULT", settingsFlags.syncMultShowLive, true, {} },
    };
}

void FenkEditorContent::applyFxSyncMult (int fxType, int row)
{
    if (! isSyncedFx (fxType) || row < 0 || row > 6)
        return;
    auto* undo = &processor.undoManager;
    const juce::String name (fxNames[fxType]);
    // The row number is the stored step set, matching the comparisons with 0, 1 and 2 in the menu
    // rows.
    if (row <= 2)
    {
        processor.beginUndoStep (undo, "Set " + name + " Sync Mult Steps");
        processor.setFxSyncMultSet (fxType, row, undo);
        processor.endUndoStep (undo);
    }
    else if (row <= 5)
    {
        // BEAT is stored as 0, not as the 2 the menu compares with; on reading, 0 lies outside 2
        // to 4 and is shown as 2. Row 4 stores 3 for BAR and row 5 stores 4 for CYCLE.
        static constexpr int switchValues[3] = { 0, 3, 4 };
        processor.beginUndoStep (undo, "Set " + name + " Sync Mult Switch");
        processor.setFxSyncMultSwitch (fxType, switchValues[row - 3], undo);
        processor.endUndoStep (undo);
    }
    else
    {
        // A user setting shared by the synced effects and not part of the patch, so it is saved at
        // once without an undo step.
        settingsFlags.syncMultShowLive = ! settingsFlags.syncMultShowLive;
        processor.userSettings.setValue ("syncMultShowLive", settingsFlags.syncMultShowLive);
        refreshModSyncDisplays();
    }
    // Runs after all three branches, since each of them can change what the overlay shows.
    modOverlay.repaint();
}
