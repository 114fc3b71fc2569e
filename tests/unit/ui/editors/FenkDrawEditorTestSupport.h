#pragma once

#include "ui/editors/FenkDrawEditor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Shared pieces of the draw editor tests: mouse events sent straight to the
// editor, and a menu read back as (id, text) rows.
namespace fenkdrawtest
{
inline juce::MouseEvent mouseAt (FenkDrawEditor& c, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    static juce::int64 millis = 9000;
    millis += 11;
    const juce::Time when (millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, when, at, when, clicks, false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);

// Every item of a menu in order: id 0 with "---" for a separator and
// "#" + text for a section header; a ticked item's text ends in " *".
inline std::vector<std::pair<int, juce::String>> menuRows (juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            rows.emplace_back (0, "---");
        else if (item.isSectionHeader)
            rows.emplace_back (0, "#" + item.text);
        else
            rows.emplace_back (item.itemID, item.text + (item.isTicked ? " *" : ""));
    }
    return rows;
}

inline FenkMsegModel makeCurve (std::vector<FenkMsegPoint> points, std::vector<float> curvatures, std::vector<int> types)
{
    FenkMsegModel m;
    m.points = std::move (points);
    m.curvatures = std::move (curvatures);
    m.types = std::move (types);
    return m;
}

inline void press (FenkDrawEditor& ed, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    ed.mouseDown (mouseAt (ed, p, mods));
}
inline void dragTo (FenkDrawEditor& ed, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    ed.mouseDrag (mouseAt (ed, p, mods));
}
inline void release (FenkDrawEditor& ed, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    ed.mouseUp (mouseAt (ed, p, mods));
}
} // namespace fenkdrawtest
