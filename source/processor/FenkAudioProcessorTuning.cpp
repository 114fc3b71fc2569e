// The processor's tuning operations. The work is done by FenkNoteTuning
// (tables, MTS-ESP, note filter) on the processor's own state tree and undo
// manager; see FenkNoteTuning.h for the thread contract.
#include "processor/FenkAudioProcessor.h"

// The scale goes into the processor's state tree with the undo manager at hand. The tuning member,
// which answers the note queries further down, is not passed in here. Result and error text come
// straight from FenkNoteTuning.
bool FenkAudioProcessor::loadTuningScl (const juce::String& text, const juce::String& displayName, juce::String& error)
{
    return FenkNoteTuning::loadTuningScl (parameters.state, &undoManager, text, displayName, error);
}

bool FenkAudioProcessor::loadTuningKbm (const juce::String& text, const juce::String& displayName, juce::String& error)
{
    return FenkNoteTuning::loadTuningKbm (parameters.state, &undoManager, text, displayName, error);
}

void FenkAudioProcessor::resetTuning() { FenkNoteTuning::resetTuning (parameters.state, &undoManager); }
void FenkAudioProcessor::clearTuningKbm() { FenkNoteTuning::clearTuningKbm (parameters.state, &undoManager); }
bool FenkAudioProcessor::hasTuningScl() const { return FenkNoteTuning::hasTuningScl (parameters.state); }
bool FenkAudioProcessor::hasTuningKbm() const { return FenkNoteTuning::hasTuningKbm (parameters.state); }
juce::String FenkAudioProcessor::getTuningName() const { return FenkNoteTuning::getTuningName (parameters.state); }

// Unlike the load, reset and clear calls, this one hands over no undo manager, so the change is
// not offered to it from here.
void FenkAudioProcessor::setTuningIgnoreMts (bool shouldIgnore)
{
    FenkNoteTuning::setTuningIgnoreMts (parameters.state, shouldIgnore);
}

juce::String FenkAudioProcessor::getMtsScaleName() const { return tuning.getMtsScaleName(); }
bool FenkAudioProcessor::mtsHasMaster() const { return tuning.mtsHasMaster(); }
bool FenkAudioProcessor::isTuningStandard() const noexcept { return tuning.isTuningStandard(); }

// Either reason is enough: while MTS is active for the UI the result is true even with standard
// tables, and otherwise it is true as soon as the tables are not standard.
bool FenkAudioProcessor::isTuningActive() const noexcept
{
    return tuning.isMtsActiveForUi() || ! tuning.isTuningStandard();
}

// Carries the tuning from the state tree into the tuning member; queries such as
// tuneNoteToFrequency go through that member and are not given the tree.
void FenkAudioProcessor::loadTuningFromState() { tuning.loadFromState (parameters.state); }

bool FenkAudioProcessor::updateMtsState (bool mpeInputOn) noexcept { return tuning.updateMtsState (mpeInputOn); }
void FenkAudioProcessor::filterUnmappedNotes (juce::MidiBuffer& midi) noexcept { tuning.filterUnmappedNotes (midi); }

double FenkAudioProcessor::tuneNoteToFrequency (int key, int channel) const noexcept
{
    return tuning.tuneNoteToFrequency (key, channel);
}

bool FenkAudioProcessor::tuningAllowsNote (int key, int channel) const noexcept
{
    return tuning.tuningAllowsNote (key, channel);
}

float FenkAudioProcessor::tunedNotePitch (int key, double frequency) const noexcept
{
    return tuning.tunedNotePitch (key, frequency);
}

int FenkAudioProcessor::nearestTunedNote (double hz) const noexcept { return tuning.nearestTunedNote (hz); }
