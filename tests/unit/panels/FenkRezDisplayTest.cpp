/*
 * Checks the resonator display, its note and frequency helpers, its small clickable widgets and
 * the sorting of snapshot pitches. Snapshots are built by hand and passed to setSnapshot(), which
 * merges them into the shown spectra, while decay() stands for a tick on which no snapshot came.
 * The shown state therefore depends on the exact order and number of these two calls. Results are
 * read through getters or counted as pixels in a rendered image, and the widgets are driven by
 * calling their mouse and click handlers directly.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "ui/panels/FenkRezDisplay.h"
#include "ui/panels/FenkRezNotes.h"
#include "ui/panels/FenkRezPageButton.h"
#include "support/FenkUiAudit.h"
#include "ui/panels/FenkRezSnapshotParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fenkpaneltest;

// ------------------------------------------------------------ note functions

TEST (FenkRezNotes, NamesRoundToTheNearestNoteAndNeedMoreThanOneHertz)
{
    struct Case
    {
        float hz;
        const char* name;
    };
    // Note numbers can go negative: 1.5 Hz rounds to -29, whose octave needs division rounded down
    // (-3, then minus 1) to give G-4. Truncating towards zero would name it G-3. Values of 1 Hz or
    // less and NaN have no usable logarithm here and give an empty name.
    for (const Case c : { Case { 440.0f, "A4" }, Case { 261.6256f, "C4" }, Case { 27.5f, "A0" },
                          Case { 452.0f, "A4" },  // +46 ct: still A4
                          Case { 454.0f, "A#4" }, // +54 ct: the next note
                          Case { 8.1758f, "C-1" }, Case { 1.5f, "G-4" }, Case { 1.0f, "" }, Case { 0.0f, "" },
                          Case { -440.0f, "" }, Case { std::numeric_limits<float>::quiet_NaN(), "" } })
        EXPECT_EQ (fenkrez::noteName (c.hz), c.name) << c.hz;
}

TEST (FenkRezNotes, NoteInfoGivesCentsAndTheTemperedFrequency)
{
    const auto a = fenkrez::noteInfo (445.0f);
    EXPECT_EQ (a.note, 69);
    // About +19.6 cents. noteHz is the tempered pitch of the nearest note and not the input, so
    // 445 Hz reports 440 Hz.
    EXPECT_NEAR (a.cents, 1200.0f * std::log2 (445.0f / 440.0f), 0.01f);
    EXPECT_FLOAT_EQ (a.noteHz, 440.0f);
    EXPECT_EQ (a.name, "A4");
    const auto low = fenkrez::noteInfo (430.0f); // below A4: negative cents
    EXPECT_EQ (low.note, 69);
    EXPECT_LT (low.cents, -39.0f);
    const auto none = fenkrez::noteInfo (1.0f);
    // Note 0 is also the valid number of C-1 (8.1758 Hz), so callers can recognise "no note" by
    // the empty name, not by the number.
    EXPECT_EQ (none.note, 0);
    EXPECT_EQ (none.cents, 0.0f);
    EXPECT_EQ (none.noteHz, 0.0f);
    EXPECT_TRUE (none.name.isEmpty());
}

TEST (FenkRezNotes, FrequencyAndLevelTexts)
{
    struct Case
    {
        float hz;
        const char* text;
    };
    // The precision falls as the value rises: one decimal below 100 Hz, none up to 1 kHz, then kHz
    // with two decimals.
    for (const Case c : { Case { 1500.0f, "1.50 kHz" }, Case { 1000.0f, "1.00 kHz" }, Case { 55.0f, "55.0 Hz" },
                          Case { 99.94f, "99.9 Hz" }, Case { 100.0f, "100 Hz" }, Case { 440.0f, "440 Hz" },
                          Case { 999.4f, "999 Hz" }, Case { 16000.0f, "16.00 kHz" } })
        EXPECT_EQ (fenkrez::formatHz (c.hz), c.text) << c.hz;
    EXPECT_EQ (fenkrez::formatDb (-150.0f), "--");
    EXPECT_EQ (fenkrez::formatDb (-200.0f), "--");
    EXPECT_EQ (fenkrez::formatDb (-149.0f), "-149.0");
    EXPECT_EQ (fenkrez::formatDb (-12.34f), "-12.3");
}

TEST (FenkRezNotes, SpectrumBinsCoverThirtyHertzToSixteenKilohertz)
{
    struct Case
    {
        float hz;
        int bin;
    };
    // The bins are spaced logarithmically: 700 Hz lies 0.5016 of the way from 30 Hz to 16 kHz,
    // which falls in bin 513 of 1024. Inputs outside the range go to the end bins. NaN and
    // infinity need handling before the conversion to int, which is undefined for them in C++.
    for (const Case c : { Case { 30.0f, 0 }, Case { 16000.0f, 1023 }, Case { 700.0f, 513 }, Case { 20.0f, 0 },
                          Case { 0.0f, 0 }, Case { -5.0f, 0 }, Case { 20000.0f, 1023 },
                          Case { std::numeric_limits<float>::quiet_NaN(), 0 },
                          Case { std::numeric_limits<float>::infinity(), 1023 } })
        EXPECT_EQ (fenkrez::spectrumBinForHz (c.hz), c.bin) << c.hz;
    // Every bin's centre maps back to that bin.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (fenkrez::spectrumBinForHz (fenkrez::fineBinCentreHz (i)), i);
}

// ------------------------------------------------------------------- display

namespace
{
// Builds a snapshot with the same level in every band, so a test may read any index. The band
// count has to be set, because a snapshot with 0 bands is treated as having no resonator note and
// its levels are not taken in.
FenkRezUiSnapshot signalSnapshot (float inDb, float outDb)
{
    FenkRezUiSnapshot s;
    s.bands = FenkRezUiSnapshot::coarseBands;
    s.inBands.fill (inDb);
    s.outBands.fill (outDb);
    return s;
}

// Pixels of the output line (opaque pink) in the plot.
int outputLinePixels (fenkrez::Display& d)
{
    const auto image = d.createComponentSnapshot (d.getLocalBounds());
    // The rectangle ends 14 px above the bottom edge, where the plot ends, so the row of size
    // items below it is not counted.
    return countNear (image, { 4, 3, d.getWidth() - 8, d.getHeight() - 17 }, juce::Colour (0xFFBA438D), 40);
}
} // namespace

TEST (FenkRezDisplay, WithoutSnapshotsBinsFallToTheFloorAndPitchesGoAfterSixTicks)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    auto s = signalSnapshot (-30.0f, -40.0f);
    s.noteCount = 2;
    s.noteHz[0] = 220.0f;
    s.noteHz[1] = 330.0f;
    s.partialCount = 4;
    d.setSnapshot (s);
    EXPECT_EQ (d.shownInputDb (10), -30.0f);
    EXPECT_EQ (d.shownOutputDb (200), -40.0f);

    // Three clocks run side by side: pitches and hasSignal last six ticks, showsSignal seven, and
    // the levels fall 2.5 dB per tick down to -90. Thirty ticks take both curves past the floor,
    // which they reach after 24 and 20 ticks.
    for (int tick = 1; tick <= 30; ++tick)
    {
        d.decay();
        EXPECT_FLOAT_EQ (d.shownInputDb (10), std::max (-30.0f - 2.5f * tick, -90.0f)) << tick;
        EXPECT_FLOAT_EQ (d.shownOutputDb (200), std::max (-40.0f - 2.5f * tick, -90.0f)) << tick;
        const bool kept = tick <= 6;
        EXPECT_EQ (d.getSnapshot().noteCount, kept ? 2 : 0) << tick;
        EXPECT_EQ (d.getSnapshot().partialCount, kept ? 4 : 0) << tick;
        EXPECT_EQ (d.getHasSignal(), kept) << tick;
        EXPECT_EQ (d.showsSignal(), tick < 8) << tick;
    }
}

TEST (FenkRezDisplay, FromTheEighthTickWithoutSnapshotNothingIsPlotted)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    EXPECT_EQ (outputLinePixels (d), 0) << "a new display shows only grid, texts and outline";
    d.setSnapshot (signalSnapshot (-20.0f, -10.0f));
    EXPECT_GT (outputLinePixels (d), 100);
    for (int tick = 1; tick <= 7; ++tick)
        d.decay();
    EXPECT_GT (outputLinePixels (d), 100) << "still falling at -27.5 dB on the seventh tick";
    // The level is now -30 dB, far above the floor, so the line disappears because of the tick
    // count and not because it has fallen out of the plot.
    d.decay();
    EXPECT_EQ (outputLinePixels (d), 0);
}

TEST (FenkRezDisplay, OnlyAStrictlyLouderValueReplacesTheShownOne)
{
    fenkrez::Display d;
    d.setSnapshot (signalSnapshot (-30.0f, -30.0f));
    // The new value is compared with the level shown before the fall. Compared with the fallen
    // -32.5 dB, the repeated -30 would count as louder and be taken over.
    d.setSnapshot (signalSnapshot (-30.0f, -31.0f)); // equal and quieter: both fall
    EXPECT_FLOAT_EQ (d.shownInputDb (0), -32.5f);
    EXPECT_FLOAT_EQ (d.shownOutputDb (0), -32.5f);
    // Now -32.4 beats the shown -32.5 and replaces it directly, while the output falls another 2.5
    // dB to -35.
    d.setSnapshot (signalSnapshot (-32.4f, -90.0f));
    EXPECT_FLOAT_EQ (d.shownInputDb (0), -32.4f);
    EXPECT_FLOAT_EQ (d.shownOutputDb (0), -35.0f);
}

TEST (FenkRezDisplay, EmptySnapshotsDropPitchesAtOnceButKeepTheFallingSpectraPainted)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    auto s = signalSnapshot (-20.0f, -10.0f);
    s.noteCount = 3;
    s.partialCount = 8;
    d.setSnapshot (s);
    // Each empty snapshot lowers the spectra like a tick, so twelve of them take the output from
    // -10 to -40 dB. They still count as snapshots received, so the plot stays visible beyond the
    // eight ticks that would end it under decay().
    for (int i = 0; i < 12; ++i)
        d.setSnapshot (FenkRezUiSnapshot {}); // bands 0: no resonator note
    EXPECT_EQ (d.getSnapshot().noteCount, 0);
    EXPECT_EQ (d.getSnapshot().partialCount, 0);
    EXPECT_FALSE (d.getHasSignal());
    EXPECT_FLOAT_EQ (d.shownOutputDb (100), -40.0f);
    EXPECT_TRUE (d.showsSignal());
    EXPECT_GT (outputLinePixels (d), 100);
}

TEST (FenkRezDisplay, IntakeClampsCountsToTheArraysAndReadsNonFiniteLevelsAsTheFloor)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    auto s = signalSnapshot (-30.0f, -30.0f);
    s.inBands[5] = std::numeric_limits<float>::quiet_NaN();
    // Infinity must not pass as a very loud value: it would beat everything shown, and subtracting
    // 2.5 dB per tick would never bring it down.
    s.outBands[6] = std::numeric_limits<float>::infinity();
    s.noteCount = 100000;
    s.partialCount = 1 << 20;
    // All entries are filled so that every note left after clamping has a drawable frequency and
    // the paint below really visits the full arrays.
    s.noteHz.fill (440.0f);
    s.partialAmp.fill (1.0f);
    d.setSnapshot (s);
    EXPECT_EQ (d.getSnapshot().noteCount, 40);
    EXPECT_EQ (d.getSnapshot().partialCount, 64);
    EXPECT_EQ (d.shownInputDb (5), -90.0f);
    EXPECT_EQ (d.shownOutputDb (6), -90.0f);
    (void) d.createComponentSnapshot (d.getLocalBounds()); // paints 40 x 64 partials without reading past the arrays

    s.noteCount = -3;
    s.partialCount = -1;
    d.setSnapshot (s);
    EXPECT_EQ (d.getSnapshot().noteCount, 0);
    EXPECT_EQ (d.getSnapshot().partialCount, 0);
}

TEST (FenkRezDisplay, PartialTicksAppearOnlyBetweenThirtyHertzAndSixteenKilohertz)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 226, 90);
    // Both spectra sit on the floor, so the output line, which has the same pink as the ticks,
    // runs along the plot bottom, below the rows counted here.
    auto s = signalSnapshot (-90.0f, -90.0f);
    s.noteCount = 1;
    s.partialCount = 1;
    s.partialAmp[0] = 1.0f;
    // The lambda captures s by reference, so the changes made to partials, stretch and shift
    // further down apply to its later calls.
    const auto tickPixels = [&] (float hz) {
        s.noteHz[0] = hz;
        d.setSnapshot (s);
        const auto image = d.createComponentSnapshot (d.getLocalBounds());
        // The bright foot of the tick: 12 px above the plot bottom.
        const int bottom = d.getHeight() - 14;
        return countNear (image, { 4, bottom - 12, d.getWidth() - 8, 10 }, juce::Colour (0xFFBA438D), 40);
    };
    EXPECT_EQ (tickPixels (20.0f), 0);
    EXPECT_EQ (tickPixels (17000.0f), 0);
    EXPECT_GE (tickPixels (1000.0f), 9);
    // Stretch and shift move the partial: 2^2 x 0.5 x 7900 Hz = 15.8 kHz is in, 17.6 kHz is out.
    s.partialCount = 2;
    // The first partial has to be silent: with the shift of 0.5 it would lie at 3950 or 4400 Hz,
    // inside the range, and its tick would be counted in both checks.
    s.partialAmp[0] = 0.0f;
    s.partialAmp[1] = 1.0f;
    s.stretchPower = 2.0f;
    s.shiftRatio = 0.5f;
    EXPECT_GE (tickPixels (7900.0f), 9);
    EXPECT_EQ (tickPixels (8800.0f), 0);
}

TEST (FenkRezDisplay, ItemsSitUnderThePlotAndTheTriangleInTheCorner)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    // A JUCE component starts out invisible, and getComponentAt() finds nothing in an invisible
    // one, so the hit test at the end depends on this call.
    d.setVisible (true);
    EXPECT_EQ (d.sizeItem (0).getBounds(), juce::Rectangle<int> (10, 77, 30, 12));
    EXPECT_EQ (d.sizeItem (1).getBounds(), juce::Rectangle<int> (48, 77, 30, 12));
    EXPECT_EQ (d.sizeItem (2).getBounds(), juce::Rectangle<int> (86, 77, 30, 12));
    EXPECT_EQ (d.getRangeLabel().getBounds(), juce::Rectangle<int> (3, 2, 50, 12));
    EXPECT_EQ (d.getScaleLabel().getBounds(), juce::Rectangle<int> (3, 2, 76, 12));
    EXPECT_EQ (d.getPopoutTriangle().getBounds(), juce::Rectangle<int> (111, 1, 14, 14));
    EXPECT_EQ (d.sizeItem (1).getText(), "2048");
    EXPECT_EQ (d.sizeItem (2).getState(), fenkrez::TextItem::unselected);
    EXPECT_FALSE (d.getRangeLabel().isVisible());
    EXPECT_FALSE (d.getScaleLabel().isVisible());
    EXPECT_TRUE (d.getPopoutTriangle().isVisible());
    // The separators between the size items take no clicks.
    EXPECT_EQ (d.getComponentAt (42, 80), &d);
}

TEST (FenkRezDisplay, StatusTextIsDrawnOnlyWhenSet)
{
    fenkrez::Display d;
    d.setBounds (0, 0, 126, 90);
    d.setTextColour (juce::Colour (0xFF00FF00));
    const auto green = [&] {
        const auto image = d.createComponentSnapshot (d.getLocalBounds());
        // Rows 20 to 59 lie between the corner items at the top and the size row at 77, so only
        // the status text is counted.
        return countNear (image, { 0, 20, 126, 40 }, juce::Colour (0xFF00FF00), 60);
    };
    EXPECT_EQ (green(), 0);
    d.setStatusText ("NO SIDECHAIN");
    EXPECT_GT (green(), 20);
    d.setStatusText ({});
    EXPECT_EQ (green(), 0);
}

// ------------------------------------------------------------- small widgets

TEST (FenkRezTextItem, StateColoursAndTheHoverLightening)
{
    EXPECT_EQ (fenkrez::TextItem::colourFor (1, false).getARGB(), 0xFFD690BBu);
    // Unselected (an off toggle, an unchosen size): legible on the panels it
    // sits on, yet plainly apart from selected.
    const auto selected = fenkrez::TextItem::colourFor (1, false), unselected = fenkrez::TextItem::colourFor (2, false);
    for (const auto face : { juce::Colour (0xFF1E1E1E), juce::Colour (0xFF141414), juce::Colour (0xFF000000) })
    {
        // The item colours may be translucent, so each one is blended over the panel colour before
        // its contrast is measured.
        EXPECT_GE (fenkuiaudit::contrastRatio (face.overlaidWith (unselected), face), 3.0) << face.toDisplayString (false);
        EXPECT_GE (fenkuiaudit::contrastRatio (face.overlaidWith (selected), face.overlaidWith (unselected)), 1.5)
            << face.toDisplayString (false);
    }
    EXPECT_LT (unselected.getSaturation(), selected.getSaturation());
    EXPECT_EQ (fenkrez::TextItem::colourFor (0, false).getARGB(), 0xD9BA438Du);
    // 255 - (255 - c) x 0.8, truncated, alpha kept.
    EXPECT_EQ (fenkrez::TextItem::colourFor (0, true).getARGB(), 0xD9C768A3u);
}

TEST (FenkRezTextItem, ClicksAndWheelStepsGoToTheOwnerAndModifiedWheelsToTheParent)
{
    WheelParent parent;
    parent.setBounds (0, 0, 200, 100);
    fenkrez::TextItem item;
    parent.addAndMakeVisible (item);
    item.setBounds (10, 10, 50, 12);

    int clicks = 0;
    std::vector<int> steps;
    item.mouseDown (mouseEvent (item, { 5, 5 })); // no handler: nothing
    item.onClick = [&] { ++clicks; };
    item.onWheel = [&] (int step) { steps.push_back (step); };
    item.mouseDown (mouseEvent (item, { 5, 5 }));
    // The right button must not reach onClick, so the count stays at 1 after both presses.
    item.mouseDown (mouseEvent (item, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (clicks, 1);

    item.mouseWheelMove (mouseEvent (item, { 5, 5 }), wheel (0.3f));
    item.mouseWheelMove (mouseEvent (item, { 5, 5 }), wheel (-0.1f));
    item.mouseWheelMove (mouseEvent (item, { 5, 5 }), wheel (0.0f));
    // Only the sign of the wheel delta counts: 0.3 and -0.1 become whole steps of 1 and -1.
    EXPECT_EQ (steps, (std::vector<int> { 1, -1 }));
    EXPECT_EQ (parent.wheels, 1) << "a zero delta is passed on";
    for (auto mod : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        item.mouseWheelMove (mouseEvent (item, { 5, 5 }, juce::ModifierKeys (mod)), wheel (0.5f));
    EXPECT_EQ (steps.size(), 2u);
    // One zero delta plus one wheel each with Ctrl and Alt makes three events for the parent.
    EXPECT_EQ (parent.wheels, 3);
}

TEST (FenkRezPopoutTriangle, PaintsDimAndIgnoresClicksUntilEnabled)
{
    fenkrez::PopoutTriangle t;
    t.setBounds (0, 0, 14, 14);
    int opened = 0;
    t.onClick = [&] { ++opened; };
    const auto alphaAt = [&] {
        const auto image = t.createComponentSnapshot (t.getLocalBounds());
        // The snapshot starts out transparent, so the alpha of a fully covered pixel is the paint
        // opacity itself: 0.3 x 255 = 76.5 and 0.85 x 255 = 216.75.
        return (int) image.getPixelAt (9, 5).getAlpha(); // inside the triangle (3,3)-(11,3)-(11,11)
    };
    EXPECT_NEAR (alphaAt(), 77, 2); // 0.3
    EXPECT_EQ (t.createComponentSnapshot (t.getLocalBounds()).getPixelAt (4, 10).getAlpha(), 0) << "outside";
    t.mouseDown (mouseEvent (t, { 9, 5 }));
    EXPECT_EQ (opened, 0);
    t.enabled = true;
    EXPECT_NEAR (alphaAt(), 217, 2); // 0.85
    t.mouseDown (mouseEvent (t, { 9, 5 }));
    EXPECT_EQ (opened, 1);
}

TEST (FenkRezPageButton, LeftHalfStepsBackRightHalfAndKeyboardForward)
{
    fenkrez::PageButton b ("RESONATE");
    b.setBounds (0, 0, 100, 20);
    std::vector<int> steps;
    b.clicked(); // no handler: nothing
    b.onStep = [&] (int d) { steps.push_back (d); };
    struct Case
    {
        int downX; // -1: no press (keyboard)
        int direction;
    };
    // The split is at half the width: on a 100 px button 49 still steps back and 50 steps forward.
    for (const Case c : { Case { 10, -1 }, Case { 49, -1 }, Case { 50, 1 }, Case { 99, 1 }, Case { -1, 1 } })
    {
        steps.clear();
        if (c.downX >= 0)
            b.mouseDown (mouseEvent (b, { (float) c.downX, 5.0f }));
        b.clicked();
        EXPECT_EQ (steps, (std::vector<int> { c.direction })) << c.downX;
    }
    // The press position is used once: a later keyboard click steps forward.
    b.mouseDown (mouseEvent (b, { 5.0f, 5.0f }));
    b.clicked();
    // No press comes before this second click, so it must not reuse x = 5 from the one before,
    // which would step back again.
    b.clicked();
    EXPECT_EQ (steps.back(), 1);

    b.mouseMove (mouseEvent (b, { 20.0f, 5.0f }));
    EXPECT_EQ (b.getHoverSide(), -1);
    b.mouseMove (mouseEvent (b, { 70.0f, 5.0f }));
    EXPECT_EQ (b.getHoverSide(), 1);
    b.mouseExit (mouseEvent (b, { 70.0f, 5.0f }));
    EXPECT_EQ (b.getHoverSide(), 0);
}

TEST (FenkRezPageButton, OnTextTurnsToTheHighlightColourWhileAnotherPageIsModulated)
{
    fenkrez::PageButton b ("RESONATE");
    b.setBounds (0, 0, 100, 20);
    b.setToggleState (true, juce::dontSendNotification);
    b.highlightTextColour = juce::Colour (0xFF00FF00);
    bool modulated = true;
    // The callback reads modulated by reference and is asked during painting, where the text
    // colour is also set. That is why a snapshot has to be rendered before each colour check,
    // although its image is discarded.
    b.isHighlighted = [&] { return modulated; };
    (void) b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_EQ (b.findColour (juce::TextButton::textColourOnId), juce::Colour (0xFF00FF00));
    modulated = false;
    (void) b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_EQ (b.findColour (juce::TextButton::textColourOnId), juce::Colour (0xFFFFFFFF));
}

TEST (FenkRezSnapshotParts, PitchesAreSortedAndEqualFrequenciesShareTheFirstLevel)
{
    FenkRezUiSnapshot s;
    const float hz[] = { 330.0f, 110.0f, 220.0f, 110.0f };
    const float level[] = { 0.3f, 0.0f, 0.9f, 0.7f };
    s.noteCount = 4;
    for (int i = 0; i < 4; ++i)
    {
        s.noteHz[(size_t) i] = hz[i];
        s.noteGain[(size_t) i] = level[i];
    }
    std::array<fenkrez::PitchLabel, FenkRezUiSnapshot::maxNotes> out;
    ASSERT_EQ (fenkrez::sortedPitches (s, out), 4);
    const float wantHz[] = { 110.0f, 110.0f, 220.0f, 330.0f };
    // The first one means first in snapshot order: index 1 with level 0.0 comes before index 3, so
    // the 0.7 of the latter is replaced even though it is louder.
    const float wantLevel[] = { 0.0f, 0.0f, 0.9f, 0.3f }; // both 110 Hz entries take the first one's level
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (out[(size_t) i].hz, wantHz[i]) << i;
        EXPECT_EQ (out[(size_t) i].level, wantLevel[i]) << i;
    }
    s.noteCount = 500; // an unclamped count never reads past the arrays
    // The result is limited to 40, the capacity of both the snapshot arrays and out, so callers
    // should loop over the returned count and not over noteCount.
    EXPECT_EQ (fenkrez::sortedPitches (s, out), 40);
}
