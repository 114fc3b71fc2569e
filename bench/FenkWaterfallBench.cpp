// WAVETABLE display benchmark: one waterfall repaint of the content's display
// at FULL, 1/2 and 1/4 render scale, on a device of 1 and 2 pixels per unit
// (an editor at 100 % and 200 %), with the 64-frame background taken from its
// cache (the usual repaint, steady: repeated paints of the same traces) and
// rebuilt on every paint (a new table, live cycle or scale each tick).
//   fenk_bench_waterfall [repeats]
// Runs with its own temporary HOME; needs an X display (xvfb-run).
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "ui/editor/FenkEditorShared.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 30;
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<FenkAudioProcessor>();
    for (int k = 0; k < 4 && ! processor->tableGenerator.waitForRequest (processor->tableGenerator.requestCount()); ++k)
    {
    }
    std::unique_ptr<FenkAudioProcessorEditor> editor (static_cast<FenkAudioProcessorEditor*> (processor->createEditor()));
    auto& content = editor->getContent();
    content.setSectionCollapsed (fenkeditorsections::wavetable, false);
    const auto D = content.laidOut.wavetableDisplayArea;

    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        juce::Graphics software renderer, message thread, no window\n");
    std::printf ("display          %d x %d design px, table set %s\n", D.getWidth(), D.getHeight(),
                 processor->tableGenerator.publishedTables() != nullptr ? "published" : "missing");

    for (float device : { 1.0f, 2.0f })
    {
        // The display's area as a device of that scale shows it.
        juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) D.getWidth() * device),
                            juce::roundToInt ((float) D.getHeight() * device), true);
        const auto paint = [&] {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::translation ((float) -D.getX(), (float) -D.getY()).scaled (device));
            content.paintWaterfall (g);
        };
        for (float scale : { 1.0f, 0.5f, 0.25f })
        {
            content.waveDisplay.displayRenderScale = scale;
            const double rebuildMs = bestMs (repeats, [&] {
                // Forces the background to be drawn again (the editor's
                // and the one its processor keeps for the next editor).
                content.waveDisplay.waterfallCache = {};
                FenkEditorShared::of (*processor).waterfall = {};
                paint();
            });
            paint();
            const double hitMs = bestMs (repeats, paint);
            std::printf ("device %.0f %%, scale %-5s  cache hit %.3f ms, rebuild %.3f ms (%d frames, cache %d x %d)\n", device * 100.0f,
                         scale == 1.0f ? "FULL" : (scale == 0.5f ? "1/2" : "1/4"), hitMs, rebuildMs, content.waveDisplay.waterfallFramesDrawn,
                         content.waveDisplay.waterfallCache.getWidth(), content.waveDisplay.waterfallCache.getHeight());
        }
    }
    editor.reset();
    processor.reset();
    return 0;
}
