/*
 * Checks how high a voice's pitch may climb and which wavetable mip pair follows from that bound.
 * Settings and voices come from RenderFixture, and the expected pairs come from
 * mipPairForFrequency, so the tests compare two routes to one answer and hardly name a level
 * outright. A voice's bound is the higher of its current and target frequency, times the bend,
 * raised by the block's pitch and its headroom in semitones. Later tests narrow that headroom, the
 * FM index and the clean amount per voice, where the voice's age and the calls made before decide
 * the result.
 */
#include <gtest/gtest.h>
#include "engine/FenkEngineNoteHooks.h"
#include "engine/FenkVoiceRender.h"
#include "engine/FenkVoiceHeadroom.h"
#include "RenderTestFixture.h"

#include <cmath>
#include <limits>

// The highest frequency a voice can reach before the next mip choice, and
// the note-on choice agreeing with the render's per-block choice.
namespace
{
// Both levels must match exactly, while the blend may differ by a few float rounding steps. The
// checks are EXPECT, so one mismatch still reports the other fields, and the label names the table
// row that failed.
void expectSamePair (const fenkwave::MipPair& a, const fenkwave::MipPair& b, const char* what)
{
    EXPECT_EQ (a.level0, b.level0) << what;
    EXPECT_EQ (a.level1, b.level1) << what;
    EXPECT_FLOAT_EQ (a.blend, b.blend) << what;
}
} // namespace

TEST (VoicePitchRange, ANoteStartedMidBlockReservesThePitchModulation)
{
    struct Case
    {
        const char* name;
        float pitch, headroom;
        double start, target;
        bool fm;
    };
    // Each row comes to 12 semitones over 1500 Hz by another route, so one expected value serves
    // all four. In the gliding row 5 + 7 = 12, and the target 1500 counts because it is above the
    // start 750, which gives 1500 x 2 = 3000 Hz.
    const Case cases[] = {
        { "positive pitch", 12.0f, 0.0f, 1500.0, 1500.0, false },
        { "routed modulation", 0.0f, 12.0f, 1500.0, 1500.0, false },
        { "both, gliding up", 5.0f, 7.0f, 750.0, 1500.0, false },
        { "modulation and FM", 0.0f, 12.0f, 1500.0, 1500.0, true },
    };
    for (const auto& c : cases)
    {
        fenktest::RenderFixture f;
        f.settings.pitch.setCurrentAndTargetValue (c.pitch);
        f.settings.pitchHeadroom = c.headroom;
        // Index 2.5 at ratio 2 widens the carrier's own spectrum as well, because the SELF source
        // is on. The pair for a plain 3000 Hz is therefore not expected of this row, and it skips
        // that comparison below.
        if (c.fm)
        {
            f.settings.fmActive = true;
            f.settings.fmSelf = true;
            f.settings.fmRatio = 2.0f;
            f.settings.fmFineRatio = 1.0f;
            f.settings.fmDepth = 2.5f;
            f.settings.fmClean = 1.0f;
        }
        FenkEngineNoteHooks::SlotArray slots {};
        FenkEngineNoteHooks::ActiveArray active {};
        FenkEngineNoteHooks::RuntimeArray runtime {};
        FenkEngineNoteHooks hooks (f.generator, slots, active, runtime, f.settings);

        auto& v = f.startVoice (c.start);
        // Start from the finest pair, so the checks below can pass only if setVoiceFrequencies
        // really writes a new choice.
        v.carrierMip = v.modulatorMip = fenkwave::MipPair { 0, 1, 0.0f };
        hooks.setVoiceFrequencies (v, c.start, c.target, c.start != c.target, f.rate);
        // Keep copies now, since beginBlock below chooses again on the same voice and would
        // overwrite the note-on result.
        const auto carrier = v.carrierMip, modulator = v.modulatorMip;

        // 12 semitones above the higher of the two frequencies.
        EXPECT_NEAR (FenkVoiceRender::highestVoiceFrequency (v, f.settings), 2.0 * std::max (c.start, c.target), 1e-6)
            << c.name;
        if (! c.fm)
            expectSamePair (carrier, fenkwave::mipPairForFrequency (3000.0, f.rate), c.name);
        // Level plus blend reads as one continuous position: level 3 with blend 0.5 counts as 3.5.
        // It must lie above the position for the unmodulated frequency, or the note would start on
        // levels too fine for the pitch it can reach. This also covers the FM row, which has no
        // exact pair to compare with.
        EXPECT_GT (carrier.level0 + carrier.blend,
                   fenkwave::mipPairForFrequency (std::max (c.start, c.target), f.rate).level0
                       + fenkwave::mipPairForFrequency (std::max (c.start, c.target), f.rate).blend)
            << c.name;

        // The render now makes its per-block choice for the same voice and settings. A difference
        // here would mean that a note switches levels at its first block boundary.
        f.render.beginBlock (f.pool, f.generator, f.settings);
        expectSamePair (v.carrierMip, carrier, c.name);
        expectSamePair (v.modulatorMip, modulator, c.name);
    }
}

TEST (VoicePitchRange, HeadroomIsClampedAndNonFiniteInputsCountAsMissing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float pitch, headroom;
        double current, target, bend, expected;
    };
    // The sum of pitch and headroom is limited to 144 semitones either way, a factor of 2^12 =
    // 4096: 100 + 100 becomes 144, and 100 Hz becomes 409600. In the bend row the higher frequency
    // 440 wins over the target 220, and 440 x 1.5 x 2 = 1320. An unusable value drops out alone:
    // with a NaN pitch the 12 semitones of headroom still double 440 to 880, and a zero or NaN
    // bend counts as 1.
    const Case cases[] = {
        { "+144 bound", 100.0f, 100.0f, 100.0, 100.0, 1.0, 100.0 * 4096.0 },
        { "-144 bound", -300.0f, 0.0f, 4096.0, 4096.0, 1.0, 1.0 },
        { "negative headroom ignored", 0.0f, -24.0f, 440.0, 440.0, 1.0, 440.0 },
        { "bend applies", 0.0f, 12.0f, 440.0, 220.0, 1.5, 1320.0 },
        { "NaN pitch", nan, 12.0f, 440.0, 440.0, 1.0, 880.0 },
        { "infinite headroom", 0.0f, inf, 440.0, 440.0, 1.0, 440.0 },
        { "NaN bend", 0.0f, 0.0f, 440.0, 440.0, (double) nan, 440.0 },
        { "zero bend", 0.0f, 0.0f, 440.0, 440.0, 0.0, 440.0 },
        { "infinite target", 0.0f, 0.0f, 440.0, (double) inf, 1.0, 440.0 },
    };
    for (const auto& c : cases)
    {
        fenktest::RenderFixture f;
        f.settings.pitch.setCurrentAndTargetValue (c.pitch);
        f.settings.pitchHeadroom = c.headroom;
        auto& v = f.startVoice (c.current);
        // Both frequencies are set by hand, so a row can hold an infinite target or a target below
        // the current pitch without going through a glide.
        v.currentFrequency = c.current;
        v.targetFrequency = c.target;
        v.bendRatio = c.bend;
        // The tolerance scales with the expected value, because the rows run from 1 Hz to 409600
        // Hz.
        EXPECT_NEAR (FenkVoiceRender::highestVoiceFrequency (v, f.settings), c.expected, c.expected * 1e-9) << c.name;
    }
}

TEST (VoicePitchRange, ExtremesKeepTheMipPairsInRange)
{
    // Very high notes at the top of the pitch range with a huge FM index
    // (or a non-finite one) still give valid, coarsest-level pairs.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float index : { 0.0f, 10.0f, 1.0e30f, nan })
        for (double hz : { 12543.85, 20000.0 })
        {
            fenktest::RenderFixture f;
            f.settings.pitch.setCurrentAndTargetValue (144.0f);
            f.settings.pitchHeadroom = 144.0f;
            // NaN compares unequal to 0, so the NaN index runs with FM on, and index 0 is the one
            // case without FM.
            f.settings.fmActive = index != 0.0f;
            f.settings.fmSelf = true;
            f.settings.fmRatio = 16.0f;
            f.settings.fmFineRatio = 1.0f;
            f.settings.fmDepth = index;
            f.settings.fmClean = 1.0f;
            auto& v = f.startVoice (hz);
            FenkVoiceRender::chooseVoiceMipLevels (v, f.settings, f.rate);
            // A frequency far above any audible one yields the last pair of the table, which saves
            // writing the number of levels into the test. The voices get there too: 12543.85 Hz
            // raised by the 144 semitone limit is about 51 MHz.
            const auto top = fenkwave::mipPairForFrequency (1.0e12, f.rate);
            for (const auto* p : { &v.carrierMip, &v.modulatorMip })
            {
                EXPECT_GE (p->level0, 0) << index << " " << hz;
                EXPECT_LE (p->level1, top.level1) << index << " " << hz;
                EXPECT_TRUE (std::isfinite (p->blend) && p->blend >= 0.0f && p->blend <= 1.0f) << index << " " << hz;
            }
            expectSamePair (v.carrierMip, top, "the carrier takes the coarsest level");
        }
}

// The per-voice headroom: a settled pitch envelope reserves what it holds
// plus half a semitone, young voices and the note-on call the whole depth.
TEST (VoicePitchRange, PerVoicePitchHeadroomMeasuresSettledEnvelopes)
{
    namespace vm = fenkvoicemod;
    fenktest::RenderFixture f;
    vm::Routes routes;
    routes.numSlots = 1;
    auto& slot = routes.slots[0];
    // The route sits at index 0 of the list but names modulator slot 3, so the voice's value is
    // read from modOutputs[3]. With weight 12 an output of 0.25 means 3 semitones.
    slot.slot = 3;
    slot.source = vm::envelope;
    slot.weight[vm::pitch] = 12.0f;
    slot.routed = true;
    routes.target[vm::pitch] = routes.any = true;
    f.settings.blockLength = 512;

    auto& v = f.startVoice (440.0);
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 0.0f) << "no per-voice routes";
    f.settings.voiceMod = &routes;
    v.modOutputs[3] = 0.25f;
    // Age 100 is less than the block length of 512, so the envelope is not measured yet and the
    // full 12 semitones are reserved.
    v.age = 100;
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 12.0f) << "younger than a block";
    v.age = 5000;
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, true), 12.0f) << "the note-on call";
    // The order of these calls matters, because the function remembers the last level for each
    // voice. Neither the young call nor the note-on call left an estimate, so this one still
    // returns 12 while storing the level. The next call sees no change and returns 12 x 0.25 + 0.5
    // = 3.5.
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 12.0f) << "no estimate yet";
    EXPECT_NEAR (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 3.5f, 1e-6f) << "settled at 0.25";
    v.modOutputs[3] = 0.3f; // rising by 0.6 semitones over the block
    // Twice the change since the last call is added to the level now held: 1.2 + 3.6 + 0.5 = 5.3
    // semitones.
    EXPECT_NEAR (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 2.0f * 0.6f + 3.6f + 0.5f, 1e-5f);
    // From 0.3 to 0.9 the level rises by 7.2 semitones, so the sum would be 14.4 + 10.8 + 0.5 =
    // 25.7, and the cap at the route's depth brings it to 12.
    v.modOutputs[3] = 0.9f; // never above the whole depth
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 12.0f);

    // A looping envelope cannot be measured: its whole depth.
    slot.env.mode = AhdsrParams::loopMode;
    EXPECT_EQ (fenkheadroom::voicePitchHeadroom (v, f.settings, false), 12.0f);

    // The mip choice reserves it: the settled voice reads finer levels.
    slot.env.mode = AhdsrParams::sustainMode;
    v.modOutputs[3] = 0.25f;
    // The result is dropped, but the call is needed: it stores the level for 0.25, so the
    // measurement inside highestVoiceFrequency finds no movement and reserves 3.5 semitones, about
    // 538.6 Hz. Without it the jump down from 0.9 would still count.
    fenkheadroom::voicePitchHeadroom (v, f.settings, false);
    EXPECT_NEAR (FenkVoiceRender::highestVoiceFrequency (v, f.settings), 440.0 * std::exp2 (3.5 / 12.0), 1e-6);
}

TEST (VoicePitchRange, PerVoiceFmIndexAndCleanBounds)
{
    namespace vm = fenkvoicemod;
    fenktest::RenderFixture f;
    f.settings.blockLength = 512;
    f.settings.fmActive = f.settings.fmPerVoice = true;
    f.settings.fmAmountValue = 0.5f;
    f.settings.fmDepth = 2.5f; // fm_amount 0.5
    // The index is ten times the squared amount, so 0.5 gives 2.5 for the block and an amount of
    // 0.8 gives the ceiling 6.4.
    f.settings.fmDepthCeiling = 10.0f * 0.8f * 0.8f;
    f.settings.fmClean = 0.4f;
    f.settings.fmCleanCeiling = 0.9f;
    auto& v = f.startVoice (440.0);
    EXPECT_DOUBLE_EQ (fenkheadroom::voiceFmIndex (v, f.settings), 2.5) << "no per-voice routes: the block's bound";
    EXPECT_DOUBLE_EQ (fenkheadroom::voiceFmClean (v, f.settings), (double) 0.4f);

    vm::Routes routes;
    routes.numSlots = 1;
    routes.target[vm::fmAmount] = routes.target[vm::fmClean] = routes.any = true;
    f.settings.voiceMod = &routes;
    // A voice younger than the block has no ramp value to rely on, so both bounds go to their
    // ceilings.
    v.age = 10;
    EXPECT_NEAR (fenkheadroom::voiceFmIndex (v, f.settings), 6.4, 1e-5) << "young: the ceiling";
    EXPECT_NEAR (fenkheadroom::voiceFmClean (v, f.settings), 0.9, 1e-6);
    v.age = 5000;
    // The ramp values are offsets on the block's amounts: 0.5 + 0.2 = 0.7 for FM and 0.4 - 0.3 =
    // 0.1 for clean. The clean amount follows its offset below the block's 0.4, whereas the index
    // does not fall below the block's 2.5: the next offset makes the amount 0.2, an index of 0.4,
    // and 2.5 is kept.
    v.modRamp.current[vm::fmAmount] = 0.2f;
    v.modRamp.current[vm::fmClean] = -0.3f;
    EXPECT_NEAR (fenkheadroom::voiceFmIndex (v, f.settings), 4.9, 1e-5) << "10 x 0.7^2";
    EXPECT_NEAR (fenkheadroom::voiceFmClean (v, f.settings), 0.1, 1e-6);
    v.modRamp.current[vm::fmAmount] = -0.3f;
    EXPECT_NEAR (fenkheadroom::voiceFmIndex (v, f.settings), 2.5, 1e-6) << "never below the block's";
    v.modRamp.current[vm::fmAmount] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR (fenkheadroom::voiceFmIndex (v, f.settings), 2.5, 1e-6) << "a non-finite sum counts as 0";
}

// Block after block a voice's pair is the one a fresh choice gives: while
// its frequency and the rate hold, and again as soon as the pitch, the rate,
// FM or a pair set from outside changes what it should be.
TEST (VoicePitchRange, EveryBlocksPairIsAFreshChoice)
{
    fenktest::RenderFixture f;
    auto& v = f.startVoice (440.0);
    // Builds the reference from a new voice that has no earlier choice to reuse. It copies just
    // the frequencies, the bend and the amplitude envelope, and reads the settings by reference,
    // so it sees the values of the current step.
    auto fresh = [&f] (const FenkVoice& like, double rate)
    {
        FenkVoice other;
        other.currentFrequency = like.currentFrequency;
        other.targetFrequency = like.targetFrequency;
        other.bendRatio = like.bendRatio;
        other.ampEnv = like.ampEnv;
        FenkVoiceRender::chooseVoiceMipLevels (other, f.settings, rate);
        return std::pair (other.carrierMip, other.modulatorMip);
    };
    struct Step
    {
        const char* name;
        float pitch;
        double rate;
        bool fm, setFromOutside;
    };
    // One voice goes through all the steps, so the order is part of the test. Each row differs
    // from the one before in the thing it names, and the held rows repeat their inputs to cover a
    // choice that may be kept.
    const Step steps[] = {
        { "first block", 0.0f, 48000.0, false, false },
        { "held", 0.0f, 48000.0, false, false },
        { "pitch up", 7.0f, 48000.0, false, false },
        { "held again", 7.0f, 48000.0, false, false },
        { "pair set from outside", 7.0f, 48000.0, false, true },
        { "another rate", 7.0f, 96000.0, false, false },
        { "FM", 7.0f, 96000.0, true, false },
        { "FM off again", 7.0f, 96000.0, false, false },
        { "back to the first pitch", 0.0f, 48000.0, false, false },
    };
    for (const auto& step : steps)
    {
        f.settings.pitch.setCurrentAndTargetValue (step.pitch);
        f.settings.fmActive = step.fm;
        f.settings.fmSelf = step.fm;
        f.settings.fmRatio = 3.0f;
        f.settings.fmDepth = step.fm ? 4.0f : 0.0f;
        f.settings.fmClean = 1.0f;
        // Pitch and rate are the same as in the step before, so a test on those alone would leave
        // this foreign pair in place.
        if (step.setFromOutside)
            v.carrierMip = fenkwave::MipPair { 0, 1, 0.25f };
        FenkVoiceRender::chooseVoiceMipLevels (v, f.settings, step.rate);
        const auto expected = fresh (v, step.rate);
        expectSamePair (v.carrierMip, expected.first, step.name);
        // The modulator's pair is compared just while FM runs, so the other steps make no promise
        // about it.
        if (step.fm)
            expectSamePair (v.modulatorMip, expected.second, step.name);
    }
}
