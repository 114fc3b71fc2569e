// Editor opening and idle benchmark, measured as a host sees it: a processor
// rendering on a real-time audio thread of its own, the editor created on the
// message thread and shown in a window of its own on the display.
//
//   fenk_bench_editoropen open SCALE [HOST_DELAY_MS]
//       one process: the time from createEditor to the end of the editor's
//       first full paint for the first editor of the process (cold), for an
//       editor of a second processor and for a second editor of the first
//       (warm); the decoded art the editors hold, with one editor and with
//       ten editors of ten processors open, every section open. The
//       processors are made as a VST3 host makes them, the two timed ones
//       render on the audio thread (a host runs every plug-in of its
//       project, shown or not), and the first editor opens HOST_DELAY_MS
//       (default 0) after the first processor was made: the time a host
//       takes to load a project and its user to open the editor.
//   fenk_bench_editoropen idle SCALE SECONDS [ROUNDS [editor|WINDOW]]
//       the CPU the message thread and the timer threads take (the process
//       less the audio thread) without an editor, with an idle editor and
//       with each floating window open on it (one at a time), with no notes
//       and with an 8-note chord held. The message loop sleeps until its
//       next event meanwhile, as a host's does. ROUNDS (default 1) repeats
//       each figure, alternating with the state it is compared with, and
//       prints the medians; "editor" leaves the windows out, a window's
//       name (as "hold" takes it) measures only that one.
//   fenk_bench_editoropen kept SCALE SECONDS
//       what a kept MOD MATRIX window costs while it is not shown: the idle
//       editor alone, then after the matrix was opened and closed (kept),
//       and with the editor's window hidden, without and then with the
//       matrix open (hidden with the editor, only its following runs).
//   fenk_bench_editoropen hold SCALE WINDOW SECONDS [CHORD]
//       opens an editor and one floating window (NONE, MOD_MATRIX,
//       PLAY_PATTERN, DRAW_EDITOR or PRESET_BROWSER) and keeps them idle for
//       SECONDS, printing the CPU taken: a fixed target for a profiler.
//       CHORD 1 holds the 8-note chord meanwhile; CHORD 2 holds it while
//       the audio thread sweeps the wavetable "position" up and down over
//       4 s, as a host's automation does (the WAVETABLE display repaints
//       every tick). The line also counts the display's background paints.
//   fenk_bench_editoropen reopen SCALE COUNT
//       opens the first editor, then closes and opens a warm editor COUNT
//       times, printing the median: a fixed target for a profiler; then
//       COUNT openings of an empty component of the editor's size.
//   fenk_bench_editoropen others SCALE COUNT
//       the same with COUNT more processors (made with the first and
//       rendering beside it, as open's second does): opens the first's
//       editor, then one editor of each of the others in turn, printing the
//       median.
//   fenk_bench_editoropen ahead SECONDS
//       makes one processor as a VST3 host does and opens no editor: the
//       resident memory and the bytes of art decoded ahead, at once, after
//       2 s and after SECONDS.
//   fenk_bench_editoropen shot FOLDER
//       saves the editor drawn at 100 % and 200 % (the default sections
//       open, createComponentSnapshot, the second of two paints) as
//       editor-100.png and editor-200.png.
//   fenk_bench_editoropen diff A.png B.png
//       compares two pictures: the largest and the mean difference of a
//       channel, and the share of pixels off by more than 8 and by more
//       than 24 (of 255).
//   fenk_bench_editoropen compare RUNS [OTHER_BINARY [HOST_DELAY_MS]]
//       runs "open" RUNS times per scale (100 % and 200 %) as fresh child
//       processes, alternating with OTHER_BINARY when given, and prints the
//       medians.
//
// "framed" before any mode shows every window as a normal top-level window
// with a title bar, which the window manager frames, maps and configures in
// its own time (as it does a host's plug-in window and the standalone's);
// without it the windows are override-redirect ones that no window manager
// touches. Either way an opening ends with the end of the first paint of the
// whole editor that reaches the screen (the X server reports the window
// mapped with its frame). "reopen" also times an empty component in the
// same window at the editor's size: the floor of an opening.
// FENK_BENCH_TRACE=1 prints each window's events while it is open (sizes,
// moves, the mapping, paints and whether they reached the screen).
//
// Runs with its own temporary HOME; needs an X display (xvfb-run) with a
// window manager. Pin it to one core (taskset -c N).
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkX11.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "ui/foundation/FenkSkinImages.h"

#if __has_include("ui/foundation/FenkDeviceImage.h")
 #define FENK_BENCH_HAS_DEVICE_IMAGE 1
#else
 #define FENK_BENCH_HAS_DEVICE_IMAGE 0
#endif
#if __has_include("ui/editor/FenkArtCache.h")
 #include "ui/editor/FenkArtCache.h"
 #define FENK_BENCH_HAS_ART_CACHE 1
#else
 #define FENK_BENCH_HAS_ART_CACHE 0
#endif

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - t0).count();
}

double processCpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + 1.0e-6 * (double) u.ru_utime.tv_usec + (double) u.ru_stime.tv_sec
           + 1.0e-6 * (double) u.ru_stime.tv_usec;
}

// Processors rendering blocks of 512 at 48 kHz in real time on a thread of
// their own, one after another in each block, as a host's audio thread runs
// every plug-in of its project; notes are queued from outside and go to the
// first.
class AudioThread
{
public:
    explicit AudioThread (FenkAudioProcessor& p) : AudioThread (std::vector<FenkAudioProcessor*> { &p }) {}
    explicit AudioThread (std::vector<FenkAudioProcessor*> all) : processors (std::move (all))
    {
        for (auto* p : processors)
        {
            p->setPlayConfigDetails (0, 2, 48000.0, 512);
            p->prepareToPlay (48000.0, 512);
        }
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread()
    {
        running = false;
        thread.join();
        for (auto* p : processors)
            p->releaseResources();
    }
    void holdChord (bool on) { pendingChord = on ? 1 : 2; }
    // Moves `parameter` from 0 to 1 and back over 4 s of blocks (nullptr: none).
    void sweep (juce::RangedAudioParameter* parameter) { swept = parameter; }
    double cpuSeconds() const { return cpu.load(); }
    long long blocks() const { return rendered.load(); }
    float lastPeak() const { return peak.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto next = Clock::now();
        const auto period = std::chrono::microseconds (10667);
        while (running)
        {
            midi.clear();
            if (const int chord = pendingChord.exchange (0); chord != 0)
                for (int i = 0; i < 8; ++i)
                    midi.addEvent (chord == 1 ? juce::MidiMessage::noteOn (1, 48 + 3 * i, (juce::uint8) 100)
                                              : juce::MidiMessage::noteOff (1, 48 + 3 * i),
                                   0);
            if (auto* parameter = swept.load())
            {
                const double phase = std::fmod ((double) rendered.load() * 512.0 / 48000.0 / 4.0, 1.0);
                parameter->setValueNotifyingHost ((float) (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase));
            }
            for (size_t i = 0; i < processors.size(); ++i)
            {
                buffer.clear();
                processors[i]->processBlock (buffer, midi);
                if (i == 0)
                {
                    peak = buffer.getMagnitude (0, 512);
                    midi.clear();
                }
            }
            ++rendered;
            cpu = threadCpuSeconds();
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    std::vector<FenkAudioProcessor*> processors;
    std::thread thread;
    std::atomic<bool> running { true };
    std::atomic<int> pendingChord { 0 };
    std::atomic<juce::RangedAudioParameter*> swept { nullptr };
    std::atomic<double> cpu { 0.0 };
    std::atomic<long long> rendered { 0 };
    std::atomic<float> peak { 0.0f };
};

// How the windows are shown: unframed, an override-redirect window that no
// window manager touches (mapped at once), or framed ("framed" before the
// mode), a normal top-level window with a title bar that the window manager
// reparents into its frame, maps and configures in its own time, as it does
// a host's plug-in window and the standalone's.
bool framedWindows = false;

// FENK_BENCH_TRACE=1 prints what happens to each window while it opens
// (sizes, moves, paints and whether they reached the screen), in ms from
// the window's construction.
const bool traceWindows = std::getenv ("FENK_BENCH_TRACE") != nullptr;

// The window an editor is shown in; it notes the end of the first paint that
// covered the whole editor and reached the screen: a paint into a window the
// window manager has not mapped yet is never seen, and the window's exposure
// once it is mapped paints it again.
struct EditorWindow : public juce::Component
{
    explicit EditorWindow (juce::Component& e) : editor (e)
    {
        trace ("window");
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        if (framedWindows)
        {
            setName ("Fenk");
            setTopLeftPosition (120, 80);
            addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar
                          | juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton);
        }
        else
        {
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
        }
        setVisible (true);
    }
    ~EditorWindow() override
    {
        removeChildComponent (&editor);
        removeFromDesktop();
    }
    void childBoundsChanged (juce::Component*) override
    {
        trace ("editor bounds " + editor.getBounds().toString());
        setSize (editor.getWidth(), editor.getHeight());
    }
    void moved() override { trace ("moved " + getBounds().toString()); }
    void resized() override { trace ("resized " + getBounds().toString()); }
    void broughtToFront() override { trace ("brought to front (mapped)"); }
    void paintOverChildren (juce::Graphics& g) override
    {
        if (traceWindows)
        {
            trace ("painted " + g.getClipBounds().toString() + (isOnScreen() ? " on screen" : " off screen"));
        }
        if (painted || ! g.getClipBounds().contains (editor.getBounds()))
            return;
        ++fullPaintsOffScreen;
        if (isOnScreen())
        {
            painted = true;
            --fullPaintsOffScreen;
        }
    }
    // The X server's answer (on JUCE's own connection, after the requests
    // JUCE sent before): the window and its frame are mapped.
    bool isOnScreen() const { return fenkdesktop::x11::stateOf (fenkdesktop::x11::nativeWindowOf (*this)).viewable; }
    void trace (const juce::String& what) const
    {
        if (traceWindows)
            std::printf ("TRACE %8.1f ms %s\n", msSince (made), what.toRawUTF8());
    }
    juce::Component& editor;
    bool painted = false;
    int fullPaintsOffScreen = 0;   // full paints before the window was on the screen
    const Clock::time_point made = Clock::now();
};

// The floor of an opening: an opaque component that paints one colour, in
// the same window at the editor's size.
struct EmptyEditor : public juce::Component
{
    EmptyEditor (int w, int h)
    {
        setOpaque (true);
        setSize (w, h);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1E1E1E)); }
};

// Where the milliseconds of the last openEditor went: createEditor, putting
// the window on the desktop, and from there to the end of the first full
// paint (the wait for the window's next repaint and the paint itself).
struct OpenSteps
{
    double create = 0.0, show = 0.0, paint = 0.0;
    int paintsOffScreen = 0;
};
OpenSteps lastOpenSteps;

void pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto t0 = Clock::now();
    while (! done() && msSince (t0) < timeoutMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void pumpFor (int ms)
{
    const auto t0 = Clock::now();
    while (msSince (t0) < ms)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

} // namespace

namespace juce
{
// JUCE's own message loop step (juce_linux_Messaging.cpp): with false it waits
// in poll() for the next event, as the loop of a host or of the standalone does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Runs the message loop for ms as a host's does: asleep until an event comes.
// runDispatchLoopUntil instead polls and sleeps 1 ms in turn, about 1,000
// wake-ups a second of its own, which is not what an idle host costs.
void runHostLoopFor (int ms)
{
    bool woken = false;
    juce::Timer::callAfterDelay (ms, [&woken] { woken = true; });
    while (! woken)
        juce::dispatchNextMessageOnSystemQueue (false);
}

std::unique_ptr<FenkAudioProcessor> makeProcessor (float scale)
{
    // As the VST3 wrapper makes it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto p = std::make_unique<FenkAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // The project it restores was saved with the editor at `scale` and
    // every section open, and the host restores it before any editor opens.
    p->parameters.state.setProperty ("uiScale", (double) scale, nullptr);
    for (int i = 0; i < fenkeditorsections::count; ++i)
        p->parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (i)), false, nullptr);
    juce::MemoryBlock project;
    p->getStateInformation (project);
    p->setStateInformation (project.getData(), (int) project.getSize());
    return p;
}

// Milliseconds from createEditor to the end of the first full paint; the
// editor stays open in `window`.
double openEditor (FenkAudioProcessor& p, std::unique_ptr<juce::AudioProcessorEditor>& editor,
                   std::unique_ptr<EditorWindow>& window)
{
    const auto t0 = Clock::now();
    editor.reset (p.createEditor());
    const auto created = Clock::now();
    window = std::make_unique<EditorWindow> (*editor);
    const auto shown = Clock::now();
    pumpUntil ([&] { return window->painted; }, 20000);
    const auto ms = [] (Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli> (b - a).count();
    };
    lastOpenSteps = { ms (t0, created), ms (created, shown), ms (shown, Clock::now()), window->fullPaintsOffScreen };
    return msSince (t0);
}

// Milliseconds from putting `empty` on a window to the end of its first
// paint on the screen: what a window of that size costs without an editor.
double openEmpty (EmptyEditor& empty)
{
    const auto t0 = Clock::now();
    auto window = std::make_unique<EditorWindow> (empty);
    pumpUntil ([&] { return window->painted; }, 20000);
    const double ms = msSince (t0);
    window.reset();
    pumpFor (50);
    return ms;
}

void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor, std::unique_ptr<EditorWindow>& window)
{
    window.reset();
    editor.reset();
    pumpFor (50);
}

// The bytes of distinct pixel data among the art the open editors hold.
struct ArtCount
{
    std::set<const void*> seen;
    double bytes = 0.0;
    int images = 0;

    void add (const juce::Image& image)
    {
        if (! image.isValid())
            return;
        const void* data = image.getPixelData();
        if (! seen.insert (data).second)
            return;
        ++images;
        bytes += (double) image.getWidth() * image.getHeight() * (image.getFormat() == juce::Image::SingleChannel ? 1 : 4);
    }
    void add (FenkEditorContent& c)
    {
#if FENK_BENCH_HAS_ART_CACHE
        for (size_t i = 0; i < FenkEditorContent::numPanelImages; ++i)
            add (c.panelImages[i]);
#else
        for (auto& image : c.panelImages)
            add (image);
        for (auto& entry : c.artImages)
            add (entry.second);
#endif
        for (auto* lf : { &c.mainLookAndFeel, &c.engineBLookAndFeel })
        {
            add (lf->knobWellImage);
            for (auto& frame : lf->knobFrames)
                add (frame);
        }
        auto& skin = fenkSkinImages();
        for (auto& image : skin.keyed)
            add (image);
        for (auto* image : { &skin.engineSlotGroove, &skin.sliderThumb, &skin.sliderThumbVertical, &skin.modDisplay,
                             &skin.filterDisplay, &skin.modMeter, &skin.stepSequence })
            add (*image);
    }
};

void printMachine (const char* path)
{
    std::printf ("machine: %s, %d cores; path: %s; window: %s; art cache: %s\n", juce::SystemStats::getCpuModel().toRawUTF8(),
                 juce::SystemStats::getNumCpus(), path, framedWindows ? "framed" : "unframed",
                 FENK_BENCH_HAS_ART_CACHE ? "process-wide" : "per editor");
}

double cacheMegabytes()
{
#if FENK_BENCH_HAS_ART_CACHE
    return (double) fenkArtCache().bytesHeld() / 1.0e6;
#else
    return -1.0;
#endif
}

double predecodedMegabytes()
{
#if FENK_BENCH_HAS_ART_CACHE
    return (double) fenkArtCache().bytesPredecoded() / 1.0e6;
#else
    return 0.0;
#endif
}

int imagesDecoded()
{
#if FENK_BENCH_HAS_ART_CACHE
    return fenkArtCache().imagesDecoded();
#else
    return -1;
#endif
}

int runOpen (float scale, int hostDelayMs)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    printMachine ("open");
    auto a = makeProcessor (scale);
    auto b = makeProcessor (scale);
    {
        AudioThread audioA ({ a.get(), b.get() });
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<EditorWindow> window;

        pumpFor (hostDelayMs);
        const double residentBefore = residentMb();
        const double aheadBefore = predecodedMegabytes();
        const double cold = openEditor (*a, editor, window);
        const auto coldSteps = lastOpenSteps;
        pumpFor (300);   // work the first editor left for later ends here
        ArtCount one;
        one.add (static_cast<FenkAudioProcessorEditor&> (*editor).getContent());
        const int decodedAfterFirst = imagesDecoded();
        const double cacheOne = cacheMegabytes();
        closeEditor (editor, window);

        const double warmOther = openEditor (*b, editor, window);
        const auto otherSteps = lastOpenSteps;
        closeEditor (editor, window);
        const double warmSame = openEditor (*a, editor, window);
        const auto sameSteps = lastOpenSteps;
        closeEditor (editor, window);

        // Ten editors of ten processors open at once.
        std::vector<std::unique_ptr<FenkAudioProcessor>> processors;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors (10);
        std::vector<std::unique_ptr<EditorWindow>> windows (10);
        ArtCount ten;
        for (int i = 0; i < 10; ++i)
        {
            processors.push_back (makeProcessor (scale));
            openEditor (*processors.back(), editors[(size_t) i], windows[(size_t) i]);
        }
        pumpFor (300);
        for (auto& e : editors)
            ten.add (static_cast<FenkAudioProcessorEditor&> (*e).getContent());
        const double cacheTen = cacheMegabytes();
        for (int i = 0; i < 10; ++i)
            closeEditor (editors[(size_t) i], windows[(size_t) i]);
        processors.clear();

        std::printf ("RESULT scale=%.2f host_delay_ms=%d cold_ms=%.1f warm_other_ms=%.1f warm_same_ms=%.1f art_one_mb=%.2f art_one_images=%d "
                     "art_ten_mb=%.2f art_ten_images=%d cache_one_mb=%.2f cache_ten_mb=%.2f decoded_first=%d decoded_total=%d "
                     "ahead_before_mb=%.2f ahead_after_mb=%.2f resident_before_mib=%.1f resident_end_mib=%.1f audio_blocks=%lld "
                     "cold_create_ms=%.1f\n",
                     scale, hostDelayMs, cold, warmOther, warmSame, one.bytes / 1.0e6, one.images, ten.bytes / 1.0e6, ten.images,
                     cacheOne, cacheTen, decodedAfterFirst, imagesDecoded(), aheadBefore, predecodedMegabytes(),
                     residentBefore, residentMb(), audioA.blocks(), coldSteps.create);
        std::printf ("STEPS scale=%.2f cold: create %.1f show %.1f paint %.1f; warm_other: create %.1f show %.1f paint %.1f; "
                     "warm_same: create %.1f show %.1f paint %.1f; cold_create_ms=%.1f cold_full_paints_off_screen=%d\n",
                     scale, coldSteps.create, coldSteps.show, coldSteps.paint, otherSteps.create, otherSteps.show,
                     otherSteps.paint, sameSteps.create, sameSteps.show, sameSteps.paint, coldSteps.create,
                     coldSteps.paintsOffScreen);
    }
    a.reset();
    b.reset();
    return 0;
}

// The times a thread of the process went to sleep (voluntary context
// switches): the wake-ups, which the CPU figures follow, without their noise.
long processSleeps()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

struct IdleFigure
{
    double percent;
    double audioPercent;
    // Every thread's, the audio thread's 94 a second included.
    double wakeupsPerSecond;
};

IdleFigure measureIdle (AudioThread& audio, int seconds)
{
    const double cpu0 = processCpuSeconds(), audio0 = audio.cpuSeconds();
    const long sleeps0 = processSleeps();
    const auto t0 = Clock::now();
    runHostLoopFor (seconds * 1000);
    const double wall = msSince (t0) / 1000.0;
    const double audioCpu = audio.cpuSeconds() - audio0;
    const double rest = (processCpuSeconds() - cpu0) - audioCpu;
    return { 100.0 * rest / wall, 100.0 * audioCpu / wall, (double) (processSleeps() - sleeps0) / wall };
}

struct FloatingWindow
{
    const char* name;
    std::function<void()> open;
};

std::vector<FloatingWindow> floatingWindows (FenkEditorContent& content)
{
    return {
        { "MOD_MATRIX", [&content] { content.openModMatrix(); } },
        { "PLAY_PATTERN", [&content] { content.openPatternWindow(); } },
        { "DRAW_EDITOR", [&content] { content.openDrawEditor (0, 0); } },
        { "PRESET_BROWSER", [&content] { content.openPresetBrowser(); } },
    };
}

double median (std::vector<double> v);

void printIdleMedian (float scale, bool chord, const char* what, const std::vector<double>& diffs, const std::vector<double>& with)
{
    std::printf ("MEDIAN idle scale=%.2f chord=%d %s rounds=%d with=%.3f%% minus=%.3f%%\n", scale, chord ? 1 : 0, what,
                 (int) diffs.size(), median (with), median (diffs));
}

// Each figure is measured `rounds` times, alternating with the state it is
// compared with (no editor for the editor, the editor alone for a window),
// so that a drift of the machine meanwhile falls on both sides.
int runIdle (float scale, int seconds, int rounds, const juce::String& only)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    printMachine ("idle");
    auto p = makeProcessor (scale);
    AudioThread audio (*p);
    const bool withWindows = only != "editor";

    for (const bool chord : { false, true })
    {
        audio.holdChord (chord);
        pumpFor (1000);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<EditorWindow> window;
        std::vector<double> diffs, with;
        for (int r = 0; r < rounds; ++r)
        {
            const auto bare = measureIdle (audio, seconds);
            openEditor (*p, editor, window);
            pumpFor (2000);
            const auto withEditor = measureIdle (audio, seconds);
            std::printf ("RESULT idle scale=%.2f chord=%d seconds=%d without_editor=%.3f%% editor=%.3f%% "
                         "editor_minus_without=%.3f%% audio=%.2f%%\n",
                         scale, chord ? 1 : 0, seconds, bare.percent, withEditor.percent, withEditor.percent - bare.percent,
                         withEditor.audioPercent);
            diffs.push_back (withEditor.percent - bare.percent);
            with.push_back (withEditor.percent);
            if (r + 1 < rounds || ! withWindows)
            {
                closeEditor (editor, window);
                pumpFor (1000);
            }
        }
        printIdleMedian (scale, chord, "window=NONE", diffs, with);
        if (! withWindows)
            continue;

        auto& content = static_cast<FenkAudioProcessorEditor&> (*editor).getContent();
        for (const auto& w : floatingWindows (content))
        {
            if (only.isNotEmpty() && only != w.name)
                continue;
            std::vector<double> wDiffs, wWith;
            for (int r = 0; r < rounds; ++r)
            {
                const auto withEditor = measureIdle (audio, seconds);
                w.open();
                pumpFor (2000);
                const auto withWindow = measureIdle (audio, seconds);
                std::printf ("RESULT idle scale=%.2f chord=%d window=%s editor+window=%.3f%% window_minus_editor=%.3f%%\n",
                             scale, chord ? 1 : 0, w.name, withWindow.percent, withWindow.percent - withEditor.percent);
                wDiffs.push_back (withWindow.percent - withEditor.percent);
                wWith.push_back (withWindow.percent);
                // The MOD MATRIX is kept when hidden for its owner: close it
                // so that it is not measured with the next window.
                content.closeModMatrix();
                content.hideOwnedWindows();
                pumpFor (1000);
            }
            printIdleMedian (scale, chord, (juce::String ("window=") + w.name).toRawUTF8(), wDiffs, wWith);
        }
        closeEditor (editor, window);
    }
    audio.holdChord (false);
    pumpFor (200);
    return 0;
}

// One process's bench: its own HOME, JUCE, a processor rendering on its
// audio thread, and the editor's window once open() is called.
struct EditorSession
{
    EditorSession (const char* path, float scale)
    {
        printMachine (path);
        processor = makeProcessor (scale);
        audio = std::make_unique<AudioThread> (*processor);
    }
    FenkEditorContent& open()
    {
        openEditor (*processor, editor, window);
        return static_cast<FenkAudioProcessorEditor&> (*editor).getContent();
    }

    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<FenkAudioProcessor> processor;
    std::unique_ptr<AudioThread> audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};

int runKept (float scale, int seconds)
{
    EditorSession session ("kept", scale);
    auto& content = session.open();
    auto& audio = *session.audio;
    auto& window = session.window;
    pumpFor (2000);
    const auto alone = measureIdle (audio, seconds);

    content.openModMatrix();
    pumpFor (2000);
    content.closeModMatrix();
    pumpFor (1000);
    const bool keptOnDesktop = content.modMatrixWindow != nullptr && content.modMatrixWindow->isOnDesktop();
    const auto closed = measureIdle (audio, seconds);

    window->setVisible (false);
    pumpFor (2000);
    const auto hiddenAlone = measureIdle (audio, seconds);
    window->setVisible (true);
    pumpFor (1000);
    content.openModMatrix();
    pumpFor (1000);
    window->setVisible (false);
    pumpFor (2000);
    const bool hiddenForOwner = content.modMatrixWindow->isHiddenForOwner();
    const int followMs = content.modMatrixWindow->getTimerInterval();
    const auto hiddenWithMatrix = measureIdle (audio, seconds);
    std::printf ("RESULT kept scale=%.2f seconds=%d editor=%.3f%% after_matrix_closed=%.3f%% closed_minus_editor=%.3f%% "
                 "closed_wakeups_s=%.0f (kept on the desktop: %s) editor_hidden=%.3f%% editor_hidden_with_matrix=%.3f%% "
                 "hidden_matrix_minus_hidden=%.3f%% hidden_matrix_wakeups_s=%.0f (hidden for its owner: %s, follow tick %d ms)\n",
                 scale, seconds, alone.percent, closed.percent, closed.percent - alone.percent,
                 closed.wakeupsPerSecond - alone.wakeupsPerSecond, keptOnDesktop ? "yes" : "no", hiddenAlone.percent,
                 hiddenWithMatrix.percent, hiddenWithMatrix.percent - hiddenAlone.percent,
                 hiddenWithMatrix.wakeupsPerSecond - hiddenAlone.wakeupsPerSecond, hiddenForOwner ? "yes" : "no", followMs);
    window->setVisible (true);
    pumpFor (500);
    content.closeModMatrix();
    closeEditor (session.editor, window);
    return 0;
}

int runHold (float scale, const juce::String& windowName, int seconds, int chord)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    printMachine ("hold");
    auto p = makeProcessor (scale);
    AudioThread audio (*p);
    audio.holdChord (chord != 0);
    if (chord == 2)
        audio.sweep (p->parameters.getParameter ("position"));
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
    openEditor (*p, editor, window);
    auto& content = static_cast<FenkAudioProcessorEditor&> (*editor).getContent();
    for (const auto& w : floatingWindows (content))
        if (windowName == w.name)
            w.open();
    pumpFor (2000);
    const auto paints = [&content] (bool blitsOnly) {
#if FENK_BENCH_HAS_DEVICE_IMAGE
        const auto& device = content.waveDisplay.waterfallDevice;
        return device.blits + (blitsOnly ? 0 : device.direct);
#else
        (void) content;
        return blitsOnly ? 0 : -1;   // not counted by this build
#endif
    };
    const int rebuilds0 = content.waveDisplay.waterfallRebuilds, paints0 = paints (false), blits0 = paints (true);
    const auto figure = measureIdle (audio, seconds);
    std::printf ("RESULT hold scale=%.2f window=%s chord=%d seconds=%d cpu=%.3f%% wakeups_s=%.0f waterfall: paints=%d blits=%d rebuilds=%d\n", scale,
                 windowName.toRawUTF8(), chord, seconds, figure.percent, figure.wakeupsPerSecond, paints (false) - paints0, paints (true) - blits0,
                 content.waveDisplay.waterfallRebuilds - rebuilds0);
    audio.sweep (nullptr);
    content.hideOwnedWindows();
    closeEditor (editor, window);
    audio.holdChord (false);
    pumpFor (200);
    return 0;
}


// The warm openings of `reopen` (others false: the first processor's editor
// again) and of `others` (an editor of each of `count` more processors).
int runReopen (float scale, int count, bool others)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    printMachine (others ? "others" : "reopen");
    auto p = makeProcessor (scale);
    std::vector<std::unique_ptr<FenkAudioProcessor>> more;
    for (int i = 0; others && i < count; ++i)
        more.push_back (makeProcessor (scale));
    std::vector<FenkAudioProcessor*> rendered { p.get() };
    for (auto& m : more)
        rendered.push_back (m.get());
    AudioThread audio (rendered);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
    const double cold = openEditor (*p, editor, window);
    pumpFor (300);
    closeEditor (editor, window);
    std::vector<double> warm, create, show, paint, floor;
    int editorW = 0, editorH = 0;
    for (int i = 0; i < count; ++i)
    {
        warm.push_back (openEditor (others ? *more[(size_t) i] : *p, editor, window));
        create.push_back (lastOpenSteps.create);
        show.push_back (lastOpenSteps.show);
        paint.push_back (lastOpenSteps.paint);
        editorW = editor->getWidth();
        editorH = editor->getHeight();
        closeEditor (editor, window);
    }
    // The floor, alternating with nothing else: the same window at the
    // editor's size with an empty component in it.
    for (int i = 0; i < count; ++i)
    {
        EmptyEditor empty (editorW, editorH);
        floor.push_back (openEmpty (empty));
    }
    std::printf ("RESULT %s scale=%.2f cold_ms=%.1f warm_median_ms=%.1f count=%d (medians: create %.1f, show %.1f, "
                 "to the end of the first paint %.1f) empty_median_ms=%.1f (%d x %d)\n",
                 others ? "others" : "reopen", scale, cold, median (warm), count, median (create), median (show), median (paint),
                 median (floor), editorW, editorH);
    return 0;
}

int runAhead (int seconds)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    printMachine ("ahead");
    const double before = residentMb();
    auto p = makeProcessor (1.0f);
    const double made = residentMb();
    pumpFor (2000);
    const double decoded = predecodedMegabytes(), residentDecoded = residentMb();
    pumpFor (juce::jmax (0, seconds * 1000 - 2000));
    std::printf ("RESULT ahead resident_before_mib=%.1f resident_made_mib=%.1f after_2s: ahead_mb=%.1f resident_mib=%.1f "
                 "after_%ds: ahead_mb=%.1f resident_mib=%.1f decoded=%d\n",
                 before, made, decoded, residentDecoded, seconds, predecodedMegabytes(), residentMb(), imagesDecoded());
    return 0;
}

int runShot (const juce::String& folder)
{
    const FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out (folder);
    out.createDirectory();
    for (const float scale : { 1.0f, 2.0f })
    {
        auto p = std::make_unique<FenkAudioProcessor>();
        p->parameters.state.setProperty ("uiScale", (double) scale, nullptr);
        const auto created = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        auto& fenkEditor = static_cast<FenkAudioProcessorEditor&> (*editor);
        pumpFor (400);
#if FENK_BENCH_HAS_ART_CACHE
        fenkArtCache().waitUntilIdle();
        pumpFor (400);
#endif
        // A new editor shows its scroll bar for 0.9 s, then fades it out:
        // the picture is taken after that, however soon the art was ready.
        pumpFor (juce::jmax (0, 2000 - (int) msSince (created)));
        fenkEditor.getContent().runRefreshTick();
        // The second paint is saved: the first one fills the paint caches
        // that an editor left open repaints from.
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = out.getChildFile ("editor-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        file.deleteFile();
        if (auto stream = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *stream);
#if FENK_BENCH_HAS_DEVICE_IMAGE
        const auto& device = fenkEditor.getContent().waveDisplay.waterfallDevice;
        std::printf ("saved %s (%d x %d; waterfall drawn %d direct, %d from its device copy)\n", file.getFullPathName().toRawUTF8(),
                     image.getWidth(), image.getHeight(), device.direct, device.blits);
#else
        std::printf ("saved %s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
#endif
        editor.reset();
        p.reset();
    }
    return 0;
}

int runDiff (const juce::String& a, const juce::String& b)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto one = juce::ImageFileFormat::loadFrom (juce::File (a));
    const auto two = juce::ImageFileFormat::loadFrom (juce::File (b));
    if (! one.isValid() || ! two.isValid())
    {
        std::printf ("cannot read the pictures\n");
        return 1;
    }
    const int w = juce::jmin (one.getWidth(), two.getWidth()), h = juce::jmin (one.getHeight(), two.getHeight());
    int largest = 0;
    double sum = 0.0;
    long long over8 = 0, over24 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c1 = one.getPixelAt (x, y), c2 = two.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (c1.getRed() - c2.getRed()), std::abs (c1.getGreen() - c2.getGreen()),
                                      std::abs (c1.getBlue() - c2.getBlue()));
            largest = juce::jmax (largest, d);
            sum += d;
            over8 += d > 8 ? 1 : 0;
            over24 += d > 24 ? 1 : 0;
        }
    const double n = (double) w * h;
    std::printf ("DIFF %s vs %s: sizes %dx%d and %dx%d, compared %dx%d; largest %d, mean %.3f, over 8: %.3f %%, over 24: %.3f %%\n",
                 a.toRawUTF8(), b.toRawUTF8(), one.getWidth(), one.getHeight(), two.getWidth(), two.getHeight(), w, h,
                 largest, sum / n, 100.0 * (double) over8 / n, 100.0 * (double) over24 / n);
    return 0;
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double field (const juce::String& line, const char* name)
{
    const auto key = juce::String (name) + "=";
    const int at = line.indexOf (key);
    return at < 0 ? 0.0 : line.substring (at + key.length()).upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

int runCompare (int runs, const juce::String& other, int hostDelayMs)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::StringArray binaries { self };
    if (other.isNotEmpty())
        binaries.add (other);
    printMachine ("compare");
    for (const float scale : { 1.0f, 2.0f })
    {
        std::vector<std::vector<juce::String>> lines ((size_t) binaries.size());
        for (int r = 0; r < runs; ++r)
            for (int b = 0; b < binaries.size(); ++b)
            {
                juce::ChildProcess child;
                juce::StringArray args { binaries[b], "open", juce::String (scale), juce::String (hostDelayMs) };
                if (framedWindows)
                    args.insert (1, "framed");
                if (! child.start (args))
                    continue;
                const auto out = child.readAllProcessOutput();
                for (const auto& line : juce::StringArray::fromLines (out))
                    if (line.startsWith ("RESULT"))
                        lines[(size_t) b].push_back (line);
            }
        for (int b = 0; b < binaries.size(); ++b)
        {
            auto med = [&] (const char* name) {
                std::vector<double> v;
                for (const auto& l : lines[(size_t) b])
                    v.push_back (field (l, name));
                return median (v);
            };
            auto extreme = [&] (const char* name, bool largest) {
                double e = largest ? 0.0 : 1.0e300;
                for (const auto& l : lines[(size_t) b])
                    e = largest ? juce::jmax (e, field (l, name)) : juce::jmin (e, field (l, name));
                return lines[(size_t) b].empty() ? 0.0 : e;
            };
            std::printf ("MEDIAN %s scale=%.0f%% host_delay_ms=%d runs=%d cold_ms=%.1f warm_other_ms=%.1f warm_same_ms=%.1f "
                         "art_one_mb=%.2f art_ten_mb=%.2f cache_one_mb=%.2f decoded_first=%.0f decoded_total=%.0f "
                         "ahead_before_mb=%.1f resident_before_mib=%.1f resident_end_mib=%.1f cold_create_ms=%.1f cold_min_ms=%.1f "
                         "cold_max_ms=%.1f\n",
                         binaries[b].toRawUTF8(), scale * 100.0f, hostDelayMs, (int) lines[(size_t) b].size(), med ("cold_ms"),
                         med ("warm_other_ms"), med ("warm_same_ms"), med ("art_one_mb"), med ("art_ten_mb"),
                         med ("cache_one_mb"), med ("decoded_first"), med ("decoded_total"), med ("ahead_before_mb"),
                         med ("resident_before_mib"), med ("resident_end_mib"), med ("cold_create_ms"),
                         extreme ("cold_ms", false), extreme ("cold_ms", true));
        }
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "framed")
    {
        framedWindows = true;
        --argc;
        ++argv;
    }
    const juce::String mode = argc > 1 ? juce::String (argv[1]) : juce::String ("open");
    const float scale = argc > 2 ? (float) juce::jlimit (0.5, 2.0, juce::String (argv[2]).getDoubleValue()) : 1.0f;
    if (mode == "open")
        return runOpen (scale, argc > 3 ? juce::jmax (0, juce::String (argv[3]).getIntValue()) : 0);
    if (mode == "idle")
        return runIdle (scale, argc > 3 ? juce::jmax (1, juce::String (argv[3]).getIntValue()) : 30,
                        argc > 4 ? juce::jmax (1, juce::String (argv[4]).getIntValue()) : 1,
                        argc > 5 ? juce::String (argv[5]) : juce::String());
    if (mode == "kept")
        return runKept (scale, argc > 3 ? juce::jmax (1, juce::String (argv[3]).getIntValue()) : 10);
    if (mode == "hold" && argc > 3)
        return runHold (scale, argv[3], argc > 4 ? juce::jmax (1, juce::String (argv[4]).getIntValue()) : 10,
                        argc > 5 ? juce::jlimit (0, 2, juce::String (argv[5]).getIntValue()) : 0);
    if (mode == "reopen" || mode == "others")
        return runReopen (scale, argc > 3 ? juce::jmax (1, juce::String (argv[3]).getIntValue()) : 20, mode == "others");
    if (mode == "ahead")
        return runAhead (argc > 2 ? juce::jmax (3, juce::String (argv[2]).getIntValue()) : 35);
    if (mode == "shot" && argc > 2)
        return runShot (argv[2]);
    if (mode == "diff" && argc > 3)
        return runDiff (argv[2], argv[3]);
    if (mode == "compare")
        return runCompare (argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 10, argc > 3 ? argv[3] : "",
                           argc > 4 ? juce::jmax (0, juce::String (argv[4]).getIntValue()) : 0);
    std::fprintf (stderr, "usage: fenk_bench_editoropen [framed] open SCALE [HOST_DELAY_MS] | idle SCALE SECONDS [ROUNDS [editor]] | kept SCALE SECONDS | hold SCALE WINDOW SECONDS [CHORD] | reopen SCALE COUNT | others SCALE COUNT | ahead SECONDS | shot FOLDER | diff A B | compare RUNS [OTHER [HOST_DELAY_MS]]\n");
    return 2;
}
