// Randomizer benchmark: the best time of one press of each RAND (patch,
// effects, modulation) on a real editor content, undo step included.
//   fenk_bench_randomize [repeats]
// Runs with its own temporary HOME; needs an X display (xvfb-run).
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkAudioProcessorEditor.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 20;
    const FenkBenchHome home;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<FenkAudioProcessor>();
        std::unique_ptr<FenkAudioProcessorEditor> editor (static_cast<FenkAudioProcessorEditor*> (processor->createEditor()));
        auto& content = editor->getContent();
        std::printf ("machine: %s, %d cores; message thread, no window, no audio running\n",
                     juce::SystemStats::getCpuModel().toRawUTF8(), juce::SystemStats::getNumCpus());
        std::printf ("randomize patch:      %8.3f ms best of %d\n", bestMs (repeats, [&] { content.randomizePatch(); }), repeats);
        std::printf ("randomize effects:    %8.3f ms best of %d\n", bestMs (repeats, [&] { content.randomizeEffects(); }), repeats);
        std::printf ("randomize modulation: %8.3f ms best of %d\n", bestMs (repeats, [&] { content.randomizeModulation(); }), repeats);
        editor.reset();
        processor.reset();
    }
    return 0;
}
