#pragma once

#include "analysis/FenkSampleImportRun.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// What one sample import will change, under the preset lock mask: the
// ordered parameter writes that pass the locks, and the gates and values of
// everything that is not a plain parameter (envelope segment shapes, drawn
// cycles, the import MOD slots, FILTER 2, the POST image stage, the source
// frames). Pure computation on the message thread; a plan owns its strings.
struct ResynthesisParamPlan
{
    struct ParamWrite
    {
        juce::String id;
        float value = 0.0f; // in the parameter's own units
        bool valid = false; // true for every appended write
    };

    ResynthesisParamPlan (const FenkSampleImportResult& result, uint32_t lockMask);

    std::vector<ParamWrite> writes; // each ID at most once, in list order
    bool clearLiteralWavetable = false;
    bool storeSourceFrames = false;
    bool writeAmpEnvShapes = false;
    bool writeFilterEnvShapes = false;
    std::array<int32_t, 3> ampEnvShapeTypes { 1, 1, 1 };
    std::array<float, 3> ampEnvShapeBends { 0.0f, 0.0f, 0.0f };
    std::array<int32_t, 3> filterEnvShapeTypes { 1, 1, 1 };
    std::array<float, 3> filterEnvShapeBends { 0.0f, 0.0f, 0.0f };
    bool importModSlots = false;
    bool drawnCycleA = false;
    bool drawnCycleB = false;
    std::array<float, 2048> drawnSamplesA {};
    std::array<float, 2048> drawnSamplesB {};
    bool enableStereoImage = false;
    bool enableResoFilter2 = false;
    bool airEnvelope = false;
    float airEnvelopeDepth = 0.0f;
    float airEnvelopeDecay = 0.0f;
    bool pitchEnvelope = false;
    float pitchEnvelopeSemitones = 0.0f;
    float pitchEnvelopeDecay = 0.0f;
    float pitchEnvelopeDecayBend = -1.0f;
    int32_t pitchEnvelopeDecayType = 3;
    float pitchEnvelopeAttack = 0.001f;
    float pitchEnvelopeAttackBend = 0.0f;
    int32_t pitchEnvelopeAttackType = 1;
    bool cutoffCurve = false;
    juce::String cutoffCurveText;
    float cutoffCurveSeconds = 0.0f;
    float cutoffCurveDepth = 0.0f;
    uint32_t appliedLockMask = 0;
};

// Appends one write (valid true).
void appendParamWrite (std::vector<ResynthesisParamPlan::ParamWrite>& list, const juce::String& id, float value);

// Every parameter write of a result, before the locks: engines A and B, the
// controls, pitch, filter and envelopes, body, unison, image and the
// resonator FILTER 2. The result's valid flag is not looked at.
std::vector<ResynthesisParamPlan::ParamWrite> collectResynthesisParamWrites (const FenkSampleImportResult& result,
                                                                          bool applyCutoffCurve, bool filterUnlocked);

// The locked sections (ascending) that the result would have changed; empty
// for mask 0 or an invalid result.
std::vector<int32_t> lockedSectionsHitByResynthesis (const FenkSampleImportResult& result, uint32_t lockMask);

// "Locked sections not changed: FILTER, MOD"; empty for an empty list.
juce::String lockedSectionsNotice (const std::vector<int32_t>& sections);
