#pragma once

// The POST EQ setting: up to 16 filter bands ("NODES") or a drawn magnitude
// curve of 256 points ("PEN"), with its one-line text form, the biquad design
// shared by the displays and the EQ stage, and the magnitude response.
//
// Thread contract: everything here is plain data and pure functions. The EQ
// stage keeps its own copy of a model on the audio thread; the message thread
// edits, parses and writes other copies.

#include <juce_core/juce_core.h>
#include <array>
#include <functional>
#include <vector>

namespace fenkpost
{
enum EqBandType : int
{
    eqPeak = 0,
    eqLowShelf = 1,
    eqHighShelf = 2,
    eqLowPass = 3,
    eqHighPass = 4,
    eqNotch = 5
};

struct EqBand
{
    int type = eqPeak;
    float frequency = 1000.0f; // Hz
    float gain = 0.0f;         // dB (PEAK and the shelves)
    float q = 1.0f;            // bandwidth Q, or the shelf slope for the shelves
    int on = 1;                // 1 = filters, 0 = kept in the list but ignored

    bool operator== (const EqBand& o) const noexcept
    {
        return type == o.type && frequency == o.frequency && gain == o.gain && q == o.q && on == o.on;
    }
};

// The band list the DSP and the response use: the first kMaxEqBands.
constexpr int kMaxEqBands = 16;
constexpr int kEqTableSize = 256;
// Bands 1..8 are open to modulation.
constexpr int kModulatedEqBands = 8;

struct FenkEqModel
{
    struct EmptyTag
    {
    };

    // The default model: four flat bands (low shelf, two peaks, high shelf).
    FenkEqModel();
    // An empty model (mode 0, no bands, flat table), to be filled afterwards.
    explicit FenkEqModel (EmptyTag);

    FenkEqModel (const FenkEqModel&) = default;
    FenkEqModel (FenkEqModel&&) noexcept = default;
    FenkEqModel& operator= (const FenkEqModel&) = default;
    FenkEqModel& operator= (FenkEqModel&&) noexcept = default;

    // Copies another model into this one without allocating as long as this
    // model's band list has room for kMaxEqBands (see reserveBands); only the
    // first kMaxEqBands bands are taken. Safe on the audio thread then.
    void copyFrom (const FenkEqModel& other) noexcept;
    void reserveBands() { bands.reserve (kMaxEqBands); }

    int bandCount() const noexcept { return (int) bands.size(); }

    // The model's magnitude in dB at n frequencies (Hz). Returns at once when a
    // pointer is null or n <= 0.
    void responseDb (double sampleRate, const float* frequencies, float* outDb, int n) const;

    bool operator== (const FenkEqModel& o) const noexcept
    {
        return mode == o.mode && bands == o.bands && table == o.table;
    }

    int mode = 0; // 0 band mode, 1 drawn mode
    std::vector<EqBand> bands;
    // Drawn curve in dB; entry i belongs to 20 x 1000^(i/255) Hz.
    std::array<float, kEqTableSize> table {};
};

// Normalised biquad (a0 = 1).
struct BiquadCoeffs
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// A model moved by modulation, for displays.
struct ModulatedEqModel
{
    FenkEqModel model;
    bool anyMoved = false;
    std::array<bool, kModulatedEqBands> bandMoved {};
};

// Reads a model from its text. Never fails: what it cannot read it skips.
void parseEqModel (const juce::String& text, FenkEqModel& out);
// The text form of a model.
juce::String eqModelToText (const FenkEqModel& model);
// "PEAK", "LOWSHELF", "HIGHSHELF", "LP", "HP", "NOTCH" (unknown types: "PEAK").
juce::String eqBandTypeName (int type);
// Fractional drawn-table position of a frequency (0..255, single precision).
float eqTableIndex (float frequency) noexcept;
// The drawn table interpolated at a frequency, in dB.
float eqTableValueAt (const std::array<float, kEqTableSize>& table, float frequency) noexcept;

// Coefficients of one band. Double precision inside, stored as floats.
void designBiquad (BiquadCoeffs& out, int type, float frequency, float gain, float q, double sampleRate) noexcept;

// Offsets of the modulated display copy: parameter 0 frequency, 1 gain, 2 q,
// each in the normalised space of its shared range.
using EqOffsetFunction = std::function<float (int band, int parameter)>;
ModulatedEqModel modulatedEqModel (const FenkEqModel& model, const EqOffsetFunction& offset);

// The EQ stage's per-band shifts from the block's modulation. offsets holds
// 3 x kModulatedEqBands values, band b at 3 b (frequency), 3 b + 1 (gain) and
// 3 b + 2 (Q), each a step in the normalised space of its shared range. The
// shifts are octaves (frequency, Q) and dB (gain), to be applied to the
// model's own band values. An offset of 0 gives exactly 0; bands the model
// does not have and non-finite results get 0. No allocation: audio thread.
void eqBandShifts (const FenkEqModel& model, const float* offsets, float* freqOctaves, float* gainDb,
                   float* qOctaves) noexcept;

// Shared ranges of the band controls (built once, thread-safe).
const juce::NormalisableRange<double>& eqFreqRange();
const juce::NormalisableRange<double>& eqGainRange();
const juce::NormalisableRange<double>& eqQRange();
} // namespace fenkpost
