#pragma once

#include <atomic>
#include <vector>

// The REZN8R side chain's working values (source/processor/FenkProcessorRez.cpp)
// and its look-ahead latency (source/processor/FenkProcessorBlockModulation.cpp).
struct FenkRezRuntime
{
    std::vector<float> rezMono;
    bool rezTrackerRan = false;
    int rezPresenceHold = 0;
    std::atomic<int> rezLookaheadPublished { 0 };
    const std::atomic<float>* rezLookRaw = nullptr;   // "fxRez_sclook", "fxRez_mode", "fxRez_scrange"
    const std::atomic<float>* rezModeRaw = nullptr;
    const std::atomic<float>* rezRangeRaw = nullptr;
    std::atomic<bool> latencyChangePending { false };
};
