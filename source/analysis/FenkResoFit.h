#pragma once

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// A struck resonant body explained by one RESO MATERIAL mode series.
struct ResoFit
{
    bool found = false;
    int32_t material = 0;    // RESO MATERIAL index (kept when rejected after the series fit)
    int32_t modes = 16;      // 4..32
    float resonance = 0.0f;  // 0..0.995, from the decay time at the fundamental
    float damp = 0.0f;       // -1..1, how the decay time changes with frequency
    float position = 0.37f;  // strike position 0.05..0.95
    float cutoff = 1.0f;     // low-pass position on the 20 Hz..20 kHz logarithmic scale
};

// Follows the strongest partials of up to six windows from the onset (0 to
// 2.2 s), measures their decay and drift, and accepts a material (ODD, STIFF,
// CLANG .. CLUSTER) only when it explains the partials clearly better than
// the harmonic series (stretched by stiffness when useStiffness) and well in
// absolute terms (tighter when strict). Defaults for f0 outside 60..1500 Hz,
// a rate under 8 kHz, a negative onset or fewer than three windows before
// min(endSample + 2048, length). Sample analysis thread only (shared FFT
// engine).
ResoFit estimateResoFit (const std::vector<float>& samples, double sampleRate, double f0, int32_t onsetSample,
                         int32_t endSample, double stiffness, bool useStiffness, bool strict);

// The resonance (0..0.995) whose RESO decay time is T seconds: 0 under 20 ms,
// logarithmic up to 0.96 at 20 s, then towards 0.995.
float resoResonanceFromDecay (double T);
} // namespace FenkSampleImport
