// The browser at its smallest sizes, where the layout's boxes were measured
// for a narrower face than ours: the lock row keeps REVERT clear of A, the
// MAP legend keeps every name in its strip, the top axis label shows whole
// under the combos, and the MUTATE panel keeps its controls on screen.
#include "PresetBrowserTestSupport.h"
#include "state/FenkLockSections.h"
#include "support/FenkUiAudit.h"
#include "ui/browser/FenkMutationOverlay.h"
#include "ui/browser/FenkPresetBrowserLayout.h"
#include "ui/browser/FenkPresetMapView.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkTextFit.h"

#include <gtest/gtest.h>

using namespace fenkbrowser;

TEST (PresetBrowserFit, LockTogglesTooWideForTheRowShareItAndRevertEndsBeforeA)
{
    // Toggle widths as the content measures them in our face: the twelve
    // section names at 10 px, + 16.
    FenkLookAndFeel lnf;
    std::vector<int> measured;
    for (int i = 0; i < fenklock::numSections; ++i)
        measured.push_back ((int) FenkLookAndFeel::getBaseFont().getStringWidthFloat (fenklock::sectionName (i)) + 16);
    int total = 0;
    for (int w : measured)
        total += w;
    for (int w : { 810, 850, 900, 1600 })
    {
        SCOPED_TRACE (w);
        const auto row = layoutLockRow (w, 700, measured);
        EXPECT_LE (row.revert.getRight(), row.slotA.getX() - 4);
        EXPECT_EQ (row.revert.getWidth(), 54);
        EXPECT_EQ (row.init.getWidth(), 44);
        int sum = 0;
        for (size_t i = 0; i < row.toggles.size(); ++i)
        {
            sum += row.toggles[i].getWidth();
            if (i > 0)
            {
                EXPECT_GE (row.toggles[i].getX(), row.toggles[i - 1].getRight());
            }
        }
        // Only a row too narrow for them narrows them.
        if (w >= 1600)
        {
            EXPECT_EQ (sum, total);
        }
        else
        {
            EXPECT_LE (sum, total);
        }
    }
}

TEST (PresetBrowserFit, MapLegendKeepsEveryNameInsideItsStrip)
{
    FenkLookAndFeel lnf;   // the embedded face the legend is drawn in
    const auto font = FenkLookAndFeel::getBaseFont().withHeight (8.5f);
    // 274 is the middle column of the narrowest window.
    for (int w : { 200, 274, 400, 682, 1200 })
    {
        SCOPED_TRACE (w);
        const auto items = FenkPresetMapView::legendLayout (w);
        const int strip = FenkPresetMapView::legendHeight (w);
        ASSERT_EQ (items.size(), FenkPresetMeta::builtInTypes.size() + 1);
        EXPECT_EQ (items.back().name, "(NONE)");
        EXPECT_GE (strip, 34);
        for (const auto& item : items)
        {
            EXPECT_LE (item.box.getBottom(), strip) << item.name;
            EXPECT_LE (item.box.getRight(), juce::jmax (w - 4, item.box.getX() + item.box.getWidth())) << item.name;
            EXPECT_LE (font.getStringWidthFloat (item.name), (float) item.box.getWidth() - 10.0f) << item.name;
        }
        // The plot gives the strip what it needs.
        const auto plot = FenkPresetMapView::plotArea (w, 500);
        EXPECT_EQ ((int) plot.getBottom() + 14, FenkPresetMapView::legendTop (w, 500));
    }
    // Wide enough, the legend keeps its two 34 px lines and the widths by name length.
    EXPECT_EQ (FenkPresetMapView::legendHeight (682), 34);
    EXPECT_EQ (FenkPresetMapView::legendLayout (682).front().box.getWidth(), 40);   // "BASS": 6 x 4 + 16
}

TEST (PresetBrowserFit, TopAxisLabelShowsWholeUnderTheCombosOnItsBox)
{
    FenkLookAndFeel lnf;
    FenkPresetMapView map;
    map.setLookAndFeel (&lnf);
    map.points.resize (2);
    map.points[1].pcaX = map.points[1].pcaY = 1.0f;
    // The middle column of the browser at 810 and 900 px; at 200 % the
    // window's zoom scales the same layout.
    for (int width : { 274, 364 })
        for (const char* label : { "WARMER, MORE MOTION, AIRY", "LIGHTER" })
        {
            SCOPED_TRACE (juce::String (width) + " " + label);
            map.setSize (width, 400);
            map.topLabel = label;
            const auto box = map.topLabelBox();
            const auto plot = FenkPresetMapView::plotArea (map.getWidth(), map.getHeight());
            EXPECT_GE (box.getY(), (float) map.fieldCombo.getBottom()) << "the label shares the combos' row";
            EXPECT_TRUE (plot.contains (box)) << box.toString();
            EXPECT_FALSE (map.isTopLabelCut());
            map.updateLabelHelp();
            EXPECT_TRUE (map.getTooltip().isEmpty());

            // Painted whole, on a box of its own, clear of both combos.
            bool painted = false;
            for (const auto& t : fenkuiaudit::paintedTexts (map))
                if (t.text == map.topLabel)
                {
                    painted = true;
                    EXPECT_FALSE (t.box.intersects (map.fieldCombo.getBounds().toFloat()));
                    EXPECT_FALSE (t.box.intersects (map.axisCombo.getBounds().toFloat()));
                    EXPECT_EQ (t.backdrop, juce::Colour (0xFF000000));
                }
            EXPECT_TRUE (painted);
            for (const auto& run : fenkuiaudit::paintedRuns (map))
                EXPECT_FALSE (run.text.contains ("...") || run.text.containsChar (0x2026)) << run.text;
        }

    // Where even the plot's width cannot hold it, the cut label is the hover help.
    map.setSize (120, 400);
    map.topLabel = "WARMER, MORE MOTION, AIRY";
    EXPECT_TRUE (map.isTopLabelCut());
    map.updateLabelHelp();
    EXPECT_EQ (map.getTooltip(), map.topLabel);
    map.setLookAndFeel (nullptr);
}

TEST (PresetBrowserFit, MutatePanelKeepsEveryControlInsideTheSmallestBrowser)
{
    FenkPresetMutateOverlay overlay;
    for (int h : { 506, 519, 520, 700 })
    {
        SCOPED_TRACE (h);
        overlay.setSize (810, h);
        const auto panel = overlay.panel;
        EXPECT_GE (panel.getY(), 0);
        EXPECT_LE (panel.getBottom(), h);
        EXPECT_EQ (panel.getWidth(), 700);
        for (auto* child : overlay.getChildren())
            if (! child->getBounds().isEmpty())
            {
                EXPECT_TRUE (panel.contains (child->getBounds())) << child->getName() << " " << child->getBounds().toString();
            }
    }
    // Tall enough, the panel is the full 700 x 520, centred.
    overlay.setSize (900, 700);
    EXPECT_EQ (overlay.panel, juce::Rectangle<int> (100, 90, 700, 520));
}

TEST (PresetBrowserFit, LoadPutsAwayTheTipOfLoad)
{
    fenkbrowsertest::BrowserFixture f;
    f.show();
    f.content.presetTable.selectRow (0);
    bool loaded = false;
    f.content.onLoadPreset = [&] (const PresetEntry&, bool) { loaded = true; };
    f.content.tooltipWindow.displayTip (f.content.loadButton.getScreenBounds().getCentre(), "Load this preset.");
    ASSERT_TRUE (f.content.tooltipWindow.isVisible());
    f.content.loadButton.onClick();
    EXPECT_TRUE (loaded);
    EXPECT_FALSE (f.content.tooltipWindow.isVisible());
}
