#include <gtest/gtest.h>

#include "SavedStateTestUtils.h"
#include "state/FenkStateSwap.h"
#include "support/FenkRenderThread.h"
#include "support/FenkTestUtils.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

namespace
{
bool neverComplete (const void*, int32_t) noexcept { return false; }
bool alwaysComplete (const void*, int32_t) noexcept { return true; }

FenkStateSwapGate::Tables tablesThat (bool (*complete) (const void*, int32_t) noexcept)
{
    FenkStateSwapGate::Tables t;
    t.isComplete = complete;
    return t;
}

// Steps one block of ones through the gate; returns the block.
juce::AudioBuffer<float> stepOnes (FenkStateSwapGate& gate, double sr, int n, const FenkStateSwapGate::Tables& tables)
{
    juce::AudioBuffer<float> buffer (2, n);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, n);
    gate.step (sr, buffer, n, tables);
    return buffer;
}

bool isSilent (const juce::AudioBuffer<float>& b)
{
    return b.getMagnitude (0, b.getNumSamples()) == 0.0f;
}
} // namespace

// Without a block in the last 250 ms there is nothing to wait for.
TEST (StateSwapGate, BeginWithoutARecentBlockReturnsAtOnce)
{
    // Waiting would take at least the 20 ms acknowledgement wait each time;
    // the fastest of a few tries is free of a busy machine's preemptions.
    double fastest = 1.0e9;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        FenkStateSwapGate fresh;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        fresh.begin (0);
        fresh.begin (juce::Time::getMillisecondCounter() - 1000);
        fastest = std::min (fastest, juce::Time::getMillisecondCounterHiRes() - t0);
        EXPECT_EQ (fresh.requests(), 2);
    }
    EXPECT_LT (fastest, 10.0);

    FenkStateSwapGate gate;

    // A block that ran just now but never answers: the wait gives up at 20 ms.
    const auto t1 = juce::Time::getMillisecondCounterHiRes();
    gate.begin (juce::Time::getMillisecondCounter());
    const double waited = juce::Time::getMillisecondCounterHiRes() - t1;
    EXPECT_GE (waited, 15.0);
    EXPECT_LT (waited, 2000.0);   // gives up (a busy machine may add some delay)
}

// 44.1 kHz, blocks of 64: the 221-sample fade-out spans four blocks and the
// fifth acknowledges; the gain falls monotonically to exactly 0.
TEST (StateSwapGate, FadeOutSpansFourBlocksAndTheFifthAcknowledges)
{
    FenkStateSwapGate gate;
    gate.begin (0);
    const auto tables = tablesThat (neverComplete);
    float last = 1.0f;
    for (int block = 1; block <= 4; ++block)
    {
        const auto b = stepOnes (gate, 44100.0, 64, tables);
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_LE (b.getSample (1, i), last);
            last = b.getSample (1, i);
        }
        EXPECT_EQ (gate.acknowledged(), 0) << "block " << block;
        EXPECT_EQ (gate.state(), FenkStateSwapGate::fadingOut);
    }
    EXPECT_EQ (gate.gain(), 0.0f);
    const auto fifth = stepOnes (gate, 44100.0, 64, tables);
    EXPECT_EQ (gate.acknowledged(), 1);
    EXPECT_EQ (gate.state(), FenkStateSwapGate::holding);
    EXPECT_TRUE (isSilent (fifth));
}

// 48 kHz, blocks of 512, tables never ready: 19 blocks (the acknowledging one
// included) are held silent and the fade-in starts in the next, reaching 1.
TEST (StateSwapGate, HoldEndsAfterTwoTenthsOfASecondWhenTablesNeverArrive)
{
    FenkStateSwapGate gate;
    gate.begin (0);
    gate.end (7);
    const auto tables = tablesThat (neverComplete);
    stepOnes (gate, 48000.0, 512, tables);   // fade-out (240 samples)
    for (int block = 0; block < 19; ++block)
    {
        EXPECT_TRUE (isSilent (stepOnes (gate, 48000.0, 512, tables))) << "held block " << block;
        EXPECT_EQ (gate.state(), FenkStateSwapGate::holding);
    }
    const auto fadeIn = stepOnes (gate, 48000.0, 512, tables);
    EXPECT_EQ (gate.state(), FenkStateSwapGate::fadingIn);
    EXPECT_GT (fadeIn.getSample (0, 0), 0.0f);
    EXPECT_EQ (fadeIn.getSample (0, 511), 1.0f);   // 480-sample fade-in
    stepOnes (gate, 48000.0, 512, tables);
    EXPECT_EQ (gate.state(), FenkStateSwapGate::idle);
    const auto after = stepOnes (gate, 48000.0, 512, tables);
    EXPECT_EQ (after.getMagnitude (0, 512), 1.0f);
    EXPECT_EQ (after.getSample (0, 0), 1.0f);
}

// The hold ends as soon as the swap is closed, its generation is complete
// and the tables are in use; a pending set or a running crossfade holds on.
TEST (StateSwapGate, HoldEndsWhenTheRequiredTablesAreInUse)
{
    struct Case { const char* name; bool closed; bool complete; bool pending; float crossfade; bool fadesIn; };
    const Case cases[] = {
        { "all ready", true, true, false, 1.0f, true },
        { "not closed", false, true, false, 1.0f, false },
        { "generation not complete", true, false, false, 1.0f, false },
        { "set pending", true, true, true, 1.0f, false },
        { "crossfade running", true, true, false, 0.5f, false },
    };
    for (const auto& c : cases)
    {
        FenkStateSwapGate gate;
        gate.begin (0);
        auto tables = tablesThat (neverComplete);
        stepOnes (gate, 48000.0, 512, tables);
        stepOnes (gate, 48000.0, 512, tables);   // acknowledged, holding
        ASSERT_EQ (gate.state(), FenkStateSwapGate::holding) << c.name;
        if (c.closed)
            gate.end (3);
        tables = tablesThat (c.complete ? alwaysComplete : neverComplete);
        tables.pendingSet = c.pending;
        tables.crossfadePosition = c.crossfade;
        stepOnes (gate, 48000.0, 512, tables);
        EXPECT_EQ (gate.state() == FenkStateSwapGate::fadingIn, c.fadesIn) << c.name;
    }
}

// A new request while fading in restarts the fade-out from the gain reached.
TEST (StateSwapGate, NewRequestWhileFadingInRestartsFromTheGainReached)
{
    FenkStateSwapGate gate;
    const auto ready = tablesThat (alwaysComplete);
    gate.begin (0);
    stepOnes (gate, 48000.0, 512, ready);
    gate.end (1);
    stepOnes (gate, 48000.0, 512, ready);   // acknowledges
    stepOnes (gate, 48000.0, 16, ready);    // ready: fade-in starts
    ASSERT_EQ (gate.state(), FenkStateSwapGate::fadingIn);
    stepOnes (gate, 48000.0, 100, ready);
    const float reached = gate.gain();
    ASSERT_GT (reached, 0.1f);
    ASSERT_LT (reached, 1.0f);

    gate.begin (0);
    const auto b = stepOnes (gate, 48000.0, 8, ready);
    EXPECT_EQ (gate.state(), FenkStateSwapGate::fadingOut);
    EXPECT_NEAR (b.getSample (0, 0), reached - 1.0f / 240.0f, 1.0e-5f);
    EXPECT_LT (gate.gain(), reached);
}

// Below 100 Hz both ramps are a single sample long; an idle gate leaves the
// buffer alone.
TEST (StateSwapGate, VeryLowRatesRampInOneSampleAndIdleIsUntouched)
{
    FenkStateSwapGate gate;
    const auto ready = tablesThat (alwaysComplete);
    EXPECT_EQ (stepOnes (gate, 48000.0, 4, ready).getSample (0, 3), 1.0f);

    gate.begin (0);
    auto b = stepOnes (gate, 50.0, 4, ready);
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    stepOnes (gate, 50.0, 4, ready);
    gate.end (0);
    stepOnes (gate, 50.0, 4, ready);
    ASSERT_EQ (gate.state(), FenkStateSwapGate::fadingIn);
    b = stepOnes (gate, 50.0, 4, ready);
    EXPECT_EQ (b.getSample (1, 0), 1.0f);
}

//==============================================================================
namespace
{
struct RenderingProcessor
{
    FenkAudioProcessor p;
    std::unique_ptr<fenktest::RenderThread> audio;

    void start() { audio = std::make_unique<fenktest::RenderThread> (p); }
    void finish() { audio->finish(); }
};

void expectParametersEqual (FenkAudioProcessor& a, FenkAudioProcessor& b)
{
    ASSERT_EQ (a.getParameters().size(), b.getParameters().size());
    for (auto* base : a.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (base)->getParameterID();
        ASSERT_EQ (a.parameters.getRawParameterValue (id)->load(), b.parameters.getRawParameterValue (id)->load()) << id;
    }
}
} // namespace

// A thread restores states as fast as it can while blocks render; corrupt
// blobs in between change nothing. Afterwards every parameter holds exactly
// the value of the last state set, and the output stayed finite throughout.
TEST (StateSwapConcurrency, HostRestoresWhileBlocksRenderKeepTheLastStateExactly)
{
    std::vector<juce::MemoryBlock> blobs;
    std::vector<std::unique_ptr<FenkAudioProcessor>> sources;
    for (int s = 0; s < 3; ++s)
    {
        sources.push_back (std::make_unique<FenkAudioProcessor>());
        fenktest::scrambleParameters (*sources.back(), 100 + s);
        blobs.push_back (fenktest::saveState (*sources.back()));
    }
    // Refused blobs: the text cut inside its last element, and a third of a blob.
    const auto text0 = fenktest::xmlOf (fenktest::treeOf (blobs[0]));
    const auto corrupt = fenktest::blobAround (text0.dropLastCharacters (30));
    juce::MemoryBlock truncated (blobs[1].getData(), blobs[1].getSize() / 3);

    RenderingProcessor r;
    r.start();
    const int target = 2;
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 12; ++i)
        {
            fenktest::restoreState (r.p, blobs[(size_t) (i % 3)]);
            fenktest::restoreState (r.p, corrupt);
            fenktest::restoreState (r.p, truncated);
        }
        fenktest::restoreState (r.p, blobs[(size_t) target]);
        fenktest::restoreState (r.p, corrupt);
        hostDone = true;
    });
    fenktest::dispatchMessagesUntil ([&] { return hostDone.load(); });
    host.join();
    const int before = r.audio->blocks.load();
    while (r.audio->blocks.load() < before + 20)
        std::this_thread::yield();
    r.finish();

    EXPECT_TRUE (r.audio->finite.load());
    EXPECT_GT (r.audio->blocks.load(), 20);
    expectParametersEqual (r.p, *sources[(size_t) target]);
    EXPECT_EQ (fenktest::saveState (r.p), blobs[(size_t) target]);
}

// A preset load through the swap while audio runs: the audio thread
// acknowledges, holds, and fades back in; the new values are all in place.
TEST (StateSwapConcurrency, PresetLoadWhileRenderingSwapsAndFadesBackIn)
{
    FenkAudioProcessor source;
    fenktest::scrambleParameters (source, 7);
    const auto preset = fenktest::treeOf (fenktest::saveState (source)).createXml();
    ASSERT_NE (preset, nullptr);

    RenderingProcessor r;
    r.start();
    while (r.audio->blocks.load() < 10)
        std::this_thread::yield();
    ASSERT_TRUE (r.p.loadStateTreeWithSwap (*preset, 0));
    // The load waits only briefly for the acknowledgement; on a busy machine
    // the audio thread may give it later, and the gate must still end idle.
    // The waits are generous (wall clock), since the audio and table threads
    // may get little time while the whole suite runs.
    const auto waitFor = [] (auto done) {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
    };
    waitFor ([&] { return r.p.stateSwap.acknowledged() == r.p.stateSwap.requests(); });
    EXPECT_EQ (r.p.stateSwap.acknowledged(), r.p.stateSwap.requests());

    // Back to idle (0.2 s hold at most plus fades, once the tables are built).
    waitFor ([&] { return r.p.stateSwap.state() == FenkStateSwapGate::idle; });
    r.finish();
    EXPECT_EQ (r.p.stateSwap.state(), FenkStateSwapGate::idle);
    EXPECT_TRUE (r.audio->finite.load());
    expectParametersEqual (r.p, source);
}

// Everything at once, as a host and a user would: the audio thread renders
// notes; a host thread sets parameters, saves and restores; the message
// thread edits routings, MSEG curves and the PLAY pattern with undo steps and
// undoes. Nothing crashes, every sample stays finite, and the state restored
// last reads back byte for byte.
TEST (StateSwapConcurrency, HostSavesAndRestoresWhileTheEditorEdits)
{
    std::vector<juce::MemoryBlock> blobs;
    for (int s = 0; s < 3; ++s)
    {
        FenkAudioProcessor source;
        fenktest::scrambleParameters (source, 300 + s);
        source.setModDepth (0, 1 + s, 0.5f); // slot 0: active by default
        source.saveModRoutingsToState (nullptr);
        blobs.push_back (fenktest::saveState (source));
    }

    RenderingProcessor r;
    r.start();
    auto& p = r.p;
    std::atomic<bool> stopHost { false }, hostDone { false };
    std::atomic<int> saves { 0 }, restores { 0 };
    const int target = 1;
    std::thread host ([&]
    {
        juce::Random random (77);
        auto& params = p.getParameters();
        while (! stopHost.load())
        {
            for (int k = 0; k < 4; ++k)
                params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
            const auto blob = fenktest::saveState (p);
            if (blob.getSize() > 0)
                saves.fetch_add (1);
            fenktest::restoreState (p, blobs[(size_t) random.nextInt (3)]);
            restores.fetch_add (1);
        }
        fenktest::restoreState (p, blobs[(size_t) target]);
        hostDone = true;
    });

    // The editor's side, on the message thread, between turns of its loop.
    juce::Random random (78);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int edits = 0;
    // 2.5 s, longer on a busy machine until each side has had its turns.
    auto enoughTurns = [&] { return saves.load() > 10 && restores.load() > 10 && edits > 10; };
    for (;;)
    {
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        if (elapsed >= 20000.0 || (elapsed >= 2500.0 && enoughTurns()))
            break;
        p.undoManager.beginNewTransaction ("Edit");
        p.setModDepth (random.nextInt (12), 1 + random.nextInt (40), random.nextFloat() - 0.5f);
        p.saveModRoutingsToState (&p.undoManager);
        const auto y = juce::String (random.nextFloat(), 3);
        p.setModMsegText (random.nextInt (12), "N 0,0 0.5," + y + " 1,0 | 0.2 -0.2 | 0 1", &p.undoManager);
        auto pattern = p.playRuntime.livePlayPattern;
        pattern.length = 1 + random.nextInt (16);
        pattern.steps[(size_t) random.nextInt (16)].index = random.nextInt (8);
        p.setLivePlayPattern (pattern, p.playRuntime.livePlayLanes, &p.undoManager, "Edit PLAY pattern");
        if (random.nextInt (3) == 0)
            p.undoManager.undo();
        ++edits;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stopHost = true;
    fenktest::dispatchMessagesUntil ([&] { return hostDone.load(); });
    host.join();
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    std::cout << "host thread: " << saves.load() / seconds << " saves and " << restores.load() / seconds
              << " restores per second; editor: " << edits / seconds << " edit rounds per second\n";

    const int before = r.audio->blocks.load();
    while (r.audio->blocks.load() < before + 20)
        std::this_thread::yield();
    r.finish();

    EXPECT_TRUE (r.audio->finite.load());
    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (restores.load(), 10);
    EXPECT_GT (edits, 10);
    EXPECT_EQ (fenktest::saveState (p), blobs[(size_t) target]);
}
