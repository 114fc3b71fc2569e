#pragma once

#include "library/FenkPresetMeta.h"

#include <juce_core/juce_core.h>

#include <vector>

// Section presets: one part of a sound (a family) kept in a file of its own,
// so that it can be applied to the current sound without touching the rest.
// This file holds the families, the rules that assign parameters, child
// trees and state keys to them, and the scan of the section library. The
// presets root's "Sections" folder holds one folder per family; MODULATION
// presets also live in "Modulation" directly under the presets root (read,
// never written). Message thread; nothing here touches a processor.
namespace fenksections
{
enum Family : int
{
    engines = 0,
    envelopes = 1,
    effects = 2,
    post = 3,
    modulation = 4,
    play = 5,
    responseCurves = 6,
};

constexpr int numFamilies = 7;

// The folder under the presets root that holds the family folders.
inline constexpr const char* sectionsFolderName = "Sections";
// The MODULATION folder name, both under "Sections" and under the presets root.
inline constexpr const char* modulationFolderName = "Modulation";

// "ENGINES" .. "RESPONSE CURVES": the "family" attribute of a file and the
// text shown. Below 0 gives "ENGINES", above 6 "RESPONSE CURVES".
juce::String familyText (int family);

// The family whose text equals the given one ignoring case; -1 for none.
int familyFromName (const juce::String& text);

// "Engines", "Envelopes", "Effects", "Post", "Play", "Curves"; empty for
// MODULATION (whose folders are named directly) and any other value.
juce::String familyFolderName (int family);

// The 17 envelope parameter IDs, which form ENVELOPES whatever their lock section.
const juce::StringArray& envelopeParamIds();

// The family of a parameter ID, a state child tree type and a root state
// key; -1 for none. MOD slot parameters have no family here: MODULATION
// selects them by their ID form.
int familyOfParam (const juce::String& parameterId);
int familyOfStateChild (const juce::String& treeType);
int familyOfStateKey (const juce::String& key);

// The outcome of a section operation the user started: ok, or a message
// for the user saying why nothing changed.
struct SectionResult
{
    bool ok = false;
    juce::String message;

    static SectionResult success() { return { true, {} }; }
    static SectionResult failure (const juce::String& why) { return { false, why }; }
};

// One row of the section library.
struct SectionPresetEntry
{
    juce::File file;
    FenkPresetMeta meta;
    int family = engines;   // the folder it was found in, not the file's attribute
};

// The whole section library under the presets root, sorted by family and
// then by name ignoring case. Missing folders contribute nothing; nothing is
// created.
std::vector<SectionPresetEntry> scanSectionPresets (const juce::File& presetsRoot);

// Appends one entry per "*.xml" file directly in the folder.
void scanFamilyFolder (std::vector<SectionPresetEntry>& entries, const juce::File& folder, int family);

// The folder a family's presets are saved into: "Sections" / the family
// folder ("Sections" / "Modulation" for MODULATION); an empty juce::File for
// a value outside 0..6.
juce::File familySaveFolder (const juce::File& presetsRoot, int family);

// The file a preset named by the user is saved as in the family's folder:
// the name made legal as a file name plus ".xml". An empty juce::File when
// nothing usable is left of the name or the result would lie outside the
// folder ("..", separators, a leading "~").
juce::File sectionPresetFile (const juce::File& presetsRoot, int family, const juce::String& presetName);
} // namespace fenksections
