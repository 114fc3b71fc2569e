#pragma once

#include "engine/FenkTableGenerator.h"
#include "engine/FenkVoiceEffects.h"
#include "engine/FenkVoicePool.h"
#include "engine/FenkLadderBlock.h"
#include "engine/FenkLadderResidence.h"
#include "engine/FenkSvfBlock.h"
#include "engine/FenkFilterBlock.h"
#include "engine/FenkResoBlock.h"
#include "engine/FenkVoiceFilter.h"
#include "engine/FenkVoiceLayers.h"
#include "engine/FenkVoiceCurves.h"
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkWavetableRead.h"
#include "fx/FenkZeroedLine.h"
#include "modulation/FenkAhdsrEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// What the audio callback hands the voice render for one block: the smoothed
// parameter values (linear ramps the render advances one step per sample), the
// filter configuration and switches, and the envelope settings. Audio thread.
class FenkModTargetRanges;

struct FenkRenderSettings
{
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct FilterConfig
    {
        int type = 0, slope24 = 0, stages = 1, variant = 1;
        bool operator== (const FilterConfig& o) const noexcept
        {
            return type == o.type && slope24 == o.slope24 && stages == o.stages && variant == o.variant;
        }
        bool operator!= (const FilterConfig& o) const noexcept { return ! (*this == o); }
    };
    struct FilterSettings
    {
        FilterConfig config;
        int route = 0; // filter 2: 0 SERIAL, 1 PARALLEL
        bool operator== (const FilterSettings& o) const noexcept { return config == o.config && route == o.route; }
    };

    Ramp position, posSpread, morphBlur, pitch;
    // Semitones the block's global pitch modulation may add above `pitch`;
    // the mip choice reserves it, plus each voice's own headroom where pitch
    // has per-voice routes (fenkheadroom::voicePitchHeadroom).
    float pitchHeadroom = 0.0f;
    // The block's length in samples (a voice younger than that takes the
    // whole per-voice headroom).
    int blockLength = 512;
    Ramp cutoff, resonance, filtEnv, keytrack;
    Ramp f2Cutoff, f2Resonance, f2FiltEnv, f2Keytrack;
    Ramp filter1Weight, filter2Weight, sectionWeight; // 10 ms enable ramps
    Ramp bodyMix;
    float keytrackAnchor = 60.0f, f2KeytrackAnchor = 60.0f;
    float bodyFrequencies[3] { 500.0f, 1500.0f, 2800.0f };
    float bodyGains[3] { 0.0f, 0.0f, 0.0f };
    float bodyQ = 6.0f;

    FilterSettings filter1, filter2;
    bool filter2Running = false;   // filter 2 active and its gate open
    bool sectionRunning = true;    // the filter section (false once its bypass fade ended)

    // What the modulation of this block reaches. perSample: targets with
    // global per-sample routes (their sums are added per sample). perVoice:
    // targets with per-voice routes; perVoice.any when any per-voice route
    // exists at all.
    struct PerSampleRoutes
    {
        bool pitch = false, gain = false, pan = false, panB = false;
        bool f2Cutoff = false, f2Resonance = false, f2FiltEnv = false;
    } perSample;
    // The global MOD slots' modulation sums of the targets summed per sample
    // this block, one value per block sample, in the order position, cutoff,
    // resonance, filtenv, pitch, gain, pan, pan_b, f2_cutoff, f2_resonance,
    // f2_filtenv; null for a target the block modulates through its ramp
    // instead. The audio callback fills each stretch before the render reads it.
    const float* sampleSums[11] {};
    // The global modulation of the wavetable axis targets 32..55 (index
    // target - 32), as offsets over the full width of each range: at the end
    // of the last block and of this one. A set whose frames or banks follow
    // an axis reads its axis parameter at the set's centre plus the offset,
    // moving linearly between the two across the block's axisBlockLength
    // samples.
    static constexpr int numAxisTargets = 24;
    float axisFrom[numAxisTargets] {}, axisTo[numAxisTargets] {};
    int axisBlockLength = 1;
    // Where the global slots reach an axis target (one of the block's two
    // chosen targets, axisSumTarget, -1 none), its modulation sum per block
    // sample in the parameter's offset units instead, times axisSumScale
    // (1 / the full width of the range); null where the block has none.
    const float* axisSums[2] {};
    int axisSumTarget[2] { -1, -1 };
    float axisSumScale[2] { 1.0f, 1.0f };
    struct PerVoiceRoutes
    {
        bool any = false, position = false, pitch = false, pan = false, panB = false, voiceLevel = false;
        bool unisonDetune = false;
        // Envelope targets: the voice runs its own copy of the settings
        // (never set for the amp envelope while it is bypassed).
        bool ampEnv = false, filterEnv = false, filter2Env = false;
    } perVoice;
    // Decided by the audio callback per block: per-voice modulation every 16
    // samples (controlRate) and filter coefficients ramped between those
    // ticks (filterRamp).
    bool controlRate = false, filterRamp = false;
    // The MOD slots the voices evaluate themselves (MOD ENVs, per-voice
    // routes to the voices' own targets); null: none. Filled by the audio
    // callback per block; the record outlives the block.
    const fenkvoicemod::Routes* voiceMod = nullptr;
    // The per-voice routed targets whose response curve carries their
    // modulation: the voices' sums go through the curve (fenkvoicecurve);
    // null: none this block. Filled by the audio callback with voiceMod.
    const fenkvoicecurve::Record* voiceCurves = nullptr;

    AhdsrParams ampEnv, filterEnv, filter2Env;
    double glideCoefficient = 1.0;
    float unisonDetune = 15.0f;    // cents, 0..50

    //==========================================================================
    // The rest of the block's engine settings. Written once per block by the
    // audio callback before the MIDI walk; constant through the block except
    // the ramps, which the render advances one step per sample.

    // Glide: 0 OFF, 1 POLY, 2 MONO; fixed one-pole coefficients of 10 ms
    // and 5 ms at the engine rate.
    int glideMode = 0;
    double onePole10ms = 1.0, onePole5ms = 1.0;

    // Filter section. filter1Runs / filter2Runs: the filter is audible this
    // block or still fading (a filter that does not run may take a new type
    // at once, without the type fade). snapFilters: a state load, every new
    // filter setting applies at once and a running type fade is cancelled.
    bool filter1Runs = true, filter2Runs = false;
    bool snapFilters = false;
    Ramp keytrackAnchorRamp, f2KeytrackAnchorRamp; // MIDI note, 15 ms

    // The resonator bank of each filter (0 filter 1, 1 FILTER 2); the
    // material travels as the filter configuration's variant when its type
    // is RESO.
    using ResoSettings = FenkResoBlockValues;
    ResoSettings reso[2];

    // FM. The five ramps smooth amount, fine (cents), fixed (0..1), feedback
    // and phase while FM is active; at rest they jump.
    Ramp fmAmount, fmFine, fmFixed, fmFeedback, fmPhase;
    float fmAmountValue = 0.0f;    // the block's amount (0 while FM is bypassed)
    float fmFineValue = 0.0f, fmFixedValue = 0.0f, fmFeedbackValue = 0.0f, fmPhaseValue = 0.0f;
    float fmClean = 0.5f;          // 0..1
    float fmRatio = 1.0f;          // the FM RATIO multiplier
    bool fmSelf = false;           // "fm_source" SELF
    int fmMode = 0;                // 0 PM, 1 RING, 2 AM
    bool fmFeedbackSmooth = true;
    bool fmActive = false;
    float fmDepth = 0.0f;          // 10 x amount^2 (the larger of target and ramp)
    float fmFixedHz = 0.0f;        // 0: the modulator follows the note
    float fmFineRatio = 1.0f;      // 2^(cents / 1200)
    bool fmPerVoice = false;       // some FM row is modulated per voice
    float fmCleanCeiling = 0.0f;   // with per-voice "fm_clean" modulation
    float fmDepthCeiling = 0.0f;   // with per-voice "fm_amount" modulation

    // AIR, MESH and PAN of the engine A and B layers, distributed by the
    // block's engine mode (0 A: both layers take A's values; 2 B: both take
    // B's; 1 MIX: each its own).
    int engineMode = 1;
    Ramp air, airColor, airB, airColorB, mesh, meshB, pan, panB;
    bool airActive = false, meshActive = false, panActive = false;

    // BODY: the block's targets are bodyQ, bodyFrequencies and bodyGains;
    // these ramps smooth them (15 ms; they jump while BODY is silent).
    Ramp bodyQRamp, bodyFrequencyRamps[3], bodyGainRamps[3];

    // Unison as modulated (unclamped) and clamped; unisonDetune above is
    // the clamped detune.
    float unisonDetuneModulated = 15.0f;
    float unisonWidth = 0.5f, unisonWidthModulated = 0.5f;
    float unisonBlend = 1.0f, unisonBlendModulated = 1.0f;

    // PLAY's harmonic emphasis.
    float harmonicAmount = 0.5f;   // 0..1
    float harmonicWidth = 21.0f;   // 2..40
    int harmonicStep = 0;          // the PLAY engine's current harmonic step value
    bool harmonicActive = false;   // amount above 0.0001

    // Envelopes: the unmodulated (curved) values and the block's offsets of
    // fattack..frelease, aattack..arelease and the FILTER 2 envelope, for
    // the voices' own per-voice modulation; the serial moves when the voices
    // must refresh their envelope settings.
    float envelopeBase[12] {};     // fattack, fdecay, fsustain, frelease, aattack .. arelease, f2_fattack .. f2_frelease
    float envelopeOffset[12] {};
    int envelopeSerial = 0;
    // How the envelope targets' offsets apply (ranges and response curves); null: they add.
    const FenkModTargetRanges* envelopeRanges = nullptr;

    // The block's offset of "voice_level" (the voices apply it).
    float voiceLevelOffset = 0.0f;

    // The effects that run inside the voices this block.
    FenkVoiceEffectSettings voiceFx;

    // Prepares every ramp for the rate with its time (15 ms, pitch 10 ms,
    // enable ramps 10 ms) and takes the current targets at once.
    void reset (double sampleRate) noexcept;
};

// Renders every sounding voice for one stretch of the block and adds it into
// the output: the table-set switch with its 25 ms crossfade, then per voice
// its envelopes, glide and unison detune, the oscillator, the filters, the
// amplifier and pan. Audio thread only; no allocation, lock or system call.
class FenkVoiceRender
{
public:
    FenkVoiceRender();
    ~FenkVoiceRender();

    void prepare (double sampleRate, FenkTableGenerator& generator) noexcept;

    // Per block, before the first stretch: picks up a newly published set and
    // chooses every active voice's mip levels for its pitch.
    void beginBlock (FenkVoicePool& pool, FenkTableGenerator& generator, const FenkRenderSettings& settings) noexcept;
    // The highest frequency a voice can reach before the next block's mip
    // choice (glide range, pitch and its modulation headroom clamped to
    // +-144 semitones, the bend), and the carrier / SELF modulator mip pairs
    // for it. Shared by the per-block choice and the note-on.
    // first: the call at note-on or a glide retarget (the voice's whole
    // per-voice pitch depth is reserved).
    static double highestVoiceFrequency (FenkVoice& v, const FenkRenderSettings& settings, bool first = false) noexcept;
    static void chooseVoiceMipLevels (FenkVoice& v, const FenkRenderSettings& settings, double sampleRate,
                                      bool first = false) noexcept;

    // Adds count samples from start into left and right (right null: one
    // channel receiving (L + R) / 2).
    void render (FenkVoicePool& pool, FenkTableGenerator& generator, FenkRenderSettings& settings,
                 float* left, float* right, int start, int count) noexcept;

    // Stops every voice and clears the filter fades (engine reset).
    void reset (FenkVoicePool& pool, FenkTableGenerator& generator) noexcept;

    // Sizes the gain-modulation buffer for blocks of up to maxBlockSize
    // samples and commits the LADDER block's pages (allocates; message
    // thread, before audio runs).
    void setMaximumBlockSize (int maxBlockSize);

    // The working rows of the other filter blocks (state-variable types;
    // CMB, DIODE, FORMANT and PHASER; RESO) cost memory only once committed:
    // this commits those that filter types type1 and type2 run in (-1: none)
    // and those the audio thread asked for since, so that their first
    // block takes no page fault. Until a block's rows are in, the filters of
    // its types run voice by voice (the same sound; DIODE's within its
    // block's bound). Any thread but the audio thread; no lock, and safe
    // while audio runs.
    void commitFilterRows (int type1, int type2) noexcept;
    // Rows the audio thread asked for that are not committed yet.
    bool filterRowsWanted() const noexcept;

    float crossfadePosition() const noexcept { return crossfade; }
    // A newly published set waits to be taken up (audio thread).
    bool hasPendingSet() const noexcept { return pending != nullptr; }
    const FenkTableSet* currentSet() const noexcept { return current; }

    // The smoothed per-sample modulation of the output gain (dB) at every
    // sample the block rendered so far, for the audio callback after the
    // voices; null before setMaximumBlockSize. Audio thread.
    const float* gainModulation() const noexcept { return gainModBuffer.empty() ? nullptr : gainModBuffer.data(); }

    // For the editor's wavetable display (any thread, lock-free): the shown
    // position, the axis positions of sets that have axes (0..1; axis 0 or
    // 1), and the list of up to 16 voice positions (copied into out, the
    // count returned; empty for sets whose frames follow axis 1).
    float shownPosition() const noexcept { return shown.load (std::memory_order_relaxed); }
    float axisPosition (int axis) const noexcept { return axisShown[axis != 0 ? 1 : 0].load (std::memory_order_relaxed); }
    int displayPositions (float* out) const noexcept;

private:
    // The global values of a stretch of samples, worked out before the voices
    // run through it (defined in the source file).
    struct Stretch;

    // Fills the stretch from the ramps and advances the set switch, the
    // crossfade and the type fade through it; a stretch ends where one of
    // them changes what the voices see.
    void prepareStretch (Stretch& g, FenkTableGenerator& generator, FenkRenderSettings& s, int blockIndex, int maxLength,
                         bool& bodyFresh) noexcept;
    // prepareStretch's steps over one stretch (defined in the source file).
    struct StretchPrep;
    // One voice's oscillator output, gains and envelope levels through the
    // stretch (filled by advanceVoice).
    struct VoiceRun;
    void advanceVoice (FenkVoice& v, const Stretch& g, const FenkRenderSettings& s, bool callStart, VoiceRun& run) noexcept;
    // advanceVoice's steps over one voice's stretch (defined in the source file).
    struct Advance;
    // Before a group's voices advance: the phases through the stretch of
    // those whose pitch holds through it, stepped side by side
    // (fenkphase::runPhases) into their runs; advanceVoice takes them up.
    void stepGroupPhases (FenkVoice* const* voices, VoiceRun* runs, int count, const Stretch& g,
                          const FenkRenderSettings& s) const noexcept;
    // Up to fenkfilter::maxLanes voices' filters and amplifiers through the stretch, added
    // into g's sums in pool order.
    void filterAndSum (FenkVoice* const* voices, VoiceRun* runs, int count, Stretch& g, const FenkRenderSettings& s) noexcept;
    // filterAndSum's steps over one group's stretch (defined in FenkVoiceFilterRuns.cpp).
    struct FilterPass;
    // True where no sample of the stretch runs a filter, BODY or a type fade:
    // the filter section hands each voice's oscillator through, and addDry
    // may stand in for filterAndSum. Notes in g whether the section weight
    // is 1 throughout.
    bool filtersPassThrough (Stretch& g, const FenkRenderSettings& s) const noexcept;
    // One voice's amplifier and pan through such a stretch, added into g's sums.
    void addDry (const VoiceRun& run, Stretch& g, const FenkRenderSettings& s) const noexcept;
    // The amplifier and pan of a voice's samples left / right (right null:
    // left for both) through the stretch, added into g's sums or the
    // voice's effect buffers.
    static void addAmplified (const VoiceRun& run, const float* left, const float* right, Stretch& g) noexcept;
    // A filter's LADDER of the group on one channel through ladderBlock from
    // sample start to end: filter 1 (filter 0) on the voices' oscillator
    // outputs (samples with the same stereo flag where filter 1 runs),
    // weighted by filter 1's weight or (where not weighted) not; filter 2
    // (filter 1) on the inputs the caller wrote into the block's x rows,
    // never weighted (its routing weighs it). Each filter reads its own
    // settings, channel states, cutoff, envelope, ramp and resonance.
    void runLadderBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                         const FenkRenderSettings& s, int start, int end, int channel, bool weighted,
                         int filter = 0) noexcept;
    // The same for the state-variable types (LP, BP, HP, NOTCH) through
    // svfBlock, and CMB, DIODE, FORMANT and PHASER through filterBlock.
    void runFilterBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                         const FenkRenderSettings& s, int start, int end, int channel, bool weighted,
                         int filter = 0) noexcept;
    // Filter 1's RESO banks of the group on both channels through a RESO
    // lane block from sample start to end (samples with the same stereo flag
    // where filter 1 runs), each voice's filter 1 RESO set-ups at samples
    // after start included (the caller ran the first sample's). The outputs
    // go to resoRun's rows, left and right, weighted by filter 1's weight
    // or (where not weighted) not.
    void runResoBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                       const FenkRenderSettings& s, int start, int end, bool weighted) noexcept;
    // Where such a run from sample start ends.
    int filter1RunEnd (const Stretch& g, const FenkRenderSettings& s, int start) const noexcept;
    // A filter's (0 filter 1, 1 filter 2) cutoff in Hz of each of the
    // group's voices through length samples from start on one channel, into
    // fc's rows (and, for voices that ramp, the ramp's prewarp into
    // prewarp's rows where not null); the filter's channel states and each
    // voice's samples in the run into states and ends. Where held is not
    // null and every voice's cutoff holds through the run, only fc's first
    // row is filled and *held is true.
    void gatherCutoffs (int filter, FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                        const FenkRenderSettings& s, int start, int length, int channel,
                        fenkfilter::ChannelState** states, int* ends, float (*fc)[fenkfilter::blockLanes],
                        float (*prewarp)[fenkfilter::blockLanes], bool* held = nullptr) noexcept;

    float filterVoiceSample (FenkVoice& v, int channel, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                             float envLevel, float env2Level, float cutoff1, float amount1,
                             const VoiceRun* ramp = nullptr) noexcept;
    // filterVoiceSample in three steps, so that filter 2 may run between
    // them for many voices at once: the routing up to filter 2 (it returns
    // filter 2's input; part keeps what the rest needs), filter 2 of one
    // voice, and the routing from filter 2's output z on (BODY and fades).
    struct Filter2Part
    {
        float in = 0.0f, y = 0.0f, y1 = 0.0f;
        bool second = false;      // filter 2 takes part at this sample
        bool parallelWet = false; // PARALLEL with filter 1's weight above 0 (y1 its output)
    };
    float beforeFilter2 (FenkVoice& v, int channel, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                         float envLevel, float cutoff1, float amount1, const VoiceRun* ramp, Filter2Part& part) noexcept;
    // beforeFilter2's routing from filter 1's output y1 (unweighted; read
    // only where filter 1's weight is above 0) of input x.
    float routeToFilter2 (float x, float y1, const FenkRenderSettings& s, const Stretch& g, int i,
                          Filter2Part& part) const noexcept;
    float filter2Sample (FenkVoice& v, int channel, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                         float env2Level, const VoiceRun* ramp) noexcept;
    float afterFilter2 (FenkVoice& v, int channel, float z, const FenkRenderSettings& s, const Stretch& g, int i,
                        const Filter2Part& part) noexcept;
    // One filter (0 or 1) of a voice's channel on x, as the per-voice path runs it.
    float voiceFilter (FenkVoice& v, int channel, int filter, float x, const Stretch& g, int i, float cutoff, float res,
                       float amount, float keytrack, float anchor, float env, const VoiceRun* ramp) noexcept;
    // Filter 2's RESO banks of the group on both channels through the RESO
    // lane block, from sample start to end (samples where filter 2 takes
    // part with the same stereo flag), the voices' routing around it and
    // their RESO set-ups after start included; writes the voices' wet rows
    // there. Filter 1 runs per voice, or where filter1 is not null its
    // unweighted outputs are in filter1[channel]'s rows (sample - start,
    // then the voice; a filter 1 RESO was set up by its own run, which
    // left the voices' refresh countdowns as they were at start). Straight: SERIAL with both weights 1 and nothing
    // after filter 2 (no BODY, fade or section blend) through the run, so
    // filter 1's rows go into filter 2 as they are and its outputs are the
    // voices' wet samples.
    void runFilter2Reso (FenkVoice* const* voices, VoiceRun* runs, int count, const Stretch& g,
                         const FenkRenderSettings& s, int start, int end,
                         const float (*const* filter1)[fenkfilter::blockLanes] = nullptr, bool straight = false) noexcept;
    // With the block's filter-ramp flag: each voice's ramped filter values
    // for the stretch (advances the voice's ramp records once per sample).
    void rampFilterValues (FenkVoice& v, VoiceRun& run, const Stretch& g, const FenkRenderSettings& s) noexcept;
    // Before a voice's filters at sample i: the RESO set-up of each filter
    // that runs as RESO, when the voice's refresh is due. Both filters'
    // banks share the countdown; a run that takes one filter at a time
    // names it in banks (bit 0 filter 1, bit 1 filter 2), and the runs of
    // both count the same samples down, so that each bank's set-ups fall
    // where the per-voice path has them. True where the refresh was due.
    enum ResoBanks { resoBank1 = 1, resoBank2 = 2, resoBothBanks = 3 };
    bool refreshReso (FenkVoice& v, const VoiceRun& run, const Stretch& g, int i, const FenkRenderSettings& s,
                      int banks = resoBothBanks) noexcept;

    double rate = 44100.0;
    float crossfadeStep = 1.0f / 1102.5f;
    float onePole8ms = 0.0f;
    const FenkTableSet* previous = nullptr;
    const FenkTableSet* current = nullptr;
    const FenkTableSet* pending = nullptr;
    float crossfade = 1.0f;

    // Filter type changes fade out over 5 ms, switch, and fade back in.
    FenkRenderSettings::FilterSettings applied1, applied2;
    float typeFade = 1.0f;
    bool fadingOut = false;
    bool applyAtOnce = true; // the first block after a reset takes its settings unfaded

    FenkVoiceLayers layers; // FM, AIR, MESH and the harmonic peak around the oscillator
    fenkfilter::BodyCoefficients body;
    // One group's runs, fenkfilter::maxLanes of them (a few hundred KB: too
    // much for the audio thread's stack); allocated with the render.
    std::unique_ptr<VoiceRun[]> groupRuns;
    fenkfilter::LadderBlock ladderBlock; // working state of runLadderBlock
    // The groups' LADDER states kept in block rows between runLadderBlock's
    // calls of one render pass (written back to the voices at its end, and
    // before a stretch that reads filter 1 there).
    std::unique_ptr<fenkfilter::LadderResidence> ladderResidence;
    bool keepLadderRows = false; // this stretch's block runs keep their states there
    // Per filter: the stretch's cutoff, envelope amount and keytrack rows hold
    // through it (set by filterAndSum for rampFilterValues).
    bool sharedRampInputsHold[2] = { false, false };
    float ladderRight[fenkfilter::blockLength][fenkfilter::maxLanes]; // its (or svfBlock's) right channel's samples
    // Filter 1's left channel's samples beside filter 2, where filter 2 runs
    // in the block that gave them.
    float filter1Left[fenkfilter::blockLength][fenkfilter::maxLanes];
    fenkfx::ZeroedObject<fenkfilter::SvfBlock> svfBlock; // working state of runFilterBlock
    fenkfx::ZeroedObject<fenkfilter::FilterBlock> filterBlock; // working state of runFilterBlock
    // runResoBlock's lane block and the rows it leaves (per channel, a voice a column).
    struct ResoRun
    {
        fenkfilter::ResoBlock block;
        alignas (64) float x[fenkfilter::blockLength][fenkfilter::maxLanes]; // the lanes' inputs through the run
        alignas (64) float y[2][fenkfilter::blockLength][fenkfilter::maxLanes];
    };
    fenkfx::ZeroedObject<ResoRun> resoRun;
    // The three blocks above by bit: rows committed (set by commitFilterRows
    // once its pages are in; read by the audio thread before it touches a
    // block), claimed by a commitFilterRows call, and found missing by the
    // audio thread.
    enum FilterRows : uint32_t { svfRows = 1, otherRows = 2, resoRows = 4 };
    static uint32_t filterRowsFor (int type) noexcept;
    // Audio thread: the rows are committed; otherwise asks for them.
    bool filterRowsReady (uint32_t rows) noexcept;
    std::atomic<uint32_t> committedRows { 0 }, claimedRows { 0 }, wantedRows { 0 };
    int bodyCountdown = 0;

    // Per-sample panning for this block (decided in beginBlock), the 3 ms
    // smoothed global modulation of "gain", "pan" and "pan_b", and the gain
    // modulation of every block sample.
    float onePole3ms = 0.0f;
    bool panOn = false;
    float gainMod = 0.0f, panModA = 0.0f, panModB = 0.0f;
    std::vector<float> gainModBuffer;

    // Rebuilds the display list after a call.
    void updateDisplay (FenkVoicePool& pool, const int* rendered, int numRendered, int newest,
                        const FenkRenderSettings& s) noexcept;
    std::atomic<float> shown { 0.0f };
    std::atomic<float> axisShown[2] { { 0.0f }, { 0.0f } };
    std::array<std::atomic<float>, 16> displayList {};
    std::atomic<int> displayCount { 0 };
};
