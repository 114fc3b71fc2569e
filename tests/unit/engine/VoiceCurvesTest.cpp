// Per-voice routes into targets whose response curve carries their
// modulation: the voice's own value is the parameter moved by the block's
// offset plus the voice's sum before the curve, as a global route's value is.
#include <gtest/gtest.h>
#include "engine/FenkVoiceCurves.h"
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoiceRender.h"
#include "RenderTestFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
namespace vm = fenkvoicemod;
namespace vc = fenkvoicecurve;
using fenktest::RenderFixture;
using Range = juce::NormalisableRange<float>;

enum Shape { identity, quarter, steep };
const char* shapeName (Shape s) { return s == identity ? "identity" : s == quarter ? "quarter" : "steep"; }

// 512-point curves: y = x, y = 0.25 everywhere, and a steep S around 0.5.
std::vector<float> curveTable (Shape s)
{
    std::vector<float> t (512);
    for (int i = 0; i < 512; ++i)
    {
        const double x = i / 511.0;
        t[(size_t) i] = s == identity ? (float) x
                      : s == quarter  ? 0.25f
                                      : (float) (0.5 + 0.5 * std::tanh (10.0 * (x - 0.5)) / std::tanh (5.0));
    }
    return t;
}

// The target's modulated value as the knob menus define it: the raw value
// in 0..1 through the range, plus the offset (over the range's width unless
// the offsets are normalised), clamped, through the 512-point curve at index
// min (floor (n x 511), 510) with linear interpolation, back through the range.
float curvedValue (const Range& r, bool normalisedOffsets, const std::vector<float>& table, float raw, float offset)
{
    const float width = r.end - r.start;
    const float o = normalisedOffsets ? offset : (width != 0.0f ? offset / width : 0.0f);
    float n = std::clamp (r.convertTo0to1 (raw) + o, 0.0f, 1.0f);
    const int i = std::min ((int) (n * 511.0f), 510);
    n = table[(size_t) i] + (n * 511.0f - (float) i) * (table[(size_t) i + 1] - table[(size_t) i]);
    return r.convertFrom0to1 (n);
}

// One stored per-voice slot (slot 3) with its block value (the newest
// voice's, which the block's offsets carry) routed to a target.
vm::Routes storedSlotTo (int target, float weight, float blockValue)
{
    vm::Routes r;
    r.numSlots = 1;
    auto& s = r.slots[0];
    s.slot = 3;
    s.source = vm::stored;
    s.blockValue = blockValue;
    s.weight[target] = weight;
    s.routed = true;
    r.target[target] = true;
    r.any = true;
    return r;
}

// A held note through filter 1 (LP, no envelope amount).
void lowPass (RenderFixture& f, float cutoff)
{
    f.settings.filter1.config.type = fenkfilter::lp;
    f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
    f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
    f.settings.filtEnv.setCurrentAndTargetValue (0.0f);
    f.settings.cutoff.setCurrentAndTargetValue (cutoff);
}
} // namespace

// The difference each entry hands the render, added to the shared value
// value (O), gives the knob moved by O + the voice's sum before the curve:
// for ranges with and without skew and offsets per block sample or per block.
TEST (VoiceCurves, SharedValuePlusTheSumIsTheCurvedValue)
{
    struct Case
    {
        Range range;
        bool normalised;
        float raw;
    };
    const Case cases[] = {
        { Range (0.0f, 1.0f), false, 0.45f },           // position, cutoff
        { Range (-48.0f, 48.0f), false, 3.0f },         // semitones
        { Range (0.001f, 30.0f, 0.0f, 0.3f), true, 0.4f }, // a skewed range: normalised offsets
    };
    const float offsetsPerSample[4] = { -0.3f, 0.0f, 0.12f, 0.5f }; // in widths
    for (const Shape shape : { identity, quarter, steep })
    {
        const auto table = curveTable (shape);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (shapeName (shape)) + " " + juce::String (c.range.start).toStdString());
            const float width = c.normalised ? 1.0f : c.range.end - c.range.start;
            float offsets[4];
            for (int k = 0; k < 4; ++k)
                offsets[k] = offsetsPerSample[k] * width;
            for (const bool perSample : { false, true })
            {
                vc::Record rec;
                auto* e = rec.add (vm::cutoff);
                ASSERT_NE (e, nullptr);
                vc::bind (*e, c.range, c.normalised, table.data(), c.raw, perSample ? offsets : nullptr,
                          perSample ? 4 : 0, 0.1f * width, 0.3f * width);
                float sums[vm::numTargets][64] {};
                const float voiceSums[6] = { -0.2f, 0.0f, 0.05f, 0.3f, 0.9f, -1.5f };
                for (int i = 0; i < 6; ++i)
                    sums[vm::cutoff][i] = voiceSums[i] * width;
                bool routed[vm::numTargets] {};
                routed[vm::cutoff] = true;
                vc::throughCurves (rec, vc::afterOscillator, sums, routed, 6, 1);
                for (int i = 0; i < 6; ++i)
                {
                    const float o = (perSample ? offsetsPerSample[std::min (1 + i, 3)] : 0.1f) * width;
                    const float shared = curvedValue (c.range, c.normalised, table, c.raw, o);
                    const float expected = curvedValue (c.range, c.normalised, table, c.raw, o + voiceSums[i] * width);
                    EXPECT_NEAR (shared + sums[vm::cutoff][i], expected, 2.0e-6f * (c.range.end - c.range.start))
                        << "sample " << i << (perSample ? " per sample" : " per block");
                }
                // Sums of the other stage stay as they were.
                sums[vm::cutoff][0] = 0.125f;
                vc::throughCurves (rec, vc::beforeOscillator, sums, routed, 1, 0);
                EXPECT_EQ (sums[vm::cutoff][0], 0.125f);
            }
        }
    }
}

// In the render, a voice whose stored slot value differs from the block's
// (the newest voice's) hears its target at curve (raw + weight x its own
// value): its position, its cutoff (it sounds as a plain voice at that
// cutoff) and its pitch (its phase runs as a plain voice's at that pitch).
// Before, the voice's difference was added after the curve.
TEST (VoiceCurves, VoicesHearTheirOwnSumBeforeTheCurve)
{
    const float slotValue = 0.9f, blockValue = 0.1f;
    for (const Shape shape : { identity, quarter, steep })
    {
        const auto table = curveTable (shape);
        struct Case
        {
            int target;
            Range range;
            float raw, weight;
        };
        const Case cases[] = {
            { vm::position, Range (0.0f, 1.0f), 0.45f, 0.2f },
            { vm::cutoff, Range (0.0f, 1.0f), 0.4f, 0.25f },
            { vm::pitch, Range (-48.0f, 48.0f), -2.0f, 9.0f },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (shapeName (shape)) + " target " + std::to_string (c.target));
            const float blockOffset = c.weight * blockValue;
            const float shared = curvedValue (c.range, false, table, c.raw, blockOffset);
            const float own = curvedValue (c.range, false, table, c.raw, c.weight * slotValue);

            auto routes = storedSlotTo (c.target, c.weight, blockValue);
            vc::Record curves;
            vc::bind (*curves.add (c.target), c.range, false, table.data(), c.raw, nullptr, 0, blockOffset,
                      std::abs (c.weight));
            // The routed voice at the block's shared value, and a plain voice
            // set to the value the routed one should hear.
            auto render = [&] (bool routed, std::vector<float>& out, double& phase, float& position)
            {
                RenderFixture f;
                lowPass (f, c.target == vm::cutoff ? (routed ? shared : own) : 0.6f);
                const float positionValue = c.target == vm::position ? (routed ? shared : own) : 0.3f;
                f.settings.position.setCurrentAndTargetValue (positionValue);
                f.settings.pitch.setCurrentAndTargetValue (c.target == vm::pitch ? (routed ? shared : own) : 0.0f);
                if (routed)
                {
                    f.settings.voiceMod = &routes;
                    f.settings.voiceCurves = &curves;
                    f.settings.perVoice.any = true;
                    f.settings.perVoice.position = c.target == vm::position;
                    f.settings.perVoice.pitch = c.target == vm::pitch;
                }
                auto& v = f.startVoice (220.0);
                v.slotOutputs[3] = slotValue;
                out.assign (2048, 0.0f);
                f.run (out, nullptr);
                phase = v.phase;
                position = v.position;
            };
            std::vector<float> routedOut, plainOut;
            double routedPhase = 0.0, plainPhase = 0.0;
            float routedPosition = 0.0f, plainPosition = 0.0f;
            render (true, routedOut, routedPhase, routedPosition);
            render (false, plainOut, plainPhase, plainPosition);

            EXPECT_NEAR (routedPosition, plainPosition, 1.0e-6f);
            EXPECT_NEAR (routedPhase, plainPhase, 0.05);
            float worst = 0.0f, peak = 0.0f;
            for (size_t i = 0; i < plainOut.size(); ++i)
            {
                worst = std::max (worst, std::abs (routedOut[i] - plainOut[i]));
                peak = std::max (peak, std::abs (plainOut[i]));
            }
            ASSERT_GT (peak, 0.01f);
            // Position and pitch move the oscillator's mip choice with the
            // curve's reach; their sound is checked through the position and
            // the phase.
            if (c.target == vm::cutoff)
            {
                EXPECT_LT (worst, 1.0e-4f * peak) << worst << " of " << peak;
            }
        }
    }
}

// A voice without routes to the record's targets renders the same bits as
// without the record: other per-voice routes, and the record's own targets
// unrouted.
TEST (VoiceCurves, VoicesWithoutCurvedRoutesKeepTheirBits)
{
    const auto table = curveTable (steep);
    const Range unit (0.0f, 1.0f);
    auto routes = storedSlotTo (vm::resonance, 0.3f, 0.1f); // uncurved
    vc::Record curves;
    for (const int t : { (int) vm::position, (int) vm::cutoff, (int) vm::pitch, (int) vm::air })
        vc::bind (*curves.add (t), unit, false, table.data(), 0.4f, nullptr, 0, 0.05f, 0.3f);
    auto render = [&] (bool withCurves)
    {
        RenderFixture f;
        lowPass (f, 0.5f);
        f.settings.resonance.setCurrentAndTargetValue (0.2f);
        f.settings.voiceMod = &routes;
        f.settings.voiceCurves = withCurves ? &curves : nullptr;
        f.settings.perVoice.any = true;
        auto& v = f.startVoice (220.0);
        v.slotOutputs[3] = 0.8f;
        std::vector<float> out (1500, 0.0f);
        f.run (out, nullptr, 97);
        return out;
    };
    const auto with = render (true), without = render (false);
    ASSERT_EQ (with.size(), without.size());
    EXPECT_EQ (std::memcmp (with.data(), without.data(), with.size() * sizeof (float)), 0);
}

// Through a steep curve a small per-voice pitch sum moves the voice far: the
// mip choice's bound covers the pitch the voice hears (with the routes'
// linear depth alone it would read a mip made for 2 semitones above the
// block's pitch while it plays almost 8 above).
TEST (VoiceCurves, PitchBoundCoversWhatTheCurveMakesOfTheSum)
{
    const auto table = curveTable (steep);
    const Range semitones (-48.0f, 48.0f);
    const float weight = 2.0f, slotValue = 0.9f, blockValue = 0.1f;
    auto routes = storedSlotTo (vm::pitch, weight, blockValue);
    vc::Record curves;
    vc::bind (*curves.add (vm::pitch), semitones, false, table.data(), 0.0f, nullptr, 0, weight * blockValue, weight);
    const float shared = curvedValue (semitones, false, table, 0.0f, weight * blockValue);
    const float own = curvedValue (semitones, false, table, 0.0f, weight * slotValue);
    ASSERT_GT (own - shared, 3.0f * weight); // the curve makes much more of it

    RenderFixture f;
    f.settings.pitch.setCurrentAndTargetValue (shared);
    f.settings.voiceMod = &routes;
    f.settings.voiceCurves = &curves;
    f.settings.perVoice.any = f.settings.perVoice.pitch = true;
    auto& v = f.startVoice (220.0);
    v.slotOutputs[3] = slotValue;
    std::vector<float> out (1024, 0.0f);
    f.run (out, nullptr);
    const double heard = v.currentFrequency * std::exp2 ((double) own / 12.0);
    for (const bool first : { true, false })
        EXPECT_GE (FenkVoiceRender::highestVoiceFrequency (v, f.settings, first), heard * 0.9999) << first;
}
