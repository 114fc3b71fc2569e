#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FenkAudioProcessor;

// The per-instance border colour: one of six colours (index 0..5, -1 none)
// that outlines the editor and its floating windows, saved with the project.

juce::Colour fenkBorderColour (int index);

// Outlines r inside itself in the border colour at alpha 0x66; nothing for an
// index outside 0..5.
void fenkPaintBorderRing (juce::Graphics& g, juce::Rectangle<int> r, int index, float thickness);

const juce::Identifier& fenkBorderIdxProperty();
void fenkSetBorderIdx (juce::Component* c, int index);
// The index of the first of c and its ancestors that carries one; -1 if none.
int fenkFindBorderIdx (const juce::Component* c);

// Stored in the state tree ("uiBorderColor"), without undo, clamped to -1..5.
void setUiBorderColor (FenkAudioProcessor& processor, int index);
int getUiBorderColor (const FenkAudioProcessor& processor);
