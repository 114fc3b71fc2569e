#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The tooltips of a window's content: a juce::TooltipWindow (a child of the
// owner, as `juce::TooltipWindow (&owner, delayMs)` makes it) that exists
// only while the mouse is over the owner or one of its children. While one
// exists, JUCE polls the pointer (a round trip to the X server) several
// times a second; a floating window left open with the mouse elsewhere then
// costs nothing. Message thread only.
class FenkHoverTooltips : private juce::MouseListener
{
public:
    FenkHoverTooltips (juce::Component& owner, int delayMs);
    ~FenkHoverTooltips() override;

    // The tooltip window while the mouse is over the owner, else nullptr.
    juce::TooltipWindow* getWindow() const noexcept { return tips.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& owner;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tips;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
