// The stored MOD MATRIX layout: zoom, pan, filter and node positions in the
// state child "modMatrixLayout", written without undo, and the zoom about a
// point that changes the stored view.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkStateLayout.h"

#include <cmath>

namespace
{
const juce::Identifier zoomId ("zoom"), panXId ("panX"), panYId ("panY"), filterId ("filter");
const juce::Identifier nodeType ("n"), keyId ("k"), xId ("x"), yId ("y"), movedId ("moved");

// A stored number, or nothing when it is absent or not finite. The tree's
// text conversion accepts "nan" and "inf", and a stored layout comes from
// presets and host projects: such values count as missing.
std::optional<double> finiteProperty (const juce::ValueTree& tree, const juce::Identifier& id)
{
    const auto* v = tree.getPropertyPointer (id);
    if (v == nullptr)
        return std::nullopt;
    const double d = (double) *v;
    if (! std::isfinite (d))
        return std::nullopt;
    return d;
}
} // namespace

void FenkModMatrix::saveLayout()
{
    if (processor == nullptr)
        return;
    auto layout = processor->parameters.state.getOrCreateChildWithName (fenkstate::modMatrixLayoutType, nullptr);
    layout.removeAllChildren (nullptr);
    layout.setProperty (zoomId, (double) zoom, nullptr);
    layout.setProperty (panXId, (double) panX, nullptr);
    layout.setProperty (panYId, (double) panY, nullptr);
    layout.setProperty (filterId, filter, nullptr);
    for (const auto& [key, position] : nodePositions)
    {
        juce::ValueTree n (nodeType);
        n.setProperty (keyId, key, nullptr);
        n.setProperty (xId, (double) position.x, nullptr);
        n.setProperty (yId, (double) position.y, nullptr);
        if (movedNodes.count (key) != 0)
            n.setProperty (movedId, true, nullptr);
        layout.appendChild (n, nullptr);
    }
}

void FenkModMatrix::loadLayout (bool restoreView)
{
    nodePositions.clear();
    movedNodes.clear();
    if (processor == nullptr)
        return;
    const auto layout = processor->parameters.state.getChildWithName (fenkstate::modMatrixLayoutType);
    if (! layout.isValid())
        return;

    for (const auto& n : layout)
    {
        const auto key = n.getProperty (keyId).toString();
        if (key.isEmpty())
            continue;
        // A missing coordinate reads 0; one that is not finite also does,
        // since a NaN position would poison every overlap test of the layout.
        const auto x = finiteProperty (n, xId).value_or (0.0);
        const auto y = finiteProperty (n, yId).value_or (0.0);
        nodePositions[key] = { (float) x, (float) y };
        if ((bool) n.getProperty (movedId, false))
            movedNodes.insert (key);
    }

    if (! restoreView)
        return;
    // A zoom of 0 or below would divide by zero in every graph-point mapping.
    viewFitted = false;
    if (const auto z = finiteProperty (layout, zoomId); z && *z > 0.0)
        zoom = (float) *z;
    if (const auto x = finiteProperty (layout, panXId))
        panX = (float) *x;
    if (const auto y = finiteProperty (layout, panYId))
        panY = (float) *y;
    filter = layout.getProperty (filterId, juce::String()).toString();
    selectFilterButton();
}

void FenkModMatrix::zoomAt (float newZoom, float x, float y)
{
    const float z = juce::jlimit (0.2f, 3.0f, newZoom);
    if (juce::approximatelyEqual (z, zoom))
        return;
    const float h = toolbarHeight();
    const float gy = y - h;
    panX = x - (x - panX) / zoom * z;
    panY = gy - (gy - panY) / zoom * z;
    zoom = z;
    viewFitted = false;
    layoutDirty = true;
    repaint();
}
