// POST display benchmark: one analyser pass of the EQ display (both rings
// copied, two 2048-point spectra) and one 200-point response of the default
// EQ model, as the editor's 30 Hz tick runs them on the message thread.
//   fenk_bench_postdisplay
#include "FenkBenchFftPath.h"
#include "FenkBenchTiming.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/panels/FenkPostEqDisplay.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    fenkBenchPrintFftPath();

    FenkAudioProcessor processor;
    FenkPostEqDisplay display;
    display.processor = &processor;
    display.setBounds (0, 0, 432, 215);
    display.setActive (true);
    std::vector<float> x (4096);
    juce::Random random (3);
    for (auto& v : x)
        v = random.nextFloat() * 2.0f - 1.0f;
    FenkPostTaps::tapEqPre (&processor.postTaps, x.data(), (int) x.size());
    FenkPostTaps::tapEqPost (&processor.postTaps, x.data(), (int) x.size());

    constexpr int passes = 200;
    const double analyser = bestMs (5, [&]
    {
        for (int i = 0; i < passes; ++i)
            display.readAnalyser();
    }) / passes;
    std::printf ("analyser pass    %8.4f ms (two rings, two 2048-point spectra; at most every 50 ms)\n", analyser);

    fenkpost::FenkEqModel model;
    float curve[FenkPostEqDisplay::curvePoints];
    const double response = bestMs (5, [&]
    {
        for (int i = 0; i < passes; ++i)
            model.responseDb (48000.0, FenkPostEqDisplay::curveFrequencies().data(), curve, FenkPostEqDisplay::curvePoints);
    }) / passes;
    std::printf ("response         %8.4f ms (default model, 200 points, per paint)\n", response);
    return display.spectrumValid ? 0 : 1;
}
