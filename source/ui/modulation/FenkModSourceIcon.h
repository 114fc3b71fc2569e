#pragma once

#include <juce_graphics/juce_graphics.h>

// The small line icons of the ten MOD source kinds (LFO, ENV, CONTEXT, STEP,
// MACRO, FOLLOW, PACHINKO, X/Y PAD, MSEG, PLAY), about 30 x 26 units around
// the centre, drawn in the given colour. Other kinds draw nothing.
void drawModSourceIcon (juce::Graphics& g, int sourceType, juce::Point<float> centre, juce::Colour colour);
