#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Five dots that show a rating 0..5 and report the rating a click asks for
// (a click on the lit top dot asks for 0). The owner stores the rating and
// writes `rating` back; the control never changes it itself. Message thread.
class FenkRatingDots : public juce::Component, public juce::SettableTooltipClient
{
public:
    FenkRatingDots() = default;
    ~FenkRatingDots() override = default;

    int rating = 0;
    bool enabled = true;   // the control's own flag: clicks are ignored while false
    std::function<void (int newRating)> onRatingClicked;

    // Diameter and pitch for the current size.
    int dotDiameter() const noexcept;
    int dotPitch() const noexcept { return dotDiameter() + 4; }
    juce::Rectangle<float> dotBounds (int index) const noexcept;

    // The dot whose hit square (the dot grown by half the gap) holds p; -1 when none.
    int dotAt (juce::Point<int> p) const noexcept;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkRatingDots)
};
