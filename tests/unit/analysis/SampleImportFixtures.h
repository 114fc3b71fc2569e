#pragma once

// Small synthesised WAV fixtures for the sample import tests: a band-limited
// saw at a known pitch, a decaying pluck and white noise, written into a
// temporary folder.

#include "support/FenkTestUtils.h"
#include "unit/analysis/AnalysisTestSignals.h"

#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

namespace fenkimporttest
{
using fenkanalysistest::pi;

// A saw of `harmonics` partials at hz, with a linear attack, a held level and
// a linear release at the end.
inline std::vector<float> saw (double hz, double seconds, double rate, double attack = 0.01,
                               double release = 0.05, int harmonics = 40, float level = 0.4f)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = 0.0;
        for (int k = 1; k <= harmonics && k * hz < 0.45 * rate; ++k)
            v += std::sin (2.0 * pi * hz * k * t) / k;
        double env = std::min (1.0, t / attack);
        env = std::min (env, std::max (0.0, (seconds - t) / release));
        s[i] = (float) (level * env * v * (2.0 / pi));
    }
    return s;
}

// A plucked note: harmonics that die away exponentially (upper ones faster).
inline std::vector<float> pluck (double hz, double seconds, double rate, double tau)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = 0.0;
        for (int k = 1; k <= 12; ++k)
            v += std::exp (-t * k / (tau * 4.0)) * std::sin (2.0 * pi * hz * k * t) / k;
        const double onset = std::min (1.0, t / 0.002);
        s[i] = (float) (0.5 * onset * std::exp (-t / tau) * v);
    }
    return s;
}

inline std::vector<float> noise (double seconds, double rate, float level = 0.3f)
{
    juce::Random random (1234);
    std::vector<float> s ((size_t) (seconds * rate));
    for (auto& x : s)
        x = level * (random.nextFloat() * 2.0f - 1.0f);
    return s;
}

inline juce::File writeFixture (const fenktest::TempFolder& tmp, const juce::String& name,
                                const std::vector<std::vector<float>>& channels, double rate, int bits = 24)
{
    const auto file = tmp.folder.getChildFile (name);
    fenkanalysistest::writeWav (file, channels, rate, bits);
    return file;
}
} // namespace fenkimporttest
