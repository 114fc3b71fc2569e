// Applying section presets: one family of the current sound is replaced by
// a "FenkSectionPreset" (or an older "FenkModPreset") and everything else
// stays. The same state-tree operations put a family back from a full-state
// copy when an audition ends. Message thread. None of these records undo
// actions: the state tree is edited without an undo manager and the
// parameters change as host gestures; applySectionPresetFile checks a file
// and hands it to the patch operations' section apply, one load undo step.
#include "processor/FenkAudioProcessor.h"

#include "library/FenkSectionFamilies.h"
#include "library/FenkXmlFile.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkLockSections.h"
#include "state/FenkParameterRestore.h"
#include "state/FenkPatchOperations.h"
#include "state/FenkSectionTrees.h"
#include "state/FenkStateKeys.h"
#include "state/FenkStateLayout.h"
#include "state/FenkStateMigration.h"

#include <cmath>

namespace
{
const juce::Identifier paramsType ("PARAMS"), paramType ("PARAM"), idKey ("id"), valueKey ("value");
const juce::Identifier familyKey ("family");

// Looks at the tag alone, ignoring case; which family the preset holds is a separate attribute
// that callers compare themselves.
bool isSectionTag (const juce::XmlElement& xml)
{
    return xml.getTagName().equalsIgnoreCase ("FenkSectionPreset");
}

// The older tag is enough by itself and its family attribute is not read. The newer tag is shared
// by the other families, so it must also name modulation.
bool isModulationPreset (const juce::XmlElement& xml)
{
    if (xml.getTagName().equalsIgnoreCase ("FenkModPreset"))
        return true;
    return isSectionTag (xml)
        && fenksections::familyFromName (xml.getStringAttribute ("family")) == fenksections::modulation;
}

// A stored value; a missing or non-finite one counts as absent.
bool storedValue (const juce::ValueTree& param, float& out)
{
    // NaN as the fallback lets a missing value fail the same test as a stored infinity. On false,
    // out keeps what it had.
    const double v = fenktext::readDoubleProperty (param, valueKey, std::nan (""));
    if (! std::isfinite (v))
        return false;
    out = (float) v;
    return true;
}

float snappedNormalised (const juce::RangedAudioParameter& p, float value)
{
    const auto& range = p.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (juce::jlimit (range.start, range.end, value)));
}

// Expects an already normalised value. Begin and end must stay paired, so that the host sees one
// finished edit per parameter.
void setWithGesture (juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

// Only the child of this type changes, and its replacement goes to the end of the list. If the
// source has none, the old child is still removed, and emptyWhenMissing decides whether an empty
// one takes its place.
void replaceChildFrom (juce::ValueTree& live, const juce::ValueTree& source, const juce::Identifier& type,
                       bool emptyWhenMissing)
{
    if (auto old = live.getChildWithName (type); old.isValid())
        live.removeChild (old, nullptr);
    // A tree node can have only one parent, so the source's child is copied rather than moved and
    // the source stays whole.
    if (const auto incoming = source.getChildWithName (type); incoming.isValid())
        live.appendChild (incoming.createCopy(), nullptr);
    else if (emptyWhenMissing)
        live.appendChild (juce::ValueTree (type), nullptr);
}
} // namespace

//==============================================================================
bool FenkAudioProcessor::applySectionPreset (const juce::XmlElement& xml, int family)
{
    // Modulation branches off before the tag test below, which would refuse the older preset tag.
    if (family == fenksections::modulation)
        return applyModulationSectionPreset (xml);
    // The family written in the preset must match the requested one. A refusal here happens before
    // anything in the sound has changed.
    if (family < 0 || family >= fenksections::numFamilies || ! isSectionTag (xml)
        || fenksections::familyFromName (xml.getStringAttribute ("family")) != family)
        return false;

    const auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;

    // The lock mask is not asked: choosing a section is choosing what changes.
    applySectionParams (tree, family);
    applySectionStateTrees (tree, family);
    // Counted only once both halves are in place; the early returns leave the count alone.
    ++stateLoads.stateRestoreCount;
    return true;
}

// Works in two passes: the preset's plain values are gathered by ID, then the processor's own
// parameters are walked. Walking the parameters rather than the preset is what lets unlisted ones
// be reset. IDs of other families are dropped in the first pass, even if the preset lists them.
void FenkAudioProcessor::applySectionParams (const juce::ValueTree& tree, int family)
{
    std::map<juce::String, float> stored;
    for (const auto& child : tree.getChildWithName (paramsType))
    {
        const auto id = child.getProperty (idKey).toString();
        float value = 0.0f;
        if (child.hasType (paramType) && fenksections::familyOfParam (id) == family && storedValue (child, value))
            stored[id] = value;   // a later duplicate wins
    }

    // Every parameter of the family the preset does not list returns to its default.
    for (auto* base : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (p == nullptr || fenksections::familyOfParam (p->getParameterID()) != family)
            continue;
        // The default is already normalised, the stored value is plain; only the latter goes
        // through the conversion.
        float target = p->getDefaultValue();
        if (const auto it = stored.find (p->getParameterID()); it != stored.end())
            target = snappedNormalised (*p, it->second);
        // Parameters already at their target send no gesture; a difference of 0.00000005, for
        // example, counts as equal.
        if (std::abs (p->getValue() - target) >= 1.0e-7f)
            setWithGesture (*p, target);
    }
}

// The order matters: the family's old children and keys go, neutral values come in, the preset's
// keys overwrite those, and only then do the loaders read the finished tree.
void FenkAudioProcessor::applySectionStateTrees (const juce::ValueTree& tree, int family)
{
    using namespace fenksections;
    if (family == modulation)
    {
        applyModulationStateTrees (tree);
        return;
    }
    if (family < 0 || family >= numFamilies)
        return;

    // The earlier flag is kept and put back at the end, so a call made inside a larger load does
    // not end that load's state early.
    const bool wasLoading = presetEdit.loadingState.exchange (true);
    auto& live = parameters.state;

    // The envelope shapes child is left out because it also holds the MOD slots' shapes; replacing
    // it whole would lose them.
    for (const auto& name : stateChildTreeNames())
        if (name != "modEnvShapes" && familyOfStateChild (name) == family)
            replaceChildFrom (live, tree, name, false);

    if (family == envelopes)
    {
        // The MOD slots' own shapes ("mod" + slot) stay.
        auto shapes = live.getOrCreateChildWithName (fenkstate::modEnvShapesType, nullptr);
        // If the preset has no shapes child this is an invalid tree, whose lookups find nothing:
        // the three shapes are then removed without replacement.
        const auto incoming = tree.getChildWithName (fenkstate::modEnvShapesType);
        for (const auto* name : { "amp", "filter", "filter2" })
        {
            if (auto old = shapes.getChildWithName (name); old.isValid())
                shapes.removeChild (old, nullptr);
            if (const auto child = incoming.getChildWithName (name); child.isValid())
                shapes.appendChild (child.createCopy(), nullptr);
        }
    }

    // Names are collected first because removal shifts the indices: taking out property 2 moves
    // property 3 into its place, and a single loop would skip it.
    juce::Array<juce::Identifier> stale;
    for (int i = 0; i < live.getNumProperties(); ++i)
        if (familyOfStateKey (live.getPropertyName (i).toString()) == family)
            stale.add (live.getPropertyName (i));
    for (const auto& key : stale)
        live.removeProperty (key, nullptr);

    if (family == effects)
    {
        // Starts with all seven bypassed, so an effect stays off unless the preset's own keys,
        // copied below, say otherwise.
        for (int i = 0; i < 7; ++i)
            live.setProperty (fxBypassKey (i), true, nullptr);
        clearFxOrderProperties();
    }
    else if (family == fenksections::post)
    {
        writeNeutralPostKeys();
    }

    // Must follow the neutral values, or they would overwrite the preset's. Keys of other families
    // in the preset are ignored.
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto key = tree.getPropertyName (i);
        if (familyOfStateKey (key.toString()) == family)
            live.setProperty (key, tree.getProperty (key), nullptr);
    }

    switch (family)
    {
        case fenksections::engines:        loadLiteralTableFromState(); loadDrawnCyclesFromState(); break;
        case fenksections::envelopes:      loadModEnvShapesFromState(); break;
        case fenksections::effects:        loadFxStateFromTree (true); break;
        case fenksections::post:           loadPostStateFromTree(); break;
        // The PLAY reader is a hook that may be unset; the tree is then changed without a reload
        // here.
        case fenksections::play:           if (stateHooks.readPlayState) stateHooks.readPlayState (true); break;
        case fenksections::responseCurves: loadParamCurvesFromState(); break;
        default:             break;
    }
    tableGenerator.requestRegeneration();
    presetEdit.loadingState = wasLoading;
}

//==============================================================================
bool FenkAudioProcessor::applyModulationSectionPreset (const juce::XmlElement& xml)
{
    if (! isModulationPreset (xml))
        return false;
    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;
    // Migration edits the preset's tree in place, so it has to run before the parameters and the
    // state trees are read from it.
    migrateStateVersion (*this, tree, 0, true);
    applyModulationParams (tree);
    applyModulationStateTrees (tree);
    ++stateLoads.stateRestoreCount;
    return true;
}

// Unlike the other families, parameters the preset does not list keep their values, and no family
// filter applies: a listed ID that exists is set. Unknown IDs are skipped.
void FenkAudioProcessor::applyModulationParams (const juce::ValueTree& tree)
{
    for (const auto& child : tree.getChildWithName (paramsType))
    {
        if (! child.hasType (paramType))
            continue;
        float value = 0.0f;
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (child.getProperty (idKey).toString()));
        if (p != nullptr && storedValue (child, value))
            setWithGesture (*p, snappedNormalised (*p, value));
    }
}

void FenkAudioProcessor::applyModulationStateTrees (const juce::ValueTree& tree)
{
    const bool wasLoading = presetEdit.loadingState.exchange (true);
    auto& live = parameters.state;

    // These three are left as empty children when the preset lacks them, so no old entries
    // survive; the two below are simply absent then.
    for (const auto& type : { fenkstate::modRoutingsType, fenkstate::modRemapsType, fenkstate::modMsegsType })
        replaceChildFrom (live, tree, type, true);
    for (const auto& type : { fenkstate::modXyPadsType, fenkstate::modMatrixLayoutType })
        replaceChildFrom (live, tree, type, false);

    // The slot shapes take the opposite way to the other children: first into the members, slot 3
    // from "mod3", then written from there to the live tree.
    const auto shapes = tree.getChildWithName (fenkstate::modEnvShapesType);
    for (int s = 0; s < modEngine.numSlots; ++s)
    {
        auto& shape = modShapes.modEnv[(size_t) s];
        readEnvShapeChild (shapes.getChildWithName ("mod" + juce::String (s)), shape, 0.0f);
    }
    writeModEnvShapesTree (live, nullptr);

    // Removal and copying use the same test, so the live UI keys survive and the preset's UI keys
    // are not taken over.
    juce::Array<juce::Identifier> stale;
    for (int i = 0; i < live.getNumProperties(); ++i)
        if (const auto key = live.getPropertyName (i).toString(); key.startsWith ("lfo") && ! isUiStateKey (key))
            stale.add (live.getPropertyName (i));
    for (const auto& key : stale)
        live.removeProperty (key, nullptr);
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto key = tree.getPropertyName (i).toString(); key.startsWith ("lfo") && ! isUiStateKey (key))
            live.setProperty (tree.getPropertyName (i), tree.getProperty (tree.getPropertyName (i)), nullptr);

    // Runs while the loading flag is still set, and only after the last tree edit, since it reads
    // the live tree.
    reloadModulationFromState();
    presetEdit.loadingState = wasLoading;
}

void FenkAudioProcessor::reloadModulationFromState()
{
    const auto& live = parameters.state;
    loadModRoutingsFromState();
    loadModRemapsFromState();
    loadModMsegsFromState();
    syncModSlotActiveFromState();
    loadModXyPadsFromState();
    // A missing bypass key reads as false, so a slot whose key was removed above is switched back
    // on.
    for (int s = 0; s < modEngine.numSlots; ++s)
        modEngine.bypassed[(size_t) s] = (bool) live.getProperty (lfoBypassKey (s), false);
    modEngine.readSlotProperties (live);
    tableGenerator.requestRegeneration();
}

//==============================================================================
void FenkAudioProcessor::setParamsUnlocked (const std::map<juce::String, float>& values)
{
    // Read once, so the whole batch is judged by the same locks even if the mask changes
    // meanwhile.
    const auto mask = presetEdit.presetLockMask.load();
    for (const auto& [id, value] : values)
    {
        if (isSectionLocked (mask, lockSectionOfParam (id)) || ! std::isfinite (value))
            continue;
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (id)))
            setWithGesture (*p, snappedNormalised (*p, value));
    }
}

//==============================================================================
fenksections::SectionResult FenkAudioProcessor::applySectionPresetFile (const juce::File& file, int family,
                                                                        const juce::String& presetName)
{
    using fenksections::SectionResult;
    if (family < 0 || family >= fenksections::numFamilies)
        return SectionResult::failure ("There is no section of that kind.");
    if (! file.existsAsFile())
        return SectionResult::failure ("The section preset \"" + file.getFileName() + "\" does not exist.");
    const auto xml = fenkfiles::parseXmlFile (file);
    if (xml == nullptr)
        return SectionResult::failure ("The file \"" + file.getFileName() + "\" is not a readable section preset.");
    // Repeats the test of the apply functions up front, so that a wrong kind of preset gets its
    // own message instead of the general failure at the end.
    const bool fits = family == fenksections::modulation
                          ? isModulationPreset (*xml)
                          : isSectionTag (*xml) && fenksections::familyFromName (xml->getStringAttribute ("family")) == family;
    if (! fits)
        return SectionResult::failure ("The file \"" + file.getFileName() + "\" is not a "
                                       + fenksections::familyText (family) + " section preset.");

    // The one apply path the editor takes too: its step name, the PLAY
    // slots a PLAY preset brings, the modified mark.
    fenksections::SectionPresetEntry entry;
    // The entry carries the file, not the XML parsed above, which served only for the checks.
    entry.file = file;
    entry.family = family;
    entry.meta.name = presetName;
    const bool applied = fenkpatch::applySection (*this, entry).done;
    return applied ? SectionResult::success() : SectionResult::failure ("The section preset could not be applied.");
}
