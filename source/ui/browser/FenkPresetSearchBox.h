#pragma once

#include "ui/foundation/FenkHintTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset browser's one-line search field. Every notified change of its
// text re-filters the list at once (the owner's onTextChange); a cross at its
// right end empties it; Up, Down and Escape hand the keyboard to the list so
// a user can type a few letters and then walk through the results.
// Message thread only.
class FenkPresetSearchBox : public FenkHintTextEditor
{
public:
    FenkPresetSearchBox();
    ~FenkPresetSearchBox() override;

    // Up or Down pressed (modifiers are not looked at); the key is used up.
    std::function<void()> onArrowKey;
    // Escape pressed; the key is used up, so it never closes the browser.
    std::function<void()> onEscape;

    // The cross: shown, and taking clicks, only while the box holds text.
    class ClearButton : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::TextEditor::Listener
    {
    public:
        explicit ClearButton (FenkPresetSearchBox& owner);

        void textEditorTextChanged (juce::TextEditor&) override;
        bool hitTest (int x, int y) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isHovered() const noexcept { return hover; }

    private:
        FenkPresetSearchBox* box;   // the owner; not owned
        bool hover = false;
    };

    // Room kept free at the right end for the cross, in pixels.
    static constexpr int crossRoom = 29;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    ClearButton clearButton { *this };
};
