/*
 * Drives the note handler and checks what note-ons, note-offs, MPE controllers and block updates
 * leave behind in the voices. Settings go into notes.block, calls go to the handler, and results
 * are read from the pool's voices, the handler's own counters and the recording hooks. Envelope
 * time is moved by hand through advance(), so a released voice normally still counts as active
 * when a test looks at it. Notes are handled in two ways: poly, with unison voices, and MONO,
 * which keeps to voice 0 and remembers the held keys.
 */
#include <gtest/gtest.h>
#include "engine/FenkNoteHandler.h"
#include "engine/FenkPanLaw.h"
#include "processor/FenkNoteTuning.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Scales the pan law so that the centre gives 1 on each side: cos (pi / 4) * root2 = 1.
const double root2 = std::sqrt (2.0);

// Equal temperament with note 69 at 440 Hz, so note 81 gives 880 and note 57 gives 220.
double tet (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// Records what note handling asks of the subsystems around it.
struct RecordingHooks : FenkNoteHooks
{
    int regenerations = 0;
    int globalRestarts = 0;
    bool lastLegato = false;
    std::vector<int> latchedVoiceIndices;
    // The start value of -1 differs from the offset 0 that the other tests pass, so their notes
    // are not taken for PLAY notes.
    int playNotePosition = -1; // a PLAY note-on at this offset, any note
    int releasesOfModulation = 0;

    void requestForcedRegeneration() noexcept override { ++regenerations; }
    bool findPlayNoteOn (int position, int, int, std::array<float, 5>& values) noexcept override
    {
        if (position != playNotePosition)
            return false;
        // Five different values, so one that lands in the wrong place can be told apart.
        values = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
        return true;
    }
    void latchNoteContexts (FenkVoice&, const NoteTime& t) noexcept override
    {
        latchedVoiceIndices.push_back (t.voiceIndex);
    }
    // Only the latest flag is kept, so lastLegato has to be read before the next restart.
    void restartGlobalModulation (bool legato) noexcept override
    {
        ++globalRestarts;
        lastLegato = legato;
    }
    // Counts voices, not note-offs: a voice that is released twice adds 2.
    void releaseVoiceModulation (FenkVoice&) noexcept override { ++releasesOfModulation; }
};

struct Engine
{
    // The members declared at the end of the struct are all built before this body runs. The rate
    // of 44100 is also the one that advance() and the expected phase increments use.
    Engine()
    {
        pool->prepare (44100.0, 512, 64);
        notes.prepare();
    }

    // Lists voices in pool order, including those in their release. The pointers lead straight
    // into the pool, so after later notes a record may describe another note.
    std::vector<FenkVoice*> voicesOf (int note)
    {
        std::vector<FenkVoice*> out;
        for (int i = 0; i < pool->count(); ++i)
            if ((*pool)[i].isActive() && (*pool)[i].note == note)
                out.push_back (&(*pool)[i]);
        return out;
    }

    int activeCount() const
    {
        int n = 0;
        for (int i = 0; i < pool->count(); ++i)
            n += (*pool)[i].isActive() ? 1 : 0;
        return n;
    }

    // Runs every active voice's amp envelope for some samples.
    void advance (int samples)
    {
        // Goes sample by sample over the whole pool; a voice whose envelope ends on the way is
        // left out from then on.
        for (int s = 0; s < samples; ++s)
            for (int i = 0; i < pool->count(); ++i)
                if ((*pool)[i].isActive())
                    (*pool)[i].ampEnv.next (notes.block.ampEnv, 44100.0);
    }

    // Starts a note on every voice of the pool and lets them all end: every
    // record has played a note, as a record whose filters a render wrote has.
    void playEveryVoice()
    {
        // Each note-on must take exactly one voice, so this relies on the default unison count and
        // on poly mode. The remainder keeps the note within 0..127 for a pool of any size.
        for (int i = 0; i < pool->count(); ++i)
            notes.handleNoteOn (i % 128, 1.0f, 1, 0);
        // The ASSERT macros need a function that returns void, and a failure here ends this
        // helper, not the test that called it.
        ASSERT_EQ (activeCount(), pool->count());
        notes.allNotesOff();
        // One second, enough for the releases to run out.
        advance (44100);
        ASSERT_EQ (activeCount(), 0);
    }

    std::unique_ptr<FenkVoicePool> pool = std::make_unique<FenkVoicePool>();
    FenkNoteTuning tuning;
    RecordingHooks hooks;
    // Members are built in the order of their declaration, so the handler has to stay below the
    // three it is built from.
    FenkNoteHandler notes { *pool, tuning, hooks };
};
} // namespace

TEST (NoteHandler, UnisonSpreadsPitchPhaseAndGain)
{
    Engine e;
    e.notes.block.unisonVoices = 3;
    e.notes.block.unisonDetune = 15.0f;
    e.notes.handleNoteOn (69, 0.9f, 1, 0);

    const auto v = e.voicesOf (69);
    ASSERT_EQ (v.size(), 3u);
    const float positions[] = { -1.0f, 0.0f, 1.0f };
    // Voice j starts at j * 1024 / 3, so the three phases spread over half of the 2048-step cycle.
    const double phases[] = { 0.0, 1024.0 / 3.0, 2048.0 / 3.0 };
    for (size_t j = 0; j < 3; ++j)
    {
        // Cents to a ratio: 15 cents up is 2^(15 / 1200) = 1.0087, about 443.8 Hz for the highest
        // voice.
        const double ratio = std::pow (2.0, positions[j] * 15.0 / 1200.0);
        EXPECT_FLOAT_EQ (v[j]->unisonPosition, positions[j]) << j;
        EXPECT_NEAR (v[j]->currentFrequency, 440.0 * ratio, 1e-9) << j;
        EXPECT_NEAR (v[j]->targetFrequency, 440.0 * ratio, 1e-9) << j;
        // The phase counts steps of a 2048-step cycle, so 440 Hz moves 440 * 2048 / 44100 = 20.43
        // steps per output sample.
        EXPECT_NEAR (v[j]->phaseIncrement, 440.0 * ratio * 2048.0 / 44100.0, 1e-9) << j;
        // This field keeps the note's own pitch; the detune shows in the current and target
        // frequencies.
        EXPECT_DOUBLE_EQ (v[j]->frequency, 440.0);
        EXPECT_FLOAT_EQ (v[j]->detuneCents, positions[j] * 15.0f) << j;
        // Dividing by the root of the voice count keeps the power of three unrelated voices at
        // that of one: 0.9 / 1.732 = 0.52.
        EXPECT_NEAR (v[j]->velocityGain, 0.9f / std::sqrt (3.0f), 1e-6f) << j;
        EXPECT_NEAR (v[j]->phase, phases[j], 1e-9) << j;
        EXPECT_FALSE (v[j]->gliding);
        EXPECT_TRUE (v[j]->held);
        EXPECT_EQ (v[j]->ampEnv.stage, AhdsrEnvelope::attackStage);
    }
    // Consecutive stamps, one per unison voice; the voice index is the count
    // of sounding voices before the note-on.
    EXPECT_EQ (v[1]->stamp, v[0]->stamp + 1);
    EXPECT_EQ (v[2]->stamp, v[1]->stamp + 1);
    EXPECT_EQ (e.hooks.latchedVoiceIndices, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (e.hooks.globalRestarts, 1);
    EXPECT_FALSE (e.hooks.lastLegato);

    e.notes.handleNoteOn (72, 0.9f, 1, 0);
    // The three voices of note 69 sound already, so the index is 3, and the new note counts as
    // legato.
    EXPECT_EQ (e.hooks.latchedVoiceIndices.back(), 3);
    EXPECT_TRUE (e.hooks.lastLegato);
}

TEST (NoteHandler, UnisonCountIsBypassedOrClamped)
{
    struct Case { int voices; bool bypass; size_t expected; };
    // Bypass wins over the count of 8. A count of 20 is limited to 16, and 0 or less still gives
    // one voice, so a note is never lost.
    for (const auto c : { Case { 8, true, 1 }, Case { 20, false, 16 }, Case { 0, false, 1 }, Case { -5, false, 1 } })
    {
        Engine e;
        e.notes.block.unisonVoices = c.voices;
        e.notes.block.unisonBypass = c.bypass;
        e.notes.handleNoteOn (60, 1.0f, 1, 0);
        const auto v = e.voicesOf (60);
        ASSERT_EQ (v.size(), c.expected) << c.voices;
        if (c.expected == 1)
        {
            // A lone voice sits in the centre, not at the -1 where a spread begins.
            EXPECT_EQ (v[0]->unisonPosition, 0.0f);
            EXPECT_FLOAT_EQ (v[0]->velocityGain, 1.0f);
            EXPECT_FLOAT_EQ (v[0]->panLeftTarget, 1.0f);
            EXPECT_FLOAT_EQ (v[0]->panRightTarget, 1.0f);
        }
    }
}

TEST (NoteHandler, WidthAndBlendSetGainAndPan)
{
    Engine e;
    e.notes.block.unisonVoices = 3;
    // The limited and the raw value are set together, because a per-voice route starts from the
    // raw one.
    e.notes.block.unisonWidth = e.notes.block.unisonWidthRaw = 0.5f;
    e.notes.block.unisonBlend = e.notes.block.unisonBlendRaw = 0.0f;
    e.notes.handleNoteOn (60, 0.6f, 1, 0);
    const auto v = e.voicesOf (60);
    ASSERT_EQ (v.size(), 3u);
    const float vg = 0.6f / std::sqrt (3.0f);

    // At blend 0 an outer voice keeps 1 - 0.9 = 0.1 of its gain, and the centre voice keeps all of
    // it.
    EXPECT_NEAR (v[0]->gainTarget, 0.1f * vg, 1e-6f);
    EXPECT_NEAR (v[1]->gainTarget, vg, 1e-6f);
    EXPECT_NEAR (v[2]->gainTarget, 0.1f * vg, 1e-6f);
    EXPECT_FLOAT_EQ (v[0]->gain, v[0]->gainTarget); // the smoothed value starts at its target
    // Position -1 at width 0.5 pans to -0.5, and (-0.5 + 1) * pi / 4 gives the angle pi / 8.
    EXPECT_NEAR (v[0]->panLeftTarget, std::cos (pi / 8) * root2, 1e-6);
    EXPECT_NEAR (v[0]->panRightTarget, std::sin (pi / 8) * root2, 1e-6);
    EXPECT_NEAR (v[2]->panLeftTarget, std::cos (3 * pi / 8) * root2, 1e-6);
    EXPECT_NEAR (v[2]->panRightTarget, std::sin (3 * pi / 8) * root2, 1e-6);
    EXPECT_FLOAT_EQ (v[0]->panPosition, -0.5f);
    EXPECT_FLOAT_EQ (v[1]->panLeftTarget, 1.0f);

    // A per-voice route on the blend reads the unclamped value plus the
    // voice's offset, clamped.
    e.notes.block.blendPerVoice = true;
    e.notes.block.unisonBlendRaw = 1.4f;
    // The sum is 1.4 - 0.9 = 0.5, which gives the factor 1 - 0.5 * 0.9 = 0.55. Limiting 1.4 to 1
    // before adding would leave a blend of 0.1 and a factor of 0.19.
    v[0]->blendOffset = -0.9f;
    e.notes.updateVoiceGainPan (*v[0]);
    EXPECT_NEAR (v[0]->gainTarget, (1.0f - 0.5f * 0.9f) * vg, 1e-6f);
}

TEST (NoteHandler, PanLaw)
{
    struct Case { float x; double left, right; };
    // Positions beyond -1..1 are limited and a NaN reads as the centre. The squares of both gains
    // add up to 2 at every position, so the power stays even across the width.
    for (const auto c : { Case { 0.0f, 1.0, 1.0 }, Case { -1.0f, root2, 0.0 }, Case { 1.0f, 0.0, root2 },
                          Case { -0.5f, std::cos (pi / 8) * root2, std::sin (pi / 8) * root2 },
                          Case { -7.0f, root2, 0.0 }, Case { std::nanf (""), 1.0, 1.0 } })
    {
        const auto g = panGains (c.x);
        EXPECT_NEAR (g.left, c.left, 1e-6) << c.x;
        EXPECT_NEAR (g.right, c.right, 1e-6) << c.x;
    }
    EXPECT_DOUBLE_EQ (semitonesToRatio (12.0), 2.0);
    EXPECT_NEAR (semitonesToRatio (-7.0), std::pow (2.0, -7.0 / 12.0), 1e-15);
}

TEST (NoteHandler, PolyGlideStartsFromTheNearestSoundingVoice)
{
    Engine e;
    e.notes.block.glideMode = FenkNoteBlockState::glidePoly;
    e.notes.handleNoteOn (60, 1.0f, 1, 0);
    auto* first = e.voicesOf (60).front();
    EXPECT_FALSE (first->gliding); // nothing sounded before
    EXPECT_DOUBLE_EQ (first->currentFrequency, tet (60));

    // This later note lies farther from 72 than 60 does, so a glide that simply started from the
    // latest voice would fail the 300 Hz check below.
    e.notes.handleNoteOn (40, 1.0f, 1, 0);
    // Mid-glide, the 60 voice is at 300 Hz.
    first->currentFrequency = 300.0;

    e.notes.block.unisonVoices = 3;
    e.notes.block.unisonDetune = 20.0f;
    e.notes.handleNoteOn (72, 1.0f, 1, 0);
    const auto v = e.voicesOf (72);
    ASSERT_EQ (v.size(), 3u);
    for (size_t j = 0; j < 3; ++j)
    {
        // Start and target carry the same detune, so the unison spread is the same at both ends of
        // the glide.
        const double ratio = std::pow (2.0, ((double) j - 1.0) * 20.0 / 1200.0);
        EXPECT_TRUE (v[j]->gliding) << j;
        EXPECT_NEAR (v[j]->currentFrequency, 300.0 * ratio, 1e-9) << j;
        EXPECT_NEAR (v[j]->targetFrequency, tet (72) * ratio, 1e-9) << j;
        // The logarithms have to agree with the values in Hz. Equal steps in log2 are equal
        // musical intervals.
        EXPECT_NEAR (v[j]->logCurrent, std::log2 (300.0 * ratio), 1e-12) << j;
        EXPECT_NEAR (v[j]->logTarget, std::log2 (tet (72) * ratio), 1e-12) << j;
    }

    // OFF mode never glides.
    e.notes.block.glideMode = FenkNoteBlockState::glideOff;
    e.notes.handleNoteOn (74, 1.0f, 1, 0);
    EXPECT_FALSE (e.voicesOf (74).front()->gliding);
}

TEST (NoteHandler, MpeControllersSetTheBendRange)
{
    Engine e;
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (1).bendRange, 2.0f);
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (2).bendRange, 48.0f);

    // Without RPN 0/0 selected, data entry is taken but changes nothing.
    EXPECT_TRUE (e.notes.handleMpeChannelController (3, 6, 0.1f, 12));
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (3).bendRange, 48.0f);

    // Controllers 101 and 100 select the registered parameter, and 0/0 is the pitch bend range.
    // Data entry takes effect only after both.
    EXPECT_TRUE (e.notes.handleMpeChannelController (3, 101, 0.0f, 0));
    EXPECT_TRUE (e.notes.handleMpeChannelController (3, 100, 0.0f, 0));
    EXPECT_TRUE (e.notes.handleMpeChannelController (3, 6, 0.1f, 12));
    // Controller 6 set 12 whole semitones and controller 38 adds the fraction, 64 / 128 = 0.5.
    EXPECT_TRUE (e.notes.handleMpeChannelController (3, 38, 0.5f, 64));
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (3).bendRange, 12.5f);
    // Selection and range belong to a single channel, so its neighbour keeps the default.
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (4).bendRange, 48.0f);

    // The slide takes the float argument, while data entry above took the integer one.
    EXPECT_TRUE (e.notes.handleMpeChannelController (5, 74, 0.75f, 95));
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (5).slideTarget, 0.75f);
    // False tells the caller that this controller was not taken.
    EXPECT_FALSE (e.notes.handleMpeChannelController (5, 1, 0.75f, 95));

    // Channels outside 1..16 are clamped.
    EXPECT_TRUE (e.notes.handleMpeChannelController (40, 74, 0.25f, 32));
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (16).slideTarget, 0.25f);
    EXPECT_TRUE (e.notes.handleMpeChannelController (-3, 74, 0.5f, 64));
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (1).slideTarget, 0.5f);
}

TEST (NoteHandler, MpeNoteOffReleasesItsChannelFirst)
{
    Engine e;
    e.notes.block.mpeOn = true;
    e.notes.handleNoteOn (64, 1.0f, 2, 0);
    e.notes.handleNoteOn (64, 1.0f, 3, 0);

    e.notes.handleNoteOff (64, 0.5f, 3, 0);
    // A released voice is still active, so the loop sees both voices: channel 2 held, channel 3
    // let go.
    for (auto* v : e.voicesOf (64))
        EXPECT_EQ (v->held, v->channel != 3) << v->channel;

    // No voice of the note on channel 5: every note-64 voice is released.
    e.notes.handleNoteOff (64, 1.7f, 5, 0);
    for (auto* v : e.voicesOf (64))
    {
        EXPECT_FALSE (v->held);
        EXPECT_EQ (v->ampEnv.stage, AhdsrEnvelope::releaseStage);
    }
    // Both took the clamped velocity of the second note-off (a voice in its
    // release is released again from its present level).
    for (auto* v : e.voicesOf (64))
        EXPECT_FLOAT_EQ (v->releaseVelocity, 1.0f);
    EXPECT_EQ (e.hooks.releasesOfModulation, 3); // the channel-3 voice twice

    // Without MPE the channel does not matter.
    Engine plain;
    plain.notes.handleNoteOn (64, 1.0f, 2, 0);
    plain.notes.handleNoteOff (64, 0.0f, 9, 0);
    EXPECT_FALSE (plain.voicesOf (64).front()->held);
}

TEST (NoteHandler, PlayNoteOffsReleaseOnlyTheirOwnKind)
{
    Engine e;
    e.hooks.playNotePosition = 7;
    // Offset -1 does not match the hook's 7, so no PLAY note-on is found for this note.
    e.notes.handleNoteOn (60, 1.0f, 1, -1); // a played (thru) note
    ASSERT_FALSE (e.voicesOf (60).front()->playedByPlay);

    // A PLAY note-off with no PLAY voice of the note releases nothing.
    e.notes.handleNoteOff (60, 0.0f, 1, 1);
    EXPECT_TRUE (e.voicesOf (60).front()->held);

    e.notes.handleNoteOn (60, 1.0f, 1, 7); // the sequencer's own note
    // The list is in pool order; the checks below confirm that the second entry is the PLAY note.
    const auto both = e.voicesOf (60);
    ASSERT_EQ (both.size(), 2u);
    EXPECT_TRUE (both[1]->playedByPlay);
    EXPECT_EQ (both[1]->playValues[3], 0.4f);

    e.notes.handleNoteOff (60, 0.0f, 1, 1);
    EXPECT_TRUE (both[0]->held);
    EXPECT_FALSE (both[1]->held);

    // A thru note-off finds its own voice; with none of its kind it takes any.
    e.notes.handleNoteOff (60, 0.0f, 1, 2);
    EXPECT_FALSE (both[0]->held);
}

TEST (NoteHandler, RejectedNotesStartNothing)
{
    Engine e;
    juce::ValueTree root ("FENK");
    // The listener carries the property set below over to the tuning, so it must be alive when
    // setProperty() runs.
    FenkNoteTuning::StateListener listener (root, e.tuning);
    const auto kbm = juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning/skip-61.kbm").loadFileAsString();
    ASSERT_TRUE (kbm.isNotEmpty());
    root.setProperty (FenkNoteTuning::kbmKey, kbm, nullptr);
    // Without this precondition the checks below would say nothing about rejected notes.
    ASSERT_FALSE (e.tuning.tuningAllowsNote (61, 1));

    // Idle is set by hand, so that a note accepted by mistake would show as a wake-up.
    e.notes.engineIdle = true;
    e.notes.handleNoteOn (61, 1.0f, 1, 0);
    EXPECT_EQ (e.activeCount(), 0);
    EXPECT_EQ (e.hooks.regenerations, 0);
    EXPECT_TRUE (e.notes.engineIdle);
    // The rejected key leaves the note statistics alone too; -1 stands for no note so far.
    EXPECT_EQ (e.notes.lastNote, -1);

    // An accepted note wakes the idle engine once.
    e.notes.handleNoteOn (62, 1.0f, 1, 0);
    EXPECT_EQ (e.activeCount(), 1);
    EXPECT_EQ (e.hooks.regenerations, 1);
    EXPECT_FALSE (e.notes.engineIdle);
    EXPECT_EQ (e.notes.wakeCount, 1u);
    e.notes.handleNoteOn (64, 1.0f, 1, 0);
    // The engine is awake already, so this note asks for no second regeneration.
    EXPECT_EQ (e.hooks.regenerations, 1);
}

TEST (NoteHandler, NoteStatisticsAndChordRank)
{
    Engine e;
    for (int n : { 60, 64, 67 })
        e.notes.handleNoteOn (n, 1.0f, 1, 0);
    // The rank counts places, not semitones: 64 is the second of three notes, so 1 / 2 = 0.5,
    // where pitch would give 4 / 7 = 0.57. Notes outside the chord get the nearer end of 0..1.
    EXPECT_FLOAT_EQ (e.notes.chordRankOf (64), 0.5f);
    EXPECT_FLOAT_EQ (e.notes.chordRankOf (72), 1.0f);
    EXPECT_FLOAT_EQ (e.notes.chordRankOf (50), 0.0f);
    EXPECT_FLOAT_EQ (e.voicesOf (67).front()->chordRank[0], 1.0f);
    EXPECT_FLOAT_EQ (e.voicesOf (60).front()->chordRank[1], 0.0f);
    EXPECT_EQ (e.notes.lastNote, 67);
    EXPECT_EQ (e.notes.previousNote, 64);
    EXPECT_EQ (e.notes.alternateSign, 1.0f); // +1, -1, +1
    EXPECT_EQ (e.notes.noteOnTimeFill, 3);

    Engine single;
    single.notes.handleNoteOn (60, 1.0f, 1, 0);
    // A single note has no others to be ranked among and gets 0.
    EXPECT_FLOAT_EQ (single.voicesOf (60).front()->chordRank[0], 0.0f);
    // With no earlier note, the first note also stands in as its own predecessor.
    EXPECT_EQ (single.notes.previousNote, 60);
}

TEST (NoteHandler, MonoGlidesBetweenHeldKeysWithoutNewAttacks)
{
    Engine e;
    e.notes.block.glideMode = FenkNoteBlockState::glideMono;
    e.notes.block.unisonVoices = 5; // ignored in MONO
    auto& v0 = (*e.pool)[0];

    e.notes.handleNoteOn (60, 0.7f, 1, 0);
    ASSERT_EQ (e.activeCount(), 1);
    EXPECT_EQ (v0.note, 60);
    EXPECT_FALSE (v0.gliding);
    // If the unison count were applied, the gain would be 0.7 / sqrt (5) = 0.31.
    EXPECT_FLOAT_EQ (v0.gainTarget, 0.7f);
    EXPECT_FLOAT_EQ (v0.gain, 0.7f);
    EXPECT_FLOAT_EQ (v0.panLeftTarget, 1.0f);
    const uint32_t stamp = v0.stamp;

    e.advance (2000); // into the decay
    // Stage and level are kept to show that the next key leaves the envelope running; no time
    // passes between this reading and the checks.
    const int stage = v0.ampEnv.stage;
    const float level = v0.ampEnv.level;

    e.notes.handleNoteOn (64, 0.3f, 1, 0);
    EXPECT_EQ (e.activeCount(), 1);
    EXPECT_EQ (v0.note, 64);
    EXPECT_TRUE (v0.gliding);
    // The glide starts at the pitch the voice has, still that of note 60, because nothing here
    // advances the pitch.
    EXPECT_DOUBLE_EQ (v0.currentFrequency, tet (60));
    EXPECT_DOUBLE_EQ (v0.targetFrequency, tet (64));
    EXPECT_EQ (v0.ampEnv.stage, stage); // no new attack
    EXPECT_EQ (v0.ampEnv.level, level);
    EXPECT_EQ (v0.stamp, stamp);
    EXPECT_EQ (e.hooks.globalRestarts, 1); // a legato key restarts nothing

    // Releasing E4 glides back to the C4 still held.
    v0.currentFrequency = tet (64);
    e.notes.handleNoteOff (64, 0.0f, 1, 0);
    EXPECT_EQ (v0.note, 60);
    EXPECT_TRUE (v0.held);
    EXPECT_DOUBLE_EQ (v0.currentFrequency, tet (64));
    EXPECT_DOUBLE_EQ (v0.targetFrequency, tet (60));
    EXPECT_EQ (v0.ampEnv.stage, stage);

    // Releasing C4 releases the voice.
    e.notes.handleNoteOff (60, 0.4f, 1, 0);
    EXPECT_FALSE (v0.held);
    EXPECT_EQ (v0.ampEnv.stage, AhdsrEnvelope::releaseStage);
    EXPECT_FLOAT_EQ (v0.releaseVelocity, 0.4f);
    EXPECT_EQ (e.notes.heldCount, 0);

    // D4 during the release glides from where the pitch is and attacks again
    // from the present level.
    e.advance (100);
    const float releaseLevel = v0.ampEnv.level;
    e.notes.handleNoteOn (62, 1.0f, 1, 0);
    EXPECT_TRUE (v0.gliding);
    EXPECT_DOUBLE_EQ (v0.currentFrequency, tet (64));
    EXPECT_DOUBLE_EQ (v0.targetFrequency, tet (62));
    EXPECT_EQ (v0.ampEnv.stage, AhdsrEnvelope::attackStage);
    // Starting from the level the release has reached avoids a jump down to zero, which would
    // click.
    EXPECT_FLOAT_EQ (v0.ampEnv.startLevel, releaseLevel);
    // A new phrase gets a new stamp, unlike the legato key above, which kept the old one.
    EXPECT_GT (v0.stamp, stamp);
    // No key was held, so this is not legato, although the voice was still sounding.
    EXPECT_FALSE (e.hooks.lastLegato);
}

TEST (MonoMode, TheThirtyThirdKeyIsNotRememberedButReleases)
{
    Engine e;
    e.notes.block.glideMode = FenkNoteBlockState::glideMono;
    auto& v0 = (*e.pool)[0];
    // Keys 40 to 71 fill the list of 32. Key 72 finds no room in it but still takes over the
    // voice.
    for (int k = 0; k < 33; ++k)
        e.notes.handleNoteOn (40 + k, 1.0f, 1, 0);
    EXPECT_EQ (e.notes.heldCount, 32);
    EXPECT_EQ (v0.note, 72);
    EXPECT_EQ (e.activeCount(), 1);

    // Keys 40 to 71 are still listed, yet the voice does not glide back to one of them: letting go
    // of the sounding key that was never listed releases it.
    e.notes.handleNoteOff (72, 0.2f, 1, 0);
    EXPECT_FALSE (v0.held);
    EXPECT_EQ (v0.ampEnv.stage, AhdsrEnvelope::releaseStage);
    EXPECT_EQ (e.notes.heldCount, 32);

    // A note-off for a key that sounds nowhere and was never listed changes nothing.
    Engine f;
    f.notes.block.glideMode = FenkNoteBlockState::glideMono;
    f.notes.handleNoteOn (60, 1.0f, 1, 0);
    f.notes.handleNoteOff (90, 0.0f, 1, 0);
    EXPECT_TRUE ((*f.pool)[0].held);
    EXPECT_EQ ((*f.pool)[0].note, 60);
}

TEST (NoteHandler, BlockUpdateFollowsMemberBendsAndWidth)
{
    Engine e;
    e.notes.block.mpeOn = true;
    e.notes.block.unisonVoices = 2;
    e.notes.handleNoteOn (60, 1.0f, 1, 0);
    e.notes.handleNoteOn (64, 1.0f, 4, 0);
    // A full bend on channel 1, so a voice that wrongly followed it would show 2^(2 / 12) = 1.12
    // instead of 1.
    e.notes.mpeChannel (1).bend = 1.0f;
    e.notes.mpeChannel (4).bend = 0.25f; // x 48 semitones = one octave up
    // The notes started with the earlier width, so a pan position of 0 below proves that the block
    // update works it out again.
    e.notes.block.unisonWidth = 0.0f;
    e.notes.updateBlockVoices();

    for (auto* v : e.voicesOf (60))
    {
        EXPECT_DOUBLE_EQ (v->bendRatio, 1.0); // channel 1 is the master channel
        EXPECT_FLOAT_EQ (v->panPosition, 0.0f);
    }
    for (auto* v : e.voicesOf (64))
        EXPECT_DOUBLE_EQ (v->bendRatio, 2.0);

    e.notes.block.mpeOn = false;
    // The bend on channel 4 still stands, but with MPE off it no longer counts.
    e.notes.updateBlockVoices();
    for (auto* v : e.voicesOf (64))
        EXPECT_DOUBLE_EQ (v->bendRatio, 1.0);
}

// The block walk shares the pan factors of equal angles: with a shared width
// (16 angles for 64 voices) and with per-voice widths (64 angles, more than
// the walk keeps at once) every voice gets what its own update gives.
TEST (NoteHandler, BlockUpdateGivesEachVoiceItsOwnPanTargets)
{
    for (const bool perVoice : { false, true })
    {
        Engine e;
        // Four notes of 16 voices make the 64 that the count at the end expects.
        e.notes.block.unisonVoices = 16;
        for (int n = 0; n < 4; ++n)
            e.notes.handleNoteOn (48 + 7 * n, 0.5f + 0.1f * (float) n, 1, 0);
        e.notes.block.unisonWidth = 0.8f;
        // The limited and the raw width differ, so the walk and the single update must pick the
        // same one of the two to agree.
        e.notes.block.unisonWidthRaw = 0.5f;
        e.notes.block.widthPerVoice = perVoice;
        // Index 63 gets 0.0071 * 63 = 0.447. Added to the raw width of 0.5 this stays below 1, so
        // no limit makes two widths equal.
        for (int i = 0; i < e.pool->count(); ++i)
            (*e.pool)[i].widthOffset = 0.0071f * (float) i;
        e.notes.updateBlockVoices();
        int checked = 0;
        for (int i = 0; i < e.pool->count(); ++i)
        {
            auto& v = (*e.pool)[i];
            if (! v.isActive())
                continue;
            const float left = v.panLeftTarget, right = v.panRightTarget, gain = v.gainTarget;
            // A gain is not negative, so -1 marks the targets as unwritten; otherwise an update
            // that did nothing would pass on the results of the walk.
            v.panLeftTarget = v.panRightTarget = v.gainTarget = -1.0f;
            e.notes.updateVoiceGainPan (v);
            EXPECT_EQ (left, v.panLeftTarget) << "voice " << i << (perVoice ? ", per-voice width" : "");
            EXPECT_EQ (right, v.panRightTarget) << "voice " << i;
            EXPECT_EQ (gain, v.gainTarget) << "voice " << i;
            ++checked;
        }
        // Keeps the test from passing with a loop that skipped voices.
        EXPECT_EQ (checked, 64);
    }
}

TEST (NoteHandler, BadInputStaysInRange)
{
    Engine e;
    e.notes.block.unisonVoices = 3;
    e.notes.block.unisonDetune = std::nanf ("");
    // Note 300 is limited to 127 and channel 0 to 1. The NaN velocity becomes 0 but still starts
    // the voices.
    e.notes.handleNoteOn (300, std::nanf (""), 0, 0);
    const auto v = e.voicesOf (127);
    ASSERT_EQ (v.size(), 3u);
    for (auto* voice : v)
    {
        EXPECT_TRUE (std::isfinite (voice->currentFrequency));
        // A NaN detune counts as none, so all three voices lie exactly on the pitch of the note.
        EXPECT_DOUBLE_EQ (voice->currentFrequency, tet (127));
        EXPECT_EQ (voice->channel, 1);
        EXPECT_EQ (voice->velocityGain, 0.0f);
    }

    // Data entry beyond 0..127 is limited to it.
    e.notes.handleMpeChannelController (2, 101, 0.0f, 0);
    e.notes.handleMpeChannelController (2, 100, 0.0f, 0);
    e.notes.handleMpeChannelController (2, 6, 0.0f, 5000);
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (2).bendRange, 127.0f);
    e.notes.handleMpeChannelController (2, 6, 0.0f, -4);
    EXPECT_FLOAT_EQ (e.notes.mpeChannel (2).bendRange, 0.0f);
}

TEST (NoteHandler, PerVoiceChorusLfosAreSpreadByPoolIndex)
{
    Engine e;
    e.notes.block.unisonVoices = 3;
    e.notes.handleNoteOn (60, 1.0f, 1, 0);
    for (int i = 0; i < 3; ++i)
    {
        // The fractional part of i * 0.618034, the golden ratio, gives 0, 0.618 and 0.236 for the
        // first three voices, so neighbours start far apart.
        const double expected = (double) i * 0.618034 - std::floor ((double) i * 0.618034);
        EXPECT_NEAR ((*e.pool)[i].fxChorus.lfoPhase(), expected, 1e-12) << i;
    }

    // MONO restarts voice 0 at phase 0.
    (*e.pool)[0].fxChorus.setLfoPhase (0.4);
    e.notes.allNotesOff();
    e.notes.block.glideMode = FenkNoteBlockState::glideMono;
    e.notes.handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_EQ ((*e.pool)[0].fxChorus.lfoPhase(), 0.0);
}

// A voice's CMB line after a note-on reads as zeros wherever the voice wrote
// nothing since: a record that played before (part of its line written, all
// of it, or gone round it several times) and is started again sounds, and
// keeps, what a fresh record does, sample for sample, through its longest
// delay.
TEST (NoteHandler, ARestartedVoicesCombLineHoldsNothingOfItsLastNote)
{
    constexpr int line = fenkfilter::combLength;
    auto comb = [] (fenkfilter::ChannelState& s, float x)
    {
        // 20 Hz at 44.1 kHz: a delay of 2205 samples, 90 % feedback.
        return fenkfilter::processFilterSample (s, x, fenkfilter::comb, 0, 1, 1, 20.0f, 0.0f, 1.0f, 0.04f, 44100.0, nullptr);
    };
    // A sine with a spike every 97 samples, so that a leftover or shifted sample is unlikely to
    // pass for the right one.
    auto tone = [] (int t) { return std::sin (0.05f * (float) t) + (t % 97 == 0 ? 1.5f : 0.0f); };
    // The counts cover an untouched line, a single sample, a part of the line, both sides of its
    // full length and more than three rounds.
    for (int written : { 0, 1, 1000, line - 1, line, line + 1, 3 * line + 250 })
    {
        SCOPED_TRACE (testing::Message() << written << " samples written before");
        Engine e;
        e.playEveryVoice();
        // Every voice is written to, so the test does not depend on which one the pool hands out
        // next.
        for (int i = 0; i < e.pool->count(); ++i)
            for (auto& channel : (*e.pool)[i].filter1Channels)
                for (int t = 0; t < written; ++t)
                    comb (channel, tone (t));
        e.notes.handleNoteOn (60, 1.0f, 1, 0);
        const auto voices = e.voicesOf (60);
        ASSERT_EQ (voices.size(), 1u);
        auto& channel = voices[0]->filter1Channels[0];
        for (float v : channel.combLine)
            ASSERT_EQ (v, 0.0f);
        auto fresh = std::make_unique<fenkfilter::ChannelState>();
        // Runs past the length of the line, so what the previous note left anywhere in it would
        // get its chance to be heard.
        for (int t = 0; t < line + 600; ++t)
        {
            // The shift by 5 makes the input differ from what was written before. After 300
            // samples the input is silent, and the output comes from the comb's own feedback.
            const float x = t < 300 ? tone (t + 5) : 0.0f;
            const float got = comb (channel, x), want = comb (*fresh, x);
            ASSERT_EQ (got, want) << "sample " << t;
        }
        // Equal output is not enough: the write position and the whole line have to match too, or
        // a difference could appear later.
        EXPECT_EQ (channel.combWrite, fresh->combWrite);
        EXPECT_TRUE (channel.combLine == fresh->combLine);
    }
}

// Every note that starts a voice (a poly note with filter 2 in use or not, a
// MONO note from silence or a new MONO phrase over a ringing release) starts
// all four RESO channel states clean, whatever they held.
TEST (NoteHandler, EveryStartedVoicesResoChannelsStartClean)
{
    // Changes the channel fields that expectClean() compares, so one that a note start forgets
    // will show. A new channel field needs a line in both lambdas.
    auto dirty = [] (FenkVoice& v)
    {
        for (auto& c : v.resoChannels)
        {
            c.s1[3] = c.s2[7] = 0.25f;
            c.silent = false;
            c.strikeLength = c.strikePosition = 9;
            c.buzzZ = c.noise = 0.5f;
            c.mixValid = c.generationValid = true;
        }
    };
    auto expectClean = [] (const FenkVoice& v)
    {
        // The reference is a channel as it is built, so the expected values follow when its
        // defaults change.
        const FenkResoChannel fresh;
        for (size_t k = 0; k < v.resoChannels.size(); ++k)
        {
            const auto& c = v.resoChannels[k];
            EXPECT_TRUE (std::equal (std::begin (c.s1), std::end (c.s1), std::begin (fresh.s1))) << k;
            EXPECT_TRUE (std::equal (std::begin (c.s2), std::end (c.s2), std::begin (fresh.s2))) << k;
            EXPECT_EQ (c.silent, fresh.silent) << k;
            EXPECT_EQ (c.strikeLength, fresh.strikeLength) << k;
            EXPECT_EQ (c.strikePosition, fresh.strikePosition) << k;
            EXPECT_EQ (c.buzzZ, fresh.buzzZ) << k;
            EXPECT_EQ (c.noise, fresh.noise) << k;
            EXPECT_EQ (c.mixValid, fresh.mixValid) << k;
            EXPECT_EQ (c.generationValid, fresh.generationValid) << k;
        }
        for (const auto& s : v.resoStrikes)
            EXPECT_TRUE (s.armed);
        EXPECT_EQ (v.resoCountdown, 0);
    };

    for (bool filter2 : { false, true })
    {
        SCOPED_TRACE (filter2 ? "filter 2 in use" : "filter 2 off");
        Engine e;
        // Set before the first notes, so the earlier notes and the one under test both start with
        // this setting.
        e.notes.block.filter2Active = filter2;
        e.playEveryVoice();
        for (int i = 0; i < e.pool->count(); ++i)
            dirty ((*e.pool)[i]);
        e.notes.handleNoteOn (60, 1.0f, 1, 0);
        const auto voices = e.voicesOf (60);
        ASSERT_EQ (voices.size(), 1u);
        expectClean (*voices[0]);
    }

    Engine e;
    // Has to run while the engine is still in poly mode: MONO would use voice 0 alone, and the
    // helper expects the whole pool to sound.
    e.playEveryVoice();
    e.notes.block.glideMode = FenkNoteBlockState::glideMono;
    auto& v0 = (*e.pool)[0];
    dirty (v0);
    e.notes.handleNoteOn (60, 1.0f, 1, 0);
    SCOPED_TRACE ("MONO");
    expectClean (v0);
    e.advance (2000);
    e.notes.handleNoteOff (60, 0.0f, 1, 0);
    // The voice must still be in its release, or the next note would start from silence once more.
    ASSERT_TRUE (v0.isActive());
    // Dirtied again because the first note cleaned the channels; without this the last check would
    // pass even if nothing were reset.
    dirty (v0);
    // Key 60 is up, so this key begins a new phrase and is not a legato change.
    e.notes.handleNoteOn (62, 1.0f, 1, 0);
    expectClean (v0);
}
