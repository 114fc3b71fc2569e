#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkeditorwidgets
{
// The top bar's preset name box. It never keeps an item selected: the shown
// name is the no-selection text, and the items (IDs 1..n, filled by the
// owner) only serve the change notification that loads one. Presses go to
// the owner's callbacks; a right press never opens the list.
//
// A name wider than the box scrolls when scrollEnabled is set: after each
// re-measure it waits 1.5 s, then moves left 28 px per counted second (one
// 33 ms tick counts as a third of 100 ms, whatever the real interval) and
// loops with a 24 px gap. The timer runs only while a name overflows and
// scrolling is on. A modified dot marks a preset changed since its load.
// Message thread only.
class PresetComboBox : public juce::ComboBox, private juce::Timer
{
public:
    PresetComboBox();
    ~PresetComboBox() override;

    std::function<void()> onRightClick;
    std::function<void()> onLeftClick;   // empty: the standard combo press

    bool scrollEnabled = false;
    int scrollPhase = 0;            // 0 waiting, 1 scrolling
    double scrollElapsedMs = 0.0;   // counted time of the waiting phase
    float scrollOffset = 0.0f;      // px
    float scrollOverflow = 0.0f;    // px the name is wider than its space; 0 fits
    float nameWidth = 0.0f;         // px, in the look-and-feel's combo font
    bool showModifiedDot = false;

    static constexpr double tickMs = 100.0 / 3.0;
    static constexpr float stepPx = 0.9333334f;
    static constexpr float gapPx = 24.0f;

    // Sets the shown name (nothing happens when it is equal) and re-measures
    // when scrolling is on.
    void setShownName (const juce::String& name);
    juce::String getShownName() const { return getTextWhenNothingSelected(); }
    // Re-measures the name and starts or stops the scroll.
    void updateNameScroll();
    // Scrolling off: no timer, no offset, the standard painting at once.
    void stopNameScroll();
    // Scrolling switched on or off (the settings toggle).
    void setScrollEnabled (bool enabled);

    // One scroll tick (the timer's work).
    void tick();
    bool isScrollTimerRunning() const noexcept { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { tick(); }
    void paintModifiedDot (juce::Graphics&);
    juce::Font nameFont();

    JUCE_DECLARE_NON_COPYABLE (PresetComboBox)
};
} // namespace fenkeditorwidgets
