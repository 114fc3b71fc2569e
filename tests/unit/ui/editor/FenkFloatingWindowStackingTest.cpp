// The editor's floating windows as a stacking window manager shows them: the
// editor in a managed window of its own, as in a host, and each window opened
// through the editor's opener at its own size, centred on the editor, linked
// to the editor's window (WM_TRANSIENT_FOR) and kept above it, also when the
// editor is activated again; minimised with the editor and back with it. The
// save dialog opened from a browser that
// covers the screen comes up above the browser.
#include "FenkEditorTestSupport.h"
#include "library/FenkPresetMeta.h"
#include "state/FenkModTargetTable.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/desktop/FenkX11.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/FenkWmRequests.h"

#include <algorithm>

using namespace fenkeditortest;
namespace x11 = fenkdesktop::x11;

namespace
{
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;

x11::WindowId clientOf (const juce::Component& window)
{
    return x11::topLevelOf (x11::nativeWindowOf (window));
}

// The position in the window manager's stacking order (bottom 0), -1 when
// it does not manage the window.
int stackIndex (x11::WindowId client)
{
    const auto order = fenkuitest::stackingOrder();
    const auto it = std::find (order.begin(), order.end(), client);
    return it == order.end() ? -1 : (int) (it - order.begin());
}

bool isAbove (const juce::Component& upper, const juce::Component& lower)
{
    const int u = stackIndex (clientOf (upper)), l = stackIndex (clientOf (lower));
    return u >= 0 && l >= 0 && u > l;
}

struct FloatingWindows : ::testing::Test
{
    void SetUp() override
    {
        auto& shell = f.makeEditor();
        // A managed window, as a host's plug-in window is: the window
        // manager stacks the floating windows over it.
        shell.setTopLeftPosition (300, 200);
        shell.setVisible (true);
        shell.addToDesktop (0);
        ASSERT_TRUE (pumpUntil ([&] { return stackIndex (clientOf (shell)) >= 0; }));
    }
    void TearDown() override
    {
        c().closePresetSaveDialog();
        if (c().presetBrowser != nullptr && c().presetBrowser->isShowing())
            c().presetBrowser->close();
        c().closeDrawEditors();
        c().hideOwnedWindows();
        c().closeModMatrix();
        f.editor->removeFromDesktop();
    }
    FenkAudioProcessor& p() { return *f.processor; }
    FenkEditorContent& c() { return f.content(); }
    juce::Component& editor() { return *f.editor; }

    // Opened, mapped where JUCE put it, linked to the editor and above it;
    // still above it after the editor is activated.
    void expectFloatingAboveEditor (juce::Component& w, juce::Point<int> size)
    {
        ASSERT_TRUE (pumpUntil ([&] { return w.isShowing() && stackIndex (clientOf (w)) >= 0; }));
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        const auto expectedSize = juce::Point<int> (juce::jmin (size.x, screen.getWidth()), juce::jmin (size.y, screen.getHeight()));
        EXPECT_EQ (w.getWidth(), expectedSize.x);
        EXPECT_EQ (w.getHeight(), expectedSize.y);
        // Where the window manager shows it: until the server has answered
        // the mapping, the peer can still hold the frame's first position.
        ASSERT_TRUE (pumpUntil ([&] { return fenkuitest::serverRectOf (x11::nativeWindowOf (w)) == w.getScreenBounds(); }, 3000))
            << fenkuitest::serverRectOf (x11::nativeWindowOf (w)).toString() << " vs " << w.getScreenBounds().toString();
        // Centred on the editor on its first opening, inside the screen.
        const auto e = editor().getScreenBounds();
        const auto centred = fenkdesktop::clampToArea (
            juce::Rectangle<int> (e.getCentreX() - w.getWidth() / 2, e.getCentreY() - w.getHeight() / 2, w.getWidth(), w.getHeight()),
            screen);
        EXPECT_LE (std::abs (w.getX() - centred.getX()), 1) << w.getBounds().toString() << " editor " << e.toString();
        EXPECT_LE (std::abs (w.getY() - centred.getY()), 1);

        EXPECT_EQ (x11::transientFor (x11::nativeWindowOf (w)), clientOf (editor()));
        EXPECT_TRUE (pumpUntil ([&] { return isAbove (w, editor()); }, 3000));
        fenkuitest::activateWindow (clientOf (editor()));
        // Once the window manager has made the editor active (a busy one is late).
        EXPECT_TRUE (pumpUntil ([&] { return fenkuitest::activeWindow() == clientOf (editor()); }, 3000));
        pumpFor (200);
        EXPECT_TRUE (isAbove (w, editor()));
    }

    EditorFixture f;
};
} // namespace

TEST_F (FloatingWindows, EachOpensAtItsSizeCentredOnTheEditorAndStaysAboveIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    p().setModSlotActive (0, true, nullptr);
    p().setModSlotSource (0, talven::sourceStep);
    p().setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);   // a routing to REMAP
    p().setModSlotActive (1, true, nullptr);                  // for the X/Y PADS popout
    p().setModSlotSource (1, talven::sourceXyPad);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const int popoutRoom = screen.getWidth() - 40;

    auto fixed = [] (int w, int h) { return [w, h] { return juce::Point<int> (w, h); }; };
    auto closeOf = [] (std::function<FenkDesktopWindowBase*()> window) { return [window] { window()->closeWindow(); }; };
    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::Component*()> window;
        std::function<juce::Point<int>()> size;
        std::function<void()> close;
    };
    const Case cases[] = {
        { "pattern window", [&] { c().openPatternWindow(); }, [&] { return c().patternWindow.get(); }, fixed (1040, 1206),
          [&] { c().patternWindow->content.closeWindow(); } },
        { "sequence editor", [&] { c().openSequenceEditor(); }, [&] { return c().sequenceEditor.get(); }, fixed (960, 480),
          [&] { c().sequenceEditor->content.close(); } },
        { "MOD MATRIX", [&] { c().openModMatrix(); }, [&] { return c().modMatrixWindow.get(); }, fixed (1100, 700),
          [&] { c().closeModMatrix(); } },
        { "LISTEN", [&] { c().openListenPanel(); }, [&] { return c().listenPanel.get(); }, fixed (460, 605),
          [&] { c().listenPanel->content.getCloseButton().triggerClick(); } },
        { "sample browser", [&] { c().openSampleBrowser (0); }, [&] { return c().sampleBrowser.get(); }, fixed (760, 560),
          [&] { c().sampleBrowser->content.getCancelButton().triggerClick(); } },
        { "preset browser", [&] { c().openPresetBrowser(); }, [&] { return c().presetBrowser.get(); },
          [&] { return juce::Point<int> (editor().getWidth(), 700); }, [&] { c().presetBrowser->close(); } },
        { "save dialog", [&] { c().showPresetSaveDialog (false); }, [&] { return c().saveDialog.get(); },
          [&] {   // as high as its form at zoom 1
              auto& dialog = *c().saveDialog;
              return juce::Point<int> (FenkPresetSaveDialogContent::formWidth,
                                       dialog.content.fieldsHeight + FenkPresetSaveDialogContent::titleBand
                                           + FenkPresetSaveDialogContent::buttonBand);
          },
          [&] { c().closePresetSaveDialog(); } },
        { "DRAW editor", [&] { c().openDrawEditor (0, 0); },
          [&] { return (juce::Component*) c().drawEditorWindows->drawWave.get(); }, fixed (760, 476),
          [&] { c().closeDrawEditors(); } },
        { "MSEG editor", [&] { c().openMsegEditor (0); },
          [&] { return (juce::Component*) c().drawEditorWindows->mseg.get(); }, fixed (760, 476),
          [&] { c().closeDrawEditors(); } },
        { "REMAP editor", [&] { c().openRemapEditor (0, modTargetIndexOf ("cutoff"), -1); },
          [&] { return (juce::Component*) c().drawEditorWindows->remap.get(); }, fixed (760, 508),
          [&] { c().closeDrawEditors(); } },
        { "RESPONSE editor", [&] { c().openResponseEditor ("cutoff"); },
          [&] { return (juce::Component*) c().responseEditorWindow.get(); }, fixed (760, 476),
          [&] { c().closeResponseEditor(); } },
        { "EQ editor", [&] { c().openEqEditor(); }, [&] { return (juce::Component*) c().eqEditorWindow.get(); },
          fixed (760, 476), closeOf ([&] { return (FenkDesktopWindowBase*) c().eqEditorWindow.get(); }) },
        { "X/Y PADS popout", [&] { c().openXyPopout(); }, [&] { return (juce::Component*) c().xyPopout.get(); },
          [&] {   // sized by its panes
              return fenkdesktop::xyPopoutLayoutSize ((int) c().xyPopout->content.panes.size(), popoutRoom,
                                                      fenkdesktop::noFitLimit);
          },
          closeOf ([&] { return (FenkDesktopWindowBase*) c().xyPopout.get(); }) },
        { "MACROS popout", [&] { c().openMacroPopout(); }, [&] { return (juce::Component*) c().macroPopout.get(); },
          [&] {
              return fenkdesktop::macroPopoutLayoutSize ((int) c().macroPopout->content.panes.size(), popoutRoom,
                                                         fenkdesktop::noFitLimit);
          },
          closeOf ([&] { return (FenkDesktopWindowBase*) c().macroPopout.get(); }) },
        { "REZN8R popout", [&] { c().openRezPopout(); }, [&] { return (juce::Component*) c().rezPopoutWindow.get(); },
          fixed (760, 440), closeOf ([&] { return (FenkDesktopWindowBase*) c().rezPopoutWindow.get(); }) },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        k.open();
        auto* w = k.window();
        ASSERT_NE (w, nullptr);
        expectFloatingAboveEditor (*w, k.size());
        k.close();
        ASSERT_TRUE (pumpUntil ([&] { return ! w->isShowing(); }));
    }
}

// Minimising the editor's window takes its floating windows with it; they
// come back, above it, when it is restored. JUCE's peer notices the minimised
// state only when an event reaches it while the window is iconic (on a busy
// server it often does): the editor then stops showing, which must not close
// its floating windows. The second case makes the peer look at once.
TEST_F (FloatingWindows, AFloatingWindowIsMinimisedWithTheEditorAndComesBackWithIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    p().setModSlotActive (0, true, nullptr);   // a STEP source to edit
    p().setModSlotSource (0, talven::sourceStep);
    const auto editorWindow = clientOf (editor());
    auto shown = [] (x11::WindowId id) {
        const auto state = x11::stateOf (id);
        return state.viewable && ! state.iconic;
    };
    const struct
    {
        const char* name;
        bool peerSeesMinimised;
    } cases[] = { { "as the window manager reports it", false }, { "the editor's peer sees it minimised", true } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        c().openSequenceEditor();
        ASSERT_NE (c().sequenceEditor, nullptr);
        auto& w = *c().sequenceEditor;
        expectFloatingAboveEditor (w, { 960, 480 });

        for (int round = 0; round < 2; ++round)   // twice: the second time from the restored state
        {
            SCOPED_TRACE (round);
            fenkuitest::requestMinimise (editorWindow);
            ASSERT_TRUE (pumpUntil ([&] { return x11::stateOf (editorWindow).iconic; }));
            if (k.peerSeesMinimised)
            {
                ASSERT_NE (editor().getPeer(), nullptr);
                editor().getPeer()->handleMovedOrResized();
                EXPECT_FALSE (editor().isShowing());
            }
            EXPECT_TRUE (pumpUntil ([&] { return ! x11::stateOf (x11::nativeWindowOf (w)).viewable; }));

            fenkuitest::activateWindow (editorWindow);
            ASSERT_TRUE (pumpUntil ([&] { return shown (editorWindow); }));
            EXPECT_TRUE (pumpUntil ([&] { return w.isVisible() && shown (x11::nativeWindowOf (w)); }))
                << "visible " << (int) w.isVisible() << ", viewable " << (int) x11::stateOf (x11::nativeWindowOf (w)).viewable
                << ", iconic " << (int) x11::stateOf (x11::nativeWindowOf (w)).iconic;
            EXPECT_TRUE (pumpUntil ([&] { return isAbove (w, editor()); }));
        }
        c().sequenceEditor->content.close();
        ASSERT_TRUE (pumpUntil ([&] { return ! w.isShowing(); }));
    }
}

// Hidden (not minimised), the editor closes its floating windows.
TEST_F (FloatingWindows, HidingTheEditorClosesItsFloatingWindows)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    p().setModSlotActive (0, true, nullptr);
    p().setModSlotSource (0, talven::sourceStep);
    c().openSequenceEditor();
    ASSERT_TRUE (c().isSequenceEditorShowing());
    editor().setVisible (false);
    EXPECT_FALSE (c().isSequenceEditorShowing());
    editor().setVisible (true);
}

TEST_F (FloatingWindows, TheSaveDialogFromEditInfoComesUpAboveABrowserThatFillsTheScreen)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // A preset to edit the info of.
    p().flushParamsToState();
    auto xml = p().parameters.copyState().createXml();
    FenkPresetMeta meta;
    meta.name = "Glass";
    meta.pack = "User";
    xml->addChildElement (FenkPresetMeta::toXml (meta).release());
    const auto file = c().presetsDir().getChildFile ("User/Glass.xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (xml->writeTo (file));

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    p().userSettings.setValue ("presetBrowserW", screen.getWidth());
    p().userSettings.setValue ("presetBrowserH", screen.getHeight());
    c().openPresetBrowser();
    auto* browser = c().presetBrowser.get();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return browser->isShowing() && stackIndex (clientOf (*browser)) >= 0; }));
    EXPECT_EQ (browser->getScreenBounds(), screen);
    auto& b = browser->content;
    b.presetTable.selectRow (0);
    pumpFor (50);
    ASSERT_TRUE (b.editInfoButton.isShowing());
    b.editInfoButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c().saveDialog != nullptr && c().saveDialog->isShowing(); }));
    auto& dialog = *c().saveDialog;
    ASSERT_TRUE (pumpUntil ([&] { return stackIndex (clientOf (dialog)) >= 0; }));

    // Owned by the browser, centred on it, above it and the editor.
    EXPECT_EQ (x11::transientFor (x11::nativeWindowOf (dialog)), clientOf (*browser));
    EXPECT_EQ (dialog.getScreenBounds().getCentre().x, screen.getCentreX());
    EXPECT_TRUE (pumpUntil ([&] { return isAbove (dialog, *browser) && isAbove (*browser, editor()); }, 3000));
    // Clicking the browser (activating it) leaves the dialog on top.
    fenkuitest::activateWindow (clientOf (*browser));
    EXPECT_TRUE (pumpUntil ([&] { return fenkuitest::activeWindow() == clientOf (*browser); }, 3000));
    pumpFor (200);
    EXPECT_TRUE (isAbove (dialog, *browser));
}
