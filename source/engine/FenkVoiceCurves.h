#pragma once

#include "engine/FenkVoiceModulation.h"

#include <juce_core/juce_core.h>

// Per-voice routes into a target whose response curve carries its modulation
// (MOD THROUGH CURVE) move the knob before the curve, as global routes do: a
// voice's value is
//     value (O + d) = the parameter's range at curve (clamp (raw + O + d, 0, 1)),
// raw the knob's normalised position, O the block's global offset at the
// sample (per sample where the global slots are summed per sample, else the
// block's), d the voice's own sum, both offsets taken to normalised units.
//
// The render adds each voice's sums to the shared values, which are value (O)
// for such a target (the ramps carry the curved block value). So the sums of
// such targets are replaced, per sample, by the difference the curve makes,
//     value (O + d) - value (O),
// and the voice hears value (O + d). While a knob ramps (15 ms after a move)
// the voice hears the ramp plus that difference, as the global per-sample
// sums do.
//
// Thread contract: the audio callback fills the record once per block before
// the render (and the per-sample offsets before each stretch, as for the
// global sums); the render reads it. Fixed arrays, no allocation.
namespace fenkvoicecurve
{
// One curved target of the block.
struct Target
{
    int target = 0;                                        // fenkvoicemod::Target
    const float* table = nullptr;                          // the curve's 512 points
    const juce::NormalisableRange<float>* range = nullptr; // the parameter's range
    float rawNormalised = 0.0f;                            // the knob's position, 0..1
    // Offsets are divided by the range's width (span) unless the range is
    // skewed (normalised offsets); a zero-width range takes none.
    float span = 1.0f;
    bool divide = false;
    // O: the global offset at each block sample (numOffsets entries, later
    // samples read the last), or null: offset throughout.
    const float* offsets = nullptr;
    int numOffsets = 0;
    float offset = 0.0f;
    // What the voices' sums may reach (the sum of the routes' |weights|), and
    // the highest value and the largest rise above value (O) that reach
    // gives around the block's offset: the mip choice's bounds.
    float depth = 0.0f;
    float highest = 0.0f, rise = 0.0f;

    // The parameter moved by offset o before its curve, in its own units.
    float valueAt (float o) const noexcept;
    // O at block sample n.
    float globalOffset (int n) const noexcept
    {
        if (offsets == nullptr || numOffsets <= 0)
            return offset;
        return offsets[n < numOffsets ? (n < 0 ? 0 : n) : numOffsets - 1];
    }
};

// When a voice's sums of a target are used: before the oscillator (position,
// pitch, unison detune, AIR, MESH and FM) or after it (the rest), where the
// voice's followers have added theirs.
enum Stage : int { beforeOscillator = 0, afterOscillator };
inline Stage stageOf (int target) noexcept
{
    namespace vm = fenkvoicemod;
    return vm::isOscillatorTarget (target) || (target >= vm::fmAmount && target <= vm::fmPhase) || target == vm::fmClean
               ? beforeOscillator
               : afterOscillator;
}

struct Record
{
    Target targets[fenkvoicemod::numTargets];
    int count = 0;
    // Per fenkvoicemod::Target: its entry in targets, or -1.
    int index[fenkvoicemod::numTargets];

    Record() noexcept { clear(); }
    void clear() noexcept
    {
        count = 0;
        for (auto& k : index)
            k = -1;
    }
    const Target* find (int target) const noexcept
    {
        return (unsigned) target < (unsigned) fenkvoicemod::numTargets && index[target] >= 0 ? &targets[index[target]]
                                                                                            : nullptr;
    }
    // Adds target t (a fenkvoicemod::Target not yet in the record) and
    // returns its entry; null when t is out of range or already there.
    Target* add (int t) noexcept;
};

// Sets up an entry: the range, the curve table and the knob's raw value, the
// offsets O (per block sample or one for the block) and the voices' reach.
void bind (Target& t, const juce::NormalisableRange<float>& range, bool normalisedOffsets, const float* table,
           float rawValue, const float* offsets, int numOffsets, float offset, float depth) noexcept;

// Replaces a voice's sums (sums[target][i], i < length) of the record's
// targets of the stage that the voice has routes to (routed[target]) by the
// difference the curve makes at block sample blockStart + i.
void throughCurves (const Record& r, Stage stage, float (*sums)[64], const bool* routed, int length,
                    int blockStart) noexcept;

// The same for one sum d at block sample n (the voice's mip choice reads its
// sums once per block).
inline float curvedSum (const Target& t, float d, int n) noexcept
{
    const float o = t.globalOffset (n);
    return t.valueAt (o + d) - t.valueAt (o);
}
} // namespace fenkvoicecurve
