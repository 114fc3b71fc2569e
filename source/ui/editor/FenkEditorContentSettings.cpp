// FenkEditorContent: the gear's settings menu (display switches, skin,
// polyphony, eco mode, MPE, the MIDI-learn list, the border colour) and its
// result handler. The TUNING and UPDATES submenus are in
// FenkEditorContentSettingsTuning.cpp and FenkEditorContentSettingsUpdates.cpp,
// SYNC SOURCE in FenkEditorContentHeader.cpp. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkMidiLearnMap.h"
#include "processor/FenkProcessWide.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editor/FenkUiBorderMenuRow.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace ids = fenksettingsmenu;

//==============================================================================
// The menu

juce::PopupMenu FenkEditorContent::buildSettingsMenu (juce::Array<juce::MidiDeviceInfo>& devices,
                                                      std::vector<FenkMidiMapping>& mappings)
{
    // Menu IDs for MIDI mappings and sync inputs are positions in a list, so both lists are handed
    // back to the caller. handleSettingsMenuResult() must get these same lists, or an ID could
    // point at a different entry.
    juce::PopupMenu menu;
    menu.addItem (ids::pauseAnimations, "PAUSE ANIMATIONS ON KNOB TURN / SCROLL", true, settingsFlags.pauseAnimOnDrag);
    menu.addItem (ids::alwaysShowBody, "ALWAYS SHOW BODY", true, settingsFlags.showBodyAlways);
    menu.addItem (ids::highContrast, "HIGH CONTRAST", true, settingsFlags.highContrast);
    menu.addItem (ids::zebra, "ZEBRA", true, settingsFlags.zebra);
    menu.addItem (ids::hidePlayheadTrails, "HIDE PLAYHEAD TRAILS", true, settingsFlags.hidePlayheadTrails);
    // MPE and eco mode are ticked from the processor's live values, not from settingsFlags, so the
    // menu shows what is in effect even when the saved preference differs.
    menu.addItem (ids::mpeInput, "MPE INPUT", true, processor.environment.mpeInput.load());
    menu.addItem (ids::scrollPresetNames, "SCROLL LONG PRESET NAMES", true, settingsFlags.scrollPresetNames);
    menu.addItem (ids::keyboardShortcuts, "KEYBOARD SHORTCUTS", true, settingsFlags.keyShortcuts);

    juce::PopupMenu skins;
    // The ID is skinDefault plus the skin index; the result handler subtracts skinDefault to get
    // the index back. Another skin needs an item here, a case there and a wider range in
    // followProcessWideLook().
    skins.addItem (ids::skinDefault, "DEFAULT", true, skinState.skinIndex == 0);
    skins.addItem (ids::skinDefault + 1, "CARAPACE", true, skinState.skinIndex == 1);
    menu.addSubMenu ("SKIN", skins);

    juce::PopupMenu voices;
    const int poly = fenkprocess::processPolyphony();
    for (int i = 0; i < 4; ++i)
    {
        // Label, tick and result handler all go through polyphonyForId(), so the number shown is
        // the number set. If the current polyphony is none of the four values, no item is ticked.
        const int value = ids::polyphonyForId (ids::polyphony32 + i);
        voices.addItem (ids::polyphony32 + i, juce::String (value), true, poly == value);
    }
    menu.addSubMenu ("POLYPHONY", voices);

    menu.addItem (ids::ecoMode, "ECO MODE", true, processor.environment.ecoMode.load());

    buildSyncSourceMenu (menu, devices);

    // Collected once per opening and used for both the item texts and the later lookup, so the two
    // can't disagree.
    mappings = collectMidiMappings();
    juce::PopupMenu learn;
    addMidiLearnItems (learn, mappings);
    menu.addSubMenu ("MIDI LEARN", learn);

    juce::PopupMenu tuningMenu;
    addTuningMenu (tuningMenu);
    // The dot on the submenu's own row shows that a tuning is active without opening it; a null
    // image leaves the row plain. UPDATES below does the same.
    menu.addSubMenu ("TUNING", tuningMenu, true,
                     processor.isTuningActive() ? fenkMakeDotDrawable ("fenkTuningDot") : nullptr);

    juce::PopupMenu updates;
    addUpdatesMenu (updates);
    menu.addSubMenu ("UPDATES", updates, true, isUpdateAvailable() ? fenkMakeDotDrawable ("fenkUpdateDot") : nullptr);

    juce::Component::SafePointer<FenkEditorContent> self (this);
    // A picked colour goes from the row straight to setBorderColorIndex(); the result handler has
    // no case for it. The SafePointer covers an editor closed while its menu is still open.
    auto row = std::make_unique<FenkUiBorderMenuRow> (getUiBorderColor (processor), [self] (int index) {
        if (self != nullptr)
            self->setBorderColorIndex (index);
    });
    menu.addCustomItem (ids::borderColor, std::move (row), nullptr, FenkUiBorderMenuRow::caption);
    return menu;
}

void FenkEditorContent::showSettingsMenu()
{
    juce::Array<juce::MidiDeviceInfo> devices;
    std::vector<FenkMidiMapping> mappings;
    auto menu = buildSettingsMenu (devices, mappings);
    juce::Component::SafePointer<FenkEditorContent> self (this);
    // The menu answers after this method has returned, so the lists are captured by value. That
    // also fixes the numbering: firstSyncInput + 2 still means the third device of this opening,
    // even if one was unplugged meanwhile.
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                       [self, devices, mappings] (int id) {
                           if (self != nullptr)
                               self->handleSettingsMenuResult (id, devices, mappings);
                       });
}

//==============================================================================
// Results

void FenkEditorContent::handleSettingsMenuResult (int id, const juce::Array<juce::MidiDeviceInfo>& devices,
                                                  const std::vector<FenkMidiMapping>& mappings)
{
    auto& settings = processor.userSettings;
    // Flips the editor's flag and saves it as 1 or 0 under the given key. It applies nothing, so
    // each case below does its own refresh after it.
    auto toggle = [&settings] (bool& flag, const char* key) {
        flag = ! flag;
        settings.setValue (key, flag ? 1 : 0);
    };

    switch (id)
    {
        case ids::pauseAnimations: toggle (settingsFlags.pauseAnimOnDrag, "pauseAnimOnDrag"); return;
        case ids::alwaysShowBody:
            toggle (settingsFlags.showBodyAlways, "showBodyAlways");
            // Also kept as a property of the plugin state, next to the user setting. The null undo
            // manager keeps the switch out of the undo history.
            processor.parameters.state.setProperty ("showBodyAlways", settingsFlags.showBodyAlways, nullptr);
            // Visibility is settled before the relayout, because showing or hiding bodies is what
            // changes the height.
            refreshBodyVisibility();
            applySectionVisibility();
            relayoutAfterHeightChange();
            return;
        case ids::highContrast:
            toggle (settingsFlags.highContrast, "highContrast");
            refreshContrastMode();
            return;
        case ids::zebra:
            toggle (settingsFlags.zebra, "zebra");
            // The value is shared by the whole process; other open editors pick it up in
            // followProcessWideLook().
            fenkZebraShading.exchange (settingsFlags.zebra ? 1 : 0);
            repaint();
            return;
        case ids::hidePlayheadTrails:
            toggle (settingsFlags.hidePlayheadTrails, "hidePlayheadTrails");
            repaint();
            return;
        case ids::mpeInput:
        {
            const bool on = ! processor.environment.mpeInput.load();
            processor.environment.mpeInput.store (on);
            settings.setValue ("mpeInput", on ? 1 : 0);
            return;
        }
        case ids::scrollPresetNames: setScrollPresetNames (! settingsFlags.scrollPresetNames); return;
        case ids::keyboardShortcuts: toggle (settingsFlags.keyShortcuts, "keyShortcuts"); return;
        case ids::skinDefault:
        case ids::skinDefault + 1:
            // The choice goes to three places: the process-wide value for other editors, the saved
            // setting, and this editor. skinDefault + 1, for example, stores 1 in each.
            fenkcarapace::selectedSkin.exchange (id - ids::skinDefault);
            settings.setValue ("skin", id - ids::skinDefault);
            setSkin (id - ids::skinDefault);
            return;
        case ids::polyphony32:
        case ids::polyphony32 + 1:
        case ids::polyphony32 + 2:
        case ids::polyphony32 + 3:
        {
            const int value = ids::polyphonyForId (id);
            // The new count is set before growVoicePool() runs, so the pool is never asked to grow
            // under the old one.
            fenkprocess::setProcessPolyphony (value);
            settings.setValue ("polyphony", value);
            processor.growVoicePool();
            repaint();
            return;
        }
        case ids::ecoMode:
        {
            // FENK_ECO holds the live value; the preference still changes.
            const bool before = processor.environment.ecoMode.load();
            if (! processor.environment.ecoForcedByEnvironment)
                processor.environment.ecoMode.store (! before);
            settings.setValue ("ecoMode", before ? 0 : 1);
            return;
        }
        case ids::clearAllMidiLearn: confirmClearAllMidiLearn (mappings); return;
        default: break;
    }

    // The upper bound is the size of the copied list: with five mappings only offsets 0 to 4 are
    // accepted, and a higher ID goes on to the range checks below.
    if (id >= ids::firstMidiMapping && id - ids::firstMidiMapping < (int) mappings.size())
    {
        forgetMidiMapping (mappings[(size_t) (id - ids::firstMidiMapping)]);
        return;
    }
    // The range runs over the whole submenu, including its disabled text rows.
    // handleTuningMenuResult() ignores IDs it has no action for.
    if (id >= ids::tuningStatus && id <= ids::mtsNoMaster)
    {
        handleTuningMenuResult (id);
        return;
    }
    if (id >= ids::updateStatus && id <= ids::updateAutoCheck)
    {
        handleUpdatesMenuResult (id);
        return;
    }

    // SYNC SOURCE (standalone only).
    if (! topBarState.isStandalone)
        return;
    if (id == ids::syncInternal)
    {
        // An empty identifier and name select the internal clock instead of a MIDI input.
        processor.setStandaloneSyncSource ({}, {});
        refreshStandaloneTempo();
    }
    else if (id >= ids::firstSyncInput && id < ids::syncMissing && id - ids::firstSyncInput < devices.size())
    {
        // Taken by position from the list the menu was built with; the bounds check above has
        // already ruled out an index past its end.
        const auto& d = devices.getReference (id - ids::firstSyncInput);
        processor.setStandaloneSyncSource (d.identifier, d.name);
        refreshStandaloneTempo();
    }
}

// Compares the shared values with this editor's own and acts only on a difference, so calling it
// again with nothing changed does no work. Skin and zebra are taken over without saving them; high
// contrast is written to this instance's settings too.
void FenkEditorContent::followProcessWideLook()
{
    // Another editor of the process chose a skin or the zebra shading.
    const int skin = fenkcarapace::selectedSkin.load();
    // A value outside 0 and 1 is ignored, so the editor keeps its present skin. A negative zebra
    // value below is treated the same way.
    if (skin >= 0 && skin <= 1 && skin != skinState.skinIndex)
        setSkin (skin);
    const int z = fenkZebraShading.load();
    if (z >= 0 && (z == 1) != settingsFlags.zebra)
    {
        settingsFlags.zebra = z == 1;
        repaint();
    }
    // The palette is process-wide: this instance's settings object takes the
    // choice too, so that it neither reads nor later writes the old value.
    if (fenkpalette::highContrast != controlsHighContrast)
    {
        // Written before the refresh, so anything that reads the setting during it already gets
        // the new choice.
        processor.userSettings.setValue ("highContrast", fenkpalette::highContrast ? 1 : 0);
        refreshContrastMode();
    }
}

//==============================================================================
// MIDI LEARN

std::vector<FenkMidiMapping> FenkEditorContent::collectMidiMappings() const
{
    // Walks the controllers in ascending order, which is also the order of the menu rows. An empty
    // ID means the controller has no mapping.
    std::vector<FenkMidiMapping> list;
    for (int cc = 0; cc < FenkMidiLearnMap::numControllers; ++cc)
    {
        const auto id = processor.midiLearn.midiLearnMap.paramOf (cc);
        // IDs that name nothing (a parameter of an older build) are neither
        // listed nor counted.
        if (id.isNotEmpty() && processor.isMidiLearnable (id))
            list.push_back ({ cc, id });
    }
    return list;
}

void FenkEditorContent::addMidiLearnItems (juce::PopupMenu& sub, const std::vector<FenkMidiMapping>& mappings) const
{
    // An empty list gives one disabled row, so the submenu can still be opened but offers nothing
    // to forget or clear.
    if (mappings.empty())
    {
        sub.addItem (ids::noMidiMappings, "NO MIDI MAPPINGS", false, false);
        return;
    }
    sub.addSectionHeader ("CLICK A MAPPING TO FORGET IT");
    // The row's position is its ID offset: the third mapping gets firstMidiMapping + 2, which the
    // handler turns back into mappings[2].
    for (size_t i = 0; i < mappings.size(); ++i)
        sub.addItem (ids::firstMidiMapping + (int) i,
                     midiParamLabel (mappings[i].parameterId) + "  CC " + juce::String (mappings[i].cc), true, false);
    sub.addSeparator();
    sub.addItem (ids::clearAllMidiLearn, "CLEAR ALL MIDI LEARN", true, false);
}

void FenkEditorContent::forgetMidiMapping (const FenkMidiMapping& mapping)
{
    // By the copied ID: a controller re-learned for another parameter while
    // the menu was open stays; a mapping already gone saves nothing.
    if (mapping.cc >= 0 && mapping.cc < FenkMidiLearnMap::numControllers
        && processor.midiLearn.midiLearnMap.paramOf (mapping.cc) == mapping.parameterId)
        processor.forgetMidiLearnForParam (mapping.parameterId);
    repaint();
}

void FenkEditorContent::confirmClearAllMidiLearn (const std::vector<FenkMidiMapping>& mappings)
{
    // NO is the default: a stray Return forgets nothing.
    juce::Component::SafePointer<FenkEditorContent> self (this);
    // The count is that of the rows listed when the menu opened. It is used only for this text;
    // the list isn't passed on to the answer.
    FenkDialogs::askYesNo (dialogParent(), "CLEAR ALL MIDI LEARN",
                           "Forget all " + juce::String ((int) mappings.size())
                               + " MIDI mappings? This applies to every Fenk instance and preset.",
                           [self] {
                               if (self == nullptr)
                                   return;
                               // A learn still waiting for a controller is cancelled first,
                               // otherwise the next controller movement could add a mapping
                               // straight after the clearing.
                               self->cancelMidiLearnArm();
                               self->processor.clearAllMidiLearn();   // saves and tells the other instances when one was set
                               self->repaint();
                           });
}

//==============================================================================
// BORDER COLOR

void FenkEditorContent::setBorderColorIndex (int index)
{
    // Anything outside -1 to 5 is pulled to the nearer end, so 9 is stored as 5. The windows are
    // updated afterwards because they read the index back from the state.
    setUiBorderColor (processor, juce::jlimit (-1, 5, index));   // state only: no undo
    applyBorderColorToWindows();
}

// Lists the windows that exist at the moment; those not yet created are null and are skipped by
// add. A new kind of window has to be added here to follow the border colour.
std::vector<juce::Component*> FenkEditorContent::borderedWindows()
{
    std::vector<juce::Component*> windows;
    auto add = [&windows] (juce::Component* c) {
        if (c != nullptr)
            windows.push_back (c);
    };
    if (drawEditorWindows != nullptr)
        for (auto* w : drawEditorWindows->all())
            add (w);
    add (responseEditorWindow.get());
    add (eqEditorWindow.get());
    add (listenPanel.get());
    add (sampleBrowser.get());
    add (modMatrixWindow.get());
    add (patternWindow.get());
    add (xyPopout.get());
    add (rezPopoutWindow.get());
    add (macroPopout.get());
    add (sequenceEditor.get());
    add (presetBrowser.get());
    add (saveDialog.get());
    return windows;
}

// Reads the index from the state instead of taking it as an argument, so it can be called after
// any change of that state and gives every window the same colour.
void FenkEditorContent::applyBorderColorToWindows()
{
    const int index = getUiBorderColor (processor);
    // Null while the content isn't inside a plugin editor; the separate windows below are updated
    // all the same.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
    {
        fenkSetBorderIdx (editor, index);
        editor->repaint();
    }
    for (auto* w : borderedWindows())
    {
        fenkSetBorderIdx (w, index);
        w->repaint();
    }
}
