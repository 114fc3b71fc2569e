/*
 * Keeps the equaliser's settings as data: converts them to text and back, designs the band
 * filters, computes the response in dB and applies modulation. In mode 1 the response comes from a
 * drawn table, otherwise from the product of the bands that are on. The writer and the reader pass
 * bands through the same limits, so what is written reads back within them. Both modulation
 * functions move a band in the normalised space of the three shared ranges at the end, one
 * returning a changed copy of the model and the other the shifts alone. No audio is processed
 * here.
 */
#include "fx/FenkEqModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenkpost
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// All gains are 0 dB, so these four bands leave the response flat until one is changed.
std::vector<EqBand> defaultBands()
{
    return { { eqLowShelf, 120.0f, 0.0f, 0.7f, 1 },
             { eqPeak, 400.0f, 0.0f, 1.0f, 1 },
             { eqPeak, 3000.0f, 0.0f, 1.0f, 1 },
             { eqHighShelf, 8000.0f, 0.0f, 0.7f, 1 } };
}

// Fixed point with four decimals, a point, no exponent. A value that rounds to
// zero is written without a sign so that "-0.0000" never appears.
juce::String formatNumber (float value)
{
    double v = std::isfinite (value) ? (double) value : 0.0;
    if (std::abs (v) < 0.00005)
        v = 0.0;
    return juce::String (v, 4, false);
}

// A band within the limits the text keeps: frequency 10 Hz to 22 kHz, gain
// -24 to 24 dB, Q from 0.05 up (a value that is not finite takes the floor).
EqBand readableBand (EqBand band) noexcept
{
    const auto finiteOr = [] (float v, float fallback) { return std::isfinite (v) ? v : fallback; };
    band.frequency = juce::jlimit (10.0f, 22000.0f, finiteOr (band.frequency, 10.0f));
    band.gain = juce::jlimit (-24.0f, 24.0f, finiteOr (band.gain, 0.0f));
    // NaN fails the comparison and takes the floor at once; infinity passes it and is caught by
    // finiteOr.
    band.q = band.q > 0.05f ? finiteOr (band.q, 0.05f) : 0.05f;
    return band;
}

// The decimal value of a word's leading number; a value that is not finite
// (JUCE reads "nan" and "inf") counts as missing and reads 0.
float readFloat (const juce::String& word)
{
    const auto v = word.getDoubleValue();
    return std::isfinite (v) ? (float) v : 0.0f;
}

// The leading digits of a word with an optional sign, 0 when there are none.
// Saturates instead of wrapping, so "99999999999" stays positive.
long long readInt (const juce::String& word)
{
    auto p = word.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    constexpr long long cap = 1000000000000LL;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at every digit keeps value * 10 far inside the range of long long, however many
        // digits follow.
        value = std::min (cap, value * 10 + (long long) (*p - '0'));
        ++p;
    }
    return negative ? -value : value;
}

juce::StringArray words (const juce::String& text)
{
    juce::StringArray result;
    result.addTokens (text, " \t\r\n", "");
    result.removeEmptyStrings (true);
    return result;
}

int typeFromName (const juce::String& name)
{
    // The match is exact, including case, and an unknown name becomes a peak band. The loop ends
    // at eqNotch, so a type numbered above it would not be recognised.
    for (int t = 1; t <= eqNotch; ++t)
        if (name == eqBandTypeName (t))
            return t;
    return eqPeak;
}

juce::NormalisableRange<double> skewedRange (double lo, double hi, double centre)
{
    juce::NormalisableRange<double> r (lo, hi, 0.01);
    // Solves proportion ^ skew = 0.5 for the centre, which puts it in the middle of the normalised
    // range. For 20 Hz to 20 kHz around 1 kHz the proportion is about 0.049 and the skew about
    // 0.23.
    r.skew = std::log (0.5) / std::log ((centre - lo) / (hi - lo));
    r.symmetricSkew = false;
    return r;
}
} // namespace

FenkEqModel::FenkEqModel() : bands (defaultBands()) {}

// Leaves out the default bands, so the parser can add just those it finds in the text.
FenkEqModel::FenkEqModel (EmptyTag) {}

void FenkEqModel::copyFrom (const FenkEqModel& other) noexcept
{
    mode = other.mode;
    table = other.table;
    // Bands beyond the maximum are dropped from the copy.
    const auto count = (size_t) std::min (other.bandCount(), kMaxEqBands);
    // assign() reuses the capacity, so this does not allocate after reserveBands().
    bands.assign (other.bands.begin(), other.bands.begin() + (std::ptrdiff_t) count);
}

juce::String eqBandTypeName (int type)
{
    switch (type)
    {
        case eqLowShelf: return "LOWSHELF";
        case eqHighShelf: return "HIGHSHELF";
        case eqLowPass: return "LP";
        case eqHighPass: return "HP";
        case eqNotch: return "NOTCH";
        default: return "PEAK";
    }
}

// Writes sections separated by bars: E with the mode, N with one comma-separated word per band, P
// with the table. A single peak band gives "E 0 | N PEAK,400.0000,0.0000,1.0000,1".
juce::String eqModelToText (const FenkEqModel& model)
{
    juce::String text = "E " + juce::String (model.mode);
    if (! model.bands.empty())
    {
        text << " | N";
        for (const auto& b : model.bands)
        {
            // Within the limits the reader keeps, so that the text reads back
            // as what it says (a Q below the floor would write as 0.0000).
            const auto band = readableBand (b);
            text << ' ' << eqBandTypeName (band.type) << ',' << formatNumber (band.frequency) << ','
                 << formatNumber (band.gain) << ',' << formatNumber (band.q) << ',' << (band.on != 0 ? "1" : "0");
        }
    }
    // A table with nothing drawn is left out, which keeps the text short; the reader then leaves
    // the table of its empty model untouched.
    const bool drawn = std::any_of (model.table.begin(), model.table.end(),
                                    [] (float v) { return std::abs (v) > 1.0e-6f; });
    if (drawn)
    {
        text << " | P";
        for (auto v : model.table)
            text << ' ' << formatNumber (v);
    }
    return text;
}

void parseEqModel (const juce::String& text, FenkEqModel& out)
{
    // Everything is read into a local model and moved to out at the end, so no bands or table
    // points from the old contents of out remain.
    FenkEqModel model { FenkEqModel::EmptyTag {} };
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
    {
        out = FenkEqModel();
        return;
    }

    juce::StringArray sections;
    sections.addTokens (trimmed, "|", "");
    for (auto section : sections)
    {
        section = section.trim();
        if (section.isEmpty())
            continue;
        // The first letter selects the section. The order of sections does not matter, and an
        // unknown letter is skipped.
        const auto kind = section[0];
        if (kind == 'E')
        {
            const auto w = words (section);
            // w[0] is the letter E itself. The limit is applied to the wide integer before the
            // cast, so a huge number becomes 1 instead of wrapping.
            if (w.size() >= 2)
                model.mode = (int) juce::jlimit (0LL, 1LL, readInt (w[1]));
        }
        else if (kind == 'N')
        {
            for (const auto& word : words (section.substring (1).trim()))
            {
                juce::StringArray fields;
                fields.addTokens (word, ",", "");
                // A band with fewer than five fields is skipped and the rest are still read;
                // fields after the fifth are ignored.
                if (fields.size() < 5)
                    continue;
                EqBand band;
                band.type = typeFromName (fields[0]);
                band.frequency = readFloat (fields[1]);
                band.gain = readFloat (fields[2]);
                band.q = readFloat (fields[3]);
                band.on = readInt (fields[4]) != 0 ? 1 : 0;
                // Limits the raw values, so a frequency that was not a number and read as 0
                // becomes 10 Hz.
                band = readableBand (band);
                if (model.bandCount() < kMaxEqBands)
                    model.bands.push_back (band);
            }
        }
        else if (kind == 'P')
        {
            const auto w = words (section.substring (1).trim());
            // A short list leaves the remaining points as they were, and extra values are ignored.
            for (int i = 0; i < std::min (w.size(), kEqTableSize); ++i)
                model.table[(size_t) i] = juce::jlimit (-24.0f, 24.0f, readFloat (w[i]));
        }
    }

    // In mode 0 a text without bands gets the default four, so a model whose bands were all
    // removed comes back with flat ones. In mode 1 the list stays empty.
    if (model.bands.empty() && model.mode == 0)
        model.bands = defaultBands();
    out = std::move (model);
}

float eqTableIndex (float frequency) noexcept
{
    // NaN compares false everywhere: send it to the bottom of the table.
    const float f = frequency >= 20.0f ? std::min (frequency, 20000.0f) : 20.0f;
    // Logarithmic over the three decades from 20 Hz to 20 kHz: 20 Hz is 0, about 632 Hz is 127.5
    // and 20 kHz is 255.
    const float x = 255.0f * std::log (f / 20.0f) / std::log (1000.0f);
    return juce::jlimit (0.0f, 255.0f, x);
}

float eqTableValueAt (const std::array<float, kEqTableSize>& table, float frequency) noexcept
{
    const float x = eqTableIndex (frequency);
    const int i = (int) x;
    const float a = table[(size_t) i];
    // At the last point there is no next one, so it is paired with itself. Index 127.5 gives the
    // mean of points 127 and 128.
    const float b = table[(size_t) std::min (i + 1, kEqTableSize - 1)];
    return a + (b - a) * (x - (float) i);
}

// Computes second-order filter coefficients divided by a0, so the leading denominator term is 1
// and is not stored. Low-pass, high-pass and notch ignore the gain.
void designBiquad (BiquadCoeffs& out, int type, float frequency, float gain, float q, double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    // Held just under half the sample rate so that sin (w0) stays positive and the poles stay
    // inside the unit circle. At 44.1 kHz a 22 kHz band is designed at 21609 Hz.
    const double f = juce::jlimit (5.0, 0.49 * sr, std::isfinite (frequency) ? (double) frequency : 1000.0);
    const double g_dB = std::isfinite (gain) ? (double) gain : 0.0;
    const double qq = std::isfinite (q) ? (double) q : 1.0;
    const double w0 = 2.0 * kPi * f / sr;
    const double sn = std::sin (w0), cs = std::cos (w0);

    const double alpha = sn / (2.0 * std::max (qq, 0.05));
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * cs / a0;
    const double a2 = (1.0 - alpha) / a0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, outA1 = a1, outA2 = a2;

    switch (type)
    {
        case eqPeak:
        {
            // Numerator chosen so that |H| is exactly 1 at 0 Hz and Nyquist and
            // exactly g at f, on the poles above.
            const double g = std::pow (10.0, g_dB / 20.0);
            // B and C are the denominator's values at 0 Hz and Nyquist. Gain 1 at both fixes the
            // sum s = b0 + b2 and b1 through s * b1 = D and s * s + b1 * b1 = M.
            const double B = 1.0 + a1 + a2, C = 1.0 - a1 + a2;
            const double D = (B * B - C * C) / 4.0;
            const double M = (B * B + C * C) / 2.0;
            const double c2 = std::cos (2.0 * w0);
            const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * a1 * (1.0 + a2) * cs + 2.0 * a2 * c2;
            const double dE = 2.0 * (c2 - 1.0);
            // E is the product b0 * b2, solved from the squared gain g * g at f. dE approaches 0
            // when f is close to 0 Hz or Nyquist, hence the guard on the division.
            const double E = std::abs (dE) > 1.0e-9 ? (den * g * g - M - 2.0 * D * cs) / dE : 0.0;
            const double s = std::sqrt (std::max ((M + std::sqrt (std::max (M * M - 4.0 * D * D, 0.0))) / 2.0, 0.0));
            b1 = s > 1.0e-9 ? D / s : 0.0;
            // b0 and b2 are the two roots with sum s and product E. Taking the larger as b0 keeps
            // the zeros from leaving the unit circle.
            b0 = (std::sqrt (std::max (s * s - 4.0 * E, 0.0)) + s) / 2.0;
            b2 = s - b0;
            break;
        }
        case eqLowShelf:
        case eqHighShelf:
        {
            // The square root of the linear gain, since the shelf formulas reach A * A on the
            // plateau. For 12 dB A is about 2 and the plateau about 4.
            const double A = std::pow (10.0, g_dB / 40.0);
            // For shelves q acts as the slope, from 0.1 to 1; raising it above 1 changes nothing.
            const double S = juce::jlimit (0.1, 1.0, qq);
            const double alphaS = (sn / 2.0) * std::sqrt (std::max ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0, 0.0));
            const double k = 2.0 * std::sqrt (A) * alphaS;
            if (type == eqLowShelf)
            {
                // Shelves have poles of their own, so they replace outA1 and outA2 instead of
                // keeping the common ones.
                const double s0 = (A + 1.0) + (A - 1.0) * cs + k;
                b0 = A * ((A + 1.0) - (A - 1.0) * cs + k) / s0;
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs) / s0;
                b2 = A * ((A + 1.0) - (A - 1.0) * cs - k) / s0;
                outA1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs) / s0;
                outA2 = ((A + 1.0) + (A - 1.0) * cs - k) / s0;
            }
            else
            {
                const double s0 = (A + 1.0) - (A - 1.0) * cs + k;
                b0 = A * ((A + 1.0) + (A - 1.0) * cs + k) / s0;
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs) / s0;
                b2 = A * ((A + 1.0) + (A - 1.0) * cs - k) / s0;
                outA1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs) / s0;
                outA2 = ((A + 1.0) - (A - 1.0) * cs - k) / s0;
            }
            break;
        }
        // The gain is exactly 1 at 0 Hz, and at f it equals the Q used.
        case eqLowPass:
            b0 = b2 = (1.0 - cs) / 2.0 / a0;
            b1 = (1.0 - cs) / a0;
            break;
        case eqHighPass:
            b0 = b2 = (1.0 + cs) / 2.0 / a0;
            b1 = -(1.0 + cs) / a0;
            break;
        default: // NOTCH and any other type
            // Puts the zeros on the unit circle at f, where the gain drops to 0.
            b0 = b2 = 1.0 / a0;
            b1 = a1;
            break;
    }

    out.b0 = (float) b0;
    out.b1 = (float) b1;
    out.b2 = (float) b2;
    out.a1 = (float) outA1;
    out.a2 = (float) outA2;
}

void FenkEqModel::responseDb (double sampleRate, const float* frequencies, float* outDb, int n) const
{
    if (frequencies == nullptr || outDb == nullptr || n <= 0)
        return;

    if (mode == 1)
    {
        for (int i = 0; i < n; ++i)
            outDb[i] = eqTableValueAt (table, frequencies[i]);
        return;
    }

    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    std::array<BiquadCoeffs, kMaxEqBands> coeffs;
    int active = 0;
    for (int b = 0; b < std::min (bandCount(), kMaxEqBands); ++b)
        if (bands[(size_t) b].on != 0)
        {
            const auto& band = bands[(size_t) b];
            // Coefficients are packed at the front, so bands that are off leave no gap and the
            // loop below runs over the active ones only.
            designBiquad (coeffs[(size_t) active++], band.type, band.frequency, band.gain, band.q, sr);
        }

    for (int i = 0; i < n; ++i)
    {
        const double w = 2.0 * kPi * (double) frequencies[i] / sr;
        const double cw = std::cos (w), c2w = std::cos (2.0 * w);
        double P = 1.0;
        for (int k = 0; k < active; ++k)
        {
            const auto& c = coeffs[(size_t) k];
            const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
            // Squared magnitude of the filter on the unit circle, written with cosines so that no
            // complex numbers are needed. The squares of all bands are multiplied, which adds
            // their dB values.
            const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * b1 * (b0 + b2) * cw + 2.0 * b0 * b2 * c2w;
            const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * a1 * (1.0 + a2) * cw + 2.0 * a2 * c2w;
            P *= num / std::max (den, 1.0e-12);
        }
        // The factor is 10 and not 20 because P is a power. The floor limits the result to -120 dB
        // where a notch reaches 0; with no active band P stays 1 and gives 0 dB.
        outDb[i] = (float) (10.0 * std::log10 (std::max (P, 1.0e-12)));
    }
}

ModulatedEqModel modulatedEqModel (const FenkEqModel& model, const EqOffsetFunction& offset)
{
    // Works on a copy, so the given model is not changed; without an offset function the copy is
    // returned as it is.
    ModulatedEqModel result { model, false, {} };
    if (! offset)
        return result;

    const juce::NormalisableRange<double>* ranges[3] = { &eqFreqRange(), &eqGainRange(), &eqQRange() };
    for (int b = 0; b < std::min (model.bandCount(), kModulatedEqBands); ++b)
    {
        auto& band = result.model.bands[(size_t) b];
        float* values[3] = { &band.frequency, &band.gain, &band.q };
        for (int p = 0; p < 3; ++p)
        {
            const float o = offset (b, p);
            // Written as a negated comparison so that NaN is skipped together with offsets too
            // small to matter.
            if (! (std::abs (o) > 1.0e-4f))
                continue;
            const auto& range = *ranges[p];
            // An offset is a share of the control's travel, not a number of Hz or dB: +0.25 takes
            // a gain of 0 dB to 12 dB and a frequency of 1 kHz to about 5.7 kHz. The sum is
            // limited, so a large offset stops at the range's end.
            const double n = juce::jlimit (0.0, 1.0, range.convertTo0to1 (juce::jlimit (range.start, range.end, (double) *values[p])) + (double) o);
            *values[p] = (float) range.convertFrom0to1 (n);
            result.bandMoved[(size_t) b] = true;
            result.anyMoved = true;
        }
    }
    return result;
}

namespace
{
// The value v moved by o in the range's normalised space (v held to the range
// first, so a band outside it still moves from the range's edge).
double movedInRange (const juce::NormalisableRange<double>& range, double v, double o) noexcept
{
    const double n = range.convertTo0to1 (juce::jlimit (range.start, range.end, v));
    return range.convertFrom0to1 (juce::jlimit (0.0, 1.0, n + o));
}

float finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? (float) x : 0.0f;
}
} // namespace

// Gives the same kind of movement as differences from the stored band: octaves for frequency and
// Q, dB for gain. offsets holds three values per band in the order frequency, gain, Q, and each
// output array needs room for kModulatedEqBands values.
void eqBandShifts (const FenkEqModel& model, const float* offsets, float* freqOctaves, float* gainDb,
                   float* qOctaves) noexcept
{
    const int bands = std::min (model.bandCount(), kModulatedEqBands);
    for (int b = 0; b < kModulatedEqBands; ++b)
    {
        // Cleared before anything can be skipped, so bands the model does not have, or a null
        // offsets, read as no shift.
        freqOctaves[b] = gainDb[b] = qOctaves[b] = 0.0f;
        if (b >= bands || offsets == nullptr)
            continue;
        const auto& band = model.bands[(size_t) b];
        const float of = offsets[3 * b], og = offsets[3 * b + 1], oq = offsets[3 * b + 2];
        // The ratio is taken against the stored frequency, not the limited one. A band at 10 Hz
        // with a negative offset is held at 20 Hz and therefore reports +1 octave. The check for a
        // positive frequency prevents a division by zero.
        if (of != 0.0f && std::isfinite (of) && band.frequency > 0.0f)
            freqOctaves[b] = finiteOrZero (std::log2 (movedInRange (eqFreqRange(), band.frequency, of) / band.frequency));
        if (og != 0.0f && std::isfinite (og))
            gainDb[b] = finiteOrZero (movedInRange (eqGainRange(), band.gain, og) - (double) band.gain);
        if (oq != 0.0f && std::isfinite (oq) && band.q > 0.0f)
            qOctaves[b] = finiteOrZero (std::log2 (movedInRange (eqQRange(), band.q, oq) / band.q));
    }
}

const juce::NormalisableRange<double>& eqFreqRange()
{
    // Built on the first call and kept until the program ends, so references and pointers to it
    // stay valid.
    static const auto range = skewedRange (20.0, 20000.0, 1000.0);
    return range;
}

const juce::NormalisableRange<double>& eqGainRange()
{
    // Linear, so 0 dB lies at 0.5 and each 0.1 of offset is 4.8 dB.
    static const juce::NormalisableRange<double> range (-24.0, 24.0, 0.01);
    return range;
}

const juce::NormalisableRange<double>& eqQRange()
{
    // Skewed so that a Q of 1 sits at 0.5, leaving half the travel for the broad settings below
    // it.
    static const auto range = skewedRange (0.05, 20.0, 1.0);
    return range;
}
} // namespace fenkpost
