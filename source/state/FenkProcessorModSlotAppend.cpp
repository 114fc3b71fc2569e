// Adding the active MOD slots of a MODULATION tree (a MODULATION section
// preset, an older "FenkModPreset", or the PLAY slot tree) to the current
// sound without disturbing the slots in use: each source slot moves onto the
// next free slot and every reference to it is renumbered. Message thread;
// the state tree is edited without undo, and the callers wrap these in their
// own undo steps.
#include "processor/FenkAudioProcessor.h"

#include "library/FenkSectionFamilies.h"
#include "library/FenkXmlFile.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkPatchOperations.h"
#include "state/FenkSectionTrees.h"
#include "state/FenkStateKeys.h"
#include "state/FenkStateLayout.h"
#include "state/FenkStateMigration.h"

#include <cmath>

namespace
{
using fenksections::SlotMap;

// Lists the active slots by 0-based index in ascending order; a missing flag counts as inactive.
// Both append methods pair this list with freeModSlots() position by position, so the order
// decides which slot lands where.
std::vector<int> sourceSlotsOf (const juce::ValueTree& tree)
{
    std::vector<int> slots;
    for (int i = 0; i < 12; ++i)
        if ((bool) tree.getProperty (lfoActiveKey (i), false))
            slots.push_back (i);
    return slots;
}

// The destination of an entry's 0-based slot attribute, or -1.
int mappedSlot (const juce::ValueTree& entry, const juce::Identifier& key, const SlotMap& map)
{
    // A missing attribute falls back to -1, and the range is tested before the value indexes the
    // map. Slots that are not being moved hold -1 in the map too, so callers need just the one
    // test for to >= 0.
    const int slot = fenktext::readIntProperty (entry, key, -1);
    return slot >= 0 && slot < 12 ? map[(size_t) slot] : -1;
}

juce::ValueTree liveList (juce::ValueTree& live, const juce::Identifier& type)
{
    return live.getOrCreateChildWithName (type, nullptr);
}

// The older root is accepted on its tag alone, while a section preset must also name the
// MODULATION family.
bool isModulationRoot (const juce::XmlElement& xml)
{
    return xml.getTagName().equalsIgnoreCase ("FenkModPreset")
        || (xml.getTagName().equalsIgnoreCase ("FenkSectionPreset")
            && fenksections::familyFromName (xml.getStringAttribute ("family")) == fenksections::modulation);
}
} // namespace

std::vector<int> FenkAudioProcessor::freeModSlots() const
{
    std::vector<int> free;
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (! modEngine.active[(size_t) s])
            free.push_back (s);
    return free;
}

// All or nothing: returns -1 for a file that cannot be used, 0 when the slots were added or the
// file has no active ones, and otherwise how many free slots are lacking, with no slot copied.
// Five active slots against three free ones give 2.
int FenkAudioProcessor::appendModulationPresetFile (const juce::File& file)
{
    const auto xml = fenkfiles::parseXmlFile (file);
    if (xml == nullptr || ! isModulationRoot (*xml))
        return -1;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return -1;
    migrateStateVersion (*this, tree, 0, true);

    const auto sources = sourceSlotsOf (tree);
    const auto free = freeModSlots();
    if (sources.empty())
        return 0;
    if (free.size() < sources.size())
        return (int) (sources.size() - free.size());

    // The index is the source slot, the value its destination. Sources 0 and 3 with free slots 2
    // and 5 give map[0] = 2 and map[3] = 5; the -1 left elsewhere drops the entries of inactive
    // slots.
    SlotMap map;
    map.fill (-1);
    for (size_t j = 0; j < sources.size(); ++j)
        map[(size_t) sources[j]] = free[j];
    copyModSlotsFromTree (tree, sources, map);
    return 0;
}

// Unlike the file version this one fills what it can and returns the source slots that found no
// place: sources 1, 4 and 6 with slot 9 free put 1 on 9 and return 4 and 6. It works on a deep
// copy because the migration edits the tree it is given.
std::vector<int> FenkAudioProcessor::appendModSlotsFromTree (const juce::ValueTree& input)
{
    auto tree = input.createCopy();
    migrateStateVersion (*this, tree, 0, true);

    const auto sources = sourceSlotsOf (tree);
    if (sources.empty())
        return {};
    const auto free = freeModSlots();

    SlotMap map;
    map.fill (-1);
    std::vector<int> left;
    for (size_t j = 0; j < sources.size(); ++j)
    {
        if (j < free.size())
            map[(size_t) sources[j]] = free[j];
        else
            left.push_back (sources[j]);
    }
    copyModSlotsFromTree (tree, sources, map);
    return left;
}

void FenkAudioProcessor::copyModSlotsFromTree (const juce::ValueTree& tree, const std::vector<int>& sources,
                                               const SlotMap& map)
{
    using fenksections::isRemappedSlotKey;
    using fenksections::remapSlotKey;

    // The previous value is kept and put back at the end, so a call made during a load does not
    // lower the outer flag. A return added in between would leave it raised.
    const bool wasLoading = presetEdit.loadingState.exchange (true);
    auto& live = parameters.state;

    for (const auto& param : tree.getChildWithName ("PARAMS"))
    {
        const auto id = param.getProperty ("id").toString();
        if (! param.hasType ("PARAM") || ! isRemappedSlotKey (id, map))
            continue;
        // NaN stands for a missing value and fails the isfinite test, so the parameter keeps its
        // setting instead of jumping to 0. The ID is renumbered from 1: with map[0] = 2,
        // "lfo1_rate" sets "lfo3_rate".
        const double value = fenktext::readDoubleProperty (param, "value", std::nan (""));
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (remapSlotKey (id, map)));
        if (p != nullptr && std::isfinite (value))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
            p->endChangeGesture();
        }
    }

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto key = tree.getPropertyName (i).toString();
        if (key.startsWith ("lfo") && isRemappedSlotKey (key, map))
            live.setProperty (juce::Identifier (remapSlotKey (key, map)), tree.getProperty (tree.getPropertyName (i)), nullptr);
    }

    // Routings arrive active: only slot, target and depth are carried.
    auto routings = liveList (live, fenkstate::modRoutingsType);
    for (const auto& r : tree.getChildWithName (fenkstate::modRoutingsType))
        if (const int to = mappedSlot (r, "lfo", map); r.hasType ("r") && to >= 0)
        {
            // The target goes through the map as well, so a routing aimed at a slot that moves
            // along follows it to its new number.
            juce::ValueTree copy ("r");
            copy.setProperty ("lfo", to, nullptr);
            copy.setProperty ("tgt", remapSlotKey (r.getProperty ("tgt").toString(), map), nullptr);
            copy.setProperty ("depth", r.getProperty ("depth"), nullptr);
            routings.appendChild (copy, nullptr);
        }

    auto remaps = liveList (live, fenkstate::modRemapsType);
    for (const auto& r : tree.getChildWithName (fenkstate::modRemapsType))
        if (const int to = mappedSlot (r, "lfo", map); r.hasType ("r") && to >= 0)
        {
            // The copy comes first because it replaces the node's properties; done last, it would
            // bring back the source's slot and target.
            juce::ValueTree copy ("r");
            copy.copyPropertiesFrom (r, nullptr);
            copy.setProperty ("lfo", to, nullptr);
            copy.setProperty ("tgt", remapSlotKey (r.getProperty ("tgt").toString(), map), nullptr);
            remaps.appendChild (copy, nullptr);
        }

    auto msegs = liveList (live, fenkstate::modMsegsType);
    for (const auto& m : tree.getChildWithName (fenkstate::modMsegsType))
        if (const int to = mappedSlot (m, "lfo", map); m.hasType ("m") && to >= 0)
        {
            juce::ValueTree copy ("m");
            copy.setProperty ("lfo", to, nullptr);
            copy.setProperty ("model", m.getProperty ("model"), nullptr);
            msegs.appendChild (copy, nullptr);
        }

    // Pad entries keep their edge target IDs as they are.
    if (const auto pads = tree.getChildWithName (fenkstate::modXyPadsType); pads.isValid())
    {
        // Fetched inside the branch, so a source without pads does not add an empty pad list to
        // the state.
        auto livePads = liveList (live, fenkstate::modXyPadsType);
        for (const auto& pad : pads)
            if (const int to = mappedSlot (pad, "slot", map); to >= 0)
            {
                auto copy = pad.createCopy();
                copy.setProperty ("slot", to, nullptr);
                livePads.appendChild (copy, nullptr);
            }
    }

    const auto shapes = tree.getChildWithName (fenkstate::modEnvShapesType);
    for (const int s : sources)
        if (s >= 0 && s < 12 && map[(size_t) s] >= 0)
        {
            // Child names carry the 0-based source slot: with map[3] = 5, "mod3" is read into
            // modEnv[5].
            auto& shape = modShapes.modEnv[(size_t) map[(size_t) s]];
            readEnvShapeChild (shapes.getChildWithName ("mod" + juce::String (s)), shape, 0.0f);
        }
    writeModEnvShapesTree (live, nullptr);

    // The lists above were extended in the tree alone; the reload brings the engine in line with
    // them. It runs while loadingState is still raised, so it does not count as an edit.
    reloadModulationFromState();
    presetEdit.loadingState = wasLoading;
}

// Calls resetModSlot directly, without removeModSlot's guard for the last active slot, and records
// no undo.
void FenkAudioProcessor::clearPlayModSlots()
{
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (isPlayModSlot (s))
            resetModSlot (s, nullptr);
}

fenksections::SectionResult FenkAudioProcessor::appendModulationSectionFile (const juce::File& file,
                                                                             const juce::String& presetName)
{
    using fenksections::SectionResult;
    // The one append path the editor takes too.
    fenksections::SectionPresetEntry entry;
    entry.file = file;
    entry.family = fenksections::modulation;
    entry.meta.name = presetName;
    // Same sign convention as appendModulationPresetFile: negative for a wrong file, positive for
    // the number of slots lacking.
    const int result = fenkpatch::appendSection (*this, entry).missingSlots;
    if (result < 0)
        return SectionResult::failure ("The file \"" + file.getFileName() + "\" is not a MODULATION section preset.");
    if (result > 0)
        return SectionResult::failure ("NOT ENOUGH OPEN SLOTS: clear " + juce::String (result) + " MOD slot"
                                       + (result == 1 ? "" : "s") + " first.");
    return SectionResult::success();
}
