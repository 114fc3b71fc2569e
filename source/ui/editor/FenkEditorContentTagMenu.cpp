// FenkEditorContent: the preset menu with its tag filter, and the tag picker
// that sets the filter.
#include "ui/editor/FenkEditorContent.h"

#include "ui/browser/FenkTagPicker.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"

namespace
{
// An empty filter lets everything through. Tags are trimmed and compared without case, so " Bass "
// matches "bass"; the filter itself is not trimmed. Blank tags are skipped, so a preset whose tags
// are all blank still counts as untagged.
bool passesTagFilter (const FenkPresetMeta& meta, const juce::String& filter)
{
    if (filter.isEmpty())
        return true;
    bool anyTag = false;
    for (const auto& tag : meta.tags)
    {
        if (tag.trim().isEmpty())
            continue;
        anyTag = true;
        if (tag.trim().equalsIgnoreCase (filter))
            return true;
    }
    return filter == FenkPresetMeta::untaggedFilterKey && ! anyTag;
}

// A price-tag outline for the menu's TAGS row.
std::unique_ptr<juce::Drawable> tagSymbol()
{
    juce::Path p;
    p.startNewSubPath (1.0f, 5.0f);
    p.lineTo (5.0f, 1.0f);
    p.lineTo (11.0f, 1.0f);
    p.lineTo (11.0f, 9.0f);
    p.lineTo (5.0f, 9.0f);
    p.closeSubPath();
    p.addEllipse (7.5f, 4.0f, 2.0f, 2.0f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    // A drawable shape fills with black by default, so the fill is made transparent to leave only
    // the outline and the hole.
    d->setFill (juce::FillType (juce::Colours::transparentBlack));
    d->setStrokeFill (juce::FillType (fenkpalette::dimText));
    d->setStrokeType (juce::PathStrokeType (1.0f));
    return d;
}
} // namespace

// Returns copies in library order, so the result stays valid if the library changes while a menu
// is open.
std::vector<PresetEntry> FenkEditorContent::presetsForTagFilter() const
{
    std::vector<PresetEntry> listed;
    for (const auto& entry : presetLibrary.presetEntries)
        if (passesTagFilter (entry.meta, presetLibrary.tagFilter))
            listed.push_back (entry);
    return listed;
}

void FenkEditorContent::showPresetMenu()
{
    auto listed = presetsForTagFilter();
    juce::PopupMenu menu;
    const auto filterName = presetLibrary.tagFilter == FenkPresetMeta::untaggedFilterKey ? juce::String ("UNTAGGED")
                                                                            : presetLibrary.tagFilter.toUpperCase();
    menu.addItem (presetMenuTagsId, filterName.isEmpty() ? juce::String ("TAGS") : "TAGS: " + filterName, true, false,
                  tagSymbol());
    menu.addSeparator();
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& meta = listed[i].meta;
        // Compared without case, so a path stored with different capitals still gets its tick.
        const bool isLoaded = listed[i].file.getFullPathName().equalsIgnoreCase (presetLibrary.loadedPresetPath);
        // The item id carries the index into listed: the third preset gets presetMenuFirstPresetId
        // + 2, which handlePresetMenuResult subtracts again.
        menu.addItem (presetMenuFirstPresetId + (int) i,
                      meta.name.isNotEmpty() ? meta.name : listed[i].file.getFileNameWithoutExtension(), true,
                      isLoaded);
    }

    juce::Component::SafePointer<FenkEditorContent> self (this);
    // The list moves into the callback so that the id is looked up in the same list the menu
    // showed, even if the filter or library has changed since. The safe pointer covers an editor
    // closed while the menu is open.
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&presetBox),
                       [self, listed = std::move (listed)] (int id)
                       {
                           if (self != nullptr)
                               self->handlePresetMenuResult (id, listed);
                       });
}

void FenkEditorContent::handlePresetMenuResult (int id, const std::vector<PresetEntry>& listed)
{
    if (id == presetMenuTagsId)
    {
        juce::Component::SafePointer<FenkEditorContent> self (this);
        showTagMenu ([self] (const juce::String& picked)
        {
            if (self == nullptr)
                return;
            // The filter has to be set before the menu reopens, because showPresetMenu builds its
            // list and TAGS row from it.
            self->presetLibrary.tagFilter = picked;
            self->showPresetMenu();
        });
        return;
    }
    const int index = id - presetMenuFirstPresetId;
    // Ids outside the list do nothing.
    if (index >= 0 && index < (int) listed.size())
        loadPresetEntry (listed[(size_t) index], false, false);
}

void FenkEditorContent::showTagMenu (std::function<void (const juce::String&)> onPick)
{
    const auto choices = fenktagpicker::tagFilterChoices (collectTagStats());
    auto picker = std::make_unique<FenkTagPickerComponent> (choices.labels, choices.values, std::move (onPick));
    // The size is needed before launching, as the call-out box fits itself around its content.
    picker->setSize (fenktagpicker::pickerSize (choices.labels).getWidth(),
                     fenktagpicker::pickerSize (choices.labels).getHeight());
    // Without a parent the box is a window of its own, so the editor's
    // window edges do not clip it.
    const auto anchor = presetBox.isShowing() ? presetBox.getScreenBounds() : getScreenBounds().withHeight (24);
    // The box owns the picker and deletes itself when dismissed, so tagMenuBox refers to it
    // without owning it.
    tagMenuBox = &juce::CallOutBox::launchAsynchronously (std::move (picker), anchor, nullptr);
}
