// The window audit on small hand-built windows: each kind of fault it must
// report, and the tidy versions of the same windows it must pass.
#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using fenkuiaudit::Fault;

struct Panel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF202428)); }
};

// Paints a caption in a box and a dot, and says so.
struct Painted : juce::Component, FenkPaintedLayout
{
    juce::String text = "CUTOFF";
    juce::Rectangle<float> box { 10.0f, 10.0f, 80.0f, 16.0f };
    juce::Rectangle<float> dot { 150.0f, 10.0f, 10.0f, 10.0f };
    float height = 12.0f;
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (dot);
        g.setFont (FenkLookAndFeel::getBaseFont().withHeight (height));
        g.drawText (text, box.withWidth (400.0f), juce::Justification::centredLeft, false);
        if (second.isNotEmpty())
        {
            g.setColour (juce::Colours::yellow);
            g.drawText (second, box.withWidth (400.0f), juce::Justification::centredLeft, false);
        }
    }
    juce::String second;
    FenkPaintedAreas paintedAreas() const override { return { { box }, { dot } }; }
};

struct Window : Panel
{
    Window()
    {
        setLookAndFeel (&lnf);
        for (auto* c : std::initializer_list<juce::Component*> { &caption, &a, &b, &combo, &painted })
            addAndMakeVisible (c);
        caption.setText ("RATE", juce::dontSendNotification);
        caption.setColour (juce::Label::textColourId, juce::Colours::white);
        a.setName ("a");
        b.setName ("b");
        for (auto* t : { &a, &b })
        {
            t->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF303840));
            t->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF106060));
            t->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            t->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        }
        a.setButtonText ("SNAP");
        a.setClickingTogglesState (true);
        b.setButtonText ("LINE");
        combo.setName ("combo");
        combo.addItem ("SHORT", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        caption.setBounds (10, 10, 60, 20);
        a.setBounds (10, 40, 60, 20);
        b.setBounds (80, 40, 60, 20);
        combo.setBounds (10, 70, 120, 20);
        painted.setBounds (0, 100, 200, 40);
        setSize (300, 150);
    }
    ~Window() override { setLookAndFeel (nullptr); }

    FenkLookAndFeel lnf;
    juce::Label caption;
    juce::TextButton a, b;
    juce::ComboBox combo;
    Painted painted;
};

bool has (const std::vector<fenkuiaudit::Finding>& findings, Fault fault, const juce::String& pathPart,
          const juce::String& detailPart)
{
    for (auto& f : findings)
        if (f.fault == fault && f.component.contains (pathPart) && f.detail.contains (detailPart))
            return true;
    return false;
}

struct UiAudit : ::testing::Test
{
    std::vector<fenkuiaudit::Finding> audit (const fenkuiaudit::Options& o = {})
    {
        auto options = o;
        options.window = "test";
        return fenkuiaudit::auditWindow (window, options);
    }
    Window window;
};

TEST_F (UiAudit, ATidyWindowHasNoFindingsEvenScaled)
{
    auto findings = audit();
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);

    // The same window zoomed as a floating window zooms its content.
    Panel frame;
    frame.setSize (600, 300);
    frame.addAndMakeVisible (window);
    window.setTransform (juce::AffineTransform::scale (2.0f));
    findings = fenkuiaudit::auditWindow (frame, {});
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ReportsTextThatDoesNotFitItsComponentOrBox)
{
    struct Case
    {
        const char* name;
        std::function<void (Window&)> spoil;
        const char* path;
        const char* detail;
    };
    const Case cases[] = {
        { "a label too narrow: squashed", [] (Window& w) { w.caption.setText ("RATE AND DEPTH", juce::dontSendNotification); },
          "RATE AND DEPTH", "squashed" },
        { "a label too narrow to squash: ellipsis without help",
          [] (Window& w) { w.caption.setText ("A VERY LONG CAPTION TEXT HERE", juce::dontSendNotification); },
          "A VERY LONG", "shortened" },
        { "a label too low for its font", [] (Window& w) { w.caption.setSize (60, 4); }, "RATE", "runs out" },
        { "a button text squashed", [] (Window& w) { w.a.setSize (20, 20); }, "a", "squashed" },
        { "a combo item wider than the box",
          [] (Window& w) { w.combo.addItem ("A MUCH LONGER ITEM THAN THE BOX", 2); }, "combo", "needs" },
        { "painted text below the floor", [] (Window& w) { w.painted.height = 6.0f; }, "Painted", "below 7.5 px" },
        { "painted text leaving its box",
          [] (Window& w) { w.painted.text = "CUTOFF FREQUENCY"; }, "Painted", "leaves its box" },
        { "painted text over a mark", [] (Window& w) { w.painted.dot = { 30.0f, 12.0f, 8.0f, 8.0f }; }, "Painted",
          "covers a mark" },
        { "two painted texts over each other", [] (Window& w) { w.painted.second = "      MATRIX"; }, "Painted",
          "drawn over each other" },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Window w;
        k.spoil (w);
        fenkuiaudit::Options options;
        options.window = "test";
        const auto findings = fenkuiaudit::auditWindow (w, options);
        EXPECT_TRUE (has (findings, Fault::text, k.path, k.detail)) << fenkuiaudit::describe (findings);
    }
}

TEST_F (UiAudit, ReportsOverlappingSiblingsUnlessListedAndControlsOutsideTheirParent)
{
    window.b.setTopLeftPosition (60, 45);
    auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::overlap, "a", "overlaps b")) << fenkuiaudit::describe (findings);

    fenkuiaudit::Options listed;
    listed.intendedOverlaps = { { "b", "a" } };
    findings = audit (listed);
    EXPECT_FALSE (has (findings, Fault::overlap, "a", "overlaps")) << fenkuiaudit::describe (findings);

    window.b.setTopLeftPosition (80, 140);
    findings = audit();
    EXPECT_TRUE (has (findings, Fault::overlap, "b", "runs out of its parent")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ReportsLowContrastInEitherToggleStateOfAnEnabledButton)
{
    // Dark text on the teal on-face: only the flipped look sees it.
    window.a.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF202830));
    auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::contrast, "a", "(on)")) << fenkuiaudit::describe (findings);
    EXPECT_FALSE (window.a.getToggleState());   // put back

    // A dim caption on its panel.
    window.caption.setColour (juce::Label::textColourId, juce::Colour (0xFF404448));
    findings = audit();
    EXPECT_TRUE (has (findings, Fault::contrast, "RATE", ":1")) << fenkuiaudit::describe (findings);

    // A disabled button is not asked.
    window.a.setEnabled (false);
    findings = audit();
    EXPECT_FALSE (has (findings, Fault::contrast, "a", "")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ListsThePaintedRunsWithTheirTextsAndBoxes)
{
    window.painted.text = "MOD MATRIX";
    const auto runs = fenkuiaudit::paintedRuns (window);
    auto find = [&] (const juce::String& text) {
        for (auto& r : runs)
            if (r.text == text)
                return r;
        ADD_FAILURE() << "no run " << text;
        return fenkuiaudit::PaintedRun {};
    };
    const auto title = find ("MOD MATRIX");
    EXPECT_EQ (title.component, &window.painted);
    EXPECT_FLOAT_EQ (title.fontHeight, 12.0f);
    EXPECT_GT (title.ink.getX(), 10.0f);
    EXPECT_GT (title.ink.getY(), 100.0f);   // in the window's coordinates
    EXPECT_EQ (find ("RATE").component, &window.caption);
}

TEST (UiAuditContrast, FollowsTheWcagFormula)
{
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colour (0xFF777777), juce::Colours::white), 4.48, 0.01);
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colours::red, juce::Colours::red), 1.0, 1e-9);
}
} // namespace
