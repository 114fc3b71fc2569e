// The window audit on small hand-built windows: each kind of fault it must
// report, and the tidy versions of the same windows it must pass.
#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using fenkuiaudit::Fault;

// Fills itself with opaque #202428. The texts and icons below are judged against this ground, so
// the contrast figures in the cases change if it does.
struct Panel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF202428)); }
};

// Paints a caption in a box and a dot, and says so.
struct Painted : juce::Component, FenkPaintedLayout
{
    juce::String text = "CUTOFF";
    // The box reported for the text. The painter draws into a 400 px wide copy of it, so a long
    // text is neither squashed nor shortened and runs on past the 80 px reported here.
    juce::Rectangle<float> box { 10.0f, 10.0f, 80.0f, 16.0f };
    juce::Rectangle<float> dot { 150.0f, 10.0f, 10.0f, 10.0f };
    float height = 12.0f;
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (dot);
        g.setFont (FenkLookAndFeel::getBaseFont().withHeight (height));
        // The order of painting matters to the collision cases: curve under, backing box, texts,
        // icon, curve over. Moving a step changes what hides what.
        if (curveUnder && ! curve.isEmpty())
            fenkui::strokeCurve (g, curve, juce::PathStrokeType (1.5f));
        if (! backing.isTransparent())
        {
            g.setColour (backing);
            // Reaches 2 px past the box on either side, from x 8 to 92, so the start of the text
            // does not sit right on the backing's edge.
            g.fillRoundedRectangle (box.expanded (2.0f, 0.0f), 2.0f);
        }
        if (layer < 1.0f)
        {
            // A faded layer, in which the painter resets the opacity as
            // painters do after drawing an image.
            g.beginTransparencyLayer (layer);
            // This resets only the fill's own opacity. The layer's alpha is applied to the whole
            // layer when it ends, so the texts still come out faded although their colour is
            // opaque.
            g.setOpacity (1.0f);
        }
        g.setColour (textColour);
        // Both branches draw the same text in the same place and colour. They differ only in
        // whether the helper is used.
        if (direct)
            g.drawText (text, box.withWidth (400.0f), juce::Justification::centredLeft, false);
        else
            fenkui::drawText (g, text, box.withWidth (400.0f), juce::Justification::centredLeft, false);
        // The second text goes into the same rectangle as the first, so only leading spaces in it
        // can move its letters to the right.
        if (second.isNotEmpty())
        {
            g.setColour (juce::Colours::yellow);
            fenkui::drawText (g, second, box.withWidth (400.0f), juce::Justification::centredLeft, false);
        }
        // Has to test the same condition as the begin above, or the layers would no longer pair
        // up.
        if (layer < 1.0f)
            g.endTransparencyLayer();
        // A default-made colour is fully transparent, so no icon is drawn until a case sets
        // iconInk. The backing and the outline are switched on in the same way.
        if (! iconInk.isTransparent())
            paintIcon (g);
        if (! curveUnder && ! curve.isEmpty())
            fenkui::strokeCurve (g, curve, juce::PathStrokeType (1.5f));
    }
    juce::String second;
    bool curveUnder = false;   // the curve stroked before the text
    juce::Colour backing;      // a box painted under the text, after a curve under it
    juce::Colour textColour = juce::Colours::white;
    bool direct = false;   // drawn past the text helper
    float layer = 1.0f;    // the texts' transparency layer
    juce::Path curve;
    std::vector<juce::Rectangle<float>> clickable;
    // Texts, marks and clickable areas, in that order. Box and dot are the very fields paint uses,
    // so a case that moves one moves the drawing and the report together.
    FenkPaintedAreas paintedAreas() const override { return { { box }, { dot }, clickable }; }

    // An icon: a filled square, an outline round it if one is given, drawn
    // at an opacity and reported as clickable or not.
    void paintIcon (juce::Graphics& g)
    {
        // An optional lets the report be made conditionally and still last to the end of the
        // method. An object declared inside the if would be gone before the icon is drawn.
        std::optional<fenkui::ScopedClickableIcon> reported;
        if (iconClickable)
            reported.emplace (g, "LOCK", icon);
        g.beginTransparencyLayer (iconOpacity);
        g.setColour (iconInk);
        // Leaves a 10 by 10 square in the 16 by 16 icon. The outline is 1.5 px thick and drawn
        // inside the icon's edge, so a 1.5 px ring of the face stays visible between the two.
        g.fillRect (icon.reduced (3.0f));
        if (! iconOutline.isTransparent())
        {
            g.setColour (iconOutline);
            g.drawRect (icon, 1.5f);
        }
        g.endTransparencyLayer();
    }
    juce::Rectangle<float> icon { 100.0f, 12.0f, 16.0f, 16.0f };
    juce::Colour iconInk, iconOutline;
    float iconOpacity = 1.0f;
    bool iconClickable = true;
};

// The tidy window that the cases spoil one thing at a time. Nothing overlaps, leaves its parent or
// lacks contrast here, so a new child or a changed size must keep that true, or findings turn up
// in cases that have nothing to do with it.
struct Window : Panel
{
    Window()
    {
        setLookAndFeel (&lnf);
        for (auto* c : std::initializer_list<juce::Component*> { &caption, &a, &b, &combo, &painted })
            addAndMakeVisible (c);
        caption.setText ("RATE", juce::dontSendNotification);
        caption.setColour (juce::Label::textColourId, juce::Colours::white);
        // The cases find the buttons and the combo box by these names. The label gets none and is
        // looked up by its text.
        a.setName ("a");
        b.setName ("b");
        for (auto* t : { &a, &b })
        {
            t->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF303840));
            t->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A8080));
            t->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            t->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        }
        a.setButtonText ("SNAP");
        // Only this button toggles, which gives it an on look to compare with its off look. The
        // selection cases therefore work on a and not on b.
        a.setClickingTogglesState (true);
        b.setButtonText ("LINE");
        combo.setName ("combo");
        combo.addItem ("SHORT", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        caption.setBounds (10, 10, 60, 20);
        a.setBounds (10, 40, 60, 20);
        b.setBounds (80, 40, 60, 20);
        combo.setBounds (10, 70, 120, 20);
        // Starts 10 px below the combo box, which ends at y 90. A point in the painted component
        // is 100 px further down in window coordinates.
        painted.setBounds (0, 100, 200, 40);
        setSize (300, 150);
    }
    // The look-and-feel is a member, so it must be let go before the members are destroyed. It is
    // also declared first, which makes it the last of them to go, after the children that draw
    // with it.
    ~Window() override { setLookAndFeel (nullptr); }

    FenkLookAndFeel lnf;
    juce::Label caption;
    juce::TextButton a, b;
    juce::ComboBox combo;
    Painted painted;
};

// True if one finding has the fault and contains both fragments. The match is by substring and
// minds the case: "a" also matches "Painted" but not "RATE". An empty fragment matches everything,
// so EXPECT_FALSE with an empty detail rules out every finding of that fault on the path.
bool has (const std::vector<fenkuiaudit::Finding>& findings, Fault fault, const juce::String& pathPart,
          const juce::String& detailPart)
{
    for (auto& f : findings)
        if (f.fault == fault && f.component.contains (pathPart) && f.detail.contains (detailPart))
            return true;
    return false;
}

// A window of the cases' own, audited with the default options.
std::vector<fenkuiaudit::Finding> auditOf (Window& w)
{
    fenkuiaudit::Options options;
    options.window = "test";
    return fenkuiaudit::auditWindow (w, options);
}

// The test framework makes a new fixture for each test, so changes to the window last for the rest
// of one test and never reach the next.
struct UiAudit : ::testing::Test
{
    std::vector<fenkuiaudit::Finding> audit (const fenkuiaudit::Options& o = {})
    {
        // Works on a copy because the caller's options are const and may be used again, as the
        // tests that change one floor between two audits do.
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
    // Exactly twice the window's 300 by 150, so the scaled window fills the frame without running
    // out of it. The frame does not own the window and is destroyed before it.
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
    // Each entry breaks one measure of the tidy window. For example, the moved dot covers x 30 to
    // 38 and y 12 to 20, inside the text box of x 10 to 90 and y 10 to 26, and a 6 px font is
    // under the 8 px floor. The spaces before MATRIX push it along so that it starts within the
    // first text instead of at the same place.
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
        { "painted text below the floor", [] (Window& w) { w.painted.height = 6.0f; }, "Painted", "below 8.0 px" },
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
        // A new window for each case, since the spoilers do not undo what they change. It hides
        // nothing of the fixture's window, which this test leaves alone.
        Window w;
        k.spoil (w);
        const auto findings = auditOf (w);
        EXPECT_TRUE (has (findings, Fault::text, k.path, k.detail)) << fenkuiaudit::describe (findings);
    }
}

TEST_F (UiAudit, ReportsOverlappingSiblingsUnlessListedAndControlsOutsideTheirParent)
{
    // Now b covers x 60 to 120 and y 45 to 65, and a covers x 10 to 70 and y 40 to 60. They share
    // 10 by 15 px, while b still ends above the combo box at y 70.
    window.b.setTopLeftPosition (60, 45);
    auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::overlap, "a", "overlaps b")) << fenkuiaudit::describe (findings);

    fenkuiaudit::Options listed;
    // The pair is given as b, a although the finding reads "a overlaps b", so this also shows that
    // the order within a pair does not matter.
    listed.intendedOverlaps = { { "b", "a" } };
    findings = audit (listed);
    EXPECT_FALSE (has (findings, Fault::overlap, "a", "overlaps")) << fenkuiaudit::describe (findings);

    // From y 140 to 160 in a window 150 px high. The painted component ends at y 140, so the two
    // touch but do not overlap.
    window.b.setTopLeftPosition (80, 140);
    findings = audit();
    EXPECT_TRUE (has (findings, Fault::overlap, "b", "runs out of its parent")) << fenkuiaudit::describe (findings);
}

// A toggle that paints its own face and text (the look-and-feel's text
// buttons keep their texts readable themselves).
struct Lamp : juce::Button
{
    // The name given here is what the findings are searched for. Toggling on a click is what gives
    // the button a second state to look at.
    Lamp() : juce::Button ("lamp") { setClickingTogglesState (true); }
    juce::Colour onText = juce::Colours::white;
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        g.fillAll (getToggleState() ? juce::Colour (0xFF1A8080) : juce::Colour (0xFF303840));
        g.setColour (getToggleState() ? onText : juce::Colours::white);
        g.setFont (FenkLookAndFeel::getBaseFont().withHeight (12.0f));
        fenkui::drawText (g, "LAMP", getLocalBounds(), juce::Justification::centred, false);
    }
};

TEST_F (UiAudit, ReportsLowContrastInEitherToggleStateOfAnEnabledButton)
{
    // Dark text on the teal on-face: only the flipped look sees it.
    Lamp lamp;
    // About 1.5:1 on the teal on-face. The off look has white text on a dark face, so a finding
    // can come only from the on look, and the audit has to flip the toggle to see it.
    lamp.onText = juce::Colour (0xFF206060);
    window.addAndMakeVisible (lamp);
    lamp.setBounds (160, 40, 60, 20);
    auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::contrast, "lamp", "(on)")) << fenkuiaudit::describe (findings);
    EXPECT_FALSE (lamp.getToggleState());   // put back
    // The lamp is still spoiled, so it is taken out before the audits below.
    window.removeChildComponent (&lamp);

    // A dim caption on its panel.
    window.caption.setColour (juce::Label::textColourId, juce::Colour (0xFF404448));
    findings = audit();
    EXPECT_TRUE (has (findings, Fault::contrast, "RATE", ":1")) << fenkuiaudit::describe (findings);

    // A disabled button is not asked.
    window.a.setEnabled (false);
    findings = audit();
    // The caption is still dim and still reported, but its capitals do not match the small "a"
    // asked for here.
    EXPECT_FALSE (has (findings, Fault::contrast, "a", "")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, JudgesTextSizeInWindowUnitsAndCapitalsAgainstTheirFloor)
{
    // A graph zoomed out inside the window shrinks its texts; the window's
    // own zoom does not count.
    window.painted.setTransform (juce::AffineTransform::scale (0.6f));
    auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::text, "Painted", "drawn at 7.2 px")) << fenkuiaudit::describe (findings);

    // Without this the two scales would multiply and the next figure would not be 6.0.
    window.painted.setTransform ({});
    Panel frame;
    frame.setSize (600, 300);
    frame.addAndMakeVisible (window);
    window.setTransform (juce::AffineTransform::scale (2.0f));
    window.painted.height = 6.0f;   // 12 px on the screen at 200 %
    fenkuiaudit::Options zoomed;
    // Tells the audit how much of the scale is the window's own zoom, so that it can be divided
    // out: 6 px times 2 is 12 px on the screen, and 12 divided by 2 is 6 px again, under the
    // floor.
    zoomed.zoom = 2.0;
    findings = fenkuiaudit::auditWindow (frame, zoomed);
    EXPECT_TRUE (has (findings, Fault::text, "Painted", "drawn at 6.0 px")) << fenkuiaudit::describe (findings);
    window.setTransform ({});

    // Capitals: 12 px Jost stands its capitals about 7.8 px high; lower-case
    // text has none to judge.
    window.painted.height = 12.0f;
    fenkuiaudit::Options strict;
    // The two floors, 9 and later 7, lie on either side of the 7.8 px capitals, so the same text
    // fails the first and passes the second.
    strict.minimumCapHeight = 9.0f;
    findings = audit (strict);
    EXPECT_TRUE (has (findings, Fault::text, "Painted", "has capitals")) << fenkuiaudit::describe (findings);
    strict.minimumCapHeight = 7.0f;
    findings = audit (strict);
    EXPECT_FALSE (has (findings, Fault::text, "Painted", "has capitals")) << fenkuiaudit::describe (findings);
    window.painted.text = "cutoff";
    // Back to the floor the capitals failed, so that only the change to lower case can explain the
    // missing finding.
    strict.minimumCapHeight = 9.0f;
    findings = audit (strict);
    EXPECT_FALSE (has (findings, Fault::text, "Painted", "has capitals")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ReportsTextDrawnPastTheHelper)
{
    window.painted.direct = true;
    const auto findings = audit();
    EXPECT_TRUE (has (findings, Fault::text, "Painted", "without the text helper")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, HoldsEveryTextToItsOwnContrastFloorWhenAsked)
{
    // A painted caption (no control) in grey on the dark panel: about 3.4:1.
    window.painted.textColour = juce::Colour (0xFF707070);
    // With the default options a painted text that no click lands on is not held to a contrast
    // floor. The same grey is reported as soon as minimumTextContrast is set.
    auto findings = audit();
    EXPECT_FALSE (has (findings, Fault::contrast, "Painted", "")) << fenkuiaudit::describe (findings);
    fenkuiaudit::Options high;
    high.minimumTextContrast = 4.5;
    findings = audit (high);
    EXPECT_TRUE (has (findings, Fault::contrast, "Painted", "below 4.5:1")) << fenkuiaudit::describe (findings);
    // About 6:1 on the panel, clear of the 4.5 floor.
    window.painted.textColour = juce::Colour (0xFFA0A0A0);
    findings = audit (high);
    EXPECT_FALSE (has (findings, Fault::contrast, "Painted", "")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, SeesTextsThroughTheAlphaTheyArePaintedWithAndHoldsClickedPaintedTextsToThe3To1Floor)
{
    // White on the dark panel reads at about 15:1; at a fifth of its alpha
    // (or under a fifth of it) about 2:1.
    struct Case
    {
        const char* name;
        std::function<void (Window&)> setUp;
        const char* path;
        bool reported;
    };
    // The alpha may come from the component, from a parent or from a layer inside paint, and all
    // three must count. White at 0.8 still reads at about 10:1 and passes. The last two entries
    // separate the causes: fading without a click area is not reported, nor is a click area
    // without fading.
    const Case cases[] = {
        { "a faded caption", [] (Window& w) { w.caption.setAlpha (0.2f); }, "RATE", true },
        { "a caption in a faded window", [] (Window& w) { w.setAlpha (0.2f); }, "RATE", true },
        { "a caption a little faded", [] (Window& w) { w.caption.setAlpha (0.8f); }, "RATE", false },
        { "a faded painted text where a click lands",
          [] (Window& w) {
              w.painted.clickable = { w.painted.box };
              w.painted.setAlpha (0.2f);
          },
          "Painted", true },
        { "a painted text in a faded layer where a click lands",
          [] (Window& w) {
              w.painted.clickable = { w.painted.box };
              w.painted.layer = 0.2f;
          },
          "Painted", true },
        { "a dim painted text where a click lands",
          [] (Window& w) {
              w.painted.clickable = { w.painted.box };
              w.painted.textColour = juce::Colour (0xFF404448);
          },
          "Painted", true },
        { "a faded painted text nobody clicks", [] (Window& w) { w.painted.setAlpha (0.2f); }, "Painted", false },
        { "a painted text where a click lands", [] (Window& w) { w.painted.clickable = { w.painted.box }; }, "Painted",
          false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Window w;
        k.setUp (w);
        const auto findings = auditOf (w);
        EXPECT_EQ (has (findings, Fault::contrast, k.path, ":1"), k.reported) << fenkuiaudit::describe (findings);
    }

    // Under a HIGH CONTRAST floor a faded painted text is reported wherever it is.
    window.painted.layer = 0.2f;
    fenkuiaudit::Options high;
    high.minimumTextContrast = 4.5;
    const auto findings = audit (high);
    EXPECT_TRUE (has (findings, Fault::contrast, "Painted", "below 4.5:1")) << fenkuiaudit::describe (findings);
}

// An icon drawn as a control (a lock, an undo arrow) carries no text, so the
// text checks never saw it: a clickable icon is held to the controls' floor
// where its ink stands out most from the face under it. On the dark panel
// (#202428) a light grey at 35 % reads at about 2.6:1, #707070 at 3.2:1.
TEST_F (UiAudit, HoldsAClickableIconToTheControlsFloorWhereItStandsOutMost)
{
    struct Case
    {
        const char* name;
        std::function<void (Painted&)> setUp;
        bool reported;
    };
    // On the panel the faint ink reads at about 1.2:1 and the light one, undimmed, at about 11:1.
    // The outlined case passes because the outline stands out, although the square inside it does
    // not.
    const juce::Colour light (0xFFD8D8D8), grey (0xFF707070), faint (0xFF303438);
    const Case cases[] = {
        { "a light icon at 35 %",
          [light] (Painted& p) {
              p.iconInk = light;
              p.iconOpacity = 0.35f;
          },
          true },
        { "a light icon in a faded component", [light] (Painted& p) { p.iconInk = light; p.setAlpha (0.35f); }, true },
        { "a faint icon", [faint] (Painted& p) { p.iconInk = faint; }, true },
        { "a grey icon", [grey] (Painted& p) { p.iconInk = grey; }, false },
        { "a faint icon with a light outline",
          [faint, light] (Painted& p) {
              p.iconInk = faint;
              p.iconOutline = light;
          },
          false },
        { "a faint icon nobody clicks",
          [faint] (Painted& p) {
              p.iconInk = faint;
              p.iconClickable = false;
          },
          false },
        { "a faint icon of a disabled component",
          [faint] (Painted& p) {
              p.iconInk = faint;
              p.setEnabled (false);
          },
          false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Window w;
        k.setUp (w.painted);
        const auto findings = auditOf (w);
        // LOCK is the name paintIcon reports. Asking for it keeps a finding about the painted text
        // from counting as one about the icon.
        EXPECT_EQ (has (findings, Fault::contrast, "Painted", "icon 'LOCK'"), k.reported)
            << fenkuiaudit::describe (findings);
    }

    // The grey icon clears 3:1 but not the HIGH CONTRAST floor.
    window.painted.iconInk = grey;
    fenkuiaudit::Options high;
    high.minimumTextContrast = 4.5;
    const auto findings = audit (high);
    EXPECT_TRUE (has (findings, Fault::contrast, "Painted", "below 4.5:1")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ReportsASelectableButtonThatLooksTheSameOnAndOff)
{
    struct Case
    {
        const char* name;
        juce::Colour onFace, onText;
        bool reported;
    };
    // The off look is white on #303840. The second face differs from it by 4 in each channel,
    // which is too little to tell the states apart. Either a clearly different face or a clearly
    // different text is enough on its own.
    const Case cases[] = {
        { "the same face and text", juce::Colour (0xFF303840), juce::Colours::white, true },
        { "a face only a shade lighter", juce::Colour (0xFF343C44), juce::Colours::white, true },
        { "a lit face", juce::Colour (0xFF1A8080), juce::Colours::white, false },
        { "the same face, a dimmed text", juce::Colour (0xFF303840), juce::Colour (0xFF808080), false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Window w;
        w.a.setColour (juce::TextButton::buttonOnColourId, k.onFace);
        w.a.setColour (juce::TextButton::textColourOnId, k.onText);
        fenkuiaudit::Options o;
        const auto findings = fenkuiaudit::auditWindow (w, o);
        EXPECT_EQ (has (findings, Fault::selection, "a", "look alike"), k.reported) << fenkuiaudit::describe (findings);
    }
}

// Two tiles side by side, each reported as a backdrop.
struct Tiles : Panel
{
    void paint (juce::Graphics& g) override
    {
        Panel::paint (g);
        g.setColour (juce::Colour (0xFF2A3036));
        // The tiles cover x 0 to 140 and x 150 to 290, both from y 0 to 100. That leaves a 10 px
        // gap of bare panel between them.
        for (auto r : { juce::Rectangle<int> (0, 0, 140, 100), juce::Rectangle<int> (150, 0, 140, 100) })
            fenkui::fillBackdrop (g, r, 4.0f);
    }
};

TEST (UiAuditLayout, ReportsAControlAcrossABackdropEdgeOnlyWhenAsked)
{
    // Declared before the tiles so that it outlives them. It is also taken off them at the end of
    // the test.
    FenkLookAndFeel lnf;
    Tiles tiles;
    tiles.setLookAndFeel (&lnf);
    juce::TextButton button ("SYNC");
    button.setName ("sync");
    tiles.addAndMakeVisible (button);
    tiles.setSize (300, 150);
    fenkuiaudit::Options o;
    o.layoutChecks = true;

    button.setBounds (20, 20, 60, 20);   // inside the first tile
    auto findings = fenkuiaudit::auditWindow (tiles, o);
    EXPECT_FALSE (has (findings, Fault::seam, "sync", "")) << fenkuiaudit::describe (findings);

    // From x 110 to 170, over the first tile's right edge at 140 and the second's left edge at
    // 150.
    button.setBounds (110, 20, 60, 20);   // across the gap
    findings = fenkuiaudit::auditWindow (tiles, o);
    EXPECT_TRUE (has (findings, Fault::seam, "sync", "cross the edge")) << fenkuiaudit::describe (findings);

    // From y 90 to 110, over the bottom edge at 100. Its x range of 100 to 130 stays within the
    // first tile, so only the bottom edge is crossed.
    button.setBounds (100, 90, 30, 20);   // out through the bottom
    findings = fenkuiaudit::auditWindow (tiles, o);
    EXPECT_TRUE (has (findings, Fault::seam, "sync", "cross the edge")) << fenkuiaudit::describe (findings);

    // The button stays where it was just reported, so only the option can make the finding go
    // away.
    o.layoutChecks = false;
    findings = fenkuiaudit::auditWindow (tiles, o);
    EXPECT_FALSE (has (findings, Fault::seam, "sync", "")) << fenkuiaudit::describe (findings);
    EXPECT_EQ (fenkuiaudit::paintedBackdrops (tiles).size(), 2u);
    tiles.setLookAndFeel (nullptr);
}

TEST_F (UiAudit, ReportsATextUnderACurveOrOverAnotherComponentsText)
{
    fenkuiaudit::Options o;
    o.layoutChecks = true;
    // A curve across the caption, then one that passes above it.
    window.painted.curve.startNewSubPath (0.0f, 30.0f);
    window.painted.curve.lineTo (120.0f, 5.0f);
    auto findings = audit (o);
    EXPECT_TRUE (has (findings, Fault::collision, "Painted", "crossed by a curve")) << fenkuiaudit::describe (findings);
    // A path keeps its earlier lines, so without clearing it the crossing curve would be drawn
    // along with the new one.
    window.painted.curve.clear();
    window.painted.curve.startNewSubPath (0.0f, 4.0f);
    window.painted.curve.lineTo (120.0f, 4.0f);
    findings = audit (o);
    EXPECT_FALSE (has (findings, Fault::collision, "Painted", "")) << fenkuiaudit::describe (findings);

    // The crossing curve again, with the caption on a box: clear only when
    // the box is painted over the curve and hides it.
    window.painted.curve.clear();
    window.painted.curve.startNewSubPath (0.0f, 30.0f);
    window.painted.curve.lineTo (120.0f, 5.0f);
    struct Backed
    {
        const char* why;
        bool curveUnder;
        juce::Colour backing;
        bool reported;
    };
    // The alphas are about 85 % and 30 %. The first and last cases use the same box and differ
    // only in the order of painting, which decides whether the curve is hidden.
    const Backed backedCases[] = {
        { "a box over the curve", true, juce::Colour (0xD9080808), false },
        { "a box the curve shows through", true, juce::Colour (0x4D080808), true },
        { "the curve stroked over the box", false, juce::Colour (0xD9080808), true },
    };
    for (const auto& c : backedCases)
    {
        window.painted.curveUnder = c.curveUnder;
        window.painted.backing = c.backing;
        findings = audit (o);
        EXPECT_EQ (has (findings, Fault::collision, "Painted", "crossed by a curve"), c.reported)
            << c.why << "\n" << fenkuiaudit::describe (findings);
    }
    // Puts the curve and the box away, so that the last check is about the two texts alone.
    window.painted.curveUnder = false;
    window.painted.backing = {};
    window.painted.curve.clear();

    // The caption label moved onto the painted text.
    window.caption.setBounds (10, 108, 60, 20);
    findings = audit (o);
    EXPECT_TRUE (has (findings, Fault::collision, "", "are drawn over each other")) << fenkuiaudit::describe (findings);
}

TEST_F (UiAudit, ListsTheHelpersTextsWithTheirBoxesColoursAndBackdrops)
{
    window.painted.text = "MOD MATRIX";
    // Not the default white, so a listing that ignored the painter's colour would fail below.
    window.painted.textColour = juce::Colour (0xFFC0C8D0);
    const auto texts = fenkuiaudit::paintedTexts (window);
    const auto it = std::find_if (texts.begin(), texts.end(), [] (const auto& t) { return t.text == "MOD MATRIX"; });
    // ASSERT and not EXPECT, because the lines below follow the iterator and must not run when
    // nothing was found.
    ASSERT_NE (it, texts.end());
    EXPECT_EQ (it->component, &window.painted);
    // The rectangle handed to the helper, 400 px wide, and not the 80 px box reported as the
    // text's area. Its y is 100 for the component plus 10 inside it.
    EXPECT_EQ (it->box, juce::Rectangle<float> (10.0f, 110.0f, 400.0f, 16.0f));   // window coordinates
    EXPECT_FLOAT_EQ (it->fontHeight, 12.0f);
    EXPECT_EQ (it->colour, juce::Colour (0xFFC0C8D0));
    // The painted component fills no ground of its own, so the colour behind its text is the
    // window's.
    EXPECT_EQ (it->backdrop, juce::Colour (0xFF202428));
}

TEST_F (UiAudit, ListsThePaintedRunsWithTheirTextsAndBoxes)
{
    window.painted.text = "MOD MATRIX";
    const auto runs = fenkuiaudit::paintedRuns (window);
    // Returns a copy of the run. ADD_FAILURE records the miss and goes on, so an empty run is
    // returned to give the caller something to compare.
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
    // The ink is the drawn letters, which begin a little to the right of the box's left edge at
    // 10.
    EXPECT_GT (title.ink.getX(), 10.0f);
    EXPECT_GT (title.ink.getY(), 100.0f);   // in the window's coordinates
    EXPECT_EQ (find ("RATE").component, &window.caption);
}

TEST (UiAuditContrast, FollowsTheWcagFormula)
{
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    // By the formula, #777777 has a luminance of about 0.184, so 1.05 divided by 0.234 gives 4.48.
    // White on black is 1.05 divided by 0.05, which is 21, and a colour on itself is 1.
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colour (0xFF777777), juce::Colours::white), 4.48, 0.01);
    EXPECT_NEAR (fenkuiaudit::contrastRatio (juce::Colours::red, juce::Colours::red), 1.0, 1e-9);
}
} // namespace
