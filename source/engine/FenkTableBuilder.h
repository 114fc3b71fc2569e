#pragma once

#include "engine/FenkCycleSynth.h"
#include "engine/FenkFrameFinisher.h"
#include "engine/FenkTableBank.h"
#include "engine/FenkTableParams.h"

#include <array>
#include <functional>
#include <mutex>
#include <vector>

// One wavetable generation: fills a FenkTableSet from a FenkTableParams,
// either from the imported literal table or by one of the four generation
// modes (plain morph, frames along an axis, nine banks along an axis, frames
// along one axis and banks along another).
//
// Threads: `generate` and `buildMorphCycles` run on the generator thread
// only and use builder-owned buffers without locks. `setLiteralTable` and
// `setDrawnCycle` run on the message thread; each input has its own mutex,
// held only while copying in and while `generate` takes the input over.
class FenkTableBuilder
{
public:
    FenkTableBuilder();

    // 64 imported cycles of 2048 floats, frame after frame. Input of fewer
    // than 64 x 2048 floats is ignored (returns false). The caller requests a
    // regeneration and advances the literal version itself. Samples that are
    // not finite read as 0 (also in drawn cycles).
    bool setLiteralTable (const float* cycles, size_t numSamples);

    // One drawn cycle of 2048 samples for slot 0..3 (0 "shape", 1 "shape2",
    // 2 "shape_b", 3 "shape2_b"); other slots are ignored. A shorter cycle is
    // kept but not analysed until a complete one arrives.
    void setDrawnCycle (int slot, const float* samples, int numSamples);

    // Fills every bank of `set` (1 bank for modes 0 and 1 and the literal
    // table, 9 for modes 2 and 3) and its kind and axis fields. False when
    // the stop check asked to stop: `set` is then incomplete.
    bool generate (const FenkTableParams& params, FenkTableSet& set);

    // Asked between frames and banks; true stops the build (the generator
    // thread's exit request). Set before the first build.
    void setStopCheck (std::function<bool()> check) { stopCheck = std::move (check); }

    // The plain morph of `params` (as mode 0, with DETAIL, the single-frame
    // shortcut and the spectral blend) as 64 cycle buffers of 4096 floats,
    // without mip levels: the pad preview of the editor's display.
    void buildMorphCycles (const FenkTableParams& params, float* out);

    const FenkDrawnSpectra& drawnSpectra() const noexcept { return drawn; }

private:
    struct AxisBuild
    {
        float centre = 0.0f, first = 0.0f, step = 1.0f / 63.0f;
    };

    void takeOverInputs();
    bool literalTableComplete() const noexcept;
    bool stopRequested() const { return stopCheck && stopCheck(); }

    void buildMorph (const FenkTableParams& p, FenkTableBank* bank, float* cyclesOut);
    AxisBuild buildAxisFrames (const FenkTableParams& p, FenkTableBank& bank);
    void buildLiteralBank (const FenkTableParams& p, FenkTableBank& bank);
    void finishBank (const FenkTableParams& p, FenkTableBank& bank);

    // DETAIL, synthesis and the optional spectral blend of one frame into
    // frameBuffer; returns the frame's sub-octave flag.
    bool frameStep (FenkEngineShape frame, float w, float detailX, const FenkTableParams& p,
                    bool blending, float weightA, float weightB);
    static void applyDetail (FenkEngineShape& frame, float detail, float x) noexcept;

    void storeSpectrum (const float* cycle, float* magnitude, float* phase) noexcept;
    void spectralMorph (float w, float* out) noexcept;

    // Literal frame of 4096 samples (scaled input) rendered with the mixed
    // block m into `out`.
    void processLiteralFrame (const float* frame, const FenkEngineShape& m, const FenkTableParams& p,
                              float w, float* out) noexcept;

    std::function<bool()> stopCheck;

    FenkCycleSynth synth { FenkCycleSynth::Flavour::generator };
    FenkFrameFinisher finisher;
    FenkDrawnSpectra drawn;

    std::mutex literalLock;
    std::vector<float> literalActive, literalPending;
    bool literalPendingSet = false;

    std::mutex drawnLock;
    std::array<std::vector<float>, FenkDrawnSpectra::numSlots> drawnInput;
    std::array<bool, FenkDrawnSpectra::numSlots> drawnChanged {};

    std::vector<float> frameBuffer, morphBuffer;
    static constexpr int numStoredBins = 512;
    std::vector<float> spectrumMagA, spectrumPhaseA, spectrumMagB, spectrumPhaseB;
};
