/*
 * Checks what loading a preset does to a live processor, with and without locked sections. The
 * helpers mark up a live processor and turn the saved state of a throwaway one into preset XML;
 * applyStateTree then merges the two under a mask with one bit per section. Parameter IDs and
 * state keys decide which lock covers a value, so those lookups are tested first. Results are read
 * from the parameters, the value tree and the mod engine, and the engine is reloaded from the tree
 * before it is compared.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"

#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"

using namespace fenktest;

namespace
{
constexpr juce::int32 bit (FenkLockSection s) { return (juce::int32) 1 << (int) s; }

// A missing child comes back as an invalid tree, on which hasProperty is false. Checks that a mark
// is gone therefore pass both when the child was replaced and when it was removed.
juce::ValueTree childOf (FenkAudioProcessor& p, const char* type)
{
    return p.parameters.state.getChildWithName (type);
}

// The child is a handle onto the node inside the live state, so the property lands there at once;
// the null undo manager records no undo step.
void putChild (FenkAudioProcessor& p, const char* type, const char* key, const juce::var& value)
{
    auto child = p.parameters.state.getOrCreateChildWithName (type, nullptr);
    child.setProperty (key, value, nullptr);
}

// A "preset": the state of a processor with a few edits, as XML.
std::unique_ptr<juce::XmlElement> makePreset (std::function<void (FenkAudioProcessor&)> edit)
{
    FenkAudioProcessor source;
    edit (source);
    return treeOf (saveState (source)).createXml();
}

// The live processor of the lock tests: everything set away from a plain patch.
void fillLive (FenkAudioProcessor& p)
{
    setPlain (p, "lfo1_rate", 0.9f);
    setPlain (p, "cutoff", 0.2f);
    setPlain (p, "gain", -20.0f);
    // The depth reaches the tree only with saveModRoutingsToState, so these two calls must keep
    // their order: the other way round, modRoutings would lack the 0.7.
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.7f);
    p.saveModRoutingsToState (nullptr);
    putChild (p, "modRemaps", "mark", "live");
    putChild (p, "modMsegs", "mark", "live");
    putChild (p, "modXyPads", "mark", "live");
    putChild (p, "modMatrixLayout", "zoom", 3.0);
    putChild (p, "modEnvShapes", "mark", "live");
    putChild (p, "listenInput", "mark", "live");
    putChild (p, "paramCurves", "mark", "live");
    auto& s = p.parameters.state;
    // Slots count from 0 here and from 1 in the state keys: slot 1 is read back below as
    // lfo2Source, with the value 4.
    p.setModSlotSource (1, 4);
    s.setProperty ("lfo9Custom", "live", nullptr);
    s.setProperty ("lfo3Bypass", true, nullptr);
    s.setProperty ("modMasterBypass", true, nullptr);
    s.setProperty ("lfoCollapsed", 1, nullptr);
    s.setProperty ("tuningScl", "! live.scl\nlive\n1\n2/1\n", nullptr);
    s.setProperty ("tuningName", "live", nullptr);
    s.setProperty ("fxBypass2", false, nullptr);
    s.setProperty ("fmBypass", true, nullptr);
}
} // namespace

TEST (LockSections, ParametersAndKeysFallIntoTheirSections)
{
    using S = FenkLockSection;
    // -1 stands for no section. The last rows are near misses: lfo_rate and lfox_rate lack a slot
    // number, lfo1 lacks a suffix, Gain differs in case, and pan_bb only begins like pan_b.
    const struct { const char* id; int section; } params[] = {
        { "pan_b", (int) S::engines }, { "mesh_b", (int) S::engines }, { "shape2_b", (int) S::engines },
        { "hb_gain2", (int) S::engines }, { "seed", (int) S::engines }, { "position", (int) S::controls },
        { "morphblur", (int) S::controls }, { "body_q", (int) S::filter }, { "f2_cutoff", (int) S::filter },
        { "filt2route", (int) S::filter }, { "filtreso_mix", (int) S::filter }, { "univoices", (int) S::amp },
        { "aattack", (int) S::amp }, { "lfo12_depth", (int) S::mod }, { "lfo3_rate", (int) S::mod },
        { "fxRez_sccut", (int) S::fx }, { "postLim_ceiling", (int) S::post }, { "gainpos", (int) S::master },
        { "pitch", (int) S::master }, { "play_on", (int) S::play }, { "fm_amount", (int) S::fm },
        { "voice_level", -1 }, { "lfo_rate", -1 }, { "lfox_rate", -1 }, { "lfo1", -1 }, { "Gain", -1 },
        { "pan_bb", -1 },
    };
    for (const auto& c : params)
        EXPECT_EQ (lockSectionOfParam (c.id), c.section) << c.id;

    // A shared prefix is not enough: tuningKbm belongs to tuning but tuningIgnoreMts to no
    // section, and lfo7Active to mod but lfoCollapsed to none.
    const struct { const char* key; int section; } keys[] = {
        { "ampEnvBypass", (int) S::amp }, { "unisonBypass", (int) S::amp }, { "filter2Active", (int) S::filter },
        { "fmBypass", (int) S::fm }, { "tuningKbm", (int) S::tuning }, { "tuningIgnoreMts", -1 },
        { "modMasterBypass", (int) S::mod }, { "lfoCollapsed", -1 }, { "lfo7Active", (int) S::mod },
        { "fxBypass6", (int) S::fx }, { "fxOrderSlot0", (int) S::fx }, { "fxSyncMultSet3", (int) S::fx },
        { "fxMasterBypass", (int) S::fx }, { "postOrder2", (int) S::post }, { "postPre1", (int) S::post },
        { "postMasterBypass", (int) S::post }, { "stateVersion", -1 }, { "uiScale", -1 },
    };
    for (const auto& c : keys)
        EXPECT_EQ (lockSectionOfStateKey (c.key), c.section) << c.key;

    EXPECT_TRUE (isSectionLocked (16, 4));
    // Only the low five bits of the index count: 36 is 32 + 4 and hits the same mask bit as 4.
    EXPECT_TRUE (isSectionLocked (16, 36));
    EXPECT_FALSE (isSectionLocked (16, 3));
    // The mask -1 has every bit set, yet section -1 is not locked. IDs and keys without a section
    // thus stay unlocked even under a full mask.
    EXPECT_FALSE (isSectionLocked (-1, -1));
    EXPECT_EQ (fenklock::sectionName (11), "CURVES");
    EXPECT_EQ (fenklock::sectionName (12), "");
}

TEST (ApplyStateTree, WithoutLocksTheTreeReplacesEverything)
{
    FenkAudioProcessor p;
    fillLive (p);
    setPlain (p, "fxRez_sccut", 1.0f);
    // This stored mask is separate from the one passed to applyStateTree, which is 0 below. The
    // load must leave it at 0x20 but clear presetDirty.
    p.presetEdit.presetLockMask = 0x20;
    p.presetEdit.presetDirty = true;

    // The preset lacks "gain" and "fxRez_sccut" entirely.
    auto preset = makePreset ([] (FenkAudioProcessor& s) { setPlain (s, "cutoff", 0.55f); });
    for (auto* e = preset->getFirstChildElement(); e != nullptr;)
    {
        // Fetched before the removal, because removeChildElement with true deletes e.
        auto* next = e->getNextElement();
        if (e->getStringAttribute ("id") == "gain" || e->getStringAttribute ("id") == "fxRez_sccut")
            preset->removeChildElement (e, true);
        e = next;
    }

    ASSERT_TRUE (p.applyStateTree (*preset, 0));
    // Needed before the modEngine checks below, which read the engine's own depths and slots
    // instead of the tree.
    p.reloadEngineFromState();
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.55f, 1.0e-6f);
    EXPECT_EQ (plainValue (p, "gain"), defaultPlain (p, "gain"));
    EXPECT_EQ (plainValue (p, "fxRez_sccut"), 0.0f);
    EXPECT_EQ (plainValue (p, "lfo1_rate"), defaultPlain (p, "lfo1_rate"));
    EXPECT_EQ (p.modEngine.depth[0][(size_t) modTargetIndexOf ("cutoff")], 0.0f);
    for (const auto* type : { "modRemaps", "modMsegs", "modXyPads", "modMatrixLayout", "modEnvShapes", "listenInput" })
        EXPECT_FALSE (childOf (p, type).hasProperty ("mark") || childOf (p, type).hasProperty ("zoom")) << type;
    const auto& s = p.parameters.state;
    EXPECT_FALSE (s.hasProperty ("lfo9Custom"));
    // The casts read a missing property as 0 or false, so this check and the bypass checks that
    // expect false accept a removed key as well as a reset one.
    EXPECT_EQ ((int) s.getProperty ("lfo2Source"), 0);
    EXPECT_EQ (p.modEngine.slots[1].sourceType, 0);
    EXPECT_FALSE ((bool) s.getProperty ("lfo3Bypass"));
    EXPECT_FALSE ((bool) s.getProperty ("modMasterBypass"));
    EXPECT_FALSE ((bool) s.getProperty ("fmBypass"));
    EXPECT_FALSE (s.hasProperty ("tuningScl"));
    EXPECT_FALSE (s.hasProperty ("tuningName"));
    // The preset never held "fxBypass2": that effect ends bypassed.
    EXPECT_TRUE ((bool) s.getProperty ("fxBypass2"));
    EXPECT_TRUE (p.isFxBypassed (2));
    // UI keys stay the instance's: neither copied nor removed.
    EXPECT_EQ ((int) s.getProperty ("lfoCollapsed"), 1);
    EXPECT_EQ (p.presetEdit.presetLockMask.load(), 0x20);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_FALSE (p.presetEdit.loadingState.load());
    EXPECT_EQ (p.stateLoads.snapRequest.load(), 1);
}

TEST (ApplyStateTree, ModLockedKeepsEveryModPart)
{
    FenkAudioProcessor p;
    fillLive (p);
    // A deep copy: a plain ValueTree assignment would share the live nodes and change along with
    // them.
    const auto before = p.parameters.state.createCopy();

    // Each value differs from the live one, for instance rate 0.1 against 0.9 and source 1 against
    // 4, so anything that slipped past the lock would show.
    auto preset = makePreset ([] (FenkAudioProcessor& s)
    {
        setPlain (s, "cutoff", 0.55f);
        setPlain (s, "lfo1_rate", 0.1f);
        s.parameters.state.setProperty ("lfo2Source", 1, nullptr);
        s.parameters.state.setProperty ("modMasterBypass", false, nullptr);
        s.parameters.state.setProperty ("lfoCollapsed", 0, nullptr);
    });
    ASSERT_TRUE (p.applyStateTree (*preset, bit (FenkLockSection::mod)));
    p.reloadEngineFromState();

    for (const auto* type : { "modRoutings", "modRemaps", "modMsegs", "modXyPads", "modMatrixLayout", "modEnvShapes",
                              "listenInput" })
        EXPECT_TRUE (childOf (p, type).isEquivalentTo (before.getChildWithName (type))) << type;
    const auto& s = p.parameters.state;
    EXPECT_EQ ((int) s.getProperty ("lfo2Source"), 4);
    EXPECT_EQ (s.getProperty ("lfo9Custom").toString(), "live");
    EXPECT_TRUE ((bool) s.getProperty ("lfo3Bypass"));
    EXPECT_TRUE ((bool) s.getProperty ("modMasterBypass"));
    EXPECT_EQ ((int) s.getProperty ("lfoCollapsed"), 1);
    // The lock covers parameters too: lfo1_rate counts as mod by its ID and keeps 0.9 although the
    // preset holds 0.1.
    EXPECT_NEAR (plainValue (p, "lfo1_rate"), 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) modTargetIndexOf ("cutoff")], 0.7f);
    EXPECT_EQ (p.modEngine.slots[1].sourceType, 4);
    // The rest of the patch did change.
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.55f, 1.0e-6f);
    // paramCurves has a lock of its own, curves, so locking mod does not keep it.
    EXPECT_FALSE (childOf (p, "paramCurves").hasProperty ("mark"));
}

TEST (ApplyStateTree, OtherLocksKeepTheirSections)
{
    FenkAudioProcessor p;
    fillLive (p);
    const auto before = p.parameters.state.createCopy();
    auto preset = makePreset ([] (FenkAudioProcessor& s) { setPlain (s, "gain", 3.0f); setPlain (s, "cutoff", 0.55f); });

    // cutoff belongs to none of these five sections and takes the preset's 0.55, while gain stays
    // at -20 instead of 3 and fxBypass2 stays false instead of ending true.
    const auto mask = bit (FenkLockSection::curves) | bit (FenkLockSection::tuning) | bit (FenkLockSection::fx)
                    | bit (FenkLockSection::master) | bit (FenkLockSection::fm);
    ASSERT_TRUE (p.applyStateTree (*preset, mask));
    const auto& s = p.parameters.state;
    EXPECT_TRUE (childOf (p, "paramCurves").isEquivalentTo (before.getChildWithName ("paramCurves")));
    EXPECT_EQ (s.getProperty ("tuningName").toString(), "live");
    EXPECT_FALSE ((bool) s.getProperty ("fxBypass2"));
    EXPECT_TRUE ((bool) s.getProperty ("fmBypass"));
    EXPECT_EQ (plainValue (p, "gain"), -20.0f);
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.55f, 1.0e-6f);
}

TEST (ApplyStateTree, AnotherRootChangesNothing)
{
    FenkAudioProcessor p;
    fillLive (p);
    // copyState first writes pending parameter values into the tree, so this comparison covers
    // parameters as well as properties and children.
    const auto before = xmlOf (p.parameters.copyState());
    juce::XmlElement other ("PRESET");
    other.createNewChildElement ("PARAM")->setAttribute ("id", "gain");
    // The PARAM child names a real parameter, but under a foreign root tag the call returns false
    // and the state stays as it was.
    EXPECT_FALSE (p.applyStateTree (other, 0));
    EXPECT_EQ (xmlOf (p.parameters.copyState()), before);

    // The state type is matched without regard to case.
    auto lower = makePreset ([] (FenkAudioProcessor& s) { setPlain (s, "gain", 2.0f); });
    lower->setTagName ("fenk");
    EXPECT_TRUE (p.applyStateTree (*lower, 0));
    EXPECT_EQ (plainValue (p, "gain"), 2.0f);
    EXPECT_EQ (p.parameters.state.getType().toString(), "FENK");
}

TEST (ApplyStateTree, PresetParametersComeBackExactly)
{
    FenkAudioProcessor source;
    scrambleParameters (source, 17);
    const auto preset = treeOf (saveState (source)).createXml();

    FenkAudioProcessor p;
    ASSERT_TRUE (p.applyStateTree (*preset, 0));
    // Compared without tolerance: each value must come through blob, tree and XML text unchanged.
    // The cast is needed because the base parameter class offers no getParameterID.
    for (auto* base : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (base)->getParameterID();
        EXPECT_EQ (p.parameters.getRawParameterValue (id)->load(), source.parameters.getRawParameterValue (id)->load()) << id;
    }
}

TEST (ApplyStateTree, ResetReturnsToTheInitialState)
{
    FenkAudioProcessor p;
    int cleared = 0;
    p.stateHooks.clearSourceFile = [&cleared] { ++cleared; };
    setPlain (p, "gain", -30.0f);
    setPlain (p, "bright", 0.9f);
    // With engines locked, gain resets but bright stays at 0.9 and the clearSourceFile hook does
    // not run. The second call, without locks, resets bright too and runs the hook, so cleared
    // goes from 0 to 1.
    EXPECT_TRUE (p.resetToInitState (bit (FenkLockSection::engines)));
    EXPECT_EQ (plainValue (p, "gain"), defaultPlain (p, "gain"));
    EXPECT_NEAR (plainValue (p, "bright"), 0.9f, 1.0e-6f);
    EXPECT_EQ (cleared, 0);
    EXPECT_TRUE (p.resetToInitState (0));
    EXPECT_EQ (plainValue (p, "bright"), defaultPlain (p, "bright"));
    EXPECT_EQ (cleared, 1);

    // With an empty initial state there is nothing to return to, and the reset reports failure.
    p.initState = {};
    EXPECT_FALSE (p.resetToInitState (0));
}

TEST (ApplyStateTree, PlayAndPostChildrenFollowTheirLocks)
{
    FenkAudioProcessor p;
    putChild (p, "playPattern", "mark", "live");
    putChild (p, "playSlots", "mark", "live");
    putChild (p, "postEq", "model", "live");
    auto preset = makePreset ([] (FenkAudioProcessor& s)
    {
        auto pattern = s.playRuntime.livePlayPattern;
        pattern.length = 5;
        s.setLivePlayPattern (pattern, s.playRuntime.livePlayLanes, nullptr, {});
        s.renamePlaySlot (2, "PRESET", nullptr);
    });

    ASSERT_TRUE (p.applyStateTree (*preset, bit (FenkLockSection::play) | bit (FenkLockSection::post)));
    EXPECT_EQ (childOf (p, "playPattern").getProperty ("mark").toString(), "live");
    EXPECT_EQ (childOf (p, "playSlots").getProperty ("mark").toString(), "live");
    EXPECT_EQ (childOf (p, "postEq").getProperty ("model").toString(), "live");

    // The same preset again, now without locks: the marks vanish, and length 5 and the slot name
    // arrive. So it was the locks that held them back in the first call.
    ASSERT_TRUE (p.applyStateTree (*preset, 0));
    EXPECT_FALSE (childOf (p, "playPattern").hasProperty ("mark"));
    EXPECT_EQ ((int) childOf (p, "playPattern").getProperty ("length"), 5);
    EXPECT_EQ (childOf (p, "playSlots").getChild (2).getProperty ("name").toString(), "PRESET");
    EXPECT_NE (childOf (p, "postEq").getProperty ("model").toString(), "live");
}

TEST (ApplyStateTree, SavingLeavesTheLiveTreeAlone)
{
    FenkAudioProcessor p;
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);   // not yet written to the tree
    p.presetEdit.presetLockMask = 7;
    const auto before = xmlOf (p.parameters.copyState());
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    // A second save into the same block must not double the route: the saved tree holds the
    // pending depth as exactly one child, while the live tree stays unchanged.
    p.getStateInformation (blob);
    EXPECT_EQ (xmlOf (p.parameters.copyState()), before);
    EXPECT_TRUE (treeOf (blob).getChildWithName ("modRoutings").getNumChildren() == 1);
    EXPECT_FALSE (p.parameters.state.hasProperty ("presetLockMask"));
}
