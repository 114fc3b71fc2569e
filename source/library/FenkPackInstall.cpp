// Installing a ".fenkpack" archive into the presets root (MERGE or REPLACE).
#include "library/FenkPresetPacks.h"

#include "library/FenkChildFile.h"
#include "library/FenkTrash.h"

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
// target is replaced rather than followed, and the bytes written may not pass
// the entry's declared size (so the whole install stays within the limit
// checked beforehand). A failed entry leaves no partial file.
juce::Result extractEntry (juce::ZipFile& zip, int index, const juce::File& folder)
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
            written += got;
        }
        out.flush();
        writeFailed = writeFailed || out.getStatus().failed();
    }

    if (tooLong || writeFailed)
    {
        target.deleteFile();
        return juce::Result::fail (tooLong ? "Entry " + entry->filename + " inflates past its declared size"
                                           : "Failed to write to target file: " + target.getFullPathName());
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
    juce::int64 total = 0;
    std::vector<int> files;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (isFolderEntry (entry->filename))
            continue;
        if (entry->isSymbolicLink || entryTarget (destination, entry->filename) == juce::File())
            return failure (result, "Refused unsafe entry \"" + printableEntryName (*entry) + "\" -- install cancelled.");
        total += declaredSize (*entry);
        files.push_back (i);
    }
    if (total > maxUncompressedBytes)
        return failure (result, "This pack is " + juce::String (total / 1048576)
                                    + " MB uncompressed, over the 512 MB install limit -- install cancelled.");

    if (mode == merge)
    {
        if (destination.createDirectory().failed())
            return failure (result, "Could not create " + destination.getFullPathName());

        for (const int i : files)
        {
            const auto& name = zip.getEntry (i)->filename;
            if (entryTarget (destination, name).existsAsFile())
            {
                result.keptExisting.add (name);
                continue;
            }
            const auto extracted = extractEntry (zip, i, destination);
            if (extracted.failed())
                return failure (result, extractFailure (name, extracted));
            ++result.installedCount;
        }
        result.ok = true;
        return result;
    }

    if (isReservedPackName (folderName) && ! FenkPresetLibrary::isFactoryPack (folderName))
        return failure (result, "\"" + folderName + "\" is a protected folder and can't be replaced (MERGE is still possible).");

    const auto staging = chooseStagingFolder (presetsRoot, folderName);
    if (staging == juce::File() || staging.createDirectory().failed())
        return failure (result, "Could not create a staging folder in " + presetsRoot.getFullPathName());

    for (const int i : files)
    {
        const auto extracted = extractEntry (zip, i, staging);
        if (extracted.failed())
        {
            staging.deleteRecursively();
            result.installedCount = 0;
            return failure (result, extractFailure (zip.getEntry (i)->filename, extracted)
                                        + "\nThe existing \"" + folderName + "\" folder was left as it was.");
        }
        ++result.installedCount;
    }

    // Whatever stands at the destination goes to the trash: a plain file or
    // link there would otherwise be deleted by the move below.
    if ((destination.exists() || destination.isSymbolicLink()) && ! FenkTrash::moveToTrash (destination))
    {
        staging.deleteRecursively();
        result.installedCount = 0;
        return failure (result, "Could not move the existing \"" + folderName + "\" folder to the system trash. It was left as it was.");
    }

    if (! staging.moveFileTo (destination))
    {
        result.installedCount = 0;
        return failure (result, "Could not move the new files into place. They are in " + staging.getFullPathName()
                                    + " (the previous \"" + folderName + "\" folder is in the system trash).");
    }

    result.ok = true;
    return result;
}
} // namespace FenkPresetPacks
