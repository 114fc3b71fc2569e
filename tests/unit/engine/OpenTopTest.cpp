#include <gtest/gtest.h>
#include "engine/FenkLadderBlock.h"
#include "engine/FenkVoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

// Above 16 kHz LADDER and DIODE open towards their input. They run 2x
// oversampled, 31 samples late (the latency the host compensates), so the
// input they open to must be as late: else the blend combs and the open
// filter runs early.
namespace
{
constexpr int latency = FenkHalfband2x::centre;

// The three ways a channel's LADDER is run (DIODE has the scalar one only).
enum class Path { scalar, lanes, block };

struct Case
{
    const char* name;
    int type, slope24;
    Path path;
};

const Case cases[] = {
    { "ladder 24 dB", fenkfilter::ladder, 1, Path::scalar },
    { "ladder 12 dB", fenkfilter::ladder, 0, Path::scalar },
    { "diode", fenkfilter::diode, 1, Path::scalar },
    { "ladder lanes", fenkfilter::ladder, 1, Path::lanes },
    { "ladder block", fenkfilter::ladder, 1, Path::block },
};

// x through one channel at cutoff fc (Hz) and resonance r; the block runs
// in stretches of up to 64 samples, weight 1.
std::vector<float> filter (const Case& c, const std::vector<float>& x, float fc, float r, double rate)
{
    fenkfilter::ChannelState s;
    fenkfilter::ChannelState* states[1] = { &s };
    std::vector<float> y (x.size());
    if (c.path == Path::block)
    {
        auto b = std::make_unique<fenkfilter::LadderBlock>();
        for (size_t start = 0; start < x.size(); start += fenkfilter::blockLength)
        {
            const int length = (int) std::min ((size_t) fenkfilter::blockLength, x.size() - start);
            for (int n = 0; n < length; ++n)
            {
                b->x[n][0] = x[start + (size_t) n];
                b->fc[n][0] = fc;
                b->resonance[n] = r;
                b->weight[n] = 1.0f;
            }
            const int ends[1] = { length };
            fenkfilter::processLadderBlock (*b, states, ends, 1, length, c.slope24, rate);
            for (int n = 0; n < length; ++n)
                y[start + (size_t) n] = b->y[n][0];
        }
        return y;
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (c.path == Path::lanes)
            fenkfilter::processLadderLanes (states, &x[i], &fc, &r, 1, c.slope24, rate, &y[i]);
        else
            y[i] = fenkfilter::processFilterSample (s, x[i], c.type, c.slope24, 1, 1, fc, 1.0f, r,
                                                    fenkfilter::dampingForResonance (r), rate, nullptr);
    }
    return y;
}

bool skipped (const Case& c)
{
    return c.path == Path::block && ! fenkfilter::ladderBlockAvailable();
}
} // namespace

// Fully open (cutoff 1, resonance 0), every path passes its input delayed by
// exactly the reported latency, at any rate where 20 kHz is below Nyquist:
// a click, then a sine.
TEST (OpenTop, OversampledTypesPassTheirInputDelayedByTheirLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate));
            if (skipped (c))
                continue;
            std::vector<float> x (3000, 0.0f);
            x[40] = 1.0f;
            for (size_t i = 500; i < x.size(); ++i)
                x[i] = 0.7f * (float) std::sin (2.0 * 3.14159265358979 * 1234.5 * (double) i / rate);
            const float fc = fenkfilter::cutoffToHz (1.0f, rate);
            ASSERT_EQ (fc, 20000.0f);
            const auto y = filter (c, x, fc, 0.0f, rate);
            for (size_t i = 0; i < y.size(); ++i)
            {
                const float expected = i >= (size_t) latency ? x[i - (size_t) latency] : 0.0f;
                ASSERT_NEAR (y[i], expected, 1.0e-6f) << "sample " << i;
            }
        }
}

// Half open (16-20 kHz), the LADDER's response below 10 kHz stays smooth: a
// slope falling from DC with no notch. Blending with the undelayed input
// cancelled every 48000 / 31 Hz (the first notch near 774 Hz). DIODE is
// left out: its own response does not settle at these cutoffs.
TEST (OpenTop, HalfOpenLadderHasNoCombNotch)
{
    constexpr double rate = 48000.0;
    constexpr double pi = 3.14159265358979;
    for (const auto& c : cases)
    {
        if (c.type != fenkfilter::ladder || skipped (c))
            continue;
        for (const float fc : { 16500.0f, 17000.0f, 18000.0f, 19000.0f, 19800.0f })
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) fc));
            std::vector<float> x (2048, 0.0f);
            x[0] = 1.0f;
            const auto h = filter (c, x, fc, 0.0f, rate);
            float previous = 0.0f;
            for (int f = 0; f <= 10000; f += 50)
            {
                std::complex<double> sum = 0.0;
                for (size_t n = 0; n < h.size(); ++n)
                    sum += (double) h[n] * std::polar (1.0, -2.0 * pi * f * (double) n / rate);
                const float db = (float) (20.0 * std::log10 (std::abs (sum)));
                if (f == 0)
                    EXPECT_NEAR (db, 0.0f, 0.5f);
                else
                    ASSERT_LE (db, previous + 0.01f) << f << " Hz"; // no rise out of a notch
                ASSERT_GT (db, -8.0f) << f << " Hz";
                previous = db;
            }
        }
    }
}
