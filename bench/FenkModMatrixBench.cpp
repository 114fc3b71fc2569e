// MOD MATRIX benchmark: the routing signature the window builds on every
// 33 ms tick, with 12 active slots and 200 routings, and one rebuild with
// the auto layout (what runs when the signature changes).
//   fenk_bench_modmatrix [passes] [snapshot.png]
// With a file name it also saves the window drawn at 1100 x 700 as PNG.
// Runs with its own temporary HOME; no window.
#include "FenkBenchHome.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/modulation/FenkModMatrix.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
// Fills a processor with routings, lets a matrix component build its graph from them, then times
// three things on that one matrix: the signature text, the rebuild with layout and, given a file
// name, the paint. meanMicros divides the whole loop's time by the passes, so slow outliers stay
// in the result and passes must be above zero. The paint comes last because it changes the view's
// zoom and pan.
double meanMicros (int passes, const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        fn();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro> (end - start).count() / passes;
}
} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi, which the lower bound turns into one pass.
    const int passes = argc > 1 ? std::max (1, std::atoi (argv[1])) : 2000;
    const juce::String snapshotPath = argc > 2 ? juce::String (argv[2]) : juce::String();
    // Declared before JUCE and the processor, so it is in place when they start and is destroyed
    // after them.
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<FenkAudioProcessor>();
    // 12 active LFO slots; 200 routings spread over the non-slot targets.
    for (int s = 0; s < 12; ++s)
    {
        processor->setModSlotActive (s, true, nullptr);
        if (auto* depth = processor->parameters.getParameter ("lfo" + juce::String (s + 1) + "_depth"))
            depth->setValueNotifyingHost (1.0f);
    }
    int routed = 0;
    // Targets 70 to 357 are the slots' own, 12 x 24 = 288 of them, and are stepped over. The loop
    // ends at 200 routings or when the targets run out, so the printed count is the real one.
    for (int t = 0; t < 569 && routed < 200; ++t)
        if ((t < 70 || t >= 358) && ! fenkmodtargets::isFilter2ModTarget (t))
        {
            // Counting by routed rather than t keeps the slots evenly used across skipped targets:
            // routing 13 goes to slot 1 with depth 0.263.
            processor->setModDepth (routed % 12, t, 0.25f + 0.001f * (float) routed);
            ++routed;
        }

    FenkLookAndFeel lookAndFeel;
    FenkModMatrix matrix;
    matrix.setLookAndFeel (&lookAndFeel);
    matrix.setContext (processor.get(), nullptr);
    matrix.setSize (1100, 700);
    matrix.syncGraphWithRoutings();

    std::printf ("machine: %s, %d cores; message thread, no window\n", juce::SystemStats::getCpuModel().toRawUTF8(),
                 juce::SystemStats::getNumCpus());
    std::printf ("12 active slots, %d routings, %d wires, %d target nodes\n", routed, (int) matrix.wires.size(),
                 (int) matrix.targetNodes.size());
    std::size_t length = 0;
    // Summing the lengths uses each result, and gives the mean text size printed below.
    const double signatureUs = meanMicros (passes, [&] { length += (std::size_t) matrix.routingSignatureOf().length(); });
    std::printf ("routing signature (12 x 569 depths): %8.2f us mean over %d passes (%zu chars)\n", signatureUs, passes,
                 length / (std::size_t) passes);
    // A twentieth of the passes: 2000 gives 100, and anything below 20 still gives one.
    const int rebuilds = std::max (1, passes / 20);
    const double rebuildUs = meanMicros (rebuilds, [&] {
        matrix.rebuildGraph();
        matrix.autoLayout();
    });
    std::printf ("rebuild + auto layout: %8.2f us mean over %d passes\n", rebuildUs, rebuilds);

    if (snapshotPath.isNotEmpty())
    {
        matrix.animate = false;
        matrix.showAndRestore();
        const auto paintUs = meanMicros (20, [&] { (void) matrix.createComponentSnapshot (matrix.getLocalBounds(), true, 1.0f); });
        std::printf ("one window paint: %8.1f us\n", paintUs);
        const auto image = matrix.createComponentSnapshot (matrix.getLocalBounds(), true, 1.0f);
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (snapshotPath));
        // A JUCE file stream appends to an existing file, so an old image has to go first.
        file.deleteFile();
        if (auto out = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *out);
        std::printf ("saved %s\n", file.getFullPathName().toRawUTF8());
        // A close-up of the first MOD and its targets at zoom 1.5.
        matrix.zoom = 1.5f;
        const auto first = matrix.sourceNodes[0].position;
        // Solves x * zoom + pan = 450, so zoom must be set before this. A node at x = 100 gives
        // 450 - 150 = 300.
        matrix.panX = 450.0f - first.x * matrix.zoom;
        matrix.panY = 200.0f - first.y * matrix.zoom;
        const auto closeUp = matrix.createComponentSnapshot (matrix.getLocalBounds(), true, 1.0f);
        const auto zoomFile = file.getSiblingFile (file.getFileNameWithoutExtension() + "-zoom.png");
        zoomFile.deleteFile();
        if (auto out = zoomFile.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (closeUp, *out);
    }
    matrix.setLookAndFeel (nullptr);
    return 0;
}
