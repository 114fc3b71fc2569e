/*
 * Walks the component tree depth first and appends the rectangles to leave unshaded, each
 * converted to root's coordinates. keptWhole is asked first, then the remaining sliders give up
 * only their visible labels, and any other component is searched through its children. The list is
 * appended to and never cleared, so calls for several parents can share it.
 */
#include "ui/editor/FenkZebraCutouts.h"

#include "ui/modulation/FenkEnvDisplay.h"
#include "ui/modulation/FenkInputBMeterUI.h"
#include "ui/modulation/FenkModDisplayUI.h"
#include "ui/modulation/FenkStepGridUI.h"
#include "ui/modulation/FenkXyPad.h"
#include "ui/panels/FenkPostCompMeters.h"
#include "ui/panels/FenkPostEqDisplay.h"
#include "ui/panels/FenkPostImageDisplay.h"
#include "ui/panels/FenkPostLimitDisplay.h"

namespace
{
bool keptWhole (juce::Component& c)
{
    // A slider is decided by its style alone; a rotary one returns false here and reaches the
    // value box branch of the caller.
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
    {
        const auto style = slider->getSliderStyle();
        return style == juce::Slider::IncDecButtons || style == juce::Slider::LinearBar
               || style == juce::Slider::LinearBarVertical;
    }
    return dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr
           || dynamic_cast<FenkEnvDisplay*> (&c) != nullptr || dynamic_cast<FenkModDisplayUI*> (&c) != nullptr
           || dynamic_cast<FenkStepGridUI*> (&c) != nullptr || dynamic_cast<FenkInputBMeterUI*> (&c) != nullptr
           || dynamic_cast<FenkXyPad*> (&c) != nullptr || dynamic_cast<FenkPostCompMeters*> (&c) != nullptr
           || dynamic_cast<FenkPostEqDisplay*> (&c) != nullptr || dynamic_cast<FenkPostImageDisplay*> (&c) != nullptr
           || dynamic_cast<FenkPostLimitDisplay*> (&c) != nullptr;
}
} // namespace

void fenkCollectZebraCutouts (juce::Component& root, juce::Rectangle<int> area, juce::Array<juce::Rectangle<int>>& out,
                              juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (child == nullptr || ! child->isVisible())
            continue;
        // A component's bounds are relative to its parent, so the conversion starts from the
        // parent and not from the child.
        const auto bounds = root.getLocalArea (child->getParentComponent(), child->getBounds());
        // Skipping a child skips its whole subtree, and an empty area collects nothing.
        if (bounds.isEmpty() || area.isEmpty() || ! bounds.intersects (area))
            continue;
        if (keptWhole (*child))
        {
            // The rectangle is added unclipped, so it may reach beyond the area. The children are
            // not visited, which keeps a combo box's own label from being added a second time.
            out.add (bounds);
            continue;
        }
        if (dynamic_cast<juce::Slider*> (child) != nullptr)
        {
            // A knob: only its value box stays clear.
            for (auto* part : child->getChildren())
                if (dynamic_cast<juce::Label*> (part) != nullptr && part->isVisible())
                    out.add (root.getLocalArea (child, part->getBounds()));
            continue;
        }
        // Only the parent changes on the way down; root and area stay fixed, so every rectangle
        // lands in the same coordinates.
        fenkCollectZebraCutouts (root, area, out, *child);
    }
}
