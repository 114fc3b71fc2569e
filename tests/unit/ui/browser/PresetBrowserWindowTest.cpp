// The preset browser's floating window: its first size, the zoom steps and
// limits, the stored geometry, closing, and the relay of the content's
// requests and the editor's state. Real desktop windows (the test session
// runs a window manager).
#include "PresetBrowserTestSupport.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkbrowsertest;

namespace
{
juce::MouseEvent wheelEvent (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 10.0f, 10.0f }, now, 0, false);
}

juce::MouseWheelDetails wheel (float dx, float dy)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    return w;
}

struct WindowFixture : BrowserFixture
{
    WindowFixture()
    {
        for (auto suffix : { "Zoom", "W", "H", "X", "Y" })
            settings().removeValue (juce::String ("presetBrowser") + suffix);
        window.processor = processor.get();
        window.content.attach (processor.get());
    }
    ~WindowFixture() { window.setVisible (false); }

    void open() { window.showFor (editor, root, {}, nullptr); }

    const juce::Rectangle<int> editor { 200, 100, 1000, 700 };
    FenkPresetBrowser window;
};
} // namespace

TEST (PresetBrowserWindow, FirstOpenIsAsWideAsTheEditorAndZoomStepsByATenth)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    WindowFixture f;
    f.open();
    EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (200, 100, 1000, 700));
    EXPECT_DOUBLE_EQ (f.window.getZoom(), 1.0);
    EXPECT_EQ (f.window.content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
    EXPECT_EQ (f.window.content.zoomLabel.getText(), "100%");
    EXPECT_EQ (f.window.content.presetRows.size(), 4u);   // the library was shown

    f.window.content.zoomInButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (f.window.getZoom(), 1.1, 1e-9);
    EXPECT_EQ (f.window.content.zoomLabel.getText(), "110%");
    EXPECT_NEAR (f.settings().getDouble ("presetBrowserZoom", 0.0), 1.1, 1e-9);
    // The content keeps its own size in unzoomed pixels.
    EXPECT_EQ (f.window.content.getWidth(), juce::roundToInt (f.window.getWidth() / 1.1));

    struct Case
    {
        double requested, expected;
    };
    for (const auto& c : { Case { 0.74, 0.7 }, Case { 0.76, 0.8 }, Case { 3.7, 2.0 }, Case { 0.1, 0.6 } })
    {
        f.window.setZoom (c.requested);
        EXPECT_NEAR (f.window.getZoom(), c.expected, 1e-9) << c.requested;
    }
    f.window.content.zoomOutButton.triggerClick();   // at 0.6 "-" does nothing
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (f.window.getZoom(), 0.6, 1e-9);

    // Ctrl with a horizontal-only wheel movement zooms out.
    f.window.setZoom (1.5);
    f.window.mouseWheelMove (wheelEvent (f.window, juce::ModifierKeys::ctrlModifier), wheel (0.5f, 0.0f));
    EXPECT_NEAR (f.window.getZoom(), 1.4, 1e-9);
    f.window.mouseWheelMove (wheelEvent (f.window, juce::ModifierKeys::altModifier), wheel (0.0f, 0.5f));
    EXPECT_NEAR (f.window.getZoom(), 1.5, 1e-9);
    f.window.mouseWheelMove (wheelEvent (f.window, {}), wheel (0.0f, 0.5f));   // plain wheel: no zoom
    EXPECT_NEAR (f.window.getZoom(), 1.5, 1e-9);

    // A window as large as its display keeps its size when zoomed, but the
    // content and the limits follow the zoom.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    f.window.setBounds (display);
    f.window.setZoom (1.8);
    EXPECT_EQ (f.window.getBounds(), display);
    EXPECT_FLOAT_EQ (f.window.content.getTransform().mat00, 1.8f);
    EXPECT_EQ (f.window.content.zoomLabel.getText(), "180%");
    EXPECT_EQ (f.window.getConstrainer().getMinimumWidth(), juce::jmin (1458, display.getWidth()));

    // At 2.0 the minimum is 1620 x 1012, cut to the display.
    f.window.setZoom (2.0);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (f.window.getConstrainer().getMinimumWidth(), juce::jmin (1620, area.getWidth()));
    EXPECT_LE (f.window.getWidth(), area.getWidth());
}

TEST (PresetBrowserWindow, StoredZoomIsClampedButNotRoundedAndClosingStoresTheGeometry)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    for (const auto& [stored, expected] : { std::pair<double, double> { 3.7, 2.0 }, { 0.74, 0.74 } })
    {
        WindowFixture f;
        f.settings().setValue ("presetBrowserZoom", stored);
        f.open();
        EXPECT_NEAR (f.window.getZoom(), expected, 1e-9) << stored;
    }

    WindowFixture f;
    f.open();
    int closed = 0;
    f.window.onClosed = [&closed] { ++closed; };
    f.window.setBounds (f.window.getX(), f.window.getY(), 1100, 720);
    // Escape from the keyboard closes as CLOSE does, and stores the size.
    EXPECT_TRUE (f.window.content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (f.window.isVisible());
    EXPECT_EQ (f.settings().getInt ("presetBrowserW", 0), 1100);
    EXPECT_EQ (f.settings().getInt ("presetBrowserH", 0), 720);

    // Reopened at the stored size.
    f.open();
    EXPECT_EQ (f.window.getWidth(), 1100);
    EXPECT_EQ (f.window.getHeight(), 720);
}

TEST (PresetBrowserWindow, ContentRequestsReachTheirCallbacksAndTheWindowTakesTheEditorsState)
{
    WindowFixture f;
    std::vector<juce::String> calls;
    f.window.content.onLoadPreset = [&calls] (const PresetEntry& e, bool audition)
    { calls.push_back ("load " + e.meta.name + (audition ? " audition" : "")); };
    f.window.content.onLockMaskChanged = [&calls] (int mask) { calls.push_back ("mask " + juce::String (mask)); };
    f.window.content.onSelectSlot = [&calls] (bool a) { calls.push_back (a ? "slot A" : "slot B"); };
    f.window.content.onViewChanged = [&calls] { calls.push_back ("view"); };
    f.window.content.showLibrary (f.root, {});

    f.window.content.presetTable.selectRow (1);
    f.window.content.loadButton.triggerClick();
    f.window.setLockToggles (0b101);
    EXPECT_TRUE (f.window.content.lockToggles[0]->getToggleState());
    EXPECT_FALSE (f.window.content.lockToggles[1]->getToggleState());
    EXPECT_TRUE (f.window.content.lockToggles[2]->getToggleState());
    f.window.content.lockToggles[1]->triggerClick();
    f.window.content.slotBButton.triggerClick();
    fenkuitest::pumpFor (30);
    f.window.content.sectionsTab.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_EQ (calls, (std::vector<juce::String> { "load Alpha", "mask 7", "slot B", "view" }));
    // A and B show the owner's state, not the click.
    EXPECT_TRUE (f.window.content.slotAButton.getToggleState());
    EXPECT_FALSE (f.window.content.slotBButton.getToggleState());

    // Without the editor's callback the loaded metadata is empty.
    EXPECT_TRUE (f.window.content.getLoadedPresetMeta().name.isEmpty());

    // STOP shows for the auditioned section preset only.
    f.window.content.selectSectionRowByPath (f.pathOf ("Sections/Engines/Organ.xml"));
    f.window.setSectionAudition (true, f.pathOf ("Sections/Post/Shine.xml"));
    EXPECT_TRUE (f.window.content.sectionAuditionActive);
    EXPECT_EQ (f.window.content.auditionButton.getButtonText(), "AUDITION");
    f.window.content.selectSectionRowByPath (f.pathOf ("Sections/Post/Shine.xml"));
    EXPECT_EQ (f.window.content.auditionButton.getButtonText(), "STOP");
    f.window.setSectionAudition (false, {});
    EXPECT_EQ (f.window.content.auditionButton.getButtonText(), "AUDITION");
}
