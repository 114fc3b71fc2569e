#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The art is drawn at four pixels per design px. The build embeds each image
// drawn that way twice more, at two and at one pixel per design px
// ("Fenk_05_FILTER.half.png", "Fenk_05_FILTER.quarter.png"), made from the
// file by the art resampler: an editor shown at up to 200 % (or 100 %)
// decodes a quarter (or a sixteenth) of the file's pixels and finds them at
// the size it draws them. A knob strip's copies are its frames made smaller
// one by one and stacked again. Everything here is pure and for any thread.

// Pixels per design px of the art files themselves.
constexpr int fenkArtFileLevel = 4;

// The length in pixels of `designLength` design px at `scale` pixels per
// design px: how the art cache sizes an image and the build sizes a copy.
int fenkArtLength (double designLength, double scale) noexcept;

// The name of the copy of `fileName` at `level` pixels per design px (2 or
// 1); the file's own name for any other level.
juce::String fenkArtCopyName (const juce::String& fileName, int level);
// Whether `name` is a copy's name.
bool fenkIsArtCopyName (const juce::String& name);

// The least of the levels 1, 2 and 4 at or above `scale` (a held scale).
int fenkArtLevelFor (float scale) noexcept;

// The copy of a decoded art file at `level` pixels per design px (1 or 2),
// sized by fenkArtLength from the file's design size (its size / 4); for a
// knob strip (`strip`) each square frame is made smaller on its own. Null
// for a null file or another level.
juce::Image fenkMakeArtCopy (const juce::Image& file, int level, bool strip);

// The width and height in a PNG file's header; 0 x 0 when the bytes do not
// begin as a PNG file does.
juce::Point<int> fenkPngSize (const void* data, size_t size) noexcept;
