#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup menu is drawn at the scale its target component has on screen. A
// floating window zoomed less than the editor would therefore open menus
// smaller than the editor's own. These options give such a menu `anchor` as
// its target: a hidden child of the real target, covering it, scaled up to
// the editor's scale (fenkClampedDialogScale); the place the menu opens at and
// its width on screen are kept. A target already at that scale or larger is
// left as it is.
juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options, juce::Component& anchor);

// The same with one process-wide anchor (one menu opens at a time): it moves
// to each target that needs it and goes at shutdown.
juce::PopupMenu::Options fenkMenuOptionsAtEditorScale (const juce::PopupMenu::Options& options);
