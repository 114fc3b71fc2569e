// The preset save form and its window: TYPE, tags, name checks, NEW PACK,
// layout, the audition clip, the window's zoom and size rules, and the
// editor's save through it. Alerts and the window are real desktop windows.
#include "library/FenkPresetFacets.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/foundation/FenkMenuText.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/library/LibraryTestUtils.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// What the form's onSave last handed over. The values stay from one save to the next, so a test
// for a refused save has to compare count, not the contents.
struct Delivered
{
    int count = 0;
    FenkPresetMeta meta;
    juce::String pack;
    bool embed = false;
};

struct FormFixture
{
    FormFixture()
    {
        // Process-wide state outlives a single test, so it is reset before the processor is built.
        fenkprocess::resetProcessPolyphonyForTesting();
        processor = std::make_unique<FenkAudioProcessor>();
        form.processor = processor.get();
        // Both callbacks capture this, so a fixture must stay where it was constructed and not be
        // copied or moved.
        form.onSave = [this] (FenkPresetMeta m, juce::String pack, bool embed)
        {
            ++delivered.count;
            delivered.meta = std::move (m);
            delivered.pack = std::move (pack);
            delivered.embed = embed;
        };
        form.onCancel = [this] { ++cancels; };
    }
    ~FormFixture()
    {
        // Works on a copy of the list, since closing an alert can change the one being walked.
        // exitModalState delivers its result through the message loop, so the pump below lets
        // pending callbacks run while the form and processor still exist.
        for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
            a->exitModalState (0);
        fenkuitest::pumpFor (20);
    }

    // Loads the form for a new preset rather than an update, which is what the leading false
    // means. The library tags become the chips above the TAGS field; with the default there are
    // none.
    void load (const FenkPresetMeta& meta, const juce::StringArray& packs = { "User" },
               const juce::StringArray& libraryTags = {})
    {
        FenkTagStats stats;
        stats.tags = libraryTags;
        form.loadForPreset (false, meta, {}, packs, stats);
    }

    // Declaration order matters: the folders exist before the processor is created and go after
    // it, and the form, which holds a plain pointer to the processor, is destroyed first.
    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor;
    FenkPresetSaveDialogContent form;
    Delivered delivered;
    int cancels = 0;
};

FenkPresetMeta named (const juce::String& name)
{
    FenkPresetMeta m;
    m.name = name;
    return m;
}

// The first open alert with this title, or nullptr. The alert isn't owned by the caller and is
// usable only until it is dismissed.
FenkDialogs::Alert* findAlert (const juce::String& title)
{
    for (auto* a : FenkDialogs::openAlerts())
        if (a->getName() == title)
            return a;
    return nullptr;
}
} // namespace

TEST (PresetSaveForm, TypeShowsLegacyNamesAndKeepsAnExtraValue)
{
    FormFixture f;
    // A row gives the type in the preset, the text in the box, the item id and the type delivered
    // on save. Id 1 is (NONE), built-in types have the ids from 2 up, and 100 is the extra item
    // for a type the list doesn't know.
    struct Case
    {
        const char* stored;
        const char* shown;
        int id;
        const char* saved;
    };
    // The box shows the type as its list spells it; the file keeps the
    // stored spelling.
    for (const auto& c : { Case { "drum", "PERCUSSIVE", 7, "Percussive" }, Case { "PLUCK", "STRINGS", 6, "Strings" },
                           Case { "Lo-Fi", "LO-FI", 100, "Lo-Fi" }, Case { "", "(NONE)", 1, "" },
                           Case { "bass", "BASS", 2, "Bass" }, Case { "Pad", "PAD", 4, "Pad" } })
    {
        auto meta = named ("X");
        meta.type = c.stored;
        // The same form is loaded for every row, so each load also has to clear what the last one
        // left, such as the extra LO-FI item.
        f.load (meta);
        EXPECT_EQ (f.form.typeCombo.getText(), c.shown) << c.stored;
        EXPECT_EQ (f.form.typeCombo.getSelectedId(), c.id) << c.stored;
        // Upper-casing an item a second time must change nothing, otherwise the open list and the
        // closed box would show different text.
        for (int i = 0; i < f.form.typeCombo.getNumItems(); ++i)
            EXPECT_EQ (f.form.typeCombo.getItemText (i), fenkUpperMenuText (f.form.typeCombo.getItemText (i)))
                << "the list draws its item " << i << " otherwise";
        f.form.attemptSave();
        // The box's capitals don't reach the file: "drum" is shown as PERCUSSIVE and delivered as
        // "Percussive", and "bass" comes back as "Bass".
        EXPECT_EQ (f.delivered.meta.type, c.saved) << c.stored;
    }
    // "Lo-Fi" is the last item, after the built-in ones.
    auto meta = named ("X");
    meta.type = "Lo-Fi";
    f.load (meta);
    EXPECT_EQ (f.form.typeCombo.getItemId (f.form.typeCombo.getNumItems() - 1), 100);
}

TEST (PresetSaveForm, TagsAreCleanedAndChipsToggleEveryCaseVariant)
{
    FormFixture f;
    f.load (named ("X"), { "User" }, { "Bass", "Pad" });
    // No change message is needed because attemptSave reads the editor itself. Entries are trimmed
    // and empty ones dropped, and of "B" and "b" the first spelling stays, giving a, B, c.
    f.form.tagsEditor.setText (" a ,B,,b,c", juce::dontSendNotification);
    f.form.attemptSave();
    EXPECT_EQ (FenkPresetMeta::toStringArray (f.delivered.meta.tags), juce::StringArray ({ "a", "B", "c" }));

    // This time the change is sent, because the chips follow the text through the editor's
    // notification.
    f.form.tagsEditor.setText ("bass, x, BASS", true);
    fenkuitest::pumpFor (20);   // the editor reports its change asynchronously
    ASSERT_EQ (f.form.tagChips.size(), 2);
    EXPECT_TRUE (f.form.tagChips[0]->getToggleState());
    // triggerClick posts the click rather than running it, so each one is followed by a pump
    // before the result is read.
    f.form.tagChips[0]->triggerClick();
    fenkuitest::pumpFor (10);
    // Switching the chip off takes out "bass" and "BASS" together. If one spelling stayed behind,
    // the chip would have to light up again.
    EXPECT_EQ (f.form.tagsEditor.getText(), "x");
    EXPECT_FALSE (f.form.tagChips[0]->getToggleState());
    f.form.tagChips[0]->triggerClick();
    fenkuitest::pumpFor (10);
    // Switching it on adds the tag at the end in the chip's own spelling, not in the one typed
    // earlier.
    EXPECT_EQ (f.form.tagsEditor.getText(), "x, Bass");
    EXPECT_TRUE (f.form.tagChips[0]->getToggleState());
}

TEST (PresetSaveForm, NameRulesApplyToChangedNamesAndToUnsafeOnes)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FormFixture f;
    struct Case
    {
        const char* loaded;
        const char* typed;
        bool delivered;
        const char* message;   // of the INVALID NAME alert; nullptr: none
    };
    // A name equal to the loaded one, after trimming, skips the ordinary rules, so an old "Old."
    // can be saved again while a newly typed "New." can't. Names that would act as a path, such as
    // "a/b" and "..", are refused even when unchanged.
    const Case cases[] = {
        { "Old.", "Old.", true, nullptr },                                   // unchanged: not tested
        { "Old.", "  Old.  ", true, nullptr },                               // trimmed, then compared
        { "Old", "New.", false, "The name can't end with a period." },
        { "a/b", "a/b", false, nullptr },                                    // unchanged but a path
        { "..", "..", false, nullptr },
        { "Pad", "", false, nullptr },                                       // empty: focus only
        { "Pad", "Pad 2", true, nullptr },
    };
    for (const auto& c : cases)
    {
        f.load (named (c.loaded));
        f.form.nameEditor.setText (c.typed, juce::dontSendNotification);
        // The fixture serves all rows, so the difference in count shows whether this one was
        // delivered.
        const int before = f.delivered.count;
        f.form.attemptSave();
        EXPECT_EQ (f.delivered.count - before, c.delivered ? 1 : 0) << c.typed;
        if (c.delivered)
        {
            EXPECT_EQ (f.delivered.meta.name, juce::String (c.typed).trim());
        }
        auto* alert = findAlert ("INVALID NAME");
        const bool empty = juce::String (c.typed).isEmpty();
        // A refusal comes with an alert unless the field is empty; then there is none to find.
        EXPECT_EQ (alert != nullptr, ! c.delivered && ! empty) << c.typed;
        if (alert != nullptr && c.message != nullptr)
        {
            EXPECT_EQ (alert->getMessageText(), c.message);
        }
        // Has to go before the next row, or findAlert would find this one again and report a
        // refusal that didn't happen.
        if (alert != nullptr)
            alert->exitModalState (0);
        fenkuitest::pumpFor (10);
    }
}

TEST (PresetSaveForm, NewPackIsAFolderNameAndRefusalsRestoreTheSelection)
{
    FormFixture f;
    auto meta = named ("X");
    meta.pack = "Bass";
    f.load (meta, { "User", "Bass" });
    EXPECT_EQ (f.form.packCombo.getText(), "Bass");
    // The two packs take indices 0 and 1, so the entry for a new pack follows directly after them.
    EXPECT_EQ (f.form.packCombo.getItemText (2), "NEW PACK...");

    struct Case
    {
        int result;
        const char* typed;
    };
    // One reason per row: "user" repeats User in another case, result 0 is a cancelled prompt, "
    // " is blank, ".hidden" starts with a dot, and Sections, mseg and Unsorted are refused
    // although no listed pack has those names.
    for (const auto& c : { Case { 1, "user" }, Case { 0, "Fresh" }, Case { 1, "   " }, Case { 1, "Sections" },
                           Case { 1, "mseg" }, Case { 1, ".hidden" }, Case { 1, "Unsorted" } })
    {
        // Puts the box in the state it has after the user picks NEW PACK, so there is a selection
        // to restore. Without a notification the prompt itself isn't opened.
        f.form.packCombo.setSelectedId (f.form.newPackItemId, juce::dontSendNotification);
        f.form.acceptNewPackName (c.result, c.typed);
        EXPECT_EQ (f.form.packCombo.getText(), "Bass") << c.typed;
        EXPECT_EQ (f.form.packNames, juce::StringArray ({ "User", "Bass" })) << c.typed;
    }

    // An unusable character is replaced rather than refused: "a:b" becomes "a_b", is added at the
    // end and selected, and is the pack delivered on save.
    f.form.acceptNewPackName (1, "a:b");
    EXPECT_EQ (f.form.packNames, juce::StringArray ({ "User", "Bass", "a_b" }));
    EXPECT_EQ (f.form.packCombo.getText(), "a_b");
    f.form.attemptSave();
    EXPECT_EQ (f.delivered.pack, "a_b");
}

TEST (PresetSaveForm, LayoutFollowsTheModeTheTagsAndTheChips)
{
    FormFixture f;
    f.load (named ("X"));
    auto& form = f.form;
    // No library tags: the TAGS field sits 16 px below its label.
    EXPECT_EQ (form.tagsEditor.getY(), form.tagsLabel.getY() + 16);
    // The clip section starts 126 px below the TAGS field and is 46 px high. Together they give
    // the height of the fields, which the window's size is worked out from.
    const int u = form.tagsEditor.getY() + 126;   // no EMBED toggle
    EXPECT_EQ (form.clipLabel.getY(), u);
    EXPECT_EQ (form.fieldsHeight, u + 46);
    EXPECT_EQ (form.fields.getHeight(), u + 46);

    // Chip widths and rows.
    ASSERT_GT (form.genreRow.chips.size(), 3);
    // Eight pixels a letter plus 20, but at least 40: six letters give 68, while two would give 36
    // and are raised to 40.
    for (auto* chip : form.genreRow.chips)
        EXPECT_EQ (chip->getWidth(), std::max (40, 8 * chip->getButtonText().length() + 20)) << chip->getButtonText();
    // A set sorts the y positions and drops repeats, leaving one entry per row of chips, top to
    // bottom.
    std::set<int> rows;
    for (auto* chip : form.genreRow.chips)
        rows.insert (chip->getY());
    // With a single row the spacing check below would have nothing to compare and would pass
    // without testing anything.
    ASSERT_GT (rows.size(), 1u);
    for (auto it = std::next (rows.begin()); it != rows.end(); ++it)
        EXPECT_EQ (*it - *std::prev (it), 26);

    // Library tags: the field moves below their chip rows.
    f.load (named ("X"), { "User" }, { "Bass", "Pad" });
    // One row of tag chips adds 26 + 4 + 6 = 36 px, so the field is now 52 px below its label
    // instead of 16.
    EXPECT_EQ (form.tagsEditor.getY(), form.tagsLabel.getY() + 16 + (26 + 4) + 6);
    // The second chip follows "Bass", which has four letters: by the width rule checked on the
    // genre chips that is 20 + 52 + 4 = 76.
    EXPECT_EQ (form.tagChips[1]->getX(), 20 + FenkPresetSaveDialogContent::chipWidth (4) + 4);

    // Section mode: the fields end at the TAGS field + 126; the title stays.
    FenkTagStats none;
    // The first argument selects update, and with it the title. A section shows its family in
    // place of a pack and has no clip area, so the fields end where that area would begin.
    form.loadForSection (true, named ("S"), "/x/S.xml", "Engines", none);
    EXPECT_EQ (form.fieldsHeight, form.tagsEditor.getY() + 126);
    EXPECT_EQ (form.tagsLabel.getY(), 120);
    EXPECT_EQ (form.familyValueLabel.getText(), "ENGINES");
    EXPECT_FALSE (form.packCombo.isVisible());
    EXPECT_EQ (form.title(), "UPDATE PRESET");
    form.attemptSave();
    // A section has neither type nor genres, so nothing of the kind may be delivered from the
    // preset loaded before.
    EXPECT_TRUE (f.delivered.meta.type.isEmpty());
    EXPECT_TRUE (f.delivered.meta.genres.empty());
    form.loadForSection (false, named ("S"), {}, "Engines", none);
    EXPECT_EQ (form.title(), "SAVE PRESET");
    f.load (named ("X"));
    EXPECT_EQ (form.title(), "SAVE PRESET");
}

TEST (PresetSaveForm, RecordLastPlayedCapturesTheNotesAndPlayIsOnePass)
{
    FormFixture f;
    auto& p = *f.processor;
    auto& form = f.form;
    p.setRateAndBufferSizeDetails (48000.0, 256);   // as a host does before preparing
    p.prepareToPlay (48000.0, 256);
    f.load (named ("X"));

    // Nothing has been played yet, so the capture finds no notes, and both PLAY and CLEAR have
    // nothing to act on.
    form.recordLastPlayed();
    EXPECT_EQ (form.clipSummary.getText(), "none");
    EXPECT_FALSE (form.playButton.isEnabled());
    EXPECT_FALSE (form.clearButton.isEnabled());

    // Three notes a quarter beat long, half a beat apart, at 120 BPM.
    juce::AudioBuffer<float> buffer (2, 256);
    // A block is 256 / 48000 s, about 5.3 ms, and a beat lasts 0.5 s. 47 blocks are thus about
    // half a beat and 23 about a quarter. The notes start at blocks 0, 47 and 94, and the last
    // ends at block 117, so 200 blocks cover them all.
    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < 3; ++n)
        {
            if (block == n * 47)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n, 0.8f), 0);
            if (block == n * 47 + 23)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + n), 0);
        }
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    form.recordLastPlayed();
    // The last note ends about 1.25 beats after the first began; the clip's length is given as 2
    // beats.
    EXPECT_EQ (form.clipSummary.getText(), "3 notes, 2 beats");
    EXPECT_TRUE (form.playButton.isEnabled());
    EXPECT_TRUE (form.clearButton.isEnabled());

    form.playClip();
    {
        juce::MidiBuffer midi;   // the audio side picks the sequence up
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    EXPECT_TRUE (p.isPreviewSequenceRunning());
    // The button's text is brought up to date by this call, so the test makes it after each change
    // in playback.
    form.refreshClipControls();
    EXPECT_EQ (form.playButton.getButtonText(), "STOP");
    // One pass of two beats at 120 BPM: over within about a second.
    int blocks = 0;
    // Two beats are 1 s, about 188 blocks, so the bound of 300 below leaves some slack. The limit
    // of 1000 ends the loop if the sequence were to repeat instead of stopping.
    while (p.isPreviewSequenceRunning() && blocks < 1000)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
        ++blocks;
    }
    EXPECT_LT (blocks, 300);
    form.refreshClipControls();
    EXPECT_EQ (form.playButton.getButtonText(), "PLAY");

    form.clearClip();
    EXPECT_EQ (form.clipSummary.getText(), "none");
    form.attemptSave();
    // Either form of "no clip" is accepted: an empty string, or a pattern that parses to no notes.
    EXPECT_TRUE (f.delivered.meta.preview.isEmpty() || FenkPreviewPattern::parse (f.delivered.meta.preview).notes.empty());
    p.releaseResources();
}

TEST (PresetSaveForm, EscapeWithModifiersDoesNotCancelAndOnlyTheTitleBandDrags)
{
    FormFixture f;
    FenkPresetSaveDialog dialog;
    auto& form = dialog.content;
    int cancels = 0;
    form.onCancel = [&] { ++cancels; };
    // Escape with any of the three modifiers is reported as not handled, so the key can travel on
    // to another listener.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (form.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (mods), 0)));
    EXPECT_EQ (cancels, 0);
    EXPECT_TRUE (form.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (cancels, 1);

    form.onCancel = {};
    dialog.setBounds (0, 0, 560, 400);
    // The values 45 and 46 sit on either side of the edge: the band that moves the window covers
    // the top 46 px.
    for (const auto& [y, drags] : { std::pair<int, bool> { 10, true }, { 45, true }, { 46, false }, { 300, false } })
    {
        form.mouseDown (fenkeditortest::mouseEvent (form, { 200.0f, (float) y }));
        EXPECT_EQ (dialog.isDragging(), drags) << y;
        // Ends the drag, so the next height starts from a window at rest.
        form.mouseUp (fenkeditortest::mouseEvent (form, { 200.0f, (float) y }));
    }
}

TEST (PresetSaveDialogWindow, OpensAtTheStoredZoomWithTheFormsAspect)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FormFixture f;
    auto& settings = f.processor->userSettings;
    FenkPresetSaveDialog dialog;
    dialog.setProcessor (f.processor.get());
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto anchor = area.withSizeKeepingCentre (900, 700);

    struct Case
    {
        const char* why;
        double browserZoom, ownZoom;   // < 0: absent
        double expected;
    };
    // The dialog's own zoom wins over the browser's, and the browser's over the default of 1. A
    // stored 3.0 is brought down to the upper limit of 2.0.
    for (const auto& c : { Case { "browser's", 1.5, -1.0, 1.5 }, Case { "own, clamped", 1.5, 3.0, 2.0 },
                           Case { "own", 1.5, 0.8, 0.8 }, Case { "none", -1.0, -1.0, 1.0 } })
    {
        // Both keys are cleared first, so a row without a value really finds none instead of the
        // previous row's.
        settings.removeValue (FenkPresetSaveDialog::zoomKey);
        settings.removeValue (FenkPresetSaveDialog::browserZoomKey);
        if (c.browserZoom > 0)
            settings.setValue (FenkPresetSaveDialog::browserZoomKey, c.browserZoom);
        if (c.ownZoom > 0)
            settings.setValue (FenkPresetSaveDialog::zoomKey, c.ownZoom);
        EXPECT_DOUBLE_EQ (dialog.loadZoom(), c.expected) << c.why;

        dialog.showForPreset (false, named ("X"), {}, { "User" }, {}, anchor, nullptr);
        // 90 px of the window lie outside the scrolling fields. Together with the fields they give
        // the height at zoom 1 and, over the width of 560, the fixed aspect ratio.
        const int h0 = dialog.content.fieldsHeight + 90;
        // At zoom 1.5 the width is 840. Each side is cut to the display's work area, so the test
        // also holds on a small screen.
        EXPECT_EQ (dialog.getWidth(), std::min ((int) std::lround (560 * c.expected), area.getWidth())) << c.why;
        EXPECT_EQ (dialog.getHeight(), std::min ((int) std::lround (h0 * c.expected), area.getHeight())) << c.why;
        EXPECT_DOUBLE_EQ (dialog.limits.getFixedAspectRatio(), 560.0 / h0);
        // The widths match zoom 0.6 (336) and zoom 2 (1120). On a display narrower than 336 the
        // minimum still wins, so the maximum never falls below it.
        EXPECT_EQ (dialog.limits.getMinimumWidth(), 336);
        EXPECT_EQ (dialog.limits.getMaximumWidth(), std::max (336, std::min (area.getWidth(), 1120)));
        EXPECT_TRUE (dialog.isShowingDialog());
    }

    // One more chip row: 26 x zoom taller, same corner and width.
    settings.setValue (FenkPresetSaveDialog::zoomKey, 1.2);
    dialog.showForPreset (false, named ("X"), {}, { "User" }, {}, anchor, nullptr);
    const int h0 = dialog.content.fieldsHeight + 90;
    const auto before = dialog.getBounds();
    // Extra GENRE values, one at a time, until the row count grows by one.
    const int oldFields = dialog.content.fieldsHeight;
    std::vector<juce::String> extra;
    // How many chips fit in a row depends on the genre list, so values are added until the height
    // changes. The limit of 40 keeps the loop finite if it never does.
    for (int i = 0; i < 40 && dialog.content.fieldsHeight == oldFields; ++i)
    {
        extra.push_back ("Extra" + juce::String (i));
        dialog.content.rebuildFacetChips (dialog.content.genreRow, extra);
        dialog.content.layoutFields();
    }
    const int grown = dialog.content.fieldsHeight - oldFields;
    EXPECT_EQ (grown, 26);
    // Laying out the fields alone leaves the window as it was; this call takes over the new
    // height. It keeps the zoom, so 26 px of fields become about 31 px of window at 1.2.
    dialog.fitToContentHeight();
    EXPECT_EQ (dialog.getPosition(), before.getPosition());
    EXPECT_EQ (dialog.getWidth(), before.getWidth());
    EXPECT_EQ (dialog.getHeight(), std::min ((int) std::lround ((h0 + grown) * 1.2), area.getHeight()));
    EXPECT_DOUBLE_EQ (dialog.getZoom(), 1.2);

    // A resize sets the zoom from the width; its end stores it.
    dialog.setSize (700, dialog.getHeight());
    // 700 / 560 = 1.25. The settings still hold 1.2 at this point, because a drag passes through
    // many sizes and only its end is stored.
    EXPECT_DOUBLE_EQ (dialog.getZoom(), 700.0 / 560.0);
    EXPECT_DOUBLE_EQ (settings.getDouble (FenkPresetSaveDialog::zoomKey, 0.0), 1.2);
    // Called directly in place of a mouse release on the border.
    dialog.resizeBorder.onResizeEnd();
    EXPECT_DOUBLE_EQ (settings.getDouble (FenkPresetSaveDialog::zoomKey, 0.0), 700.0 / 560.0);

    int closed = 0;
    dialog.onClosed = [&] { ++closed; };
    dialog.closeDialog();
    EXPECT_FALSE (dialog.isShowingDialog());
    EXPECT_EQ (closed, 1);
}

TEST (PresetSaveDialogWindow, EditorSavesThroughItAndKeepsItOpenOnFailure)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    fenkeditortest::EditorFixture f;
    auto& c = f.makeEditor().getContent();
    c.showPresetSaveDialog (false);
    ASSERT_NE (c.saveDialog, nullptr);
    // The reference is used again after the dialog is reopened below, which relies on the editor
    // keeping the same dialog object instead of making a new one.
    auto& form = c.saveDialog->content;
    EXPECT_TRUE (c.saveDialog->isShowingDialog());
    EXPECT_EQ (form.packCombo.getText(), "User");

    form.nameEditor.setText ("Mine", juce::dontSendNotification);
    form.saveButton.triggerClick();
    // The click is posted, so the save and the closing of the dialog only happen while messages
    // are pumped.
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (c.presetsDir().getChildFile ("User/Mine.xml").existsAsFile());
    EXPECT_FALSE (c.saveDialog->isShowingDialog());
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Mine");

    // UPDATE PRESET from the loaded one: a failed write leaves it open.
    c.showPresetSaveDialog (true);
    EXPECT_EQ (form.title(), "UPDATE PRESET");
    EXPECT_EQ (form.nameEditor.getText(), "Mine");
    // A plain file now has the name the pack's folder would need, so the folder can't be created
    // and the write fails. The name itself is acceptable, so the form lets it through and the
    // failure comes from the disk.
    ASSERT_TRUE (c.presetsDir().getChildFile ("Blocked").replaceWithText ("file"));
    form.acceptNewPackName (1, "Blocked");
    form.attemptSave();
    fenkuitest::pumpFor (30);
    // Staying open keeps what the user entered, so the save can be tried again with another pack.
    EXPECT_TRUE (c.saveDialog->isShowingDialog());
    EXPECT_NE (findAlert ("SAVE FAILED"), nullptr);
    for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
        a->exitModalState (0);
    fenkuitest::pumpFor (20);

    c.hideOwnedWindows();
    EXPECT_FALSE (c.saveDialog->isShowingDialog());
}

TEST (PresetSaveForm, AddedFacetValueIsKeptSelectedAndARefusalAsksAgain)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FormFixture f;
    f.load (named ("X"));
    auto& row = f.form.genreRow;
    int layoutChanges = 0;
    f.form.onLayoutChanged = [&] { ++layoutChanges; };
    const int before = row.chips.size();
    const int height = f.form.fieldsHeight;
    // The 1 stands for a confirmed prompt. Several values of different length are added, so that
    // the row may well wrap onto another line.
    for (const char* value : { "Gqom", "Baile Funk", "Jungle Revival", "Kuduro" })
        f.form.acceptAddChip (row, 1, value);
    ASSERT_EQ (row.chips.size(), before + 4);
    for (int i = before; i < row.chips.size(); ++i)
        EXPECT_TRUE (row.chips[i]->getToggleState()) << row.values[i];
    // The value goes into the user's settings as a custom entry as well as into this form, so it
    // is still offered for later presets.
    EXPECT_TRUE (FenkPresetFacets::load (f.processor->userSettings, FenkPresetFacets::genre).custom.contains ("Gqom"));
    // The callback has to fire exactly when the height changed. A missed call would leave the
    // window at its old size.
    EXPECT_EQ (layoutChanges > 0, f.form.fieldsHeight != height);
    f.form.attemptSave();
    EXPECT_NE (std::find (f.delivered.meta.genres.begin(), f.delivered.meta.genres.end(), "Kuduro"),
               f.delivered.meta.genres.end());

    // A value already listed: INVALID NAME, then the prompt again with the text as typed.
    f.form.acceptAddChip (row, 1, "techno");
    auto* alert = findAlert ("INVALID NAME");
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getMessageText().contains ("already in the list"));
    EXPECT_EQ (row.chips.size(), before + 4);
    // Dismissing the alert leads to the new prompt through the message loop, hence the pump before
    // looking for it.
    alert->exitModalState (1);
    fenkuitest::pumpFor (40);
    auto* again = findAlert ("ADD GENRE");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getTextEditorContents ("name"), "techno");
}

// Every caption of the form stands clear (4 px or more) of the field above
// it, in both modes: GENRE sat on the PACK and TYPE boxes' bottom edge.
TEST (PresetSaveForm, CaptionsStandClearOfTheFieldsAboveThem)
{
    FormFixture f;
    auto& form = f.form;
    // Compares a caption with each visible sibling that ends at or above its top and shares some
    // of its horizontal extent. A field ending at y = 100 over a caption at y = 103 leaves 3 px
    // and fails; fields beside or below the caption are skipped.
    auto check = [&form] (const char* mode) {
        for (auto* caption : { &form.authorLabel, &form.packLabel, &form.typeLabel, &form.genreLabel, &form.characterLabel,
                               &form.tagsLabel, &form.descriptionLabel, &form.clipLabel })
        {
            if (! caption->isVisible())
                continue;
            for (auto* other : form.fields.getChildren())
            {
                const auto a = caption->getBounds(), b = other->getBounds();
                if (other == caption || ! other->isVisible() || b.getBottom() > a.getY() || b.getRight() <= a.getX()
                    || b.getX() >= a.getRight())
                    continue;
                EXPECT_GE (a.getY() - b.getBottom(), 4)
                    << mode << ": " << caption->getText() << " " << a.toString() << " under " << b.toString();
            }
        }
    };
    f.load (named ("X"));
    check ("preset");
    FenkTagStats none;
    // In section mode several captions are hidden and are passed over; those that remain have
    // moved, so their distances are checked afresh.
    form.loadForSection (true, named ("S"), "/x/S.xml", "Engines", none);
    check ("section");
}
