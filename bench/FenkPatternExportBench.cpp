// PLAY pattern MIDI export benchmark: the render of one pass (a private
// PlayEngine, 512-sample blocks at 48 kHz) and the file's bytes, as DRAG MIDI
// runs them on the message thread: 64 ARP steps of a sixteenth at 120 BPM
// over a C major triad (844 blocks).
//   fenk_bench_patternexport
#include "FenkBenchTiming.h"
#include "ui/editors/FenkPatternMidiExport.h"

#include <cstdio>

int main()
{
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        PlayEngine::process per 512-sample block, message thread, no audio\n");

    PlayArpSettings settings;
    settings.syncOn = true;
    settings.stepLenQuarters = 0.25f;
    PlayPattern pattern;
    PlayStepLanes lanes;
    pattern.length = 64;
    for (int i = 0; i < 64; ++i)
        pattern.steps[(size_t) i].index = i % 3;
    lanes.forEach ([] (int, auto& lane) { lane.length = 64; });

    fenkpat::PatternRender render;
    const double renderMs = bestMs (5, [&] { render = fenkpat::renderPatternPass (settings, pattern, lanes, {}, 120.0); });
    juce::MemoryBlock bytes;
    const double fileMs = bestMs (5, [&] { bytes = fenkpat::patternMidiFileBytes (render); });
    std::printf ("blocks           %lld (%lld samples)\n", (long long) render.blocks, (long long) render.lengthSamples);
    std::printf ("notes            %d events, file %d bytes\n", (int) render.notes.size(), (int) bytes.getSize());
    std::printf ("render           %.3f ms\n", renderMs);
    std::printf ("file bytes       %.3f ms\n", fileMs);
    return 0;
}
