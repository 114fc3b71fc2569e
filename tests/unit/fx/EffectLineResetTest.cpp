// A note-on resets a voice's DELAY and CHORUS lines by clearing only the part
// written since the last reset. Whatever was written before (a part of the
// line, all of it, or many times round), the reset effect must then sound
// exactly like a freshly prepared one.
#include <gtest/gtest.h>
#include "fx/FenkChorus.h"
#include "fx/FenkDelay.h"

#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
constexpr double rate = 48000.0;

template <typename Effect, typename Params>
void run (Effect& fx, const Params& p, std::vector<float>& l, std::vector<float>& r)
{
    for (size_t at = 0; at < l.size(); at += 512)
    {
        const int n = (int) std::min<size_t> (512, l.size() - at);
        fx.process (l.data() + at, r.data() + at, n, p, rate, 120.0);
    }
}

std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = u (rng);
    return x;
}

// Writes `written` samples of loud noise into one instance, resets it, and
// compares what it then makes of an impulse and noise with a fresh instance.
template <typename Effect, typename Params, typename Prepare>
void expectResetLikeFresh (const Params& p, Prepare prepare, const std::vector<int>& writtenLengths)
{
    for (int written : writtenLengths)
    {
        Effect used, fresh;
        prepare (used);
        prepare (fresh);
        auto l = noise ((size_t) written, 1), r = noise ((size_t) written, 2);
        run (used, p, l, r);
        used.reset();

        auto probeL = noise (30000, 3), probeR = noise (30000, 4);
        probeL[0] = probeR[0] = 1.0f;
        auto freshL = probeL, freshR = probeR;
        run (used, p, probeL, probeR);
        run (fresh, p, freshL, freshR);
        for (size_t i = 0; i < probeL.size(); ++i)
        {
            ASSERT_EQ (probeL[i], freshL[i]) << "written " << written << ", sample " << i;
            ASSERT_EQ (probeR[i], freshR[i]) << "written " << written << ", sample " << i;
        }
    }
}
} // namespace

TEST (EffectLineReset, DelayAfterAnyWrittenLengthSoundsLikeFresh)
{
    DelayParams p;
    p.type = Delay::typePingPong;
    p.time = 0.2f;
    p.taps = 3;
    p.feedback = 0.9f;
    p.mix = 1.0f;
    Delay probe;
    probe.prepare (rate, 0.5);
    const int length = probe.lineLength();
    expectResetLikeFresh<Delay> (p, [] (Delay& d) { d.prepare (rate, 0.5); },
                                 { 0, 1, 511, length - 1, length, length + 1, 3 * length + 777 });
}

TEST (EffectLineReset, ChorusAfterAnyWrittenLengthSoundsLikeFresh)
{
    ChorusParams p;
    p.depth = 1.0f;
    p.center = 1.0f;
    p.feedback = 0.9f;
    p.mix = 1.0f;
    Chorus probe;
    probe.prepare (rate);
    const int length = probe.lineLength();
    expectResetLikeFresh<Chorus> (p, [] (Chorus& c) { c.prepare (rate); },
                                  { 0, 1, length - 1, length, length + 1, 5 * length + 3 });
}

TEST (EffectLineReset, PrepareForAnotherRateStartsClean)
{
    // A line grown by prepare after use: the reset after it must not trust a
    // length written into the old line.
    DelayParams p;
    p.type = Delay::typeStereo;
    p.feedback = 0.8f;
    p.mix = 1.0f;
    Delay used, fresh;
    used.prepare (22050.0, 0.5);
    auto l = noise (40000, 5), r = noise (40000, 6);
    for (size_t at = 0; at < l.size(); at += 512)
        used.process (l.data() + at, r.data() + at, (int) std::min<size_t> (512, l.size() - at), p, 22050.0, 120.0);
    used.prepare (rate, 0.5);
    used.reset();
    fresh.prepare (rate, 0.5);
    auto probeL = noise (30000, 7), probeR = noise (30000, 8);
    auto freshL = probeL, freshR = probeR;
    run (used, p, probeL, probeR);
    run (fresh, p, freshL, freshR);
    EXPECT_EQ (probeL, freshL);
    EXPECT_EQ (probeR, freshR);
}
