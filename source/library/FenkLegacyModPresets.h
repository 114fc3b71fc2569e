#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// MOD-slot presets of older versions lived in "Modulation" directly under
// the presets root; they belong in the MODULATION section folder
// ("Sections" / "Modulation"). The move keeps every file: one whose name is
// taken in the new folder, one that cannot be read or moved, anything that is
// not a ".xml" file and every sub-folder stay where they are (the section
// scan still lists the old folder's presets). Message thread.
namespace fenksections
{
struct LegacyMoveResult
{
    int moved = 0;          // files now in the new folder
    int left = 0;           // ".xml" files that stayed (name taken, unreadable, the move failed)
    bool folderRemoved = false;
};

// Moves one file; false when it did not move (the file then stays).
using FileMover = std::function<bool (const juce::File& from, const juce::File& to)>;

// Moves the old folder's readable ".xml" files that hold XML into the new
// folder (created on demand) and removes the old folder once it holds
// nothing at all. Nothing happens when there is no old folder. `mover`
// defaults to a rename (juce::File::moveFileTo).
LegacyMoveResult moveLegacyModPresets (const juce::File& presetsRoot, const FileMover& mover = {});

// True for the first caller of the process only: the move runs once per
// process, however many editors open.
bool claimLegacyModPresetMove() noexcept;
void resetLegacyModPresetMoveForTesting() noexcept;
} // namespace fenksections
