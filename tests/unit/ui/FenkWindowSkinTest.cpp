/*
 * Checks how a window's skin places, paints and refreshes one shared backdrop field. The first
 * tests are pure arithmetic: a key hash gives two variations, and these and the window size give
 * the field's rectangle, which child components see shifted by their own position. The later tests
 * build a skin on a live component, wait for its field to deliver a frame, and then watch the
 * counters for image copies and requested repaints. The skin choice, high contrast and the mouse
 * modifiers are process-wide state, so scoped helpers change them and put them back, even when an
 * ASSERT leaves a test early.
 */
#include "FenkRealWindowSupport.h"
#include "FenkUiTestSupport.h"
#include "ui/carapace/FenkWindowSkin.h"
#include "ui/foundation/FenkPalette.h"

#include <thread>

using fenkcarapace::WindowSkin;

namespace
{
// The old value is read in the initialiser list, before the body switches the mode; reading it in
// the body after the switch would lose it.
struct ScopedHighContrast
{
    explicit ScopedHighContrast (bool on) : previous (fenkpalette::highContrast) { fenkSetHighContrast (on); }
    ~ScopedHighContrast() { fenkSetHighContrast (previous); }
    bool previous;
};

// Makes code that polls the global modifiers see a held left button. No mouse event is sent, so
// components get no mouseDown.
struct ScopedMouseButton
{
    ScopedMouseButton() : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = previous.withFlags (juce::ModifierKeys::leftButtonModifier);
    }
    ~ScopedMouseButton() { juce::ModifierKeys::currentModifiers = previous; }
    juce::ModifierKeys previous;
};

// A plain 300 x 200 window with its skin, under the given skin choice.
struct SkinnedWindow
{
    // Member order matters: the choice is set before the skin is built, and on the way out the
    // skin goes before the window it refers to, then the old choice returns.
    SkinnedWindow (int skinChoice, const char* key) : choice (skinChoice), skin (window, key) { window.setSize (300, 200); }
    fenkuitest::ScopedSkin choice;
    juce::Component window;
    WindowSkin skin;
};

// Waits (touching the field as the editor would) until the skin's field has
// a pulled frame.
bool waitForPulledFrame (WindowSkin& skin, int atLeast = 1)
{
    // 1500 rounds of 10 ms, so it gives up after 15 s at the earliest.
    for (int t = 0; t < 15000; t += 10) // generous: a low-priority thread on a busy machine
    {
        auto* f = skin.field();
        // An inactive skin has no field, and waiting would not bring one, so this fails at once.
        if (f == nullptr)
            return false;
        f->touch();
        f->pullFrame();
        if (f->frameCount >= atLeast)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}
} // namespace

TEST (FenkWindowSkin, TheKeyFixesTheWindowsPlaceInTheField)
{
    const auto a = WindowSkin::variationsFor ("modMatrix");
    const auto again = WindowSkin::variationsFor ("modMatrix");
    const auto b = WindowSkin::variationsFor ("xyPopout");
    EXPECT_EQ (a, again);
    EXPECT_NE (a, b);
    // The empty key is included because it too must give a place within the limits.
    for (auto key : { "modMatrix", "xyPopout", "houseAlert:SAVE FAILED", "" })
    {
        const auto v = WindowSkin::variationsFor (key);
        EXPECT_GE (v.x, 0.0f);
        EXPECT_LE (v.x, 1.0f);
        EXPECT_GE (v.y, 0.18f);
        EXPECT_LE (v.y, 0.82f);
    }
    // The variations are bits 8..23 of two scrambles of the 32-bit hash.
    const auto h = (juce::uint32) juce::String ("modMatrix").hashCode();
    // Unsigned arithmetic wraps at 32 bits, which the formula relies on. The 16 kept bits give 0
    // to 65535, so x runs from 0 to 1, and y from 0.18 to 0.82: bits 0 give y = 0.18, bits 65535
    // give 0.64 + 0.18 = 0.82.
    EXPECT_FLOAT_EQ (a.x, (float) (((h * 3693737u + 5253426u) >> 8) & 0xFFFFu) / 65535.0f);
    EXPECT_FLOAT_EQ (a.y, (float) (((h * 4786837u - 3344663u) >> 8) & 0xFFFFu) / 65535.0f * 0.64f + 0.18f);
}

// The canvas is 900 x 2560, scaled by s = max (1, w / 900, h / 2560). The part that overhangs the
// window is shifted out by the variation. For 1800 x 600, s is 2, the field is 1800 x 5120, the
// overhang is 0 x 4520, and with vy = 0.6 the top lies at -2712.
TEST (FenkWindowSkin, TheFieldCoversTheWindowAtLeastAtCanvasSize)
{
    struct Case { int w, h; float vx, vy; juce::Rectangle<float> expected; };
    const float vx = 0.3f, vy = 0.6f;
    const Case cases[] = {
        { 1800, 600, vx, vy, { 0.0f, -4520.0f * vy, 1800.0f, 5120.0f } },          // s = 2 from the width
        { 400, 300, vx, vy, { -500.0f * vx, -2260.0f * vy, 900.0f, 2560.0f } },   // never below canvas size
        { 900, 5120, vx, vy, { -900.0f * vx, 0.0f, 1800.0f, 5120.0f } },          // s = 2 from the height
        { 0, 0, vx, vy, { -899.0f * vx, -2559.0f * vy, 900.0f, 2560.0f } },       // empty counts as 1 x 1
    };
    for (const auto& c : cases)
    {
        const auto r = WindowSkin::placement (c.w, c.h, c.vx, c.vy);
        EXPECT_FLOAT_EQ (r.getX(), c.expected.getX()) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.getY(), c.expected.getY()) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.getWidth(), c.expected.getWidth()) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.getHeight(), c.expected.getHeight()) << c.w << "x" << c.h;
    }
}

TEST (FenkWindowSkin, ChildrenPaintTheirPieceOfOneContinuousBackdrop)
{
    juce::Component window, panel, knob;
    window.setSize (1800, 600);
    window.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 400, 300);
    panel.addAndMakeVisible (knob);
    knob.setBounds (20, 30, 40, 40);
    juce::Component outsider;
    outsider.setSize (400, 300);

    WindowSkin skin (window, "modMatrix");
    // The whole window's field is the reference; a child gets it moved back by the child's offset
    // in the window. The knob sits at (100 + 20, 50 + 30), hence -120 and -80. The area passed in
    // does not move the result, and a component outside the window is treated as if it lay at the
    // origin.
    const auto whole = skin.fieldBoundsFor (window, window.getLocalBounds());
    EXPECT_EQ (whole, WindowSkin::placement (1800, 600, skin.getVariationX(), skin.getVariationY()));
    EXPECT_EQ (skin.fieldBoundsFor (panel, { 0, 0, 10, 10 }), whole.translated (-100.0f, -50.0f));
    EXPECT_EQ (skin.fieldBoundsFor (knob, { 5, 5, 10, 10 }), whole.translated (-120.0f, -80.0f));
    EXPECT_EQ (skin.fieldBoundsFor (outsider, { 0, 0, 10, 10 }), whole);

    // With a content component the field covers the content's size instead.
    skin.content = &panel;
    // The content is now the origin, so the panel's own offset of (100, 50) no longer counts.
    EXPECT_EQ (skin.fieldBoundsFor (panel, panel.getLocalBounds()),
               WindowSkin::placement (400, 300, skin.getVariationX(), skin.getVariationY()));
}

TEST (FenkWindowSkin, DefaultSkinPaintsNothingAndKeepsFullOpacity)
{
    SkinnedWindow fixture (0, "listenPanel");
    auto& window = fixture.window;
    auto& skin = fixture.skin;
    EXPECT_FALSE (skin.isSkinActive());
    EXPECT_FLOAT_EQ (skin.panelAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (skin.overlayAlpha(), 1.0f);
    // The image starts fully transparent, so a backdrop painted by mistake would show as alpha
    // above 0.
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    EXPECT_FALSE (skin.paintPanelBackdrop (g, window, window.getLocalBounds()));
    skin.paintBackdrop (g, window, window.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (150, 100).getAlpha(), 0);
    EXPECT_EQ (skin.field(), nullptr);
}

TEST (FenkWindowSkin, ActiveSkinPaintsTheFieldAndSwitchingToDefaultDetaches)
{
    SkinnedWindow fixture (1, "eqEditor");
    auto& window = fixture.window;
    auto& skin = fixture.skin;
    std::vector<bool> reports;
    skin.onSkinActiveChanged = [&] (bool active) { reports.push_back (active); };

    EXPECT_TRUE (skin.isSkinActive());
    EXPECT_FLOAT_EQ (skin.panelAlpha(), 0.8f);
    EXPECT_FLOAT_EQ (skin.overlayAlpha(), 0.9f);
    {
        ScopedHighContrast contrast (true);
        EXPECT_FLOAT_EQ (skin.panelAlpha(), 1.0f);
        EXPECT_FLOAT_EQ (skin.overlayAlpha(), 1.0f);
    }

    juce::Image image (juce::Image::ARGB, 300, 200, true);
    {
        // The context ends with this block, so drawing is finished before the pixels are read
        // below.
        juce::Graphics g (image);
        // No frame yet: nothing to paint.
        EXPECT_FALSE (skin.paintPanelBackdrop (g, window, window.getLocalBounds()));
        ASSERT_TRUE (waitForPulledFrame (skin));
        EXPECT_FALSE (skin.paintPanelBackdrop (g, window, { 10, 10, 0, 20 })); // empty area
        // Pulling a frame copies nothing by itself, and neither does a paint of an empty area; the
        // first real paint makes the copy.
        EXPECT_EQ (skin.imageCopies(), 0);
        EXPECT_TRUE (skin.paintPanelBackdrop (g, window, { 0, 0, 150, 200 }));
    }
    EXPECT_EQ (skin.imageCopies(), 1);
    EXPECT_EQ (image.getPixelAt (75, 100).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (225, 100).getAlpha(), 0); // clipped to the area

    // Starting the ticker reports the current state once. The later change of skin is noticed by
    // tick(), which reports it and lets go of the field.
    skin.startTicker();
    ASSERT_EQ (reports, std::vector<bool> ({ true }));
    fenkcarapace::selectedSkin.store (0);
    skin.tick();
    EXPECT_EQ (reports, std::vector<bool> ({ true, false }));
    EXPECT_EQ (skin.field(), nullptr);
    juce::Graphics g (image);
    EXPECT_FALSE (skin.paintPanelBackdrop (g, window, window.getLocalBounds()));
    EXPECT_FLOAT_EQ (skin.panelAlpha(), 1.0f);
}

TEST (FenkWindowSkin, ImagesAreCopiedAtMostEvery180Ms)
{
    SkinnedWindow fixture (1, "drawEditor");
    auto& skin = fixture.skin;
    ASSERT_TRUE (skin.isSkinActive());
    ASSERT_TRUE (waitForPulledFrame (skin));

    std::vector<juce::uint32> copyTimes;
    int copies = skin.imageCopies();
    // At least 1.5 s, longer while a busy machine has delivered too few frames.
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        // Stops after 1.5 s with three copies, or after 20 s regardless. The unsigned difference
        // stays right if the millisecond counter wraps.
        if (elapsed >= 20000 || (elapsed >= 1500 && copyTimes.size() >= 3))
            break;
        skin.field()->touch();
        skin.field()->pullFrame();
        // True means there are images to paint, not that this call copied; copies are seen by the
        // counter.
        ASSERT_TRUE (skin.updateImages());
        if (skin.imageCopies() != copies)
        {
            copies = skin.imageCopies();
            copyTimes.push_back (skin.lastCopyMs()); // the skin's own stamp of the copy
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ASSERT_GE (copyTimes.size(), 2u); // frames arrive every 50 ms, copies follow slower
    for (size_t i = 1; i < copyTimes.size(); ++i)
        EXPECT_GE (copyTimes[i] - copyTimes[i - 1], WindowSkin::copyIntervalMs);
    // No new frame, no copy.
    const int settled = skin.imageCopies();
    // Longer than the copy interval, so a frame that was pulled but held back may still be copied
    // once. The second call then has nothing left to copy, hence at most one more.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    skin.updateImages();
    skin.updateImages();
    EXPECT_LE (skin.imageCopies(), settled + 1);
}

TEST (FenkWindowSkin, NoRepaintForNewFramesWhileAMouseButtonIsDown)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    fenkuitest::ScopedSkin skinChoice (1);
    juce::DocumentWindow window ("skin", juce::Colours::black, 0);
    window.setSize (300, 200);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.isShowing(); }));
    WindowSkin skin (window, "patternWindow");
    skin.startTicker();
    // Without this a tick of the running ticker could request the repaint and spoil the counts.
    skin.stopTicker(); // the test ticks by hand
    skin.tick();
    ASSERT_TRUE (waitForPulledFrame (skin));

    const int before = skin.repaintsRequested();
    {
        ScopedMouseButton held;
        // A pulled frame is waiting here, so the held button is what keeps the repaint back; the
        // tick after the release makes up for it with a single request.
        skin.tick();
        EXPECT_EQ (skin.repaintsRequested(), before);
    }
    skin.tick(); // released: the window catches up
    EXPECT_EQ (skin.repaintsRequested(), before + 1);

    // An owner that is not showing is never repainted.
    window.setVisible (false);
    skin.tick();
    EXPECT_EQ (skin.repaintsRequested(), before + 1);
}
