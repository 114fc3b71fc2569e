#include <gtest/gtest.h>
#include "BlockKernelTestSupport.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkSvfBlock.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The SVF block against the one-voice path (processFilterSample), bit for
// bit, at each width the processor runs.
namespace
{
constexpr double rate = 48000.0;
using fenkfilter::blockLength;

using fenkblocktest::same;
using fenkblocktest::Width;
using fenkblocktest::WidthChoice;

class SvfBlockWidth : public fenkblocktest::BlockWidth
{
};

// A run of `lanes` voices through three calls of one type and slope: each
// lane its own cutoff path (held, moving, past 16 kHz for LP's open top), its
// own resonance, a voice that ends mid-run, inputs with a huge value and a
// NaN to reach the state flush; against processFilterSample per lane. An
// unweighted block (filter 1 beside filter 2) gives the filter's own output.
TEST_P (SvfBlockWidth, LanesMatchTheOneVoicePathBitForBit)
{
    WidthChoice choice (GetParam());
    ASSERT_TRUE (fenkfilter::svfBlockAvailable());
    const char* wanted = kernelName();
    EXPECT_STREQ (fenkfilter::svfBlockKernelName(), wanted);
    struct Case
    {
        int type, slope24;
        bool prewarped;
        int lanes, length;
        bool held = false; // cutoff, g and resonance held: only their first rows filled
        bool unweighted = false;
    };
    const Case cases[] = {
        { fenkfilter::lp, 0, false, 37, 64 }, { fenkfilter::lp, 1, false, 64, 61 }, { fenkfilter::lp, 1, true, 20, 64 },
        { fenkfilter::bp, 0, false, 16, 33 }, { fenkfilter::bp, 1, true, 9, 64 },   { fenkfilter::hp, 0, true, 48, 17 },
        { fenkfilter::hp, 1, false, 5, 64 },  { fenkfilter::notch, 0, false, 64, 1 }, { fenkfilter::notch, 1, true, 31, 50 },
        { fenkfilter::lp, 0, false, 37, 64, true }, { fenkfilter::lp, 1, true, 64, 61, true }, { fenkfilter::lp, 0, true, 16, 1, true },
        { fenkfilter::bp, 1, false, 48, 64, true }, { fenkfilter::hp, 0, true, 20, 33, true }, { fenkfilter::notch, 1, false, 64, 64, true },
        { fenkfilter::lp, 1, false, 37, 64, false, true }, { fenkfilter::hp, 0, true, 20, 33, false, true },
        { fenkfilter::lp, 0, true, 64, 61, true, true }, { fenkfilter::bp, 1, false, 48, 64, true, true },
    };
    auto block = std::make_unique<fenkfilter::SvfBlock>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " slope24 " << c.slope24 << " prewarped " << c.prewarped
                                         << " lanes " << c.lanes << " length " << c.length << (c.held ? " held" : "")
                                         << (c.unweighted ? " unweighted" : ""));
        std::vector<fenkfilter::ChannelState> wide ((size_t) c.lanes), one ((size_t) c.lanes);
        std::vector<fenkfilter::ChannelState*> states;
        for (auto& s : wide)
            states.push_back (&s);
        size_t compared = 0;
        for (int call = 0; call < 3; ++call)
        {
            std::vector<int> ends ((size_t) c.lanes, c.length);
            if (call == 1 && c.lanes > 3)
                ends[3] = c.length / 2; // ends mid-run: its state is the one at its end
            if (call == 2 && c.lanes > 2)
                ends[2] = 0;            // not loaded: untouched
            auto& b = *block;
            auto input = [&] (int k, int n) noexcept { return fenkblocktest::laneInput (k, call * blockLength + n); };
            auto cutoff = [&] (int k, int n) noexcept { return fenkblocktest::laneCutoff (k, call * blockLength + n, false); };
            // Held: a lane's values of the call's first sample (some past
            // 16 kHz, at every resonance), in rows that hold junk past the first.
            b.rowsHeld = c.held;
            for (int k = 0; k < c.lanes; ++k)
                for (int n = 0; n < c.length; ++n)
                {
                    const int at = c.held ? 0 : n;
                    b.x[n][k] = input (k, n);
                    b.fc[n][k] = cutoff (k, at) * (c.held && k % 3 == 0 ? 2.5f : 1.0f);
                    b.r[n][k] = (float) ((k * 5 + at + call) % 11) / 10.0f;
                    b.g[n][k] = (float) std::tan (3.141592653589793 * std::min (b.fc[n][k], 23000.0f) / rate) * 1.01f;
                    if (c.held && n > 0)
                        b.fc[n][k] = b.r[n][k] = b.g[n][k] = -1.0f;
                }
            for (int n = 0; n < c.length; ++n)
                b.weight[n] = n % 4 == 0 ? 0.5f : 1.0f;
            b.weighted = ! c.unweighted;
            fenkfilter::SvfBlock expected = b;
            fenkfilter::processSvfBlock (b, states.data(), ends.data(), c.lanes, c.length, c.type, c.slope24,
                                         c.prewarped, rate);
            for (int k = 0; k < c.lanes; ++k)
            {
                for (int n = 0; n < ends[(size_t) k]; ++n)
                {
                    const int at = c.held ? 0 : n;
                    const float x = expected.x[n][k], r = expected.r[at][k];
                    const float y = fenkfilter::processFilterSample (one[(size_t) k], x, c.type, c.slope24, 1, 1,
                                                                     expected.fc[at][k], 0.5f, r,
                                                                     fenkfilter::dampingForResonance (r), rate,
                                                                     c.prewarped ? &expected.g[at][k] : nullptr);
                    // Unweighted, the sign of a zero output is not kept (+ 0.0f).
                    const float w = expected.weight[n];
                    const float want = c.unweighted ? y + 0.0f : x + (y - x) * w;
                    const float got = c.unweighted ? b.y[n][k] + 0.0f : b.y[n][k];
                    ASSERT_TRUE (same (got, want)) << b.y[n][k] << " " << want << " lane " << k << " sample " << n << " call " << call;
                    ++compared;
                }
                for (int i = 0; i < 2; ++i)
                {
                    ASSERT_TRUE (same (wide[(size_t) k].svf1[i], one[(size_t) k].svf1[i])) << "lane " << k;
                    ASSERT_TRUE (same (wide[(size_t) k].svf2[i], one[(size_t) k].svf2[i])) << "lane " << k;
                }
            }
        }
        EXPECT_GT (compared, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, SvfBlockWidth, ::testing::Values (Width::avx512, Width::avx2),
                          fenkblocktest::widthName);

// Without AVX2 (or with the portable paths forced) the block is not offered:
// the render keeps the one-voice path.
TEST (SvfBlock, PortablePathsTurnTheBlockOff)
{
    fenkcpu::allowAvx2 (false);
    EXPECT_FALSE (fenkfilter::svfBlockAvailable());
    EXPECT_STREQ (fenkfilter::svfBlockKernelName(), "none");
    fenkcpu::allowAvx2 (true);
    EXPECT_EQ (fenkfilter::svfBlockAvailable(), fenkcpu::hasAvx2());
}
} // namespace
