#include "library/FenkLegacyModPresets.h"

#include "library/FenkSectionFamilies.h"
#include "library/FenkXmlFile.h"

#include <atomic>

namespace fenksections
{
namespace
{
std::atomic<bool> legacyMoveClaimed { false };

// Larger files are no MOD-slot presets; they stay unread.
constexpr juce::int64 maxPresetBytes = 4 * 1024 * 1024;

bool isPresetFileName (const juce::File& file)
{
    // The section scan's own rule ("*.xml", case as written).
    return file.getFileName().endsWith (".xml") && file.getFileName().length() > 4;
}

// The file can be read and holds an XML document.
bool holdsXml (const juce::File& file)
{
    if (! file.hasReadAccess() || file.getSize() > maxPresetBytes)
        return false;
    return fenkfiles::parseXmlFile (file) != nullptr;
}
} // namespace

LegacyMoveResult moveLegacyModPresets (const juce::File& presetsRoot, const FileMover& mover)
{
    LegacyMoveResult result;
    if (presetsRoot.getFullPathName().isEmpty())
        return result;
    const auto oldFolder = presetsRoot.getChildFile (modulationFolderName);
    if (! oldFolder.isDirectory() || oldFolder.isSymbolicLink())
        return result;
    const auto newFolder = familySaveFolder (presetsRoot, modulation);
    if (newFolder == juce::File() || ! newFolder.createDirectory() || ! newFolder.isDirectory())
    {
        for (const auto& file : oldFolder.findChildFiles (juce::File::findFiles, false, "*"))
            result.left += isPresetFileName (file) ? 1 : 0;
        return result;
    }

    for (const auto& file : oldFolder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (! isPresetFileName (file))
            continue;   // not a preset: not ours to move
        const auto target = newFolder.getChildFile (file.getFileName());
        // A taken name keeps both files; a file that cannot be read or is
        // no XML is not a preset we know: each stays where the user put it.
        const bool movable = ! target.exists() && ! target.isSymbolicLink() && ! file.isSymbolicLink() && holdsXml (file);
        if (movable && (mover ? mover (file, target) : file.moveFileTo (target)))
            ++result.moved;
        else
            ++result.left;
    }

    // Hidden entries count: the folder goes only when it is really empty.
    if (oldFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty())
        result.folderRemoved = oldFolder.deleteFile();
    return result;
}

bool claimLegacyModPresetMove() noexcept
{
    return ! legacyMoveClaimed.exchange (true);
}

void resetLegacyModPresetMoveForTesting() noexcept
{
    legacyMoveClaimed.store (false);
}
} // namespace fenksections
