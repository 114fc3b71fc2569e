// A fuzz driver for the files Fenk reads from outside: preset files, section
// presets and packs. Seeds are written by the product's own writers, then
// mutated (bytes flipped, inserted, deleted, cut, runs repeated) and handed
// to the same entry points a user reaches: a preset is read, imported and
// loaded into a processor; a section preset is applied (and a MOD preset
// appended); a pack is installed, by turns MERGE and REPLACE, next to a pack
// that is already there.
//
// Besides what a sanitizer reports, the driver counts the faults a run can
// see for itself: a pack install that failed but changed the presets folder
// (a half install) and one that succeeded with a file whose size or CRC-32
// is not the archive's. It prints one summary line per kind.
//
//   fenk_fuzz KIND FIRST COUNT SEED WORKDIR
//     KIND: preset, section or pack; cases FIRST .. FIRST + COUNT - 1.
//
// Each case's input is written to WORKDIR/case.KIND.bin before it runs, so
// that after a crash the script keeps it. Every case is made from (SEED,
// case number) alone: a run can start again after the case that crashed.
#include "library/FenkPresetFile.h"
#include "library/FenkPresetImport.h"
#include "library/FenkPresetMeta.h"
#include "library/FenkPresetPacks.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkXmlFile.h"
#include "library/FenkZipDirectory.h"
#include "processor/FenkAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// JUCE deletes the file when it is given zero bytes, so a mutation that empties its input leaves
// the run with a missing file rather than an empty one.
void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}

//==============================================================================
// Seeds

void shapeTheSound (FenkAudioProcessor& p, int variant)
{
    // The fixed generator seed makes a variant choose the same parameters and values in each run,
    // which reproducible cases depend on. About one parameter in four is set; the others keep what
    // an earlier variant left, because the callers share one processor.
    juce::Random random (1000 + variant);
    for (auto* param : p.getParameters())
        if (random.nextInt (4) == 0)
            param->setValueNotifyingHost (random.nextFloat());
    p.setModMsegText (0, "N 0.0000,0.0000 0.2500,1.0000 0.2500,0.3000 0.7500,0.6000 1.0000,0.0000"
                         " | 0.2000 0.0000 -0.4000 0.0000 | 0 1 2 0 | L 0.2500 0.7500", &p.undoManager);
    p.parameters.state.setProperty ("lfo1Steps", "16;0;0;0.5,-0.25,1,0,0.75,-1,0.125,0;1,0.5,1,1,0.25,1,1,1;0;0", nullptr);
    p.flushParamsToState();
}

// Each variant is built, written and read back, so a seed holds the bytes as they are on disk. A
// variant that fails to build or write is dropped, and the list may hold fewer than three.
std::vector<Bytes> presetSeeds (FenkAudioProcessor& p, const juce::File& work)
{
    std::vector<Bytes> seeds;
    for (int variant = 0; variant < 3; ++variant)
    {
        shapeTheSound (p, variant);
        FenkPresetMeta meta;
        meta.name = "Seed " + juce::String (variant);
        meta.type = "Lead";
        meta.tags = { "Bright", "Fuzz" };
        const auto file = work.getChildFile ("seed-preset-" + juce::String (variant) + ".xml");
        if (auto xml = fenkpresetfile::buildPresetXml (p.captureFullState(), meta, nullptr))
            if (fenkpresetfile::writePresetXml (*xml, file))
                seeds.push_back (bytesOf (file));
    }
    return seeds;
}

// The family number travels with the bytes because runSection must apply a preset to the family it
// was saved from. Modulation is saved through its own call.
std::vector<std::pair<int, Bytes>> sectionSeeds (FenkAudioProcessor& p, const juce::File& work)
{
    std::vector<std::pair<int, Bytes>> seeds;
    shapeTheSound (p, 7);
    for (int family = 0; family < fenksections::numFamilies; ++family)
    {
        const auto file = work.getChildFile ("seed-section-" + juce::String (family) + ".xml");
        FenkPresetMeta meta;
        meta.name = "Section " + juce::String (family);
        const bool saved = family == fenksections::modulation ? p.saveModulationSectionPreset (file, meta)
                                                              : p.saveSectionPreset (family, file, meta);
        if (saved)
            seeds.emplace_back (family, bytesOf (file));
    }
    return seeds;
}

// Yields one pack at most, holding the presets that presetSeeds managed to write. They are copied
// into a folder of their own as "Preset 0.xml" and so on, numbered by how many are already listed.
std::vector<Bytes> packSeeds (FenkAudioProcessor& p, const juce::File& work)
{
    std::vector<Bytes> seeds;
    std::vector<PresetEntry> presets;
    const auto folder = work.getChildFile ("seed-pack-presets");
    folder.createDirectory();
    for (const auto& seed : presetSeeds (p, work))
    {
        const auto file = folder.getChildFile ("Preset " + juce::String ((int) presets.size()) + ".xml");
        writeBytes (file, seed);
        presets.push_back ({ file, FenkPresetMeta::fromFile (file), "Fuzz" });
    }
    const auto target = work.getChildFile ("seed.fenkpack");
    const auto exported = FenkPresetPacks::exportSelection ("Fuzz Pack", "Fuzzer", presets, target);
    if (exported.ok)
        seeds.push_back (bytesOf (target));
    return seeds;
}

//==============================================================================
// Mutations

const juce::uint8 interesting[] = { 0x00, 0x80, 0xbf, 0xc0, 0xc3, 0xe2, 0xeb, 0xed, 0xef, 0xf0, 0xf4, 0xff,
                                    '<', '>', '"', '&', '/', '|', ',', ';', ' ', '.', '-', 'e', '9', 0x01, 0x7f };

// The edits run one after another on a copy, each on the result of the last. Every draw comes from
// the generator passed in, so adding or reordering a draw changes what a given case number
// produces.
Bytes mutate (const Bytes& seed, juce::Random& random)
{
    auto b = seed;
    // One time in eight the limit is 32 edits, otherwise 4, so most cases stay close to a valid
    // file and a few are badly damaged.
    const int edits = 1 + random.nextInt (random.nextInt (8) == 0 ? 32 : 4);
    // An erase can use up the last byte. The loop must stop then, since nextInt needs a range
    // above zero.
    for (int e = 0; e < edits && ! b.empty(); ++e)
    {
        const auto at = (size_t) random.nextInt ((int) b.size());
        switch (random.nextInt (8))
        {
            // Flips a single bit: '<' (0x3C) with bit 1 flipped becomes '>' (0x3E).
            case 0: b[at] = (juce::uint8) (b[at] ^ (1u << random.nextInt (8))); break;
            case 1: b[at] = interesting[random.nextInt ((int) std::size (interesting))]; break;
            case 2: b.insert (b.begin() + (long) at, interesting[random.nextInt ((int) std::size (interesting))]); break;
            // Removes 1 to 16 bytes, clipped at the end: in 100 bytes with at = 95, no more than 5
            // can go.
            case 3: b.erase (b.begin() + (long) at, b.begin() + (long) std::min (b.size(), at + 1 + (size_t) random.nextInt (16))); break;
            case 4: b.resize (at + 1); break;   // cut short
            case 5:
            {
                const auto length = std::min (b.size() - at, (size_t) 1 + (size_t) random.nextInt (64));
                // The run is copied out first, because a vector can't take an insert from a range
                // of its own elements: the insert shifts or reallocates them.
                const Bytes run (b.begin() + (long) at, b.begin() + (long) (at + length));
                const auto where = (size_t) random.nextInt ((int) b.size());
                b.insert (b.begin() + (long) where, run.begin(), run.end());
                break;
            }
            case 6: b[at] = (juce::uint8) random.nextInt (256); break;
            // At the last three positions four bytes no longer fit, and this edit changes nothing.
            default:
            {
                // A little-endian field rewritten: sizes, offsets and CRCs in a zip.
                if (at + 4 <= b.size())
                    for (int k = 0; k < 4; ++k)
                        b[at + (size_t) k] = (juce::uint8) random.nextInt (256);
                break;
            }
        }
    }
    return b;
}

//==============================================================================
// Runs

struct Counts
{
    // halfInstalls is raised by pack runs alone, badSuccesses by preset and pack runs. Either one
    // above zero makes the driver exit with 1, while refusals are an expected outcome.
    int cases = 0, refused = 0, accepted = 0, halfInstalls = 0, badSuccesses = 0;
};

// Every file below the folder with its bytes.
std::map<juce::String, Bytes> snapshotOf (const juce::File& folder)
{
    // Folders are entered with a trailing slash and no bytes, so an empty folder left behind
    // counts as a difference and can't be confused with an empty file.
    std::map<juce::String, Bytes> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true, "*"))
        files[f.getRelativePathFrom (folder) + (f.isDirectory() ? "/" : "")] = f.isDirectory() ? Bytes() : bytesOf (f);
    // Dot-named items directly in the folder are recorded by name without their contents: one that
    // appears or disappears is noticed, a change inside it is not.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        files[f.getFileName()] = {};
    return files;
}

void runPreset (FenkAudioProcessor& p, const juce::File& file, const juce::File& library, Counts& counts)
{
    const auto meta = FenkPresetMeta::fromFile (file);
    (void) meta.name.length();
    // Import runs before the load and its result is held, so the two verdicts on the same bytes
    // can be compared below.
    const auto imported = FenkPresetImport::importPresetFile (library, file);
    const auto xml = fenkfiles::parseXmlFile (file);
    // The load is attempted only for XML that parses and has a FENK root, whatever the case of its
    // letters. Anything else counts as refused without reaching the processor.
    const bool load = xml != nullptr && xml->getTagName().equalsIgnoreCase ("FENK");
    if (load && p.loadStateTreeWithSwap (*xml, 0))
        ++counts.accepted;
    else
        ++counts.refused;
    // Import refuses what a load refuses.
    if (imported.succeeded() && ! load)
        ++counts.badSuccesses;
    // Removes what the import wrote, so that the next case doesn't find an earlier import in the
    // library.
    library.getChildFile (FenkPresetMeta::importedPackName).deleteRecursively();
}

void runSection (FenkAudioProcessor& p, const juce::File& file, int family, Counts& counts)
{
    const auto result = p.applySectionPresetFile (file, family, "Fuzz");
    if (result.ok)
        ++counts.accepted;
    else
        ++counts.refused;
    // Appending is an extra entry point for modulation presets. It is run for crashes and
    // sanitizer reports, and its outcome isn't counted.
    if (family == fenksections::modulation)
        p.appendModulationPresetFile (file);
    p.undoManager.clearUndoHistory();
}

// A successful install's files each hold the size and CRC-32 their entry declares.
bool installedWhole (const juce::File& archive, const juce::File& packFolder)
{
    juce::ZipFile zip (archive);
    const auto directory = fenkzip::readDirectory (archive, zip);
    if (! directory)
        return false;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // Names ending in a slash are folders and hold no data to compare.
        const auto& name = zip.getEntry (i)->filename;
        if (name.endsWithChar ('/'))
            continue;
        auto file = packFolder;
        juce::StringArray parts;
        parts.addTokens (name, "/", "");
        for (auto part : parts)
        {
            for (const char* canonical : { "Presets", "Wavetables", "Samples" })
                if (&part == &parts.getReference (0) && parts.size() > 1 && part.equalsIgnoreCase (canonical))
                    part = canonical;
            file = file.getChildFile (part);
        }
        if (! file.existsAsFile())
            continue;   // kept from before (MERGE)
        const auto bytes = bytesOf (file);
        // The entry is looked up by the index of the zip entry, so this relies on readDirectory
        // listing entries in the same order as ZipFile.
        const auto& d = (*directory)[(size_t) i];
        if ((juce::int64) bytes.size() != d.uncompressedSize || fenkzip::crc32 (0, bytes.data(), bytes.size()) != d.crc32)
            return false;
    }
    return true;
}

void runPack (const juce::File& file, const juce::File& library, int caseNumber, Counts& counts)
{
    // The library is rebuilt for each case: a pack with the seed's own name, so an install meets
    // existing files, and an unrelated one. The snapshot has to follow this setup, or the setup
    // itself would look like a change.
    library.deleteRecursively();
    library.getChildFile ("Fuzz Pack/Presets/Mine.xml").create();
    library.getChildFile ("Fuzz Pack/Presets/Mine.xml").replaceWithText ("<FENK/>");
    library.getChildFile ("Other/Presets/Keep.xml").create();
    const auto before = snapshotOf (library);
    // Even case numbers merge and odd ones replace, so the mode can be told from the case number
    // alone. The seed check passes 0 and therefore merges.
    const auto mode = caseNumber % 2 == 0 ? FenkPresetPacks::merge : FenkPresetPacks::replace;
    const auto result = FenkPresetPacks::installPack (file, library, mode);
    if (! result.ok)
    {
        ++counts.refused;
        // Comparing whole maps catches files that were added, removed or altered by an install
        // that reported failure.
        if (snapshotOf (library) != before)
        {
            ++counts.halfInstalls;
            std::printf ("half install at case %d (%s): %s\n", caseNumber, mode == FenkPresetPacks::merge ? "MERGE" : "REPLACE",
                         result.message.toRawUTF8());
        }
        return;
    }
    ++counts.accepted;
    if (! installedWhole (file, library.getChildFile (result.packFolder)))
    {
        ++counts.badSuccesses;
        std::printf ("damaged success at case %d: %d files\n", caseNumber, result.installedCount);
    }
}
} // namespace

// Returns 2 for bad arguments, 3 when the seeds are missing or refused, 1 when a half install or
// bad success was counted, and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: fenk_fuzz preset|section|pack FIRST COUNT SEED WORKDIR\n");
        return 2;
    }
    const juce::String kind (argv[1]);
    const int first = std::atoi (argv[2]);
    const int count = std::atoi (argv[3]);
    const auto seed = (juce::int64) std::atoll (argv[4]);
    const juce::File work (juce::File::getCurrentWorkingDirectory().getChildFile (argv[5]));
    work.createDirectory();
    if (kind != "preset" && kind != "section" && kind != "pack")
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    Counts counts;
    {
        // The processor lives in this inner block so that it is destroyed before deleteAll runs
        // below and while the JUCE initialiser still exists.
        FenkAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        const auto library = work.getChildFile ("Presets");
        library.createDirectory();
        // The second call replaces the ".bin" ending, so the file on disk is case.preset.xml,
        // case.section.xml or case.pack.fenkpack.
        const auto input = work.getChildFile ("case." + kind + ".bin").withFileExtension (kind == "pack" ? "fenkpack" : "xml");

        std::vector<std::pair<int, Bytes>> seeds;
        // Preset and pack runs take no family, so -1 only fills the pair that section seeds need.
        if (kind == "preset")
            for (auto& s : presetSeeds (p, work))
                seeds.emplace_back (-1, std::move (s));
        else if (kind == "section")
            seeds = sectionSeeds (p, work);
        else
            for (auto& s : packSeeds (p, work))
                seeds.emplace_back (-1, std::move (s));
        if (seeds.empty())
        {
            std::fprintf (stderr, "no seeds\n");
            return 3;
        }

        // The seeds themselves must pass, or the mutations test only refusals.
        if (first == 0)
        {
            Counts seedCounts;
            for (const auto& [family, bytes] : seeds)
            {
                writeBytes (input, bytes);
                if (kind == "preset")
                    runPreset (p, input, library, seedCounts);
                else if (kind == "section")
                    runSection (p, input, family, seedCounts);
                else
                    runPack (input, library, 0, seedCounts);
            }
            if (seedCounts.accepted != (int) seeds.size() || seedCounts.badSuccesses + seedCounts.halfInstalls > 0)
            {
                std::fprintf (stderr, "a seed was refused (%d of %d accepted)\n", seedCounts.accepted, (int) seeds.size());
                return 3;
            }
        }

        for (int c = first; c < first + count; ++c)
        {
            // The generator depends on SEED and the case number alone: SEED 1 with case 5 starts
            // from 1000008. Its first draw picks the seed file and the rest drive the mutation, so
            // any case can be repeated by itself.
            juce::Random random (seed * 1000003 + c);
            const auto& [family, bytes] = seeds[(size_t) random.nextInt ((int) seeds.size())];
            writeBytes (input, mutate (bytes, random));
            // Printed before the case runs, so after a crash the last such line on stderr names
            // the case.
            std::fprintf (stderr, "case %d\n", c);
            if (kind == "preset")
                runPreset (p, input, library, counts);
            else if (kind == "section")
                runSection (p, input, family, counts);
            else
                runPack (input, library, c, counts);
            ++counts.cases;
        }
    }
    juce::DeletedAtShutdown::deleteAll();
    std::printf ("%s: %d cases, %d accepted, %d refused, %d half installs, %d damaged successes\n", kind.toRawUTF8(),
                 counts.cases, counts.accepted, counts.refused, counts.halfInstalls, counts.badSuccesses);
    return counts.halfInstalls + counts.badSuccesses > 0 ? 1 : 0;
}
