#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Reads built popup menus back as a flat list, so tests check what a menu
// offers without showing it (a real popup needs a window manager).
namespace fenkmenutest
{
struct Entry
{
    juce::String path;    // sub-menu titles joined with " > ", then the item text
    juce::String text;
    int id = 0;
    bool enabled = false;
    bool ticked = false;
    bool isSubMenu = false;
    bool isHeader = false;
    bool isSeparator = false;
    int depth = 0;
    juce::Colour colour;
};

inline void flatten (const juce::PopupMenu& menu, std::vector<Entry>& out, const juce::String& prefix = {},
                     int depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        Entry e;
        e.text = item.text;
        e.path = prefix.isEmpty() ? item.text : prefix + " > " + item.text;
        e.id = item.itemID;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        e.isSubMenu = item.subMenu != nullptr;
        e.isHeader = item.isSectionHeader;
        e.isSeparator = item.isSeparator;
        e.depth = depth;
        e.colour = item.colour;
        out.push_back (e);
        if (item.subMenu != nullptr)
            flatten (*item.subMenu, out, e.path, depth + 1);
    }
}

inline std::vector<Entry> entries (const juce::PopupMenu& menu)
{
    std::vector<Entry> out;
    flatten (menu, out);
    return out;
}

// The leaf items (id > 0) in menu order.
inline std::vector<Entry> leaves (const juce::PopupMenu& menu)
{
    std::vector<Entry> out;
    for (auto& e : entries (menu))
        if (e.id > 0 && ! e.isSubMenu)
            out.push_back (e);
    return out;
}

// The titles of the direct children of the menu (items and sub-menus; no
// separators or headers).
inline juce::StringArray topLevel (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (auto& e : entries (menu))
        if (e.depth == 0 && ! e.isSeparator && ! e.isHeader)
            out.add (e.text);
    return out;
}

inline const Entry* find (const std::vector<Entry>& list, const juce::String& path)
{
    for (auto& e : list)
        if (e.path == path)
            return &e;
    return nullptr;
}

inline const Entry* findId (const std::vector<Entry>& list, int id)
{
    for (auto& e : list)
        if (e.id == id && ! e.isSubMenu)
            return &e;
    return nullptr;
}
} // namespace fenkmenutest
