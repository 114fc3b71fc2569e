#pragma once

#include "analysis/FenkSampleAudio.h"

#include <cstdint>

namespace FenkSampleImport
{
// A unison stack: several slightly detuned copies of one waveform.
struct UnisonEstimate
{
    bool found = false;
    float detuneCents = 0.0f; // 0..50, half the spread between the outer voices
    int32_t voices = 1;       // 1 when not found, 3 when found but not countable, else 2..16
};

// Looks for harmonics split into clusters of close peaks whose spread grows
// with frequency, in one high-resolution spectrum (8192..65536 points by the
// sample rate) centred at centreSample. Only clean spectra (gaps between the
// harmonics 55 dB under them) are analysed. Sample analysis thread only
// (shared FFT engines).
UnisonEstimate detectUnisonDetune (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                                   double stiffness);
} // namespace FenkSampleImport
