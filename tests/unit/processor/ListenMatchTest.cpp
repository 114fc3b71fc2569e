// LISTEN's live match (smoothing, offsets on engine A, B or both, locks, the
// fade, shape proposals) and FREEZE INPUT.
#include <gtest/gtest.h>
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/processor/ListenRig.h"

#include <chrono>
#include <cmath>

using fenktest::ListenRig;

namespace
{
const char* const items[8] = { "bright", "soft", "full", "jag", "warp", "formant", "air", "weight" };

juce::String engineId (const char* id, int engine)
{
    return engine == 0 ? juce::String (id) : juce::String (id) + "_b";
}

float live (const FenkAudioProcessor& p, const juce::String& id)
{
    const int t = modTargetIndexOf (id);
    return t >= 0 ? p.liveOffset[(size_t) t].load() : 0.0f;
}

float normalised (FenkAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getValue();
}

// A rig whose worker has published results for a steady sawtooth.
std::unique_ptr<ListenRig> listeningToSaw()
{
    auto rig = std::make_unique<ListenRig>();
    rig->saw = true;
    rig->p->listenInput.trackPitch = false;
    rig->p->listenInput.lockMask = 0;
    // The worker analyses on its own thread: feed until it has published
    // (up to 20 s; a busy machine can leave it behind the blocks).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    for (int b = 0; (b < 400 || std::chrono::steady_clock::now() < until)
                    && ! (rig->p->listenWorker.hasResult() && rig->p->listenWorker.stableShape() >= 0);
         ++b)
    {
        rig->run (220.0f, 1);
        juce::Thread::sleep (2);
    }
    EXPECT_TRUE (rig->p->listenWorker.hasResult());
    return rig;
}
} // namespace

TEST (ListenMatch, SmoothedValuesFollowAndOffsetsMoveTheSelectedEngines)
{
    auto rig = listeningToSaw();
    auto& p = *rig->p;
    auto& m = p.listenMatch;
    ASSERT_TRUE (m.smoothedValid);

    // One block's smoothing step from a known start.
    p.listenInput.speedSec = 0.05f;
    const float c = (float) (1.0 - std::exp (-ListenRig::block / (0.05 * ListenRig::rate)));
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        m.smoothed.fill (0.0f);
        const float before = p.listenWorker.estimate (0);
        rig->run (220.0f, 1);
        if (p.listenWorker.estimate (0) == before) // no new analysis during the block
        {
            EXPECT_NEAR (m.smoothed[0], before * c, 1e-5f);
            break;
        }
    }

    // Target B, amount 0.5, lock bit 2 (full): each unlocked item of engine B
    // moves by (smoothed - value) x 0.5; engine A and "full" never move.
    p.listenInput.target = 1;
    p.listenInput.amount = 0.5f;
    p.listenInput.lockMask = 1 << 2;
    rig->run (220.0f, 30);
    for (int i = 0; i < 8; ++i)
    {
        const auto idB = engineId (items[i], 1);
        const float value = p.parameters.getRawParameterValue (idB)->load();
        const float expected = i == 2 ? 0.0f : (m.smoothed[(size_t) i] - value) * 0.5f;
        EXPECT_NEAR (live (p, idB), expected, 1e-4f) << idB;
        EXPECT_FLOAT_EQ (live (p, engineId (items[i], 0)), 0.0f) << items[i];
    }
    // Wavetable targets were moved: the tables are due for a rebuild.
    EXPECT_TRUE (p.blockModulation.wavetableModulated);

    // Both engines with target 2.
    p.listenInput.target = 2;
    rig->run (220.0f, 2);
    const float valueA = p.parameters.getRawParameterValue ("bright")->load();
    EXPECT_NEAR (live (p, "bright"), (m.smoothed[0] - valueA) * 0.5f, 1e-4f);

    // Off: the offsets fade out over 100 ms, 10 blocks of 480 at 48 kHz.
    const float full = live (p, "bright");
    ASSERT_GT (std::abs (full), 1e-4f);
    p.listenInput.active = false;
    rig->run (220.0f, 5);
    EXPECT_NEAR (live (p, "bright"), full * 0.5f, std::abs (full) * 0.05f);
    rig->run (220.0f, 5);
    EXPECT_FLOAT_EQ (live (p, "bright"), 0.0f);
    EXPECT_FLOAT_EQ (live (p, "bright_b"), 0.0f);
}

TEST (ListenMatch, SteadyShapeIsProposedAsTheSecondShape)
{
    auto rig = listeningToSaw();
    auto& p = *rig->p;
    ASSERT_EQ (p.listenWorker.stableShape(), 0); // SAW
    p.listenInput.target = 2;
    fenktest::setPlain (p, "shape", 1.0f);      // engine A plays SQUARE: SAW is proposed
    fenktest::setPlain (p, "shape_b", 0.0f);    // engine B already plays SAW: nothing
    // Long enough for a blend engine B may have had while listening (target
    // B) to fade out; the tables keep its shape until then.
    rig->run (220.0f, 160);
    const auto& m = p.listenMatch;
    EXPECT_EQ (m.proposal[0], 0);
    EXPECT_EQ (m.proposal[1], -1);
    EXPECT_EQ (p.wavetable.pendingShape2A.load(), 0);
    EXPECT_EQ (p.wavetable.pendingShape2B.load(), -1);
    EXPECT_GT (m.blend[0], 0.5f);
    EXPECT_GT (live (p, "shapeinf"), 0.5f); // toward blend from 0
    EXPECT_FLOAT_EQ (live (p, "shapeinf_b"), 0.0f);

    // Never over WAVE or DRAW, and never with the shape lock.
    fenktest::setPlain (p, "shape2", 6.0f);
    rig->run (220.0f, 1);
    EXPECT_EQ (p.listenMatch.proposal[0], -1);
    fenktest::setPlain (p, "shape2", 0.0f);
    p.listenInput.lockMask = 256;
    rig->run (220.0f, 1);
    EXPECT_EQ (p.listenMatch.proposal[0], -1);
}

TEST (ListenMatch, FreezeWritesTheMatchAsOneUndoStepAndStopsListening)
{
    ListenRig rig;
    auto& p = *rig.p;
    auto& m = p.listenMatch;
    p.listenInput.amount = 0.5f;
    p.listenInput.target = 2;
    p.listenInput.lockMask = 0;
    rig.run (220.0f, 2);
    p.undoManager.clearUndoHistory();

    std::map<juce::String, float> before;
    for (int i = 0; i < 8; ++i)
    {
        m.publishedSmoothed[(size_t) i] = 0.1f * (float) (i + 1);
        for (int e = 0; e < 2; ++e)
            before[engineId (items[i], e)] = normalised (p, engineId (items[i], e));
    }
    m.publishedProposal[1] = 2; // TRIANGLE for engine B
    m.publishedBlend[1] = 0.8f;
    const float shapeInfBefore = normalised (p, "shapeinf_b");

    p.freezeListenInput();
    for (int i = 0; i < 8; ++i)
        for (int e = 0; e < 2; ++e)
        {
            const auto id = engineId (items[i], e);
            EXPECT_NEAR (normalised (p, id), before[id] + (0.1f * (i + 1) - before[id]) * 0.5f, 1e-4f) << id;
        }
    EXPECT_EQ ((int) p.parameters.getRawParameterValue ("shape2_b")->load(), 2);
    EXPECT_NEAR (normalised (p, "shapeinf_b"), shapeInfBefore + (0.8f - shapeInfBefore) * 0.5f, 1e-4f);
    EXPECT_EQ (m.publishedProposal[1].load(), -1);
    EXPECT_FALSE (p.listenInput.active.load());
    EXPECT_EQ (p.undoManager.getUndoDescription(), "FREEZE INPUT");

    // The audio thread clears the fade and the proposals.
    rig.run (220.0f, 1);
    EXPECT_FLOAT_EQ (p.listenRuntime.matchFade, 0.0f);
    EXPECT_FALSE (m.clearRequest.load());
    EXPECT_FLOAT_EQ (live (p, "bright"), 0.0f);

    // One undo brings every value back.
    EXPECT_TRUE (p.undoManager.undo());
    for (const auto& [id, value] : before)
        EXPECT_NEAR (normalised (p, id), value, 1e-6f) << id;
    EXPECT_NE ((int) p.parameters.getRawParameterValue ("shape2_b")->load(), 2);
}

TEST (ListenMatch, FreezeWithEveryLockChangesNothingButStillStops)
{
    ListenRig rig;
    auto& p = *rig.p;
    p.listenInput.lockMask = 511;
    p.listenInput.target = 2;
    rig.run (220.0f, 2);
    for (auto& v : p.listenMatch.publishedSmoothed)
        v = 0.9f;
    p.listenMatch.publishedProposal[0] = 1;
    std::map<juce::String, float> before;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            before[ranged->getParameterID()] = ranged->getValue();
    p.freezeListenInput();
    for (const auto& [id, value] : before)
        EXPECT_FLOAT_EQ (normalised (p, id), value) << id;
    EXPECT_FALSE (p.listenInput.active.load());
    EXPECT_TRUE (p.listenMatch.clearRequest.load());
    rig.run (220.0f, 1);
    EXPECT_FLOAT_EQ (p.listenRuntime.matchFade, 0.0f);
}

TEST (ListenMatch, TargetOutOfRangeCountsAsBothAndNonFiniteInputAsSilence)
{
    auto rig = listeningToSaw();
    auto& p = *rig->p;
    p.listenInput.target = 7; // clamped to 2, both engines
    p.listenInput.amount = 1.0f;
    rig->run (220.0f, 12);
    EXPECT_GT (std::abs (live (p, "bright")), 1e-4f);
    EXPECT_GT (std::abs (live (p, "bright_b")), 1e-4f);

    // Non-finite side-chain samples reach the tracker and the worker as 0.
    juce::AudioBuffer<float> buffer (2, ListenRig::block);
    juce::MidiBuffer midi;
    for (int b = 0; b < 60; ++b) // past the half second the gate holds
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ListenRig::block; ++i)
                buffer.setSample (ch, i, (i & 1) != 0 ? std::numeric_limits<float>::quiet_NaN()
                                                      : std::numeric_limits<float>::infinity());
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ListenRig::block; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    EXPECT_TRUE (std::isfinite (p.listenTracker.stableLevel()));
    EXPECT_EQ (p.listenRuntime.status, 2); // input, but nothing above the gate
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (std::isfinite (p.listenMatch.smoothed[(size_t) i]));
}
