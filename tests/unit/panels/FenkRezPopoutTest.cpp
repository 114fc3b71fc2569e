/*
 * Feeds a RezPopout with hand-built snapshots and status values and checks its getters, its stored
 * options and the pictures it paints. Spectra and pitch counts enter through setSnapshot, footer
 * and side-chain data through setStatus, and decay plays the part of a display tick without new
 * data. Items are clicked by calling their mouse handler directly, so most effects can be read on
 * the next line. Every fixture test gets a fresh popout, which knows the settings object only
 * after the test passes it to setSettings.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "library/FenkUserSettings.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkRezPopout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fenkpaneltest;
using fenkrez::RezPopout;

namespace
{
// A popout on a settings file of its own.
struct RezPopoutFixture : ::testing::Test
{
    // Member order matters: destruction runs in reverse, so the popout goes before the settings it
    // may point to, and the settings go before the temporary file is deleted.
    juce::TemporaryFile file { ".settings" };
    FenkUserSettings settings { file.getFile(), {} };
    RezPopout popout;

    // At this size the items fit in one row, which leaves a plot of 708 x 332 px at (40, 60).
    // Tests that don't resize rely on it.
    void SetUp() override { popout.setSize (760, 440); }

    // Sets just the coarse arrays and the band count; note and partial counts keep their defaults
    // until a test fills them in.
    static FenkRezUiSnapshot coarse (float inDb, float outDb)
    {
        FenkRezUiSnapshot s;
        s.bands = FenkRezUiSnapshot::coarseBands;
        s.inBands.fill (inDb);
        s.outBands.fill (outDb);
        return s;
    }
    // The coarse arrays stay at -60 dB while the fine input is -50 dB, so a reading of -50 proves
    // that the fine arrays were used.
    static FenkRezUiSnapshot fine (float outDb)
    {
        auto s = coarse (-60.0f, -60.0f);
        s.fineBands = FenkRezUiSnapshot::fineBandCount;
        s.inFine.fill (-50.0f);
        s.outFine.fill (outDb);
        return s;
    }
    // The press alone triggers an item; no release and no message loop are needed.
    void click (fenkrez::TextItem& item) { item.mouseDown (mouseEvent (item, { 2.0f, 2.0f })); }
    static juce::String text (const fenkrez::TextRuns& runs)
    {
        juce::String s;
        for (const auto& r : runs)
            s << r.text;
        return s;
    }
};
} // namespace

// ------------------------------------------------------------------ settings

TEST_F (RezPopoutFixture, ViewSettingsDefaultClampAndAreWrittenOnEveryChangeButFreezeIsNot)
{
    // The settings file is still empty here, so the values below are the defaults. Level range
    // index 1 means 90 dB, between 60 at index 0 and 120 at index 2.
    popout.setSettings (&settings);
    EXPECT_TRUE (popout.showsInput());
    EXPECT_TRUE (popout.showsOutput());
    EXPECT_TRUE (popout.showsWaterfall());
    EXPECT_FALSE (popout.holdsPeaks());
    EXPECT_EQ (popout.getRangeIndex(), 0);
    EXPECT_EQ (popout.getDbRangeIndex(), 1);
    EXPECT_EQ (popout.levelSpanDb(), 90.0f);

    // FREEZE has to be the first click: any saved option would write the keys that are checked for
    // absence below.
    click (popout.toggleItem (RezPopout::toggleFreeze));
    EXPECT_TRUE (popout.isFrozen());
    EXPECT_EQ (popout.toggleItem (RezPopout::toggleFreeze).getState(), fenkrez::TextItem::selected);
    for (auto* key : { "rezPopIn", "rezPopOut", "rezPopWf", "rezPopPeak", "rezPopRange", "rezPopDb" })
        EXPECT_FALSE (settings.containsKey (key)) << key << ": FREEZE is not a saved option";

    // Only IN and RANGE are clicked, yet the level range and waterfall keys must appear too, so a
    // change stores untouched options as well. The fallback of -1 tells a missing key from a
    // stored 0.
    click (popout.toggleItem (RezPopout::toggleIn));
    click (popout.rangeItem (2));
    EXPECT_EQ (settings.getInt ("rezPopIn", -1), 0);
    EXPECT_EQ (settings.getInt ("rezPopRange", -1), 2);
    EXPECT_EQ (settings.getInt ("rezPopDb", -1), 1);
    EXPECT_EQ (settings.getInt ("rezPopWf", -1), 1);

    // Out-of-range values clamp; any non-zero flag reads as on. Reopening clears FREEZE.
    settings.setValue ("rezPopRange", 7);
    settings.setValue ("rezPopDb", -3);
    settings.setValue ("rezPopPeak", 5);
    settings.setValue ("rezPopOut", 0);
    // Values put into the settings object reach the popout when it is handed over again: range 7
    // becomes 3, the last of four, and level range -3 becomes 0.
    popout.setSettings (&settings);
    EXPECT_EQ (popout.getRangeIndex(), 3);
    EXPECT_EQ (popout.rangeItem (3).getText(), "HIGH");
    EXPECT_EQ (popout.rangeItem (3).getState(), fenkrez::TextItem::selected);
    EXPECT_EQ (popout.getDbRangeIndex(), 0);
    EXPECT_EQ (popout.levelSpanDb(), 60.0f);
    EXPECT_EQ (popout.dbRangeItem (0).getState(), fenkrez::TextItem::selected);
    EXPECT_TRUE (popout.holdsPeaks());
    EXPECT_FALSE (popout.showsOutput());
    EXPECT_FALSE (popout.isFrozen());
}

TEST_F (RezPopoutFixture, WithoutSettingsTheDefaultsApplyAndNothingIsWritten)
{
    // A null processor must be accepted. setSettings is left out on purpose, so the click below
    // has no store to write to and must still switch the waterfall off.
    popout.setProcessor (nullptr);
    click (popout.toggleItem (RezPopout::toggleWaterfall));
    EXPECT_FALSE (popout.showsWaterfall());
    EXPECT_FALSE (settings.containsKey ("rezPopWf"));
    EXPECT_EQ (popout.toggleItem (RezPopout::toggleWaterfall).getTooltip(),
               "WATERFALL - the output over time below the spectrum, newest on top. Brighter pink is louder.");
    EXPECT_EQ (popout.rangeItem (1).getTooltip(), "RANGE LOW - the frequency axis shows 20 Hz to 500 Hz.");
    EXPECT_EQ (popout.dbRangeItem (2).getTooltip(), "DB RANGE 120 - the level axis spans 0 dB down to -120 dB.");
}

// -------------------------------------------------------------------- intake

TEST_F (RezPopoutFixture, CoarseSpectraFillFourFineBinsEachAndFineSpectraAreTakenAsTheyAre)
{
    // Input and output get different slopes, so swapped arrays or a wrong index would show. Bins
    // 400 to 403 all take band 100: -80 + 10 = -70 dB in and -70 + 20 = -50 dB out.
    auto s = coarse (-60.0f, -60.0f);
    for (int i = 0; i < FenkRezUiSnapshot::coarseBands; ++i)
    {
        s.inBands[(size_t) i] = -80.0f + 0.1f * (float) i;
        s.outBands[(size_t) i] = -70.0f + 0.2f * (float) i;
    }
    popout.setSnapshot (s);
    for (int j = 0; j < RezPopout::binCount; ++j)
    {
        ASSERT_EQ (popout.shownInputDb (j), s.inBands[(size_t) (j / 4)]) << j;
        ASSERT_EQ (popout.shownOutputDb (j), s.outBands[(size_t) (j / 4)]) << j;
    }
    // Bins 512 and 513 would share coarse band 128, so reading different levels from them needs
    // the fine data. Each bin rises from its earlier level, and rises show at once; a quieter
    // second snapshot would meet the slow fall and fail the exact comparisons.
    auto f = fine (-10.0f);
    f.outFine[513] = -3.0f;
    popout.setSnapshot (f);
    EXPECT_EQ (popout.shownOutputDb (513), -3.0f);
    EXPECT_EQ (popout.shownOutputDb (512), -10.0f);
    EXPECT_EQ (popout.shownInputDb (0), -50.0f);
}

TEST_F (RezPopoutFixture, PeakHoldSinksSlowlyAndTurningItOffResetsTheLine)
{
    popout.setSettings (&settings);
    click (popout.toggleItem (RezPopout::togglePeakHold));
    ASSERT_TRUE (popout.holdsPeaks());
    // The peak sinks 0.15 dB a tick, and an intake below it counts as a tick too: -20, then -20.15
    // after decay, then -20.3 after the -30 dB snapshot. The output line takes the same two steps
    // at 2.5 dB each, giving -25.
    popout.setSnapshot (coarse (-60.0f, -20.0f));
    EXPECT_FLOAT_EQ (popout.peakHoldDb (100), -20.0f);
    popout.decay();
    EXPECT_FLOAT_EQ (popout.peakHoldDb (100), -20.15f);
    popout.setSnapshot (coarse (-60.0f, -30.0f));
    EXPECT_FLOAT_EQ (popout.peakHoldDb (100), -20.3f);
    EXPECT_FLOAT_EQ (popout.shownOutputDb (100), -25.0f) << "the output line itself falls 2.5 dB a tick";

    // -200 dB marks a bin without a held peak; it is far below the -90 dB at which the output line
    // settles.
    click (popout.toggleItem (RezPopout::togglePeakHold));
    for (int j : { 0, 100, 1023 })
        EXPECT_EQ (popout.peakHoldDb (j), -200.0f);
    click (popout.toggleItem (RezPopout::togglePeakHold));
    // The peak starts from the snapshot's own level, not from the drawn line, which at 2.5 dB a
    // tick has only come down from -25 to -27.5 dB here.
    popout.setSnapshot (coarse (-60.0f, -40.0f));
    EXPECT_FLOAT_EQ (popout.peakHoldDb (100), -40.0f) << "a new line starts from the next intake";
}

TEST_F (RezPopoutFixture, WhileFrozenSnapshotsAndDecayChangeNothingAndAddNoWaterfallRow)
{
    auto s = coarse (-40.0f, -30.0f);
    s.noteCount = 2;
    s.noteHz[0] = 110.0f;
    s.noteHz[1] = 220.0f;
    popout.setSnapshot (s);
    const int rows = popout.getWaterfallRowCount();
    // A juce::Image copied by value shares its pixels with the source. Without createCopy the
    // comparison below would set the live image against itself and pass whatever was drawn.
    const auto before = popout.getWaterfallImage().createCopy();
    click (popout.toggleItem (RezPopout::toggleFreeze));

    // This snapshot is louder than the held one, so if it leaked through it would show at once.
    // The ten ticks that follow are more than the seven that normally drop the pitches.
    popout.setSnapshot (coarse (-5.0f, -5.0f));
    for (int i = 0; i < 10; ++i)
        popout.decay();
    EXPECT_EQ (popout.getWaterfallRowCount(), rows);
    EXPECT_EQ (popout.shownOutputDb (300), -30.0f);
    EXPECT_EQ (popout.getSnapshot().noteCount, 2);
    EXPECT_EQ (popout.getTicksSinceSnapshot(), 0);
    EXPECT_EQ (popout.getWaterfallImage().getPixelAt (300, 0), before.getPixelAt (300, 0));

    // The footer and the side-chain history keep working while frozen.
    FenkRezPopoutStatus st;
    st.mode = 4;
    st.trackerState = 3;
    st.trackedHz = 220.0f;
    popout.setStatus (st);
    EXPECT_EQ (popout.getHistoryCount(), 1);

    // Nothing is caught up after the freeze: the next snapshot adds exactly one row, and its
    // louder level shows immediately.
    click (popout.toggleItem (RezPopout::toggleFreeze));
    popout.setSnapshot (coarse (-5.0f, -5.0f));
    EXPECT_EQ (popout.getWaterfallRowCount(), rows + 1);
    EXPECT_EQ (popout.shownOutputDb (300), -5.0f);
}

TEST_F (RezPopoutFixture, DecayDropsPitchesOnTheSeventhTickAndTheWaterfallKeepsScrolling)
{
    auto s = coarse (-40.0f, -30.0f);
    s.noteCount = 3;
    s.partialCount = 10;
    popout.setSnapshot (s);
    // Pitches survive six ticks without a snapshot and go on the seventh, so a short pause in the
    // data doesn't make them flicker.
    for (int tick = 1; tick <= 7; ++tick)
    {
        popout.decay();
        EXPECT_EQ (popout.getSnapshot().noteCount, tick <= 6 ? 3 : 0) << tick;
        EXPECT_EQ (popout.getSnapshot().partialCount, tick <= 6 ? 10 : 0) << tick;
    }
    EXPECT_FALSE (popout.getHasSignal());
    const int rows = popout.getWaterfallRowCount();
    // The output needs 24 ticks to fall from -30 to -90 dB at 2.5 dB each, and 47 have passed by
    // the end. Rows must still be added once the levels have stopped moving.
    for (int i = 0; i < 40; ++i) // everything has settled at -90
        popout.decay();
    EXPECT_EQ (popout.shownOutputDb (500), -90.0f);
    EXPECT_EQ (popout.getWaterfallRowCount(), rows + 40);
}

TEST_F (RezPopoutFixture, CountsAreClampedOnIntake)
{
    auto s = coarse (-40.0f, -30.0f);
    // Both counts are one above their limits of 40 and 64. The footer and the paint at the end
    // must work with the clamped counts, or they would announce or read entries beyond those
    // limits.
    s.noteCount = 41;
    s.partialCount = 65;
    s.noteHz.fill (300.0f);
    s.partialAmp.fill (0.5f);
    popout.setSnapshot (s);
    EXPECT_EQ (popout.getSnapshot().noteCount, 40);
    EXPECT_EQ (popout.getSnapshot().partialCount, 64);
    EXPECT_TRUE (text (popout.footerRuns()).contains ("PITCHES 40   PARTIALS 64"));
    (void) popout.createComponentSnapshot (popout.getLocalBounds());
}

// -------------------------------------------------------------------- layout

TEST_F (RezPopoutFixture, ItemsWrapInRowsOfTwentyPixelsAndThePlotFollows)
{
    // From a width where everything fits in one row to one where single items may be wider than
    // the space for them.
    for (int width : { 760, 560, 300, 120 })
    {
        popout.setSize (width, 440);
        const int rows = popout.getItemRows();
        int lastY = 34, seenRows = 1;
        // The seven items after the toggles are four frequency ranges and three level ranges. The
        // index follows the layout order, which the row tracking with lastY depends on.
        for (int i = 0; i < RezPopout::toggleCount + 7; ++i)
        {
            auto& item = i < RezPopout::toggleCount ? (fenkrez::TextItem&) popout.toggleItem (i)
                         : i < RezPopout::toggleCount + 4 ? (fenkrez::TextItem&) popout.rangeItem (i - RezPopout::toggleCount)
                                                          : (fenkrez::TextItem&) popout.dbRangeItem (i - RezPopout::toggleCount - 4);
            const auto b = item.getBounds();
            EXPECT_EQ (b.getHeight(), 18);
            if (b.getY() != lastY)
            {
                EXPECT_EQ (b.getY(), lastY + 20) << width;
                EXPECT_EQ (b.getX(), 34) << "a wrapped item starts the row, without its gap";
                lastY = b.getY();
                ++seenRows;
            }
            // An item at the row start is exempt from the right margin, because it has nowhere
            // further to wrap to even when it is too wide.
            if (b.getX() != 34)
            {
                EXPECT_LE (b.getRight(), width - 12) << width << " item " << i;
            }
        }
        EXPECT_EQ (seenRows, rows);
        // Each row moves the plot down by 20 px and takes 20 px from its height. With one row at
        // 760 x 440 that is (40, 60, 708, 332); the 52 px lost in width are 40 on the left and 12
        // on the right.
        EXPECT_EQ (popout.getPlotArea(),
                   juce::Rectangle<int> (40, rows * 20 + 40, std::max (width - 52, 1), 440 - (rows * 20 + 88)))
            << width;
    }
    popout.setSize (760, 440);
    EXPECT_EQ (popout.getItemRows(), 1);
    popout.setSize (120, 440);
    EXPECT_GT (popout.getItemRows(), 3);
    // Both sizes would come out negative here: 30 - 52 for the width alone. They stop at 1, and
    // the paint below must cope with a plot of one pixel.
    popout.setSize (30, 60);
    EXPECT_EQ (popout.getPlotArea().getWidth(), 1);
    EXPECT_EQ (popout.getPlotArea().getHeight(), 1);
    (void) popout.createComponentSnapshot (popout.getLocalBounds());
}

TEST_F (RezPopoutFixture, WaterfallTakesThreeTenthsOfThePlotWithinLimits)
{
    popout.setSize (760, 440);
    // The height taken by everything except the plot, 108 px with one row. It holds for the whole
    // loop because the width, and with it the row count, stays the same.
    const int chrome = popout.getItemRows() * 20 + 88;
    struct Case
    {
        int plotHeight, waterfall; // 0: none
    };
    // The share is rounded and capped: 121 x 0.3 = 36.3 gives 36, 405 x 0.3 = 121.5 gives 122, and
    // 800 x 0.3 = 240 stops at 220. A plot of 120 px or less has no waterfall.
    for (const Case c : { Case { 120, 0 }, Case { 121, 36 }, Case { 200, 60 }, Case { 405, 122 }, Case { 800, 220 } })
    {
        popout.setSize (760, c.plotHeight + chrome);
        const auto plot = popout.getPlotArea();
        ASSERT_EQ (plot.getHeight(), c.plotHeight);
        EXPECT_EQ (popout.getWaterfallArea().getHeight(), c.waterfall) << c.plotHeight;
        if (c.waterfall == 0)
        {
            EXPECT_EQ (popout.getSpectrumArea(), plot);
            EXPECT_FALSE (popout.getWaterfallImage().isValid());
        }
        else
        {
            // Four pixels separate the two areas: a 200 px plot splits into 136 px of spectrum,
            // the gap and 60 px of waterfall.
            EXPECT_EQ (popout.getSpectrumArea(), plot.withHeight (c.plotHeight - c.waterfall - 4));
            EXPECT_EQ (popout.getWaterfallArea().getBottom(), plot.getBottom());
            EXPECT_EQ (popout.getWaterfallImage().getHeight(), c.waterfall);
        }
    }
    popout.setSize (760, 440);
    click (popout.toggleItem (RezPopout::toggleWaterfall));
    EXPECT_TRUE (popout.getWaterfallArea().isEmpty());
    EXPECT_EQ (popout.getSpectrumArea(), popout.getPlotArea());
}

// ------------------------------------------------------------------ waterfall

TEST (FenkRezWaterfall, ColourMapRunsFromNearBlackThroughPinkToPalePink)
{
    const auto& map = RezPopout::waterfallColourMap();
    const auto colour = [&] (int i) { return juce::Colour (map[(size_t) i].getUnpremultiplied()).getARGB(); };
    EXPECT_EQ (colour (0), 0xFF050308u);
    EXPECT_EQ (colour (255), 0xFFFFD6EEu);
    // x = 0.7 lies between entries 178 and 179: both next to the pink.
    for (int i : { 178, 179 })
    {
        const juce::Colour c (colour (i));
        EXPECT_NEAR (c.getRed(), 0xBA, 3) << i;
        EXPECT_NEAR (c.getGreen(), 0x43, 3) << i;
        EXPECT_NEAR (c.getBlue(), 0x8D, 3) << i;
    }
    // Red must never fall from one entry to the next, so a louder level can't look darker in that
    // channel.
    for (int i = 1; i < 256; ++i)
        ASSERT_GE (juce::Colour (colour (i)).getRed(), juce::Colour (colour (i - 1)).getRed()) << i;

    struct Case
    {
        float db, span;
        int index;
    };
    // The index is the squared share of the span times 255, rounded: -30 dB of 60 is one half,
    // squared 0.25, giving 63.75 and so 64. Levels outside the span stop at 0 or 255. NaN needs
    // its own handling, since converting it to an integer is undefined in C++.
    for (const Case c : { Case { -90.0f, 90.0f, 0 }, Case { -120.0f, 90.0f, 0 }, Case { 0.0f, 90.0f, 255 },
                          Case { 6.0f, 60.0f, 255 }, Case { -30.0f, 60.0f, 64 }, Case { -45.0f, 90.0f, 64 },
                          Case { std::numeric_limits<float>::quiet_NaN(), 90.0f, 0 } })
        EXPECT_EQ (RezPopout::waterfallColourIndex (c.db, c.span), c.index) << c.db << " / " << c.span;
}

TEST_F (RezPopoutFixture, WaterfallRowsScrollDownNewestOnTopAndColumnsBelowThirtyHertzStayDark)
{
    const auto& map = RezPopout::waterfallColourMap();
    const auto& image = popout.getWaterfallImage();
    ASSERT_TRUE (image.isValid());
    const int mid = image.getWidth() / 2; // about 630 Hz in RANGE FULL
    const auto entry = [&] (int i) { return juce::Colour (map[(size_t) i].getUnpremultiplied()); };

    popout.setSnapshot (fine (0.0f));
    EXPECT_EQ (image.getPixelAt (mid, 0), entry (255));
    EXPECT_EQ (image.getPixelAt (mid, 1), entry (0)) << "fewer history rows than image rows: the rest is dark";
    EXPECT_EQ (image.getPixelAt (0, 0), entry (0)) << "20 Hz shows no bin";
    // The new row takes the snapshot's level directly. The drawn output line would have fallen
    // only from 0 to -2.5 dB by now, which would give an index of about 241 instead of 64.
    popout.setSnapshot (fine (-45.0f)); // a quarter of the 90 dB span squared
    EXPECT_EQ (image.getPixelAt (mid, 0), entry (64));
    EXPECT_EQ (image.getPixelAt (mid, 1), entry (255));

    // A range change redraws the kept rows in the new scale.
    click (popout.dbRangeItem (0)); // 60 dB: -45 dB is a quarter of it
    // Recolouring old rows works only if the history keeps levels rather than colours: the -45 dB
    // row moves from entry 64 to 16, while the 0 dB row stays at 255 in either span. The image is
    // asked for again because the range change may have replaced it.
    const auto& rebuilt = popout.getWaterfallImage();
    EXPECT_EQ (rebuilt.getPixelAt (mid, 0), entry (16)); // (15 / 60)^2 x 255 + 0.5
    EXPECT_EQ (rebuilt.getPixelAt (mid, 1), entry (255));
    EXPECT_EQ (rebuilt.getPixelAt (mid, 2), entry (0));
    // The history survives turning the waterfall off and on.
    click (popout.toggleItem (RezPopout::toggleWaterfall));
    EXPECT_FALSE (popout.getWaterfallImage().isValid());
    click (popout.toggleItem (RezPopout::toggleWaterfall));
    EXPECT_EQ (popout.getWaterfallImage().getPixelAt (mid, 1), entry (255));
}

// ------------------------------------------------------------------ readouts

TEST_F (RezPopoutFixture, HoverBelowThirtyHertzReadsDashesAndInsideTheAxisTheShownLevels)
{
    popout.setSnapshot (fine (-12.0f));
    const auto plot = popout.getPlotArea();
    // No bin is shown at 20 Hz, so the levels hold the -200 marker and print as dashes. The note
    // is still named: D#0 is about 19.45 Hz, which puts 20 Hz some 49 cents above it.
    const auto low = popout.hoverInfo ((float) plot.getX()); // RANGE FULL starts at 20 Hz
    EXPECT_NEAR (low.hz, 20.0f, 0.01f);
    EXPECT_EQ (low.inDb, -200.0f);
    EXPECT_EQ (text (popout.hoverRuns (low)), "20.0 Hz   D#0 +" + juce::String (juce::roundToInt (low.cents))
                                                  + " ct   IN --   OUT -- dB");
    // The axis is logarithmic, so its centre is the geometric mean of the ends: the square root of
    // 20 x 20000, about 632 Hz. The tolerance covers rounding to whole pixels.
    const auto mid = popout.hoverInfo ((float) plot.getCentreX());
    EXPECT_NEAR (mid.hz, 632.0f, 3.0f);
    EXPECT_EQ (mid.outDb, -12.0f);
    EXPECT_EQ (mid.inDb, -50.0f);
    EXPECT_TRUE (text (popout.hoverRuns (mid)).endsWith ("IN -50.0   OUT -12.0 dB"));
    // Positions outside the plot are held to the nearest end of the axis.
    EXPECT_NEAR (popout.hoverInfo (-1000.0f).hz, 20.0f, 0.01f);
    EXPECT_NEAR (popout.hoverInfo (100000.0f).hz, 20000.0f, 1.0f);
}

TEST_F (RezPopoutFixture, FooterNamesModeDetailCountsSizeAndDecay)
{
    FenkRezPopoutStatus st;
    // A default status already gives a complete footer. Its empty detail leaves no double gap; the
    // field appears between mode and pitches only once it has text.
    popout.setStatus (st);
    EXPECT_EQ (text (popout.footerRuns()), "MODE KEYS   PITCHES 0   PARTIALS 0   SIZE 2048   DECAY 2.00 s");
    auto s = coarse (-40.0f, -30.0f);
    s.noteCount = 3;
    s.partialCount = 12;
    // The pitch and partial counts come from the snapshot, the other fields from the status, so
    // the footer needs both calls.
    popout.setSnapshot (s);
    st.modeName = "SCALE";
    st.detail = "D DORIAN";
    st.mode = 3;
    st.sizeText = "4096";
    st.decayText = "0.50 s";
    popout.setStatus (st);
    EXPECT_EQ (text (popout.footerRuns()), "MODE SCALE   D DORIAN   PITCHES 3   PARTIALS 12   SIZE 4096   DECAY 0.50 s");
    EXPECT_TRUE (popout.sidechainStatusText (0).isEmpty()) << "no side-chain text outside SIDECHAIN";
}

TEST_F (RezPopoutFixture, SidechainTextForEachTrackerState)
{
    FenkRezPopoutStatus st;
    st.mode = 4;
    struct Case
    {
        // One status and the text expected at each level of shortening, from the full text at
        // level 0 to the shortest at level 2.
        int state, voices;
        float hz;
        std::array<float, 4> voiceHz, voiceLevel;
        const char *level0, *level1, *level2;
    };
    // With one voice the text follows the tracked frequency: 430 Hz is 1200 x log2 (430 / 440),
    // about -40 cents from A4. With several it lists the voices from low to high, so 220 Hz comes
    // before 329.63 Hz; the 0.5 Hz voice is left out and level 1.7 reads as 100%. Shortening drops
    // the frequency and then the state word for one voice, but the state word and then the
    // percentages for several.
    const Case cases[] = {
        { 0, 1, 0.0f, {}, {}, "NO SIDECHAIN", "NO SIDECHAIN", "NO SIDECHAIN" },
        { 1, 1, 0.0f, {}, {}, "LISTENING", "LISTENING", "LISTENING" },
        { 3, 1, 440.0f, {}, {}, "A4 +0 ct   440 Hz   VOICED", "A4 +0 ct   VOICED", "A4 +0 ct" },
        { 2, 1, 430.0f, {}, {}, "A4 -40 ct   430 Hz   UNVOICED", "A4 -40 ct   UNVOICED", "A4 -40 ct" },
        { 3, 3, 0.0f, { 329.63f, 220.0f, 0.5f, 0.0f }, { 0.5f, 1.7f, 1.0f, 0.0f }, "A3 100%   E4 50%   VOICED",
          "A3 100%   E4 50%", "A3   E4" },
        // Equal frequencies keep their voice order (levels tell them apart).
        { 3, 2, 0.0f, { 220.0f, 220.0f, 0.0f, 0.0f }, { 0.2f, 0.9f, 0.0f, 0.0f }, "A3 20%   A3 90%   VOICED",
          "A3 20%   A3 90%", "A3   A3" },
        { 2, 4, 0.0f, {}, {}, "NO NOTES   UNVOICED", "NO NOTES", "NO NOTES" },
    };
    for (const auto& c : cases)
    {
        // The status object is reused, so each field that varies between cases is set every time;
        // a leftover voice would change the next text.
        st.trackerState = c.state;
        st.voiceCount = c.voices;
        st.trackedHz = c.hz;
        st.voiceHz = c.voiceHz;
        st.voiceLevel = c.voiceLevel;
        popout.setStatus (st);
        EXPECT_EQ (popout.sidechainStatusText (0), c.level0);
        EXPECT_EQ (popout.sidechainStatusText (1), c.level1);
        EXPECT_EQ (popout.sidechainStatusText (2), c.level2);
    }
}

TEST_F (RezPopoutFixture, SidechainTextDropsTheFrequencyThenTheWordThenVanishesAsTheWindowNarrows)
{
    FenkRezPopoutStatus st;
    st.mode = 4;
    st.trackerState = 3;
    st.trackedHz = 440.0f;
    popout.setStatus (st);
    std::vector<int> seen;
    for (int width = 1200; width >= 200; width -= 2)
    {
        popout.setSize (width, 440);
        const int level = popout.sidechainLevelFor (200.0f);
        // Only changes are recorded, so a level that came back while narrowing would appear twice
        // and fail the comparison. Level -1 means that no text fits.
        if (seen.empty() || seen.back() != level)
            seen.push_back (level);
    }
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, -1 }));
}

TEST_F (RezPopoutFixture, PitchTraceStartsAfterFiveEntriesAndLeavesGapsWithoutPitch)
{
    FenkRezPopoutStatus st;
    st.mode = 4;
    // A frequency of 0 stands for an entry without pitch. Each setStatus call in side-chain mode
    // adds one entry to the history, with or without a pitch.
    const float hz[] = { 200.0f, 210.0f, 0.0f, 220.0f, 230.0f, 240.0f };
    for (int i = 0; i < 6; ++i)
    {
        st.trackerState = hz[i] > 0.0f ? 3 : 2;
        st.trackedHz = hz[i];
        popout.setStatus (st);
        const auto trace = popout.pitchTrace (500.0f, 400.0f);
        // The first four entries must draw nothing, even though 200 and 210 Hz could already be
        // joined.
        if (i < 4)
        {
            EXPECT_TRUE (trace.empty()) << i;
        }
    }
    const auto trace = popout.pitchTrace (500.0f, 400.0f);
    ASSERT_EQ (trace.size(), 3u) << "200-210, 220-230, 230-240; none across the gap";
    EXPECT_FLOAT_EQ (trace.back().line.getEndX(), 500.0f) << "the newest entry sits at the right end";
    // Neighbouring entries are 84 / 119 px apart, about 0.71: 120 entries spread over 84 px have
    // 119 steps between them.
    EXPECT_NEAR (trace.back().line.getEndX() - trace.back().line.getStartX(), 84.0f / 119.0f, 1.0e-4f);
    // Screen y grows downwards, so a higher pitch has the smaller y.
    EXPECT_LT (trace.back().line.getEndY(), trace.front().line.getStartY()) << "a rising pitch goes up";
    EXPECT_TRUE (trace.back().voiced);

    // Leaving side-chain mode clears the history, so a later return can't join old pitches to new
    // ones.
    st.mode = 0;
    popout.setStatus (st);
    EXPECT_EQ (popout.getHistoryCount(), 0);
    EXPECT_TRUE (popout.pitchTrace (500.0f, 400.0f).empty());
}

// ------------------------------------------------------- mouse and keyboard

TEST_F (RezPopoutFixture, TitleStripDragsTheWindowAndEscapeClosesIt)
{
    popout.setVisible (true);
    std::vector<juce::String> calls;
    popout.onWindowDragStart = [&] (const juce::MouseEvent&) { calls.push_back ("start"); };
    popout.onWindowDrag = [&] (const juce::MouseEvent&) { calls.push_back ("drag"); };
    popout.onWindowDragEnd = [&] (const juce::MouseEvent&) { calls.push_back ("end"); };
    popout.onRequestClose = [&] { calls.push_back ("close"); };

    const int closeX = popout.getCloseButton().getX();
    // The press decides what the whole gesture does. This one is high enough for the title strip
    // but too far right, so the following drag moves the hover line and calls none of the window
    // callbacks.
    popout.mouseDown (mouseEvent (popout, { (float) closeX + 2.0f, 10.0f })); // right of the close button's edge
    popout.mouseDrag (mouseEvent (popout, { 300.0f, 200.0f }));
    popout.mouseUp (mouseEvent (popout, { 300.0f, 200.0f }));
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (popout.getHoverX(), 300) << "a drag outside the title strip moves the hover line";

    popout.mouseDown (mouseEvent (popout, { 100.0f, 10.0f }));
    popout.mouseDrag (mouseEvent (popout, { 120.0f, 12.0f }));
    popout.mouseUp (mouseEvent (popout, { 120.0f, 12.0f }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "start", "drag", "end" }));
    popout.mouseExit (mouseEvent (popout, { 0.0f, 0.0f }));
    EXPECT_EQ (popout.getHoverX(), -1);

    calls.clear();
    // Returning false leaves the key to other handlers, so Escape with a modifier and ordinary
    // letters must neither close the window nor be swallowed.
    EXPECT_FALSE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (popout.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (popout.isVisible());
    EXPECT_TRUE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popout.isVisible());
    // Shown again so that the close button has something to hide. Both ways of closing must hide
    // the popout and call onRequestClose once each.
    popout.setVisible (true);
    popout.getCloseButton().triggerClick();
    // triggerClick only posts a message in JUCE, so the click takes effect while the message loop
    // runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (popout.isVisible());
    EXPECT_EQ (calls, (std::vector<juce::String> { "close", "close" }));
}

// ------------------------------------------------------------------- picture

TEST_F (RezPopoutFixture, PaintsTheOutputLineOnlyWhileOutIsOn)
{
    auto s = fine (-30.0f);
    // The output swings between -80 and -20 dB about eight times across the bins, which gives the
    // line a long path and many pixels to count.
    for (int j = 0; j < 1024; ++j)
        s.outFine[(size_t) j] = -50.0f + 30.0f * std::sin ((float) j * 0.05f);
    s.noteCount = 2;
    s.noteHz[0] = 110.0f;
    s.noteHz[1] = 165.0f;
    s.noteGain[0] = 0.8f;
    s.partialCount = 8;
    for (int k = 0; k < 8; ++k)
        s.partialAmp[(size_t) k] = 1.0f / (float) (k + 1);
    popout.setSnapshot (s);
    FenkRezPopoutStatus st;
    st.mode = 3;
    st.scaleMask = 0xAB5;
    popout.setStatus (st);
    const auto linePixels = [&] {
        const auto image = popout.createComponentSnapshot (popout.getLocalBounds());
        // Cutting 40 px from the top and bottom of the spectrum keeps the keyboard strip along its
        // lower edge out of the count. The waterfall uses the same pink but lies outside this
        // area.
        return std::make_pair (image, countNear (image, popout.getSpectrumArea().reduced (0, 40), juce::Colour (0xFFBA438D), 20));
    };
    const auto [shown, withLine] = linePixels();
    saveSnapshot (shown, "rez-popout.png");
    EXPECT_GT (withLine, 400);
    click (popout.toggleItem (RezPopout::toggleOut));
    // The limit is a quarter rather than zero, which leaves room for other pixels that happen to
    // be close to the line's colour.
    EXPECT_LT (linePixels().second, withLine / 4);
}

// Silence must read as no signal: the keyboard strip's plain keys (grey
// blocks in the spectrum's lowest 8 px) and the bright output line lying on
// the floor looked like a level at -90 dB. Over silence only a dim floor line
// shows (and a scale's keys, which name the scale); with a signal the strip
// and the line come back, and go again once the levels decayed to the floor.
TEST_F (RezPopoutFixture, SilenceShowsADimFloorLineAndNoKeyboardBlocks)
{
    struct Picture
    {
        int greyKeyPixels = 0, brightLinePixels = 0, floorLinePixels = 0, scaleKeyPixels = 0;
    };
    const auto picture = [&] {
        const auto image = popout.createComponentSnapshot (popout.getLocalBounds());
        const auto spectrum = popout.getSpectrumArea();
        const auto strip = spectrum.withTop (spectrum.getBottom() - 8);
        Picture p;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const int hi = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
                const int lo = std::min ({ c.getRed(), c.getGreen(), c.getBlue() });
                // Grey means that the channels lie within 10 of each other; the lower bound of 12
                // keeps the near-black background from counting.
                p.greyKeyPixels += lo >= 12 && hi - lo <= 10 ? 1 : 0;   // the keys' grey, not the pink grid lines
            }
        for (int y = spectrum.getY(); y < spectrum.getBottom(); ++y)
            for (int x = spectrum.getX(); x < spectrum.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The OUT pink, 0xBA438D, passes with red 186 against green 67. The floor line is
                // counted only with red below 90, so no pixel can count as both.
                p.brightLinePixels += c.getRed() > 110 && c.getRed() > c.getGreen() + 50 ? 1 : 0;   // the OUT pink
            }
        // The key colour is blended onto black first, because the picture holds the finished blend
        // and not the colour that was drawn.
        p.scaleKeyPixels = countNear (image, strip, juce::Colours::black.overlaidWith (fenkrez::pinkAt (0.95f)), 30);
        const int floorRow = spectrum.getBottom() - 1;
        for (int x = spectrum.getX(); x < spectrum.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, floorRow);
            p.floorLinePixels += c.getRed() > 30 && c.getRed() < 90 && c.getRed() > c.getGreen() + 15 ? 1 : 0;
        }
        return p;
    };
    const int width = popout.getSpectrumArea().getWidth();

    // A popout that has received no snapshot yet already counts as silent.
    ASSERT_TRUE (popout.showsSilence());
    const auto silent = picture();
    EXPECT_EQ (silent.greyKeyPixels, 0);
    EXPECT_EQ (silent.brightLinePixels, 0);
    EXPECT_GT (silent.floorLinePixels, width * 3 / 4) << "a dim line along the floor";

    popout.setSnapshot (fine (-30.0f));
    EXPECT_FALSE (popout.showsSilence());
    const auto sounding = picture();
    EXPECT_GT (sounding.greyKeyPixels, 200);
    EXPECT_GT (sounding.brightLinePixels, 0);

    // The output needs 24 ticks to sink from -30 to -90 dB and the input 16 from -50, so 40 leave
    // a margin.
    for (int tick = 0; tick < 40; ++tick)
        popout.decay();
    EXPECT_TRUE (popout.showsSilence());
    EXPECT_EQ (picture().greyKeyPixels, 0) << "decayed to the floor";

    // A scale's keys stay over silence: they name the scale, not a level.
    FenkRezPopoutStatus st;
    st.mode = FenkRezPopoutStatus::modeScale;
    st.scaleMask = 0xAB5;
    popout.setStatus (st);
    const auto scale = picture();
    EXPECT_EQ (scale.greyKeyPixels, 0);
    EXPECT_GT (scale.scaleKeyPixels, 50);
}

TEST_F (RezPopoutFixture, GridImageIsRedrawnOnlyWhenWhatItShowsChanged)
{
    const auto paintAndGrid = [&] {
        (void) popout.createComponentSnapshot (popout.getLocalBounds());
        // Comparing two juce::Image objects checks whether they share the same pixel data, not
        // whether they look alike, so equality here means the grid was not drawn again. The
        // returned copy also keeps the old pixels alive, so a new image can't reuse their address
        // and match by chance.
        return popout.getGridImage();
    };
    popout.setSnapshot (fine (-30.0f)); // with a signal: silence is part of the key
    const auto first = paintAndGrid();
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds().getWidth(), popout.getPlotArea().getWidth());
    popout.setSnapshot (fine (-20.0f));
    EXPECT_EQ (paintAndGrid(), first) << "new data reuses the cached grid";

    FenkRezPopoutStatus st;
    st.mode = 3;
    st.scaleMask = 0;
    popout.setStatus (st);
    const auto scaleMode = paintAndGrid();
    EXPECT_NE (scaleMode, first) << "the mode is part of the key";
    st.detail = "other detail"; // not drawn in the grid
    popout.setStatus (st);
    EXPECT_EQ (paintAndGrid(), scaleMode);

    // HIGH CONTRAST changes the dim text colour and with it the key.
    fenkSetHighContrast (true);
    // High contrast is a program-wide switch, not a property of this popout. It goes off again
    // right after the paint so that later tests see the normal colours.
    const auto contrast = paintAndGrid();
    fenkSetHighContrast (false);
    EXPECT_NE (contrast, scaleMode);
    EXPECT_NE (paintAndGrid(), contrast);

    // Taken anew because the contrast change has already replaced the earlier grid; comparing with
    // that one would pass even if the range click changed nothing.
    const auto beforeRange = paintAndGrid();
    click (popout.rangeItem (1));
    EXPECT_NE (paintAndGrid(), beforeRange);
}
