#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace FenkSampleImport
{
struct CycleMeasures;

// Why an analysis gave no result.
enum class AnalysisFailure : int32_t
{
    none = 0,
    unreadable, // missing, unknown format, corrupt header or failed read
    tooShort,   // fewer than 8192 samples
    silent,     // no sample reaches 1e-6 (also a file of nothing but non-finite samples)
    outOfRange  // samples so large (near the float range's end) that the analysis overflows
};

// A sentence for the user; empty for none.
juce::String analysisFailureText (AnalysisFailure failure);
} // namespace FenkSampleImport

// One periodic modulation found in a sample (level, pitch or brightness), as
// the import sets it up on a MOD slot. depth is peak to peak in the target's
// units: dB for the level, semitones for the pitch, cutoff position for the
// cutoff.
struct FenkImportLfo
{
    bool enabled = false;
    float rateHz = 0.0f;
    float depth = 0.0f;
    int32_t shape = 0; // 0 sine, 1 triangle, 2 ramp, 3 square
    uint8_t flip = 0;  // the waveform runs inverted
    bool retrig = false;
};

// The record of one sample analysis: filled by the analysis stages in
// source/analysis, read by the import run and the resynthesis plan. Times are
// seconds, sustain levels fractions 0..1 of the peak, positions 0..1 on the
// logarithmic 20 Hz..20 kHz scale. Plain value type (copy and move are
// member-wise).
struct FenkSampleAnalysis
{
    bool valid = false;
    FenkSampleImport::AnalysisFailure failure = FenkSampleImport::AnalysisFailure::none;
    bool pitchFound = false;
    float fundamentalHz = 0.0f;
    int32_t harmonicCountA = 256;
    float airA = 0.0f;

    float ampAttack = 0.01f, ampDecay = 0.1f, ampSustain = 1.0f, ampRelease = 0.1f;
    float filterAttack = 0.01f, filterDecay = 0.1f, filterSustain = 1.0f, filterRelease = 0.1f;
    float cutoffPosition = 1.0f;
    float filterEnvAmount = 0.0f;
    bool filterFitted = false;

    float bodyMix = 0.0f;
    float bodyF1 = 500.0f, bodyF2 = 1500.0f, bodyF3 = 2800.0f;
    float bodyG1 = 0.0f, bodyG2 = 0.0f, bodyG3 = 0.0f;
    float bodyQ = 6.0f;
    bool bodyFound = false;

    float filterResonance = 0.1f;
    FenkImportLfo gainLfo, pitchLfo, cutoffLfo;

    bool unisonFound = false;
    float unisonDetune = 0.0f; // cents
    int32_t unisonVoices = 1;
    bool unisonWidthFound = false;
    float unisonWidth = 0.5f;

    int32_t channelCount = 0;
    bool stereo = false;
    float channelLevelRatioDb = 0.0f; // right RMS over left RMS
    float balance = 0.5f;
    bool layerBFound = false;
    float positionSpread = 0.0f;
    float enginePosition = 0.5f;
    float imageSpace = 0.0f;

    int32_t harmonicCountB = 256;
    float airB = 0.0f;
    float weightA = 0.0f, weightB = 0.0f;
    float airColourA = 0.5f, airColourB = 0.5f;

    // Segment types (1 linear, 2 hold, 3 power with bend, 4 smootherstep) and
    // bends of attack, decay and release.
    int32_t ampShapeTypes[3] = { 1, 1, 1 };
    float ampShapeBends[3] = { 0.0f, 0.0f, 0.0f };
    int32_t filterShapeTypes[3] = { 1, 1, 1 };
    float filterShapeBends[3] = { 0.0f, 0.0f, 0.0f };
    float ampHoldTime = 0.0f, filterHoldTime = 0.0f;
    float releaseSeconds = -1.0f;

    bool inharmonicityFound = false;
    float stiffness = 0.0f;
    float stretchExponent = 0.0f;
    float meshA = 0.0f, meshB = 0.0f;

    bool airEnvelopeFound = false;
    float airEnvelopeDepth = 0.0f;
    float airEnvelopeDecay = 0.0f;

    bool pitchEnvelopeFound = false;
    float pitchEnvelopeCents = 0.0f;
    float pitchEnvelopeDecay = 0.0f;
    float pitchEnvelopeDecayBend = -1.0f;
    float pitchEnvelopeSettleCents = 0.0f;
    int32_t pitchEnvelopeDecayType = 3;

    bool filterSweep = false;
    int32_t filterType = 0;  // value of "filttype": notch is 7
    int32_t filterSlope = 0; // 1 for a two-stage filter
    bool cutoffCurveFound = false;
    juce::String cutoffCurveText;
    float cutoffCurveSeconds = 0.0f;
    float cutoffCurveBase = 0.0f;
    float cutoffCurveDepth = 0.0f;

    float fineTuneCents = 0.0f;
    float pitchEnvelopeAttackTime = 0.001f;
    float pitchEnvelopeAttackBend = 0.0f;
    int32_t pitchEnvelopeAttackType = 1;
    bool pitchEnvelopeHasAttack = false;

    bool chordDetected = false;
    float lowestNoteHz = 0.0f;
    int32_t detectedNoteCount = 0;
    bool glidePitch = false;

    bool resoFound = false;
    int32_t resoMaterial = 0, resoModes = 16;
    float resoResonance = 0.0f, resoDamp = 0.0f, resoPosition = 0.37f, resoCutoff = 1.0f;
    bool resoFineTuneValid = false;
    float resoFineTuneCents = 0.0f;
};

// Reads an audio file and describes the sound in the synthesizer's terms:
// the record and one 4096-sample frame (two cycles) per engine. Without a
// valid analysis (failure says why) the frames are left untouched. Message
// thread only (the stages share process-wide FFT engines and one cycle
// analyser); heavy: run once per import, never on the audio thread.
FenkSampleAnalysis analyseSampleFile (const juce::File& file, float* frameA, float* frameB);

namespace FenkSampleImport
{
struct SampleAudio;

// The analysis of already decoded audio (the file reading of
// analyseSampleFile done by the caller).
FenkSampleAnalysis analyseSampleAudio (const SampleAudio& audio, float* frameA, float* frameB);

// The noise settings of an engine from its cycle measures.
struct NoiseSettings
{
    float air = 0.0f;
    float airColour = 0.5f;
    float weight = 0.0f;
    float mesh = 0.0f;
};
NoiseSettings deriveNoiseSettings (const CycleMeasures& measures, bool pitchFound, bool modulated, double sampleRate);
} // namespace FenkSampleImport
