// Three threads at once, as a host and a user drive the plug-in: the audio
// thread renders notes; a host thread saves and restores the state every few
// milliseconds; the message thread edits parameters, routings and TIME
// remaps, loads presets and undoes, with the editor open for half of the
// time. Meant for the sanitizer builds as much as the plain one (any report
// fails the test there).
//
// FENK_STRESS_SECONDS sets the length (default 4 s); FENK_STRESS_EDITOR is
// "half" (default: closed, then open), "open" or "closed".
#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "support/FenkRenderThread.h"
#include "unit/state/SavedStateTestUtils.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
double stressSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("FENK_STRESS_SECONDS", {});
    const double seconds = text.getDoubleValue();
    return text.isNotEmpty() && std::isfinite (seconds) && seconds > 0.0 ? std::min (seconds, 24.0 * 3600.0) : 4.0;
}

enum class EditorTime { half, open, closed };

EditorTime editorTime()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("FENK_STRESS_EDITOR", "half");
    return text == "open" ? EditorTime::open : text == "closed" ? EditorTime::closed : EditorTime::half;
}

// A state with its own parameters, routings and remaps (TIME on some).
juce::MemoryBlock stateBlob (int seed)
{
    FenkAudioProcessor source;
    fenktest::scrambleParameters (source, 500 + seed);
    juce::Random random (seed);
    for (int r = 0; r < 12; ++r)
    {
        const int target = 1 + random.nextInt (200);
        source.setModDepth (0, target, random.nextFloat() - 0.5f);
        fenkremaptime::Cfg cfg;
        cfg.timeOn = r % 2 == 0;
        cfg.syncOn = r % 3 == 0 ? 1 : 0;
        cfg.rate = 0.2f + random.nextFloat();
        cfg.retrig = r % 4 == 1;
        source.setRouteTimeRemap (0, target, cfg);
    }
    source.saveModRoutingsToState (nullptr);
    return fenktest::saveState (source);
}

} // namespace

TEST (HostStress, AudioHostAndMessageThreadsTogether)
{
    const double seconds = stressSeconds();
    const auto editorMode = editorTime();
    std::vector<juce::MemoryBlock> blobs;
    for (int k = 0; k < 3; ++k)
        blobs.push_back (stateBlob (k));
    std::vector<std::unique_ptr<juce::XmlElement>> presets;
    for (const auto& blob : blobs)
        presets.push_back (fenktest::treeOf (blob).createXml());

    fenkeditortest::EditorFixture f;
    auto& p = f.makeProcessor();
    fenktest::RenderThread audio (p, 256, 24);

    std::atomic<bool> stopHost { false }, hostDone { false };
    std::atomic<int> saves { 0 }, restores { 0 };
    std::thread host ([&]
    {
        juce::Random random (91);
        while (! stopHost.load())
        {
            if (fenktest::saveState (p).getSize() > 0)
                saves.fetch_add (1);
            // One restore in flight at a time, as a host waits for its own:
            // with the editor open under a sanitizer a restore can take the
            // message thread longer than the host's bounded wait, and
            // restores posted faster than that would keep JUCE's queue
            // (drained until empty) from ever letting this test's loop run.
            if (p.hostCalls.appliedRestoreTicket.load() == p.hostCalls.restoreTicket.load())
            {
                fenktest::restoreState (p, blobs[(size_t) random.nextInt ((int) blobs.size())]);
                restores.fetch_add (1);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2 + random.nextInt (4)));
        }
        hostDone = true;
    });

    const auto showEditor = [&]
    {
        f.makeEditor();
        fenkeditortest::addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
    };
    if (editorMode == EditorTime::open)
        showEditor();

    juce::Random random (92);
    auto& params = p.getParameters();
    int edits = 0, presetLoads = 0, undos = 0;
    double editorSeconds = 0.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto elapsed = [&] { return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; };
    for (double now = 0.0; now < seconds; now = elapsed())
    {
        if (editorMode == EditorTime::half && f.editor == nullptr && now >= seconds / 2.0)
        {
            editorSeconds = seconds - now;
            showEditor();
        }

        p.undoManager.beginNewTransaction ("Edit");
        for (int k = 0; k < 3; ++k)
        {
            auto* param = params[random.nextInt (params.size())];
            param->beginChangeGesture();
            param->setValueNotifyingHost (random.nextFloat());
            param->endChangeGesture();
        }
        const int target = 1 + random.nextInt (200);
        p.setModDepth (random.nextInt (3), target, random.nextFloat() - 0.5f);
        fenkremaptime::Cfg cfg;
        cfg.timeOn = random.nextBool();
        cfg.rate = 0.1f + random.nextFloat();
        p.setRouteTimeRemap (0, target, cfg);
        p.saveModRoutingsToState (&p.undoManager);
        ++edits;
        if (random.nextInt (8) == 0)
        {
            p.loadStateTreeWithSwap (*presets[(size_t) random.nextInt ((int) presets.size())], 0);
            ++presetLoads;
        }
        if (random.nextInt (3) == 0 && p.undoManager.canUndo())
        {
            p.undoManager.undo();
            ++undos;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    if (editorMode == EditorTime::open)
        editorSeconds = seconds;

    stopHost = true;
    fenktest::dispatchMessagesUntil ([&] { return hostDone.load(); });
    host.join();
    f.editor.reset();

    // The host's last word: a restore from its thread, applied at the next
    // turn, reads back byte for byte.
    const auto ticket = p.hostCalls.restoreTicket.load();
    std::thread last ([&] { fenktest::restoreState (p, blobs[1]); });
    fenktest::dispatchMessagesUntil ([&]
    {
        return p.hostCalls.restoreTicket.load() != ticket && p.hostCalls.appliedRestoreTicket.load() == p.hostCalls.restoreTicket.load();
    });
    last.join();
    audio.waitForBlocks (8);

    const double total = elapsed();
    std::cout << "stress: " << total << " s (editor open " << editorSeconds << " s), " << audio.blocks.load()
              << " blocks, " << saves.load() << " saves and " << restores.load() << " restores on the host thread, "
              << edits << " edit rounds, " << presetLoads << " preset loads, " << undos << " undos\n";
    EXPECT_TRUE (audio.finite.load());
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_GT (saves.load(), 0);
    EXPECT_GT (restores.load(), 0);
    EXPECT_GT (edits, 0);
    EXPECT_EQ (fenktest::saveState (p), blobs[1]);
}
