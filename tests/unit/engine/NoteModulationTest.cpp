/*
 * Starts notes on a prepared processor and checks what the new voice holds for modulation slot 1:
 * latched context and input B values, envelope stages, pachinko and MSEG state, and finally the
 * mip pair of its pitch. Slot settings are written straight into the engine and must be in place
 * before handleNoteOn, because the tests read the latches right after it. No audio block is
 * rendered, so voice state moves only through note calls and the tests' own writes.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

#include <memory>

namespace
{
// A processor with one active MOD slot (slot index 1) of the given kind.
struct SlotRig
{
    // The processor p, though declared last, already exists here: member initialisers run before
    // the constructor body.
    explicit SlotRig (int sourceType, int perVoice = 1)
    {
        p->prepareToPlay (44100.0, 512);
        p->modEngine.active.fill (false);
        p->modEngine.active[1] = true;
        slot().sourceType = sourceType;
        slot().perVoice = perVoice;
    }
    talven::SlotSettings& slot() { return p->modEngine.slots[1]; }
    // Picks the active voice with the highest stamp. At least one voice must be active, since the
    // pointer is dereferenced unchecked.
    FenkVoice& newestVoice()
    {
        FenkVoice* newest = nullptr;
        for (int i = 0; i < p->voicePool.count(); ++i)
            if (p->voicePool[i].isActive() && (newest == nullptr || p->voicePool[i].stamp > newest->stamp))
                newest = &p->voicePool[i];
        return *newest;
    }
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};
} // namespace

TEST (NoteModulation, KeyTrackAndOtherNoteTimeContextsLatch)
{
    struct Case { int context; int note; float expected; };
    // The context 1 values fit (note - 60) / 36 held to -1..1: note 96 gives 1, note 0 gives -1.67
    // and so -1. Context 0 expects the velocity passed below, 0.5.
    for (const auto c : { Case { 1, 60, 0.0f }, Case { 1, 96, 1.0f }, Case { 1, 0, -1.0f },
                          Case { 0, 60, 0.5f }, Case { 3, 60, 0.0f } /* MOD WHEEL is live: 0 */ })
    {
        SlotRig rig (talven::sourceContext);
        rig.slot().contextSource = c.context;
        rig.p->handleNoteOn (c.note, 0.5f, 1, 0);
        EXPECT_FLOAT_EQ (rig.newestVoice().contextLatch[1], c.expected) << c.context << " " << c.note;
        // Slot 0 is inactive, so the note must leave its latch at 0.
        EXPECT_FLOAT_EQ (rig.newestVoice().contextLatch[0], 0.0f);
    }

    // NOTE RND: a fresh draw in -1..1 for every note.
    SlotRig rig (talven::sourceContext);
    rig.slot().contextSource = 2;
    rig.p->handleNoteOn (60, 1.0f, 1, 0);
    const float first = rig.newestVoice().contextLatch[1];
    rig.p->handleNoteOn (60, 1.0f, 1, 0);
    const float second = rig.newestVoice().contextLatch[1];
    for (float r : { first, second })
    {
        EXPECT_GE (r, -1.0f);
        EXPECT_LT (r, 1.0f);
    }
    EXPECT_NE (first, second);
}

TEST (NoteModulation, VoiceIndexCountsTheVoicesSoundingBefore)
{
    struct Case { int before; float expected; };
    // The values fit before / 16 with a ceiling of 1: 4 gives 0.25, 20 would give 1.25 and is held
    // at 1.
    for (const auto c : { Case { 20, 1.0f }, Case { 4, 0.25f }, Case { 0, 0.0f } })
    {
        SlotRig rig (talven::sourceContext);
        rig.slot().contextSource = 13;
        for (int k = 0; k < c.before; ++k)
            rig.p->handleNoteOn (30 + k, 1.0f, 1, 0);
        // Raised only after the earlier notes, so those do not stack. The three voices of note 100
        // must share one index, not count each other.
        rig.p->notes.block.unisonVoices = 3;
        rig.p->handleNoteOn (100, 1.0f, 1, 0);
        int seen = 0;
        for (int i = 0; i < rig.p->voicePool.count(); ++i)
            if (rig.p->voicePool[i].isActive() && rig.p->voicePool[i].note == 100)
            {
                EXPECT_FLOAT_EQ (rig.p->voicePool[i].contextLatch[1], c.expected) << c.before;
                ++seen;
            }
        // Without this count the loop would pass even if it found no voice to check.
        EXPECT_EQ (seen, 3);
    }
}

TEST (NoteModulation, PlayValuesAndInputBLatch)
{
    SlotRig rig (talven::sourcePlay);
    rig.slot().playOutput = 9; // clamped to HARMONIC
    rig.slot().inputBType = 2;
    rig.slot().inputBContext = 15; // INTERVAL
    rig.p->handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_FLOAT_EQ (rig.newestVoice().contextLatch[1], 0.0f); // played note: HARMONIC 0
    EXPECT_FLOAT_EQ (rig.newestVoice().inputBLatch[1], 0.0f);  // first note: interval to itself
    rig.p->handleNoteOn (72, 1.0f, 1, 0);
    // From 60 up to 72 is 12 semitones, which latches as 0.5.
    EXPECT_FLOAT_EQ (rig.newestVoice().inputBLatch[1], 0.5f);

    // A live context on input B leaves the latch as it was.
    rig.p->allNotesOff();
    rig.slot().inputBContext = 3; // MOD WHEEL
    // A marker value: it survives only if the note-on does not write this latch.
    rig.p->voicePool[0].inputBLatch[1] = 0.3f;
    rig.p->handleNoteOn (50, 1.0f, 1, 0);
    // Proves the note took voice 0; in a voice left unused the marker would survive for no reason.
    ASSERT_EQ (rig.p->voicePool[0].note, 50);
    EXPECT_FLOAT_EQ (rig.p->voicePool[0].inputBLatch[1], 0.3f);
}

TEST (NoteModulation, ModEnvsRestartAndRelease)
{
    SlotRig rig (talven::sourceEnv);
    rig.p->handleNoteOn (60, 1.0f, 1, 0);
    auto& v = rig.newestVoice();
    EXPECT_EQ (v.modEnvs[1].stage, AhdsrEnvelope::attackStage);
    EXPECT_EQ (v.modEnvs[0].stage, AhdsrEnvelope::idle); // inactive slot

    rig.p->handleNoteOff (60, 0.0f, 1, 0);
    EXPECT_EQ (v.modEnvs[1].stage, AhdsrEnvelope::releaseStage);

    // ONE-SHOT envelopes ignore the note-off.
    SlotRig oneShot (talven::sourceEnv);
    oneShot.slot().envMode = AhdsrParams::oneShotMode;
    oneShot.p->handleNoteOn (60, 1.0f, 1, 0);
    oneShot.p->handleNoteOff (60, 0.0f, 1, 0);
    EXPECT_EQ (oneShot.newestVoice().modEnvs[1].stage, AhdsrEnvelope::attackStage);
}

TEST (NoteModulation, MonoLegatoKeepsModEnvLevels)
{
    SlotRig rig (talven::sourceEnv);
    // In mono mode both notes play on voice 0, so the reference v stays valid for the whole test.
    rig.p->notes.block.glideMode = FenkNoteBlockState::glideMono;
    rig.p->handleNoteOn (60, 1.0f, 1, 0);
    auto& v = rig.p->voicePool[0];
    AhdsrParams p;
    for (int i = 0; i < 1000; ++i)
        v.modEnvs[1].next (p, 44100.0);
    const float level = v.modEnvs[1].level;
    // A level of 0 would make the startLevel check below unable to tell carrying on from starting
    // afresh.
    ASSERT_GT (level, 0.0f);

    // Release, then a new key while the voice still sounds: attack again from
    // the present MOD ENV level.
    rig.p->handleNoteOff (60, 0.0f, 1, 0);
    rig.p->handleNoteOn (62, 1.0f, 1, 0);
    EXPECT_EQ (v.modEnvs[1].stage, AhdsrEnvelope::attackStage);
    EXPECT_FLOAT_EQ (v.modEnvs[1].startLevel, level);
}

TEST (NoteModulation, PerVoicePachinkoAndMsegRestart)
{
    SlotRig pachinko (talven::sourcePachinko);
    auto& v = pachinko.p->voicePool[0];
    // Both planted values differ from the reset state, -1 and 0, so the checks show that the
    // note-on wrote them.
    v.pachinko[1].positionA = 5.0f;
    v.pachinko[1].value = 0.7f;
    pachinko.p->handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_EQ (v.pachinko[1].positionA, -1.0f);
    EXPECT_EQ (v.pachinko[1].value, 0.0f);

    SlotRig mseg (talven::sourceMseg);
    auto& w = mseg.p->voicePool[0];
    w.msegPhases[1] = 0.6;
    mseg.p->handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_EQ (w.msegPhases[1], 0.0);

    // With perVoice 0 the same source must keep its planted phase through the note-on.
    SlotRig global (talven::sourceMseg, 0);
    auto& g = global.p->voicePool[0];
    g.msegPhases[1] = 0.6;
    global.p->handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_EQ (g.msegPhases[1], 0.6);
}

TEST (NoteModulation, AStartedVoiceTakesTheMipLevelsOfItsPitch)
{
    SlotRig rig (talven::sourceLfo, 0);
    auto& v = rig.p->voicePool[0];
    v.carrierMip = fenkwave::mipPairForFrequency (30.0, 44100.0); // left by a low note
    rig.p->handleNoteOn (120, 1.0f, 1, 0);
    ASSERT_EQ (v.note, 120);
    // Taken from the voice's own target frequency, so the test assumes no tuning for note 120.
    const auto expected = fenkwave::mipPairForFrequency (v.targetFrequency, 44100.0);
    EXPECT_EQ (v.carrierMip.level0, expected.level0);
    EXPECT_EQ (v.carrierMip.level1, expected.level1);
    EXPECT_FLOAT_EQ (v.carrierMip.blend, expected.blend);
    // Shows that the two pitches need different levels; otherwise a pair left from 30 Hz could
    // pass.
    EXPECT_NE (v.carrierMip.level0, fenkwave::mipPairForFrequency (30.0, 44100.0).level0);
}
