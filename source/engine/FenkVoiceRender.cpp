#include "engine/FenkVoiceRenderStretch.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkFilterWarmUp.h"
#include "engine/FenkPhaseRun.h"
#include "engine/FenkVoiceHeadroom.h"
#include "engine/FenkPanLaw.h"
#include "engine/FenkPositionDisplay.h"
#include "engine/FenkResoSetup.h"
#include "engine/FenkVoiceEffects.h"
#include "fx/FenkZeroedLine.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int hazardPrevious = 0, hazardCurrent = 1, hazardPending = 2, hazardTransient = 3;

// The targets the render adds per sample, in the order of the settings'
// sampleSums.
enum SampleRow
{
    targetPosition, targetCutoff, targetResonance, targetFiltEnv, targetPitch, targetGain,
    targetPan, targetPanB, targetF2Cutoff, targetF2Resonance, targetF2FiltEnv
};

// The global MOD slots' modulation sums of the block, held for a stretch
// (the pointers stay in registers through the sample loop).
struct SampleSums
{
    explicit SampleSums (const FenkRenderSettings& s) noexcept
    {
        for (int r = 0; r < 11; ++r)
        {
            rows[r] = s.sampleSums[r];
            any = any || rows[r] != nullptr;
        }
    }
    const float* rows[11] {};
    bool any = false;
};

// The sum of a target at block sample n; 0 when the block does not sum it
// per sample.
inline float globalSampleSum (const SampleSums& sums, int row, int n) noexcept
{
    return sums.any && sums.rows[row] != nullptr ? sums.rows[row][n] : 0.0f;
}

// A voice's per-voice modulation sums of one stretch (fenkvoicemod::runVoice);
// 0 for targets without per-voice routes.
struct VoiceModSums
{
    float values[fenkvoicemod::numTargets][64];
    bool routed[fenkvoicemod::numTargets] {};
    float at (int target, int i) const noexcept { return routed[target] ? values[target][i] : 0.0f; }
};

// Engine mode A uses the first of a pair of A/B values for both, B the second.
inline void engineModeRule (int mode, float& a, float& b) noexcept
{
    if (mode == 0)
        b = a;
    else if (mode == 2)
        a = b;
}

// A one-pole step that lands on exactly 0 below the floor.
inline float smoothToward (float value, float target, float coefficient, float floor) noexcept
{
    value += (target - value) * coefficient;
    return std::abs (value) < floor ? 0.0f : value;
}

// A voice's unison detune amount in cents: the block's with the voice's own
// sum, 0..50.
inline float detuneAmountOf (float block, float own) noexcept
{
    return std::clamp (block + own, 0.0f, 50.0f);
}

// One 8 ms step of a voice's unison detune toward its target: the target, the
// next value and whether the step moves the pitch at all.
struct DetuneStep
{
    float target, next, delta;
    bool moves;
};
inline DetuneStep detuneStep (const FenkVoice& v, float amount, float coefficient) noexcept
{
    DetuneStep d;
    d.target = v.unisonPosition * amount;
    d.next = v.detuneCents + (d.target - v.detuneCents) * coefficient;
    if (std::abs (d.target - d.next) < 0.0001f)
        d.next = d.target;
    d.delta = d.next - v.detuneCents;
    d.moves = std::abs (d.delta) > 0.0001f;
    return d;
}

} // namespace

void FenkRenderSettings::reset (double sampleRate) noexcept
{
    Ramp* const fifteenMs[] = { &position, &posSpread, &morphBlur, &cutoff, &resonance, &filtEnv, &keytrack,
                                &f2Cutoff, &f2Resonance, &f2FiltEnv, &f2Keytrack, &bodyMix,
                                &keytrackAnchorRamp, &f2KeytrackAnchorRamp,
                                &fmAmount, &fmFine, &fmFixed, &fmFeedback, &fmPhase,
                                &air, &airColor, &airB, &airColorB, &mesh, &meshB, &pan, &panB,
                                &bodyQRamp, &bodyFrequencyRamps[0], &bodyFrequencyRamps[1], &bodyFrequencyRamps[2],
                                &bodyGainRamps[0], &bodyGainRamps[1], &bodyGainRamps[2] };
    for (auto* r : fifteenMs)
    {
        r->reset (sampleRate, 0.015);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    for (auto* r : { &pitch, &filter1Weight, &filter2Weight, &sectionWeight })
    {
        r->reset (sampleRate, 0.010);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
}

void FenkVoiceRender::prepare (double sampleRate, FenkTableGenerator& generator) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    crossfadeStep = (float) (1.0 / std::max (0.025 * rate, 1.0));
    onePole8ms = (float) (1.0 - std::exp (-1.0 / (0.008 * rate)));
    layers.prepare (rate);
    onePole3ms = (float) (1.0 - std::exp (-1.0 / (0.003 * rate)));
    gainMod = panModA = panModB = 0.0f;
    std::fill (gainModBuffer.begin(), gainModBuffer.end(), 0.0f);
    current = generator.acquireTables (hazardCurrent);
    previous = nullptr;
    pending = nullptr;
    generator.setHazardSlot (hazardPrevious, nullptr);
    generator.setHazardSlot (hazardPending, nullptr);
    crossfade = 1.0f;
    typeFade = 1.0f;
    fadingOut = false;
    applyAtOnce = true;
    bodyCountdown = 0;
}

void FenkVoiceRender::setMaximumBlockSize (int maxBlockSize)
{
    gainModBuffer.assign ((size_t) std::max (maxBlockSize, 1), 0.0f);
    // The LADDER block's rows are written first by the audio thread: their
    // pages are committed here, so that the first block sounding a LADDER
    // takes no page faults (about 34 of them otherwise). The other blocks'
    // rows come with the types that use them (commitFilterRows).
    fenkfx::commitPages (&ladderBlock, sizeof (ladderBlock));
    fenkfx::commitPages (ladderResidence.get(), sizeof (fenkfilter::LadderResidence));
    // And the code the blocks run: some of their paths are first taken in a
    // later block (a held cutoff and resonance), where a code page executed
    // for the first time would fault on the audio thread.
    fenkfilter::warmFilterBlockKernels (fenkfilter::KernelFamily::ladder);
}

int FenkVoiceRender::displayPositions (float* out) const noexcept
{
    const int n = std::clamp (displayCount.load (std::memory_order_acquire), 0, fenkdisplay::maxPositions);
    for (int k = 0; k < n; ++k)
        out[k] = displayList[(size_t) k].load (std::memory_order_relaxed);
    return n;
}

void FenkVoiceRender::reset (FenkVoicePool& pool, FenkTableGenerator& generator) noexcept
{
    pool.silenceAllVoices();
    prepare (rate, generator);
}

void FenkVoiceRender::beginBlock (FenkVoicePool& pool, FenkTableGenerator& generator, const FenkRenderSettings& settings) noexcept
{
    // A newly published set waits in the pending slot until the running
    // crossfade has finished.
    const auto* latest = generator.acquireTables (hazardTransient);
    if (latest != nullptr && latest != current && latest != pending)
    {
        generator.setHazardSlot (hazardPending, latest);
        pending = latest;
    }
    generator.setHazardSlot (hazardTransient, nullptr);

    // The first block after a reset and a state load take the settings at
    // once (a running fade is cancelled); a filter that does not run
    // switches at once too (nothing to hear).
    if (applyAtOnce || settings.snapFilters)
    {
        applied1 = settings.filter1;
        applied2 = settings.filter2;
        typeFade = 1.0f;
        fadingOut = false;
        applyAtOnce = false;
    }
    if (! fadingOut)
    {
        if (! settings.filter1Runs)
            applied1 = settings.filter1;
        if (! settings.filter2Runs)
            applied2 = settings.filter2;
    }

    // Per-sample panning for the whole block.
    panOn = settings.panActive || settings.perSample.pan || settings.perSample.panB
         || settings.perVoice.pan || settings.perVoice.panB;

    // Filter type changes: keep the applied settings and fade out first.
    if (! (settings.filter1 == applied1) || ! (settings.filter2 == applied2))
        if (! fadingOut && typeFade >= 1.0f)
            fadingOut = true;

    // Mip levels for the highest frequency each voice can reach this block.
    for (int i = 0; i < pool.count(); ++i)
        if (pool[i].isActive())
            chooseVoiceMipLevels (pool[i], settings, rate);
}

double FenkVoiceRender::highestVoiceFrequency (FenkVoice& v, const FenkRenderSettings& s, bool first) noexcept
{
    auto finite0 = [] (double x) noexcept { return std::isfinite (x) ? x : 0.0; };
    const double pitch = std::max (finite0 (s.pitch.getCurrentValue()), finite0 (s.pitch.getTargetValue()));
    const double own = (double) fenkheadroom::voicePitchHeadroom (v, s, first);
    const double h = std::clamp (pitch + std::max (0.0, finite0 (s.pitchHeadroom)) + own, -144.0, 144.0);
    const double bend = std::isfinite (v.bendRatio) && v.bendRatio > 0.0 ? v.bendRatio : 1.0;
    const double f = std::max (finite0 (v.currentFrequency), finite0 (v.targetFrequency)) * std::exp2 (h / 12.0) * bend;
    return std::isfinite (f) ? f : 0.0;
}

void FenkVoiceRender::chooseVoiceMipLevels (FenkVoice& v, const FenkRenderSettings& s, double sampleRate, bool first) noexcept
{
    auto fm = FenkVoiceLayers::fmMipInput (s);
    const double highest = highestVoiceFrequency (v, s, first);
    if (! fm.active)
    {
        // Without FM the carrier's pair follows the frequency and the rate
        // alone: a sustained note keeps its pair from block to block (while
        // nothing else has set it).
        const auto& c = v.carrierMip;
        const auto& kept = v.carrierMipChosen;
        if (highest == v.carrierMipFrequency && sampleRate == v.carrierMipRate && c.level0 == kept.level0
            && c.level1 == kept.level1 && std::memcmp (&c.blend, &kept.blend, sizeof (float)) == 0)
            return;
        fenkwave::chooseMipLevels (highest, sampleRate, fm, v.carrierMip, v.modulatorMip);
        v.carrierMipFrequency = highest;
        v.carrierMipRate = sampleRate;
        v.carrierMipChosen = v.carrierMip;
        return;
    }
    fm.index = fenkheadroom::voiceFmIndex (v, s);
    fm.clean = fenkheadroom::voiceFmClean (v, s);
    v.carrierMipFrequency = -1.0;
    fenkwave::chooseMipLevels (highest, sampleRate, fm, v.carrierMip, v.modulatorMip);
}

FenkVoiceRender::FenkVoiceRender()
    : groupRuns (std::make_unique<VoiceRun[]> ((size_t) fenkfilter::maxLanes)),
      ladderResidence (std::make_unique<fenkfilter::LadderResidence>())
{
}

uint32_t FenkVoiceRender::filterRowsFor (int type) noexcept
{
    if (type == fenkfilter::reso)
        return resoRows;
    if (fenkfilter::isSvfType (type))
        return svfRows;
    return fenkfilter::isFilterBlockType (type) ? otherRows : 0u;
}

void FenkVoiceRender::commitFilterRows (int type1, int type2) noexcept
{
    const uint32_t wanted = filterRowsFor (type1) | filterRowsFor (type2) | wantedRows.load (std::memory_order_relaxed);
    // (the audio thread touches no block before its bit is set, and one
    // caller claims each block, so that committing its pages races with nothing)
    // The code the block runs comes in with its rows (warmFilterBlockKernels).
    using Family = fenkfilter::KernelFamily;
    auto commit = [&] (uint32_t rows, void* data, size_t bytes, Family family) noexcept
    {
        if ((wanted & rows) == 0 || data == nullptr || (claimedRows.fetch_or (rows) & rows) != 0)
            return;
        fenkfx::commitPages (data, bytes);
        fenkfilter::warmFilterBlockKernels (family);
        committedRows.fetch_or (rows, std::memory_order_release);
    };
    commit (svfRows, svfBlock.get(), sizeof (fenkfilter::SvfBlock), Family::svf);
    commit (otherRows, filterBlock.get(), sizeof (fenkfilter::FilterBlock), Family::other);
    commit (resoRows, resoRun.get(), sizeof (ResoRun), Family::reso);
    wantedRows.fetch_and (~committedRows.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

bool FenkVoiceRender::filterRowsWanted() const noexcept
{
    return (wantedRows.load (std::memory_order_relaxed) & ~committedRows.load (std::memory_order_relaxed)) != 0;
}

bool FenkVoiceRender::filterRowsReady (uint32_t rows) noexcept
{
    if ((committedRows.load (std::memory_order_acquire) & rows) == rows)
        return true;
    if ((wantedRows.load (std::memory_order_relaxed) & rows) != rows)
        wantedRows.fetch_or (rows, std::memory_order_relaxed);
    return false;
}

FenkVoiceRender::~FenkVoiceRender() = default;

namespace
{
bool rampsSettled (const FenkRenderSettings& s) noexcept;
} // namespace

// prepareStretch's steps: the stretch being filled, the settings whose ramps
// it advances, and what one sample hands the next. The table sets, fades and
// smoothed modulation it moves along are the render's own (r).
struct FenkVoiceRender::StretchPrep
{
    StretchPrep (FenkVoiceRender& render, Stretch& stretch, FenkRenderSettings& settings, int blockStart,
                 bool& freshBody) noexcept
        : r (render), g (stretch), s (settings), sums (settings), blockIndex (blockStart), bodyFresh (freshBody),
          typeFadeStep ((float) (1.0 / std::max (0.005 * render.rate, 1.0)))
    {
    }

    void begin() noexcept;
    bool switchTableSets (FenkTableGenerator& generator, int i) noexcept;
    bool bodyStartsStretch (int i) const noexcept;
    bool holdsStill() const noexcept;
    void countDownBody() noexcept;
    void storeGainMod (int i) noexcept;
    void repeatFirstSample (int i) noexcept;
    void bindSets() noexcept;
    void takePosition (int i) noexcept;
    void takeFilterValues (int i) noexcept;
    void takePitch (int i) noexcept;
    void smoothGainMod (int i) noexcept;
    void takePan (int i) noexcept;
    void selectFrames (int i) noexcept;
    void selectSetFrames (const FenkTableSet& set, int which, fenkwave::FrameSelection* left,
                          fenkwave::FrameSelection* right, int i, bool samePositions) noexcept;
    bool endSample (int i) noexcept;
    void fillStill() noexcept;
    void showPosition() noexcept;

    FenkVoiceRender& r;
    Stretch& g;
    FenkRenderSettings& s;
    const SampleSums sums;
    const int blockIndex;
    bool& bodyFresh;
    const float typeFadeStep;

    // Where nothing the samples read moves, each sample after the first
    // repeats the first one's values (set at sample 1).
    bool still = false;
    float pos = 0.0f;                       // the last worked-out sample's morph position
    bool stereoRead = false;                // ... whether it reads two positions
    float posL = 0.0f, posR = 0.0f;         // ... and its read positions
    float lastPosL = 0.0f, lastPosR = 0.0f; // the sample's before
};

__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::begin() noexcept
{
    g.length = 0;
    g.anyStereo = false;
    g.releasePrevious = false;
    g.applySettings = false;
    r.layers.beginStretch (g.layers, s);
}

// Table-set switch: only at the start of a stretch, so that the sets stay
// the same through it. False where the stretch ends before sample i.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::StretchPrep::switchTableSets (FenkTableGenerator& generator,
                                                                                           int i) noexcept
{
    if (r.crossfade >= 1.0f && r.pending != nullptr && r.pending != r.current)
    {
        if (i > 0)
            return false;
        generator.setHazardSlot (hazardPrevious, r.current);
        r.previous = r.current;
        r.current = r.pending;
        generator.setHazardSlot (hazardCurrent, r.current);
        r.pending = nullptr;
        generator.setHazardSlot (hazardPending, nullptr);
        r.crossfade = 0.0f;
    }
    return true;
}

// The first BODY update of a call may bring new coefficients: it starts a
// stretch. Later ones in the call repeat the same inputs.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::StretchPrep::bodyStartsStretch (int i) const noexcept
{
    return i > 0 && ! bodyFresh && r.bodyCountdown <= 1;
}

// Nothing the samples read moves: every ramp at its target, no per-sample
// sums, axis, crossfade or type fade, no per-sample pan and the gain
// modulation at rest.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::StretchPrep::holdsStill() const noexcept
{
    return ! sums.any && ! r.panOn && r.gainMod == 0.0f && r.crossfade >= 1.0f && ! r.fadingOut && r.typeFade >= 1.0f
        && ! g.hasPrevious && ! g.axes[0].on && ! g.axes[1].on && rampsSettled (s);
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::countDownBody() noexcept
{
    if (--r.bodyCountdown <= 0)
    {
        r.body.compute (s.bodyFrequencies, s.bodyQ, r.rate);
        r.bodyCountdown = 32;
        bodyFresh = true;
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::storeGainMod (int i) noexcept
{
    if ((size_t) (blockIndex + i) < r.gainModBuffer.size())
        r.gainModBuffer[(size_t) (blockIndex + i)] = r.gainMod;
}

// A still sample: its values are filled after the loop (fillStill).
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::repeatFirstSample (int i) noexcept
{
    r.layers.sample (g.layers, s, i);
    countDownBody();
    storeGainMod (i);
    g.length = i + 1;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::bindSets() noexcept
{
    g.hasCurrent = r.current != nullptr && ! r.current->banks.empty();
    g.hasPrevious = r.crossfade < 1.0f && r.previous != nullptr && ! r.previous->banks.empty();
    g.axes[0].bind (g.hasCurrent ? r.current : nullptr, s);
    g.axes[1].bind (g.hasPrevious ? r.previous : nullptr, s);
}

// Global values of this sample.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::takePosition (int i) noexcept
{
    pos = std::clamp (s.position.getNextValue() + globalSampleSum (sums, targetPosition, blockIndex + i), 0.0f, 1.0f);
    g.pos[i] = pos;
    const float spread = s.posSpread.getNextValue();
    g.spread[i] = spread;
    g.blur[i] = s.morphBlur.getNextValue();
    stereoRead = spread > 0.000001f;
    posL = stereoRead ? std::clamp (pos - 0.5f * spread, 0.0f, 1.0f) : pos;
    posR = stereoRead ? std::clamp (pos + 0.5f * spread, 0.0f, 1.0f) : pos;
    g.stereo[i] = stereoRead;
    g.anyStereo = g.anyStereo || stereoRead;
    r.layers.sample (g.layers, s, i); // 5., 9. AIR, MESH and FM values
}

// Filter values with their global per-sample modulation (filter 2's only
// where those targets have such routes), the weights and BODY.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::takeFilterValues (int i) noexcept
{
    g.cutoff1[i] = std::clamp (s.cutoff.getNextValue() + globalSampleSum (sums, targetCutoff, blockIndex + i), 0.0f, 1.0f);
    g.res1[i] = std::clamp (s.resonance.getNextValue() + globalSampleSum (sums, targetResonance, blockIndex + i), 0.0f, 1.0f);
    g.amount1[i] = std::clamp (s.filtEnv.getNextValue() + globalSampleSum (sums, targetFiltEnv, blockIndex + i), -1.0f, 1.0f);
    g.key1[i] = s.keytrack.getNextValue();
    g.cutoff2[i] = std::clamp (s.f2Cutoff.getNextValue() + (s.perSample.f2Cutoff ? globalSampleSum (sums, targetF2Cutoff, blockIndex + i) : 0.0f),
                               0.0f, 1.0f);
    g.res2[i] = std::clamp (s.f2Resonance.getNextValue() + (s.perSample.f2Resonance ? globalSampleSum (sums, targetF2Resonance, blockIndex + i) : 0.0f),
                            0.0f, 1.0f);
    g.amount2[i] = std::clamp (s.f2FiltEnv.getNextValue() + (s.perSample.f2FiltEnv ? globalSampleSum (sums, targetF2FiltEnv, blockIndex + i) : 0.0f),
                               -1.0f, 1.0f);
    g.key2[i] = s.f2Keytrack.getNextValue();
    g.w1[i] = s.filter1Weight.getNextValue();
    g.w2[i] = s.filter2Weight.getNextValue();
    g.section[i] = s.sectionWeight.getNextValue();
    g.bodyMix[i] = s.bodyMix.getNextValue();
    g.bodyOn[i] = g.bodyMix[i] > 0.0001f || s.bodyMix.isSmoothing();
}

// Pitch.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::takePitch (int i) noexcept
{
    const float semitones = std::clamp (s.pitch.getNextValue() + (s.perSample.pitch ? globalSampleSum (sums, targetPitch, blockIndex + i) : 0.0f),
                                        -144.0f, 144.0f);
    g.semitones[i] = semitones;
    g.pitchRatio[i] = i > 0 && std::memcmp (&semitones, &g.semitones[i - 1], sizeof (float)) == 0
                    ? g.pitchRatio[i - 1]
                    : std::exp2 ((double) semitones / 12.0);
}

// The smoothed gain modulation, for the output gain after the voices.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::smoothGainMod (int i) noexcept
{
    const float gainTarget = s.perSample.gain ? globalSampleSum (sums, targetGain, blockIndex + i) : 0.0f;
    if (gainTarget != 0.0f || r.gainMod != 0.0f)
        r.gainMod = smoothToward (r.gainMod, gainTarget, r.onePole3ms, 1.0e-9f);
    storeGainMod (i);
}

// Pan A and B while per-sample panning runs.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::takePan (int i) noexcept
{
    const float targetA = s.perSample.pan ? globalSampleSum (sums, targetPan, blockIndex + i) : 0.0f;
    const float targetB = s.perSample.panB ? globalSampleSum (sums, targetPanB, blockIndex + i) : 0.0f;
    if (s.perSample.pan || r.panModA != 0.0f)
        r.panModA = smoothToward (r.panModA, targetA, r.onePole3ms, 1.0e-9f);
    if (s.perSample.panB || r.panModB != 0.0f)
        r.panModB = smoothToward (r.panModB, targetB, r.onePole3ms, 1.0e-9f);
    float a = s.pan.getNextValue(), b = s.panB.getNextValue();
    float ma = r.panModA, mb = r.panModB;
    engineModeRule (s.engineMode, a, b);
    engineModeRule (s.engineMode, ma, mb);
    g.panA[i] = a + ma;
    g.panB[i] = b + mb;
}

// The frames each set reads. The sets hold through the stretch: a sample
// whose read positions (and axis values) are the previous sample's, to the
// bit, takes its selections.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::selectFrames (int i) noexcept
{
    bool samePositions = i > 0 && g.stereo[i - 1] == stereoRead && std::memcmp (&posL, &lastPosL, sizeof (float)) == 0
                      && std::memcmp (&posR, &lastPosR, sizeof (float)) == 0;
    lastPosL = posL;
    lastPosR = posR;
    if (g.axes[0].on || g.axes[1].on)
    {
        const float f = (float) (blockIndex + i + 1) / (float) std::max (1, s.axisBlockLength);
        for (int k = 0; k < 2; ++k)
        {
            if (! g.axes[k].on)
                continue;
            for (int a = 0; a < 2; ++a)
            {
                g.axisValues[k][a][i] = g.axes[k].at (a, blockIndex + i, f);
                samePositions = samePositions && g.axisValues[k][a][i] == g.axisValues[k][a][i - 1];
            }
        }
    }
    if (g.hasCurrent)
        selectSetFrames (*r.current, 0, g.selL, g.selR, i, samePositions);
    if (g.hasPrevious)
        selectSetFrames (*r.previous, 1, g.prevL, g.prevR, i, samePositions);
}

// One set's frames at sample i (set 0 the current, 1 the previous), or the
// previous sample's where the positions hold.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::selectSetFrames (
    const FenkTableSet& set, int which, fenkwave::FrameSelection* left, fenkwave::FrameSelection* right, int i,
    bool samePositions) noexcept
{
    if (samePositions)
    {
        left[i] = left[i - 1];
        right[i] = right[i - 1];
        return;
    }
    const bool axes = g.axes[which].on;
    const float a1 = axes ? g.axisValues[which][0][i] : 0.0f, a2 = axes ? g.axisValues[which][1][i] : 0.0f;
    left[i] = fenkwave::selectFrames (set, posL, a1, a2);
    right[i] = stereoRead ? fenkwave::selectFrames (set, posR, a1, a2) : left[i];
}

// The sample's fades, and the fades' steps after it; true where the stretch
// ends with it.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::StretchPrep::endSample (int i) noexcept
{
    g.crossfade[i] = r.crossfade;
    g.typeFade[i] = r.typeFade;
    g.sumL[i] = g.sumR[i] = 0.0f;
    g.length = i + 1;

    // Crossfade between table sets. The previous set is released once
    // the voices have read it.
    bool last = false;
    if (r.crossfade < 1.0f)
    {
        r.crossfade += r.crossfadeStep;
        if (r.crossfade >= 1.0f)
        {
            r.crossfade = 1.0f;
            g.releasePrevious = true;
            last = true;
        }
    }

    // Filter type change fade: out, switch, back in. The switch and the
    // filter reset follow the voices' pass over this sample.
    if (r.fadingOut)
    {
        r.typeFade = std::max (0.0f, r.typeFade - typeFadeStep);
        if (r.typeFade <= 0.0f)
        {
            g.applySettings = true;
            last = true;
        }
    }
    else if (r.typeFade < 1.0f)
    {
        r.typeFade = std::min (1.0f, r.typeFade + typeFadeStep);
    }
    return last;
}

// A still stretch's samples after the first take its values, a row at a time.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::fillStill() noexcept
{
    const int n = g.length;
    auto fillFromFirst = [n] (auto* row) noexcept { std::fill (row + 1, row + n, row[0]); };
    fillFromFirst (g.pos);
    fillFromFirst (g.spread);
    fillFromFirst (g.blur);
    fillFromFirst (g.stereo);
    fillFromFirst (g.cutoff1);
    fillFromFirst (g.res1);
    fillFromFirst (g.amount1);
    fillFromFirst (g.key1);
    fillFromFirst (g.cutoff2);
    fillFromFirst (g.res2);
    fillFromFirst (g.amount2);
    fillFromFirst (g.key2);
    fillFromFirst (g.w1);
    fillFromFirst (g.w2);
    fillFromFirst (g.section);
    fillFromFirst (g.bodyMix);
    fillFromFirst (g.bodyOn);
    fillFromFirst (g.semitones);
    fillFromFirst (g.pitchRatio);
    if (g.hasCurrent)
    {
        fillFromFirst (g.selL);
        fillFromFirst (g.selR);
    }
    fillFromFirst (g.sumL);
    fillFromFirst (g.sumR);
    // (A type fade may have come in to 1 in the first sample.)
    std::fill (g.crossfade + 1, g.crossfade + n, r.crossfade);
    std::fill (g.typeFade + 1, g.typeFade + n, r.typeFade);
}

// The shown position: the morph position, or axis 1 for sets whose frames
// follow it; the axis positions of sets that have axes.
__attribute__ ((always_inline)) inline void FenkVoiceRender::StretchPrep::showPosition() noexcept
{
    if (g.length <= 0)
        return;
    float a1 = r.axisShown[0].load (std::memory_order_relaxed), a2 = r.axisShown[1].load (std::memory_order_relaxed);
    const int last = g.length - 1;
    const bool axes = g.hasCurrent && g.axes[0].on
                   && fenkdisplay::axisDisplayPositions (*r.current, g.axisValues[0][0][last], g.axisValues[0][1][last], a1, a2);
    if (axes)
    {
        r.axisShown[0].store (a1, std::memory_order_relaxed);
        r.axisShown[1].store (a2, std::memory_order_relaxed);
    }
    r.shown.store (r.current != nullptr && fenkdisplay::framesFollowAxis (*r.current) ? a1 : pos, std::memory_order_relaxed);
}

void FenkVoiceRender::prepareStretch (Stretch& g, FenkTableGenerator& generator, FenkRenderSettings& s, int blockIndex,
                                      int maxLength, bool& bodyFresh) noexcept
{
    StretchPrep p (*this, g, s, blockIndex, bodyFresh);
    p.begin();
    while (g.length < maxLength)
    {
        const int i = g.length;
        if (! p.switchTableSets (generator, i) || p.bodyStartsStretch (i))
            break;
        if (i == 1)
            p.still = p.holdsStill();
        if (p.still)
        {
            p.repeatFirstSample (i);
            continue;
        }
        if (i == 0)
            p.bindSets();
        p.takePosition (i);
        p.takeFilterValues (i);
        p.countDownBody();
        p.takePitch (i);
        p.smoothGainMod (i);
        if (panOn)
            p.takePan (i);
        p.selectFrames (i);
        if (p.endSample (i))
            break;
    }
    if (p.still && g.length > 1)
        p.fillStill();
    p.showPosition();
}

// One envelope of the voice (0 filter, 1 amp, 2 filter 2) with its own
// settings through the first n samples of the stretch: the copy is rebuilt
// from the sums of the first sample and again at every sample where one of
// its four sums moves (at control rate they hold through each tick, so at
// most once per tick), and run (params, from, count) advances the envelope
// with it through each run of held sums, returning the samples it advanced
// (fewer: the envelope stopped, and so does this). The copy's attack at each
// sample goes to attack when not null. Returns the samples advanced.
template <typename Run>
static int runOwnEnvelope (FenkVoice& v, const FenkRenderSettings& s, int e, const VoiceModSums& mod, int n, float* attack,
                           Run&& run) noexcept
{
    namespace vm = fenkvoicemod;
    const AhdsrParams* settings[vm::numEnvelopes] = { &s.filterEnv, &s.ampEnv, &s.filter2Env };
    AhdsrParams* copies[vm::numEnvelopes] = { &v.filterEnvParams, &v.ampEnvParams, &v.filter2EnvParams };
    AhdsrParams& params = *copies[e];
    auto& copy = v.envelopeCopies[(size_t) e];
    const int first = vm::envelopeFirstTarget[e];
    const float* rows[4];
    for (int k = 0; k < 4; ++k)
        rows[k] = mod.routed[first + k] ? mod.values[first + k] : nullptr;
    fenkvoiceenv::Block b;
    b.settings = settings[e];
    b.base = s.envelopeBase + 4 * e;
    b.offset = s.envelopeOffset + 4 * e;
    b.targets = vm::targetIds + first;
    b.serial = s.envelopeSerial;
    b.ranges = s.envelopeRanges;
    int done = 0;
    while (done < n)
    {
        float sums[4];
        for (int k = 0; k < 4; ++k)
            sums[k] = rows[k] != nullptr ? rows[k][done] : 0.0f;
        fenkvoiceenv::refresh (params, copy, b, sums);
        const int held = fenkvoiceenv::heldSamples (rows, done, n);
        if (attack != nullptr)
            std::fill (attack + done, attack + done + held, params.attack);
        const int ran = run (static_cast<const AhdsrParams&> (params), done, held);
        done += ran;
        if (ran < held)
            break;
    }
    return done;
}

// The voice's amp envelope through the first n samples of a stretch with its
// own settings; returns the samples it advanced. Kept out of advanceVoice,
// which voices without such routes run.
__attribute__ ((noinline)) static int runOwnAmpEnvelope (FenkVoice& v, const FenkRenderSettings& s, const VoiceModSums& mod,
                                                         double rate, int n, float* level) noexcept
{
    return runOwnEnvelope (v, s, 1, mod, n, nullptr, [&] (const AhdsrParams& p, int from, int count) noexcept
                           { return v.ampEnv.nextWhileActive (p, rate, level + from, count); });
}

// The filter and filter-2 envelopes through the first n samples of a stretch
// where either runs the voice's own settings (the other the block's); filter
// 2's levels are 0 where it does not run. attack: the filter 1 and 2 copies'
// attack at each sample.
__attribute__ ((noinline)) static void runFilterEnvelopesWithOwnSettings (FenkVoice& v, const FenkRenderSettings& s,
                                                                          const VoiceModSums& mod, double rate, int n,
                                                                          bool env2Runs, float* level, float* level2,
                                                                          float (*attack)[64]) noexcept
{
    if (s.perVoice.filterEnv)
        runOwnEnvelope (v, s, 0, mod, n, attack[0], [&] (const AhdsrParams& p, int from, int count) noexcept
                        { v.filterEnv.nextRun (p, rate, level + from, count); return count; });
    else
        v.filterEnv.nextRun (s.filterEnv, rate, level, n);
    if (env2Runs && s.perVoice.filter2Env)
        runOwnEnvelope (v, s, 2, mod, n, attack[1], [&] (const AhdsrParams& p, int from, int count) noexcept
                        { v.filter2Env.nextRun (p, rate, level2 + from, count); return count; });
    else if (env2Runs)
        v.filter2Env.nextRun (s.filter2Env, rate, level2, n);
    else
        std::fill (level2, level2 + n, 0.0f);
}

void FenkVoiceRender::stepGroupPhases (FenkVoice* const* voices, VoiceRun* runs, int count, const Stretch& g,
                                       const FenkRenderSettings& s) const noexcept
{
    static_assert (fenkfilter::maxLanes <= fenkphase::maxLanes && Stretch::maxLength <= fenkphase::maxLength);
    for (int k = 0; k < count; ++k)
        runs[k].phasesReady = false;
    // Without the vector paths each voice steps its own phase in advanceVoice
    // (the same additions one after another). A voice's pitch holds through
    // the stretch where it takes the shared pitch ratio, does not glide and
    // its detune has settled (advanceVoice's first detune step moves nothing).
    if (! fenkcpu::useAvx2() || s.perVoice.pitch || s.perVoice.unisonDetune || g.length <= 0)
        return;
    const float amount = detuneAmountOf (s.unisonDetune, 0.0f);
    double start[fenkphase::maxLanes], increment[fenkphase::maxLanes], bend[fenkphase::maxLanes], ends[fenkphase::maxLanes];
    double* rows[fenkphase::maxLanes];
    int lane[fenkphase::maxLanes];
    int lanes = 0;
    for (int k = 0; k < count; ++k)
    {
        const FenkVoice& v = *voices[k];
        if (v.gliding || (v.unisonPosition != 0.0f && detuneStep (v, amount, onePole8ms).moves))
            continue;
        lane[lanes] = k;
        start[lanes] = v.phase;
        increment[lanes] = v.phaseIncrement;
        bend[lanes] = v.bendRatio;
        rows[lanes] = runs[k].phases;
        ++lanes;
    }
    fenkphase::runPhases (lanes, g.length, g.pitchRatio, start, increment, bend, rows, ends);
    for (int m = 0; m < lanes; ++m)
    {
        runs[lane[m]].phaseEnd = ends[m];
        runs[lane[m]].phasesReady = true;
    }
}

namespace vm = fenkvoicemod;

// advanceVoice's record of one voice through one stretch: the voice, the
// stretch, the run it fills and what its steps hand each other. The steps
// are its members, defined below in the order advanceVoice calls them, and
// always inlined: as calls, three of them were not, and the per-voice-route
// renders ran 5 % slower.
//
// Each part of the voice's state depends only on its own past, so each runs
// through the stretch on its own; sample i sees what the plain per-sample
// order gives it.
struct FenkVoiceRender::Advance
{
    static constexpr int maxLength = Stretch::maxLength;

    // Left unset: a selection's members have defaults, and setting 256 of
    // them for every voice and stretch costs more than many a voice's reads.
    struct OwnSelections
    {
        OwnSelections() noexcept {}
        union
        {
            fenkwave::FrameSelection rows[4][maxLength];
        };
    };
    // What the steps hand to functions outside them (rows and sums they fill
    // or read, a level they set), kept apart from the record so that the
    // record's own values stay in registers through the steps.
    struct Rows
    {
        VoiceModSums mod;
        float ampLevel[maxLength];
        float ampHeld = 0.0f;
        double ownPitchRatio[maxLength];
        float panOffset[maxLength];
        float ownPos[maxLength];
        OwnSelections own;
        float followSignal[maxLength];
    };

    Advance (FenkVoiceRender& r, FenkVoice& voice, const Stretch& stretch, const FenkRenderSettings& settings,
             bool isCallStart, VoiceRun& voiceRun, Rows& rows) noexcept
        : render (r), v (voice), g (stretch), s (settings), run (voiceRun), callStart (isCallStart),
          rate (r.rate), onePole8ms (r.onePole8ms), onePole3ms (r.onePole3ms), panOn (r.panOn), layers (r.layers),
          current (r.current), previous (r.previous),
          voiceGain (voiceRun.voiceGain), envLevel (voiceRun.envLevel), env2Level (voiceRun.env2Level),
          panL (voiceRun.panL), panR (voiceRun.panR), phases (voiceRun.phases), outL (voiceRun.outL),
          outR (voiceRun.outR),
          env2Runs (settings.filter2Running), // FILTER 2 active or its weight still ramping
          mod (rows.mod), ampLevel (rows.ampLevel), ampHeld (rows.ampHeld), ownPitchRatio (rows.ownPitchRatio),
          panOffset (rows.panOffset), ownPos (rows.ownPos), own (rows.own), followSignal (rows.followSignal)
    {
    }

    void takeStretchValues() noexcept;
    bool runEnvelopes() noexcept;
    void runVoiceModulation (int n) noexcept;
    void prepareModulation() noexcept;
    float detuneAmount (int i) const noexcept;
    void takeOwnPitch() noexcept;
    bool stepDetune (float amount) noexcept;
    void stepGlide() noexcept;
    void advancePhase() noexcept;
    void smooth (float& x, float target, float* out) const noexcept;
    void smoothGainAndPan() noexcept;
    void takeVoicePosition() noexcept;
    void selectOwnFrames() noexcept;
    void fadeKill() noexcept;
    void runLayersBeforeOscillator() noexcept;
    void readOscillator() noexcept;
    void runLayersAfterOscillator() noexcept;
    void runFollowers() noexcept;
    void takeOwnFilterValues() noexcept;
    void panPerSample() noexcept;
    void applyVoiceLevel() noexcept;

    FenkVoiceRender& render;
    FenkVoice& v;
    const Stretch& g;
    const FenkRenderSettings& s;
    VoiceRun& run;
    const bool callStart;
    const double rate;
    const float onePole8ms, onePole3ms;
    const bool panOn;
    FenkVoiceLayers& layers;
    const FenkTableSet* const current;
    const FenkTableSet* const previous;
    float* const voiceGain;
    float* const envLevel;
    float* const env2Level;
    float* const panL;
    float* const panR;
    double* const phases;
    float* const outL;
    float* const outR;
    const bool env2Runs;
    VoiceModSums& mod;
    float (&ampLevel)[maxLength];
    float& ampHeld;
    double (&ownPitchRatio)[maxLength];
    float (&panOffset)[maxLength];
    float (&ownPos)[maxLength];
    OwnSelections& own;
    float (&followSignal)[maxLength];

    // Envelopes and the voice's modulation.
    bool modRan = false;
    bool ownEnvelopes = false;
    bool ampIsHeld = false;
    int length = 0;            // the samples the voice sounds in the stretch
    bool killEnds = false;
    const fenkvoicemod::Routes* routes = nullptr;
    bool follows = false, followsAhead = false;
    bool detuneVaries = false;

    // Pitch and phase.
    const double* pitchRatio = nullptr;
    int done = 0;              // samples whose phase is in place after the detune and glide steps

    // Level, pan and position.
    bool levelVaries = false, levelRuns = false;
    float levelTarget = 0.0f;
    const float* voicePos = nullptr;
    bool firstCall = false;

    // Frame selection.
    const fenkwave::FrameSelection* selL = nullptr;
    const fenkwave::FrameSelection* selR = nullptr;
    const fenkwave::FrameSelection* prevL = nullptr;
    const fenkwave::FrameSelection* prevR = nullptr;
};

// The stretch's filter values, until the voice's own sums replace them.
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::takeStretchValues() noexcept
{
    run.cutoff1 = g.cutoff1;
    run.amount1 = g.amount1;
    run.res1 = g.res1;
    run.cutoff2 = g.cutoff2;
    run.res2 = g.res2;
    run.amount2 = g.amount2;
}

// Envelopes and the kill fade; false when the voice sounds no sample.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::Advance::runEnvelopes() noexcept
{
    // Envelopes and the kill fade. The voice sounds while its amp
    // envelope is active and its kill fade has samples left; the envelopes
    // are cleared after the sample that ends the fade.
    // The voice's own envelope settings where envelope targets have
    // per-voice routes, rebuilt where its sums move.
    ownEnvelopes = s.perVoice.ampEnv || s.perVoice.filterEnv || s.perVoice.filter2Env;
    if (ownEnvelopes)
    {
        runVoiceModulation (g.length);
        // A sample follower that reaches them runs ahead (below).
        if (s.voiceMod != nullptr && s.voiceMod->followers && s.voiceMod->followerFeedback)
            vm::runSampleFollowers (v, *s.voiceMod, nullptr, g.length, rate, v.age + g.callOffset, mod.values,
                                    g.blockOffset);
    }
    // A settled sustain holds one level through the stretch: no row of it
    // (the amplifier's gain below takes the level itself).
    ampIsHeld = ! s.perVoice.ampEnv && g.length > 0 && v.ampEnv.nextHeldRun (s.ampEnv, rate, g.length, ampHeld);
    length = g.length;
    if (s.perVoice.ampEnv)
        length = runOwnAmpEnvelope (v, s, mod, rate, g.length, ampLevel);
    else if (! ampIsHeld)
        length = v.ampEnv.nextWhileActive (s.ampEnv, rate, ampLevel, g.length);
    killEnds = v.killing && length > 0 && std::max (v.killRemaining, 1) <= length;
    if (v.killing)
        length = std::min (length, std::max (v.killRemaining, 1));
    run.length = length;
    run.envHeld = false;
    run.env2Filled = env2Runs;
    if (length == 0)
        return false;
    if (s.perVoice.filterEnv || s.perVoice.filter2Env)
        runFilterEnvelopesWithOwnSettings (v, s, mod, rate, length, env2Runs, envLevel, env2Level, run.attack);
    else
    {
        float filterHeld = 0.0f;
        run.envHeld = v.filterEnv.nextHeldRun (s.filterEnv, rate, length, filterHeld);
        if (run.envHeld)
            envLevel[0] = filterHeld;
        else
            v.filterEnv.nextRun (s.filterEnv, rate, envLevel, length);
        if (env2Runs)
            v.filter2Env.nextRun (s.filter2Env, rate, env2Level, length);
    }
    return true;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::runVoiceModulation (int n) noexcept
{
    // Per-voice modulation: the voice's MOD ENVs and its sums of the
    // per-voice routes, at every sample or at control ticks. Where envelope
    // targets have per-voice routes it runs first, through the whole
    // stretch (samples after the voice ends are never read), so that the
    // voice's own envelope settings follow its sums sample by sample.
    modRan = true;
    if (s.voiceMod == nullptr || s.voiceMod->numSlots <= 0)
        return;
    vm::runVoice (v, *s.voiceMod, rate, v.age + g.callOffset, s.controlRate, n, mod.values, g.blockOffset);
    for (int t = 0; t < vm::numTargets; ++t)
        mod.routed[t] = s.voiceMod->target[t];
}

// The per-voice sums the oscillator reads, and the followers that run ahead of it.
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::prepareModulation() noexcept
{
    if (! modRan)
        runVoiceModulation (length);
    // A sample follower that moves the oscillator or the envelope settings
    // runs ahead of them (the render then runs one sample at a time); the
    // others run after the oscillator, on the stretch's signal.
    routes = s.voiceMod;
    follows = routes != nullptr && routes->followers;
    followsAhead = follows && routes->followerFeedback;
    if (followsAhead && ! ownEnvelopes)
        vm::runSampleFollowers (v, *routes, nullptr, length, rate, v.age + g.callOffset, mod.values, g.blockOffset);
    // Sums into targets whose response curve carries their modulation move
    // the knob before the curve: the oscillator's now, the rest once the
    // followers have added theirs.
    if (s.voiceCurves != nullptr)
        fenkvoicecurve::throughCurves (*s.voiceCurves, fenkvoicecurve::beforeOscillator, mod.values, mod.routed, length,
                                       g.blockOffset);
    detuneVaries = s.perVoice.unisonDetune && mod.routed[vm::unisonDetune];
}

// The detune amount at sample i (asked only while the detune moves).
__attribute__ ((always_inline)) inline float FenkVoiceRender::Advance::detuneAmount (int i) const noexcept
{
    return detuneAmountOf (s.unisonDetune, detuneVaries ? mod.at (vm::unisonDetune, i) : 0.0f);
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::takeOwnPitch() noexcept
{
    // The voice's own pitch ratio when pitch has per-voice routes.
    pitchRatio = g.pitchRatio;
    if (s.perVoice.pitch)
    {
        for (int i = 0; i < length; ++i)
            ownPitchRatio[i] = std::exp2 ((double) std::clamp (mod.at (vm::pitch, i) + g.semitones[i], -144.0f, 144.0f) / 12.0);
        pitchRatio = ownPitchRatio;
    }
}

// One unison detune step; true while the detune moves.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::Advance::stepDetune (float amount) noexcept
{
    if (v.unisonPosition == 0.0f)
        return false;
    const auto step = detuneStep (v, amount, onePole8ms);
    v.detuneTarget = step.target;
    if (! step.moves)
        return false;
    const float delta = step.delta, next = step.next;
    const double ratio = std::exp2 ((double) delta / 1200.0);
    v.currentFrequency *= ratio;
    v.targetFrequency *= ratio;
    if (v.gliding)
    {
        v.logCurrent += delta / 1200.0;
        v.logTarget += delta / 1200.0;
    }
    v.detuneCents = next;
    v.phaseIncrement = v.currentFrequency * 2048.0 / rate;
    return true;
}

// One glide step.
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::stepGlide() noexcept
{
    if (! v.gliding)
        return;
    v.logCurrent += (v.logTarget - v.logCurrent) * s.glideCoefficient;
    v.currentFrequency = std::exp2 (v.logCurrent);
    if (std::abs (v.logTarget - v.logCurrent) < 0.0001)
    {
        v.currentFrequency = v.targetFrequency;
        v.gliding = false;
    }
    v.phaseIncrement = v.currentFrequency * 2048.0 / rate;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::advancePhase() noexcept
{
    // Unison detune, glide and the phase (4096 samples hold
    // two periods).
    done = 0;
    // While the detune moves or the voice glides, sample by sample. A detune
    // step that changes nothing leaves the state as it was, so every later
    // one changes nothing either (unless the detune amount moves per voice).
    bool moving = true;
    const bool phasesReady = run.phasesReady;
    run.phasesReady = false;
    if (phasesReady)
    {
        // stepGroupPhases found the pitch holding: the first sample's detune
        // step only sets the target, and every phase is in place.
        moving = stepDetune (detuneAmount (0));
        jassert (! moving && ! v.gliding);
        layers.recordCarrier (run.layers, 0, v);
        done = 1;
    }
    for (; done < length && moving; ++done)
    {
        moving = stepDetune (detuneAmount (done));
        stepGlide();
        moving = moving || v.gliding || (detuneVaries && v.unisonPosition != 0.0f);
        phases[done] = v.phase;
        layers.recordCarrier (run.layers, done, v);
        v.phase = fenkphase::advancePhase (v.phase, pitchRatio[done] * v.phaseIncrement * v.bendRatio);
    }
    // The RESO set-up reads the voice's frequency at every sample (FM, MESH
    // and the harmonic peak have beforeOscillator fill it for them).
    if (render.applied1.config.type == fenkfilter::reso || render.applied2.config.type == fenkfilter::reso)
        std::fill (run.layers.frequency + done, run.layers.frequency + length, v.currentFrequency);
    if (phasesReady)
    {
        v.phase = length < g.length ? phases[length] : run.phaseEnd;
    }
    else
    {
        double phase = v.phase;
        const double increment = v.phaseIncrement, bend = v.bendRatio;
        for (int i = done; i < length; ++i)
        {
            phases[i] = phase;
            phase = fenkphase::advancePhase (phase, pitchRatio[i] * increment * bend);
        }
        v.phase = phase;
    }
}

// X toward target, one-pole steps into out, until a step leaves its bits unchanged
// (every later one repeats it).
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::smooth (float& x, float target, float* out) const noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const float before = x;
        x += (target - x) * onePole8ms;
        out[i] = x;
        if (std::memcmp (&before, &x, sizeof (float)) == 0)
        {
            std::fill (out + i + 1, out + length, x);
            return;
        }
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::smoothGainAndPan() noexcept
{
    // The rest of the voice's per-sample state comes after the phase: it
    // does not depend on it, and so runs while the phase's chain of
    // additions is still being worked through.
    //
    // Level and pan toward the per-block targets: one-pole steps, until
    // a step leaves the value's bits unchanged (every later one repeats it).
    // The voice level's steps (below) run while it or its target is off 0 dB.
    levelVaries = s.perVoice.voiceLevel && mod.routed[vm::voiceLevel];
    levelTarget = s.voiceLevelOffset;
    if (! std::isfinite (levelTarget))
        levelTarget = 0.0f;
    levelRuns = levelVaries || levelTarget != 0.0f || v.levelDb != 0.0f;
    // The amplifier takes the gain and pan gains as values where the amp
    // envelope holds its level, their first steps leave them as they are
    // (so every later one does) and nothing later in the stretch moves them
    // (per-sample pan, the voice level, a kill fade).
    run.ampHeld = false;
    if (ampIsHeld && ! panOn && ! levelRuns && ! v.killing)
    {
        const float gain1 = v.gain + (v.gainTarget - v.gain) * onePole8ms;
        const float left1 = v.panLeft + (v.panLeftTarget - v.panLeft) * onePole8ms;
        const float right1 = v.panRight + (v.panRightTarget - v.panRight) * onePole8ms;
        run.ampHeld = std::memcmp (&gain1, &v.gain, sizeof (float)) == 0 && std::memcmp (&left1, &v.panLeft, sizeof (float)) == 0
                   && std::memcmp (&right1, &v.panRight, sizeof (float)) == 0;
        run.heldGain = ampHeld * gain1;
        run.heldPanL = left1;
        run.heldPanR = right1;
    }
    if (! run.ampHeld && ampIsHeld)
    {
        // The gain's steps times the held level, the product filled once the
        // gain settles (the bits of ampLevel[i] * gain[i]).
        for (int i = 0; i < length; ++i)
        {
            const float before = v.gain;
            v.gain += (v.gainTarget - v.gain) * onePole8ms;
            voiceGain[i] = ampHeld * v.gain;
            if (std::memcmp (&before, &v.gain, sizeof (float)) == 0)
            {
                std::fill (voiceGain + i + 1, voiceGain + length, voiceGain[i]);
                break;
            }
        }
    }
    else if (! run.ampHeld)
    {
        float gain[maxLength];
        smooth (v.gain, v.gainTarget, gain);
        for (int i = 0; i < length; ++i)
            voiceGain[i] = ampLevel[i] * gain[i];
    }
    if (! run.ampHeld)
    {
        smooth (v.panLeft, v.panLeftTarget, panL);
        smooth (v.panRight, v.panRightTarget, panR);
    }
    // The smoothed pan position is read only by the per-sample pan; without
    // it only its state moves on.
    if (panOn)
    {
        smooth (v.panOffset, v.panPosition, panOffset);
    }
    else
    {
        for (int i = 0; i < length; ++i)
        {
            const float before = v.panOffset;
            v.panOffset += (v.panPosition - v.panOffset) * onePole8ms;
            if (std::memcmp (&before, &v.panOffset, sizeof (float)) == 0)
                break;
        }
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::takeVoicePosition() noexcept
{
    // The voice's position (for the pan and the display).
    // The stretch's own positions unless the position has per-voice routes.
    voicePos = g.pos;
    if (s.perVoice.position)
    {
        for (int i = 0; i < length; ++i)
            ownPos[i] = std::clamp (mod.at (vm::position, i) + g.pos[i], 0.0f, 1.0f);
        voicePos = ownPos;
    }
    v.position = voicePos[length - 1];
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::selectOwnFrames() noexcept
{
    // The voice's own frame selection where its position moves per voice
    // (sets whose frames follow the position; the others' selection holds).
    selL = g.selL;
    selR = g.selR;
    prevL = g.prevL;
    prevR = g.prevR;
    auto& ownSel = own.rows;
    const bool ownSelection = s.perVoice.position && mod.routed[vm::position];
    if (ownSelection)
    {
        auto select = [&] (const FenkTableSet* set, int which, fenkwave::FrameSelection* l, fenkwave::FrameSelection* r) noexcept
        {
            if (set == nullptr || fenkdisplay::framesFollowAxis (*set))
                return false;
            const bool axes = g.axes[which].on;
            for (int i = 0; i < length; ++i)
            {
                const float a1 = axes ? g.axisValues[which][0][i] : 0.0f, a2 = axes ? g.axisValues[which][1][i] : 0.0f;
                const float half = 0.5f * g.spread[i];
                l[i] = fenkwave::selectFrames (*set, g.stereo[i] ? std::clamp (voicePos[i] - half, 0.0f, 1.0f) : voicePos[i], a1, a2);
                r[i] = g.stereo[i] ? fenkwave::selectFrames (*set, std::clamp (voicePos[i] + half, 0.0f, 1.0f), a1, a2) : l[i];
            }
            return true;
        };
        if (g.hasCurrent && select (current, 0, ownSel[0], ownSel[1]))
        {
            selL = ownSel[0];
            selR = ownSel[1];
        }
        if (g.hasPrevious && select (previous, 1, ownSel[2], ownSel[3]))
        {
            prevL = ownSel[2];
            prevR = ownSel[3];
        }
    }
}

// The kill fade on the voice's gain.
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::fadeKill() noexcept
{
    if (v.killing)
    {
        for (int i = 0; i < length; ++i)
        {
            const float r = (float) v.killRemaining / (float) std::max (v.killLength, 1);
            voiceGain[i] *= (std::cos (3.14159265358979f * (1.0f - r)) + 1.0f) * 0.5f;
            --v.killRemaining;
        }
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::runLayersBeforeOscillator() noexcept
{
    // FM modulator: the read index moves in PM, the stored phase does
    // not. The voice's own FM sums where FM has per-voice routes.
    for (int k = 0; k < 4; ++k)
        run.layers.fmSum[k] = s.fmPerVoice && mod.routed[vm::fmAmount + k] ? mod.values[vm::fmAmount + k] : nullptr;
    layers.beforeOscillator (v, g.layers, pitchRatio, done, length, g.hasCurrent ? current : nullptr, selL, g.blur,
                             phases, run.layers);

    if (killEnds)
    {
        v.ampEnv.clear();
        v.filterEnv.clear();
        v.filter2Env.clear();
        v.killing = false;
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::readOscillator() noexcept
{
    // Oscillator.
    if (g.hasCurrent)
    {
        // A voice that ends early in the stretch reads fewer samples than
        // the plans were made for.
        // (and a voice with its own selection plans its own).
        auto plan = [this] (const fenkwave::RunPlan& p, const fenkwave::FrameSelection* sel,
                                  const fenkwave::FrameSelection* shared) noexcept
        {
            return length == g.length && sel == shared ? p : fenkwave::planRun (sel, g.blur, length);
        };
        fenkwave::readVoiceRun (*current, selL, g.blur, v.carrierMip, phases, outL, length, plan (g.planL, selL, g.selL));
        if (g.anyStereo)
            fenkwave::readVoiceRun (*current, selR, g.blur, v.carrierMip, phases, outR, length, plan (g.planR, selR, g.selR));
        if (g.hasPrevious)
        {
            float prevOutL[maxLength], prevOutR[maxLength];
            fenkwave::readVoiceRun (*previous, prevL, g.blur, v.carrierMip, phases, prevOutL, length,
                                    plan (g.planPrevL, prevL, g.prevL));
            if (g.anyStereo)
                fenkwave::readVoiceRun (*previous, prevR, g.blur, v.carrierMip, phases, prevOutR, length,
                                        plan (g.planPrevR, prevR, g.prevR));
            for (int i = 0; i < length; ++i)
            {
                const float pl = prevOutL[i];
                const float pr = g.stereo[i] ? prevOutR[i] : pl;
                const float l = outL[i], r = g.stereo[i] ? outR[i] : l;
                outL[i] = pl + (l - pl) * g.crossfade[i];
                outR[i] = pr + (r - pr) * g.crossfade[i];
            }
        }
        else if (! g.anyStereo && (follows || g.layers.fm || g.layers.air || g.layers.harmonic))
        {
            // A mono stretch's right channel is read only by the layers
            // after the oscillator (the filters and the amplifier take the
            // left for both).
            std::copy (outL, outL + length, outR);
        }
    }
    else
    {
        std::fill (outL, outL + length, 0.0f);
        std::fill (outR, outR + length, 0.0f);
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::runLayersAfterOscillator() noexcept
{
    // RING/AM factor, AIR or MESH (with the voice's own sums),
    // harmonic peak.
    float layerSums[4][maxLength];
    auto sumsOf = [&] (int a, int b, float* outA, float* outB, const float** ends) noexcept
    {
        ends[0] = ends[1] = nullptr;
        if (! mod.routed[a] && ! mod.routed[b])
            return;
        for (int i = 0; i < length; ++i)
        {
            float x = mod.at (a, i), y = mod.at (b, i);
            engineModeRule (s.engineMode, x, y);
            outA[i] = x;
            outB[i] = y;
        }
        ends[0] = outA;
        ends[1] = outB;
    };
    sumsOf (vm::air, vm::airB, layerSums[0], layerSums[1], run.layers.airSum);
    sumsOf (vm::mesh, vm::meshB, layerSums[2], layerSums[3], run.layers.meshSum);
    layers.afterOscillator (v, g.layers, run.layers, g.hasCurrent ? current : nullptr, selL, g.stereo, voicePos, outL,
                            outR, length, follows ? followSignal : nullptr);
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::runFollowers() noexcept
{
    // The voice's followers take its signal; what they reach comes after
    // the oscillator (filter 1, pan, level).
    if (follows)
    {
        if (! followsAhead)
            vm::runSampleFollowers (v, *routes, followSignal, length, rate, v.age + g.callOffset, mod.values,
                                    g.blockOffset);
        vm::feedFollowers (v, *routes, followSignal, length, rate);
    }
    if (s.voiceCurves != nullptr)
        fenkvoicecurve::throughCurves (*s.voiceCurves, fenkvoicecurve::afterOscillator, mod.values, mod.routed, length,
                                       g.blockOffset);
}

// The voice's own filter values where its sums reach them.
__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::takeOwnFilterValues() noexcept
{
    // Unison width and blend: the voice's sums at its last sample, for the
    // per-block unison update.
    v.widthOffset = mod.routed[vm::unisonWidth] ? mod.at (vm::unisonWidth, length - 1) : 0.0f;
    v.blendOffset = mod.routed[vm::unisonBlend] ? mod.at (vm::unisonBlend, length - 1) : 0.0f;
    if (mod.routed[vm::cutoff] || mod.routed[vm::filtEnv])
    {
        for (int i = 0; i < length; ++i)
        {
            run.ownCutoff1[i] = std::clamp (g.cutoff1[i] + mod.at (vm::cutoff, i), 0.0f, 1.0f);
            run.ownAmount1[i] = std::clamp (g.amount1[i] + mod.at (vm::filtEnv, i), -1.0f, 1.0f);
        }
        run.cutoff1 = run.ownCutoff1;
        run.amount1 = run.ownAmount1;
    }
    auto ownValues = [this] (int target, const float* shared, float* mine, float lo, float hi) noexcept
    {
        if (! mod.routed[target])
            return shared;
        for (int i = 0; i < length; ++i)
            mine[i] = std::clamp (shared[i] + mod.at (target, i), lo, hi);
        return (const float*) mine;
    };
    run.res1 = ownValues (vm::resonance, g.res1, run.ownRes1, 0.0f, 1.0f);
    run.cutoff2 = ownValues (vm::f2Cutoff, g.cutoff2, run.ownCutoff2, 0.0f, 1.0f);
    run.res2 = ownValues (vm::f2Resonance, g.res2, run.ownRes2, 0.0f, 1.0f);
    run.amount2 = ownValues (vm::f2FiltEnv, g.amount2, run.ownAmount2, -1.0f, 1.0f);
    for (int f = 0; f < 2; ++f)
    {
        const int first = vm::reso1Inharm + 6 * f;
        run.ownReso[f] = mod.routed[first] || mod.routed[first + 1] || mod.routed[first + 2] || mod.routed[first + 3]
                      || mod.routed[first + 4] || mod.routed[first + 5];
        if (run.ownReso[f])
            for (int k = 0; k < 6; ++k)
                for (int i = 0; i < length; ++i)
                    run.resoSums[6 * f + k][i] = mod.at (first + k, i);
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::panPerSample() noexcept
{
    // Per-sample pan replaces the per-block pan gains. The voice's very
    // first sample takes its smoothed values directly.
    firstCall = callStart && v.age == 0;
    if (panOn)
    {
        for (int i = 0; i < length; ++i)
        {
            float a = s.perVoice.pan ? mod.at (vm::pan, i) : 0.0f, b = s.perVoice.panB ? mod.at (vm::panB, i) : 0.0f;
            engineModeRule (s.engineMode, a, b);
            if (firstCall && i == 0)
            {
                v.panModA = std::abs (a) < 1.0e-9f ? 0.0f : a;
                v.panModB = std::abs (b) < 1.0e-9f ? 0.0f : b;
            }
            else
            {
                v.panModA = smoothToward (v.panModA, a, onePole3ms, 1.0e-9f);
                v.panModB = smoothToward (v.panModB, b, onePole3ms, 1.0e-9f);
            }
            const float pA = std::clamp (g.panA[i] + v.panModA, 0.0f, 1.0f);
            const float pB = std::clamp (g.panB[i] + v.panModB, 0.0f, 1.0f);
            const float pan = std::clamp ((pA + (pB - pA) * voicePos[i]) * 2.0f - 1.0f + panOffset[i], -1.0f, 1.0f);
            const auto law = panGains (pan);
            panL[i] = law.left;
            panR[i] = law.right;
        }
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::Advance::applyVoiceLevel() noexcept
{
    // Voice level (dB) on both pan gains.
    if (levelRuns)
    {
        const float blockTarget = levelTarget;
        for (int i = 0; i < length; ++i)
        {
            if (levelVaries)
            {
                levelTarget = blockTarget + mod.at (vm::voiceLevel, i);
                if (! std::isfinite (levelTarget))
                    levelTarget = 0.0f;
            }
            if (levelTarget != 0.0f || v.levelDb != 0.0f)
            {
                v.levelDb = firstCall && i == 0 ? levelTarget : v.levelDb + (levelTarget - v.levelDb) * onePole3ms;
                if (std::abs (v.levelDb) < 0.000001f)
                    v.levelDb = 0.0f;
            }
            if (v.levelDb != 0.0f)
            {
                const float k = std::exp (std::clamp (v.levelDb, -96.0f, 24.0f) * 0.11512925f);
                panL[i] *= k;
                panR[i] *= k;
            }
        }
    }
}

void FenkVoiceRender::advanceVoice (FenkVoice& v, const Stretch& g, const FenkRenderSettings& s, bool callStart,
                                    VoiceRun& run) noexcept
{
    Advance::Rows rows;
    Advance a (*this, v, g, s, callStart, run, rows);
    a.takeStretchValues();
    if (! a.runEnvelopes())
        return;
    a.prepareModulation();
    a.takeOwnPitch();
    // The phase first: the rest of the voice's per-sample state does not
    // depend on it, and so runs while its chain of additions is still being
    // worked through.
    a.advancePhase();
    a.smoothGainAndPan();
    a.takeVoicePosition();
    a.selectOwnFrames();
    a.fadeKill();
    a.runLayersBeforeOscillator();
    a.readOscillator();
    a.runLayersAfterOscillator();
    a.runFollowers();
    a.takeOwnFilterValues();
    a.panPerSample();
    a.applyVoiceLevel();
}

namespace
{
// Every ramp the stretches advance reads its target without a step.
bool rampsSettled (const FenkRenderSettings& s) noexcept
{
    const FenkRenderSettings::Ramp* ramps[] = {
        &s.position, &s.posSpread, &s.morphBlur, &s.pitch, &s.cutoff, &s.resonance, &s.filtEnv, &s.keytrack,
        &s.f2Cutoff, &s.f2Resonance, &s.f2FiltEnv, &s.f2Keytrack, &s.filter1Weight, &s.filter2Weight,
        &s.sectionWeight, &s.bodyMix, &s.pan, &s.panB, &s.fmAmount, &s.fmFine, &s.fmFixed, &s.fmFeedback,
        &s.fmPhase, &s.air, &s.airColor, &s.airB, &s.airColorB, &s.mesh, &s.meshB
    };
    for (const auto* r : ramps)
        if (r->isSmoothing())
            return false;
    return true;
}
} // namespace

void FenkVoiceRender::render (FenkVoicePool& pool, FenkTableGenerator& generator, FenkRenderSettings& s,
                              float* left, float* right, int start, int count) noexcept
{
    // What must hold for a call without voices to skip to its last sample.
    auto idleSettled = [this] (const FenkRenderSettings& st) noexcept
    {
        const bool noSwitch = crossfade >= 1.0f && (pending == nullptr || pending == current);
        const bool noFade = ! fadingOut && typeFade >= 1.0f;
        const bool gainStill = ! st.perSample.gain && gainMod == 0.0f;
        const bool panStill = ! panOn || (! st.perSample.pan && ! st.perSample.panB && panModA == 0.0f && panModB == 0.0f);
        return noSwitch && noFade && gainStill && panStill && rampsSettled (st);
    };

    // The voices' effect buffers hold one call: a longer one (a host block
    // beyond the prepared size) renders in pieces of that length.
    if (s.voiceFx.any && pool.count() > 0)
    {
        const int capacity = (int) std::min (pool[0].effectLeft.size(), pool[0].effectRight.size());
        if (capacity > 0 && count > capacity)
        {
            for (int done = 0; done < count; done += capacity)
                render (pool, generator, s, left, right, start + done, std::min (capacity, count - done));
            return;
        }
    }

    // Set-up: the voices sounding at the start of the call, in pool order,
    // and the newest of them.
    const int numVoices = pool.count();
    layers.beginRender (pool, s);
    int rendered[FenkVoicePool::capacity];
    int numRendered = 0, newest = -1;
    for (int vi = 0; vi < numVoices && numRendered < FenkVoicePool::capacity; ++vi)
    {
        auto& v = pool[vi];
        if (! v.isActive())
            continue;
        rendered[numRendered++] = vi;
        if (newest < 0 || (int32_t) (v.stamp - pool[newest].stamp) > 0)
            newest = vi;
        // Per-voice modulation that does not run at control rate (or has
        // nothing to do) is evaluated afresh; filter ramps restart from the
        // next tick when the block does not ramp them.
        if (! s.controlRate || ! s.perVoice.any)
            v.modSnapshotStale = true;
        if (! s.filterRamp)
            for (auto& r : v.filterRamps)
                r.valid = false;
    }
    // Effects inside the voices: their buffers take this call's output.
    const bool toEffects = s.voiceFx.any;
    if (toEffects)
        fenkvoicefx::beginCall (pool, count);

    if (count <= 0 || left == nullptr)
    {
        fenkvoicefx::runPass (pool, s.voiceFx, left, right, start, count, rate);
        updateDisplay (pool, rendered, numRendered, newest, s);
        return;
    }

    Stretch g;
    VoiceRun* const runs = groupRuns.get();
    bool bodyFresh = false;

    // No voice sounds and nothing moves: every sample but the call's last
    // would only count down to the next BODY update and record a gain
    // modulation of 0 (every ramp reads its target without a step, no set
    // switch, crossfade, type fade or smoothed modulation is under way). Those
    // samples leave that state as they would, the last one runs as usual (the
    // display and any change it brings), and the output gets the same zeros.
    int skipped = 0;
    if (numRendered == 0 && count > 1 && idleSettled (s))
    {
        skipped = count - 1;
        for (int m = skipped; m > 0;)
        {
            const int step = std::max (1, bodyCountdown);
            if (m < step)
            {
                bodyCountdown -= m;
                break;
            }
            m -= step;
            bodyCountdown = 32;
            bodyFresh = true;
        }
        if (bodyFresh) // the same inputs through the call: the last update's coefficients
            body.compute (s.bodyFrequencies, s.bodyQ, rate);
        const int bufferEnd = std::min (start + skipped, (int) gainModBuffer.size());
        for (int i = std::max (0, start); i < bufferEnd; ++i)
            gainModBuffer[(size_t) i] = gainMod;
        for (int i = start; i < start + skipped; ++i)
            left[i] += 0.0f;
        if (right != nullptr)
            for (int i = start; i < start + skipped; ++i)
                right[i] += 0.0f;
    }

    // A voice's signal that moves its own oscillator through a follower
    // closes a loop of one sample: stretches of one sample.
    const int stretchLength = s.voiceMod != nullptr && s.voiceMod->followerFeedback ? 1 : Stretch::maxLength;
    for (int done = skipped; done < count; done += g.length)
    {
        g.callOffset = done;
        g.blockOffset = start + done;
        prepareStretch (g, generator, s, start + done, std::min (stretchLength, count - done), bodyFresh);
        const bool dry = filtersPassThrough (g, s);
        if (g.hasCurrent)
        {
            g.planL = fenkwave::planRun (g.selL, g.blur, g.length);
            g.planR = g.anyStereo ? fenkwave::planRun (g.selR, g.blur, g.length) : g.planL;
        }
        if (g.hasPrevious)
        {
            g.planPrevL = fenkwave::planRun (g.prevL, g.blur, g.length);
            g.planPrevR = g.anyStereo ? fenkwave::planRun (g.prevR, g.blur, g.length) : g.planPrevL;
        }

        // The voices in pool order, so that each sample's sum adds them in
        // the same order as a sample-by-sample pass would: those sounding at
        // the start of the call (no voice starts within it), skipping any
        // that ended since, rather than every slot of the pool.
        for (int r = 0; r < numRendered;)
        {
            FenkVoice* group[fenkfilter::maxLanes];
            int groupSize = 0;
            for (; r < numRendered && groupSize < fenkfilter::maxLanes; ++r)
                if (pool[rendered[r]].isActive())
                    group[groupSize++] = &pool[rendered[r]];
            stepGroupPhases (group, runs, groupSize, g, s);
            for (int k = 0; k < groupSize; ++k)
            {
                auto& voice = *group[k];
                auto& run = runs[k];
                advanceVoice (voice, g, s, done == 0, run);
                run.effectL = toEffects ? voice.effectLeft.data() + done : nullptr;
                run.effectR = toEffects ? voice.effectRight.data() + done : nullptr;
                if (toEffects && run.length > 0)
                    voice.hasAudio = true;
            }
            if (groupSize > 0 && dry)
                for (int k = 0; k < groupSize; ++k)
                    addDry (runs[k], g, s);
            else if (groupSize > 0)
                filterAndSum (group, runs, groupSize, g, s);
        }

        if (g.releasePrevious)
        {
            generator.setHazardSlot (hazardPrevious, current);
            previous = nullptr;
        }
        if (g.applySettings)
        {
            ladderResidence->flush(); // before the states are reset
            applied1 = s.filter1;
            applied2 = s.filter2;
            for (int vi = 0; vi < numVoices; ++vi)
            {
                for (auto& c : pool[vi].filter1Channels) c.reset();
                for (auto& c : pool[vi].filter2Channels) c.reset();
                for (auto& c : pool[vi].resoChannels) c.reset();
                for (auto& r : pool[vi].filterRamps) r.valid = false; // a new type starts from its own values
            }
            fadingOut = false;
        }

        // Output.
        const int n = start + done;
        if (right != nullptr)
        {
            for (int i = 0; i < g.length; ++i)
            {
                left[n + i] += g.sumL[i];
                right[n + i] += g.sumR[i];
            }
        }
        else
        {
            for (int i = 0; i < g.length; ++i)
                left[n + i] += 0.5f * (g.sumL[i] + g.sumR[i]);
        }
    }

    // After the loop: the voices' LADDER states are their own again, the
    // voices rendered grow older by the call, the voices run their effects,
    // the display list is rebuilt.
    ladderResidence->flush();
    for (int k = 0; k < numRendered; ++k)
        pool[rendered[k]].age += count;
    fenkvoicefx::runPass (pool, s.voiceFx, left, right, start, count, rate);
    updateDisplay (pool, rendered, numRendered, newest, s);
}

void FenkVoiceRender::updateDisplay (FenkVoicePool& pool, const int* rendered, int numRendered, int newest,
                                     const FenkRenderSettings& s) noexcept
{
    float list[FenkVoicePool::capacity + 1];
    int m = 0;
    if (current != nullptr && fenkdisplay::framesFollowAxis (*current))
    {
        m = 0; // those sets show the axis, not voice positions
    }
    else if (s.perVoice.position)
    {
        // The newest voice's position is the one shown.
        if (newest >= 0)
        {
            shown.store (pool[newest].position, std::memory_order_relaxed);
            list[m++] = pool[newest].position;
        }
        for (int k = 0; k < numRendered; ++k)
            if (rendered[k] != newest && pool[rendered[k]].isActive())
                m = fenkdisplay::addDistinctPosition (list, m, pool[rendered[k]].position);
    }
    else
    {
        list[m++] = shown.load (std::memory_order_relaxed);
    }

    float picked[fenkdisplay::maxPositions];
    const int n = fenkdisplay::pickDisplayPositions (list, m, picked);
    for (int k = 0; k < n; ++k)
        displayList[(size_t) k].store (picked[k], std::memory_order_relaxed);
    displayCount.store (n, std::memory_order_release);
}
