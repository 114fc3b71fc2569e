// The floating tool window template with stand-in contents that keep the
// window content contract. The windows are real desktop windows (the test
// session runs a window manager); geometry is checked right after each call,
// before the window manager gets a chance to rearrange anything.
#include "FenkRealWindowSupport.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/desktop/FenkX11.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkUiRegistries.h"

using fenkdesktop::WindowKind;

namespace
{
struct StandInContent : juce::Component
{
    std::function<void (const juce::MouseEvent&)> onWindowDragStart, onWindowDrag, onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;

    void requestClose()
    {
        setVisible (false);
        if (onRequestClose)
            onRequestClose();
    }
};

template <WindowKind kind>
struct StandInPopout : StandInContent
{
    static constexpr WindowKind desktopWindowKind = kind;
    std::vector<std::unique_ptr<juce::Component>> panes;
    std::function<void()> onPaneCountChanged;

    void setPaneCount (int n)
    {
        panes.clear();
        for (int i = 0; i < n; ++i)
            panes.push_back (std::make_unique<juce::Component>());
        if (onPaneCountChanged)
            onPaneCountChanged();
    }
};

struct StandInListen : StandInContent
{
    static constexpr WindowKind desktopWindowKind = WindowKind::listen;
};

using StandardWindow = FenkDesktopContentWindow<StandInContent>;
using XyWindow = FenkDesktopContentWindow<StandInPopout<WindowKind::xyPopout>>;
using MacroWindow = FenkDesktopContentWindow<StandInPopout<WindowKind::macroPopout>>;
using ListenWindow = FenkDesktopContentWindow<StandInListen>;

juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

juce::MouseEvent wheelEvent (juce::Component& c, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                             juce::Time::getCurrentTime(), 0, false);
}

juce::MouseWheelDetails wheel (float dx, float dy)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    return w;
}

// One processor for the suite; each test starts with nothing stored for its keys.
class FenkToolWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = new FenkAudioProcessor(); }
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE (fenkdesktop::x11::isWindowManagerRunning()) << "run the tests with a window manager";
        ASSERT_NE (settings().getProperties(), nullptr);
        for (auto key : { "sequenceEditor", "drawEditor", "eqEditor", "modMatrix", "xyPopout", "listenPanel" })
            clearKeys (key);
        setUiBorderColor (*processor, -1);
    }
    static FenkUserSettings& settings() { return processor->userSettings; }
    static void clearKeys (const juce::String& key)
    {
        for (auto suffix : { "Zoom", "W", "H", "X", "Y" })
            settings().removeValue (key + suffix);
    }
    static FenkAudioProcessor* processor;
    const juce::Rectangle<int> editor { 200, 100, 1000, 700 };
};
FenkAudioProcessor* FenkToolWindow::processor = nullptr;
} // namespace

TEST_F (FenkToolWindow, FirstOpenIsTheDefaultSizeCentredOnTheEditor)
{
    StandardWindow window ("sequenceEditor", 960, 480, 860, 330);
    EXPECT_FALSE (window.isOnDesktop());
    window.openNear (processor, editor, nullptr);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (220, 210, 960, 480));
    EXPECT_DOUBLE_EQ (window.getZoom(), 1.0);
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop()); // no owner to link to
    EXPECT_EQ (window.content.getBounds(), juce::Rectangle<int> (0, 0, 960, 480));
    // Managed and undecorated: never an override-redirect temporary window.
    EXPECT_EQ (StandardWindow::desktopStyleFlags(), juce::ComponentPeer::windowHasDropShadow);
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (window.getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    const auto& registry = fenkdesktop::windowRegistry();
    EXPECT_EQ (std::count_if (registry.begin(), registry.end(), [&] (auto& r) { return r.get() == &window; }), 1);
}

TEST_F (FenkToolWindow, StoredValuesOutOfRangeAreClampedOrReplaced)
{
    struct Case { double zoom; int w, h; juce::Point<int> expected; double expectedZoom; };
    const auto area = userArea();
    const Case cases[] = {
        { 1.0, 0, 500, { 760, 476 }, 1.0 },                         // a missing side brings back the default
        { 1.0, 99999, 99999, { area.getWidth(), area.getHeight() }, 1.0 }, // cut to the user area
        { 1.0, 10, 10, { 640, 420 }, 1.0 },                         // raised to the minimum
        { 7.0, 0, 0, { 1520, 952 }, 2.0 },                          // zoom clamped, default size times zoom
        { 0.1, 0, 0, { 456, 286 }, 0.6 },
    };
    for (const auto& c : cases)
    {
        settings().setValue ("drawEditorZoom", c.zoom);
        settings().setValue ("drawEditorW", c.w);
        settings().setValue ("drawEditorH", c.h);
        StandardWindow window ("drawEditor", 760, 476, 640, 420);
        window.openNear (processor, editor, nullptr);
        EXPECT_EQ (window.getBounds().getWidth(), c.expected.x) << c.w << "x" << c.h << " at " << c.zoom;
        EXPECT_EQ (window.getBounds().getHeight(), c.expected.y) << c.w << "x" << c.h << " at " << c.zoom;
        EXPECT_DOUBLE_EQ (window.getZoom(), c.expectedZoom);
        EXPECT_TRUE (area.contains (window.getBounds()));
    }
}

TEST_F (FenkToolWindow, WheelZoomStepsByTenthsAndKeepsTheContentLayout)
{
    StandardWindow window ("drawEditor", 760, 476, 640, 420);
    window.openNear (processor, editor, nullptr);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    window.setZoom (1.2);
    EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 912, 571));
    EXPECT_EQ (window.content.getBounds(), juce::Rectangle<int> (0, 0, 760, 476)); // laid out at zoom 1
    EXPECT_DOUBLE_EQ (settings().getDouble ("drawEditorZoom", 0.0), 1.2);
    window.setZoom (1.0);

    for (int step = 1; step <= 10; ++step)
    {
        window.mouseWheelMove (wheelEvent (window, ctrl), wheel (0.0f, 0.5f));
        EXPECT_NEAR (window.getZoom(), 1.0 + 0.1 * step, 1e-9);
    }
    settings().removeValue ("drawEditorZoom");
    window.mouseWheelMove (wheelEvent (window, juce::ModifierKeys (juce::ModifierKeys::altModifier)), wheel (0.0f, 0.5f));
    EXPECT_DOUBLE_EQ (window.getZoom(), 2.0);
    EXPECT_FALSE (settings().containsKey ("drawEditorZoom")); // nothing changed, nothing stored

    // A horizontal movement with Ctrl zooms out; without Ctrl or Alt nothing zooms.
    window.mouseWheelMove (wheelEvent (window, ctrl), wheel (0.5f, 0.0f));
    EXPECT_NEAR (window.getZoom(), 1.9, 1e-9);
    window.mouseWheelMove (wheelEvent (window, {}), wheel (0.0f, 0.5f));
    EXPECT_NEAR (window.getZoom(), 1.9, 1e-9);

    window.setZoom (1.04);
    EXPECT_DOUBLE_EQ (window.getZoom(), 1.0);
    window.setZoom (0.55);
    EXPECT_DOUBLE_EQ (window.getZoom(), 0.6);
}

TEST_F (FenkToolWindow, TheBorderStopsAtTheZoomedMinimum)
{
    StandardWindow window ("eqEditor", 760, 476, 720, 460);
    window.openNear (processor, editor, nullptr);
    window.setZoom (1.5);
    auto& c = window.getConstrainer();
    EXPECT_EQ (c.getMinimumWidth(), 1080);
    EXPECT_EQ (c.getMinimumHeight(), 690);
    juce::Rectangle<int> proposed (window.getX(), window.getY(), 900, 600);
    c.checkBounds (proposed, window.getBounds(), userArea(), false, false, true, true);
    EXPECT_EQ (proposed.getWidth(), 1080);
    EXPECT_EQ (proposed.getHeight(), 690);
}

TEST_F (FenkToolWindow, GeometryIsStoredAndReopenedAtTheSameOffsetFromAMovedEditor)
{
    juce::Component owner; // an editor that is no desktop window of its own
    owner.setBounds (300, 200, 800, 600);
    StandardWindow window ("modMatrix", 500, 400, 300, 200);
    int closes = 0;
    window.onClose = [&] { ++closes; };
    window.openNear (processor, owner.getBounds(), &owner);
    EXPECT_TRUE (window.isTimerRunning()); // following the owner
    window.setTopLeftPosition (350, 260);
    window.content.requestClose(); // the content's CLOSE
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isTimerRunning());
    EXPECT_EQ (settings().getInt ("modMatrixX", 0), 50);
    EXPECT_EQ (settings().getInt ("modMatrixY", 0), 60);
    EXPECT_EQ (settings().getInt ("modMatrixW", 0), 500);
    EXPECT_EQ (settings().getInt ("modMatrixH", 0), 400);
    const auto& registry = fenkdesktop::windowRegistry();
    EXPECT_TRUE (std::none_of (registry.begin(), registry.end(), [&] (auto& r) { return r.get() == &window; }));

    owner.setTopLeftPosition (420, 150);
    window.openNear (processor, owner.getBounds(), &owner);
    EXPECT_EQ (window.getPosition(), juce::Point<int> (470, 210));
    window.closeWindow();
}

// A stacking window manager reparents a newly shown window into a frame that
// starts at the screen's corner and moves the frame into place afterwards; the
// peer can read the frame's first position from the server in between, as on
// the frame's first ConfigureNotify. The window manager is simulated through
// the framing guard's shownPosition.
TEST_F (FenkToolWindow, APositionReadWhileTheWindowManagerFramesTheWindowIsNotKept)
{
    juce::Component owner;
    owner.setBounds (300, 200, 800, 600);
    const juce::Point<int> placed (450, 300), corner (0, 0);
    std::optional<juce::Point<int>> shown;   // where the server shows the window when asked
    // Opened beside the owner, not yet shown by the window manager.
    auto openFramed = [&] (StandardWindow& window) {
        clearKeys ("modMatrix");
        owner.setTopLeftPosition (300, 200);
        shown.reset();
        window.getFramingGuard().shownPosition = [&] (const juce::Component&) { return shown; };
        window.openNear (processor, owner.getBounds(), &owner);
    };
    // The peer takes a position from the window system, as on a ConfigureNotify.
    auto peerTakes = [] (StandardWindow& window, juce::Point<int> p) {
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->setBounds (window.getBounds().withPosition (p), false);
    };

    struct Case
    {
        const char* shownAs;
        std::optional<juce::Point<int>> shown;
        juce::Point<int> expected;
        bool stillFraming;
    };
    const Case cases[] = {
        { "not mapped yet", std::nullopt, placed, true },                          // back where it was placed
        { "mapped elsewhere", juce::Point<int> (600, 350), { 600, 350 }, false },  // the report was stale
        { "mapped in the corner", corner, corner, false },                         // the window manager put it there
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.shownAs);
        StandardWindow window ("modMatrix", 500, 400, 300, 200);
        openFramed (window);
        ASSERT_EQ (window.getPosition(), placed);
        ASSERT_TRUE (window.getFramingGuard().isFraming());

        shown = k.shown;
        peerTakes (window, corner);
        EXPECT_EQ (window.getPosition(), k.expected) << window.getPosition().toString();
        EXPECT_EQ (window.getFramingGuard().isFraming(), k.stillFraming);
        // The follow timer keeps the offset of the position kept, and so does the stored geometry.
        window.timerCallback();
        owner.setTopLeftPosition (310, 205);
        window.timerCallback();
        EXPECT_EQ (window.getPosition(), k.expected + juce::Point<int> (10, 5)) << window.getPosition().toString();
        window.closeWindow();
        EXPECT_EQ (settings().getInt ("modMatrixX", -1), k.expected.x - 300);
    }

    // While it is framed, a move by the program is kept, and the framing ends
    // once the window manager shows the window where it is; then a position
    // from the window system is the window manager's own (a move it made).
    StandardWindow window ("modMatrix", 500, 400, 300, 200);
    openFramed (window);
    const auto moved = placed + juce::Point<int> (40, 30);
    window.setTopLeftPosition (moved);
    peerTakes (window, corner);
    EXPECT_EQ (window.getPosition(), moved);
    shown = moved;
    window.timerCallback();
    EXPECT_FALSE (window.getFramingGuard().isFraming());
    peerTakes (window, { 20, 30 });
    EXPECT_EQ (window.getPosition(), juce::Point<int> (20, 30));
    window.closeWindow();
    clearKeys ("modMatrix");
}

// Under the real window manager the window ends up where it was placed, on
// the server too, and its framing ends.
TEST_F (FenkToolWindow, TheWindowManagerShowsAnOpenedWindowWhereItWasPlaced)
{
    juce::Component owner;
    owner.setBounds (300, 200, 800, 600);
    StandardWindow window ("modMatrix", 500, 400, 300, 200);
    window.openNear (processor, owner.getBounds(), &owner);
    const auto placed = window.getBounds();
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] {
        return ! window.getFramingGuard().isFraming()
               && fenkuitest::serverRectOf (fenkdesktop::x11::nativeWindowOf (window)) == placed;
    })) << fenkuitest::serverRectOf (fenkdesktop::x11::nativeWindowOf (window)).toString();
    EXPECT_EQ (window.getBounds(), placed);
    window.closeWindow();
    clearKeys ("modMatrix");
}

TEST_F (FenkToolWindow, BorderRingComesFromTheStateEvenWithoutASettingsFile)
{
    setUiBorderColor (*processor, 2);
    settings().setValue ("drawEditorZoom", 1.5);
    FenkUserSettings noFile (juce::File(), {});
    StandardWindow window ("drawEditor", 760, 476, 640, 420);
    window.openWith (processor, &noFile, editor, nullptr);
    EXPECT_DOUBLE_EQ (window.getZoom(), 1.0); // the processor's own file is not asked
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (320, 212, 760, 476));
    EXPECT_EQ (fenkFindBorderIdx (&window.content), 2);
    const auto withRing = window.createComponentSnapshot (window.getLocalBounds());
    window.saveGeometry();
    EXPECT_FALSE (noFile.containsKey ("drawEditorW"));

    StandardWindow plain ("drawEditor", 760, 476, 640, 420);
    plain.openNear (nullptr, editor, nullptr); // no processor at all
    EXPECT_DOUBLE_EQ (plain.getZoom(), 1.0);
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (320, 212, 760, 476));
    const auto withoutRing = plain.createComponentSnapshot (plain.getLocalBounds());
    EXPECT_EQ (withoutRing.getPixelAt (380, 200), fenkpalette::background);
    EXPECT_NE (withRing.getPixelAt (0, 200), withoutRing.getPixelAt (0, 200));
    EXPECT_NE (withRing.getPixelAt (1, 200), withoutRing.getPixelAt (1, 200));
    EXPECT_EQ (withRing.getPixelAt (380, 200), withoutRing.getPixelAt (380, 200));
}

TEST_F (FenkToolWindow, DragsStartAnywhereAndEndWithTheGeometryStored)
{
    juce::Component owner;
    owner.setBounds (300, 200, 800, 600);
    StandardWindow window ("modMatrix", 500, 400, 300, 200);
    window.openNear (processor, owner.getBounds(), &owner);
    const auto e = wheelEvent (window.content, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    window.content.onWindowDragStart (e);
    EXPECT_TRUE (window.isDragging());
    EXPECT_EQ (window.content.windowDragCursor ({ 3, 3 }), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    window.setTopLeftPosition (310, 220);
    window.content.onWindowDragEnd (e);
    EXPECT_FALSE (window.isDragging());
    EXPECT_EQ (settings().getInt ("modMatrixX", 0), 10);
    EXPECT_EQ (settings().getInt ("modMatrixY", 0), 20);
    window.closeWindow();
}

TEST (FenkPopoutLayout, PanesFitTheDisplayWidth)
{
    using fenkdesktop::noFitLimit;
    EXPECT_EQ (fenkdesktop::xyPopoutLayoutSize (0, 1880, noFitLimit), juce::Point<int> (220, 100));
    EXPECT_EQ (fenkdesktop::xyPopoutLayoutSize (1, 1880, noFitLimit), juce::Point<int> (460, 490));
    EXPECT_EQ (fenkdesktop::xyPopoutLayoutSize (4, 960, noFitLimit), juce::Point<int> (958, 277));
    EXPECT_EQ (fenkdesktop::macroPopoutLayoutSize (5, 1880, 400), juce::Point<int> (400, 284));
    // A width limit lays XY pads out as a grid of cells of 180 to 640.
    EXPECT_EQ (fenkdesktop::xyPopoutLayoutSize (4, 1880, 400), juce::Point<int> (400, 430));
}

TEST (FenkListenLayout, OpeningZoomFitsTheArea)
{
    const double zoom = fenkdesktop::listenOpeningZoom (2.0, { 0, 0, 1920, 800 });
    EXPECT_NEAR (zoom, 800.0 / 605.0, 1e-12);
    EXPECT_EQ (fenkdesktop::listenSizeAt (zoom), juce::Point<int> (608, 800));
    EXPECT_DOUBLE_EQ (fenkdesktop::listenOpeningZoom (0.1, { 0, 0, 1920, 1080 }), 0.3);
}

TEST_F (FenkToolWindow, XyPopoutFitsItsPanesAndTheStoredWidthOnce)
{
    XyWindow window ("xyPopout", 340, 370, 200, 100);
    window.content.setPaneCount (1);
    const auto area = userArea();
    window.openNear (processor, editor, nullptr);
    EXPECT_EQ (window.getBounds().getWidth(), fenkdesktop::xyPopoutLayoutSize (1, area.getWidth() - 40, fenkdesktop::noFitLimit).x);
    window.content.setPaneCount (0);
    EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 220, 100));
    window.closeWindow();

    // Reopened after the user narrowed it to 400: the first pane sync keeps that width limit.
    settings().setValue ("xyPopoutW", 400);
    settings().setValue ("xyPopoutH", 430);
    window.openNear (processor, editor, nullptr);
    window.content.setPaneCount (4);
    EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 400, 430));
    window.content.setPaneCount (3); // later changes lay out afresh
    EXPECT_EQ (window.getWidth(), fenkdesktop::xyPopoutLayoutSize (3, area.getWidth() - 40, fenkdesktop::noFitLimit).x);

    // The border snaps to the pane layout for the width it proposes.
    auto& c = window.getConstrainer();
    juce::Rectangle<int> proposed (window.getX(), window.getY(), 500, 100);
    c.checkBounds (proposed, window.getBounds(), {}, false, false, false, true);
    EXPECT_EQ (proposed.getWidth(), fenkdesktop::xyPopoutLayoutSize (3, area.getWidth() - 40, 500).x);
    window.closeWindow();
}

TEST_F (FenkToolWindow, ListenPanelKeepsItsShapeAndStoresItsZoom)
{
    ListenWindow window ("listenPanel", 460, 605, 276, 363);
    window.openNear (processor, editor, nullptr);
    EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 460, 605));
    EXPECT_NEAR (window.getConstrainer().getFixedAspectRatio(), 460.0 / 605.0, 1e-12);

    // A border resize to 690 wide: the content shows at zoom 1.5, and the end stores it.
    window.setBounds (window.getX(), window.getY(), 690, 908);
    EXPECT_DOUBLE_EQ (window.getZoom(), 1.5);
    EXPECT_EQ (window.content.getBounds(), juce::Rectangle<int> (0, 0, 460, 605));
    window.getResizeBorder().onResizeEnd();
    EXPECT_DOUBLE_EQ (settings().getDouble ("listenPanelZoom", 0.0), 1.5);
    EXPECT_EQ (window.getConstrainer().getMinimumWidth(), 276);
    EXPECT_EQ (window.getConstrainer().getMinimumHeight(), 363);
    window.closeWindow();

    // Reopened with a stored zoom of 2.0: as large as the display allows.
    settings().setValue ("listenPanelZoom", 2.0);
    window.openNear (processor, editor, nullptr);
    const double expected = fenkdesktop::listenOpeningZoom (2.0, userArea());
    EXPECT_LT (expected, 2.0);
    EXPECT_EQ (window.getBounds().withZeroOrigin().getBottomRight(), fenkdesktop::listenSizeAt (expected));
    window.closeWindow();
}

TEST_F (FenkToolWindow, MacroPopoutLaysItsPanesOutInRowsOf130)
{
    clearKeys ("macroPopout");
    MacroWindow window ("macroPopout", 460, 280, 140, 100);
    window.openNear (processor, editor, nullptr);
    window.content.setPaneCount (5);
    const auto area = userArea();
    EXPECT_EQ (window.getBounds().withZeroOrigin().getBottomRight(),
               fenkdesktop::macroPopoutLayoutSize (5, area.getWidth() - 40, fenkdesktop::noFitLimit));
    window.setZoom (1.5); // the pane layout of the same width at the new zoom
    EXPECT_EQ (window.getWidth(), juce::roundToInt (fenkdesktop::macroPopoutLayoutSize (5, juce::roundToInt ((area.getWidth() - 40) / 1.5),
                                                                                            fenkdesktop::macroPopoutLayoutSize (5, area.getWidth() - 40, fenkdesktop::noFitLimit).x).x * 1.5));
    window.closeWindow();
    clearKeys ("macroPopout");
}

TEST_F (FenkToolWindow, CtrlWheelOverAWindowKnobZoomsTheWindowShiftWheelTurnsIt)
{
    StandardWindow window ("drawEditor", 760, 476, 640, 420);
    FenkWindowKnob knob;
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 100.0, 1.0);
    knob.setValue (50.0, juce::dontSendNotification);
    knob.setBounds (20, 20, 40, 40);
    window.content.addAndMakeVisible (knob);
    window.openNear (processor, editor, nullptr);

    knob.mouseWheelMove (wheelEvent (knob, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)), wheel (0.0f, 0.5f));
    EXPECT_NEAR (window.getZoom(), 1.1, 1e-9);
    EXPECT_DOUBLE_EQ (knob.getValue(), 50.0);
    knob.mouseWheelMove (wheelEvent (knob, juce::ModifierKeys (juce::ModifierKeys::altModifier)), wheel (0.0f, -0.5f));
    EXPECT_NEAR (window.getZoom(), 1.0, 1e-9);

    knob.mouseWheelMove (wheelEvent (knob, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)), wheel (0.0f, 0.5f));
    EXPECT_NE (knob.getValue(), 50.0);
    EXPECT_NEAR (window.getZoom(), 1.0, 1e-9);
    window.content.removeChildComponent (&knob);
    window.closeWindow();
}
