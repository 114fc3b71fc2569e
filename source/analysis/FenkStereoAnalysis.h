#pragma once

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// How the harmonic levels of two channels differ.
struct ChannelSpectrumDifference
{
    float rmsDeviationDb = 0.0f;   // weighted RMS of the level differences around their mean
    float slopeDbPerOctave = 0.0f; // weighted slope of the differences over log2 k
    int32_t comparedCount = 0;     // harmonics within about 50 dB of the strongest in both
};

// Compares harmonic magnitudes first[1..count] and second[1..count] (index 0
// unused; count clamped to 1..256). Both floats are 0 when 3 or fewer
// harmonics were compared. Pure.
ChannelSpectrumDifference compareChannelSpectra (const double* first, const double* second, int32_t count);

// The correlation of N unison voices spread evenly over -width..+width (the
// mean of cos(p x width x pi / 2)); 1 at width 0. Pure.
double unisonCorrelation (int32_t voices, double width);

// Turns the correlation of left and right (at most 131072 samples from
// startSample) into the stereo width of a unison of voices (clamped 2..16).
// False for empty, unequal or short (< 8192) channels, silence, or a
// correlation of 0.9 or more; width keeps its value then, correlation
// (optional) is written once computed. Pure.
bool estimateStereoWidth (const std::vector<float>& left, const std::vector<float>& right, int32_t startSample,
                          int32_t maxLength, float& width, int32_t voices, float* correlation = nullptr);
} // namespace FenkSampleImport
