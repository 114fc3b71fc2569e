/*
 * Checks how the processor sizes its voice pool and how notes claim voices, by calling its note
 * and pool methods directly instead of sending MIDI through blocks. The polyphony setting belongs
 * to the process, so the test that changes it holds a guard. Note parameters reach the note
 * handling through an explicit read, which has to follow a parameter change and precede the
 * note-on.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "support/FenkProcessorTestUtils.h"

namespace
{
int activeVoices (FenkAudioProcessor& p)
{
    int n = 0;
    for (int i = 0; i < p.voicePool.count(); ++i)
        n += p.voicePool[i].isActive() ? 1 : 0;
    return n;
}

// Puts the process polyphony back after a test changed it.
struct PolyphonyGuard
{
    int saved = fenkprocess::processPolyphony();
    ~PolyphonyGuard() { fenkprocess::setProcessPolyphony (saved); }
};
} // namespace

TEST (ProcessorVoices, PrepareSizesThePoolAndTheMpeState)
{
    // Declared before the processor, so it is destroyed after it and restores the setting even
    // when the test leaves early.
    PolyphonyGuard guard;
    FenkAudioProcessor p;
    const int setting = fenkprocess::processPolyphony();
    EXPECT_EQ (p.voicePool.count(), FenkVoicePool::voicesForPolyphony (setting));

    // Puts odd values in place first, so the checks below show that prepareToPlay() resets them:
    // bend range 3 to 48, channel 9 to 1.
    p.notes.mpeChannel (5).bendRange = 3.0f;
    p.voicePool[2].channel = 9;
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.voicePool.getSampleRate(), 48000.0);
    EXPECT_EQ (p.voicePool[0].effectLeft.size(), 256u);
    EXPECT_EQ (p.voicePool[2].channel, 1);
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (5).bendRange, 48.0f);
    EXPECT_EQ (p.voicePool.polyphonyLimit(), FenkVoicePool::limitForVoiceCount (p.voicePool.count()));

    // The POLYPHONY menu raises the process value; the pool grows to it.
    fenkprocess::setProcessPolyphony (256);
    p.growVoicePool();
    // The pool holds 16 voices more than the limit of 256 checked below.
    EXPECT_EQ (p.voicePool.count(), 272);
    p.effectivePolyphony();
    EXPECT_EQ (p.voicePool.polyphonyLimit(), 256);
}

TEST (ProcessorVoices, NotesFollowTheParameters)
{
    FenkAudioProcessor p;
    p.prepareToPlay (44100.0, 512);

    fenktest::setPlain (p, "univoices", 4.0f);
    p.noteParameters.read (p.notes.block, p.curveBank, 44100.0);
    p.handleNoteOn (60, 0.8f, 1, 0);
    EXPECT_EQ (activeVoices (p), 4);
    p.handleNoteOff (60, 0.0f, 1, 0);
    // The key's voices go into release together and stay in the pool's first four places.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (p.voicePool[i].ampEnv.stage, AhdsrEnvelope::releaseStage) << i;

    // MONO ignores the unison count and keeps one voice for legato keys.
    p.allNotesOff();
    EXPECT_EQ (activeVoices (p), 0);
    fenktest::setPlain (p, "glidemode", 2.0f);
    p.noteParameters.read (p.notes.block, p.curveBank, 44100.0);
    p.handleNoteOn (60, 1.0f, 1, 0);
    // The second key takes over the sounding voice: still one active, now on note 64 and gliding
    // from 60.
    p.handleNoteOn (64, 1.0f, 1, 0);
    EXPECT_EQ (activeVoices (p), 1);
    EXPECT_EQ (p.voicePool[0].note, 64);
    EXPECT_TRUE (p.voicePool[0].gliding);
}
