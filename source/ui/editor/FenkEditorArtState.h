#pragma once

#include <juce_graphics/juce_graphics.h>

// What the content keeps of its art between paints: the art cache generation
// its look-and-feels wear, whether the rest was prefetched, and the header
// copies of the CARAPACE field (source/ui/editor/FenkEditorContent.cpp,
// FenkEditorContentBackdrop.cpp). Message thread.
struct FenkEditorArtState
{
    // The generation of the art cache the look-and-feels' images come from.
    int artGeneration = -1;
    bool artPrefetched = false;   // the art of closed sections asked of the cache after the first paint
    // The brightened copy of the field's large frame the headers show (each
    // channel x 3 / 2 below 170, else 255; opaque), its software work buffer
    // and the field frame it was made from (-1 none). Rebuilt only on a new
    // frame; released with the field.
    juce::Image fieldImageBright, fieldImageBrightWork;
    int fieldFrameSeen = -1;
};
