#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The questions of the preset browser and its save dialog: FenkDialogs alerts
// shown modal over an owner, deleted when dismissed. A reply gets the result
// code and copies of what was typed; it must not assume that its caller still
// exists (hold a SafePointer). Message thread.
namespace fenkbrowser
{
struct PromptField
{
    juce::String name, initialText, label;
};

struct PromptButton
{
    juce::String text;
    int result = 0;
    juce::KeyPress key;
};

// An alert with text fields (Return in a field confirms with result 1) and
// buttons; `reply` gets the result and the fields' texts in order.
void showPrompt (juce::Component* owner, const juce::String& title, const juce::String& message,
                 const std::vector<PromptField>& fields, const std::vector<PromptButton>& buttons,
                 std::function<void (int, juce::StringArray)> reply);

// One text field, okText (result 1, Return) and "CANCEL" (result 0, Escape).
void promptForText (juce::Component* owner, const juce::String& title, const juce::String& message,
                    const juce::String& fieldName, const juce::String& initial, const juce::String& okText,
                    std::function<void (int, juce::String)> reply);

// A question without fields.
void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                  const std::vector<PromptButton>& buttons, std::function<void (int)> reply);

inline PromptButton returnButton (const juce::String& text, int result = 1)
{
    return { text, result, juce::KeyPress (juce::KeyPress::returnKey) };
}
inline PromptButton cancelButton (const juce::String& text = "CANCEL")
{
    return { text, 0, juce::KeyPress (juce::KeyPress::escapeKey) };
}
} // namespace fenkbrowser
