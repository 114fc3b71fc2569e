#include "ui/editor/FenkRevealInFileBrowser.h"

#include <memory>
#include <vector>

namespace fenkreveal
{
juce::File folderToOpen (const juce::File& file, const juce::File& fallback)
{
    if (file == juce::File())
        return fallback;
    if (file.isDirectory())
        return file;
    auto folder = file.getParentDirectory();
    while (! folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    return folder;
}

juce::StringArray openFolderCommand (const juce::File& folder)
{
    return { "xdg-open", folder.getFullPathName() };
}

namespace
{
bool startOpener (const juce::StringArray& command)
{
    // Started openers are kept until they end, so each is reaped (no zombie
    // per click in a long-running host); finished ones go on the next call.
    static std::vector<std::unique_ptr<juce::ChildProcess>> running;
    running.erase (std::remove_if (running.begin(), running.end(), [] (auto& p) { return ! p->isRunning(); }),
                   running.end());

    auto process = std::make_unique<juce::ChildProcess>();
    // No pipes: the opener's output goes to /dev/null.
    if (! process->start (command, 0))
        return false;
    running.push_back (std::move (process));
    return true;
}
} // namespace

bool revealInFileBrowser (const juce::File& file, const juce::File& fallback)
{
    const auto folder = folderToOpen (file, fallback);
    if (folder == juce::File())
        return false;
    return startOpener (openFolderCommand (folder));
}

juce::StringArray openLinkCommand (const juce::String& link) { return { "xdg-open", link }; }

bool openLinkInBrowser (const juce::String& link)
{
    if (link.isEmpty())
        return false;
    return startOpener (openLinkCommand (link));
}
} // namespace fenkreveal
