// Preset browser MAP and MUTATE benchmark, both on the message thread: one
// MUTATE regeneration (eight variations of the default patch and their
// glyphs rendered synchronously, as opening, RE-ROLL and an AMOUNT change do)
// and one heat-field rebuild of the map over 2,000 points (24 x 16 cells,
// each summing over every point, as a new projection or mode does).
//   fenk_bench_presetmap
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkMutationOverlay.h"
#include "ui/browser/FenkPresetMapView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const FenkBenchHome home;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        portable scalar C++ (glyphs: engine cycles and juce::dsp::FFT), one thread\n");

    {
        FenkAudioProcessor processor;
        FenkPresetMutateOverlay overlay;
        overlay.setSize (900, 700);
        overlay.processor = &processor;
        overlay.open();   // the first regeneration builds the overlay's cycle builder
        const double ms = bestMs (10, [&] { overlay.regenerate(); });
        std::printf ("MUTATE regenerate (8 variations + 8 glyphs)  %8.2f ms best of 10\n", ms);
    }

    FenkPresetMapView view;
    view.setSize (760, 520);
    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
    {
        FenkPresetMapView::MapPoint p;
        p.pcaX = random.nextFloat() * 6.0f - 3.0f;
        p.pcaY = random.nextFloat() * 4.0f - 2.0f;
        p.brightness = random.nextFloat();
        p.weight = random.nextFloat();
        p.fxAmount = random.nextFloat();
        view.points.push_back (p);
    }
    view.layoutPoints();
    const double heat = bestMs (20, [&] { view.rebuildHeatField(); });
    std::printf ("MAP heat field, 2000 points, 760 x 520 view  %8.2f ms best of 20\n", heat);
    const double layout = bestMs (20, [&] { view.layoutPoints(); });
    std::printf ("MAP point layout, 2000 points                %8.3f ms best of 20\n", layout);
    return 0;
}
