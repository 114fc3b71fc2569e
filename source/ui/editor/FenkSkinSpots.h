#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The accent spots of the CARAPACE look: soft colour blooms that appear where
// the sound has a transient. At most two live at once, each for 3.5 s (0.35 s
// fade-in, full until 0.75 s, then a 2.75 s fade-out); a new spot goes where
// it is farthest from the last six. Positions are content coordinates, times
// milliseconds of juce::Time::getMillisecondCounterHiRes. Message thread.
class FenkSkinSpots
{
public:
    struct Spot
    {
        float x = 0, y = 0, radius = 0, intensity = 0;
        double born = 0;
    };

    static constexpr double lifeSeconds = 3.5;

    // Drops expired spots, then adds one inside `area` unless two remain or
    // the area is empty. True when a spot was added.
    bool trySpawn (juce::Random& random, juce::Rectangle<float> area, float scale, float intensity, double nowMs);

    // Draws every live spot moved by (dx, dy), clipped to `clip`, its hue
    // taken from hueImage at the spot's own position / 8 (0.55 without one).
    void paint (juce::Graphics& g, float dx, float dy, juce::Rectangle<int> clip, float alpha, const juce::Image& hueImage,
                double nowMs) const;

    // The fade of a spot of this age: 0..1, 0 once it expired.
    static float envelope (double ageSeconds) noexcept;

    void clear() noexcept { count = recentCount = recentNext = 0; }

    Spot spots[2];
    int count = 0;
    float recentX[6] {}, recentY[6] {};
    int recentCount = 0, recentNext = 0;
};
