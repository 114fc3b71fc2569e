/*
 * Turns a parameter set into frames of 4096 samples, two waveform periods each, and stores them in
 * the banks of a table set. Imported and drawn cycles wait behind mutexes until takeOverInputs
 * hands them to a build, so a running build never sees its inputs change. Outside the literal path
 * a frame comes from mixing two engine shapes, synthesizing the mix and optionally blending in a
 * morph of the shapes' spectra. Band levels and variants follow once the frames exist. These steps
 * share one set of work buffers, so builds must not overlap.
 */
#include "engine/FenkTableBuilder.h"

#include <algorithm>
#include <cmath>

using namespace fenktable;
using Complex = juce::dsp::Complex<float>;

namespace
{
constexpr size_t literalFloats = (size_t) numFrames * cycleSize; // 262,144
// Half of cycleSize, so a cycle written twice fills one frame exactly.
constexpr int drawnLength = 2048;

// Writes axis value v into the blocks selected by a blocks mask (bit 0
// engineA, bit 1 engineB).
void writeAxis (FenkTableParams& p, int axisParam, int blocks, float v) noexcept
{
    // The two bits are tested independently: mask 3 writes v into both blocks, mask 0 changes
    // nothing.
    if ((blocks & 1) != 0)
        setAxisParamValue (p.engineA, axisParam, v);
    if ((blocks & 2) != 0)
        setAxisParamValue (p.engineB, axisParam, v);
}
} // namespace

// The spectrum arrays have one entry more than the stored bins so that they can be indexed by FFT
// bin number; entry 0, the DC bin, is never filled or read.
FenkTableBuilder::FenkTableBuilder()
    : frameBuffer (cycleSize), morphBuffer (cycleSize),
      spectrumMagA (numStoredBins + 1), spectrumPhaseA (numStoredBins + 1),
      spectrumMagB (numStoredBins + 1), spectrumPhaseB (numStoredBins + 1)
{
    // Reserving the full cycle now means that the copy in setDrawnCycle does not allocate while it
    // holds the lock.
    for (auto& slot : drawnInput)
        slot.reserve (drawnLength);
}

//==============================================================================
bool FenkTableBuilder::setLiteralTable (const float* cycles, size_t numSamples)
{
    // 64 x 2048 = 131,072 input floats, which become 262,144 once each cycle is doubled.
    constexpr size_t needed = (size_t) numFrames * drawnLength;
    if (cycles == nullptr || numSamples < needed)
        return false;

    // Each 2048-sample cycle is written twice: two periods per frame.
    std::vector<float> table (literalFloats);
    for (int f = 0; f < numFrames; ++f)
    {
        const float* src = cycles + (size_t) f * drawnLength;
        float* dst = table.data() + (size_t) f * cycleSize;
        for (int i = 0; i < drawnLength; ++i)
            dst[i] = dst[i + drawnLength] = std::isfinite (src[i]) ? src[i] : 0.0f; // corrupt samples: silence
    }

    // The table is converted before the lock is taken, so the lock covers just a swap. The
    // replaced vector ends up in `table`, which is declared before the lock and therefore freed
    // after it is released.
    const std::lock_guard<std::mutex> lock (literalLock);
    literalPending.swap (table);
    literalPendingSet = true;
    return true;
}

// Samples past 2048 are dropped. A length of 0 is accepted and empties the slot's input, but the
// analysis made from its last complete cycle stays in use.
void FenkTableBuilder::setDrawnCycle (int slot, const float* samples, int numSamples)
{
    if (slot < 0 || slot >= FenkDrawnSpectra::numSlots || samples == nullptr || numSamples < 0)
        return;
    const std::lock_guard<std::mutex> lock (drawnLock);
    drawnInput[(size_t) slot].assign (samples, samples + std::min (numSamples, drawnLength));
    drawnChanged[(size_t) slot] = true;
}

// Runs on the generator thread at the start of a build. Afterwards literalActive and the drawn
// spectra can be read without a lock, because nothing else changes them.
void FenkTableBuilder::takeOverInputs()
{
    {
        const std::lock_guard<std::mutex> lock (literalLock);
        if (literalPendingSet)
        {
            // The previous active table lands in literalPending. With the flag cleared it is not
            // read again, and the next import replaces it.
            literalPending.swap (literalActive);
            literalPendingSet = false;
        }
    }
    const std::lock_guard<std::mutex> lock (drawnLock);
    for (int slot = 0; slot < FenkDrawnSpectra::numSlots; ++slot)
    {
        // A slot with an incomplete cycle keeps its old analysis and stays
        // marked until a complete cycle arrives.
        if (! drawnChanged[(size_t) slot] || drawnInput[(size_t) slot].size() < (size_t) drawnLength)
            continue;
        // The analysis borrows the synth's FFT and input work buffer, so it has to happen before
        // any frame is synthesized, not during one.
        drawn.analyse (slot, drawnInput[(size_t) slot].data(), synth.fft2048(), synth.workIn());
        drawnChanged[(size_t) slot] = false;
    }
}

bool FenkTableBuilder::literalTableComplete() const noexcept
{
    // False until a first import has been taken over, because literalActive starts empty.
    return literalActive.size() >= literalFloats;
}

//==============================================================================
void FenkTableBuilder::applyDetail (FenkEngineShape& f, float detail, float x) noexcept
{
    // The same threshold decides the single-frame shortcut in buildMorph; if they differed, frames
    // with some detail could be replaced by copies of frame 0.
    if (detail <= 0.001f)
        return;
    // Three sines of unrelated rates make the fields wander separately along the frames. With
    // detail 1 and x = 0, bright moves by about -0.087, warp by +0.218 and stretch by +0.067,
    // before clamping to 0..1.
    f.bright = std::clamp (f.bright + 0.1f * detail * std::sin (0.19f * x + 4.2f), 0.0f, 1.0f);
    f.warp = std::clamp (f.warp + 0.22f * detail * std::sin (0.37f * x + 1.7f), 0.0f, 1.0f);
    f.stretch = std::clamp (f.stretch + 0.14f * detail * std::sin (0.53f * x + 0.5f), 0.0f, 1.0f);
}

// `frame` is taken by value, so the detail offsets stay out of the caller's shape. When blending,
// both stored spectra must already belong to this frame's engine shapes.
bool FenkTableBuilder::frameStep (FenkEngineShape frame, float w, float detailX, const FenkTableParams& p,
                                  bool blending, float weightA, float weightB)
{
    applyDetail (frame, p.detail, detailX);
    float* buf = frameBuffer.data();
    synth.synthesize (frame, p.random, p.seed, drawn, buf);
    if (blending)
    {
        // The morph uses the synth's work buffers but writes to morphBuffer, which leaves the
        // directly synthesized frame intact for the crossfade. A blend of 0.25 gives three
        // quarters direct frame and one quarter morph.
        spectralMorph (w, morphBuffer.data());
        for (int i = 0; i < cycleSize; ++i)
            buf[i] += (morphBuffer[(size_t) i] - buf[i]) * p.blend;
        // Two waveforms with different phases can partly cancel when mixed, so the peak is brought
        // back to 0.9 after the crossfade.
        scaleToPeak (buf, cycleSize, 0.9f);
    }
    // The morph contains both source spectra, so either source weight can raise the flag even when
    // the mixed shape's own weight is negligible.
    return frame.weight > 0.00001f || (blending && (weightA > 0.00001f || weightB > 0.00001f));
}

// Overwrites the synth's work buffers, so the result is copied out as magnitude and phase, which
// survive the next synthesis.
void FenkTableBuilder::storeSpectrum (const float* cycle, float* magnitude, float* phase) noexcept
{
    Complex* in = synth.workIn();
    Complex* out = synth.workOut();
    for (int i = 0; i < cycleSize; ++i)
        in[i] = { cycle[i], 0.0f };
    synth.fft4096().perform (in, out, false);
    // The buffer holds two periods, so harmonic h sits in bin 2h: 512 bins reach harmonic 256, and
    // the odd bins carry content between the harmonics.
    for (int k = 1; k <= numStoredBins; ++k)
    {
        magnitude[k] = std::abs (out[k]);
        phase[k] = std::arg (out[k]);
    }
}

// Interpolates magnitude and phase separately. Adding the two waveforms directly would make
// partials of opposite phase vanish halfway.
void FenkTableBuilder::spectralMorph (float w, float* out) noexcept
{
    Complex* spec = synth.workIn();
    Complex* res = synth.workOut();
    std::fill (spec, spec + cycleSize, Complex {});
    for (int k = 1; k <= numStoredBins; ++k)
    {
        const float mA = spectrumMagA[(size_t) k], mB = spectrumMagB[(size_t) k];
        const float pA = spectrumPhaseA[(size_t) k], pB = spectrumPhaseB[(size_t) k];
        const Complex z = (1.0f - w) * mA * Complex (std::cos (pA), std::sin (pA))
                        + w * mB * Complex (std::cos (pB), std::sin (pB));
        // A sum close to zero has no meaningful angle, so the phase of A is used instead. The norm
        // is a squared magnitude: the limit corresponds to 1e-12.
        const float phase = std::norm (z) < 1.0e-24f ? pA : std::arg (z);
        // Magnitudes 1.0 and 0.5 at w = 0.5 give 0.75, whatever their phases are.
        const float magnitude = mA + (mB - mA) * w;
        spec[k] = { magnitude * std::cos (phase), magnitude * std::sin (phase) };
        // The mirrored conjugate bin makes the inverse transform real; without it, taking the real
        // part would discard half of the signal.
        spec[cycleSize - k] = std::conj (spec[k]);
    }
    synth.fft4096().perform (spec, res, true);
    for (int i = 0; i < cycleSize; ++i)
        out[i] = res[i].real();
    removeDc (out);
    scaleToPeak (out, cycleSize, 0.9f);
}

void FenkTableBuilder::finishBank (const FenkTableParams& p, FenkTableBank& bank)
{
    // Needs all 64 main frames in place, since the later steps work on the whole bank.
    finisher.computeBandLevels (bank);
    finisher.buildVariants (bank, p.blurVariants, p.strongBlurVariants);
}

//==============================================================================
void FenkTableBuilder::buildMorph (const FenkTableParams& p, FenkTableBank* bank, float* cyclesOut)
{
    // Either output may be null: generate passes a bank, the pad preview a plain cycle buffer.
    const bool identical = p.engineA == p.engineB;
    const bool single = p.detail <= 0.001f && identical;
    const bool blending = p.blend > 0.005f && ! identical;
    if (blending)
    {
        // The two end shapes do not depend on the frame, so their spectra are computed once and
        // only the weight w changes in the loop.
        synth.synthesize (p.engineA, p.random, p.seed, drawn, frameBuffer.data());
        storeSpectrum (frameBuffer.data(), spectrumMagA.data(), spectrumPhaseA.data());
        synth.synthesize (p.engineB, p.random, p.seed, drawn, frameBuffer.data());
        storeSpectrum (frameBuffer.data(), spectrumMagB.data(), spectrumPhaseB.data());
    }

    const int computed = single ? 1 : numFrames;
    for (int f = 0; f < computed; ++f)
    {
        if (stopRequested())
            return;
        // Dividing by 63 puts frame 0 at the start of the morph and frame 63 exactly at its end.
        const float w = morphWeight ((float) f / 63.0f, p.curve);
        const auto frame = mixEngineShapes (p.engineA, p.engineB, w);
        const bool subOctave = frameStep (frame, w, (float) f, p, blending, p.engineA.weight, p.engineB.weight);
        if (bank != nullptr)
            finisher.finishFrame (frameBuffer.data(), *bank, f, subOctave);
        if (cyclesOut != nullptr)
            std::copy (frameBuffer.begin(), frameBuffer.end(), cyclesOut + (size_t) f * cycleSize);
    }

    if (single)
    {
        for (int f = 1; f < numFrames; ++f)
        {
            // Copies frameSize floats, which covers all 32 mip levels of frame 0.
            if (bank != nullptr)
                std::copy (bank->mainFrame (0), bank->mainFrame (0) + frameSize, bank->mainFrame (f));
            if (cyclesOut != nullptr)
                std::copy (cyclesOut, cyclesOut + cycleSize, cyclesOut + (size_t) f * cycleSize);
        }
    }

    if (bank != nullptr)
        finishBank (p, *bank);
}

FenkTableBuilder::AxisBuild FenkTableBuilder::buildAxisFrames (const FenkTableParams& p, FenkTableBank& bank)
{
    // The morph position is fixed for the whole bank; here the frames differ by the axis value
    // instead.
    const float W = morphWeight (std::clamp (p.position, 0.0f, 1.0f), p.curve);
    // The centre comes from engine B only if the axis moves B alone. With mask 3 it is read from
    // A, and both blocks receive the same values.
    const float centre = axisParamValue (p.axis1Blocks == 2 ? p.engineB : p.engineA, p.axis1Param);
    const auto range = axisRange (centre, p.axis1Span, numFrames);
    const bool touchA = (p.axis1Blocks & 1) != 0;
    const bool touchB = (p.axis1Blocks & 2) != 0;
    const bool blending = p.blend > 0.005f;

    // A block that the axis does not move keeps one spectrum for all frames.
    if (blending && ! touchA)
    {
        synth.synthesize (p.engineA, p.random, p.seed, drawn, frameBuffer.data());
        storeSpectrum (frameBuffer.data(), spectrumMagA.data(), spectrumPhaseA.data());
    }
    if (blending && ! touchB)
    {
        synth.synthesize (p.engineB, p.random, p.seed, drawn, frameBuffer.data());
        storeSpectrum (frameBuffer.data(), spectrumMagB.data(), spectrumPhaseB.data());
    }

    for (int i = 0; i < numFrames; ++i)
    {
        if (stopRequested())
            return { centre, range.first, range.step };
        // Frames whose value would leave 0..1 repeat the end value, so neighbouring frames can be
        // equal near the limits.
        const float v = std::clamp (range.first + (float) i * range.step, 0.0f, 1.0f);
        auto a = p.engineA;
        auto b = p.engineB;
        if (touchA)
            setAxisParamValue (a, p.axis1Param, v);
        if (touchB)
            setAxisParamValue (b, p.axis1Param, v);
        const auto frame = mixEngineShapes (a, b, W);

        // The shapes may coincide at some axis values and differ at others, so this is decided per
        // frame; equal shapes need no spectral morph.
        const bool frameBlend = blending && ! (a == b);
        if (frameBlend)
        {
            if (touchA)
            {
                synth.synthesize (a, p.random, p.seed, drawn, frameBuffer.data());
                storeSpectrum (frameBuffer.data(), spectrumMagA.data(), spectrumPhaseA.data());
            }
            if (touchB)
            {
                synth.synthesize (b, p.random, p.seed, drawn, frameBuffer.data());
                storeSpectrum (frameBuffer.data(), spectrumMagB.data(), spectrumPhaseB.data());
            }
        }
        // Detail follows the axis value rather than the frame number: v = 0.5 gives x = 31.5
        // whatever the span.
        const bool subOctave = frameStep (frame, W, 63.0f * v, p, frameBlend, a.weight, b.weight);
        finisher.finishFrame (frameBuffer.data(), bank, i, subOctave);
    }
    finishBank (p, bank);
    return { centre, range.first, range.step };
}

//==============================================================================
bool FenkTableBuilder::generate (const FenkTableParams& requested, FenkTableSet& set)
{
    const auto params = withFiniteValues (requested);
    takeOverInputs();
    // The literal path and mode 0 set no fields of their own and rely on this reset for kind 0.
    set.resetFields();
    auto& bank0 = set.banks.front();

    // If the table is requested but no complete one has been taken over, the generation mode is
    // used instead.
    if (params.useLiteralTable && literalTableComplete())
    {
        buildLiteralBank (params, bank0);
        return ! stopRequested();
    }

    const int numBanks = std::min ((int) set.banks.size(), 9);
    switch (params.generationMode)
    {
        case 1:
        {
            const auto axis = buildAxisFrames (params, bank0);
            set.kind = 1;
            set.axis1Param = params.axis1Param;
            set.axis1Engine = params.axis1Engine;
            set.axis1Center = axis.centre;
            set.axis1First = axis.first;
            set.axis1Step = axis.step;
            break;
        }
        case 2:
        {
            const float centre = axisParamValue (params.axis1Blocks == 2 ? params.engineB : params.engineA,
                                                 params.axis1Param);
            const auto range = axisRange (centre, params.axis1Span, 9);
            set.kind = 2;
            set.axis1Param = params.axis1Param;
            set.axis1Engine = params.axis1Engine;
            set.axis1Center = centre;
            set.axis1First = range.first;
            set.axis1Step = range.step;
            for (int i = 0; i < numBanks && ! stopRequested(); ++i)
            {
                const float v = std::clamp (range.first + (float) i * range.step, 0.0f, 1.0f);
                // A fresh copy per bank keeps the centre and the other settings unmoved, so no
                // bank inherits the previous bank's axis value.
                auto p = params;
                writeAxis (p, p.axis1Param, p.axis1Blocks, v);
                buildMorph (p, &set.banks[(size_t) i], nullptr);
            }
            break;
        }
        case 3:
        {
            const float centre = axisParamValue (params.axis2Blocks == 2 ? params.engineB : params.engineA,
                                                 params.axis2Param);
            const auto range = axisRange (centre, params.axis2Span, 9);
            AxisBuild axis1;
            for (int i = 0; i < numBanks && ! stopRequested(); ++i)
            {
                const float v = std::clamp (range.first + (float) i * range.step, 0.0f, 1.0f);
                auto p = params;
                writeAxis (p, p.axis2Param, p.axis2Blocks, v);
                // The second axis is written into p first, so its value is part of the shapes from
                // which this bank's frames start.
                axis1 = buildAxisFrames (p, set.banks[(size_t) i]);
            }
            set.kind = 3;
            set.axis1Param = params.axis1Param;
            set.axis1Engine = params.axis1Engine;
            set.axis1Center = axis1.centre;
            set.axis1First = axis1.first;
            set.axis1Step = axis1.step;
            set.axis2Param = params.axis2Param;
            set.axis2Engine = params.axis2Engine;
            set.axis2Center = centre;
            set.axis2First = range.first;
            set.axis2Step = range.step;
            break;
        }
        default:
            buildMorph (params, &bank0, nullptr);
            break;
    }
    // The axis fields are filled in even after an interrupted build, so the return value alone
    // tells whether the set is complete.
    return ! stopRequested();
}

// `out` must hold 64 x 4096 = 262,144 floats. If the build is stopped, the remaining frames keep
// what the caller put there.
void FenkTableBuilder::buildMorphCycles (const FenkTableParams& params, float* out)
{
    takeOverInputs();
    buildMorph (withFiniteValues (params), nullptr, out);
}
