#pragma once

#include "processor/FenkHostTransport.h"
#include "processor/FenkTempoSync.h"

#include <array>

// The tempo values of the block and the MOD slots' SYNC MULT
// (source/processor/FenkProcessorTransport.cpp).
struct FenkTempoState
{
    FenkExternalClock* externalClock = nullptr;
    double hostBpm = 120.0;   // the block's tempo as reported (may be 0 or below for a broken host)
    float fxTempo = 120.0f;   // the rack's tempo: the last usable tempo, 120 until one arrives
    // The SYNC MULT of the 12 MOD slots (source/processor/FenkTempoSync.h);
    // every slot locks to the song again when the transport starts.
    std::array<fenksync::SyncMultRuntime, 12> modSyncMult;
};
