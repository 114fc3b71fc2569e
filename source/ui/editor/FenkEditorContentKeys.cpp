// FenkEditorContent: the key shortcuts of the main editor. Escape always
// works (it ends the MIDI-learn arm, the AIR COLOR popup or ASSIGN mode, in
// that order, then hides a shown help box); every other key needs the
// "keyShortcuts" setting. While an owned dialog or editing window shows, the
// content takes no key at all. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

namespace
{
namespace sections = fenkeditorsections;

// The character a key stands for: its text character, else its key code
// when that is a printable ASCII character (tests and some hosts send the
// key code alone).
juce::juce_wchar keyCharacter (const juce::KeyPress& key)
{
    const auto text = key.getTextCharacter();
    if (text != 0)
        return text;
    const int code = key.getKeyCode();
    return code >= 32 && code < 127 ? (juce::juce_wchar) code : 0;
}
} // namespace

bool FenkEditorContent::keyPressed (const juce::KeyPress& key)
{
    if (isAnyDialogShowing())
        return false;
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        if (modSourceDrag.cancel())   // a MOD source drag ends with nothing routed
            return true;
        if (midiLearnView.midiArmedId.isNotEmpty())
        {
            cancelMidiLearnArm();
            return true;
        }
        if (airColorPopup.isOpen())
        {
            airColorPopup.close();
            return true;
        }
        if (modView.assignModSlot >= 0)
        {
            toggleAssignMode (modView.assignModSlot);   // its own slot: ends ASSIGN mode
            return true;
        }
        if (! helpOverlay.getTipArea().isEmpty())
        {
            hideHelpTip();   // help mode stays on
            return true;
        }
        return false;
    }

    if (! settingsFlags.keyShortcuts || mods.isCommandDown() || mods.isAltDown())
        return false;

    const auto c = keyCharacter (key);
    if (! mods.isShiftDown() && c >= '0' && c <= '9')
    {
        // 1..9, 0 follow the screen order: WAVETABLE .. POST.
        const int position = c == '0' ? 9 : (int) (c - '1');
        toggleSection (sections::screenOrder()[(size_t) position]);
        return true;
    }
    if (code == juce::KeyPress::endKey)
    {
        processor.blockRun.resetRequest.store (true);   // the PANIC button's request
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        if (! mods.isShiftDown())
            return false;
        if (headerActions.resetPatch)
            headerActions.resetPatch();
        return true;
    }
    const auto lower = juce::CharacterFunctions::toLowerCase (c);
    if (mods.isShiftDown())
    {
        // Shift + Q, W, E, R, T, Y, U: the effect at rack position 0..6.
        static const juce::String rackKeys ("qwertyu");
        if (const int position = rackKeys.indexOfChar (lower); position >= 0 && lower != 0)
        {
            const auto order = fenkfx::FxRackState::unpackOrder (processor.fxRackState.orderWord());
            toggleFxBypass (order[(size_t) position]);
            return true;
        }
    }
    if (c == '~')
    {
        setHelpEnabled (! hoverHelp.helpEnabled);   // also the "?" toggle, the tip box and a repaint
        return true;
    }
    if (mods.isShiftDown())
        return false;
    if (lower == 'm')
    {
        toggleModMatrix();
        return true;
    }
    if (lower == 'p')
    {
        togglePatternWindow();   // PLAY: the PATTERN window
        return true;
    }
    return false;
}
