#pragma once

#include "engine/FenkNoteHandler.h"
#include "engine/FenkTableGenerator.h"

// The processor's note hooks: what the subsystems that already exist do at
// a note event. An idle engine asks the table generator for a forced
// regeneration (lock-free: atomics and a coalesced semaphore post). The
// PLAY, MOD slot and rack steps keep the defaults of FenkNoteHooks until
// those subsystems override them here.
class FenkEngineNoteHooks : public FenkNoteHooks
{
public:
    explicit FenkEngineNoteHooks (FenkTableGenerator& generatorToWake) noexcept : generator (generatorToWake) {}

    void requestForcedRegeneration() noexcept override { generator.requestRegeneration(); }

private:
    FenkTableGenerator& generator;
};
