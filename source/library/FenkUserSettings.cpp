/*
 * Keeps per-user settings in one properties file and reads them back with defaults. Both
 * constructors end in open, which loads the file and sets a copy aside if it cannot be parsed; an
 * empty path skips open and leaves the properties pointer null, which each accessor checks first.
 * applyToState then copies the stored values of the listed keys into a state tree.
 */
#include "library/FenkUserSettings.h"

#include "library/FenkUserData.h"
#include "modulation/FenkTextNumbers.h"

#include <cmath>

// The file is always passed to PropertiesFile explicitly, so the suffix and folder names here do
// not decide where it lives; the storage format, the save delay and the key matching do take
// effect.
juce::PropertiesFile::Options FenkUserSettings::makeOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options o;
    o.applicationName = applicationName;
    o.filenameSuffix = "settings";
    o.folderName = "TALVEN";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    // Key names are case-sensitive: "uiscale" would not find "uiScale".
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 1000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // Without a process lock, two processes that save the same file overwrite each other's values;
    // the last save wins.
    o.processLock = nullptr;
    return o;
}

juce::File FenkUserSettings::defaultSettingsFile (const juce::String& applicationName)
{
    // Starts from applicationDataFolder for its fallbacks, so the path has a base even when the
    // system names no data folder.
    return FenkUserData::applicationDataFolder()
        .getChildFile ("TALVEN")
        .getChildFile (applicationName + ".settings");
}

FenkUserSettings::FenkUserSettings (const juce::String& applicationName, std::vector<PersistedKey> k)
    : keys (std::move (k))
{
    open (defaultSettingsFile (applicationName), applicationName);
}

FenkUserSettings::FenkUserSettings (const juce::File& settingsFile, std::vector<PersistedKey> k)
    : keys (std::move (k))
{
    // An empty file leaves properties null; the object then answers with defaults and ignores
    // writes.
    if (settingsFile != juce::File())
        open (settingsFile, settingsFile.getFileNameWithoutExtension());
}

FenkUserSettings::~FenkUserSettings()
{
    // The properties file's destructor writes pending changes.
    properties.reset();
}

void FenkUserSettings::open (const juce::File& file, const juce::String& applicationName)
{
    properties = std::make_unique<juce::PropertiesFile> (file, makeOptions (applicationName));

    // A file that exists but does not load leaves an empty set, and the next
    // save would replace the user's file with it: keep a copy of it first.
    if (file.existsAsFile() && ! properties->isValidFile())
    {
        unreadableFileFound = true;
        // "Fenk.settings" is copied to "Fenk.settings.unreadable", replacing a copy left there
        // earlier. This has to happen before the first change, since a save rewrites the whole
        // file.
        file.copyFileTo (file.withFileExtension ("settings.unreadable"));
    }
}

void FenkUserSettings::applyToState (juce::ValueTree& state) const
{
    if (properties == nullptr)
        return;

    for (const auto& key : keys)
    {
        // A key the file lacks is skipped, so the tree keeps the value it already has.
        if (! properties->containsKey (key.name))
            continue;

        const auto text = properties->getValue (key.name);
        const juce::Identifier id (key.name);
        if (key.isInt)
        {
            state.setProperty (id, fenktext::readLeadingInt (text), nullptr);
        }
        else
        {
            const double value = text.getDoubleValue();
            // Text such as "inf" or "nan" can parse to a non-finite number, which must not reach
            // the state tree.
            if (std::isfinite (value))
                state.setProperty (id, value, nullptr);
        }
    }
}

int FenkUserSettings::getInt (const juce::String& key, int defaultValue) const
{
    if (properties == nullptr || ! properties->containsKey (key))
        return defaultValue;
    return fenktext::readLeadingInt (properties->getValue (key));
}

double FenkUserSettings::getDouble (const juce::String& key, double defaultValue) const
{
    if (properties == nullptr || ! properties->containsKey (key))
        return defaultValue;
    const double value = properties->getValue (key).getDoubleValue();
    return std::isfinite (value) ? value : defaultValue;
}

// Accepts both words and numbers: "True" gives true, "0" gives false, and "2" gives true.
bool FenkUserSettings::getBool (const juce::String& key, bool defaultValue) const
{
    if (properties == nullptr || ! properties->containsKey (key))
        return defaultValue;
    // Stored as "1"/"0" by setValue (true/false); JUCE reads any non-zero
    // integer as true, which is kept for files written by other versions.
    const auto text = properties->getValue (key).trim();
    if (text.equalsIgnoreCase ("true"))
        return true;
    if (text.equalsIgnoreCase ("false"))
        return false;
    return fenktext::readLeadingInt (text) != 0;
}

juce::String FenkUserSettings::getString (const juce::String& key, const juce::String& defaultValue) const
{
    if (properties == nullptr)
        return defaultValue;
    // Needs no containsKey test, as getValue returns the default itself; a key stored with empty
    // text gives the empty text, not the default.
    return properties->getValue (key, defaultValue);
}

void FenkUserSettings::setValue (const juce::String& key, const juce::var& value)
{
    if (properties != nullptr)
        properties->setValue (key, value);
}

void FenkUserSettings::removeValue (const juce::String& key)
{
    if (properties != nullptr)
        properties->removeValue (key);
}

bool FenkUserSettings::containsKey (const juce::String& key) const
{
    return properties != nullptr && properties->containsKey (key);
}

juce::File FenkUserSettings::getFile() const
{
    return properties != nullptr ? properties->getFile() : juce::File();
}

// The flag is PersistedKey::isInt, so "uiScale" is read as a double and the rest as integers. With
// this list, applyToState does not restore a key found only in uiStateKeys, such as "fxCollapsed".
std::vector<FenkUserSettings::PersistedKey> makePersistedUiKeys()
{
    return {
        { "uiScale", false },
        { "uiWinWidth", true },
        { "lfoCollapsed", true },
        { "filterCollapsed", true },
        { "ampCollapsed", true },
        { "displayCollapsed", true },
        { "ctrlCollapsed", true },
        { "enginesCollapsed", true },
        { "showBodyAlways", true },
        { "postEqGridOctave", true },
    };
}
