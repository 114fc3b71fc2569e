/*
 * Checks what a 512-entry curve table does to a parameter: the value read through the processor's
 * curve bank, the text shown for a knob position, and the position found for typed text. A curve
 * enters through setCurve, which copies it to one of the bank's 256 slots or refuses it; after
 * that the parameter and the bank's curvedValue both answer through it. Reads are keyed by the raw
 * value pointer, edits by the parameter id. The last test leaves the bank out and works on bare
 * tables.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "modulation/FenkResponseCurve.h"

#include <array>

namespace
{
// Entry i is sampled at i / 511, not i / 512, so the first entry is exactly 0 and the last exactly
// 1.
std::array<float, 512> squareCurve()
{
    std::array<float, 512> t {};
    for (int i = 0; i < 512; ++i)
    {
        const float x = (float) i / 511.0f;
        t[(size_t) i] = x * x;
    }
    return t;
}
} // namespace

TEST (ResponseCurve, CurvedParameterShowsAndReadsThroughItsCurve)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    auto* cutoff = dynamic_cast<fenkcurve::Param*> (p.parameters.getParameter ("cutoff"));
    ASSERT_NE (cutoff, nullptr);
    const auto* raw = p.parameters.getRawParameterValue ("cutoff");

    // 632.456 is 20 * 1000^0.5 and the 112.468 typed below is 20 * 1000^0.25, so both texts lie on
    // one logarithmic scale.
    cutoff->setValueNotifyingHost (0.5f);
    EXPECT_EQ (bank.curvedValue (raw), 0.5f);   // no curve: the raw value
    EXPECT_EQ (cutoff->getText (0.5f, 0), "632.456 Hz");

    const auto table = squareCurve();
    ASSERT_TRUE (bank.setCurve ("cutoff", table.data(), "N 0,0 1,1 | 1", true, true));
    EXPECT_EQ (bank.getCurvesInUse(), 1);
    EXPECT_TRUE (cutoff->isModThroughCurve());
    // Position 0.5 falls between entries 255 and 256 (0.5 * 511 = 255.5), which hold about 0.2490
    // and 0.2510, hence the tolerance.
    EXPECT_NEAR (bank.curvedValue (raw), 0.25f, 1e-3f);
    // Text of knob position 0.5 is the text of the curved value 0.25.
    EXPECT_EQ (cutoff->getText (0.5f, 0), fenkcurve::Param ({ "x", 1 }, "x", { 0.0f, 1.0f, 0.001f }, 0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            cutoff->getToTextFunction())).getText (0.25f, 0));
    // Typing the value 0.25 (112 Hz) puts the knob where the curve gives it.
    const float knob = cutoff->getValueForText ("112.468");
    EXPECT_NEAR (knob, 0.5f, 2e-3f);

    EXPECT_FALSE (bank.setCurve ("engmode", table.data(), "N", true, false));   // no curve on a choice
    // The refused curve on "engmode" leaves no trace in the list of curved parameters.
    EXPECT_EQ (bank.getCurvedParamIds(), juce::StringArray ("cutoff"));
    EXPECT_EQ (bank.getCurveText ("cutoff"), "N 0,0 1,1 | 1");

    std::array<float, 512> identity {};
    for (int i = 0; i < 512; ++i)
        identity[(size_t) i] = (float) i / 511.0f + 1.0e-5f;
    // A table within 1e-5 of the straight line is accepted, but it removes the curve instead of
    // storing one: the slot is given back and the raw value is read exactly, as 0.5 and not
    // 0.50001.
    EXPECT_TRUE (bank.setCurve ("cutoff", identity.data(), "N 0,0 1,1", true, false));
    EXPECT_EQ (bank.getCurvesInUse(), 0);
    EXPECT_EQ (cutoff->getCurveTable(), nullptr);
    EXPECT_EQ (bank.curvedValue (raw), 0.5f);
}

TEST (ResponseCurve, DefaultTextDecimalsFollowTheInterval)
{
    struct Case { float interval; const char* text; };
    // Each interval gives as many decimals as its steps need: 0.25 needs two, 0.5 one, 1 none.
    // Interval 0 means no steps and shows seven.
    const Case cases[] = { { 0.01f, "0.50" }, { 1.0f, "1" }, { 0.0f, "0.5000000" }, { 0.5f, "0.5" }, { 0.25f, "0.50" } };
    for (const auto& c : cases)
    {
        fenkcurve::Param p ({ "p", 1 }, "P", { 0.0f, 2.0f, c.interval }, 0.0f);
        // The range is 0 to 2, so position 0.25 is the value 0.5. With interval 1 that would lie
        // between two steps, so position 0.5, the value 1, is used there.
        const float v = c.interval == 1.0f ? 0.5f : 0.25f;
        EXPECT_EQ (p.getText (v, 0), juce::String (c.text)) << c.interval;
    }
    fenkcurve::Param p ({ "p", 1 }, "P", { 0.0f, 100.0f, 0.0f }, 0.0f);
    // The length limit simply cuts the text, even right after the decimal point.
    EXPECT_EQ (p.getText (0.5f, 3), "50.");
    EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText ("  25 units")), 25.0f, 1e-4f);
    // Text without a number reads as 0, which is also the start of this range.
    EXPECT_EQ (p.convertFrom0to1 (p.getValueForText ("none")), 0.0f);
}

TEST (ResponseCurve, SlotsAreReusedOnlyWhenFree)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    const auto table = squareCurve();

    ASSERT_TRUE (bank.setCurve ("bright", table.data(), "a", true, false));
    const auto* first = dynamic_cast<fenkcurve::Param*> (p.parameters.getParameter ("bright"))->getCurveTable();
    // Setting a curve again takes a second slot before the first is released, so the table pointer
    // changes.
    ASSERT_TRUE (bank.setCurve ("bright", table.data(), "b", true, false));
    const auto* second = dynamic_cast<fenkcurve::Param*> (p.parameters.getParameter ("bright"))->getCurveTable();
    EXPECT_NE (first, second);
    EXPECT_EQ (first[100], table[100]);   // the released slot keeps its values for late readers

    // Counting starts at 1 because "bright" already holds a slot. Parameters that refuse a curve
    // are passed over without being counted.
    int set = 1;
    for (auto* param : p.getParameters())
        if (auto* f = dynamic_cast<fenkcurve::Param*> (param); f != nullptr && f->getParameterID() != "bright" && set < 256)
            if (bank.setCurve (f->getParameterID(), table.data(), "c", true, false))
                ++set;
    ASSERT_EQ (bank.getCurvesInUse(), 256);
    const int changes = bank.getChangeCount();
    // With no slot free the call fails, and neither the change counter nor the slot count moves.
    EXPECT_FALSE (bank.setCurve ("gain", table.data(), "d", true, false));
    EXPECT_EQ (bank.getChangeCount(), changes);
    EXPECT_EQ (bank.getCurvesInUse(), 256);
}

TEST (ResponseCurve, InvertPicksTheCrossingNearestTheHint)
{
    // The tent rises from 0 to its peak at 0.5 and falls back to 0, so it passes height 0.5 twice,
    // at 0.25 and at 0.75.
    std::array<float, 512> tent {};
    for (int i = 0; i < 512; ++i)
    {
        const float x = (float) i / 511.0f;
        tent[(size_t) i] = 1.0f - std::abs (2.0f * x - 1.0f);
    }
    EXPECT_NEAR (fenkcurve::invertCurveTable (tent.data(), 0.5f, 0.1f), 0.25f, 2e-3f);
    EXPECT_NEAR (fenkcurve::invertCurveTable (tent.data(), 0.5f, 0.9f), 0.75f, 2e-3f);
    // No entry reaches 1.5, so the position of the highest one is returned, even though the hint
    // is far from it.
    EXPECT_NEAR (fenkcurve::invertCurveTable (tent.data(), 1.5f, 0.0f), 0.5f, 2e-3f);
    EXPECT_EQ (fenkcurve::evalCurveTable (tent.data(), -0.5f), tent[0]);
    EXPECT_EQ (fenkcurve::evalCurveTable (tent.data(), 2.0f), tent[511]);
    // Position 1 lands on entry 511 itself, where there is no following entry to interpolate
    // towards.
    EXPECT_EQ (fenkcurve::evalCurveTable (tent.data(), 1.0f), tent[511]);
}
