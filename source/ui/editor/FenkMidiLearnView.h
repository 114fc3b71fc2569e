#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// MIDI learn as the editor follows it (source/ui/editor/FenkEditorContentMidiLearn.cpp).
struct FenkMidiLearnView
{
    // The parameter armed for MIDI learn (empty when none) and whether the
    // desktop listener is registered.
    juce::String midiArmedId;
    bool midiArmMouseAdded = false;
    // MIDI learn: the processor's change count the editor last acted on, the
    // content's knob that shows the armed ring, and the flag that keeps the
    // keyboard focus where it is while a floating window's menu choice runs.
    juce::int32 seenLearnSequence = 0;
    juce::Component::SafePointer<juce::Component> armedKnob;
    bool suppressFocusGrab = false;
};
