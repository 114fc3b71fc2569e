// Voice pool and note handling benchmark: the audio-thread cost of a note-on
// (with unison and stealing on a full pool) and of a note-off.
//   fenk_bench_voicepool [note-ons]
// Prints microseconds per note-on and note-off at POLYPHONY 256 (272 voices)
// for 1, 4 and 16 unison voices, every voice of the pool sounding.
#include "engine/FenkNoteHandler.h"
#include "processor/FenkNoteTuning.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main (int argc, char** argv)
{
    const int noteOns = argc > 1 ? std::max (100, std::atoi (argv[1])) : 20000;
    auto pool = std::make_unique<FenkVoicePool>();
    pool->prepare (48000.0, 512, 256);
    FenkNoteTuning tuning;
    FenkNoteHooks hooks;
    FenkNoteHandler notes (*pool, tuning, hooks);
    notes.prepare();

    for (int unison : { 1, 4, 16 })
    {
        notes.allNotesOff();
        notes.block.unisonVoices = unison;
        // Fill the pool so every note-on steals.
        for (int k = 0; k < 300; ++k)
            notes.handleNoteOn (24 + k % 80, 0.8f, 1, 0);

        using clock = std::chrono::steady_clock;
        double onSeconds = 0.0, offSeconds = 0.0;
        for (int i = 0; i < noteOns; ++i)
        {
            const int note = 24 + i % 80;
            auto t0 = clock::now();
            notes.handleNoteOn (note, 0.8f, 1, 0);
            auto t1 = clock::now();
            notes.handleNoteOff ((note + 40) % 80 + 24, 0.0f, 1, 0);
            auto t2 = clock::now();
            onSeconds += std::chrono::duration<double> (t1 - t0).count();
            offSeconds += std::chrono::duration<double> (t2 - t1).count();
            // The render would end kill fades; stand in for it.
            for (int v = 0; v < pool->count(); ++v)
                if ((*pool)[v].killing)
                {
                    (*pool)[v].killing = false;
                    (*pool)[v].ampEnv.clear();
                }
        }
        std::printf ("unison %2d: note-on %.2f us, note-off %.2f us (%d voices, %d sounding)\n", unison,
                     onSeconds * 1.0e6 / noteOns, offSeconds * 1.0e6 / noteOns, pool->count(), pool->countSounding());
    }
    return 0;
}
