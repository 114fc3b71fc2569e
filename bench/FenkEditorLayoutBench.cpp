// Editor layout benchmark: the mean time of one layout pass of a full editor
// content (every section open, as a scroll step runs it), of one pass of the
// window shell around it and of one still refresh tick; then the 30 Hz
// refresh of the MOD MATRIX window's surface (knob walk, signature, route
// hash) for a still matrix and for one whose routes change on every tick.
//   fenk_bench_editor [passes] [snapshot folder]
// With a folder it also saves the editor drawn at 100 % and 150 % as PNG
// (editor-100.png, editor-150.png). Runs with its own temporary HOME, so the
// processor's settings file never touches the user's; needs an X display
// (xvfb-run).
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "ui/modulation/FenkModMatrix.h"

#include <juce_events/juce_events.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
double meanMicros (int passes, const std::function<void (int)>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        fn (i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro> (end - start).count() / passes;
}

void savePng (juce::Component& c, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    if (auto out = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *out);
    std::printf ("saved %s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
}
} // namespace

int main (int argc, char** argv)
{
    const int passes = argc > 1 ? std::max (1, std::atoi (argv[1])) : 2000;
    const juce::String folder = argc > 2 ? juce::String (argv[2]) : juce::String();
    const FenkBenchHome home;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<FenkAudioProcessor>();
        for (int i = 0; i < fenkeditorsections::count; ++i)
            processor->parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (i)), false, nullptr);
        std::unique_ptr<FenkAudioProcessorEditor> editor (static_cast<FenkAudioProcessorEditor*> (processor->createEditor()));
        auto& content = editor->getContent();

        std::printf ("machine: %s, %d cores; message thread, no window\n",
                     juce::SystemStats::getCpuModel().toRawUTF8(), juce::SystemStats::getNumCpus());
        std::printf ("content %d x %d design px, all ten sections open, maxScrollY %d\n", content.getWidth(),
                     content.getHeight(), content.scrolling.maxScrollY);

        // One scroll step: the offset moves, the content lays itself out and
        // the shell refits (what flushPendingScroll runs).
        const int range = juce::jmax (1, content.scrolling.maxScrollY);
        const double contentUs = meanMicros (passes, [&] (int i) {
            content.scrolling.scrollY = (i * 37) % range;
            content.resized();
        });
        std::printf ("layout pass of the full content (with the shell's refit): %8.2f us mean over %d passes\n",
                     contentUs, passes);

        content.onLayoutChanged = nullptr;
        const double aloneUs = meanMicros (passes, [&] (int i) {
            content.scrolling.scrollY = (i * 37) % range;
            content.resized();
        });
        std::printf ("layout pass of the full content alone:                    %8.2f us mean over %d passes\n",
                     aloneUs, passes);
        content.onLayoutChanged = [&] { editor->applyScale(); };

        // A still tick: the 30 Hz refresh with nothing changed since the
        // last one (every step only compares its mirror; the live displays
        // repaint, which without a window only marks them dirty).
        for (int i = 0; i < 10; ++i)
            content.runRefreshTick();
        const int ticks = juce::jmax (1, passes / 4);
        const double tickUs = meanMicros (ticks, [&] (int) { content.runRefreshTick(); });
        std::printf ("still refresh tick, all sections open:                   %8.2f us mean over %d ticks\n",
                     tickUs, ticks);

        {
            // The matrix content inspecting MOD 1 with a route into its RATE,
            // off the desktop (the surface refresh does not need a window).
            processor->setModSlotActive (0, true, nullptr);
            processor->setModSlotActive (3, true, nullptr);
            const int rate = modTargetIndexOf ("lfo1_rate");
            processor->setModDepth (3, rate, 0.5f);
            struct MatrixHost : FenkWindowKnobHost
            {
            } host;
            FenkModMatrix matrix;
            matrix.setContext (processor.get(), content.modSlotColours.data());
            matrix.setBounds (0, 0, 1100, 700);
            matrix.setVisible (true);
            matrix.showInInspector ({ 1, 0, -1, -1 });
            content.attachWindowSurface (matrix, host, nullptr);
            content.refreshWindowSurfaces();
            const auto& surface = *content.windowSurfaces.back();
            const int knobs = (int) surface.ownOverlay.getTargets().size();
            const double stillUs = meanMicros (passes, [&] (int) { content.refreshWindowSurfaces(); });
            const double movingUs = meanMicros (passes, [&] (int i) {
                processor->setRouteBypassed (3, rate, (i & 1) != 0, nullptr);
                content.refreshWindowSurfaces();
            });
            std::printf ("MOD MATRIX surface refresh, %d knob targets, still:            %8.2f us mean over %d passes\n",
                         knobs, stillUs, passes);
            std::printf ("MOD MATRIX surface refresh, a route bypass toggled each pass: %8.2f us mean over %d passes\n",
                         movingUs, passes);
        }

        if (folder.isNotEmpty())
        {
            const juce::File out (folder);
            out.createDirectory();
            content.scrolling.scrollY = 0;
            for (int i = 0; i < fenkeditorsections::count; ++i)
                content.setSectionCollapsed (i, FenkEditorContent::sectionCollapsedByDefault (i));
            editor->setSize (900, editor->getHeight());
            savePng (*editor, out.getChildFile ("editor-100.png"));
            editor->setSize (1350, editor->getHeight());
            savePng (*editor, out.getChildFile ("editor-150.png"));
        }
        editor.reset();
        processor.reset();
    }
    return 0;
}
