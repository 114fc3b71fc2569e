#pragma once

#include "ui/editor/FenkEditorWidgets.h"
#include "ui/editor/FenkSliderAttachment.h"
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkTempoWidgets.h"
#include "ui/modulation/FenkStepGridUI.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace fenkeditormodslot
{
using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

// Every control of one MOD slot, for every source kind; the MOD drawer shows
// those of the slot's kind. Members are declared in construction order and
// each attachment after the control it serves, so attachments detach first.
// Knobs marked "stepper" are switched to the increment/decrement style by the
// content and keep the knob's menu and "midiParam" tag.
struct ModSlotUI
{
    juce::Label titleLabel;
    FenkKnob rateKnob, depthKnob;
    juce::Label rateLabel, depthLabel, shapeLabel;
    FenkSyncCaption syncCaption;
    FenkPickCombo shapeBox;
    fenkeditorwidgets::AssignButton syncButton { "S" };
    fenkeditorwidgets::SyncDivSlider syncNumSlider, syncDenSlider;
    juce::Label syncSlashLabel;
    juce::TextButton retrigButton { "RETRIG" };
    fenkeditorwidgets::AssignButton assignButton { "ASSIGN" };
    std::unique_ptr<FenkSliderAttachment> rateAttachment, depthAttachment;
    std::unique_ptr<ComboAttachment> shapeAttachment;
    std::unique_ptr<ButtonAttachment> retrigAttachment, syncAttachment;
    std::unique_ptr<FenkSliderAttachment> syncNumAttachment, syncDenAttachment;
    FenkPickCombo sourceBox;
    juce::Label sourceLabel;
    juce::TextButton polarityButton { "BI" };
    juce::Label polarityLabel;
    juce::TextButton flipButton { "FLIP" };
    juce::TextButton chainButton { "FUNC + PROC" };
    FenkPickCombo modeBox;
    juce::Label modeLabel;
    FenkPickCombo triggerBox;
    juce::Label triggerLabel;
    std::array<FenkKnob, 5> envKnobs;              // ATK, HLD, DEC, SUS, REL
    std::array<juce::Label, 5> envLabels;
    std::array<std::unique_ptr<FenkSliderAttachment>, 5> envAttachments;
    FenkKnob carryKnob;
    juce::Label carryLabel;
    std::unique_ptr<FenkSliderAttachment> carryAttachment;
    FenkPickCombo valueBox;                        // context source
    juce::Label valueLabel;
    FenkKnob ccSlider;                             // stepper
    juce::Label ccLabel;
    FenkKnob stepsSlider, rotateSlider;            // steppers
    juce::Label stepsLabel, rotateLabel;
    FenkPickCombo dirBox;
    juce::Label dirLabel;
    FenkPickCombo randomTypeBox;
    juce::TextButton randomLockButton { "LOCK" };
    juce::TextButton stepsEditButton { "EDIT" };
    FenkKnob glideKnob;
    juce::Label glideLabel;
    std::unique_ptr<FenkSliderAttachment> glideAttachment;
    FenkStepGridUI stepGrid;
    FenkKnob lengthSlider;                         // stepper
    juce::Label lengthLabel;
    std::array<FenkKnob, 4> shapingKnobs;          // LOCK, SCATTER, TILT, GRID
    std::array<juce::Label, 4> shapingLabels;
    std::array<std::unique_ptr<FenkSliderAttachment>, 4> shapingAttachments;
    FenkPickCombo voicingBox;
    juce::Label voicingLabel;
    juce::TextButton msegEditButton { "EDIT" };
    FenkPickCombo outputBox;
    juce::Label outputLabel;
    FenkKnob smoothKnob;
    juce::Label smoothLabel;
    std::unique_ptr<FenkSliderAttachment> smoothAttachment;
    FenkKnob macroKnob;
    juce::Label macroLabel;
    std::unique_ptr<FenkSliderAttachment> macroAttachment;
    FenkPickCombo detectBox, bandBox;
    juce::Label detectLabel, bandLabel;
    std::array<FenkKnob, 4> followKnobs;           // ATK, REL, GAIN, FREQ
    std::array<juce::Label, 4> followLabels;
    std::array<std::unique_ptr<FenkSliderAttachment>, 4> followAttachments;
    FenkPickCombo tapBox;
    juce::Label tapLabel;
    FenkPickCombo msBox;
    juce::Label msLabel;
    FenkPickCombo inBBox, inBSlotBox, inBContextBox, funcBox, outBox;
    juce::Label inBLabel, funcLabel, outLabel;
    std::array<juce::Label, 3> gateLabels;         // THRESH, WIDTH, SLEW
    std::array<FenkKnob, 3> gateKnobs;
    std::array<std::unique_ptr<FenkSliderAttachment>, 3> gateAttachments;
    juce::Label probLabel, everyNLabel;
    FenkKnob probKnob;
    FenkKnob everyNSlider;                         // stepper
    std::unique_ptr<FenkSliderAttachment> probAttachment, everyNAttachment;
    FenkPickCombo proc1Box, proc2Box;
    juce::Label proc1Label, proc2Label;
    juce::Label proc1AmtLabel, proc2AmtLabel;
    FenkKnob proc1AmtKnob, proc2AmtKnob;
    std::unique_ptr<FenkSliderAttachment> proc1AmtAttachment, proc2AmtAttachment;

    ModSlotUI();

    // All 113 components of the record (no attachments), in declaration order.
    std::vector<juce::Component*> components();
    // The knobs bound to a parameter, with their keys ("rate", "atk", ...), in
    // the order their attachments are made.
    struct BoundSlider
    {
        juce::Slider* slider;
        const char* key;
    };
    std::vector<BoundSlider> boundSliders();
    // Number of attachments that are made (for checks of the record).
    int attachmentCount() const;

    JUCE_DECLARE_NON_COPYABLE (ModSlotUI)
};

// Item lists of the slot's combo boxes (IDs from 1 in list order).
const juce::StringArray& shapeItems();           // ten shapes
const juce::StringArray& sourceItems();          // LFO .. PLAY
const juce::StringArray& contextItems();         // VELOCITY .. SLIDE (24)
const juce::StringArray& envModeItems();
const juce::StringArray& triggerItems();
const juce::StringArray& directionItems();
const juce::StringArray& randomTypeItems();
const juce::StringArray& voicingItems();
const juce::StringArray& playOutputItems();
const juce::StringArray& detectorItems();
const juce::StringArray& bandItems();
const juce::StringArray& tapItems();
const juce::StringArray& midSideItems();
const juce::StringArray& inputBItems();
const juce::StringArray& funcItems();
const juce::StringArray& outModeItems();
const juce::StringArray& procItems();

// The MOD drawer's columns: n widths spread between left and right with
// gap = max(4, (right - left - sum) / (n + 1)) (integer division), the first
// at left + gap; the x of each column. Columns that do not fit overlap.
std::vector<int> spreadColumns (int left, int right, const std::vector<int>& widths);

// What the MOD drawer's arrangement depends on for its shown slot; the
// drawer is laid out again when it changes (undo, loads, host edits).
struct DrawerKey
{
    int slot = -1, source = -1, domain = 0, inputB = 0, func = 0, outMode = 0, proc1 = 0, proc2 = 0, context = 0,
        direction = 0, tap = 0, band = 0, envMode = 0, trigger = 0, carry = 0, chainOpen = 0, width = 0, x10 = 0;
    bool operator== (const DrawerKey& o) const noexcept
    {
        return slot == o.slot && source == o.source && domain == o.domain && inputB == o.inputB && func == o.func
               && outMode == o.outMode && proc1 == o.proc1 && proc2 == o.proc2 && context == o.context
               && direction == o.direction && tap == o.tap && band == o.band && envMode == o.envMode
               && trigger == o.trigger && carry == o.carry && chainOpen == o.chainOpen && width == o.width
               && x10 == o.x10;
    }
    bool operator!= (const DrawerKey& o) const noexcept { return ! (*this == o); }
};

// Hover help of the drawer's VOICING / DOMAIN and MODE combos.
extern const char* const playDomainHelp;
extern const char* const msegDomainHelp;
extern const char* const pachinkoVoicingHelp;
extern const char* const msegModeHelp;
extern const char* const envModeHelp;

// The open SHAPE list's extra entry: draws the slot's shape as an MSEG.
constexpr int drawShapeItemId = 1000;

// "Set MOD " + (slot + 1) + suffix: the undo step of a slot control.
juce::String controlStepName (int slot, const juce::String& suffix);
// The VOICING combo's suffix: " Domain" for MSEG and PLAY sources, else
// " Voicing".
juce::String voicingSuffix (int sourceKind);
} // namespace fenkeditormodslot
