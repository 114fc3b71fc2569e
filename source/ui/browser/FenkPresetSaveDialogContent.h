#pragma once

#include "library/FenkPresetMeta.h"
#include "library/FenkPreviewPattern.h"
#include "library/FenkTagStats.h"
#include "ui/foundation/FenkHintTextEditor.h"
#include "ui/foundation/FenkKnobs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class FenkAudioProcessor;

// The form of the preset save dialog: name, author, pack, type, genres,
// character, tags, description, the embed choice and an audition clip for a
// full preset; name, author, the family, tags and description for a section
// preset. SAVE checks the name and hands the gathered metadata, the pack and
// the embed choice to the owner through onSave; the form writes nothing and
// never closes itself. 560 px wide in its own coordinates (the window
// scales it). Message thread only.
class FenkPresetSaveDialogContent : public juce::Component, private juce::Timer
{
public:
    FenkPresetSaveDialogContent();
    ~FenkPresetSaveDialogContent() override;

    std::function<void (FenkPresetMeta, juce::String pack, bool embed)> onSave;
    std::function<void()> onCancel;
    std::function<void()> onLayoutChanged;   // "+ ADD" changed the fields height
    // Presses no child takes (the title band, the space around the buttons).
    std::function<void (const juce::MouseEvent&)> onBackgroundMouseDown, onBackgroundMouseDrag, onBackgroundMouseUp;
    std::function<juce::MouseCursor (juce::Point<int>)> getBackgroundCursor;

    void loadForPreset (bool isUpdate, const FenkPresetMeta& meta, const juce::String& updateTargetPath,
                        const juce::StringArray& packNames, const FenkTagStats& tagStats);
    void loadForSection (bool isUpdate, const FenkPresetMeta& meta, const juce::String& updateTargetPath,
                         const juce::String& familyName, const FenkTagStats& tagStats);

    static constexpr int formWidth = 560;
    static constexpr int titleBand = 46, buttonBand = 44;
    static constexpr int customTypeId = 100;

    // One row of GENRE or CHARACTER chips with its "+ ADD".
    struct ChipRow
    {
        int kind = 0;   // 0 GENRE, 1 CHARACTER
        juce::OwnedArray<juce::TextButton> chips;
        juce::StringArray values;
        juce::TextButton addButton { "+ ADD" };
    };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Chip width for a text of n characters.
    static int chipWidth (int characters) noexcept { return juce::jmax (40, 8 * characters + 20); }

    // The parts (public for the window and the tests).
    FenkAudioProcessor* processor = nullptr;
    juce::Component* owner = nullptr;
    bool isUpdate = false;
    juce::String updateTargetPath;
    juce::String loadedName;
    bool sectionMode = false;
    bool embedAvailable = false;
    int fieldsHeight = 0;

    juce::TextEditor nameEditor, authorEditor;
    FenkHintTextEditor tagsEditor;   // its hint follows HIGH CONTRAST
    juce::TextEditor descriptionEditor;
    FenkZoomAwareCombo packCombo, typeCombo;
    juce::TextButton saveButton { "SAVE" }, cancelButton { "CANCEL" };
    juce::ToggleButton embedToggle { "EMBED SOURCE FILE" };
    juce::Label nameLabel, authorLabel, packLabel, typeLabel, genreLabel, characterLabel, tagsLabel,
        descriptionLabel, familyLabel, familyValueLabel;
    juce::OwnedArray<juce::TextButton> tagChips;
    juce::StringArray tagChipTags;
    juce::Label clipLabel, clipSummary;
    juce::TextButton recordButton { "RECORD LAST PLAYED" }, playButton { "PLAY" }, clearButton { "CLEAR" };
    FenkPreviewPattern clip;
    juce::Viewport viewport;
    juce::Component fields;
    ChipRow genreRow, characterRow;
    juce::String customType;
    juce::StringArray packNames;
    int newPackItemId = -1;
    int lastPackId = -1;

    void attemptSave();
    void packComboChanged();
    void acceptNewPackName (int result, const juce::String& typed);
    void promptAddChip (ChipRow& row, const juce::String& initialText);
    void acceptAddChip (ChipRow& row, int result, const juce::String& typed);
    void rebuildFacetChips (ChipRow& row, const std::vector<juce::String>& selected);
    std::vector<juce::String> selectedChipValues (const ChipRow& row) const;
    void rebuildTagChips (const juce::StringArray& allTags, const std::vector<juce::String>& tags);
    juce::StringArray parseTagsField() const;
    void toggleTag (const juce::String& tag);
    void refreshTagChipStates();
    void rebuildPackCombo (const juce::String& packToSelect);
    void rebuildTypeCombo (const juce::String& custom);
    void selectType (const juce::String& type);
    juce::String selectedType() const;
    void setPresetFieldsVisible (bool visible);
    void layoutFields();
    int layoutChipRow (ChipRow& row, int y);
    int tagChipsHeight() const;
    void layoutTagChips (int y);
    void recordLastPlayed();
    void playClip();
    void clearClip();
    void refreshClipControls();
    juce::Component* dialogOwner();
    juce::String title() const { return isUpdate ? "UPDATE PRESET" : "SAVE PRESET"; }

private:
    void timerCallback() override { refreshClipControls(); }
    void styleChip (juce::TextButton& chip) const;
    void loadCommonFields (const FenkPresetMeta& meta);

    std::unique_ptr<juce::TooltipWindow> tooltips;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetSaveDialogContent)
};
