#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkpat
{
// A lane's GEN button: a left click toggles as usual; a right click never
// presses or toggles it and, released inside an enabled button, runs
// onRightClick (the lane's GEN RANGE).
class GenButton : public juce::TextButton
{
public:
    std::function<void()> onRightClick;
    bool rightPressPending = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};
} // namespace fenkpat
