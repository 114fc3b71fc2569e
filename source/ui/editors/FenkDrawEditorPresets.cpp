/*
 * Maps preset menu ids to curves or EQ bands, loads them into the editor, and writes the current
 * state back to preset files. Each menu is built together with its file list, and the reply uses
 * the id as an index into that same list. Built-in, stock and file curves all pass through
 * loadCurveModel, which fits 0 to 1 levels to the editor's value range; presetCurveText does the
 * reverse for saving. Both kinds of preset share the name dialog and savePresetText.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editors/FenkCurvePresets.h"
#include "ui/foundation/FenkAsyncMenu.h"

// PRESETS: the curve presets menu (built-ins, the user's ".mseg" files, SAVE
// AS...) and, in EQ mode, the EQ presets menu (".fenkeq"). Loading replaces
// the curve as one undo step; saving writes one line of text through a
// temporary file beside the target. Menu replies hold the editor and a copy
// of the file list shown.

namespace
{
using namespace fenkcurvepresets;

// Item i gets the id firstUserId + i, so the reply handler finds the file again by subtracting.
// The heading is left out when there are no files.
void addUserSection (juce::PopupMenu& menu, const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;
    menu.addSeparator();
    menu.addSectionHeader ("USER");
    for (int i = 0; i < files.size(); ++i)
        menu.addItem (firstUserId + i, presetDisplayName (files[i]));
}

void showNameDialog (FenkDrawEditor& editor, const juce::String& title,
                     std::function<void (FenkDrawEditor&, juce::AlertWindow*, int)> reply)
{
    auto* alert = new FenkDialogs::Alert (title, "Preset name:");
    alert->addTextEditor ("name", {}, {}, false);
    alert->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The dialog is answered later, and the editor may be gone by then. The safe pointer turns
    // null in that case and the reply is dropped.
    juce::Component::SafePointer<FenkDrawEditor> self (&editor);
    FenkDialogs::showAlertModal (alert, &editor,
                                 juce::ModalCallbackFunction::create ([self, alert, reply = std::move (reply)] (int result) {
                                     if (self != nullptr)
                                         reply (*self, alert, result);
                                 }));
}

// A missing dialog or text field gives an empty name instead of a crash.
juce::String typedName (juce::AlertWindow* dialog)
{
    auto* field = dialog != nullptr ? dialog->getTextEditor ("name") : nullptr;
    return field != nullptr ? field->getText() : juce::String();
}
} // namespace

//==============================================================================
// Curve presets

juce::PopupMenu FenkDrawEditor::buildPresetsMenu (juce::Array<juce::File>& files) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("BUILT-IN");
    for (const auto& row : builtInRows())
        menu.addItem (row.id(), row.text);
    // Cleared first, so that without a preset folder callback the caller's list is empty and
    // matches the menu.
    files.clear();
    if (getPresetFolder)
        files = listPresetFiles (getPresetFolder(), "*.mseg");
    addUserSection (menu, files);
    menu.addSeparator();
    menu.addItem (saveAsId, "SAVE AS...");
    return menu;
}

void FenkDrawEditor::showPresetsMenu()
{
    juce::Array<juce::File> files;
    auto menu = buildPresetsMenu (files);
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    // The list is captured by value: the folder may change while the menu is open, and listing it
    // again could make the id point at another file.
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&presetsButton), [self, files] (int id) {
        if (self != nullptr)
            self->applyPresetsMenuResult (id, files);
    });
}

// The order of tests matters: saveAsId is checked before the ranges. Ids up to 99 are built-ins
// counted from 1, so id 3 loads index 2, and an id outside every range does nothing.
void FenkDrawEditor::applyPresetsMenuResult (int id, const juce::Array<juce::File>& files)
{
    if (id <= 0)
        return;
    if (id == saveAsId)
        showPresetSaveAsDialog();
    else if (id <= 99)
        loadBuiltInCurve (id - 1);
    else if (id >= firstStockId && id < firstStockId + numStockShapes)
        loadCurveModel (stockCurveShape (id - firstStockId), true);
    else if (id - firstUserId >= 0 && id - firstUserId < files.size())
        loadCurvePresetFile (files[id - firstUserId]);
}

// Indices 0 to 3 are fixed shapes, 4 and 5 are generated on demand, and any other index is ignored
// without touching the curve.
void FenkDrawEditor::loadBuiltInCurve (int index)
{
    if (index >= 0 && index <= 3)
        loadCurveModel (fixedBuiltInCurve (index), false);
    else if (index == 4)
        loadCurveModel (builtInGate(), false);
    else if (index == 5)
        loadCurveModel (builtInEightRandomSteps(), false);
}

// Runs the generator on the editor's own nodes, curvatures and types, copies the outcome into a
// model, then puts the user's curve back. This lets generators use the normal editing methods such
// as spliceNodes. A generator must change nothing but these three members, as nothing else is
// restored.
FenkMsegModel FenkDrawEditor::captureGeneratedCurve (const std::function<void()>& generator)
{
    const auto keptNodes = nodes;
    const auto keptCurvatures = curvatures;
    const auto keptTypes = segmentTypes;
    // The blank start is a flat line of two nodes and one segment, so curvatures and types each
    // hold one entry, one fewer than the nodes.
    nodes = { { 0.0f, 0.0f, false }, { 1.0f, 0.0f, false } };
    curvatures = { 0.0f };
    segmentTypes = { 0 };
    if (generator)
        generator();
    FenkMsegModel made;
    for (const auto& n : nodes)
        made.points.push_back ({ n.x, n.y });
    made.curvatures = curvatures;
    made.types = segmentTypes;
    nodes = keptNodes;
    curvatures = keptCurvatures;
    segmentTypes = keptTypes;
    return made;
}

FenkMsegModel FenkDrawEditor::builtInGate()
{
    return captureGeneratedCurve ([this] {
        // Full level from 0 and zero level from 0.5, both as hold segments, which makes a square
        // step at the middle.
        spliceNodes ({ { 0.0f, 1.0f, fenksegment::hold }, { 0.5f, 0.0f, fenksegment::hold }, { 1.0f, 0.0f, 0 } });
    });
}

FenkMsegModel FenkDrawEditor::builtInEightRandomSteps()
{
    return captureGeneratedCurve ([this] {
        juce::Random random; // seeded from the clock: every use differs
        for (int k = 0; k < 8; ++k)
        {
            // Step k spans k/8 to (k + 1)/8, so step 3 runs from 0.375 to 0.5.
            const float right = (float) (k + 1) / 8.0f;
            const int at = nodeIndexAt (right, 1.0e-4f);
            // Passes an existing node's own level back in, so the splice leaves that node's height
            // alone; where no node lies within the tolerance the level is 0.
            const float rightLevel = at >= 0 ? nodes[(size_t) at].y : 0.0f;
            const float level = random.nextFloat();
            spliceNodes ({ { (float) k / 8.0f, level, fenksegment::hold }, { right, rightLevel, 0 } });
        }
    });
}

void FenkDrawEditor::loadCurveModel (const FenkMsegModel& model, bool scaleCurvatures)
{
    // Checked before the undo snapshot, so a rejected model leaves no empty undo step behind.
    if (model.points.size() < 2)
        return;
    pushUndoSnapshot();
    const float lo = valueMinimum(), hi = valueMaximum();
    nodes.clear();
    // Levels are clamped to 0 to 1, with a non-finite one taken as 0, then stretched to the value
    // range. In a range of -1 to 1 a level of 0.25 becomes -0.5.
    for (const auto& p : model.points)
        nodes.push_back ({ p.x, lo + (hi - lo) * juce::jlimit (0.0f, 1.0f, std::isfinite (p.y) ? p.y : 0.0f), false });
    curvatures = model.curvatures;
    segmentTypes = model.types;
    // Asked for by the stock shapes alone. Their curve segments have the curvature multiplied by
    // the range's span, so it doubles in a range of -1 to 1; other segment types keep theirs.
    if (scaleCurvatures)
        for (size_t i = 0; i < curvatures.size() && i < segmentTypes.size(); ++i)
            if (segmentTypes[i] == fenksegment::curve)
                curvatures[i] *= hi - lo;
    if (msegMode)
    {
        msegLoopStart = model.loopStart;
        msegLoopEnd = model.loopEnd;
    }
    tool = toolNodes;
    refreshToolRow();
    // The samples must be rebuilt before the repaint, because paint strokes them and not the
    // nodes.
    renderCurveSamples();
    repaint();
}

// Returns true only when the text parsed and held at least two points, the same limit under which
// loadCurveModel accepts a model.
bool FenkDrawEditor::loadCurvePresetFile (const juce::File& file)
{
    FenkMsegModel model;
    if (! parseMsegText (file.loadFileAsString(), model))
        return false;
    loadCurveModel (model, false);
    return model.points.size() >= 2;
}

juce::String FenkDrawEditor::presetCurveText() const
{
    auto model = currentCurve();
    // Undoes the stretch made on loading: -0.5 in a range of -1 to 1 is written as 0.25.
    // Curvatures are written unscaled, which is why files are loaded with scaling off. The span
    // must not be zero.
    const float lo = valueMinimum(), span = rangeSpan();
    for (auto& p : model.points)
        p.y = (p.y - lo) / span;
    return writeMsegText (model);
}

void FenkDrawEditor::showPresetSaveAsDialog()
{
    if (! getPresetFolder)
        return;
    showNameDialog (*this, "SAVE CURVE PRESET",
                    [] (FenkDrawEditor& ed, juce::AlertWindow* dialog, int result) { ed.saveCurvePresetFile (dialog, result); });
}

void FenkDrawEditor::saveCurvePresetFile (juce::AlertWindow* dialog, int result)
{
    if (result == 1)
        savePresetText (typedName (dialog), ".mseg", presetCurveText());
}

// An unusable name or a missing folder callback returns false with no message, while a failed
// write shows an error.
bool FenkDrawEditor::savePresetText (const juce::String& rawName, const juce::String& extension, const juce::String& text)
{
    const auto name = cleanPresetName (rawName);
    if (name.isEmpty() || ! getPresetFolder)
        return false;
    const auto folder = getPresetFolder();
    // A default File stands for no folder, and then nothing is created.
    if (folder != juce::File())
        folder.createDirectory();
    const auto target = presetTarget (folder, name, extension);
    // An empty target (the name makes no plain child of the folder) fails like a refused write.
    if (target == juce::File() || ! target.replaceWithText (text))
    {
        // With no valid target the path is pieced together for the message alone, so the user
        // still sees which name failed.
        const auto shown = target != juce::File() ? target : juce::File (folder.getFullPathName() + "/" + name + extension);
        FenkDialogs::showWriteError (this, "SAVE FAILED", shown, "write");
        return false;
    }
    return true;
}

//==============================================================================
// EQ presets

juce::PopupMenu FenkDrawEditor::buildEqPresetsMenu (juce::Array<juce::File>& files) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("BUILT-IN");
    for (int i = 0; i < numEqPresets; ++i)
        menu.addItem (i + 1, eqPresetName (i));
    files.clear();
    if (getPresetFolder)
        files = listPresetFiles (getPresetFolder(), "*.fenkeq");
    addUserSection (menu, files);
    menu.addSeparator();
    menu.addItem (saveAsId, "SAVE AS...");
    return menu;
}

void FenkDrawEditor::showEqPresetsMenu()
{
    juce::Array<juce::File> files;
    auto menu = buildEqPresetsMenu (files);
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&presetsButton), [self, files] (int id) {
        if (self != nullptr)
            self->applyEqPresetsMenuResult (id, files);
    });
}

// Every positive id below firstUserId, apart from saveAsId, is taken as a built-in;
// loadBuiltInEqPreset drops those past its table.
void FenkDrawEditor::applyEqPresetsMenuResult (int id, const juce::Array<juce::File>& files)
{
    if (id <= 0)
        return;
    if (id == saveAsId)
        showEqPresetSaveAsDialog();
    else if (id < firstUserId)
        loadBuiltInEqPreset (id - 1);
    else if (id - firstUserId < files.size())
        loadEqPresetFile (files[id - firstUserId]);
}

void FenkDrawEditor::loadBuiltInEqPreset (int index)
{
    if (index < 0 || index >= numEqPresets)
        return;
    pushUndoSnapshot();
    loadEqModel (builtInEqPreset (index));
    // Selection is cleared so that the next edit does not act on bands picked before the load.
    for (auto& n : nodes)
        n.selected = false;
    refreshToolRow();
    repaint();
}

void FenkDrawEditor::loadEqPresetFile (const juce::File& file)
{
    // The parser never fails: an unreadable or meaningless file gives the default bands.
    fenkpost::FenkEqModel model;
    fenkpost::parseEqModel (file.loadFileAsString(), model);
    // Taken after parsing but before loadEqModel replaces the bands, so one undo brings the
    // previous ones back.
    pushUndoSnapshot();
    loadEqModel (model);
    for (auto& n : nodes)
        n.selected = false;
    refreshToolRow();
    repaint();
}

void FenkDrawEditor::showEqPresetSaveAsDialog()
{
    if (! getPresetFolder)
        return;
    showNameDialog (*this, "SAVE EQ PRESET",
                    [] (FenkDrawEditor& ed, juce::AlertWindow* dialog, int result) { ed.saveEqPresetFile (dialog, result); });
}

void FenkDrawEditor::saveEqPresetFile (juce::AlertWindow* dialog, int result)
{
    // Only the SAVE button returns 1; CANCEL returns 0 and writes nothing.
    if (result == 1)
        savePresetText (typedName (dialog), ".fenkeq", writeEqText());
}
