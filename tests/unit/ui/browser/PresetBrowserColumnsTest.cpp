// The list tables' columns against the table's width: every column shown
// holds its texts whole at every width the browser allows, the least
// important columns give way when the table is too narrow and come back with
// room, the user's own column choices and the header's sorting survive.
#include "PresetBrowserTestSupport.h"
#include "support/FenkUiAudit.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

using namespace fenkbrowsertest;

namespace
{
struct ColumnsFixture : BrowserFixture
{
    ColumnsFixture()
    {
        // The longest built-in type, a date, an author and a rating, so that
        // every text column has something to show.
        FenkPresetMeta meta;
        meta.name = "Anvil";
        meta.author = "Kim";
        meta.type = "Percussive";
        meta.modified = "2026-12-31T10:00:00Z";
        juce::XmlElement xml ("FENK");
        xml.addChildElement (FenkPresetMeta::toXml (meta).release());
        fenktest::writeText (root.getChildFile ("Factory/Anvil.xml"), xml.toString());
        content.setLookAndFeel (&lnf);
        show();
    }
    ~ColumnsFixture() { content.setLookAndFeel (nullptr); }

    FenkPresetTableCtrlBubble& table()
    {
        return content.view == fenkbrowser::sectionsView ? content.sectionTable : content.presetTable;
    }

    std::vector<int> shownColumns()
    {
        std::vector<int> ids;
        auto& header = table().getHeader();
        for (int i = 0; i < header.getNumColumns (true); ++i)
            ids.push_back (header.getColumnIdOfIndex (i, true));
        return ids;
    }

    FenkLookAndFeel lnf;
};

bool contains (const std::vector<int>& ids, int id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

// The widths the browser allows, from its smallest to a wide screen's.
constexpr int widths[] = { FenkPresetBrowser::minimumWidth, 850, 900, 960, 1000, 1100, 1200, 1400, 1800 };
} // namespace

// Every text the table paints, cells and header alike, fits the box it is
// drawn into, and that box lies inside its own column and inside the
// table's visible width (the fixture's texts are the longest type, a date
// and short names, all of which a shown column must hold whole).
TEST (PresetBrowserColumns, EveryShownColumnHoldsItsTextsWholeAtEveryWidth)
{
    ColumnsFixture f;
    for (int view : { fenkbrowser::presetsView, fenkbrowser::sectionsView })
    {
        f.content.setView (view);
        for (int w : widths)
        {
            SCOPED_TRACE (juce::String (view == fenkbrowser::presetsView ? "PRESETS " : "SECTIONS ") + juce::String (w));
            f.content.setSize (w, 600);
            auto& table = f.table();
            auto& header = table.getHeader();
            // Nothing behind a sideways scroll: the columns end inside the
            // table's view.
            EXPECT_LE (header.getTotalWidth(), table.getVisibleContentWidth());
            EXPECT_FALSE (table.getHorizontalScrollBar().isVisible());
            const auto shown = f.shownColumns();
            for (int id : { 1, 3 })
                EXPECT_TRUE (contains (shown, id)) << "column " << id << " always shows";

            const auto tableInContent = f.content.getLocalArea (&table, table.getLocalBounds()).toFloat();
            const float visibleRight = tableInContent.getX() + (float) table.getVisibleContentWidth();
            const auto headerInContent = f.content.getLocalArea (&header, header.getLocalBounds()).toFloat();
            juce::StringArray seen;
            for (const auto& text : fenkuiaudit::paintedTexts (f.content))
            {
                if (text.component != &header && ! table.isParentOf (text.component))
                    continue;
                if (text.text.trim().isEmpty())
                    continue;
                seen.add (text.text.trim());
                // Its text fits the box it was drawn into (so it is drawn
                // whole, with no ellipsis), in the face the table uses.
                auto font = FenkLookAndFeel::getBaseFont().withHeight (text.fontHeight);
                if (text.component == &header)
                    font = font.boldened();
                EXPECT_LE (font.getStringWidthFloat (text.text), text.box.getWidth() + 0.5f)
                    << "'" << text.text << "' is cut to " << text.box.getWidth() << " px";
                EXPECT_LE (text.box.getRight(), visibleRight + 0.5f) << "'" << text.text << "' runs out of the table";
                // The box lies in one column: the one under its left edge.
                const float x = text.box.getX() - headerInContent.getX();
                const int index = header.getIndexOfColumnId (header.getColumnIdAtX ((int) x), true);
                ASSERT_GE (index, 0) << text.text;
                const auto column = header.getColumnPosition (index);
                EXPECT_LE (text.box.getRight() - headerInContent.getX(), (float) column.getRight() + 0.5f)
                    << "'" << text.text << "' leaves its column "
                    << header.getColumnName (header.getColumnIdOfIndex (index, true));
            }
            // The texts of the columns shown are painted, whole.
            if (view == fenkbrowser::presetsView)
            {
                if (contains (shown, 5))
                {
                    EXPECT_TRUE (seen.contains ("PERCUSSIVE"));
                }
                if (contains (shown, 7))
                {
                    EXPECT_TRUE (seen.contains ("2026-12-31"));
                }
                if (contains (shown, 4))
                {
                    EXPECT_TRUE (seen.contains ("PACK"));
                }
            }
        }
    }
}

// The dates give way first, then the ratings, the authors, the packs and the
// types; at the smallest width NAME, PACK and TYPE still show, and with room
// every column comes back. The stored layout keeps the columns that gave
// way as shown.
TEST (PresetBrowserColumns, TheLeastImportantColumnsGiveWayAndComeBack)
{
    ColumnsFixture f;
    const std::vector<int> giveWayOrder { 7, 8, 6, 4, 5 };
    for (int w : widths)
    {
        SCOPED_TRACE (w);
        f.content.setSize (w, 600);
        const auto shown = f.shownColumns();
        // The hidden columns are the first ones of the order.
        size_t hidden = 0;
        while (hidden < giveWayOrder.size() && ! contains (shown, giveWayOrder[hidden]))
            ++hidden;
        for (size_t i = hidden; i < giveWayOrder.size(); ++i)
            EXPECT_TRUE (contains (shown, giveWayOrder[i])) << "column " << giveWayOrder[i];
        EXPECT_EQ (f.content.presetTable.givenWay(),
                   std::vector<int> (giveWayOrder.begin(), giveWayOrder.begin() + (long) hidden));
        if (w == FenkPresetBrowser::minimumWidth)
        {
            for (int id : { 3, 4, 5 })
                EXPECT_TRUE (contains (shown, id)) << "column " << id;
        }
    }
    EXPECT_EQ (f.shownColumns().size(), 8u);

    f.content.setSize (FenkPresetBrowser::minimumWidth, 600);
    fenkuitest::pumpFor (30);   // the header reports its changes later
    const auto stored = juce::parseXML (f.settings().getString ("presetBrowserColumns"));
    ASSERT_NE (stored, nullptr);
    for (auto* column : stored->getChildIterator())
        EXPECT_TRUE (column->getBoolAttribute ("visible")) << column->getIntAttribute ("id");

    // A browser opened on that stored layout at full width shows every column.
    ColumnsFixture again;
    again.settings().setValue ("presetBrowserColumns", f.settings().getString ("presetBrowserColumns"));
    again.show();
    again.content.setSize (1800, 600);
    EXPECT_EQ (again.shownColumns().size(), 8u);
}

// A column the user hides stays hidden through a narrow spell; a column the
// user shows while it has given way stays, and the next one gives way.
TEST (PresetBrowserColumns, TheUsersOwnColumnChoicesStand)
{
    ColumnsFixture f;
    f.content.setSize (1800, 600);
    auto& header = f.content.presetTable.getHeader();
    header.setColumnVisible (6, false);   // as the header's menu does
    fenkuitest::pumpFor (30);
    f.content.setSize (FenkPresetBrowser::minimumWidth, 600);
    fenkuitest::pumpFor (30);
    f.content.setSize (1800, 600);
    fenkuitest::pumpFor (30);
    EXPECT_FALSE (header.isColumnVisible (6));
    EXPECT_TRUE (header.isColumnVisible (7));
    EXPECT_FALSE (juce::parseXML (f.settings().getString ("presetBrowserColumns"))
                      ->getChildByAttribute ("id", "6")
                      ->getBoolAttribute ("visible"));

    header.setColumnVisible (6, true);
    fenkuitest::pumpFor (30);
    f.content.setSize (900, 600);
    fenkuitest::pumpFor (30);
    ASSERT_FALSE (header.isColumnVisible (7));   // the dates gave way
    header.setColumnVisible (7, true);
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (header.isColumnVisible (7));
    EXPECT_LE (header.getTotalWidth(), f.content.presetTable.getVisibleContentWidth());
    EXPECT_FALSE (f.content.presetTable.givenWay().empty());
    EXPECT_FALSE (contains (f.content.presetTable.givenWay(), 7));
}

// A click on a header still sorts after the columns were fitted, and a long
// name shows whole in its hover help.
TEST (PresetBrowserColumns, HeaderClicksSortAndCutNamesShowInTheirHoverHelp)
{
    ColumnsFixture f;
    f.content.setSize (FenkPresetBrowser::minimumWidth, 600);
    auto& header = f.content.presetTable.getHeader();
    ASSERT_TRUE (header.isColumnVisible (5));
    header.columnClicked (5, {});
    fenkuitest::pumpFor (30);
    EXPECT_EQ (f.content.sort.key, fenkbrowser::sortType);
    ASSERT_FALSE (f.content.presetRows.empty());
    // Untyped presets first, then Bass, Pad, Percussive.
    EXPECT_EQ (f.content.presetRows.back().meta.type, "Percussive");

    const int anvil = (int) f.content.presetRows.size() - 1;
    EXPECT_TRUE (f.content.getCellTooltip (anvil, 5).isEmpty());   // fits
    f.content.presetRows[(size_t) anvil].meta.name = "A name far longer than the column that shows it";
    EXPECT_EQ (f.content.getCellTooltip (anvil, 3), "A name far longer than the column that shows it");
}
