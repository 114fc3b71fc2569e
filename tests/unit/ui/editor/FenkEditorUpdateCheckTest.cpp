// The editor's update check: when the automatic check is due, what a reply
// stores and announces, the UPDATES submenu, and the dialog. The network is
// never reached: every test gives the holder its own fetcher.

#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/dialogs/FenkDialogs.h"
#include "ui/editor/FenkRevealInFileBrowser.h"
#include "ui/editor/FenkUpdateCheckRules.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <atomic>

using namespace fenkeditortest;
namespace ids = fenksettingsmenu;
using plim::ui::update::FetchResult;

namespace
{
// Milliseconds in a day: 24 x 60 x 60 x 1000. All times in these tests are in milliseconds.
constexpr juce::int64 day = 86400000;
constexpr juce::int64 now0 = 1800000000000;   // some time in 2027

// Builds a server answer with one version entry. The arguments go into the JSON as they are, so
// they must not contain quotes or backslashes.
juce::String reply (const juce::String& version, const juce::String& linuxLink = "https://shop.example/fenk.tar.gz",
                    const juce::String& title = "December")
{
    return R"({"success": true, "data": [{"version": ")" + version + R"(", "descriptionTitle": ")" + title
           + R"(", "descriptionBody": "<b>Faster</b> voices", "macDownloadUrl": "https://m", "windowsDownloadUrl": "https://w", "linuxTarballDownloadUrl": ")"
           + linuxLink + R"("}]})";
}
// An answer that succeeds but lists no version, which the editor has to report as up to date.
const char* upToDateReply = R"({"success": true, "data": []})";


// An editor whose update client answers from `body` (or fails), at a fixed
// clock, with the process-wide values reset.
struct UpdateFixture : EditorFixture
{
    // The order matters: the process-wide values are cleared first, and the fetcher is in place
    // before an editor exists that could start a check.
    UpdateFixture()
    {
        // 0 means that this process has not checked yet, and -1 that it has announced no version.
        fenkupdatecheck::processLastCheckMs().store (0);
        fenkupdatecheck::processHighestNotified().store (-1);
        makeProcessor();
        // Called on the client's worker thread while the test runs on the message thread, hence
        // the atomics and the lock around the body.
        processor->updateHolder.setFetcher ([this] (const std::string&, const std::function<bool()>& cancelled) {
            ++fetches;
            // Also watches cancelled(), so a client shut down while the answer is held back does
            // not wait for a finish() that never comes.
            while (hold.load() && ! cancelled())
                juce::Thread::sleep (2);
            FetchResult r;
            // A failure changes only this flag; the status stays 200 and the body is still filled
            // in, so the checks have to go by ok.
            r.ok = ! fail.load();
            r.status = 200;
            const juce::ScopedLock sl (bodyLock);
            r.body = body.toStdString();
            return r;
        });
        makeEditor();
        setUp (content());
    }
    ~UpdateFixture()
    {
        // Runs over a copy, because deleting an alert takes it out of openAlerts() and would upset
        // a loop over the list itself.
        for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
            delete a;
        // The values outlive the fixture, so a later test in the same process would otherwise find
        // this one's check and announcement.
        fenkupdatecheck::processLastCheckMs().store (0);
        fenkupdatecheck::processHighestNotified().store (-1);
    }
    // Needed for every content a test creates, before its first poll; otherwise that content would
    // use its own version, clock and link opener.
    void setUp (FenkEditorContent& c)
    {
        c.buildVersionText = "2026.11.263";
        // Reads the member at each call, so a test moves time for all its editors by changing
        // f.now.
        c.updateClock = [this] { return now; };
        c.openDownloadLink = [this] (const juce::String& link) { opened.add (link); };
    }
    void setBody (const juce::String& b)
    {
        const juce::ScopedLock sl (bodyLock);
        body = b;
    }
    // Lets the fetcher answer and polls until the check is reported (the
    // client's worker answers); later checks are held again.
    void finish (FenkEditorContent& c)
    {
        hold = false;
        // The worker only produces the answer; it is the poll on this thread that takes it over
        // and clears the pending state.
        const bool reported = fenkuitest::pumpUntil ([&] {
            c.pollUpdateCheck();
            return ! c.updateCheck.updateCheckPending;
        });
        // Set again before the assertion, which returns from the function when it fails and would
        // leave later checks running freely.
        hold = true;
        ASSERT_TRUE (reported);
    }
    // The alert opened last, or null when none is open, which the tests use to show that nothing
    // was announced.
    FenkDialogs::Alert* lastAlert() const
    {
        return FenkDialogs::openAlerts().empty() ? nullptr : FenkDialogs::openAlerts().back();
    }
    juce::String setting (const char* key) { return processor->userSettings.getString (key); }

    juce::CriticalSection bodyLock;
    juce::String body { upToDateReply };
    // Every check waits in the fetcher until finish() lets it answer: a
    // worker answering at once could end the check inside the poll that
    // started it, before the test sees it pending.
    std::atomic<bool> fail { false }, hold { true };
    std::atomic<int> fetches { 0 };
    juce::int64 now = now0;
    juce::StringArray opened;
};

// Follows the order of the child components, so comparing the result checks the order of the
// buttons as well as their texts.
std::vector<juce::String> buttonTexts (juce::Component& alert)
{
    std::vector<juce::String> texts;
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            texts.push_back (b->getButtonText());
    return texts;
}
juce::Button* buttonNamed (juce::Component& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

//==============================================================================
// Rules

TEST (EditorUpdateRules, DueOnceADayAndAfterTheClockWentBack)
{
    struct Case
    {
        juce::int64 now, last;
        bool autoOn, disabled, due;
    };
    const Case cases[] = {
        { now0, 0, true, false, true },                   // never checked
        { now0 + day, now0, true, false, true },          // exactly 24 h
        { now0 + day - 1, now0, true, false, false },     // a millisecond short
        { now0 - 1, now0, true, false, true },            // last check in the future
        { now0 + day, now0, false, false, false },        // ALWAYS CHECK off
        { now0 + day, now0, true, true, false },          // switched off by the environment
    };
    // The clock and the last check are plain arguments, so the limits can be tested to the
    // millisecond without waiting.
    for (const auto& k : cases)
        EXPECT_EQ (fenkupdatecheck::isAutoCheckDue (k.now, k.last, k.autoOn, k.disabled), k.due)
            << k.now - k.last << " " << k.autoOn << k.disabled;

    struct Env
    {
        const char* value;
        bool disabled;
    };
    // The value is judged as text and not as a number: "0" leaves the check on while "00" switches
    // it off.
    const Env envs[] = { { nullptr, false }, { "", false }, { "0", false }, { "1", true }, { "yes", true }, { "00", true } };
    for (const auto& e : envs)
        EXPECT_EQ (fenkupdatecheck::disabledByEnvironmentValue (e.value), e.disabled) << (e.value ? e.value : "null");

    EXPECT_EQ (fenkupdatecheck::parseStoredTime ("1800000000000"), 1800000000000);
    // Each text is rejected as a whole: "12x" does not become 12, and twenty digits do not fit
    // into 64 bits. The result 0 counts as never checked, so a damaged setting leads to a check
    // and does not block it.
    for (const char* bad : { "", "abc", "12x", "1-2", "99999999999999999999" })
        EXPECT_EQ (fenkupdatecheck::parseStoredTime (bad), 0) << bad;
}

TEST (EditorUpdateCheck, TheEnvironmentStopsTheAutomaticCheckButNotCheckNow)
{
    for (const char* env : { "1", "off", "0", "" })
    {
        // Made before the fixture, so the variable is in place when the editor is built, and
        // destroyed after it.
        ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", env);
        UpdateFixture f;
        auto& c = f.content();
        c.pollUpdateCheck();
        const bool keeps = juce::String (env) == "0" || juce::String (env).isEmpty();
        EXPECT_EQ (c.updateCheck.updateCheckPending, keeps) << env;
        // The fetcher is still holding the answer here, so the process's time is set when a check
        // starts. That keeps a second editor from starting one meanwhile.
        EXPECT_EQ (fenkupdatecheck::processLastCheckMs().load(), keeps ? now0 : 0) << env;
        if (keeps)
            f.finish (c);
        // Considered once per editor: a later tick does not start another.
        c.pollUpdateCheck();
        EXPECT_FALSE (c.updateCheck.updateCheckPending);

        // Goes past both the environment and the once-per-editor rule, since the user asked for
        // it.
        c.handleSettingsMenuResult (ids::updateCheckNow, {});
        EXPECT_TRUE (c.updateCheck.updateCheckPending) << env;
        f.finish (c);
        // Two fetches are the automatic one and CHECK NOW; with the automatic check switched off
        // only the second remains.
        EXPECT_EQ (f.fetches.load(), keeps ? 2 : 1) << env;
    }
}

TEST (EditorUpdateCheck, DueAtADayAndAfterAClockSetBack)
{
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", nullptr);
    struct Case
    {
        // A negative value puts the stored check into the future, as after the clock was set back.
        juce::int64 storedAgo;   // now - "updateLastCheck"
        bool due;
    };
    for (const auto& k : { Case { day, true }, Case { day - 1, false }, Case { -5000, true } })
    {
        UpdateFixture f;
        f.processor->userSettings.setValue ("updateLastCheck", juce::String (now0 - k.storedAgo));
        // Made after the setting is written, and declared after the fixture so that it is
        // destroyed before the processor it uses.
        FenkEditorContent fresh (*f.processor);   // a first tick not yet taken
        f.setUp (fresh);
        fresh.pollUpdateCheck();
        EXPECT_EQ (fresh.updateCheck.updateCheckPending, k.due) << k.storedAgo;
        // A started check is let through to its end; where none is due there is no answer to wait
        // for.
        if (k.due)
            f.finish (fresh);
    }
}

TEST (EditorUpdateCheck, OneProcessChecksOnceForAllItsEditors)
{
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", nullptr);
    UpdateFixture f;
    auto& c = f.content();
    c.pollUpdateCheck();
    ASSERT_TRUE (c.updateCheck.updateCheckPending);
    f.finish (c);
    // Stored as decimal text in milliseconds, and written once the check has succeeded.
    EXPECT_EQ (f.setting ("updateLastCheck"), juce::String (now0));
    // A second editor an hour later finds the process's check.
    f.now = now0 + 3600000;
    // One hour is 3600000 ms, short of a day, so the second editor must stay quiet.
    FenkEditorContent second (*f.processor);
    f.setUp (second);
    second.pollUpdateCheck();
    EXPECT_FALSE (second.updateCheck.updateCheckPending);

    // A failed check counts as not done for the next editor.
    f.fail = true;
    f.processor->userSettings.setValue ("updateLastCheck", juce::String (now0 - 2 * day));
    // Has to be cleared as well as the setting: it still holds the check of an hour ago, which
    // would keep the third editor from starting.
    fenkupdatecheck::processLastCheckMs().store (0);
    FenkEditorContent third (*f.processor);
    f.setUp (third);
    third.pollUpdateCheck();
    ASSERT_TRUE (third.updateCheck.updateCheckPending);
    // The time is claimed while the check runs, although this one is going to fail.
    EXPECT_EQ (fenkupdatecheck::processLastCheckMs().load(), f.now);
    f.finish (third);
    EXPECT_EQ (f.setting ("updateLastCheck"), juce::String (now0 - 2 * day));   // untouched
    // After the failure the claim is withdrawn and the earlier stored time is back, two days old,
    // so the next editor finds a check due again.
    EXPECT_EQ (fenkupdatecheck::processLastCheckMs().load(), now0 - 2 * day);
    EXPECT_EQ (f.lastAlert(), nullptr);   // silent: nobody asked
}

TEST (EditorUpdateCheck, EachVersionIsAnnouncedOncePerUserAndProcess)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", nullptr);
    UpdateFixture f;
    // The update dialog belongs to an editor that is on screen, so the editor is shown before the
    // first check.
    addEditorToDesktop (*f.editor);
    auto& c = f.content();
    // Newer than 2026.11.263 although its last number is smaller: the parts are compared as
    // numbers from the left, and 12 beats 11.
    f.setBody (reply ("2026.12.1"));
    c.pollUpdateCheck();
    f.finish (c);
    auto* alert = f.lastAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "FENK UPDATE AVAILABLE");
    EXPECT_EQ (alert->getMessageText(), "v2026.12.1 is available. You have v2026.11.263.\n\nDecember");
    EXPECT_EQ (buttonTexts (*alert), (std::vector<juce::String> { "DOWNLOAD NOW", "LATER" }));
    EXPECT_EQ (f.setting ("updateNotified"), "2026.12.1");
    EXPECT_EQ (f.setting ("updateLatestKnown"), "2026.12.1");
    EXPECT_TRUE (c.isUpdateAvailable());
    // The dot is not set by the poll itself but some time later, so the test pumps and waits for
    // up to 10 s.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return c.settingsButton.updateDot; }, 10000));
    // DOWNLOAD NOW opens the checked Linux link.
    buttonNamed (*alert, "DOWNLOAD NOW")->triggerClick();
    // The click is posted and the dialog closes through the message loop, so the opened links are
    // read only after it is gone.
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return FenkDialogs::openAlerts().empty(); }));
    EXPECT_EQ (f.opened, juce::StringArray { "https://shop.example/fenk.tar.gz" });

    // The next automatic check of another editor (a day later) finds the
    // same version and says nothing; CHECK NOW shows it again.
    f.now = now0 + day + 1;
    FenkEditorContent later (*f.processor);
    f.setUp (later);
    later.pollUpdateCheck();
    // The last check is a day and a millisecond old, so this one does run; the silence that
    // follows comes from the version having been announced, not from a skipped check.
    ASSERT_TRUE (later.updateCheck.updateCheckPending);
    f.finish (later);
    EXPECT_EQ (f.lastAlert(), nullptr);
    later.handleSettingsMenuResult (ids::updateCheckNow, {});
    f.finish (later);
    ASSERT_NE (f.lastAlert(), nullptr);
    EXPECT_EQ (f.lastAlert()->getName(), "FENK UPDATE AVAILABLE");
    // Removed by hand, so the next check for "no alert" is not confused by this one.
    delete f.lastAlert();

    // Another user of this process (a fresh settings value) is not told
    // again either: the process remembers the highest version it announced.
    f.processor->userSettings.removeValue ("updateNotified");
    // CHECK NOW renewed the time of the last check, so another full day has to pass before an
    // automatic check is due.
    f.now += day + 1;
    FenkEditorContent third (*f.processor);
    f.setUp (third);
    third.pollUpdateCheck();
    f.finish (third);
    EXPECT_EQ (f.lastAlert(), nullptr);

    // The known version never goes back.
    f.setBody (reply ("2026.11.300"));
    // 2026.11.300 is newer than the installed 2026.11.263 but older than the known 2026.12.1, so
    // the stored version has to stay as it is.
    third.handleSettingsMenuResult (ids::updateCheckNow, {});
    f.finish (third);
    EXPECT_EQ (f.setting ("updateLatestKnown"), "2026.12.1");
}

TEST (EditorUpdateCheck, UserChecksAnswerUpToDateOrFailed)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // Keeps the automatic check out, so every alert in this test comes from CHECK NOW.
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", "1");
    UpdateFixture f;
    addEditorToDesktop (*f.editor);
    auto& c = f.content();
    c.handleSettingsMenuResult (ids::updateCheckNow, {});
    f.finish (c);
    ASSERT_NE (f.lastAlert(), nullptr);
    EXPECT_EQ (f.lastAlert()->getName(), "FENK IS UP TO DATE");
    EXPECT_EQ (f.lastAlert()->getMessageText(), "You have the latest version (v2026.11.263).");
    EXPECT_EQ (f.setting ("updateLastCheck"), juce::String (now0));
    delete f.lastAlert();

    f.fail = true;
    // Moves the clock on by a second, so a failed check that wrongly stored its time would no
    // longer match now0.
    f.now += 1000;
    c.handleSettingsMenuResult (ids::updateCheckNow, {});
    f.finish (c);
    ASSERT_NE (f.lastAlert(), nullptr);
    // The user started this check and so gets told of the failure, where the automatic one stays
    // silent.
    EXPECT_EQ (f.lastAlert()->getName(), "COULDN'T CHECK FOR UPDATES");
    EXPECT_EQ (f.lastAlert()->getMessageText(), "Check your internet connection and try again.");
    EXPECT_EQ (f.setting ("updateLastCheck"), juce::String (now0));
}

TEST (EditorUpdateCheck, TheUpdatesSubmenuFollowsTheClient)
{
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", "1");
    UpdateFixture f;
    auto& c = f.content();
    // Builds the submenu anew on each call, so it shows the state at that moment. The last field
    // is true for a tick or for the update dot, which is recognised by the help text of its image.
    auto rows = [&] {
        juce::PopupMenu sub;
        c.addUpdatesMenu (sub);
        std::vector<std::tuple<int, juce::String, bool, bool>> out;
        for (juce::PopupMenu::MenuItemIterator it (sub); it.next();)
        {
            const auto& i = it.getItem();
            out.emplace_back (i.itemID, i.isSeparator ? juce::String ("---") : i.text, i.isEnabled,
                              i.isTicked || (i.image != nullptr && i.image->getHelpText() == "fenkUpdateDot"));
        }
        return out;
    };
    using R = std::tuple<int, juce::String, bool, bool>;
    EXPECT_EQ (rows(), (std::vector<R> { { 1100, "VERSION v2026.11.263", false, false },
                                         { 1102, "CHECK NOW", true, false },
                                         { 0, "---", true, false },
                                         { 1103, "ALWAYS CHECK FOR UPDATES", true, true } }));

    // While checking (the fetcher holds it): CHECKING... and CHECK NOW disabled.
    c.handleSettingsMenuResult (ids::updateCheckNow, {});
    // Stable to test because the fetcher holds the answer back until finish().
    EXPECT_EQ (rows()[0], R (1100, "CHECKING...", false, false));
    EXPECT_EQ (rows()[1], R (1102, "CHECK NOW", false, false));
    c.handleSettingsMenuResult (ids::updateCheckNow, {});   // no second worker meanwhile
    // Set while the worker is still waiting. It reads the body only after being released, so the
    // running check already gets this reply.
    f.setBody (reply ("2027.01.2"));
    f.finish (c);
    // One fetch after two CHECK NOW results: the second was ignored while the first was running.
    EXPECT_EQ (f.fetches.load(), 1);
    // CHECK NOW after a finished check starts a new one.
    c.handleSettingsMenuResult (ids::updateCheckNow, {});
    f.finish (c);
    EXPECT_EQ (f.fetches.load(), 2);
    for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
        delete a;

    // With a newer version known, the first row announces it and wears the dot, and the 1101
    // download row appears; it is absent from the first list above.
    EXPECT_EQ (rows(), (std::vector<R> { { 1100, "UPDATE AVAILABLE: v2027.01.2", false, true },
                                         { 1101, "DOWNLOAD v2027.01.2...", true, false },
                                         { 1102, "CHECK NOW", true, false },
                                         { 0, "---", true, false },
                                         { 1103, "ALWAYS CHECK FOR UPDATES", true, true } }));
    // The settings menu's UPDATES title wears the dot too.
    juce::Array<juce::MidiDeviceInfo> devices;
    std::vector<FenkMidiMapping> mappings;
    // Both lists are filled while the menu is built. Only the menu itself is looked at here.
    const auto menu = c.buildSettingsMenu (devices, mappings);
    bool dotted = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "UPDATES")
            dotted = it.getItem().image != nullptr && it.getItem().image->getHelpText() == "fenkUpdateDot";
    EXPECT_TRUE (dotted);

    c.handleSettingsMenuResult (ids::updateAutoCheck, {});
    EXPECT_EQ (f.processor->userSettings.getInt ("updateAutoCheck", 1), 0);
    // The last row is ALWAYS CHECK FOR UPDATES, whose tick has to follow the setting at once.
    EXPECT_FALSE (std::get<3> (rows().back()));
    c.handleSettingsMenuResult (ids::updateAutoCheck, {});
    EXPECT_EQ (f.processor->userSettings.getInt ("updateAutoCheck", 0), 1);
}

TEST (EditorUpdateCheck, DialogTextsAndLinksThatCannotBeOpened)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ScopedEnv scoped ("TALVEN_NO_UPDATE_CHECK", "1");
    UpdateFixture f;
    addEditorToDesktop (*f.editor);
    auto& c = f.content();
    // 40 x 6 = 240 characters, long enough for the dialog to have to shorten it.
    const juce::String longTitle = juce::String::repeatedString ("Title ", 40);
    struct Case
    {
        juce::String link;
        bool opens;
    };
    // A link opens only if it is https, names a host and contains no space; each of the failing
    // rows breaks one of these or gives no link at all.
    const Case cases[] = {
        { "https://shop.example/a.tar.gz", true },
        { "", false },
        { "ftp://shop.example/a.tar.gz", false },
        { "https://", false },
        { "https://shop.example/a b.tar.gz", false },
    };
    for (const auto& k : cases)
    {
        // Filled by hand and passed straight to the dialog, so neither the client nor its fetcher
        // takes part in this test.
        fenkupdate::Snapshot s;
        s.status = 3;
        s.version = "2026.12.1";
        s.title = longTitle.toStdString();
        s.body = "<p>Line one</p>\n<p>Line two</p>";
        s.linuxDownloadUrl = k.link.toStdString();
        c.showUpdateDialog (s);
        auto* alert = f.lastAlert();
        ASSERT_NE (alert, nullptr);
        const auto message = alert->getMessageText();
        EXPECT_TRUE (message.startsWith ("v2026.12.1 is available. You have v2026.11.263.\n\n")) << message;
        EXPECT_TRUE (message.contains ("...")) << "the title is cut";
        // A link that cannot be used does not hide the update: the dialog still appears, with this
        // sentence added and a single OK in place of the download.
        EXPECT_EQ (message.endsWith ("\n\nThis update is not available for your platform yet."), ! k.opens) << k.link;
        EXPECT_EQ (buttonTexts (*alert), k.opens ? (std::vector<juce::String> { "DOWNLOAD NOW", "LATER" })
                                                 : (std::vector<juce::String> { "OK" }))
            << k.link;
        // The notes box holds the cleaned body.
        auto* notes = dynamic_cast<FenkDialogs::AlertNotesBox*> (alert->ownedExtras.empty() ? nullptr
                                                                                            : alert->ownedExtras[0].get());
        // The cast gives null when there is no extra or when it is of another kind, and the checks
        // below need the box.
        ASSERT_NE (notes, nullptr);
        EXPECT_FALSE (notes->getEditor().getText().contains ("<p>"));
        EXPECT_TRUE (notes->getEditor().getText().contains ("Line two"));
        // Return: DOWNLOAD NOW (opening the link) or OK (nothing follows).
        static_cast<juce::Component&> (*alert).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (fenkuitest::pumpUntil ([] { return FenkDialogs::openAlerts().empty(); }));
    }
    // Five dialogs were answered with Return, but only the one with a usable link may have opened
    // anything.
    EXPECT_EQ (f.opened, juce::StringArray { "https://shop.example/a.tar.gz" });

    // The opener gets the link as one argument: no shell reads "$(...)".
    EXPECT_EQ (fenkreveal::openLinkCommand ("https://x.example/$(touch /tmp/owned)"),
               (juce::StringArray { "xdg-open", "https://x.example/$(touch /tmp/owned)" }));
}
