#pragma once

#include <juce_core/juce_core.h>

// The gear's settings menu: its item ids and the MIDI-learn rows it lists.
// The result handler (FenkEditorContent::handleSettingsMenuResult) acts on
// these ids; 0 is a dismissed menu.

// One learned mapping as the MIDI LEARN submenu lists it.
struct FenkMidiMapping
{
    int cc = -1;               // 0..127
    juce::String parameterId;
};

namespace fenksettingsmenu
{
enum Id
{
    pauseAnimations = 1,
    alwaysShowBody = 2,
    highContrast = 3,
    hidePlayheadTrails = 4,
    mpeInput = 5,
    scrollPresetNames = 7,
    borderColor = 8,           // the custom row acts itself; the id does nothing
    keyboardShortcuts = 9,
    zebra = 10,
    skinDefault = 20,          // + skin index
    polyphony32 = 30,          // 30..33: 32, 64, 128, 256
    ecoMode = 40,
    clearAllMidiLearn = 298,
    noMidiMappings = 299,
    firstMidiMapping = 300,    // + position in the copied mapping list
    tuningStatus = 1000,
    tuningPaused = 1001,
    loadScala = 1010,
    loadKeyboardMap = 1011,
    clearKeyboardMap = 1012,
    resetTuning = 1013,
    ignoreMts = 1014,
    mtsNoMaster = 1015,
    updateStatus = 1100,
    updateDownload = 1101,
    updateCheckNow = 1102,
    updateAutoCheck = 1103,
    syncInternal = 1200,
    firstSyncInput = 1201,     // + position in the copied input list
    syncMissing = 1299,
};

// The POLYPHONY choices of ids 30..33.
inline int polyphonyForId (int id) noexcept
{
    switch (id)
    {
        case 30: return 32;
        case 31: return 64;
        case 32: return 128;
        case 33: return 256;
        default: return 64;
    }
}
} // namespace fenksettingsmenu
