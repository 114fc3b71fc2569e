// Preset library scan benchmark: a generated library of 2,000 presets (ten
// packs of 200, each file a full parameter body of 726 PARAM lines with its
// FenkMeta element last, as saved files hold it), scanned several times.
//   fenk_bench_libscan [presets]
#include "library/FenkPresetLibrary.h"

#include <cstdio>
#include <cstdlib>

// The files are written once and then scanned repeatedly in place, so the runs differ only in
// timing, not in content.
int main (int argc, char** argv)
{
    // At least one preset is written, so the file whose size is printed below exists for any
    // argument.
    const int presets = argc > 1 ? std::max (1, std::atoi (argv[1])) : 2000;
    // The outer folder gets a name not yet in use, so the recursive delete at the end removes only
    // what this run wrote.
    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("fenk-bench-library", "", false)
                                .getChildFile ("Presets");

    // Left without its closing tag: each file appends its own metadata and then closes the root
    // element.
    juce::String body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<FENK stateVersion=\"1\">\r\n";
    for (int p = 0; p < 726; ++p)
        body << "  <PARAM id=\"param" << p << "\" value=\"" << juce::String (p * 0.001, 6) << "\"/>\r\n";

    for (int i = 0; i < presets; ++i)
    {
        // Preset 13 goes to Pack 3. The type below uses the same index, so each pack holds a
        // single type.
        const auto pack = "Pack " + juce::String (i % 10);
        FenkPresetMeta meta;
        meta.name = "Preset " + juce::String (i);
        meta.author = "Bench";
        meta.type = FenkPresetMeta::builtInTypes[(size_t) (i % 10)];
        meta.tags = { "Warm", "Wide" };
        meta.genres = { "Techno" };
        meta.created = meta.modified = "2026-03-01T08:05:09Z";
        const auto file = root.getChildFile (pack).getChildFile (meta.name + ".xml");
        file.getParentDirectory().createDirectory();
        // Written without an XML header because the body already starts with one, and a second
        // declaration inside the document would be malformed.
        file.replaceWithText (body + "  " + FenkPresetMeta::toXml (meta)->toString (
                                  juce::XmlElement::TextFormat().singleLine().withoutHeader()) + "\r\n</FENK>\r\n");
    }

    // Gives the size of one file; others differ by a few bytes as their names and types vary in
    // length.
    std::printf ("library of %d presets, %lld bytes each\n", presets, (long long) root.getChildFile ("Pack 0/Preset 0.xml").getSize());
    for (int run = 0; run < 5; ++run)
    {
        const auto scan = FenkPresetLibrary::scan (root);
        std::printf ("scan %d: %zu entries, %zu packs, scanMillis %.1f\n", run + 1, scan.entries.size(), scan.packs.size(), scan.scanMillis);
    }

    // Deletes the uniquely named parent, not just Presets, so no empty folder stays behind in the
    // temporary directory.
    root.getParentDirectory().deleteRecursively();
    return 0;
}
