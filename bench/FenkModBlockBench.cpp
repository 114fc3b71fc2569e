// Block-rate MOD slot evaluation benchmark: the cost of evaluating and
// advancing the 12 MOD slots once per block, with 8 held notes.
//   fenk_bench_modblock [blocks]
// Prints microseconds per block and the share of one core at 48 kHz for
// 64- and 512-sample blocks, for three slot mixes: every slot an LFO, a mix
// of every source kind (envelope followers), and the same mix with four
// spectral followers (PITCH, CENTROID).
#include "processor/FenkAudioProcessor.h"
#include "FenkBenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
void configure (FenkAudioProcessor& p, int mix)
{
    const int kinds[] = { talven::sourceLfo, talven::sourceEnv, talven::sourceContext, talven::sourceStep,
                          talven::sourceMacro, talven::sourceFollow, talven::sourcePachinko, talven::sourceMseg,
                          talven::sourceFollow, talven::sourceLfo, talven::sourceFollow, talven::sourceFollow };
    for (int s = 0; s < 12; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        p.modEngine.active[(size_t) s] = true;
        st.sourceType = mix == 0 ? talven::sourceLfo : kinds[s];
        st.followerDetector = mix == 2 ? (s % 2 == 0 ? 6 : 3) : 0;
        st.perVoice = st.naturalPerVoice();
        p.setModDepth (s, 70 + 24 * ((s + 1) % 12), 0.5f);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const int blocks = argc > 1 ? std::max (100, std::atoi (argv[1])) : 4000;
    const char* names[] = { "12 LFO", "every kind", "every kind + 4 spectral followers" };
    for (int mix = 0; mix < 3; ++mix)
        for (int block : { 64, 512 })
        {
            auto p = std::make_unique<FenkAudioProcessor>();
            p->prepareToPlay (48000.0, block);
            configure (*p, mix);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            for (int k = 0; k < 8; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * k, (juce::uint8) 100), 0);
            p->processBlock (buffer, midi);
            const double ms = bestMs (5, [&] {
                for (int k = 0; k < blocks; ++k)
                    p->runModBlock (block, 48000.0, 120.0);
            });
            const double usPerBlock = ms * 1000.0 / blocks;
            const double blockUs = block / 48000.0 * 1.0e6;
            std::printf ("%-36s block %4d: %8.2f us per block, %6.3f %% of one core\n", names[mix], block, usPerBlock,
                         100.0 * usPerBlock / blockUs);
        }
    return 0;
}
