/*
 * Tests a level meter for a modulation slot's second input: when its scale is bipolar, how values
 * map to pixels, and which markers are drawn for each function. The slot settings are changed
 * directly and the meter is asked again or painted afresh. Where a level is needed, rendering with
 * a set mod wheel supplies it first, so the painting tests depend on that call coming before the
 * snapshot.
 */
#include "FenkModDisplayTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/modulation/FenkInputBMeterUI.h"

#include <set>

namespace
{
using namespace fenkmodtest;

struct InputBMeterTest : SlotDisplayFixture<FenkInputBMeterUI, 4>
{
    // A second name for the fixture's display. The base class is built first, so the reference
    // binds to a finished object.
    FenkInputBMeterUI& meter = display;

    void SetUp() override { attach (40, 112); }   // inner area 36 x 100 from (2, 6)
    // Rows of the inner area that hold a pixel near `c`.
    int rowsWith (const juce::Image& shot, juce::Colour c, int tol, int x0 = 3, int x1 = 8)
    {
        int rows = 0;
        for (int y = 6; y < 106; ++y)
            rows += countNear (shot, c, tol, { x0, y, x1 - x0, 1 }) > 0 ? 1 : 0;
        return rows;
    }
};

TEST_F (InputBMeterTest, ContextsOfTheBipolarKindsAreBipolar)
{
    // Type 2 takes the polarity from inputBContext, while type 1 below takes it from the bipolar
    // flag of the slot named by inputBSlot.
    settings().inputBType = 2;
    const std::set<int> bipolar { 1, 2, 5, 9, 12, 14, 15, 22 };
    for (int context = 0; context < 24; ++context)
    {
        settings().inputBContext = context;
        EXPECT_EQ (meter.isBipolar(), bipolar.count (context) == 1) << context;
    }
    settings().inputBType = 1;
    settings().inputBSlot = 7;
    processor.modEngine.slots[7].bipolar = false;
    EXPECT_FALSE (meter.isBipolar());
    // A 4 px inset at both ends leaves 92 of the 100 px: 0 sits at y = 102 and 1 at y = 10.
    EXPECT_FLOAT_EQ (meter.valueToY (0.0f), 106.0f - 4.0f);
    EXPECT_FLOAT_EQ (meter.valueToY (1.0f), 106.0f - 4.0f - 92.0f);
    processor.modEngine.slots[7].bipolar = true;
    EXPECT_TRUE (meter.isBipolar());
    EXPECT_FLOAT_EQ (meter.valueToY (0.0f), 56.0f);
    // Bipolar values spread 46 px either way from the centre at 56. The input -2 is clamped to -1
    // and lands on 102.
    EXPECT_FLOAT_EQ (meter.valueToY (-2.0f), 56.0f + 46.0f);
    settings().inputBType = 0;
    EXPECT_TRUE (meter.isBipolar());
}

TEST_F (InputBMeterTest, ConditionsDrawTheThresholdLineAndInsideAndOutsideTheBand)
{
    // Parameter names count slots from 1, so "lfo5" belongs to index 4. Threshold 0.5 and width
    // 0.4 give a band from 0.3 to 0.7.
    fenktest::setPlain (processor, "lfo5_thresh", 0.5f);
    fenktest::setPlain (processor, "lfo5_width", 0.4f);
    renderWithModWheel (64, 1);
    ASSERT_NEAR (processor.modBlock.stageSettings (slot).inputB, 64.0f / 127.0f, 0.02f);
    // The bar colour at alpha 0xD9 over black, about (54, 163, 217).
    const auto bar = juce::Colours::black.interpolatedWith (juce::Colour (0xFF40C0FF), 0xD9 / 255.0f);

    struct Case { int func; bool line, band; };
    for (const auto c : { Case { 0, false, false }, Case { 1, true, false }, Case { 2, true, false },
                          Case { 3, true, true }, Case { 4, true, true }, Case { 5, false, false } })
    {
        settings().func = c.func;
        const auto shot = snapshot (meter);
        if (c.func == 3)
            saveShot (shot, "input_b_meter_inside");
        // Unipolar: y(v) = 102 - 92 v. The line at y(0.5) = 56, left of the bar.
        // Grey where the line crosses (the band alone has almost no red).
        EXPECT_EQ (shot.getPixelAt (5, 55).getRed() > 60 && shot.getPixelAt (5, 56).getRed() > 60, c.line) << c.func;
        // The band from y(0.7) to y(0.3): dim, in the meter colour.
        const auto bandPixel = shot.getPixelAt (5, 45);
        // Row 45 stands for (102 - 45) / 92 = 0.62: inside the band, yet far enough from the line
        // at 56 not to pick up its colour.
        EXPECT_EQ (bandPixel.getBlue() > 20, c.band) << c.func << " " << bandPixel.toDisplayString (true);
        // The level bar from y(0) = 102 up to y(0.504) = 55.6, x 15..25.
        EXPECT_GT (countNear (shot, bar, 25, { 17, 60, 6, 40 }), 200) << c.func;
        // Rows 20 to 49 lie above the level's top edge at 55.6, so bar colour here would mean the
        // bar is too tall.
        EXPECT_EQ (countNear (shot, bar, 25, { 17, 20, 6, 30 }), 0) << c.func;
    }
}

TEST_F (InputBMeterTest, NothingWithoutAProcessorAndOnlyTheGroundWhenTooSmall)
{
    FenkInputBMeterUI empty;
    empty.setSize (40, 112);
    EXPECT_EQ (countOpaque (snapshot (empty)), 0);

    // A full mod wheel would give a tall bar, so its absence below is due to the size and not to a
    // zero level.
    renderWithModWheel (127, 1);
    meter.setSize (40, 15);   // inner height 3
    EXPECT_EQ (countNear (snapshot (meter), juce::Colour (0xFF40C0FF), 40), 0);
}
} // namespace
