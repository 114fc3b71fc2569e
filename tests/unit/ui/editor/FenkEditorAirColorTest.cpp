// The AIR COLOR popup of the real editor: where it opens, what it binds and
// registers, how it closes, and the marks beside the AIR captions.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
const FenkModOverlay::ModTarget* overlayEntry (const FenkModOverlay& overlay, int target)
{
    for (auto& t : overlay.getTargets())
        if (t.target == target)
            return &t;
    return nullptr;
}

int childIndex (const juce::Component& parent, const juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}

// Non-transparent pixels of a column of the image between y0 and y1.
int inkInColumn (const juce::Image& image, int x, int y0, int y1)
{
    int n = 0;
    for (int y = juce::jmax (0, y0); y < juce::jmin (image.getHeight(), y1); ++y)
        if (x >= 0 && x < image.getWidth() && image.getPixelAt (x, y).getAlpha() > 40)
            ++n;
    return n;
}

juce::Image marksImage (FenkEditorContent& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintAirColorMarks (g);
    return image;
}
} // namespace

TEST (AirColorPopup, OpensUnderItsVisibleKnobBoundAndRegistered)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& popup = c.airColorPopup;
    auto& airA = c.engines[0].air.knob;
    auto& airB = c.engines[1].air.knob;
    ASSERT_TRUE (airA.isVisible());
    const int a = modTargetIndexOf ("aircolor"), b = modTargetIndexOf ("aircolor_b");
    ASSERT_GE (a, 0);
    ASSERT_GE (b, 0);

    // A hidden knob opens nothing.
    const bool bWasVisible = airB.isVisible();
    airB.setVisible (false);
    c.openAirColorPopup (true, &airB);
    EXPECT_FALSE (popup.isOpen());
    EXPECT_FALSE (popup.isVisible());
    airB.setVisible (bWasVisible);

    setNormalised (p, "aircolor", 0.7f);
    c.openAirColorPopup (false, &airA);
    ASSERT_TRUE (popup.isOpen());
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getWidth(), 176);
    EXPECT_EQ (popup.getHeight(), 78);
    EXPECT_EQ (popup.label.getText(), "AIR COLOR   (0.50 = white)");
    EXPECT_EQ (midiParamOf (popup.slider), "aircolor");
    EXPECT_NEAR (popup.slider.getValue(), 0.7, 1e-6);
    popup.slider.setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (p.parameters.getRawParameterValue ("aircolor")->load(), 0.3f, 1e-6f);
    // Directly behind the mod overlay, so the target bar draws over it.
    EXPECT_EQ (childIndex (c, popup), childIndex (c, c.modOverlay) - 1);

    // Centred under the knob, kept 4 px inside the content.
    const auto k = c.getLocalArea (airA.getParentComponent(), airA.getBounds());
    const int d = k.getX() - 88 + k.getWidth() / 2;
    EXPECT_EQ (popup.getX(), d < 4 ? 4 : juce::jmin (c.getWidth() - 180, d));
    EXPECT_EQ (popup.getY(), k.getBottom() + 2);
    // FENK_SHOT_DIR=dir keeps a picture of the open popup under its knob.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("FENK_SHOT_DIR", {}); dir.isNotEmpty())
    {
        c.registerAirColorPopupTarget();
        auto shot = c.createComponentSnapshot (popup.getBounds().getUnion (k).expanded (40).getIntersection (c.getLocalBounds()));
        juce::FileOutputStream out (juce::File (dir).getChildFile ("air-color-popup.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    airA.setTopLeftPosition (0, airA.getY());
    c.positionAirColorPopup();
    EXPECT_EQ (popup.getX(), 4);

    // Its slider is the target of engine A's AIR COLOR: the bar above the slider.
    c.registerAirColorPopupTarget();
    const auto* entry = overlayEntry (c.modOverlay, a);
    ASSERT_NE (entry, nullptr);
    const auto pb = popup.getBounds(), sb = popup.slider.getBounds();
    EXPECT_EQ (entry->bounds, juce::Rectangle<int> (pb.getX() + sb.getX() + 11, pb.getY() + sb.getY() - 6,
                                                     sb.getWidth() - 22, 8));
    EXPECT_EQ (entry->altArea, sb + pb.getPosition());
    EXPECT_TRUE (entry->isRect);
    EXPECT_EQ (overlayEntry (c.modOverlay, b), nullptr);
    // A layout keeps the entry (and the popup behind the overlay).
    c.resized();
    EXPECT_NE (overlayEntry (c.modOverlay, a), nullptr);
    EXPECT_EQ (childIndex (c, popup), childIndex (c, c.modOverlay) - 1);

    // Engine B: its own parameter and label.
    c.openAirColorPopup (true, &airB);
    if (airB.isVisible())
    {
        EXPECT_EQ (popup.label.getText(), "AIR COLOR B   (0.50 = white)");
        EXPECT_EQ (midiParamOf (popup.slider), "aircolor_b");
        EXPECT_EQ (overlayEntry (c.modOverlay, a), nullptr);
        EXPECT_NE (overlayEntry (c.modOverlay, b), nullptr);
    }

    // Escape closes (Shift+Escape does not); the target leaves the overlay.
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (popup.isOpen());
    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popup.isOpen());
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (overlayEntry (c.modOverlay, a), nullptr);
    EXPECT_EQ (overlayEntry (c.modOverlay, b), nullptr);

    // The AIR knob's ASSIGN TO menu offers the popup.
    const int airTarget = modTargetIndexOf ("air");
    ASSERT_TRUE (c.modOverlay.targetExtraLabel && c.modOverlay.runTargetExtra);
    EXPECT_EQ (c.modOverlay.targetExtraLabel (airTarget), "AIR COLOR...");
    EXPECT_EQ (c.modOverlay.targetExtraLabel (modTargetIndexOf ("cutoff")), "");
    EXPECT_TRUE (c.modOverlay.runTargetExtra (airTarget, juce::Time::getCurrentTime()));
    EXPECT_TRUE (popup.isOpen());
    EXPECT_EQ (popup.getAnchor(), &airA);
    popup.close();

    // A layout that hides the knob closes it.
    c.openAirColorPopup (false, &airA);
    ASSERT_TRUE (popup.isOpen());
    airA.setVisible (false);
    c.positionAirColorPopup();
    EXPECT_FALSE (popup.isOpen());
    airA.setVisible (true);
}

TEST (AirColorPopup, ARightClickOnAirOpensItAPressElsewhereClosesIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& editor = f.makeEditor();
    addEditorToDesktop (editor);
    editor.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
    auto& c = f.content();
    auto& popup = c.airColorPopup;
    auto& air = c.engines[0].air.knob;
    auto* peer = editor.getPeer();
    auto press = [&] (juce::Point<int> inContent, juce::ModifierKeys button) {
        const auto at = peer->globalToLocal (c.localPointToGlobal (inContent).toFloat());
        const auto t = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                                t + 30);
        fenkuitest::pumpFor (20);
    };
    const auto knobCentre = c.getLocalPoint (&air, air.getLocalBounds().getCentre());
    ASSERT_TRUE (editor.getLocalBounds().contains (editor.getLocalPoint (&c, knobCentre)));

    press (knobCentre, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (popup.isOpen());
    EXPECT_EQ (popup.getAnchor(), &air);
    // The knob that opened it keeps it; a press inside it too.
    press (knobCentre, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (popup.isOpen());
    press (popup.getBounds().getCentre().translated (0, -25), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (popup.isOpen());
    ASSERT_NE (overlayEntry (c.modOverlay, modTargetIndexOf ("aircolor")), nullptr);
    // Anywhere else: closed, and its target is gone.
    press ({ 450, 30 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (popup.isOpen());
    EXPECT_EQ (overlayEntry (c.modOverlay, modTargetIndexOf ("aircolor")), nullptr);
    editor.setVisible (false);
}

TEST (AirColorPopup, MarksAndHelpFollowTheColourAndItsRoutes)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& air = c.engines[0].air.knob;
    const int t = modTargetIndexOf ("aircolor");
    const auto base = c.hoverHelp.helpTexts[&air];
    ASSERT_TRUE (base.startsWith ("AIR - per-voice noise blended into the source"));
    const auto origin = c.airMarkOrigin (0);
    const int ox = (int) origin.x, oy = (int) origin.y;

    // White (within 0.0005 of 0.5): no dot; further away: a dot and a note.
    setNormalised (p, "aircolor", 0.5004f);
    c.refreshAirColorMarks();
    EXPECT_FALSE (c.airMarks[0].offWhite);
    EXPECT_EQ (inkInColumn (marksImage (c), ox, oy - 4, oy + 4), 0);
    EXPECT_EQ (c.hoverHelp.helpTexts[&air], base);
    setNormalised (p, "aircolor", 0.5006f);
    c.refreshAirColorMarks();
    EXPECT_TRUE (c.airMarks[0].offWhite);
    EXPECT_GT (inkInColumn (marksImage (c), ox, oy - 4, oy + 4), 0);
    EXPECT_EQ (c.hoverHelp.helpTexts[&air], base + "  AIR COLOR 0.50.");

    // Routes from MOD 2 and MOD 5 name both slots.
    p.setModSlotActive (1, true, nullptr);
    p.setModSlotActive (4, true, nullptr);
    p.setModDepth (1, t, 0.5f);
    p.setModDepth (4, t, -0.25f);
    c.refreshAirColorMarks();
    EXPECT_TRUE (c.hoverHelp.helpTexts[&air].endsWith (", modulated by MOD 2, MOD 5."));
    EXPECT_EQ (c.airMarks[0].all, (1u << 1) | (1u << 4));
    EXPECT_EQ (c.airMarks[0].shown, 0u);   // MOD 1 is focused, without routes

    // SHOW ALL: one bar per active routed slot, 2 px apart, in its colour.
    c.showAllButton.setToggleState (true, juce::dontSendNotification);
    c.refreshAirColorMarks();
    EXPECT_EQ (c.airMarks[0].shown, (1u << 1) | (1u << 4));
    const auto image = marksImage (c);
    const int x0 = (int) std::floor (origin.x - 2.0f);
    const int y0 = juce::roundToInt (origin.y - 3.0f);
    EXPECT_EQ (inkInColumn (image, x0, y0, y0 + 6), 6);
    EXPECT_EQ (inkInColumn (image, x0 + 1, y0, y0 + 6), 0);
    EXPECT_EQ (inkInColumn (image, x0 + 2, y0, y0 + 6), 6);
    EXPECT_EQ (inkInColumn (image, x0 + 4, y0 - 2, y0 + 8), 0);
    const auto first = image.getPixelAt (x0, y0 + 2), second = image.getPixelAt (x0 + 2, y0 + 2);
    EXPECT_NEAR (first.getRed(), c.modSlotColours[1].getRed(), 8);
    EXPECT_NEAR (second.getRed(), c.modSlotColours[4].getRed(), 8);
    // A bypassed route draws its bar faint.
    p.setRouteBypassed (4, t, true, nullptr);
    c.refreshAirColorMarks();
    EXPECT_LT (marksImage (c).getPixelAt (x0 + 2, y0 + 2).getAlpha(), 120);
}
