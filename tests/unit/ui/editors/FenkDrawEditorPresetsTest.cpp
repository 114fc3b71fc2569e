/*
 * Puts a draw editor into MSEG, wave or EQ mode and takes it through the preset paths, from menu
 * to loaded curve and from typed name to file. A menu builder fills a list of files, and the reply
 * handler gets the chosen id together with that same list, so the two must stay paired. Loading
 * replaces the nodes and adds an undo step, which is why the tests count the undo stack to tell a
 * load from a refused one. Saving cleans the typed name, writes the text into the preset folder
 * and reports a failed write in an alert.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editors/FenkCurvePresets.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editors/FenkDrawEditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The draw editor's curve presets and EQ presets: the menus, loading the
// built-ins and the user's files, and SAVE AS. Every test keeps its preset
// folder in a private temporary folder; menu and dialog replies are called
// directly, and the real menu and dialog are shown once each.
using namespace fenkdrawtest;
using fenkcurvepresets::saveAsId;

namespace
{
// Owns the editor and its preset folder. The editor reaches the folder through the getPresetFolder
// link alone, so a test can set that link to null to see the behaviour without a folder.
struct PresetEditor
{
    juce::TemporaryFile tempFolder;
    juce::File folder;
    FenkDrawEditor ed;

    PresetEditor()
    {
        // The temporary path is meant for a file but is made a directory here. It will hold
        // presets, so the destructor has to delete it recursively; a plain delete fails on a
        // folder that is not empty.
        folder = tempFolder.getFile();
        folder.createDirectory();
        ed.setSize (760, 476);
        ed.getPresetFolder = [this] { return folder; };
    }
    ~PresetEditor() { folder.deleteRecursively(); }

    void mseg (const juce::String& text = {}) { ed.openMseg (text, false, "MSEG: MOD 1", juce::Colours::red, {}); }
    void wave()
    {
        ed.openDrawWave (juce::Colours::green);
        ed.stopTimer();
    }
    void eq (const juce::String& text = {}) { ed.openEq (text, "POST EQ", juce::Colours::orange); }
    // On the desktop, for the tests that open real menus and alerts over it.
    void show()
    {
        // Each test that calls this takes the editor off the desktop again before it ends.
        ed.addToDesktop (0);
        ed.setVisible (true);
    }
    void write (const juce::String& name, const juce::String& text) { folder.getChildFile (name).replaceWithText (text); }

    // The reply of the SAVE dialog, with a real alert window holding the typed name.
    void save (const juce::String& typed, bool eqPreset, int result = 1)
    {
        // The alert stays on the stack and is never run modally; the save functions read the name
        // from its text editor. A result of 1 stands for SAVE and 0 for CANCEL.
        juce::AlertWindow dialog ("SAVE", "Preset name:", juce::MessageBoxIconType::NoIcon);
        dialog.addTextEditor ("name", typed, {}, false);
        if (eqPreset)
            ed.saveEqPresetFile (&dialog, result);
        else
            ed.saveCurvePresetFile (&dialog, result);
    }
    // Lists folders as well as files, so anything a save leaves behind shows up. The sort minds
    // case and goes by character code, which puts names with a leading "~" after the lower-case
    // ones.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

juce::String bytesOf (const juce::File& f)
{
    // Reads the raw bytes, so a line end or any other extra character in the file fails an exact
    // comparison.
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString();
}
} // namespace

//==============================================================================
// Curve presets

TEST (DrawEditorPresets, MenuListsBuiltInsThenUserFilesSortedThenSaveAs)
{
    PresetEditor p;
    p.mseg();
    // JUCE's directory search on Linux matches the extension in any case (fnmatch with
    // FNM_CASEFOLD), as on the other systems: "D.MSEG" is listed too.
    for (const char* name : { "b.mseg", "A.mseg", "c.mseg", "x.fenkeq", "D.MSEG", "v1.2.mseg" })
        p.write (name, "N 0,0 1,1");
    // A folder with a preset's extension must not be offered as a preset.
    p.folder.getChildFile ("sub.mseg").createDirectory();

    juce::Array<juce::File> files;
    auto menu = p.ed.buildPresetsMenu (files);
    // Ids tell the reply what was picked: small numbers and 5000 upwards are built-ins, 100
    // upwards are user files by their place in the list. Headings and separators have id 0. User
    // names sort without regard to case and lose just the last extension, so "v1.2.mseg" shows as
    // "v1.2".
    const std::vector<std::pair<int, juce::String>> want {
        { 0, "#BUILT-IN" },  { 1, "ADSR" },       { 2, "RAMP UP" },  { 5000, "EXPONENTIAL" }, { 5001, "S SHAPE" },
        { 3, "SINE" },       { 4, "TRIANGLE" },   { 5002, "ARCH" },  { 5, "GATE" },           { 5003, "3 STEPS" },
        { 5004, "4 STEPS" }, { 5005, "2 RAMP" },  { 5006, "3 RAMP" }, { 5007, "4 RAMP" },     { 6, "8 RANDOM STEPS" },
        { 0, "---" },        { 0, "#USER" },      { 100, "A" },      { 101, "b" },            { 102, "c" },
        { 103, "D" },        { 104, "v1.2" },     { 0, "---" },      { saveAsId, "SAVE AS..." },
    };
    EXPECT_EQ (menuRows (menu), want);
    // Seven entries were made; the .fenkeq file and the folder are left out.
    ASSERT_EQ (files.size(), 5);
    EXPECT_EQ (files[1].getFileName(), "b.mseg");

    // The reply reads the list it was shown: a file deleted since changes nothing.
    p.ed.applyPresetsMenuResult (101, files);
    EXPECT_EQ (p.ed.undoStack.size(), 1u);
    files[0].deleteFile();
    p.ed.applyPresetsMenuResult (100, files);
    EXPECT_EQ (p.ed.undoStack.size(), 1u);
    // The five files have ids 100 to 104, so 105 is one past the end, and 0 is the reply of a
    // dismissed menu. Neither may add an undo step.
    p.ed.applyPresetsMenuResult (105, files);
    p.ed.applyPresetsMenuResult (0, files);
    EXPECT_EQ (p.ed.undoStack.size(), 1u);

    // Without a folder link: no USER section.
    p.ed.getPresetFolder = nullptr;
    menu = p.ed.buildPresetsMenu (files);
    // The full menu has 24 rows; the USER heading, its separator and the five files account for
    // the 7 that go.
    EXPECT_EQ (menuRows (menu).size(), 17u);
    // Cutting the extension off this name would leave nothing, so the whole file name is kept.
    EXPECT_EQ (fenkcurvepresets::presetDisplayName (juce::File ("/x/.mseg")), ".mseg");
}

TEST (DrawEditorPresets, BuiltInsLoadWithTheModesRangeAndCurvatureScaling)
{
    struct Case
    {
        bool wave;
        int id;
        size_t points;
        float firstY;
        float curvature;
    };
    // Built-in shapes are held in 0..1 and stretched to -1..1 for a wave, so a first point of 0
    // becomes -1. ARCH also has its curvature doubled there, 0.414 to 0.828, while MSEG takes it
    // as it is.
    for (const auto& c : { Case { true, 5002, 3, -1.0f, 0.828f }, Case { false, 5002, 3, 0.0f, 0.414f },
                           Case { true, 1, 4, -1.0f, 0.0f }, Case { true, 5000, 2, -1.0f, 0.5f },
                           Case { false, 5, 3, 1.0f, 0.0f }, Case { false, 5006, 6, 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.id);
        PresetEditor p;
        if (c.wave)
            p.wave();
        else
            p.mseg();
        p.ed.applyPresetsMenuResult (c.id, {});
        ASSERT_EQ (p.ed.nodes.size(), c.points);
        EXPECT_NEAR (p.ed.nodes[0].y, c.firstY, 1.0e-6f);
        EXPECT_NEAR (p.ed.curvatures[0], c.curvature, 1.0e-6f);
        EXPECT_EQ (p.ed.tool, FenkDrawEditor::toolNodes);
        EXPECT_EQ (p.ed.undoStack.size(), 1u);
    }
    // GATE: two hold segments; 3 RAMP keeps its single-precision corners.
    PresetEditor p;
    p.mseg();
    p.ed.applyPresetsMenuResult (5, {});
    EXPECT_EQ (p.ed.segmentTypes, (std::vector<int> { fenksegment::hold, fenksegment::hold }));
    // Stock shapes are indexed by menu id minus 5000, so 6 is "3 RAMP". The corner is compared
    // exactly, which needs the same float arithmetic on both sides.
    const auto ramp = fenkcurvepresets::stockCurveShape (6);
    EXPECT_EQ (ramp.points[1].x, 1.0f / 3.0f - 0.002f);
    // Ids 5000 to 5007 cover indices 0 to 7; index 8 is past the end and gives a shape without
    // points.
    EXPECT_TRUE (fenkcurvepresets::stockCurveShape (8).points.empty());
}

TEST (DrawEditorPresets, AdsrMovesTheMsegLoopOnlyInMsegAndRandomStepsDiffer)
{
    PresetEditor mseg;
    // The loop starts at 0.3 and 0.6, away from ADSR's 0.1 and 0.5, so a loop that was not moved
    // would be noticed.
    mseg.mseg ("N 0,0 1,1 | 0 | 1 | L 0.3 0.6");
    mseg.ed.applyPresetsMenuResult (1, {});
    EXPECT_FLOAT_EQ (mseg.ed.msegLoopStart, 0.1f);
    EXPECT_FLOAT_EQ (mseg.ed.msegLoopEnd, 0.5f);

    PresetEditor wave;
    wave.wave();
    // A wave has no loop text to open with, so the marker is set directly; loading the same preset
    // must leave it alone.
    wave.ed.msegLoopStart = 0.3f;
    wave.ed.applyPresetsMenuResult (1, {});
    EXPECT_FLOAT_EQ (wave.ed.msegLoopStart, 0.3f);

    mseg.ed.applyPresetsMenuResult (6, {});
    const auto first = mseg.ed.nodes;
    mseg.ed.applyPresetsMenuResult (6, {});
    ASSERT_EQ (first.size(), 9u);
    ASSERT_EQ (mseg.ed.nodes.size(), 9u);
    bool differ = false;
    // Compares the eight random steps and leaves out the ninth node, which is the fixed end at 0.
    // One differing step is enough, since single steps may coincide.
    for (size_t i = 0; i < 8; ++i)
        differ = differ || first[i].y != mseg.ed.nodes[i].y;
    EXPECT_TRUE (differ);
    EXPECT_EQ (mseg.ed.nodes.back().y, 0.0f);
    EXPECT_EQ (mseg.ed.undoStack.size(), 3u);
}

TEST (DrawEditorPresets, UserFilesLoadUnscaledAndBadFilesChangeNothing)
{
    PresetEditor p;
    p.wave();
    // The same arch as the built-in one, stored in 0..1. Its levels are still stretched to the
    // wave's range, but its curvature must stay 0.414 where the built-in would give 0.828.
    p.write ("arch.mseg", "N 0,0 0.5,1 1,0 | 0.414 0.414 | 0 0 | L 0 1");
    p.write ("broken.mseg", "X 0,0 1,1");
    p.write ("short.mseg", "N 0.5,0.5");
    p.write ("nan.mseg", "N 0,nan 0.5,inf 1,1 | nan 0 | 0 0 | L 0 1");
    const auto files = fenkcurvepresets::listPresetFiles (p.folder, "*.mseg");
    auto file = [&] (const char* name) { return p.folder.getChildFile (name); };

    EXPECT_TRUE (p.ed.loadCurvePresetFile (file ("arch.mseg")));
    EXPECT_NEAR (p.ed.curvatures[0], 0.414f, 1.0e-6f) << "user files are never rescaled";
    EXPECT_EQ (p.ed.nodes[0].y, -1.0f);
    const auto kept = p.ed.nodes;
    // A wrong leading letter, a single node and a file that does not exist: each must be refused
    // before the nodes or the undo stack are touched.
    for (const char* bad : { "broken.mseg", "short.mseg", "missing.mseg" })
    {
        EXPECT_FALSE (p.ed.loadCurvePresetFile (file (bad))) << bad;
        EXPECT_EQ (p.ed.nodes.size(), kept.size());
    }
    EXPECT_EQ (p.ed.undoStack.size(), 1u);
    // An empty model is ignored in the same way, without an undo step.
    p.ed.loadCurveModel ({}, false);
    EXPECT_EQ (p.ed.undoStack.size(), 1u);

    // Not-finite numbers read as 0.
    EXPECT_TRUE (p.ed.loadCurvePresetFile (file ("nan.mseg")));
    // The unreadable level becomes 0 in the file's 0..1 range, which is -1 in a wave; the infinite
    // one at the second node goes the same way.
    EXPECT_EQ (p.ed.nodes[0].y, -1.0f);
    EXPECT_EQ (p.ed.nodes[1].y, -1.0f);
    EXPECT_EQ (p.ed.curvatures[0], 0.0f);
}

TEST (DrawEditorPresets, SaveAsWritesOneCleanLineInThePresetFolder)
{
    PresetEditor p;
    p.wave();
    // Levels are saved in 0..1, so the middle node's 0.5 is written as (0.5 + 1) / 2 = 0.75.
    // Curvatures and types go out unchanged.
    p.ed.nodes = { { 0.0f, -1.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } };
    p.ed.curvatures = { 0.25f, -0.5f };
    p.ed.segmentTypes = { 0, 2 };
    // The outer spaces are trimmed and the slash becomes an underscore, so the name cannot lead
    // into a subfolder.
    p.save ("  x/y  ", false);
    const auto saved = p.folder.getChildFile ("x_y.mseg");
    ASSERT_TRUE (saved.existsAsFile());
    const auto bytes = bytesOf (saved);
    EXPECT_EQ (bytes, "N 0.0000,0.0000 0.5000,0.7500 1.0000,1.0000 | 0.2500 -0.5000 | 0 2 | L 0.0000 1.0000");

    // Saving and loading in the same mode gives the nodes back.
    p.ed.resetToFlatZero();
    // The curve was reset first, so the value checked next has to come from the file and not from
    // the nodes that were saved.
    ASSERT_TRUE (p.ed.loadCurvePresetFile (saved));
    EXPECT_NEAR (p.ed.nodes[1].y, 0.5f, 1.0e-6f);

    // A leading "~" is a plain name here; a name of spaces, or CANCEL, saves nothing.
    p.save ("~x", false);
    p.save ("   ", false);
    p.save ("other", false, 0);
    EXPECT_EQ (p.fileNames(), juce::StringArray ({ "x_y.mseg", "~x.mseg" }));
    EXPECT_EQ (fenkcurvepresets::cleanPresetName (" a\\b:c*d?e\"f<g>h|i "), "a_b_c_d_e_f_g_h_i");

    // MSEG saves its loop markers; values stay 0..1.
    PresetEditor m;
    m.mseg ("N 0,0.2 1,0.4 | 0.1 | 0 | L 0.25 0.5");
    m.save ("loop", false);
    EXPECT_EQ (bytesOf (m.folder.getChildFile ("loop.mseg")), "N 0.0000,0.2000 1.0000,0.4000 | 0.1000 | 0 | L 0.2500 0.5000");
}

TEST (DrawEditorPresets, AFailedWriteShowsSaveFailedAndKeepsWhatWasThere)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PresetEditor p;
    p.mseg();
    p.show();
    // The target name is taken by a folder: the replacement cannot land.
    const auto blocked = p.folder.getChildFile ("taken.mseg");
    // The folder is given a file so that it is not empty, and the check further down can show that
    // the failed save left its contents alone.
    blocked.createDirectory();
    blocked.getChildFile ("keep.txt").replaceWithText ("old");
    // Alerts are counted relative to this number, so one that is already open does not upset the
    // test.
    const auto before = FenkDialogs::openAlerts().size();
    p.save ("taken", false);
    ASSERT_EQ (FenkDialogs::openAlerts().size(), before + 1);
    auto* alert = FenkDialogs::openAlerts().back();
    EXPECT_EQ (alert->getName(), "SAVE FAILED");
    EXPECT_TRUE (alert->getMessageText().startsWith ("Could not write " + blocked.getFullPathName())) << alert->getMessageText();
    EXPECT_EQ (blocked.getChildFile ("keep.txt").loadFileAsString(), "old");
    // The alert closes through the message loop, hence the pumping until the count is back before
    // the editor leaves the desktop.
    alert->exitModalState (1);
    fenkuitest::pumpUntil ([&] { return FenkDialogs::openAlerts().size() == before; }, 10000);
    p.ed.removeFromDesktop();
}

TEST (DrawEditorPresets, TheRealMenusAndDialogsOpenOnce)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PresetEditor p;
    p.wave();
    p.show();
    // Dismissing returns true when a menu was active, so pumping until then both waits for the
    // menu to appear and closes it. If none opens, the wait runs out and the result is false.
    auto opensAMenu = [] (const std::function<void()>& open) {
        open();
        return fenkuitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 10000);
    };
    for (auto* button : { &p.ed.presetsButton, &p.ed.seedButton, &p.ed.brushButton, &p.ed.specButton })
        EXPECT_TRUE (opensAMenu ([button] { button->onClick(); })) << button->getButtonText();
    EXPECT_TRUE (opensAMenu ([&] { p.ed.simplifyButton.onRightClick(); }));
    // Menu replies arrive through the message loop; they need time to be delivered before the undo
    // stack can show that they changed nothing.
    fenkuitest::pumpFor (50);
    EXPECT_TRUE (p.ed.undoStack.empty()) << "dismissed menus change nothing";
    p.ed.removeFromDesktop();

    // EQ: the presets menu, a band's type menu and the EQ save dialog.
    PresetEditor eq;
    eq.eq ("E 0 | N PEAK,1000,0,1,1");
    eq.show();
    EXPECT_TRUE (opensAMenu ([&] { eq.ed.presetsButton.onClick(); }));
    EXPECT_TRUE (opensAMenu ([&] { eq.ed.showEqTypeMenuFor (0); }));
    const auto alertsBefore = FenkDialogs::openAlerts().size();
    eq.ed.showEqPresetSaveAsDialog();
    ASSERT_EQ (FenkDialogs::openAlerts().size(), alertsBefore + 1);
    auto* eqAlert = FenkDialogs::openAlerts().back();
    EXPECT_EQ (eqAlert->getName(), "SAVE EQ PRESET");
    eqAlert->getTextEditor ("name")->setText ("mine");
    eqAlert->exitModalState (1);
    // The file is written when the dialog's reply is delivered, not inside exitModalState(), so
    // the test waits for it to appear.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return eq.folder.getChildFile ("mine.fenkeq").existsAsFile(); }, 10000));
    fenkuitest::pumpUntil ([&] { return FenkDialogs::openAlerts().size() == alertsBefore; }, 10000);
    eq.ed.removeFromDesktop();

    // The first editor is used again, now in MSEG mode, for the curve preset dialog.
    p.mseg();
    p.show();

    const auto before = FenkDialogs::openAlerts().size();
    p.ed.showPresetSaveAsDialog();
    ASSERT_EQ (FenkDialogs::openAlerts().size(), before + 1);
    auto* alert = FenkDialogs::openAlerts().back();
    EXPECT_EQ (alert->getName(), "SAVE CURVE PRESET");
    ASSERT_NE (alert->getTextEditor ("name"), nullptr);
    alert->getTextEditor ("name")->setText ("typed");
    alert->exitModalState (1);
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return p.folder.getChildFile ("typed.mseg").existsAsFile(); }, 10000));
    fenkuitest::pumpUntil ([&] { return FenkDialogs::openAlerts().size() == before; }, 10000);

    // Without a folder link SAVE AS opens nothing.
    p.ed.getPresetFolder = nullptr;
    p.ed.showPresetSaveAsDialog();
    // The count must be unchanged from before the first dialog, which was waited out above.
    EXPECT_EQ (FenkDialogs::openAlerts().size(), before);
    p.ed.removeFromDesktop();
}

//==============================================================================
// EQ presets

TEST (DrawEditorEqPresets, MenuBuiltInsAndUserFiles)
{
    PresetEditor p;
    p.eq();
    // The .mseg file must stay out of this menu, just as the .fenkeq file stays out of the curve
    // menu.
    for (const char* name : { "b.fenkeq", "A.fenkeq", "c.fenkeq", "z.mseg" })
        p.write (name, "E 0 | N PEAK,100,6,1,1");
    juce::Array<juce::File> files;
    auto menu = p.ed.buildEqPresetsMenu (files);
    const std::vector<std::pair<int, juce::String>> want {
        { 0, "#BUILT-IN" }, { 1, "FLAT" },      { 2, "LOW CUT" }, { 3, "HIGH CUT" }, { 4, "PRESENCE" },
        { 5, "SMILE" },     { 6, "TILT UP" },   { 7, "TILT DOWN" }, { 8, "TELEPHONE" }, { 0, "---" },
        { 0, "#USER" },     { 100, "A" },       { 101, "b" },      { 102, "c" },        { 0, "---" },
        { saveAsId, "SAVE AS..." },
    };
    EXPECT_EQ (menuRows (menu), want);

    // The PRESETS button picks the EQ menu in EQ mode: shown for real elsewhere; here the reply.
    p.ed.applyEqPresetsMenuResult (101, files);
    // Id 101 is the second file, b.fenkeq. Its one band replaces those that were open, and the
    // node's y holds the gain of 6 dB directly.
    ASSERT_EQ (p.ed.nodes.size(), 1u);
    EXPECT_EQ (p.ed.nodes[0].y, 6.0f);
    EXPECT_EQ (p.ed.undoStack.size(), 1u);
}

TEST (DrawEditorEqPresets, TelephoneFromPenLoadsThreeBandsInNodes)
{
    PresetEditor p;
    p.eq ("E 1");
    // The editor gets its response curve through this link; here the model computes it at 48 kHz,
    // which is what fills the samples checked below.
    p.ed.evalEqResponse = [] (const fenkpost::FenkEqModel& m, const float* hz, float* db, int n) {
        m.responseDb (48000.0, hz, db, n);
    };
    ASSERT_EQ (p.ed.tool, FenkDrawEditor::toolPen);
    p.ed.applyEqPresetsMenuResult (8, {});
    EXPECT_EQ (p.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_EQ (p.ed.toolButton.getButtonText(), "NODES");
    EXPECT_EQ (p.ed.eqBandTypes, (std::vector<int> { fenkpost::eqHighPass, fenkpost::eqPeak, fenkpost::eqLowPass }));
    // A node's x is a position on the frequency axis, so it is converted back to Hz and compared
    // with a tolerance that grows with the frequency.
    const float hz[] = { 300.0f, 1500.0f, 3400.0f }, gains[] = { 0.0f, 3.0f, 0.0f }, qs[] = { 0.9f, 1.2f, 0.9f };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (FenkDrawEditor::eqFrequencyAt (p.ed.nodes[i].x), hz[i], hz[i] * 1.0e-4f);
        EXPECT_EQ (p.ed.nodes[i].y, gains[i]);
        EXPECT_EQ (p.ed.eqBandQs[i], qs[i]);
    }
    EXPECT_EQ (p.ed.undoStack.size(), 1u);
    // The response follows at once: the curve is cut well below 300 Hz.
    EXPECT_LT (p.ed.samples.front(), -20.0f);

    p.ed.undo();
    // The tool belongs to the undone state too: loading a preset switched to NODES, and undo
    // returns to the pen.
    EXPECT_EQ (p.ed.tool, FenkDrawEditor::toolPen);
    p.ed.loadBuiltInEqPreset (7);
    // The table counts from 0, one less than the menu ids, so 7 is TELEPHONE and loads, while 8
    // and -1 are out of range. The undo above emptied the stack, which leaves the one step of
    // index 7.
    p.ed.loadBuiltInEqPreset (8);
    p.ed.loadBuiltInEqPreset (-1);
    EXPECT_EQ (p.ed.undoStack.size(), 1u) << "indices outside the table do nothing";
}

TEST (DrawEditorEqPresets, UnreadableFilesLoadTheDefaultBandsWithAnUndoStep)
{
    PresetEditor p;
    p.eq ("E 0 | N PEAK,700,5,1,1");
    p.write ("junk.fenkeq", "nothing an EQ could use");
    for (const char* name : { "junk.fenkeq", "missing.fenkeq" })
    {
        // Unlike a curve preset, an EQ file that cannot be read still replaces the bands, so each
        // of the two loads adds an undo step.
        p.ed.loadEqPresetFile (p.folder.getChildFile (name));
        ASSERT_EQ (p.ed.nodes.size(), 4u) << name;
        EXPECT_EQ (p.ed.eqBandTypes, (std::vector<int> { fenkpost::eqLowShelf, fenkpost::eqPeak, fenkpost::eqPeak,
                                                          fenkpost::eqHighShelf }));
    }
    EXPECT_EQ (p.ed.undoStack.size(), 2u);
    p.ed.undo();
    p.ed.undo();
    // Two undos pass back over both loads to the single band the editor was opened with.
    ASSERT_EQ (p.ed.nodes.size(), 1u);
    EXPECT_EQ (p.ed.nodes[0].y, 5.0f);
}

TEST (DrawEditorEqPresets, SaveWritesOneLineOfEqText)
{
    PresetEditor p;
    p.eq ("E 0 | N PEAK,1000,0,1,1");
    p.save ("  my/eq  ", true);
    const auto saved = p.folder.getChildFile ("my_eq.fenkeq");
    ASSERT_TRUE (saved.existsAsFile());
    // The file must hold exactly the text the editor writes for its current bands, without a line
    // end.
    EXPECT_EQ (bytesOf (saved), p.ed.writeEqText());
    EXPECT_TRUE (bytesOf (saved).startsWith ("E 0 | N PEAK,")) << bytesOf (saved);
    EXPECT_FALSE (bytesOf (saved).containsAnyOf ("\r\n"));
    p.save ("~eq", true);
    p.save (" ", true);
    EXPECT_EQ (p.fileNames(), juce::StringArray ({ "my_eq.fenkeq", "~eq.fenkeq" }));

    // Loading it back gives the same bands.
    p.ed.loadBuiltInEqPreset (4);
    // A built-in preset was loaded in between, so finding one band again shows that it came from
    // the file.
    p.ed.loadEqPresetFile (saved);
    ASSERT_EQ (p.ed.nodes.size(), 1u);
    // The frequency has passed through text and an axis position, hence the small tolerance
    // instead of an exact match.
    EXPECT_NEAR (FenkDrawEditor::eqFrequencyAt (p.ed.nodes[0].x), 1000.0f, 0.1f);
}
