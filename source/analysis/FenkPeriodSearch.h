#pragma once

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The period of a pitched stretch in samples, with sub-sample precision, from
// the normalised square-difference function; 0 when none is found. clarityOut
// (may be null) receives the highest NSDF value searched (0..1), also when no
// period is returned. A negative minLag selects max(2, floor(rate / 1200)), a
// negative maxLag ceil(rate / 18). Pure; any thread.
double findPeriod (const float* samples, int32_t count, double sampleRate, float* clarityOut,
                   int32_t minLag = -1, int32_t maxLag = -1);

// The frequency within 3 % of f0 whose harmonics collect the most magnitude
// of the spectrum of the 16384 windowed samples at position (zero-padded to
// 65536 points); f0 when no candidate is more than 2 % better. Sample
// analysis thread (shared FFT engines).
double refineFundamental (const std::vector<float>& signal, int32_t position, double sampleRate, double f0);
} // namespace FenkSampleImport
