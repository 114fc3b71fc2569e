/*
 * Checks held-key tracking with notes and a pedal, then two mappings: from a tracker state to a
 * gate word, and from a value in 0..1 to one of three modes. Reading the tracker uses up its
 * phrase start, so the order of notes and reads matters in the first test. The mode selector keeps
 * its hysteresis in an integer owned by the caller.
 */
#include <gtest/gtest.h>
#include "fx/FenkHeldKeys.h"

TEST (HeldKeys, PedalHoldsAndPhrasesStartOnce)
{
    FenkHeldKeys k;
    k.setSustain (true);
    k.noteOn (60);
    k.noteOff (60);
    EXPECT_TRUE (k.isHeld());
    auto s = k.readState();
    EXPECT_EQ (s.phraseStarted, 1);
    EXPECT_EQ (s.phraseSeen, 1);
    // The read above used up the start flag, so this one reports 0, while phraseSeen stays set.
    s = k.readState();
    EXPECT_EQ (s.phraseStarted, 0);
    EXPECT_EQ (s.phraseSeen, 1);

    k.noteOn (64); // the pedal still holds the gate: no new phrase
    EXPECT_EQ (k.readState().phraseStarted, 0);
    k.noteOff (64);
    k.setSustain (false);
    EXPECT_FALSE (k.isHeld());
    k.noteOn (67);
    k.noteOn (70); // a second key while one is held
    EXPECT_EQ (k.readState().phraseStarted, 1);
}

TEST (HeldKeys, NotesOutsideTheMidiRangeAreIgnored)
{
    FenkHeldKeys k;
    for (int note : { 200, 128, -1, -64 })
    {
        k.noteOn (note);
        EXPECT_FALSE (k.isHeld()) << note;
    }
    k.noteOn (127);
    k.noteOn (0);
    k.noteOff (-1);
    EXPECT_TRUE (k.isHeld());
    k.clear();
    EXPECT_FALSE (k.isHeld());
}

TEST (HeldKeys, KeyGateModes)
{
    const FenkHeldKeys::State held { 1, 0, 1 }, started { 1, 1, 1 }, idle { 0, 0, 0 }, seenOnly { 0, 0, 1 };
    // 0x100 is the open gate and bit 0 marks a phrase start, so a started phrase gives 0x101.
    EXPECT_EQ (keyGate (1, held, false), 0x100);
    EXPECT_EQ (keyGate (1, started, false), 0x101);
    EXPECT_EQ (keyGate (1, idle, true), 0);
    EXPECT_EQ (keyGate (2, seenOnly, false), 0x100);
    EXPECT_EQ (keyGate (3, idle, false), 0x100);
    EXPECT_EQ (keyGate (0, started, true), 0x100);
    EXPECT_EQ (keyGate (7, started, false), 0);
}

TEST (EngineModeSelector, HysteresisAroundTheThirds)
{
    struct Case { int from; float x; int to; };
    const Case cases[] = {
        { 1, 0.70f, 1 }, { 1, 0.72f, 2 }, { 1, 0.28f, 0 }, { 1, 0.30f, 1 },
        { 0, 0.38f, 0 }, { 0, 0.39f, 1 }, { 0, 0.99f, 2 }, { 2, 0.62f, 2 }, { 2, 0.61f, 1 }, { 2, -3.0f, 0 },
    };
    for (const auto& c : cases)
    {
        // Leaving 1 for 2 takes more than 0.70, yet 2 holds down to 0.62: values in between keep
        // the current mode.
        int32_t state = 0;
        setEngineModeState (state, c.from);
        EXPECT_EQ (quantizeEngineMode (state, c.x), c.to) << c.from << " " << c.x;
    }
    int32_t state = 0;
    setEngineModeState (state, 0);
    EXPECT_EQ (quantizeEngineMode (state, engineModeBlend (1, 0.0f)), 1);
    EXPECT_FLOAT_EQ (engineModeBlend (1, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (engineModeBlend (5, 1.0f), 1.0f);
}
