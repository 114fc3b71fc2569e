// FenkEditorContent: the knob context menu. A right click on a knob tagged
// with a learnable parameter ID ("midiParam") opens, at the pointer, the
// rows of that parameter: one range group (shift mode, envelope time range,
// PROC SCALE range or gain position), the response-curve rows, then MIDI
// LEARN / FORGET. The same rows go into the mod overlays' ASSIGN TO menus.
// Also the names of parameters for menus and titles and the learned-CC note
// of hover help. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "modulation/FenkResponseCurve.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModParamIds.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/editor/FenkSectionLabel.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace
{
// Must equal the number proc[stage] holds for SCALE, since isScaleProcAmount compares the two
// directly.
constexpr int procKindScale = 9;

fenkassign::ExtraItem row (const juce::String& text, bool ticked = false)
{
    fenkassign::ExtraItem item;
    item.text = text;
    item.ticked = ticked;
    item.enabled = true;
    return item;
}

bool isShiftKnobId (const juce::String& id) { return id == "play_shift" || id == "play_transpose"; }

// The MOD slot's PROC k is SCALE (only then has the amount an x10 range).
bool isScaleProcAmount (const FenkAudioProcessor& p, const juce::String& id, int& slot, int& stage)
{
    return fenkknobtext::parseProcAmountParamId (id, slot, stage)
           && p.modEngine.slots[(size_t) slot].proc[stage] == procKindScale;
}

// Slot and stage count from zero here but from one in the ID: slot 0, stage 0 gives "lfo1_p1x10",
// and slot 2, stage 1 gives "lfo3_p2x10".
juce::String procX10SwitchId (int slot, int stage)
{
    return "lfo" + juce::String (slot + 1) + (stage == 0 ? "_p1x10" : "_p2x10");
}
} // namespace

//==============================================================================
std::vector<fenkassign::ExtraItem> FenkEditorContent::buildMidiMenuItems (const juce::String& id) const
{
    // A negative CC means no controller is learned, and then there is no FORGET row.
    // handleKnobMenuResult relies on this order: LEARN is row 0 and FORGET is row 1 of this group.
    const int cc = processor.ccOfMidiLearnParam (id);
    if (cc < 0)
        return { row ("MIDI LEARN") };
    return { row ("MIDI LEARN (CC " + juce::String (cc) + ")"), row ("FORGET CC " + juce::String (cc)) };
}

// The position of a row is its only identity: handleKnobMenuResult finds the action by subtracting
// the same groups in the same order. A row added, dropped or moved here needs the matching change
// there. For "gain" with a response curve set and a CC learned, rows 0 and 1 are the position, 2
// and 3 the curve, 4 LEARN and 5 FORGET.
std::vector<fenkassign::ExtraItem> FenkEditorContent::buildKnobMenuItems (const juce::String& id) const
{
    std::vector<fenkassign::ExtraItem> items;
    if (id.isEmpty() || ! processor.isMidiLearnable (id))
        return items;

    // Filled in by isScaleProcAmount when the ID parses as a PROC amount; only that branch reads
    // them.
    int slot = 0, stage = 0;
    const auto timeSwitch = timeMultiplierParamFor (id);
    if (isShiftKnobId (id))
    {
        const bool degrees = playShiftModeIsDegrees();
        items.push_back (row ("MODE: SEMITONES", ! degrees));
        items.push_back (row ("MODE: SCALE DEGREES", degrees));
    }
    else if (timeSwitch.isNotEmpty())
    {
        const int m = processor.timeMultiplierOf (timeSwitch);
        items.push_back (row ("TIME: x1", m == 1));
        items.push_back (row ("TIME: x10 (UP TO 300 s)", m == 10));
    }
    else if (isScaleProcAmount (processor, id, slot, stage))
    {
        // A single row that toggles, so its tick shows the present state. isProcAmountX10 takes
        // the slot counted from one, hence the + 1.
        items.push_back (row ("SCALE RANGE x10 (UP TO x20)", processor.isProcAmountX10 (slot + 1, stage)));
    }
    else if (id == "gain")
    {
        // Without a "gainpos" value the BEFORE row gets the tick.
        const auto* raw = processor.parameters.getRawParameterValue ("gainpos");
        const bool after = raw != nullptr && raw->load() > 0.5f;
        items.push_back (row ("POSITION: BEFORE POST LIMIT", ! after));
        items.push_back (row ("POSITION: AFTER POST LIMIT", after));
    }

    // The cast also gives null when the ID has no parameter, so such an ID gets no curve rows.
    // RESET appears only while a curve text is stored.
    if (dynamic_cast<fenkcurve::Param*> (processor.parameters.getParameter (id)) != nullptr)
    {
        items.push_back (row ("EDIT RESPONSE CURVE..."));
        if (processor.curveBank.getCurveText (id).isNotEmpty())
            items.push_back (row ("RESET RESPONSE CURVE"));
    }

    for (auto& item : buildMidiMenuItems (id))
        items.push_back (item);
    return items;
}

void FenkEditorContent::showKnobMidiMenu (juce::Component& knob, const juce::String& parameterId)
{
    const auto items = buildKnobMenuItems (parameterId);
    if (items.empty())
        return;

    juce::PopupMenu menu;
    // Item IDs start at 1 because JUCE reports 0 for a menu closed without a choice. The callback
    // takes the 1 off again to get the row index.
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem ((int) i + 1, items[i].text, items[i].enabled, items[i].ticked);

    // An empty rectangle at the pointer makes the menu open there; the knob alone as target would
    // place it against the knob's bounds.
    const auto pointer = juce::Desktop::getInstance().getMousePosition();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&knob)
                             .withTargetScreenArea (juce::Rectangle<int> (pointer.x, pointer.y, 0, 0));
    // The menu returns at once and answers later, when the editor or the knob may already be
    // deleted. The safe pointers then read null: a lost editor drops the choice, while a lost knob
    // only passes on as nullptr.
    juce::Component::SafePointer<FenkEditorContent> self (this);
    juce::Component::SafePointer<juce::Component> knobRef (&knob);
    fenkShowMenuAsync (menu, options, [self, knobRef, parameterId] (int result) {
        if (result <= 0 || self == nullptr)
            return;
        self->handleKnobMenuResult (parameterId, result - 1, knobRef.getComponent());
    });
}

// Takes a zero-based row index and peels the groups off it. For "gain" with a stored curve, n = 4
// loses 2 for the position and 2 for the curve, which leaves 0: MIDI LEARN.
void FenkEditorContent::handleKnobMenuResult (const juce::String& id, int n, juce::Component* knob)
{
    if (id.isEmpty() || ! processor.isMidiLearnable (id) || n < 0)
        return;

    // Each group present for the ID either takes n or passes n minus its rows on.
    int slot = 0, stage = 0;
    if (const auto timeSwitch = timeMultiplierParamFor (id); timeSwitch.isNotEmpty())
    {
        if (n < 2)
        {
            // The row index is also the switch value: row 0 writes 0 for x1, row 1 writes 1 for
            // x10.
            setSwitchParam (timeSwitch, n, n == 0 ? "ENV TIME x1" : "ENV TIME x10");
            pollTimeX10Switches();
            return;
        }
        n -= 2;
    }
    else if (isScaleProcAmount (processor, id, slot, stage))
    {
        if (n < 1)
        {
            // One row serves both directions, so the current state is read first and its opposite
            // written.
            const bool on = processor.isProcAmountX10 (slot + 1, stage);
            setSwitchParam (procX10SwitchId (slot, stage), on ? 0 : 1, on ? "PROC SCALE x2" : "PROC SCALE x10");
            pollTimeX10Switches();
            return;
        }
        n -= 1;
    }
    else if (id == "gain")
    {
        if (n < 2)
        {
            // n is written as the value, which matches the 0.5 threshold that buildKnobMenuItems
            // uses for the tick.
            setSwitchParam ("gainpos", n, n == 0 ? "GAIN BEFORE POST LIMIT" : "GAIN AFTER POST LIMIT");
            return;
        }
        n -= 2;
    }
    else if (isShiftKnobId (id))
    {
        if (n < 2)
        {
            setPlayShiftMode (n == 1);
            return;
        }
        n -= 2;
    }

    if (dynamic_cast<fenkcurve::Param*> (processor.parameters.getParameter (id)) != nullptr)
    {
        // Must use the same test as the RESET row in buildKnobMenuItems. With a wrong count, a
        // click on MIDI LEARN could reset the curve, or the reverse.
        const int rows = processor.curveBank.getCurveText (id).isNotEmpty() ? 2 : 1;
        if (n < rows)
        {
            if (n == 0)
                openResponseEditor (id);
            else
                resetResponseCurve (id);
            return;
        }
        n -= rows;
    }

    // By now n counts within the MIDI rows only.
    if (n == 0)
    {
        armMidiLearn (id, knob, true);
    }
    else if (n == 1 && processor.ccOfMidiLearnParam (id) >= 0)
    {
        // An arm waiting on this same parameter ends before its controller is forgotten; an arm on
        // another parameter stays.
        if (midiLearnView.midiArmedId == id)
            cancelMidiLearnArm();
        processor.forgetMidiLearnForParam (id);
    }
}

//==============================================================================
juce::String FenkEditorContent::midiParamLabel (const juce::String& id) const
{
    // The sources are tried from the most specific: XY pad axes, then mod targets with their slot
    // names, then the parameter's own name with its section in front.
    int slot = 0;
    bool isY = false;
    if (parseXyPadParamId (id, slot, isY))
        return "MOD " + juce::String (slot + 1) + (isY ? " PAD Y" : " PAD X");

    if (modTargetIndexOf (id) >= 0)
    {
        const auto* p = &processor;
        const FenkSlotNameProvider names = [p] (int s) { return p->getModSlotName (s); };
        return paramDisplayLabel (names, id);
    }

    // An ID without a parameter still gets a readable label, its own text in capitals. Names are
    // cut at 64 characters.
    auto* param = processor.parameters.getParameter (id);
    if (param == nullptr)
        return id.toUpperCase();
    return fenkSectionPrefixedLabel (id, param->getName (64));
}

juce::String FenkEditorContent::midiCcHelpSuffix (const juce::Component& c) const
{
    juce::String id;
    // Climbs from the hovered component to the nearest tagged ancestor, so an untagged child of a
    // knob reports the knob's controller. The search stops before the content itself.
    for (auto* p = &c; p != nullptr && p != this; p = p->getParentComponent())
        if ((id = fenkMidiParamOf (*p)).isNotEmpty())
            break;
    if (id.isEmpty())
        return {};
    // The map keeps one controller per parameter: its lowest.
    const int cc = processor.ccOfMidiLearnParam (id);
    if (cc < 0)
        return {};
    return " MIDI: CC " + juce::String (cc) + ".";
}
