/*
 * Writes small preset files into a temporary library, shows a browser over them and reads back
 * what the facet rail, the alerts and the menus hold. A short record becomes metadata, then XML
 * below the root, and only then is that root shown. Lookups report a missing row as nullptr, -1 or
 * an empty array. Clicks and alert answers run the message loop before they return, so a test can
 * check their effects at once.
 */
#pragma once

// Presets with genres and characters, and the rail's rows and toggles as the
// facet tests read and click them.
#include "unit/ui/browser/PresetBrowserTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "ui/dialogs/FenkDialogs.h"

namespace fenkbrowsertest
{
struct MetaPreset
{
    const char* path;
    const char* name;
    const char* type = "";
    const char* genres = "";
    const char* character = "";
    const char* author = "";
    const char* tags = "";
};

inline FenkPresetMeta metaOf (const MetaPreset& p)
{
    // Splits at commas only and trims nothing: "A,B" gives two tokens, but in "A, B" the second
    // starts with a space. Empty text gives none.
    auto list = [] (const char* text)
    { return FenkPresetMeta::toStringVector (juce::StringArray::fromTokens (text, ",", "")); };
    FenkPresetMeta meta;
    meta.name = p.name;
    meta.type = p.type;
    meta.author = p.author;
    meta.genres = list (p.genres);
    meta.character = list (p.character);
    meta.tags = list (p.tags);
    return meta;
}

inline void writeMetaPreset (const juce::File& root, const FenkPresetMeta& meta, const juce::String& path)
{
    juce::XmlElement rootXml ("FENK");
    // addChildElement takes ownership of the raw pointer, so the child is released here and
    // deleted with rootXml.
    rootXml.addChildElement (FenkPresetMeta::toXml (meta).release());
    fenktest::writeText (root.getChildFile (path), rootXml.toString());
}

inline void writeMetaPreset (const juce::File& root, const MetaPreset& p)
{
    writeMetaPreset (root, metaOf (p), p.path);
}

// A browser over a library of its own (no fixture presets), shown.
struct FacetFixture
{
    explicit FacetFixture (std::initializer_list<MetaPreset> presets)
    {
        root = folders.temp.folder.getChildFile ("Presets");
        for (const auto& p : presets)
            writeMetaPreset (root, p);
        content.attach (processor.get());
        content.setSize (1400, 800);
        // Has to come before showLibrary, or a stored view, sort or facet choice could shape the
        // first rows.
        clearSettings();
        content.showLibrary (root, {});
        // The headers' sort notices arrive through the message loop (and re-sort).
        fenkuitest::pumpFor (20);
    }
    ~FacetFixture()
    {
        // Loops over a copy of the list, because an alert that closes may leave the shared one
        // during the iteration.
        for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
            a->exitModalState (0);
        // Lets the closing alerts finish while content and processor still exist; the members go
        // only after this body.
        fenkuitest::pumpFor (30);
        clearSettings();
    }
    void clearSettings()
    {
        for (const char* key : { "presetBrowserView", "presetBrowserFacets", "sectionBrowserFacets", "presetFavorites",
                                 "presetRatings", "presetRecent", "presetAuthor", "presetBrowserSort" })
            settings().removeValue (key);
        for (const auto facet : { FenkPresetFacets::genre, FenkPresetFacets::character })
            FenkPresetFacets::save (settings(), facet, {});
    }

    FenkUserSettings& settings() { return processor->userSettings; }

    // The result points into content.facetGroups, so fetch it again after anything that rebuilds
    // the rail.
    const FenkPresetBrowserContent::FacetGroup* group (const juce::String& key) const
    {
        for (const auto& g : content.facetGroups)
            if (g.key == key)
                return &g;
        return nullptr;
    }
    juce::StringArray groupKeys() const
    {
        juce::StringArray keys;
        for (const auto& g : content.facetGroups)
            keys.add (g.key);
        return keys;
    }
    juce::StringArray values (const juce::String& key) const
    {
        juce::StringArray out;
        if (const auto* g = group (key))
            for (const auto& r : g->rows)
                out.add (r.value);
        return out;
    }
    // -1 means there is no such row, which keeps it apart from a row that shows a count of 0.
    int count (const juce::String& key, const juce::String& value) const
    {
        if (const auto* g = group (key))
            for (const auto& r : g->rows)
                if (r.value == value)
                    return r.count;
        return -1;
    }
    FenkFacetToggle* toggle (const juce::String& key, const juce::String& value) const
    {
        if (const auto* g = group (key))
            for (const auto& r : g->rows)
                if (r.value == value)
                    return r.toggle.get();
        return nullptr;
    }

    // A click on the row as the button sees it, with these modifier keys held.
    void click (const juce::String& key, const juce::String& value, juce::ModifierKeys mods = {})
    {
        auto* t = toggle (key, value);
        // A failed ASSERT leaves only this function; the calling test runs on.
        ASSERT_NE (t, nullptr) << key << " " << value;
        // triggerClick takes no modifiers and delivers its click through the message loop. The
        // global state therefore has to hold until the pump is over, and is reset afterwards so
        // that later clicks are plain.
        juce::ModifierKeys::currentModifiers = mods;
        t->triggerClick();
        fenkuitest::pumpFor (40);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::StringArray selected (const juce::String& key) const
    {
        const auto it = content.facetSelection.find (key);
        return it != content.facetSelection.end() ? it->second : juce::StringArray();
    }

    // Declaration order matters: the folders exist before the processor is made, and content is
    // destroyed before the processor it is attached to.
    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor = std::make_unique<FenkAudioProcessor>();
    FenkPresetBrowserContent content;
    juce::File root;
};

inline FenkDialogs::Alert* newestAlert()
{
    auto& alerts = FenkDialogs::openAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

inline juce::StringArray buttonTexts (juce::AlertWindow& alert)
{
    // The alert's buttons are its TextButton children, in the order they were added.
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            texts.add (b->getButtonText());
    return texts;
}

// Answers the newest alert and lets its reply run.
inline void answer (int result)
{
    if (auto* a = newestAlert())
        a->exitModalState (result);
    fenkuitest::pumpFor (40);
}

// The items of a menu (sub-menus flattened): id -> text and enabled flag.
struct MenuItemInfo
{
    int id;
    juce::String text;
    bool enabled;
    bool hasSubMenu;
};

// Depth first, with a parent ahead of its children: A, Sub {B, C}, D comes out as A, Sub, B, C, D.
inline void collectItems (const juce::PopupMenu& menu, std::vector<MenuItemInfo>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        out.push_back ({ item.itemID, item.text, item.isEnabled, item.subMenu != nullptr });
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, out);
    }
}

inline std::vector<MenuItemInfo> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemInfo> out;
    collectItems (menu, out);
    return out;
}

// Gives the first match in flattened order. The pointer refers into items, so keep the vector in a
// variable; one from a temporary dangles after the statement.
inline const MenuItemInfo* findItem (const std::vector<MenuItemInfo>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}
} // namespace fenkbrowsertest
