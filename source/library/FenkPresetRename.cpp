/*
 * Decides whether typed text can serve as a preset's file name and carries out the rename on disk.
 * validateName judges the text alone, checkRenameTarget adds a look at the folder, and
 * renameOnDisk tests for an existing target again just before moving, because the folder can
 * change in between. The file is moved first and its stored name rewritten second, so a failed
 * rewrite is answered by moving the file back.
 */
#include "library/FenkPresetRename.h"

#include "library/FenkChildFile.h"
#include "library/FenkPresetMeta.h"

namespace FenkPresetRename
{
namespace
{
constexpr const char* renameFailedMessage = "The preset file could not be renamed. It may be in use or locked by a sync service.";

NameCheck refused (const juce::String& message)
{
    return { false, {}, message };
}

RenameResult failed (const juce::String& error)
{
    return { false, {}, error };
}

bool rewriteStoredName (const juce::File& file, const juce::String& newName)
{
    return FenkPresetMeta::rewriteInFile (file, [&newName] (FenkPresetMeta& meta)
    {
        meta.name = newName;
        meta.modified = FenkPresetMeta::utcTimestampNow();
    });
}

juce::File temporarySibling (const juce::File& file, const juce::String& prefix)
{
    // Staying in the preset's own folder keeps the moves on one volume. If the name is taken,
    // getNonexistentChildFile adds a number, and false leaves out the brackets around it.
    return file.getParentDirectory().getNonexistentChildFile (prefix, ".tmp", false);
}

// True when both names lead to one file on disk (a case-insensitive file
// system, or the same name).
bool sameFileOnDisk (const juce::File& a, const juce::File& b)
{
    if (a.getFullPathName() == b.getFullPathName())
        return true;
    const auto idA = a.getFileIdentifier();
    // An identifier of 0 means that none could be obtained, so two zeros must not count as a
    // match.
    return idA != 0 && idA == b.getFileIdentifier();
}
} // namespace

bool isReservedDeviceName (const juce::String& name)
{
    auto stem = name.trim();
    const int dot = stem.indexOfChar ('.');
    if (dot >= 0)
        stem = stem.substring (0, dot);
    // The second trim removes blanks left in front of the dot: "nul .txt" gives "nul " and then
    // "NUL".
    stem = stem.trim().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // "COM0" fails the digit test and "COM10" the length test, so neither is reserved.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && stem[3] >= '1' && stem[3] <= '9';
}

NameCheck validateName (const juce::String& typed)
{
    const auto name = typed.trim();
    if (name.isEmpty())
        return refused ("The name can't be empty.");
    if (name.length() > maxNameLength)
        return refused ("The name is too long (" + juce::String (maxNameLength) + " characters at most).");

    // Walks the text by pointer, since name[i] would count through the UTF-8 text from its start
    // for each character.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (fenkfiles::isControlCharacter (c))
            return refused ("The name can't contain control characters.");
        if (juce::String ("<>:\"/\\|?*").containsChar (c))
            return refused ("The name can't contain any of these characters: < > : \" / \\ | ? *");
    }

    // The text is trimmed by now, so "pad. " is caught too.
    if (name.endsWithChar ('.'))
        return refused ("The name can't end with a period.");
    if (name.startsWithChar ('.'))
        return refused ("The name can't start with a period.");
    if (isReservedDeviceName (name))
        return refused ("\"" + name + "\" is a reserved name on Windows. Please choose another.");

    return { true, name, {} };
}

NameCheck checkRenameTarget (const juce::String& newName, const juce::File& presetFile)
{
    auto check = validateName (newName);
    if (! check.ok)
        return check;

    const auto wanted = check.name + ".xml";
    // Compares against a full listing instead of asking whether the wanted file exists, so that
    // "PAD.xml" is found for "pad" on a case-sensitive file system as well.
    for (const auto& f : presetFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (! f.getFileName().equalsIgnoreCase (wanted))
            continue;
        // Skipping the preset itself lets a change of case such as "pad" to "Pad" through.
        if (f.getFullPathName() == presetFile.getFullPathName())
            continue;
        check.ok = false;
        check.message = "A preset named \"" + check.name + "\" already exists in this folder.";
        return check;
    }
    return check;
}

RenameResult renameOnDisk (const juce::File& presetFile, const juce::String& newName)
{
    if (! presetFile.existsAsFile())
        return failed ("The preset file no longer exists.");

    const auto target = fenkfiles::childNamed (presetFile.getParentDirectory(), newName + ".xml");
    if (target == juce::File())
        return failed (renameFailedMessage);

    const auto fileExists = [&target]
    {
        return failed ("A file named \"" + target.getFileName() + "\" already exists in this folder.");
    };

    // The file name stays as it is, but the stored name may still differ from it, so it is
    // rewritten without a move.
    if (target.getFileName() == presetFile.getFileName())
    {
        if (! rewriteStoredName (presetFile, newName))
            return failed ("The preset file could not be written.");
        return { true, presetFile, {} };
    }

    // On a case-insensitive file system "Pad.xml" seems to exist already when "pad.xml" is renamed
    // to it, because it is the same file. Hence the separate existence test and the detour.
    const bool caseOnly = target.getFileName().equalsIgnoreCase (presetFile.getFileName());
    if (caseOnly)
    {
        // On a case-sensitive file system the other spelling may be another
        // preset: moving onto it would delete it.
        if ((target.exists() || target.isSymbolicLink()) && ! sameFileOnDisk (target, presetFile))
            return fileExists();

        const auto temp = temporarySibling (presetFile, ".fenk-rename-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
        if (! presetFile.moveFileTo (temp))
            return failed (renameFailedMessage);
        if (! temp.moveFileTo (target))
        {
            // The preset has only its temporary name at this point, so the old one is restored
            // before the failure is reported.
            temp.moveFileTo (presetFile);
            return failed (renameFailedMessage);
        }
    }
    else
    {
        // isSymbolicLink also catches a dangling link, for which exists() is false.
        if (target.exists() || target.isSymbolicLink())
            return fileExists();
        if (! presetFile.moveFileTo (target))
            return failed (renameFailedMessage);
    }

    if (rewriteStoredName (target, newName))
        return { true, target, {} };

    // Put the file back under its old name. When an undo move fails the file
    // stays where that move found it.
    if (caseOnly)
    {
        // The names differ only in case here too, so the way back needs a third name as well.
        const auto back = temporarySibling (presetFile, ".fenk-rename-back");
        if (target.moveFileTo (back))
            back.moveFileTo (presetFile);
    }
    else
    {
        target.moveFileTo (presetFile);
    }
    return failed ("The preset file was renamed but its name could not be updated, so the rename was undone.");
}
} // namespace FenkPresetRename
