#include "library/FenkUserData.h"

#include <atomic>
#include <mutex>

namespace FenkUserData
{
juce::File applicationDataFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (folder.getFullPathName().isEmpty())
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        folder = home.getFullPathName().isNotEmpty()
                     ? home.getChildFile (".config")
                     : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
    return folder;
}

juce::File dataRoot()
{
    return applicationDataFolder().getChildFile ("TALVEN").getChildFile ("Fenk");
}

juce::File legacyDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Fenk");
}

namespace
{
std::atomic<bool> migrationAttempted { false };

std::mutex& migrationMutex()
{
    static std::mutex m;
    return m;
}

// True when some file lies below `folder` outside `excluded` (compared
// ignoring case, as the factory pack's name is everywhere else). Links to
// folders are not followed (a link to a large tree, or a loop, costs nothing);
// a link to a file counts as a file.
bool hasFileBelow (const juce::File& folder, const juce::File& excluded)
{
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (child.isSymbolicLink() && child.isDirectory())
            continue;
        if (child.isDirectory())
        {
            if (child.getFullPathName().equalsIgnoreCase (excluded.getFullPathName()))
                continue;
            if (hasFileBelow (child, excluded))
                return true;
        }
        else if (child.existsAsFile())
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool folderHasUserData (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    if (folder.getChildFile ("Fenk.settings").existsAsFile())
        return true;

    const auto presets = folder.getChildFile ("Presets");
    return presets.isDirectory() && hasFileBelow (presets, presets.getChildFile ("Factory"));
}

void copyTree (const juce::File& source, const juce::File& target, CopyTallies& tallies)
{
    if (! target.createDirectory() && ! target.isDirectory())
    {
        ++tallies.failures;
        return;
    }

    for (const auto& child : source.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        // Symbolic links are neither followed nor copied (a link could lead
        // out of the old folder, or into a loop).
        if (child.isSymbolicLink())
            continue;

        const auto childTarget = target.getChildFile (child.getFileName());
        if (child.isDirectory())
            copyTree (child, childTarget, tallies);
        else if (childTarget.exists())
            ++tallies.skipped;
        else if (child.copyFileTo (childTarget))
            ++tallies.copied;
        else
            ++tallies.failures;
    }
}

void migrateFromDocuments (const juce::File& source, const juce::File& target)
{
    const auto marker = target.getChildFile (markerFileName);
    if (marker.existsAsFile())
        return;

    const bool sourceExists = source.isDirectory();
    const bool targetHadData = folderHasUserData (target);

    if (! target.createDirectory() && ! target.isDirectory())
        return;

    CopyTallies tallies;
    if (sourceExists && ! targetHadData)
        copyTree (source, target, tallies);

    // A failed copy leaves no marker, so the next process start tries again.
    if (tallies.failures > 0)
        return;

    const char* text = ! sourceExists ? markerTextNoSource
                     : targetHadData ? markerTextSkipped
                                     : markerTextCopied;
    marker.replaceWithText (text, false, false, "\r\n");
}

bool migrateUnderLock (const juce::File& source, const juce::File& target, const juce::String& lockName)
{
    // Plug-in instances in one host share the process; the named lock only
    // keeps other processes out, so the mutex serialises this process's users.
    const std::lock_guard<std::mutex> guard (migrationMutex());

    juce::InterProcessLock lock (lockName);
    if (! lock.enter (migrationLockTimeoutMs))
        return false;

    migrateFromDocuments (source, target);
    lock.exit();
    return true;
}

bool migrationWasAttempted() noexcept
{
    return migrationAttempted.load();
}

void ensureMigrated()
{
    if (migrationAttempted.exchange (true))
        return;

    migrateUnderLock (legacyDocumentsFolder(), dataRoot());
}
} // namespace FenkUserData
