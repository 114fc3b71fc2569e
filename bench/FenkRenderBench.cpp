// Offline render benchmark: drives the processor without a host.
//   fenk_bench_render [notes] [unison] [seconds] [name=value ...] [flags]
// Options: notes=8 unison=4 (through "univoices") seconds=10 filter=LP..RESO
// (filter 1's type, "filttype"), filter2=LP..RESO (filter 2 on, SERIAL after
// filter 1, of that type), rate=48000 (22050..192000 Hz), block=512
// (1..8192 samples), param.<ID>=<plain value> for any parameter.
// Flags: idle (no notes), first (times the block with every note-on in it,
// fresh and after the voices played, in wall time and in the calling
// thread's CPU time, and whether the table generator was building), lfo, brightlfo, avx2 (the AVX2 kernels
// where the processor has AVX-512, to compare the two widths), limiter (the
// POST limiter on, with its default settings).
// Holds the notes (by default at 48 kHz in 512-sample blocks) with the polyphony raised to
// notes x unison, and prints the processor and code path, the voices that
// actually sounded, the realtime factor, the time per sounding voice-sample
// and where the memory goes.
// "lfo": MOD slot 1, a 7 Hz LFO, modulates cutoff, pitch and pan (the voice
// render sums them per sample). "brightlfo": MOD slot 1, a 0.6 Hz LFO at depth
// 1, routed at 0.5 to "bright" (the tables run along a "bright" axis); then
// 3 s more at the pace of real time (the generator paces its builds in wall
// time), printing the table builds per second of audio.
// "idle": no notes; one second of audio is rendered first and the table
// generator is given time to finish what that asked for, so the timed run
// measures the instance at rest (a table build on the shared pinned core is
// start-up work, not the cost of idling). The time per block is printed too.
#include "FenkBenchArgs.h"
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkLadderBlock.h"
#include "engine/FenkSvfBlock.h"
#include "engine/FenkFilterBlock.h"
#include "engine/FenkResoBlock.h"
#include "engine/FenkMemoryReport.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include <juce_events/juce_events.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace
{
long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Minor and major page faults of the calling thread so far.
long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Resident memory (MB), and of it the pages mapped from files (the
// program's code and read-only data, the libraries).
struct Resident
{
    double total = 0.0, fileBacked = 0.0;
};

Resident residentNow()
{
    long pages = 0, resident = 0, shared = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld %ld", &pages, &resident, &shared) != 3)
            resident = shared = 0;
        std::fclose (f);
    }
    const double mb = (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    return { (double) resident * mb, (double) shared * mb };
}


// CPU time of the calling thread (ms): on a loaded machine the wall time of
// a block also holds the time other threads had the core.
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

// Sets a parameter from its plain value; false when no parameter has the ID.
bool setParameter (juce::AudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* ranged = findParameter (p, id);
    if (ranged == nullptr)
        return false;
    ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
    return true;
}

// The smallest polyphony setting that holds every voice.
int polyphonyFor (int voices)
{
    for (int setting : { 32, 64, 128 })
        if (voices <= setting)
            return setting;
    return 256;
}

const char* codePath()
{
    return fenkcpu::useAvx512() ? "AVX-512" : (fenkcpu::useAvx2() ? "AVX2+FMA" : "portable");
}
} // namespace

int main (int argc, char** argv)
{
    FenkBenchArgs args (argc, argv, { "notes", "unison", "seconds" }, { "notes", "unison", "seconds", "filter", "filter2", "rate", "block" },
                        { "idle", "first", "lfo", "brightlfo", "avx2", "limiter" }, "param.");
    const bool idle = args.has ("idle");
    const int notes = idle ? 0 : args.integer ("notes", 8, 1, 128);
    const int unison = args.integer ("unison", 4, 1, 16);
    const double seconds = args.number ("seconds", 10.0, 0.1, 3600.0);
    int filterType = -1;
    if (args.given ("filter"))
    {
        const auto text = args.text ("filter", "");
        filterType = fenkBenchFilterType (text);
        if (filterType < 0)
            filterType = args.integer ("filter", 0, 0, 9);
    }
    int filter2Type = -1;
    if (args.given ("filter2"))
    {
        filter2Type = fenkBenchFilterType (args.text ("filter2", ""));
        if (filter2Type < 0)
            filter2Type = args.integer ("filter2", 0, 0, 9);
    }
    if (notes * unison > 256)
        args.fail ("notes x unison must be at most 256, not " + std::to_string (notes * unison));
    const bool lfo = args.has ("lfo");
    const bool brightLfo = args.has ("brightlfo");
    const bool firstBlock = args.has ("first");
    const double rate = args.number ("rate", 48000.0, 22050.0, 192000.0);
    const int block = args.integer ("block", 512, 1, 8192);
    if (args.has ("avx2"))
        fenkcpu::allowAvx512 (false);
    constexpr const char* usage = "fenk_bench_render [notes] [unison] [seconds] [filter=LP|..|RESO] [filter2=LP|..|RESO] [rate=Hz] [block=N] [param.ID=value] [idle] [first] [lfo|brightlfo] [avx2] [limiter]";
    args.finish (usage);

    FenkBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto residentBefore = residentNow();
    const long memoryBefore = peakMemoryKb();

    // The polyphony is process-wide and fixed by the first processor.
    const int voicesWanted = std::max (notes * unison, 1);
    fenkprocess::claimProcessPolyphony (polyphonyFor (voicesWanted));

    using clock = std::chrono::steady_clock;
    const auto constructStart = clock::now();
    auto processor = std::make_unique<FenkAudioProcessor>();
    const double constructMs = std::chrono::duration<double, std::milli> (clock::now() - constructStart).count();
    const auto residentConstructed = residentNow();
    if (! setParameter (*processor, "univoices", (float) unison))
        args.fail ("the processor has no parameter \"univoices\"");
    if (filterType >= 0 && ! setParameter (*processor, "filttype", (float) filterType))
        args.fail ("the processor has no parameter \"filttype\"");
    if (filter2Type >= 0)
    {
        processor->setFilter2Active (true, nullptr);
        if (! setParameter (*processor, "f2_filttype", (float) filter2Type))
            args.fail ("the processor has no parameter \"f2_filttype\"");
    }
    for (const auto& [id, value] : args.openOptions())
    {
        char* end = nullptr;
        const float v = std::strtof (value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || ! std::isfinite (v))
            args.fail ("param." + id + " needs a number, not \"" + value + "\"");
        else if (! setParameter (*processor, id, v))
            args.fail ("unknown parameter ID \"" + id + "\"");
    }
    args.finish (usage);

    if (args.has ("limiter"))
        processor->setPostBypass (3, false, nullptr);
    if (brightLfo)
    {
        processor->modEngine.active[0] = true;
        processor->modEngine.slots[0].sourceType = talven::sourceLfo;
        setParameter (*processor, "lfo1_depth", 1.0f);
        setParameter (*processor, "lfo1_rate", 0.2996f); // 0.05 x 4000^x Hz: 0.6 Hz
        processor->setModDepth (0, 32, 0.5f);            // bright
    }
    if (lfo)
    {
        processor->modEngine.active[0] = true;
        processor->modEngine.slots[0].sourceType = talven::sourceLfo;
        setParameter (*processor, "lfo1_depth", 1.0f);
        setParameter (*processor, "lfo1_rate", 0.6f);
        setParameter (*processor, "cutoff", 0.6f);
        processor->setModDepth (0, 1, 0.3f);    // cutoff
        processor->setModDepth (0, 6, 0.05f);   // pitch
        processor->setModDepth (0, 473, 0.3f);  // pan
    }
    processor->setRateAndBufferSizeDetails (rate, block);
    const auto prepareStart = clock::now();
    processor->prepareToPlay (rate, block);
    const double prepareMs = std::chrono::duration<double, std::milli> (clock::now() - prepareStart).count();
    // The first table set: the generator builds it on its own thread.
    for (int k = 0; k < 8 && processor->tableGenerator.publishedTables() == nullptr; ++k)
        processor->tableGenerator.waitForRequest (processor->tableGenerator.requestCount());
    const auto residentPrepared = residentNow();

    auto noteOns = [&] (juce::MidiBuffer& midi)
    {
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 3) % 90, (juce::uint8) 100), 0);
    };

    juce::AudioBuffer<float> buffer (2, block);
    constexpr int firstRepeats = 5;
    double firstBlockMs[firstRepeats] = { -1.0, -1.0, -1.0, -1.0, -1.0 };
    double firstBlockCpuMs[firstRepeats] = {};
    long firstBlockFaults[firstRepeats] = {};
    bool generatorBuildingAtFirst = false;
    int generatorBuildsAtFirst = 0;
    bool notesStarted = false;
    if (brightLfo)
    {
        // The first block chooses the axis; time the render once its set plays.
        juce::MidiBuffer midi;
        noteOns (midi);
        processor->processBlock (buffer, midi);
        notesStarted = true;
        for (int k = 0; k < 4 && ! processor->tableGenerator.waitForRequest (processor->tableGenerator.requestCount()); ++k) {}
    }
    else if (firstBlock && notes > 0)
    {
        // The block that starts every note, five times: on the fresh instance,
        // then after the notes played a second and were cut off (their voices'
        // effect lines written and reset).
        for (int repeat = 0; repeat < firstRepeats; ++repeat)
        {
            if (repeat > 0)
            {
                for (int b = 0; b < (int) (rate / block); ++b)
                {
                    juce::MidiBuffer none;
                    buffer.clear();
                    processor->processBlock (buffer, none);
                }
                processor->allNotesOff();
                for (int b = 0; b < 4; ++b)
                {
                    juce::MidiBuffer none;
                    buffer.clear();
                    processor->processBlock (buffer, none);
                }
            }
            juce::MidiBuffer midi;
            noteOns (midi);
            buffer.clear();
            if (repeat == 0)
            {
                generatorBuildingAtFirst = processor->tableGenerator.isBuilding();
                generatorBuildsAtFirst = processor->tableGenerator.buildCount();
            }
            const long faults0 = threadPageFaults();
            const double cpu0 = threadCpuMs();
            const auto t0 = clock::now();
            processor->processBlock (buffer, midi);
            firstBlockMs[repeat] = std::chrono::duration<double, std::milli> (clock::now() - t0).count();
            firstBlockCpuMs[repeat] = threadCpuMs() - cpu0;
            firstBlockFaults[repeat] = threadPageFaults() - faults0;
            if (repeat == 0)
                generatorBuildingAtFirst = generatorBuildingAtFirst || processor->tableGenerator.isBuilding()
                                           || processor->tableGenerator.buildCount() != generatorBuildsAtFirst;
        }
        notesStarted = true;
    }
    if (idle)
    {
        // At rest: past the start-up blocks, with the generator quiet.
        for (long b = 0; b < (long) std::ceil (rate / block); ++b)
        {
            juce::MidiBuffer none;
            buffer.clear();
            processor->processBlock (buffer, none);
        }
        for (int k = 0; k < 8 && ! processor->tableGenerator.isRequestComplete (processor->tableGenerator.requestCount()); ++k)
            processor->tableGenerator.waitForRequest (processor->tableGenerator.requestCount());
    }
    const int buildsBefore = processor->tableGenerator.buildCount();
    const uint64_t silentBefore = processor->restState.silentBlocksPassed;
    const uint64_t keptBefore = processor->restState.fxSnapshotMemo.reused;
    const uint64_t quietBefore = processor->quiet.taken;
    const auto totalBlocks = (long) std::ceil (seconds * rate / block);

    float outputPeak = 0.0f;
    double soundingVoiceBlocks = 0.0;
    int mostSounding = 0;
    // Written ahead: the loop takes no page fault of its own.
    std::vector<double> blockSeconds ((size_t) totalBlocks, 0.0);
    const double cpuStart = threadCpuSeconds();
    long faultsStart = 0, faultsFirstBlock = 0;
    const auto start = clock::now();
    for (long b = 0; b < totalBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && ! notesStarted)
            noteOns (midi);
        buffer.clear();
        if (b == 0)
            faultsStart = threadPageFaults();
        const auto blockStart = clock::now();
        processor->processBlock (buffer, midi);
        blockSeconds[(size_t) b] = std::chrono::duration<double> (clock::now() - blockStart).count();
        if (b == 0)
            faultsFirstBlock = threadPageFaults() - faultsStart;
        outputPeak = std::max (outputPeak, buffer.getMagnitude (0, block));
        const int sounding = processor->voicePool.countSounding();
        soundingVoiceBlocks += sounding;
        mostSounding = std::max (mostSounding, sounding);
    }
    const double elapsed = std::chrono::duration<double> (clock::now() - start).count();
    const double cpuElapsed = threadCpuSeconds() - cpuStart;
    const long faultsTimed = threadPageFaults() - faultsStart;
    const auto* set = processor->voiceRender.currentSet();

    const double audioSeconds = (double) totalBlocks * block / rate;
    const double voiceSamples = soundingVoiceBlocks * block;
    std::printf ("processor        %s, %u threads\n", juce::SystemStats::getCpuModel().toRawUTF8(), std::thread::hardware_concurrency());
    std::printf ("code path        %s (LADDER block %s, SVF block %s, CMB/DIODE/FORMANT/PHASER block %s, RESO block %s)\n",
                 codePath(), fenkfilter::ladderBlockKernelName(), fenkfilter::svfBlockKernelName(),
                 fenkfilter::filterBlockKernelName(), fenkfilter::resoBlockKernelName());
    auto* typeParam = findParameter (*processor, "filttype");
    std::printf ("filter 1         %s\n", typeParam != nullptr ? typeParam->getCurrentValueAsText().toRawUTF8() : "?");
    if (filter2Type >= 0)
        std::printf ("filter 2         %s\n", fenkBenchFilterName (filter2Type));
    if (idle)
        std::printf ("no notes, %.1f s of audio at %.1f kHz, %d-sample blocks (after 1 s at rest)\n", audioSeconds,
                     rate / 1000.0, block);
    else
        std::printf ("notes %d x unison %d, polyphony %d, %.1f s of audio at %.1f kHz, %d-sample blocks%s\n",
                     notes, unison, processor->voicePool.polyphonyLimit(), audioSeconds, rate / 1000.0, block,
                     lfo ? ", LFO on cutoff, pitch and pan" : (brightLfo ? ", 0.6 Hz LFO on bright" : ""));
    if (args.has ("limiter"))
        std::printf ("POST limiter     on\n");
    std::printf ("voices sounded   %d at most, %.1f on average\n", mostSounding, soundingVoiceBlocks / (double) totalBlocks);
    std::printf ("table builds     %d while rendering (the generator shares the pinned core)\n",
                 processor->tableGenerator.buildCount() - buildsBefore);
    std::printf ("table set kind   %d (%d bank%s)\n", set != nullptr ? set->kind : -1,
                 set != nullptr ? (int) set->banks.size() : 0, set != nullptr && set->banks.size() == 1 ? "" : "s");
    if (firstBlockMs[0] >= 0.0)
    {
        const double budget = block * 1000.0 / rate;
        const auto againAt = std::min_element (firstBlockMs + 1, firstBlockMs + firstRepeats);
        const double again = *againAt;
        std::printf ("instance         made in %.1f ms (with its first table set), prepared in %.1f ms\n", constructMs, prepareMs);
        std::printf ("first block      %.2f ms with %d note-ons on the fresh instance (budget %.2f ms: %.0f %%)\n",
                     firstBlockMs[0], notes * unison, budget, firstBlockMs[0] / budget * 100.0);
        std::printf ("                 %.2f ms of it on this thread's CPU (%ld page faults); the table generator %s during it\n",
                     firstBlockCpuMs[0], firstBlockFaults[0], generatorBuildingAtFirst ? "was building" : "built nothing");
        std::printf ("                 %.2f ms after the voices played (best of %d: %.0f %%; %.2f ms CPU)\n", again,
                     firstRepeats - 1, again / budget * 100.0, firstBlockCpuMs[againAt - firstBlockMs]);
    }

    std::printf ("render time      %.3f s\n", elapsed);
    std::printf ("realtime factor  %.1fx\n", elapsed > 0.0 ? audioSeconds / elapsed : 0.0);
    std::printf ("time per block   %.2f us (budget %.1f us)\n", elapsed * 1.0e6 / (double) totalBlocks,
                 block * 1.0e6 / rate);
    if (idle)
    {
        // The figures a loaded machine disturbs least, as realtime factors.
        const double budget = block / rate;
        const double median = quantileOf (blockSeconds, 0.5), fastest = quantileOf (blockSeconds, 0.1);
        std::printf ("  median block   %.2f us (%.1fx)\n", median * 1.0e6, median > 0.0 ? budget / median : 0.0);
        std::printf ("  fastest tenth  %.2f us (%.1fx)\n", fastest * 1.0e6, fastest > 0.0 ? budget / fastest : 0.0);
        std::printf ("  cpu time       %.2f us per block\n", cpuElapsed * 1.0e6 / (double) totalBlocks);
        std::printf ("blocks at rest   %llu of %ld passed silence through the output stages unlooked-at\n",
                     (unsigned long long) (processor->restState.silentBlocksPassed - silentBefore), totalBlocks);
        std::printf ("settings kept    %llu of %ld blocks took the last effect and POST snapshots\n",
                     (unsigned long long) (processor->restState.fxSnapshotMemo.reused - keptBefore), totalBlocks);
        std::printf ("quiet blocks     %llu of %ld gave silence without the settings, modulation and voice stages\n",
                     (unsigned long long) (processor->quiet.taken - quietBefore), totalBlocks);
    }
    if (voiceSamples > 0.0)
    {
        std::printf ("ns/voice-sample  %.2f\n", elapsed * 1.0e9 / voiceSamples);
        // The same from the thread's CPU time and from the median and the
        // fastest tenth of the blocks: the figures a loaded machine disturbs least.
        const double perBlock = voiceSamples / (double) totalBlocks;
        std::printf ("  cpu time       %.2f\n", cpuElapsed * 1.0e9 / voiceSamples);
        std::printf ("  median block   %.2f\n", quantileOf (blockSeconds, 0.5) * 1.0e9 / perBlock);
        std::printf ("  fastest tenth  %.2f\n", quantileOf (blockSeconds, 0.1) * 1.0e9 / perBlock);
    }
    std::printf ("output peak      %.3f\n", outputPeak);
    // A page fault on the audio thread waits for the kernel: the first
    // touch of memory that is not resident yet.
    std::printf ("page faults      %ld in the timed blocks on this thread (%ld in the first, %ld after it)\n", faultsTimed,
                 faultsFirstBlock, faultsTimed - faultsFirstBlock);

    const auto memory = fenkMemoryReport (processor->voicePool, processor->tableGenerator);
    std::printf ("peak memory      %.1f MB (%.1f MB before the processor)\n",
                 (double) peakMemoryKb() / 1024.0, (double) memoryBefore / 1024.0);
    const auto residentEnd = residentNow();
    std::printf ("resident         %.1f MB before, %.1f MB constructed, %.1f MB prepared, %.1f MB now\n",
                 residentBefore.total, residentConstructed.total, residentPrepared.total, residentEnd.total);
    std::printf ("  of it files    %.1f MB before, %.1f MB constructed, %.1f MB prepared, %.1f MB now (code, libraries)\n",
                 residentBefore.fileBacked, residentConstructed.fileBacked, residentPrepared.fileBacked, residentEnd.fileBacked);
    std::printf ("  table sets     %.1f MB resident of %.1f MB allocated (%d set%s, %d bank%s)\n",
                 memory.tableResidentBytes / 1048576.0, memory.tableBytes / 1048576.0, memory.tableSets,
                 memory.tableSets == 1 ? "" : "s", memory.tableBanks, memory.tableBanks == 1 ? "" : "s");
    std::printf ("  voice records  %.1f MB (%d x %.1f KB)\n", memory.voiceRecordBytes / 1048576.0, memory.voices,
                 memory.voices > 0 ? memory.voiceRecordBytes / 1024.0 / memory.voices : 0.0);
    std::printf ("  voice buffers  %.1f MB (effects %.1f MB, %.1f MB resident: delay %.1f, chorus %.1f; band delay %.1f; blocks %.1f)\n",
                 memory.voiceBufferBytes() / 1048576.0, memory.voiceEffectBytes() / 1048576.0,
                 memory.voiceLinesResidentBytes / 1048576.0,
                 memory.voiceDelayBytes / 1048576.0, memory.voiceChorusBytes / 1048576.0,
                 memory.voiceBandDelayBytes / 1048576.0, memory.voiceBlockBytes / 1048576.0);
    if (brightLfo)
    {
        // The same at the pace of real time (the generator's pacing is in
        // wall time): the builds while only the LFO moves.
        constexpr double pacedSeconds = 3.0;
        const long pacedBlocks = (long) std::ceil (pacedSeconds * rate / block);
        const int before = processor->tableGenerator.buildCount();
        const auto pacedStart = clock::now();
        for (long b = 0; b < pacedBlocks; ++b)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
            std::this_thread::sleep_until (pacedStart + std::chrono::microseconds ((long long) ((b + 1) * block * 1.0e6 / rate)));
        }
        const int builds = processor->tableGenerator.buildCount() - before;
        std::printf ("real-time pace   %.2f table builds per second of audio (%d in %.1f s)\n",
                     builds / pacedSeconds, builds, pacedSeconds);
    }
    processor.reset();
    return 0;
}
