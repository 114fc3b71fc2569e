#pragma once

#include <juce_core/juce_core.h>

// Showing a file's folder in the desktop's file browser without a shell.
//
// juce::File::revealToUser (like startAsProcess and Process::openDocument)
// hands the path to "/bin/sh -c" inside double quotes, so a folder named
// "Pack $(...)" or with a backquote runs a command; pack folder names come
// from downloaded archives and keep those characters. Here the folder goes to
// "xdg-open" as one argument through execvp: no shell ever reads it.
namespace fenkreveal
{
// The folder to open for a file: its parent folder when the file exists, the
// folder itself when it is one, else the nearest existing parent; `fallback`
// when `file` is the default (no file).
juce::File folderToOpen (const juce::File& file, const juce::File& fallback);

// The argument list started: the opener and the folder, unquoted.
juce::StringArray openFolderCommand (const juce::File& folder);

// Starts the opener for the folder of `file` (not waiting for it). False when
// the process could not be started. Message thread.
bool revealInFileBrowser (const juce::File& file, const juce::File& fallback = {});

// A web link handed to the desktop's opener the same way: "xdg-open" and the
// link as one argument. The caller has checked the link
// (sanitizeDownloadLink); this only keeps any shell away from it.
juce::StringArray openLinkCommand (const juce::String& link);
bool openLinkInBrowser (const juce::String& link);
} // namespace fenkreveal
