/*
 * Builds the program's modal alerts and shows them over an owner component. The asking and message
 * functions create an Alert, add its buttons and pass it to showAlertModal, which runs
 * prepareAlert and then enters the modal state that deletes the alert on dismissal. Buttons and
 * fields must be in place before prepareAlert, because layout and default-button marks are worked
 * out from the children present then. Live alerts share one list, and each followed alert has a
 * timer that links it to its owner's window again.
 */
#include "ui/dialogs/FenkDialogs.h"

#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <algorithm>

namespace FenkDialogs
{
namespace
{
const juce::Identifier frostProperty ("fkFrost");
const juce::Identifier defaultButtonProperty ("fkDefaultButton");

// Finds direct children only, in child order; anything nested deeper is missed.
template <typename T>
std::vector<T*> childrenOfType (juce::Component& parent)
{
    std::vector<T*> found;
    for (auto* child : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (child))
            found.push_back (t);
    return found;
}

// Buttons and bottom edge shift by the same dy, so the space below the buttons keeps its height.
void moveButtonsAndGrow (juce::AlertWindow& alert, int dy)
{
    for (auto* b : childrenOfType<juce::Button> (alert))
        b->setTopLeftPosition (b->getX(), b->getY() + dy);
    alert.setSize (alert.getWidth(), alert.getHeight() + dy);
}
} // namespace

std::vector<Alert*>& openAlerts()
{
    // Built on first use, so the list exists before the first alert registers. It holds plain
    // pointers without owning them, which is why the destructor has to take its alert out.
    static std::vector<Alert*> alerts;
    return alerts;
}

Alert::Alert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr),
      fenkcarapace::WindowSkin (static_cast<juce::Component&> (*this), "houseAlert:" + title),
      messageText (message)
{
    // JUCE's own children at this point (the transparent accessibility label
    // over the whole text area) are no fields: the button gap ignores them.
    for (auto* child : getChildren())
        windowInternals.push_back (child);

    if (auto* lnf = fenkNewestLookAndFeel())
    {
        if (&getLookAndFeel() != lnf)
            setLookAndFeel (lnf);
        // Set even when the right look-and-feel was already in force and no call was needed.
        lookAndFeelFromRegistry = true;
    }
    // The callback covers skin switches during the alert's life; the check after it covers an
    // alert created while skin 1 is already selected.
    onSkinActiveChanged = [this] (bool active) { setSkinActive (active); };
    if (fenkcarapace::selectedSkin.load() == 1)
        setSkinActive (true);
    openAlerts().push_back (this);
}

Alert::~Alert()
{
    followTimer.stopTimer();
    auto& alerts = openAlerts();
    alerts.erase (std::remove (alerts.begin(), alerts.end(), this), alerts.end());
    if (lookAndFeelFromRegistry)
        setLookAndFeel (nullptr);
    // Cleared in the destructor body, while the alert's other members still exist; a deleted
    // juce::Component removes itself from its parent.
    ownedExtras.clear();
}

juce::Colour Alert::skinnedTextColour() const
{
    return fenkScaleAlpha (fenkpalette::text, fenkpalette::highContrast ? 1.0 : 0.8);
}

void Alert::setSkinActive (bool active)
{
    // A repeated state returns early, so editors added after the switch are not frosted by calling
    // this again. They need applyFrostToEditors, which prepareAlert calls for that reason.
    if (active == skinActive)
        return;
    skinActive = active;
    if (active)
        setColour (juce::AlertWindow::textColourId, skinnedTextColour());
    else
        removeColour (juce::AlertWindow::textColourId);
    applyFrostToEditors();
    repaint();
}

void Alert::applyFrostToEditors()
{
    for (auto* editor : childrenOfType<juce::TextEditor> (*this))
    {
        if (skinActive)
        {
            const auto colour = skinnedTextColour();
            editor->getProperties().set (frostProperty, true);
            editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
            editor->setColour (juce::TextEditor::textColourId, colour);
            // setColour alone leaves text already in the editor in its old colour.
            editor->applyColourToAllText (colour);
        }
        else
        {
            editor->getProperties().remove (frostProperty);
            editor->removeColour (juce::TextEditor::backgroundColourId);
            editor->removeColour (juce::TextEditor::textColourId);
            // The override has to be removed first: findColour then falls back to the
            // look-and-feel's colour instead of returning the frosted one.
            editor->applyColourToAllText (editor->findColour (juce::TextEditor::textColourId));
        }
        editor->repaint();
    }
}

// Run this once per alert. Growth is counted from the fixed height 22, not from the current
// height, so a second call would move things down again. Scales up to 1.02 change nothing, and
// those above 2 count as 2.
void Alert::growFieldsForScale()
{
    const float s = fenkDialogScale;
    if (s < 0.75f || juce::jmin (s, 2.0f) <= 1.02f)
        return;
    std::vector<juce::Component*> fields;
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.push_back (child);
    // Top to bottom, because each field moves down by the growth of the fields before it.
    std::stable_sort (fields.begin(), fields.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });

    // At scale 1.5 h is 33, so each field adds 11 and the second one starts 11 pixels lower.
    const int h = juce::roundToInt (22.0f * juce::jmin (s, 2.0f));
    int growth = 0;
    for (auto* field : fields)
    {
        field->setBounds (field->getX(), field->getY() + growth, field->getWidth(), h);
        growth += h - 22;
    }
    // The standard layout leaves 18 pixels of slack under every field.
    const int extra = growth - 18 * (int) fields.size();
    // Two fields at scale 1.5 grow by 22, within their 36 pixels of slack, so the buttons stay. At
    // scale 2 they grow by 44 and the buttons move down 8.
    if (extra > 0)
        moveButtonsAndGrow (*this, extra);
}

// Measures the layout as it stands, so it must follow growFieldsForScale. A repeat call changes
// nothing, since the first one has closed the shortfall.
void Alert::ensureButtonGap()
{
    const auto buttonList = childrenOfType<juce::Button> (*this);
    if (buttonList.empty())
        return;
    int bottom = 0;
    for (auto* child : getChildren())
        if (child->isVisible() && dynamic_cast<juce::Button*> (child) == nullptr
            && std::find (windowInternals.begin(), windowInternals.end(), child) == windowInternals.end())
            bottom = juce::jmax (bottom, child->getBottom());
    // No visible field was found, as in an alert with only a message: the standard layout stays.
    if (bottom == 0)
        return;
    int top = getHeight();
    for (auto* b : buttonList)
        top = juce::jmin (top, b->getY());
    // At scale 1.5 the gap is 24: with the lowest field ending at 100 and the buttons starting at
    // 110, everything below moves by 14. Scales below 1 still get 16 pixels.
    const int gap = juce::roundToInt (16.0f * juce::jlimit (1.0f, 2.0f, fenkDialogScale));
    const int shortfall = bottom + gap - top;
    if (shortfall > 0)
        moveButtonsAndGrow (*this, shortfall);
}

// A null owner does not stop a running timer here; its next callback finds no owner and stops
// itself.
void Alert::followOwner (juce::Component* ownerComponent)
{
    followed = ownerComponent;
    if (ownerComponent != nullptr && ! followTimer.isTimerRunning())
        followTimer.startTimer (followIntervalMs);
}

void Alert::FollowTimer::timerCallback()
{
    auto* owner = alert.followed.getComponent();
    if (owner == nullptr)
    {
        stopTimer();
        return;
    }
    // The owner's window may have been re-created: link to the current one.
    if (alert.isOnDesktop() && alert.isVisible())
        fenkdesktop::attachToOwner (alert, owner);
}

namespace
{
// Starts the focus on the alert's chosen child when its window gains the
// focus later than the alert asked for it (a window manager focuses a new
// window in its own time; JUCE then asks the traverser for the default).
struct PreferredFocusTraverser : juce::KeyboardFocusTraverser
{
    explicit PreferredFocusTraverser (juce::Component* chosen) : preferred (chosen) {}
    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        // A chosen child that is deleted, hidden or unwilling to take focus falls through to
        // JUCE's normal choice.
        if (preferred != nullptr && preferred->isShowing() && preferred->getWantsKeyboardFocus())
            return preferred.getComponent();
        return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
    }
    juce::Component::SafePointer<juce::Component> preferred;
};
} // namespace

void Alert::focusOnShow (juce::Component* child)
{
    preferredFocus = child;
    if (child != nullptr)
        child->grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> Alert::createKeyboardFocusTraverser()
{
    // The traverser copies the choice when it is created, so a later focusOnShow only affects
    // traversers made after it.
    return std::make_unique<PreferredFocusTraverser> (preferredFocus.getComponent());
}

// Also accepts a plain AlertWindow, which gets the outline, owner link, centring and
// default-button mark but none of the steps that need an Alert.
void prepareAlert (juce::AlertWindow& alert, juce::Component* owner)
{
    // An index outside 0 to 5 leaves the outline colour alone. Alpha 0x66 is 102 of 255, or 40
    // percent.
    const int borderIdx = fenkFindBorderIdx (owner);
    if (borderIdx >= 0 && borderIdx <= 5)
        alert.setColour (juce::AlertWindow::outlineColourId, fenkBorderColour (borderIdx).withAlpha ((juce::uint8) 0x66));

    auto* fenkAlert = dynamic_cast<Alert*> (&alert);
    if (fenkAlert != nullptr)
    {
        fenkAlert->growFieldsForScale();
        fenkAlert->ensureButtonGap();
    }
    fenkdesktop::attachToOwner (alert, owner);
    if (fenkAlert != nullptr)
        fenkAlert->followOwner (owner);
    // Centred only after the layout steps, which may have made the alert taller.
    alert.centreAroundComponent (owner, alert.getWidth(), alert.getHeight());

    // The mark follows the Return shortcut, not the button order: NO in askYesNo, OVERWRITE in
    // askOverwrite.
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isRegisteredForShortcut (returnKey))
            button->getProperties().set (defaultButtonProperty, true);

    if (fenkAlert != nullptr)
    {
        fenkAlert->applyFrostToEditors();
        fenkAlert->startTicker();
    }
}

// Takes over both pointers, so the alert must come from new and the caller must not delete either
// one.
void showAlertModal (juce::AlertWindow* alert, juce::Component* owner, juce::ModalComponentManager::Callback* callback)
{
    if (alert == nullptr)
    {
        // Without an alert no modal state will own the callback, so it is freed here without being
        // run.
        delete callback;
        return;
    }
    prepareAlert (*alert, owner);
    alert->enterModalState (true, callback, true);
    alert->toFront (true);
}

void fenkShowMessage (juce::Component* owner, juce::MessageBoxIconType iconType, const juce::String& title,
                      const juce::String& message, std::function<void()> onDismissed)
{
    auto* alert = new Alert (title, message, iconType);
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showAlertModal (alert, owner, juce::ModalCallbackFunction::create ([fn = std::move (onDismissed)] (int) {
                        if (fn)
                            fn();
                    }));
}

namespace
{
// Any result other than 1 is ignored, so a confirming button must be added with result 1. An empty
// function is allowed.
juce::ModalComponentManager::Callback* runOnResultOne (std::function<void()> fn)
{
    return juce::ModalCallbackFunction::create ([fn = std::move (fn)] (int result) {
        if (result == 1 && fn)
            fn();
    });
}
} // namespace

void askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
               std::function<void()> onYes)
{
    auto* alert = new Alert (title, message);
    alert->addButton ("YES", 1);
    alert->addButton ("NO", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showAlertModal (alert, owner, runOnResultOne (std::move (onYes)));
    // enterModalState does not block, so the alert is still alive here. The focus is requested
    // after showing because a component that is not showing cannot take it. The search text must
    // match the label given to addButton.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "NO")
            alert->focusOnShow (button);
}

void askOverwrite (juce::Component* owner, const juce::String& title, const juce::String& message,
                   std::function<void()> onOverwrite)
{
    auto* alert = new Alert (title, message);
    alert->addButton ("OVERWRITE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showAlertModal (alert, owner, runOnResultOne (std::move (onOverwrite)));
}

juce::String writeErrorText (const juce::File& file, const juce::String& operation)
{
    return "Could not " + operation + " " + file.getFullPathName() + "\n\nCheck that the folder exists and is writable.";
}

void showWriteError (juce::Component* owner, const juce::String& title, const juce::File& file, const juce::String& operation)
{
    fenkShowMessage (owner, juce::MessageBoxIconType::WarningIcon, title, writeErrorText (file, operation));
}

AlertNotesBox::AlertNotesBox (const juce::String& text, juce::LookAndFeel& fontSource)
{
    const float s = fenkClampedDialogScale();
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setPopupMenuEnabled (false);
    editor.setScrollbarsShown (true);
    editor.setJustification (juce::Justification::topLeft);
    // Set before the text, since a TextEditor's font applies to text added afterwards.
    editor.setFont (fontSource.getAlertWindowMessageFont().withHeight (14.0f * s));
    editor.setText (text, false);
    addAndMakeVisible (editor);
    // Comes last because the size change triggers resized, which lays out the editor. At scale 1
    // the box is 440 by 208 pixels.
    setSize (juce::roundToInt (440.0f * s), juce::roundToInt (207.90001f * s));
}

void AlertNotesBox::resized()
{
    editor.setBounds (getLocalBounds());
}
} // namespace FenkDialogs
