/*
 * Checks three post-stage displays, for band compression, stereo image and limiting, by feeding
 * values into the processor's meter atomics and rings and reading back the display's fields, texts
 * or rendered pixels. The usual path links a display to its source, activates it where it has an
 * active state, pushes data, calls update() and then asserts. The tests call update() themselves,
 * so one call stands for one tick and the hold, release and stale counts are exact numbers of
 * calls. Sources are linked by raw pointer, so they have to stay alive for as long as the display
 * reads them. Images also go to saveSnapshot under a file name, while the pixel assertions work on
 * the image in memory.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/panels/FenkPostCompMeters.h"
#include "ui/panels/FenkPostImageDisplay.h"
#include "ui/panels/FenkPostLimitDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace fenkpaneltest;

// ---------------------------------------------------------------- COMP meters

// The meters read a gain and a crossover as the knobs beside them do (they
// showed "+0.0 dB" under a knob's "0.0 dB" and "2.50k" for its "2500 Hz"),
// the gain clamped to the meters' +-24 dB.
TEST (FenkPostCompMeters, TextsReadAsTheKnobsBesideThemAndClampTheGain)
{
    FenkAudioProcessor processor;
    auto knobText = [&] (const char* id, float value) {
        // The value goes through the parameter's own normalising and text conversion, so a changed
        // knob format fails here until the meter text follows it. An unknown id gives a text such
        // as "no postComp_low", which fails the comparison readably instead of dereferencing null.
        auto* param = processor.parameters.getParameter (id);
        return param == nullptr ? juce::String ("no ") + id : param->getText (param->convertTo0to1 (value), 0);
    };
    for (const float db : { 0.0f, 3.0f, -3.5f, 12.0f, -12.0f })
        EXPECT_EQ (FenkPostCompMeters::gainText (db), knobText ("postComp_low", db)) << db;
    for (const float hz : { 40.0f, 90.0f, 400.0f })
        EXPECT_EQ (FenkPostCompMeters::crossoverText (hz), knobText ("postComp_xlo", hz)) << hz;
    for (const float hz : { 1000.0f, 2500.0f, 8000.0f })
        EXPECT_EQ (FenkPostCompMeters::crossoverText (hz), knobText ("postComp_xhi", hz)) << hz;

    struct Case
    {
        float db;
        const char* text;
    };
    for (const Case c : { Case { -30.0f, "-24.0 dB" }, Case { 40.0f, "+24.0 dB" } })
        EXPECT_EQ (FenkPostCompMeters::gainText (c.db), c.text) << c.db;
}

TEST (FenkPostCompMeters, MinusThirtyFillsTheWholeLowerHalfAndPlusThreeAnEighthUp)
{
    FenkPostCompMeters meters;
    meters.setBounds (0, 0, 196, 160);
    meters.meterColour = 0xFFFF0000;
    meters.bandGain[0] = -30.0f; // LOW: clamped to -24, full bar downward
    meters.bandGain[1] = 3.0f;   // MID: 1/8 of the half height upward
    const auto image = meters.createComponentSnapshot (meters.getLocalBounds());
    saveSnapshot (image, "post-comp.png");

    // These repeat the meter's layout and must change with it. Three columns with two 8 px gaps
    // give c = (196 - 16) / 3 = 60, the centre line is at y0 = 122 / 2 = 61, and a full bar is t =
    // 61 - 2 = 59 px long.
    const int c = (196 - 16) / 3, y0 = (160 - 38) / 2;
    const float t = (160 - 38) * 0.5f - 2.0f;
    const juce::Colour bar (0xFFFF0000);
    const int lowX = c / 2;
    // The LOW bar reaches from the centre line to the bottom of the scale.
    EXPECT_GT (countNear (image, { lowX, y0 + 2, 1, (int) t - 4 }, bar, 60), (int) t - 6);
    // A bar for a negative gain must leave the half above the centre line empty; the column stops
    // a few pixels short of the line so that its edge is not counted.
    EXPECT_EQ (countNear (image, { lowX, 2, 1, y0 - 4 }, bar, 60), 0);
    // The MID bar stands 3/24 of t above the centre line and nothing below.
    const int midX = c + 8 + c / 2;
    // With t = 59 the +3 dB bar should be 59 / 8, about 7.4 px tall. The tolerance of 2 px absorbs
    // rounding and blended edge pixels.
    const int up = countNear (image, { midX, 0, 1, y0 }, bar, 60);
    EXPECT_NEAR (up, t / 8.0f, 2.0f);
    EXPECT_EQ (countNear (image, { midX, y0 + 2, 1, (int) t }, bar, 60), 0);
}

TEST (FenkPostCompMeters, UpdateMovesFortyTwoPercentTowardsTheProcessorAndPassesTheWheelOn)
{
    FenkAudioProcessor processor;
    FenkPostCompMeters meters;
    meters.update(); // no processor: nothing
    meters.processor = &processor;
    meters.bandGain[0] = -10.0f;
    meters.bandGain[2] = 1.0f;
    processor.postCompMeterDb[0].store (-4.0f);
    // NaN must be rejected before the smoothing: once mixed into bandGain it would stay there,
    // because each later step starts from the previous value.
    processor.postCompMeterDb[2].store (std::numeric_limits<float>::quiet_NaN());
    meters.update();
    // One step covers 0.42 of the 6 dB distance from -10 to -4, so the bar lands at -7.48 dB.
    EXPECT_NEAR (meters.bandGain[0], -10.0f + 6.0f * 0.42f, 1.0e-5f);
    EXPECT_EQ (meters.bandGain[2], 1.0f);   // a non-finite value is skipped

    WheelParent parent;
    parent.setBounds (0, 0, 300, 300);
    parent.addAndMakeVisible (meters);
    meters.setBounds (20, 30, 100, 100);
    meters.mouseWheelMove (mouseEvent (meters, { 5.0f, 6.0f }), wheel (0.5f));
    EXPECT_EQ (parent.wheels, 1);
    // The event has to arrive in the parent's coordinates: the local point (5, 6) plus the meter's
    // position (20, 30) gives (25, 36).
    EXPECT_EQ (parent.lastPosition, juce::Point<float> (25.0f, 36.0f));
}

// ------------------------------------------------------------- IMAGE display

namespace
{
// Sends n samples of one sine to the scope tap, scaled per channel. Equal factors give a pure mid
// signal and opposite signs a pure side signal. The phase restarts at 0 on each call, so the
// newest sample is sin ((n - 1) * 0.05) times the factor, which the tests use to identify the last
// point.
void feedScope (FenkAudioProcessor& p, int n, float l, float r)
{
    std::vector<float> left ((size_t) n, l), right ((size_t) n, r);
    for (int i = 0; i < n; ++i)
    {
        const float s = std::sin ((float) i * 0.05f);
        left[(size_t) i] *= s;
        right[(size_t) i] *= s;
    }
    FenkPostTaps::tapScope (&p.postTaps, left.data(), right.data(), n);
}
} // namespace

TEST (FenkPostImageDisplay, ShowsPointsAndCorrelationThenNoSignalOnTheFifthStaleTick)
{
    FenkAudioProcessor processor;
    FenkPostImageDisplay display;
    display.processor = &processor;
    display.setBounds (0, 0, 180, 220);
    // Index 2 is the stage whose bypass state this display reports, as the bypass check further
    // down shows. It is switched on explicitly so that the stale state first reads as "no signal"
    // and not as bypassed.
    processor.setPostBypass (2, false, nullptr);
    display.update(); // inactive: nothing
    EXPECT_EQ (display.lastCounter, -1);

    display.setActive (true);
    // Activating the display also switches on the processor's scope tap, and deactivating it
    // switches the tap off again, so the flag has to follow setActive in both directions.
    EXPECT_TRUE (processor.postTaps.scopeEnabled.load());
    feedScope (processor, 5000, 1.0f, 1.0f); // identical channels: correlation +1
    display.update();
    ASSERT_TRUE (display.hasSignal);
    EXPECT_EQ ((int) display.scopePoints.size(), FenkPostImageDisplay::maxPoints);
    // Identical channels correlate at 1, but a single update moves the shown value only 0.35 of
    // the way from its start at 0.
    EXPECT_NEAR (display.correlation, 0.35f, 1.0e-4f);
    EXPECT_EQ (display.correlationText(), "+0.35");
    for (const auto& pt : display.scopePoints)
        ASSERT_NEAR (pt.first, 0.0f, 1.0e-6f); // no side signal
    // The newest sample is the last point.
    EXPECT_NEAR (display.scopePoints.back().second, std::sin (4999 * 0.05f) * 2.0f * 0.70710677f, 1.0e-5f);

    // No samples are fed in this loop, so the write counter stands still. Four such ticks are
    // tolerated, which keeps the picture from flickering when audio blocks arrive less often than
    // ticks; the fifth clears the signal.
    for (int tick = 1; tick <= 4; ++tick)
    {
        display.update();
        EXPECT_TRUE (display.hasSignal) << tick;
    }
    display.update();
    EXPECT_FALSE (display.hasSignal);
    EXPECT_FALSE (display.bypassed);
    EXPECT_EQ (display.correlationText(), "--");

    // The stage bypassed: the stale display switches to the bypass text.
    processor.setPostBypass (2, true, nullptr);
    display.update();
    EXPECT_TRUE (display.bypassed);
    const auto image = display.createComponentSnapshot (display.getLocalBounds());
    saveSnapshot (image, "post-image-bypassed.png");

    // Deactivation: no data, counter forgotten; the correlation survives.
    feedScope (processor, 100, 1.0f, -1.0f);
    // New samples bring the signal back although the stage is still set to bypassed: the bypass
    // state matters only once the data is stale.
    display.update();
    EXPECT_TRUE (display.hasSignal);
    // Read after the update, because that call may itself have moved the correlation; only the
    // deactivation that follows must leave it unchanged.
    const float kept = display.correlation;
    display.setActive (false);
    EXPECT_FALSE (processor.postTaps.scopeEnabled.load());
    EXPECT_FALSE (display.hasSignal);
    EXPECT_EQ (display.lastCounter, -1);
    EXPECT_EQ (display.staleTicks, 0);
    EXPECT_TRUE (display.scopePoints.empty());
    EXPECT_EQ (display.correlation, kept);
}

TEST (FenkPostImageDisplay, FewSamplesOrSilenceLeaveTheCorrelationAlone)
{
    FenkAudioProcessor processor;
    FenkPostImageDisplay display;
    display.processor = &processor;
    display.setActive (true);
    feedScope (processor, 40, 0.0f, 0.0f);
    display.update();
    // The counter is taken over even when there are too few samples to show, so these 40 are not
    // counted as new again on the next tick.
    EXPECT_EQ (display.lastCounter, 40);
    EXPECT_FALSE (display.hasSignal);

    feedScope (processor, 2000, 0.0f, 0.0f); // silence: points, but the correlation unchanged
    display.update();
    // hasSignal means that fresh samples arrived, not that they are audible, so digital silence
    // still sets it.
    EXPECT_TRUE (display.hasSignal);
    EXPECT_EQ (display.correlation, 0.0f);
}

TEST (FenkPostImageDisplay, ACounterPastTwoToTheThirtyOneStillReadsTheNewestSamples)
{
    FenkAudioProcessor processor;
    FenkPostImageDisplay display;
    display.processor = &processor;
    display.setBounds (0, 0, 180, 220);
    display.setActive (true);
    // The start value is 2^31 - 16, so the 3000 samples carry the counter across the sign boundary
    // during the feed. Differences between counters therefore have to be taken unsigned.
    processor.postTaps.scopeWrite.store (0x7FFFFFF0u); // about 12 h of audio at 48 kHz
    feedScope (processor, 3000, 1.0f, -1.0f);
    EXPECT_LT ((int32_t) processor.postTaps.scopeWrite.load(), 0); // a signed view would have turned negative
    display.update();
    ASSERT_TRUE (display.hasSignal);
    // Opposite channels correlate at -1, and one update covers 0.35 of the way there, which gives
    // about -0.35.
    EXPECT_LT (display.correlation, -0.3f);
    // This pins the sign of the horizontal axis as well: the first coordinate is (left - right) *
    // 0.7071, so with right = -left it becomes 2 * left * 0.7071.
    EXPECT_NEAR (display.scopePoints.back().first, std::sin (2999 * 0.05f) * 2.0f * 0.70710677f, 1.0e-5f);

    const auto image = display.createComponentSnapshot (display.getLocalBounds());
    saveSnapshot (image, "post-image.png");
}

TEST (FenkPostImageDisplay, DrawsTheScopeInTheMeterColour)
{
    FenkAudioProcessor processor;
    FenkPostImageDisplay display;
    display.processor = &processor;
    display.meterColour = 0xFF00FF00;
    display.setBounds (0, 0, 180, 220);
    display.setActive (true);
    // Taken before any samples arrive, as proof that the grid and texts contain no pixels near the
    // meter colour. Without it the count in the second image could come from something other than
    // the scope.
    const auto silent = display.createComponentSnapshot (display.getLocalBounds());
    feedScope (processor, 4096, 1.0f, 0.2f);
    display.update();
    const auto drawn = display.createComponentSnapshot (display.getLocalBounds());
    saveSnapshot (drawn, "post-image-signal.png");
    const juce::Rectangle<int> square (0, 0, 180, 176);
    EXPECT_EQ (countNear (silent, square, juce::Colour (0xFF00FF00), 80), 0);
    EXPECT_GT (countNear (drawn, square, juce::Colour (0xFF00FF00), 80), 50);
}

// ------------------------------------------------------------- LIMIT display

namespace
{
// Links a limiter display to the meter record of a real processor and lets a test write entries in
// place of the audio thread. The processor is declared before the display, so the record is
// destroyed after the display that points to it.
struct LimitFixture
{
    FenkAudioProcessor processor;
    FenkPostLimitDisplay display;
    std::atomic<float> ceiling { -0.3f };

    LimitFixture()
    {
        display.meterRecord = &processor.post.limiter;
        display.ceilingValue = &ceiling;
        display.setBounds (0, 0, 300, 120);
        display.setActive (true);
    }
    void push (float minOut, float maxOut, float maxIn, float gainDb)
    {
        auto& lim = processor.post.limiter;
        const uint32_t n = lim.meterWrite.load();
        // The mask maps the running count to one of 512 slots. Since 512 divides 2^32, the slot
        // order stays continuous even when the unsigned count wraps. The slot is filled before the
        // count is raised, so a reader never sees a count that includes an unwritten entry.
        lim.meterRing[n & 511u].store (minOut, maxOut, maxIn, gainDb);
        lim.meterWrite.store (n + 1u);
        lim.meterGainDb.store (gainDb);
        // The peak is the larger magnitude of the two extremes, so a block from -0.5 to 0.2
        // reports 0.5.
        lim.meterPeakOut.store (std::max (maxOut, -minOut));
    }
};
} // namespace

TEST (FenkPostLimitDisplay, ReductionShowsAtOnceAndReleasesSmoothly)
{
    LimitFixture f;
    f.push (-0.5f, 0.5f, 1.0f, -6.0f);
    f.display.update (false);
    EXPECT_FLOAT_EQ (f.display.gainReduction, -6.0f);
    EXPECT_EQ (f.display.readoutText(), "GR -6.0 dB");
    EXPECT_TRUE (f.display.hasSignal);
    EXPECT_EQ (f.display.history.size(), 1u);

    // Bypass: "GR --", the bar returns with the release smoothing, not at once.
    f.display.update (true);
    EXPECT_EQ (f.display.readoutText(), "GR --");
    EXPECT_FALSE (f.display.hasSignal);
    // Release keeps 0.58 of the reduction per tick, so -6 dB becomes -3.48 dB, whereas a deeper
    // reduction is taken over in full on the first update.
    EXPECT_NEAR (f.display.gainReduction, -6.0f * 0.58f, 1.0e-5f);
    EXPECT_LT (f.display.outLevel, 0.0f);
    const auto image = f.display.createComponentSnapshot (f.display.getLocalBounds());
    saveSnapshot (image, "post-limit-bypassed.png");
}

TEST (FenkPostLimitDisplay, PeakTickHoldsFortyFiveTicksThenFallsOnePointTwoPerTick)
{
    LimitFixture f;
    f.push (-1.0f, 1.0f, 1.0f, 0.0f); // 0 dB peak
    f.display.update (false);
    EXPECT_FLOAT_EQ (f.display.outPeak, 0.0f);
    f.push (-0.01f, 0.01f, 0.01f, 0.0f); // -40 dB
    for (int tick = 1; tick <= 45; ++tick)
    {
        f.display.update (false);
        ASSERT_FLOAT_EQ (f.display.outPeak, 0.0f) << tick;
    }
    f.display.update (false);
    EXPECT_NEAR (f.display.outPeak, -1.2f, 1.0e-5f);
    f.display.update (false);
    EXPECT_NEAR (f.display.outPeak, -2.4f, 1.0e-5f);
    // Forty more steps of 1.2 dB would take the tick from -2.4 to -50.4 dB; it has to stop at the
    // level of the last pushed block, 0.01 or -40 dB.
    for (int tick = 0; tick < 40; ++tick)
        f.display.update (false);
    EXPECT_NEAR (f.display.outPeak, -40.0f, 1.0e-3f); // met the current level
}

TEST (FenkPostLimitDisplay, HistoryKeepsTheNewest510AcrossTheRingWrap)
{
    LimitFixture f;
    // The count starts 256 entries below 2^31 and the 600 pushes also lap the 512 slots, so both
    // boundaries are crossed before the single update.
    f.processor.post.limiter.meterWrite.store (0x7FFFFF00u); // passes 2^31 (a signed count would turn negative)
    for (int i = 0; i < 600; ++i)
        f.push (-0.1f, 0.1f, 0.2f, -(float) i / 100.0f);
    f.display.update (false);
    ASSERT_EQ (f.display.history.size(), 510u);
    EXPECT_FLOAT_EQ (f.display.history.back().gainDb, -5.99f);
    // Of the entries 0 to 599 the newest 510 remain, so the oldest one kept is number 90 with a
    // gain of -0.90 dB.
    EXPECT_FLOAT_EQ (f.display.history.front().gainDb, -0.90f);
    f.display.setActive (false);
    EXPECT_TRUE (f.display.history.empty());
    EXPECT_FALSE (f.display.hasSignal);
    f.display.update (false); // inactive: nothing
    EXPECT_TRUE (f.display.history.empty());
}

TEST (FenkPostLimitDisplay, CeilingIsClampedToMinusTwelveAndDrawnAtItsAmplitude)
{
    LimitFixture f;
    f.display.meterColour = 0xFF0000FF;
    f.display.setBounds (0, 0, 300, 132); // plot height 120, half 60
    f.ceiling = -20.0f;
    const auto image = f.display.createComponentSnapshot (f.display.getLocalBounds());
    saveSnapshot (image, "post-limit-ceiling.png");
    // -12 dB = 0.2512 of full scale; y = yc - 0.2512 / 1.25 x 60.
    const int yc = 6 + 60;
    // The offset is 12.06 px, rounded to 12, so the line belongs on row 54. An unclamped -20 dB
    // would be 0.1 of full scale and land near row 61, well outside the tolerance of 1.
    const int expected = yc - (int) std::round (0.25119f / 1.25f * 60.0f);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int best = -1, bestCount = 0;
    // Searches only the half above the centre line and takes the row with the most blue pixels as
    // the ceiling line.
    for (int y = 8; y < yc - 2; ++y)
    {
        int n = 0;
        for (int x = 110; x < 246; ++x) // right of the readout
        {
            const auto px = data.getPixelColour (x, y);
            n += px.getBlue() > 80 && px.getRed() < 60 && px.getGreen() < 60 ? 1 : 0;
        }
        if (n > bestCount)
        {
            bestCount = n;
            best = y;
        }
    }
    EXPECT_GT (bestCount, 40); // dashes 4 on, 3 off
    EXPECT_NEAR (best, expected, 1);
}

TEST (FenkPostLimitDisplay, ARealLimiterRunFillsTheHistory)
{
    fenkpost::Limiter lim;
    lim.prepare (48000.0);
    std::vector<float> l (4800), r (4800);
    // An amplitude of 1.8 is about +5.1 dB, so a ceiling of -1 dB needs roughly 6 dB of reduction
    // at the peaks. The check for more than 3 dB leaves room for release and smoothing.
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = 1.8f * std::sin ((float) i * 0.03f);
    fenkpost::LimiterParams params;
    params.enabled = true;
    params.ceiling = -1.0f;
    // 4800 is not a multiple of 256, so the last of the 19 blocks has 192 samples; the minimum
    // keeps it inside the vectors.
    for (size_t at = 0; at < l.size(); at += 256)
        lim.process (l.data() + at, r.data() + at, (int) std::min<size_t> (256, l.size() - at), params);

    FenkPostLimitDisplay display;
    display.meterRecord = &lim;
    display.setBounds (0, 0, 300, 120);
    display.setActive (true);
    display.update (false);
    EXPECT_GT (display.history.size(), 10u);
    EXPECT_LT (display.gainReduction, -3.0f);
    EXPECT_TRUE (display.hasSignal);
    const auto image = display.createComponentSnapshot (display.getLocalBounds());
    saveSnapshot (image, "post-limit.png");
}

TEST (FenkPostLimitDisplay, WheelGoesToTheParent)
{
    WheelParent parent;
    FenkPostLimitDisplay display;
    parent.addAndMakeVisible (display);
    display.setBounds (10, 10, 100, 50);
    display.mouseWheelMove (mouseEvent (display, { 1.0f, 1.0f }), wheel (1.0f));
    EXPECT_EQ (parent.wheels, 1);
}
