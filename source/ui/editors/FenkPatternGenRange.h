#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkpat
{
// The two-handle bar of a lane's GEN RANGE: values minValue..maxValue in
// steps of `step`, the handles at least minGap apart. Pitch mode labels
// values divided by displayDivisor (0 reads KEY); units mode labels them
// with unitText. A press calls onDragStart; every change calls onChange and
// onRangeChange (low, high, false); the release after a change, and a double
// click (back to the full range), call onRangeChange (low, high, true).
class GenRangeBar : public juce::Component
{
public:
    GenRangeBar (int minValue, int maxValue, int step, int minGap, int displayDivisor);

    const int minValue, maxValue, step, minGap, displayDivisor;
    int lowValue, highValue;
    bool showUnits = false, signedLabels = false;
    int labelStep = 12;
    juce::String unitText;
    // 0 none, 1 low handle, 2 high handle, 3 the whole range.
    int dragMode = 0;

    std::function<void()> onDragStart, onChange;
    std::function<void (int low, int high, bool final)> onRangeChange;

    float xOf (int value) const noexcept;
    int valueAtX (float x) const noexcept;
    void dragTo (float x);
    juce::String valueLabel (int value) const;
    juce::String rangeText() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void store (int low, int high, bool final);

    int pressValue = 0, pressLow = 0, pressHigh = 0;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenRangeBar)
};

// The GEN RANGE popup shown in a call-out box: the title, the bar and the
// range as text, or (PATTERN outside SEQ) a note that there is no range.
class GenRangePopup : public juce::Component
{
public:
    static constexpr const char* noRangeText = "NO RANGE IN ARP MODE. SET MODE TO SEQ.";

    // Without a range: 300 x 58, the bar is not shown.
    explicit GenRangePopup (juce::String title);
    // With a range: 300 x 112; low and high are clamped so the gap holds.
    GenRangePopup (juce::String title, int minValue, int maxValue, int step, int minGap, int divisor, int low,
                   int high);

    // Draws the call-out box around the popup.
    struct ChromeLnf : juce::LookAndFeel_V4
    {
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
        float getCallOutBoxCornerSize (const juce::CallOutBox&) override { return 3.0f; }
    };

    const juce::String title;
    const bool hasRange;
    GenRangeBar bar;
    ChromeLnf chrome;

    void paint (juce::Graphics&) override;
    void resized() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenRangePopup)
};
} // namespace fenkpat
