// Installing a ".fenkpack" archive into the presets root (MERGE or REPLACE).
#include "library/FenkPresetPacks.h"

#include "library/FenkChildFile.h"
#include "library/FenkTrash.h"
#include "library/FenkZipDirectory.h"

#include <cstring>

namespace FenkPresetPacks
{
namespace
{
bool isFolderEntry (const juce::String& name)
{
    return name.endsWithChar ('/') || name.endsWithChar ('\\');
}

// The entry's path below a target folder, with "/" separators and its first
// folder in the spelling the library scan looks for ("presets/" extracts as
// "Presets"). Empty for a name that isSafeEntryPath refuses.
juce::StringArray entrySegments (const juce::String& entryName)
{
    juce::StringArray segments;
    if (! isSafeEntryPath (entryName))
        return segments;

    juce::StringArray parts;
    parts.addTokens (entryName.replaceCharacter ('\\', '/'), "/", "");
    for (const auto& p : parts)
        if (p.isNotEmpty() && p != ".")
            segments.add (p);

    if (segments.size() > 1)
        for (const char* canonical : { "Presets", "Wavetables", "Samples" })
            if (segments[0].equalsIgnoreCase (canonical))
                segments.set (0, canonical);
    return segments;
}

// The file an entry extracts to, built one plain child at a time so that no
// segment can leave the folder; empty when it would.
juce::File entryTarget (const juce::File& folder, const juce::String& entryName)
{
    const auto segments = entrySegments (entryName);
    if (segments.isEmpty())
        return {};
    auto file = folder;
    for (const auto& s : segments)
    {
        file = fenkfiles::childNamed (file, s);
        if (file == juce::File())
            return {};
    }
    return file.isAChildOf (folder) ? file : juce::File();
}

bool passesThroughLink (const juce::File& root, const juce::File& folder)
{
    for (auto p = folder; p != root && p.isAChildOf (root); p = p.getParentDirectory())
        if (p.isSymbolicLink())
            return true;
    return false;
}

// Unsigned 32-bit sizes of the central directory (JUCE reads no zip64).
juce::int64 declaredSize (const juce::ZipFile::ZipEntry& entry)
{
    return juce::jmax ((juce::int64) 0, entry.uncompressedSize);
}

// Extracts one file entry. Keeps JUCE's checks (outside the target, parent
// through a link) and adds: a link entry is refused, an existing link at the
// target is replaced rather than followed, the bytes written may not pass
// the entry's declared size (so the whole install stays within the limit
// checked beforehand), and they must come to exactly that size with the
// CRC-32 the directory declares (JUCE's stream ends quietly at a cut deflate
// stream). A failed entry leaves no partial file.
juce::Result extractEntry (juce::ZipFile& zip, int index, const juce::File& folder, juce::uint32 declaredCrc)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr)
        return juce::Result::fail ("Failed to open the zip file for reading");
    if (entry->isSymbolicLink)
        return juce::Result::fail ("Entry " + entry->filename + " is a symbolic link");

    const auto target = entryTarget (folder, entry->filename);
    if (target == juce::File())
        return juce::Result::fail ("Entry " + entry->filename + " is outside the target directory");

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return juce::Result::fail ("Failed to open the zip file for reading");

    if ((target.exists() || target.isSymbolicLink()) && ! target.deleteFile())
        return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());

    const auto parent = target.getParentDirectory();
    if (passesThroughLink (folder, parent))
        return juce::Result::fail ("Parent directory leads through symlink for target file: " + target.getFullPathName());
    if (! parent.createDirectory())
        return juce::Result::fail ("Failed to create target folder: " + parent.getFullPathName());

    const auto limit = declaredSize (*entry);
    juce::int64 written = 0;
    juce::uint32 crc = 0;
    bool tooLong = false, writeFailed = false;
    {
        juce::FileOutputStream out (target);
        if (out.failedToOpen())
            return juce::Result::fail ("Failed to write to target file: " + target.getFullPathName());

        juce::HeapBlock<char> buffer (65536);
        for (;;)
        {
            const int got = in->read (buffer, 65536);
            if (got <= 0)
                break;
            if (written + got > limit)
            {
                tooLong = true;
                break;
            }
            if (! out.write (buffer, (size_t) got))
            {
                writeFailed = true;
                break;
            }
            crc = fenkzip::crc32 (crc, buffer, (size_t) got);
            written += got;
        }
        out.flush();
        writeFailed = writeFailed || out.getStatus().failed();
    }

    juce::String damage;
    if (tooLong)
        damage = "Entry " + entry->filename + " inflates past its declared size";
    else if (writeFailed)
        damage = "Failed to write to target file: " + target.getFullPathName();
    else if (written != limit)
        damage = "Entry " + entry->filename + " ends early (" + juce::String (written) + " of "
                 + juce::String (limit) + " bytes): the pack is damaged";
    else if (crc != declaredCrc)
        damage = "Entry " + entry->filename + " fails its CRC-32 check: the pack is damaged";
    if (damage.isNotEmpty())
    {
        target.deleteFile();
        return juce::Result::fail (damage);
    }

    target.setCreationTime (entry->fileTime);
    target.setLastModificationTime (entry->fileTime);
    target.setLastAccessTime (entry->fileTime);
    return juce::Result::ok();
}

InstallResult failure (InstallResult r, const juce::String& message)
{
    r.ok = false;
    r.message = message;
    return r;
}

juce::String extractFailure (const juce::String& entryName, const juce::Result& result)
{
    return "Failed to extract \"" + entryName + "\": " + result.getErrorMessage();
}

// The first free ".<folder>.fenkinstall", "...fenkinstall2" .. "999".
juce::File chooseStagingFolder (const juce::File& presetsRoot, const juce::String& folderName)
{
    const auto base = "." + folderName + ".fenkinstall";
    juce::File candidate;
    for (int n = 1; n <= 999; ++n)
    {
        candidate = fenkfiles::childNamed (presetsRoot, n == 1 ? base : base + juce::String (n));
        if (candidate == juce::File())
            return {};
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }
    return {};
}

// What a MERGE install wrote, in order: on a failure exactly that is
// removed again (files, then the folders it created, deepest first), so
// that nothing that was there before is touched and nothing new stays.
struct MergeRecord
{
    std::vector<juce::File> files;
    std::vector<juce::File> folders;

    // Notes the folders between `root` (included) and `file` that are not there yet.
    void noteNewFolders (const juce::File& root, const juce::File& file)
    {
        std::vector<juce::File> missing;
        for (auto f = file.getParentDirectory(); f == root || f.isAChildOf (root); f = f.getParentDirectory())
        {
            if (f.exists() || f.isSymbolicLink())
                break;
            missing.push_back (f);
            if (f == root)
                break;
        }
        folders.insert (folders.end(), missing.rbegin(), missing.rend());
    }

    void undo() const
    {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            it->deleteFile();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            if (it->isDirectory() && ! it->isSymbolicLink())
                it->deleteFile();   // only an empty folder goes
    }
};

// The entries to extract (file entries, archive order) with the CRC-32
// each declares, after every check that comes before writing: names, links,
// targets and the total size. An empty message means all passed.
struct CheckedEntries
{
    std::vector<int> files;
    std::vector<juce::uint32> crcs;   // by entry index
    juce::String refusal;
};

CheckedEntries checkEntries (const juce::File& archive, juce::ZipFile& zip, const juce::File& destination)
{
    CheckedEntries checked;
    const auto directory = fenkzip::readDirectory (archive, zip);
    if (! directory)
    {
        checked.refusal = "Not a valid .fenkpack file.";
        return checked;
    }
    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto& record = (*directory)[(size_t) i];
        checked.crcs.push_back (record.crc32);
        // A zero byte inside the stored name would end the name JUCE gives. An
        // empty name holds no bytes to search (and no block to pass).
        const bool cutName = record.nameBytes.getSize() > 0
                             && std::memchr (record.nameBytes.getData(), 0, record.nameBytes.getSize()) != nullptr;
        if (cutName)
        {
            checked.refusal = "Refused unsafe entry \"" + printableEntryName (*entry) + "\\x00...\" -- install cancelled.";
            return checked;
        }
        if (isFolderEntry (entry->filename))
            continue;
        if (entry->isSymbolicLink || entryTarget (destination, entry->filename) == juce::File())
        {
            checked.refusal = "Refused unsafe entry \"" + printableEntryName (*entry) + "\" -- install cancelled.";
            return checked;
        }
        total += declaredSize (*entry);
        checked.files.push_back (i);
    }
    if (total > maxUncompressedBytes)
        checked.refusal = "This pack is " + juce::String (total / 1048576)
                          + " MB uncompressed, over the 512 MB install limit -- install cancelled.";
    return checked;
}

// MERGE: new files join the folder; a file, folder or link already at an
// entry's place is kept as it is. A failure removes what this install wrote.
InstallResult installMerge (InstallResult result, juce::ZipFile& zip, const CheckedEntries& checked,
                            const juce::File& destination)
{
    MergeRecord record;
    record.noteNewFolders (destination.getParentDirectory(), destination.getChildFile ("x"));
    if (destination.createDirectory().failed())
    {
        record.undo();
        return failure (result, "Could not create " + destination.getFullPathName());
    }

    for (const int i : checked.files)
    {
        const auto& name = zip.getEntry (i)->filename;
        const auto target = entryTarget (destination, name);
        if (target.exists() || target.isSymbolicLink())
        {
            result.keptExisting.add (name);
            continue;
        }
        record.noteNewFolders (destination, target);
        const auto extracted = extractEntry (zip, i, destination, checked.crcs[(size_t) i]);
        if (extracted.failed())
        {
            record.undo();
            result.installedCount = 0;
            result.keptExisting.clear();
            return failure (result, extractFailure (name, extracted) + "\nNothing was installed.");
        }
        record.files.push_back (target);
        ++result.installedCount;
    }
    result.ok = true;
    return result;
}

// REPLACE: the pack is extracted into a staging folder beside the
// destination, which then takes the place of what stood there (that goes
// to the trash). A failure before the move leaves the destination as it was.
InstallResult installReplace (InstallResult result, juce::ZipFile& zip, const CheckedEntries& checked,
                              const juce::File& presetsRoot, const juce::File& destination)
{
    const auto& folderName = result.packFolder;
    if (isReservedPackName (folderName) && ! FenkPresetLibrary::isFactoryPack (folderName))
        return failure (result, "\"" + folderName + "\" is a protected folder and can't be replaced (MERGE is still possible).");

    const auto staging = chooseStagingFolder (presetsRoot, folderName);
    if (staging == juce::File() || staging.createDirectory().failed())
        return failure (result, "Could not create a staging folder in " + presetsRoot.getFullPathName());

    const bool existed = destination.exists() || destination.isSymbolicLink();
    for (const int i : checked.files)
    {
        const auto extracted = extractEntry (zip, i, staging, checked.crcs[(size_t) i]);
        if (extracted.failed())
        {
            staging.deleteRecursively();
            result.installedCount = 0;
            return failure (result, extractFailure (zip.getEntry (i)->filename, extracted)
                                        + (existed ? "\nThe existing \"" + folderName + "\" folder was left as it was."
                                                   : juce::String ("\nNothing was installed.")));
        }
        ++result.installedCount;
    }

    // Whatever stands at the destination goes to the trash: a plain file or
    // link there would otherwise be deleted by the move below.
    if (existed && ! FenkTrash::moveToTrash (destination))
    {
        staging.deleteRecursively();
        result.installedCount = 0;
        return failure (result, "Could not move the existing \"" + folderName + "\" folder to the system trash. It was left as it was.");
    }

    if (! staging.moveFileTo (destination))
    {
        result.installedCount = 0;
        return failure (result, "Could not move the new files into place. They are in " + staging.getFullPathName()
                                    + (existed ? " (the previous \"" + folderName + "\" folder is in the system trash)."
                                               : juce::String (".")));
    }

    result.ok = true;
    return result;
}
} // namespace

InstallResult installPack (const juce::File& archive, const juce::File& presetsRoot, InstallMode mode)
{
    InstallResult result;

    juce::ZipFile zip (archive);
    if (zip.getNumEntries() == 0)
        return failure (result, "Not a valid .fenkpack file.");

    // A malformed name is refused before any other use of the names.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto* entry = zip.getEntry (i); ! hasValidEntryName (*entry))
            return failure (result, "Refused unsafe entry \"" + printableEntryName (*entry) + "\" -- install cancelled.");

    const auto folderName = sanitiseFolderName (readPackName (archive));
    if (folderName.equalsIgnoreCase ("Unsorted"))
        return failure (result, "\"" + folderName + "\" is a reserved pack name.");
    result.packFolder = folderName;

    const auto destination = fenkfiles::childNamed (presetsRoot, folderName);
    if (destination == juce::File())
        return failure (result, "Could not create " + presetsRoot.getFullPathName());

    // Every entry is checked before anything is written.
    const auto checked = checkEntries (archive, zip, destination);
    if (checked.refusal.isNotEmpty())
        return failure (result, checked.refusal);

    return mode == merge ? installMerge (result, zip, checked, destination)
                         : installReplace (result, zip, checked, presetsRoot, destination);
}
} // namespace FenkPresetPacks
