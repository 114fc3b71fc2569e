/*
 * Checks how section presets are sorted into families: by display name, parameter id, state child,
 * state key and folder on disk. Lookups that find no family give -1, so the tables mix members
 * with near misses that must stay outside. The scan and path tests build a temporary data root and
 * follow a preset from its folder to its entry, and from its name to its file. They read entries
 * by index, so the order of the scan is part of what is checked.
 */
#include "LibraryTestUtils.h"

#include "library/FenkSectionFamilies.h"
#include "state/FenkLockSections.h"

#include <gtest/gtest.h>

using namespace fenksections;

TEST (SectionFamilies, NamesParametersTreesAndKeysFallIntoTheirFamilies)
{
    EXPECT_EQ (familyFromName ("engines"), engines);
    EXPECT_EQ (familyFromName ("Response Curves"), responseCurves);
    // Case is ignored but spacing is not: a doubled space or a trailing one already makes the name
    // unknown.
    for (const auto* bad : { "RESPONSE  CURVES", "", "FILTER", "ENGINES " })
        EXPECT_EQ (familyFromName (bad), -1) << bad;

    // The -1 rows matter as much as the others: these ids belong to no family and must not be
    // swept into a neighbouring one. lfo3_rate is such a case, although state keys like lfo4Name
    // do count as modulation.
    const std::vector<std::pair<const char*, int>> params {
        { "f2_fattack", envelopes }, { "aattack", envelopes }, { "filtenv", envelopes },
        { "shape_b", engines }, { "hb_amt", engines }, { "seed", engines },
        { "fxDelay_mix", effects }, { "postComp_depth", post }, { "play_on", play },
        { "cutoff", -1 }, { "position", -1 }, { "univoices", -1 }, { "lfo3_rate", -1 }, { "gain", -1 },
    };
    for (const auto& [id, family] : params)
        EXPECT_EQ (familyOfParam (id), family) << id;

    // Child types match whole and with case, so postEqx and PostEq both miss where postEq hits.
    const std::vector<std::pair<const char*, int>> children {
        { "modEnvShapes", -1 }, { "postEq", post }, { "postEqx", -1 }, { "PostEq", -1 },
        { "FenkDrawnCycles", engines }, { "listenInput", modulation }, { "playSlots", play },
        { "paramCurves", responseCurves },
    };
    for (const auto& [type, family] : children)
        EXPECT_EQ (familyOfStateChild (type), family) << type;

    // An lfo key needs a slot number to count as modulation: lfo4Name has one, lfoCollapsed does
    // not.
    const std::vector<std::pair<const char*, int>> keys {
        { "fxBypass3", effects }, { "fxMasterBypass", effects }, { "postPre1", post },
        { "lfo4Name", modulation }, { "modMasterBypass", modulation }, { "lfoCollapsed", -1 }, { "fmBypass", -1 },
    };
    for (const auto& [key, family] : keys)
        EXPECT_EQ (familyOfStateKey (key), family) << key;

    // Modulation gets no folder name from this function, the same answer as the unknown family 9,
    // yet its presets do have a folder. Code that builds paths must therefore treat it separately,
    // as sectionPresetFile does below.
    EXPECT_EQ (familyFolderName (modulation), juce::String());
    EXPECT_EQ (familyFolderName (responseCurves), "Curves");
    EXPECT_EQ (familyFolderName (9), juce::String());
}

TEST (SectionFamilies, SlotNumbersOfKeysAndIds)
{
    EXPECT_TRUE (isModSlotParamId ("lfo12_rate"));
    // Each id breaks one part of the pattern lfo, digits, underscore: no digits, no underscore,
    // nothing after the digits, another prefix, or text before it.
    for (const auto* id : { "lfo_rate", "lfo1rate", "lfo1", "mod1_padx", "xlfo1_rate" })
        EXPECT_FALSE (isModSlotParamId (id)) << id;

    // Keys count slots from 1 and indices from 0, so lfo3Active gives 2. The result is not capped:
    // lfo13Name gives 12, and a caller must check the range itself before indexing with it.
    EXPECT_EQ (modSlotIndexOfKey ("lfo3Active"), 2);
    EXPECT_EQ (modSlotIndexOfKey ("lfo13Name"), 12);
    EXPECT_EQ (modSlotIndexOfKey ("lfoCollapsed"), -1);
    EXPECT_EQ (modSlotIndexOfKey ("modMasterBypass"), -1);
    // A run of digits too long for an int names no slot, never a wrapped one.
    EXPECT_GT (modSlotIndexOfKey ("lfo99999999999999999999Active"), 11);
}

TEST (SectionFamilies, ScanListsFamilyFoldersByFolderAndName)
{
    fenktest::TempFolder temp;
    const auto root = temp.folder;
    const auto sections = root.getChildFile ("Sections");
    const auto preset = [] (const juce::String& name, const char* family)
    {
        return "<FenkSectionPreset family=\"" + juce::String (family) + "\"><PARAMS/><FenkMeta name=\"" + name
             + "\"/></FenkSectionPreset>";
    };
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Engines/bravo.xml"), preset ("bravo", "PLAY")));
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Engines/Alpha.xml"), preset ("Alpha", "ENGINES")));
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Engines/sub/c.xml"), preset ("nested", "ENGINES")));
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Engines/d.txt"), preset ("text", "ENGINES")));
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Modulation/Same.xml"), preset ("Same", "MODULATION")));
    // Modulation presets are found both under Sections and directly under the root. The two share
    // a name, so only their file tells them apart.
    ASSERT_TRUE (fenktest::writeText (root.getChildFile ("Modulation/Same.xml"), preset ("Same", "MODULATION")));
    ASSERT_TRUE (fenktest::writeText (sections.getChildFile ("Curves/broken.xml"), "<not closed"));

    const auto entries = scanSectionPresets (root);
    // An assert, because the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_EQ (entries[0].meta.name, "Alpha");
    EXPECT_EQ (entries[1].meta.name, "bravo");
    EXPECT_EQ (entries[1].family, engines);   // the folder decides, not the attribute
    EXPECT_EQ (entries[2].family, modulation);
    EXPECT_EQ (entries[3].family, modulation);
    EXPECT_NE (entries[2].file, entries[3].file);
    // Curves comes after Modulation, so the folders are not in alphabetical order.
    EXPECT_EQ (entries[4].family, responseCurves);
    EXPECT_EQ (entries[4].meta.name, "broken");   // listed; refused only when applied

    // Scanning must only read: a missing root gives an empty list and is not created on the way.
    EXPECT_TRUE (scanSectionPresets (root.getChildFile ("missing")).empty());
    EXPECT_FALSE (root.getChildFile ("missing").exists());
}

TEST (SectionFamilies, PresetNamesFromOutsideStayInTheirFolder)
{
    fenktest::TempFolder temp;
    const auto folder = temp.folder.getChildFile ("Sections").getChildFile ("Effects");
    EXPECT_EQ (sectionPresetFile (temp.folder, effects, "Wide Delay"), folder.getChildFile ("Wide Delay.xml"));
    EXPECT_EQ (sectionPresetFile (temp.folder, modulation, "m").getParentDirectory().getFileName(), "Modulation");

    // A name may be refused with an empty File or turned into a harmless one. Either is accepted,
    // as long as the file lies directly in the family folder.
    for (const auto* name : { "../../escape", "/etc/passwd", "~/home", "a\\b", "..", "  ", "" })
    {
        const auto file = sectionPresetFile (temp.folder, effects, name);
        if (file != juce::File())
        {
            EXPECT_EQ (file.getParentDirectory(), folder) << name;
        }
    }
    EXPECT_EQ (sectionPresetFile (temp.folder, effects, ".."), juce::File());
    // A family number that does not exist gives no file either.
    EXPECT_EQ (sectionPresetFile (temp.folder, 7, "x"), juce::File());
}
