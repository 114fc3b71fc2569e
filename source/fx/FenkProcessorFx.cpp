// The processor's side of the effects rack: its state keys, the per-block
// copy into the rack and the parameter snapshot.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::initialiseFxRack()
{
    fxParamSources.bind ([this] (const char* id) -> const std::atomic<float>* { return parameters.getRawParameterValue (id); });
    loadFxStateFromTree (true);
    fxStateListener = std::make_unique<fenkfx::FxStateListener> (parameters.state,
                                                                 [this] (bool resetInvalid) { loadFxStateFromTree (resetInvalid); });
}

void FenkAudioProcessor::loadFxStateFromTree (bool resetInvalidOrder)
{
    fxRackState.loadFromTree (parameters.state, resetInvalidOrder);
}

void FenkAudioProcessor::setFxOrder (const std::array<int, 7>& order, juce::UndoManager* undo)
{
    fxRackState.setOrder (parameters.state, order, undo);
}

void FenkAudioProcessor::setFxBypass (int type, bool bypassed, juce::UndoManager* undo)
{
    fxRackState.setBypass (parameters.state, type, bypassed, undo);
}

void FenkAudioProcessor::clearFxOrderProperties()
{
    fenkfx::FxRackState::clearOrderProperties (parameters.state);
}

void FenkAudioProcessor::applyFxRackState() noexcept
{
    fxMasterBypassed = fxRackState.applyTo (fxRack);
}

fenkfx::FxParams FenkAudioProcessor::snapshotFxParams() const noexcept
{
    return fenkfx::snapshotFxParams (fxParamSources,
                                     [this] (const std::atomic<float>* raw) { return curveBank.curvedValue (raw); });
}

void FenkAudioProcessor::prepareFxRack (double rate)
{
    // The flags go in before prepare too, so that an effect already active
    // starts at full level instead of fading in.
    applyFxRackState();
    fxRack.prepare (rate);
    applyFxRackState();
    syncMultiplier.reset();
}

void FenkAudioProcessor::advanceSyncedFxPhase (const std::array<bool, 3>& routed, const std::array<float, 3>& modValues,
                                               const fenkfx::SyncMultiplier::BlockInfo& block) noexcept
{
    for (int j = 0; j < fenkfx::SyncMultiplier::numEffects; ++j)
        syncMultiplier.setSettings (j, fxRackState.syncMultSet (j), fxRackState.syncMultSwitch (j));
    syncMultiplier.advance (fxParams, routed, modValues, block);
}
