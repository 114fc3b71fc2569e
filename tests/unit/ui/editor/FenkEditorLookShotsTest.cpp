// Pictures of the editor's panels and windows for a person to look at, in
// the default skin, CARAPACE and HIGH CONTRAST, at 100 % and 200 %. Not a
// check, and slow, so disabled: run it with
//     FENK_UI_SHOTS=<folder> fenk_tests --gtest_also_run_disabled_tests
//         --gtest_filter='*LookShots*'
// Each picture is saved as <folder>/<look>-<zoom>-<what>.png.
#include "FenkEditorTestSupport.h"
#include "library/FenkPresetMeta.h"
#include "processor/FenkModParamIds.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkUiAudit.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/editor/FenkSettingsMenu.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
namespace sections = fenkeditorsections;
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;

// Declaration order matters: save() and lookShotName() cast a Look to int to index their name
// arrays, so an added or moved enumerator needs the same change in both.
enum class Look
{
    standard,
    carapace,
    highContrast
};

// Each parameter is a look paired with a zoom. Every test gets a fresh fixture, but the pictures
// within one test share a single editor and build on the state left by the ones before.
struct LookShots : ::testing::TestWithParam<std::tuple<Look, double>>
{
    // The section states and window zooms are written before makeEditor(), so the editor is built
    // with them already in place. Skin and contrast go through the content and so have to come
    // after it.
    void SetUp() override
    {
        folder = juce::SystemStats::getEnvironmentVariable ("FENK_UI_SHOTS", {});
        // The skip returns from SetUp() before a processor or editor exists. GoogleTest then
        // leaves out the test body but still calls TearDown().
        if (folder.isEmpty())
            GTEST_SKIP() << "FENK_UI_SHOTS names no folder";
        juce::File (folder).createDirectory();
        auto& p = f.makeProcessor();
        for (int s : { sections::play, sections::modulation, sections::effects, sections::post })
            p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (s)), false, nullptr);
        for (auto* key : { "patternWindow", "presetBrowser", "presetSaveDialog", "modMatrix", "remapEditor",
                           "msegEditor", "responseEditor", "eqEditor", "rezPopout" })
            p.userSettings.setValue (juce::String (key) + "Zoom", zoom());
        auto& shell = f.makeEditor();
        // Needs c(), hence only once the editor has been made.
        library.emplace (c());
        shell.setVisible (true);
        addEditorToDesktop (shell);
        shell.setTopLeftPosition (20, 40);
        // Each look from the default skin: a skin chosen in an earlier run
        // is stored with the settings.
        c().setSkin (look() == Look::carapace ? 1 : 0);
        // High contrast is switched on over skin 0, through the same handler the settings menu
        // uses.
        if (look() == Look::highContrast)
            c().handleSettingsMenuResult (fenksettingsmenu::highContrast, {});
        // CARAPACE's field is rendered on its own thread: the pictures wait
        // for its first frame, or they show the plain fill it stands on.
        if (look() == Look::carapace)
        {
            // An EXPECT, not an ASSERT: when the wait runs out the test is marked failed, yet the
            // pictures are still taken. Both levels of the link can be null while waiting, so each
            // is tested before hasFrame is read.
            EXPECT_TRUE (pumpUntil ([this] {
                auto& link = c().carapaceField;
                return link != nullptr && *link != nullptr && (*link)->hasFrame;
            }, 30000)) << "the CARAPACE field never rendered";
        }
        pumpFor (100);
    }
    void TearDown() override
    {
        // No editor means SetUp() skipped, and c() would have no content to return.
        if (f.editor == nullptr)
            return;
        c().closeDrawEditors();
        c().closeResponseEditor();
        c().closePresetSaveDialog();
        if (c().presetBrowser != nullptr && c().presetBrowser->isShowing())
            c().presetBrowser->close();
        c().hideOwnedWindows();
        c().closeModMatrix();
        // A free function, so this setting is not part of the fixture and would carry over into
        // later tests if left on.
        fenkSetHighContrast (false);
        f.editor->removeFromDesktop();
    }

    Look look() const { return std::get<0> (GetParam()); }
    double zoom() const { return std::get<1> (GetParam()); }
    // c() and p() are usable only after SetUp() has got past its skip.
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    // Builds the name from look, zoom and subject: Look::carapace at 2.0 with "play" gives
    // "carapace-200-play.png". Two calls with the same subject in one run leave only the later
    // picture.
    void save (const juce::Image& image, const juce::String& what)
    {
        static const char* const names[] = { "default", "carapace", "contrast" };
        const auto name = juce::String (names[(int) look()]) + "-" + juce::String (juce::roundToInt (zoom() * 100)) + "-"
                          + what + ".png";
        auto file = juce::File (folder).getChildFile (name);
        // JUCE's FileOutputStream appends to an existing file, so without this an earlier run's
        // picture would stay at the front and be the one shown.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // A part of the content, with its section header.
    void shootSection (int section, const juce::String& what)
    {
        // Layout is brought up to date first, because sectionBodyRect() is read right after and
        // decides what is cut out.
        c().layoutLfoDrawer();
        c().resized();
        pumpFor (60);
        auto body = c().sectionBodyRect (section);
        // In a helper, a failed ASSERT leaves only the helper; the calling test goes on to its
        // next picture.
        ASSERT_FALSE (body.isEmpty()) << what;
        // withTop() keeps the bottom edge, so the area grows upwards to take in the header: y 100
        // and height 50 become y 78 and height 72.
        body = body.withTop (body.getY() - 22);
        // The area is in the content's own coordinates and the zoom is applied as the snapshot
        // scale: 72 units high at 2.0 gives 144 pixels.
        save (c().createComponentSnapshot (body, true, (float) zoom()), what);
    }
    // Takes a pointer so a window that failed to open is reported under its picture's name. The
    // scale stays 1.0, unlike in shootSection(), since these windows take their zoom from the
    // settings written in SetUp().
    void shootWindow (juce::Component* w, const juce::String& what)
    {
        ASSERT_NE (w, nullptr) << what;
        ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); })) << what;
        pumpFor (120);
        save (w->createComponentSnapshot (w->getLocalBounds(), true, 1.0f), what);
    }

    EditorFixture f;
    // Optional because it is built from the content, which does not exist when the fixture is
    // constructed. Declared after f, it is destroyed before it.
    std::optional<ScopedSampleLibrary> library;   // rows for the preset browser
    juce::String folder;
};

// GoogleTest allows only letters, digits and underscores here, so no percent sign: high contrast
// at 2.0 becomes "ContrastAt200".
std::string lookShotName (const ::testing::TestParamInfo<std::tuple<Look, double>>& shot)
{
    static const char* const looks[] = { "Default", "Carapace", "Contrast" };
    return std::string (looks[(int) std::get<0> (shot.param)]) + (std::get<1> (shot.param) > 1.5 ? "At200" : "At100");
}

INSTANTIATE_TEST_SUITE_P (Looks, LookShots,
                          ::testing::Combine (::testing::Values (Look::standard, Look::carapace, Look::highContrast),
                                              ::testing::Values (1.0, 2.0)),
                          lookShotName);
} // namespace

TEST_P (LookShots, DISABLED_Panels)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    p().setModSlotActive (0, true, nullptr);
    const struct
    {
        const char* name;
        int source;
    } kinds[] = { { "step", talven::sourceStep }, { "macro", talven::sourceMacro }, { "xy", talven::sourceXyPad } };
    // Slot 0 is reused for each kind. "xy" has to stay last, as the inverted-edge picture below
    // relies on the slot still holding the pad.
    for (const auto& k : kinds)
    {
        p().setModSlotSource (0, k.source);
        c().focusModSlot (0);
        c().relayoutModDrawerIfNeeded();
        shootSection (sections::modulation, juce::String ("mod-") + k.name);
    }
    // The lit states: an inverted X/Y edge, then an LFO with BI on and FUNC +
    // PROC open.
    p().setXyPadTargetInvert (0, 1, true);
    shootSection (sections::modulation, "mod-xy-inverted");
    p().setModSlotSource (0, talven::sourceLfo);
    p().setModSlotPolarity (0, 1);
    c().setModChainOpen (true);
    c().focusModSlot (0);
    c().relayoutModDrawerIfNeeded();
    shootSection (sections::modulation, "mod-lfo-chain");
    c().setModChainOpen (false);
    shootSection (sections::play, "play");
    c().selectFxModule (2);
    shootSection (sections::effects, "fx-rack-selected");
    // The module is found by its isRez flag, not by a fixed index; if none has it, this picture is
    // left out.
    for (int type = 0; type < 7; ++type)
        if (c().fxModules[(size_t) type].isRez)
        {
            c().selectFxModule (type);
            shootSection (sections::effects, "fx-rack-rezn8r");
        }
    c().selectPostPage (1);
    // The node is set directly on the display, so the header has to be refreshed by hand.
    c().postEqDisplay.selectedNode = 0;
    c().refreshEqHeader();
    shootSection (sections::post, "post-eq");
    c().selectPostPage (0);
    shootSection (sections::post, "post-comp");
}

TEST_P (LookShots, DISABLED_Windows)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The matrix closed (its layout saved) with two MODs, opened with five.
    const auto addMods = [this] (int from, int to) {
        // The range is half-open, and depth rises with the slot: 0.2 for slot 0, 0.3 for slot 1,
        // up to 0.6 for slot 4. The routings are saved once, after the loop.
        for (int s = from; s < to; ++s)
        {
            p().setModSlotActive (s, true, nullptr);
            p().setModDepth (s, modTargetIndexOf ("cutoff"), 0.2f + 0.1f * (float) s);
        }
        p().saveModRoutingsToState (nullptr);
    };
    addMods (0, 2);
    c().openModMatrix();
    ASSERT_NE (c().modMatrixWindow, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return c().isModMatrixShowing(); }));
    pumpFor (60);
    c().closeModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return ! c().isModMatrixShowing(); }));
    addMods (2, 5);
    // Also prepares slot 1 for the MSEG editor opened further down.
    p().setModSlotSource (1, talven::sourceMseg);
    p().saveModRoutingsToState (nullptr);
    c().openModMatrix();
    shootWindow (c().modMatrixWindow.get(), "mod-matrix-added");
    {
        auto& m = c().modMatrixWindow->content;
        // Looks up the wire from slot 0 to cutoff that addMods() created, instead of assuming its
        // index.
        m.showInInspector ({ 3, m.findWire (0, -1, modTargetIndexOf ("cutoff")), -1, -1 });
    }
    shootWindow (c().modMatrixWindow.get(), "mod-matrix");
    // The MOD layout of the inspector, for an LFO and an X/Y pad.
    c().modMatrixWindow->content.showInInspector ({ 1, 0, -1, -1 });
    shootWindow (c().modMatrixWindow.get(), "mod-matrix-lfo");
    p().setModSlotSource (4, talven::sourceXyPad);
    // The source of slot 4 changed while the matrix was open, so the graph is rebuilt before the
    // inspector shows that slot.
    c().modMatrixWindow->content.refreshGraph();
    c().modMatrixWindow->content.showInInspector ({ 1, 4, -1, -1 });
    shootWindow (c().modMatrixWindow.get(), "mod-matrix-xy");
    c().closeModMatrix();

    c().openRezPopout();
    shootWindow ((juce::Component*) c().rezPopoutWindow.get(), "rez-popout");
    c().hideOwnedWindows();
    // Opens on the routing from slot 0 to cutoff, which addMods (0, 2) set up.
    c().openRemapEditor (0, modTargetIndexOf ("cutoff"), -1);
    shootWindow ((juce::Component*) c().drawEditorWindows->remap.get(), "remap");
    c().closeDrawEditors();
    c().openMsegEditor (1);
    shootWindow ((juce::Component*) c().drawEditorWindows->mseg.get(), "mseg");
    c().closeDrawEditors();
    c().openResponseEditor ("cutoff");
    shootWindow ((juce::Component*) c().responseEditorWindow.get(), "response");
    c().closeResponseEditor();
    c().openEqEditor();
    shootWindow ((juce::Component*) c().eqEditorWindow.get(), "eq-editor");
    c().hideOwnedWindows();
    c().openPatternWindow();
    shootWindow ((juce::Component*) c().patternWindow.get(), "pattern");
    c().hideOwnedWindows();

    c().openPresetBrowser();
    auto* browser = c().presetBrowser.get();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return browser->isShowing(); }));
    for (int width : { 810, 900 })
    {
        // Widths are given at 100 %, so 810 becomes 1620 at 200 %; the height is left as it is.
        browser->setSize (juce::roundToInt (width * zoom()), browser->getHeight());
        shootWindow (browser, "browser-" + juce::String (width));
        browser->content.setMapMode (true);
        if (browser->content.getNumRows() > 0)
        {
            browser->content.presetTable.selectRow (0);
            // The result is ignored: if no glyph arrives in time, the picture is taken without it.
            pumpUntil ([&] { return browser->content.infoText.getInfo().glyph != nullptr; }, 5000);
        }
        shootWindow (browser, "browser-map-" + juce::String (width));
        // Back to the list, or the next width's plain browser picture would show the map.
        browser->content.setMapMode (false);
    }
    browser->close();
    c().showPresetSaveDialog (false);
    shootWindow ((juce::Component*) c().saveDialog.get(), "save-dialog");
}
