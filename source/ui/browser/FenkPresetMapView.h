#pragma once

#include "ui/foundation/FenkKnobs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The MAP view of the preset browser: one dot per preset the browser's filter
// lets through, coloured by the preset's TYPE, over a faint heat field of one
// descriptor. The axes are the first two principal components of the presets'
// descriptors (PCA) or brightness across and weight upwards (SEMANTIC). The
// view holds no descriptors: the browser hands it whole point lists from the
// descriptor thread's map job. Layout, labels and the heat field are computed
// when points, modes or size change, never in paint. Message thread only.
class FenkPresetMapView : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    // Both cross the browser's callbacks and are stored as integers in the
    // settings ("presetMapAxes", "presetMapField").
    enum AxisMode : int
    {
        pca = 0,
        semantic = 1
    };
    enum FieldMode : int
    {
        brightnessField = 0,
        weightField = 1,
        fxAmountField = 2,
        noField = 3
    };

    struct MapPoint
    {
        juce::File file;               // its full path is the point's identity
        float pcaX = 0.0f, pcaY = 0.0f;
        float brightness = 0.5f, weight = 0.5f, fxAmount = 0.0f;   // 0..1
        juce::String type;             // the library row's TYPE; empty without a row
        juce::String name;             // the library row's name; empty without a row
        float screenX = 0.0f, screenY = 0.0f;   // component pixels, from layoutPoints
    };

    FenkPresetMapView();
    ~FenkPresetMapView() override;

    std::function<void (const juce::File&)> onPointClick, onPointDoubleClick;
    std::function<void (FieldMode)> onFieldModeChange;
    std::function<void (AxisMode)> onAxisModeChange;

    // Replaced whole by the browser, in the order of its filtered rows.
    std::vector<MapPoint> points;
    juce::String currentPath, selectedPath;
    int hoverIndex = -1;

    FenkZoomAwareCombo fieldCombo, axisCombo;
    int axisMode = pca;
    int fieldMode = brightnessField;

    // One loading per descriptor dimension of the first and second component.
    std::vector<float> loadingsX, loadingsY;
    juce::String leftLabel, rightLabel, bottomLabel, topLabel;
    juce::Point<float> centroid;
    // 24 x 16, null when there is none (no points, NONE, plot too small).
    juce::Image heatField;

    // Stores and repaints only when one of the two paths changed (ignoring case).
    void setMarkedPaths (const juce::String& current, const juce::String& selected);
    // The modes as stored: the combos follow without notification.
    void setModes (int axis, int field);

    void layoutPoints();
    void updateAxisLabels();
    void rebuildHeatField();

    // The nearest point closer than `radius`, the earlier one on a tie; -1 when none.
    int pointIndexAt (juce::Point<float> position, float radius) const;

    // The plot rectangle and the legend strip's top for a W x H component.
    static juce::Rectangle<float> plotArea (int width, int height);
    static int legendTop (int width, int height);

    // The legend's items (every built-in TYPE, then "(none)") for a strip W
    // px wide, each box (dot and name) relative to the strip's top. Item
    // widths from the name's length first; when those need more than two
    // lines, from the name's measured width; the strip is 34 px high, or as
    // high as the lines then need.
    struct LegendItem
    {
        juce::String name;
        juce::Colour colour;
        juce::Rectangle<int> box;
    };
    static std::vector<LegendItem> legendLayout (int width);
    static int legendHeight (int width);

    // The top axis label's text box (under the combos' row, as wide as the
    // plot lets it be) and whether its text is cut there even at the
    // smallest size.
    juce::Rectangle<float> topLabelBox() const;
    bool isTopLabelCut() const;
    void updateLabelHelp();

    // Hue i / n of built-in TYPE i (case-insensitive), saturation 0.62,
    // brightness 0.92; 0xFF808080 for any other TYPE (empty included).
    static juce::Colour typeColour (const juce::String& type);
    // The labels of one principal component: the three dimensions of largest
    // absolute loading give their phrases to the positive or negative side.
    static std::pair<juce::String, juce::String> pcaAxisLabels (const std::vector<float>& loadings);
    // Phrases joined by ", " while the label stays within 24 characters; the
    // first phrase is always kept, and joining stops at the first that does
    // not fit.
    static juce::String joinAxisPhrases (const juce::StringArray& phrases);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setAxisLabels();
    void paintAxisLabels (juce::Graphics&, juce::Rectangle<float> plot);
    void paintLegend (juce::Graphics&, bool skinActive);
    juce::Point<float> sourcePosition (const MapPoint&) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetMapView)
};
