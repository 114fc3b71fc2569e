// FenkEditorContent: response curves on knobs. The knobs of curved
// parameters carry the "respCurve" mark (kept in step with the processor's
// curve bank by the refresh tick), their own text hooks pass through the
// curve, and "EDIT RESPONSE CURVE..." opens the draw editor's RESPONSE mode
// in its own window: live edits reach the engine only, OK records one undo
// step when the curve or its MOD THROUGH CURVE flag changed, CANCEL or a close
// reverts to the curve the parameter had at opening. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "modulation/FenkResponseCurve.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/editors/FenkDrawEditor.h"
#include "ui/foundation/FenkPalette.h"

using FenkResponseEditorWindow = FenkDesktopContentWindow<FenkDrawEditor>;

// Defined here because delete needs the complete window type, which takes the draw editor's
// header; deleting through a mere forward declaration could skip the destructor.
void FenkResponseEditorWindowDeleter::operator() (FenkResponseEditorWindow* window) const
{
    delete window;
}

namespace
{
// The mark is either true or absent: pollCurveUi removes it when a curve goes, rather than storing
// false.
const juce::Identifier respCurveTag ("respCurve");

// Null both for an unknown ID and for a parameter of another type, so callers check the result
// before use.
fenkcurve::Param* curveParamOf (FenkAudioProcessor& p, const juce::String& id)
{
    return dynamic_cast<fenkcurve::Param*> (p.parameters.getParameter (id));
}

// The nearest "midiParam" at or above c, below the content.
juce::String taggedIdAbove (const juce::Component& c, const juce::Component& content)
{
    // The walk starts at c itself, so a slider's inner text box resolves to the slider's ID.
    for (auto* p = &c; p != nullptr && p != &content; p = p->getParentComponent())
        if (auto id = fenkMidiParamOf (*p); id.isNotEmpty())
            return id;
    return {};
}

// MOD THROUGH CURVE needs a target whose modulation may move the knob.
bool modThroughAvailable (const juce::String& id)
{
    static const juce::StringArray addedOnTop { "pitch", "gain", "pan", "pan_b" };
    // The four listed IDs are refused even when the target table knows them; another ID needs a
    // table index of 0 or more.
    return ! addedOnTop.contains (id) && modTargetIndexOf (id) >= 0;
}
} // namespace

//==============================================================================
void FenkEditorContent::markCurvedKnobs (const std::vector<juce::Component*>& controls)
{
    // For knobs made after a poll: pollCurveUi skips its walk while the bank is unchanged, so a
    // new knob would stay unmarked. It tests the last snapshot, not the bank, and only ever adds
    // the mark.
    for (auto* c : controls)
        if (auto* slider = dynamic_cast<juce::Slider*> (c))
            if (const auto id = fenkMidiParamOf (*slider); id.isNotEmpty() && knobTextState.curveSnapshot.count (id) != 0)
                slider->getProperties().set (respCurveTag, true);
}

void FenkEditorContent::wrapKnobTextForCurve (juce::Slider& knob, bool alsoParse)
{
    // Call it after the knob's own text hooks are assigned, as installEnvTimeText does; a hook
    // assigned later would replace the wrapped one.
    fenkknobtext::wrapKnobTextForCurve (knob, processor.parameters, alsoParse);
}

double FenkEditorContent::curvedKnobValue (const juce::String& id, double value) const
{
    return fenkknobtext::curvedKnobValue (processor.parameters, id, value);
}

double FenkEditorContent::knobValueForCurved (const juce::String& id, double value) const
{
    return fenkknobtext::knobValueForCurved (processor.parameters, id, value);
}

juce::String FenkEditorContent::curveHelpSuffix (const juce::Component& c) const
{
    const auto id = taggedIdAbove (c, *this);
    if (id.isEmpty() || processor.curveBank.getCurveText (id).isEmpty())
        return {};
    return " RESPONSE CURVE: custom (your curve reshapes the knob position; right-click > EDIT or RESET RESPONSE "
           "CURVE).";
}

void FenkEditorContent::pollCurveUi()
{
    auto& bank = processor.curveBank;
    const juce::int32 generation = bank.getChangeCount();
    if (generation == knobTextState.seenCurveGeneration)
        return;
    knobTextState.seenCurveGeneration = generation;

    std::map<juce::String, juce::String> snapshot;
    // The "|T" suffix puts the flag into the compared text: a curve "X" whose flag is switched on
    // becomes "X|T" and counts as changed although its points did not move.
    for (const auto& id : bank.getCurvedParamIds())
        snapshot[id] = bank.getCurveText (id) + (bank.modThroughCurveOf (id) ? "|T" : "");

    juce::StringArray changed;
    for (const auto& [id, text] : snapshot)
        if (const auto old = knobTextState.curveSnapshot.find (id); old == knobTextState.curveSnapshot.end() || old->second != text)
            changed.add (id);
    // The first loop finds new and altered curves, this one finds those that are gone. With a and
    // b before, and an unaltered a plus c now, changed holds c, then b.
    for (const auto& [id, text] : knobTextState.curveSnapshot)
        if (snapshot.find (id) == snapshot.end())
            changed.add (id);
    // Replaced before the walk, because the walk looks in the new snapshot to decide between
    // setting and removing the mark.
    knobTextState.curveSnapshot = std::move (snapshot);
    if (changed.isEmpty())
        return;

    // A std::function, since the lambda has to call itself by name to descend into nested
    // components.
    std::function<void (juce::Component&)> mark = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                if (const auto id = fenkMidiParamOf (*slider); id.isNotEmpty() && changed.contains (id))
                {
                    if (knobTextState.curveSnapshot.count (id) != 0)
                        slider->getProperties().set (respCurveTag, true);
                    else
                        slider->getProperties().remove (respCurveTag);
                    // The value did not move, so the slider would not rebuild its text by itself;
                    // the curve behind the text hook did change.
                    slider->updateText();
                    slider->repaint();
                }
            mark (*child);
        }
    };
    mark (*this);
    repaintFilterEnvDisplays();
    ampEnvDisplay.repaint();
    repaint();
}

void FenkEditorContent::resetResponseCurve (const juce::String& id)
{
    // Without a curve there is nothing to undo, so no empty step is opened.
    if (processor.curveBank.getCurveText (id).isEmpty())
        return;
    processor.flushParamsToState();   // pending values belong to the step before
    processor.undoManager.beginNewTransaction ("Reset response curve " + id);
    // setParamCurve changes the bank; the tree write with the undo manager is what makes the reset
    // undoable.
    if (processor.setParamCurve (id, {}, 0))
        processor.writeParamCurvesTree (processor.parameters.state, &processor.undoManager);
    // Closes the named step, so that later edits do not join it.
    processor.undoManager.beginNewTransaction();
}

bool FenkEditorContent::isResponseEditorShowing() const
{
    // The window object is kept for reuse after closing, so a non-null pointer alone does not mean
    // it is on screen.
    return responseEditorWindow != nullptr && responseEditorWindow->isOnDesktop() && responseEditorWindow->isVisible();
}

void FenkEditorContent::closeResponseEditor()
{
    if (isResponseEditorShowing())
        responseEditorWindow->content.commitAndClose();
}

void FenkEditorContent::openResponseEditor (const juce::String& id)
{
    auto* param = curveParamOf (processor, id);
    if (param == nullptr)
        return;

    if (responseEditorWindow == nullptr)
    {
        responseEditorWindow.reset (new FenkResponseEditorWindow ("responseEditor", 760, 476, 640, 420));
        responseEditorWindow->setLookAndFeel (&mainLookAndFeel);
        responseEditorWindow->onClose = [this] { syncDialogBlocker(); };
    }
    else if (responseEditorWindow->content.isOpen())
    {
        // CANCEL the edit in progress: it reverts through the links of the
        // parameter it was opened for.
        responseEditorWindow->content.commitAndClose();
    }
    auto& editor = responseEditorWindow->content;

    auto* p = &processor;
    // Text and flag are copied before any edit, because live drawing overwrites the bank; commit
    // compares against these copies and revert restores them.
    const auto openingText = p->curveBank.getCurveText (id);
    const bool openingFlag = p->curveBank.modThroughCurveOf (id);
    juce::Colour colour = fenkpalette::accentA;
    // The colour is stored as a signed int: 0xff000000 is held as -16777216, and the cast to
    // uint32 restores the same ARGB bits.
    if (auto* knob = findMidiKnob (id); knob != nullptr && knob->getProperties().contains ("accentColour"))
        colour = juce::Colour ((juce::uint32) (int) knob->getProperties()["accentColour"]);
    const auto title = "RESPONSE CURVE: " + midiParamLabel (id);
    const bool available = modThroughAvailable (id);

    auto* ed = &editor;
    // Reads the button at each call, so a toggle made during the edit is seen; outside RESPONSE
    // mode the flag counts as off.
    auto flagNow = [ed] { return ed->responseMode && ed->modThroughButton.getToggleState(); };
    editor.onCommitText = [p, id, flagNow, openingText, openingFlag] (const juce::String& text, bool) {
        const bool flag = flagNow();
        // The live link has already put the text into the bank: only a
        // difference from the opening curve is a step.
        p->setParamCurve (id, text, flag ? 1 : 0);
        if (text == openingText && flag == openingFlag)
            return;
        p->flushParamsToState();
        p->undoManager.beginNewTransaction ("Response curve " + id);
        // Commit is the only editor callback that writes the tree; live strokes and revert touch
        // just the bank and leave no undo records.
        p->writeParamCurvesTree (p->parameters.state, &p->undoManager);
        p->undoManager.beginNewTransaction();
    };
    editor.onRevert = [p, id, openingText, openingFlag] { p->setParamCurve (id, openingText, openingFlag ? 1 : 0); };
    editor.onLiveText = [p, id, flagNow] (const juce::String& text) { p->setParamCurve (id, text, flagNow() ? 1 : 0); };
    editor.getSourceValue = [p, id] {
        auto* q = p->parameters.getParameter (id);
        return q != nullptr ? q->getValue() : 0.0f;
    };
    // The editor window can outlive the knob; the safe pointer then turns null and the parameter's
    // own text is used.
    juce::Component::SafePointer<juce::Slider> knob (dynamic_cast<juce::Slider*> (findMidiKnob (id)));
    editor.getValueText = [p, id, knob] (float x) -> juce::String {
        auto* q = curveParamOf (*p, id);
        if (q == nullptr)
            return {};
        const auto& range = q->getNormalisableRange();
        // Clamp, convert, then snap: on a linear range 0 to 10 with step 1, x = 0.37 gives 3.7 and
        // then 4, while x = 1.2 is clamped to 1 and gives 10.
        const float v = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, x)));
        // The knob's own text of that value ("632 Hz"), not through its curve;
        // without a knob the parameter's text.
        if (knob != nullptr && knob->textFromValueFunction)
            return fenkknobtext::plainKnobText (*knob, v);
        const auto& toText = q->getToTextFunction();
        return toText ? toText (v, 0) : juce::String (v);
    };
    editor.getPresetFolder = [this] {
        auto folder = presetsDir().getChildFile ("MSEG");
        if (! folder.isDirectory())
            folder.createDirectory();
        return folder;
    };
    auto& settings = p->userSettings;
    // The captured reference names the processor's own member, not this function's local, so it
    // stays valid after return. Without a settings file, reads give the fallback and writes are
    // dropped.
    editor.getIntSetting = [&settings] (const juce::String& key, int fallback) {
        return settings.getProperties() != nullptr ? settings.getInt (key, fallback) : fallback;
    };
    editor.setIntSetting = [&settings] (const juce::String& key, int value) {
        if (settings.getProperties() != nullptr)
            settings.setValue (key, value);
    };

    auto* owner = getParentComponent();
    responseEditorWindow->openNear (p, owner != nullptr ? owner->getScreenBounds() : getScreenBounds(), owner);
    // Opened only after each callback has been replaced, since the reused editor would otherwise
    // still act on the previous parameter.
    editor.openResponse (openingText, title, colour, openingFlag, available);
    syncDialogBlocker();
}
