#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skin art shared by all look-and-feels of the process. Empty until the
// first editor fills it from the process's art cache; it then stays for the
// editors opened later.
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

// The design size of an art image: its pixel size over four (the art is
// drawn at four times the design size), or the size it was made for when it
// is held at another scale (recorded under "artDesignW" / "artDesignH").
float fenkArtDesignWidth (const juce::Image& image);
float fenkArtDesignHeight (const juce::Image& image);
void fenkSetArtDesignSize (juce::Image& image, float designWidth, float designHeight);
