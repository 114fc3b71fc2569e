// The preset save form: its fields, the facet and tag chips, the pack list
// with NEW PACK..., the audition clip, the layout and the checks of SAVE.
#include "ui/browser/FenkPresetSaveDialogContent.h"

#include "ui/browser/FenkBrowserPrompts.h"

#include "library/FenkPresetFacets.h"
#include "library/FenkPresetLibrary.h"
#include "library/FenkPresetPacks.h"
#include "library/FenkPresetRename.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowserContent.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinHost.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkMenuText.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace
{
// Collects the sound's description from the user and turns it into one FenkPresetMeta. A load call
// sets the mode, fills the fields and rebuilds the chips, then layoutFields places them and leaves
// their total in fieldsHeight, from which the window takes its size. The choices live in the
// controls themselves: toggles for GENRE and CHARACTER, the text field for tags, item ids for TYPE
// and PACK; the audition phrase is kept in `clip`. attemptSave checks the name, gathers these and
// passes them to onSave. Prompts answer later and may rebuild a row, so their callbacks hold safe
// pointers.
const juce::Colour editorOutline (0xFF444444), comboOutline (0xFF333333);

juce::String kindLabel (int kind)
{
    return kind == 0 ? "GENRE" : "CHARACTER";
}

// Kind 0 is GENRE and any other number CHARACTER. The constructor gives the two rows 0 and 1, and
// the prompts carry that number to find their row again.
FenkPresetFacets::Facet facetOf (int kind)
{
    return kind == 0 ? FenkPresetFacets::genre : FenkPresetFacets::character;
}

juce::StringArray builtInList (int kind)
{
    return FenkPresetFacets::builtInValues (facetOf (kind));
}

bool containsIgnoringCase (const std::vector<juce::String>& list, const juce::String& value)
{
    for (const auto& v : list)
        if (v.equalsIgnoreCase (value))
            return true;
    return false;
}

using fenkbrowser::promptForText;
} // namespace

FenkPresetSaveDialogContent::FenkPresetSaveDialogContent()
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // Labels and editors become children of `fields`, which scrolls, while SAVE and CANCEL are
    // added to the form itself and stay in place.
    const auto styleLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, fenkpalette::dimText);
        fields.addAndMakeVisible (label);
    };
    styleLabel (nameLabel, "NAME");
    styleLabel (authorLabel, "AUTHOR");
    styleLabel (packLabel, "PACK");
    styleLabel (typeLabel, "TYPE");
    styleLabel (genreLabel, "GENRE");
    styleLabel (characterLabel, "CHARACTER");
    styleLabel (tagsLabel, "TAGS");
    styleLabel (descriptionLabel, "DESCRIPTION");
    styleLabel (familyLabel, "FAMILY");
    styleLabel (familyValueLabel, {});
    familyValueLabel.setColour (juce::Label::textColourId, fenkpalette::accentA);
    styleLabel (clipLabel, "PREVIEW CLIP");
    styleLabel (clipSummary, "none");

    const auto styleEditor = [this] (juce::TextEditor& editor, const juce::String& tip)
    {
        editor.setColour (juce::TextEditor::backgroundColourId, fenkpalette::field);
        editor.setColour (juce::TextEditor::outlineColourId, editorOutline);
        editor.setColour (juce::TextEditor::textColourId, fenkpalette::text);
        // Lets Esc pass from a focused editor up to the form's keyPressed, which cancels the
        // dialog.
        editor.setEscapeAndReturnKeysConsumed (false);
        editor.setTooltip (tip);
        fields.addAndMakeVisible (editor);
    };
    styleEditor (nameEditor, "Display name -- the filename this preset is saved as.");
    styleEditor (authorEditor, "Defaults to your last-used author name and is remembered for next time.");
    styleEditor (tagsEditor, "Free-form tags, comma-separated. Click a chip above to add or remove an existing one.");
    styleEditor (descriptionEditor, "Notes about this sound -- what it does, which macro controls what, etc.");
    tagsEditor.setHint ("new tags, comma-separated", 128.0f / 255.0f);
    descriptionEditor.setMultiLine (true, true);
    // Return starts a new line here, whereas in NAME it saves.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    nameEditor.onReturnKey = [this] { attemptSave(); };
    // The text decides which tags are set and the chips follow it. Code that writes the text does
    // so without notification and refreshes the chips itself.
    tagsEditor.onTextChange = [this] { refreshTagChipStates(); };

    for (auto* combo : { &packCombo, &typeCombo })
    {
        combo->setColour (juce::ComboBox::backgroundColourId, fenkpalette::field);
        combo->setColour (juce::ComboBox::textColourId, fenkpalette::text);
        combo->setColour (juce::ComboBox::outlineColourId, comboOutline);
        fields.addAndMakeVisible (*combo);
    }
    packCombo.setTooltip ("Which pack folder this preset is saved into. \"NEW PACK...\" creates one.");
    typeCombo.setTooltip ("Single fixed category (Bass, Lead, Pad, etc).");
    fenkShowComboArrow (packCombo);
    fenkShowComboArrow (typeCombo);
    // The selections made in code are silent, so this runs for the user's choices and rebuilding
    // the list cannot open the prompt.
    packCombo.onChange = [this] { packComboChanged(); };

    embedToggle.setColour (juce::ToggleButton::textColourId, fenkpalette::dimText);
    embedToggle.setColour (juce::ToggleButton::tickColourId, fenkpalette::accentA);
    embedToggle.setTooltip ("Store a copy of the SAMPLE/IMPORT source file inside this preset (up to 32 MB) so it "
                            "still works if the original file moves or is deleted.");
    // Starts hidden; loadForPreset shows it when there is a source file to embed.
    fields.addChildComponent (embedToggle);

    for (auto* row : { &genreRow, &characterRow })
    {
        // Set before anything reads it: the tooltip below, the prompts and the facet lists all
        // depend on the kind.
        row->kind = row == &genreRow ? 0 : 1;
        row->addButton.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
        row->addButton.setColour (juce::TextButton::textColourOffId, fenkpalette::accentA.withAlpha ((juce::uint8) 0xCC));
        row->addButton.setTooltip ("Add your own " + kindLabel (row->kind)
                                   + " value to your list and select it (it is also available in the preset browser).");
        row->addButton.onClick = [this, row] { promptAddChip (*row, {}); };
        fields.addAndMakeVisible (row->addButton);
    }

    for (auto* b : { &recordButton, &playButton, &clearButton })
    {
        b->setColour (juce::TextButton::buttonColourId, fenkpalette::field);
        b->setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        fields.addAndMakeVisible (*b);
    }
    recordButton.setTooltip ("Capture the last ~12 seconds of what you just played (up to 8 beats) as this preset's "
                             "audition clip.");
    playButton.setTooltip ("Play the captured clip (or STOP if it's already playing).");
    clearButton.setTooltip ("Remove the captured clip -- the preset falls back to its TYPE's default phrase.");
    recordButton.onClick = [this] { recordLastPlayed(); };
    playButton.onClick = [this] { playClip(); };
    clearButton.onClick = [this] { clearClip(); };

    for (auto* b : { &saveButton, &cancelButton })
    {
        b->setColour (juce::TextButton::buttonColourId, fenkpalette::deepPanel);
        addAndMakeVisible (*b);
    }
    saveButton.setColour (juce::TextButton::textColourOffId, fenkpalette::accentA);
    cancelButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    saveButton.setTooltip ("Write this preset (Enter in NAME does the same).");
    cancelButton.setTooltip ("Close without saving (Esc does the same).");
    saveButton.onClick = [this] { attemptSave(); };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    // The viewport must not own `fields`, which is a member of the form and would otherwise be
    // deleted twice.
    viewport.setViewedComponent (&fields, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    tooltips = std::make_unique<juce::TooltipWindow> (this, 500);

    clip.loop = true;
    rebuildTypeCombo ({});
    setPresetFieldsVisible (true);
    startTimer (125);
}

FenkPresetSaveDialogContent::~FenkPresetSaveDialogContent()
{
    stopTimer();
}

juce::Component* FenkPresetSaveDialogContent::dialogOwner()
{
    // Without an owner, as after closeDialog, prompts and messages belong to the form itself.
    return owner != nullptr ? owner : this;
}

//==============================================================================
// Loading

void FenkPresetSaveDialogContent::loadCommonFields (const FenkPresetMeta& meta)
{
    nameEditor.setText (meta.name, juce::dontSendNotification);
    // Trimmed as attemptSave trims the editor's text, so a name the user did not touch compares
    // equal even if the preset stored it with outer spaces.
    loadedName = meta.name.trim();
    auto author = meta.author;
    // The preset's own author goes first, and the remembered one only fills an empty field.
    if (author.isEmpty() && processor != nullptr)
        author = processor->userSettings.getString ("presetAuthor", {});
    authorEditor.setText (author, juce::dontSendNotification);
    tagsEditor.setText ({}, juce::dontSendNotification);
    descriptionEditor.setText (meta.description, juce::dontSendNotification);
}

void FenkPresetSaveDialogContent::loadForPreset (bool update, const FenkPresetMeta& meta, const juce::String& target,
                                                 const juce::StringArray& packs, const FenkTagStats& tagStats)
{
    isUpdate = update;
    updateTargetPath = target;
    // Set before the chips are rebuilt and laid out, since both steps read the mode.
    sectionMode = false;
    setPresetFieldsVisible (true);
    loadCommonFields (meta);
    // Must be replaced before the combo is rebuilt, because the combo's item ids are positions in
    // this list plus one.
    packNames = packs;
    rebuildPackCombo (meta.pack);
    rebuildTagChips (tagStats.tags, meta.tags);
    selectType (meta.type);
    rebuildFacetChips (genreRow, meta.genres);
    rebuildFacetChips (characterRow, meta.character);
    clip = FenkPreviewPattern::parse (meta.preview);
    refreshClipControls();
    // Embedding is offered only while the processor has a source file. The toggle starts off at
    // each load, so a choice made for an earlier preset does not carry over.
    embedAvailable = processor != nullptr && processor->sourceFile.sourceFileKind.isNotEmpty();
    embedToggle.setToggleState (false, juce::dontSendNotification);
    embedToggle.setVisible (embedAvailable);
    embedToggle.setEnabled (embedAvailable);
    // Comes last because the chips and the embed row decide the height.
    layoutFields();
}

void FenkPresetSaveDialogContent::loadForSection (bool update, const FenkPresetMeta& meta, const juce::String& target,
                                                  const juce::String& familyName, const FenkTagStats& tagStats)
{
    isUpdate = update;
    updateTargetPath = target;
    sectionMode = true;
    setPresetFieldsVisible (false);
    familyValueLabel.setText (familyName.toUpperCase(), juce::dontSendNotification);
    // attemptSave reads this flag, so an embed choice from an earlier preset load cannot reach a
    // section save.
    embedAvailable = false;
    embedToggle.setVisible (false);
    embedToggle.setEnabled (false);
    loadCommonFields (meta);
    rebuildTagChips (tagStats.tags, meta.tags);
    // Drops the clip of an earlier preset load, which attemptSave would otherwise write into the
    // section.
    clip = {};
    clip.loop = true;
    refreshClipControls();
    layoutFields();
}

// Switches between the preset fields and the FAMILY line. It reaches the chips that exist now;
// later ones take their visibility from rebuildFacetChips. The embed toggle is left to the
// callers, since it depends on the source file as well as the mode.
void FenkPresetSaveDialogContent::setPresetFieldsVisible (bool v)
{
    for (juce::Component* c : { (juce::Component*) &packLabel, (juce::Component*) &packCombo, (juce::Component*) &typeLabel,
                                (juce::Component*) &typeCombo, (juce::Component*) &genreLabel,
                                (juce::Component*) &characterLabel, (juce::Component*) &genreRow.addButton,
                                (juce::Component*) &characterRow.addButton, (juce::Component*) &clipLabel,
                                (juce::Component*) &clipSummary, (juce::Component*) &recordButton,
                                (juce::Component*) &playButton, (juce::Component*) &clearButton })
        c->setVisible (v);
    for (auto* row : { &genreRow, &characterRow })
        for (auto* chip : row->chips)
            chip->setVisible (v);
    familyLabel.setVisible (! v);
    familyValueLabel.setVisible (! v);
}

//==============================================================================
// TYPE and PACK

void FenkPresetSaveDialogContent::rebuildTypeCombo (const juce::String& custom)
{
    // Keeps the spelling as stored, because the menu shows an upper-case version that must not end
    // up in the preset.
    customType = custom;
    typeCombo.clear (juce::dontSendNotification);
    // Id 1 means no type and the built-in ones follow from 2 in list order, so the third has id 4.
    // JUCE reserves 0 for no selection.
    typeCombo.addItem ("(NONE)", 1);
    // Shown as the list spells its items; the stored values keep their own
    // spelling (selectedType).
    for (size_t i = 0; i < FenkPresetMeta::builtInTypes.size(); ++i)
        typeCombo.addItem (fenkUpperMenuText (juce::String (FenkPresetMeta::builtInTypes[i]).trim()), (int) i + 2);
    if (custom.isNotEmpty())
        typeCombo.addItem (fenkUpperMenuText (custom.trim()), customTypeId);
}

void FenkPresetSaveDialogContent::selectType (const juce::String& stored)
{
    // Two stored names are replaced on loading: a preset marked "pluck", in any case, is shown as
    // Strings and saved that way.
    auto type = stored;
    if (type.equalsIgnoreCase ("Drum"))
        type = "Percussive";
    else if (type.equalsIgnoreCase ("Pluck"))
        type = "Strings";
    for (size_t i = 0; i < FenkPresetMeta::builtInTypes.size(); ++i)
        if (type.equalsIgnoreCase (FenkPresetMeta::builtInTypes[i]))
        {
            // Rebuilding without a custom entry removes the one a previous preset may have added.
            rebuildTypeCombo ({});
            typeCombo.setSelectedId ((int) i + 2, juce::dontSendNotification);
            return;
        }
    // An unknown type gets an item of its own, so loading and saving a preset does not lose it.
    if (type.trim().isNotEmpty())
    {
        rebuildTypeCombo (type);
        typeCombo.setSelectedId (customTypeId, juce::dontSendNotification);
        return;
    }
    rebuildTypeCombo ({});
    typeCombo.setSelectedId (1, juce::dontSendNotification);
}

juce::String FenkPresetSaveDialogContent::selectedType() const
{
    const int id = typeCombo.getSelectedId();
    if (id == customTypeId)
        return customType;
    // Reverses the numbering of rebuildTypeCombo: id 4 is the built-in type at index 2. Id 1 and
    // an empty selection fall through to an empty type.
    if (id >= 2 && id < 2 + (int) FenkPresetMeta::builtInTypes.size())
        return FenkPresetMeta::builtInTypes[(size_t) id - 2];
    return {};
}

void FenkPresetSaveDialogContent::rebuildPackCombo (const juce::String& packToSelect)
{
    packCombo.clear (juce::dontSendNotification);
    int match = -1, user = -1;
    for (int i = 0; i < packNames.size(); ++i)
    {
        packCombo.addItem (packNames[i].trim(), i + 1);
        if (packNames[i].equalsIgnoreCase (packToSelect))
            match = i + 1;
        if (packNames[i].equalsIgnoreCase ("User"))
            user = i + 1;
    }
    // One past the last pack, so three packs give id 4. It moves whenever the list grows, which is
    // why it is recomputed here.
    newPackItemId = packNames.size() + 1;
    packCombo.addItem ("NEW PACK...", newPackItemId);
    // Falls back in steps: the wanted pack, then "User", then the first item. With packs Bass and
    // User and a wanted pack that is not listed, id 2 is chosen.
    lastPackId = match > 0 ? match : (user > 0 ? user : 1);
    packCombo.setSelectedId (lastPackId, juce::dontSendNotification);
}

void FenkPresetSaveDialogContent::packComboChanged()
{
    // Remembers real packs only. While the prompt is open, lastPackId still names the pack to
    // return to if the new name is refused.
    if (packCombo.getSelectedId() != newPackItemId)
    {
        lastPackId = packCombo.getSelectedId();
        return;
    }
    juce::Component::SafePointer<FenkPresetSaveDialogContent> safe (this);
    promptForText (dialogOwner(), "NEW PACK", "Pack folder name:", "packname", {}, "CREATE",
                   [safe] (int result, juce::String typed)
                   {
                       if (safe != nullptr)
                           safe->acceptNewPackName (result, typed);
                   });
}

void FenkPresetSaveDialogContent::acceptNewPackName (int result, const juce::String& typed)
{
    // The pack becomes a folder: the folder name it will have is what is
    // compared with the list, and names the library keeps for itself or
    // hides from its scan are refused.
    const auto name = FenkPresetPacks::sanitiseFolderName (typed.trim());
    // A result other than 1 counts as cancelled. The comparison ignores case, so "bass" is refused
    // when "Bass" is already listed.
    const bool refused = result != 1 || typed.trim().isEmpty() || packNames.contains (name, true)
                         || name.equalsIgnoreCase ("Unsorted") || FenkPresetLibrary::isReservedFolderName (name)
                         || name.startsWithChar ('.');
    if (refused)
    {
        // Without this the combo would stay on NEW PACK..., which is not a pack.
        packCombo.setSelectedId (lastPackId, juce::dontSendNotification);
        return;
    }
    // Extends the form's own list. No folder is created here; the name leaves the form with
    // onSave.
    packNames.add (name);
    rebuildPackCombo (name);
}

//==============================================================================
// GENRE and CHARACTER

void FenkPresetSaveDialogContent::styleChip (juce::TextButton& chip) const
{
    chip.setColour (juce::TextButton::buttonColourId, fenkpalette::field);
    chip.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha ((juce::uint8) 0x4C));
    chip.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    chip.setColour (juce::TextButton::textColourOnId, fenkpalette::accentA);
}

void FenkPresetSaveDialogContent::rebuildFacetChips (ChipRow& row, const std::vector<juce::String>& selected)
{
    // Deletes the old chips and their toggle states with them, so a caller that wants to keep the
    // selection must read it first, as acceptAddChip does.
    row.chips.clear();
    auto values = builtInList (row.kind);
    if (processor != nullptr)
        values = FenkPresetFacets::visibleValues (values, FenkPresetFacets::load (processor->userSettings, facetOf (row.kind)));
    // A value the preset carries but the list does not offer still gets a chip. Otherwise opening
    // and saving the preset would silently drop it.
    for (const auto& v : selected)
        if (v.trim().isNotEmpty() && ! values.contains (v.trim(), true))
            values.add (v.trim());

    for (const auto& value : values)
    {
        auto* chip = row.chips.add (new juce::TextButton (value));
        styleChip (*chip);
        chip->setClickingTogglesState (true);
        chip->setTooltip (kindLabel (row.kind) + " -- multi-select. Use + ADD to add your own value.");
        chip->setToggleState (containsIgnoringCase (selected, value), juce::dontSendNotification);
        chip->setVisible (! sectionMode);
        // Keeps the visibility set above. A prompt answered after the form has switched to a
        // section would otherwise bring chips into view.
        fields.addChildComponent (chip);
    }
    // Same order as the chips, since selectedChipValues pairs the two by index.
    row.values = values;
    row.addButton.toFront (false);
}

std::vector<juce::String> FenkPresetSaveDialogContent::selectedChipValues (const ChipRow& row) const
{
    std::vector<juce::String> out;
    for (int i = 0; i < row.chips.size(); ++i)
        if (row.chips[i]->getToggleState())
            out.push_back (row.values[i]);
    return out;
}

void FenkPresetSaveDialogContent::promptAddChip (ChipRow& row, const juce::String& initialText)
{
    // New values are stored in the processor's settings, so without a processor there is nothing
    // to ask for.
    if (processor == nullptr)
        return;
    const auto label = kindLabel (row.kind);
    // The answer comes later, so the callback keeps the row's kind and looks up the row once the
    // form is known to exist.
    juce::Component::SafePointer<FenkPresetSaveDialogContent> safe (this);
    promptForText (dialogOwner(), "ADD " + label, "Name for the new " + label + " value:", "name", initialText, "OK",
                   [safe, kind = row.kind] (int result, juce::String typed)
                   {
                       if (safe != nullptr)
                           safe->acceptAddChip (kind == 0 ? safe->genreRow : safe->characterRow, result, typed);
                   });
}

void FenkPresetSaveDialogContent::acceptAddChip (ChipRow& row, int result, const juce::String& typed)
{
    if (result != 1 || processor == nullptr)
        return;
    const auto facet = facetOf (row.kind);
    const auto builtIn = builtInList (row.kind);
    auto lists = FenkPresetFacets::load (processor->userSettings, facet);
    const auto edit = FenkPresetFacets::validateNewValue (typed, builtIn, lists, {});
    if (edit.isRefusal())
    {
        juce::Component::SafePointer<FenkPresetSaveDialogContent> safe (this);
        const int kind = row.kind;
        // After the message is dismissed the prompt opens again with the refused text, so the user
        // can correct it instead of retyping it.
        FenkDialogs::fenkShowMessage (dialogOwner(), juce::MessageBoxIconType::NoIcon, "INVALID NAME", edit.message,
                                      [safe, kind, typed]
                                      {
                                          if (safe != nullptr)
                                              safe->promptAddChip (kind == 0 ? safe->genreRow : safe->characterRow, typed);
                                      });
        return;
    }
    const auto value = FenkPresetFacets::applyEdit (builtIn, lists, edit);
    // Saved before the rebuild, because rebuildFacetChips loads the lists from the settings again.
    FenkPresetFacets::save (processor->userSettings, facet, lists);
    // Read while the old chips still exist. The new value is then added, so it comes up selected
    // unless it already was.
    auto selection = selectedChipValues (row);
    if (! containsIgnoringCase (selection, value))
        selection.push_back (value);
    rebuildFacetChips (row, selection);
    // The window is told only when the height really changed, for instance when the new chip
    // pushed "+ ADD" onto another line, 26 units lower.
    const int before = fieldsHeight;
    layoutFields();
    if (fieldsHeight != before && onLayoutChanged)
        onLayoutChanged();
    resized();
}

//==============================================================================
// Tags

void FenkPresetSaveDialogContent::rebuildTagChips (const juce::StringArray& allTags, const std::vector<juce::String>& tags)
{
    tagChips.clear();
    tagChipTags.clear();
    for (const auto& tag : allTags)
    {
        auto* chip = tagChips.add (new juce::TextButton (tag));
        styleChip (*chip);
        // A click does not flip the chip directly. It edits the text, and the refresh that follows
        // sets the toggle from it.
        chip->onClick = [this, tag] { toggleTag (tag); };
        tagChipTags.add (tag);
        fields.addAndMakeVisible (chip);
    }
    // Tags without a chip still appear in the text and are therefore kept on saving.
    tagsEditor.setText (FenkPresetMeta::toStringArray (tags).joinIntoString (", "), juce::dontSendNotification);
    refreshTagChipStates();
}

juce::StringArray FenkPresetSaveDialogContent::parseTagsField() const
{
    juce::StringArray tokens;
    // Splits at commas without quote handling, then trims and drops blanks: "warm, ,dark" gives
    // "warm" and "dark".
    tokens.addTokens (tagsEditor.getText(), ",", {});
    tokens.trim();
    tokens.removeEmptyStrings();
    return tokens;
}

void FenkPresetSaveDialogContent::toggleTag (const juce::String& tag)
{
    auto tokens = parseTagsField();
    bool removed = false;
    // Runs backwards so a removal does not shift entries still to be checked, and goes on after a
    // hit: toggling "warm" in "Warm, dark, warm" leaves just "dark".
    for (int i = tokens.size(); --i >= 0;)
        if (tokens[i].equalsIgnoreCase (tag))
        {
            tokens.remove (i);
            removed = true;
        }
    if (! removed)
        tokens.add (tag);
    // Writes the cleaned list back, so "a,b" becomes "a, b". The silent setText is the reason for
    // the explicit refresh after it.
    tagsEditor.setText (tokens.joinIntoString (", "), juce::dontSendNotification);
    refreshTagChipStates();
}

void FenkPresetSaveDialogContent::refreshTagChipStates()
{
    const auto tokens = parseTagsField();
    for (int i = 0; i < tagChips.size(); ++i)
        tagChips[i]->setToggleState (tokens.contains (tagChipTags[i], true), juce::dontSendNotification);
}

//==============================================================================
// Audition clip

void FenkPresetSaveDialogContent::recordLastPlayed()
{
    if (processor == nullptr)
        return;
    const double rate = processor->getSampleRate();
    // Replaces the clip held so far. The same sample rate goes into the conversion and the capture
    // window, so the two agree on time.
    clip = FenkPreviewPattern::fromCapturedNotes (processor->noteCapture, processor->blockRun.sampleCounter.load(), rate,
                                                  (double) processor->tempoState.fxTempo,
                                                  FenkPreviewPattern::captureWindowFor (rate));
    refreshClipControls();
}

void FenkPresetSaveDialogContent::playClip()
{
    if (processor == nullptr)
        return;
    // Asks the processor rather than a flag in the form, so the button also stops a sequence that
    // was started elsewhere.
    if (processor->isPreviewSequenceRunning())
        processor->stopPreviewSequence();
    else if (! clip.notes.empty())
        processor->setPreviewSequence (fenkPreviewSequencerNotes (clip), false, 0.0);
    refreshClipControls();
}

void FenkPresetSaveDialogContent::clearClip()
{
    clip = {};
    // Clearing resets the loop setting too, so it is set again, as in the constructor and
    // loadForSection.
    clip.loop = true;
    // A clip that is still playing would otherwise sound on after its removal.
    if (processor != nullptr)
        processor->stopPreviewSequence();
    refreshClipControls();
}

void FenkPresetSaveDialogContent::refreshClipControls()
{
    const bool playing = processor != nullptr && processor->isPreviewSequenceRunning();
    playButton.setButtonText (playing ? "STOP" : "PLAY");
    playButton.setColour (juce::TextButton::textColourOffId, playing ? fenkpalette::accentA : fenkpalette::dimText);
    // Stays enabled during playback even with no notes in the clip, because the button is then the
    // way to stop.
    playButton.setEnabled (playing || ! clip.notes.empty());
    clearButton.setEnabled (! clip.notes.empty());
    clipSummary.setText (FenkPreviewPattern::summary (clip), juce::dontSendNotification);
}

//==============================================================================
// SAVE

void FenkPresetSaveDialogContent::attemptSave()
{
    const auto name = nameEditor.getText().trim();
    // An empty name, or one of spaces alone, puts the focus back into the field without a message.
    if (name.isEmpty())
    {
        nameEditor.grabKeyboardFocus();
        return;
    }
    // A changed name passes the name rules; an unchanged one came from a
    // preset file and still must not hold a path separator, a control
    // character or be "." or "..": the editor joins it to a folder.
    const auto check = FenkPresetRename::validateName (name);
    bool unsafe = name == "." || name == ".." || name.containsAnyOf ("/\\");
    // Codes below 32 include tab and line breaks, and 127 is the delete character.
    for (auto c = name.getCharPointer(); ! c.isEmpty(); ++c)
        unsafe = unsafe || *c < 32 || *c == 127;
    if (! check.ok && (name != loadedName || unsafe))
    {
        // The form may be gone by the time the message is dismissed, so the editor is held through
        // a pointer that turns null with it.
        juce::Component::SafePointer<juce::TextEditor> field (&nameEditor);
        FenkDialogs::fenkShowMessage (dialogOwner(), juce::MessageBoxIconType::NoIcon, "INVALID NAME", check.message,
                                      [field]
                                      {
                                          if (field != nullptr)
                                              field->grabKeyboardFocus();
                                      });
        return;
    }

    FenkPresetMeta meta;
    meta.name = name;
    meta.author = authorEditor.getText().trim();
    meta.description = descriptionEditor.getText();
    // A section save carries no TYPE, GENRE or CHARACTER of an earlier load.
    if (! sectionMode)
    {
        meta.type = selectedType();
        meta.genres = selectedChipValues (genreRow);
        meta.character = selectedChipValues (characterRow);
    }
    juce::StringArray tokens;
    // Read from the text and not from the chips, so newly typed tags are saved as well.
    tokens.addTokens (tagsEditor.getText(), ",", {});
    meta.tags = FenkPresetMeta::toStringVector (FenkPresetMeta::cleanList (tokens));
    meta.preview = FenkPreviewPattern::toText (clip);
    // An emptied author field leaves the remembered name alone. The name is stored before onSave
    // runs, whatever the save then does.
    if (meta.author.isNotEmpty() && processor != nullptr)
        processor->userSettings.setValue ("presetAuthor", meta.author);
    const int packId = packCombo.getSelectedId();
    // Ids 1 to the number of packs map to list positions, so id 3 is packNames[2]. Any other id
    // falls back to the text shown in the combo.
    const auto pack = packId >= 1 && packId <= packNames.size() ? packNames[packId - 1] : packCombo.getText();
    const bool embed = embedAvailable && embedToggle.getToggleState();
    // Hands over the result and leaves the form open; closing is up to the receiver.
    if (onSave)
        onSave (meta, pack, embed);
}

//==============================================================================
// Layout and painting

int FenkPresetSaveDialogContent::layoutChipRow (ChipRow& row, int y)
{
    // Chips fill lines from x 20 to 540. One of width 100 at x 430 ends at 530 and fits; the next
    // would start at 534 and end at 634, so it moves to x 20, 26 lower.
    int x = 20, rowTop = y;
    bool rowUsed = false;
    const auto place = [&] (juce::Component& c, const juce::String& text)
    {
        const int w = juce::jmin (520, chipWidth (text.length()));
        // The first chip is exempt, so a very wide one cannot leave an empty line above it.
        if (rowUsed && x + w > 20 + 520)
        {
            x = 20;
            rowTop += 26;
        }
        c.setBounds (x, rowTop, w, 22);
        x += w + 4;
        rowUsed = true;
    };
    for (auto* chip : row.chips)
        place (*chip, chip->getButtonText());
    place (row.addButton, row.addButton.getButtonText());
    // The height used, counted from y: 22 for one line and 48 for two.
    return rowTop - y + 22;
}

int FenkPresetSaveDialogContent::tagChipsHeight() const
{
    if (tagChips.isEmpty())
        return 0;
    // Counts lines by the widths layoutTagChips uses, with 4 of margin per chip. Three chips 200
    // wide take 204 each, the third passes 520 and starts a second line, and the result is 2 * 26
    // + 4 = 56. Changing the margins or the width in one method means changing the other.
    int rows = 1, width = 0;
    for (auto* chip : tagChips)
    {
        const int w = chipWidth (chip->getButtonText().length()) + 4;
        if (width > 0 && width + w > 520)
        {
            ++rows;
            width = 0;
        }
        width += w;
    }
    return rows * 26 + 4;
}

void FenkPresetSaveDialogContent::layoutTagChips (int y)
{
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::wrap;
    flex.alignContent = juce::FlexBox::AlignContent::flexStart;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // Chip height 22 plus bottom margin 4 makes the 26 per line that tagChipsHeight reckons with.
    for (auto* chip : tagChips)
        flex.items.add (juce::FlexItem (*chip)
                            .withWidth ((float) chipWidth (chip->getButtonText().length()))
                            .withHeight (22.0f)
                            .withMargin (juce::FlexItem::Margin (0.0f, 4.0f, 4.0f, 0.0f)));
    flex.performLayout (juce::Rectangle<float> (20.0f, (float) y, 520.0f, (float) tagChipsHeight()));
}

void FenkPresetSaveDialogContent::layoutFields()
{
    nameLabel.setBounds (20, 0, 90, 22);
    nameEditor.setBounds (110, 0, 430, 26);
    authorLabel.setBounds (20, 40, 90, 22);
    authorEditor.setBounds (110, 40, 430, 26);

    // The top of the TAGS block. 120 serves a section, where the FAMILY line ends at 106; a preset
    // replaces it below.
    int c = 120;
    if (! sectionMode)
    {
        packLabel.setBounds (20, 80, 252, 16);
        typeLabel.setBounds (288, 80, 252, 16);
        packCombo.setBounds (20, 96, 252, 24);
        typeCombo.setBounds (288, 96, 252, 24);
        // GENRE stands clear of the PACK and TYPE fields above it.
        genreLabel.setBounds (20, 130, 520, 14);
        const int g = layoutChipRow (genreRow, 146);
        characterLabel.setBounds (20, g + 156, 520, 14);
        const int ch = layoutChipRow (characterRow, g + 172);
        // With one line of chips in both rows, g and ch are 22: CHARACTER chips start at 194 and
        // end at 216, and TAGS begins at 226. A second GENRE line moves what follows down by 26.
        c = g + ch + 182;
    }
    else
    {
        familyLabel.setBounds (20, 80, 90, 22);
        familyValueLabel.setBounds (110, 80, 430, 26);
    }

    tagsLabel.setBounds (20, c, 520, 14);
    const int t = tagChipsHeight();
    layoutTagChips (c + 16);
    // Without tag chips the field moves up directly under its label. With c at 120 and chips 56
    // high, h is 120 + 16 + 62 = 198.
    const int h = c + 16 + (t > 0 ? t + 6 : 0);
    tagsEditor.setBounds (20, h, 520, 26);
    descriptionLabel.setBounds (20, h + 36, 520, 14);
    descriptionEditor.setBounds (20, h + 52, 520, 60);

    // The description ends at h + 112, so 14 units stay free below it. For a section without tag
    // chips h is 136 and the height 262.
    int height = h + 126;
    if (! sectionMode)
    {
        if (embedAvailable)
            embedToggle.setBounds (20, h + 126, 520, 26);
        // The embed row takes 36 units, 26 for the toggle and 10 of space, and closes up when
        // there is nothing to embed.
        const int u = embedAvailable ? h + 162 : h + 126;
        clipLabel.setBounds (20, u, 520, 14);
        clipSummary.setBounds (20, u + 19, 256, 24);
        recordButton.setBounds (284, u + 16, 140, 26);
        playButton.setBounds (430, u + 16, 50, 26);
        clearButton.setBounds (486, u + 16, 54, 26);
        height = u + 46;
    }
    // The window adds the title and button bands to this to get its logical height, so it must be
    // current before the window is opened or refitted.
    fieldsHeight = height;
    // The size of `fields` also gives the viewport its scroll range.
    fields.setSize (formWidth, height);
}

void FenkPresetSaveDialogContent::resized()
{
    // The positions depend on the mode, the chips and the embed row, not on the window's size, so
    // repeating this during a resize gives the same fieldsHeight.
    layoutFields();
    const int h = getHeight();
    // The viewport gets what the two bands leave and shrinks to 0 in a window lower than both,
    // instead of going negative.
    const int viewportHeight = juce::jmax (0, h - titleBand - buttonBand);
    viewport.setBounds (0, juce::jmin (h, titleBand), getWidth(), viewportHeight);
    const int y = titleBand + viewportHeight + 7;
    // The two buttons span 142 to 418, which leaves 142 on either side of the 560 wide form.
    saveButton.setBounds (142, y, 130, 30);
    cancelButton.setBounds (288, y, 130, 30);
}

void FenkPresetSaveDialogContent::paint (juce::Graphics& g)
{
    // Stays 1 on the flat background. With a skin, the frame and title fade along with the panel.
    float alpha = 1.0f;
    if (fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds()))
        alpha = fenkcarapace::panelAlphaFor (this);
    else
        g.fillAll (fenkpalette::deepPanel);
    g.setColour (fenkScaleAlpha (fenkpalette::accentA, alpha));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (fenkScaleAlpha (fenkpalette::text, alpha));
    auto font = dynamic_cast<FenkLookAndFeel*> (&getLookAndFeel()) != nullptr ? FenkLookAndFeel::getBaseFont()
                                                                               : juce::Font ("Verdana", 14.0f, juce::Font::plain);
    g.setFont (font.withHeight (14.0f).boldened());
    fenkui::drawText (g, title(), juce::Rectangle<int> (20, 14, juce::jmax (0, getWidth() - 40), 22),
                juce::Justification::centredLeft, true);
}

bool FenkPresetSaveDialogContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Esc with Shift, Ctrl or Alt is not taken and returns false, so a parent component can still
    // handle it.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onCancel)
            onCancel();
        return true;
    }
    return false;
}

// The form covers the window, so presses on its bare parts arrive here and have to be forwarded
// for the title band to drag the window. The drag and release handlers below complete the same
// chain.
void FenkPresetSaveDialogContent::mouseDown (const juce::MouseEvent& e)
{
    if (onBackgroundMouseDown)
        onBackgroundMouseDown (e);
}

void FenkPresetSaveDialogContent::mouseDrag (const juce::MouseEvent& e)
{
    if (onBackgroundMouseDrag)
        onBackgroundMouseDrag (e);
}

void FenkPresetSaveDialogContent::mouseUp (const juce::MouseEvent& e)
{
    if (onBackgroundMouseUp)
        onBackgroundMouseUp (e);
}

juce::MouseCursor FenkPresetSaveDialogContent::getMouseCursor()
{
    // The position is in the form's own coordinates. Without a callback the component's usual
    // cursor applies.
    if (getBackgroundCursor)
        return getBackgroundCursor (getMouseXYRelative());
    return juce::Component::getMouseCursor();
}
