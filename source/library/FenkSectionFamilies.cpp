/*
 * Assigns the parts of a sound to seven families and finds or names the preset files that hold
 * them. Parameters, child trees and state keys each have a lookup that gives a family index or -1;
 * parameters and keys are looked up through the lock sections, child trees by their type name. The
 * folder functions turn the same index into paths, for scanSectionPresets to read from and for
 * sectionPresetFile to build a save path. The index is also the position in both text tables, so
 * the enum and the tables must keep the same order.
 */
#include "library/FenkSectionFamilies.h"

#include "library/FenkChildFile.h"
#include "state/FenkLockSections.h"

#include <algorithm>
#include <array>

namespace fenksections
{
namespace
{
constexpr std::array<const char*, numFamilies> familyTexts {
    "ENGINES", "ENVELOPES", "EFFECTS", "POST", "MODULATION", "PLAY", "RESPONSE CURVES"
};
// The empty entry is modulation. Passed to getChildFile it would lead to the "Sections" folder
// itself, so code that builds paths must use modulationFolderName instead.
constexpr std::array<const char*, numFamilies> folderNames {
    "Engines", "Envelopes", "Effects", "Post", "", "Play", "Curves"
};
} // namespace

juce::String familyText (int family)
{
    return familyTexts[(size_t) juce::jlimit (0, numFamilies - 1, family)];
}

int familyFromName (const juce::String& text)
{
    for (int f = 0; f < numFamilies; ++f)
        if (text.equalsIgnoreCase (familyTexts[(size_t) f]))
            return f;
    return -1;
}

juce::String familyFolderName (int family)
{
    return family >= 0 && family < numFamilies ? juce::String (folderNames[(size_t) family]) : juce::String();
}

const juce::StringArray& envelopeParamIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const juce::StringArray ids { "aattack", "adecay", "asustain", "arelease", "aenvtimex",
                                         "fattack", "fdecay", "fsustain", "frelease", "fenvtimex", "filtenv",
                                         "f2_fattack", "f2_fdecay", "f2_fsustain", "f2_frelease", "f2_fenvtimex",
                                         "f2_filtenv" };
    return ids;
}

int familyOfParam (const juce::String& id)
{
    // Before the lock sections: these IDs sit in FILTER and AMP there.
    if (envelopeParamIds().contains (id))   // exact, case-sensitive
        return envelopes;
    // The lookup returns an int, hence the casts. A parameter whose lock section has no case here
    // belongs to no family.
    switch (lockSectionOfParam (id))
    {
        case (int) FenkLockSection::engines: return engines;
        case (int) FenkLockSection::fx:      return effects;
        case (int) FenkLockSection::post:    return post;
        case (int) FenkLockSection::play:    return play;
        default:                             return -1;
    }
}

int familyOfStateChild (const juce::String& type)
{
    // Its children belong to ENVELOPES ("amp", "filter", "filter2") and to
    // MODULATION ("mod" + slot); capture and apply take them one by one.
    if (type == "modEnvShapes")
        return -1;
    if (type == "FenkLiteralTable" || type == "FenkDrawnCycles")
        return engines;
    if (type == "postEq")
        return post;
    if (type == "modRoutings" || type == "modRemaps" || type == "modMsegs" || type == "modXyPads"
        || type == "listenInput" || type == "modMatrixLayout")
        return modulation;
    if (type == "playPattern" || type == "playSlots")
        return play;
    if (type == "paramCurves")
        return responseCurves;
    return -1;
}

int familyOfStateKey (const juce::String& key)
{
    // Unlike familyOfParam, this maps the mod section to a family and has no case for engines or
    // play, so keys of those two sections give -1.
    switch (lockSectionOfStateKey (key))
    {
        case (int) FenkLockSection::fx:   return effects;
        case (int) FenkLockSection::post: return post;
        case (int) FenkLockSection::mod:  return modulation;
        default:                          return -1;
    }
}

void scanFamilyFolder (std::vector<SectionPresetEntry>& entries, const juce::File& folder, int family)
{
    if (! folder.isDirectory())
        return;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        SectionPresetEntry entry;
        entry.file = file;
        // The file gets a row whatever fromFile returns; its result is not checked here.
        entry.meta = FenkPresetMeta::fromFile (file);
        entry.family = family;
        entries.push_back (std::move (entry));
    }
}

std::vector<SectionPresetEntry> scanSectionPresets (const juce::File& presetsRoot)
{
    std::vector<SectionPresetEntry> entries;
    const auto sections = presetsRoot.getChildFile (sectionsFolderName);

    for (const int f : { engines, envelopes, effects, post })
        scanFamilyFolder (entries, sections.getChildFile (familyFolderName (f)), f);
    // Two folders feed modulation, so a preset present in both under one name gives two rows.
    scanFamilyFolder (entries, sections.getChildFile (modulationFolderName), modulation);
    scanFamilyFolder (entries, presetsRoot.getChildFile (modulationFolderName), modulation);
    scanFamilyFolder (entries, sections.getChildFile (familyFolderName (play)), play);
    scanFamilyFolder (entries, sections.getChildFile (familyFolderName (responseCurves)), responseCurves);

    // Rows equal in family and name may come out in either order, since std::sort is not stable.
    std::sort (entries.begin(), entries.end(), [] (const SectionPresetEntry& a, const SectionPresetEntry& b)
    {
        if (a.family != b.family)
            return a.family < b.family;
        return a.meta.name.compareIgnoreCase (b.meta.name) < 0;
    });
    return entries;
}

juce::File familySaveFolder (const juce::File& presetsRoot, int family)
{
    // Without the test for an empty root, getChildFile would still build a path that is not empty,
    // and callers could not tell that no presets root is set.
    if (family < 0 || family >= numFamilies || presetsRoot.getFullPathName().isEmpty())
        return {};
    const auto sections = presetsRoot.getChildFile (sectionsFolderName);
    return sections.getChildFile (family == modulation ? juce::String (modulationFolderName) : familyFolderName (family));
}

juce::File sectionPresetFile (const juce::File& presetsRoot, int family, const juce::String& presetName)
{
    const auto folder = familySaveFolder (presetsRoot, family);
    if (folder == juce::File())
        return {};
    // The second trim is needed because removing illegal characters can leave a blank at the edge:
    // "? Pad" becomes " Pad" and then "Pad".
    auto stem = juce::File::createLegalFileName (presetName.trim()).trim();
    // Leading dots would hide the file or climb out of the folder.
    while (stem.startsWithChar ('.'))
        stem = stem.substring (1).trimStart();
    // A name such as "../" ends here: the slash is removed as illegal, then both dots are
    // stripped.
    if (stem.isEmpty())
        return {};
    return fenkfiles::childNamed (folder, stem + ".xml");
}
} // namespace fenksections
