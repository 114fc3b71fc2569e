/*
 * Copies the current curve into a model, simplifies it and takes the result over only if it has
 * fewer points than there are nodes. The strength is a stored setting that the menu writes and
 * simplifyTolerance reads at the next run, so choosing a strength does not itself change the
 * curve.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "ui/editors/FenkDrawEditorCurves.h"
#include "ui/foundation/FenkAsyncMenu.h"

// SIMPLIFY: removes nodes while keeping the curve within the chosen strength's
// tolerance; its strength menu; and AUTO, the same run without an undo step
// after each pen stroke, brush drag and step-painting drag.

float FenkDrawEditor::simplifyTolerance() const
{
    return rangeSpan() * fenkdrawcurve::simplifyStrengthFactor (readIntSetting ("simplifyStrength", 1));
}

void FenkDrawEditor::simplifyCurve (bool recordUndo)
{
    const auto mode = getMode();
    // With PEN or HARMONICS the wave is not held in nodes, and two nodes leave nothing to remove.
    if (mode == Mode::eq || (mode == Mode::drawWave && tool != toolNodes) || strokeActive || nodes.size() < 3)
        return;
    matchSegmentTypes();
    FenkMsegModel curve = currentCurve();

    fenkdrawcurve::SimplifySettings settings;
    settings.valueRange = rangeSpan();
    settings.tolerance = simplifyTolerance();
    // The loop ends are passed on as protected positions.
    if (mode == Mode::mseg)
        settings.protectedX = { msegLoopStart, msegLoopEnd };

    const auto result = fenkdrawcurve::simplifyCurveModel (curve, settings);
    // Checked before the snapshot, so a run that gains nothing leaves no undo step.
    if (result.points.size() >= nodes.size())
        return;
    if (recordUndo)
        pushUndoSnapshot();
    const float lo = valueMinimum(), hi = valueMaximum();
    nodes.clear();
    for (const auto& p : result.points)
        nodes.push_back ({ p.x, juce::jlimit (lo, hi, p.y), false });
    curvatures = result.curvatures;
    segmentTypes = result.types;
    matchSegmentTypes();
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::autoSimplify()
{
    // After a pen stroke, the snapshot from beginPenStroke covers both, so one undo reverts stroke
    // and simplification.
    if (readIntSetting ("simplifyAuto", 0) != 0)
        simplifyCurve (false);
    repaint();
}

juce::PopupMenu FenkDrawEditor::buildSimplifyMenu() const
{
    const int current = juce::jlimit (0, 2, readIntSetting ("simplifyStrength", 1));
    juce::PopupMenu menu;
    menu.addItem (1, "LIGHT", true, current == 0);
    menu.addItem (2, "MEDIUM", true, current == 1);
    menu.addItem (3, "STRONG", true, current == 2);
    return menu;
}

void FenkDrawEditor::showSimplifyMenu()
{
    auto menu = buildSimplifyMenu();
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&simplifyButton), [self] (int id) {
        // The menu answers later, when the editor may already be deleted.
        if (self != nullptr)
            self->applySimplifyMenuResult (id);
    });
}

void FenkDrawEditor::applySimplifyMenuResult (int id)
{
    // Item ids 1..3 store strengths 0..2; other results leave the setting alone.
    if (id < 1 || id > 3)
        return;
    writeIntSetting ("simplifyStrength", id - 1);
    repaint();
}
