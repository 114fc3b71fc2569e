// PLAY's saved children: exact round trips through the processor's save
// and restore, the reader's clamps and defaults, the text lists, legacy
// keys, and a tree this program cannot have written.
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPlayStateTree.h"

#include <gtest/gtest.h>

namespace
{
// Goes through getStateInformation, the call a host makes, so these tests cover the whole saved
// blob and not just the PLAY children.
juce::MemoryBlock saveOf (FenkAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// Fills a slot with values that differ from slot to slot, so a mix-up between slots shows. k also
// indexes the steps and must stay within 0 to 63. For k = 9 the order is 9, the seed 1009, and
// step 9 holds -7 + 9 = 2.
PlaySlotData sampleSlot (int k)
{
    PlaySlotData d;
    d.settings.order = k % 15;
    d.settings.swing = 0.123f * (float) (k % 5);
    d.settings.freeRateHz = 2.5f + (float) k;
    d.settings.triggerOctave = 4;
    d.pattern.length = 3 + k;
    d.pattern.mode = k % 8;
    d.pattern.seed = 1000 + k;
    d.pattern.genVelHi = 150;
    d.pattern.steps[(size_t) k].index = -7 + k;
    d.pattern.steps[63].rest = true;
    d.lanes.velLane.length = 5;
    // Seven decimals on purpose: the text form rounds this to 0.123457, which the round trip below
    // expects.
    d.lanes.velLane.values[2] = 0.1234567f;
    d.lanes.timbreBLane.values[63] = -0.75f;
    d.lanes.ratchetLane.values[1] = 3;
    d.lanes.slideLane.values[4] = true;
    d.lanes.octLane.gen = true;
    d.lanes.tieLane.locked = true;
    return d;
}
} // namespace

TEST (PlayStateTree, SaveAndRestoreReproduceTheSlotsAndTheLivePattern)
{
    FenkAudioProcessor a;
    // Slots 0 and 11 are the two ends of the bank. Slot 4 is stored with an empty name, so its
    // used flag has to survive without one.
    for (int s : { 0, 4, 11 })
        a.playSlotBank.storeSlot (s, sampleSlot (s), s == 4 ? "" : "LEAD " + juce::String (s));
    // Renames without storing data: the name must come back while the slot stays unused.
    a.renamePlaySlot (7, "EMPTY BUT NAMED", nullptr);
    auto live = sampleSlot (9);
    a.setLivePlayPattern (live.pattern, live.lanes, nullptr, {});
    const auto blob = saveOf (a);

    FenkAudioProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    // Compares a second save with the first, byte for byte. This holds in spite of the rounding
    // because 0.123457 reads and writes as itself.
    EXPECT_EQ (saveOf (b), blob);
    EXPECT_TRUE (b.playSlotBank.slot (4).used);
    EXPECT_EQ (b.playSlotBank.slot (0).name, "LEAD 0");
    EXPECT_EQ (b.playSlotBank.slot (7).name, "EMPTY BUT NAMED");
    EXPECT_FALSE (b.playSlotBank.slot (7).used);
    EXPECT_EQ (b.playRuntime.livePlayPattern.length, live.pattern.length);
    EXPECT_EQ (b.playRuntime.livePlayPattern.steps[9].index, 2);
    // Floats keep six decimals.
    EXPECT_FLOAT_EQ (b.playSlotBank.slot (4).data.lanes.velLane.values[2], 0.123457f);
    EXPECT_EQ (b.playSlotBank.slot (11).data.lanes.ratchetLane.values[1], 3);
    EXPECT_EQ (b.playSlotBank.slot (11).data.pattern.genVelHi, 150);
    EXPECT_TRUE (b.playSlotBank.slot (11).data.lanes.tieLane.locked);
    // Published for the audio thread as read.
    PlaySlotData published;
    // Reads the published copy and not the bank, so a restore that filled only the bank would fail
    // here. The assertion stops the test before an unfilled record is compared.
    ASSERT_TRUE (b.playSlotBank.copyPublished (11, published));
    EXPECT_EQ (published.pattern.seed, 1011);

    // harmAmount has no key: it comes back at its default.
    FenkAudioProcessor c;
    auto slot = sampleSlot (1);
    // Must differ from the default of 0.5, or the loss of the value could not be seen.
    slot.settings.harmAmount = 0.9f;
    c.playSlotBank.storeSlot (1, slot, {});
    const auto cb = saveOf (c);
    FenkAudioProcessor d;
    d.setStateInformation (cb.getData(), (int) cb.getSize());
    EXPECT_EQ (d.playSlotBank.slot (1).data.settings.harmAmount, 0.5f);
}

TEST (PlayStateTree, ReaderClampsDefaultsAndLegacyKeys)
{
    using namespace fenkplay;
    juce::ValueTree node ("playPattern");
    node.setProperty ("length", 0, nullptr);
    node.setProperty ("seed", 0, nullptr);
    node.setProperty ("wrapPitch", 30, nullptr);
    node.setProperty ("randomTimeBeats", "nan", nullptr);   // not finite: missing
    // Legacy range given in octaves and in reverse order. The pattern range ends with both ends at
    // 12, the octave range as 1 to 2.
    node.setProperty ("genFloor", 2, nullptr);
    node.setProperty ("genCeil", 1, nullptr);
    juce::StringArray many;
    // Seventy entries for 64 steps: step 63 must get the entry 63, and the last six have no step
    // to go to.
    for (int i = 0; i < 70; ++i)
        many.add (juce::String (i));
    node.setProperty ("stepIndex", many.joinIntoString (","), nullptr);
    // The empty second entry has to keep its place. If it were dropped, the final 1 would land on
    // step 2 and step 3 would not rest.
    node.setProperty ("stepRest", "1,,x,1", nullptr);
    juce::ValueTree vel ("vel");
    // Two values for a lane of 64: the written 0 must stay 0, while the missing third value
    // becomes the default 1. The length of 100 comes back as 64.
    vel.setProperty ("v", "0.5,0", nullptr);
    vel.setProperty ("length", 100, nullptr);
    node.appendChild (vel, nullptr);

    PlayPattern p;
    PlayStepLanes l;
    readPlayPatternTree (node, p, l);
    EXPECT_EQ (p.length, 1);
    EXPECT_EQ (p.seed, 1);
    EXPECT_EQ (p.wrapPitch, 24);
    EXPECT_EQ (p.randomTimeBeats, 1.0f);
    EXPECT_EQ (p.genPatLo, 12);
    EXPECT_EQ (p.genPatHi, 12);
    EXPECT_EQ (p.genTranspLo, 12);
    EXPECT_EQ (p.genOctLo, 1);
    EXPECT_EQ (p.genOctHi, 2);
    EXPECT_EQ (p.steps[63].index, 63);
    EXPECT_TRUE (p.steps[0].rest);
    EXPECT_FALSE (p.steps[1].rest);
    EXPECT_FALSE (p.steps[2].rest);
    EXPECT_TRUE (p.steps[3].rest);
    EXPECT_EQ (l.velLane.length, 64);
    EXPECT_EQ (l.velLane.values[0], 0.5f);
    EXPECT_EQ (l.velLane.values[1], 0.0f);
    EXPECT_EQ (l.velLane.values[2], 1.0f);
    EXPECT_EQ (l.gateLane.length, 1);   // no child: the defaults
    EXPECT_EQ (l.gateLane.values[5], 1.0f);

    // The node type differs from the one above, yet this direct call reads it all the same. Three
    // octaves would be 36 semitones, so the pattern range stops at 24, while the octave range
    // keeps 3.
    juce::ValueTree legacy ("p");
    legacy.setProperty ("genCeil", 3, nullptr);
    readPlayPatternTree (legacy, p, l);
    EXPECT_EQ (p.genPatHi, 24);
    EXPECT_EQ (p.genOctHi, 3);

    PlayPattern clamp;
    // The lower octave end stops at 2, and the upper one is raised from -5 to 3, one above it.
    // Ratchet and velocity ranges may close to a single value: 150 and 20 become 150 and 150.
    clamp.genOctLo = 3; clamp.genOctHi = -5; clamp.genRatchetLo = 0; clamp.genRatchetHi = 0;
    clamp.genVelLo = 150; clamp.genVelHi = 20;
    clamp.clampGeneratorRanges();
    EXPECT_EQ (clamp.genOctLo, 2); EXPECT_EQ (clamp.genOctHi, 3);
    EXPECT_EQ (clamp.genRatchetLo, 1); EXPECT_EQ (clamp.genRatchetHi, 1);
    EXPECT_EQ (clamp.genVelLo, 150); EXPECT_EQ (clamp.genVelHi, 150);
}

TEST (PlayStateTree, WriterFormsAndSlotIndices)
{
    using namespace fenkplay;
    // The first 16 characters cover exactly four entries: trailing zeros are dropped, six decimals
    // kept, and negative zero loses its sign.
    EXPECT_EQ (formatPlayLaneText (std::array<float, 64> { 1.0f, 0.5f, 0.1234567f, -0.0f }).substring (0, 16),
               "1,0.5,0.123457,0");
    PlayPattern p;
    PlayStepLanes l;
    auto node = makePlayPatternTree (p, l);
    // A velocity range at its defaults is left out. Once genVelHi alone changes, both ends are
    // written, so genVelLo appears as 0.
    EXPECT_FALSE (node.hasProperty ("genVelLo"));
    EXPECT_EQ (node.getNumChildren(), 12);
    EXPECT_EQ (node.getProperty ("stepIndex").toString(), juce::String ("0") + juce::String::repeatedString (",0", 63));
    p.genVelHi = 150;
    node = makePlayPatternTree (p, l);
    EXPECT_EQ ((int) node.getProperty ("genVelLo"), 0);
    EXPECT_EQ ((int) node.getProperty ("genVelHi"), 150);

    // "index" missing: the position among the children; out of range: clamped.
    juce::ValueTree state ("FENK"), slots ("playSlots");
    // This child is no slot but still takes position 0, so the third child, a Slot without an
    // index, lands in record 2.
    slots.appendChild (juce::ValueTree ("Other"), nullptr);
    slots.appendChild (juce::ValueTree ("Slot"), nullptr);
    juce::ValueTree third ("Slot");
    third.setProperty ("used", true, nullptr);
    third.setProperty ("name", "THIRD", nullptr);
    slots.appendChild (third, nullptr);
    for (int index : { 15, -3 })
    {
        juce::ValueTree s ("Slot");
        s.setProperty ("index", index, nullptr);
        s.setProperty ("name", juce::String (index), nullptr);
        slots.appendChild (s, nullptr);
    }
    state.appendChild (slots, nullptr);
    PlayStateRecords records;
    ASSERT_TRUE (readPlayStateTree (state, records).wasOk());
    EXPECT_EQ (records.slots[2].name, "THIRD");
    EXPECT_TRUE (records.slots[2].used);
    EXPECT_EQ (records.slots[11].name, "15");
    EXPECT_EQ (records.slots[0].name, "-3");

    // Writing twice leaves one of each child.
    std::array<PlaySlotRecord, 12> bank;
    std::array<const PlaySlotRecord*, 12> pointers {};
    for (int i = 0; i < 12; ++i)
        pointers[(size_t) i] = &bank[(size_t) i];
    // The state already holds the hand-made playSlots child with five children, so the first call
    // must replace old content and the second its own.
    writePlayStateTree (state, p, l, pointers, nullptr);
    writePlayStateTree (state, p, l, pointers, nullptr);
    int patterns = 0, slotNodes = 0;
    for (const auto& c : state)
    {
        patterns += c.hasType ("playPattern") ? 1 : 0;
        slotNodes += c.hasType ("playSlots") ? 1 : 0;
    }
    EXPECT_EQ (patterns, 1);
    EXPECT_EQ (slotNodes, 1);
    EXPECT_EQ (state.getChildWithName ("playSlots").getNumChildren(), 12);
}

TEST (PlayStateTree, ATreeWithTooManySlotsChangesNothing)
{
    FenkAudioProcessor p;
    p.playSlotBank.storeSlot (2, sampleSlot (2), "KEEP");
    p.writePlayState (nullptr);
    auto slots = p.parameters.state.getChildWithName ("playSlots");
    // ValueTree handles share their node, so these edits reach the processor's live tree. Twelve
    // written slots plus three make the 15 named in the error.
    for (int i = 0; i < 3; ++i)
        slots.appendChild (juce::ValueTree ("Slot"), nullptr);
    // Sits before the surplus slots: a reader that applied slots one by one and counted later
    // would already have renamed slot 2.
    slots.getChild (2).setProperty ("name", "CHANGED", nullptr);

    const auto result = p.readPlayState (true);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("15 slots"));
    EXPECT_EQ (p.playSlotBank.slot (2).name, "KEEP");
    EXPECT_TRUE (p.playSlotBank.slot (2).used);
}
