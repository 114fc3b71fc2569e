/*
 * Builds a small preset library on disk and a browser content attached to a real processor, and
 * gives tests short ways to search it and read its rows. The writers store a FENK root element
 * that holds metadata and no sound state. BrowserFixture writes the files and attaches the content
 * in its constructor, but the content first gets the library root when a test calls show(), so
 * extra files should be written before that. Its destructor removes browser settings while the
 * processor still exists.
 */
#pragma once

// A real processor, a private settings home and a small library on disk for
// the preset browser's tests.
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowserContent.h"
#include "unit/library/LibraryTestUtils.h"

#include <gtest/gtest.h>

namespace fenkbrowsertest
{
struct PresetFile
{
    const char* path;   // below the presets root
    const char* name;
    const char* author = "";
    const char* tags = "";
    const char* type = "";
};

// The path decides the bank, as in "User/Alpha.xml" or "Factory/Delta.xml"; the metadata itself
// holds no bank.
inline void writePreset (const juce::File& root, const PresetFile& p)
{
    FenkPresetMeta meta;
    meta.name = p.name;
    meta.author = p.author;
    meta.type = p.type;
    // "warm,analog" becomes two tags. Spaces are not trimmed, so write the list without them.
    meta.tags = FenkPresetMeta::toStringVector (juce::StringArray::fromTokens (p.tags, ",", ""));
    juce::XmlElement rootXml ("FENK");
    // addChildElement takes ownership of the raw pointer, hence the release().
    rootXml.addChildElement (FenkPresetMeta::toXml (meta).release());
    fenktest::writeText (root.getChildFile (p.path), rootXml.toString());
}

// The name serves as both metadata name and file name, so it must be valid in a path.
inline void writeSection (const juce::File& root, const char* folder, const char* name)
{
    juce::XmlElement rootXml ("FENK");
    FenkPresetMeta meta;
    meta.name = name;
    rootXml.addChildElement (FenkPresetMeta::toXml (meta).release());
    fenktest::writeText (root.getChildFile (juce::String ("Sections/") + folder + "/" + name + ".xml"),
                         rootXml.toString());
}

// The text editor reports a change through the message loop.
inline void typeSearch (FenkPresetBrowserContent& content, const juce::String& text)
{
    content.searchBox.setText (text, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

inline juce::StringArray rowNames (const std::vector<PresetEntry>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.meta.name);
    return names;
}

inline juce::StringArray rowNames (const std::vector<fenksections::SectionPresetEntry>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.meta.name);
    return names;
}

struct BrowserFixture
{
    BrowserFixture()
    {
        root = folders.temp.folder.getChildFile ("Presets");
        // Kim wrote two of the four, and Beta has no type, so filters and sorting meet shared and
        // missing values.
        for (const auto& p : { PresetFile { "User/Alpha.xml", "Alpha", "Kim", "warm,analog", "Pad" },
                               PresetFile { "User/Beta.xml", "Beta", "Lee", "dark" },
                               PresetFile { "User/Gamma.xml", "Gamma", "Kim", "", "Bass" },
                               PresetFile { "Factory/Delta.xml", "Delta", "Ann", "bright" } })
            writePreset (root, p);
        writeSection (root, "Post", "Shine");
        writeSection (root, "Engines", "Saw Stack");
        writeSection (root, "Engines", "Organ");
        content.attach (processor.get());
        content.setSize (1400, 800);
    }

    ~BrowserFixture()
    {
        for (const char* key : { "presetBrowserView", "presetBrowserSort", "presetBrowserSortFwd", "sectionBrowserSort",
                                 "sectionBrowserSortFwd", "presetMapField", "presetMapAxes", "presetBrowserColumns",
                                 "sectionBrowserColumns", "presetAutoPreview", "presetLoopPreview" })
            settings().removeValue (key);
    }

    FenkUserSettings& settings() { return processor->userSettings; }
    juce::String pathOf (const char* relative) const { return root.getChildFile (relative).getFullPathName(); }
    void show (const juce::String& current = {}) { content.showLibrary (root, current); }

    // Declared before the processor so that the folders are set up first and destroyed last.
    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor = std::make_unique<FenkAudioProcessor>();
    // Destroyed before the processor it is attached to, because members go in reverse order.
    FenkPresetBrowserContent content;
    juce::File root;
};
} // namespace fenkbrowsertest
