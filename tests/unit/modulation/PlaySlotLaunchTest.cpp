// Slot launches on the audio thread: trigger-octave keys and the PLAY SLOT
// pick, quantised to the launch grid, applied for the whole block in which
// they fall due, and handed to the message thread by the request counter.
#include "PlayRig.h"

#include <gtest/gtest.h>

namespace
{
struct LaunchRig : PlayRig
{
    PlaySlotBank slots;

    LaunchRig()
    {
        bank = &slots;
        playing = true;
        for (int s = 0; s < 12; ++s)
        {
            PlaySlotData data;
            data.settings.playMode = 1;
            data.pattern.length = 1;
            data.pattern.steps[0].index = s + 1;   // slot s plays the root + s + 1
            if (s != 5)
                slots.storeSlot (s, data, {});
            else
                slots.publishSlot (s);              // published, but empty
        }
        settings.triggerOctave = 3;
        settings.launchQuant = 5;   // 1 BAR
    }
};
} // namespace

TEST (PlaySlotLaunch, TriggerKeysLaunchOnTheNextBarAndNeverSound)
{
    LaunchRig rig;
    rig.settings.on = false;   // they launch also while PLAY is off
    rig.ppq = 0.5;
    rig.press (100, 36 + 3);   // slot 3
    rig.release (300, 36 + 3);
    rig.runBlock (512);
    EXPECT_TRUE (rig.notes.empty());
    EXPECT_EQ (rig.engine.currentSlot.load(), -1);

    // The bar line is 3.5 quarters (84000 samples) after the block start.
    const juce::int64 barAt = 84000;
    while (rig.clock + rig.blockSize <= barAt)
    {
        rig.runBlock (rig.blockSize);
        ASSERT_EQ (rig.engine.currentSlot.load(), -1) << rig.clock;
    }
    rig.runBlock (rig.blockSize);
    EXPECT_EQ (rig.engine.currentSlot.load(), 3);
    EXPECT_EQ (rig.engine.publishedLaunchCounter.load(), 1);
    EXPECT_EQ (rig.engine.readMonitor().playingSlot, 3);
}

TEST (PlaySlotLaunch, KeysOfEmptySlotsAreRemovedAndLaunchNothing)
{
    for (int octave : { 3, 10 })
    {
        LaunchRig rig;
        rig.settings.triggerOctave = octave;
        rig.settings.launchQuant = 0;
        const int key = std::min (127, 12 * octave + 5);   // slot 5 is empty
        rig.press (0, key);
        rig.press (0, 60);
        rig.runBlock (512);
        EXPECT_EQ (rig.engine.currentSlot.load(), -1);
        for (const auto& n : rig.notes)
            EXPECT_NE (n.note, key);
    }
}

TEST (PlaySlotLaunch, ALaunchPlaysTheSlotForTheWholeBlockUntilAcknowledged)
{
    LaunchRig rig;
    rig.settings.launchQuant = 0;
    rig.settings.playMode = 1;
    rig.hold ({ 60 });
    rig.press (200, 36 + 2);   // slot 2: root + 3
    rig.runBlock (512);
    ASSERT_EQ (rig.engine.currentSlot.load(), 2);
    ASSERT_FALSE (rig.ons().empty());
    EXPECT_EQ (rig.ons().front().note, 63);   // the step at 0 already plays the slot

    // Until the message thread acknowledges, the slot copy plays; after,
    // the live settings and pattern (here still the default) take over.
    rig.runSamples (48000);
    EXPECT_EQ (rig.ons().back().note, 63);
    rig.engine.appliedCounter.store (rig.engine.publishedLaunchCounter.load());
    rig.notes.clear();
    rig.runSamples (48000);
    EXPECT_EQ (rig.ons().back().note, 60);
}

TEST (PlaySlotLaunch, ModulationPickAndLateGrace)
{
    LaunchRig rig;
    rig.settings.launchQuant = 5;
    rig.hold ({ 60 });
    rig.runBlock (512);

    // The first pick of a slot that is not current launches at once.
    rig.engine.requestSlotSwitch (4, false);
    rig.runBlock (512);
    EXPECT_EQ (rig.engine.currentSlot.load(), 4);

    // A changed pick waits for the bar line...
    rig.ppq = 1.0;
    rig.engine.requestSlotSwitch (7, false);
    rig.runBlock (512);
    EXPECT_EQ (rig.engine.currentSlot.load(), 4);
    // ...unless it comes just after one (within 5 ms plus two blocks).
    rig.ppq = 4.0 + 100.0 / 24000.0;   // 100 samples after bar 2 at 120 BPM, 48 kHz
    rig.engine.requestSlotSwitch (8, false);
    rig.runBlock (512);
    EXPECT_EQ (rig.engine.currentSlot.load(), 8);

    // IMMEDIATE needs no grid.
    rig.ppq = 5.3;
    rig.engine.requestSlotSwitch (9, true);
    rig.runBlock (512);
    EXPECT_EQ (rig.engine.currentSlot.load(), 9);
}

TEST (PlaySlotLaunch, PickingTheCurrentSlotDoesNotRelaunchIt)
{
    LaunchRig rig;
    rig.settings.launchQuant = 0;
    rig.hold ({ 60 });
    rig.engine.requestSlotSwitch (4, false);
    rig.runBlock (512);
    ASSERT_EQ (rig.engine.publishedLaunchCounter.load(), 1);
    rig.engine.requestSlotSwitch (-1, false);   // PLAY SLOT let go
    rig.runBlock (512);
    rig.engine.requestSlotSwitch (4, false);    // the same slot picked again
    rig.runBlock (512);
    EXPECT_EQ (rig.engine.publishedLaunchCounter.load(), 1);
}
