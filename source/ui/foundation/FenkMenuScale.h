#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup menu is drawn at the scale its target component has on screen. A
// floating window zoomed less than the editor would therefore open menus
// smaller than the editor's own. These options give such a menu `anchor` as
// its target: a hidden child of the real target, covering it, scaled up to
// the editor's scale (fenkClampedDialogScale); the place the menu opens at is
// kept. A target already at that scale or larger is left as it is.
juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options, juce::Component& anchor);

// A combo box whose list comes up at least at the editor's scale, for the
// floating windows (a plain ComboBox's list follows only its window's zoom).
class FenkEditorScaleComboBox : public juce::ComboBox
{
public:
    void showPopup() override;
    // The options the list opens with (also read by tests).
    juce::PopupMenu::Options popupOptions();

private:
    juce::Component menuAnchor;
};
