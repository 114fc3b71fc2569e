/*
 * Tests the Rezn8r resonator, alone and inside FxRack, by feeding it noise, tones or silence and
 * measuring what comes out. The helpers build a one-note setting, push a stereo signal through in
 * blocks, and measure a tone's level or the RMS over a span, often a late one so that start-up
 * does not count. Settings are passed with each block, so a test changes one simply by editing the
 * struct between runs, while the ring, the voice records and the frame history stay in the effect.
 * Further tests cover the voice table and the snapshot slots, which are filled on request and read
 * by sequence number.
 */
#include <gtest/gtest.h>
#include "fx/FenkFxRack.h"
#include "fx/FenkRezChords.h"
#include "fx/FenkRezn8r.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
constexpr double rate = 48000.0;

RezParams oneNote (float hz, int id = 500)
{
    // Switches off drift, tilt, bloom and spread so that pitch, partial levels and stereo position
    // stay put, and uses mix 1 so that the output is the wet signal. Tests turn single settings
    // back on.
    RezParams p;
    p.noteCount = 1;
    p.noteHz[0] = hz;
    p.noteId[0] = id;
    p.drift = 0.0f;
    p.mix = 1.0f;
    p.tilt = 0.0f;
    p.bloom = 0.0f;
    p.spread = 0.0f;
    return p;
}

std::unique_ptr<Rezn8r> makeRez()
{
    auto r = std::make_unique<Rezn8r>();
    r->prepare (rate);
    return r;
}

std::vector<float> noise (int n, float level, unsigned seed = 7)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-level, level);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = d (gen);
    return x;
}

// Runs the effect over a mono-mirrored stereo signal in 256-sample blocks.
void run (Rezn8r& r, std::vector<float>& l, std::vector<float>& rr, const RezParams& p, int block = 256)
{
    // Processes in place, so the input is overwritten. The loop follows the length of l, so rr
    // must be at least as long; the last block may be shorter than the rest.
    for (size_t i = 0; i < l.size(); i += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, l.size() - i);
        r.process (l.data() + i, rr.data() + i, n, p);
    }
}

// Level of a frequency in a signal (Goertzel magnitude, normalised).
double toneLevel (const std::vector<float>& x, size_t from, double hz)
{
    double s1 = 0.0, s2 = 0.0;
    const double c = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * hz / rate);
    for (size_t i = from; i < x.size(); ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // Rounding can push a power near zero slightly negative, hence the clamp before the root.
    // Dividing by the span length makes spans comparable; a sine of amplitude 1 on the measured
    // frequency reads about 0.5.
    return std::sqrt (std::max (power, 0.0)) / (double) (x.size() - from);
}

bool allFiniteSamples (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            return false;
    return true;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    // The divisor is at least 1, so an empty span gives 0 and not a NaN.
    return std::sqrt (s / (double) std::max<size_t> (to - from, 1));
}
} // namespace

TEST (Rezn8r, NoNotesPassesTheDryBlendAndPublishesEmptySnapshots)
{
    auto r = makeRez();
    RezParams p;
    // Without notes the wet path is silent, so mix 0.25 leaves exactly the dry share: 0.75 times
    // the input.
    p.mix = 0.25f;
    auto l = noise (8192, 0.5f);
    auto rr = l;
    const auto dry = l;
    run (*r, l, rr, p);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_NEAR (l[i], 0.75f * dry[i], 1.0e-6f) << i;
    EXPECT_EQ (r->uiBuffer().sequence.load(), 0); // nobody asked

    // The test plays the UI's part: it stores a request, and the effect clears it to 0 when it has
    // published. Sequence 1 lands in slot 1, since the low bit of the sequence picks one of two
    // slots, and the slot's stamp repeats the number.
    r->uiBuffer().request.store (RezUiBuffer::requestFine);
    run (*r, l, rr, p);
    EXPECT_EQ (r->uiBuffer().request.load(), 0);
    const int seq = r->uiBuffer().sequence.load();
    ASSERT_EQ (seq, 1);
    const auto& slot = r->uiBuffer().slots[1];
    EXPECT_EQ (slot.stamp, 1);
    EXPECT_EQ (slot.bands, 0);
    EXPECT_EQ (slot.noteCount, 0);
    EXPECT_EQ (slot.partialCount, 0);
}

TEST (Rezn8r, RootNoteRingsAtItsHarmonicsAndStretchMovesThem)
{
    struct Case { float stretch; double partial2Hz, notPartialHz; };
    // Partial n sits at 220 n^(1 + 0.15 stretch). At stretch 1 the second moves from 440 to about
    // 488 Hz, so 440 must then be weak, and the third moves from 660 to about 778 Hz. The
    // unstretched case checks 486.5 Hz, close to where the stretched partial would be.
    const Case cases[] = {
        { 0.0f, 440.0, 486.5 },
        { 1.0f, 220.0 * std::pow (2.0, 1.15), 440.0 },
    };
    for (const auto& c : cases)
    {
        auto r = makeRez();
        auto p = oneNote (220.0f);
        p.width = 0.0f;
        p.stretch = c.stretch;
        auto l = noise (48000, 0.25f);
        auto rr = noise (48000, 0.25f, 11);
        run (*r, l, rr, p);
        ASSERT_TRUE (allFiniteSamples (l.data(), (int) l.size()));
        // Skips the first 8192 samples so that the build-up of the ring does not blur the result.
        // 330 and 550 Hz lie halfway between unstretched harmonics and serve as the floor.
        const double fundamental = toneLevel (l, 8192, 220.0);
        EXPECT_GT (fundamental, 8.0 * toneLevel (l, 8192, 330.0)) << c.stretch;
        EXPECT_GT (toneLevel (l, 8192, c.partial2Hz), 8.0 * toneLevel (l, 8192, c.notPartialHz)) << c.stretch;
        EXPECT_GT (toneLevel (l, 8192, 660.0 * (c.stretch > 0.0f ? std::pow (3.0, 0.15) : 1.0)),
                   4.0 * toneLevel (l, 8192, 550.0)) << c.stretch;
    }
}

TEST (Rezn8r, MonoBusWritesOnlyTheLeftChannel)
{
    auto r = makeRez();
    auto p = oneNote (330.0f);
    auto l = noise (16384, 0.3f);
    // Blocks of 100 samples with a null right pointer, which the effect must accept without
    // touching a second channel.
    for (size_t i = 0; i < l.size(); i += 100)
        r->process (l.data() + i, nullptr, (int) std::min<size_t> (100, l.size() - i), p);
    EXPECT_TRUE (allFiniteSamples (l.data(), (int) l.size()));
    EXPECT_GT (toneLevel (l, 4096, 330.0), 8.0 * toneLevel (l, 4096, 400.0));
}

TEST (Rezn8r, NinthNoteCutsThePartialBudget)
{
    auto r = makeRez();
    RezParams p;
    // Nine notes with 64 partials each would need 576, over the budget of 8 x 64 = 512. With 56
    // each they take 504.
    p.partials = 64;
    p.noteCount = 9;
    for (int i = 0; i < 9; ++i)
    {
        p.noteHz[(size_t) i] = 110.0f * std::pow (2.0f, (float) i / 12.0f);
        p.noteId[(size_t) i] = 100 + i;
    }
    auto l = noise (4096, 0.2f);
    auto rr = l;
    r->uiBuffer().request.store (RezUiBuffer::requestCoarse);
    run (*r, l, rr, p);
    const int seq = r->uiBuffer().sequence.load();
    ASSERT_GT (seq, 0);
    // The low bit of the sequence number selects the slot that was written last.
    const auto& slot = r->uiBuffer().slots[(size_t) (seq & 1)];
    EXPECT_EQ (slot.bands, 256);
    EXPECT_EQ (slot.fineBands, 0);
    EXPECT_EQ (slot.noteCount, 9);
    EXPECT_EQ (slot.partialCount, 56); // floor (8 x 64 / 9)
}

TEST (Rezn8r, NoteMatchingKeepsSmallMovesAndRestartsLargeOnes)
{
    struct Case { float cents; bool sameRecord; };
    // The note id stays 42 in both cases, so only the distance decides: 30 cents up is about 223.8
    // Hz and keeps the record, 50 cents up is about 226.5 Hz and starts a new one.
    for (const auto& c : { Case { 30.0f, true }, Case { 50.0f, false } })
    {
        auto r = makeRez();
        auto p = oneNote (220.0f, 42);
        std::vector<float> l (512, 0.0f), rr (512, 0.0f);
        r->process (l.data(), rr.data(), 512, p);
        const int serial = r->voiceTable()[0].serial;
        p.noteHz[0] = 220.0f * std::pow (2.0f, c.cents / 1200.0f);
        r->process (l.data(), rr.data(), 512, p);
        int held = 0, heldSerial = 0;
        // A restarted note leaves its old record behind as released, possibly still active, so
        // only held records are counted. The serial tells a continued record from a new one.
        for (const auto& v : r->voiceTable())
            if (v.active && v.held) { ++held; heldSerial = v.serial; }
        EXPECT_EQ (held, 1) << c.cents;
        EXPECT_EQ (heldSerial == serial, c.sameRecord) << c.cents;
    }
}

TEST (Rezn8r, NewNotesTakeFreeRecordsThenTheQuietestReleasedOnes)
{
    auto r = makeRez();
    RezParams p;
    std::vector<float> l (256, 0.0f), rr (256, 0.0f);
    // The first batch plays 100 to 490 Hz with ids 0 to 39, the second 500 to 890 Hz with ids 40
    // to 79. The ids do not overlap, so the id alone shows which batch a record belongs to.
    for (int batch = 0; batch < 2; ++batch)
    {
        p.noteCount = 40;
        for (int i = 0; i < 40; ++i)
        {
            p.noteHz[(size_t) i] = 100.0f + 10.0f * (float) (i + 40 * batch);
            p.noteId[(size_t) i] = i + 40 * batch;
        }
        r->process (l.data(), rr.data(), 256, p);
    }
    // The first 40 were released; 16 free records and 24 stolen released
    // ones play the second 40, lowest frequency first.
    int held = 0, active = 0, firstBatchHeld = 0;
    for (const auto& v : r->voiceTable())
    {
        active += v.active ? 1 : 0;
        held += (v.active && v.held) ? 1 : 0;
        firstBatchHeld += (v.active && v.held && v.noteId < 40) ? 1 : 0;
    }
    // All 56 records are in use: 40 held by the new batch and 16 still ringing out from the first.
    EXPECT_EQ (active, 56);
    EXPECT_EQ (held, 40);
    EXPECT_EQ (firstBatchHeld, 0);
    EXPECT_EQ (r->voiceTable()[40].noteId, 40); // the first free record
}

TEST (Rezn8r, FreezeHoldsTheRingAndBypassFadesItOverTwoSeconds)
{
    auto r = makeRez();
    auto p = oneNote (440.0f);
    auto l = noise (24000, 0.3f);
    auto rr = noise (24000, 0.3f, 3);
    run (*r, l, rr, p);

    p.freeze = true;
    // One second of silence as input: whatever sounds now is the frozen ring, and its level may
    // drift by at most 10 percent between the early and the late span.
    std::vector<float> sl (48000, 0.0f), sr (48000, 0.0f);
    run (*r, sl, sr, p);
    const double early = rms (sl, 4096, 12000), late = rms (sl, 36000, 48000);
    ASSERT_GT (early, 1.0e-3);
    EXPECT_NEAR (late / early, 1.0, 0.1);

    // New input does not excite a frozen ring.
    // With mix 1 and a dry share of 1 the output is the wet path alone.
    auto loud = noise (24000, 0.9f, 5);
    auto loudR = loud;
    run (*r, loud, loudR, p);
    EXPECT_NEAR (rms (loud, 12000, 24000) / early, 1.0, 0.15);

    // The rack's bypass fade (gains 0) lets the frozen ring die in 2 s.
    std::vector<float> zeros (256, 0.0f);
    // Freeze stays on in this copy, so the decay measured below comes from the fade gains alone.
    // The gain buffer has 256 entries, one per sample, which matches the block size that run uses.
    auto bypassed = p;
    bypassed.fadeGains = zeros.data();
    // Two seconds are 96000 samples, plus 4800 to measure in. The ring must still be above half
    // its level in the first 0.2 s, which rules out a quick cut, and be gone 2400 samples after
    // the two seconds.
    std::vector<float> bl (48000 * 2 + 4800, 0.0f), br (bl.size(), 0.0f);
    run (*r, bl, br, bypassed);
    EXPECT_GT (rms (bl, 0, 9600), 0.5 * early);
    EXPECT_LT (rms (bl, 96000 + 2400, bl.size()), 1.0e-6);
}

TEST (Rezn8r, GateOpensOverSixDbAroundItsThreshold)
{
    struct Case { float levelDb; bool rings; };
    // The levels lie 3 dB either side of the -20 dB threshold, at the two ends of the 6 dB over
    // which the gate opens.
    for (const auto& c : { Case { -23.0f, false }, Case { -17.0f, true } })
    {
        auto r = makeRez();
        auto p = oneNote (500.0f);
        p.gate = -20.0f;
        p.gateRel = 2.0f;
        const float a = std::pow (10.0f, c.levelDb / 20.0f);
        std::vector<float> l (24000), rr (24000);
        // The sign flips every sample and the level halves for 48 of every 96 samples. The signal
        // thus repeats every 96 samples, and its energy sits on multiples of 500 Hz, the harmonics
        // of the note, while its peak stays at a.
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = rr[i] = (i % 2 == 0 ? a : -a) * (i % 96 < 48 ? 1.0f : 0.5f);
        run (*r, l, rr, p);
        const double wet = rms (l, 12000, 24000);
        if (c.rings)
            EXPECT_GT (wet, 1.0e-3) << c.levelDb;
        else
            EXPECT_LT (wet, 1.0e-7) << c.levelDb;
    }
}

TEST (Rezn8r, FullDuckSilencesTheWetUnderLoudInput)
{
    auto r = makeRez();
    auto p = oneNote (300.0f);
    p.duck = 1.0f;
    p.mix = 0.5f;
    std::vector<float> l (24000), rr (24000);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = rr[i] = (i % 2 == 0 ? 0.6f : -0.6f); // peak -4.4 dB
    const auto dry = l;
    run (*r, l, rr, p);
    // After 12000 samples the ducking has settled. With the wet part gone, mix 0.5 leaves just
    // half of the dry input.
    for (size_t i = 12000; i < l.size(); ++i)
        ASSERT_NEAR (l[i], 0.5f * dry[i], 1.0e-6f) << i;
}

TEST (Rezn8r, LookaheadFromZeroDelaysTheInputWithACrossfade)
{
    auto r = makeRez();
    RezParams p;
    p.mix = 0.0f;
    std::vector<float> l (256), rr (256);
    for (int i = 0; i < 256; ++i) l[(size_t) i] = rr[(size_t) i] = 1.0f;
    // The first block sets the delay without a crossfade, so the change to 100 samples below is a
    // real change. Its ones also fill the history that the delayed read needs at the start of the
    // ramp.
    r->process (l.data(), rr.data(), 256, p); // first block: no delay
    EXPECT_EQ (l[0], 1.0f);

    p.lookaheadSamples = 100;
    std::vector<float> ramp (2048), rampR (2048);
    for (int i = 0; i < 2048; ++i) ramp[(size_t) i] = rampR[(size_t) i] = (float) (i + 1);
    const auto in = ramp;
    r->process (ramp.data(), rampR.data(), 2048, p);
    // The crossfade starts from the undelayed input and ends on the delayed one.
    EXPECT_EQ (ramp[0], in[0]);
    // Halfway through the 512-sample crossfade. The undelayed ramp reads 257 here and the delayed
    // one 157, so the output should be 207. From sample 512 on the output is the delayed input,
    // exactly.
    const int mid = 256;
    EXPECT_NEAR (ramp[(size_t) mid], in[(size_t) mid] + (in[(size_t) (mid - 100)] - in[(size_t) mid]) * 0.5f, 1.0e-3f);
    for (int i = 512; i < 2048; ++i)
        ASSERT_EQ (ramp[(size_t) i], in[(size_t) (i - 100)]) << i;
}

TEST (Rezn8r, SizeChangeFadesOutSwitchesAndFadesIn)
{
    auto r = makeRez();
    auto p = oneNote (440.0f);
    p.size = 0; // first block after prepare: immediate
    std::vector<float> l (256, 0.0f), rr (256, 0.0f);
    r->process (l.data(), rr.data(), 256, p);
    EXPECT_EQ (r->frameSize(), 1024);

    auto nl = noise (24000, 0.3f);
    auto nr = nl;
    run (*r, nl, nr, p);
    p.size = 2;
    // The fade-out lasts 256 samples. Stopping after 255 shows the old frame size still in use;
    // the single sample that follows completes the fade and makes the switch, so it must be 0.
    std::vector<float> a (255, 0.0f), ar (255, 0.0f);
    r->process (a.data(), ar.data(), 255, p);
    EXPECT_EQ (r->frameSize(), 1024);
    EXPECT_GT (rms (a, 0, 64), 1.0e-4);  // still fading out
    std::vector<float> b (1, 0.0f), br (1, 0.0f);
    r->process (b.data(), br.data(), 1, p);
    EXPECT_EQ (r->frameSize(), 4096);
    EXPECT_EQ (b[0], 0.0f);
    // The switch cleared the ring and the voices restart from silence.
    std::vector<float> c (4096, 0.0f), cr (4096, 0.0f);
    // The input is silent, so any output here would be left over from the ring at the old size.
    r->process (c.data(), cr.data(), 4096, p);
    EXPECT_EQ (rms (c, 0, c.size()), 0.0);
}

TEST (Rezn8r, RestartKeepsTheWetSilentForAFrameThenFadesIn)
{
    auto r = makeRez();
    auto p = oneNote (440.0f);
    auto l = noise (24000, 0.3f);
    auto rr = l;
    run (*r, l, rr, p);
    ASSERT_GT (rms (l, 12000, 24000), 1.0e-3);

    r->requestRestart();
    EXPECT_TRUE (r->isRestartPending());
    // Gains of 1 keep the caller's fade out of the result, so the silence and the fade-in measured
    // below are the effect's own.
    std::vector<float> ones (256, 1.0f);
    p.fadeGains = ones.data();
    std::vector<float> z (256, 0.0f), zr (256, 0.0f);
    std::vector<float> out;
    for (int b = 0; b < 16; ++b)
    {
        // The buffers are processed in place and have to be cleared again for each block. With
        // silent input, the sound after the first frame can only come from what the effect still
        // holds across the restart.
        std::fill (z.begin(), z.end(), 0.0f);
        std::fill (zr.begin(), zr.end(), 0.0f);
        r->process (z.data(), zr.data(), 256, p);
        out.insert (out.end(), z.begin(), z.end());
    }
    EXPECT_EQ (rms (out, 0, 2048), 0.0); // one frame of silence (N = 2048)
    // Looks 15 to 30 ms after the silent frame, at 48 kHz, by which time the fade-in must be
    // audible.
    EXPECT_GT (rms (out, 2048 + 720, 2048 + 1440), 1.0e-4);
    EXPECT_FALSE (r->isRestartPending());
}

TEST (Rezn8r, ExtremeAndNonFiniteSettingsStayFinite)
{
    std::mt19937 gen (99);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    const float bad[] = { std::nanf (""), INFINITY, -INFINITY, 1.0e30f, -1.0e30f };
    for (int trial = 0; trial < 12; ++trial)
    {
        auto r = makeRez();
        RezParams p;
        p.noteCount = 4;
        for (int i = 0; i < 4; ++i) { p.noteHz[(size_t) i] = 20.0f + 4000.0f * u (gen); p.noteId[(size_t) i] = i; }
        // Each trial puts three different bad values into the fourth note's pitch, the stretch and
        // the mix, while the other settings alternate between extremes, some outside their range,
        // such as partials -5 and a lookahead of 1 << 30.
        p.noteHz[3] = bad[trial % 5];
        p.decay = trial % 2 ? 30.0f : 0.01f;
        p.partials = trial % 3 ? 64 : -5;
        p.unison = 4;
        p.detune = trial % 4 ? 50.0f : -3.0f;
        p.width = u (gen);
        p.stretch = bad[(trial + 1) % 5];
        p.shift = 24.0f * (2.0f * u (gen) - 1.0f);
        p.tilt = trial % 2 ? 24.0f : -24.0f;
        p.bloom = trial % 2 ? 1.0f : -1.0f;
        p.drift = 1.0f;
        p.driftRate = 20.0f;
        p.spread = 1.0f;
        p.strum = 0.5f;
        p.input = 24.0f;
        p.output = 24.0f;
        p.mix = bad[(trial + 2) % 5];
        // The remainder visits all three frame sizes, 1024, 2048 and 4096 samples.
        p.size = trial % 3;
        p.repitch = true;
        p.limit = trial % 2 == 0;
        p.lookaheadSamples = trial % 2 ? 1 << 30 : -5;
        auto l = noise (12000, 1.0f, (unsigned) trial);
        auto rr = noise (12000, 1.0f, (unsigned) trial + 50);
        l[3000] = std::nanf ("");
        rr[3001] = INFINITY;
        for (size_t i = 0; i < l.size(); i += 97)
        {
            const int n = (int) std::min<size_t> (97, l.size() - i);
            r->process (l.data() + i, rr.data() + i, n, p);
            // Settings also jump between blocks: the shift changes sign each time and the first
            // note climbs by 1 percent, to about 3.4 times its start over the 124 blocks.
            p.shift = -p.shift;
            p.noteHz[0] *= 1.01f;
        }
        // The NaN/Inf input samples pass through the dry path only; the
        // resonator recovers from them within a frame or two.
        EXPECT_TRUE (allFiniteSamples (l.data() + 8192, 12000 - 8192)) << trial;
        EXPECT_TRUE (allFiniteSamples (rr.data() + 8192, 12000 - 8192)) << trial;
    }
}

TEST (Rezn8r, WholeBinShiftMovesTheStateWithTheHopPhase)
{
    RezPartialState s;
    s.firstBin = 10;
    for (int e = 0; e < 25; ++e)
        s.state[0][(size_t) e] = RezComplex ((float) (e + 1), 0.5f * e);
    const auto before = s.state[0];
    Rezn8r::shiftPartialState (s, 1.0, 10, 25);
    // Entry e of the new grid takes old entry e - 1, times (-1) and the
    // -pi/4 rotation of a one-bin move.
    const RezComplex rot = -RezComplex (std::cos (-0.785398163f), std::sin (-0.785398163f));
    // Nothing lies below the first old entry, so new entry 0 is empty. Entry 1 takes old entry 0,
    // which is 1 + 0i, and becomes about -0.707 + 0.707i.
    EXPECT_LT (std::abs (s.state[0][0]), 1.0e-6f);
    for (int e = 1; e < 25; ++e)
    {
        const auto want = before[(size_t) e - 1] * rot;
        EXPECT_NEAR (s.state[0][(size_t) e].real(), want.real(), 1.0e-5f) << e;
        EXPECT_NEAR (s.state[0][(size_t) e].imag(), want.imag(), 1.0e-5f) << e;
    }

    // A short kernel leaves the entries beyond it at zero.
    RezPartialState t = s;
    Rezn8r::shiftPartialState (t, 0.5, 10, 7);
    for (int e = 7; e < 25; ++e)
        EXPECT_EQ (t.state[1][(size_t) e], RezComplex {});
}

TEST (Rezn8r, SnapshotReaderTakesOnlyCompleteSlots)
{
    RezUiBuffer buf;
    FenkRezUiSnapshot out;
    // The caller keeps the number of the last snapshot it took; the reader compares against it and
    // updates it on success.
    int32_t last = 0;
    EXPECT_FALSE (buf.readNewest (out, last)); // nothing published yet
    EXPECT_EQ (buf.slots[0].stretchPower, 1.0f);
    EXPECT_EQ (buf.slots[1].shiftRatio, 1.0f);

    // Stamp and contents go in before the sequence number is stored, because that number tells the
    // reader which slot to open. 5 is odd, so it points to slot 1.
    buf.slots[1].stamp = 5;
    buf.slots[1].noteCount = 3;
    buf.sequence.store (5);
    ASSERT_TRUE (buf.readNewest (out, last));
    EXPECT_EQ (last, 5);
    EXPECT_EQ (out.noteCount, 3);
    EXPECT_FALSE (buf.readNewest (out, last)); // already taken

    buf.slots[0].stamp = 0; // being written
    buf.slots[0].noteCount = 7;
    // The sequence points to slot 0, but its stamp is not 6 yet. The reader must refuse and leave
    // the earlier copy in out as it was; once the stamp matches, the same slot is accepted.
    buf.sequence.store (6);
    EXPECT_FALSE (buf.readNewest (out, last));
    EXPECT_EQ (out.noteCount, 3);
    buf.slots[0].stamp = 6;
    ASSERT_TRUE (buf.readNewest (out, last));
    EXPECT_EQ (out.noteCount, 7);
}

TEST (Rezn8r, FineSnapshotShowsTheInputToneAtZeroDb)
{
    auto r = makeRez();
    const double hz = 1031.25; // bin 44 of a 2048-point frame at 48 kHz
    auto p = oneNote ((float) hz);
    std::vector<float> l (16384), rr (16384);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = rr[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
    // Runs the tone before asking for a snapshot, so that the analysed frame is full of steady
    // signal.
    run (*r, l, rr, p);
    r->uiBuffer().request.store (RezUiBuffer::requestFine);
    std::vector<float> more (4096), moreR (4096);
    // Adding l.size() to the index continues the sine's phase from the first run. A phase jump
    // would spread energy over other bins and lower the peak.
    for (size_t i = 0; i < more.size(); ++i)
        more[i] = moreR[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (i + l.size()) / rate);
    run (*r, more, moreR, p);

    FenkRezUiSnapshot snap;
    int32_t last = 0;
    ASSERT_TRUE (r->uiBuffer().readNewest (snap, last));
    EXPECT_EQ (snap.bands, 256);
    // A 2048-point frame yields 1024 fine bands, half its length.
    EXPECT_EQ (snap.fineBands, 1024);
    EXPECT_EQ (snap.noteCount, 1);
    EXPECT_FLOAT_EQ (snap.noteHz[0], (float) hz);
    EXPECT_EQ (snap.partialCount, 16);
    EXPECT_FLOAT_EQ (snap.partialAmp[0], 1.0f);
    float peakIn = -200.0f, peakOut = -200.0f;
    for (int i = 0; i < 1024; ++i)
    {
        peakIn = std::max (peakIn, snap.inFine[(size_t) i]);
        peakOut = std::max (peakOut, snap.outFine[(size_t) i]);
    }
    EXPECT_NEAR (peakIn, 0.0f, 1.0f); // a full-scale sine reads 0 dB
    EXPECT_GT (peakOut, -40.0f);
}

TEST (Rezn8r, FullSpreadRingsOddPartialsLeftAndEvenOnesRight)
{
    auto r = makeRez();
    auto p = oneNote (220.0f);
    p.spread = 1.0f;
    auto l = noise (48000, 0.25f);
    // With identical channels, any difference between the outputs is due to spread. Partials 1 and
    // 3 (220 and 660 Hz) belong left and partial 2 (440 Hz) right, each at least 30 times stronger
    // there than on the other side.
    auto rr = l; // a mono input: all of it is mid
    run (*r, l, rr, p);
    EXPECT_GT (toneLevel (l, 8192, 220.0), 30.0 * toneLevel (rr, 8192, 220.0));
    EXPECT_GT (toneLevel (rr, 8192, 440.0), 30.0 * toneLevel (l, 8192, 440.0));
    EXPECT_GT (toneLevel (l, 8192, 660.0), 30.0 * toneLevel (rr, 8192, 660.0));
}

TEST (Rezn8r, RepitchMovesAFrozenRingToTheNewPitch)
{
    struct Case { bool repitch; };
    for (const auto& c : { Case { true }, Case { false } })
    {
        auto r = makeRez();
        auto p = oneNote (440.0f, 3001);
        p.width = 0.0f;
        p.partials = 1;
        // A match range of 4800 cents keeps the 200-cent move within reach, so the note continues
        // in its record; the serial, still 1, proves it later.
        p.matchCents = 4800.0f;
        p.size = 2;
        auto l = noise (48000, 0.3f);
        auto rr = noise (48000, 0.3f, 9);
        run (*r, l, rr, p);

        p.freeze = true;
        std::vector<float> a (24000, 0.0f), ar (24000, 0.0f);
        run (*r, a, ar, p);
        // The level of the frozen ring before the move, the reference for both cases.
        const double before = rms (a, 8192, a.size());

        // Up a whole tone: the record is kept and, with repitch, its ringing
        // state moves with it.
        p.repitch = c.repitch;
        // About 493.9 Hz. With 4096-sample frames a bin is 11.7 Hz wide, so the note moves by
        // about 4.6 bins, enough for the old state to fall outside the new pitch if it is not
        // moved too.
        const double moved = 440.0 * std::pow (2.0, 2.0 / 12.0);
        p.noteHz[0] = (float) moved;
        std::vector<float> b (48000, 0.0f), br (48000, 0.0f);
        run (*r, b, br, p);
        EXPECT_EQ (r->voiceTable()[0].serial, 1);
        const double after = rms (b, 16384, b.size());
        if (c.repitch)
        {
            EXPECT_GT (after, 0.5 * before);
            EXPECT_GT (toneLevel (b, 16384, moved), 10.0 * toneLevel (b, 16384, 440.0));
        }
        else
        {
            // The state stays on the old bins while the kernel moved on.
            EXPECT_LT (after, 0.1 * before);
        }
    }
}

TEST (Rezn8r, RackBypassFadesAFrozenRingAndClearsItThenRestartsCleanly)
{
    FxRack rack;
    // Switched on before prepare, so the effect is active from the first sample and no bypass fade
    // mixes into the result.
    rack.setBypassed (typeRezn8r, false);
    rack.prepare (rate);
    FxParams params;
    params.rez = oneNote (330.0f);
    auto runRack = [&] (std::vector<float>& l, std::vector<float>& r)
    {
        for (size_t i = 0; i < l.size(); i += 480)
        {
            const int n = (int) std::min<size_t> (480, l.size() - i);
            // Advances the rack's switch fades by this block's length before the effects run, so
            // each block is processed with its own fade gains.
            rack.advanceModSwitches (n, rate);
            rack.process (l.data() + i, r.data() + i, n, params, rate, 120.0, 220.0f);
        }
    };
    auto l = noise (24000, 0.3f);
    auto rr = noise (24000, 0.3f, 4);
    runRack (l, rr);
    params.rez.freeze = true;
    std::vector<float> a (9600, 0.0f), ar (9600, 0.0f);
    runRack (a, ar);
    ASSERT_GT (rms (a, 4800, 9600), 1.0e-3);

    // Bypassed: the frozen ring falls to silence within about 2 s, then the
    // rack resets the effect and stops running it.
    rack.setBypassed (typeRezn8r, true);
    // Three seconds of silence. The ring must still be clear in the first half second, and gone
    // from 2.2 s on, which leaves 0.2 s of margin after the fade.
    std::vector<float> b (48000 * 3, 0.0f), br (b.size(), 0.0f);
    runRack (b, br);
    EXPECT_GT (rms (b, 0, 24000), 0.1 * rms (a, 4800, 9600));
    EXPECT_LT (rms (b, 48000 * 2 + 9600, b.size()), 1.0e-6);
    // No other effect was switched on, so once this one has faded out and been reset the rack has
    // nothing left to run.
    EXPECT_FALSE (rack.needsProcessing());

    // On again: the reset dropped the frozen state, so nothing stale rings
    // once the restart fade is over.
    params.rez.freeze = false;
    rack.setBypassed (typeRezn8r, false);
    std::vector<float> c (9600, 0.0f), cr (9600, 0.0f);
    runRack (c, cr);
    // Input is silent, so the exact 0 shows that no part of the frozen ring survived the reset.
    EXPECT_EQ (rms (c, 0, c.size()), 0.0);
}

TEST (Rezn8r, ChordShapeTableClampsItsIndex)
{
    // An index below the table gives the first shape and one beyond it the last. Intervals are in
    // semitones: 11 is a major seventh, 12 an octave.
    EXPECT_EQ (rezChordShape (-3).count, 3); // MAJ
    EXPECT_EQ (rezChordShape (5).intervals[3], 11); // MAJ7
    EXPECT_EQ (rezChordShape (99).intervals[1], 12); // OCT
}
