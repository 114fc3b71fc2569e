#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <memory>
#include <vector>

// The processor's store of per-user settings: one juce::PropertiesFile in XML
// ("Fenk.settings" in the maker folder, <app-data>/TALVEN, one level above the
// data root), shared by every instance of both deliverables, plus the list of
// UI keys whose saved values are copied into a new processor's state tree.
//
// Each object reads the file once, when it is created, and writes its whole
// set of values 1000 ms after a change (on the message thread's timer) and at
// the latest when it is destroyed. There is no lock between processes.
//
// The properties object may be absent (an object built on an empty path):
// then every read gives its default and nothing is written.
class FenkUserSettings
{
public:
    struct PersistedKey
    {
        juce::String name;
        bool isInt = true;   // false: a floating-point number
    };

    // Opens <app-data>/TALVEN/<applicationName>.settings.
    FenkUserSettings (const juce::String& applicationName, std::vector<PersistedKey> keys);

    // Opens the given file with the same options; an empty juce::File gives a
    // settings object without a properties file.
    FenkUserSettings (const juce::File& settingsFile, std::vector<PersistedKey> keys);

    ~FenkUserSettings();

    // The options the file is opened with (XML, saved 1000 ms after a change).
    static juce::PropertiesFile::Options makeOptions (const juce::String& applicationName);

    // Where the settings file of an application lives: the maker folder
    // "TALVEN" of the user's application-data folder. JUCE's own default on
    // Linux would be ~/TALVEN, so the path is always given explicitly.
    static juce::File defaultSettingsFile (const juce::String& applicationName);

    // Copies every persisted key that the file holds into the tree (no undo),
    // as an int or a double by the key's type. Integers saturate instead of
    // wrapping; a stored value that is not finite counts as missing.
    void applyToState (juce::ValueTree& state) const;

    // Typed reads with a default for a missing key or a missing file.
    // getDouble also gives the default for a value that is not finite.
    int getInt (const juce::String& key, int defaultValue) const;
    double getDouble (const juce::String& key, double defaultValue) const;
    bool getBool (const juce::String& key, bool defaultValue) const;
    juce::String getString (const juce::String& key, const juce::String& defaultValue = {}) const;

    // Writes (nothing without a file). The file is saved 1000 ms later.
    void setValue (const juce::String& key, const juce::var& value);
    void removeValue (const juce::String& key);
    bool containsKey (const juce::String& key) const;

    // The settings file's path, or an empty file without a properties object.
    juce::File getFile() const;

    // The properties file itself, for callers that read and write it directly;
    // null when the object has none.
    juce::PropertiesFile* getProperties() const noexcept { return properties.get(); }

    const std::vector<PersistedKey>& getKeys() const noexcept { return keys; }

    // True when a settings file existed but could not be read; its content
    // was copied to "<name>.settings.unreadable" before anything overwrites it.
    bool hadUnreadableFile() const noexcept { return unreadableFileFound; }

private:
    void open (const juce::File& file, const juce::String& applicationName);

    std::vector<PersistedKey> keys;
    std::unique_ptr<juce::PropertiesFile> properties;
    bool unreadableFileFound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkUserSettings)
};

// The keys the processor hands to its settings object, in order: "uiScale"
// (floating-point), then nine integer keys.
std::vector<FenkUserSettings::PersistedKey> makePersistedUiKeys();

// The 19 state-tree keys that describe the editor's look rather than the
// sound (matched exactly, case-sensitive). They never travel with presets and
// never mark a preset as changed.
inline constexpr std::array<const char*, 19> uiStateKeys {
    "uiScale", "uiWinWidth", "lfoCollapsed", "filterCollapsed", "ampCollapsed",
    "displayCollapsed", "ctrlCollapsed", "enginesCollapsed", "fxCollapsed",
    "postCollapsed", "playCollapsed", "fmCollapsed", "showBodyAlways",
    "postEqGridOctave", "displayRenderScale", "fxRezPage", "uiBorderColor",
    "presetLockMask", "tuningIgnoreMts"
};
