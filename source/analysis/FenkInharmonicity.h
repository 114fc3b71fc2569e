#pragma once

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The stiff-string partial k x f0 x sqrt(1 + B k^2) (plain k x f0 when B <= 0).
double partialFrequency (int32_t k, double f0, double stiffness);

struct PartialPeak
{
    int32_t k = 0;
    double frequency = 0.0; // Hz
    double magnitude = 0.0;
};

// Fit of the stiff-string law to the partials at one position. Every field is
// 0 / false unless the fit ran; valid when the stretched model explains the
// partials clearly better than plain harmonics.
struct InharmonicityFit
{
    bool valid = false;
    double fundamentalHz = 0.0;
    double stiffness = 0.0; // 0..0.003
    int32_t partialCount = 0;
    int32_t highestPartial = 0;
    double stretchedRmsCents = 0.0;
    double harmonicRmsCents = 0.0;
    double stretchCentsAtHighest = 0.0;
    double stretchExponent = 0.0;
};

// Sample analysis thread (shared FFT engine).
InharmonicityFit estimateInharmonicity (const std::vector<float>& signal, int32_t position, double sampleRate,
                                        double f0, int32_t windowLength);
} // namespace FenkSampleImport
