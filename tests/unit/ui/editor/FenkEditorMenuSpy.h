#pragma once

// Real popup menus in editor tests: a look-and-feel that records the rows a
// menu window paints, and choosing a row with the keyboard as a user can.
// The test session runs a window manager (scripts/test.sh).
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkUiRegistries.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <vector>

namespace fenkeditortest
{
struct MenuRow
{
    juce::String text;
    bool ticked = false;
    bool highlighted = false;
    bool active = true;
};

// Installed as the newest look-and-feel (after the editor, which registers
// its own), so every menu paints through it.
struct MenuSpy : FenkLookAndFeel
{
    void install() { fenkRegisterLookAndFeel (this); }
    ~MenuSpy() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        fenkuitest::pumpFor (30);
        fenkUnregisterLookAndFeel (this);
    }

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override
    {
        if (! isSeparator)
            rows.push_back ({ text, isTicked, isHighlighted, isActive });
        FenkLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                            shortcutKeyText, icon, textColour);
    }

    // The menu window that opened (within 3 s), or null.
    static juce::Component* waitForMenu()
    {
        juce::Component* menu = nullptr;
        fenkuitest::pumpUntil ([&] { return (menu = fenkuitest::openMenuWindow()) != nullptr; }, 10000);
        return menu;
    }

    std::vector<MenuRow> rowsOf (juce::Component& menu)
    {
        rows.clear();
        (void) menu.createComponentSnapshot (menu.getLocalBounds());
        return rows;
    }

    const MenuRow* find (juce::Component& menu, const juce::String& text)
    {
        last = rowsOf (menu);
        for (auto& r : last)
            if (r.text == text)
                return &r;
        return nullptr;
    }

    // Down-arrow to the row, Return; true once the menu has closed.
    bool choose (juce::Component& menu, const juce::String& text)
    {
        for (int i = 0; i < 16; ++i)
        {
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            for (auto& r : rowsOf (menu))
                if (r.highlighted && r.text == text)
                {
                    menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                    return fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }, 10000);
                }
        }
        return false;
    }

    std::vector<MenuRow> rows, last;
};
} // namespace fenkeditortest
