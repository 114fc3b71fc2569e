// Every floating window of the editor, opened through the editor's own
// openers at zoom 1 and 2 on the real desktop, passes the legibility audit:
// texts fit in the fonts they are drawn with, sibling controls do not
// overlap, and the texts of enabled controls read against their faces in
// either state.
#include "FenkEditorTestSupport.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkUiAudit.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <iostream>

namespace
{
using fenkuitest::pumpUntil;

// Puts a complete editor on the desktop for each test and offers the open, audit and close cycle
// that the tests share. A test only describes its windows as Case values and passes them to
// auditBothZooms.
struct WindowAudit : ::testing::Test, fenkeditortest::EditorFixture
{
    void SetUp() override
    {
        auto& shell = makeEditor();
        shell.setVisible (true);
        fenkeditortest::addEditorToDesktop (shell);
        shell.setTopLeftPosition (20, 40);
        // A STEP slot for the sequence editor, a routing with a remap for
        // the matrix and the remap editor.
        processor->setModSlotActive (0, true, nullptr);
        // The sequence editor needs a slot whose source is STEP, so this has to be in place before
        // a test opens it.
        processor->setModSlotSource (0, talven::sourceStep);
        processor->setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
        processor->setModDepth (1, modTargetIndexOf ("cutoff"), -0.3f);
    }
    void TearDown() override
    {
        // Floating windows go first, while the editor that owns them is still on the desktop.
        closeAll();
        editor->removeFromDesktop();
    }
    // Closes whatever is open and can be called at any time: auditAt uses it after each window and
    // TearDown once more. Windows that were never created or are already hidden are skipped in the
    // loop. The casts give the different window types one common pointer type to loop over.
    void closeAll()
    {
        auto& c = content();
        c.closeDrawEditors();
        c.closeResponseEditor();
        for (auto* w : { (FenkDesktopWindowBase*) c.eqEditorWindow.get(), (FenkDesktopWindowBase*) c.xyPopout.get(),
                         (FenkDesktopWindowBase*) c.macroPopout.get(), (FenkDesktopWindowBase*) c.rezPopoutWindow.get() })
            if (w != nullptr && w->isShowing())
                w->closeWindow();
        c.hideOwnedWindows();
        c.closeModMatrix();
    }

    // One window at one zoom: opened, audited, closed.
    struct Case
    {
        const char* key;   // the window's settings key
        // Runs before window is asked, because the editor may create the window only on opening.
        std::function<void (FenkEditorContent&)> open;
        // Finds the window that open produced. A null result is reported as a failure to open.
        std::function<FenkDesktopWindowBase*(FenkEditorContent&)> window;
        // Pairs of controls that may overlap without being reported, handed on to the audit. The
        // cases here leave it empty, so every overlap found counts.
        std::vector<std::pair<juce::String, juce::String>> intendedOverlaps;
    };

    // Opens one window, audits it at the given zoom and returns what was found. A window that does
    // not open gives an empty list, which would read as a pass, so the failure is recorded
    // separately. ADD_FAILURE is used because the fatal ASSERT macros cannot return a value from a
    // function.
    std::vector<fenkuiaudit::Finding> auditAt (const Case& k, double zoom)
    {
        auto& c = content();
        // The settings key is the case key plus "Zoom", such as "modMatrixZoom". It is stored
        // before opening, so a window that reads its saved zoom starts at the right size.
        processor->userSettings.setValue (juce::String (k.key) + "Zoom", zoom);
        k.open (c);
        auto* w = k.window (c);
        if (w == nullptr)
        {
            ADD_FAILURE() << k.key << " did not open";
            return {};
        }
        EXPECT_TRUE (pumpUntil ([&] { return w->isShowing(); })) << k.key;
        // Sets the zoom on the live window too, so the audit does not depend on the saved value
        // having been picked up. The short pump afterwards lets pending layout and paint messages
        // run before anything is measured.
        w->setZoom (zoom);
        fenkuitest::pumpFor (50);
        fenkuiaudit::Options o;
        // Zoom 2.0 on the matrix gives the label "modMatrix 200%", and its screenshot is named
        // "modMatrix-200".
        o.window = juce::String (k.key) + " " + juce::String (juce::roundToInt (zoom * 100)) + "%";
        o.intendedOverlaps = k.intendedOverlaps;
        auto findings = fenkuiaudit::auditWindow (*w, o);
        // The picture has to be taken before closeAll hides the window, and it is saved whether or
        // not there were findings.
        fenkuiaudit::saveShot (*w, juce::String (k.key) + "-" + juce::String (juce::roundToInt (zoom * 100)));
        closeAll();
        pumpUntil ([&] { return ! w->isShowing(); });
        return findings;
    }

    void auditBothZooms (const Case& k)
    {
        // The window is closed between the two rounds, so each zoom is tested from a fresh opening
        // and not by resizing one already shown. A finding at the first zoom does not stop the
        // second.
        for (double zoom : { 1.0, 2.0 })
        {
            SCOPED_TRACE (juce::String (k.key) + " at zoom " + juce::String (zoom));
            const auto findings = auditAt (k, zoom);
            if (! findings.empty())
                std::cout << fenkuiaudit::describe (findings) << std::endl;
            EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
        }
    }
};

TEST_F (WindowAudit, TheModMatrixIsLegibleAndTidyAtBothZooms)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auditBothZooms ({ "modMatrix", [] (FenkEditorContent& c) { c.openModMatrix(); },
                      [] (FenkEditorContent& c) { return c.modMatrixWindow.get(); }, {} });
}

TEST_F (WindowAudit, TheSequenceEditorIsLegibleAndTidyAtBothZooms)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auditBothZooms ({ "sequenceEditor", [] (FenkEditorContent& c) { c.openSequenceEditor(); },
                      [] (FenkEditorContent& c) { return c.sequenceEditor.get(); }, {} });
}

TEST_F (WindowAudit, TheDrawEditorsAreLegibleAndTidyAtBothZooms)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The remap case opens the routing from slot 0 to cutoff that SetUp created with a depth of
    // 0.5. The windows are opened one after another, as auditAt closes each before the next
    // begins.
    const Case cases[] = {
        { "remapEditor", [] (FenkEditorContent& c) { c.openRemapEditor (0, modTargetIndexOf ("cutoff"), -1); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.drawEditorWindows->remap.get(); }, {} },
        { "msegEditor", [] (FenkEditorContent& c) { c.openMsegEditor (0); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.drawEditorWindows->mseg.get(); }, {} },
        { "drawEditor", [] (FenkEditorContent& c) { c.openDrawEditor (0, 0); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.drawEditorWindows->drawWave.get(); }, {} },
        { "responseEditor", [] (FenkEditorContent& c) { c.openResponseEditor ("cutoff"); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.responseEditorWindow.get(); }, {} },
    };
    for (const auto& k : cases)
        auditBothZooms (k);
}
// RESPONSE labels its value axis with the knob's own texts, not the
// parameter's many decimals.
TEST_F (WindowAudit, TheResponseEditorLabelsValuesWithTheKnobsText)
{
    auto& c = content();
    c.openResponseEditor ("cutoff");
    // Fatal checks, here and on the label function, because the lines after them dereference the
    // window and call the function.
    ASSERT_NE (c.responseEditorWindow, nullptr);
    auto& ed = c.responseEditorWindow->content;
    ASSERT_TRUE (ed.getValueText);
    // On a logarithmic scale from 20 Hz to 20 kHz the middle is 20 * sqrt (1000), about 632. The
    // text is rounded to whole hertz as on the knob.
    EXPECT_EQ (ed.getValueText (0.5f), "632 Hz");
    EXPECT_EQ (ed.getValueText (0.0f), "20 Hz");
    // A curve on the knob does not change the axis: it labels plain values.
    ASSERT_TRUE (processor->setParamCurve ("cutoff", "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1", 0));
    EXPECT_EQ (ed.getValueText (0.5f), "632 Hz");
}

TEST_F (WindowAudit, TheListenEqAndPopoutWindowsAreLegibleAndTidyAtBothZooms)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // Slot 2 is used so that the STEP slot from SetUp stays untouched. The pad must exist before
    // the popout is opened.
    processor->setModSlotActive (2, true, nullptr);   // an X/Y pad for its popout
    processor->setModSlotSource (2, talven::sourceXyPad);
    const Case cases[] = {
        { "listenPanel", [] (FenkEditorContent& c) { c.openListenPanel(); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.listenPanel.get(); }, {} },
        { "eqEditor", [] (FenkEditorContent& c) { c.openEqEditor(); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.eqEditorWindow.get(); }, {} },
        { "xyPopout", [] (FenkEditorContent& c) { c.openXyPopout(); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.xyPopout.get(); }, {} },
        { "macroPopout", [] (FenkEditorContent& c) { c.openMacroPopout(); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.macroPopout.get(); }, {} },
        { "rezPopout", [] (FenkEditorContent& c) { c.openRezPopout(); },
          [] (FenkEditorContent& c) { return (FenkDesktopWindowBase*) c.rezPopoutWindow.get(); }, {} },
    };
    // Each of the five windows goes through both zooms before the next one opens, which makes ten
    // audits.
    for (const auto& k : cases)
        auditBothZooms (k);
}
} // namespace
