// FenkEditorContent: the update check as the editor runs it: once a day on
// its own, CHECK NOW from the UPDATES submenu, the poll the refresh timer
// runs every tick, the update dialog and the two answers to a check the user
// asked for. The network, the reply and the version arithmetic belong to the
// update client (plim-plug/update). Message thread only; the two
// process-wide values are atomics.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editor/FenkRevealInFileBrowser.h"
#include "ui/editor/FenkUpdateCheckRules.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "update/FenkUpdateTexts.h"
#include "update/PlimUpdateReply.h"

#include <cstdlib>

namespace ids = fenksettingsmenu;

//==============================================================================
// Rules

namespace fenkupdatecheck
{
// Unset, empty and exactly "0" leave checks on; anything else turns them off, so "1" but also
// "false" and "00" disable.
bool disabledByEnvironmentValue (const char* value) noexcept
{
    return value != nullptr && value[0] != '\0' && ! (value[0] == '0' && value[1] == '\0');
}

bool disabledByEnvironment() noexcept { return disabledByEnvironmentValue (std::getenv ("TALVEN_NO_UPDATE_CHECK")); }

// A last time below 1 means no usable record, and a last time later than now means the clock was
// set back; both count as due, so a bad stored value cannot block checks for long. Otherwise a
// full interval must have passed: a difference of checkIntervalMs is due, one millisecond less is
// not.
bool isAutoCheckDue (juce::int64 nowMs, juce::int64 lastCheckMs, bool autoCheckOn, bool disabled) noexcept
{
    if (! autoCheckOn || disabled)
        return false;
    return lastCheckMs < 1 || nowMs < lastCheckMs || nowMs - lastCheckMs > checkIntervalMs - 1;
}

// Shared by the editors of one process, so that several open at once do not each start their own
// automatic check. 0 reads as no check yet.
std::atomic<juce::int64>& processLastCheckMs() noexcept
{
    static std::atomic<juce::int64> value { 0 };
    return value;
}

// Starts at -1, below the lowest version value that pollUpdateCheck accepts (0), so the first
// valid version always passes the comparison.
std::atomic<juce::int64>& processHighestNotified() noexcept
{
    static std::atomic<juce::int64> value { -1 };
    return value;
}

// Returns 0, which isAutoCheckDue treats as never checked, for text that is not a plain integer. A
// minus sign may only lead: "12-3" has its last one at index 2 and gives 0, while "-5" passes as
// -5 and is still below 1.
juce::int64 parseStoredTime (const juce::String& text) noexcept
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("-0123456789") || t.lastIndexOfChar ('-') > 0 || t.length() > 19)
        return 0;
    return t.getLargeIntValue();
}
} // namespace fenkupdatecheck

juce::String fenkBuildVersionText() { return JucePlugin_VersionString; }

namespace
{
// Callers take a negative result as no usable version, hence their >= 0 tests.
juce::int64 versionValue (const juce::String& text) { return parseVersionNumber (text.toStdString()); }
} // namespace

//==============================================================================
// State

juce::int64 FenkEditorContent::updateNowMs() const
{
    // A clock set in updateClock replaces the system time for the due test and the stored check
    // time.
    return updateClock ? updateClock() : juce::Time::currentTimeMillis();
}

bool FenkEditorContent::isUpdateAvailable() const
{
    const auto latest = versionValue (latestKnownVersion());
    const auto running = versionValue (buildVersionText);
    // Both versions must parse, and the known one must be strictly newer. The stored version stays
    // in the settings after the user installs it, so this comparison is what ends the notice.
    return latest >= 0 && running >= 0 && running < latest;
}

juce::String FenkEditorContent::latestKnownVersion() const
{
    return processor.userSettings.getString ("updateLatestKnown");
}

void FenkEditorContent::startUpdateCheck (bool userAsked)
{
    processor.updateHolder.checkNow (buildVersionText.toStdString());
    updateCheck.updateCheckPending = true;
    // The flag is only ever raised here: if an automatic check is already pending when the user
    // asks, or the other way round, the user still gets an answer. pollUpdateCheck lowers it when
    // the result arrives.
    updateCheck.updateUserAsked = updateCheck.updateUserAsked || userAsked;
}

void FenkEditorContent::pollUpdateCheck()
{
    using namespace fenkupdatecheck;
    auto& settings = processor.userSettings;

    // The due test runs on the first tick only. The flag is set whether or not a check starts, so
    // a check that is not due now is not reconsidered on later ticks.
    if (! updateCheck.updateAutoCheckConsidered)
    {
        updateCheck.updateAutoCheckConsidered = true;
        // The later of the two times counts: the settings remember earlier sessions, the process
        // value also covers a check another editor has started but not finished.
        const auto last = juce::jmax (parseStoredTime (settings.getString ("updateLastCheck")),
                                      processLastCheckMs().load());
        const auto now = updateNowMs();
        if (isAutoCheckDue (now, last, settings.getInt ("updateAutoCheck", 1) != 0, disabledByEnvironment()))
        {
            // Claimed before the reply comes, so another editor's first tick finds the check
            // taken. A failure below puts the stored time back.
            processLastCheckMs().exchange (now);
            startUpdateCheck (false);
        }
    }

    if (! updateCheck.updateCheckPending)
        return;
    const auto snapshot = pollUpdateNotice (processor.updateHolder);
    if (snapshot.status == 1)
        return;   // still checking

    // Copied and cleared before any dialog is shown, so one result is handled once and the next
    // check starts with a clean flag.
    const bool asked = updateCheck.updateUserAsked;
    updateCheck.updateCheckPending = false;
    updateCheck.updateUserAsked = false;

    // 2 (nothing newer) and 3 (a version was reported) both count as a completed check and restart
    // the interval.
    if (snapshot.status == 2 || snapshot.status == 3)
    {
        const auto now = updateNowMs();
        settings.setValue ("updateLastCheck", juce::String (now));
        processLastCheckMs().exchange (now);
        if (snapshot.status == 3)
        {
            const juce::String version (snapshot.version);
            const auto v = versionValue (version);
            const auto known = latestKnownVersion();
            // The known version only moves up: with 1.4.0 stored, a reply of 1.3.9 leaves 1.4.0 in
            // place.
            settings.setValue ("updateLatestKnown", v > versionValue (known) ? version : known);

            const auto running = versionValue (buildVersionText);
            // A user's own check always shows the dialog. An automatic one must beat the running
            // version, the last version recorded in the settings and the highest announced in this
            // process. Running 1.2.0, a reply of 1.3.0 is announced once; the next check finds it
            // recorded and stays quiet until something newer appears.
            const bool announce = asked
                                  || (v >= 0 && running >= 0 && running < v
                                      && versionValue (settings.getString ("updateNotified")) < v
                                      && processHighestNotified().load() < v);
            if (announce)
            {
                settings.setValue ("updateNotified", version);
                auto highest = processHighestNotified().load();
                // Raises the shared maximum without lowering it. A failed exchange reloads
                // highest, so if another editor stored 7 while this one tries 5, the loop ends
                // with 7 kept.
                while (highest < v && ! processHighestNotified().compare_exchange_weak (highest, v))
                {
                }
                showUpdateDialog (snapshot);
            }
        }
        else if (asked)
        {
            FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "FENK IS UP TO DATE",
                                          "You have the latest version (v" + buildVersionText + ").");
        }
        // Judged from the stored version, not from this reply alone, so the dot can stay on after
        // status 2.
        settingsButton.setUpdateDot (isUpdateAvailable());
        return;
    }

    // Failed, or no client: not counted as done for the other editors.
    processLastCheckMs().exchange (parseStoredTime (settings.getString ("updateLastCheck")));
    // An automatic check fails silently, and this editor does not start another by itself because
    // updateAutoCheckConsidered stays set.
    if (asked)
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "COULDN'T CHECK FOR UPDATES",
                                      "Check your internet connection and try again.");
}

//==============================================================================
// UPDATES submenu

void FenkEditorContent::addUpdatesMenu (juce::PopupMenu& sub) const
{
    const int status = pollUpdateNotice (processor.updateHolder).status;
    const bool checking = status == 1;
    const bool known = isUpdateAvailable();
    // Checking takes precedence in the status row, but the DOWNLOAD row depends on known alone and
    // remains during a check.
    juce::PopupMenu::Item row (checking ? juce::String ("CHECKING...")
                                        : (known ? "UPDATE AVAILABLE: v" + latestKnownVersion()
                                                 : "VERSION v" + buildVersionText));
    row.itemID = ids::updateStatus;
    row.isEnabled = false;
    if (known && ! checking)
        row.image = fenkMakeDotDrawable ("fenkUpdateDot");
    sub.addItem (std::move (row));
    if (known)
        sub.addItem (ids::updateDownload, "DOWNLOAD v" + latestKnownVersion() + "...", true, false);
    sub.addItem (ids::updateCheckNow, "CHECK NOW", ! checking, false);
    sub.addSeparator();
    // The default of 1 must match the one in pollUpdateCheck and handleUpdatesMenuResult, or the
    // tick would disagree with what happens.
    sub.addItem (ids::updateAutoCheck, "ALWAYS CHECK FOR UPDATES", true,
                 processor.userSettings.getInt ("updateAutoCheck", 1) != 0);
}

void FenkEditorContent::handleUpdatesMenuResult (int id)
{
    if (id == ids::updateDownload)
    {
        const auto snapshot = pollUpdateNotice (processor.updateHolder);
        // The menu can offer a download from the stored version while the client holds no reply
        // yet, for instance after a restart; then a fresh check has to supply the link and notes.
        if (snapshot.status == 3)
            showUpdateDialog (snapshot);
        else
            startUpdateCheck (true);   // the dialog follows from the poll
    }
    else if (id == ids::updateCheckNow)
    {
        startUpdateCheck (true);
    }
    else if (id == ids::updateAutoCheck)
    {
        const bool on = processor.userSettings.getInt ("updateAutoCheck", 1) != 0;
        processor.userSettings.setValue ("updateAutoCheck", on ? 0 : 1);
    }
}

//==============================================================================
// The dialog

void FenkEditorContent::showUpdateDialog (const fenkupdate::Snapshot& snapshot)
{
    // Only the checked link of this platform is ever opened.
    const auto link = fenkupdate::platformDownloadLink (snapshot);
    const auto prompt = makeUpdatePrompt (snapshot.version, buildVersionText.toStdString(), snapshot.title,
                                          snapshot.body, link);
    auto* alert = new FenkDialogs::Alert (juce::String::fromUTF8 (prompt.title.c_str()),
                                          juce::String::fromUTF8 (prompt.message.c_str()));
    if (! prompt.notes.empty())
    {
        auto notes = std::make_unique<FenkDialogs::AlertNotesBox> (juce::String::fromUTF8 (prompt.notes.c_str()),
                                                                   alert->getLookAndFeel());
        alert->addCustomComponent (notes.get());
        // The box is added by raw pointer first, since notes is null after the move. ownedExtras
        // then keeps it alive as long as the alert.
        alert->ownedExtras.push_back (std::move (notes));
    }

    juce::ModalComponentManager::Callback* callback = nullptr;
    if (prompt.canDownload)
    {
        alert->addButton ("DOWNLOAD NOW", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("LATER", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The answer comes after this function has returned, possibly after the editor is closed.
        // The safe pointer turns null then and the browser is opened directly; the link is
        // captured as a copy.
        juce::Component::SafePointer<FenkEditorContent> self (this);
        const juce::String target (link);
        callback = juce::ModalCallbackFunction::create ([self, target] (int result) {
            if (result != 1)
                return;
            if (self != nullptr && self->openDownloadLink)
                self->openDownloadLink (target);
            else
                fenkreveal::openLinkInBrowser (target);
        });
    }
    else
    {
        // Both keys give the same result, and callback stays null because there is nothing to
        // open.
        alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    }
    FenkDialogs::showAlertModal (alert, dialogParent(), callback);
}
