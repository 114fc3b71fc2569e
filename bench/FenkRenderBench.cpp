// Offline render benchmark: drives the processor without a host.
//   bench [notes] [unison voices] [seconds] [lfo | brightlfo]
// Holds N notes with the given unison count at 48 kHz in 512-sample blocks and
// prints the realtime factor, the time per voice-sample and the peak memory.
// "lfo": MOD slot 1, a 7 Hz LFO, modulates cutoff, pitch and pan (the voice
// render sums them per sample). "brightlfo": MOD slot 1, a 0.6 Hz LFO at depth
// 1, routed at 0.5 to "bright" (the tables run along a "bright" axis); then
// 3 s more at the pace of real time (the generator paces its builds in wall
// time), printing the table builds per second of audio.
#include "processor/FenkAudioProcessor.h"
#include <juce_events/juce_events.h>
#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void setParameter (juce::AudioProcessor& p, const juce::String& id, float plainValue)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
}
} // namespace

int main (int argc, char** argv)
{
    const int notes = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 8;
    const int unison = argc > 2 ? juce::jlimit (1, 16, std::atoi (argv[2])) : 4;
    const double seconds = argc > 3 ? juce::jmax (0.1, std::atof (argv[3])) : 10.0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    juce::ScopedJuceInitialiser_GUI juce;
    const long memoryBefore = peakMemoryKb();

    auto processor = std::make_unique<FenkAudioProcessor>();
    setParameter (*processor, "unison", (float) unison);
    const bool lfo = argc > 4 && std::strcmp (argv[4], "lfo") == 0;
    const bool brightLfo = argc > 4 && std::strcmp (argv[4], "brightlfo") == 0;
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
    processor->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    if (brightLfo)
    {
        // The first block chooses the axis; time the render once its set plays.
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n * 3, (juce::uint8) 100), 0);
        processor->processBlock (buffer, midi);
        for (int k = 0; k < 4 && ! processor->tableGenerator.waitForRequest (processor->tableGenerator.requestCount()); ++k) {}
    }
    const int buildsBefore = processor->tableGenerator.buildCount();
    const auto totalBlocks = (long) std::ceil (seconds * rate / block);

    float outputPeak = 0.0f;
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (long b = 0; b < totalBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && ! brightLfo)
            for (int n = 0; n < notes; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n * 3, (juce::uint8) 100), 0);
        buffer.clear();
        processor->processBlock (buffer, midi);
        outputPeak = std::max (outputPeak, buffer.getMagnitude (0, block));
    }
    const double elapsed = std::chrono::duration<double> (clock::now() - start).count();
    const auto* set = processor->voiceRender.currentSet();

    const double audioSeconds = (double) totalBlocks * block / rate;
    const double voiceSamples = (double) totalBlocks * block * notes * unison;
    std::printf ("notes %d, unison %d, %.1f s of audio at 48 kHz, 512-sample blocks%s\n", notes, unison, audioSeconds,
                 lfo ? ", LFO on cutoff, pitch and pan" : (brightLfo ? ", 0.6 Hz LFO on bright" : ""));
    std::printf ("table builds     %d while rendering (the generator shares the pinned core)\n",
                 processor->tableGenerator.buildCount() - buildsBefore);
    std::printf ("table set kind   %d (%d bank%s)\n", set != nullptr ? set->kind : -1,
                 set != nullptr ? (int) set->banks.size() : 0, set != nullptr && set->banks.size() == 1 ? "" : "s");

    std::printf ("render time      %.3f s\n", elapsed);
    std::printf ("realtime factor  %.1fx\n", elapsed > 0.0 ? audioSeconds / elapsed : 0.0);
    std::printf ("ns/voice-sample  %.2f\n", voiceSamples > 0.0 ? elapsed * 1.0e9 / voiceSamples : 0.0);
    std::printf ("output peak      %.3f\n", outputPeak);
    std::printf ("peak memory      %.1f MB (%.1f MB before the processor)\n",
                 (double) peakMemoryKb() / 1024.0, (double) memoryBefore / 1024.0);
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
