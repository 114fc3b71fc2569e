/*
 * Brings one outside preset file into the library. importPresetFile reads the source into memory,
 * checks that it is a preset, and looks for the same bytes in a fresh library scan; only when none
 * match does it choose a shown name and a file name and write into the import folder. The order
 * matters: the file name is derived from the shown name, and may in turn replace it. The returned
 * entry can be used as a library row without another scan.
 */
#include "library/FenkPresetImport.h"

#include "library/FenkChildFile.h"
#include "library/FenkXmlFile.h"

namespace FenkPresetImport
{
namespace
{
Result failure (Status status, const juce::String& message)
{
    Result r;
    r.status = status;
    r.message = message;
    return r;
}

// Takes the first match in document order. The pointer belongs to the root's tree, so changing an
// attribute through it changes what importPresetFile writes out.
juce::XmlElement* metaChild (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("FenkMeta"))
            return child;
    return nullptr;
}

bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Two empty blocks are equal; testing the size first keeps memcmp away from their possibly
    // null data.
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

bool isPresetRoot (const juce::XmlElement& root)
{
    if (! root.getTagName().equalsIgnoreCase ("FENK"))
        return false;
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("PARAM") && child->hasAttribute ("id"))
            return true;
    return false;
}

bool isSinglePresetFile (const juce::StringArray& paths)
{
    // The absolute path test comes before the File is built, since juce::File expects a full path.
    return paths.size() == 1 && juce::File::isAbsolutePath (paths[0]) && juce::File (paths[0]).hasFileExtension ("xml");
}

juce::String makeUniqueName (const juce::String& base, const std::function<bool (const juce::String&)>& isTaken)
{
    if (! isTaken (base))
        return base;
    // Counting starts at 2 because the plain base is the first: with "Pad" and "Pad 2" taken, the
    // result is "Pad 3".
    for (int n = 2; n <= 99999; ++n)
    {
        const auto candidate = base + " " + juce::String (n);
        if (! isTaken (candidate))
            return candidate;
    }
    return base + " " + juce::String (juce::Time::currentTimeMillis());
}

Result importPresetFile (const juce::File& presetsRoot, const juce::File& source)
{
    if (! source.existsAsFile() || ! source.hasFileExtension ("xml"))
        return failure (notAPreset, "That file is not a Fenk preset (.xml).");

    // The one read of the source: parsed, compared and copied from memory.
    juce::MemoryBlock sourceBytes;
    const bool sourceRead = source.loadFileAsData (sourceBytes);
    // Read as a load reads it: bytes that are not text are no preset.
    const auto root = sourceRead ? fenkfiles::parseXmlBytes (sourceBytes.getData(), sourceBytes.getSize()) : nullptr;
    if (root == nullptr || ! isPresetRoot (*root))
        return failure (notAPreset, "That file is not a Fenk preset.");

    const auto library = FenkPresetLibrary::scan (presetsRoot);
    const auto sourceSize = (juce::int64) sourceBytes.getSize();

    for (const auto& entry : library.entries)
    {
        // Only entries of exactly the same size are read, which keeps the search cheap in a large
        // library.
        if (juce::jmax ((juce::int64) 0, entry.file.getSize()) != sourceSize)
            continue;
        juce::MemoryBlock entryBytes;
        if (entry.file.loadFileAsData (entryBytes) && sameBytes (entryBytes, sourceBytes))
        {
            Result r;
            r.status = alreadyInLibrary;
            r.entry = entry;
            return r;
        }
    }

    const auto importFolder = presetsRoot.getChildFile (FenkPresetMeta::importedPackName);
    // A failed creation matters only if the folder isn't there afterwards.
    if (! importFolder.createDirectory() && ! importFolder.isDirectory())
        return failure (failed, "Could not create the Imported preset folder.");

    juce::StringArray libraryNames;
    for (const auto& entry : library.entries)
        libraryNames.add (entry.meta.name);
    // Ignores case, so "pad" clashes with "Pad".
    const auto nameInLibrary = [&libraryNames] (const juce::String& name) { return libraryNames.contains (name, true); };

    auto* meta = metaChild (*root);
    const auto storedName = meta != nullptr ? meta->getStringAttribute ("name") : juce::String();
    const auto legalStem = juce::File::createLegalFileName (source.getFileNameWithoutExtension());

    juce::String base;
    if (storedName.isNotEmpty())
    {
        FenkPresetMeta stored;
        stored.name = storedName;
        // A name stored in the preset takes precedence over the file name, which serves only when
        // none is stored.
        base = FenkPresetMeta::displayName (stored, source);
    }
    else
    {
        base = legalStem.isNotEmpty() ? legalStem : juce::String ("Preset");
    }

    auto displayName = makeUniqueName (base, nameInLibrary);

    auto stemBase = juce::File::createLegalFileName (displayName);
    if (stemBase.isEmpty())
        stemBase = "Preset";
    // When the shown name differs from the stored one, the file stem must also be free as a
    // library name, because it may become the shown name below. Making a name legal can change it:
    // "A:B" loses its colon and becomes "AB", which another preset may already use.
    const bool renamed = displayName != storedName;
    const auto stem = makeUniqueName (stemBase, [&] (const juce::String& candidate)
    {
        const auto file = fenkfiles::childNamed (importFolder, candidate + ".xml");
        // An empty File from childNamed counts as taken. The link test catches a symbolic link
        // whose target is gone, for which exists returns false.
        return file == juce::File() || file.exists() || file.isSymbolicLink() || (renamed && nameInLibrary (candidate));
    });

    if (! FenkPresetMeta::storedNameMatchesFile (stem, displayName))
        displayName = stem;

    const auto target = fenkfiles::childNamed (importFolder, stem + ".xml");
    bool written = false;
    // Tested again because makeUniqueName may fall back to a name with the time, which the check
    // above hasn't seen.
    if (target != juce::File())
    {
        // The XML is rewritten only to change a name it already stores; a non-empty storedName
        // also means that meta isn't null. Otherwise the bytes are copied unchanged, so importing
        // the same source again finds the copy as identical.
        if (storedName.isNotEmpty() && storedName != displayName)
        {
            meta->setAttribute ("name", displayName);
            written = root->writeTo (target);
        }
        else
        {
            written = target.replaceWithData (sourceBytes.getData(), sourceBytes.getSize());
        }
    }
    if (! written || ! target.existsAsFile())
        return failure (failed, "Could not write the preset into the Imported folder.");

    Result r;
    r.status = imported;
    r.entry.file = target;
    // Read back from the new file, so the row shows what a later scan would read.
    r.entry.meta = FenkPresetMeta::fromFile (target);
    r.entry.packName = FenkPresetMeta::importedPackName;
    if (r.entry.meta.pack.isEmpty())
        r.entry.meta.pack = FenkPresetMeta::importedPackName;
    return r;
}
} // namespace FenkPresetImport
