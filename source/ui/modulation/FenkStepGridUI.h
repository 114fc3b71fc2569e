#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FenkAudioProcessor;

// The steps of a STEP slot, 16 to a page, as bipolar bars whose opacity
// shows each step's probability, with the playing step marked. A left press
// or drag draws values (ctrl-click sets 0), the right button probabilities;
// a press and its drag are one undo step. While notes sound the page follows
// the playhead; otherwise the wheel picks it. In RANDOM direction the bars
// show the generated values and edits are ignored. Message thread only.
class FenkStepGridUI : public juce::Component
{
public:
    static constexpr int stepsPerPage = 16;

    FenkStepGridUI() = default;

    // Stores both; the owner polls and repaints.
    void setSource (FenkAudioProcessor* p, int slotIndex) noexcept;
    void setColour (juce::Colour c) noexcept { colour = c; }
    int getSlot() const noexcept { return slot; }

    // Called by the editor's timer: repaints only when the page, play step,
    // step count or the steps' hash changed since the last poll.
    void pollProcessor();
    // True when the page, play step, count or hash differ from what the last
    // poll kept.
    bool stepGridChanged() const;

    // The step under x on the shown page.
    int stepIndexAt (float x) const;
    int shownPage() const;
    int pageCount() const;
    bool isRandomDirection() const;
    // "page/pages" (1-based) when there is more than one page, else empty.
    juce::String pageLabel() const;

    std::function<void()> onDoubleClick;
    int selectedPage = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    struct View
    {
        int count = 1, pages = 1, page = 0, playStep = -1, first = 0, n = 1;
    };
    View currentView() const;
    uint32_t currentHash() const;
    void applyMouse (const juce::MouseEvent& e);

    FenkAudioProcessor* processor = nullptr;
    int slot = 0;
    juce::Colour colour { 0xFFEE82EE };
    int keptPage = 0, keptPlayStep = -2, keptCount = 0;
    uint32_t keptHash = 0;
    bool clickChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkStepGridUI)
};
