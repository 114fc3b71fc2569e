// REZN8R popout benchmark: one intake of a full snapshot (1024-bin spectra,
// 40 pitches, 64 partials) and one paint of the whole popout at 760 x 440,
// as the editor's 30 Hz tick runs them on the message thread.
//   fenk_bench_rezpopout
#include "FenkBenchTiming.h"
#include "ui/panels/FenkRezPopout.h"

#include <cmath>
#include <cstdio>

// Fills one snapshot by hand so that its arrays are used to their full length, hands it to the
// popout over and over, then paints the popout into an off-screen image. Each timing is the best
// of five batches, divided by the passes in a batch to give the cost of one call. Painting comes
// second, so it draws the snapshot that the intake loop left behind.
int main()
{
    // JUCE's GUI side has to be up before a component is created; as the first local it is also
    // destroyed last, after the popout and the image.
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        JUCE software renderer, message thread, one popout 760 x 440\n");

    fenkrez::RezPopout popout;
    popout.setSize (760, 440);
    FenkRezUiSnapshot s;
    s.bands = FenkRezUiSnapshot::coarseBands;
    s.fineBands = FenkRezUiSnapshot::fineBandCount;
    for (int j = 0; j < FenkRezUiSnapshot::fineBandCount; ++j)
    {
        s.inFine[(size_t) j] = -60.0f + 20.0f * std::sin ((float) j * 0.031f);
        s.outFine[(size_t) j] = -50.0f + 35.0f * std::sin ((float) j * 0.047f);
    }
    s.noteCount = FenkRezUiSnapshot::maxNotes;
    for (int i = 0; i < s.noteCount; ++i)
    {
        // Eight notes to the octave from 55 Hz up: i = 8 gives 110 Hz, i = 16 gives 220 Hz.
        s.noteHz[(size_t) i] = 55.0f * std::pow (2.0f, (float) i / 8.0f);
        s.noteGain[(size_t) i] = 0.5f;
    }
    s.partialCount = FenkRezUiSnapshot::maxPartials;
    for (int k = 0; k < s.partialCount; ++k)
        s.partialAmp[(size_t) k] = 1.0f / (float) (k + 1);

    juce::Image target (juce::Image::ARGB, 760, 440, true);
    constexpr int passes = 50;
    const double intake = bestMs (5, [&]
    {
        for (int i = 0; i < passes; ++i)
            popout.setSnapshot (s);
    }) / passes;
    std::printf ("intake           %8.4f ms (spectra, peak hold, one waterfall row)\n", intake);
    const double paint = bestMs (5, [&]
    {
        for (int i = 0; i < passes; ++i)
        {
            // A new Graphics for each pass starts the paint with fresh clip and transform state.
            juce::Graphics g (target);
            popout.paintEntireComponent (g, false);
        }
    }) / passes;
    std::printf ("popout paint     %8.4f ms (760 x 440, full snapshot, grid from its cache)\n", paint);
    return 0;
}
