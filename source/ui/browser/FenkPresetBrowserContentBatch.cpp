// The browser content's list context menu and its batch operations on the
// selected presets: rename, new pack file, move / copy to a pack, tags, type,
// favourites and deletion to the trash. Each works on a copy of the selection
// taken when its menu or prompt opened, rescans afterwards and reports only
// what was skipped or failed.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkPresetPacks.h"
#include "library/FenkPresetRename.h"
#include "library/FenkTrash.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkBrowserPrompts.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkUiRegistries.h"

namespace
{
using Selection = std::vector<PresetEntry>;
using SafeContent = juce::Component::SafePointer<FenkPresetBrowserContent>;

// Appended to messages about files that could not be written, in batch reports and after a failed
// rename.
constexpr const char* writableHint = "Check that the folder exists and is writable.";

juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

void showMessage (juce::Component* owner, const juce::String& title, const juce::String& text)
{
    FenkDialogs::fenkShowMessage (owner, juce::MessageBoxIconType::NoIcon, title, text);
}

// The order of the two calls matters: withTargetComponent also sets the target area to the
// component's bounds, and withMousePosition then replaces that area with the mouse position.
juce::PopupMenu::Options atMouse (juce::Component* target)
{
    return juce::PopupMenu::Options().withTargetComponent (target).withMousePosition();
}

// Goes through the same text comparison as the string paths, so a File and a stored path are
// matched by one rule.
bool samePath (const juce::File& a, const juce::File& b)
{
    return fenkfiles::samePath (a.getFullPathName(), b.getFullPathName());
}


// changeWritable adds each entry to exactly one of these, so the three add up to the size of the
// selection.
struct BatchCounts
{
    int done = 0, readOnly = 0, failed = 0;
};

// Runs `change` (true when it worked) on every entry outside a read-only pack.
template <typename Change>
BatchCounts changeWritable (const FenkPresetBrowserContent& content, const Selection& selection, Change&& change)
{
    BatchCounts counts;
    for (const auto& e : selection)
    {
        // The read-only test comes first, so `change` never touches such a file. A failure is
        // counted and the loop goes on: 5 entries with 2 read-only and 1 failure give done 2,
        // readOnly 2, failed 1.
        if (content.isInReadOnlyPack (e))
            ++counts.readOnly;
        else if (change (e))
            ++counts.done;
        else
            ++counts.failed;
    }
    return counts;
}

// A new pack name the library would not list as a pack (its presets would
// vanish from the browser): Unsorted, its own folders, hidden folders.
bool isRefusedNewPackName (const juce::String& folder)
{
    // Ignoring case refuses "unsorted" as well. The caller passes the sanitised name, so the test
    // sees the folder name as it would be created.
    return folder.equalsIgnoreCase ("Unsorted") || FenkPresetLibrary::isReservedFolderName (folder)
           || folder.startsWithChar ('.');
}
} // namespace

//==============================================================================
// Rules and menus

void FenkPresetBrowserContent::wireBatchButtons()
{
    // These buttons and the context menu lead to the same batch functions, so a rule placed in one
    // of those holds for both ways in.
    createPackButton.onClick = [this] { batchCreatePackFromSelected(); };
    moveToPackButton.onClick = [this] { showMoveOrCopyMenu (true); };
    copyToPackButton.onClick = [this] { showMoveOrCopyMenu (false); };
    addTagButton.onClick = [this] { batchAddTag(); };
    setTypeButton.onClick = [this] { showSetTypeMenu(); };
    favoriteButton.onClick = [this] { setFavoriteForSelection (true); };
    unfavoriteButton.onClick = [this] { setFavoriteForSelection (false); };
    deleteSelectedButton.onClick = [this] { batchDeleteSelected(); };
}

// The order of this list is the order of the pack items in the menus, whose ids are offsets into
// it. Callers must decode a result with the same list they built the menu from.
juce::StringArray FenkPresetBrowserContent::writablePackFolders() const
{
    juce::StringArray folders;
    for (const auto& pack : library.packs)
        if (! pack.readOnly)
            folders.add (pack.folder);
    return folders;
}

// Entries are matched to packs by name. An entry whose pack is not in the library list counts as
// writable.
bool FenkPresetBrowserContent::isInReadOnlyPack (const PresetEntry& entry) const
{
    for (const auto& pack : library.packs)
        if (pack.name == entry.packName && pack.readOnly)
            return true;
    return false;
}

// An empty folder means the presets root itself. Trimming affects only the label; the untrimmed
// folder name is what a choice passes on.
juce::String FenkPresetBrowserContent::packMenuLabel (const juce::String& folder)
{
    return folder.isEmpty() ? juce::String ("UNSORTED") : folder.trim();
}

bool FenkPresetBrowserContent::canRenameEntry (const PresetEntry& entry) const
{
    return ! isInReadOnlyPack (entry);
}

// Builds the menu without showing it. The ids are a contract with handleListMenuResult: 1 to 6 for
// plain commands, 300 and up for types, and two bases plus pack index for move and copy. Items may
// be reordered freely, but an id must change in both places.
juce::PopupMenu FenkPresetBrowserContent::buildListContextMenu (const Selection& selection,
                                                                const juce::StringArray& packs) const
{
    const bool has = ! selection.empty();
    juce::PopupMenu menu;
    // Rename is the only item that needs exactly one preset; the others need at least one.
    menu.addItem (6, "RENAME...", selection.size() == 1 && canRenameEntry (selection.front()));
    menu.addSeparator();
    menu.addItem (1, "CREATE FENKPACK FROM SELECTED...", has);
    for (const bool move : { true, false })
    {
        juce::PopupMenu sub;
        // The pack at index 2 gets listMenuMoveBase + 2 in the move menu and listMenuCopyBase + 2
        // in the copy menu.
        for (int i = 0; i < packs.size(); ++i)
            sub.addItem ((move ? listMenuMoveBase : listMenuCopyBase) + i, packMenuLabel (packs[i]), has);
        sub.addItem (move ? listMenuNewPackMove : listMenuNewPackCopy, "NEW PACK...", has);
        menu.addSubMenu (move ? "MOVE TO PACK" : "COPY TO PACK", sub, has);
    }
    menu.addSeparator();
    menu.addItem (2, "ADD TAG...", has);
    {
        juce::PopupMenu types;
        // 300 stands for no type, and type i gets 301 + i, so the first built-in type is 301.
        types.addItem (300, "(NONE)", has);
        for (size_t i = 0; i < FenkPresetMeta::builtInTypes.size(); ++i)
            types.addItem (301 + (int) i, fenkbrowser::shownType (FenkPresetMeta::builtInTypes[i]), has);
        menu.addSubMenu ("SET TYPE", types, has);
    }
    menu.addSeparator();
    menu.addItem (3, "FAVORITE", has);
    menu.addItem (4, "UNFAVORITE", has);
    menu.addSeparator();
    menu.addItem (5, "DELETE SELECTED...", has);
    return menu;
}

// Works on the preset list only; in the sections view no menu opens.
void FenkPresetBrowserContent::showListContextMenu()
{
    if (view == fenkbrowser::sectionsView)
        return;
    const auto packs = writablePackFolders();
    auto menu = buildListContextMenu (getSelectedPresets(), packs);
    SafeContent safe (this);
    // The menu answers later, so the pack list is captured by value. A rescan while it is open
    // then cannot shift the meaning of a pack id.
    fenkShowMenuAsync (menu, atMouse (this), [safe, packs] (int result)
    {
        if (safe != nullptr)
            safe->handleListMenuResult (result, packs);
    });
}

// Decodes an id from buildListContextMenu. Only the pack list comes along from the menu; the
// functions called here read the selection themselves.
void FenkPresetBrowserContent::handleListMenuResult (int result, const juce::StringArray& packs)
{
    // The menu was dismissed without a choice.
    if (result <= 0)
        return;
    switch (result)
    {
        case 1: batchCreatePackFromSelected(); return;
        case 2: batchAddTag(); return;
        case 3: setFavoriteForSelection (true); return;
        case 4: setFavoriteForSelection (false); return;
        case 5: batchDeleteSelected(); return;
        case 6: renameSelected(); return;
        case listMenuNewPackMove: promptNewPackThenMoveOrCopy (true); return;
        case listMenuNewPackCopy: promptNewPackThenMoveOrCopy (false); return;
        default: break;
    }
    // The upper bound is inclusive because type ids start one above 300: with 4 types, 300 to 304
    // are valid.
    if (result >= 300 && result <= 300 + (int) FenkPresetMeta::builtInTypes.size())
    {
        // 300 is singled out before the subtraction, which would give -1 for it. 302 gives index
        // 1, the second type.
        batchSetType (result == 300 ? juce::String() : juce::String (FenkPresetMeta::builtInTypes[(size_t) (result - 301)]));
        return;
    }
    // The move range is tried first. The two bases must therefore lie at least as far apart as
    // there are packs, or a copy id would be taken for a move.
    for (const bool move : { true, false })
    {
        const int index = result - (move ? listMenuMoveBase : listMenuCopyBase);
        if (index >= 0 && index < packs.size())
        {
            moveOrCopySelectionToPack (packs[index], move);
            return;
        }
    }
}

// The toolbar's version of the pack submenus, with its own ids. They start at 1 because 0 means
// dismissed: with 3 packs, 1 to 3 are the packs and 4 is the new pack item.
void FenkPresetBrowserContent::showMoveOrCopyMenu (bool move)
{
    const auto packs = writablePackFolders();
    const bool has = ! getSelectedPresets().empty();
    juce::PopupMenu menu;
    for (int i = 0; i < packs.size(); ++i)
        menu.addItem (i + 1, packMenuLabel (packs[i]), has);
    menu.addItem (packs.size() + 1, "NEW PACK...", has);
    SafeContent safe (this);
    fenkShowMenuAsync (menu, atMouse (this), [safe, packs, move] (int result)
    {
        if (safe == nullptr)
            return;
        // The size comes from the captured list, the one the ids were built from, not from the
        // library as it is now.
        if (result == packs.size() + 1)
            safe->promptNewPackThenMoveOrCopy (move);
        else if (result >= 1 && result <= packs.size())
            safe->moveOrCopySelectionToPack (packs[result - 1], move);
    });
}

// Here 1 stands for no type and type i gets 2 + i, unlike the context menu's 300 range. Result 4
// therefore means index 2.
void FenkPresetBrowserContent::showSetTypeMenu()
{
    const bool has = ! getSelectedPresets().empty();
    juce::PopupMenu menu;
    menu.addItem (1, "(NONE)", has);
    for (size_t i = 0; i < FenkPresetMeta::builtInTypes.size(); ++i)
        menu.addItem (2 + (int) i, fenkbrowser::shownType (FenkPresetMeta::builtInTypes[i]), has);
    SafeContent safe (this);
    fenkShowMenuAsync (menu, atMouse (this), [safe] (int result)
    {
        if (safe == nullptr || result < 1 || result > 1 + (int) FenkPresetMeta::builtInTypes.size())
            return;
        safe->batchSetType (result == 1 ? juce::String() : juce::String (FenkPresetMeta::builtInTypes[(size_t) (result - 2)]));
    });
}

//==============================================================================
// Move and copy

void FenkPresetBrowserContent::promptNewPackThenMoveOrCopy (bool move)
{
    // Result 1 is the CREATE button; any other result leaves everything as it was.
    SafeContent safe (this);
    fenkbrowser::promptForText (resolveDialogParent(), "NEW PACK", "Pack folder name:", "packname", {}, "CREATE",
                                [safe, move] (int result, juce::String text)
                                {
                                    if (safe != nullptr && result == 1)
                                        safe->acceptNewPackName (text, move);
                                });
}

void FenkPresetBrowserContent::acceptNewPackName (const juce::String& typed, bool move)
{
    if (typed.trim().isEmpty())
        return;
    // Sanitised before the check for reserved names, so a name that only becomes reserved through
    // sanitising is caught too.
    const auto folder = FenkPresetPacks::sanitiseFolderName (typed.trim());
    if (isRefusedNewPackName (folder))
    {
        showMessage (resolveDialogParent(), "NEW PACK", quoted (folder) + " is a reserved name.");
        return;
    }
    moveOrCopySelectionToPack (folder, move);
}

// Moves or copies the selected files one by one; a file that fails or is skipped does not stop the
// rest. An empty pack folder targets the presets root.
void FenkPresetBrowserContent::moveOrCopySelectionToPack (const juce::String& packFolder, bool move)
{
    const auto selection = getSelectedPresets();
    if (selection.empty() || presetsRoot == juce::File())
        return;
    const auto verbTitle = move ? juce::String ("MOVE TO PACK") : juce::String ("COPY TO PACK");

    // A plain child of the root only: "~" or ".." typed as a pack name stays inside.
    const auto target = packFolder.isEmpty() ? presetsRoot : fenkfiles::childNamed (presetsRoot, packFolder);
    // An existing folder is used as it is, and createDirectory runs only when there is none. An
    // empty target means that childNamed gave no usable child for this name.
    if (target == juce::File() || (! target.isDirectory() && ! target.createDirectory().wasOk()))
    {
        // With no target file to show, the path is joined as text, for the message only.
        const auto shown = target != juce::File() ? target.getFullPathName()
                                                  : presetsRoot.getFullPathName() + juce::File::getSeparatorString() + packFolder;
        showMessage (resolveDialogParent(), verbTitle, "Could not create " + quoted (shown) + ".");
        return;
    }

    // An entry raises at most one of these counts. One that already lies in the target folder
    // raises none.
    int done = 0, readOnly = 0, exists = 0, failed = 0;
    std::vector<juce::String> reselect;
    juce::File movedFrom, movedTo;
    // A juce::File should be built from an absolute path only. Any other value gives an empty
    // File, which turns off the check for the loaded preset further down.
    const juce::File current (juce::File::isAbsolutePath (currentPresetPath) ? currentPresetPath : juce::String());
    for (const auto& e : selection)
    {
        // Only a move is refused, since it would take the file out of the pack. Copying leaves the
        // source as it was.
        if (move && isInReadOnlyPack (e))
        {
            ++readOnly;
            continue;
        }
        // Joined as text: getChildFile would read a file name beginning with "~" as a home folder.
        const auto destination = fenkfiles::childNamed (target, e.file.getFileName());
        if (destination == juce::File())
        {
            ++failed;
            continue;
        }
        // Must come before the exists() test, where the file would count as a name clash with
        // itself. It stays selected but is not reported.
        if (samePath (destination, e.file))
        {
            reselect.push_back (e.file.getFullPathName());
            continue;
        }
        // JUCE's moveFileTo and copyFileTo replace a file that is already there, so a clash has to
        // be caught before calling them.
        if (destination.exists())
        {
            ++exists;
            continue;
        }
        const bool ok = move ? e.file.moveFileTo (destination) : e.file.copyFileTo (destination);
        if (! ok)
        {
            ++failed;
            continue;
        }
        ++done;
        // The new path is remembered, so after copying it is the copies that end up selected, not
        // the originals.
        reselect.push_back (destination.getFullPathName());
        // Notes the loaded preset's old and new place. The owner is told only after the loop, once
        // the list has been rescanned.
        if (move && current != juce::File() && samePath (e.file, current))
        {
            movedFrom = e.file;
            movedTo = destination;
        }
    }

    // The order matters: the rescan gives the moved files their rows, the selection can then find
    // them by path, and the owner's callback meets a browser that is already up to date.
    reloadPresetLibrary();
    selectPresetsByPath (reselect);
    if (movedFrom != juce::File() && onPresetFileMoved != nullptr)
        onPresetFileMoved (movedFrom, movedTo);
    showBatchReport (move ? "Moved" : "Copied", done, readOnly, exists, failed);
}

// Stays silent when nothing was skipped or failed. For example, done 3, readOnlySkipped 1 and
// failed 2 give "Moved 3, skipped 1 (read-only pack), 2 (could not be written)." plus the hint.
// Operations that keep the file name pass 0 for name clashes.
void FenkPresetBrowserContent::showBatchReport (const juce::String& verb, int done, int readOnlySkipped,
                                                int nameExistsSkipped, int failed)
{
    if (readOnlySkipped == 0 && nameExistsSkipped == 0 && failed == 0)
        return;
    juce::StringArray parts;
    if (readOnlySkipped > 0)
        parts.add (juce::String (readOnlySkipped) + " (read-only pack)");
    if (nameExistsSkipped > 0)
        parts.add (juce::String (nameExistsSkipped) + " (name exists)");
    if (failed > 0)
        parts.add (juce::String (failed) + " (could not be written)");
    auto text = verb + " " + juce::String (done) + ", skipped " + parts.joinIntoString (", ") + ".";
    if (failed > 0)
        text << "\n\n" << writableHint;
    // A single failed file is enough for the failure title; skipped files alone give the milder
    // one.
    showMessage (resolveDialogParent(), failed > 0 ? "BATCH FAILED" : "BATCH RESULT", text);
}

//==============================================================================
// A new pack file from the selection

void FenkPresetBrowserContent::batchCreatePackFromSelected()
{
    const auto selection = getSelectedPresets();
    if (selection.empty())
        return;
    auto* s = settings();
    // Fills in the author remembered from an earlier export, or nothing when there are no
    // settings.
    const auto author = s != nullptr ? s->getString ("presetAuthor") : juce::String();
    SafeContent safe (this);
    // The selection is captured by value, so the exported presets are the ones counted in this
    // prompt, even if the table's selection changes before the file is chosen.
    fenkbrowser::showPrompt (resolveDialogParent(), "CREATE FENKPACK",
                             "Pack name and author for " + juce::String ((int) selection.size()) + " selected preset(s):",
                             { { "packname", {}, "NAME:" }, { "author", author, "AUTHOR:" } },
                             { fenkbrowser::returnButton ("NEXT"), fenkbrowser::cancelButton() },
                             [safe, selection] (int result, juce::StringArray texts)
                             {
                                 // The texts come in the order of the fields above: 0 is the name,
                                 // 1 the author.
                                 if (safe != nullptr && result == 1)
                                     safe->chooseNewPackFile (selection, texts[0], texts[1]);
                             });
}

void FenkPresetBrowserContent::chooseNewPackFile (const Selection& selection, const juce::String& typedName,
                                                  const juce::String& typedAuthor)
{
    const auto name = typedName.trim(), author = typedAuthor.trim();
    if (name.isEmpty())
        return;
    // A blank author does not overwrite the remembered one. It is stored before the chooser opens,
    // so it is kept even if the user cancels there.
    if (auto* s = settings(); s != nullptr && author.isNotEmpty())
        s->setValue ("presetAuthor", author);
    // A member for the same reason as the install chooser: it has to live until its callback has
    // run.
    exportChooser = std::make_unique<juce::FileChooser> ("Create FenkPack", FenkPresetBrowserContent::proposedPackFile (name), "*.fenkpack");
    SafeContent safe (this);
    FenkDialogs::launchFileChooser (*exportChooser,
                                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                    [safe, selection, name, author] (const juce::FileChooser& chooser)
                                    {
                                        if (safe != nullptr)
                                            safe->exportSelectionToFile (selection, name, author, chooser.getResult());
                                    });
}

void FenkPresetBrowserContent::exportSelectionToFile (const Selection& selection, const juce::String& name,
                                                      const juce::String& author, const juce::File& chosen)
{
    // An empty file means that the chooser was cancelled.
    if (chosen == juce::File())
        return;
    // withFileExtension replaces an extension rather than adding one, so "drums.zip" becomes
    // "drums.fenkpack". The test ignores case, so a name ending in ".FENKPACK" is left alone.
    const auto file = chosen.hasFileExtension ("fenkpack") ? chosen : chosen.withFileExtension ("fenkpack");
    const auto r = FenkPresetPacks::exportSelection (name, author, selection, file);
    if (! r.ok)
    {
        showMessage (resolveDialogParent(), "CREATE FAILED", r.message);
        return;
    }
    // An export can succeed with sources missing, so these go into the success report along with
    // the preset count.
    showMessage (resolveDialogParent(), "PACK CREATED", exportReport (r.presetCount, file, r.missingSources));
}

//==============================================================================
// Rename

void FenkPresetBrowserContent::renameSelected()
{
    const auto selection = getSelectedPresets();
    if (selection.size() != 1)
        return;
    const auto& entry = selection.front();
    // The menu disables its item by the same rule. The check here covers other ways in and tells
    // the user the reason.
    if (! canRenameEntry (entry))
    {
        showMessage (resolveDialogParent(), "RENAME", "Presets in a read-only pack can't be renamed.");
        return;
    }
    // The prompt starts with the name from the metadata, or with the file name without its
    // extension if that is empty.
    promptPresetRename (entry, entry.meta.name.isNotEmpty() ? entry.meta.name : entry.file.getFileNameWithoutExtension());
}

void FenkPresetBrowserContent::promptPresetRename (const PresetEntry& entry, const juce::String& initialText)
{
    SafeContent safe (this);
    // The reference points into the caller's local selection, which is gone by the time the prompt
    // is answered, so the callback needs a copy of its own.
    const auto copy = entry;
    fenkbrowser::promptForText (resolveDialogParent(), "RENAME PRESET", "New name for " + quoted (initialText) + ":",
                                "name", initialText, "RENAME",
                                [safe, copy] (int result, juce::String text)
                                {
                                    if (safe != nullptr && result == 1)
                                        safe->acceptPresetRename (copy, text);
                                });
    // The alert's field selects all of its text when it takes the focus.
}

// Renames if the typed name passes the check. Otherwise it shows the reason and opens the prompt
// again with the typed text still in it, until a name passes or the user cancels.
void FenkPresetBrowserContent::acceptPresetRename (const PresetEntry& entry, const juce::String& typed)
{
    const auto check = FenkPresetRename::checkRenameTarget (typed, entry.file);
    if (check.ok)
    {
        renamePresetFile (entry.file, check.name);
        return;
    }
    SafeContent safe (this);
    const auto copy = entry;
    // The prompt is reopened from the message's callback, so it appears only after the message has
    // been closed.
    FenkDialogs::fenkShowMessage (resolveDialogParent(), juce::MessageBoxIconType::NoIcon, "INVALID NAME",
                                  check.message, [safe, copy, typed]
                                  {
                                      if (safe != nullptr)
                                          safe->promptPresetRename (copy, typed);
                                  });
}

void FenkPresetBrowserContent::renamePresetFile (const juce::File& presetFile, const juce::String& newName)
{
    // The key and the loaded state are both taken before the rename and the rescan, while the old
    // path is still the one in use.
    const auto oldKey = libraryKeyOf (presetFile);
    const bool wasLoaded = fenkfiles::samePath (presetFile.getFullPathName(), currentPresetPath);
    const auto r = FenkPresetRename::renameOnDisk (presetFile, newName);
    if (! r.ok)
    {
        showMessage (resolveDialogParent(), "RENAME FAILED", r.error + "\n\n" + writableHint);
        return;
    }
    // The marks move to the new key before the rescan, so the reloaded list can find the favourite
    // and rating under the new path.
    if (auto* s = settings())
        FenkPresetLibrary::moveUserMarks (*s, oldKey, libraryKeyOf (r.file));
    reloadPresetLibrary();
    selectPresetsByPath ({ r.file.getFullPathName() });
    // Only the loaded preset concerns the owner here; it gets the old and the new file to follow
    // the rename.
    if (wasLoaded && onPresetFileMoved != nullptr)
        onPresetFileMoved (presetFile, r.file);
    // Called after each successful rename, since a favourite's stored key may have changed with
    // the file name.
    if (onFavoritesChanged != nullptr)
        onFavoritesChanged();
}

//==============================================================================
// Tags, type, favourites

void FenkPresetBrowserContent::batchAddTag()
{
    const auto selection = getSelectedPresets();
    if (selection.empty())
        return;
    // The tags go to the selection captured here, the same presets that the prompt counts.
    SafeContent safe (this);
    fenkbrowser::promptForText (resolveDialogParent(), "ADD TAG",
                                "Tag(s) to add to " + juce::String ((int) selection.size())
                                    + " selected preset(s), comma-separated:",
                                "tag", {}, "ADD",
                                [safe, selection] (int result, juce::String text)
                                {
                                    if (safe != nullptr && result == 1)
                                        safe->applyBatchTags (selection, text);
                                });
}

void FenkPresetBrowserContent::applyBatchTags (const Selection& selection, const juce::String& typed)
{
    // Only commas split, and quotes have no effect. The tokens keep their spaces: "warm, dark"
    // gives "warm" and " dark". Empty text gives no tokens and ends here, before any file is
    // written.
    const auto tokens = juce::StringArray::fromTokens (typed, ",", "");
    if (tokens.isEmpty())
        return;
    // Capturing by reference works because changeWritable runs the lambda before it returns.
    const auto counts = changeWritable (*this, selection, [&tokens] (const PresetEntry& e)
    {
        return FenkPresetMeta::rewriteInFile (e.file, [&tokens] (FenkPresetMeta& meta)
        {
            auto tags = FenkPresetMeta::toStringArray (meta.tags);
            // New tags go after the existing ones, and cleanList then gets the combined list, so
            // old and new tags are treated alike.
            tags.addArray (tokens);
            meta.tags = FenkPresetMeta::toStringVector (FenkPresetMeta::cleanList (tags));
            // Stamped inside the rewrite, so read-only entries, which never get this far, keep
            // their date.
            meta.modified = FenkPresetMeta::utcTimestampNow();
        });
    });
    reloadPresetLibrary();
    showBatchReport ("Tagged", counts.done, counts.readOnly, 0, counts.failed);
}

// Sets one type on all writable presets of the selection. An empty string, sent by the (NONE)
// item, clears the type.
void FenkPresetBrowserContent::batchSetType (const juce::String& type)
{
    const auto selection = getSelectedPresets();
    if (selection.empty())
        return;
    const auto counts = changeWritable (*this, selection, [&type] (const PresetEntry& e)
    {
        return FenkPresetMeta::rewriteInFile (e.file, [&type] (FenkPresetMeta& meta)
        {
            meta.type = type;
            meta.modified = FenkPresetMeta::utcTimestampNow();
        });
    });
    reloadPresetLibrary();
    showBatchReport ("Set type on", counts.done, counts.readOnly, 0, counts.failed);
}

// Needs no read-only check: favourites live in the settings, not in the preset files, so presets
// in read-only packs can be marked too. The list is loaded once, changed in memory and saved once.
void FenkPresetBrowserContent::setFavoriteForSelection (bool favourite)
{
    const auto selection = getSelectedPresets();
    auto* s = settings();
    if (selection.empty() || s == nullptr)
        return;
    auto favourites = FenkPresetLibrary::loadFavorites (*s);
    for (const auto& e : selection)
    {
        const auto key = libraryKeyOf (e.file);
        // A file without a library key cannot be stored as a favourite, so it is passed over.
        if (key.isEmpty())
            continue;
        if (favourite)
        {
            // Compared without regard to case, so a key is not added twice in different spellings.
            if (! favourites.contains (key, true))
                favourites.add (key);
        }
        else
        {
            // Runs backwards so that a removal does not shift entries still to be visited. It does
            // not stop at the first match, so repeated entries go as well.
            for (int i = favourites.size(); --i >= 0;)
                if (favourites[i].equalsIgnoreCase (key))
                    favourites.remove (i);
        }
    }
    FenkPresetLibrary::saveFavorites (*s, favourites);
    if (onFavoritesChanged != nullptr)
        onFavoritesChanged();
    // No preset file has changed, so a repaint is enough and the library is not rescanned.
    presetTable.repaint();
    refreshCurrentInfo();
}

//==============================================================================
// Delete

void FenkPresetBrowserContent::batchDeleteSelected()
{
    const auto selection = getSelectedPresets();
    if (selection.empty())
        return;
    // The user confirms a fixed set: the callback deletes the captured selection, whatever is
    // selected by then.
    SafeContent safe (this);
    fenkbrowser::askQuestion (resolveDialogParent(), "DELETE PRESETS",
                              "Delete " + juce::String ((int) selection.size())
                                  + " preset(s)?\n\nThey are moved to the system trash, not permanently deleted.",
                              { fenkbrowser::returnButton ("DELETE"), fenkbrowser::cancelButton() },
                              [safe, selection] (int result)
                              {
                                  if (safe != nullptr && result == 1)
                                      safe->deleteSelectedConfirmed (selection);
                              });
}

void FenkPresetBrowserContent::deleteSelectedConfirmed (const Selection& selection)
{
    juce::File deletedCurrent;
    const auto counts = changeWritable (*this, selection, [this, &deletedCurrent] (const PresetEntry& e)
    {
        // Returning false counts the file as failed, and the batch goes on with the next one.
        if (! FenkTrash::moveToTrash (e.file))
            return false;
        // Compared only after the file has gone to the trash, so a failed deletion never reports
        // the loaded preset as gone.
        if (fenkfiles::samePath (e.file.getFullPathName(), currentPresetPath))
            deletedCurrent = e.file;
        return true;
    });
    reloadPresetLibrary();
    // Renames and moves pass the new location here; the empty File says that there is none. As
    // there, the call comes after the rescan.
    if (deletedCurrent != juce::File() && onPresetFileMoved != nullptr)
        onPresetFileMoved (deletedCurrent, juce::File());
    showBatchReport ("Deleted", counts.done, counts.readOnly, 0, counts.failed);
}
