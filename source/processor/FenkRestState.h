#pragma once

#include "fx/FenkFxParams.h"
#include "fx/FenkPostParams.h"
#include "state/FenkParamSnapshot.h"

#include <atomic>
#include <cstdint>

// Silence at rest and the settings stamps that let a block skip work
// (source/processor/FenkAudioCallback.cpp, source/processor/FenkQuietBlock.cpp).
struct FenkRestState
{
    // Silence at rest: while a block's output stays +0, the output stages
    // whose state is at rest pass it on unlooked-at (each leaves the state
    // sample-by-sample work would). False (tests): every stage works every
    // sample, the reference the rest path is compared with bit for bit.
    bool restPathEnabled = true;
    // Blocks whose silence went through every such stage unlooked-at (audio
    // thread; the bench and tests read it between blocks).
    uint64_t silentBlocksPassed = 0;
    // Settings stamp of the block's parameter snapshots: every change of a
    // parameter's raw value adds one to parameterChanges (the state's
    // listener of every parameter hears of each, on the thread that made it,
    // right after the raw value is stored), and the response curves count
    // their own changes. While the stamp holds, the effect and POST snapshots
    // are the last block's (with restPathEnabled false, taken every block).
    std::atomic<uint32_t> parameterChanges { 0 };
    fenkparams::SnapshotMemo<fenkfx::FxParams> fxSnapshotMemo;
    fenkparams::SnapshotMemo<fenkpost::PostParams> postSnapshotMemo;
    uint64_t blockSettingsStamp = 0; // this block's, read at its start
    // No voice of the pool is active at the block's start and its MIDI
    // (PLAY's and the preview's notes joined) holds no event, so none starts
    // before LISTEN's pitch follower at the end of the walk: the stages that
    // look for sounding or newest voices know there are none without walking
    // the pool. Set after the PLAY step (false with restPathEnabled false).
    bool voicesAtRest = false;
    // Quiet blocks (FenkQuietBlock.cpp); false (tests): every block runs in
    // full. stateChanges: one more for every change the state tree's listener
    // hears (any property, child or redirection, on the thread that made it).
    bool quietPathEnabled = true;
    std::atomic<uint32_t> stateChanges { 0 };
};
