// The pattern window's texts in our face: the header boxes name themselves,
// lane names and hints fit their boxes at a legible size without being
// squeezed, and a zoomed window is never smaller than its minimum.
#include "FenkPatternTestSupport.h"
#include "ui/desktop/FenkDesktopWindowGeometry.h"
#include "ui/editors/FenkPatternLanes.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkTextFit.h"
#include "support/FenkUiAudit.h"

#include <map>

namespace
{
struct PatternFit : ::testing::Test, fenkpattest::PatternFixture
{
    PatternFit() { w().setLookAndFeel (&lnf); }
    ~PatternFit() override { w().setLookAndFeel (nullptr); }
    FenkLookAndFeel lnf;
};
} // namespace

TEST_F (PatternFit, HeaderBoxesCarryTheirCaptionsAboveTheirValues)
{
    for (int width : { 1040, 860 })
    {
        w().setSize (width, 1206);
        for (auto [combo, caption] : { std::pair { &w().orderCombo, "ORDER" }, std::pair { &w().playheadCombo, "PLAYHEAD" },
                                       std::pair { &w().timeCombo, "TIME" }, std::pair { &w().stepModeCombo, "STEP MODE" } })
        {
            SCOPED_TRACE (caption);
            EXPECT_EQ (fenkComboCaption (*combo), caption);
            const auto captionArea = fenkComboCaptionArea (*combo);
            EXPECT_LE (fenkUiFontFor (combo, fenkComboCaptionHeight).getStringWidthFloat (caption),
                       (float) captionArea.getWidth());
            // The value sits below the caption, with room for the 10 px font.
            juce::Label* value = nullptr;
            for (auto* child : combo->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    value = label;
            ASSERT_NE (value, nullptr);
            EXPECT_GE (value->getY(), captionArea.getBottom() - 1);
            EXPECT_GE (value->getHeight(), 10);
            EXPECT_LE (value->getBottom(), combo->getHeight());
        }
    }
    // Both NORMAL boxes now say which is which.
    EXPECT_EQ (w().playheadCombo.getText(), w().stepModeCombo.getText());
    EXPECT_NE (fenkComboCaption (w().playheadCombo), fenkComboCaption (w().stepModeCombo));
}

TEST_F (PatternFit, LaneNamesAndHintsFitTheirBoxesUnsqueezedAtEightPixelsOrMore)
{
    for (int width : { 1040, 860 })
    {
        w().setSize (width, 1206);
        for (int lane = 0; lane < fenkpat::numLanes; ++lane)
        {
            const auto& info = fenkpat::laneInfo (lane);
            const auto label = w().laneLabelRects[(size_t) lane];
            const int nameH = juce::jmin (label.getHeight(), 26);
            const auto name = fenktextfit::fittedFont (fenkUiFontFor (&w(), 20.0f), info.name, (float) label.getWidth(),
                                                       (float) nameH);
            EXPECT_TRUE (fenktextfit::fits (name, info.name, (float) label.getWidth(), (float) nameH, 1)) << info.name;
            const auto hintArea = label.withTrimmedTop (nameH);
            for (const juce::String& hint : { juce::String (info.arpHint), juce::String (info.seqHint) })
            {
                const auto font = fenktextfit::fittedFont (fenkUiFontFor (&w(), 17.0f), hint, (float) hintArea.getWidth(),
                                                           (float) hintArea.getHeight(), 3);
                EXPECT_GE (font.getHeight(), fenktextfit::floorHeight) << hint;
                EXPECT_TRUE (fenktextfit::fits (font, hint, (float) hintArea.getWidth(), (float) hintArea.getHeight(), 3))
                    << info.name << ": " << hint << " at " << font.getHeight();
            }
        }
    }
}

// The window's captions read as one set: the lane hints in capitals as
// every other caption is (they were lower case), and the bottom band's knob
// and box captions in one size (TRIGGER OCTAVE and HARM AMOUNT used to be
// fitted smaller than VEL DECAY beside them).
TEST_F (PatternFit, LaneHintsAreCapitalsAndTheBottomCaptionsComeInOneSize)
{
    const juce::Label* captions[] = { &w().triggerOctaveCaption, &w().launchQuantCaption, &w().velDecayCaption,
                                      &w().velTargetCaption,     &w().retrigEveryCaption, &w().wrapPitchCaption,
                                      &w().wrapRangeCaption,     &w().lockCaption,        &w().driftCaption,
                                      &w().homeCaption,          &w().harmAmountCaption,  &w().harmWidthCaption };
    for (int width : { 1040, 860 })
    {
        w().setSize (width, 1206);
        SCOPED_TRACE (width);
        const auto texts = fenkuiaudit::paintedTexts (w());
        std::map<const juce::Component*, float> heights;
        int hints = 0;
        for (const auto& t : texts)
        {
            heights.emplace (t.component, t.fontHeight);
            for (int lane = 0; lane < fenkpat::numLanes; ++lane)
            {
                const auto label = w().laneLabelRects[(size_t) lane].toFloat();
                if (t.component == &w() && label.contains (t.box.getCentre()) && t.text != fenkpat::laneInfo (lane).name)
                {
                    ++hints;
                    EXPECT_EQ (t.text, t.text.toUpperCase()) << fenkpat::laneInfo (lane).name;
                }
            }
        }
        EXPECT_GE (hints, fenkpat::numLanes);
        ASSERT_EQ (heights.count (&w().velDecayCaption), (size_t) 1);
        const float size = heights[&w().velDecayCaption];
        for (const auto* caption : captions)
        {
            ASSERT_EQ (heights.count (caption), (size_t) 1) << caption->getText();
            EXPECT_FLOAT_EQ (heights[caption], size) << caption->getText();
        }
    }
}

TEST (TextFit, TakesTheOwnSizeFirstThenSmallerDownToTheFloor)
{
    FenkLookAndFeel lnf;
    const auto font = FenkLookAndFeel::getBaseFont().withHeight (17.0f);
    const float full = font.getStringWidthFloat ("-24 to +24 semitones");
    // Room for the whole text: its own size.
    EXPECT_FLOAT_EQ (fenktextfit::fittedFont (font, "-24 to +24 semitones", full + 1.0f, 18.0f).getHeight(), 17.0f);
    // Half the room on one line: about half the size, never squeezed.
    const auto half = fenktextfit::fittedFont (font, "-24 to +24 semitones", full / 2.0f, 18.0f);
    EXPECT_LT (half.getHeight(), 9.0f);
    EXPECT_GE (half.getHeight(), 8.0f);
    EXPECT_LE (half.getStringWidthFloat ("-24 to +24 semitones"), full / 2.0f);
    // Three lines of height: wraps at spaces before it shrinks.
    EXPECT_FLOAT_EQ (fenktextfit::fittedFont (font, "-24 to +24 semitones", full / 2.0f + 8.0f, 3 * 17.0f, 3).getHeight(),
                     17.0f);
    // Nowhere near enough: the floor, and it does not fit there.
    EXPECT_FLOAT_EQ (fenktextfit::fittedFont (font, "-24 to +24 semitones", 20.0f, 18.0f).getHeight(),
                     fenktextfit::floorHeight);
    EXPECT_FALSE (fenktextfit::fitsAtFloor (font, "-24 to +24 semitones", { 0, 0, 20, 18 }));
    // A box lower than the font never fits.
    EXPECT_FALSE (fenktextfit::fits (font.withHeight (10.0f), "A", 100.0f, 9.0f, 1));
}

TEST (DesktopZoom, AZoomedWindowsMinimumSizeStaysOnItsDisplay)
{
    const juce::Rectangle<int> fullHd (0, 0, 1920, 1080);
    struct Case
    {
        double requested;
        int minW, minH;
        juce::Rectangle<int> area;
        double expected;
    };
    const Case cases[] = {
        { 2.0, 860, 608, fullHd, 1.7 },                 // the pattern window: 1080 / 608 = 1.78
        { 1.5, 860, 608, fullHd, 1.5 },                 // fits: as asked
        { 2.0, 640, 400, fullHd, 2.0 },                 // the MOD MATRIX fits at 200 %
        { 2.0, 860, 608, { 0, 0, 1280, 720 }, 1.1 },    // 720 / 608 = 1.18
        { 1.3, 860, 608, { 0, 0, 400, 300 }, 0.6 },     // never below the lowest step
        { 1.25, 860, 608, fullHd, 1.25 },               // a stored zoom off the steps that fits stays
        { 2.0, 860, 608, {}, 2.0 },                     // no display: nothing to fit
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (fenkdesktop::zoomFittingArea (c.requested, c.minW, c.minH, c.area), c.expected)
            << c.requested << " " << c.minW << "x" << c.minH << " in " << c.area.toString();
}
