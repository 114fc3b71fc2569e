#pragma once

#include "analysis/FenkSampleAnalysis.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

class FenkAudioProcessor;

// What a sample import tells its caller (the editor shows the notice and the
// chord and kept-slot messages). Written only when the analysis succeeded,
// except failure, which says why it did not.
struct FenkSampleImportReport
{
    juce::ValueTree keptModulation;     // the PLAY-driven MOD slots kept across a reset
    std::vector<int32_t> modSlotsNotKept; // of those, the ones that found no free slot
    bool modulationRestored = false;
    bool chordDetected = false;
    float lowestNoteHz = 0.0f;
    int32_t detectedNoteCount = 0;
    std::vector<int32_t> lockedSections; // locked sections the import would have changed
    juce::String notice;                 // "Locked sections not changed: ..." or empty
    FenkSampleImport::AnalysisFailure failure = FenkSampleImport::AnalysisFailure::none;
};

namespace FenkSampleImport
{
// The import MOD slots by role, in importModSlotIds.
enum ImportSlotRole : int
{
    gainLfoSlot = 0,
    pitchLfoSlot,
    cutoffLfoSlot,
    airEnvelopeSlot,
    pitchEnvelopeSlot,
    cutoffCurveSlot,
    secondPitchEnvelopeSlot,
    numImportSlots
};

// The lowest inactive MOD slot, or -1 when all twelve are active; cleared
// to its defaults first when clearFirst is set.
int32_t firstFreeModSlot (FenkAudioProcessor& processor, bool clearFirst);

// The 0..1 value of a MOD slot's "rate" for hz: 0.05 Hz is 0, 200 Hz is 1.
float lfoRateValue (float hz);

// Sets a parameter to a value in its own units without a change gesture; a
// missing parameter or a value that is not finite is skipped.
void setSlotParam (FenkAudioProcessor& processor, const juce::String& id, float value);

struct ImportContext
{
    FenkAudioProcessor& processor;
    juce::UndoManager* undo = nullptr;
};

// One import LFO onto a free slot routed to targetId ("gain", "pitch" or
// "cutoff"); slotOut receives the slot. Nothing unless the descriptor is
// enabled and both the target and a free slot exist.
void setupImportLfo (const ImportContext& context, const FenkImportLfo& descriptor, const juce::String& targetId,
                     int32_t& slotOut);
} // namespace FenkSampleImport
