#pragma once

#include "ui/foundation/FenkLabelKeepingCombo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The standalone header's tempo field (20..300 BPM): a click opens an inline
// editor after 430 ms, a double click resets to 120, the wheel nudges by 1
// (0.1 with Shift). While synced to an external clock it only shows.
class FenkBpmField : public juce::Component, private juce::Timer
{
public:
    FenkBpmField();

    std::function<void (double)> onBpmChange;
    juce::Image backgroundImage;
    double bpm = 120.0;
    bool synced = false;
    bool pendingEdit = false;

    // Clamps (NaN gives 20), stores, and tells onBpmChange even when unchanged.
    void setBpm (double value);
    void setSynced (bool shouldBeSynced);
    // Opens the inline editor with the tempo selected (not while synced).
    void beginEdit();
    void finishEdit (bool commit);
    bool isEditing() const noexcept { return editor != nullptr && editor->isVisible(); }
    // The inline editor while it exists: made for an edit and let go after
    // it. A juce::TextEditor hears every mouse press of the process, and
    // while one exists JUCE asks the X server for the pointer ten times a
    // second.
    juce::TextEditor* getEditor() const noexcept { return editor.get(); }
    static juce::String formatBpm (double value);
    // The tempo one wheel notch gives, on the 0.1 grid.
    static double nudged (double current, float deltaY, bool fine);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    friend struct FenkBpmFieldTestAccess;

    std::unique_ptr<juce::TextEditor> editor;
};

// The TAP button beside the tempo field: flashes on each tap and tells its
// owner, who turns taps into a tempo.
class FenkTapButton : public juce::Component, private juce::Timer
{
public:
    std::function<void()> onTap;
    juce::Image backgroundImage;
    float flashLevel = 0.0f;
    bool active = true;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    friend struct FenkTapButtonTestAccess;
};

// A drop-down list that mirrors a model value the owner polls; the owner may
// extend the popup and consume choices, and its polling does not overwrite
// the selection while the user works the list.
class FenkPickCombo : public FenkLabelKeepingCombo
{
public:
    FenkPickCombo();
    ~FenkPickCombo() override;

    std::function<void (juce::PopupMenu&)> onExtendMenu;
    std::function<bool (int)> onItemPicked;
    bool popupOpen = false;
    juce::uint32 lastUserInputMs = 0;

    // Selects model index `index` (item ID index + 1) without notification,
    // unless the popup is open or the user gave input within 250 ms.
    bool syncSelectedIndex (int index);

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void showPopup() override;

    static void applyPopupResult (juce::Component::SafePointer<juce::Component> combo, int itemId);
};
