// SAMPLE and EXPORT benchmark: what the editor's message thread waits for.
// The sample load analyses and applies a synthetic 10 s, 44.1 kHz stereo
// WAV (a 110 Hz saw through a swept low-pass with an ADSR contour, the
// channels slightly apart) on a fresh processor; EXPORT builds and writes
// the 64 x 2048-float wavetable WAV (524374 bytes) to the temporary folder.
//   fenk_bench_sampleimport [repeats]
#include "FenkBenchSignals.h"
#include "FenkBenchFftPath.h"
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "analysis/FenkSampleImportApply.h"
#include "analysis/FenkWavetableExport.h"
#include "processor/FenkAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double rate = 44100.0;
constexpr double pi = 3.14159265358979323846;

juce::File writeTestFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("bench-10s-stereo.wav");
    return fenkbench::writeWav24 (file, fenkbench::sweptSawTone (rate), rate) ? file : juce::File();
}
} // namespace

int main (int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    fenkBenchPrintFftPath();
    std::printf ("                 message thread, the analysis and the patch write of one SAMPLE load\n");

    const auto file = writeTestFile (home.home);
    if (file == juce::File())
        return 1;

    FenkAudioProcessor processor;
    FenkSampleImportReport report;
    bool ok = true;
    const double loadMs = bestMs (repeats, [&] { ok = processor.applySampleImport (file, true, nullptr, &report) && ok; });
    if (! ok)
    {
        std::printf ("the sample import failed\n");
        return 1;
    }

    std::vector<float> frames (131072);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (float) std::sin (2.0 * pi * (double) (i % 2048) / 2048.0);
    const auto target = home.home.getChildFile ("export.wav");
    const double buildMs = bestMs (10, [&] { (void) fenkwavetable::buildWavetableWav (frames); });
    const double writeMs = bestMs (10, [&] { ok = fenkwavetable::writeWavetableWav (target, frames) && ok; });

    std::printf ("sample load      %.1f ms for 10 s of 44.1 kHz stereo (best of %d)\n", loadMs, repeats);
    std::printf ("export bytes     %.3f ms (524374 bytes in memory)\n", buildMs);
    std::printf ("export write     %.3f ms (bytes, hidden temporary file, rename)%s\n", writeMs, ok ? "" : " FAILED");
    return ok ? 0 : 1;
}
