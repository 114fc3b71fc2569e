/*
 * Runs the whole effect rack on generated audio and checks what a listener or host would notice.
 * Covered are the bypass fades, the ring-out of a bypassed effect, constant latency, independence
 * from the block size and recovery from non-finite input. A fixture prepares the rack and feeds it
 * block by block, advancing the modulation switches before each process call. Results are compared
 * bit for bit where the rack must be transparent, and against a computed curve during fades.
 */
#include <gtest/gtest.h>
#include "fx/FenkFxRack.h"
#include "support/FenkTestUtils.h"

#include <cmath>
#include <random>

using namespace fenkfx;

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    explicit Stereo (int n) : left ((size_t) n), right ((size_t) n) {}
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

// A fixed seed gives the same signal on every run; another seed gives fresh input within a test.
// Level 0 produces silence.
Stereo noise (int n, unsigned seed = 1, float level = 0.5f)
{
    Stereo s (n);
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-level, level);
    for (int i = 0; i < n; ++i) { s.left[(size_t) i] = d (gen); s.right[(size_t) i] = d (gen); }
    return s;
}

// The fade curve the rack is measured against: 0 at the start, 0.5 halfway, 1 at the end, held
// flat outside.
float sCurve (float x) { return x <= 0 ? 0.0f : (x >= 1 ? 1.0f : 0.5f - 0.5f * std::cos (3.14159265358979f * x)); }

// A rack prepared at 48 kHz with the given effects active from the start.
struct RackFixture
{
    // Effects named here are switched on before prepare, so they start at full level. Calling
    // setBypassed after construction starts a fade instead.
    explicit RackFixture (std::initializer_list<int> activeAtPrepare = {})
    {
        for (int t : activeAtPrepare)
            rack.setBypassed (t, false);
        rack.prepare (rate);
    }

    // Processes in place. The switches advance by the same count as the audio of each block,
    // including the shorter last one, or their ramps would drift from the signal.
    void run (Stereo& s, int blockSize)
    {
        for (int start = 0; start < s.size(); start += blockSize)
        {
            const int n = std::min (blockSize, s.size() - start);
            rack.advanceModSwitches (n, rate);
            rack.process (s.left.data() + start, s.right.data() + start, n, params, rate, 120.0, 220.0f);
        }
    }

    FxRack rack;
    FxParams params;
};
} // namespace

TEST (FxRack, DefaultStateLeavesTheBlockBitIdentical)
{
    RackFixture f;
    auto in = noise (4096);
    auto out = in;
    f.run (out, 512);
    EXPECT_EQ (in.left, out.left);
    EXPECT_EQ (in.right, out.right);
    // With everything bypassed and settled the rack must also report that it has no work, since a
    // caller can skip it on that answer.
    EXPECT_FALSE (f.rack.needsProcessing());
}

TEST (FxRack, UnbypassFadesInWithTheRaisedCosine)
{
    RackFixture f;
    f.params.sat.drive = 0.8f;
    f.rack.setBypassed (typeSaturate, false);
    auto block = noise (1024);
    f.rack.advanceModSwitches (block.size(), rate);
    f.rack.process (block.left.data(), block.right.data(), block.size(), f.params, rate, 120.0, 220.0f);

    // 15 ms at 48 kHz are 720 samples. The first sample already has one step, so index 359 is at
    // 360 / 720 with gain 0.5, and index 719 reaches 1. The block of 1024 holds the whole fade.
    const float step = (float) (1.0 / (0.015 * rate));
    const float* g = f.rack.lastWetGains();
    for (int i : { 0, 1, 100, 359, 500, 719, 800 })
        EXPECT_NEAR (g[i], sCurve (std::min ((float) (i + 1) * step, 1.0f)), 1.0e-4f) << i;
}

TEST (FxRack, FadeOutToZeroResetsAndThenPassesThrough)
{
    RackFixture f ({ typeSaturate, typeGrind });
    f.params.sat.drive = 0.9f;
    f.params.sat.feedback = 0.5f;
    auto warm = noise (4800);
    f.run (warm, 480);
    f.rack.setBypassed (typeSaturate, true);
    f.rack.setBypassed (typeGrind, true);
    // 960 samples are longer than the 720 of a fade, so both effects reach zero within this run.
    auto fade = noise (960, 2);
    f.run (fade, 480); // 20 ms: both fades reach zero
    EXPECT_EQ (f.rack.bypassFadePosition (typeSaturate), 0.0f);

    auto in = noise (2048, 3);
    auto out = in;
    f.run (out, 512);
    EXPECT_EQ (in.left, out.left);
    EXPECT_FALSE (f.rack.needsProcessing());
}

TEST (FxRack, ChorusAndReverbStayDryAfterUnbypassBeforeTheirFade)
{
    struct Case { int type; double muteSeconds; };
    for (const auto c : { Case { typeChorus, 0.075 }, Case { typeReverb, 0.12 } })
    {
        RackFixture f;
        f.rack.setBypassed (c.type, false);
        const int n = (int) (0.2 * rate);
        auto block = noise (n);
        f.rack.advanceModSwitches (n, rate);
        f.rack.process (block.left.data(), block.right.data(), n, f.params, rate, 120.0, 220.0f);
        // The mute lasts 3600 samples for the chorus and 5760 for the reverb. The block of 9600
        // holds the mute and the fade after it, so one array of gains covers both.
        const int mute = (int) (c.muteSeconds * rate);
        const float* g = f.rack.lastWetGains();
        EXPECT_EQ (g[mute - 1], 0.0f) << c.type;
        EXPECT_GT (g[mute], 0.0f) << c.type;
        // The fade counts from the end of the mute, so 100 samples later it stands at step 101 of
        // 720.
        EXPECT_NEAR (g[mute + 100], sCurve (101.0f / (float) (0.015 * rate)), 1.0e-4f) << c.type;
    }
}

TEST (FxRack, BypassedRezn8rRingsOutThenClears)
{
    RackFixture f;
    f.rack.setBypassed (typeRezn8r, false);
    auto block = noise (4800);
    f.run (block, 480);
    f.rack.setBypassed (typeRezn8r, true);

    int samplesUntilCleared = 0;
    // Silence goes in so that only the tail keeps the rack busy. The limit of 100 blocks, one
    // second, ends the loop even if the tail never clears.
    for (int b = 0; b < 100 && f.rack.needsProcessing(); ++b)
    {
        auto silent = noise (480, 9, 0.0f);
        f.run (silent, 480);
        samplesUntilCleared += 480;
    }
    EXPECT_FALSE (f.rack.needsProcessing());
    // The tail must last at least 0.25 s, 12000 samples or 25 blocks. Two further blocks are
    // allowed, because the end is noticed only at block boundaries.
    EXPECT_GE (samplesUntilCleared, (int) (0.25 * rate));
    EXPECT_LE (samplesUntilCleared, (int) (0.25 * rate) + 960);
}

TEST (FxRack, ModSwitchedOffOversampledEffectsKeepTheirLatency)
{
    struct Case { int type, oversampling, grindType, latency; };
    const Case cases[] = {
        { typeSaturate, 2, 0, 47 }, { typeSaturate, 1, 0, 31 },
        { typeGrind, 0, 0, 47 }, { typeGrind, 0, 1, 47 }, { typeGrind, 0, 2, 47 },
    };
    for (const auto& c : cases)
    {
        RackFixture f ({ c.type });
        f.params.sat.oversampling = c.oversampling;
        f.params.grind.type = c.grindType;
        f.rack.setModSwitch (c.type, false);
        // Silence for 50 ms outlasts the ramp and leaves any delay line empty, so nothing but the
        // impulse can appear afterwards.
        auto settle = noise (2400, 5, 0.0f);
        f.run (settle, 480); // the 10 ms switch ramp ends
        ASSERT_TRUE (f.rack.isModSwitchedOff (c.type));

        Stereo impulse (256);
        impulse.left[0] = impulse.right[0] = 1.0f;
        f.run (impulse, 256);
        // The impulse must come out unchanged and exactly as late as the active effect would be.
        // Otherwise modulating the switch would shift the signal in time.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ (impulse.left[(size_t) i], i == c.latency ? 1.0f : 0.0f) << "type " << c.type << " sample " << i;
    }
}

TEST (FxRack, LatencyReport)
{
    FxRack rack;
    // The arguments are the saturator's oversampling setting and the grind type. Only effects that
    // are not bypassed count.
    EXPECT_EQ (rack.latencySamples (2, 0), 0); // all bypassed
    rack.setBypassed (typeSaturate, false);
    EXPECT_EQ (rack.latencySamples (2, 0), 47);
    EXPECT_EQ (rack.latencySamples (1, 0), 31);
    EXPECT_EQ (rack.latencySamples (-1, 0), 0);
    rack.setBypassed (typeGrind, false);
    // Both are active here, and their delays add up: 31 + 47 = 78.
    EXPECT_EQ (rack.latencySamples (1, 2), 78);
    EXPECT_EQ (rack.latencySamples (0, 3), 0);
    EXPECT_EQ (rack.latencySamples (0, -1), 0); // read unsigned
}

TEST (FxRack, LongBlocksMatchShortBlocks)
{
    // Each call builds its own rack with the same settings, so the two runs share no state.
    auto make = []
    {
        auto f = std::make_unique<RackFixture> (std::initializer_list<int> { typeSaturate, typeGrind });
        f->params.sat.oversampling = 2;
        f->params.sat.drive = 0.7f;
        f->params.grind.type = 0;
        f->params.grind.folds = 0.4f;
        return f;
    };
    auto a = make();
    auto b = make();
    auto longBlock = noise (20000, 11);
    auto shortBlocks = longBlock;
    // One call with all 20000 samples against 39 blocks of 512 and a last one of 32. Exact
    // equality means that no state may depend on where a block ends.
    a->run (longBlock, 20000);
    b->run (shortBlocks, 512);
    EXPECT_EQ (longBlock.left, shortBlocks.left);
    EXPECT_EQ (longBlock.right, shortBlocks.right);
}

TEST (FxRack, NonFiniteInputDoesNotStickInAnyState)
{
    for (int os = 0; os <= 2; ++os)
    {
        RackFixture f ({ typeSaturate, typeGrind });
        f.params.sat.oversampling = os;
        f.params.sat.feedback = 0.9f;
        f.params.grind.feedback = 1.0f;
        auto block = noise (4096, 4);
        // One channel gets NaN and the other infinity, with feedback on in both effects, so a bad
        // value that entered a loop would keep returning.
        block.left[10] = std::numeric_limits<float>::quiet_NaN();
        block.right[10] = std::numeric_limits<float>::infinity();
        f.run (block, 512);
        // The check starts right after the bad sample and runs to the end, so it also covers the
        // time when that sample would leave the oversamplers' delay.
        for (int i = 11; i < block.size(); ++i)
            ASSERT_TRUE (std::isfinite (block.left[(size_t) i]) && std::isfinite (block.right[(size_t) i])) << "os " << os << " at " << i;
    }
}

TEST (FxRack, MonoProcessesOneChannel)
{
    RackFixture f ({ typeSaturate });
    f.params.sat.drive = 1.0f;
    auto in = noise (1024);
    std::vector<float> left = in.left;
    f.rack.advanceModSwitches (1024, rate);
    // A null right channel means mono. The output has to differ from the input, which shows that
    // the left channel was still processed.
    f.rack.process (left.data(), nullptr, 1024, f.params, rate, 120.0, 220.0f);
    EXPECT_NE (left, in.left);
    for (float v : left)
        ASSERT_TRUE (std::isfinite (v));
}
