/*
 * Rewrites popup menu options so that a scaled anchor component takes the place of the menu's
 * target. The two-argument form compares scales and returns the options unchanged when no
 * enlargement is needed; the other form forwards to it with a shared anchor created on first use.
 * The anchor is altered in place, and the returned options refer to it.
 */
#include "ui/foundation/FenkMenuScale.h"

#include "ui/foundation/FenkPalette.h"

juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options, juce::Component& anchor)
{
    auto* target = options.getTargetComponent();
    if (target == nullptr || target == &anchor)
        return options;
    const float own = juce::Component::getApproximateScaleFactorForComponent (target);
    const float wanted = fenkClampedDialogScale();
    // The negated test also turns away a NaN scale. The 1 % margin ignores tiny differences: from
    // 1.0 to 1.005 nothing changes.
    if (! (own > 0.0f) || wanted <= own * 1.01f)
        return options;

    if (anchor.getParentComponent() != target)
        target->addChildComponent (anchor);
    anchor.setInterceptsMouseClicks (false, false);
    const float k = wanted / own;
    anchor.setTransform (juce::AffineTransform::scale (k));
    // Bounds are set in units before the transform: a target 300 wide with k = 1.5 gives 200,
    // which covers 300 again.
    anchor.setBounds (0, 0, juce::roundToInt ((float) target->getWidth() / k),
                      juce::roundToInt ((float) target->getHeight() / k));
    // withTargetComponent sets the target area to the component's own screen bounds, so the
    // original area has to be put back after it.
    auto scaled = options.withTargetComponent (&anchor).withTargetScreenArea (options.getTargetScreenArea());
    // A minimum width was given in the target's units: keep its width on screen.
    if (options.getMinimumWidth() > 0)
        scaled = scaled.withMinimumWidth (juce::roundToInt ((float) options.getMinimumWidth() / k));
    return scaled;
}

namespace
{
class SharedMenuAnchor : public juce::Component, private juce::DeletedAtShutdown
{
public:
    static SharedMenuAnchor& get()
    {
        if (instance == nullptr)
            instance = new SharedMenuAnchor();
        return *instance;
    }
    // Clearing the pointer keeps a later get() from returning a deleted anchor.
    ~SharedMenuAnchor() override { instance = nullptr; }

private:
    SharedMenuAnchor() = default;
    static inline SharedMenuAnchor* instance = nullptr;
};
} // namespace

juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options)
{
    return fenkMenuOptionsAtEditorScale (options, SharedMenuAnchor::get());
}
