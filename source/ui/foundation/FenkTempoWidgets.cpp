/*
 * Lets the user type, wheel, tap or pick a value and reports it to the owner through callbacks. In
 * the tempo field, typed, wheeled and double-clicked values go through setBpm(), which clamps
 * them; the press, the release and a timer together tell one click from two. Its text editor is
 * made for an edit and released from a later message. The tap button fades its flash on a timer.
 * The list keeps a popup flag and the time of the last input, so that polled updates wait while
 * the user is at work.
 */
#include "ui/foundation/FenkTempoWidgets.h"

#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// The field's and the tap button's background: art, or a dark rounded fill.
void paintTempoBackground (juce::Graphics& g, juce::Component& c, const juce::Image& art, float opacity)
{
    // The opacity applies to the art alone; the plain fill looks the same at any opacity.
    if (art.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (opacity);
        g.drawImage (art, c.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
        return;
    }
    g.setColour (juce::Colour (0xFF0C0C0C));
    g.fillRoundedRectangle (c.getLocalBounds().toFloat(), 2.0f);
}

// The cast fails when the component sits under some other look-and-feel; a plain font of the same
// height then stands in.
juce::Font tempoFont (juce::Component& c, float height, bool display)
{
    if (auto* lnf = dynamic_cast<FenkLookAndFeel*> (&c.getLookAndFeel()))
        return display ? lnf->getDisplayFont (height) : FenkLookAndFeel::getBaseFont().withHeight (height);
    return juce::Font (height);
}
} // namespace

//==============================================================================
FenkBpmField::FenkBpmField()
{
    // The field itself takes no keyboard focus; the inline editor grabs it for the length of an
    // edit.
    setWantsKeyboardFocus (false);
}

void FenkBpmField::beginEdit()
{
    if (synced)
        return;
    // An editor can still exist here, hidden, when the last edit ended but its release message has
    // not run yet. It is then used again, callbacks included.
    if (editor == nullptr)
    {
        editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setJustification (juce::Justification::centred);
        editor->setInputRestrictions (6, "0123456789.");
        editor->setBorder (juce::BorderSize<int> (0));
        editor->setIndents (0, 0);
        editor->setColour (juce::TextEditor::backgroundColourId, fenkpalette::shade);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor->onReturnKey = [this] { finishEdit (true); };
        editor->onEscapeKey = [this] { finishEdit (false); };
        editor->onFocusLost = [this] { finishEdit (true); };
        addChildComponent (*editor);
        // The field's own size does not change now, so the new editor gets its bounds by this
        // direct call.
        resized();
    }
    editor->setText (formatBpm (bpm), juce::dontSendNotification);
    editor->setVisible (true);
    editor->grabKeyboardFocus();
    editor->selectAll();
    repaint();
}

void FenkBpmField::setBpm (double value)
{
    // NaN fails the comparison and so becomes 20; 12 gives 20 and 450 gives 300. `synced` is not
    // checked here but in the mouse handlers and beginEdit().
    const double clamped = std::min (value > 20.0 ? value : 20.0, 300.0);
    if (std::abs (clamped - bpm) > 1e-6)
    {
        bpm = clamped;
        repaint();
    }
    // Runs after the value is stored, so a listener that reads `bpm` finds the new tempo.
    if (onBpmChange)
        onBpmChange (clamped);
}

void FenkBpmField::setSynced (bool shouldBeSynced)
{
    if (synced == shouldBeSynced)
        return;
    synced = shouldBeSynced;
    // Typed text is dropped, not committed. A click still waiting for its timer is turned down by
    // beginEdit() while synced.
    if (synced)
        finishEdit (false);
    repaint();
}

void FenkBpmField::finishEdit (bool commit)
{
    // Hiding the editor takes its focus away, so onFocusLost can call in again with commit true.
    // isEditing() is false by then, which keeps an Escape from turning into a commit.
    if (! isEditing())
        return;
    const auto text = editor->getText();
    editor->setVisible (false);
    // Without a digit ("" or ".") the old tempo stays; read as a number, such text would be 0 and
    // clamp to 20.
    if (commit && text.containsAnyOf ("0123456789"))
        setBpm (text.getDoubleValue());
    repaint();
    // Let go of the editor once its own callback (which may be running now)
    // has returned.
    juce::Component::SafePointer<FenkBpmField> self (this);
    // When this runs, the field may be gone, or a new edit may have shown the same editor again;
    // in that case it must stay.
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr && ! self->isEditing())
            self->editor.reset();
    });
}

// Values within 0.05 of a whole number lose their decimal: 119.97 gives "120", 120.1 gives
// "120.1". The editor starts from this text too, so it is what an unchanged commit reads back.
juce::String FenkBpmField::formatBpm (double value)
{
    const double nearest = std::round (value);
    if (std::abs (value - nearest) < 0.05)
        return juce::String ((juce::int64) nearest);
    return juce::String (value, 1);
}

// The sign of deltaY sets the direction and its size is ignored. Rounding pulls the result onto
// the grid: 120.04 with a fine step up is 120.14 and becomes 120.1. The range is left to setBpm().
double FenkBpmField::nudged (double current, float deltaY, bool fine)
{
    if (deltaY == 0.0f)
        return current;
    const double step = (deltaY > 0.0f ? 1.0 : -1.0) * (fine ? 0.1 : 1.0);
    return std::round ((current + step) * 10.0) / 10.0;
}

void FenkBpmField::mouseDown (const juce::MouseEvent& e)
{
    if (synced || isEditing())
        return;
    // The first release has armed the edit timer; this second press disarms it, so a double click
    // resets the tempo without opening the editor.
    if (e.getNumberOfClicks() >= 2)
    {
        stopTimer();
        pendingEdit = false;
        setBpm (120.0);
    }
}

void FenkBpmField::mouseUp (const juce::MouseEvent& e)
{
    if (synced || isEditing())
        return;
    // A drag, a release outside the field or the second release of a double click arms nothing.
    // The wait leaves time for a second press to cancel the edit.
    if (getLocalBounds().contains (e.getPosition()) && ! e.mouseWasDraggedSinceMouseDown()
        && e.getNumberOfClicks() == 1)
    {
        pendingEdit = true;
        startTimer (430);
    }
}

void FenkBpmField::timerCallback()
{
    // A juce::Timer repeats until stopped; this one is meant to fire once.
    stopTimer();
    if (! pendingEdit)
        return;
    pendingEdit = false;
    beginEdit();
}

void FenkBpmField::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (synced || isEditing())
    {
        // The base class hands the event to the parent, so a scrolling container around the field
        // still gets it.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // A purely horizontal wheel move ends here; setBpm() would report the unchanged tempo to the
    // owner.
    if (wheel.deltaY == 0.0f)
        return;
    setBpm (nudged (bpm, wheel.deltaY, e.mods.isShiftDown()));
}

void FenkBpmField::resized()
{
    if (editor != nullptr)
        editor->setBounds (2, 1, std::max (getWidth() - 4, 0), std::max (getHeight() - 2, 0));
}

void FenkBpmField::paint (juce::Graphics& g)
{
    paintTempoBackground (g, *this, backgroundImage, 1.0f);
    if (isEditing())
        return;
    const auto text = formatBpm (bpm);
    auto font = tempoFont (*this, 9.5f, true);
    const float width = font.getStringWidthFloat (text);
    const float room = (float) getWidth() - 4.0f;
    // Text width grows roughly in line with font height, so the height is scaled by room / width:
    // 30 px of text in 24 px of room gives 9.5 * 24 / 30 = 7.6. It stops at 6.
    if (width > room && width > 0.0f)
        font = tempoFont (*this, std::max (room * 9.5f / width, 6.0f), true);
    g.setFont (font);
    g.setColour (synced ? fenkScaleAlpha (fenkpalette::dimText, 0.75) : fenkpalette::text);
    fenkui::drawText (g, text, getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void FenkTapButton::mouseDown (const juce::MouseEvent&)
{
    if (! active)
        return;
    // A tap during a fade starts the flash again at full. onTap runs on the press, so a tap's time
    // does not depend on how long the button is held.
    flashLevel = 1.0f;
    startTimer (16);
    repaint();
    if (onTap)
        onTap();
}

void FenkTapButton::timerCallback()
{
    // From 1.0 the level falls below 0.01 after 31 ticks, about half a second at 16 ms each; the
    // timer then stops until the next tap.
    flashLevel *= 0.86f;
    if (flashLevel < 0.01f)
    {
        flashLevel = 0.0f;
        stopTimer();
    }
    repaint();
}

void FenkTapButton::paint (juce::Graphics& g)
{
    paintTempoBackground (g, *this, backgroundImage, active ? 1.0f : 0.6f);
    if (flashLevel > 0.01f)
    {
        // The rectangles grow from the smallest to the largest and overlap, giving a soft glow. At
        // full flash the outer band has alpha 0.31, while the centre, covered by all four, reaches
        // about 0.61.
        const float insets[] = { 6.1f, 4.9f, 3.7f, 2.5f };
        for (int i = 0; i < 4; ++i)
        {
            const float a = (0.1f + 0.07f * (float) i) * flashLevel;
            const int alpha = a > 0.0f ? (a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f)) : 0;
            auto r = getLocalBounds().toFloat().reduced (insets[i]);
            r.setSize (std::max (0.0f, r.getWidth()), std::max (0.0f, r.getHeight()));
            g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) alpha));
            g.fillRoundedRectangle (r, 2.0f);
        }
    }
    g.setFont (tempoFont (*this, 10.0f, false));
    g.setColour (active ? fenkpalette::text : fenkScaleAlpha (fenkpalette::dimText, 0.45));
    fenkui::drawText (g, "TAP", getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
FenkPickCombo::FenkPickCombo()
{
    setTextWhenNoChoicesAvailable ("NO CHOICES AVAILABLE");
}

FenkPickCombo::~FenkPickCombo()
{
    onExtendMenu = nullptr;
    onItemPicked = nullptr;
}

bool FenkPickCombo::syncSelectedIndex (int index)
{
    // False tells the owner that the list was not brought in line, so the index has to be offered
    // again at a later poll.
    if (popupOpen)
        return false;
    // Zero stands for no input yet. The unsigned difference stays right when the counter wraps:
    // input at 4294967200 and now 54 are 150 ms apart.
    if (lastUserInputMs != 0 && juce::Time::getMillisecondCounter() - lastUserInputMs < 250u)
        return false;
    // Index -1 becomes ID 0, which ComboBox takes as no selection.
    if (getSelectedId() != index + 1)
        setSelectedId (index + 1, juce::dontSendNotification);
    return true;
}

void FenkPickCombo::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // Stamped before the base class acts, so a syncSelectedIndex() call made during the change is
    // already held back.
    lastUserInputMs = juce::Time::getMillisecondCounter();
    juce::ComboBox::mouseWheelMove (e, wheel);
}

bool FenkPickCombo::keyPressed (const juce::KeyPress& key)
{
    // Keys that are refused below count as input too.
    lastUserInputMs = juce::Time::getMillisecondCounter();
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    // nudgeSelectedItem and showPopupIfNotActive are private: ComboBox's own
    // key handling reaches them, for these keys without modifiers.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey
        || code == juce::KeyPress::rightKey || code == juce::KeyPress::returnKey)
        return juce::ComboBox::keyPressed (key);
    return false;
}

void FenkPickCombo::showPopup()
{
    if (fenkSelfOrParentDisabled (*this))
    {
        // ComboBox marks its menu as active before it calls showPopup(). hidePopup() takes the
        // mark back; with it left set, later clicks would open no menu.
        hidePopup();
        return;
    }
    // The owner's additions go into this local menu, not into the combo's stored items.
    auto menu = fenkComboPopupMenu (*this);
    if (onExtendMenu)
        onExtendMenu (menu);
    menu.setLookAndFeel (&getLookAndFeel());
    // Holds back syncSelectedIndex() until applyPopupResult() clears it. The combo may be deleted
    // while the menu is open, hence the safe pointer.
    popupOpen = true;
    juce::Component::SafePointer<juce::Component> self (this);
    fenkShowMenuAsync (menu, fenkComboPopupOptions (*this), [self] (int id) { applyPopupResult (self, id); });
}

void FenkPickCombo::applyPopupResult (juce::Component::SafePointer<juce::Component> combo, int itemId)
{
    auto* box = dynamic_cast<FenkPickCombo*> (combo.getComponent());
    if (box == nullptr)
        return;
    // Cleared before any callback and also for a dismissed menu (ID 0), or polling would stay
    // blocked.
    box->popupOpen = false;
    box->hidePopup();
    if (itemId == 0)
        return;
    // True means the owner has dealt with the item, and the selection stays as it was.
    if (box->onItemPicked && box->onItemPicked (itemId))
        return;
    // Sent synchronously so that the owner's model can follow at once; a poll that still saw the
    // old index would put it back.
    if (itemId != box->getSelectedId())
        box->setSelectedId (itemId, juce::sendNotificationSync);
}
