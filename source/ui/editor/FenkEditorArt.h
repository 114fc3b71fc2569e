#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/FenkKnobStrip.h"

#include <functional>
#include <memory>
#include <vector>

// The editor's art: an image name such as "Fenk_09_GLASS.png" turned into an
// image, from the developer art folder when the build names one and it holds
// the file, else from the embedded resources. Every failure (no such
// resource, fewer than 5 bytes, bytes no image format decodes) gives a null
// image and reports nothing: painters skip null images. Any thread.
juce::Image fenkLoadArt (const juce::String& fileName);

// The embedded resource's name for an image name: spaces and dots become
// "_", then everything but a-z, A-Z, 0-9 and "_" is dropped
// ("Fenk_13_PLAY-2.png" -> "Fenk_13_PLAY2_png").
juce::String fenkArtResourceName (const juce::String& fileName);

// The loader's steps with their sources given: `developerFolder` (a
// non-existent or empty file disables the disk lookup) and `resource`
// (name -> bytes and size, null when absent).
using FenkResourceLookup = std::function<const char* (const char* resourceName, int& size)>;
juce::Image fenkLoadArtFrom (const juce::String& fileName, const juce::File& developerFolder, const FenkResourceLookup& resource);

// The build's smaller copy of an embedded art file at `level` pixels per
// design px (fenkArtCopyName), decoded, with the file's design size (its
// size / 4) recorded on it (fenkSetArtDesignSize). Null when there is no
// such copy, when its width is not the file's made smaller, or when the
// developer art folder holds the file (the copy is not of that file). Any
// thread.
juce::Image fenkLoadArtCopy (const juce::String& fileName, int level);
juce::Image fenkLoadArtCopyFrom (const juce::String& fileName, int level, const juce::File& developerFolder,
                                 const FenkResourceLookup& resource);

// The developer art folder of this build (empty by default), resolved once.
const juce::File& fenkDeveloperArtFolder();


// A vector drawable of the embedded resources ("Lock.svg"), parsed from its
// SVG text; null when the resource is missing or does not parse.
std::unique_ptr<juce::Drawable> fenkLoadDrawableFrom (const juce::String& fileName, const FenkResourceLookup& resource);
std::unique_ptr<juce::Drawable> fenkLoadDrawable (const juce::String& fileName);
