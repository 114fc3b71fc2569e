// Draw editor benchmark: one paint of DRAW WAVE with the band-limit preview on
// (two 2048-point FFTs per paint) and one EQ timer tick with 16 bands and a
// modulation link (the modulated view and its response), each on a plot 760 px
// wide, as the message thread runs them.
//   fenk_bench_drawedit
#include "FenkBenchFftPath.h"
#include "FenkBenchTiming.h"
#include "ui/editors/FenkDrawEditor.h"

#include <cmath>
#include <cstdio>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    fenkBenchPrintFftPath();

    // The plot is the editor's width less 2 x 14 px of margin.
    constexpr int width = 760 + 28, height = 476;
    FenkDrawEditor wave;
    wave.setSize (width, height);
    wave.openDrawWave (juce::Colours::green);
    wave.stopTimer();
    wave.applySeed (4);
    wave.tool = FenkDrawEditor::toolPen;
    wave.bandLimitPreview = true;
    std::printf ("plot width       %d px\n", wave.plotBounds.getWidth());
    juce::Image image (juce::Image::ARGB, width, height, true);
    constexpr int paints = 50;
    const double paintMs = bestMs (5, [&] {
        for (int i = 0; i < paints; ++i)
        {
            juce::Graphics g (image);
            wave.paint (g);
        }
    }) / paints;
    wave.bandLimitPreview = false;
    const double plainMs = bestMs (5, [&] {
        for (int i = 0; i < paints; ++i)
        {
            juce::Graphics g (image);
            wave.paint (g);
        }
    }) / paints;
    std::printf ("paint, BL on     %.3f ms (BL off %.3f ms)\n", paintMs, plainMs);

    FenkDrawEditor eq;
    eq.setSize (width, height);
    eq.evalEqResponse = [] (const fenkpost::FenkEqModel& m, const float* hz, float* db, int n) { m.responseDb (48000.0, hz, db, n); };
    eq.getModulatedBand = [] (int band, int parameter) { return band < 8 && parameter == 1 ? 0.1f : 0.0f; };
    eq.onLiveText = [] (const juce::String&) {};
    juce::String text ("E 0 | N");
    for (int b = 0; b < 16; ++b)
        text << " PEAK," << 30.0f * std::pow (1.5f, (float) b) << ",3,1,1";
    eq.openEq (text, "POST EQ", juce::Colours::orange);
    eq.stopTimer();
    constexpr int ticks = 50;
    const double tickMs = bestMs (5, [&] {
        for (int i = 0; i < ticks; ++i)
        {
            eq.dirty = true;
            eq.timerCallback();
        }
    }) / ticks;
    std::printf ("EQ tick          %.3f ms (16 bands, modulated view, live text)\n", tickMs);
    return 0;
}
