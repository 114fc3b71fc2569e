#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skin art shared by all look-and-feels of the process. Empty until an
// editor loads it; the last editor to close releases it.
struct FenkSkinImageSet
{
    static constexpr int numKeyed = 18;
    // Images chosen by a component's "winSkin" value, in the order of keys().
    juce::Image keyed[numKeyed];
    juce::Image engineSlotGroove, sliderThumb, sliderThumbVertical;
    juce::Image modDisplay, filterDisplay, modMeter, stepSequence;

    // The "winSkin" values and their resource files.
    static const char* const* keys() noexcept;
    static const char* const* files() noexcept;

    void clear();
};

FenkSkinImageSet& fenkSkinImages();

// The keyed image for c's "winSkin" value; invalid when the property is
// missing, unknown or its image is not loaded.
juce::Image fenkSkinImageFor (const juce::Component* c);
juce::Image fenkSkinImageForKey (const juce::String& key);

// The value of c's "winSkin" property (empty when missing).
juce::String fenkWinSkinOf (const juce::Component* c);
