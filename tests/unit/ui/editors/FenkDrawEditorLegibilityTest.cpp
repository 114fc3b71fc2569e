// The draw editor in the fonts at hand: its axis labels leave the curve's end
// nodes free, REMAP's TIME row keeps to one row in the default window, and
// RESPONSE labels its values with the knob's own texts.
#include "ui/editors/FenkDrawEditor.h"

#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkAxisText.h"
#include "ui/foundation/FenkLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
struct Editor
{
    FenkLookAndFeel look;
    FenkDrawEditor ed;
    Editor()
    {
        ed.setLookAndFeel (&look);
        ed.setSize (760, 476);
    }
    ~Editor() { ed.setLookAndFeel (nullptr); }
    std::vector<fenkuiaudit::Finding> audit (const juce::String& name)
    {
        fenkuiaudit::Options o;
        o.window = name;
        return fenkuiaudit::auditWindow (ed, o);
    }
};

bool coversANode (const std::vector<fenkuiaudit::Finding>& findings)
{
    for (auto& f : findings)
        if (f.detail.contains ("covers a mark"))
            return true;
    return false;
}

// The editors with axis labels, opened as their windows open them.
struct Opening
{
    const char* name;
    std::function<void (FenkDrawEditor&)> open;
};

std::vector<Opening> labelledOpenings()
{
    return {
        { "REMAP bipolar", [] (FenkDrawEditor& e) { e.openRemap ({}, true, "REMAP", juce::Colours::red, {}); } },
        { "REMAP unipolar", [] (FenkDrawEditor& e) { e.openRemap ({}, false, "REMAP", juce::Colours::red, {}); } },
        { "RESPONSE", [] (FenkDrawEditor& e) {
              e.getValueText = [] (float v) { return juce::String (juce::roundToInt (20.0f * std::pow (1000.0f, v))) + " Hz"; };
              e.openResponse ({}, "RESPONSE CURVE: CUTOFF", juce::Colours::red, false, true);
          } },
        { "MSEG bipolar", [] (FenkDrawEditor& e) { e.openMseg ({}, true, "MSEG: MOD 1", juce::Colours::red, {}); } },
        { "MSEG", [] (FenkDrawEditor& e) { e.openMseg ({}, false, "MSEG: MOD 1", juce::Colours::red, {}); } },
    };
}

// Each of them opened in an editor of the default window's size and of
// REMAP's window (a row taller), laid out.
void forEachOpened (const std::function<void (const char* name, Editor& e)>& check)
{
    for (const int height : { 476, 508 })
        for (const auto& k : labelledOpenings())
        {
            SCOPED_TRACE (juce::String (k.name) + " at " + juce::String (height) + " px");
            Editor e;
            e.ed.setSize (760, height);
            k.open (e.ed);
            e.ed.resized();
            check (k.name, e);
        }
}

TEST (DrawEditorLegibility, AxisLabelsLeaveTheEndNodesFree)
{
    forEachOpened ([] (const char* name, Editor& e) {
        const auto marks = e.ed.paintedAreas().marks;
        ASSERT_GE (marks.size(), 2u);   // the two end nodes at least
        const auto findings = e.audit (name);
        EXPECT_FALSE (coversANode (findings)) << fenkuiaudit::describe (findings);
    });
}

// The curve never runs through an axis label or the unit (REMAP's "-1" and
// "+1" on the identity line's ends, RESPONSE's "20 Hz", MSEG's SEC): inside
// every label's ink no pixel of the curve's colour shows. The curve is drawn
// in pure red, which no label or grid uses.
TEST (DrawEditorLegibility, TheCurveRunsUnderNoAxisLabel)
{
    forEachOpened ([] (const char*, Editor& e) {
        const auto shot = e.ed.createComponentSnapshot (e.ed.getLocalBounds(), true, 1.0f);
        const auto plot = e.ed.plotBounds.toFloat();
        int labels = 0;
        for (const auto& run : fenkuiaudit::paintedRuns (e.ed))
        {
            if (run.component != &e.ed || ! plot.contains (run.ink))
                continue;   // the title and texts outside the plot
            ++labels;
            const auto box = run.ink.getSmallestIntegerContainer();
            int red = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto c = shot.getPixelAt (x, y);
                    red += c.getRed() > 120 && c.getRed() > 2 * c.getGreen() + 30 && c.getRed() > 2 * c.getBlue() + 30 ? 1 : 0;
                }
            EXPECT_EQ (red, 0) << "\"" << run.text << "\" at " << box.toString();
        }
        EXPECT_GE (labels, 2);
    });
}

// The time unit's box (MSEG's SEC) never hides the curve's end: an MSEG
// ends at its floor by default, where the unit's box sat over the last
// segment and the end node. Along the plot's last 40 px every column shows
// the curve where it runs, for a curve ending at the floor and one ending
// at the top.
TEST (DrawEditorLegibility, TheTimeUnitLeavesTheCurvesEndInSight)
{
    const char* curves[] = { "", "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 0" };
    for (const char* text : curves)
        for (const bool bipolar : { false, true })
        {
            SCOPED_TRACE (juce::String (*text == 0 ? "default" : "rising") + (bipolar ? " bipolar" : ""));
            Editor e;
            e.ed.openMseg (text, bipolar, "MSEG: MOD 1", juce::Colours::red, {});
            e.ed.resized();
            const auto shot = e.ed.createComponentSnapshot (e.ed.getLocalBounds(), true, 1.0f);
            const auto& samples = e.ed.samples;
            ASSERT_GT (samples.size(), 40u);
            const auto plot = e.ed.plotBounds;
            int hidden = 0;
            for (size_t i = 0; i < samples.size(); ++i)
            {
                const float x = e.ed.normToX ((float) i / (float) (samples.size() - 1));
                if (x < (float) plot.getRight() - 40.0f || x >= (float) plot.getRight() - 6.0f)
                    continue;   // the end node's dark ring takes the last columns
                const int px = (int) x, py = juce::jlimit (plot.getY(), plot.getBottom() - 1, (int) e.ed.valueToY (samples[i]));
                bool red = false;
                for (int dy = -2; dy <= 2 && ! red; ++dy)
                {
                    const auto c = shot.getPixelAt (px, py + dy);
                    red = c.getRed() > 120 && c.getRed() > 2 * c.getGreen() + 30 && c.getRed() > 2 * c.getBlue() + 30;
                }
                hidden += red ? 0 : 1;
            }
            EXPECT_EQ (hidden, 0);
            // The end node itself, in the curve's colour.
            const auto end = shot.getPixelAt (juce::roundToInt (e.ed.normToX (1.0f)) - 1,
                                              juce::roundToInt (e.ed.valueToY (samples.back())));
            EXPECT_GT (end.getRed(), 2 * end.getGreen() + 30) << end.toDisplayString (false);
        }
}

// REMAP's axes both start at its lowest value: the corner carries one label
// for the two, clear of the curve leaving the corner (a second one sat just
// above the corner, where the identity line runs, and read as part of it).
TEST (DrawEditorLegibility, RemapsCornerCarriesOneLabelForBothAxes)
{
    forEachOpened ([] (const char* name, Editor& e) {
        if (! juce::String (name).startsWith ("REMAP"))
            return;
        const auto plot = e.ed.plotBounds.toFloat();
        const auto corner = plot.withTrimmedTop (plot.getHeight() * 0.75f).withWidth (plot.getWidth() * 0.25f);
        const auto lowest = fenkAxisNumber (juce::String (name).contains ("bipolar") ? "-1" : "0");
        int labels = 0;
        for (const auto& run : fenkuiaudit::paintedRuns (e.ed))
            if (run.component == &e.ed && run.text == lowest && corner.contains (run.ink))
                ++labels;
        EXPECT_EQ (labels, 1);
    });
}

// The dB and value labels' minus reads as a minus at 100 %: as painted, its
// ink is as wide as a plus (the display font's hyphen is 1 px there, so
// "-12" read as ".12").
TEST (DrawEditorLegibility, AnAxisMinusIsAsWideAsItsPlus)
{
    FenkLookAndFeel look;
    const auto font = look.getDisplayFont (12.0f);
    auto inkWidth = [&font] (const juce::String& text) {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawSingleLineText (text, 4, 15);
        }
        int left = image.getWidth(), right = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 96)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        return right - left + 1;
    };
    const int plus = inkWidth ("+");
    ASSERT_GE (plus, 4);
    for (const char* label : { "-12", "-24", "-1", "-90" })
        EXPECT_GE (inkWidth (fenkAxisNumber (label).substring (0, 1)), plus - 1) << label;
    EXPECT_EQ (fenkAxisNumber ("+12"), "+12");
    EXPECT_EQ (fenkAxisNumber ("0"), "0");
    EXPECT_EQ (fenkAxisNumber ("-"), "-");
}

TEST (DrawEditorLegibility, TheRemapTimeRowFitsOneRowOfTheDefaultWindow)
{
    Editor e;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    e.ed.openRemap ({}, false, "REMAP", juce::Colours::red, cfg);
    e.ed.setTimeView (true);
    e.ed.resized();
    ASSERT_TRUE (e.ed.retrigButton.isVisible());
    EXPECT_EQ (e.ed.retrigButton.getY(), e.ed.valueButton.getY());
    EXPECT_LE (e.ed.retrigButton.getRight(), 760 - 14);
    const auto findings = e.audit ("REMAP TIME");
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);

    // A narrow window still wraps (by more than a tenth too long).
    e.ed.setSize (640, 476);
    EXPECT_GT (e.ed.retrigButton.getY(), e.ed.valueButton.getY());
}
} // namespace
