#pragma once

#include <atomic>

// Settings and environment read at construction, and the switches the
// settings menu flips (source/processor/FenkAudioProcessor.cpp).
struct FenkProcessorEnvironment
{
    // MPE INPUT and ECO MODE: the settings menu switches them while the
    // audio thread reads them, so they are atomics.
    std::atomic<bool> mpeInput { false };
    std::atomic<bool> ecoMode { true };
    bool ecoForcedByEnvironment = false;
    bool regenIgnoreNonRealtime = false;   // FENK_REGEN_IGNORE_NONREALTIME set
    bool offlineRenderForced = false;      // FENK_OFFLINE_RENDER set
    std::atomic<double> standaloneTempo { 120.0 };   // standalone build only; 20..300
    bool midiLearnLogEnabled = false;      // "Fenk_midilearn_debug.flag" beside the settings
    // Set once the editor content is built; never cleared. The generator
    // thread reads it.
    std::atomic<bool> editorCreated { false };
};
