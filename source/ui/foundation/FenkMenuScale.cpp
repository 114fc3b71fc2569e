#include "ui/foundation/FenkMenuScale.h"

#include "ui/foundation/FenkPalette.h"

juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options, juce::Component& anchor)
{
    auto* target = options.getTargetComponent();
    if (target == nullptr || target == &anchor)
        return options;
    const float own = juce::Component::getApproximateScaleFactorForComponent (target);
    const float wanted = fenkClampedDialogScale();
    if (! (own > 0.0f) || wanted <= own * 1.01f)
        return options;

    if (anchor.getParentComponent() != target)
        target->addChildComponent (anchor);
    anchor.setInterceptsMouseClicks (false, false);
    const float k = wanted / own;
    anchor.setTransform (juce::AffineTransform::scale (k));
    anchor.setBounds (0, 0, juce::roundToInt ((float) target->getWidth() / k),
                      juce::roundToInt ((float) target->getHeight() / k));
    auto scaled = options.withTargetComponent (&anchor).withTargetScreenArea (options.getTargetScreenArea());
    // A minimum width was given in the target's units: keep its width on screen.
    if (options.getMinimumWidth() > 0)
        scaled = scaled.withMinimumWidth (juce::roundToInt ((float) options.getMinimumWidth() / k));
    return scaled;
}

juce::PopupMenu::Options FenkEditorScaleComboBox::popupOptions()
{
    juce::Label* label = nullptr;
    for (auto* child : getChildren())
        if ((label = dynamic_cast<juce::Label*> (child)) != nullptr)
            break;
    if (label == nullptr)
        return fenkMenuOptionsAtEditorScale (juce::PopupMenu::Options().withTargetComponent (this), menuAnchor);
    return fenkMenuOptionsAtEditorScale (getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *label), menuAnchor);
}

void FenkEditorScaleComboBox::showPopup()
{
    // As juce::ComboBox shows its list, with the options above.
    auto menu = *getRootMenu();
    if (menu.getNumItems() > 0)
    {
        const int selectedId = getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                it.getItem().isTicked = it.getItem().itemID == selectedId;
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (popupOptions(), [safe = juce::Component::SafePointer<juce::ComboBox> (this)] (int result) {
        if (safe == nullptr)
            return;
        safe->hidePopup();
        if (result != 0)
            safe->setSelectedId (result);
    });
}
