/*
 * Runs the processor's load undo from recording to undo and redo and reads the outcome back from
 * parameters, source-file fields, undo manager and the pending identity. A test makes the change
 * of sound itself and only then records it, so the order is capture, change, capture,
 * commitLoadUndo. An undo or redo puts the sound back at once but leaves the identity waiting
 * until takePendingLoadIdentity collects it. The processor also keeps the newest after-snapshot
 * between commits, which links one recorded load to the next.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkSnapshotUndo.h"
#include "support/FenkProcessorTestUtils.h"

#include <array>
#include <cstring>
#include <limits>

// Load undo: one step of two packed full states and the load identities
// around a change of the whole sound.

namespace
{
using Identity = FenkAudioProcessor::LoadIdentity;

// The three source fields keep their defaults, so two identities built here can differ only in
// path, name, modified mark and A/B side.
Identity identity (const juce::String& path, const juce::String& name, bool modified, int abSlot = -1)
{
    Identity id;
    id.presetPath = path;
    id.meta.name = name;
    id.modified = modified;
    id.abSlot = abSlot;
    return id;
}

// getValue gives 0 to 1 and convertFrom0to1 maps it into the parameter's own range, so the result
// compares directly with what setPlain was given. The ID must exist, because the pointer is used
// without a check.
float plain (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

// States are compared as text because == on two ValueTrees asks whether they share one node, not
// whether their contents match.
juce::String xmlOf (const juce::ValueTree& tree)
{
    return tree.toXmlString (juce::XmlElement::TextFormat().singleLine());
}
} // namespace

TEST (LoadUndo, EqualStatesWithEqualIdentitiesRecordNothing)
{
    FenkAudioProcessor p;
    p.undoManager.clearUndoHistory();
    // Two captures with nothing changed between them: the commits below must find them equal by
    // content, not only when the same tree is passed twice.
    const auto a = p.captureFullState();
    const auto b = p.captureFullState();
    const auto id = identity ("/presets/A.fenkpreset", "A", false, 1);

    EXPECT_FALSE (p.commitLoadUndo ("Load Preset: A", a, a, id, id));
    EXPECT_FALSE (p.commitLoadUndo ("Load Preset: A", a, b, id, id));
    EXPECT_FALSE (p.undoManager.canUndo());

    // Invalid trees never record, whatever the identities say.
    EXPECT_FALSE (p.commitLoadUndo ("bad", {}, b, id, identity ({}, {}, true)));
    // The identities differ here (clean against modified), so the missing tree alone can be the
    // reason for the refusal.
    EXPECT_FALSE (p.commitLoadUndo ("bad", a, {}, id, identity ({}, {}, true)));
    EXPECT_FALSE (p.undoManager.canUndo());

    // The same sound with another A/B side, modified mark, path or name:
    // one step each.
    struct Case { const char* what; Identity after; };
    // Each case changes one field of id. The last two change only a letter's case, so path and
    // name have to be compared case-sensitively.
    const Case cases[] = {
        { "A/B side", identity ("/presets/A.fenkpreset", "A", false, 0) },
        { "modified", identity ("/presets/A.fenkpreset", "A", true, 1) },
        { "path case", identity ("/presets/a.fenkpreset", "A", false, 1) },
        { "name case", identity ("/presets/A.fenkpreset", "a", false, 1) },
    };
    for (const auto& c : cases)
    {
        // Without this, the step of the case before would satisfy canUndo even if this commit
        // recorded nothing.
        p.undoManager.clearUndoHistory();
        EXPECT_TRUE (p.commitLoadUndo (juce::String ("Step ") + c.what, a, b, id, c.after)) << c.what;
        EXPECT_TRUE (p.undoManager.canUndo()) << c.what;
        EXPECT_EQ (p.undoManager.getUndoDescription(), juce::String ("Step ") + c.what);
        // Zero means that an edit made after the commit cannot join the step and be undone
        // together with it.
        EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0) << c.what;   // a new one began
    }

    // Only the metadata's name counts of the metadata.
    auto other = id;
    other.meta.author = "Someone else";
    p.undoManager.clearUndoHistory();
    EXPECT_FALSE (p.commitLoadUndo ("same", a, b, id, other));
}

TEST (LoadUndo, UndoAndRedoRestoreTheSoundTheMarkAndTheSourceFile)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "bright", 0.1f);
    p.setSourceFileRef ("/samples/a.wav", "hashA", "sample");
    // Set after the edits, so that the identity read below has a known mark whatever the edits did
    // to it.
    p.presetEdit.presetDirty = true;
    const auto before = p.captureFullState();
    // The live identity brings the modified mark and the source kind, which the asserts check;
    // path and name are filled in by hand to stand for a loaded preset.
    auto beforeId = p.currentLoadIdentity();
    beforeId.presetPath = "/presets/A.fenkpreset";
    beforeId.meta.name = "A";
    ASSERT_TRUE (beforeId.modified);
    ASSERT_EQ (beforeId.sourceKind, "sample");

    // The load: another sound, no source file, clean.
    fenktest::setPlain (p, "bright", 0.3f);
    p.clearSourceFile();
    p.presetEdit.presetDirty = false;
    const auto after = p.captureFullState();
    const auto afterId = identity ("/presets/B.fenkpreset", "B", false, 0);
    p.undoManager.clearUndoHistory();
    ASSERT_TRUE (p.commitLoadUndo ("Load Preset: B", before, after, beforeId, afterId));

    // Recording re-applies nothing and leaves nothing pending.
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.3f);
    EXPECT_FALSE (p.takePendingLoadIdentity().has_value());

    // Both changes come after the commit and belong to neither snapshot. The undo has to override
    // the source file and leave the UI key alone.
    p.parameters.state.setProperty ("uiScale", 1.5, nullptr);
    p.setSourceFileRef ("/samples/b.wav", "hashB", "sample");
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.1f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.sourceFilePath(), "/samples/a.wav");
    EXPECT_EQ (p.sourceFile.sourceFileHash, "hashA");
    EXPECT_EQ (p.sourceFile.sourceFileKind, "sample");
    // A reference has path, hash and kind but no embedded bytes, so the size stays 0.
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_EQ ((double) p.parameters.state.getProperty ("uiScale"), 1.5);   // UI keys stay

    auto pending = p.takePendingLoadIdentity();
    ASSERT_TRUE (pending.has_value());
    EXPECT_EQ (pending->presetPath, "/presets/A.fenkpreset");
    EXPECT_EQ (pending->meta.name, "A");
    EXPECT_EQ (pending->abSlot, -1);
    EXPECT_FALSE (p.takePendingLoadIdentity().has_value());   // handed out once

    // Embeds four bytes before the redo. The after side has no source file, so the redo must clear
    // bytes, name and kind as well as the path.
    p.setSourceFileData ("RIFF", 4, "a.wav");
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.3f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_TRUE (p.sourceFilePath().isEmpty());
    EXPECT_TRUE (p.sourceFile.sourceFileKind.isEmpty());
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_TRUE (p.sourceFileName().isEmpty());
    pending = p.takePendingLoadIdentity();
    ASSERT_TRUE (pending.has_value());
    EXPECT_EQ (pending->presetPath, "/presets/B.fenkpreset");
    EXPECT_EQ (pending->abSlot, 0);
}

// Loads A -> B -> C with nothing changed between them: the after-snapshot of
// the first step is the before-snapshot of the second (three, not four).
TEST (LoadUndo, ConsecutiveLoadsShareTheirSnapshot)
{
    FenkAudioProcessor p;
    p.undoManager.clearUndoHistory();
    EXPECT_EQ (p.loadUndo.loadUndoSnapshot, nullptr);

    const auto stateA = p.captureFullState();
    fenktest::setPlain (p, "bright", 0.5f);
    const auto stateB = p.captureFullState();
    ASSERT_TRUE (p.commitLoadUndo ("Load Preset: B", stateA, stateB, identity ("/A", "A", false),
                                   identity ("/B", "B", false)));
    // Taking a copy of the pointer keeps the snapshot alive and adds one to its use count.
    const auto snapshotB = p.loadUndo.loadUndoSnapshot;
    ASSERT_NE (snapshotB, nullptr);
    EXPECT_EQ (snapshotB.use_count(), 3);   // this test, the processor, step 1's redo

    fenktest::setPlain (p, "bright", 0.2f);
    const auto stateC = p.captureFullState();
    // stateB is passed again as the before-state, so its snapshot is reused. The count goes from 3
    // to 4 with step 2's undo and back to 3 when the processor moves on to the snapshot of C.
    ASSERT_TRUE (p.commitLoadUndo ("Load Preset: C", stateB, stateC,
                                   identity ("/B", "B", false), identity ("/C", "C", false)));
    EXPECT_NE (p.loadUndo.loadUndoSnapshot, snapshotB);
    // This test, step 1's redo and step 2's undo.
    EXPECT_EQ (snapshotB.use_count(), 3);

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.5f);
    // The first undo left "/B" pending and nobody took it. The second replaces it, so only "/A" is
    // handed out.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.takePendingLoadIdentity()->presetPath, "/A");
    ASSERT_TRUE (p.undoManager.redo());
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.2f);
    EXPECT_EQ (p.takePendingLoadIdentity()->presetPath, "/C");

    // A before-state that is not the last after-state gets its own snapshot.
    fenktest::setPlain (p, "bright", 0.7f);
    // Held by this test, the processor and step 2's redo. The edit to 0.7 makes the next
    // before-state differ from C, so the commit adds no owner, and the processor's switch to a
    // newer snapshot brings the count from 3 to 2.
    const auto last = p.loadUndo.loadUndoSnapshot;
    ASSERT_TRUE (p.commitLoadUndo ("Reset", p.captureFullState(), stateA, identity ("/C", "C", true), {}));
    EXPECT_EQ (last.use_count(), 2);   // this test and step 2's redo
}

TEST (LoadUndo, StepUnitsAreBothSizesPlus2049Clamped)
{
    // Worked sums: 0 + 0 + 2049 = 2049 and 1000 + 234 + 2049 = 3283. Two sizes of 1.5 billion pass
    // the limit and give 2000000000, which still fits the int in which JUCE counts undo units.
    EXPECT_EQ (fenksnap::stepUnits (0, 0), 2049);
    EXPECT_EQ (fenksnap::stepUnits (1000, 234), 3283);
    EXPECT_EQ (fenksnap::stepUnits (1500000000u, 1500000000u), 2000000000);
    // In size_t this sum would wrap round to 4 and come out as a tiny step, so the overflow has to
    // be caught and not just the total clamped.
    EXPECT_EQ (fenksnap::stepUnits (std::numeric_limits<size_t>::max(), 5), 2000000000);
}

// A snapshot that does not unpack changes nothing, the identity included.
TEST (LoadUndo, ASnapshotThatDoesNotUnpackChangesNothing)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "bright", 0.8f);
    p.setSourceFileRef ("/samples/a.wav", "h", "sample");
    p.presetEdit.presetDirty = true;
    const auto state = xmlOf (p.captureFullState());
    const auto restores = p.stateLoads.stateRestoreCount.load();

    const auto packText = [] (const char* text)
    {
        fenksnap::Packed packed;
        {
            // The inner scope is needed: the compressor writes its last bytes when destroyed, and
            // the memory stream then trims the block to the written length. Both must be gone
            // before packed is returned.
            juce::MemoryOutputStream out (packed.bytes, false);
            juce::GZIPCompressorOutputStream zip (out, 6, 15);
            zip.write (text, strlen (text));
        }
        return packed;
    };
    fenksnap::Packed empty, garbage;
    garbage.bytes.append ("not a zlib stream at all", 24);
    const auto notXml = packText ("no markup at all");
    const auto otherTree = packText ("<OTHER a=\"1\"/>");   // not a state of this program
    // Each input fails at a later stage: no bytes, bytes that do not decompress, text that is not
    // XML, and XML with a foreign root.
    for (const auto* packed : std::array<const fenksnap::Packed*, 4> { &empty, &garbage, &notXml, &otherTree })
    {
        // This identity is clean and has another path, so a partly applied side would show as a
        // cleared mark or a pending identity.
        p.restoreLoadSide (*packed, identity ("/other", "Other", false, 0));
        EXPECT_EQ (xmlOf (p.captureFullState()), state);
        EXPECT_TRUE (p.presetEdit.presetDirty.load());
        EXPECT_EQ (p.sourceFilePath(), "/samples/a.wav");
        EXPECT_FALSE (p.takePendingLoadIdentity().has_value());
        EXPECT_EQ (p.stateLoads.stateRestoreCount.load(), restores);
    }
}

// Section applies and sample imports record through the same step: their
// undo gives back the identity of the preset that was loaded.
TEST (LoadUndo, ChangesAsOneStepCarryTheLoadedPreset)
{
    FenkAudioProcessor p;
    const auto stateA = p.captureFullState();
    // The states are equal and the identities are not, which is enough to record a step and makes
    // A the loaded preset.
    ASSERT_TRUE (p.commitLoadUndo ("Load Preset: A", stateA, stateA, {}, identity ("/presets/A", "A", false)));
    p.presetEdit.presetDirty = false;

    // No identity is passed in. The step takes its preset from the commit above, with the mark
    // clean before the callback and set after it.
    ASSERT_TRUE (p.changeAsOneUndoStep ("Apply FILTER section: X", [&]
    {
        fenktest::setPlain (p, "bright", 0.6f);
        return true;
    }));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Apply FILTER section: X");
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    ASSERT_TRUE (p.undoManager.undo());
    auto pending = p.takePendingLoadIdentity();
    ASSERT_TRUE (pending.has_value());
    EXPECT_EQ (pending->presetPath, "/presets/A");
    EXPECT_FALSE (pending->modified);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.takePendingLoadIdentity()->meta.name, "A");
}

TEST (LoadUndo, IdentityCopiesAndMoves)
{
    auto a = identity ("/p/a", "A", true, 1);
    a.sourcePath = "/s";
    a.sourceHash = "h";
    a.sourceKind = "wavetable";
    Identity b;
    // Assigns to an existing object, so the copy assignment runs and not the copy constructor; the
    // same holds for the move below.
    b = a;
    EXPECT_TRUE (b.sameAs (a));
    Identity c;
    c = std::move (b);
    EXPECT_TRUE (c.sameAs (a));
    EXPECT_TRUE (b.presetPath.isEmpty());   // swapped with the empty one
    EXPECT_EQ (Identity().abSlot, -1);
    EXPECT_FALSE (Identity().modified);
}
