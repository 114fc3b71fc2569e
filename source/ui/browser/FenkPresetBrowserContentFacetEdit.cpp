// The browser content's GENRE and CHARACTER list editing: the header and row
// menus, the name prompt and the rename, which may rewrite the value in the
// user's own presets (User and Imported). Every handler holds copies of what
// it needs: the rail is rebuilt while menus and prompts are pending.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkPresetFacets.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkBrowserPrompts.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"

namespace
{
using Facet = FenkPresetFacets::Facet;

// Matches the header text exactly, capitals included. On false the facet argument is left
// unwritten, and the callers declare theirs uninitialised, so each one tests this result before
// reading it.
bool facetOfGroup (const juce::String& group, Facet& facet)
{
    if (group == "GENRE")
        facet = FenkPresetFacets::genre;
    else if (group == "CHARACTER")
        facet = FenkPresetFacets::character;
    else
        return false;
    return true;
}

// Inverse of facetOfGroup. The text also serves as the lookup key into facetSelection, so its
// spelling has to stay identical to the strings tested there. A facet other than genre gives
// CHARACTER.
juce::String groupOf (Facet facet)
{
    return facet == FenkPresetFacets::genre ? "GENRE" : "CHARACTER";
}

juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

void removeIgnoringCase (juce::StringArray& list, const juce::String& value)
{
    // Walks from the end so that removing an entry does not shift the ones still to be visited.
    // With "Dark" and "dark" in the list and "DARK" as value, index 1 goes first, then index 0. An
    // empty list starts at -1 and the loop does not run.
    for (int i = list.size(); --i >= 0;)
        if (list[i].equalsIgnoreCase (value))
            list.remove (i);
}

juce::PopupMenu::Options atMouse (juce::Component* target)
{
    // The order matters: withTargetComponent sets the target area to the component's bounds, then
    // withMousePosition replaces that area with the pointer position while the component stays the
    // target.
    return juce::PopupMenu::Options().withTargetComponent (target).withMousePosition();
}

// Replaces the file's text through a temporary file; false when it cannot be written.
bool replaceFileText (const juce::File& file, const juce::String& text)
{
    // The temporary sits beside the target and is deleted when this object goes out of scope. The
    // target is only replaced once the full text has been written, so a failed write leaves the
    // preset as it was.
    juce::TemporaryFile temp (file);
    // The flags write UTF-8 without a byte order mark, and the null line ending keeps the line
    // breaks already in the text, so nothing but the edited value should differ.
    return temp.getFile().replaceWithText (text, false, false, nullptr) && temp.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================
// Group header menu

juce::PopupMenu FenkPresetBrowserContent::buildFacetGroupMenu (const juce::String& group,
                                                               juce::StringArray& hiddenValues) const
{
    // An empty menu is the signal for "nothing to show": it comes back for an unknown group or
    // when there are no settings, and showFacetGroupMenu then stops.
    juce::PopupMenu menu;
    // Cleared before the early return, so the caller does not keep entries from an earlier build.
    hiddenValues.clear();
    Facet facet;
    auto* s = settings();
    if (! facetOfGroup (group, facet) || s == nullptr)
        return menu;
    const auto builtIn = FenkPresetFacets::builtInValues (facet);
    const auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));
    // Walking the built-ins rather than the stored hidden list gives the submenu the built-in
    // order and spelling.
    for (const auto& v : builtIn)
        if (lists.hidden.contains (v, true))
            hiddenValues.add (v);

    menu.addItem (1, "ADD " + group + "...");
    if (hiddenValues.isEmpty())
    {
        // Disabled, because handleFacetGroupMenuResult has no action for id 2.
        menu.addItem (2, "SHOW HIDDEN (NONE)", false);
    }
    else
    {
        juce::PopupMenu hidden;
        // Ids from 100 keep clear of the fixed ids 1 to 3 and encode the index into hiddenValues.
        // With two hidden values the ids are 100 and 101, and 101 leads back to index 1. Only the
        // menu text is upper-cased; the list keeps the real spelling.
        for (int i = 0; i < hiddenValues.size(); ++i)
            hidden.addItem (100 + i, hiddenValues[i].toUpperCase());
        menu.addSubMenu ("SHOW HIDDEN", hidden);
    }
    menu.addSeparator();
    // Enabled only when the stored lists differ from the defaults, that is when there is a custom
    // value or a hidden built-in.
    menu.addItem (3, "RESET TO DEFAULTS...", ! lists.custom.isEmpty() || ! lists.hidden.isEmpty());
    return menu;
}

void FenkPresetBrowserContent::showFacetGroupMenu (const juce::String& group)
{
    juce::StringArray hidden;
    auto menu = buildFacetGroupMenu (group, hidden);
    if (menu.getNumItems() == 0)
        return;
    // The callback may run after this component is gone. SafePointer turns null on deletion, so
    // the result is then dropped. The hidden list travels along because the ids are indexes into
    // exactly that list.
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    const juce::String key (group);
    fenkShowMenuAsync (menu, atMouse (this), [safe, key, hidden] (int result)
    {
        if (safe != nullptr)
            safe->handleFacetGroupMenuResult (key, hidden, result);
    });
}

void FenkPresetBrowserContent::handleFacetGroupMenuResult (const juce::String& group,
                                                           const juce::StringArray& hiddenValues, int result)
{
    Facet facet;
    auto* s = settings();
    // Zero means the menu was dismissed. The settings are fetched again here, since time has
    // passed since the menu was built.
    if (result == 0 || ! facetOfGroup (group, facet) || s == nullptr)
        return;
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    if (result == 1)
    {
        promptFacetName (facet, "ADD " + group, "Name for the new " + group + " value:", {}, {},
                         [safe, facet] (const juce::String& value)
                         {
                             if (safe != nullptr)
                                 safe->addFacetValue (facet, value);
                         });
        return;
    }
    if (result == 3)
    {
        fenkbrowser::askQuestion (resolveDialogParent(), "RESET " + group + " LIST",
                                  "Reset the " + group + " list to the built-in values?\n\n"
                                  "Values you added are removed from the list and hidden built-ins come back. "
                                  "Presets keep the values they carry.",
                                  { fenkbrowser::returnButton ("RESET"), fenkbrowser::cancelButton() },
                                  [safe, facet] (int r)
                                  {
                                      if (safe != nullptr)
                                          safe->resetFacetListConfirmed (facet, r);
                                  });
        return;
    }
    // Whatever is not 1 or 3 is treated as a hidden value's id. The range test rejects strays: 2
    // would give -98.
    const int index = result - 100;
    if (index >= 0 && index < hiddenValues.size())
    {
        // The lists are loaded afresh and only the chosen value is taken out, by name. Changes
        // saved while the menu was open therefore survive.
        const auto builtIn = FenkPresetFacets::builtInValues (facet);
        auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));
        removeIgnoringCase (lists.hidden, hiddenValues[index]);
        FenkPresetFacets::save (*s, facet, lists);
        rebuildCurrentFacetGroups();
    }
}

void FenkPresetBrowserContent::addFacetValue (Facet facet, const juce::String& value)
{
    auto* s = settings();
    if (s == nullptr)
        return;
    // Runs after acceptFacetName has approved the text. Validation is repeated because applyEdit
    // needs the edit object, while the accept callback carries only the string.
    const auto builtIn = FenkPresetFacets::builtInValues (facet);
    auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));
    const auto edit = FenkPresetFacets::validateNewValue (value, builtIn, lists, {});
    FenkPresetFacets::applyEdit (builtIn, lists, edit);
    FenkPresetFacets::save (*s, facet, lists);
    rebuildCurrentFacetGroups();
}

void FenkPresetBrowserContent::resetFacetListConfirmed (Facet facet, int result)
{
    auto* s = settings();
    // Only button 1, RESET, goes on; cancelling leaves the stored lists alone.
    if (result != 1 || s == nullptr)
        return;
    // Empty lists are the default state: no custom values and nothing hidden. The group menu tests
    // the same condition to enable its reset item.
    FenkPresetFacets::save (*s, facet, {});
    rebuildCurrentFacetGroups();
}

//==============================================================================
// Row menu

juce::PopupMenu FenkPresetBrowserContent::buildFacetRowMenu (const juce::String& group, FacetRow::Kind kind) const
{
    juce::PopupMenu menu;
    Facet facet;
    if (! facetOfGroup (group, facet) || settings() == nullptr)
        return menu;
    // The ids are unique across the row kinds because handleFacetRowMenuResult is given the id but
    // not the kind. A built-in offers 1, a custom value 2 and 3, and a row of the remaining kind
    // 4.
    if (kind == FacetRow::BuiltIn)
        menu.addItem (1, "HIDE");
    else if (kind == FacetRow::Custom)
    {
        menu.addItem (2, "RENAME...");
        menu.addItem (3, "REMOVE FROM LIST");
    }
    else
        menu.addItem (4, facet == FenkPresetFacets::genre ? "ADD TO MY GENRES" : "ADD TO MY CHARACTER");
    return menu;
}

void FenkPresetBrowserContent::showFacetRowMenu (const juce::String& group, const juce::String& value, FacetRow::Kind kind)
{
    auto menu = buildFacetRowMenu (group, kind);
    if (menu.getNumItems() == 0)
        return;
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    const juce::String key (group), copy (value);
    fenkShowMenuAsync (menu, atMouse (this), [safe, key, copy] (int result)
    {
        if (safe != nullptr)
            safe->handleFacetRowMenuResult (key, copy, result);
    });
}

void FenkPresetBrowserContent::handleFacetRowMenuResult (const juce::String& group, const juce::String& value, int result)
{
    Facet facet;
    auto* s = settings();
    if (result == 0 || ! facetOfGroup (group, facet) || s == nullptr)
        return;
    const auto builtIn = FenkPresetFacets::builtInValues (facet);
    auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));

    switch (result)
    {
        case 1:
        {
            // The hidden list receives the built-in's own spelling, whatever the case of the row's
            // value. An index of -1 means the value is no built-in, and nothing is added; nor is a
            // value already hidden added twice.
            const int b = FenkPresetFacets::indexOfIgnoreCase (builtIn, value);
            if (b >= 0 && ! lists.hidden.contains (builtIn[b], true))
                lists.hidden.add (builtIn[b]);
            FenkPresetFacets::save (*s, facet, lists);
            // A hidden value must not stay in the selection. When it was selected, the selection
            // changes and has to be saved and the preset rows rebuilt; otherwise refreshing the
            // facet groups is enough.
            const auto found = facetSelection.find (group);
            if (found != facetSelection.end() && found->second.contains (value, true))
            {
                removeIgnoringCase (found->second, value);
                saveFacetSelection();
                rebuildPresetRows();
            }
            else
            {
                rebuildCurrentFacetGroups();
            }
            return;
        }
        case 2:
            // Returns without saving, as the rename has to wait for the prompt and
            // applyFacetRename then loads the lists anew.
            renameFacetValue (facet, value);
            return;
        case 3:
            // Changes the list only. Presets that carry the value are not touched, and neither is
            // the selection.
            removeIgnoringCase (lists.custom, value);
            FenkPresetFacets::save (*s, facet, lists);
            rebuildCurrentFacetGroups();
            return;
        case 4:
        {
            // Adopts a value found in the library under the same validation as typed names. A
            // refusal ends here with a message instead of a new prompt, since the user typed
            // nothing that could be corrected.
            const auto edit = FenkPresetFacets::validateNewValue (value, builtIn, lists, {});
            if (edit.isRefusal())
            {
                FenkDialogs::fenkShowMessage (resolveDialogParent(), juce::MessageBoxIconType::NoIcon, "CANNOT ADD",
                                              edit.message);
                return;
            }
            FenkPresetFacets::applyEdit (builtIn, lists, edit);
            FenkPresetFacets::save (*s, facet, lists);
            rebuildCurrentFacetGroups();
            return;
        }
        default:
            return;
    }
}

//==============================================================================
// Name prompt and rename

void FenkPresetBrowserContent::promptFacetName (Facet facet, const juce::String& title, const juce::String& message,
                                                const juce::String& initialText, const juce::String& exceptValue,
                                                std::function<void (const juce::String&)> onAccept)
{
    // Forms a loop with acceptFacetName: a refused name shows the reason and comes back here with
    // the typed text as initialText. The loop ends when a name is accepted or the prompt is
    // cancelled, and onAccept runs only in the first case.
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    fenkbrowser::promptForText (resolveDialogParent(), title, message, "name", initialText, "OK",
                                [safe, facet, title, message, exceptValue, onAccept] (int result, juce::String text)
                                {
                                    if (safe != nullptr && result == 1)
                                        safe->acceptFacetName (facet, title, message, text, exceptValue, onAccept);
                                });
}

void FenkPresetBrowserContent::acceptFacetName (Facet facet, const juce::String& title, const juce::String& message,
                                                const juce::String& text, const juce::String& exceptValue,
                                                std::function<void (const juce::String&)> onAccept)
{
    auto* s = settings();
    if (s == nullptr)
        return;
    const auto builtIn = FenkPresetFacets::builtInValues (facet);
    const auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));
    // exceptValue is empty when adding and holds the current value when renaming, so validation
    // knows which entry is being replaced.
    const auto edit = FenkPresetFacets::validateNewValue (text, builtIn, lists, exceptValue);
    if (edit.isRefusal())
    {
        juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
        // The prompt is reopened from the message's callback rather than straight away, so the two
        // dialogs do not stack up.
        FenkDialogs::fenkShowMessage (resolveDialogParent(), juce::MessageBoxIconType::NoIcon, "INVALID NAME",
                                      edit.message, [safe, facet, title, message, text, exceptValue, onAccept]
                                      {
                                          if (safe != nullptr)
                                              safe->promptFacetName (facet, title, message, text, exceptValue, onAccept);
                                      });
        return;
    }
    // Passes on the value from the validation result, not the raw text, so add and rename both
    // work with the form that was accepted.
    if (onAccept != nullptr)
        onAccept (edit.value);
}

void FenkPresetBrowserContent::renameFacetValue (Facet facet, const juce::String& value)
{
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    const juce::String oldValue (value);
    // The value is passed twice: first as the text to start editing from, then as the entry that
    // validation may except.
    promptFacetName (facet, "RENAME " + groupOf (facet), "New name for " + quoted (value) + ":", value, value,
                     [safe, facet, oldValue] (const juce::String& newName)
                     {
                         if (safe != nullptr)
                             safe->confirmFacetRename (facet, oldValue, newName);
                     });
}

void FenkPresetBrowserContent::confirmFacetRename (Facet facet, const juce::String& oldValue, const juce::String& newName)
{
    // The comparison is case-sensitive on purpose of the flow: "dark" to "Dark" is a real rename
    // and continues, while an unchanged name ends here.
    if (newName == oldValue)
        return;

    // Only the user's own folders are rewritten; a pack's presets keep their values.
    juce::StringArray paths;
    const auto user = presetsRoot.getChildFile ("User"), imported = presetsRoot.getChildFile (FenkPresetMeta::importedPackName);
    for (const auto& e : library.entries)
    {
        // isAChildOf looks at all levels, so presets in subfolders of the two folders count as
        // well.
        if (! e.file.isAChildOf (user) && ! e.file.isAChildOf (imported))
            continue;
        const auto& values = facet == FenkPresetFacets::genre ? e.meta.genres : e.meta.character;
        for (const auto& v : values)
            if (v.equalsIgnoreCase (oldValue))
            {
                paths.add (e.file.getFullPathName());
                // One match is enough. Without the break a preset listing the value twice would be
                // added twice, which would inflate the count in the question and rewrite the file
                // a second time.
                break;
            }
    }
    // With no preset to change there is nothing to ask, so only the list entry is renamed.
    if (paths.isEmpty())
    {
        applyFacetRename (facet, oldValue, newName, {});
        return;
    }

    const int n = paths.size();
    // One path gives "UPDATE 1 PRESET?", three give "UPDATE 3 PRESETS?".
    const auto title = "UPDATE " + juce::String (n) + " " + (n == 1 ? "PRESET" : "PRESETS") + "?";
    const auto message = juce::String (n) + " of your presets (User and Imported) carry " + quoted (oldValue)
                         + ".\n\nYES changes them to " + quoted (newName)
                         + ". LIST ONLY renames just the list entry: those presets keep " + quoted (oldValue)
                         + " and it then shows as an italic library row.";
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    // The callback holds the paths that were counted, so YES rewrites the set the user was told
    // about and does not scan the library again.
    fenkbrowser::askQuestion (resolveDialogParent(), title, message,
                              { fenkbrowser::returnButton ("YES"), { "LIST ONLY", 2, {} }, fenkbrowser::cancelButton() },
                              [safe, facet, oldValue, newName, paths] (int result)
                              {
                                  if (safe != nullptr)
                                      safe->handleFacetRenameChoice (facet, oldValue, newName, paths, result);
                              });
}

void FenkPresetBrowserContent::handleFacetRenameChoice (Facet facet, const juce::String& oldValue,
                                                        const juce::String& newName, const juce::StringArray& paths,
                                                        int result)
{
    // Both choices share applyFacetRename, and empty paths mean that no file is touched. Any other
    // result, such as cancel, changes neither list nor presets.
    if (result == 1)
        applyFacetRename (facet, oldValue, newName, paths);
    else if (result == 2)
        applyFacetRename (facet, oldValue, newName, {});
}

void FenkPresetBrowserContent::applyFacetRename (Facet facet, const juce::String& oldValue, const juce::String& newName,
                                                 const juce::StringArray& paths)
{
    auto* s = settings();
    if (s == nullptr)
        return;
    const auto builtIn = FenkPresetFacets::builtInValues (facet);
    auto lists = FenkPresetFacets::normalise (builtIn, FenkPresetFacets::load (*s, facet));
    // The index is -1 when the old value is not among the custom values, for instance because it
    // was removed while a dialog was open. The list entry is then skipped, but the given presets
    // are still rewritten.
    const int own = FenkPresetFacets::indexOfIgnoreCase (lists.custom, oldValue);
    if (own >= 0)
    {
        // Replaced in place, then normalised again, because the new name may affect how the lists
        // fit together with the built-ins.
        lists.custom.set (own, newName.trim());
        lists = FenkPresetFacets::normalise (builtIn, lists);
    }
    FenkPresetFacets::save (*s, facet, lists);

    // A failure does not stop the loop or undo files already written; the rest are still tried and
    // the total is reported at the end.
    int failures = 0;
    for (const auto& path : paths)
    {
        const juce::File file (path);
        juce::MemoryBlock bytes;
        // The paths were gathered before the question was answered, so a file may have gone since.
        // Missing, unreadable and empty files all count as failures.
        if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.getSize() == 0)
        {
            ++failures;
            continue;
        }
        const auto edit = FenkPresetFacets::replaceValueInPresetText (bytes.toString(), facet, oldValue, newName);
        // A text that needed no change counts as a failure too, since the preset was listed for
        // carrying the old value. The short circuit also keeps such a file from being written.
        if (! edit.changed || ! replaceFileText (file, edit.text))
            ++failures;
    }

    const auto group = groupOf (facet);
    const auto found = facetSelection.find (group);
    // The selection follows the rename only when presets were to be rewritten. After LIST ONLY the
    // presets still carry the old value, so a selection of it stays valid.
    if (! paths.isEmpty() && found != facetSelection.end() && found->second.contains (oldValue, true))
    {
        removeIgnoringCase (found->second, oldValue);
        if (! found->second.contains (newName))
            found->second.add (newName);
        saveFacetSelection();
    }
    // Comes after the file writes and the selection update, so the reload sees both. It also runs
    // when there were no paths, as the list itself may have changed.
    reloadPresetLibrary();
    if (failures > 0)
        FenkDialogs::fenkShowMessage (resolveDialogParent(), juce::MessageBoxIconType::NoIcon, "SOME PRESETS NOT UPDATED",
                                      juce::String (failures) + " preset(s) could not be rewritten and keep "
                                          + quoted (oldValue) + ".");
}
