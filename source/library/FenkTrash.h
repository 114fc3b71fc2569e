#pragma once

#include <juce_core/juce_core.h>

// The system trash. On Linux this is the freedesktop.org home trash,
// $XDG_DATA_HOME/Trash (else ~/.local/share/Trash), with the moved item under
// "files/" and its origin and deletion time in "info/<name>.trashinfo", so
// that file managers can show and restore it. juce::File::moveToTrash on
// Linux ignores XDG_DATA_HOME, creates no folder and writes no info file.
//
// The move is a rename: an item on another file system than the trash is not
// moved (false), rather than copied and deleted. Elsewhere JUCE's own trash.
namespace FenkTrash
{
// The trash folder ("Trash", holding "files" and "info"); created on demand by moveToTrash.
juce::File homeTrashFolder();

// Moves a file or folder (a link as the link itself) into the trash. True
// when it is there; false, with the item left in place, otherwise.
bool moveToTrash (const juce::File& item);
} // namespace FenkTrash
