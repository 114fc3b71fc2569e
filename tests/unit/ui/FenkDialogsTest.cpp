// Alerts are real top-level windows from their construction on: every test
// here needs the window manager of the test session.
#include "FenkRealWindowSupport.h"
#include "FenkUiTestSupport.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <algorithm>

using FenkDialogs::Alert;
using fenkuitest::pumpUntil;

namespace
{
// Sets the global fenkDialogScale for one scope and puts the previous value back on exit, also
// when an ASSERT leaves the test early. The loops below declare it before the alert, so the alert
// is destroyed while the scale still holds.
struct ScopedDialogScale
{
    explicit ScopedDialogScale (float s) : previous (fenkDialogScale) { fenkDialogScale = s; }
    ~ScopedDialogScale() { fenkDialogScale = previous; }
    float previous;
};

// Looks at direct children only and keeps their order, so element 0 is the first button among
// them. The pointers belong to the alert and end with it.
std::vector<juce::Button*> buttonsOf (juce::Component& alert)
{
    std::vector<juce::Button*> found;
    for (auto* c : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c))
            found.push_back (b);
    return found;
}

// Compares addresses and never dereferences the pointer, so a test can keep asking about an alert
// that has been dismissed in the meantime.
bool isOpen (const Alert* alert)
{
    const auto& alerts = FenkDialogs::openAlerts();
    return std::find (alerts.begin(), alerts.end(), alert) != alerts.end();
}

// Takes the back of the open list, where the alert opened last is expected, and gives null when
// none is open. Tests that open an alert through a FenkDialogs function use this to get hold of
// it.
Alert* newestAlert()
{
    const auto& alerts = FenkDialogs::openAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

// Two fields are needed to see the layout shift: when the first one grows, the second has to move
// down. Return ends the alert with 1 and escape with 0.
std::unique_ptr<Alert> twoFieldAlert()
{
    auto alert = std::make_unique<Alert> ("RENAME", "Give the preset a name.");
    alert->addTextEditor ("name", "Lead");
    alert->addTextEditor ("author", "");
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return alert;
}
} // namespace

TEST (FenkAlerts, FieldsGrowWithTheScaleAndTheButtonsMakeRoom)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // fieldHeight is what each field measures after growing from 22; buttonShift is how far the
    // buttons and the alert's lower edge move down.
    struct Case { float scale; int fieldHeight; int buttonShift; };
    // The heights follow 22 times the scale, with the scale held between 1 and 2, so 0.5 stays at
    // 22 and 1.5 gives 33. Both fields grow, which makes 2 * (44 - 22) = 44 at scale 2; the 36 of
    // slack absorb most of it and leave a shift of 44 - 36 = 8.
    const Case cases[] = {
        { 1.0f, 22, 0 }, { 1.02f, 22, 0 }, { 0.5f, 22, 0 },
        { 2.0f, 44, 8 },   // 44 of growth against 36 of slack
        { 3.0f, 44, 8 },   // the growth stops at scale 2
        { 1.5f, 33, 0 },   // 22 of growth fits the slack
    };
    for (const auto& c : cases)
    {
        ScopedDialogScale scale (c.scale);
        auto alert = twoFieldAlert();
        auto* first = alert->getTextEditor ("name");
        auto* second = alert->getTextEditor ("author");
        // The positions are read before the fields grow, since the checks below compare against
        // this first layout.
        const int firstY = first->getY(), secondY = second->getY();
        const int buttonY = buttonsOf (*alert)[0]->getY(), height = alert->getHeight();

        alert->growFieldsForScale();
        EXPECT_EQ (first->getHeight(), c.fieldHeight) << "scale " << c.scale;
        EXPECT_EQ (second->getHeight(), c.fieldHeight) << "scale " << c.scale;
        EXPECT_EQ (first->getY(), firstY);
        // The second field moves by the growth of the first one alone, 22 at scale 2; its own
        // growth extends below it and shows up only in the buttons' shift.
        EXPECT_EQ (second->getY(), secondY + (c.fieldHeight - 22)) << "scale " << c.scale;
        for (auto* b : buttonsOf (*alert))
            EXPECT_EQ (b->getY(), buttonY + c.buttonShift) << "scale " << c.scale;
        // The alert gets taller by exactly what the buttons moved, so the margin beneath them
        // stays the same.
        EXPECT_EQ (alert->getHeight(), height + c.buttonShift) << "scale " << c.scale;
    }
}

TEST (FenkAlerts, TheLowestFieldKeepsSixteenTimesTheScaleAboveTheButtons)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    for (float s : { 1.0f, 1.5f, 2.0f, 0.5f })
    {
        ScopedDialogScale scale (s);
        Alert alert ("UPDATE", "A new version is out.");
        alert.addButton ("OK", 1);
        // A JUCE alert does not own its custom components, and notes is destroyed before alert.
        // That is why each pass ends with removeCustomComponent.
        juce::Component notes;
        notes.setSize (300, 120);
        alert.addCustomComponent (&notes);
        auto* ok = buttonsOf (alert)[0];
        // Placing the box by hand makes the starting gap exactly 0, so the gap measured afterwards
        // comes from ensureButtonGap alone.
        notes.setBounds (notes.getX(), ok->getY() - 120, 300, 120); // its bottom touches the button
        const int height = alert.getHeight();

        alert.ensureButtonGap();
        // Scale 1.5 gives 24 and 2.0 gives 32; 0.5 is raised to 1 and gives 16.
        const int gap = juce::roundToInt (16.0f * juce::jlimit (1.0f, 2.0f, s));
        EXPECT_EQ (ok->getY() - notes.getBottom(), gap) << "scale " << s;
        EXPECT_EQ (alert.getHeight(), height + gap) << "scale " << s;

        // Enough room already: nothing moves.
        const int placed = ok->getY();
        alert.ensureButtonGap();
        EXPECT_EQ (ok->getY(), placed);
        alert.removeCustomComponent (0);
    }
}

TEST (FenkAlerts, MessageAnswersReturnAndEscapeLikeOk)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    for (int key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        // The callback holds this counter by reference, so each pass waits for the call and for
        // the alert to close before the counter leaves scope.
        int calls = 0;
        FenkDialogs::fenkShowMessage (nullptr, juce::MessageBoxIconType::InfoIcon, "PACK INSTALLED", "Done.",
                                      [&calls] { ++calls; });
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        ASSERT_EQ (buttonsOf (*alert).size(), 1u);
        auto* ok = buttonsOf (*alert)[0];
        EXPECT_EQ (ok->getButtonText(), "OK");
        // A property that was never set reads as a void var, which converts to false, so a missing
        // flag fails here too.
        EXPECT_TRUE ((bool) ok->getProperties()["fkDefaultButton"]);
        ASSERT_TRUE (pumpUntil ([&] { return alert->isShowing(); }));

        // Without an owner: centred on the screen and kept on top.
        EXPECT_TRUE (alert->isAlwaysOnTop());
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        // One pixel of tolerance covers the integer halving of odd widths.
        EXPECT_LE (std::abs (alert->getBounds().getCentreX() - screen.getCentreX()), 1);
        EXPECT_FALSE (alert->isFollowingOwner());

        // The call goes through juce::Component, where keyPressed is public, and virtual dispatch
        // still reaches the alert's own handler. Handing the key over directly makes the test
        // independent of keyboard focus.
        EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key)));
        ASSERT_TRUE (pumpUntil ([&] { return calls > 0 && ! isOpen (alert); }));
        // Keeps the message loop running a little longer, so that a late second call would still
        // be counted.
        fenkuitest::pumpFor (30);
        EXPECT_EQ (calls, 1) << "key " << key;
    }

    // An empty function dismisses cleanly.
    FenkDialogs::fenkShowMessage (nullptr, juce::MessageBoxIconType::NoIcon, "T", "M", {});
    auto* plain = newestAlert();
    ASSERT_NE (plain, nullptr);
    // Ends the modal state with result 1 directly, without a key or a button.
    plain->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! isOpen (plain); }));
}

TEST (FenkAlerts, WriteErrorNamesTheOperationAndTheFullPath)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The test writes nothing to this path; it only has to turn up in the message.
    const auto file = juce::File ("/tmp/fenk-no-such-folder/Lead.fenkpreset");
    EXPECT_EQ (FenkDialogs::writeErrorText (file, "write"),
               "Could not write /tmp/fenk-no-such-folder/Lead.fenkpreset\n\nCheck that the folder exists and is writable.");
    FenkDialogs::showWriteError (nullptr, "SAVE FAILED", file, "write");
    auto* alert = newestAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "SAVE FAILED");
    EXPECT_EQ (alert->getMessageText(), FenkDialogs::writeErrorText (file, "write"));
    // Dismissed and waited for, so that the alert does not stay in the open list for later tests.
    alert->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! isOpen (alert); }));
}

TEST (FenkAlerts, OwnerBorderOutlinesTheAlertAndClosingTheOwnerStopsFollowing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto editor = std::make_unique<juce::DocumentWindow> ("editor", juce::Colours::black, 0);
    auto* panel = new juce::Component();
    // The window takes ownership of the panel, so resetting editor below deletes both, and panel
    // must not be dereferenced after that.
    editor->setContentOwned (panel, false);
    editor->setSize (600, 400);
    editor->setVisible (true);
    // The index is set on the window while prepareAlert receives the panel inside it, so the
    // border has to be found by way of the panel's parents.
    fenkSetBorderIdx (editor.get(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }));

    Alert alert ("RENAME FAILED", "The name is taken.");
    alert.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    FenkDialogs::prepareAlert (alert, panel);
    // 0x66 is 102 of 255, which makes the outline 40 percent opaque.
    EXPECT_EQ (alert.findColour (juce::AlertWindow::outlineColourId), fenkBorderColour (3).withAlpha ((juce::uint8) 0x66));
    EXPECT_EQ (alert.getFollowedOwner(), panel);
    EXPECT_TRUE (alert.isFollowingOwner());
    EXPECT_FALSE (alert.isAlwaysOnTop()); // owned by the editor's window instead
    EXPECT_EQ (alert.getBounds().getCentre(), panel->getScreenBounds().getCentre());

    editor.reset();
    // The alert stops following some time after its owner is gone rather than at once, hence the
    // pumping and the long limit.
    ASSERT_TRUE (pumpUntil ([&] { return ! alert.isFollowingOwner(); }, 10000));
    EXPECT_TRUE (isOpen (&alert)); // the alert itself stays until dismissed

    // No border index anywhere: the look-and-feel's outline stays.
    Alert plain ("T", "M");
    const auto outline = plain.findColour (juce::AlertWindow::outlineColourId);
    FenkDialogs::prepareAlert (plain, nullptr);
    EXPECT_EQ (plain.findColour (juce::AlertWindow::outlineColourId), outline);
}

TEST (FenkAlerts, SkinnedAlertsDimTheirTextAndFrostTheirFields)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The skin has to be selected before the alert is built, because the skinned look is expected
    // right after construction, before prepareAlert runs.
    fenkuitest::ScopedSkin skin (1);
    auto alert = twoFieldAlert();
    EXPECT_TRUE (alert->isSkinnedLookOn());
    EXPECT_EQ (alert->findColour (juce::AlertWindow::textColourId), fenkScaleAlpha (fenkpalette::text, 0.8));
    FenkDialogs::prepareAlert (*alert, nullptr);
    auto* field = alert->getTextEditor ("name");
    EXPECT_TRUE ((bool) field->getProperties()["fkFrost"]);
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_TRUE (alert->isTickerRunning());

    // Back to DEFAULT: the next skin tick removes the frost.
    fenkcarapace::selectedSkin.store (0);
    // Calling the tick by hand fixes the moment of the change instead of waiting for the running
    // ticker.
    alert->tick();
    EXPECT_FALSE (alert->isSkinnedLookOn());
    EXPECT_FALSE (field->getProperties().contains ("fkFrost"));
    // Asks whether an override exists rather than which colour results: the override must be gone
    // for the look-and-feel's text colour to apply again.
    EXPECT_FALSE (alert->isColourSpecified (juce::AlertWindow::textColourId));

    // HIGH CONTRAST keeps the skinned text at full opacity.
    const bool contrast = fenkpalette::highContrast;
    fenkSetHighContrast (true);
    // The selected skin is 0 by now, so the skinned look is switched on directly.
    alert->setSkinActive (true);
    EXPECT_EQ (alert->findColour (juce::AlertWindow::textColourId).getAlpha(), fenkpalette::text.getAlpha());
    fenkSetHighContrast (contrast);
}

TEST (FenkAlerts, NewestLookAndFeelServesAlertsAndOpenAlertsMoveWhenItGoes)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto older = std::make_unique<FenkLookAndFeel>();
    auto newer = std::make_unique<FenkLookAndFeel>();
    fenkRegisterLookAndFeel (older.get());
    fenkRegisterLookAndFeel (newer.get());
    // A second entry would outlast the single unregister call below, and the alert would then not
    // move on to the older look-and-feel.
    fenkRegisterLookAndFeel (newer.get()); // kept once
    {
        Alert alert ("T", "M");
        EXPECT_EQ (&alert.getLookAndFeel(), newer.get());
        EXPECT_TRUE (alert.lookAndFeelFromRegistry);
        Alert unrelated ("U", "M");
        juce::LookAndFeel_V4 own;
        unrelated.setLookAndFeel (&own);
        // With the flag off, the look-and-feel counts as the alert's own choice, so unregistering
        // others must leave it in place.
        unrelated.lookAndFeelFromRegistry = false;

        fenkUnregisterLookAndFeel (newer.get()); // the newer editor closes
        EXPECT_EQ (&alert.getLookAndFeel(), older.get());
        EXPECT_TRUE (alert.lookAndFeelFromRegistry);
        EXPECT_EQ (&unrelated.getLookAndFeel(), &own);

        fenkUnregisterLookAndFeel (older.get()); // no editor left: the default one
        EXPECT_EQ (&alert.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        EXPECT_FALSE (alert.lookAndFeelFromRegistry);
        // own is declared after unrelated and therefore destroyed first, so the alert has to let
        // go of it before the scope ends.
        unrelated.setLookAndFeel (nullptr);
    }
    Alert later ("T", "M");
    EXPECT_FALSE (later.lookAndFeelFromRegistry);
}

TEST (FenkAlerts, NotesBoxScalesAndFillsItself)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FenkLookAndFeel lnf;
    for (float s : { 1.0f, 2.0f, 3.0f })
    {
        ScopedDialogScale scale (s);
        FenkDialogs::AlertNotesBox box ("Line one\nLine two", lnf);
        // The notes box shrinks down to 0.75, unlike the fields, which stop at 1. Scale 1 gives
        // 440 by 208; scale 2 gives 880 by 416, from 415.8 rounded, and scale 3 gives the same.
        const float c = juce::jlimit (0.75f, 2.0f, s);
        EXPECT_EQ (box.getWidth(), juce::roundToInt (440.0f * c));
        EXPECT_EQ (box.getHeight(), juce::roundToInt (207.90001f * c));
        EXPECT_EQ (box.getEditor().getBounds(), box.getLocalBounds());
        EXPECT_TRUE (box.getEditor().isReadOnly());
        EXPECT_EQ (box.getEditor().getText(), "Line one\nLine two");
    }
}

TEST (FenkAlerts, FileChooserRestoresAlwaysOnTopBeforeTheCallback)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    juce::Component floating;
    floating.setAlwaysOnTop (true);
    fenkdesktop::registerWindow (&floating);
    // The last argument turns the native dialog off, so the chooser is a JUCE component that the
    // modal manager can count and cancel.
    juce::FileChooser chooser ("Pick", juce::File::getSpecialLocation (juce::File::tempDirectory), "*", false);
    int calls = 0;
    bool onTopInCallback = false;
    FenkDialogs::launchFileChooser (chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [&] (const juce::FileChooser&) {
                                        ++calls;
                                        // Recorded inside the callback, because a check made
                                        // afterwards would also pass if the window were raised
                                        // again only later.
                                        onTopInCallback = floating.isAlwaysOnTop();
                                    });
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_FALSE (floating.isAlwaysOnTop()); // lowered while the chooser is open
    // Cancelling stands for a user who picks nothing; the callback still has to run, and once
    // only.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (pumpUntil ([&] { return calls > 0; }));
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onTopInCallback);
    // floating is a local, so it has to leave the window registry before it is destroyed.
    fenkdesktop::unregisterWindow (&floating);
}
