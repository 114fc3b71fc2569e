/*
 * Follows a tuning through the processor: loaded from Scala texts, undone and redone, saved and
 * restored into a second instance, then replaced by an MTS-ESP master. The checks read note
 * frequencies and whether a note may sound, so they cover the resulting table as well as the
 * stored texts.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkTestUtils.h"
#include "unit/processor/FakeMtsMaster.h"

namespace
{
// A missing file yields an empty string here, not an error.
juce::String fixture (const char* name)
{
    return juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning").getChildFile (name).loadFileAsString();
}
} // namespace

TEST (ProcessorTuning, EditsUndoAndHostRestore)
{
    FenkAudioProcessor a;
    EXPECT_TRUE (a.isTuningStandard());
    EXPECT_FALSE (a.isTuningActive());
    EXPECT_DOUBLE_EQ (a.tuneNoteToFrequency (69, 1), 440.0);

    juce::String error;
    ASSERT_TRUE (a.loadTuningScl (fixture ("ji-12.scl"), "ji-12", error)) << error;
    ASSERT_TRUE (a.loadTuningKbm (fixture ("skip-61.kbm"), "skip-61", error)) << error;
    EXPECT_EQ (a.getTuningName(), "ji-12");
    EXPECT_TRUE (a.hasTuningScl());
    EXPECT_TRUE (a.hasTuningKbm());
    EXPECT_TRUE (a.isTuningActive());
    EXPECT_FALSE (a.tuningAllowsNote (61, 1));
    EXPECT_NEAR (a.tuneNoteToFrequency (69, 1), 440.0, 1e-9);
    // The just sixth below A: 440 * 3/5 = 264 Hz, where equal temperament gives about 261.63.
    EXPECT_NEAR (a.tuneNoteToFrequency (60, 1), 264.0, 1e-9);

    // Undo goes through the processor's own undo manager and republishes.
    EXPECT_EQ (a.undoManager.getUndoDescription(), "Load tuning");
    ASSERT_TRUE (a.undoManager.undo());
    EXPECT_FALSE (a.hasTuningKbm());
    EXPECT_TRUE (a.tuningAllowsNote (61, 1));
    // Redone so that the state saved below holds the keyboard map again; the second instance must
    // refuse note 61 too.
    ASSERT_TRUE (a.undoManager.redo());
    a.setTuningIgnoreMts (true);

    // The host's state carries the texts; a second instance plays the same table.
    juce::MemoryBlock blob;
    a.getStateInformation (blob);
    FenkAudioProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.getTuningName(), "ji-12");
    EXPECT_TRUE (b.tuning.isIgnoringMts());
    EXPECT_TRUE (b.tuning.publishedTable() == a.tuning.publishedTable());
    EXPECT_FALSE (b.tuningAllowsNote (61, 1));

    b.resetTuning();
    EXPECT_TRUE (b.isTuningStandard());
    EXPECT_FALSE (b.parameters.state.hasProperty ("tuningScl"));
    // A reset drops the scale text but keeps the choice to ignore MTS.
    EXPECT_TRUE (b.parameters.state.hasProperty ("tuningIgnoreMts"));
}

TEST (ProcessorTuning, StoredTextThatDoesNotBuildPlaysStandard)
{
    FenkAudioProcessor a;
    // Two-key map from middle note 68: key 69 lands on the "x", so the 440 Hz reference key has no
    // pitch. Set directly on the tree, it bypasses loadTuningKbm.
    a.parameters.state.setProperty ("tuningKbm", "2\n0\n127\n68\n69\n440\n0\n0\nx\n", nullptr);
    juce::MemoryBlock blob;
    a.getStateInformation (blob);

    FenkAudioProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (b.isTuningStandard());
    EXPECT_TRUE (b.hasTuningKbm()); // the text stays stored as the host gave it
    // Under that map 61 would be unmapped as well (seven keys below 68, an odd distance), so being
    // allowed shows the map is not in force.
    EXPECT_TRUE (b.tuningAllowsNote (61, 1));
}

TEST (ProcessorTuning, RegistersWithMtsEspForItsLifetime)
{
    // Declared outside the inner scope so its count can still be read once the processor is
    // destroyed.
    fenktest::FakeMtsMaster master;
    {
        FenkAudioProcessor p;
        EXPECT_EQ (master.registered, 1);
        EXPECT_TRUE (p.mtsHasMaster());
        EXPECT_EQ (p.getMtsScaleName(), "Fake 19-EDO");
        EXPECT_TRUE (p.updateMtsState (false));
        EXPECT_TRUE (p.isTuningActive());
        // 88 is 19 steps above 69, one octave in 19-EDO: 2 * 440. Twelve-tone tuning would give
        // about 1318.5 Hz.
        EXPECT_DOUBLE_EQ (p.tuneNoteToFrequency (88, 1), 880.0);
        p.setTuningIgnoreMts (true);
        EXPECT_FALSE (p.updateMtsState (false));
    }
    EXPECT_EQ (master.registered, 0);
}
