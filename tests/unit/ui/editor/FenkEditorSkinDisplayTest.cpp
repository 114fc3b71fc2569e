// The CARAPACE side of the content (skin switch, accent spots, transient
// detection, version label) and the WAVETABLE waterfall's rules and cache.

#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "unit/ui/FenkUiTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"

#include "engine/FenkTableBank.h"
#include "ui/editor/FenkEditorShared.h"
#include "ui/editor/FenkSkinSpots.h"
#include "ui/editor/FenkWaterfall.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
namespace sections = fenkeditorsections;
using fenkeditortest::EditorFixture;
} // namespace

//==============================================================================
// Skin

TEST (EditorSkin, SetSkinClampsAndDefaultGivesDescendantsNoBackdrop)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // High contrast overrides the skin's translucency, as the 1.0 values further down show, so it
    // has to be off before the 0.8 and 0.9 alphas can be expected.
    c.settingsFlags.highContrast = false;

    // Index 5 lies past the last look and lands on 1, and -1 below lands on 0, so callers can pass
    // an out-of-range index without checking it first.
    c.setSkin (5);
    EXPECT_EQ (c.skinState.skinIndex, 1);
    EXPECT_TRUE (c.isSkinActive());
    EXPECT_FLOAT_EQ (c.panelAlpha(), 0.8f);
    EXPECT_FLOAT_EQ (c.overlayAlpha(), 0.9f);
    c.settingsFlags.highContrast = true;
    EXPECT_FLOAT_EQ (c.panelAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (c.overlayAlpha(), 1.0f);
    c.settingsFlags.highContrast = false;

    // This runs after the skin was active, so the checks below cover the way back as well: both
    // alphas return to 1.0 with high contrast off, the bright field image is empty and the seen
    // frame number is back at -1.
    c.setSkin (-1);
    EXPECT_EQ (c.skinState.skinIndex, 0);
    EXPECT_FALSE (c.isSkinActive());
    EXPECT_FLOAT_EQ (c.panelAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (c.overlayAlpha(), 1.0f);
    EXPECT_FALSE (c.artState.fieldImageBright.isValid());
    EXPECT_EQ (c.artState.fieldFrameSeen, -1);

    // A descendant asking for a backdrop under DEFAULT gets nothing.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        // The inner block ends the Graphics object before the pixel is read, so that whatever it
        // drew has reached the image by then.
        juce::Graphics g (image);
        // Red serves as a marker: if the call painted even a plain backdrop over the area, the
        // centre pixel would no longer be red.
        g.fillAll (juce::Colours::red);
        c.paintBackdrop (g, c.presetBox, { 0, 0, 40, 40 });
    }
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::red);
}

TEST (EditorSkin, HiddenEditorKeepsTransientDetectionOff)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    c.setSkin (1);
    // A precondition of the whole test: the tick below is expected to switch listening off
    // precisely because the content is not showing.
    ASSERT_FALSE (c.isShowing());   // the fixture's editor is not on screen

    c.setSkinListening (true);
    EXPECT_TRUE (p.onsetMeter.enabled.load());
    // Stands in for a detected onset. The tick that follows has a fresh change waiting, yet it
    // must make no spot and must turn both the meter and the listening flag off.
    p.onsetMeter.changeCounter.fetch_add (1);
    c.skinTick (false);
    EXPECT_FALSE (p.onsetMeter.enabled.load());
    EXPECT_FALSE (c.skinState.skinListening);
    EXPECT_EQ (c.skinSpots.count, 0);

    // Leaving the look turns it off too, and drops the spots.
    c.setSkinListening (true);
    // No tick runs between this call and the check, so changing the look has to switch the meter
    // off by itself and cannot leave it to the next tick.
    c.setSkin (0);
    EXPECT_FALSE (p.onsetMeter.enabled.load());
}

TEST (EditorSkin, AtMostTwoSpotsLiveForThreeAndAHalfSeconds)
{
    FenkSkinSpots spots;
    // The fixed seed gives the same positions and radii on every run, so a failure can be
    // repeated.
    juce::Random random (7);
    const juce::Rectangle<float> area (0.0f, 52.0f, 900.0f, 700.0f);
    // The last argument is a time in milliseconds and a spot lives 3500 of them. The spot born at
    // 1000 is 3400 old at 4400 and still blocks a third one; at 4500 it is exactly 3500 old and
    // already counts as expired.
    EXPECT_TRUE (spots.trySpawn (random, area, 900.0f, 0.5f, 1000.0));
    EXPECT_TRUE (spots.trySpawn (random, area, 900.0f, 0.5f, 1100.0));
    EXPECT_FALSE (spots.trySpawn (random, area, 900.0f, 0.5f, 4400.0));   // both still alive
    EXPECT_EQ (spots.count, 2);
    EXPECT_TRUE (spots.trySpawn (random, area, 900.0f, 0.5f, 4500.0));    // the first expired
    // The spot born at 1100 is 3400 ms old here, so it and the new one make up the two.
    EXPECT_EQ (spots.count, 2);
    // Three spawns have been accepted by now. The refused attempt at 4400 left no mark in this
    // number, while the expired first spot is still included in it.
    EXPECT_EQ (spots.recentCount, 3);
    // At 20000 both earlier spots are long past their 3500 ms, so the limit of two cannot be the
    // reason for the refusal; the empty rectangle is.
    EXPECT_FALSE (spots.trySpawn (random, {}, 900.0f, 0.5f, 20000.0));    // no area
    for (int i = 0; i < spots.count; ++i)
    {
        EXPECT_TRUE (area.contains (spots.spots[i].x, spots.spots[i].y));
        // The radius scales with the width passed to the spawn call, not with the area: for 900 it
        // lies between 162 and 225.
        EXPECT_GE (spots.spots[i].radius, 0.18f * 900.0f);
        EXPECT_LE (spots.spots[i].radius, 0.25f * 900.0f);
    }
    // The envelope: rises over 0.35 s, holds to 0.75 s, gone at 3.5 s.
    EXPECT_FLOAT_EQ (FenkSkinSpots::envelope (0.0), 0.0f);
    // Half way up the rise, 0.175 of 0.35 s, the value is one half. The fall takes 2.75 s from
    // 0.75 to 3.5, so its middle is at 0.75 + 1.375 = 2.125 s and gives one half again.
    EXPECT_NEAR (FenkSkinSpots::envelope (0.175), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ (FenkSkinSpots::envelope (0.5), 1.0f);
    EXPECT_NEAR (FenkSkinSpots::envelope (0.75 + 1.375), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ (FenkSkinSpots::envelope (3.5), 0.0f);
}

TEST (EditorSkin, SpotsPaintOnlyInsideTheirClip)
{
    FenkSkinSpots spots;
    juce::Random random (3);
    // An area one unit wide pins the spot's centre to about (100, 100), so the test knows which
    // pixel must be lit whatever the random numbers are.
    ASSERT_TRUE (spots.trySpawn (random, { 100.0f, 100.0f, 1.0f, 1.0f }, 200.0f, 1.0f, 0.0));
    juce::Image image (juce::Image::ARGB, 300, 300, true);
    {
        juce::Graphics g (image);
        // The clip ends at x = 150. The pixel at 100 is inside it and the one at 160 is ten pixels
        // beyond its right edge.
        spots.paint (g, 0.0f, 0.0f, { 0, 0, 150, 300 }, 1.0f, {}, 500.0);   // fully lit at 0.5 s
    }
    EXPECT_GT (image.getPixelAt (100, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (160, 100).getAlpha(), 0);
}

TEST (EditorSkin, VersionLabelHeightFollowsItsWidth)
{
    // Never below the smallest legible height, however wide the text.
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (120.0f), 8.0f);
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (1000.0f), 8.0f);
    // The height is 582.5 divided by the width, held between 8 and 10. A width of 40 would give
    // about 14.6 and is cut to 10, 120 would give about 4.9 and is raised to 8, and 70 gives about
    // 8.3, which passes unchanged.
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (40.0f), 10.0f);
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (70.0f), 582.5f / 70.0f);
    // Zero cannot be divided by and NaN fails every ordered comparison, so neither can go through
    // the plain formula and clamp. Both are expected to give the upper limit of 10.
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (0.0f), 10.0f);
    EXPECT_FLOAT_EQ (fenkVersionLabelHeight (std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

//==============================================================================
// Waterfall rules

TEST (EditorWaterfall, AxisNamesClampToTheTwelveNames)
{
    // Valid indices run from 0 to 11. 14 reads the last name and -1 the first, the same as 11 and
    // 0 further along the list.
    const std::pair<int, const char*> names[] = { { 14, "WEIGHT" }, { -1, "BRIGHT" }, { 10, "CYCLE" },
                                                  { 11, "WEIGHT" }, { 0, "BRIGHT" },  { 8, "PULSE W" } };
    for (const auto& [index, name] : names)
        EXPECT_EQ (fenkwaterfall::axisName (index), juce::String (name)) << index;
}

TEST (EditorWaterfall, BankIndexReadsBankZeroForBadAxesAndClampsToTheLast)
{
    // Nine banks make 8 the last valid index, which is where the oversized centre in the table
    // below must end up.
    FenkTableSet set (9);
    set.kind = 2;
    set.axis1First = 0.0f;
    set.axis1Step = 0.125f;
    // The index is (centre - first) / step: 0.25 / 0.125 is 2, and 0.3 / 0.125 is 2.4 and also
    // reads 2. A centre of 2.0 would be 16 and clamps to 8, and -0.5 would be -4 and clamps to 0.
    // Infinity gives 0 and not 8, so it is treated as a bad value and not as a very large one.
    const std::pair<float, int> cases[] = { { 0.25f, 2 }, { 0.3f, 2 }, { 2.0f, 8 }, { -0.5f, 0 },
                                            { std::numeric_limits<float>::quiet_NaN(), 0 },
                                            { std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& [centre, bank] : cases)
    {
        set.axis1Center = centre;
        EXPECT_EQ (fenkwaterfall::shownBankIndex (set), bank) << centre;
    }
    // The centre is an ordinary value again, so the zero step alone must lead to bank 0; dividing
    // by it would give no usable index.
    set.axis1Center = 0.5f;
    set.axis1Step = 0.0f;
    EXPECT_EQ (fenkwaterfall::shownBankIndex (set), 0);

    // Kind 3 reads the second axis; kinds 0 and 1 always bank 0.
    set.kind = 3;
    // The first axis still has its zero step and would give bank 0. The result 0.5 / 0.25 = 2 can
    // therefore only come from the second axis.
    set.axis2First = 0.0f;
    set.axis2Step = 0.25f;
    set.axis2Center = 0.5f;
    EXPECT_EQ (fenkwaterfall::shownBankIndex (set), 2);
    set.kind = 1;
    EXPECT_EQ (fenkwaterfall::shownBankIndex (set), 0);

    // A live table wins for sets with axes.
    std::vector<float> live ((size_t) 64 * 4096, 0.0f);
    set.kind = 2;
    // The live buffer holds 64 frames of 4096 samples one after the other, so frame 3 starts at
    // sample 12288. The result points into the caller's buffer and is valid only as long as that
    // buffer is.
    EXPECT_EQ (fenkwaterfall::displayedCycle (set, live.data(), 3), live.data() + 3 * 4096);
    set.kind = 0;
    // For kind 0 the live pointer is ignored even though it is not null, and the frame comes from
    // the set's own first bank.
    EXPECT_EQ (fenkwaterfall::displayedCycle (set, live.data(), 3), set.banks[0].mainFrame (3));
}

TEST (EditorWaterfall, StripTextsStepsAndBankDepths)
{
    FenkTableSet set (1);
    // Kind 2 has one axis and ends in +POS, while kind 3 joins two axes with an x. Engine 0 is
    // written as A and 1 as B, and the parameter numbers go through the same names as axisName: 0
    // is BRIGHT, 10 is CYCLE.
    set.kind = 2;
    set.axis1Param = 0;
    set.axis1Engine = 1;
    EXPECT_EQ (fenkwaterfall::stripText (set), juce::String ("STRIP: BRIGHT B +POS"));
    set.kind = 3;
    set.axis1Engine = 0;
    set.axis2Param = 10;
    set.axis2Engine = 1;
    EXPECT_EQ (fenkwaterfall::stripText (set), juce::String ("STRIP: BRIGHT A x CYCLE B"));

    // The frame step is 2 divided by the render scale. Over 64 frames that draws 32 at full scale
    // and 8 at a quarter, the counts the painting tests below expect. The bank step is 1 divided
    // by the scale.
    EXPECT_EQ (fenkwaterfall::frameStep (1.0f), 2);
    EXPECT_EQ (fenkwaterfall::frameStep (0.5f), 4);
    EXPECT_EQ (fenkwaterfall::frameStep (0.25f), 8);
    EXPECT_EQ (fenkwaterfall::bankStep (1.0f), 1);
    EXPECT_EQ (fenkwaterfall::bankStep (0.25f), 4);
    // Two banks sit at depths 0 and 1, one at depth 0.
    EXPECT_FLOAT_EQ (fenkwaterfall::bankDepth (0, 2), 0.0f);
    EXPECT_FLOAT_EQ (fenkwaterfall::bankDepth (1, 2), 1.0f);
    // Depth spreads the banks evenly from 0 to 1, which means dividing by the count less one. A
    // single bank would make that zero, so it needs its own answer of 0.
    EXPECT_FLOAT_EQ (fenkwaterfall::bankDepth (0, 1), 0.0f);
}

//==============================================================================
// Waterfall painting

namespace
{
// Adds an opening step and off-screen painters to the editor fixture. The painters are static and
// take the content, so a test can paint successive editors of the same processor with them.
struct WaterfallFixture : EditorFixture
{
    FenkEditorContent& open()
    {
        auto& p = makeProcessor();
        // Waiting up to the newest request before the editor is made means that the first paint
        // already finds tables. EXPECT is used because a GoogleTest ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE (fenktest::waitForTables (p.tableGenerator, p.tableGenerator.requestCount()));
        makeEditor();
        auto& c = content();
        // The wavetable section has to be expanded for its display to have an area; the tests
        // paint and measure that area.
        c.setSectionCollapsed (sections::wavetable, false);
        return c;
    }

    // The display painted alone into an image of the content's size.
    static juce::Image paintDisplay (FenkEditorContent& c)
    {
        // The image starts out transparent and uses the content's own coordinates, so
        // laidOut.wavetableDisplayArea can be applied to its pixels directly.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintWaterfall (g);
        return image;
    }

    // The display alone as a device of `scale` pixels per unit shows it:
    // an image of the display's area at that scale.
    static juce::Image paintDisplayAt (FenkEditorContent& c, float scale)
    {
        const auto D = c.laidOut.wavetableDisplayArea;
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) D.getWidth() * scale), juce::roundToInt ((float) D.getHeight() * scale),
                           true);
        juce::Graphics g (image);
        // The order matters: the display's corner is moved to the origin first and the result
        // scaled afterwards. With the corner at x = 100 and a scale of 2, x = 100 maps to 0;
        // scaling first would put it at 200 - 100 = 100.
        g.addTransform (juce::AffineTransform::translation ((float) -D.getX(), (float) -D.getY()).scaled (scale));
        c.paintWaterfall (g);
        return image;
    }

    // Pixels differing between two images inside r.
    static int differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r)
    {
        // Both images must cover r, and a pixel counts once however many of its channels differ.
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST (EditorWaterfall, RenderScaleSetsTheCacheSizeAndTheFrameStep)
{
    WaterfallFixture f;
    auto& c = f.open();
    ASSERT_NE (f.processor->tableGenerator.publishedTables(), nullptr);
    const auto D = c.laidOut.wavetableDisplayArea;
    ASSERT_FALSE (D.isEmpty());

    c.waveDisplay.displayRenderScale = 1.0f;
    WaterfallFixture::paintDisplay (c);
    EXPECT_EQ (c.waveDisplay.waterfallCache.getWidth(), D.getWidth());
    EXPECT_EQ (c.waveDisplay.waterfallFramesDrawn, 32);
    // The count is taken after the first paint, so that the second one, with nothing changed, has
    // to leave it alone.
    const int rebuilds = c.waveDisplay.waterfallRebuilds;
    WaterfallFixture::paintDisplay (c);
    EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds);   // a cache hit

    c.waveDisplay.displayRenderScale = 0.25f;
    WaterfallFixture::paintDisplay (c);
    EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds + 1);
    // Sizes are rounded up so that the cache still covers a fraction of a pixel at the edge: a
    // width of 301 at 0.25 is 75.25 and needs 76.
    EXPECT_EQ (c.waveDisplay.waterfallCache.getWidth(), (int) std::ceil (D.getWidth() * 0.25));
    EXPECT_EQ (c.waveDisplay.waterfallCache.getHeight(), (int) std::ceil (D.getHeight() * 0.25));
    EXPECT_EQ (c.waveDisplay.waterfallFramesDrawn, 8);
}

TEST (EditorWaterfall, AHeldBackgroundIsBlittedFromItsDeviceCopyWithTheSamePicture)
{
    WaterfallFixture f;
    auto& c = f.open();
    ASSERT_NE (f.processor->tableGenerator.publishedTables(), nullptr);
    struct Case
    {
        float deviceScale, renderScale;
    };
    // In each case the two scales differ, so the cached traces must be enlarged on the way to the
    // device, by 2, 2 and 8 times.
    for (const auto& k : { Case { 1.0f, 0.5f }, Case { 2.0f, 1.0f }, Case { 2.0f, 0.25f } })
    {
        c.waveDisplay.displayRenderScale = k.renderScale;
        // Emptying the cache makes the next paint draw new traces, so every case starts from a
        // direct paint whatever the previous one left behind.
        c.waveDisplay.waterfallCache = {};
        const auto& device = c.waveDisplay.waterfallDevice;
        // The device copy is held by reference and its counters keep running over all cases, so
        // each case compares against its own starting values.
        const int direct = device.direct, builds = device.builds, blits = device.blits;

        // New traces are drawn stretched as they always were...
        const auto stretched = WaterfallFixture::paintDisplayAt (c, k.deviceScale);
        const int rebuilds = c.waveDisplay.waterfallRebuilds;
        EXPECT_EQ (device.direct, direct + 1);
        EXPECT_EQ (device.builds, builds);
        // ...then copied at the device's scale once and blitted.
        WaterfallFixture::paintDisplayAt (c, k.deviceScale);
        const auto blitted = WaterfallFixture::paintDisplayAt (c, k.deviceScale);
        EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds);
        EXPECT_EQ (device.builds, builds + 1);
        // The paint that builds the copy also shows it, so one build and two blits come out of the
        // two paints.
        EXPECT_EQ (device.blits, blits + 2);
        EXPECT_EQ (device.image().getWidth(), stretched.getWidth()) << k.deviceScale;
        // One step per channel is allowed for rounding, since the picture now passes through an
        // intermediate image.
        EXPECT_LE (fenkuitest::largestChannelDifference (stretched, blitted), 1) << k.deviceScale << " " << k.renderScale;
    }

    // The usual 100 % paint of a FULL cache is a blit already: no copy.
    c.waveDisplay.displayRenderScale = 1.0f;
    WaterfallFixture::paintDisplayAt (c, 1.0f);
    // Read after the first of two equal paints, because the second one is where a copy would be
    // built if the scales differed.
    const int builds = c.waveDisplay.waterfallDevice.builds;
    WaterfallFixture::paintDisplayAt (c, 1.0f);
    EXPECT_EQ (c.waveDisplay.waterfallDevice.builds, builds);
}

TEST (EditorWaterfall, ANewDeviceScaleOrNewTracesMakeANewDeviceCopy)
{
    WaterfallFixture f;
    auto& c = f.open();
    ASSERT_NE (f.processor->tableGenerator.publishedTables(), nullptr);
    const auto& device = c.waveDisplay.waterfallDevice;
    c.waveDisplay.displayRenderScale = 1.0f;
    WaterfallFixture::paintDisplayAt (c, 2.0f);
    // The first paint draws new traces directly and this second one builds the copy, so the counts
    // below start with a copy for scale 2 already in place.
    WaterfallFixture::paintDisplayAt (c, 2.0f);
    const int rebuilds = c.waveDisplay.waterfallRebuilds, builds = device.builds;

    // Another device scale: the same traces, copied again at once.
    WaterfallFixture::paintDisplayAt (c, 1.5f);
    EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds);
    // The traces are not new, so no direct paint comes in between: the very first paint at 1.5
    // builds the copy.
    EXPECT_EQ (device.builds, builds + 1);
    EXPECT_EQ (device.image().getWidth(), (int) std::ceil ((float) c.laidOut.wavetableDisplayArea.getWidth() * 1.5f));

    // New traces (another render scale; a table, a size or the strip view
    // change the same key): drawn directly, copied on the next paint.
    c.waveDisplay.displayRenderScale = 0.5f;
    const auto fresh = WaterfallFixture::paintDisplayAt (c, 1.5f);
    EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds + 1);
    // Still the earlier count: a paint that had to redraw the traces does not build a copy in the
    // same pass.
    EXPECT_EQ (device.builds, builds + 1);
    const auto next = WaterfallFixture::paintDisplayAt (c, 1.5f);
    EXPECT_EQ (device.builds, builds + 2);
    EXPECT_LE (fenkuitest::largestChannelDifference (fresh, next), 1);
}

TEST (EditorWaterfall, AReopenedEditorShowsTheLastEditorsBackgroundWithTheSamePixels)
{
    WaterfallFixture f;
    auto& first = f.open();
    first.waveDisplay.displayRenderScale = 1.0f;
    const auto drawnByFirst = WaterfallFixture::paintDisplayAt (first, 2.0f);
    ASSERT_EQ (first.waveDisplay.waterfallFramesDrawn, 32);
    EXPECT_EQ (first.waveDisplay.waterfallsTaken, 0);
    // A juce::Image shares its pixels by reference count, so this keeps the first editor's picture
    // alive and lets its address be compared later. All that is needed from the first editor is
    // read before the next one replaces it.
    const auto kept = first.waveDisplay.waterfallCache;

    // The processor's next editor (made while the first closes) draws no
    // trace of the background: it shows the first one's picture.
    f.makeEditor();
    auto& second = f.content();
    second.setSectionCollapsed (sections::wavetable, false);
    second.waveDisplay.displayRenderScale = 1.0f;
    const auto shown = WaterfallFixture::paintDisplayAt (second, 2.0f);
    EXPECT_EQ (second.waveDisplay.waterfallsTaken, 1);
    EXPECT_EQ (second.waveDisplay.waterfallFramesDrawn, 0);
    // The same pixel data object, not merely equal pixels: the second editor takes over the
    // picture without copying it.
    EXPECT_EQ (second.waveDisplay.waterfallCache.getPixelData(), kept.getPixelData());
    EXPECT_EQ (fenkuitest::largestChannelDifference (drawnByFirst, shown), 0);

    // ...the same pixels as a background drawn afresh.
    second.waveDisplay.waterfallCache = {};
    // Both places have to be emptied. With only the editor's own cache cleared, the next paint
    // would take the kept picture from the processor's shared state again and draw nothing afresh.
    FenkEditorShared::of (*f.processor).waterfall = {};
    const auto fresh = WaterfallFixture::paintDisplayAt (second, 2.0f);
    EXPECT_EQ (second.waveDisplay.waterfallFramesDrawn, 32);
    EXPECT_EQ (fenkuitest::largestChannelDifference (fresh, shown), 0);

    // Another processor's editor draws its own.
    WaterfallFixture other;
    auto& elsewhere = other.open();
    elsewhere.waveDisplay.displayRenderScale = 1.0f;
    WaterfallFixture::paintDisplayAt (elsewhere, 2.0f);
    EXPECT_EQ (elsewhere.waveDisplay.waterfallsTaken, 0);
    EXPECT_EQ (elsewhere.waveDisplay.waterfallFramesDrawn, 32);
}

TEST (EditorWaterfall, AReopenedEditorDrawsTheBackgroundAnewWhenTheTracesChanged)
{
    // Each change comes after the next editor is made and before its first
    // paint: what the last editor drew no longer fits.
    struct Case
    {
        // Added to the failure messages, since the cases share one loop body.
        const char* what;
        std::function<void (FenkAudioProcessor&, FenkEditorContent&)> change;
    };
    const Case cases[] = {
        { "render scale", [] (FenkAudioProcessor&, FenkEditorContent& c) { c.waveDisplay.displayRenderScale = 0.5f; } },
        { "high contrast colours", [] (FenkAudioProcessor&, FenkEditorContent&) { fenkSetHighContrast (true); } },
        { "a new table", [] (FenkAudioProcessor& p, FenkEditorContent&) {
              // The count is read before the parameter changes, to prove further down that a table
              // really was built. Waiting for it puts the change ahead of the paint, where
              // otherwise the old table might still be in use.
              const int builds = p.tableGenerator.buildCount();
              fenktest::setPlain (p, "bright", 0.9f);
              EXPECT_TRUE (fenktest::waitForTables (p.tableGenerator, p.tableGenerator.requestCount()));
              EXPECT_GT (p.tableGenerator.buildCount(), builds);
          } },
    };
    for (const auto& k : cases)
    {
        WaterfallFixture f;
        f.open().waveDisplay.displayRenderScale = 1.0f;
        WaterfallFixture::paintDisplayAt (f.content(), 1.0f);

        f.makeEditor();
        auto& next = f.content();
        next.setSectionCollapsed (sections::wavetable, false);
        // The same scale as the first editor, so that the change applied next is the only
        // difference between the two.
        next.waveDisplay.displayRenderScale = 1.0f;
        k.change (*f.processor, next);
        WaterfallFixture::paintDisplayAt (next, 1.0f);
        EXPECT_EQ (next.waveDisplay.waterfallsTaken, 0) << k.what;
        EXPECT_GT (next.waveDisplay.waterfallFramesDrawn, 0) << k.what;
        // The colour switch is global. Left on, it would colour the next case's first editor as
        // well and carry over into other tests. The checks above are EXPECTs, which do not leave
        // the loop, so this line is reached even when they fail.
        fenkSetHighContrast (false);
    }

    // The open editor follows a colour switch as well.
    WaterfallFixture f;
    auto& c = f.open();
    c.waveDisplay.displayRenderScale = 1.0f;
    const auto plain = WaterfallFixture::paintDisplayAt (c, 1.0f);
    const int rebuilds = c.waveDisplay.waterfallRebuilds;
    fenkSetHighContrast (true);
    const auto contrast = WaterfallFixture::paintDisplayAt (c, 1.0f);
    // Switched back before the checks; both pictures are already taken and no paint follows, so
    // the rebuild count is not affected.
    fenkSetHighContrast (false);
    EXPECT_EQ (c.waveDisplay.waterfallRebuilds, rebuilds + 1);
    EXPECT_GT (fenkuitest::largestChannelDifference (plain, contrast), 0);
}

TEST (EditorWaterfall, HidePlayheadTrailsRemovesTrailsButNotTheCurrentTrace)
{
    WaterfallFixture f;
    auto& c = f.open();
    ASSERT_NE (f.processor->tableGenerator.publishedTables(), nullptr);
    const auto D = c.laidOut.wavetableDisplayArea;

    c.waveDisplay.positionTrail.clear();
    // The reference picture, painted with an empty trail. The hidden picture must match it
    // exactly, even though the trail then still has two entries: the setting affects what is drawn
    // and not what is stored.
    const auto bare = WaterfallFixture::paintDisplay (c);
    c.waveDisplay.positionTrail = { { 0.9f, 0.0f }, { 0.7f, 0.1f } };
    c.settingsFlags.hidePlayheadTrails = false;
    const auto withTrails = WaterfallFixture::paintDisplay (c);
    c.settingsFlags.hidePlayheadTrails = true;
    const auto hidden = WaterfallFixture::paintDisplay (c);

    EXPECT_GT (WaterfallFixture::differing (bare, withTrails, D), 50);
    EXPECT_EQ (WaterfallFixture::differing (bare, hidden, D), 0);

    // The current trace (opaque highlight) is there either way.
    int white = 0;
    // Counted in the picture with trails hidden, so the bright pixels cannot come from a trail.
    for (int y = D.getY(); y < D.getBottom(); ++y)
        for (int x = D.getX(); x < D.getRight(); ++x)
            white += hidden.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;
    EXPECT_GT (white, 100);
}

TEST (EditorWaterfall, TrailEntriesAgeOutAfterFifteenTicksAndAHeldPositionAddsNone)
{
    WaterfallFixture f;
    auto& c = f.open();
    c.waveDisplay.positionTrail.clear();
    // A last position of -1 matches no real one, so the first tick sees a change and pushes an
    // entry.
    c.waveDisplay.trailLastMain = -1.0f;
    c.tickWaveDisplay (true);
    ASSERT_EQ (c.waveDisplay.positionTrail.size(), 1u);   // the first position is pushed
    // These 14 ticks bring the entry to an age of 14, and it must still be there. The single tick
    // after the check is the fifteenth and removes it.
    for (int i = 0; i < 14; ++i)
        c.tickWaveDisplay (true);
    EXPECT_EQ (c.waveDisplay.positionTrail.size(), 1u);   // a held position adds nothing
    c.tickWaveDisplay (true);
    EXPECT_TRUE (c.waveDisplay.positionTrail.empty());    // gone 15 ticks after its push

    // The list never holds more than 48 entries.
    c.waveDisplay.positionTrail.assign (60, { 0.5f, 0.0f });
    c.tickWaveDisplay (true);
    EXPECT_LE (c.waveDisplay.positionTrail.size(), 48u);
}
