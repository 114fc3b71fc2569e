// The browser content's packs: installing an archive (MERGE / REPLACE), and
// the PACK row menu that exports a pack to a new archive or moves its folder
// to the trash. The archive work runs synchronously in the reply handlers.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkPresetPacks.h"
#include "library/FenkTrash.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkBrowserPrompts.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkUiRegistries.h"

namespace
{
juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

void showMessage (juce::Component* owner, const juce::String& title, const juce::String& text)
{
    FenkDialogs::fenkShowMessage (owner, juce::MessageBoxIconType::NoIcon, title, text);
}

} // namespace

//==============================================================================
// The proposed file of an export: Documents/<name>.fenkpack, or the bare
// file name (relative to the working folder) without a Documents folder.
juce::File FenkPresetBrowserContent::proposedPackFile (const juce::String& name)
{
    // The pack name is free text, so it is sanitised before it serves as a file name.
    const auto fileName = FenkPresetPacks::sanitiseFolderName (name) + ".fenkpack";
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.isDirectory())
        if (auto child = fenkfiles::childNamed (documents, fileName); child != juce::File())
            return child;
    // Also reached when Documents exists but childNamed gives back an empty file for this name.
    return fenkfiles::childNamed (juce::File::getCurrentWorkingDirectory(), fileName);
}

juce::String FenkPresetBrowserContent::exportReport (int count, const juce::File& file, const juce::StringArray& missing)
{
    // With 3 presets and 2 missing sources, the text reports 3 exported and then lists the two
    // skipped files, one per line. Without missing sources the second part is left out.
    auto text = juce::String (count) + " preset(s) exported to " + quoted (file.getFileName()) + ".";
    if (! missing.isEmpty())
        text << "\n\nSkipped " << missing.size() << " missing source file(s):\n" << missing.joinIntoString ("\n");
    return text;
}

//==============================================================================
// Install

void FenkPresetBrowserContent::installPackFile (const juce::File& packFile)
{
    if (presetsRoot == juce::File() || packFile.getFullPathName().isEmpty() || ! packFile.existsAsFile())
        return;

    // The target folder comes from the name stored in the archive, not from the archive's file
    // name, and is sanitised before it is compared or used.
    const auto folder = FenkPresetPacks::sanitiseFolderName (FenkPresetPacks::readPackName (packFile));
    if (folder.equalsIgnoreCase ("Unsorted"))
    {
        showMessage (resolveDialogParent(), "INSTALL FAILED", quoted (folder) + " is a reserved pack name.");
        return;
    }

    // A plain child only: getChildFile would read a folder named "~" as the home folder.
    const auto target = fenkfiles::childNamed (presetsRoot, folder);
    // Without an existing folder there is nothing to replace, so the install goes ahead as a merge
    // and no question is asked.
    if (target == juce::File() || ! target.isDirectory())
    {
        finishPackInstall (packFile, false);
        return;
    }

    // Reserved folders can be merged into but not replaced. Factory is the exception: it can be
    // replaced whatever isReservedPackName says about it.
    const bool isProtected = FenkPresetPacks::isReservedPackName (folder) && ! folder.trim().equalsIgnoreCase ("Factory");
    const auto message = "A pack folder named " + quoted (folder) + " already exists.\n\n"
                         "MERGE keeps existing files and only adds new ones.\n"
                         + (isProtected ? juce::String ("REPLACE is not available for this protected folder.")
                                        : juce::String ("REPLACE moves the existing folder to the system trash first."));
    // The numbers are the results the reply handler receives: 1 merges, 2 replaces, and other
    // results do nothing. REPLACE is left out for a protected folder, so 2 cannot be chosen there.
    std::vector<fenkbrowser::PromptButton> buttons { { "MERGE", 1, {} } };
    if (! isProtected)
        buttons.push_back ({ "REPLACE", 2, {} });
    buttons.push_back (fenkbrowser::cancelButton());

    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    // Copied because the reply comes after this method may have returned, when the caller's file
    // may be gone.
    const auto archive = packFile;
    fenkbrowser::askQuestion (resolveDialogParent(), "INSTALL PACK", message, buttons, [safe, archive] (int result)
    {
        if (safe != nullptr && (result == 1 || result == 2))
            safe->finishPackInstall (archive, result == 2);
    });
}

void FenkPresetBrowserContent::finishPackInstall (const juce::File& archive, bool replace)
{
    if (presetsRoot == juce::File())
        return;
    const auto r = FenkPresetPacks::installPack (archive, presetsRoot,
                                                 replace ? FenkPresetPacks::replace : FenkPresetPacks::merge);
    // On failure the installer's own message is shown; the text is rewritten only on success.
    juce::String text = r.message;
    if (r.ok)
    {
        text = juce::String (r.installedCount) + " file(s) installed into " + quoted (r.packFolder) + ".";
        if (! r.keptExisting.isEmpty())
            text << "\n" << r.keptExisting.size() << " existing file(s) kept (name collision, MERGE): "
                 << r.keptExisting.joinIntoString (", ");
    }
    showMessage (resolveDialogParent(), r.ok ? "PACK INSTALLED" : "INSTALL FAILED", text);
    // A failed install leaves the loaded library and the filter as they were.
    if (! r.ok)
        return;

    // Must come before the lookup below, because library.packs lists a newly installed pack only
    // after the reload.
    reloadPresetLibrary();
    // The installer reports a folder, but PACK rows are selected by display name. The loop
    // translates one into the other, and the folder name stands in if no pack matches.
    juce::String key = r.packFolder;
    for (const auto& pack : library.packs)
        if (pack.folder == r.packFolder)
        {
            key = pack.name;
            break;
        }
    // Replaces the whole PACK selection, so the view narrows to the new pack. Selections in other
    // groups still apply.
    facetSelection["PACK"] = juce::StringArray (key);
    saveFacetSelection();
    if (view == fenkbrowser::sectionsView)
        rebuildSectionRows();
    else
        rebuildPresetRows();
}

//==============================================================================
// The PACK row menu

const FenkPresetLibrary::PackInfo* FenkPresetBrowserContent::findPack (const juce::String& packKey) const
{
    // Exact match on the display name. The result points into library.packs and is invalid after a
    // reload, so a caller that outlasts one has to copy the pack.
    for (const auto& pack : library.packs)
        if (pack.name == packKey)
            return &pack;
    return nullptr;
}

juce::PopupMenu FenkPresetBrowserContent::buildPackContextMenu (const juce::String& packKey) const
{
    juce::PopupMenu menu;
    // An unknown pack yields a menu without items, which showPackContextMenu takes as the sign to
    // show nothing.
    const auto* pack = findPack (packKey);
    if (pack == nullptr)
        return menu;
    // Name and folder are both tested, because the two can differ and either may be the special
    // one.
    const bool unsorted = pack->name.equalsIgnoreCase ("Unsorted") || pack->folder.equalsIgnoreCase ("Unsorted");
    const bool reserved = FenkPresetPacks::isReservedPackName (pack->name)
                          || FenkPresetPacks::isReservedPackName (pack->folder);
    // The ids 1 and 2 are what handlePackMenuResult expects. Barred actions stay visible but
    // disabled; a reserved pack other than Unsorted can still be exported.
    menu.addItem (1, "EXPORT PACK...", ! unsorted);
    menu.addItem (2, "DELETE PACK...", ! reserved);
    return menu;
}

void FenkPresetBrowserContent::showPackContextMenu (const juce::String& packKey)
{
    auto menu = buildPackContextMenu (packKey);
    if (menu.getNumItems() == 0)
        return;
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    const juce::String key (packKey);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [safe, key] (int result)
                       {
                           if (safe != nullptr)
                               safe->handlePackMenuResult (key, result);
                       });
}

void FenkPresetBrowserContent::handlePackMenuResult (const juce::String& packKey, int result)
{
    // Looked up again because the library may have been reloaded while the menu was open. A
    // dismissed menu returns 0 and ends here as well.
    const auto* found = findPack (packKey);
    if (found == nullptr || (result != 1 && result != 2))
        return;
    // Pack and presets are copied: found points into the library, and the dialogs below answer
    // later, when it may have changed.
    const auto pack = *found;
    std::vector<PresetEntry> presets;
    for (const auto& e : library.entries)
        if (e.packName == pack.name)
            presets.push_back (e);

    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    if (result == 1)
    {
        auto* s = settings();
        const auto author = s != nullptr ? s->getString ("presetAuthor") : juce::String();
        // Held in a member because the chooser has to stay alive until its callback has run.
        exportChooser = std::make_unique<juce::FileChooser> ("Export Pack", proposedPackFile (pack.name), "*.fenkpack");
        FenkDialogs::launchFileChooser (*exportChooser,
                                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        [safe, pack, presets, author] (const juce::FileChooser& chooser)
                                        {
                                            if (safe != nullptr)
                                                safe->exportPackToFile (pack, presets, author, chooser.getResult());
                                        });
        return;
    }

    // The count covers the presets the library lists for this pack, but the whole folder is moved,
    // other files included.
    const auto message = "Delete pack " + quoted (pack.name) + " (" + juce::String ((int) presets.size())
                         + " preset(s))?\n\nThe pack's folder is moved to the system trash, not permanently deleted.";
    fenkbrowser::askQuestion (resolveDialogParent(), "DELETE PACK", message,
                              { fenkbrowser::returnButton ("DELETE"), fenkbrowser::cancelButton() },
                              [safe, pack] (int r)
                              {
                                  if (safe != nullptr)
                                      safe->deletePackConfirmed (r, pack);
                              });
}

void FenkPresetBrowserContent::exportPackToFile (const FenkPresetLibrary::PackInfo& pack,
                                                 const std::vector<PresetEntry>& presets, const juce::String& author,
                                                 const juce::File& chosen)
{
    // A cancelled chooser returns an empty file.
    if (chosen == juce::File())
        return;
    // "Drums" and "Drums.zip" both become "Drums.fenkpack", while a name that already has the
    // extension is kept. The report below names this final file, not the one typed.
    const auto file = chosen.hasFileExtension ("fenkpack") ? chosen : chosen.withFileExtension ("fenkpack");
    const auto r = FenkPresetPacks::exportPackFolder (pack, presets, presetsRoot, author, file);
    showMessage (resolveDialogParent(), r.ok ? "PACK EXPORTED" : "EXPORT FAILED",
                 r.ok ? exportReport (r.presetCount, file, r.missingSources) : r.message);
}

void FenkPresetBrowserContent::deletePackConfirmed (int result, const FenkPresetLibrary::PackInfo& pack)
{
    if (result != 1)
        return;
    const auto folder = fenkfiles::childNamed (presetsRoot, pack.folder);
    // The order matters: moveToTrash comes last and runs only if the checks before it pass. The
    // reserved names are tested here again, so the protection does not depend on the disabled menu
    // item.
    const bool deleted = ! FenkPresetPacks::isReservedPackName (pack.name)
                         && ! FenkPresetPacks::isReservedPackName (pack.folder) && pack.folder.isNotEmpty()
                         && folder != juce::File() && folder.isDirectory() && FenkTrash::moveToTrash (folder);
    // A refused or failed move ends here, before the selection or the library is touched.
    if (! deleted)
    {
        showMessage (resolveDialogParent(), "DELETE FAILED", "Could not delete " + quoted (pack.name) + ".");
        return;
    }
    const auto found = facetSelection.find ("PACK");
    if (found != facetSelection.end())
        for (int i = found->second.size(); --i >= 0;)
            if (found->second[i].equalsIgnoreCase (pack.name))
                found->second.remove (i);
    // The cleaned selection is stored before the reload, so the deleted pack's name does not
    // linger in the settings as a filter.
    saveFacetSelection();
    reloadPresetLibrary();
}
