#pragma once

#include "ui/carapace/FenkWindowSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Every prompt and message of the program: an AlertWindow that wears the
// newest registered look-and-feel and the CARAPACE skin, stays owned by the
// window it was opened from, and grows its fields and buttons with the UI
// scale. Message thread only.
namespace FenkDialogs
{
class Alert : public juce::AlertWindow, public fenkcarapace::WindowSkin
{
public:
    // The icon type is accepted for the callers' sake; alerts show no icon.
    Alert (const juce::String& title, const juce::String& message,
           juce::MessageBoxIconType iconType = juce::MessageBoxIconType::NoIcon);
    ~Alert() override;

    // The skinned look: text at 0.8 opacity (full in HIGH CONTRAST) and
    // frosted text editors.
    void setSkinActive (bool active);
    bool isSkinnedLookOn() const noexcept { return skinActive; }
    void applyFrostToEditors();

    // Text editors and combo boxes grow with the UI scale; the buttons move
    // down (and the alert grows) where the standard slack runs out.
    void growFieldsForScale();
    // Keeps 16 x scale pixels between the lowest field and the buttons.
    void ensureButtonGap();

    // Follows `owner` (re-attaching every 66 ms) until it is gone.
    void followOwner (juce::Component* ownerComponent);
    bool isFollowingOwner() const { return followTimer.isTimerRunning(); }
    juce::Component* getFollowedOwner() const { return followed.getComponent(); }

    const juce::String& getMessageText() const noexcept { return messageText; }

    // The child that takes the keyboard focus: now if the alert's window
    // already has the X focus, else as soon as the window manager gives it.
    void focusOnShow (juce::Component* child);
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Whether the alert's look-and-feel came from the registry (it is moved
    // to another when its editor goes, and cleared when the alert goes).
    bool lookAndFeelFromRegistry = false;

    // Custom components that must live exactly as long as the alert.
    std::vector<std::unique_ptr<juce::Component>> ownedExtras;

    static constexpr int followIntervalMs = 66;

private:
    struct FollowTimer : juce::Timer
    {
        explicit FollowTimer (Alert& a) : alert (a) {}
        void timerCallback() override;
        Alert& alert;
    };

    juce::Colour skinnedTextColour() const;

    FollowTimer followTimer { *this };
    juce::Component::SafePointer<juce::Component> followed;
    juce::Component::SafePointer<juce::Component> preferredFocus;
    bool skinActive = false;
    juce::String messageText;
    std::vector<juce::Component*> windowInternals;

    JUCE_DECLARE_NON_COPYABLE (Alert)
};

// The live alerts, in order of creation.
std::vector<Alert*>& openAlerts();

// Readies an alert for showing over `owner` (may be null): border outline,
// scaled layout, owner link and following, centring, default-button marks,
// frost and the skin's ticker.
void prepareAlert (juce::AlertWindow& alert, juce::Component* owner);

// prepareAlert, then modal (taking focus, deleted when dismissed) and to the front.
void showAlertModal (juce::AlertWindow* alert, juce::Component* owner, juce::ModalComponentManager::Callback* callback);

// A message with one "OK" button (result 1) answering Return and Escape;
// `onDismissed` runs when it is dismissed, when set. The alert deletes itself.
void fenkShowMessage (juce::Component* owner, juce::MessageBoxIconType iconType, const juce::String& title,
                      const juce::String& message, std::function<void()> onDismissed = {});

// A question whose harmless answer is the default: "YES" (result 1) and
// "NO" (result 0), NO answering Return and Escape and holding the focus, so a
// stray Return changes nothing. `onYes` runs only for YES.
void askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
               std::function<void()> onYes);

// "OVERWRITE" (result 1, Return) and "CANCEL" (result 0, Escape); `onOverwrite`
// runs only for OVERWRITE.
void askOverwrite (juce::Component* owner, const juce::String& title, const juce::String& message,
                   std::function<void()> onOverwrite);

// "Could not <operation> <full path>\n\nCheck that the folder exists and is writable."
juce::String writeErrorText (const juce::File& file, const juce::String& operation);
void showWriteError (juce::Component* owner, const juce::String& title, const juce::File& file,
                     const juce::String& operation);

// The scrolling read-only text box that the update notice places inside an alert.
class AlertNotesBox : public juce::Component
{
public:
    AlertNotesBox (const juce::String& text, juce::LookAndFeel& fontSource);
    void resized() override;
    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    juce::TextEditor editor;
};
} // namespace FenkDialogs
