// The TUNING submenu: status texts, rows by state, MTS-ESP with and without
// a master, and the file chooser's completion (size limit, parser errors,
// names, the remembered folder).

#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "library/FenkRememberedFolders.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/processor/FakeMtsMaster.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;
namespace ids = fenksettingsmenu;

namespace
{
// Reads a text below the fixtures folder that the build passes in as FENK_TEST_FIXTURES. JUCE
// returns an empty string for a file it cannot open, so a missing fixture is not reported here.
juce::String fixtureText (const char* name)
{
    return juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning").getChildFile (name).loadFileAsString();
}

// A copied menu row. The PopupMenu is a local of tuningRows, so the tests must not hold on to its
// items.
struct Row
{
    int id;
    juce::String text;
    bool enabled, ticked, dot;
};
// Builds a fresh menu on each call, so the rows show the state at that moment and must be fetched
// again after a change. Separators stay in as rows with the text "---", and so they count in the
// indices that the tests use.
std::vector<Row> tuningRows (FenkEditorContent& c)
{
    juce::PopupMenu sub;
    c.addTuningMenu (sub);
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (sub); it.next();)
    {
        const auto& i = it.getItem();
        // The dot is recognised by the help text on the row's image; rows without an image are
        // tested for null first.
        rows.push_back ({ i.itemID, i.isSeparator ? juce::String ("---") : i.text, i.isEnabled, i.isTicked,
                          i.image != nullptr && i.image->getHelpText() == "fenkTuningDot" });
    }
    return rows;
}
// Separators come out as 0, which lets one vector check the order and the grouping of the rows
// together.
std::vector<int> idsOf (const std::vector<Row>& rows)
{
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back (r.id);
    return out;
}

struct TuningFixture : EditorFixture
{
    TuningFixture() { makeEditor(); }
    // Runs before the base fixture is torn down, so leftover alerts go while the editor still
    // exists. The loop walks a copy of the list, because deleting an alert may change the list
    // itself.
    ~TuningFixture()
    {
        for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
            delete a;
    }
    FenkAudioProcessor& p() { return *processor; }
    // Writes plain bytes with bare "\n" line ends and no byte order mark. For ASCII text the file
    // size then equals the string length on every platform, which the 1 MB check relies on.
    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folders.home().getChildFile ("tunings").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, "\n");
        return file;
    }
};
} // namespace

// The steps share one processor, so each starts from the state the one before left, and their
// order matters.
TEST (EditorTuningMenu, StatusTextFollowsTheLoadedFiles)
{
    TuningFixture f;
    auto& c = f.content();
    auto& p = f.p();
    juce::String error;
    struct Step
    {
        std::function<void()> act;
        juce::String status;
    };
    // A stored name wins over the generic text, and a map beside a scale adds " + KBM". Once the
    // name is removed, the text falls back to what is loaded: the map alone, both, then the scale
    // alone after the map is cleared.
    const Step steps[] = {
        { [] {}, "STANDARD (12-TET)" },
        { [&] { ASSERT_TRUE (p.loadTuningKbm (fixtureText ("skip-61.kbm"), "skip-61", error)) << error; }, "skip-61" },
        { [&] { p.parameters.state.removeProperty ("tuningName", nullptr); }, "KEYBOARD MAP" },
        { [&] { ASSERT_TRUE (p.loadTuningScl (fixtureText ("ji-12.scl"), "ji-12", error)) << error; }, "ji-12 + KBM" },
        { [&] { p.parameters.state.removeProperty ("tuningName", nullptr); }, "SCALA + KBM" },
        { [&] { p.clearTuningKbm(); }, "SCALA" },
        { [&] { p.resetTuning(); }, "STANDARD (12-TET)" },
    };
    for (const auto& s : steps)
    {
        // An ASSERT inside a step returns from that lambda alone, so the checks below still run
        // after a failed load.
        s.act();
        EXPECT_EQ (c.tuningStatusText(), s.status);
        const auto rows = tuningRows (c);
        ASSERT_FALSE (rows.empty());
        EXPECT_EQ (rows[0].text, s.status);
        EXPECT_FALSE (rows[0].enabled);
        EXPECT_EQ (rows[0].dot, s.status != "STANDARD (12-TET)") << s.status;
    }
}

TEST (EditorTuningMenu, RowsByStateAndNoMasterWithoutTheLibrary)
{
    TuningFixture f;
    auto& c = f.content();
    auto& p = f.p();
    // No MTS-ESP library on this machine: the menu always ends with NO MASTER.
    auto rows = tuningRows (c);
    // Nothing is loaded yet, so the rows for clearing and resetting are absent. The zeros are the
    // two separators.
    EXPECT_EQ (idsOf (rows), (std::vector<int> { 1000, 0, 1010, 1011, 0, 1014, 1015 }));
    EXPECT_EQ (rows[2].text, "LOAD SCALA (.SCL)...");
    EXPECT_EQ (rows[3].text, "LOAD KEYBOARD MAP (.KBM)...");
    EXPECT_EQ (rows[5].text, "IGNORE MTS-ESP");
    EXPECT_EQ (rows[6].text, "MTS-ESP: NO MASTER");
    EXPECT_FALSE (rows[6].enabled);

    juce::String error;
    ASSERT_TRUE (p.loadTuningKbm (fixtureText ("skip-61.kbm"), "skip-61", error));
    rows = tuningRows (c);
    // The loaded map inserts 1012 and 1013 before the second separator, which moves the MTS-ESP
    // rows from index 5 and 6 to 7 and 8.
    EXPECT_EQ (idsOf (rows), (std::vector<int> { 1000, 0, 1010, 1011, 1012, 1013, 0, 1014, 1015 }));
    EXPECT_EQ (rows[4].text, "CLEAR KEYBOARD MAP");
    EXPECT_EQ (rows[5].text, "RESET TO STANDARD TUNING");

    // The results: each edit is one undo step of the processor.
    c.handleSettingsMenuResult (ids::clearKeyboardMap, {});
    // The map was all that was loaded, and the undo step is expected to read "Reset tuning".
    EXPECT_FALSE (p.hasTuningKbm());
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset tuning");
    ASSERT_TRUE (p.loadTuningScl (fixtureText ("ji-12.scl"), "ji-12", error));
    c.handleSettingsMenuResult (ids::resetTuning, {});
    EXPECT_TRUE (p.isTuningStandard());
    EXPECT_FALSE (p.hasTuningScl());

    c.handleSettingsMenuResult (ids::ignoreMts, {});
    EXPECT_TRUE ((bool) p.parameters.state.getProperty ("tuningIgnoreMts"));
    // With the tuning back to standard the menu has its seven rows again, so index 5 is IGNORE
    // MTS-ESP and not the reset row.
    EXPECT_TRUE (tuningRows (c)[5].ticked);
    c.handleSettingsMenuResult (ids::ignoreMts, {});
    EXPECT_FALSE ((bool) p.parameters.state.getProperty ("tuningIgnoreMts"));
}

TEST (EditorTuningMenu, AMasterPausesTheScaleUntilIgnored)
{
    fenktest::FakeMtsMaster master;   // before the processor, which registers on construction
    TuningFixture f;
    auto& c = f.content();
    auto& p = f.p();
    juce::String error;
    ASSERT_TRUE (p.loadTuningScl (fixtureText ("ji-12.scl"), "ji-12", error));
    // No audio runs in this test, so the decision has to be triggered by hand before the status is
    // read.
    p.updateMtsState (false);   // the audio thread's per-block decision
    EXPECT_EQ (c.tuningStatusText(), "MTS-ESP: Fake 19-EDO");
    auto rows = tuningRows (c);
    // Stops the test here if the menu is too short, since rows[1] is read next.
    ASSERT_GE (rows.size(), 2u);
    EXPECT_EQ (rows[1].id, 1001);
    EXPECT_EQ (rows[1].text, "SCALA TUNING PAUSED: ji-12");
    EXPECT_FALSE (rows[1].enabled);
    EXPECT_TRUE (rows[0].dot);
    for (const auto& r : rows)
        EXPECT_NE (r.id, 1015);   // a master is connected

    p.parameters.state.removeProperty ("tuningName", nullptr);
    // The paused row has its own fallback, LOADED, for a scale whose name is missing.
    EXPECT_EQ (tuningRows (c)[1].text, "SCALA TUNING PAUSED: LOADED");

    c.handleSettingsMenuResult (ids::ignoreMts, {});
    // The choice is repeated so that the flag just toggled is taken into account; the scale then
    // plays a part again, and its name is gone, hence "SCALA" below.
    p.updateMtsState (false);
    EXPECT_EQ (c.tuningStatusText(), "SCALA");
    for (const auto& r : tuningRows (c))
        EXPECT_NE (r.id, 1001);
}

TEST (EditorTuningMenu, ChosenFilesLoadOrExplainWhyNot)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TuningFixture f;
    addEditorToDesktop (*f.editor);
    auto& c = f.content();
    auto& p = f.p();
    // Gives the newest alert or null, so each use that reads from it is preceded by a null check.
    auto lastAlert = [] () -> FenkDialogs::Alert* {
        return FenkDialogs::openAlerts().empty() ? nullptr : FenkDialogs::openAlerts().back();
    };

    // Cancelled: nothing is remembered, nothing loads.
    const auto rememberedBefore = fenkfolders::rememberedFolder ("tuningDir");
    // An empty File stands for a cancelled chooser. The second argument is false for a scale and
    // true for a keyboard map.
    EXPECT_FALSE (c.onTuningFileChosen ({}, false));
    EXPECT_EQ (fenkfolders::rememberedFolder ("tuningDir"), rememberedBefore);
    EXPECT_EQ (lastAlert(), nullptr);

    // Only the last extension goes from the name; the folder is remembered.
    const auto scl = f.write ("ji-12.v2.scl", fixtureText ("ji-12.scl"));
    EXPECT_TRUE (c.onTuningFileChosen (scl, false));
    EXPECT_EQ (p.getTuningName(), "ji-12.v2");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load tuning");
    EXPECT_EQ (fenkfolders::rememberedFolder ("tuningDir"), scl.getParentDirectory());
    EXPECT_EQ (lastAlert(), nullptr);
    // Kept to show that the failed load below leaves the stored scale text as it was.
    const auto tableBefore = p.parameters.state.getProperty ("tuningScl").toString();

    // A parse failure: the parser's message, the tuning unchanged.
    const auto bad = f.write ("broken.kbm", "this is no keyboard map");
    EXPECT_FALSE (c.onTuningFileChosen (bad, true));
    auto* alert = lastAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "KEYBOARD MAP");
    const auto message = alert->getMessageText();
    EXPECT_TRUE (message.startsWith ("broken.kbm could not be loaded.\n")) << message;
    EXPECT_TRUE (message.endsWith ("\nThe current tuning is unchanged.")) << message;
    // The message has three parts split by line breaks, so the text between the first and the last
    // break is the parser's own.
    const auto parserError = message.fromFirstOccurrenceOf ("\n", false, false).upToLastOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (parserError.isNotEmpty());
    EXPECT_EQ (p.parameters.state.getProperty ("tuningScl").toString(), tableBefore);
    EXPECT_FALSE (p.hasTuningKbm());
    // OK answers Return.
    static_cast<juce::Component&> (*alert).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Waits for the alert to go, so the next lastAlert() cannot return this one.
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return FenkDialogs::openAlerts().empty(); }));

    // Over 1 MB: refused before reading; exactly 1 MB is read (and parsed).
    juce::String big;
    // "! big" and its line break take 6 bytes, so 6 + 1048570 spaces give 1048576, which is 1024 *
    // 1024.
    big << "! big\n" << juce::String::repeatedString (" ", 1048576 - 6);
    const auto exact = f.write ("exact.scl", big);
    ASSERT_EQ (exact.getSize(), 1048576);
    // A comment line and blanks are no scale, so this load fails too, but with a message other
    // than the size limit's.
    EXPECT_FALSE (c.onTuningFileChosen (exact, false));
    ASSERT_NE (lastAlert(), nullptr);
    EXPECT_EQ (lastAlert()->getName(), "SCALA TUNING");
    EXPECT_FALSE (lastAlert()->getMessageText().contains ("larger than 1 MB"));
    delete lastAlert();
    // One more space makes 1048577 bytes, the smallest size that is refused.
    const auto over = f.write ("over.scl", big + " ");
    EXPECT_FALSE (c.onTuningFileChosen (over, false));
    ASSERT_NE (lastAlert(), nullptr);
    EXPECT_EQ (lastAlert()->getMessageText(),
               "over.scl could not be loaded.\nThe file is larger than 1 MB.\nThe current tuning is unchanged.");
    // The name from the first, successful load has survived all three failures.
    EXPECT_EQ (p.getTuningName(), "ji-12.v2");
}

TEST (EditorTuningMenu, NamesLoseOnlyTheLastExtension)
{
    struct Case
    {
        const char* file;
        const char* name;
    };
    // Dots in a folder name must not cut anything: "dir.v1/scale" gives "scale". A name that is
    // nothing but an extension gives an empty string.
    const Case cases[] = { { "19-edo.scl", "19-edo" }, { "a.b.c.kbm", "a.b.c" }, { "noext", "noext" },
                           { "dir.v1/scale", "scale" }, { ".scl", "" } };
    for (const auto& k : cases)
        EXPECT_EQ (FenkEditorContent::tuningNameFromFileName (k.file), juce::String (k.name)) << k.file;
}
