/*
 * Exercises FenkNoteTuning, which builds a table of key frequencies from Scala scale and
 * keyboard-map text in a state tree and lets an MTS-ESP master take its place. Tests change the
 * root's properties, the listener rebuilds and publishes the table, and the results are read back
 * through frequency, filter and nearest-key queries. The per-block call updateMtsState reports
 * whether the master is in use, so it is repeated after the master appears, vanishes or is
 * ignored. MIDI buffers and voices are made by hand and passed in, to check that unmapped notes
 * are removed and held notes retuned.
 */
#include <gtest/gtest.h>
#include "engine/FenkVoice.h"
#include "processor/FenkNoteTuning.h"
#include "support/FenkTestUtils.h"
#include "unit/processor/FakeMtsMaster.h"

#include <vector>

namespace
{
// A file that cannot be read gives an empty string, so a wrong path shows up as a failed tuning
// check and not as a file error.
juce::String fixture (const char* name)
{
    return juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning").getChildFile (name).loadFileAsString();
}

// The equal-tempered reference: key 69 is 440 Hz and twelve keys double it, so key 81 gives 880
// Hz.
double tet (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

// A state root followed by the tuning's own state listener.
struct TuningState
{
    juce::ValueTree root { "FENK" };
    juce::UndoManager undo;
    FenkNoteTuning tuning;
    // Declared last because it is built from root and tuning. Both exist before it, and it is
    // destroyed before either of them.
    FenkNoteTuning::StateListener listener { root, tuning };
};

// A sounding voice record at A4, as note-on leaves it.
FenkVoice soundingVoice()
{
    FenkVoice v;
    // An open gate makes the voice count as sounding; retuning passes over a voice whose envelope
    // has been cleared.
    v.ampEnv.gateOn();
    v.note = 69;
    // The three frequencies are equal when there is neither detune nor glide. Tests that need one
    // of these set them apart.
    v.frequency = v.currentFrequency = v.targetFrequency = 440.0;
    v.pitch = 69.0f;
    return v;
}

juce::MidiBuffer notes (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer b;
    for (const auto& [m, pos] : events)
        b.addEvent (m, pos);
    return b;
}

// Turns each event into its sample position and description. Two buffers can then be compared as
// text, and an event that moved fails the check just like one that was lost.
std::vector<juce::String> describe (const juce::MidiBuffer& b)
{
    std::vector<juce::String> out;
    for (const auto meta : b)
        out.push_back (juce::String (meta.samplePosition) + ":" + meta.getMessage().getDescription());
    return out;
}

// A map that leaves key 61 without a note and keeps its neighbours 60 and 62 playable.
const juce::String skip61Kbm = fixture ("skip-61.kbm");
} // namespace

//==============================================================================
TEST (NoteTuning, StartsInStandardTuning)
{
    FenkNoteTuning tuning;
    EXPECT_TRUE (tuning.isTuningStandard());
    // The constructor registers with MTS-ESP whether or not a master exists.
    EXPECT_TRUE (tuning.isMtsRegistered());
    EXPECT_EQ (tuning.publishedSlot(), 0);
    // Where a real library is installed a master may be running, so the result is checked only
    // without one.
    if (! juce::File (fenkmts::systemLibraryPath).exists())
    {
        EXPECT_FALSE (tuning.updateMtsState (false));
    }
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (k, 1), tet (k));
        EXPECT_TRUE (tuning.tuningAllowsNote (k, 1));
        // Compared exactly: in standard tuning the pitch has to be the whole key number, with no
        // rounding left over from a logarithm.
        EXPECT_EQ (tuning.tunedNotePitch (k, tet (k)), (float) k);
    }
    // Keys beyond either end take the frequency of key 0 or key 127.
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (-20, 1), tet (0));
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (300, 1), tet (127));
    EXPECT_EQ (tuning.nearestTunedNote (440.0), 69);

    // After this the master queries must still be callable and answer with no master and an empty
    // name.
    tuning.deregisterMts();
    EXPECT_FALSE (tuning.isMtsRegistered());
    EXPECT_FALSE (tuning.mtsHasMaster());
    EXPECT_TRUE (tuning.getMtsScaleName().isEmpty());
}

TEST (NoteTuning, PublishesThroughARingOfEight)
{
    TuningState s;
    // The initial table occupies slot 0, so the first publish goes to 1, the eighth wraps round to
    // 0 and the ninth lands on 1 again.
    const int expectedSlots[] = { 1, 2, 3, 4, 5, 6, 7, 0, 1 };
    for (int i = 0; i < 9; ++i)
    {
        // The header maps keys 0 to 127, with middle key 60 and reference key 69. Only the
        // reference frequency changes, from 430 to 438 Hz, so each text is new and none of them
        // equals the standard 440.
        const auto map = "0\n0\n127\n60\n69\n" + juce::String (430 + i) + ".0\n0\n";
        s.root.setProperty (FenkNoteTuning::kbmKey, map, nullptr);
        EXPECT_EQ (s.tuning.publishedSlot(), expectedSlots[i]) << i;
        EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (69, 1), 430.0 + i);
        EXPECT_FALSE (s.tuning.isTuningStandard());
    }

    // The same texts again, or a display-name change, publish nothing.
    EXPECT_FALSE (s.tuning.loadFromState (s.root));
    s.root.setProperty (FenkNoteTuning::nameKey, "renamed", nullptr);
    EXPECT_EQ (s.tuning.publishedSlot(), 1);

    // Going back to standard tuning publishes a new table in the next slot; it does not return to
    // slot 0.
    s.root.removeProperty (FenkNoteTuning::kbmKey, nullptr);
    EXPECT_EQ (s.tuning.publishedSlot(), 2);
    EXPECT_TRUE (s.tuning.isTuningStandard());
    EXPECT_TRUE (s.tuning.publishedTable().isStandard);
}

TEST (NoteTuning, StoredTextThatDoesNotBuildPlaysStandard)
{
    TuningState s;
    // A valid scale comes first, so that the fallback below has a non-standard table to replace.
    s.root.setProperty (FenkNoteTuning::sclKey, fixture ("ji-12.scl"), nullptr);
    EXPECT_FALSE (s.tuning.isTuningStandard());

    // An edited project whose map leaves its own reference key unmapped.
    s.root.setProperty (FenkNoteTuning::kbmKey, "2\n0\n127\n68\n69\n440\n0\n0\nx\n", nullptr);
    // Key 69 lies one step above middle key 68, and entry 1 of this two-entry map is x. The
    // reference frequency therefore has no key to hold it.
    EXPECT_TRUE (s.tuning.isTuningStandard());
    // The stored scale is valid, but key 61 plays equal temperament: one bad text drops the whole
    // tuning, not just its own half.
    EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (61, 1), tet (61));

    s.root.setProperty (FenkNoteTuning::sclKey, "garbage", nullptr);
    EXPECT_TRUE (s.tuning.isTuningStandard());
}

TEST (NoteTuning, LoadNamesUndoAndReset)
{
    TuningState s;
    juce::String error;

    // An empty display name and description: "SCALA".
    ASSERT_TRUE (FenkNoteTuning::loadTuningScl (s.root, &s.undo, "\n1\n2/1\n", {}, error)) << error;
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "SCALA");
    EXPECT_EQ (s.undo.getUndoDescription(), "Load tuning");
    // The description, then a display name, win over it.
    ASSERT_TRUE (FenkNoteTuning::loadTuningScl (s.root, &s.undo, fixture ("ji-12.scl"), {}, error)) << error;
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "5-limit just intonation, 12 notes");
    // A copy, so it keeps this tuning's values for the comparisons below while later loads publish
    // other tables.
    const auto jiTable = s.tuning.publishedTable();
    // Key 67 is seven degrees above middle key 60 and takes the pure fifth 3/2: 261.6256 x 1.5 is
    // about 392.44 Hz.
    EXPECT_NEAR (s.tuning.tuneNoteToFrequency (67, 1), 261.6255653005986 * 1.5, 1e-9);

    ASSERT_TRUE (FenkNoteTuning::loadTuningScl (s.root, &s.undo, "d\n1\n3/1\n", "Tritave", error)) << error;
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "Tritave");

    // Undo restores the previous texts, name and table.
    ASSERT_TRUE (s.undo.undo());
    EXPECT_EQ (s.root[FenkNoteTuning::sclKey].toString(), fixture ("ji-12.scl"));
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "5-limit just intonation, 12 notes");
    EXPECT_TRUE (s.tuning.publishedTable() == jiTable);
    ASSERT_TRUE (s.undo.redo());
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "Tritave");
    // Leaves the 12-note scale loaded, which the following steps build on.
    ASSERT_TRUE (s.undo.undo());

    // Loading the same texts again publishes nothing.
    const int before = s.tuning.publishedSlot();
    // The load still reports success when nothing changes.
    ASSERT_TRUE (FenkNoteTuning::loadTuningScl (s.root, &s.undo, fixture ("ji-12.scl"), {}, error));
    EXPECT_EQ (s.tuning.publishedSlot(), before);

    // A map with a scale loaded keeps the scale's name.
    ASSERT_TRUE (FenkNoteTuning::loadTuningKbm (s.root, &s.undo, skip61Kbm, "skip-61", error)) << error;
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "5-limit just intonation, 12 notes");
    EXPECT_TRUE (FenkNoteTuning::hasTuningKbm (s.root));
    // Shows that the map reached the published table as well as the state.
    EXPECT_FALSE (s.tuning.tuningAllowsNote (61, 1));

    // Clearing the map keeps scale and name, as one undoable step.
    FenkNoteTuning::clearTuningKbm (s.root, &s.undo);
    EXPECT_FALSE (FenkNoteTuning::hasTuningKbm (s.root));
    EXPECT_TRUE (FenkNoteTuning::hasTuningScl (s.root));
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "5-limit just intonation, 12 notes");
    EXPECT_EQ (s.undo.getUndoDescription(), "Reset tuning");
    EXPECT_TRUE (s.tuning.publishedTable() == jiTable);
    // Puts the map back so that the reset below has scale, map and name to remove.
    ASSERT_TRUE (s.undo.undo());
    EXPECT_TRUE (FenkNoteTuning::hasTuningKbm (s.root));

    // Reset removes the three sound keys, not the instance's MTS-ESP choice.
    FenkNoteTuning::setTuningIgnoreMts (s.root, true);
    EXPECT_TRUE (s.tuning.isIgnoringMts());
    FenkNoteTuning::resetTuning (s.root, &s.undo);
    EXPECT_FALSE (s.root.hasProperty (FenkNoteTuning::sclKey));
    EXPECT_FALSE (s.root.hasProperty (FenkNoteTuning::kbmKey));
    EXPECT_FALSE (s.root.hasProperty (FenkNoteTuning::nameKey));
    EXPECT_TRUE (s.root.hasProperty (FenkNoteTuning::ignoreMtsKey));
    EXPECT_TRUE (s.tuning.isTuningStandard());
    EXPECT_EQ (s.undo.getUndoDescription(), "Reset tuning");

    // With nothing stored, reset and clear do nothing and add no undo step.
    ASSERT_TRUE (s.undo.undo());
    ASSERT_TRUE (s.undo.redo());
    const auto history = s.undo.getUndoDescriptions();
    FenkNoteTuning::resetTuning (s.root, &s.undo);
    FenkNoteTuning::clearTuningKbm (s.root, &s.undo);
    EXPECT_EQ (s.undo.getUndoDescriptions(), history);
    EXPECT_FALSE (s.undo.canRedo());
}

TEST (NoteTuning, MapAloneAndRefusedFiles)
{
    TuningState s;
    juce::String error;
    ASSERT_TRUE (FenkNoteTuning::loadTuningKbm (s.root, &s.undo, "0\n0\n127\n60\n69\n432\n0\n", {}, error)) << error;
    // With neither a scale nor a display name, the map supplies this fixed name.
    EXPECT_EQ (FenkNoteTuning::getTuningName (s.root), "KEYBOARD MAP");
    EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (69, 1), 432.0);
    ASSERT_TRUE (s.undo.undo());
    EXPECT_FALSE (s.root.hasProperty (FenkNoteTuning::kbmKey));
    EXPECT_TRUE (s.tuning.isTuningStandard());
    // Starts the refused loads with an empty history, so that canUndo below can become true only
    // through one of them.
    s.undo.clearUndoHistory();

    // scale selects which of the two loaders gets the text; message is the exact error expected
    // from it.
    struct Case { bool scale; juce::String text; juce::String message; };
    const Case cases[] = {
        { true, "d\n12\n", "The note count says 12 but the file has 0 pitch line(s)." },
        { true, "", "The file is empty." },
        { false, "0\n0\n127\n60\n69\n440\n", "The keyboard map needs 7 header values; found 6." },
        { false, "2\n0\n127\n68\n69\n440\n0\n0\nx\n", "The keyboard map's reference note is itself unmapped." },
    };
    // Kept to show that a refused text does not even publish the same standard table again.
    const int slot = s.tuning.publishedSlot();
    for (const auto& c : cases)
    {
        juce::String message;
        const bool ok = c.scale ? FenkNoteTuning::loadTuningScl (s.root, &s.undo, c.text, "name", message)
                                : FenkNoteTuning::loadTuningKbm (s.root, &s.undo, c.text, "name", message);
        EXPECT_FALSE (ok);
        EXPECT_EQ (message, c.message);
        // No property at all: the display name passed with a refused text must not be stored
        // either. The text has to be checked before anything is written.
        EXPECT_EQ (s.root.getNumProperties(), 0);
        EXPECT_FALSE (s.undo.canUndo());
        EXPECT_EQ (s.tuning.publishedSlot(), slot);
        EXPECT_TRUE (s.tuning.isTuningStandard());
    }

    // A scale is checked together with the stored map: a map that no longer
    // builds (an edited project file) makes the scale load fail too.
    s.root.setProperty (FenkNoteTuning::kbmKey, "2\n0\n127\n68\n69\n440\n0\n0\nx\n", nullptr);
    juce::String message;
    // The scale text is valid by itself, so the error it returns is about the stored map.
    EXPECT_FALSE (FenkNoteTuning::loadTuningScl (s.root, &s.undo, "d\n1\n2/1\n", {}, message));
    EXPECT_EQ (message, "The keyboard map's reference note is itself unmapped.");
    EXPECT_FALSE (s.root.hasProperty (FenkNoteTuning::sclKey));
    // The map was set without the undo manager, so an undo step here could only come from the
    // refused load.
    EXPECT_FALSE (s.undo.canUndo());
}

//==============================================================================
TEST (NoteTuning, UnmappedKeysAreFilteredWithTheirNoteOffs)
{
    TuningState s;
    s.tuning.prepare();
    s.root.setProperty (FenkNoteTuning::kbmKey, skip61Kbm, nullptr);
    EXPECT_FALSE (s.tuning.tuningAllowsNote (61, 1));
    EXPECT_TRUE (s.tuning.tuningAllowsNote (60, 1));
    s.tuning.updateMtsState (false);

    // Only the note-on for key 61 should go. The controller shows that other messages stay, and
    // the different positions show that the remaining events are not moved.
    auto block = notes ({ { juce::MidiMessage::noteOn (1, 60, 0.5f), 0 },
                          { juce::MidiMessage::noteOn (2, 61, 0.5f), 10 },
                          { juce::MidiMessage::controllerEvent (1, 1, 64), 12 },
                          { juce::MidiMessage::noteOn (1, 62, 0.5f), 20 } });
    const auto* storage = block.data.begin();
    s.tuning.filterUnmappedNotes (block);
    EXPECT_EQ (block.data.begin(), storage); // filtered in place, no reallocation
    EXPECT_EQ (describe (block), describe (notes ({ { juce::MidiMessage::noteOn (1, 60, 0.5f), 0 },
                                                    { juce::MidiMessage::controllerEvent (1, 1, 64), 12 },
                                                    { juce::MidiMessage::noteOn (1, 62, 0.5f), 20 } })));
    // The filter remembers the key so that it can also remove the matching note-off. The count
    // covers keys whose note-off is still awaited.
    EXPECT_TRUE (s.tuning.isKeyFiltered (61));
    EXPECT_EQ (s.tuning.getFilteredKeyCount(), 1);

    // Its later note-off (here as a note-on of velocity 0) goes too; others stay.
    auto later = notes ({ { juce::MidiMessage::noteOff (1, 60), 3 },
                          { juce::MidiMessage (0x91, 61, 0), 5 } });
    s.tuning.filterUnmappedNotes (later);
    EXPECT_EQ (describe (later), describe (notes ({ { juce::MidiMessage::noteOff (1, 60), 3 } })));
    EXPECT_FALSE (s.tuning.isKeyFiltered (61));
    EXPECT_EQ (s.tuning.getFilteredKeyCount(), 0);

    // With the flag clear, a note-off on 61 is not swallowed again.
    auto stray = notes ({ { juce::MidiMessage::noteOff (1, 61), 0 } });
    s.tuning.filterUnmappedNotes (stray);
    EXPECT_EQ (stray.getNumEvents(), 1);

    // A swallowed note-off stays pending after the map is removed.
    auto on = notes ({ { juce::MidiMessage::noteOn (1, 61, 0.5f), 0 } });
    s.tuning.filterUnmappedNotes (on);
    EXPECT_TRUE (on.isEmpty());
    // The tuning is standard again, yet the filter may not skip the next buffer while key 61 is
    // pending. Otherwise a note-off would get through without its note-on.
    s.root.removeProperty (FenkNoteTuning::kbmKey, nullptr);
    // Two note-offs for one removed note-on: the first is swallowed and clears the flag, the
    // second passes at sample 9.
    auto off = notes ({ { juce::MidiMessage::noteOff (1, 61), 0 }, { juce::MidiMessage::noteOff (1, 61), 9 } });
    s.tuning.filterUnmappedNotes (off);
    EXPECT_EQ (describe (off), describe (notes ({ { juce::MidiMessage::noteOff (1, 61), 9 } })));
    EXPECT_EQ (s.tuning.getFilteredKeyCount(), 0);
}

TEST (NoteTuning, FilterLeavesBuffersWithoutWorkAlone)
{
    FenkNoteTuning tuning;
    tuning.prepare();
    // Key 61 is mapped in standard tuning, so both its events have to stay.
    auto block = notes ({ { juce::MidiMessage::noteOn (1, 61, 0.5f), 0 }, { juce::MidiMessage::noteOff (1, 61), 4 } });
    const auto* storage = block.data.begin();
    tuning.filterUnmappedNotes (block);
    EXPECT_EQ (block.data.begin(), storage);
    EXPECT_EQ (block.getNumEvents(), 2);

    // Sysex and short messages pass through a filtering pass untouched.
    juce::ValueTree root ("FENK");
    root.setProperty (FenkNoteTuning::kbmKey, skip61Kbm, nullptr);
    // No listener is attached in this test, so the state is loaded by a direct call.
    tuning.loadFromState (root);
    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x01, 0xF7 };
    // JUCE adds the F0 and F7 bytes itself, so only the two bytes between them are passed.
    auto mixed = notes ({ { juce::MidiMessage::createSysExMessage (sysex + 1, 2), 0 },
                          { juce::MidiMessage::noteOn (1, 61, 0.5f), 1 },
                          { juce::MidiMessage::channelPressureChange (1, 20), 2 } });
    tuning.filterUnmappedNotes (mixed);
    // Two of three events are left: the note-on for key 61 is gone, and the sysex is still first.
    ASSERT_EQ (mixed.getNumEvents(), 2);
    EXPECT_TRUE ((*mixed.begin()).getMessage().isSysEx());
}

//==============================================================================
TEST (NoteTuning, MtsMasterDecidesFrequencyAndFiltering)
{
    // Created before the tuning, which registers with it on construction, and destroyed after the
    // tuning has deregistered.
    fenktest::FakeMtsMaster master;
    TuningState s;
    s.tuning.prepare();
    // The map blocks key 61, which the master allows. The two sources now disagree, so the checks
    // can tell which one decided.
    s.root.setProperty (FenkNoteTuning::kbmKey, skip61Kbm, nullptr);

    EXPECT_TRUE (s.tuning.mtsHasMaster());
    EXPECT_EQ (s.tuning.getMtsScaleName(), "Fake 19-EDO");
    ASSERT_TRUE (s.tuning.updateMtsState (false));
    EXPECT_TRUE (s.tuning.isMtsActiveForUi());

    // The master's tuning, limited to 1..20000 Hz; 0 or NaN fall back to the table.
    EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (88, 1), 880.0);
    master.tuning[100] = 30000.0;
    master.tuning[20] = 0.5;
    master.tuning[30] = 0.0;
    master.tuning[31] = std::nan ("");
    master.tuning[32] = -5.0;
    master.tuning[33] = std::numeric_limits<double>::infinity();
    EXPECT_EQ (s.tuning.tuneNoteToFrequency (100, 1), 20000.0);
    EXPECT_EQ (s.tuning.tuneNoteToFrequency (20, 1), 1.0);
    // Negative and infinite values fall back to the table too. They are not clamped to 1 or 20000
    // Hz.
    for (int k : { 30, 31, 32, 33 })
        EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (k, 1), s.tuning.publishedTable().frequency[k]) << k;
    // The pitch follows the frequency and not the key: key 88 sounds at 880 Hz, twelve semitones
    // above 69, which gives 81.
    EXPECT_NEAR (s.tuning.tunedNotePitch (88, 880.0), 81.0f, 1e-5f);

    // The master, not the table, filters: 61 may sound, 70 may not.
    master.filtered[70] = true;
    EXPECT_TRUE (s.tuning.tuningAllowsNote (61, 1));
    EXPECT_FALSE (s.tuning.tuningAllowsNote (70, 1));
    auto block = notes ({ { juce::MidiMessage::noteOn (1, 61, 0.5f), 0 }, { juce::MidiMessage::noteOn (1, 70, 0.5f), 1 } });
    s.tuning.filterUnmappedNotes (block);
    EXPECT_EQ (describe (block), describe (notes ({ { juce::MidiMessage::noteOn (1, 61, 0.5f), 0 } })));

    // Nearest key: the master's answer, or the table when it has none.
    EXPECT_EQ (s.tuning.nearestTunedNote (880.0), 88);
    for (auto& f : master.filtered)
        f = true;
    // The master now filters all its keys and has no answer, so the table decides and finds 440 Hz
    // at key 69.
    EXPECT_EQ (s.tuning.nearestTunedNote (440.0), 69);

    // Ignoring the master, or losing it, returns to the table next block.
    master.filtered[70] = false;
    // The two ways back to the table are tried apart: first ignoring a master that is still
    // present, then taking the master away.
    FenkNoteTuning::setTuningIgnoreMts (s.root, true);
    EXPECT_FALSE (s.tuning.updateMtsState (false));
    EXPECT_FALSE (s.tuning.isMtsActiveForUi());
    EXPECT_FALSE (s.tuning.tuningAllowsNote (61, 1));
    EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (88, 1), s.tuning.publishedTable().frequency[88]);
    FenkNoteTuning::setTuningIgnoreMts (s.root, false);
    EXPECT_TRUE (s.tuning.updateMtsState (false));
    master.present = false;
    EXPECT_FALSE (s.tuning.updateMtsState (false));
    EXPECT_FALSE (s.tuning.mtsHasMaster());
}

TEST (NoteTuning, MtsChannelFollowsMpeInput)
{
    fenktest::FakeMtsMaster master;
    // Each channel now has a tuning of its own in which key 69 reads 1000 plus the channel number,
    // so the frequency reveals which channel was queried.
    for (auto& m : master.multiChannel)
        m = true;
    FenkNoteTuning tuning;

    // MPE input off: MIDI channel 16 queries channel 15, channel 1 queries 0.
    ASSERT_TRUE (tuning.updateMtsState (false));
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (69, 16), 1015.0);
    // The answer is not needed; the call makes the fake record the channel it was asked for.
    tuning.tuningAllowsNote (69, 16);
    EXPECT_EQ (master.lastChannel, 15);
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (69, 1), 1000.0);
    // Channels outside 1..16 are clamped: 0 queries channel 0 and 40 queries channel 15.
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (69, 0), 1000.0);
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (69, 40), 1015.0);

    // MPE input on: every query carries no channel.
    ASSERT_TRUE (tuning.updateMtsState (true));
    // The shared tuning answers with 440 Hz even though channel 15 has its own table.
    EXPECT_DOUBLE_EQ (tuning.tuneNoteToFrequency (69, 16), 440.0);
    tuning.tuningAllowsNote (69, 16);
    EXPECT_EQ (master.lastChannel, -1);
    tuning.tuningAllowsNote (69, 3);
    EXPECT_EQ (master.lastChannel, -1);
}

TEST (NoteTuning, HeldVoicesFollowTheMasterWithinOneBlock)
{
    fenktest::FakeMtsMaster master;
    TuningState s;
    const double rate = 48000.0;

    std::vector<FenkVoice> voices (5, soundingVoice());
    voices[0].note = 69;
    voices[0].frequency = voices[0].currentFrequency = voices[0].targetFrequency = 440.0;
    voices[1].note = 88;
    voices[1].frequency = 880.0;
    voices[1].currentFrequency = 880.0 * 1.01; // a detuned unison voice
    voices[1].targetFrequency = 880.0 * 1.01;
    // The next three copies must be left alone by retuning: one being killed, one driven by the
    // tracker and one whose envelope is cleared.
    voices[2] = voices[0];
    voices[2].killing = true;
    voices[3] = voices[0];
    voices[3].trackerDriven = true;
    voices[4] = voices[0];
    voices[4].ampEnv.clear();

    // A gliding voice on its way from 440 to 880 Hz.
    FenkVoice gliding = soundingVoice();
    gliding.note = 88;
    gliding.frequency = 880.0;
    gliding.currentFrequency = 440.0;
    gliding.targetFrequency = 880.0;
    // The glide also keeps its position as base-2 logarithms, which have to agree with the plain
    // frequencies.
    gliding.logCurrent = std::log2 (440.0);
    gliding.logTarget = std::log2 (880.0);
    gliding.gliding = true;

    ASSERT_TRUE (s.tuning.updateMtsState (false));
    // A first pass with the master's tuning unchanged. It sets the starting point, so that the
    // later pass reacts only to the new frequencies.
    s.tuning.retuneActiveVoices (voices.data(), 5, rate);
    s.tuning.retuneActiveVoices (&gliding, 1, rate);
    EXPECT_EQ (voices[0].phaseIncrement, 0.0); // 440 -> 440: left alone

    // The master retunes while the notes are held.
    master.tuning[69] = 450.0;
    master.tuning[88] = 900.0;
    ASSERT_TRUE (s.tuning.updateMtsState (false));
    // The same buffers are passed again without a new note-on; the change in the master's tuning
    // alone has to move the voices.
    s.tuning.retuneActiveVoices (voices.data(), 5, rate);
    s.tuning.retuneActiveVoices (&gliding, 1, rate);

    EXPECT_DOUBLE_EQ (voices[0].frequency, 450.0);
    EXPECT_DOUBLE_EQ (voices[0].currentFrequency, 450.0);
    // In numbers, 450 x 2048 / 48000 = 19.2. The increment must be renewed along with the
    // frequency, or the voice would go on sounding at its old pitch.
    EXPECT_DOUBLE_EQ (voices[0].phaseIncrement, 450.0 * 2048.0 / rate);
    // About 69.389, as 450 Hz lies 0.389 semitones above 440.
    EXPECT_NEAR (voices[0].pitch, 69.0 + 12.0 * std::log2 (450.0 / 440.0), 1e-5);
    EXPECT_DOUBLE_EQ (voices[1].frequency, 900.0);
    // Scaled by the note's own ratio 900 / 880, which turns 888.8 into 909 Hz. Writing 900
    // directly would lose the one percent detune.
    EXPECT_NEAR (voices[1].targetFrequency, 900.0 * 1.01, 1e-9);
    for (int i : { 2, 3, 4 })
        EXPECT_DOUBLE_EQ (voices[(size_t) i].frequency, 440.0) << i;
    // Both ends of the glide move by the ratio of key 88: 440 x 900 / 880 = 450. The glide keeps
    // its remaining distance of one octave instead of jumping.
    EXPECT_NEAR (gliding.currentFrequency, 450.0, 1e-9);
    EXPECT_NEAR (gliding.targetFrequency, 900.0, 1e-9);
    EXPECT_NEAR (gliding.logCurrent, std::log2 (450.0), 1e-12);
    EXPECT_NEAR (gliding.logTarget, std::log2 (900.0), 1e-12);

    // With IGNORE MTS-ESP the held voices stay; new notes use the table.
    FenkNoteTuning::setTuningIgnoreMts (s.root, true);
    master.tuning[69] = 460.0;
    EXPECT_FALSE (s.tuning.updateMtsState (false));
    s.tuning.retuneActiveVoices (voices.data(), 5, rate);
    // The held voice neither follows the master to 460 nor falls back to the table's 440.
    EXPECT_DOUBLE_EQ (voices[0].frequency, 450.0);
    EXPECT_DOUBLE_EQ (s.tuning.tuneNoteToFrequency (69, 1), 440.0);
}

TEST (NoteTuning, DeregistersOnce)
{
    fenktest::FakeMtsMaster master;
    {
        FenkNoteTuning tuning;
        EXPECT_EQ (master.registered, 1);
        // Deregistering by hand must stop the destructor from doing it again; a second call would
        // take the fake's count below 0.
        tuning.deregisterMts();
        EXPECT_EQ (master.registered, 0);
        // The master is still present, but a deregistered tuning no longer uses it.
        EXPECT_FALSE (tuning.updateMtsState (false));
    }
    EXPECT_EQ (master.registered, 0);
    {
        // Here the destructor alone has to deregister.
        FenkNoteTuning tuning;
        EXPECT_EQ (master.registered, 1);
    }
    EXPECT_EQ (master.registered, 0);
}

TEST (NoteTuning, FollowsAReplacedStateTree)
{
    TuningState s;
    // A host restore hands the state object a whole new tree.
    juce::ValueTree restored ("FENK");
    restored.setProperty (FenkNoteTuning::kbmKey, skip61Kbm, nullptr);
    restored.setProperty (FenkNoteTuning::ignoreMtsKey, true, nullptr);
    // Assigning to a ValueTree points it at another tree and reports no property change. The
    // listener has to react to the redirection itself and load the new content.
    s.root = restored;
    EXPECT_FALSE (s.tuning.tuningAllowsNote (61, 1));
    EXPECT_TRUE (s.tuning.isIgnoringMts());

    // A child's property of the same name is not the tuning.
    juce::ValueTree child ("listenInput");
    s.root.appendChild (child, nullptr);
    // Listeners on a tree also hear about changes in its children, so the listener must check
    // which tree changed. Taking this empty map as the tuning would let key 61 sound again.
    child.setProperty (FenkNoteTuning::kbmKey, "", nullptr);
    EXPECT_FALSE (s.tuning.tuningAllowsNote (61, 1));

    // Missing properties mean defaults: nothing from the former tree may remain, neither its map
    // nor its ignore setting.
    s.root = juce::ValueTree ("FENK");
    EXPECT_TRUE (s.tuning.isTuningStandard());
    EXPECT_FALSE (s.tuning.isIgnoringMts());
}
