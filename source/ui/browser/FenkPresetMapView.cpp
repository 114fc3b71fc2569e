/*
 * Draws presets as coloured dots on a two-axis map over an optional heat backdrop, with axis
 * labels and a legend, and reports hovers and clicks on the dots. The axis mode chooses which two
 * values of a preset are plotted; layoutPoints scales them to pixels and stores those in the
 * points. Painting, hit testing and the heat field read the stored pixels, so layoutPoints has to
 * run before rebuildHeatField, as resizing and the axis combo do. The combos' handlers recompute,
 * repaint and then notify the owner, while setModes stores the modes and updates the combos
 * silently.
 */
#include "ui/browser/FenkPresetMapView.h"

#include "library/FenkChildFile.h"
#include "library/FenkDescriptorPhrases.h"
#include "library/FenkPresetDescriptor.h"
#include "library/FenkPresetMeta.h"
#include "ui/browser/FenkPresetBrowserView.h"
#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Also the plot's origin on both axes, which the heat field and the grid rely on. plotArea
// subtracts 28, twice this value, as a literal, so the two must change together.
constexpr float plotMargin = 14.0f;
// Between the combos' bottom edge and the top axis label's box under them.
constexpr float topLabelGap = 4.0f;
// How far a point's marker reaches from its centre: a hovered dot (5) with
// the current preset's ring (2.5 further, 1.2 thick).
constexpr float markerReach = 5.0f + 2.5f + 0.6f + 0.5f;
// rebuildHeatField visits each point once per cell, 24 * 16 = 384 cells, so 1000 presets cost
// 384,000 exponentials on a rebuild. Finer grids make resizing dearer in proportion.
constexpr int heatColumns = 24, heatRows = 16;
// Counted in characters, including the comma and space that joinAxisPhrases puts between phrases.
constexpr size_t maxLabelLength = 24;

enum class ArrowDirection { up, down, left, right };

// A 7 px shaft centred in its 9 px box and a two-stroke head at the tip.
void drawArrow (juce::Graphics& g, juce::Rectangle<float> box, ArrowDirection direction)
{
    const auto c = box.getCentre();
    juce::Point<float> along;
    switch (direction)
    {
        case ArrowDirection::up: along = { 0.0f, -1.0f }; break;
        case ArrowDirection::down: along = { 0.0f, 1.0f }; break;
        case ArrowDirection::left: along = { -1.0f, 0.0f }; break;
        case ArrowDirection::right: along = { 1.0f, 0.0f }; break;
    }
    // The direction turned by a quarter, so one set of offsets builds the head for all four
    // arrows. For a box at (20, 30) pointing up, the centre is (24.5, 34.5), the tip (24.5, 31)
    // and the head's ends (26.7, 33.5) and (22.3, 33.5).
    const juce::Point<float> across { -along.y, along.x };
    const auto tip = c + along * 3.5f;
    const auto tail = c - along * 3.5f;
    juce::Path p;
    p.startNewSubPath (tail);
    p.lineTo (tip);
    p.startNewSubPath (tip - along * 2.5f + across * 2.2f);
    p.lineTo (tip);
    p.lineTo (tip - along * 2.5f - across * 2.2f);
    g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Rounds up so that a box built from the result is not narrower than the measured text. The label
// boxes add 2 px more.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

FenkPresetMapView::FenkPresetMapView()
{
    for (auto* combo : { &fieldCombo, &axisCombo })
    {
        combo->getProperties().set (fenkFitTextProperty, true);
        fenkShowComboArrow (*combo);
    }
    // Item ids are the mode plus one, because a JUCE combo box uses id 0 for no selection. The
    // order of the items must follow the values of FieldMode, since the handler casts the index to
    // it.
    fieldCombo.addItem ("BRIGHTNESS", 1);
    fieldCombo.addItem ("WEIGHT", 2);
    fieldCombo.addItem ("FX AMOUNT", 3);
    fieldCombo.addItem ("NONE", 4);
    fieldCombo.setTooltip ("Background heat field: which descriptor tints the map's backdrop.");
    // The field mode does not affect where the points sit, so only the backdrop is rebuilt. With
    // nothing selected the id is 0, and the limit turns the resulting -1 into mode 0.
    fieldCombo.onChange = [this]
    {
        fieldMode = juce::jlimit (0, 3, fieldCombo.getSelectedId() - 1);
        rebuildHeatField();
        repaint();
        if (onFieldModeChange != nullptr)
            onFieldModeChange ((FieldMode) fieldMode);
    };

    axisCombo.addItem ("PCA", 1);
    axisCombo.addItem ("SEMANTIC", 2);
    axisCombo.setTooltip ("Axis layout. PCA: two automatic timbre axes, labeled with the traits that vary most along "
                          "each. SEMANTIC: left to right = darker to brighter (spectral center of the resting sound), "
                          "bottom to top = heavier to lighter (WEIGHT plus BODY), so dark, heavy sounds sit "
                          "bottom-left.");
    axisCombo.onChange = [this]
    {
        // The mode must be stored first, because the layout, the labels and the heat field below
        // are derived from it. The heat field comes after the layout, as it would otherwise spread
        // the values around the old positions.
        axisMode = juce::jlimit (0, 1, axisCombo.getSelectedId() - 1);
        layoutPoints();
        updateAxisLabels();
        rebuildHeatField();
        repaint();
        if (onAxisModeChange != nullptr)
            onAxisModeChange ((AxisMode) axisMode);
    };

    for (auto* combo : { &fieldCombo, &axisCombo })
    {
        combo->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF141414));
        combo->setColour (juce::ComboBox::textColourId, fenkpalette::text);
        combo->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF333333));
        addAndMakeVisible (combo);
    }
    // The initial selection is made without notification, so constructing the view does not run
    // the handlers or report a mode change.
    fieldCombo.setSelectedId (fieldMode + 1, juce::dontSendNotification);
    axisCombo.setSelectedId (axisMode + 1, juce::dontSendNotification);
}

FenkPresetMapView::~FenkPresetMapView() = default;

//==============================================================================
juce::Rectangle<float> FenkPresetMapView::plotArea (int width, int height)
{
    // Caps the legend at the panel's height, and the sizes below stop at 0, so a tiny panel gives
    // an empty plot rather than a negative one. With a 34 px legend, a 400 by 300 panel leaves a
    // plot of 372 by 238 at (14, 14).
    const int legend = juce::jmin (height, legendHeight (width));
    return { plotMargin, plotMargin, (float) juce::jmax (width - 28, 0), (float) juce::jmax (height - legend - 28, 0) };
}

int FenkPresetMapView::legendTop (int width, int height)
{
    return height - juce::jmin (height, legendHeight (width));
}

// Boxes are relative to the legend's own top, and paintLegend moves them down. Height and painting
// both come from this one layout, so the plot ends where the legend begins. The last entry is the
// grey that typeColour gives to a type it does not know.
std::vector<FenkPresetMapView::LegendItem> FenkPresetMapView::legendLayout (int width)
{
    std::vector<LegendItem> items;
    for (const char* type : FenkPresetMeta::builtInTypes)
        items.push_back ({ fenkbrowser::shownType (type), typeColour (type), {} });
    items.push_back ({ "(NONE)", juce::Colour (0xFF808080), {} });

    const auto font = FenkLookAndFeel::getBaseFont().withHeight (8.5f);
    // Places the items left to right, wrapping where needed, and returns the number of lines. Each
    // run overwrites the boxes, so it can be repeated with tighter widths. In the loose form a
    // four-letter name takes 6 * 4 + 16 = 40 px unless its measured width is larger.
    auto place = [&] (bool measured) {
        int x = 4, y = 3, lines = 1;
        const int right = width - 4;
        for (auto& item : items)
        {
            // The dot, the name and 2 px; spaced by the name's length where
            // two lines hold them so (capitals may need more).
            const int exact = 10 + (int) std::ceil (font.getStringWidthFloat (item.name)) + 2;
            const int itemWidth = measured ? exact : std::max ({ 34, 6 * item.name.length() + 16, exact });
            // An item at the start of a line stays there even if it is too wide, otherwise a
            // narrow panel would put an empty line before it.
            if (x + itemWidth > right && x > 4)
            {
                x = 4;
                y += 13;
                ++lines;
            }
            item.box = { x, y, itemWidth, 12 };
            x += itemWidth + 6;
        }
        return lines;
    };
    // The measured widths are a fallback for when the loose ones need a third line. They may still
    // need more than two lines, and legendHeight then grows with them.
    if (place (false) > 2)
        place (true);
    return items;
}

int FenkPresetMapView::legendHeight (int width)
{
    int bottom = 0;
    for (const auto& item : legendLayout (width))
        bottom = juce::jmax (bottom, item.box.getBottom());
    // One or two lines fit the minimum: the second line's boxes end at 16 + 12 = 28, and 28 + 5 is
    // below 34. A third line ends at 41 and raises the height to 46.
    return juce::jmax (34, bottom + 5);
}

void FenkPresetMapView::setMarkedPaths (const juce::String& current, const juce::String& selected)
{
    // Unchanged paths cost no repaint. The paths are only compared while painting, so a path that
    // matches no point simply leaves no dot marked.
    if (current == currentPath && selected == selectedPath)
        return;
    currentPath = current;
    selectedPath = selected;
    repaint();
}

// Out-of-range values are clamped. The combos' handlers do not run, so this call neither moves
// points, renews labels or the heat field, nor calls the mode callbacks.
void FenkPresetMapView::setModes (int axis, int field)
{
    axisMode = juce::jlimit (0, 1, axis);
    fieldMode = juce::jlimit (0, 3, field);
    axisCombo.setSelectedId (axisMode + 1, juce::dontSendNotification);
    fieldCombo.setSelectedId (fieldMode + 1, juce::dontSendNotification);
}

// Larger y means higher on the map; layoutPoints does the flip to screen coordinates. In semantic
// mode a weight of 2 gives y = -2, which lies below a weight of -1 at y = 1, in keeping with the
// HEAVIER label at the bottom.
juce::Point<float> FenkPresetMapView::sourcePosition (const MapPoint& p) const noexcept
{
    if (axisMode == semantic)
        return { p.brightness, -p.weight };   // a heavier preset sits lower
    return { p.pcaX, p.pcaY };
}

void FenkPresetMapView::layoutPoints()
{
    if (points.empty())
        return;
    const auto plot = plotArea (getWidth(), getHeight());
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;   // the previous positions stay until there is room again

    // The bounds start inverted, so the first point sets both ends of each axis.
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX;
    double sumX = 0.0, sumY = 0.0;
    for (const auto& p : points)
    {
        const auto s = sourcePosition (p);
        minX = juce::jmin (minX, s.x);
        maxX = juce::jmax (maxX, s.x);
        minY = juce::jmin (minY, s.y);
        maxY = juce::jmax (maxY, s.y);
        sumX += s.x;
        sumY += s.y;
    }
    // The floor avoids a division by zero when all points share a value. Their offset from the
    // minimum is then 0, so they land on the left or bottom edge of the inner area.
    const float rangeX = juce::jmax (maxX - minX, 1.0e-6f);
    const float rangeY = juce::jmax (maxY - minY, 1.0e-6f);
    // The extremes land a marker's reach inside the plot, so the largest
    // marker (a hovered dot with the current preset's ring) stays whole in it.
    const auto inner = plot.reduced (juce::jmin (markerReach, plot.getWidth() / 2.0f),
                                     juce::jmin (markerReach, plot.getHeight() / 2.0f));
    const float pw = inner.getWidth(), ph = inner.getHeight();
    // Maps the source range onto the inner area, with y counted up from its bottom. In a plot 372
    // px wide the inner area starts at 22.6 and is 354.8 wide, so on an axis from -2 to 2 the
    // value 0 lands at 0.5 * 354.8 + 22.6 = 200, the plot's centre.
    auto toScreen = [&] (float x, float y) {
        return juce::Point<float> ((x - minX) / rangeX * pw + inner.getX(), inner.getBottom() - (y - minY) / rangeY * ph);
    };
    for (auto& p : points)
    {
        const auto s = toScreen (sourcePosition (p).x, sourcePosition (p).y);
        p.screenX = s.x;
        p.screenY = s.y;
    }
    const double n = (double) points.size();
    // The mean goes through the same mapping as the points, so the cross that paint draws sits at
    // their average position on the screen.
    centroid = toScreen ((float) (sumX / n), (float) (sumY / n));
}

//==============================================================================
juce::String FenkPresetMapView::joinAxisPhrases (const juce::StringArray& phrases)
{
    juce::String label;
    for (const auto& phrase : phrases)
    {
        const auto candidate = label.isEmpty() ? phrase : label + ", " + phrase;
        // The first phrase is kept whatever its length, so a label is not lost to one long phrase.
        // The first later phrase that does not fit ends the label, even if a shorter one follows.
        // Lengths 10, 9 and 8 give 10 + 2 + 9 = 21, and the third would make 31, so two remain.
        if (label.isNotEmpty() && (size_t) candidate.length() > maxLabelLength)
            break;
        label = candidate;
    }
    return label;
}

// Names the two ends of an axis after its three strongest loadings, returning the negative end
// first, which is left or bottom. Loadings 0.1, -0.7, 0.5, -0.2 rank as indices 1, 2, 3: phrases 1
// and 3 name the negative end and phrase 2 the positive one. An end without a strong loading gets
// an empty label.
std::pair<juce::String, juce::String> FenkPresetMapView::pcaAxisLabels (const std::vector<float>& loadings)
{
    std::vector<size_t> order (loadings.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::sort (order.begin(), order.end(),
               [&] (size_t a, size_t b) { return std::abs (loadings[a]) > std::abs (loadings[b]); });

    const auto& phrases = fenkfp::dimensionPhrases();
    juce::StringArray positive, negative;
    for (size_t k = 0; k < juce::jmin (order.size(), (size_t) 3); ++k)
    {
        const size_t i = order[k];
        // An index without a phrase uses up one of the three places; no fourth loading is taken
        // instead.
        if (i >= phrases.size())
            continue;
        auto& side = loadings[i] >= 0.0f ? positive : negative;
        // Several dimensions may share a phrase, which is then named once per end.
        if (! side.contains (phrases[i]))
            side.add (phrases[i]);
    }
    return { joinAxisPhrases (negative), joinAxisPhrases (positive) };
}

void FenkPresetMapView::updateAxisLabels()
{
    // setAxisLabels has several early returns, so the hover help is renewed here, after whichever
    // of them was taken. The help depends on the new top label.
    setAxisLabels();
    updateLabelHelp();
}

void FenkPresetMapView::setAxisLabels()
{
    // Cleared first, so that the early returns below leave no labels from a former mode or set of
    // points.
    leftLabel.clear();
    rightLabel.clear();
    bottomLabel.clear();
    topLabel.clear();
    if (points.empty())
        return;
    if (axisMode == semantic)
    {
        leftLabel = "DARKER";
        rightLabel = "BRIGHTER";
        bottomLabel = "HEAVIER";
        topLabel = "LIGHTER";
        return;
    }
    const size_t dims = fenkfp::descriptorWeights().size();
    // Loadings are matched to phrases by index, so a set of another size than the descriptor is
    // not used and the axes stay unlabelled.
    if (loadingsX.size() != dims || loadingsY.size() != dims)
        return;
    const auto [left, right] = pcaAxisLabels (loadingsX);
    const auto [bottom, top] = pcaAxisLabels (loadingsY);
    leftLabel = left.toUpperCase();
    rightLabel = right.toUpperCase();
    bottomLabel = bottom.toUpperCase();
    topLabel = top.toUpperCase();
}

//==============================================================================
void FenkPresetMapView::rebuildHeatField()
{
    // Dropped first, so each early return leaves an invalid image, which paint skips.
    heatField = {};
    const auto plot = plotArea (getWidth(), getHeight());
    if (points.empty() || fieldMode == noField || plot.getWidth() <= 1.0f || plot.getHeight() <= 1.0f)
        return;

    const double pw = plot.getWidth(), ph = plot.getHeight();
    // The blur radius is 1.5 times the longer side of a cell, so neighbouring cells blend. A plot
    // of 372 by 238 has cells of 15.5 by 14.875 px, which gives s = 23.25.
    const double s = 1.5 * juce::jmax (ph / heatRows, pw / heatColumns);
    const double divisor = juce::jmax (2.0 * s * s, 1.0e-6);
    auto valueOf = [this] (const MapPoint& p) {
        return fieldMode == weightField ? p.weight : fieldMode == fxAmountField ? p.fxAmount : p.brightness;
    };

    std::array<double, heatColumns * heatRows> cells {};
    for (int i = 0; i < heatRows; ++i)
        for (int j = 0; j < heatColumns; ++j)
        {
            const double cx = (j + 0.5) / heatColumns * pw + plotMargin;
            const double cy = (i + 0.5) / heatRows * ph + plotMargin;
            double sum = 0.0, weights = 0.0;
            for (const auto& p : points)
            {
                const double dx = p.screenX - cx, dy = p.screenY - cy;
                // A Gaussian weight: 1 at the cell's centre and about 0.61 at distance s. The
                // cell's value is the weighted average of the points, so a crowd of presets does
                // not by itself raise it.
                const double w = std::exp (-(dx * dx + dy * dy) / divisor);
                sum += valueOf (p) * w;
                weights += w;
            }
            // Far from all points the weights shrink towards 0, and the division would be
            // meaningless.
            cells[(size_t) (i * heatColumns + j)] = weights <= 1.0e-9 ? 0.0 : sum / weights;
        }

    const auto [lo, hi] = std::minmax_element (cells.begin(), cells.end());
    // Tints are relative to this map's own lowest and highest cell. If all cells are equal, the
    // floor on the range makes t 0 and the whole field transparent.
    const double minValue = *lo, range = juce::jmax (*hi - *lo, 1.0e-6);
    heatField = juce::Image (juce::Image::ARGB, heatColumns, heatRows, true);
    for (int i = 0; i < heatRows; ++i)
        for (int j = 0; j < heatColumns; ++j)
        {
            const double t = juce::jlimit (0.0, 1.0, (cells[(size_t) (i * heatColumns + j)] - minValue) / range);
            const double a = t * 0.12;
            // The strongest cell gets 0.12 * 255 = 30.6, rounded to 31, which keeps the backdrop
            // faint behind the dots. The cast below selects the 0 to 255 form of withAlpha; the
            // float form expects 0 to 1.
            const int alpha = a <= 0.0 ? 0 : juce::jmin (255, (int) std::lround (a * 255.0));
            heatField.setPixelAt (j, i, fenkpalette::accentA.withAlpha ((juce::uint8) alpha));
        }
}

//==============================================================================
juce::Colour FenkPresetMapView::typeColour (const juce::String& type)
{
    const auto& types = FenkPresetMeta::builtInTypes;
    const float n = types.size() < 2 ? 1.0f : (float) types.size();
    // Spreads the hues evenly over the built-in types in list order, so inserting a type shifts
    // the colours of others. With eight types, index 2 would get hue 0.25. The hue stays below 1,
    // so the last type does not wrap round to the first one's red.
    for (size_t i = 0; i < types.size(); ++i)
        if (type.equalsIgnoreCase (types[i]))
            return juce::Colour ((float) i / n, 0.62f, 0.92f, 1.0f);
    return juce::Colour (0xFF808080);
}

// Returns the nearest point strictly closer than the radius, or -1. The limit shrinks with each
// hit, so of two points at equal distance the earlier one wins.
int FenkPresetMapView::pointIndexAt (juce::Point<float> position, float radius) const
{
    int best = -1;
    float limit = radius;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float d = position.getDistanceFrom ({ points[i].screenX, points[i].screenY });
        if (d < limit)
        {
            limit = d;
            best = (int) i;
        }
    }
    return best;
}

//==============================================================================
void FenkPresetMapView::mouseMove (const juce::MouseEvent& e)
{
    // The 8 px reach is wider than a resting dot's 3 px radius, which makes small dots easier to
    // hit. The clicks use the same reach, so they act on the dot that would be highlighted there.
    const int i = pointIndexAt (e.position, 8.0f);
    if (i == hoverIndex)
        return;
    // Must be set before updateLabelHelp, which leaves the tooltip alone while a point is hovered.
    hoverIndex = i;
    if (i >= 0)
        setTooltip (points[(size_t) i].name);
    else
        updateLabelHelp();
    repaint();
}

void FenkPresetMapView::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex == -1)
        return;
    hoverIndex = -1;
    updateLabelHelp();
    repaint();
}

void FenkPresetMapView::mouseDown (const juce::MouseEvent& e)
{
    const int i = pointIndexAt (e.position, 8.0f);
    if (i >= 0 && onPointClick != nullptr)
        onPointClick (points[(size_t) i].file);
}

// JUCE also delivers mouseDown for the presses of a double click, so onPointClick has already been
// called by the time this runs.
void FenkPresetMapView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int i = pointIndexAt (e.position, 8.0f);
    if (i >= 0 && onPointDoubleClick != nullptr)
        onPointDoubleClick (points[(size_t) i].file);
}

//==============================================================================
void FenkPresetMapView::resized()
{
    const int w = getWidth();
    const int comboWidth = juce::jmin (92, juce::jmax (0, w - 12));
    // The combos are placed before anything else because the top label's box hangs from their
    // bottom edge, and updateAxisLabels measures that box. In a panel 300 px wide the axis combo
    // starts at 202 and the field combo at 106.
    axisCombo.setBounds (w - 6 - comboWidth, 6, comboWidth, 20);
    fieldCombo.setBounds (axisCombo.getX() - 4 - comboWidth, 6, comboWidth, 20);
    layoutPoints();
    updateAxisLabels();
    rebuildHeatField();
}

void FenkPresetMapView::updateLabelHelp()
{
    // While no point is hovered, a top label cut at the combos is the hover help.
    if (hoverIndex < 0)
        setTooltip (isTopLabelCut() ? topLabel : juce::String());
}

void FenkPresetMapView::paint (juce::Graphics& g)
{
    const bool skinActive = fenkcarapace::isSkinActiveFor (this);
    if (skinActive)
    {
        fenkcarapace::paintSkinnedBackdrop (g, this, getLocalBounds());
        fenkcarapace::drawTintedFrame (g, getLocalBounds().toFloat(), 0.0f, juce::Colour (0xFF08090C), false, 1.0f);
    }
    else
    {
        g.fillAll (juce::Colour (0xFF000000));
    }

    const auto plot = plotArea (getWidth(), getHeight());
    if (points.empty())
    {
        g.setFont (fenkUiFontFor (this, 11.0f));
        g.setColour (fenkScaleByPanelAlpha (this, fenkpalette::dimText));
        fenkui::drawText (g, "No presets to map.", plot, juce::Justification::centred, false);
        paintLegend (g, skinActive);
        return;
    }

    if (heatField.isValid())
    {
        // The image has one pixel per cell, and smooth resampling over the plot turns the cells
        // into a gradient. JUCE draws images with the current opacity, so it is reset in case
        // earlier painting lowered it.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (heatField, plot, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x14));
    for (int i = 1; i <= 5; ++i)
    {
        const float t = (float) i / 6.0f;
        // Five lines at sixths of the plot, cut to whole pixels so that a 1 px line does not blur
        // across two.
        g.fillRect (juce::Rectangle<float> ((float) (int) (plot.getWidth() * t + plotMargin), plotMargin, 1.0f,
                                            plot.getHeight()));
        g.fillRect (juce::Rectangle<float> (plotMargin, (float) (int) (plot.getHeight() * t + plotMargin),
                                            plot.getWidth(), 1.0f));
    }

    g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x47));
    g.drawLine (centroid.x - 7.0f, centroid.y, centroid.x + 7.0f, centroid.y, 1.2f);
    g.drawLine (centroid.x, centroid.y - 7.0f, centroid.x, centroid.y + 7.0f, 1.2f);

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& p = points[i];
        const auto path = p.file.getFullPathName();
        const bool isCurrent = fenkfiles::samePath (path, currentPath);
        const bool isSelected = fenkfiles::samePath (path, selectedPath);
        const bool isHovered = (int) i == hoverIndex;
        // Hovering outranks selection for the size. The largest marker is a hovered current
        // preset: 5 + 2.5 plus half the 1.2 stroke makes 8.1 px, which markerReach covers.
        // Changing a radius or the ring here means changing that constant too.
        const float r = isHovered ? 5.0f : (! isSelected ? 3.0f : 4.5f);
        const auto alpha = (juce::uint8) (isCurrent || isSelected || isHovered ? 255 : 166);
        g.setColour (typeColour (p.type).withAlpha (alpha));
        g.fillEllipse (p.screenX - r, p.screenY - r, 2.0f * r, 2.0f * r);
        if (isCurrent)
        {
            const float ring = r + 2.5f;
            g.setColour (juce::Colour (0xFFFFFFFF));
            g.drawEllipse (p.screenX - ring, p.screenY - ring, 2.0f * ring, 2.0f * ring, 1.2f);
        }
    }

    // Over the points and the field, each on a box of the plot's black, so
    // that neither runs through a label.
    paintAxisLabels (g, plot);
    paintLegend (g, skinActive);
}

juce::Rectangle<float> FenkPresetMapView::topLabelBox() const
{
    // Inside the plot's top, on the row under the combos (which take the
    // plot's top right corner), so that it may run to the plot's right edge
    // less 6 px, as the right label does.
    const auto plot = plotArea (getWidth(), getHeight());
    // The combos end at 26 once laid out, which puts the label at 30. The 19 px floor counts only
    // while they have no such bounds yet.
    const float y = std::max (19.0f, (float) fieldCombo.getBottom() + topLabelGap);
    const float limit = plot.getRight() - 6.0f;
    const auto font = fenkUiFontFor (this, 8.0f);
    // The inner maximum keeps the upper limit from falling below 0 in a narrow plot, as jlimit
    // needs ordered limits. In a plot 372 px wide the label may take 380 - 33 = 347 px.
    return { 33.0f, y, juce::jlimit (0.0f, juce::jmax (0.0f, limit - 33.0f), (float) textWidth (font, topLabel) + 2.0f),
             11.0f };
}

bool FenkPresetMapView::isTopLabelCut() const
{
    // Measures against the same box that paintAxisLabels draws into, so the tooltip and the
    // painted label judge the same width. The test uses the floor height rather than the label's
    // normal 8 px.
    return topLabel.isNotEmpty()
           && ! fenktextfit::fits (fenkUiFontFor (this, fenktextfit::floorHeight), topLabel, topLabelBox().getWidth(), 11.0f, 1);
}

void FenkPresetMapView::paintAxisLabels (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto font = fenkUiFontFor (this, 8.0f);
    g.setFont (font);
    // Brighter than the dim grid, so the 8 px labels read on the black plot.
    const auto colour = fenkScaleByPanelAlpha (this, fenkpalette::dimText.withAlpha ((juce::uint8) 0xD9));
    g.setColour (colour);

    auto backLabel = [&] (juce::Rectangle<float> box) {
        g.setColour (juce::Colour (0xFF000000));
        g.fillRect (box);
        // The text drawn after the box, and later arrows, use the context's current colour, so it
        // has to be restored from black.
        g.setColour (colour);
    };
    // Arrow box, 4 px gap, then the text; or, for the right label, the text
    // first, ending with its arrow at the plot's right edge less 6 px.
    auto leading = [&] (const juce::String& text, float y, ArrowDirection direction) {
        if (text.isEmpty())
            return;
        drawArrow (g, { 20.0f, y, 9.0f, 9.0f }, direction);
        const juce::Rectangle<float> box (33.0f, y - 1.0f, (float) textWidth (font, text) + 2.0f, 11.0f);
        backLabel (box);
        fenkui::drawText (g, text, box, juce::Justification::centredLeft, false);
    };
    if (topLabel.isNotEmpty())
    {
        const auto box = topLabelBox();
        drawArrow (g, { 20.0f, box.getY() + 1.0f, 9.0f, 9.0f }, ArrowDirection::up);
        backLabel (box);
        fenktextfit::draw (g, topLabel, font, box.toNearestInt(), juce::Justification::centredLeft);
        // The labels below draw with whatever font the context holds, so it is set again after the
        // fitted drawing.
        g.setFont (font);
    }
    // The left and right labels share this row, and the bottom label sits 11 px above it, exactly
    // one box height, so the boxes meet without overlapping. In a plot ending at 252 the rows are
    // at 235 and 224.
    const float j = (plotMargin + plot.getHeight()) - 17.0f;
    leading (bottomLabel, j - 11.0f, ArrowDirection::down);
    leading (leftLabel, j, ArrowDirection::left);
    if (rightLabel.isNotEmpty())
    {
        const float end = (plotMargin + plot.getWidth()) - 6.0f;
        const float textW = (float) textWidth (font, rightLabel) + 2.0f;
        // Laid out backwards from the right edge: with an end at 380 the arrow starts at 371, and
        // a 50 px text box runs from 317 to 367, leaving the 4 px gap.
        const float arrowX = end - 9.0f;
        drawArrow (g, { arrowX, j, 9.0f, 9.0f }, ArrowDirection::right);
        const juce::Rectangle<float> box (arrowX - 4.0f - textW, j - 1.0f, textW, 11.0f);
        backLabel (box);
        fenkui::drawText (g, rightLabel, box, juce::Justification::centredLeft, false);
    }
}

void FenkPresetMapView::paintLegend (juce::Graphics& g, bool skinActive)
{
    const int w = getWidth(), h = getHeight();
    const int top = legendTop (w, h);
    const int legendHeight = h - top;
    // Translucent with a skin, so the backdrop shows through, and opaque without one.
    g.setColour (juce::Colour (0xFF000000).withAlpha (skinActive ? (juce::uint8) 0x66 : (juce::uint8) 0xFF));
    g.fillRect (0, top, w, legendHeight);
    g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x4C));
    g.drawLine (0.0f, (float) top, (float) w, (float) top, 1.0f);

    g.setFont (fenkUiFontFor (this, 8.5f));
    const auto textColour = fenkScaleByPanelAlpha (this, fenkpalette::dimText);
    for (const auto& item : legendLayout (w))
    {
        const auto box = item.box.translated (0, top);
        g.setColour (item.colour);
        g.fillEllipse ((float) box.getX(), (float) box.getY() + 3.0f, 7.0f, 7.0f);
        g.setColour (textColour);
        // The 10 px trimmed here for the dot and its gap are the same 10 that legendLayout adds to
        // the measured name, so both must change together.
        fenkui::drawText (g, item.name, box.withTrimmedLeft (10), juce::Justification::centredLeft, false);
    }
}
