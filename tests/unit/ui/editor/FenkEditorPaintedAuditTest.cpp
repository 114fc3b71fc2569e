// Every window of the editor in every look, walked by the window audit with
// all its checks: the main editor's parts (each MOD drawer kind, PLAY, the
// FX rack, each POST page) and the floating windows, at 100 % and 200 %, in
// DEFAULT, CARAPACE and HIGH CONTRAST (the preset browser as a list and as
// MAP, the MOD MATRIX as opened and with a routing selected). Texts must be large enough (font and
// capitals), read against their faces (and under HIGH CONTRAST every text at
// 4.5:1), and selectable buttons must look different on and off.
// The layout checks (controls across backdrop edges, texts under curves or
// over other texts) run in a test of their own. With FENK_AUDIT_REPORT naming
// a file, every finding and a count per window and check are appended to it.
#include "FenkEditorTestSupport.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkUiAudit.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/editor/FenkSettingsMenu.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <cstdlib>
#include <functional>
#include <iostream>

using namespace fenkeditortest;

namespace
{
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;
namespace sections = fenkeditorsections;

struct Look
{
    const char* name;
    int skin;
    bool highContrast;
};
constexpr Look looks[] = { { "DEFAULT", 0, false }, { "CARAPACE", 1, false }, { "HIGH CONTRAST", 0, true } };

// Which findings a sweep asserts: the text and contrast rules, or the layout ones.
bool isLayoutFinding (const fenkuiaudit::Finding& f)
{
    return f.fault == fenkuiaudit::Fault::seam || f.fault == fenkuiaudit::Fault::collision;
}

void report (const std::vector<fenkuiaudit::Finding>& findings)
{
    const char* path = std::getenv ("FENK_AUDIT_REPORT");
    if (path == nullptr || *path == 0 || findings.empty())
        return;
    juce::File file (path);
    file.appendText (fenkuiaudit::describe (findings) + "\n-- counts\n" + fenkuiaudit::countTable (findings) + "\n\n");
}

struct PaintedAudit : ::testing::TestWithParam<double>, EditorFixture
{
    void SetUp() override
    {
        auto& shell = makeEditor();
        shell.setVisible (true);
        addEditorToDesktop (shell);
        shell.setTopLeftPosition (20, 40);
        // Five sources: a STEP slot (sequence editor), a routing with a remap
        // (matrix, remap editor), an X/Y pad and a MACRO.
        const int kinds[] = { talven::sourceStep, talven::sourceLfo, talven::sourceXyPad, talven::sourceMacro,
                              talven::sourceEnv };
        for (int s = 0; s < 5; ++s)
        {
            processor->setModSlotActive (s, true, nullptr);
            processor->setModSlotSource (s, kinds[s]);
        }
        processor->setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
        processor->setModDepth (1, modTargetIndexOf ("cutoff"), -0.3f);
        library.emplace (c());
    }
    void TearDown() override
    {
        closeAll();
        setLook (looks[0]);
        editor->removeFromDesktop();
    }

    double zoom() const { return GetParam(); }
    FenkEditorContent& c() { return content(); }

    std::optional<ScopedSampleLibrary> library;   // for the preset browser

    void setLook (const Look& look)
    {
        c().setSkin (look.skin);
        if (fenkpalette::highContrast != look.highContrast)
            c().handleSettingsMenuResult (fenksettingsmenu::highContrast, {});
        pumpFor (30);
    }

    void closeAll()
    {
        auto& k = c();
        k.closeDrawEditors();
        k.closeResponseEditor();
        for (auto* w : { (FenkDesktopWindowBase*) k.eqEditorWindow.get(), (FenkDesktopWindowBase*) k.rezPopoutWindow.get() })
            if (w != nullptr && w->isShowing())
                w->closeWindow();
        k.closePresetSaveDialog();
        if (k.presetBrowser != nullptr && k.presetBrowser->isShowing())
            k.presetBrowser->close();
        k.hideOwnedWindows();
        k.closeModMatrix();
    }

    std::vector<fenkuiaudit::Finding> audit (juce::Component& window, const juce::String& name, const Look& look,
                                             bool layout)
    {
        pumpFor (50);
        fenkuiaudit::Options o;
        o.window = name + " " + look.name + " " + juce::String (juce::roundToInt (zoom() * 100)) + "%";
        // A floating window may open at less than the asked zoom where the
        // display is too small for it.
        o.zoom = zoom();
        if (auto* d = dynamic_cast<FenkDesktopWindowBase*> (&window))
            o.zoom = d->getZoom();
        o.layoutChecks = layout;
        auto found = fenkuiaudit::auditWindow (window, o);
        fenkuiaudit::saveShot (window, o.window.replaceCharacter (' ', '-').replaceCharacter ('/', '-'));
        found.erase (std::remove_if (found.begin(), found.end(),
                                     [layout] (const auto& f) { return isLayoutFinding (f) != layout; }),
                     found.end());
        return found;
    }

    // One part of the main editor: only its section open, set up as given.
    struct Part
    {
        const char* name;
        int section;
        std::function<void (FenkEditorContent&)> setUp;
    };

    std::vector<Part> parts()
    {
        std::vector<Part> list;
        const std::pair<const char*, int> drawerKinds[] = {
            { "MOD drawer LFO", 1 }, { "MOD drawer STEP", 0 }, { "MOD drawer X/Y", 2 }, { "MOD drawer MACRO", 3 }
        };
        for (const auto& [name, slot] : drawerKinds)
            list.push_back ({ name, sections::modulation, [slot = slot] (FenkEditorContent& k) {
                                 k.focusModSlot (slot);
                                 k.relayoutModDrawerIfNeeded();
                             } });
        list.push_back ({ "PLAY", sections::play, [] (FenkEditorContent&) {} });
        list.push_back ({ "FX rack", sections::effects, [] (FenkEditorContent& k) { k.selectFxModule (2); } });
        const char* pages[] = { "POST COMP", "POST EQ", "POST IMAGE", "POST LIMIT" };
        for (int page = 0; page < 4; ++page)
            list.push_back ({ pages[page], sections::post, [page] (FenkEditorContent& k) { k.selectPostPage (page); } });
        list.push_back ({ "main editor", -1, [] (FenkEditorContent&) {} });
        return list;
    }

    std::vector<fenkuiaudit::Finding> sweepEditor (bool layout)
    {
        std::vector<fenkuiaudit::Finding> all;
        for (const auto& look : looks)
        {
            setLook (look);
            for (const auto& part : parts())
            {
                for (int s = 0; s < sections::count; ++s)
                    c().setSectionCollapsed (s, part.section >= 0 && s != part.section);
                part.setUp (c());
                editor->setSize (juce::roundToInt (900 * zoom()), juce::roundToInt (900 * zoom()));
                const auto found = audit (*editor, part.name, look, layout);
                all.insert (all.end(), found.begin(), found.end());
            }
        }
        return all;
    }

    // One floating window: opened through the editor's opener, at the zoom.
    struct Floating
    {
        const char* key;   // its settings key
        std::function<void (FenkEditorContent&)> open;
        std::function<juce::Component*(FenkEditorContent&)> window;
        int width = 0;   // a width to audit it at besides its own (the browser)
    };

    std::vector<Floating> floating()
    {
        return {
            { "modMatrix", [] (FenkEditorContent& k) { k.openModMatrix(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.modMatrixWindow.get(); } },
            { "rezPopout", [] (FenkEditorContent& k) { k.openRezPopout(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.rezPopoutWindow.get(); } },
            { "remapEditor", [] (FenkEditorContent& k) { k.openRemapEditor (0, modTargetIndexOf ("cutoff"), -1); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.drawEditorWindows->remap.get(); } },
            { "responseEditor", [] (FenkEditorContent& k) { k.openResponseEditor ("cutoff"); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.responseEditorWindow.get(); } },
            { "msegEditor", [] (FenkEditorContent& k) { k.openMsegEditor (0); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.drawEditorWindows->mseg.get(); } },
            { "eqEditor", [] (FenkEditorContent& k) { k.openEqEditor(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.eqEditorWindow.get(); } },
            { "sequenceEditor", [] (FenkEditorContent& k) { k.openSequenceEditor(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.sequenceEditor.get(); } },
            { "patternWindow", [] (FenkEditorContent& k) { k.openPatternWindow(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.patternWindow.get(); } },
            { "presetBrowser", [] (FenkEditorContent& k) { k.openPresetBrowser(); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.presetBrowser.get(); }, 900 },
            { "presetSaveDialog", [] (FenkEditorContent& k) { k.showPresetSaveDialog (false); },
              [] (FenkEditorContent& k) { return (juce::Component*) k.saveDialog.get(); } },
        };
    }

    std::vector<fenkuiaudit::Finding> sweepWindows (bool layout)
    {
        std::vector<fenkuiaudit::Finding> all;
        auto add = [&all] (const std::vector<fenkuiaudit::Finding>& found) {
            all.insert (all.end(), found.begin(), found.end());
        };
        for (const auto& look : looks)
        {
            setLook (look);
            for (const auto& w : floating())
            {
                processor->userSettings.setValue (juce::String (w.key) + "Zoom", zoom());
                w.open (c());
                auto* window = w.window (c());
                if (window == nullptr)
                {
                    ADD_FAILURE() << w.key << " did not open";
                    continue;
                }
                EXPECT_TRUE (pumpUntil ([&] { return window->isShowing(); })) << w.key;
                if (auto* d = dynamic_cast<FenkDesktopWindowBase*> (window))
                    d->setZoom (zoom());
                if (w.width > 0)
                {
                    // The list, then MAP with a preset selected, so that its
                    // detail panel shows the glyph (A1 .. B2) once rendered.
                    auto& content = c().presetBrowser->content;
                    for (bool map : { false, true })
                    {
                        content.setMapMode (map);
                        if (map && content.getNumRows() > 0)
                        {
                            content.presetTable.selectRow (0);
                            pumpUntil ([&] { return content.infoText.getInfo().glyph != nullptr; }, 5000);
                        }
                        const juce::String name = juce::String (w.key) + (map ? " map " : " ");
                        window->setSize (juce::roundToInt (FenkPresetBrowser::minimumWidth * zoom()),
                                         juce::roundToInt (FenkPresetBrowser::minimumHeight * zoom()));
                        add (audit (*window, name + "810", look, layout));
                        window->setSize (juce::roundToInt (w.width * zoom()), window->getHeight());
                        add (audit (*window, name + juce::String (w.width), look, layout));
                    }
                    content.setMapMode (false);
                }
                else
                {
                    add (audit (*window, w.key, look, layout));
                }
                if (juce::String (w.key) == "modMatrix")
                {
                    // A routing selected: the nodes outside it are dimmed
                    // for the highlight, and the inspector shows it.
                    auto& matrix = c().modMatrixWindow->content;
                    EXPECT_TRUE (matrix.revealRouting (0, modTargetIndexOf ("cutoff")));
                    add (audit (*window, "modMatrix route", look, layout));
                    matrix.clearSelection();
                }
                closeAll();
                pumpUntil ([&] { return ! window->isShowing(); });
            }
        }
        return all;
    }
};

INSTANTIATE_TEST_SUITE_P (Scales, PaintedAudit, ::testing::Values (1.0, 2.0),
                          [] (const auto& scale) { return scale.param > 1.5 ? "At200" : "At100"; });
} // namespace

TEST_P (PaintedAudit, MainEditorPartsReadInEveryLook)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    const auto findings = sweepEditor (false);
    report (findings);
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::countTable (findings) << "\n" << fenkuiaudit::describe (findings);
}

TEST_P (PaintedAudit, FloatingWindowsReadInEveryLook)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    const auto findings = sweepWindows (false);
    report (findings);
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::countTable (findings) << "\n" << fenkuiaudit::describe (findings);
}

// Controls inside their backdrops and texts clear of curves and of each
// other, in every window and look.
TEST_P (PaintedAudit, ControlsSitOnTheirBackdropsAndTextsClearCurves)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto findings = sweepEditor (true);
    const auto windows = sweepWindows (true);
    findings.insert (findings.end(), windows.begin(), windows.end());
    report (findings);
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::countTable (findings) << "\n" << fenkuiaudit::describe (findings);
}
