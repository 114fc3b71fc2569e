/*
 * Builds modal alerts with optional text fields and passes the pressed result and the typed texts
 * to a callback. showPrompt does the work; the other two functions adapt its arguments and narrow
 * its reply. The calls return without an answer: the result arrives later through the callback.
 */
#include "ui/browser/FenkBrowserPrompts.h"

#include "ui/dialogs/FenkDialogs.h"

namespace fenkbrowser
{
void showPrompt (juce::Component* owner, const juce::String& title, const juce::String& message,
                 const std::vector<PromptField>& fields, const std::vector<PromptButton>& buttons,
                 std::function<void (int, juce::StringArray)> reply)
{
    auto* alert = new FenkDialogs::Alert (title, message);
    for (const auto& f : fields)
        alert->addTextEditor (f.name, f.initialText, f.label);
    for (const auto& b : buttons)
        alert->addButton (b.text, b.result, b.key);

    juce::Component::SafePointer<juce::AlertWindow> safe (alert);
    // Return in a field ends with result 1 whatever the buttons hold, so a confirm button needs
    // result 1 for both routes to agree. Editors are found by name, so the names within one prompt
    // must differ.
    for (const auto& f : fields)
        if (auto* editor = alert->getTextEditor (f.name))
            editor->onReturnKey = [safe]
            {
                if (safe != nullptr)
                    safe->exitModalState (1);
            };

    // The names are copied because the callback runs after the caller's `fields` may be gone.
    juce::StringArray names;
    for (const auto& f : fields)
        names.add (f.name);
    FenkDialogs::showAlertModal (alert, owner,
                                 juce::ModalCallbackFunction::create ([safe, names, reply] (int result)
                                 {
                                     juce::StringArray texts;
                                     for (const auto& n : names)
                                         texts.add (safe != nullptr ? safe->getTextEditorContents (n) : juce::String());
                                     if (reply != nullptr)
                                         reply (result, texts);
                                 }));
}

void promptForText (juce::Component* owner, const juce::String& title, const juce::String& message,
                    const juce::String& fieldName, const juce::String& initial, const juce::String& okText,
                    std::function<void (int, juce::String)> reply)
{
    showPrompt (owner, title, message, { { fieldName, initial, {} } }, { returnButton (okText), cancelButton() },
                [reply] (int result, juce::StringArray texts)
                {
                    if (reply != nullptr)
                        reply (result, texts[0]);
                });
}

void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                  const std::vector<PromptButton>& buttons, std::function<void (int)> reply)
{
    showPrompt (owner, title, message, {}, buttons, [reply] (int result, juce::StringArray)
                {
                    if (reply != nullptr)
                        reply (result);
                });
}
} // namespace fenkbrowser
