#include <gtest/gtest.h>
#include "engine/FenkVoiceEffects.h"
#include "RenderTestFixture.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
using fenktest::RenderFixture;

// The render fixture with the voices' effect pass switched on for the given
// types, in the given order.
struct PolyFixture : RenderFixture
{
    explicit PolyFixture (std::initializer_list<int> order, double fs = 48000.0) : RenderFixture (fs)
    {
        scratchL.assign (4096, 0.0f);
        scratchR.assign (4096, 0.0f);
        auto& vfx = settings.voiceFx;
        vfx.any = true;
        vfx.params = &params;
        vfx.scratch[0] = scratchL.data();
        vfx.scratch[1] = scratchR.data();
        vfx.scratchLength = (int) scratchL.size();
        runInVoices (order);
    }

    // The POLY types from now on, in that order.
    void runInVoices (std::initializer_list<int> order)
    {
        auto& vfx = settings.voiceFx;
        vfx.poly = {};
        vfx.order = { -1, -1, -1, -1 };
        vfx.count = 0;
        for (int t : order)
        {
            vfx.poly[(size_t) t] = true;
            vfx.order[(size_t) vfx.count++] = t;
        }
    }

    fenkfx::FxParams params;
    std::vector<float> scratchL, scratchR;
};

// The magnitude of one frequency in a signal (Goertzel, Hann window).
double magnitudeAt (const std::vector<float>& x, size_t from, double hz, double fs)
{
    const size_t n = x.size() - from;
    const double w = 2.0 * M_PI * hz / fs;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) (n - 1));
        re += win * x[from + i] * std::cos (w * (double) i);
        im -= win * x[from + i] * std::sin (w * (double) i);
    }
    return std::sqrt (re * re + im * im) / (double) n;
}

void hardSaturate (fenkfx::FxParams& p)
{
    p.sat.drive = 1.0f;
    p.sat.mix = 1.0f;
    p.sat.type = 0;
}
} // namespace

// POLY saturates each voice on its own: a chord is the sum of its notes
// saturated alone, without the difference tones that saturating the mix
// gives.
TEST (VoiceEffects, PolySaturateHasNoIntermodulationBetweenVoices)
{
    const size_t length = 9728; // whole 256-sample blocks
    auto chord = [&] (bool poly, std::initializer_list<double> notes)
    {
        PolyFixture f ({ fenkfx::typeSaturate });
        hardSaturate (f.params);
        f.settings.voiceFx.any = poly;
        for (double hz : notes)
            f.startVoice (hz);
        std::vector<float> l (length, 0.0f), r (length, 0.0f);
        f.run (l, &r);
        if (! poly)
        {
            // The same effect on the mix, as the rack runs it.
            fenkfx::Saturate sat;
            sat.prepare (rate);
            for (size_t s = 0; s < length; s += 256)
                sat.process (l.data() + s, r.data() + s, 256, f.params.sat);
        }
        return l;
    };

    const auto poly = chord (true, { 200.0, 300.0 });
    const auto low = chord (true, { 200.0 });
    const auto high = chord (true, { 300.0 });
    const auto mono = chord (false, { 200.0, 300.0 });

    for (size_t i = 0; i < length; ++i)
        ASSERT_NEAR (poly[i], low[i] + high[i], 1.0e-5f) << i;
    // 100 Hz is a harmonic of neither note: only the mix's saturation makes it.
    const double polyDiff = magnitudeAt (poly, 2400, 100.0, rate);
    const double monoDiff = magnitudeAt (mono, 2400, 100.0, rate);
    EXPECT_GT (monoDiff, 20.0 * polyDiff);
    EXPECT_GT (magnitudeAt (mono, 2400, 200.0, rate), 0.01);
}

// The voices run their copies in the rack's slot order.
TEST (VoiceEffects, EffectsRunInTheRacksSlotOrder)
{
    const size_t length = 2048;
    auto render = [&] (std::initializer_list<int> order)
    {
        PolyFixture f (order);
        hardSaturate (f.params);
        f.params.sat.bias = 0.4f;
        f.params.grind.type = 1; // HARD CLIP
        f.params.grind.grind = 0.8f;
        f.startVoice (220.0);
        std::vector<float> l (length, 0.0f), r (length, 0.0f);
        f.run (l, &r);
        return std::make_pair (l, f.params);
    };
    // The dry voice: the pass with nothing in its chain.
    const auto dry = render ({}).first;

    for (auto order : { std::vector<int> { 0, 1 }, std::vector<int> { 1, 0 } })
    {
        const auto [wet, params] = order[0] == 0 ? render ({ 0, 1 }) : render ({ 1, 0 });
        fenkfx::Saturate sat;
        fenkfx::Grind grind;
        sat.prepare (rate);
        grind.prepare (rate);
        grind.setWarmUpRequested (true);
        auto l = dry, r = dry;
        for (size_t s = 0; s < length; s += 256)
            for (int t : order)
            {
                if (t == 0)
                    sat.process (l.data() + s, r.data() + s, 256, params.sat);
                else
                    grind.process (l.data() + s, r.data() + s, 256, params.grind, 220.0f);
            }
        for (size_t i = 0; i < length; ++i)
            ASSERT_NEAR (wet[i], l[i], 1.0e-5f) << "order " << order[0] << order[1] << " at " << i;
    }
    const auto a = render ({ 0, 1 }).first, b = render ({ 1, 0 }).first;
    double diff = 0.0;
    for (size_t i = 0; i < length; ++i)
        diff = std::max (diff, (double) std::abs (a[i] - b[i]));
    EXPECT_GT (diff, 0.01);
}

// A released voice keeps its effects ringing after its envelope ended: up to
// 2 s with a POLY DELAY, 0.3 s with SATURATE alone; then the tail stops.
TEST (VoiceEffects, ReleasedVoiceRingsOutItsTailThenStops)
{
    struct Case
    {
        std::initializer_list<int> order;
        double maxTail;
        bool echoes;
    };
    for (const auto& c : { Case { { fenkfx::typeDelay }, 2.0, true }, Case { { fenkfx::typeSaturate }, 0.3, false } })
    {
        PolyFixture f (c.order);
        f.params.delay.time = 0.1f;
        f.params.delay.feedback = 0.6f;
        f.params.delay.mix = 0.5f;
        f.settings.ampEnv.release = 0.005f;
        auto& v = f.startVoice (440.0);

        std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
        f.run (l, &r);
        v.ampEnv.gateOff (f.settings.ampEnv.mode);

        // Render in 256-sample blocks until the envelope has ended.
        int block = 0;
        for (; v.isActive() && block < 100; ++block)
        {
            std::vector<float> bl (256, 0.0f), br (256, 0.0f);
            f.run (bl, &br);
        }
        ASSERT_FALSE (v.isActive());
        EXPECT_GT (v.tailSamples, 0);

        // After the envelope: echoes (or nothing), until the counter ends.
        float ringing = 0.0f;
        int tailBlocks = 0;
        while (v.tailSamples > 0 && tailBlocks < 2000)
        {
            std::vector<float> bl (256, 0.0f), br (256, 0.0f);
            f.run (bl, &br);
            for (float x : bl)
            {
                ASSERT_TRUE (std::isfinite (x));
                ringing = std::max (ringing, std::abs (x));
            }
            ++tailBlocks;
        }
        EXPECT_LE (tailBlocks * 256, (int) (c.maxTail * rate) + 256);
        if (c.echoes)
        {
            EXPECT_GT (ringing, 0.01f);
        }
        // Once stopped, the voice is silent and free again.
        std::vector<float> bl (1024, 0.0f), br (1024, 0.0f);
        f.run (bl, &br);
        for (float x : bl)
            ASSERT_EQ (x, 0.0f);
        EXPECT_EQ (v.tailSamples, 0);
    }
}

// The per-voice DELAY: time at most 0.5 s, scaled by the key ratio.
TEST (VoiceEffects, PerVoiceDelayClampsTimeAndFollowsTheKey)
{
    EXPECT_FLOAT_EQ (fenkvoicefx::delayKeyRatio (261.63), 1.0f);
    EXPECT_NEAR (fenkvoicefx::delayKeyRatio (523.26), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (fenkvoicefx::delayKeyRatio (1.0), 261.63f / 20.0f);
    EXPECT_FLOAT_EQ (fenkvoicefx::delayKeyRatio (100000.0), 0.05f);

    // An impulse into one voice's buffers; the first echo's position.
    struct Case
    {
        float time;
        bool key;
        double hz;
        int echoAt;
    };
    const Case cases[] = { { 2.0f, false, 440.0, 24000 }, { 0.2f, false, 440.0, 9600 },
                           { 0.2f, true, 261.63, 9600 }, { 0.2f, true, 523.26, 4800 } };
    for (const auto& c : cases)
    {
        PolyFixture f ({ fenkfx::typeDelay });
        f.params.delay.time = c.time;
        f.params.delay.key = c.key;
        f.params.delay.mix = 1.0f;
        f.params.delay.feedback = 0.0f;
        auto& v = f.startVoice (c.hz);
        std::vector<float> out (30000, 0.0f), outR (30000, 0.0f);
        for (int s = 0; s < (int) out.size(); s += 256)
        {
            const int n = std::min (256, (int) out.size() - s);
            fenkvoicefx::beginCall (f.pool, n);
            v.hasAudio = true;
            if (s == 0)
                v.effectLeft[0] = v.effectRight[0] = 1.0f;
            fenkvoicefx::runPass (f.pool, f.settings.voiceFx, out.data() + s, outR.data() + s, 0, n, rate);
        }
        int first = -1;
        for (int i = 0; i < (int) out.size() && first < 0; ++i)
            if (std::abs (out[(size_t) i]) > 0.05f)
                first = i;
        EXPECT_NEAR (first, c.echoAt, 2) << c.time << " " << c.hz;
    }
}

// The rack's on/off ramp crossfades each voice's SATURATE with its dry
// signal; the copy resets once when the effect is fully off.
TEST (VoiceEffects, RackRampCrossfadesWetAndDry)
{
    const int n = 256;
    auto render = [&] (const float* ramp, bool fullyOff, std::vector<float>& l, bool effects)
    {
        PolyFixture f (effects ? std::initializer_list<int> { fenkfx::typeSaturate } : std::initializer_list<int> {});
        hardSaturate (f.params);
        f.settings.voiceFx.ramps[0] = ramp;
        f.settings.voiceFx.fullyOff[0] = fullyOff;
        auto& v = f.startVoice (330.0);
        std::vector<float> r (l.size(), 0.0f);
        f.run (l, &r, n);
        return v.effectOffReset[0];
    };
    std::vector<float> ramp ((size_t) n);
    for (int i = 0; i < n; ++i)
        ramp[(size_t) i] = 1.0f - (float) i / (float) (n - 1);
    std::vector<float> dry ((size_t) n, 0.0f), wet ((size_t) n, 0.0f), faded ((size_t) n, 0.0f);
    render (nullptr, false, dry, false);
    render (nullptr, false, wet, true);
    EXPECT_FALSE (render (ramp.data(), false, faded, true));
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (faded[(size_t) i], dry[(size_t) i] + (wet[(size_t) i] - dry[(size_t) i]) * ramp[(size_t) i], 1.0e-5f);

    std::vector<float> zeros ((size_t) (3 * n), 0.0f), off ((size_t) (3 * n), 0.0f), dry3 ((size_t) (3 * n), 0.0f);
    EXPECT_TRUE (render (zeros.data(), true, off, true));
    render (nullptr, false, dry3, false);
    for (size_t i = 0; i < off.size(); ++i)
        ASSERT_NEAR (off[i], dry3[i], 1.0e-6f);
}

// Every rate, all four effects per voice at harsh settings: finite output.
TEST (VoiceEffects, AllFourPerVoiceStayFiniteAtEveryRate)
{
    for (double fs : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        PolyFixture f ({ fenkfx::typeDelay, fenkfx::typeChorus, fenkfx::typeGrind, fenkfx::typeSaturate }, fs);
        hardSaturate (f.params);
        f.params.sat.feedback = 1.0f;
        f.params.grind.feedback = 1.0f;
        f.params.chorus.feedback = 0.95f;
        f.params.delay.feedback = 1.0f;
        f.params.delay.taps = 64;
        f.params.delay.key = true;
        for (double hz : { 30.0, 440.0, 5000.0 })
            f.startVoice (hz);
        std::vector<float> l ((size_t) (fs * 0.2), 0.0f), r (l.size(), 0.0f);
        f.run (l, &r, 333);
        float peakOut = 0.0f;
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << fs << " " << i;
            peakOut = std::max (peakOut, std::abs (l[i]));
        }
        EXPECT_GT (peakOut, 0.01f) << fs;
    }
}

// A call longer than the voices' buffers renders in pieces, with the same
// result as shorter calls.
TEST (VoiceEffects, LongCallsRenderInPieces)
{
    auto render = [] (int block)
    {
        PolyFixture f ({ fenkfx::typeSaturate });
        hardSaturate (f.params);
        f.startVoice (220.0);
        std::vector<float> l (3000, 0.0f), r (3000, 0.0f);
        f.run (l, &r, block);
        return l;
    };
    const auto longCalls = render (1500), shortCalls = render (100);
    for (size_t i = 0; i < longCalls.size(); ++i)
        ASSERT_NEAR (longCalls[i], shortCalls[i], 1.0e-5f) << i;
}

// The voices' share of a DELAY (hand-over, bypass fade) crossfades its
// output with the input; a restart clears the echoes still on their way,
// once per block.
TEST (VoiceEffects, VoiceShareCrossfadesAndRestartClearsTheCopy)
{
    // The impulse now, and the loudest sample around its echo 480 samples on.
    auto run = [] (float shareValue, bool restartSecondBlock)
    {
        PolyFixture f ({ fenkfx::typeDelay });
        f.params.delay.time = 0.01f;
        f.params.delay.mix = 1.0f;
        f.params.delay.feedback = 0.0f;
        auto& v = f.startVoice (440.0);
        std::vector<float> share (256, shareValue);
        f.settings.voiceFx.weights[fenkfx::typeDelay] = shareValue < 1.0f ? share.data() : nullptr;

        std::vector<float> out (1024, 0.0f), outR (1024, 0.0f);
        for (int s = 0; s < (int) out.size(); s += 256)
        {
            f.settings.voiceFx.restart[fenkfx::typeDelay] = restartSecondBlock && s == 256;
            // The block in two calls: the restart acts at the first alone.
            for (int start : { 0, 128 })
            {
                fenkvoicefx::beginCall (f.pool, 128);
                v.hasAudio = true;
                // An impulse at the start of the first two blocks.
                if (s <= 256 && start == 0)
                    v.effectLeft[0] = v.effectRight[0] = 1.0f;
                fenkvoicefx::runPass (f.pool, f.settings.voiceFx, out.data() + s, outR.data() + s, start, 128, rate);
            }
        }
        float echo = 0.0f, secondEcho = 0.0f;
        for (int i = 470; i < 490; ++i)
        {
            echo = std::max (echo, std::abs (out[(size_t) i]));
            secondEcho = std::max (secondEcho, std::abs (out[(size_t) (i + 256)]));
        }
        return std::make_tuple (out[0], echo, secondEcho);
    };
    const auto [now, echo, secondEcho] = run (1.0f, false);
    EXPECT_NEAR (now, 0.0f, 1.0e-4f);
    ASSERT_GT (echo, 0.2f);
    for (float share : { 0.5f, 0.0f })
    {
        const auto r = run (share, false);
        EXPECT_NEAR (std::get<0> (r), 1.0f - share, 1.0e-4f) << share;
        EXPECT_NEAR (std::get<1> (r), share * echo, 1.0e-3f) << share;
    }
    // The restart drops the first echo, not the impulse the block brought.
    const auto restarted = run (1.0f, true);
    EXPECT_LT (std::get<1> (restarted), 1.0e-4f);
    EXPECT_NEAR (std::get<2> (restarted), secondEcho, 1.0e-4f);
}

// A voice whose effect copies ran (all of them, or some while the others
// stayed off) and which starts again sounds, sample for sample, like a fresh
// one: the note-on's reset leaves nothing of the last note in any copy,
// whether it skips the copies that did not run or not.
TEST (VoiceEffects, ARestartedVoicesEffectsHoldNothingOfItsLastNote)
{
    // The voice's effect pass over a test signal, in calls of 200 samples.
    auto pass = [] (PolyFixture& f, FenkVoice& v, int calls, float pitch)
    {
        std::vector<float> l ((size_t) calls * 200, 0.0f), r (l.size(), 0.0f);
        for (int c = 0; c < calls; ++c)
        {
            fenkvoicefx::beginCall (f.pool, 200);
            v.hasAudio = true;
            for (int k = 0; k < 200; ++k)
            {
                const int t = c * 200 + k;
                v.effectLeft[(size_t) k] = 0.6f * std::sin (pitch * (float) t) + (t % 331 == 0 ? 0.9f : 0.0f);
                v.effectRight[(size_t) k] = 0.5f * std::cos (1.3f * pitch * (float) t);
            }
            fenkvoicefx::runPass (f.pool, f.settings.voiceFx, l.data() + c * 200, r.data() + c * 200, 0, 200, rate);
        }
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };
    auto harsh = [] (fenkfx::FxParams& p)
    {
        hardSaturate (p);
        p.sat.feedback = 0.5f;
        p.grind.feedback = 0.6f;
        p.chorus.feedback = 0.7f;
        p.delay.time = 0.005f;
        p.delay.feedback = 0.7f;
        p.delay.mix = 0.6f;
    };
    const std::initializer_list<int> all { fenkfx::typeGrind, fenkfx::typeSaturate, fenkfx::typeDelay, fenkfx::typeChorus };
    PolyFixture freshFixture (all);
    harsh (freshFixture.params);
    auto& freshVoice = freshFixture.startVoice (440.0);
    const auto want = pass (freshFixture, freshVoice, 12, 0.031f);

    struct Case
    {
        std::initializer_list<int> before;
        bool restartedCopies;  // the rack restarted the copies in the last note
    };
    for (const auto& c : { Case { all, false }, Case { { fenkfx::typeGrind }, false },
                           Case { { fenkfx::typeDelay, fenkfx::typeSaturate }, false },
                           Case { { fenkfx::typeSaturate }, true }, Case { {}, false } })
    {
        SCOPED_TRACE (testing::Message() << c.before.size() << " types ran before" << (c.restartedCopies ? ", restarted" : ""));
        PolyFixture f (c.before);
        harsh (f.params);
        auto& v = f.startVoice (440.0);
        (void) pass (f, v, 9, 0.047f);
        if (c.restartedCopies)
        {
            f.settings.voiceFx.restart.fill (true);
            (void) pass (f, v, 3, 0.047f);
            f.settings.voiceFx.restart.fill (false);
        }
        f.runInVoices (all);
        v.resetEffects();
        const auto got = pass (f, v, 12, 0.031f);
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ (got[i], want[i]) << "sample " << i;
    }
}
