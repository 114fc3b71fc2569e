/*
 * Stores one folder path per key in a JUCE properties file and gives it back after checking it
 * against the disk, with the data root as the fallback.
 */
#include "library/FenkRememberedFolders.h"

#include "library/FenkUserData.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fenkfolders
{
namespace
{
std::unique_ptr<juce::PropertiesFile> openSettings()
{
    // An explicit path: JUCE's Linux default would be ~/<folderName>.
    return std::make_unique<juce::PropertiesFile> (folderSettingsFile(), juce::PropertiesFile::Options());
}
} // namespace

juce::File folderSettingsFile()
{
    return FenkUserData::dataRoot().getChildFile ("Fenk.settings");
}

void rememberFolder (const juce::String& key, const juce::File& fileOrFolder)
{
    if (key.isEmpty() || fileOrFolder.getFullPathName().isEmpty())
        return;
    // isDirectory is false for a path that does not exist, so a folder deleted meanwhile is stored
    // as its parent.
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    folderSettingsFile().getParentDirectory().createDirectory();
    auto settings = openSettings();
    settings->setValue (key, folder.getFullPathName());
    // Setting the value already stored does not mark the file as changed, so no write follows.
    if (settings->needsToBeSaved())
        settings->save();
}

juce::File rememberedFolder (const juce::String& key)
{
    const auto stored = openSettings()->getValue (key);
    // The text is tested first because building a juce::File from a relative path trips an
    // assertion in debug builds.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);
    return FenkUserData::dataRoot();
}
} // namespace fenkfolders
