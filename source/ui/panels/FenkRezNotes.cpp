/*
 * Maps frequencies to equal-tempered notes, spectrum bins and short texts. noteName and noteInfo
 * share one pitch test and one rounding, so name and number agree; fineBinCentreHz inverts the log
 * mapping of spectrumBinForHz.
 */
#include "ui/panels/FenkRezNotes.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
const char* const pitchNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

bool hasPitch (float hz) noexcept
{
    return std::isfinite (hz) && hz > 1.0f;
}

// Fractional MIDI note of hz (A4 = 69).
double midiOf (float hz) noexcept
{
    return 12.0 * std::log2 ((double) hz / 440.0) + 69.0;
}
} // namespace

juce::String noteName (float hz)
{
    if (! hasPitch (hz))
        return {};
    const int n = (int) std::lround (midiOf (hz));
    // C++ % keeps the sign, so negative notes are wrapped: 5 Hz gives note -9, pitch class 3,
    // "D#-2".
    const int pitchClass = ((n % 12) + 12) % 12;
    const int octave = (int) std::floor (n / 12.0) - 1;
    return juce::String (pitchNames[pitchClass]) + juce::String (octave);
}

NoteInfo noteInfo (float hz)
{
    NoteInfo info;
    if (! hasPitch (hz))
        return info;
    const double e = midiOf (hz);
    const int n = (int) std::lround (e);
    info.note = n;
    info.cents = (float) ((e - n) * 100.0);
    info.noteHz = (float) (440.0 * std::pow (2.0, (n - 69) / 12.0));
    info.name = noteName (hz);
    return info;
}

int spectrumBinForHz (float hz) noexcept
{
    // A positive floor keeps the logarithm below finite.
    if (! (hz > 0.001f)) // also NaN
        hz = 0.001f;
    // Position along the axis as 0..1: 440 Hz gives about 0.428, so bin 437.
    const double t = std::log ((double) hz / axisLowHz) / std::log ((double) axisHighHz / axisLowHz);
    const double bin = std::floor (t * fineBinCount);
    // Frequencies below the axis give a negative bin and land in bin 0; those above are capped at
    // the last one.
    if (! (bin > 0.0))
        return 0;
    return (int) std::min (bin, (double) (fineBinCount - 1));
}

juce::String formatHz (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    if (hz < 100.0f)
        return juce::String (hz, 1) + " Hz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String formatDb (float db)
{
    // Written as a negated test so that NaN also gives "--".
    if (! (db > -150.0f))
        return "--";
    return juce::String (db, 1);
}

float fineBinCentreHz (int i) noexcept
{
    return (float) (axisLowHz * std::pow ((double) axisHighHz / axisLowHz, (i + 0.5) / fineBinCount));
}
} // namespace fenkrez
