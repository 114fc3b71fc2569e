// LISTEN input: the side-chain tone played as a note, its release, a played
// key taking over, the match fade and the status.
#include <gtest/gtest.h>
#include "support/FenkProcessorTestUtils.h"
#include "unit/processor/ListenRig.h"

#include <cmath>

using fenktest::ListenRig;

TEST (ListenInput, SideChainTonePlaysItsNote)
{
    struct Case { float hz; bool quantize; int note; float shownHz; float cents; };
    const Case cases[] = {
        { 220.0f, false, 57, 220.0f, 5.0f },
        { 224.0f, true, 57, 220.0f, 0.01f },   // +31 cents snaps onto A3
        { 440.0f, false, 69, 440.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        ListenRig rig;
        rig.p->listenInput.pitchQuantize = c.quantize;
        rig.run (c.hz, 20);
        const auto& rt = rig.p->listenRuntime;
        EXPECT_EQ (rt.listenNote, c.note) << c.hz;
        EXPECT_EQ (rig.listenVoices() > 0, true) << c.hz;
        EXPECT_LT (std::abs (1200.0f * std::log2 (rt.displayHz / c.shownHz)), c.cents) << c.hz;
        EXPECT_EQ (rt.status, 3);
        for (int i = 0; i < rig.p->voicePool.count(); ++i)
            if (rig.p->voicePool[i].trackerDriven)
            {
                EXPECT_NEAR (rig.p->voicePool[i].targetFrequency, rt.displayHz, 0.01);
            }
    }
}

TEST (ListenInput, SilenceReleasesAfterATenthOfASecond)
{
    ListenRig rig;
    rig.run (220.0f, 20);
    ASSERT_EQ (rig.p->listenRuntime.listenNote, 57);
    // 50 ms without input keeps the note.
    rig.run (0.0f, 5);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, 57);
    // Well past 0.1 s (after the tracker's own 30 ms hold) it is released.
    rig.run (0.0f, 20);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.listenVoices(), 0);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.displayHz, 0.0f);
}

TEST (ListenInput, PlayedKeyTakesOverInTheSameBlock)
{
    ListenRig rig;
    rig.run (220.0f, 20);
    ASSERT_EQ (rig.p->listenRuntime.listenNote, 57);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    rig.run (220.0f, 1, &midi);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.listenVoices(), 0);
    // While the key is held no LISTEN note starts again.
    rig.run (220.0f, 5);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
}

TEST (ListenInput, FadeStatusAndMissingInput)
{
    ListenRig rig;
    rig.run (220.0f, 12);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.matchFade, 1.0f);
    // Off: a 100 ms fade (10 blocks of 480 at 48 kHz); the note goes at once.
    rig.p->listenInput.active = false;
    rig.run (220.0f, 5);
    EXPECT_NEAR (rig.p->listenRuntime.matchFade, 0.5f, 1e-5f);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    rig.run (220.0f, 5);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.matchFade, 0.0f);

    // Pitch following off: no note.
    ListenRig noTrack;
    noTrack.p->listenInput.trackPitch = false;
    noTrack.run (220.0f, 20);
    EXPECT_EQ (noTrack.p->listenRuntime.listenNote, -1);

    // The side-chain bus disabled: listening without input, no note.
    ListenRig noBus (false);
    noBus.run (220.0f, 20);
    EXPECT_EQ (noBus.p->listenRuntime.status, 1);
    EXPECT_EQ (noBus.p->listenRuntime.listenNote, -1);

    // A quiet input (below the tracker's -60 dB) gives status 2 and no note.
    ListenRig quiet;
    quiet.run (0.0f, 20);
    EXPECT_EQ (quiet.p->listenRuntime.status, 2);
    EXPECT_EQ (quiet.p->listenRuntime.listenNote, -1);
}

//==============================================================================
namespace
{
void setPlaySource (FenkAudioProcessor& p, bool playOn, bool input)
{
    fenktest::setPlain (p, "play_on", playOn ? 1.0f : 0.0f);
    fenktest::setPlain (p, "play_source", input ? 1.0f : 0.0f);
}
} // namespace

TEST (PlayInputNote, SideChainPitchBecomesPlaysNoteAfterTwoHistoryUpdates)
{
    // LISTEN off: PLAY alone keeps the input tracker running.
    ListenRig rig (true, false);
    rig.amplitude = 1.0f;
    setPlaySource (*rig.p, true, true);
    const auto& pin = rig.p->playInputRuntime;
    int filledAt = -1, noteAt = -1;
    for (int b = 0; b < 40 && noteAt < 0; ++b)
    {
        rig.run (220.0f, 1);
        if (pin.historyValid && filledAt < 0)
            filledAt = b;
        if (rig.p->playRuntime.playInputNote.load() >= 0)
            noteAt = b;
    }
    ASSERT_GE (filledAt, 0);
    // 480-sample blocks, one update per 384 samples: the second update
    // comes two blocks after the history filled.
    EXPECT_EQ (noteAt, filledAt + 2);
    EXPECT_EQ (pin.updates, 2);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), 57);
    EXPECT_EQ (pin.velocity, 127); // lround (45 / 42 x 126) + 1 above 127
    EXPECT_GT (rig.p->listenTracker.analysisCount(), 0);

    // 0.05 s without input keeps the note; past 0.1 s it ends.
    rig.run (0.0f, 5);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), 57);
    rig.run (0.0f, 20);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), -1);
    EXPECT_FALSE (pin.historyValid);

    // SOURCE back on KEYS: no note, velocity 100, and the tracker rests.
    rig.run (220.0f, 20);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), 57);
    setPlaySource (*rig.p, true, false);
    rig.run (220.0f, 1);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), -1);
    EXPECT_EQ (pin.velocity, 100);
    const auto analyses = rig.p->listenTracker.analysisCount();
    rig.run (220.0f, 5);
    EXPECT_EQ (rig.p->listenTracker.analysisCount(), analyses);
}

TEST (PlayInputNote, QuietInputGivesALowVelocityAndNoBusGivesNoNote)
{
    ListenRig quiet (true, false);
    quiet.amplitude = 0.01f; // -43 dB RMS
    setPlaySource (*quiet.p, true, true);
    quiet.run (220.0f, 30);
    EXPECT_EQ (quiet.p->playRuntime.playInputNote.load(), 57);
    const double db = 20.0 * std::log10 (0.01 / std::sqrt (2.0));
    EXPECT_NEAR (quiet.p->playInputRuntime.velocity, std::lround ((db + 48.0) / 42.0 * 126.0) + 1, 1);

    ListenRig noBus (false, false);
    setPlaySource (*noBus.p, true, true);
    noBus.run (220.0f, 30);
    EXPECT_EQ (noBus.p->playRuntime.playInputNote.load(), -1);
    EXPECT_EQ (noBus.p->listenTracker.analysisCount(), 0);
}

TEST (PlayInputNote, PlayTakingTheSideChainReleasesListensNote)
{
    ListenRig rig;
    rig.run (220.0f, 20);
    ASSERT_EQ (rig.p->listenRuntime.listenNote, 57);
    setPlaySource (*rig.p, true, true);
    rig.run (220.0f, 1);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.listenVoices(), 0);
    rig.run (220.0f, 10);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.p->playRuntime.playInputNote.load(), 57);
}

TEST (ListenInput, AFreshFeedStartsWithZeros)
{
    // The first block of a listening stretch writes 8192 zeros before its
    // samples, so the first analyses see the zeros, then the new input.
    ListenRig rig (true, false);
    rig.run (220.0f, 3);
    EXPECT_EQ (rig.p->listenWorker.samplesWritten(), 0);
    rig.p->listenInput.active = true;
    rig.run (220.0f, 1);
    EXPECT_EQ (rig.p->listenWorker.samplesWritten(), 8192 + ListenRig::block);
    rig.run (220.0f, 1);
    EXPECT_EQ (rig.p->listenWorker.samplesWritten(), 8192 + 2 * ListenRig::block);
    rig.p->listenInput.active = false;
    rig.run (220.0f, 1);
    rig.p->listenInput.active = true;
    rig.run (220.0f, 1);
    EXPECT_EQ (rig.p->listenWorker.samplesWritten(), 2 * 8192 + 3 * ListenRig::block);
}
