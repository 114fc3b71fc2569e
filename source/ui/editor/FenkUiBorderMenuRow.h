#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The BORDER COLOR row of the settings menu: the caption, then seven cells
// (no border, then the six border colours). A click on a cell applies the
// colour through the pick callback and closes the whole menu; a release
// anywhere else leaves the menu open. The row is built with automatic
// triggering off, because JUCE's default row would close the menu on any
// click and report the row's id without a colour. Message thread only; the
// row lives in the menu item that holds it.
class FenkUiBorderMenuRow : public juce::PopupMenu::CustomComponent,
                            public juce::SettableTooltipClient
{
public:
    // selectedIndex -1 (no border) or 0..5; onPick gets the picked index -1..5.
    FenkUiBorderMenuRow (int selectedIndex, std::function<void (int)> onPick);
    ~FenkUiBorderMenuRow() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    // The swatch colours by index 0..5 (ARGB); transparent outside.
    static juce::Colour swatchColour (int index) noexcept;

    // Geometry for a row of width w and height h (integers, as laid out):
    // the label width L (the caption in the menu font, rounded up), where
    // cells start, cell k's hit area and its dot.
    struct Geometry
    {
        int labelWidth = 0;
        int base = 0;
        juce::Rectangle<int> label;
        juce::Rectangle<int> cellHit (int k, int h) const noexcept;
        juce::Rectangle<float> dot (int k, int h, bool hovered) const noexcept;
    };
    Geometry geometry() const;
    // The cell 0..6 under p, -1 for none.
    int cellAt (juce::Point<int> p) const;

    int getSelectedIndex() const noexcept { return selected; }
    int getHoveredCell() const noexcept { return hovered; }

    static constexpr const char* caption = "BORDER COLOR";

private:
    juce::Font labelFont() const;

    int selected = -1;
    int hovered = -1;
    std::function<void (int)> pick;

    JUCE_DECLARE_NON_COPYABLE (FenkUiBorderMenuRow)
};
