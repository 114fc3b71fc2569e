// The preset browser's MAP view and MUTATE overlay as the content drives
// them: the projection requests and their results, the marks, the map's
// clicks and mode settings, and opening and closing the overlay.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"

// Connects the map and the mutation overlay to the browser's rows, library and settings. A
// projection request sends the filtered rows' paths to the glyph cache under a new generation
// number. The answer arrives later in applyMapPca, which drops it if that number is out of date
// and otherwise joins it with the library entries and hands the points to the map. Clicks travel
// the other way, from a point to a row selection or a load. The overlay is opened and closed here,
// and its results are passed on through the content's own callbacks.
void FenkPresetBrowserContent::wireMapAndMutation()
{
    mapView.onPointClick = [this] (const juce::File& file) { selectPresetRowByPath (file.getFullPathName(), true); };
    mapView.onPointDoubleClick = [this] (const juce::File& file)
    {
        for (const auto& entry : library.entries)
            if (fenkfiles::samePath (entry.file.getFullPathName(), file.getFullPathName()))
            {
                const auto chosen = entry;   // the load may rescan the library
                if (onLoadPreset != nullptr)
                    onLoadPreset (chosen, false);
                setCurrentPresetPath (chosen.file.getFullPathName());
                selectPresetRowByPath (chosen.file.getFullPathName(), true);
                // Leaves without advancing the loop, because a rescan during the load could have
                // invalidated its iterator and `entry`.
                return;
            }
    };
    mapView.onFieldModeChange = [this] (FenkPresetMapView::FieldMode mode)
    {
        mapFieldMode = (int) mode;
        if (auto* s = settings())
            s->setValue (fenkbrowser::mapFieldSettingKey, (int) mode);
    };
    mapView.onAxisModeChange = [this] (FenkPresetMapView::AxisMode mode)
    {
        mapAxesMode = (int) mode;
        if (auto* s = settings())
            s->setValue (fenkbrowser::mapAxesSettingKey, (int) mode);
    };

    mutateOverlay.onApply = [this] (const std::map<juce::String, float>& v) { if (onApplyMutation) onApplyMutation (v); };
    mutateOverlay.onAudition = [this] (const std::map<juce::String, float>& v)
    {
        if (onAuditionMutation)
            onAuditionMutation (v);
    };
    mutateOverlay.onStopAudition = [this] { if (onStopMutationAudition) onStopMutationAudition(); };
    mutateOverlay.onApplyAndSaveAs = [this] (const std::map<juce::String, float>& v)
    {
        if (onApplyMutationAndSaveAs)
            onApplyMutationAndSaveAs (v);
    };
    // Added hidden; openMutateOverlay makes it visible.
    addChildComponent (mutateOverlay);
    mutateButton.onClick = [this] { openMutateOverlay(); };
}

void FenkPresetBrowserContent::requestMapPca()
{
    if (glyphCache == nullptr)
        return;
    // Cleared once a cache is known to exist. Without one, the return above leaves the flag as it
    // was.
    mapRequestPending = false;
    std::vector<juce::String> paths;
    paths.reserve (presetRows.size());
    for (const auto& row : presetRows)
        paths.push_back (row.file.getFullPathName());
    // Counted up before sending: if request 4 is still out when 5 is made, the answer to 4 fails
    // the check in applyMapPca.
    const auto generation = ++mapGeneration;
    // The answer can arrive after the browser is gone, so the callback holds a pointer that turns
    // null with it.
    juce::Component::SafePointer<FenkPresetBrowserContent> self (this);
    glyphCache->requestPca (std::move (paths), generation, [self] (fenkfp::FenkPcaResult result)
    {
        if (self != nullptr)
            self->applyMapPca (result);
    });
}

void FenkPresetBrowserContent::applyMapPca (const fenkfp::FenkPcaResult& result)
{
    if (result.generation != mapGeneration)
        return;   // a newer request is on its way

    std::vector<FenkPresetMapView::MapPoint> points;
    // The shorter list sets the count: 10 paths with 8 positions give 8 points and no read past
    // the end.
    const size_t count = juce::jmin (result.paths.size(), result.points.size());
    points.reserve (count);
    // A missing, infinite or NaN value becomes the given fallback, so it cannot spread into
    // positions or the heat field.
    auto valueAt = [] (const std::vector<float>& values, size_t i, float fallback) {
        return i < values.size() && std::isfinite (values[i]) ? values[i] : fallback;
    };
    for (size_t i = 0; i < count; ++i)
    {
        FenkPresetMapView::MapPoint p;
        p.file = juce::File (result.paths[i]);
        p.pcaX = std::isfinite (result.points[i].x) ? result.points[i].x : 0.0f;
        p.pcaY = std::isfinite (result.points[i].y) ? result.points[i].y : 0.0f;
        p.brightness = valueAt (result.brightness, i, 0.5f);
        p.weight = valueAt (result.weight, i, 0.5f);
        p.fxAmount = valueAt (result.fxAmount, i, 0.0f);
        // The first entry with the same path wins. A path without an entry still gives a point,
        // with empty type and name.
        for (const auto& entry : library.entries)
            if (fenkfiles::samePath (entry.file.getFullPathName(), result.paths[i]))
            {
                p.type = entry.meta.type;
                p.name = entry.meta.name;
                break;
            }
        points.push_back (std::move (p));
    }

    mapView.loadingsX = result.axisX;
    mapView.loadingsY = result.axisY;
    mapView.points = std::move (points);
    // The old index referred to the replaced list and might lie past the new one's end.
    mapView.hoverIndex = -1;
    // Fresh points have screen position 0, 0 until this runs, so it comes before any painting.
    mapView.layoutPoints();
    mapView.updateAxisLabels();
    mapView.rebuildHeatField();
    mapView.repaint();
    refreshMapMarks();
}

void FenkPresetBrowserContent::refreshMapMarks()
{
    // A selection index that no longer fits the rows counts as no selection and marks an empty
    // path.
    const bool rowSelected = selectedPresetRow >= 0 && selectedPresetRow < (int) presetRows.size();
    mapView.setMarkedPaths (currentPresetPath,
                            rowSelected ? presetRows[(size_t) selectedPresetRow].file.getFullPathName()
                                        : juce::String());
}

void FenkPresetBrowserContent::openMutateOverlay()
{
    if (processor == nullptr)
        return;
    mutateOverlay.processor = processor;
    mutateOverlay.setBounds (getLocalBounds());
    mutateOverlay.open();
    mutateOverlay.setVisible (true);
    mutateOverlay.toFront (true);
    mutateOverlay.grabKeyboardFocus();
}

void FenkPresetBrowserContent::closeMutateOverlay()
{
    // A repeated close returns here and does not stop an audition a second time.
    if (! mutateOverlay.isVisible())
        return;
    mutateOverlay.stopAudition();
    mutateOverlay.setVisible (false);
}
