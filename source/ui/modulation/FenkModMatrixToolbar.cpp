// The MOD MATRIX toolbar flow, zoom field and the window painting around the graph.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
constexpr int rowHeight = 34, buttonHeight = 28, buttonTop = 3, margin = 8, gap = 4, titleWidth = 132;
constexpr int zoomFieldWidth = 44;

struct ToolbarItem
{
    juce::Component* component = nullptr;   // null: the title or zoom slot
    int width = 0;
};

constexpr int tightestPadding = 6;   // 3 px either side of a button's text
constexpr const char* toolbarHelpProperty = "fkToolbarHelp";

// How the toolbar is fitted into one row, each step taken only where the one
// before it is not enough: the texts at 10 px, or smaller down to 8 px; then
// the buttons' side paddings and the title slot narrowed towards their
// tightest (spacing 0 .. 1). A text is never cut: where even that is not
// enough, the buttons flow over a second row.
struct ToolbarFit
{
    float height = 10.0f;
    float spacing = 0.0f;
};

int textWidth (const FenkModMatrix& m, const ToolbarFit& fit, const juce::String& text)
{
    return (int) std::lround (fenkUiFontFor (&m, fit.height).getStringWidthFloat (text));
}

int itemWidth (const FenkModMatrix& m, const ToolbarFit& fit, const juce::String& text, int padding)
{
    const int w = textWidth (m, fit, text);
    const int narrowed = padding - (int) std::lround (fit.spacing * (float) std::max (0, padding - tightestPadding));
    return w + narrowed;
}

int titleSlotWidth (const FenkModMatrix& m, const ToolbarFit& fit)
{
    // Narrowed no further than the title itself.
    const int tightest = (int) std::ceil (fenkUiFontFor (&m, 11.0f).getStringWidthFloat ("MOD MATRIX")) + 8;
    return titleWidth - (int) std::lround (fit.spacing * (float) std::max (0, titleWidth - tightest));
}

int paddingOf (const FenkModMatrix& m, const juce::TextButton* b)
{
    return b == &m.zoomOutButton || b == &m.zoomInButton ? 16 : 20;
}

// The left items (title slot first, component null) and the right-hand group
// ("-", the zoom field slot, "+", FIT, AUTO LAYOUT, CLOSE), left to right.
void toolbarItems (FenkModMatrix& m, const ToolbarFit& fit, std::vector<ToolbarItem>& left,
                   std::vector<ToolbarItem>& right)
{
    left.push_back ({ nullptr, titleSlotWidth (m, fit) });
    auto add = [&] (std::vector<ToolbarItem>& list, juce::TextButton& b) {
        list.push_back ({ &b, itemWidth (m, fit, b.getButtonText(), paddingOf (m, &b)) });
    };
    for (auto& b : m.sectionFilterButtons)
        add (left, b);
    for (auto* b : { &m.emptySlotsButton, &m.animateButton, &m.depthArcsButton, &m.textOnlyButton,
                     &m.targetsLayerButton, &m.controlLayerButton, &m.settingsLayerButton })
        add (left, *b);
    if (m.selection.kind != 0)
        add (left, m.clearHighlightButton);
    add (right, m.zoomOutButton);
    right.push_back ({ nullptr, zoomFieldWidth });
    for (auto* b : { &m.zoomInButton, &m.fitButton, &m.autoLayoutButton, &m.closeButton })
        add (right, *b);
}

int oneRowWidth (FenkModMatrix& m, const ToolbarFit& fit)
{
    std::vector<ToolbarItem> left, right;
    toolbarItems (m, fit, left, right);
    int sum = 0;
    for (const auto& list : { &left, &right })
        for (const auto& item : *list)
            sum += item.width;
    // The right-hand group shares the row when this is within the available width.
    return gap * ((int) left.size() - 1 + 7) + sum;
}

// The fit that keeps one row in `available` pixels; the toolbar as laid out
// (10 px, over rows) when none does.
ToolbarFit fitToOneRow (FenkModMatrix& m, int available)
{
    ToolbarFit fit;
    for (float h = 10.0f; h >= 8.0f; h -= 0.5f)
    {
        fit.height = h;
        if (oneRowWidth (m, fit) <= available)
            return fit;
    }
    for (int step = 1; step <= 20; ++step)
    {
        fit.spacing = (float) step / 20.0f;
        if (oneRowWidth (m, fit) <= available)
            return fit;
    }
    return {};
}

// Each button's text size, and its hover help the whole text when it is cut.
void applyToButtons (FenkModMatrix& m, const ToolbarFit& fit)
{
    for (auto* b : m.toolbarButtons())
    {
        auto& props = b->getProperties();
        if (! props.contains (toolbarHelpProperty))
            props.set (toolbarHelpProperty, b->getTooltip());
        const bool changed = (float) (double) props.getWithDefault ("fkFontHeight", 0.0) != fit.height;
        props.set ("fkFontHeight", fit.height);
        props.set (fenkFitTextProperty, true);
        // The look-and-feel draws the fitted text a pixel in from either side.
        const auto& text = b->getButtonText();
        const float room = (float) (itemWidth (m, fit, text, paddingOf (m, b)) - 2);
        const bool cut = fenkFitText (text, fenkUiFontFor (&m, fit.height), room).shortened;
        const auto help = props[toolbarHelpProperty].toString();
        b->setTooltip (! cut ? help : help.isEmpty() ? text : text + ": " + help);
        if (changed)
            b->repaint();
    }
}
} // namespace

int FenkModMatrix::toolbarTextWidth (const juce::String& text, int extra) const
{
    return (int) std::lround (fenkUiFontFor (this, toolbarFontHeight).getStringWidthFloat (text)) + extra;
}

void FenkModMatrix::resized()
{
    layOutToolbar();
}

std::vector<juce::TextButton*> FenkModMatrix::toolbarButtons()
{
    std::vector<juce::TextButton*> buttons;
    for (auto& b : sectionFilterButtons)
        buttons.push_back (&b);
    for (auto* b : { &emptySlotsButton, &animateButton, &depthArcsButton, &textOnlyButton, &targetsLayerButton,
                     &controlLayerButton, &settingsLayerButton, &clearHighlightButton, &zoomOutButton, &zoomInButton,
                     &fitButton, &autoLayoutButton, &closeButton })
        buttons.push_back (b);
    return buttons;
}

int FenkModMatrix::toolbarOneRowWidth() const
{
    ToolbarFit fit;
    fit.height = toolbarFontHeight;
    return oneRowWidth (const_cast<FenkModMatrix&> (*this), fit);
}

void FenkModMatrix::layOutToolbar()
{
    const int width = getWidth();
    const int available = std::max (width - 2 * margin, 100);
    const auto fit = fitToOneRow (*this, available);
    toolbarFontHeight = fit.height;
    applyToButtons (*this, fit);
    clearHighlightButton.setVisible (selection.kind != 0);
    std::vector<ToolbarItem> left, right;
    toolbarItems (*this, fit, left, right);

    std::vector<std::vector<ToolbarItem>> rows (1);
    int rowWidth = 0;
    for (const auto& item : left)
    {
        if (! rows.back().empty() && rowWidth + gap + item.width > available)
        {
            rows.emplace_back();
            rowWidth = 0;
        }
        rows.back().push_back (item);
        rowWidth += item.width + (rows.back().size() >= 2 ? gap : 0);
    }
    int rightSum = 0;
    for (const auto& item : right)
        rightSum += item.width;
    int lastSum = 0;
    for (const auto& item : rows.back())
        lastSum += item.width;
    const int n = (int) rows.back().size();
    int rightRow = (int) rows.size() - 1;
    if (gap * (std::max (n - 1, 0) + 7) + rightSum + lastSum > available)
    {
        rows.emplace_back();
        rightRow = (int) rows.size() - 1;
    }
    toolbarRows = (int) rows.size();

    for (int r = 0; r < (int) rows.size(); ++r)
    {
        int x = margin;
        const int y = rowHeight * r;
        for (const auto& item : rows[(size_t) r])
        {
            if (item.component != nullptr)
                item.component->setBounds (x, y + buttonTop, item.width, buttonHeight);
            else
                titleArea = juce::Rectangle<int> (x, y, item.width, rowHeight).toFloat();
            x += item.width + gap;
        }
    }
    int x = width - margin;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
    {
        x -= it->width;
        if (it->component != nullptr)
            it->component->setBounds (x, rowHeight * rightRow + buttonTop, it->width, buttonHeight);
        else
            zoomFieldArea = juce::Rectangle<int> (x, rowHeight * rightRow + buttonTop, zoomFieldWidth, buttonHeight).toFloat();
        x -= gap;
    }

    const int top = rowHeight * toolbarRows;
    const auto previousGraph = graphArea;
    graphArea = juce::Rectangle<int> (0, top, width, std::max (0, getHeight() - top)).toFloat();
    // A view that was fitted stays fitted as the window is resized; one the
    // user zoomed or panned keeps its zoom and pan.
    const bool graphResized = ! previousGraph.isEmpty()
                           && (previousGraph.getWidth() != graphArea.getWidth() || previousGraph.getHeight() != graphArea.getHeight());
    if (viewFitted && graphResized)
        fitView();
    // The inspector stays at the window's right edge: a selected routing's
    // cards may come under it.
    if (graphResized)
        keepSelectedRoutingBesideInspector();
    zoomField.setBounds (zoomFieldArea.toNearestInt());
    zoomField.setFont (fenkDisplayFontFor (this, 13.0f));
    refreshInspector();
}

//==============================================================================
void FenkModMatrix::refreshZoomField()
{
    if (zoomField.isBeingEdited())
        return;
    shownZoomPercent = (int) std::lround (zoom * 100.0f);
    zoomField.setText (juce::String (shownZoomPercent) + "%", juce::dontSendNotification);
}

void FenkModMatrix::applyZoomText (const juce::String& input)
{
    auto text = input.trim();
    bool factor = false;
    if (text.endsWithIgnoreCase ("x"))
    {
        text = text.dropLastCharacters (1);
        factor = true;
    }
    else if (text.endsWithChar ('%'))
    {
        text = text.dropLastCharacters (1);
    }
    const double value = text.trim().getDoubleValue();
    if (std::isfinite (value) && value > 0.0)
    {
        const auto c = graphArea.getCentre();
        zoomAt ((float) (factor ? value : value / 100.0), c.x, c.y);
    }
    refreshZoomField();
}

//==============================================================================
void FenkModMatrix::paint (juce::Graphics& g)
{
    skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    panelAlpha = skinned ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    overlayAlpha = skinned ? fenkcarapace::overlayAlphaFor (this) : 1.0f;

    const auto band = juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), toolbarHeight());
    if (skinned)
    {
        fenkPaintWell (g, band);
    }
    else
    {
        g.fillAll (backgroundColour);
        g.setColour (fenkpalette::deepPanel);
        g.fillRect (band);
        g.setColour (juce::Colour (0xFF262626));
        g.fillRect (0.0f, toolbarHeight(), (float) getWidth(), 1.0f);
    }

    const auto title = titleArea.toNearestInt();
    if (g.clipRegionIntersects (title))
    {
        g.setFont (fenkUiFontFor (this, 11.0f));
        g.setColour (fenkpalette::text.withMultipliedAlpha (std::min (1.0f, panelAlpha)));
        fenkui::drawText (g, "MOD ", title, juce::Justification::centredLeft, true);
        // "MATRIX" follows "MOD " by that text's own width: padding it with
        // blanks would depend on how wide a blank is in the font at hand.
        const int matrixX = juce::roundToInt (g.getCurrentFont().getStringWidthFloat ("MOD "));
        g.setColour (fenkpalette::accentA.withMultipliedAlpha (std::min (1.0f, panelAlpha)));
        fenkui::drawText (g, "MATRIX", title.withTrimmedLeft (matrixX), juce::Justification::centredLeft, true);
    }

    // The field follows the zoom; its text changes otherwise only by an
    // edit, whose end sets it again.
    if ((int) std::lround (zoom * 100.0f) != shownZoomPercent)
        refreshZoomField();
    paintGraphArea (g);
    if (selection.kind == 0)
        paintMinimap (g);
    else
        paintInspector (g);
    paintArcDragReadout (g);
    paintTooltip (g);

    // The frame only where the repainted area reaches an edge: the live
    // frames repaint cards inside, and a frame clipped away costs as much.
    const auto bounds = getLocalBounds(), clip = g.getClipBounds();
    const bool clipReachesEdge = clip.getX() <= bounds.getX() || clip.getY() <= bounds.getY()
                                 || clip.getRight() >= bounds.getRight() || clip.getBottom() >= bounds.getBottom();
    const int border = processor != nullptr && clipReachesEdge ? getUiBorderColor (*processor) : -1;
    if ((border < 0 || border > 5) && clipReachesEdge)
    {
        g.setColour (fenkpalette::accentB.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f * panelAlpha)));
        g.drawRect (bounds, 1);
    }
}
