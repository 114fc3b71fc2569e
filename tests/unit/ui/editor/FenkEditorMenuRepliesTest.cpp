// Menu replies of the editor: a dismissed menu (ID 0) and IDs outside the
// listed ones change nothing, and real menus answered after the editor closed
// do nothing.
#include "FenkEditorTestSupport.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
// Flushes the parameters before the capture, so that a parameter change also shows when two of
// these texts are compared.
juce::String stateText (FenkAudioProcessor& p)
{
    p.flushParamsToState();
    return p.captureFullState().toXmlString();
}

// The real editor on the desktop, as a host shows it.
bool showEditor (EditorFixture& f)
{
    f.makeEditor();
    addEditorToDesktop (*f.editor);
    f.editor->setVisible (true);
    // The window appears asynchronously, so the message loop runs until it does; false means it
    // did not show in time.
    return fenkuitest::pumpUntil ([&] { return f.editor->isShowing(); });
}
} // namespace

TEST (EditorMenuReplies, DismissedOrUnlistedChoicesChangeNothing)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const auto before = stateText (p);
    const int undoSteps = p.undoManager.getUndoDescriptions().size();
    const auto listed = c.presetsForTagFilter();
    // The assign menu itself is thrown away: the test needs the map of IDs it filled. An empty map
    // would let the ID guard in the loop pass everything.
    FenkModTargetItemMap items;
    (void) c.buildSlotAssignMenu (0, items);
    ASSERT_FALSE (items.empty());

    for (int id : { 0, -1, 5, 99, 99999, 123456 })
    {
        c.handlePresetMenuResult (id, listed);
        // Positive IDs go in as 0 here, so this handler sees 0, -1, 0, 0, 0, 0.
        c.handleAnchorChoice (0, id <= 0 ? id : 0);
        if (items.count (id) == 0)   // an ID the menu did not list
            c.handleAssignMenuChoice (0, id, items);
        // The 5 is passed as 0, so this handler gets 0, -1, 0, 99, 99999, 123456.
        c.handlePresetFileMenuResult (id == 5 ? 0 : id);
        c.handleModSyncDivChoice (0, true, 0);
        c.handleKnobMenuResult ("cutoff", -1, nullptr);
        c.handleKnobMenuResult ("", 0, nullptr);
    }
    EXPECT_EQ (stateText (p), before);
    // Counted apart from the state text, because an undo step can be recorded without changing the
    // state.
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), undoSteps);
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
}

TEST (EditorMenuReplies, MenusAnsweredAfterTheEditorClosedDoNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    ASSERT_TRUE (showEditor (f));
    auto& c = f.content();
    auto& p = *f.processor;
    c.presetLibrary.presetEntries.clear();
    c.showPresetMenu();
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }, 10000));
    const auto before = stateText (p);

    // From here c refers to a destroyed component; p stays valid because the fixture still owns
    // the processor. The pump lets pending messages run before the menu is dismissed.
    f.editor.reset();   // the menu's target goes with the editor
    fenkuitest::pumpFor (100);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }, 10000));
    EXPECT_EQ (stateText (p), before);
}

TEST (EditorMenuReplies, AnAlertConfirmedAfterTheEditorClosedDeletesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    ASSERT_TRUE (showEditor (f));
    auto& c = f.content();
    const auto file = c.presetsDir().getChildFile ("User/Keep Me.xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<FENK/>"));
    PresetEntry entry;
    entry.file = file;
    entry.meta.name = "Keep Me";
    c.confirmDeletePresetEntry (entry);
    FenkDialogs::Alert* alert = nullptr;
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] {
        for (auto* a : FenkDialogs::openAlerts())
            if (a->getName() == "DELETE PRESET")
                alert = a;
        return alert != nullptr;
    }));
    // The alert may or may not outlive the editor. A SafePointer turns null if it is deleted, so
    // the click below is skipped in that case.
    juce::Component::SafePointer<juce::Component> alertRef (alert);

    f.editor.reset();
    fenkuitest::pumpFor (50);
    if (alertRef != nullptr)
        for (auto* child : alertRef->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "YES")
                b->triggerClick();
    // triggerClick posts its click as a message, so the file can be judged only after the loop has
    // run.
    fenkuitest::pumpFor (100);
    EXPECT_TRUE (file.existsAsFile());
    // Closes any alert still open, so that it does not stay modal into the next test.
    for (auto* a : FenkDialogs::openAlerts())
        a->exitModalState (0);
    fenkuitest::pumpFor (50);
}
