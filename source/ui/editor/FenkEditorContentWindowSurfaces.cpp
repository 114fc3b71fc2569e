// FenkEditorContent: the surfaces of floating windows with knobs.

#include "ui/editor/FenkEditorContent.h"

void FenkEditorContent::refreshWindowSurfaces() {}

void FenkEditorContent::flashWindowSurfaces (const juce::String&) {}
