#include <gtest/gtest.h>
#include "RenderTestFixture.h"
#include "engine/FenkPositionDisplay.h"

#include <cmath>

namespace
{
using fenktest::RenderFixture;
constexpr int length = 2048;

struct Output
{
    std::vector<float> l = std::vector<float> (length, 0.0f), r = std::vector<float> (length, 0.0f);
};

Output render (RenderFixture& f, int block = 256)
{
    Output o;
    f.run (o.l, &o.r, block);
    return o;
}

float peakOf (const std::vector<float>& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}
} // namespace

// Per-sample pan: pan A and pan B blend by the voice's wavetable position,
// engine mode A uses "pan" for both and B "pan_b", the voice's own pan offset
// adds on top, and the pan law leaves nothing on the far side of a hard pan.
TEST (VoicePan, FollowsPanAPanBThePositionAndTheEngineMode)
{
    enum Side { leftOnly, rightOnly, centre };
    struct Case
    {
        const char* name;
        float pan, panB, position;
        int engineMode;
        float panOffset;
        Side expect;
    };
    const Case cases[] = {
        { "mix at position 0 is pan A", 0.0f, 1.0f, 0.0f, 1, 0.0f, leftOnly },
        { "mix at position 1 is pan B", 0.0f, 1.0f, 1.0f, 1, 0.0f, rightOnly },
        { "mix half way", 0.0f, 1.0f, 0.5f, 1, 0.0f, centre },
        { "engine A ignores pan B", 0.0f, 1.0f, 1.0f, 0, 0.0f, leftOnly },
        { "engine B ignores pan A", 1.0f, 0.0f, 0.0f, 2, 0.0f, leftOnly },
        { "centred pan with the voice's offset", 0.5f, 0.5f, 0.3f, 1, 1.0f, rightOnly },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderFixture f;
        f.settings.pan.setCurrentAndTargetValue (c.pan);
        f.settings.panB.setCurrentAndTargetValue (c.panB);
        f.settings.position.setCurrentAndTargetValue (c.position);
        f.settings.engineMode = c.engineMode;
        f.settings.panActive = true;
        auto& v = f.startVoice (220.0);
        v.panPosition = v.panOffset = c.panOffset;
        const auto o = render (f);
        ASSERT_GT (peakOf (o.l) + peakOf (o.r), 0.1f);
        switch (c.expect)
        {
            case leftOnly:  EXPECT_LT (peakOf (o.r), 1.0e-12f); break;
            case rightOnly: EXPECT_LT (peakOf (o.l), 1.0e-12f); break;
            case centre:    EXPECT_EQ (o.l, o.r); break;
        }
    }
}

// Without pan settings away from the centre the voices keep their per-block
// pan gains; "pan" moved off the centre switches the per-sample law on.
TEST (VoicePan, CentredPanKeepsTheBlockGains)
{
    RenderFixture plain, moved;
    for (auto* f : { &plain, &moved })
    {
        auto& v = f->startVoice (220.0);
        v.panLeft = v.panLeftTarget = 1.3f;
        v.panRight = v.panRightTarget = 0.6f;
    }
    moved.settings.pan.setCurrentAndTargetValue (0.25f);
    moved.settings.panB.setCurrentAndTargetValue (0.25f);
    moved.settings.panActive = true;
    const auto a = render (plain), b = render (moved);
    for (size_t i = 0; i < (size_t) length; ++i)
        ASSERT_NEAR (a.l[i] * 0.6f, a.r[i] * 1.3f, 1.0e-6f) << i; // the block gains, unchanged
    EXPECT_GT (peakOf (b.l), peakOf (b.r) * 2.0f);   // pan 0.25: mostly left
}

// Voice level: set directly on the voice's first sample, then a change
// glides with the 3 ms one-pole; the gain is 10^(dB/20) on both sides.
TEST (VoiceLevel, ScalesBothSidesAndGlidesToChanges)
{
    RenderFixture ref, quiet;
    ref.startVoice (330.0);
    quiet.startVoice (330.0);
    quiet.settings.voiceLevelOffset = -20.0f;
    const auto a = render (ref), b = render (quiet);
    const float expected = std::pow (10.0f, -1.0f);
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        ASSERT_NEAR (b.l[i], a.l[i] * expected, 1.0e-5f * std::abs (a.l[i]) + 1.0e-9f) << i;
        ASSERT_NEAR (b.r[i], a.r[i] * expected, 1.0e-5f * std::abs (a.r[i]) + 1.0e-9f) << i;
    }

    // Back to 0 dB: the first samples have barely moved, 30 ms later (ten
    // time constants of the dB value) the level is within 0.1 % of unity.
    quiet.settings.voiceLevelOffset = 0.0f;
    const auto c = render (ref), d = render (quiet);
    int checked = 0;
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        if (std::abs (c.l[i]) < 0.05f)
            continue;
        const float ratio = d.l[i] / c.l[i];
        if (i < 5)
        {
            EXPECT_LT (ratio, 0.2f) << i;
        }
        if (i >= 1440)
        {
            EXPECT_NEAR (ratio, 1.0f, 0.001f) << i;
            ++checked;
        }
    }
    EXPECT_GT (checked, 100);
}

// Filter 2 after filter 1 (SERIAL) or beside it (PARALLEL). An LP at cutoff 1
// passes its input unchanged, so SERIAL LADDER -> LP is the LADDER alone, and
// PARALLEL LADDER + LP is the mean of the LADDER and the dry signal delayed
// by the LADDER's 31 samples. Two equal LADDERs in parallel need no delay.
// (The amp envelope has settled: the amplifier follows the filters.)
TEST (Filter2Routing, SerialAndParallelWithTheAlignmentDelay)
{
    auto setUp = [] (RenderFixture& f, bool filter1, bool filter2, int route, int filter2Type)
    {
        auto& s = f.settings;
        s.filter1.config.type = fenkfilter::ladder;
        s.filter1.config.slope24 = 1;
        s.cutoff.setCurrentAndTargetValue (0.45f);
        s.resonance.setCurrentAndTargetValue (0.3f);
        s.filter1Weight.setCurrentAndTargetValue (filter1 ? 1.0f : 0.0f);
        s.sectionWeight.setCurrentAndTargetValue (1.0f);
        s.filter2.config.type = filter2Type;
        s.filter2.config.slope24 = 1;
        s.filter2.route = route;
        const bool sameLadder = filter2Type == fenkfilter::ladder;
        s.f2Cutoff.setCurrentAndTargetValue (sameLadder ? 0.45f : 1.0f);
        s.f2Resonance.setCurrentAndTargetValue (sameLadder ? 0.3f : 0.0f);
        s.filter2Weight.setCurrentAndTargetValue (filter2 ? 1.0f : 0.0f);
        s.filter2Running = s.filter2Runs = filter2;
        s.ampEnv.sustain = 1.0f;
        f.startVoice (180.0);
        render (f);
    };
    RenderFixture dry, ladder, serial, parallel, twoLadders;
    setUp (dry, false, false, 0, fenkfilter::lp);
    setUp (ladder, true, false, 0, fenkfilter::lp);
    setUp (serial, true, true, 0, fenkfilter::lp);
    setUp (parallel, true, true, 1, fenkfilter::lp);
    setUp (twoLadders, true, true, 1, fenkfilter::ladder);
    const auto x = render (dry), a = render (ladder), s = render (serial), p = render (parallel), pp = render (twoLadders);

    ASSERT_GT (peakOf (a.l), 0.05f);
    float unaligned = 0.0f;
    for (size_t i = 31; i < (size_t) length; ++i)
    {
        ASSERT_NEAR (s.l[i], a.l[i], 1.0e-5f) << i;
        ASSERT_NEAR (p.l[i], 0.5f * (a.l[i] + x.l[i - 31]), 1.0e-5f) << i;
        ASSERT_NEAR (pp.l[i], a.l[i], 1.0e-5f) << i;
        unaligned = std::max (unaligned, std::abs (p.l[i] - 0.5f * (a.l[i] + x.l[i])));
    }
    EXPECT_GT (unaligned, 0.01f); // the delay is audible, not a rounding matter
}

// A change of filter settings fades the section out over 5 ms, switches and
// fades back in over 5 ms; filter 2's settings fade the same way. The LP at
// cutoff 1 passes its input at either slope, so output / reference is the fade.
TEST (FilterTypeChange, FadesOutFiveMillisecondsThenIn)
{
    for (const bool secondFilter : { false, true })
    {
        SCOPED_TRACE (secondFilter ? "filter 2" : "filter 1");
        auto setUp = [secondFilter] (RenderFixture& f)
        {
            auto& s = f.settings;
            s.cutoff.setCurrentAndTargetValue (1.0f);
            s.filter1Weight.setCurrentAndTargetValue (1.0f);
            s.sectionWeight.setCurrentAndTargetValue (1.0f);
            s.filter2Weight.setCurrentAndTargetValue (secondFilter ? 1.0f : 0.0f);
            s.filter2Running = s.filter2Runs = secondFilter;
            s.f2Cutoff.setCurrentAndTargetValue (1.0f);
            f.startVoice (150.0);
        };
        RenderFixture ref, changed;
        setUp (ref);
        setUp (changed);
        render (ref);
        render (changed);
        (secondFilter ? changed.settings.filter2 : changed.settings.filter1).config.slope24 = 1;
        const auto a = render (ref, 512), b = render (changed, 512);

        constexpr float fadeLength = 240.0f; // 5 ms at 48 kHz
        int checked = 0;
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            if (std::abs (a.l[i]) < 0.05f)
                continue;
            const float ratio = b.l[i] / a.l[i];
            if (i <= 236)
                ASSERT_NEAR (ratio, 1.0f - (float) i / fadeLength, 0.01f) << i;
            else if (i >= 246 && i <= 476)
                ASSERT_NEAR (ratio, (float) (i - 241) / fadeLength, 0.01f) << i;
            else if (i >= 486)
            {
                ASSERT_NEAR (ratio, 1.0f, 1.0e-4f) << i;
            }
            ++checked;
        }
        EXPECT_GT (checked, 1000);
    }
}

// The display list: near repeats (within 1/256) show once; more than 16
// positions keep the first and fifteen spread over the rest.
TEST (PositionDisplay, NearRepeatsShowOnceAndLongListsAreThinned)
{
    float list[8];
    int n = 0;
    for (float x : { 0.5f, 0.5f + 1.0f / 512.0f, 0.5f + 1.0f / 128.0f, 0.5f - 1.0f / 300.0f, 0.1f })
        n = fenkdisplay::addDistinctPosition (list, n, x);
    ASSERT_EQ (n, 3);
    EXPECT_EQ (list[1], 0.5f + 1.0f / 128.0f);
    EXPECT_EQ (list[2], 0.1f);

    struct Case { int m; std::vector<int> picks; };
    const Case cases[] = {
        { 5, { 0, 1, 2, 3, 4 } },
        { 16, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { 17, { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { 30, { 0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.m);
        std::vector<float> in ((size_t) c.m);
        for (int k = 0; k < c.m; ++k)
            in[(size_t) k] = (float) k;
        float out[fenkdisplay::maxPositions];
        const int count = fenkdisplay::pickDisplayPositions (in.data(), c.m, out);
        ASSERT_EQ (count, (int) c.picks.size());
        for (int k = 0; k < count; ++k)
            EXPECT_EQ (out[k], (float) c.picks[(size_t) k]) << k;
    }
}

TEST (PositionDisplay, AxisPositionsPerSetKind)
{
    FenkTableSet set (1);
    set.axis1First = 0.25f;
    set.axis1Step = 0.5f / 63.0f;
    float a1 = -1.0f, a2 = -1.0f;
    set.kind = 0;
    EXPECT_FALSE (fenkdisplay::axisDisplayPositions (set, 0.5f, 0.5f, a1, a2));
    EXPECT_EQ (a1, -1.0f);
    set.kind = 1; // frames along axis 1: node 31.5 of 63
    ASSERT_TRUE (fenkdisplay::axisDisplayPositions (set, 0.5f, 0.5f, a1, a2));
    EXPECT_NEAR (a1, 0.5f, 1.0e-5f);
    EXPECT_EQ (a2, -1.0f);
    ASSERT_TRUE (fenkdisplay::axisDisplayPositions (set, 0.1f, 0.5f, a1, a2)); // below the first node
    EXPECT_EQ (a1, 0.0f);
    set.kind = 2; // banks along axis 1, but one bank only
    ASSERT_TRUE (fenkdisplay::axisDisplayPositions (set, 0.9f, 0.5f, a1, a2));
    EXPECT_EQ (a1, 0.0f);
    EXPECT_TRUE (fenkdisplay::framesFollowAxis (FenkTableSet (1)) == false);
}

// The render's display list: the shown position alone without per-voice
// position routes, rebuilt even by a call of 0 samples; with them, voices at
// the same position show once.
TEST (PositionDisplay, RenderPublishesTheShownPosition)
{
    RenderFixture f;
    f.settings.position.setCurrentAndTargetValue (0.3f);
    for (int k = 0; k < 3; ++k)
        f.startVoice (100.0 * (k + 1));
    float out[fenkdisplay::maxPositions];
    EXPECT_EQ (f.render.displayPositions (out), 0);
    float dummy = 0.0f;
    f.render.render (f.pool, f.generator, f.settings, &dummy, nullptr, 0, 0);
    EXPECT_EQ (f.render.displayPositions (out), 1);

    render (f);
    EXPECT_EQ (f.render.shownPosition(), 0.3f);
    ASSERT_EQ (f.render.displayPositions (out), 1);
    EXPECT_EQ (out[0], 0.3f);

    f.settings.perVoice.position = f.settings.perVoice.any = true;
    render (f);
    ASSERT_EQ (f.render.displayPositions (out), 1);
    EXPECT_EQ (out[0], 0.3f);
}

// Where envelope targets have per-voice routes the voice runs its own copy of
// the envelope settings, built from the block's and its own sums; otherwise
// the block's.
TEST (VoiceEnvelopes, PerVoiceRoutesRunTheVoicesOwnSettings)
{
    namespace vm = fenkvoicemod;
    for (const bool perVoice : { false, true })
    {
        SCOPED_TRACE (perVoice);
        RenderFixture f;
        f.settings.ampEnv.attack = 0.5f;
        f.settings.ampEnv.sustain = 1.0f;
        f.settings.envelopeBase[4] = 0.5f; // aattack (no ranges: sums add in seconds)
        f.settings.envelopeBase[6] = 1.0f;
        f.settings.perVoice.ampEnv = perVoice;
        // A stored per-voice value of 1 routed to "aattack": 0.5 - 0.6 s,
        // clamped to 0.001 s.
        vm::Routes routes;
        routes.numSlots = 1;
        routes.slots[0].slot = 0;
        routes.slots[0].source = vm::stored;
        routes.slots[0].weight[vm::ampAttack] = -0.6f;
        routes.slots[0].routed = true;
        routes.target[vm::ampAttack] = routes.any = true;
        f.settings.voiceMod = &routes;
        auto& v = f.startVoice (200.0);
        v.slotOutputs[0] = 1.0f;
        const auto o = render (f);
        if (perVoice)
        {
            EXPECT_EQ (v.ampEnvParams.attack, 0.001f);
            EXPECT_EQ (v.ampEnvParams.sustain, 1.0f);
        }
        const std::vector<float> early (o.l.begin() + 480, o.l.begin() + 960); // 10..20 ms
        if (perVoice)
            EXPECT_GT (peakOf (early), 0.3f);
        else
            EXPECT_LT (peakOf (early), 0.1f);
    }
}

// A kill fade of length L scales the voice by (cos (pi (1 - r/L)) + 1) / 2
// for r = L .. 1, then the voice ends and is silent.
TEST (VoiceKill, FadeFollowsTheRaisedCosineThenEnds)
{
    constexpr int fadeLength = 144;
    RenderFixture ref, killed;
    for (auto* f : { &ref, &killed })
    {
        f->startVoice (260.0);
        render (*f);
    }
    auto& v = killed.pool[0];
    v.killing = true;
    v.killLength = v.killRemaining = fadeLength;
    const auto a = render (ref, 100), b = render (killed, 100);
    int checked = 0;
    for (int k = 0; k < fadeLength; ++k)
    {
        if (std::abs (a.l[(size_t) k]) < 0.01f)
            continue;
        const float r = (float) (fadeLength - k) / (float) fadeLength;
        const float expected = (std::cos (3.14159265f * (1.0f - r)) + 1.0f) * 0.5f;
        ASSERT_NEAR (b.l[(size_t) k] / a.l[(size_t) k], expected, 1.0e-4f) << k;
        ++checked;
    }
    EXPECT_GT (checked, 50);
    EXPECT_FALSE (v.isActive());
    for (int k = fadeLength; k < length; ++k)
        ASSERT_EQ (b.l[(size_t) k], 0.0f) << k;
}

// Pitch beyond +-144 semitones renders exactly as +-144.
TEST (VoicePitch, BeyondTheRangeIsClampedTo144Semitones)
{
    for (const float sign : { 1.0f, -1.0f })
    {
        RenderFixture edge, beyond;
        edge.settings.pitch.setCurrentAndTargetValue (144.0f * sign);
        beyond.settings.pitch.setCurrentAndTargetValue (300.0f * sign);
        edge.startVoice (sign > 0.0f ? 0.05 : 3000.0);
        beyond.startVoice (sign > 0.0f ? 0.05 : 3000.0);
        const auto a = render (edge), b = render (beyond);
        EXPECT_EQ (a.l, b.l);
        EXPECT_EQ (edge.pool[0].phase, beyond.pool[0].phase);
        EXPECT_GT (peakOf (a.l), 0.0f);
    }
}

// A filter that does not run takes new settings at once: a FILTER 2 change
// while FILTER 2 is off does not fade filter 1's sound.
TEST (FilterTypeChange, AFilterThatDoesNotRunSwitchesWithoutAFade)
{
    RenderFixture ref, changed;
    for (auto* f : { &ref, &changed })
    {
        f->settings.cutoff.setCurrentAndTargetValue (0.6f);
        f->settings.filter1Weight.setCurrentAndTargetValue (1.0f);
        f->settings.sectionWeight.setCurrentAndTargetValue (1.0f);
        f->settings.filter2Runs = false;
        f->startVoice (150.0);
        render (*f);
    }
    changed.settings.filter2.config.type = fenkfilter::ladder;
    changed.settings.filter2.route = 1;
    const auto a = render (ref), b = render (changed);
    EXPECT_EQ (a.l, b.l);
    EXPECT_GT (peakOf (a.l), 0.05f);
}
