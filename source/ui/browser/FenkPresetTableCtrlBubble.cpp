/*
 * Keeps a table's columns within its width by hiding the less important ones and stretching the
 * rest. fitColumns does the work after a resize, a column change or a restored layout, starting
 * each time from the columns the user wants. hiddenForRoom remembers which of those are hidden
 * only for lack of space, and shownAfterFit is the baseline from which columnsChanged tells a
 * user's choice from the fit's own hiding. Saved layouts record the user's choice, not the
 * momentary fit.
 */
#include "ui/browser/FenkPresetTableCtrlBubble.h"

#include "ui/foundation/FenkSkinPaint.h"

#include <algorithm>

FenkPresetTableCtrlBubble::FenkPresetTableCtrlBubble (const juce::String& name, juce::TableListBoxModel* tableModel)
    : juce::TableListBox (name, tableModel)
{
}

void FenkPresetTableCtrlBubble::setColumnFit (std::vector<FitColumn> columns)
{
    fit = std::move (columns);
    getHeader().setStretchToFitActive (true);
    // The baseline is needed even if the fit below returns early for want of width; without it,
    // columnsChanged would take the visible columns for ones the user had just switched on.
    noteShownColumns();
    fitColumns();
}

// The pointer refers into fit and is valid only until setColumnFit replaces that list.
const FenkPresetTableCtrlBubble::FitColumn* FenkPresetTableCtrlBubble::fitInfo (int id) const
{
    for (const auto& c : fit)
        if (c.id == id)
            return &c;
    return nullptr;
}

int FenkPresetTableCtrlBubble::columnRoom() const
{
    // The scroll bar's thickness is taken off whether or not it shows, so its coming and going
    // does not change the fit.
    return juce::jmax (0, getWidth() - 2 * getOutlineThickness() - getViewport()->getScrollBarThickness());
}

void FenkPresetTableCtrlBubble::fitColumns()
{
    auto& columnHeader = getHeader();
    const int room = columnRoom();
    if (fit.empty() || fitting || room <= 0)
        return;
    // Changing columns below can lead back into this method; the flag turns such a call away and
    // is reset on return.
    const juce::ScopedValueSetter<bool> busy (fitting, true);

    // The columns the user wants: those shown and those hidden for room.
    auto wanted = [&] (int id) {
        return columnHeader.isColumnVisible (id) || std::find (hiddenForRoom.begin(), hiddenForRoom.end(), id) != hiddenForRoom.end();
    };
    // Hidden columns are walked too, since one that gave way earlier still counts towards the
    // wanted total.
    int total = 0;
    for (int i = 0; i < columnHeader.getNumColumns (false); ++i)
    {
        const int id = columnHeader.getColumnIdOfIndex (i, false);
        if (wanted (id))
            if (auto* info = fitInfo (id))
                total += info->minimum;
    }

    std::vector<const FitColumn*> order;
    for (const auto& c : fit)
        if (c.giveWayRank > 0 && wanted (c.id))
            order.push_back (&c);
    // The lowest rank gives way first, equal ranks in the order of fit. With room 300 and minimums
    // 120 (rank 0), 100 (rank 2), 80 (rank 1) and 60 (rank 3), the total of 360 drops to 280 once
    // the 80 is hidden, and the loop stops there. A rank of 0 or less is not hidden, so the total
    // may stay above the room.
    std::stable_sort (order.begin(), order.end(), [] (auto* a, auto* b) { return a->giveWayRank < b->giveWayRank; });
    std::vector<int> giveWay;
    for (auto* c : order)
    {
        if (total <= room)
            break;
        total -= c->minimum;
        giveWay.push_back (c->id);
    }

    // Collected before hiddenForRoom changes, because wanted() reads that list: a column that gave
    // way earlier and fits again would otherwise be forgotten and stay hidden.
    std::vector<int> wantedIds;
    for (const auto& c : fit)
        if (wanted (c.id))
            wantedIds.push_back (c.id);
    hiddenForRoom = giveWay;
    for (int id : wantedIds)
        columnHeader.setColumnVisible (id, std::find (giveWay.begin(), giveWay.end(), id) == giveWay.end());
    columnHeader.resizeAllColumnsToFit (room);
    // If the remaining minimums exceed the room, this lets the table scroll sideways.
    setMinimumContentWidth (columnHeader.getTotalWidth());
    noteShownColumns();
}

void FenkPresetTableCtrlBubble::noteShownColumns()
{
    shownAfterFit.clear();
    for (const auto& c : fit)
        if (getHeader().isColumnVisible (c.id))
            shownAfterFit.push_back (c.id);
}

void FenkPresetTableCtrlBubble::columnsChanged()
{
    if (fit.empty())
        return;
    auto& columnHeader = getHeader();
    // New ranks go above the highest in use: with ranks 1, 2 and 3, a column of rank 1 shown again
    // by the user becomes 4.
    int highest = 0;
    for (const auto& c : fit)
        highest = juce::jmax (highest, c.giveWayRank);
    // A column that shows now and did not after the last fit was asked for
    // by the user (through the header's menu): it gives way last from now on.
    for (auto& c : fit)
    {
        if (! columnHeader.isColumnVisible (c.id)
            || std::find (shownAfterFit.begin(), shownAfterFit.end(), c.id) != shownAfterFit.end())
            continue;
        hiddenForRoom.erase (std::remove (hiddenForRoom.begin(), hiddenForRoom.end(), c.id), hiddenForRoom.end());
        if (c.giveWayRank > 0)
            c.giveWayRank = ++highest;
    }
    fitColumns();
}

juce::String FenkPresetTableCtrlBubble::layoutText() const
{
    const auto text = getHeader().toString();
    if (hiddenForRoom.empty())
        return text;
    auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return text;
    // Columns hidden only for room are stored as visible, so a layout saved in a narrow window
    // does not lose them in a wider one.
    for (auto* column : xml->getChildIterator())
        if (std::find (hiddenForRoom.begin(), hiddenForRoom.end(), column->getIntAttribute ("id")) != hiddenForRoom.end())
            column->setAttribute ("visible", true);
    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void FenkPresetTableCtrlBubble::restoreLayout (const juce::String& text)
{
    auto& columnHeader = getHeader();
    hiddenForRoom.clear();
    // The stored widths become the widths the columns stretch from (the
    // header's own restore sets only their current widths, which the next
    // fit would undo).
    if (auto xml = juce::parseXMLIfTagMatches (text, "TABLELAYOUT"))
    {
        // With stretching on, setting one column's width would resize others, and the stored
        // widths would not survive the loop.
        columnHeader.setStretchToFitActive (false);
        for (auto* column : xml->getChildIterator())
            columnHeader.setColumnWidth (column->getIntAttribute ("id"), column->getIntAttribute ("width"));
        columnHeader.setStretchToFitActive (! fit.empty());
    }
    columnHeader.restoreFromString (text);
    // Restored columns become the baseline, so a later columnsChanged does not raise their ranks
    // as if the user had just shown them.
    noteShownColumns();
    fitColumns();
}

void FenkPresetTableCtrlBubble::resized()
{
    juce::TableListBox::resized();
    // Columns that gave way come back here once the table is wide enough.
    fitColumns();
}

void FenkPresetTableCtrlBubble::paint (juce::Graphics& g)
{
    if (fenkcarapace::paintSkinnedFrame (g, this, getLocalBounds(), 0.0f, juce::Colour (0xFF08090C), true, 1.0f))
        return;
    juce::TableListBox::paint (g);
}

void FenkPresetTableCtrlBubble::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With Ctrl or Alt held, or with no visible bar for the movement, the wheel goes on to the
    // parent component. A diagonal movement can drive both bars.
    if (! e.mods.isCtrlDown() && ! e.mods.isAltDown())
    {
        bool used = false;
        auto& horizontal = getHorizontalScrollBar();
        if (! juce::approximatelyEqual (wheel.deltaX, 0.0f) && horizontal.isVisible())
        {
            horizontal.mouseWheelMove (e, wheel);
            used = true;
        }
        auto& vertical = getVerticalScrollBar();
        if (! juce::approximatelyEqual (wheel.deltaY, 0.0f) && vertical.isVisible())
        {
            vertical.mouseWheelMove (e, wheel);
            used = true;
        }
        if (used)
            return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}
