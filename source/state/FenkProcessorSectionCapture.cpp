// Writing section presets: the state of one family of the current sound as a
// "FenkSectionPreset" file, and the tree of the MOD slots the PLAY sequencer
// drives. Message thread. Saving changes no sound, but first brings the
// family's engine-side data into the live state tree (outside the undo
// history) so that the copy is current; the trees built here are deep
// copies and never share nodes with the live state.
#include "processor/FenkAudioProcessor.h"

#include "library/FenkSectionFamilies.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkLockSections.h"
#include "state/FenkSectionTrees.h"
#include "state/FenkStateLayout.h"

namespace
{
// Every capture starts from a root made by makeSectionRoot and hangs filtered deep copies on it:
// PARAM nodes by id, child trees by type, root properties by key. saveSectionPreset picks by
// family and passes modulation on to saveModulationSectionPreset, which works by mod slot; the
// play family also embeds the tree from capturePlayModSlots. Engine-side data has to be written
// into parameters.state before the copying starts, because most copies are read from there. MSEG
// texts, remaps and slot envelopes of a modulation preset come from the processor's own members
// instead. Both saves end in writeSectionFile, whose result they return.
const juce::Identifier paramsType ("PARAMS"), paramType ("PARAM"), idKey ("id");

// The PARAM children of a state copy that the predicate accepts, as "PARAMS".
template <typename Accept>
juce::ValueTree selectParams (const juce::ValueTree& stateCopy, Accept&& accept)
{
    // With no match this stays an empty PARAMS node, and the callers append it all the same.
    juce::ValueTree params (paramsType);
    // A ValueTree node has one parent, so appending the child itself would pull it out of the tree
    // being walked; a copy leaves that tree whole.
    for (const auto& child : stateCopy)
        if (child.hasType (paramType) && accept (child.getProperty (idKey).toString()))
            params.appendChild (child.createCopy(), nullptr);
    return params;
}

// The entries of one live list whose 0-based slot attribute the predicate accepts.
template <typename Accept>
juce::ValueTree selectEntries (const juce::ValueTree& list, const juce::Identifier& listType,
                               const char* entryType, const juce::Identifier& slotKey, Accept&& accept)
{
    // A list missing from the live state arrives as an invalid tree with nothing to walk, so the
    // result is an empty tree of listType, not an invalid one.
    juce::ValueTree out (listType);
    // A null entryType admits children of any type. The fallback of -1 goes to the predicate like
    // any other slot number.
    for (const auto& entry : list)
        if ((entryType == nullptr || entry.hasType (entryType)) && accept (fenktext::readIntProperty (entry, slotKey, -1)))
            out.appendChild (entry.createCopy(), nullptr);
    return out;
}

// Turns a finished tree into a file. A tree that yields no XML, or an empty file path, gives false
// before anything touches the disk.
bool writeSectionFile (const juce::ValueTree& tree, const juce::File& file, const FenkPresetMeta& meta)
{
    auto xml = tree.createXml();
    if (xml == nullptr || file == juce::File())
        return false;
    // The metadata joins the XML only, so the tree stays as it was. addChildElement takes
    // ownership of the raw pointer, hence release(): otherwise the element would be deleted twice.
    xml->addChildElement (FenkPresetMeta::toXml (meta).release());
    // writeTo goes through a temporary file beside the target and replaces
    // it only once everything is written: a failed save leaves the old file.
    return xml->writeTo (file);
}
} // namespace

// The range check has to stand first: && stops there, so a bad index never reaches the two arrays.
bool FenkAudioProcessor::isPlayModSlot (int slot) const
{
    return modEngine.isValidSlot (slot) && modEngine.active[(size_t) slot]
        && modEngine.slots[(size_t) slot].sourceType == talven::sourcePlay;
}

// Brings routings, remaps, MSEGs, XY pads and slot properties into the live tree. Slot envelope
// shapes are not among them, which is why the captures below build those from modShapes.modEnv.
void FenkAudioProcessor::writeModulationToState()
{
    saveModRoutingsToState (nullptr);
    saveModRemapsToState (nullptr);
    saveModMsegsToState (nullptr);
    saveModXyPadsToState (nullptr);
    modEngine.writeSlotProperties (parameters.state, nullptr);
}

bool FenkAudioProcessor::saveSectionPreset (int family, const juce::File& file, const FenkPresetMeta& meta)
{
    using namespace fenksections;
    // Modulation branches off here because part of its content depends on which slots are active,
    // not only on the family of an id or key.
    if (family == modulation)
        return saveModulationSectionPreset (file, meta);

    auto& live = parameters.state;
    // Out of range counts as the nearest family, as the "family" text does.
    const int f = juce::jlimit (0, numFamilies - 1, family);
    // Has to run before the copies below, which would otherwise hold the tree's older data. A
    // family without a case goes straight on to the copying.
    switch (f)
    {
        case fenksections::engines:        saveLiteralTableToState(); saveDrawnCyclesToState(); break;
        case fenksections::envelopes:      saveModEnvShapesToState (nullptr); break;
        case fenksections::post:           storePostEqModel (nullptr); break;
        // With no hook set, the play data is copied as the live tree already holds it.
        case fenksections::play:           if (stateHooks.writePlayStateTree) stateHooks.writePlayStateTree (live); break;
        case fenksections::responseCurves: saveParamCurvesToState (nullptr); break;
        default:             break;
    }

    auto root = makeSectionRoot (f);

    // copyState first flushes pending parameter values into the tree, which a plain copy of the
    // live state could miss.
    const auto copy = parameters.copyState();
    root.appendChild (selectParams (copy, [f] (const juce::String& id) { return familyOfParam (id) == f; }), nullptr);

    // modEnvShapes is skipped whatever its family, since the envelopes branch below adds its own
    // node of that type with just three chosen children.
    for (const auto& name : stateChildTreeNames())
        if (name != "modEnvShapes" && familyOfStateChild (name) == f)
            if (const auto child = live.getChildWithName (name); child.isValid())
                root.appendChild (child.createCopy(), nullptr);

    if (f == envelopes)
    {
        juce::ValueTree shapes (fenkstate::modEnvShapesType);
        const auto liveShapes = live.getChildWithName (fenkstate::modEnvShapesType);
        for (const auto* name : { "amp", "filter", "filter2" })
            if (const auto child = liveShapes.getChildWithName (name); child.isValid())
                shapes.appendChild (child.createCopy(), nullptr);
        // If none of the three shapes is stored, the preset gets no modEnvShapes node at all.
        if (shapes.getNumChildren() > 0)
            root.appendChild (shapes, nullptr);
    }

    // These two families also have settings stored as root properties of the state, so the keys
    // are sorted by family like the ids above.
    if (f == effects || f == fenksections::post)
        for (int i = 0; i < live.getNumProperties(); ++i)
        {
            const auto key = live.getPropertyName (i);
            if (familyOfStateKey (key.toString()) == f)
                root.setProperty (key, live.getProperty (key), nullptr);
        }

    // The captured slots form a modulation section root of their own. The wrapper keeps that
    // root's PARAMS and lists apart from the ones of the play section.
    if (f == play)
    {
        juce::ValueTree slots ("PlayModSlots");
        slots.appendChild (capturePlayModSlots(), nullptr);
        root.appendChild (slots, nullptr);
    }

    return writeSectionFile (root, file, meta);
}

bool FenkAudioProcessor::saveModulationSectionPreset (const juce::File& file, const FenkPresetMeta& meta)
{
    // Comes first because the routings, pads and slot properties below are copied from the live
    // tree.
    writeModulationToState();

    auto& live = parameters.state;
    auto root = fenksections::makeSectionRoot (fenksections::modulation);
    const auto copy = parameters.copyState();
    // The id test alone decides here, so parameters of inactive slots are saved too.
    root.appendChild (selectParams (copy, [] (const juce::String& id) { return isModSlotParamId (id); }), nullptr);

    if (const auto routings = live.getChildWithName (fenkstate::modRoutingsType); routings.isValid())
        root.appendChild (routings.createCopy(), nullptr);

    // Remaps, MSEGs and envelope shapes of active slots only: an inactive
    // slot's leftovers would come back to life on apply.
    juce::ValueTree remaps (fenkstate::modRemapsType);
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (modEngine.active[(size_t) s])
            for (int t = 0; t < modEngine.numTargets; ++t)
                if (routeRemaps.hasRecord (s, t))
                    remaps.appendChild (writeRemapRecord (s, t, nullptr), nullptr);
    if (remaps.getNumChildren() > 0)
        root.appendChild (remaps, nullptr);

    juce::ValueTree msegs (fenkstate::modMsegsType);
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (modEngine.active[(size_t) s] && modShapes.msegText[(size_t) s].isNotEmpty())
        {
            juce::ValueTree m ("m");
            // The attribute is the 0-based slot, while parameter ids count from 1: lfo = 2 belongs
            // to the slot whose depth parameter is lfo3_depth.
            m.setProperty ("lfo", s, nullptr);
            m.setProperty ("model", modShapes.msegText[(size_t) s].get(), nullptr);
            msegs.appendChild (m, nullptr);
        }
    if (msegs.getNumChildren() > 0)
        root.appendChild (msegs, nullptr);

    // Both trees are copied whole, with no test for active slots.
    for (const auto& type : { fenkstate::modXyPadsType, fenkstate::modMatrixLayoutType })
        if (const auto child = live.getChildWithName (type); child.isValid())
            root.appendChild (child.createCopy(), nullptr);

    juce::ValueTree shapes (fenkstate::modEnvShapesType);
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (modEngine.active[(size_t) s])
        {
            const auto& shape = modShapes.modEnv[(size_t) s];
            // These names count from 0 as well, so the first slot's shape is "mod0".
            shapes.appendChild (makeEnvShapeChild ("mod" + juce::String (s), shape), nullptr);
        }
    if (shapes.getNumChildren() > 0)
        root.appendChild (shapes, nullptr);

    for (int i = 0; i < live.getNumProperties(); ++i)
    {
        const auto key = live.getPropertyName (i);
        // Slot settings stored as root properties share the "lfo" prefix. Keys of the same prefix
        // that hold UI state stay out of the preset.
        if (key.toString().startsWith ("lfo") && ! isUiStateKey (key.toString()))
            root.setProperty (key, live.getProperty (key), nullptr);
    }

    return writeSectionFile (root, file, meta);
}

// Builds the same kind of tree as a modulation preset, limited to slots that isPlayModSlot
// accepts. If there are none, the root still holds an empty PARAMS and an empty routing list.
juce::ValueTree FenkAudioProcessor::capturePlayModSlots()
{
    writeModulationToState();

    const auto& live = parameters.state;
    auto root = fenksections::makeSectionRoot (fenksections::modulation);
    const auto isPlaySlot = [this] (int slot) { return isPlayModSlot (slot); };

    for (int i = 0; i < live.getNumProperties(); ++i)
    {
        const auto key = live.getPropertyName (i);
        // The slot index taken from the key needs no check here, because isPlayModSlot tests the
        // range itself.
        if (key.toString().startsWith ("lfo") && isPlaySlot (modSlotIndexOfKey (key.toString())))
            root.setProperty (key, live.getProperty (key), nullptr);
    }

    const auto copy = parameters.copyState();
    root.appendChild (selectParams (copy, [&] (const juce::String& id)
                                    { return isModSlotParamId (id) && isPlaySlot (modSlotIndexOfKey (id)); }),
                      nullptr);

    // Routings always (possibly empty); the other lists only when not empty.
    const auto select = [&] (const juce::Identifier& listType, const char* entryType, const char* slotKey)
    {
        return selectEntries (live.getChildWithName (listType), listType, entryType, slotKey, isPlaySlot);
    };
    root.appendChild (select (fenkstate::modRoutingsType, "r", "lfo"), nullptr);
    for (auto list : { select (fenkstate::modRemapsType, "r", "lfo"), select (fenkstate::modMsegsType, "m", "lfo") })
        if (list.getNumChildren() > 0)
            root.appendChild (list, nullptr);
    // Pads name their slot in the attribute "slot", not "lfo", and are matched by it alone,
    // whatever the type of the entry.
    if (live.getChildWithName (fenkstate::modXyPadsType).isValid())
        if (auto pads = select (fenkstate::modXyPadsType, nullptr, "slot"); pads.getNumChildren() > 0)
            root.appendChild (pads, nullptr);

    juce::ValueTree shapes (fenkstate::modEnvShapesType);
    for (int s = 0; s < modEngine.numSlots; ++s)
        if (isPlaySlot (s))
        {
            const auto& shape = modShapes.modEnv[(size_t) s];
            shapes.appendChild (makeEnvShapeChild ("mod" + juce::String (s), shape), nullptr);
        }
    if (shapes.getNumChildren() > 0)
        root.appendChild (shapes, nullptr);

    return root;
}
