/*
 * Tests saving one family of settings to a preset file and applying it to another sound. Most
 * tests build a source processor, save a family, then apply the file to a second processor and
 * look at both the live values and the captured state. They hold the code to three promises: other
 * families are left alone, whatever the preset omits returns to neutral, and one undo step takes
 * the whole apply back. Further tests cover rejected files, older modulation presets, PLAY-driven
 * modulation slots, audition restore and section locks.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"
#include "unit/library/LibraryTestUtils.h"

#include "library/FenkSectionFamilies.h"
#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkStateKeys.h"

#include <functional>

using namespace fenktest;
namespace fs = fenksections;

namespace
{
// This text is compared verbatim after a save and load, so it must already have the exact form
// that the curve bank writes back.
const juce::String dipCurve = "N 0.0000,1.0000 0.5000,0.2000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";
const juce::String eqModel = "E 0 | N PEAK,1000,3,1,1";

// Sets the property first and then syncs, so the engine sees the slot as active before its source
// is chosen. A negative source leaves the slot's current one. The sync also drops routes of
// inactive slots, so call this before adding routes to the slot.
void activateSlot (FenkAudioProcessor& p, int slot, int source = -1)
{
    p.parameters.state.setProperty (lfoActiveKey (slot), true, nullptr);
    p.syncModSlotActiveFromState();
    if (source >= 0)
        p.setModSlotSource (slot, source);
}

FenkPresetMeta metaNamed (const juce::String& name)
{
    FenkPresetMeta meta;
    meta.name = name;
    return meta;
}

// Uses EXPECT because the ASSERT macros need a function returning void. The inline texts passed in
// must be well-formed, since the callers dereference the result.
std::unique_ptr<juce::XmlElement> xmlOfText (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr);
    return xml;
}

// One family with a matching pair of functions. Both take the processor as an argument because
// edit runs on the source and check on a different instance, or on the same one after a redo.
struct FamilyCase
{
    int family;
    std::function<void (FenkAudioProcessor&)> edit;    // on the sound the preset is saved from
    std::function<void (FenkAudioProcessor&)> check;   // on the sound it was applied to
};

// Each check repeats the literals of its edit, so the two must be changed together. Continuous
// parameters are compared with a tolerance, while stepped ones, shape bends and route depths are
// compared exactly.
std::vector<FamilyCase> familyCases()
{
    return {
        { fs::engines,
          [] (FenkAudioProcessor& p) { setPlain (p, "bright", 0.8f); setPlain (p, "shape_b", 3.0f); },
          [] (FenkAudioProcessor& p)
          {
              EXPECT_NEAR (plainValue (p, "bright"), 0.8f, 1.0e-5f);
              EXPECT_EQ (plainValue (p, "shape_b"), 3.0f);
          } },
        { fs::envelopes,
          [] (FenkAudioProcessor& p) { setPlain (p, "aattack", 1.5f); p.modShapes.ampEnv.bends[1] = 0.5f; },
          [] (FenkAudioProcessor& p)
          {
              EXPECT_NEAR (plainValue (p, "aattack"), 1.5f, 1.0e-4f);
              EXPECT_EQ (p.modShapes.ampEnv.bends[1], 0.5f);
          } },
        { fs::effects,
          [] (FenkAudioProcessor& p) { setPlain (p, "fxDelay_mix", 0.7f); p.setFxBypass (3, false, nullptr); },
          [] (FenkAudioProcessor& p)
          {
              EXPECT_NEAR (plainValue (p, "fxDelay_mix"), 0.7f, 1.0e-5f);
              // An effect without a key counts as bypassed, so only a stored false can show that
              // the file carried the setting.
              EXPECT_FALSE (p.isFxBypassed (3));
          } },
        { fs::post,
          [] (FenkAudioProcessor& p)
          {
              setPlain (p, "postComp_depth", 0.6f);
              // Neutral for POST is bypassed, as the empty POST preset further down shows.
              // Switching a stage on is therefore a visible difference.
              p.setPostBypass (1, false, nullptr);
              p.setPostEqModel (eqModel, nullptr);
          },
          [] (FenkAudioProcessor& p)
          {
              EXPECT_NEAR (plainValue (p, "postComp_depth"), 0.6f, 1.0e-5f);
              EXPECT_FALSE ((bool) p.parameters.state.getProperty ("postBypass1"));
              EXPECT_EQ (p.parameters.state.getChildWithName ("postEq").getProperty ("model").toString(), eqModel);
          } },
        { fs::modulation,
          [] (FenkAudioProcessor& p)
          {
              // The slot is activated before the route is added, because a sync removes the routes
              // of inactive slots.
              activateSlot (p, 1);
              setPlain (p, "lfo2_rate", 0.7f);
              p.setModDepth (1, modTargetIndexOf ("cutoff"), 0.5f);
              // Written straight to the live shape, not through a setter or the state tree, so
              // saving has to pick up the live envelope as well.
              p.modShapes.modEnv[1].bends[0] = -0.5f;
          },
          [] (FenkAudioProcessor& p)
          {
              EXPECT_TRUE (p.isModSlotActive (1));
              EXPECT_NEAR (plainValue (p, "lfo2_rate"), 0.7f, 1.0e-4f);
              EXPECT_EQ (p.getModDepth (1, modTargetIndexOf ("cutoff")), 0.5f);
              EXPECT_EQ (p.modShapes.modEnv[1].bends[0], -0.5f);
          } },
        { fs::play,
          [] (FenkAudioProcessor& p) { setPlain (p, "play_syncnum", 7.0f); },
          [] (FenkAudioProcessor& p) { EXPECT_EQ (plainValue (p, "play_syncnum"), 7.0f); } },
        { fs::responseCurves,
          [] (FenkAudioProcessor& p) { ASSERT_TRUE (p.setParamCurve ("air", dipCurve, 0)); },
          [] (FenkAudioProcessor& p) { EXPECT_EQ (p.curveBank.getCurveText ("air"), dipCurve); } },
    };
}

// Saves the case's family from a fresh sound with the case's edits.
void saveEdited (const FamilyCase& c, const juce::File& file, const juce::String& name)
{
    // The source lives only inside this helper, so nothing but the file can carry its settings to
    // the target.
    FenkAudioProcessor source;
    c.edit (source);
    // A failed ASSERT leaves this helper only; the calling test goes on and then fails when it
    // applies the file.
    ASSERT_TRUE (source.saveSectionPreset (c.family, file, metaNamed (name)));
}

// The sound a preset is applied to: a few settings of every family that the
// cases do not set, which must survive any other family's apply.
void fillOtherFamilies (FenkAudioProcessor& p)
{
    // These values must stay clear of the edits in familyCases. "cutoff" appears there only as a
    // route target, never as a parameter that is set.
    setPlain (p, "cutoff", 0.5f);
    setPlain (p, "gain", -6.0f);
    p.parameters.state.setProperty ("fmBypass", true, nullptr);
}

void expectOtherFamiliesKept (FenkAudioProcessor& p)
{
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.5f, 1.0e-5f);
    EXPECT_NEAR (plainValue (p, "gain"), -6.0f, 1.0e-4f);
    EXPECT_TRUE ((bool) p.parameters.state.getProperty ("fmBypass"));
}
} // namespace

TEST (SectionPresets, EachFamilyRoundTripsThroughItsFileAndLeavesTheRest)
{
    TempFolder temp;
    for (const auto& c : familyCases())
    {
        // Names the family in every failure message from the loop body, including failures inside
        // the shared helpers.
        SCOPED_TRACE (fs::familyText (c.family).toStdString());
        const auto file = temp.folder.getChildFile ("family" + juce::String (c.family) + ".xml");
        saveEdited (c, file, "Saved");
        FenkAudioProcessor target;
        fillOtherFamilies (target);
        const auto result = target.applySectionPresetFile (file, c.family, "Saved");
        ASSERT_TRUE (result.ok) << result.message;
        c.check (target);
        expectOtherFamiliesKept (target);
        // The third argument of the apply ends up in the undo description, after the family's
        // text.
        EXPECT_EQ (target.undoManager.getUndoDescription(), "Apply " + fs::familyText (c.family) + " section: Saved");
    }
}

TEST (SectionPresets, ApplyThenUndoRestoresTheSoundAndRedoReappliesIt)
{
    TempFolder temp;
    for (const auto& c : familyCases())
    {
        SCOPED_TRACE (fs::familyText (c.family).toStdString());
        const auto file = temp.folder.getChildFile ("undo" + juce::String (c.family) + ".xml");
        saveEdited (c, file, "U");
        FenkAudioProcessor p;
        fillOtherFamilies (p);
        // An extra slot with a route gives the sound modulation that the undo has to preserve or
        // bring back.
        activateSlot (p, 4);
        p.setModDepth (4, modTargetIndexOf ("pan"), -0.25f);
        // The depth was set on the engine, so it is written to the tree before the first snapshot.
        // Clearing the history afterwards leaves the apply as the only step to undo.
        p.saveModRoutingsToState (nullptr);
        p.undoManager.clearUndoHistory();

        const auto before = p.captureFullState();
        ASSERT_TRUE (p.applySectionPresetFile (file, c.family).ok);
        const auto after = p.captureFullState();
        // Without a real difference, the undo comparison below would pass even if undo did
        // nothing.
        ASSERT_FALSE (sameSound (before, after));

        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_TRUE (sameSound (p.captureFullState(), before));
        if (c.family != fs::modulation)
        {
            EXPECT_EQ (p.getModDepth (4, modTargetIndexOf ("pan")), -0.25f);
        }

        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (sameSound (p.captureFullState(), after));
        // sameSound compares captured trees, while check reads the live parameters, shapes and
        // curves, so redo has to reach both.
        c.check (p);
    }
}

TEST (SectionPresets, BadFilesGiveAMessageAndChangeNothing)
{
    TempFolder temp;
    // A valid file, used below with the wrong family and with a family number that does not exist.
    const auto playFile = temp.folder.getChildFile ("play.xml");
    {
        FenkAudioProcessor source;
        setPlain (source, "play_syncnum", 9.0f);
        ASSERT_TRUE (source.saveSectionPreset (fs::play, playFile, metaNamed ("P")));
    }
    const auto corrupt = temp.folder.getChildFile ("corrupt.xml");
    // Cut off inside an attribute, so the XML parser fails. The next file parses well but has a
    // foreign root tag, which must be refused even though it holds a known parameter id.
    ASSERT_TRUE (corrupt.replaceWithText ("<FenkSectionPreset family=\"ENGINES\"><PARAMS><PARAM id="));
    const auto foreign = temp.folder.getChildFile ("foreign.xml");
    ASSERT_TRUE (foreign.replaceWithText ("<FENK><PARAM id=\"bright\" value=\"0.9\"/></FENK>"));

    // Files whose bytes are not UTF-8: one cut after a lone lead byte, one
    // with a malformed sequence inside a curve.
    const auto cutShort = fenktest::malformedFixture ("section-ends-in-lead-byte.xml");
    const auto badCurve = fenktest::malformedFixture ("section-malformed-curve.xml");

    // Each row pairs a file with the family asked for: unparsable, foreign root, wrong family,
    // missing file, unknown family 11, and the two with malformed bytes.
    const struct { juce::File file; int family; } cases[] = {
        { corrupt, fs::engines }, { foreign, fs::engines }, { foreign, fs::modulation },
        { playFile, fs::engines }, { temp.folder.getChildFile ("missing.xml"), fs::post }, { playFile, 11 },
        { cutShort, fs::envelopes }, { badCurve, fs::modulation },
    };

    FenkAudioProcessor p;
    fillOtherFamilies (p);
    // Starts from an empty history, so canUndo() at the end shows whether a rejected apply left a
    // transaction behind.
    p.undoManager.clearUndoHistory();
    const auto before = p.captureFullState();
    for (const auto& c : cases)
    {
        const auto result = p.applySectionPresetFile (c.file, c.family);
        EXPECT_FALSE (result.ok) << c.file.getFileName();
        EXPECT_TRUE (result.message.isNotEmpty());
    }
    // Appending goes through a separate entry point that reports failure as -1 instead of a
    // message. It has to refuse the same malformed curve.
    EXPECT_EQ (p.appendModulationPresetFile (badCurve), -1);
    // Compared once after all cases, so a change made by any one of them would show here.
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
    EXPECT_FALSE (p.undoManager.canUndo());

    // The overload that takes parsed XML checks the family too, so skipping the file step does not
    // skip the check.
    EXPECT_FALSE (p.applySectionPreset (*juce::parseXML (playFile), fs::engines));
    EXPECT_FALSE (p.saveSectionPreset (fs::effects, temp.folder.getChildFile ("no/such/folder/x.xml"), metaNamed ("x")));
}

TEST (SectionPresets, PartialPresetsResetTheirFamilyToNeutral)
{
    FenkAudioProcessor p;
    // "adecay" belongs to the envelopes and is absent from the preset, so it must reset. "cutoff"
    // and "univoices" belong elsewhere and must keep these values.
    setPlain (p, "adecay", 3.0f);
    setPlain (p, "cutoff", 0.7f);
    setPlain (p, "univoices", 5.0f);
    // The reversed order and the pre switch are moved away from neutral here, so the resets by the
    // EFFECTS and POST presets below can be seen.
    p.setFxOrder ({ 6, 5, 4, 3, 2, 1, 0 }, nullptr);
    p.setPostPre (1, true, nullptr);

    // The family name is in lower case and still matches. The "cutoff" entry is outside the family
    // and must be ignored, or the 0.7 set above would be lost.
    auto envelopes = xmlOfText (R"(<FenkSectionPreset family="envelopes"><PARAMS><PARAM id="aattack" value="0.25"/>
                                   <PARAM id="cutoff" value="100"/></PARAMS></FenkSectionPreset>)");
    ASSERT_TRUE (p.applySectionPreset (*envelopes, fs::envelopes));
    EXPECT_NEAR (plainValue (p, "aattack"), 0.25f, 1.0e-5f);
    EXPECT_EQ (plainValue (p, "adecay"), defaultPlain (p, "adecay"));
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.7f, 1.0e-5f);
    EXPECT_EQ (plainValue (p, "univoices"), 5.0f);

    // Only effect 2 is named, with "0" for not bypassed. The six keys left out fall back to
    // bypassed, so the loop expects false for e = 2 alone.
    auto effects = xmlOfText (R"(<FenkSectionPreset family="EFFECTS" fxBypass2="0"><PARAMS/></FenkSectionPreset>)");
    ASSERT_TRUE (p.applySectionPreset (*effects, fs::effects));
    for (int e = 0; e < 7; ++e)
        EXPECT_EQ (p.isFxBypassed (e), e != 2) << e;
    // A neutral order is stored as no key at all, so the reversed order must leave nothing behind.
    EXPECT_FALSE (p.parameters.state.hasProperty ("fxOrderSlot0"));

    // Not even a PARAMS child is present; the apply must treat that as a preset with everything
    // missing. The order falls back to 0, 1, 2.
    auto post = xmlOfText (R"(<FenkSectionPreset family="POST"/>)");
    ASSERT_TRUE (p.applySectionPreset (*post, fs::post));
    const auto& s = p.parameters.state;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE ((bool) s.getProperty (postBypassKey (i)));
        EXPECT_FALSE ((bool) s.getProperty (postPreKey (i)));
        EXPECT_EQ ((int) s.getProperty (fenkstate::numberedKey ("postOrder", i)), i);
    }
    EXPECT_TRUE ((bool) s.getProperty (postBypassKey (3)));
    EXPECT_FALSE ((bool) s.getProperty ("postMasterBypass"));

    // Non-finite stored values count as missing: the default, never NaN.
    auto nan = xmlOfText (R"(<FenkSectionPreset family="ENGINES"><PARAMS><PARAM id="bright" value="nan"/></PARAMS></FenkSectionPreset>)");
    // Moved off the default first, so a parameter that was merely left untouched would fail as
    // well.
    setPlain (p, "bright", 0.9f);
    ASSERT_TRUE (p.applySectionPreset (*nan, fs::engines));
    EXPECT_EQ (plainValue (p, "bright"), defaultPlain (p, "bright"));
}

TEST (SectionPresets, ModulationPresetsOldAndNew)
{
    FenkAudioProcessor p;
    // Slot 3 and the shape of slot 5 do not appear in the old file. Both must be reset by the
    // apply, not merged with its content.
    activateSlot (p, 3);
    p.modShapes.modEnv[5].curveTypes = { 3, 3, 3 };

    // An older file: any attributes, no state version (its routes migrate).
    auto old = xmlOfText (R"(<FenkModPreset family="PLAY" lfo1Active="1" lfo3Active="1">
        <modRoutings><r lfo="2" tgt="cutoff" depth="0.4"/></modRoutings>
        <modEnvShapes><mod2 t0="2" b0="3.5"/></modEnvShapes></FenkModPreset>)");
    ASSERT_TRUE (p.applySectionPreset (*old, fs::modulation));
    // The numbering differs within one file: "lfo3Active" counts from one, while lfo="2" and mod2
    // count from zero. All three mean slot 2.
    EXPECT_TRUE (p.isModSlotActive (2));
    EXPECT_FALSE (p.isModSlotActive (3));
    EXPECT_NEAR (p.getModDepth (2, modTargetIndexOf ("cutoff")), 0.4f, 1.0e-6f);
    EXPECT_EQ (p.modShapes.modEnv[2].curveTypes[0], 2);
    // The stored bend of 3.5 is clamped to 1.0 on load.
    EXPECT_EQ (p.modShapes.modEnv[2].bends[0], 1.0f);
    EXPECT_EQ (p.modShapes.modEnv[5].curveTypes, (FenkEnvShape::CurveTypes { 1, 1, 1 }));

    // With the newer root tag the family attribute does count, so PLAY is refused here although
    // the older root above was accepted with the same attribute.
    auto wrong = xmlOfText (R"(<FenkSectionPreset family="PLAY"/>)");
    EXPECT_FALSE (p.applyModulationSectionPreset (*wrong));
}

TEST (SectionPresets, FilesHoldOnlyTheirFamily)
{
    TempFolder temp;
    FenkAudioProcessor p;
    // Slot 2 is the one slot given an MSEG source, which is why a single modMsegs entry is
    // expected below.
    activateSlot (p, 2, talven::sourceMseg);
    p.parameters.state.setProperty ("lfo6Name", "idle slot", nullptr);   // slot 5 stays inactive
    p.setFxBypass (1, false, nullptr);

    // Saves one family and returns its parsed file. The checks in here apply to every family read:
    // FenkMeta is the last child, and the text uses CRLF line ends.
    const auto read = [&] (int family)
    {
        const auto file = temp.folder.getChildFile ("f" + juce::String (family) + ".xml");
        EXPECT_TRUE (p.saveSectionPreset (family, file, metaNamed ("F")));
        auto xml = juce::parseXML (file);
        EXPECT_NE (xml, nullptr);
        EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "FenkMeta");
        EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
        return xml;
    };

    auto effects = read (fs::effects);
    // FenkMeta is one of these two children, so no modulation or curve tree may slip into an
    // effects file.
    EXPECT_EQ (effects->getNumChildElements(), 2);
    EXPECT_EQ (effects->getStringAttribute ("fxBypass1"), "0");
    EXPECT_EQ (effects->getStringAttribute ("family"), "EFFECTS");

    auto envelopes = read (fs::envelopes);
    auto* shapes = envelopes->getChildByName ("modEnvShapes");
    ASSERT_NE (shapes, nullptr);
    // The modEnvShapes tree also holds the shapes of the modulation slots, under names starting
    // with "mod". Those belong to the modulation family and must be filtered out.
    for (auto* child : shapes->getChildIterator())
        EXPECT_FALSE (child->getTagName().startsWith ("mod")) << child->getTagName();

    auto modulation = read (fs::modulation);
    // A name survives even on an inactive slot: "lfo6Name" is slot index 5.
    EXPECT_EQ (modulation->getStringAttribute ("lfo6Name"), "idle slot");
    auto* msegs = modulation->getChildByName ("modMsegs");
    ASSERT_NE (msegs, nullptr);
    EXPECT_EQ (msegs->getNumChildElements(), 1);
    EXPECT_EQ (msegs->getChildElement (0)->getIntAttribute ("lfo"), 2);

    auto play = read (fs::play);
    // No slot is driven by PLAY here, yet the file still carries one slot tree. Its PARAMS and
    // modRoutings are present but empty.
    auto* slots = play->getChildByName ("PlayModSlots");
    ASSERT_NE (slots, nullptr);
    ASSERT_EQ (slots->getNumChildElements(), 1);
    auto* slotTree = slots->getChildElement (0);
    EXPECT_EQ (slotTree->getStringAttribute ("family"), "MODULATION");
    EXPECT_EQ (slotTree->getChildByName ("PARAMS")->getNumChildElements(), 0);
    EXPECT_EQ (slotTree->getChildByName ("modRoutings")->getNumChildElements(), 0);
}

TEST (SectionPresets, PlaySlotTreeCarriesOnlyPlaySlots)
{
    FenkAudioProcessor p;
    // Two active slots route to the same target and differ in their source, so only the source can
    // decide which one is captured.
    activateSlot (p, 1, talven::sourcePlay);
    activateSlot (p, 2, talven::sourceLfo);
    p.setModDepth (1, modTargetIndexOf ("cutoff"), 0.3f);
    p.setModDepth (2, modTargetIndexOf ("cutoff"), 0.6f);
    p.saveModRoutingsToState (nullptr);
    // A route without an "lfo" property. Read as a number, the missing value would be 0, a valid
    // slot, but the route must not appear in the captured tree.
    p.parameters.state.getChildWithName ("modRoutings").appendChild (juce::ValueTree ("r").setProperty ("tgt", "pan", nullptr), nullptr);

    const auto tree = p.capturePlayModSlots();
    EXPECT_TRUE (p.isPlayModSlot (1));
    EXPECT_FALSE (p.isPlayModSlot (2));
    const auto routings = tree.getChildWithName ("modRoutings");
    ASSERT_EQ (routings.getNumChildren(), 1);
    EXPECT_EQ ((int) routings.getChild (0).getProperty ("lfo"), 1);
    // Parameter ids count from one, so slot 1 owns the "lfo2_" prefix, while its shape is stored
    // under the zero-based "mod1".
    for (const auto& param : tree.getChildWithName ("PARAMS"))
        EXPECT_TRUE (param.getProperty ("id").toString().startsWith ("lfo2_"));
    EXPECT_TRUE (tree.hasProperty ("lfo2Active"));
    EXPECT_FALSE (tree.hasProperty ("lfo3Active"));
    EXPECT_TRUE (tree.getChildWithName ("modEnvShapes").getChildWithName ("mod1").isValid());
}

TEST (SectionPresets, AuditionRestorePutsTheFamilyTreesAndKeysBack)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("post.xml");
    {
        FenkAudioProcessor source;
        source.setPostEqModel (eqModel, nullptr);
        source.setPostPre (0, true, nullptr);
        ASSERT_TRUE (source.saveSectionPreset (fs::post, file, metaNamed ("A")));
    }

    FenkAudioProcessor p;
    p.setPostBypass (2, false, nullptr);
    p.setFxBypass (5, false, nullptr);
    // The snapshot to return to is taken after the sound's own edits and before the audition.
    const auto kept = p.captureFullState();
    ASSERT_TRUE (p.applySectionPreset (*juce::parseXML (file), fs::post));
    // Confirms that the audition really took hold; otherwise the restore would have nothing to put
    // back.
    EXPECT_TRUE ((bool) p.parameters.state.getProperty (postPreKey (0)));

    p.applySectionStateTrees (kept, fs::post);
    const auto restored = p.captureFullState();
    // Values are compared with the snapshot, not with literals. "fxBypass5" belongs to another
    // family and must come through both calls unchanged.
    for (const auto* key : { "postPre0", "postBypass2", "postMasterBypass", "fxBypass5" })
        EXPECT_EQ (restored.getProperty (key), kept.getProperty (key)) << key;
    EXPECT_TRUE (restored.getChildWithName ("postEq").isEquivalentTo (kept.getChildWithName ("postEq")));
}

TEST (SectionPresets, UnlockedSetterSkipsLockedSections)
{
    FenkAudioProcessor p;
    // The mask has one bit per lock section, so this locks the filter and nothing else.
    p.presetEdit.presetLockMask = 1 << (int) FenkLockSection::filter;
    const float cutoff = plainValue (p, "cutoff");
    // One list mixes a locked id, two unlocked ones and an unknown one. The locked and unknown
    // entries are skipped without stopping the rest.
    p.setParamsUnlocked ({ { "cutoff", 0.3f }, { "shape", 2.0f }, { "gain", -3.0f }, { "nosuch", 1.0f } });
    EXPECT_EQ (plainValue (p, "cutoff"), cutoff);
    EXPECT_EQ (plainValue (p, "shape"), 2.0f);
    EXPECT_NEAR (plainValue (p, "gain"), -3.0f, 1.0e-4f);
}

TEST (SectionPresets, PlayPresetBringsTheSlotsItsSequencerDrives)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("play.xml");
    {
        FenkAudioProcessor source;
        activateSlot (source, 2, talven::sourcePlay);
        setPlain (source, "lfo3_depth", 0.4f);
        ASSERT_TRUE (source.saveSectionPreset (fs::play, file, metaNamed ("P")));
    }
    FenkAudioProcessor p;
    // The target has its own PLAY slot, which the preset replaces, and an LFO slot, which must
    // stay where it is.
    activateSlot (p, 1, talven::sourcePlay);
    setPlain (p, "lfo2_depth", 0.9f);
    activateSlot (p, 3, talven::sourceLfo);
    p.undoManager.clearUndoHistory();
    const auto before = p.captureFullState();

    ASSERT_TRUE (p.applySectionPresetFile (file, fs::play).ok);
    // The sound's PLAY slot made way; the preset's landed on the first free slot.
    EXPECT_TRUE (p.isPlayModSlot (1));
    // The preset was saved from slot 2 as "lfo3_depth" and landed in slot 1, so its parameters
    // were renumbered to "lfo2_" and 0.4 replaced the old 0.9.
    EXPECT_NEAR (plainValue (p, "lfo2_depth"), 0.4f, 1.0e-5f);
    EXPECT_TRUE (p.isModSlotActive (3));
    EXPECT_EQ (p.modEngine.slots[3].sourceType, talven::sourceLfo);
    // The slot number used in the file is not reserved, so slot 2 stays inactive.
    EXPECT_FALSE (p.isModSlotActive (2));

    // One undo must cover the removal of the old slot, the renumbered arrival of the new one and
    // the parameter values together.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
    EXPECT_NEAR (plainValue (p, "lfo2_depth"), 0.9f, 1.0e-5f);
}
