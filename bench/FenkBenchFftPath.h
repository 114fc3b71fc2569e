#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdio>

// Prints which engine juce::dsp::FFT runs on in this build (the code path of
// the benchmarks whose work is FFT-bound).
inline void fenkBenchPrintFftPath()
{
#if JUCE_DSP_USE_INTEL_MKL || JUCE_DSP_USE_SHARED_FFTW || JUCE_DSP_USE_STATIC_FFTW
    std::printf ("code path        juce::dsp::FFT with an external engine, one thread\n");
#else
    std::printf ("code path        juce::dsp::FFT, JUCE's own engine (no FFTW or MKL), one thread\n");
#endif
}
