#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "support/FenkWaitLimits.h"
#include "unit/state/SavedStateTestUtils.h"

#include <algorithm>
#include <atomic>
#include <thread>

// A host that saves or restores from a thread of its own while its message
// thread does not answer (blocked by the host itself, or starved): the calls
// return after a bounded wait, the save gives the last complete snapshot and
// the restore is applied at the message thread's next turn.

namespace
{
// Runs `call` on a thread of its own while this (the message) thread stays
// blocked, as a host that waits for its save thread does; the time it took (ms).
double timeOnHostThreadWhileBlocked (const std::function<void()>& call)
{
    std::atomic<bool> done { false };
    double ms = 0.0;
    std::thread host ([&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        call();
        ms = juce::Time::getMillisecondCounterHiRes() - start;
        done = true;
    });
    // No message is dispatched here; the limit only keeps a broken build from hanging.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) fenktest::waitLimitMs (60000);
    while (! done.load() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    host.join();
    return ms;
}

// The wait the host sees, with room for a loaded machine.
double waitLimit()
{
    return FenkAudioProcessor::hostCallWaitMs + fenktest::waitLimitMs (1500);
}

float rawValue (FenkAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}
} // namespace

TEST (HostSaveWait, ABlockedMessageThreadGivesTheSnapshotAndQueuesTheRestore)
{
    FenkAudioProcessor p;
    fenktest::scrambleParameters (p, 11);
    const auto before = fenktest::saveState (p);   // message thread: also the snapshot
    const float cutoffBefore = rawValue (p, "cutoff");
    FenkAudioProcessor source;
    fenktest::scrambleParameters (source, 12);
    const auto incoming = fenktest::saveState (source);
    ASSERT_NE (before, incoming);

    // The save: the snapshot, within the bound.
    juce::MemoryBlock saved;
    EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (saved); }), waitLimit());
    EXPECT_EQ (saved, before);

    // The restore returns without having been applied; a save now gives the
    // state it restores.
    EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { fenktest::restoreState (p, incoming); }), waitLimit());
    EXPECT_EQ (rawValue (p, "cutoff"), cutoffBefore);
    EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (saved); }), waitLimit());
    EXPECT_EQ (fenktest::xmlOf (fenktest::treeOf (saved)), fenktest::xmlOf (fenktest::treeOf (incoming)));

    // The message thread's next turn applies it, exactly.
    const auto restores = p.stateLoads.stateRestoreCount.load();
    fenktest::dispatchMessagesUntil ([&] { return p.stateLoads.stateRestoreCount.load() != restores; });
    for (auto* base : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (base)->getParameterID();
        ASSERT_EQ (p.parameters.getRawParameterValue (id)->load(), source.parameters.getRawParameterValue (id)->load()) << id;
    }
    // Compared as bytes: indexing a juce::String walks it from the start.
    const auto after = fenktest::xmlOf (fenktest::treeOf (fenktest::saveState (p))).toStdString();
    const auto expected = fenktest::xmlOf (fenktest::treeOf (incoming)).toStdString();
    const auto at = (size_t) (std::mismatch (after.begin(), after.end(), expected.begin(), expected.end()).first
                              - after.begin());
    const auto from = at > 80 ? at - 80 : 0;
    EXPECT_TRUE (after == expected) << "first difference at " << at << ": " << after.substr (from, 160) << " / "
                                    << expected.substr (from, 160);
}

// Restores queued in turn apply in the host's order: the newest wins, and
// one that a later restore replaces is never applied at all (a host thread
// restoring faster than the message thread applies would otherwise keep the
// message thread busy with stale states). A later restore made on the
// message thread wins over an earlier one still queued.
TEST (HostSaveWait, QueuedRestoresKeepTheHostsOrder)
{
    std::vector<juce::MemoryBlock> blobs;
    for (int k = 0; k < 3; ++k)
    {
        FenkAudioProcessor source;
        fenktest::scrambleParameters (source, 20 + k);
        blobs.push_back (fenktest::saveState (source));
    }
    FenkAudioProcessor p;
    const auto restoresBefore = p.stateLoads.stateRestoreCount.load();
    timeOnHostThreadWhileBlocked ([&]
    {
        fenktest::restoreState (p, blobs[0]);
        fenktest::restoreState (p, blobs[2]);
        fenktest::restoreState (p, blobs[1]);
    });
    fenktest::dispatchMessagesUntil ([&] { return p.hostCalls.appliedRestoreTicket.load() == p.hostCalls.restoreTicket.load(); });
    for (int i = 0; i < 5; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fenktest::saveState (p), blobs[1]);
    EXPECT_EQ (p.stateLoads.stateRestoreCount.load() - restoresBefore, 1);

    timeOnHostThreadWhileBlocked ([&] { fenktest::restoreState (p, blobs[0]); });
    fenktest::restoreState (p, blobs[2]);   // on the message thread, while the other waits
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fenktest::saveState (p), blobs[2]);
}

// The snapshot follows the state: a change on the message thread reaches it
// within a few timer turns, and parameters a host thread moves while the
// message thread is blocked are read from the parameters themselves.
TEST (HostSaveWait, TheSnapshotFollowsStateChangesAndParameters)
{
    FenkAudioProcessor p;
    fenktest::saveState (p);
    p.setModDepth (0, 7, 0.5f);
    p.saveModRoutingsToState (nullptr);
    p.parameters.state.setProperty ("ampEnvBypass", true, nullptr);
    const auto changes = p.restState.stateChanges.load();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) fenktest::waitLimitMs (10000);
    fenktest::dispatchMessagesUntil ([&]
    {
        return (juce::int32) (p.hostCalls.hostSnapshotStateChanges - changes) >= 0 || juce::Time::getMillisecondCounter() > end;
    });
    ASSERT_GE ((juce::int32) (p.hostCalls.hostSnapshotStateChanges - changes), 0);

    auto* cutoff = p.parameters.getParameter ("cutoff");
    juce::MemoryBlock saved;
    timeOnHostThreadWhileBlocked ([&]
    {
        cutoff->setValueNotifyingHost (0.125f);
        p.getStateInformation (saved);
    });
    const auto tree = fenktest::treeOf (saved);
    ASSERT_TRUE (tree.isValid());
    EXPECT_TRUE ((bool) tree.getProperty ("ampEnvBypass"));
    EXPECT_EQ ((float) tree.getChildWithProperty ("id", "cutoff").getProperty ("value"), rawValue (p, "cutoff"));
    // The same bytes as a save the message thread answers.
    EXPECT_EQ (saved, fenktest::saveState (p));
}

// An edit on the message thread reaches the snapshot at the change: a save
// from the host's thread while the message thread is blocked right after
// it holds the edit, whether the edit went into the tree (an MSEG commit, a
// section switch) or stays in the engine's model (an MSEG being drawn).
TEST (HostSaveWait, AnEditJustBeforeTheBlockIsInTheSave)
{
    FenkAudioProcessor p;
    fenktest::saveState (p);
    const auto msegOf = [] (const juce::ValueTree& tree, int slot)
    {
        return tree.getChildWithName ("modMsegs").getChildWithProperty ("lfo", slot).getProperty ("model").toString();
    };
    const juce::String drawn = "N 0.0000,0.0000 0.2500,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 0 0";
    const juce::String committed = "N 0.0000,1.0000 0.7500,0.0000 1.0000,1.0000 | 0.0000 0.0000 | 0 0";

    struct Case
    {
        const char* why;
        std::function<void()> edit;
        std::function<bool (const juce::ValueTree&)> holds;
    };
    const Case cases[] = {
        { "an MSEG drawn (model only)", [&] { p.setModMsegText (2, drawn, nullptr); },
          [&] (const juce::ValueTree& t) { return msegOf (t, 2) == drawn; } },
        { "an MSEG committed", [&] { p.undoManager.beginNewTransaction ("MSEG"); p.setModMsegText (3, committed, &p.undoManager); },
          [&] (const juce::ValueTree& t) { return msegOf (t, 3) == committed; } },
        { "a section switch", [&] { p.parameters.state.setProperty ("ampEnvBypass", true, &p.undoManager); },
          [] (const juce::ValueTree& t) { return (bool) t.getProperty ("ampEnvBypass", false); } },
    };
    for (const auto& c : cases)
    {
        // As after a user's pause: the last rebuild is a while ago.
        std::this_thread::sleep_for (std::chrono::milliseconds (juce::roundToInt (4.0 * p.hostCalls.hostSnapshotCostMs) + 20));
        c.edit();
        juce::MemoryBlock saved;
        EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (saved); }), waitLimit()) << c.why;
        EXPECT_TRUE (c.holds (fenktest::treeOf (saved))) << c.why;
    }
}

// A save writes the patch to a preset file: the patch stays, the identity
// the host's state carries (the preset's path and name, the modified mark)
// changes. A save from the host's thread while the message thread is
// blocked right after it gives the new identity.
TEST (HostSaveWait, APresetSaveJustBeforeTheBlockIsInTheSave)
{
    FenkAudioProcessor p;
    FenkPresetMeta old;
    old.name = "Old";
    p.patchSession.setLoaded ("/presets/User/Old.xml", old);
    p.presetEdit.presetDirty = true;
    fenktest::saveState (p);
    const auto sessionOf = [] (const juce::MemoryBlock& blob)
    {
        return fenktest::treeOf (blob).getChildWithName (FenkPatchSession::hostTreeType);
    };

    // As after a user's pause: the last rebuild is a while ago.
    std::this_thread::sleep_for (std::chrono::milliseconds (juce::roundToInt (4.0 * p.hostCalls.hostSnapshotCostMs) + 20));
    FenkPresetMeta saved;
    saved.name = "New";
    fenkpatch::takeSavedPreset (p, "/presets/User/New.xml", saved);
    juce::MemoryBlock blob;
    EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (blob); }), waitLimit());
    const auto session = sessionOf (blob);
    EXPECT_EQ (session.getProperty ("presetPath").toString(), "/presets/User/New.xml");
    EXPECT_FALSE ((bool) session.getProperty ("modified", true));
    EXPECT_EQ (blob, fenktest::saveState (p));
}

// An edit that comes too soon after the last rebuild to rebuild at once (the
// next move of a drag) reaches the snapshot at the message thread's next
// turn, not at the poller's: a host that blocks its message thread after
// that turn to save from its own thread gets it.
TEST (HostSaveWait, AnEditRightAfterARebuildIsInTheSaveAfterTheNextTurn)
{
    FenkAudioProcessor p;
    fenktest::saveState (p);
    const juce::String drawn = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 0 0";
    const auto msegOf = [] (const juce::ValueTree& tree, int slot)
    {
        return tree.getChildWithName ("modMsegs").getChildWithProperty ("lfo", slot).getProperty ("model").toString();
    };

    struct Case
    {
        const char* why;
        std::function<void()> edit;
        std::function<bool (const juce::ValueTree&)> holds;
    };
    const Case cases[] = {
        { "an MSEG drawn (model only)", [&] { p.setModMsegText (1, drawn, nullptr); },
          [&] (const juce::ValueTree& t) { return msegOf (t, 1) == drawn; } },
        { "a section switch", [&] { p.parameters.state.setProperty ("fmBypass", true, nullptr); },
          [] (const juce::ValueTree& t) { return (bool) t.getProperty ("fmBypass", false); } },
    };
    for (const auto& c : cases)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (juce::roundToInt (4.0 * p.hostCalls.hostSnapshotCostMs) + 20));
        p.parameters.state.setProperty ("uiNote", juce::String (c.why), nullptr);   // rebuilds at once
        ASSERT_FALSE (p.hostCalls.hostSnapshotStale) << c.why;
        // As if rebuilds were slow: the edit is well inside the rate limit,
        // and the poller would wait too.
        const double cost = p.hostCalls.hostSnapshotCostMs;
        p.hostCalls.hostSnapshotCostMs = 60000.0;
        c.edit();
        ASSERT_TRUE (p.hostCalls.hostSnapshotStale) << c.why;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::MemoryBlock saved;
        EXPECT_LT (timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (saved); }), waitLimit()) << c.why;
        EXPECT_TRUE (c.holds (fenktest::treeOf (saved))) << c.why;
        p.hostCalls.hostSnapshotCostMs = cost;   // the next case's pause stays short
    }
}

// A restored state holding values outside a parameter's range is saved with
// the values the parameters took (clamped into the range), from the first
// save on: on the message thread, from a host's thread while the restore
// still waits for a blocked message thread, and once it has been applied.
TEST (HostSaveWait, OutOfRangeValuesAreSavedAsThePartsTookThem)
{
    FenkAudioProcessor source;
    auto tree = fenktest::treeOf (fenktest::saveState (source));
    const struct { const char* id; const char* stored; } outside[] = {
        { "f2_filtreso_mix", "16.0" }, { "cutoff", "-5.0" }, { "univoices", "99" }, { "engmode", "-3" },
    };
    for (const auto& o : outside)
        tree.getChildWithProperty ("id", o.id).setProperty ("value", o.stored, nullptr);
    juce::MemoryBlock incoming;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), incoming);

    const auto expectTaken = [&outside] (FenkAudioProcessor& p, const juce::MemoryBlock& saved, const char* how)
    {
        const auto savedTree = fenktest::treeOf (saved);
        for (const auto& o : outside)
        {
            const auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (o.id));
            ASSERT_NE (param, nullptr);
            const auto& range = param->getNormalisableRange();
            const float value = (float) savedTree.getChildWithProperty ("id", o.id).getProperty ("value");
            EXPECT_GE (value, range.start) << how << " " << o.id;
            EXPECT_LE (value, range.end) << how << " " << o.id;
            EXPECT_EQ (value, param->convertFrom0to1 (param->convertTo0to1 ((float) juce::String (o.stored).getDoubleValue())))
                << how << " " << o.id;
        }
    };

    {
        FenkAudioProcessor p;
        fenktest::restoreState (p, incoming);
        expectTaken (p, fenktest::saveState (p), "message thread");
    }
    FenkAudioProcessor p;
    juce::MemoryBlock saved;
    timeOnHostThreadWhileBlocked ([&]
    {
        fenktest::restoreState (p, incoming);
        p.getStateInformation (saved);
    });
    expectTaken (p, saved, "restore still queued");
    const auto restores = p.stateLoads.stateRestoreCount.load();
    fenktest::dispatchMessagesUntil ([&] { return p.stateLoads.stateRestoreCount.load() != restores; });
    timeOnHostThreadWhileBlocked ([&] { p.getStateInformation (saved); });
    expectTaken (p, saved, "restore applied");
    EXPECT_EQ (saved, fenktest::saveState (p));
}
