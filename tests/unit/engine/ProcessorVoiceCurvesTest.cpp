// Per-voice routes into a target whose response curve carries its
// modulation, through the whole processor: a voice hears the same value from
// a per-voice route as a lone voice hears from a global route of the same
// depth, with and without a global slot summed per sample on the same target.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"
#include "support/FenkTestUtils.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A steep S: most of the knob's travel around the middle.
std::vector<float> steepCurve()
{
    std::vector<float> t (512);
    for (int i = 0; i < 512; ++i)
        t[(size_t) i] = (float) (0.5 + 0.5 * std::tanh (10.0 * (i / 511.0 - 0.5)) / std::tanh (5.0));
    return t;
}

// A processor whose MOD slots start inactive, offline (every block has its
// tables), with "position" at 0.4 under the steep curve, with or without
// MOD THROUGH CURVE. Slot 0 is VELOCITY per voice, or a global MACRO at note
// 60's velocity (both unipolar), on position; slot 1 optionally a global
// sine LFO on position too.
struct Rig
{
    Rig (bool velocityPerVoice, bool lfo, bool through)
    {
        p->setNonRealtime (true);
        p->prepareToPlay (rate, blockSize);
        p->modEngine.active.fill (false);
        fenktest::setPlain (*p, "position", 0.4f);
        const auto curve = steepCurve();
        EXPECT_TRUE (p->curveBank.setCurve ("position", curve.data(), "steep", true, through));
        const int position = modTargetIndexOf ("position");

        auto& first = p->modEngine.slots[0];
        p->modEngine.active[0] = true;
        if (velocityPerVoice)
        {
            first.sourceType = talven::sourceContext;
            first.contextSource = 0;
            first.perVoice = 1;
        }
        else
        {
            // A MACRO at note 60's velocity stands for it.
            first.sourceType = talven::sourceMacro;
            first.perVoice = 0;
            fenktest::setPlain (*p, "lfo1_macro", 1.0f);
        }
        first.polarity = 0;
        first.bipolar = false;
        fenktest::setPlain (*p, "lfo1_depth", 1.0f);
        p->setModDepth (0, position, 0.3f);
        if (lfo)
        {
            auto& l = p->modEngine.slots[1];
            p->modEngine.active[1] = true;
            l.sourceType = talven::sourceLfo;
            l.perVoice = l.naturalPerVoice();
            l.polarity = 1;
            l.bipolar = true;
            fenktest::setPlain (*p, "lfo2_depth", 1.0f);
            fenktest::setPlain (*p, "lfo2_rate", 0.6f);
            p->setModDepth (1, position, 0.08f);
        }
    }

    // One block with the given note-ons at its first sample.
    void block (std::initializer_list<std::pair<int, int>> notes = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (const auto& [note, velocity] : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        p->processBlock (buffer, midi);
        finite = finite && fenktest::allFinite (buffer);
    }

    void tables()
    {
        block();
        EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
    }

    const FenkVoice* voiceOn (int note) const
    {
        for (int i = 0; i < p->voicePool.count(); ++i)
            if (p->voicePool[i].isActive() && p->voicePool[i].note == note)
                return &p->voicePool[i];
        return nullptr;
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    bool finite = true;
};
} // namespace

// Note 60 at velocity 127 and, a block later, note 67 at velocity 40 (the
// newest, whose velocity the block's offsets carry): under a per-voice
// VELOCITY route the older voice's position is what a lone note 60 gives
// under a global route of the same depth from a MACRO at its velocity, with
// and without a global LFO on the same target (summed per sample), and both
// differ from the newer voice's. So with MOD THROUGH CURVE (the sums go
// before the curve) and without it (a plain curve: they add after it).
TEST (ProcessorVoiceCurves, PerVoiceRouteGivesTheGlobalRoutesValue)
{
    for (const bool through : { true, false })
    {
        for (const bool lfo : { false, true })
        {
            SCOPED_TRACE (std::string (through ? "through the curve" : "after the curve")
                          + (lfo ? ", with a global LFO" : ", velocity alone"));
            Rig perVoice (true, lfo, through), global (false, lfo, through);
            perVoice.tables();
            global.tables();
            perVoice.block ({ { 60, 127 } });
            global.block ({ { 60, 127 } });
            perVoice.block ({ { 67, 40 } });
            global.block();
            // The block's offsets take the newest voice's velocity over a
            // few dozen blocks; then the voices' values hold.
            for (int b = 0; b < 40; ++b)
            {
                perVoice.block();
                global.block();
            }
            for (int b = 0; b < 3; ++b)
            {
                perVoice.block();
                global.block();
                const auto* own = perVoice.voiceOn (60);
                const auto* newest = perVoice.voiceOn (67);
                const auto* alone = global.voiceOn (60);
                ASSERT_TRUE (own != nullptr && newest != nullptr && alone != nullptr);
                EXPECT_EQ (perVoice.p->renderSettings.voiceCurves != nullptr, through);
                EXPECT_NEAR (own->position, alone->position, 2.0e-5f) << "block " << b;
                EXPECT_GT (std::abs (newest->position - own->position), 0.1f);
            }
            EXPECT_TRUE (perVoice.finite && global.finite);
        }
    }
}
