#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The preset browser's list table (PRESETS and SECTIONS alike). Under an
// active skin the skin paints the table's frame and the rows stay
// transparent; otherwise the plain list painting. Plain wheel movement
// scrolls the table; Ctrl or Alt with the wheel is passed on to the parent,
// so it reaches the window's zoom. Message thread.
//
// Its columns always fit its width, so no column is cut by the table's edge
// or hidden behind a sideways scroll: they stretch and shrink with the table
// (never below the minimum their texts need), and when even the minimums do
// not fit, the least important columns give way, to come back as soon as
// there is room. A column hidden that way still counts as shown in the
// layout the user keeps (layoutText); one the user hides or shows through
// the header's menu is the user's choice, and a column the user shows gives
// way last.
class FenkPresetTableCtrlBubble : public juce::TableListBox
{
public:
    FenkPresetTableCtrlBubble (const juce::String& name, juce::TableListBoxModel* tableModel);

    // A column as the fit sees it: its ID, its minimum width (the header's
    // own minimum, which the fit must know), and when it gives way: 0 never,
    // otherwise columns with a lower rank are hidden first.
    struct FitColumn
    {
        int id;
        int minimum;
        int giveWayRank;
    };
    // Turns the fit on (the header stretches to fit from now on).
    void setColumnFit (std::vector<FitColumn> columns);

    // Shows and sizes the columns for the table's current width.
    void fitColumns();
    // The header's columns changed (its change callback): a column shown or
    // hidden other than by the fit is the user's choice; then fits again.
    void columnsChanged();
    // The header's layout (juce::TableHeaderComponent::toString) with the
    // columns hidden for want of room shown, and the restore of one.
    juce::String layoutText() const;
    void restoreLayout (const juce::String& text);

    // The columns hidden for want of room, in the order they gave way.
    const std::vector<int>& givenWay() const noexcept { return hiddenForRoom; }
    // The width the columns share: the table's inside less a vertical scroll
    // bar, whether it shows or not, so that rows added later never push the
    // last column out of sight.
    int columnRoom() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    const FitColumn* fitInfo (int id) const;
    void noteShownColumns();

    std::vector<FitColumn> fit;        // in give-way order once sorted
    std::vector<int> hiddenForRoom;
    std::vector<int> shownAfterFit;   // to tell the user's own choices from the fit's
    bool fitting = false;
};
