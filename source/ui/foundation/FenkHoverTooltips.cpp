#include "ui/foundation/FenkHoverTooltips.h"

FenkHoverTooltips::FenkHoverTooltips (juce::Component& o, int delay) : owner (o), delayMs (delay)
{
    owner.addMouseListener (this, true);
}

FenkHoverTooltips::~FenkHoverTooltips()
{
    *alive = false;
    owner.removeMouseListener (this);
    tips.reset();
}

void FenkHoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tips == nullptr)
        tips = std::make_unique<juce::TooltipWindow> (&owner, delayMs);
}

void FenkHoverTooltips::mouseExit (const juce::MouseEvent&)
{
    // Moving between two children exits one and enters the other: the
    // window goes only once the mouse has left the owner, after this event.
    std::weak_ptr<bool> stillAlive = alive;
    juce::MessageManager::callAsync ([this, stillAlive] {
        const auto flag = stillAlive.lock();
        if (flag == nullptr || ! *flag || tips == nullptr)
            return;
        // Where the mouse events left the pointer (isMouseOver would ask the
        // server for the pointer's position).
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        if (under != nullptr && (under == &owner || owner.isParentOf (under)))
            return;
        tips.reset();
    });
}
