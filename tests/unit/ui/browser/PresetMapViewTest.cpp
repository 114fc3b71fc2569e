// The preset browser's MAP: the view's layout, labels, colours and heat field
// on its own, and the content's projection results, settings and clicks on a
// real processor with a small library.
#include "PresetBrowserTestSupport.h"
#include "library/FenkDescriptorPhrases.h"
#include "library/FenkPresetDescriptor.h"
#include "ui/browser/FenkPresetMapView.h"
#include "ui/foundation/FenkPalette.h"

#include <gtest/gtest.h>

using namespace fenkbrowsertest;

namespace
{
// The button state for simulated presses; moves use mouseAt's default of no modifiers, so no
// button is down during them.
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// Builds an event to hand straight to a component's mouse handlers, without the desktop's input
// queue. The component is both the target and the originator, so the position is in its own local
// coordinates.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    // Shared by every call in the process: each event is 13 ms later than the one before, so no
    // two carry the same time.
    static juce::int64 millis = 5000;
    millis += 13;
    const juce::Time when (millis);
    const auto pos = at.toFloat();
    // Position and time are passed twice, as the event's own and as those of the press, and the
    // last argument says the mouse was not dragged. A handler that measures drag distance
    // therefore sees 0.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, when, pos, when, clicks, false);
}

// Only the values that drive placement, heat and colour are set. The name stays empty, so a test
// that reads the tooltip fills it in itself; brightness and weight default to the middle of 0 to
// 1.
FenkPresetMapView::MapPoint point (const char* path, float x, float y, float bright = 0.5f, float weight = 0.5f,
                                   const char* type = "")
{
    FenkPresetMapView::MapPoint p;
    p.file = juce::File (path);
    p.pcaX = x;
    p.pcaY = y;
    p.brightness = bright;
    p.weight = weight;
    p.type = type;
    return p;
}

// A view of W x H with the points handed over as the browser does.
struct MapFixture
{
    // Sizing comes first because the layout maps points into the plot left by the current bounds.
    // The points are assigned straight to the member, so the three calls after that are what bring
    // positions, labels and heat field up to date; a test that changes points or loadings later
    // has to repeat the one it depends on.
    explicit MapFixture (std::vector<FenkPresetMapView::MapPoint> pts, int w = 400, int h = 300)
    {
        view.setSize (w, h);
        view.points = std::move (pts);
        view.layoutPoints();
        view.updateAxisLabels();
        view.rebuildHeatField();
    }
    FenkPresetMapView view;
};

// Highest alpha of any pixel, 0 to 255. An invalid image has no width or height, so the loops
// don't run and the result is 0.
int maxAlpha (const juce::Image& image)
{
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());
    return most;
}

// The loadings with the given dimensions set; every other one 0.
std::vector<float> loadings (std::initializer_list<std::pair<int, float>> set)
{
    // Takes its length from descriptorWeights(), the length the view demands before it shows PCA
    // labels. The indices are not checked, so callers must stay below that length.
    std::vector<float> l (fenkfp::descriptorWeights().size(), 0.0f);
    for (auto [i, v] : set)
        l[(size_t) i] = v;
    return l;
}
} // namespace

//==============================================================================
TEST (PresetMapView, PointsSpanThePlotAndASinglePointSitsBottomLeft)
{
    // 400 x 300: legend 34, plot (14, 14, 372, 238). The extremes sit the
    // largest marker's reach (a hovered dot, 5, in the current preset's ring,
    // 2.5 further and 1.2 thick: 8.1) and half a pixel inside it, so no
    // marker is cut by the plot's edge.
    const float in = 8.6f;
    // In numbers: left and top are 22.6, right is 377.4 and bottom 243.4. Point c has x = 1 in the
    // range -1 to 3 and y = 0 in -2 to 2, half way on both axes, which gives (22.6 + 377.4) / 2 =
    // 200 and (22.6 + 243.4) / 2 = 133.
    const float left = 14.0f + in, right = 386.0f - in, top = 14.0f + in, bottom = 252.0f - in;
    MapFixture spread ({ point ("/a", -1.0f, -2.0f), point ("/b", 3.0f, 2.0f), point ("/c", 1.0f, 0.0f) });
    const auto& p = spread.view.points;
    EXPECT_FLOAT_EQ (p[0].screenX, left);
    EXPECT_FLOAT_EQ (p[0].screenY, bottom);   // the smallest y at the bottom
    EXPECT_FLOAT_EQ (p[1].screenX, right);
    EXPECT_FLOAT_EQ (p[1].screenY, top);
    EXPECT_FLOAT_EQ (p[2].screenX, 200.0f);
    EXPECT_FLOAT_EQ (p[2].screenY, 133.0f);
    // The mean x is (-1 + 3 + 1) / 3 = 1. That is 2 above the minimum in a range of 4, so the
    // centroid is half way across, in screen pixels like the points.
    EXPECT_FLOAT_EQ (spread.view.centroid.x, left + (right - left) * (1.0f + 1.0f) / 4.0f);

    // One preset, or several at the same place: the range floor puts them at
    // the left and bottom.
    for (auto pts : { std::vector<FenkPresetMapView::MapPoint> { point ("/solo", 5.0f, -7.0f) },
                      std::vector<FenkPresetMapView::MapPoint> { point ("/x", 2.0f, 2.0f), point ("/y", 2.0f, 2.0f) } })
    {
        // With all values equal the range is 0, and dividing by it would give no usable position.
        // Over the floored range the offset from the minimum is still 0, so the raw 5, -7 or 2
        // makes no difference.
        MapFixture f (pts);
        for (const auto& q : f.view.points)
        {
            EXPECT_FLOAT_EQ (q.screenX, left);
            EXPECT_FLOAT_EQ (q.screenY, bottom);
        }
    }
}

TEST (PresetMapView, SemanticAxesPutBrightRightAndHeavyDown)
{
    // The PCA coordinates contradict the semantic ones on purpose: by PCA the dark, heavy point
    // would be at the top right. Finding it at the bottom left shows that brightness and weight
    // place the points in this mode.
    MapFixture f ({ point ("/dark-heavy", 9.0f, 9.0f, 0.1f, 0.9f), point ("/bright-light", -9.0f, -9.0f, 0.8f, 0.2f) });
    // Combo ids are one above the mode values, as id 0 means no selection in JUCE. The synchronous
    // notification runs the view's handler before the next line reads the mode.
    f.view.axisCombo.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (f.view.axisMode, FenkPresetMapView::semantic);
    const auto& p = f.view.points;
    // The plot's extremes, a marker's reach (8.6) inside (14, 14, 372, 238).
    EXPECT_FLOAT_EQ (p[0].screenX, 22.6f);    // darker left
    // The vertical direction is the reverse of the PCA mode, where the smallest y is at the
    // bottom: here the largest weight is.
    EXPECT_FLOAT_EQ (p[0].screenY, 243.4f);   // heavier lower
    EXPECT_FLOAT_EQ (p[1].screenX, 377.4f);
    EXPECT_FLOAT_EQ (p[1].screenY, 22.6f);
    EXPECT_EQ (f.view.leftLabel, "DARKER");
    EXPECT_EQ (f.view.rightLabel, "BRIGHTER");
    EXPECT_EQ (f.view.bottomLabel, "HEAVIER");
    EXPECT_EQ (f.view.topLabel, "LIGHTER");
}

TEST (PresetMapView, TooSmallAWindowKeepsPositionsAndDropsTheField)
{
    MapFixture f ({ point ("/a", 0.0f, 0.0f, 0.2f), point ("/b", 1.0f, 1.0f, 0.9f) });
    ASSERT_TRUE (f.view.heatField.isValid());
    const auto before = f.view.points[1].screenX;
    // Margins of 14 px on both sides use up more than the 20 px of width. setSize calls resized()
    // before it returns, so the result can be checked at once. The old positions have to survive,
    // since there is no plot to map new ones into.
    f.view.setSize (20, 40);   // PW 0
    EXPECT_FLOAT_EQ (f.view.points[1].screenX, before);
    EXPECT_FALSE (f.view.heatField.isValid());
}

TEST (PresetMapView, PcaLabelsNeedLoadingsOfTheDescriptorSize)
{
    // Phrases are indexed by descriptor dimension. The test uses dimensions 0 to 3, hence the
    // check for at least four before indexing.
    const auto& phrases = fenkfp::dimensionPhrases();
    ASSERT_GE (phrases.size(), (size_t) 4);
    MapFixture f ({ point ("/a", 0.0f, 0.0f), point ("/b", 1.0f, 1.0f) });

    // The three largest loadings: dims 2 (+), 0 (-), 3 (+); dim 1 is fourth.
    f.view.loadingsX = loadings ({ { 0, -0.8f }, { 1, 0.1f }, { 2, 0.9f }, { 3, 0.5f } });
    // A single negative loading names the low end of the axis, which for y is the bottom.
    f.view.loadingsY = loadings ({ { 1, -0.7f } });
    f.view.updateAxisLabels();
    EXPECT_EQ (f.view.leftLabel, phrases[0].toUpperCase());
    // Positive loadings name the right end, in order of size: 0.9 before 0.5. The expected text
    // goes through joinAxisPhrases too, so the check holds even where the two phrases are too long
    // to be joined.
    EXPECT_EQ (f.view.rightLabel, FenkPresetMapView::joinAxisPhrases ({ phrases[2], phrases[3] }).toUpperCase());
    EXPECT_EQ (f.view.bottomLabel, phrases[1].toUpperCase());
    EXPECT_FALSE (f.view.rightLabel.containsIgnoreCase (phrases[1]));

    // Empty, one too short and one too long. Only loadingsY is spoilt while loadingsX keeps its
    // right length, yet all four labels go: the view needs both vectors to fit before it labels
    // either axis.
    for (size_t wrong : { (size_t) 0, fenkfp::descriptorWeights().size() - 1, fenkfp::descriptorWeights().size() + 1 })
    {
        f.view.loadingsY.assign (wrong, 0.3f);
        f.view.updateAxisLabels();
        EXPECT_TRUE (f.view.leftLabel.isEmpty() && f.view.rightLabel.isEmpty() && f.view.bottomLabel.isEmpty()
                     && f.view.topLabel.isEmpty())
            << wrong;
    }

    // No points: no labels at all, in either mode.
    f.view.points.clear();
    // The semantic labels are fixed words that need no loadings, so here it is the lack of points
    // alone that empties them.
    f.view.axisCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (f.view.leftLabel.isEmpty());
}

TEST (PresetMapView, AxisPhrasesJoinUpTo24Characters)
{
    // The limit counts the ", " between phrases: 10 + 2 + 12 = 24 fits, 10 + 2 + 13 = 25 doesn't.
    // In the last case "x" would still fit after the first phrase (13 characters) but is dropped,
    // because joining stops at the first miss. A first phrase is kept at any length.
    const struct
    {
        juce::StringArray in;
        const char* out;
    } cases[] = {
        { {}, "" },
        { { "brighter" }, "brighter" },
        { { "a much longer first phrase than fits" }, "a much longer first phrase than fits" },
        { { "brighter", "louder" }, "brighter, louder" },
        // 24 exactly is kept, 25 is not, and nothing after the first miss.
        { { "abcdefghij", "klmnopqrstuv" }, "abcdefghij, klmnopqrstuv" },
        { { "abcdefghij", "klmnopqrstuvw", "x" }, "abcdefghij" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FenkPresetMapView::joinAxisPhrases (c.in), juce::String (c.out)) << c.in.joinIntoString ("|");
}

TEST (PresetMapView, TypeColoursFollowTheBuiltInList)
{
    for (size_t i = 0; i < FenkPresetMeta::builtInTypes.size(); ++i)
    {
        const juce::String type (FenkPresetMeta::builtInTypes[i]);
        // The hue is the list index in tenths, so index 3 gives 0.3. Inserting or reordering
        // built-in types therefore changes the colour of those that move.
        const auto expected = juce::Colour ((float) i / 10.0f, 0.62f, 0.92f, 1.0f);
        EXPECT_EQ (FenkPresetMapView::typeColour (type), expected) << type;
        EXPECT_EQ (FenkPresetMapView::typeColour (type.toUpperCase()), expected) << type;
    }
    // Anything that isn't a built-in name gets the same grey. " Bass" is among them because the
    // name is compared without trimming, though case is ignored.
    for (const char* other : { "", "Drone", "(none)", " Bass" })
        EXPECT_EQ (FenkPresetMapView::typeColour (other), juce::Colour (0xFF808080)) << other;
}

TEST (PresetMapView, HeatFieldIsFaintAndGoesWithNone)
{
    MapFixture f ({ point ("/a", 0.0f, 0.0f, 0.0f), point ("/b", 4.0f, 3.0f, 1.0f), point ("/c", 2.0f, 1.0f, 0.4f) });
    ASSERT_TRUE (f.view.heatField.isValid());
    EXPECT_EQ (f.view.heatField.getWidth(), 24);
    EXPECT_EQ (f.view.heatField.getHeight(), 16);
    const int most = maxAlpha (f.view.heatField);
    // About 12 % opacity; the two bounds leave room for rounding to a whole alpha step.
    EXPECT_GE (most, 30);   // the brightest cell reaches t = 1
    EXPECT_LE (most, 31);
    // The bright point's corner (top right) is tinted, the dark one's (bottom left) not.
    EXPECT_GT (f.view.heatField.getPixelAt (23, 0).getAlpha(), f.view.heatField.getPixelAt (0, 15).getAlpha());

    const auto before = f.view.points[1].screenX;
    // Id 4 is the mode without a field. The image is released at once, and the positions stay as
    // they were because the field plays no part in the layout.
    f.view.fieldCombo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (f.view.fieldMode, FenkPresetMapView::noField);
    EXPECT_FALSE (f.view.heatField.isValid());
    EXPECT_FLOAT_EQ (f.view.points[1].screenX, before);

    // No points: no field whatever the mode.
    MapFixture empty ({});
    EXPECT_FALSE (empty.view.heatField.isValid());
}

TEST (PresetMapView, EmptyMapShowsItsMessageOverTheLegend)
{
    MapFixture f ({});
    // At scale 1 a pixel of the snapshot has the same coordinates as in the view, so the
    // rectangles below can be given in view pixels.
    const auto image = f.view.createComponentSnapshot (f.view.getLocalBounds(), true, 1.0f);
    // Counts pixels brighter than 0.2, which tells drawn text and swatches from the dark
    // background without depending on exact colours.
    auto litPixels = [&] (juce::Rectangle<int> r) {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.2f ? 1 : 0;
        return n;
    };
    EXPECT_GT (litPixels ({ 120, 118, 160, 16 }), 10);           // "No presets to map."
    EXPECT_EQ (litPixels ({ 14, 14, 100, 80 }), 0);               // no grid, no labels
    // The strip starts at 300 - 34 = 266. The text checks have only lower bounds, so they don't
    // depend on how a font draws its glyphs.
    EXPECT_GT (litPixels ({ 0, 266, 400, 34 }), 50);             // the legend strip
}

TEST (PresetMapView, HoverNamesThePointAndClicksReportItsFile)
{
    auto a = point ("/tmp/a.xml", 0.0f, 0.0f);
    a.name = "Alpha";
    auto b = point ("/tmp/b.xml", 1.0f, 1.0f);
    MapFixture f ({ a, b });
    juce::File clicked, doubleClicked;
    f.view.onPointClick = [&] (const juce::File& file) { clicked = file; };
    f.view.onPointDoubleClick = [&] (const juce::File& file) { doubleClicked = file; };

    const juce::Point<int> atA (25, 241);   // 3.4 px from a at (22.6, 243.4)
    // Only a move sets the hovered point, and the tooltip is read from that point. The handlers
    // are called directly, so no messages need pumping in between.
    f.view.mouseMove (mouseAt (f.view, atA));
    EXPECT_EQ (f.view.hoverIndex, 0);
    EXPECT_EQ (f.view.getTooltip(), "Alpha");
    f.view.mouseDown (mouseAt (f.view, atA, leftButton));
    EXPECT_EQ (clicked, juce::File ("/tmp/a.xml"));
    // Also 3.4 px from its point, b at (377.4, 22.6). No move precedes it, which is why the
    // tooltip still names the point hovered before.
    f.view.mouseDoubleClick (mouseAt (f.view, { 375, 25 }, leftButton, 2));
    EXPECT_EQ (doubleClicked, juce::File ("/tmp/b.xml"));
    EXPECT_EQ (f.view.getTooltip(), "Alpha");   // a double click moves nothing

    // Empty space: no hover, no click.
    clicked = juce::File();
    // More than 100 px from either point, far beyond the hit radius.
    f.view.mouseMove (mouseAt (f.view, { 200, 120 }));
    EXPECT_EQ (f.view.hoverIndex, -1);
    EXPECT_TRUE (f.view.getTooltip().isEmpty());
    f.view.mouseDown (mouseAt (f.view, { 200, 120 }, leftButton));
    EXPECT_EQ (clicked, juce::File());

    // The nearest point within 8 px wins; an earlier one keeps a tie.
    MapFixture close ({ point ("/p", 0.0f, 0.0f), point ("/q", 0.0f, 0.0f) });
    // Both points share the bottom left place, so their distances are equal and index 0 wins. The
    // second query is 16 px to the right, twice the radius, and gives -1.
    EXPECT_EQ (close.view.pointIndexAt ({ 22.6f, 243.4f }, 8.0f), 0);
    EXPECT_EQ (close.view.pointIndexAt ({ 38.6f, 243.4f }, 8.0f), -1);
}

//==============================================================================
namespace
{
// A projection as the worker would deliver it. Point i is at (i, i % 2), so neighbours never share
// a place: the first goes to the bottom left and the second to the top right. The value and axis
// vectors stay empty, which leaves the defaults in force.
fenkfp::FenkPcaResult resultFor (const std::vector<juce::String>& paths, std::uint64_t generation)
{
    fenkfp::FenkPcaResult r;
    r.generation = generation;
    r.paths = paths;
    for (size_t i = 0; i < paths.size(); ++i)
        r.points.push_back ({ (float) i, (float) (i % 2) });
    return r;
}
} // namespace

TEST (PresetBrowserMap, ResultsFillTheMapFromTheLibraryRows)
{
    BrowserFixture f;
    f.show();
    const auto alpha = f.pathOf ("User/Alpha.xml"), gamma = f.pathOf ("User/Gamma.xml");
    // The result carries the current generation, otherwise it would be ignored. Its last path has
    // no row in the library, yet it still has to become a point.
    auto r = resultFor ({ alpha, gamma, "/nowhere/Lost.xml" }, f.content.currentMapGeneration());
    r.brightness = { 0.9f };        // shorter vectors take the defaults
    r.weight = { 0.1f, 0.7f };
    r.axisX = { 1.0f };
    f.content.applyMapPca (r);

    const auto& pts = f.content.mapView.points;
    ASSERT_EQ (pts.size(), (size_t) 3);
    EXPECT_EQ (pts[0].name, "Alpha");
    EXPECT_EQ (pts[0].type, "Pad");
    EXPECT_EQ (pts[1].type, "Bass");
    EXPECT_FLOAT_EQ (pts[0].brightness, 0.9f);
    EXPECT_FLOAT_EQ (pts[1].brightness, 0.5f);
    EXPECT_FLOAT_EQ (pts[1].weight, 0.7f);
    EXPECT_FLOAT_EQ (pts[2].weight, 0.5f);
    EXPECT_FLOAT_EQ (pts[2].fxAmount, 0.0f);
    // Name and type come from the library row with the same path, not from the result itself.
    EXPECT_TRUE (pts[2].name.isEmpty() && pts[2].type.isEmpty());   // no library row: grey, no tooltip
    EXPECT_EQ (FenkPresetMapView::typeColour (pts[2].type), juce::Colour (0xFF808080));
    EXPECT_TRUE (f.content.mapView.leftLabel.isEmpty());            // a loading vector of the wrong size

    // More points than paths: only as many as both.
    auto extra = resultFor ({ alpha }, f.content.currentMapGeneration());
    extra.points.push_back ({ 5.0f, 5.0f });
    f.content.applyMapPca (extra);
    // One point after the three from before: a result replaces the map's points and doesn't add to
    // them.
    EXPECT_EQ (f.content.mapView.points.size(), (size_t) 1);
}

TEST (PresetBrowserMap, OnlyTheLatestRequestIsApplied)
{
    BrowserFixture f;
    f.show();
    f.content.setMapMode (true);   // asks for a projection at once
    const auto current = f.content.currentMapGeneration();
    // Also guards the next step: the generation is unsigned, so current - 1 would wrap round from
    // 0.
    ASSERT_GT (current, (std::uint64_t) 0);

    // A result from an older request is dropped whole, leaving the map empty.
    f.content.applyMapPca (resultFor ({ f.pathOf ("User/Alpha.xml") }, current - 1));
    EXPECT_TRUE (f.content.mapView.points.empty());
    f.content.applyMapPca (resultFor ({ f.pathOf ("User/Beta.xml") }, current));
    ASSERT_EQ (f.content.mapView.points.size(), (size_t) 1);
    // A higher number is refused as well: the generation has to match exactly, not merely be
    // recent enough. Beta from the matching result stays.
    f.content.applyMapPca (resultFor ({ f.pathOf ("User/Alpha.xml"), f.pathOf ("User/Gamma.xml") }, current + 1));
    EXPECT_EQ (f.content.mapView.points[0].name, "Beta");
}

TEST (PresetBrowserMap, ModesAreStoredAndComeBack)
{
    {
        BrowserFixture f;
        f.show();
        // Id 3 is field mode 2 and id 2 is axis mode 1. The settings hold the mode, not the combo
        // id, which is what the two checks below pin down.
        f.content.mapView.fieldCombo.setSelectedId (3, juce::sendNotificationSync);
        f.content.mapView.axisCombo.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (f.settings().getInt ("presetMapField", -1), 2);
        EXPECT_EQ (f.settings().getInt ("presetMapAxes", -1), 1);

        // A new browser reads them back (out-of-range values clamped).
        FenkPresetBrowserContent again;
        // The second browser uses the same processor and so the same settings, while the first is
        // still open.
        again.attach (f.processor.get());
        again.setSize (1400, 800);
        again.showLibrary (f.root, {});
        EXPECT_EQ (again.mapView.fieldMode, 2);
        EXPECT_EQ (again.mapView.axisMode, 1);
        EXPECT_EQ (again.mapView.fieldCombo.getSelectedId(), 3);
        EXPECT_EQ (again.mapView.axisCombo.getSelectedId(), 2);

        f.settings().setValue ("presetMapField", 9);
        f.settings().setValue ("presetMapAxes", -3);
        // Showing the library again rereads the settings, so the same object picks up the changed
        // values: 9 comes down to 3, the last field mode, and -3 up to 0.
        again.showLibrary (f.root, {});
        EXPECT_EQ (again.mapView.fieldMode, 3);
        EXPECT_EQ (again.mapView.axisMode, 0);
    }
}

TEST (PresetBrowserMap, ClickSelectsTheRowAndDoubleClickLoadsIt)
{
    BrowserFixture f;
    f.show();
    f.content.setMapMode (true);
    std::vector<juce::String> loads;
    // The callback only records the request. Whatever the content and the view report as current
    // afterwards, they have set themselves.
    f.content.onLoadPreset = [&] (const PresetEntry& e, bool audition)
    {
        loads.push_back (e.meta.name + (audition ? " (audition)" : ""));
    };
    f.content.applyMapPca (resultFor ({ f.pathOf ("User/Alpha.xml"), f.pathOf ("User/Gamma.xml") },
                                      f.content.currentMapGeneration()));
    auto& view = f.content.mapView;
    ASSERT_EQ (view.points.size(), (size_t) 2);
    // Gamma is the second path and so at the top right. Cutting the position to whole pixels moves
    // it by less than one pixel per axis, well within the hit radius.
    const auto atGamma = juce::Point<float> (view.points[1].screenX, view.points[1].screenY).toInt();

    view.mouseDown (mouseAt (view, atGamma, leftButton));
    // Must hold before the row is used: a negative value cast to size_t would index far outside
    // presetRows.
    ASSERT_GE (f.content.selectedPresetRow, 0);
    EXPECT_EQ (f.content.presetRows[(size_t) f.content.selectedPresetRow].meta.name, "Gamma");
    EXPECT_EQ (view.selectedPath, f.pathOf ("User/Gamma.xml"));
    EXPECT_TRUE (loads.empty());

    const auto atAlpha = juce::Point<float> (view.points[0].screenX, view.points[0].screenY).toInt();
    view.mouseDoubleClick (mouseAt (view, atAlpha, leftButton, 2));
    // Exactly one load, and without the audition suffix: a double click is a real load, while the
    // single press before it added nothing.
    EXPECT_EQ (loads, std::vector<juce::String> { "Alpha" });
    EXPECT_EQ (f.content.currentPresetPath, f.pathOf ("User/Alpha.xml"));
    EXPECT_EQ (view.currentPath, f.pathOf ("User/Alpha.xml"));
    EXPECT_EQ (f.content.presetRows[(size_t) f.content.selectedPresetRow].meta.name, "Alpha");
}
