// Writing presets and their source files into a ".fenkpack" archive.
#include "library/FenkPresetPacks.h"

#include "library/FenkChildFile.h"

#include <memory>
#include <set>

namespace FenkPresetPacks
{
namespace
{
// Reads a file's content, opened only when the zip builder first reads it:
// the builder holds every stream until it writes, and a pack of thousands of
// presets must not hold thousands of open files. A link is read as the file
// it points to (the builder itself would store the link without its data).
class ContentStream final : public juce::InputStream
{
public:
    explicit ContentStream (juce::File f) : file (std::move (f)) {}

    juce::int64 getTotalLength() override { return file.getSize(); }
    // A file that does not open is not exhausted: the builder then reads,
    // gets -1 and fails the archive instead of storing an empty entry.
    bool isExhausted() override { return open() != nullptr && stream->isExhausted(); }
    juce::int64 getPosition() override { return stream != nullptr ? stream->getPosition() : 0; }
    bool setPosition (juce::int64 pos) override { return open() != nullptr && stream->setPosition (pos); }

    int read (void* dest, int bytes) override
    {
        if (open() == nullptr)
            return -1;
        const int got = stream->read (dest, bytes);
        return stream->getStatus().failed() ? -1 : got;
    }

private:
    juce::FileInputStream* open()
    {
        if (stream == nullptr && ! triedToOpen)
        {
            triedToOpen = true;
            auto s = std::make_unique<juce::FileInputStream> (file);
            if (s->openedOk())
                stream = std::move (s);
        }
        return stream.get();
    }

    juce::File file;
    std::unique_ptr<juce::FileInputStream> stream;
    bool triedToOpen = false;
};

struct ArchiveEntries
{
    juce::ZipFile::Builder builder;

    void addFile (const juce::File& file, int level, const juce::String& name)
    {
        builder.addEntry (new ContentStream (file), level, name, file.getLastModificationTime());
    }

    void addText (const juce::String& text, int level, const juce::String& name)
    {
        auto* stream = new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
        builder.addEntry (stream, level, name, juce::Time::getCurrentTime());
    }
};

juce::String generatedPackJson (const juce::String& name, const juce::String& author, const juce::String& version)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("name", name);
    object->setProperty ("author", author);
    object->setProperty ("blurb", juce::String());
    object->setProperty ("version", version);
    return juce::JSON::toString (juce::var (object.release()));
}

// A preset's "source" names a file only as an absolute path ("~" and
// relative paths from another machine count as missing).
juce::File sourceFileOf (const juce::String& source)
{
    if (! juce::File::isAbsolutePath (source) || source.startsWithChar ('~'))
        return {};
    return juce::File (source);
}

// Sample and wavetable files, each full path once.
void addSources (ArchiveEntries& archive, const std::vector<PresetEntry>& presets, ExportResult& result)
{
    std::set<juce::String> stored;
    for (const auto& preset : presets)
    {
        const auto& source = preset.meta.source;
        if (source.isEmpty())
            continue;
        const auto file = sourceFileOf (source);
        if (file != juce::File() && file.existsAsFile())
        {
            if (! stored.insert (file.getFullPathName()).second)
                continue;
            const auto folder = preset.meta.sourceKind.equalsIgnoreCase ("sample") ? "Samples/" : "Wavetables/";
            archive.addFile (file, 6, folder + file.getFileName());
        }
        else if (! preset.meta.hasSourceFile)
        {
            result.missingSources.add (source);
        }
    }
}

// Writes the archive beside the target and moves it into place only when
// complete: a failure leaves the target as it was and no partial archive.
ExportResult writeArchive (ArchiveEntries& archive, const juce::File& target, ExportResult result)
{
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (out.failedToOpen())
            return { false, "Could not open a temp file for writing.", 0, {} };

        const bool written = archive.builder.writeToStream (out, nullptr);
        out.flush();
        if (! written || out.getStatus().failed())
            return { false, "Failed to write the .fenkpack archive.", 0, {} };
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return { false, "Could not write to " + target.getFullPathName(), 0, {} };

    result.ok = true;
    return result;
}
} // namespace

ExportResult exportPackFolder (const FenkPresetLibrary::PackInfo& pack, const std::vector<PresetEntry>& presets,
                               const juce::File& presetsRoot, const juce::String& author, const juce::File& target)
{
    if (pack.name.equalsIgnoreCase ("Unsorted") || pack.folder.equalsIgnoreCase ("Unsorted"))
        return { false, "\"" + pack.name + "\" can't be exported.", 0, {} };
    if (pack.folder.isEmpty())
        return { false, "\"" + pack.name + "\" has no folder on disk -- nothing to export.", 0, {} };

    ArchiveEntries archive;
    ExportResult result;

    // A folder named "~..." is a folder of the presets root, not of the home folder.
    const auto packFolder = fenkfiles::childNamed (presetsRoot, pack.folder);
    const auto packJson = packFolder.getChildFile ("pack.json");
    juce::var json;
    if (packJson.existsAsFile())
    {
        archive.addFile (packJson, 9, "pack.json");
        json = juce::JSON::parse (packJson.loadFileAsString());
    }
    else
    {
        archive.addText (generatedPackJson (pack.folder, author, "1.0.0"), 9, "pack.json");
    }

    // The artwork only from inside the pack folder and under a name the
    // installer accepts (it refuses a whole archive with one unsafe entry).
    if (json.isObject())
    {
        const auto artwork = json.getProperty ("artwork", juce::var()).toString();
        if (artwork.isNotEmpty() && isSafeEntryPath (artwork) && ! juce::File::isAbsolutePath (artwork))
        {
            const auto file = packFolder.getChildFile (artwork);
            if (file.isAChildOf (packFolder) && file.existsAsFile())
                archive.addFile (file, 6, artwork);
        }
    }

    for (const auto& preset : presets)
    {
        archive.addFile (preset.file, 9, "Presets/" + preset.file.getFileName());
        ++result.presetCount;
    }
    addSources (archive, presets, result);
    return writeArchive (archive, target, std::move (result));
}

ExportResult exportSelection (const juce::String& packName, const juce::String& author,
                              const std::vector<PresetEntry>& presets, const juce::File& target)
{
    if (presets.empty())
        return { false, "Nothing selected to export.", 0, {} };

    ArchiveEntries archive;
    ExportResult result;
    archive.addText (generatedPackJson (packName, author, "1"), 9, "pack.json");

    juce::StringArray used;
    for (const auto& preset : presets)
    {
        auto name = preset.file.getFileName();
        if (used.contains (name, true))
        {
            const auto stem = preset.file.getFileNameWithoutExtension();
            const auto ext = preset.file.getFileExtension();   // with its dot, or empty
            for (int n = 2;; ++n)
            {
                name = stem + "_" + juce::String (n) + ext;
                if (! used.contains (name, true))
                    break;
            }
        }
        used.add (name);
        archive.addFile (preset.file, 9, "Presets/" + name);
        ++result.presetCount;
    }
    addSources (archive, presets, result);
    return writeArchive (archive, target, std::move (result));
}
} // namespace FenkPresetPacks
