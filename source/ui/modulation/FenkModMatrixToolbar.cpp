// The MOD MATRIX toolbar flow, zoom field and the window painting around the graph.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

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
} // namespace

int FenkModMatrix::toolbarTextWidth (const juce::String& text, int extra) const
{
    return (int) std::lround (fenkUiFontFor (this, toolbarFontHeight).getStringWidthFloat (text)) + extra;
}

void FenkModMatrix::resized()
{
    // The toolbar's texts at 10 px, or smaller down to 8 px where that keeps
    // the whole toolbar on one row; when not even 8 px does, 10 px over rows.
    const int available = std::max (getWidth() - 2 * margin, 100);
    for (float h = 10.0f;; h -= 0.5f)
    {
        toolbarFontHeight = h;
        if (toolbarOneRowWidth() <= available)
            break;
        if (h <= 8.0f)
        {
            toolbarFontHeight = 10.0f;
            break;
        }
    }
    for (auto* b : toolbarButtons())
        if ((float) (double) b->getProperties().getWithDefault ("fkFontHeight", 0.0) != toolbarFontHeight)
        {
            b->getProperties().set ("fkFontHeight", toolbarFontHeight);
            b->repaint();
        }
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
    int sum = titleWidth, items = 1;
    for (auto& b : sectionFilterButtons)
        sum += toolbarTextWidth (b.getButtonText(), 20), ++items;
    for (auto* b : { &emptySlotsButton, &animateButton, &depthArcsButton, &textOnlyButton, &targetsLayerButton,
                     &controlLayerButton, &settingsLayerButton })
        sum += toolbarTextWidth (b->getButtonText(), 20), ++items;
    if (selection.kind != 0)
        sum += toolbarTextWidth ("CLEAR HIGHLIGHT", 20), ++items;
    sum += toolbarTextWidth ("-", 16) + zoomFieldWidth + toolbarTextWidth ("+", 16) + toolbarTextWidth ("FIT", 20)
           + toolbarTextWidth ("AUTO LAYOUT", 20) + toolbarTextWidth ("CLOSE", 20);
    // The right-hand group shares the row when this is within the available width.
    return gap * (items - 1 + 7) + sum;
}

void FenkModMatrix::layOutToolbar()
{
    const int width = getWidth();
    std::vector<ToolbarItem> left;
    left.push_back ({ nullptr, titleWidth });
    for (auto& b : sectionFilterButtons)
        left.push_back ({ &b, toolbarTextWidth (b.getButtonText(), 20) });
    for (auto* b : { &emptySlotsButton, &animateButton, &depthArcsButton, &textOnlyButton, &targetsLayerButton,
                     &controlLayerButton, &settingsLayerButton })
        left.push_back ({ b, toolbarTextWidth (b->getButtonText(), 20) });
    clearHighlightButton.setVisible (selection.kind != 0);
    if (selection.kind != 0)
        left.push_back ({ &clearHighlightButton, toolbarTextWidth ("CLEAR HIGHLIGHT", 20) });

    const std::vector<ToolbarItem> right { { &zoomOutButton, toolbarTextWidth ("-", 16) },
                                           { nullptr, zoomFieldWidth },
                                           { &zoomInButton, toolbarTextWidth ("+", 16) },
                                           { &fitButton, toolbarTextWidth ("FIT", 20) },
                                           { &autoLayoutButton, toolbarTextWidth ("AUTO LAYOUT", 20) },
                                           { &closeButton, toolbarTextWidth ("CLOSE", 20) } };

    const int available = std::max (width - 2 * margin, 100);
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
                titleArea = juce::Rectangle<int> (x, y, titleWidth, rowHeight).toFloat();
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
    if (viewFitted && ! previousGraph.isEmpty()
        && (previousGraph.getWidth() != graphArea.getWidth() || previousGraph.getHeight() != graphArea.getHeight()))
        fitView();
    zoomField.setBounds (zoomFieldArea.toNearestInt());
    zoomField.setFont (fenkDisplayFontFor (this, 13.0f));
    refreshInspector();
}

//==============================================================================
void FenkModMatrix::refreshZoomField()
{
    if (zoomField.isBeingEdited())
        return;
    zoomField.setText (juce::String ((int) std::lround (zoom * 100.0f)) + "%", juce::dontSendNotification);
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

    g.setFont (fenkUiFontFor (this, 11.0f));
    const auto title = titleArea.toNearestInt();
    g.setColour (fenkpalette::text.withMultipliedAlpha (std::min (1.0f, panelAlpha)));
    g.drawText ("MOD ", title, juce::Justification::centredLeft, true);
    // "MATRIX" follows "MOD " by that text's own width: padding it with
    // blanks would depend on how wide a blank is in the font at hand.
    const int matrixX = juce::roundToInt (g.getCurrentFont().getStringWidthFloat ("MOD "));
    g.setColour (fenkpalette::accentA.withMultipliedAlpha (std::min (1.0f, panelAlpha)));
    g.drawText ("MATRIX", title.withTrimmedLeft (matrixX), juce::Justification::centredLeft, true);

    refreshZoomField();
    paintGraphArea (g);
    if (selection.kind == 0)
        paintMinimap (g);
    else
        paintInspector (g);
    paintArcDragReadout (g);
    paintTooltip (g);

    const int border = processor != nullptr ? getUiBorderColor (*processor) : -1;
    if (border < 0 || border > 5)
    {
        g.setColour (fenkpalette::accentB.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f * panelAlpha)));
        g.drawRect (getLocalBounds(), 1);
    }
}
