// The three randomizers with no editor, as a host that never opens the
// window would run them: one undo step each that takes back the sound and
// the modified mark together, nothing at all while their section is locked,
// and the same patch from a generator seeded alike.
#include "SavedStateTestUtils.h"
#include "state/FenkLockSections.h"
#include "state/FenkPatchRandomize.h"
#include "support/FenkProcessorTestUtils.h"

using namespace fenktest;

namespace
{
struct Randomizer
{
    const char* stepName;
    bool (*run) (FenkAudioProcessor&, juce::Random&);
    FenkLockSection section;
};

const Randomizer randomizers[] {
    { "Randomize", fenkpatch::randomizePatch, FenkLockSection::engines },
    { "Randomize Effects", fenkpatch::randomizeEffects, FenkLockSection::fx },
    { "Randomize Modulation", fenkpatch::randomizeModulation, FenkLockSection::mod },
};

// A processor whose patch came from "Pad.xml", unmodified, nothing to undo.
// The state tree is what an undo restores (the editor then reloads the
// engine from it), so the checks compare copies of it.
struct LoadedPad
{
    FenkAudioProcessor p;
    LoadedPad()
    {
        FenkPresetMeta meta;
        meta.name = "Pad";
        p.patchSession.setLoaded ("/presets/Pad.xml", meta);
        p.flushParamsToState();
        p.undoManager.clearUndoHistory();
        p.presetEdit.presetDirty = false;
    }
};

} // namespace

TEST (PatchRandomize, EachIsOneStepThatUndoesSoundAndModifiedMarkTogether)
{
    for (const auto& r : randomizers)
    {
        SCOPED_TRACE (r.stepName);
        LoadedPad pad;
        auto& p = pad.p;
        const auto before = p.parameters.state.createCopy();
        const auto changes = p.patchSession.changeCount();

        juce::Random random (7);
        ASSERT_TRUE (r.run (p, random));
        EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { r.stepName });
        EXPECT_TRUE (p.presetEdit.presetDirty.load());
        EXPECT_FALSE (p.presetEdit.loadingState.load());
        EXPECT_NE (p.patchSession.changeCount(), changes);
        EXPECT_EQ (p.patchSession.loaded.meta.name, "Pad");
        const auto after = p.parameters.state.createCopy();
        EXPECT_FALSE (sameSound (p.parameters.state, before));

        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_TRUE (sameSound (p.parameters.state, before));
        EXPECT_FALSE (p.presetEdit.presetDirty.load());   // the mark came back with the sound
        EXPECT_EQ (p.patchSession.loaded.meta.name, "Pad");
        EXPECT_FALSE (p.undoManager.canUndo());

        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (sameSound (p.parameters.state, after));
        EXPECT_TRUE (p.presetEdit.presetDirty.load());
    }
}

TEST (PatchRandomize, ALockedSectionIsLeftAloneAndOtherLocksDoNotStopIt)
{
    constexpr juce::int32 everySection = (1 << fenklock::numSections) - 1;
    for (const auto& r : randomizers)
    {
        SCOPED_TRACE (r.stepName);
        LoadedPad pad;
        auto& p = pad.p;
        // A redo step the refusal must keep.
        setPlain (p, "cutoff", 0.4f);
        p.flushParamsToState();
        ASSERT_TRUE (p.undoManager.undo());
        p.presetEdit.presetDirty = false;
        const auto before = p.parameters.state.createCopy();
        const auto redo = p.undoManager.getRedoDescriptions();

        const juce::int32 own = 1 << (int) r.section;
        p.presetEdit.presetLockMask = own;
        p.blockRun.resetRequest = false;
        juce::Random random (7);
        EXPECT_FALSE (r.run (p, random));
        EXPECT_TRUE (sameSound (p.parameters.state, before));
        EXPECT_FALSE (p.undoManager.canUndo());
        EXPECT_EQ (p.undoManager.getRedoDescriptions(), redo);
        EXPECT_FALSE (p.presetEdit.presetDirty.load());
        EXPECT_FALSE (p.blockRun.resetRequest.load());   // no notes cut for nothing

        p.presetEdit.presetLockMask = everySection & ~own;
        EXPECT_TRUE (r.run (p, random));
        EXPECT_FALSE (sameSound (p.parameters.state, before));
        EXPECT_EQ (p.undoManager.getUndoDescription(), r.stepName);
    }
}

TEST (PatchRandomize, AGeneratorSeededAlikeGivesTheSamePatch)
{
    for (const auto& r : randomizers)
    {
        SCOPED_TRACE (r.stepName);
        LoadedPad first, second, third;
        juce::Random a (1234), b (1234), c (4321);
        ASSERT_TRUE (r.run (first.p, a));
        ASSERT_TRUE (r.run (second.p, b));
        ASSERT_TRUE (r.run (third.p, c));
        const auto sound = first.p.captureFullState();
        EXPECT_TRUE (sameSound (second.p.captureFullState(), sound));
        EXPECT_FALSE (sameSound (third.p.captureFullState(), sound));
    }
}
