/*
 * Checks that a processor's saved state comes back whole, and that a blob which cannot be read
 * changes nothing. The tests save and restore through the same two calls a host uses; the helpers
 * unpack a blob to a tree or its XML, which a test alters and wraps again. Equality is mostly
 * judged by saving again and comparing bytes, with separate checks for values kept outside the
 * tree, such as the lock mask, the engine depths and the undo history. Later tests cover trees of
 * older layouts, randomly damaged blobs and routings that are left out of a save.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkStateBlob.h"
#include "state/FenkStateLayout.h"

using namespace fenktest;

namespace
{
// A processor with a bit of everything: parameters, a routing, the lock
// mask, UI keys, section switches, an unknown key, the matrix layout.
void fillState (FenkAudioProcessor& p, juce::int64 seed)
{
    scrambleParameters (p, seed);
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    p.setModDepth (3, modTargetIndexOf ("bright"), -0.25f);
    // Slots count from zero, so this switches on slot 3. Without it the "bright" routing would
    // belong to an inactive slot and be left out of the save.
    p.parameters.state.setProperty ("lfo4Active", true, nullptr);
    p.saveModRoutingsToState (nullptr);
    p.setModSlotPolarity (3, 0);
    // Bits 0, 4 and 11. The mask lives beside the tree, not in it, so a value other than 0 is
    // needed to see it travel through a blob.
    p.presetEdit.presetLockMask = 0x811;
    auto& state = p.parameters.state;
    state.setProperty ("uiScale", 1.25, nullptr);
    state.setProperty ("lfoCollapsed", 1, nullptr);
    state.setProperty ("fxRezPage", 2, nullptr);
    state.setProperty ("ampEnvBypass", true, nullptr);
    // A key the program does not know has to pass through a save and a restore untouched.
    state.setProperty ("someFutureKey", "kept", nullptr);
    juce::ValueTree layout ("modMatrixLayout");
    layout.setProperty ("zoom", 1.5, nullptr);
    juce::ValueTree node ("n");
    node.setProperty ("k", "slot0", nullptr);
    node.setProperty ("moved", true, nullptr);
    layout.appendChild (node, nullptr);
    state.appendChild (layout, nullptr);
}
} // namespace

TEST (SavedState, BlobIsMagicLengthSingleLineXmlAndZero)
{
    FenkAudioProcessor p;
    const auto blob = saveState (p);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // Four magic bytes, four length bytes and the final zero make nine. The check must stop the
    // test here, because the unsigned subtractions below would wrap on a shorter blob.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone, without the eight header bytes and the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_EQ (treeOf (blob).getType().toString(), "FENK");

    // The lock mask is written even though the live tree never held it.
    EXPECT_FALSE (p.parameters.state.hasProperty ("presetLockMask"));
    EXPECT_TRUE (treeOf (blob).hasProperty ("presetLockMask"));
    EXPECT_EQ ((int) treeOf (blob).getProperty ("presetLockMask"), 0);
}

TEST (SavedState, RefusedBlobsChangeNothing)
{
    FenkAudioProcessor p;
    fillState (p, 11);
    p.undoManager.beginNewTransaction();
    // Gives the undo history something to lose. A successful restore clears it, so canUndo staying
    // true shows that a refused blob never got that far.
    p.setModSlotBypassed (2, true, &p.undoManager);
    ASSERT_TRUE (p.undoManager.canUndo());
    const auto before = saveState (p);
    const juce::String good = xmlOf (treeOf (before));

    juce::MemoryBlock garbage (4096);
    juce::Random random (5);
    // The fixed seed makes the same 4096 bytes on each run.
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    juce::MemoryBlock nonUtf8;
    // The header is right: 14 bytes of text follow it, 22 in all. Only the two bytes ff fe make it
    // unreadable. The size is passed explicitly because the literal contains zero bytes.
    nonUtf8.append ("VC2!\x0e\0\0\0<FENK a=\"\xff\xfe\"/>", 22);
    juce::MemoryBlock wrongMagic (before);
    static_cast<char*> (wrongMagic.getData())[2] = '3';

    struct Case { const char* name; juce::MemoryBlock blob; };
    // Each entry breaks one thing. In "half a document" the length field exceeds the data, which
    // is accepted elsewhere, so the refusal has to come from the cut-off XML. 2^31 is the first
    // length that no longer fits a signed 32-bit integer.
    const Case cases[] = {
        { "8 bytes", juce::MemoryBlock (before.getData(), 8) },
        { "length 0", blobAround (good, true, 0) },
        { "length 2^31", blobAround (good, true, 0x80000000LL) },
        { "another root", blobAround ("<OTHER><PARAM id=\"gain\" value=\"3\"/></OTHER>") },
        { "not xml", blobAround ("this is no xml at all") },
        { "half a document", juce::MemoryBlock (before.getData(), before.getSize() / 2) },
        { "wrong magic", wrongMagic },
        { "not utf-8", nonUtf8 },
        { "random bytes", garbage },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        // One processor takes all the cases in turn and is compared with the same first save, so a
        // change left by an earlier case cannot go unnoticed.
        restoreState (p, c.blob);
        EXPECT_EQ (saveState (p), before) << c.name;
        EXPECT_EQ (p.presetEdit.presetLockMask.load(), 0x811) << c.name;
        EXPECT_TRUE (p.undoManager.canUndo()) << c.name;
    }
    // Sizes of zero and below must be turned away too, even when the pointer leads to a good blob.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (before.getData(), -5);
    EXPECT_EQ (saveState (p), before);
}

TEST (SavedState, ReaderAcceptsLowerCaseRootLongLengthAndMissingZero)
{
    FenkAudioProcessor source;
    fenktest::setPlain (source, "gain", -12.0f);
    const auto text = xmlOf (treeOf (saveState (source)));

    // Deviations the reader tolerates. The length 0x7fffffff is the largest signed 32-bit value
    // and far beyond the data, so the reader has to make do with the bytes that are there.
    const struct { const char* name; juce::MemoryBlock blob; } cases[] = {
        { "lower-case root", blobAround (text.replace ("<FENK", "<fenk").replace ("</FENK>", "</fenk>")) },
        { "length beyond the data", blobAround (text, true, 0x7fffffffLL) },
        { "no final zero", blobAround (text, false) },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case, so the gain of -12 can only come from the blob.
        FenkAudioProcessor p;
        restoreState (p, c.blob);
        EXPECT_EQ (plainValue (p, "gain"), -12.0f) << c.name;
        EXPECT_EQ (p.parameters.state.getType().toString(), "FENK") << c.name;
    }
    // A bare header that promises one byte of text and has none is still refused.
    EXPECT_FALSE (fenkstate::readStateBlob ("VC2!\x01\0\0\0", 8));
}

TEST (SavedState, SaveThenRestoreReproducesTheWholeTree)
{
    FenkAudioProcessor p;
    fillState (p, 21);
    const auto saved = saveState (p);

    // Change everything that was saved, with undo steps on the way.
    p.undoManager.beginNewTransaction();
    scrambleParameters (p, 99);
    p.presetEdit.presetLockMask = 3;
    p.parameters.state.setProperty ("uiScale", 2.0, &p.undoManager);
    p.parameters.state.removeProperty ("someFutureKey", &p.undoManager);
    p.parameters.state.removeChild (p.parameters.state.getChildWithName ("modMatrixLayout"), &p.undoManager);
    // Changes the engine without writing the routings to the tree, so the depth of 0.5 expected
    // below shows that the restore reloads the engine as well.
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.0f);
    p.presetEdit.presetDirty = true;

    restoreState (p, saved);
    EXPECT_EQ (saveState (p), saved);
    // The mask, the undo history and the flags are not covered by comparing blobs alone: a restore
    // must set the mask, empty the history and leave neither dirty nor loading state behind.
    EXPECT_EQ (p.presetEdit.presetLockMask.load(), 0x811);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_FALSE (p.presetEdit.loadingState.load());
    EXPECT_EQ ((double) p.parameters.state.getProperty ("uiScale"), 1.25);
    EXPECT_EQ (p.parameters.state.getProperty ("someFutureKey").toString(), "kept");
    EXPECT_TRUE (p.parameters.state.getChildWithName ("modMatrixLayout").isEquivalentTo (
        treeOf (saved).getChildWithName ("modMatrixLayout")));
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) modTargetIndexOf ("cutoff")], 0.5f);
    EXPECT_TRUE (p.sectionFlags.ampEnvBypassed.load());
    EXPECT_EQ (p.modEngine.slots[3].polarity, 0);
    EXPECT_EQ (p.stateLoads.snapRequest.load(), 1);
}

TEST (SavedState, LockMaskTextWithLeadingSpaceRestores)
{
    FenkAudioProcessor p;
    auto tree = treeOf (saveState (p));
    // Attributes come back from XML as text, so the mask has to be parsed from a string, here one
    // that starts with a space.
    tree.setProperty ("presetLockMask", " 1", nullptr);
    restoreState (p, blobAround (xmlOf (tree)));
    EXPECT_EQ (p.presetEdit.presetLockMask.load(), 1);
}

TEST (SavedState, RestoreIntoAnotherInstanceGivesTheSameParametersAndState)
{
    FenkAudioProcessor a;
    fillState (a, 31);
    const auto blob = saveState (a);

    FenkAudioProcessor b;
    // Taken before the restore, so the check counts this one restore and does not depend on what
    // construction did.
    const auto restoresBefore = b.stateLoads.stateRestoreCount.load();
    restoreState (b, blob);
    EXPECT_EQ (b.stateLoads.stateRestoreCount.load(), restoresBefore + 1);
    for (int i = 0; i < a.getParameters().size(); ++i)
    {
        // The cast result is used unchecked: each parameter of the processor has to be a
        // RangedAudioParameter.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (a.getParameters()[i])->getParameterID();
        // Compared exactly, with no tolerance: writing a parameter as text and reading it back
        // must lose nothing.
        EXPECT_EQ (b.parameters.getRawParameterValue (id)->load(), a.parameters.getRawParameterValue (id)->load()) << id;
    }
    EXPECT_FLOAT_EQ (b.modEngine.depth[3][(size_t) modTargetIndexOf ("bright")], -0.25f);
    EXPECT_EQ (saveState (b), blob);
}

TEST (SavedState, RestoreCompletesOldTrees)
{
    FenkAudioProcessor p;
    // Values away from the defaults, still held by the processor when the old tree arrives.
    // Without them a reset to the default would look the same as a parameter left alone.
    fenktest::setPlain (p, "f2_cutoff", 123.0f);
    fenktest::setPlain (p, "f2_resonance", 0.9f);
    fenktest::setPlain (p, "fxRez_sccut", 1.0f);
    fenktest::setPlain (p, "cutoff", 0.3f);
    fenktest::setPlain (p, "bright", 0.8f);

    // A tree from before FILTER 2 and the REZN8R side chain, and without "bright".
    auto tree = treeOf (saveState (p));
    // Runs backwards because removing a child moves the later ones down; a forward loop would skip
    // the next one. Children without an id give an empty string and match none of the names.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto id = tree.getChild (i).getProperty ("id").toString();
        if (id.startsWith ("f2_") || id == "filt2route" || id.startsWith ("fxRez_sc") || id == "bright")
            tree.removeChild (i, nullptr);
    }
    // Moves cutoff away from the saved 0.3, so its return shows that parameters present in the
    // tree are still applied.
    fenktest::setPlain (p, "cutoff", 0.7f);
    restoreState (p, blobAround (xmlOf (tree)));

    EXPECT_EQ (plainValue (p, "f2_cutoff"), defaultPlain (p, "f2_cutoff"));
    EXPECT_EQ (plainValue (p, "f2_resonance"), defaultPlain (p, "f2_resonance"));
    EXPECT_EQ (plainValue (p, "fxRez_sccut"), 0.0f);
    EXPECT_EQ (plainValue (p, "fxRez_scvoices"), defaultPlain (p, "fxRez_scvoices"));
    EXPECT_EQ (plainValue (p, "cutoff"), 0.3f);
    // A missing engine parameter keeps what it had.
    EXPECT_NEAR (plainValue (p, "bright"), 0.8f, 1.0e-6f);
}

TEST (SavedState, OldTreesAreMigratedOnRestore)
{
    FenkAudioProcessor p;
    auto tree = treeOf (saveState (p));
    // Version 0 makes the restore migrate the tree. The pitch depth is then halved, 0.8 to 0.4,
    // and the version becomes 1.
    tree.setProperty ("stateVersion", 0, nullptr);
    juce::ValueTree routes ("modRoutings"), r ("r");
    r.setProperty ("lfo", 0, nullptr);
    r.setProperty ("tgt", "pitch", nullptr);
    r.setProperty ("depth", 0.8, nullptr);
    routes.appendChild (r, nullptr);
    // getChildWithName returns the first match, so a routings node already in the tree has to go
    // before the hand-made one is added.
    tree.removeChild (tree.getChildWithName ("modRoutings"), nullptr);
    tree.appendChild (routes, nullptr);

    restoreState (p, blobAround (xmlOf (tree)));
    EXPECT_EQ ((int) p.parameters.state.getProperty ("stateVersion"), 1);
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) modTargetIndexOf ("pitch")], 0.4f);
}

// Random, truncated and bit-flipped blobs: nothing crashes, and each blob
// either restores whole (the state is then stable: saving and restoring it
// again changes nothing) or changes nothing at all.
TEST (SavedState, DamagedBlobsRestoreWholeOrNotAtAll)
{
    FenkAudioProcessor p;
    fillState (p, 41);
    const auto original = saveState (p);
    // A fixed seed, so a case number in a failure message points to the same blob on the next run.
    juce::Random random (2024);

    int refused = 0, restored = 0;
    // The remainder picks the kind of damage, which gives 75 blobs of each of the four kinds.
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock blob (original);
        // Valid only until the blob is resized, so the truncating case must not use it.
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        switch (i % 4)
        {
            // The new size runs from 0 to one byte less than the original. Losing only the final
            // zero still leaves a readable blob.
            case 0: blob.setSize ((size_t) random.nextInt ((int) original.getSize())); break;
            case 1:
                // One to eight single-bit flips anywhere, the magic and the length included.
                for (int f = 1 + random.nextInt (8); --f >= 0;)
                    bytes[random.nextInt ((int) blob.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));
                break;
            case 2:
                // Keeps the eight header bytes, as the next case does, so the damage reaches the
                // text and is not stopped at the magic or the length.
                bytes[8 + random.nextInt ((int) blob.getSize() - 8)] = (juce::uint8) random.nextInt (256);
                break;
            default:
                random.fillBitsRandomly (bytes + 8, blob.getSize() - 8);
                break;
        }

        const auto before = saveState (p);
        restoreState (p, blob);
        const auto after = saveState (p);
        // The blob reader itself decides which outcome to expect: what it refuses must leave the
        // save unchanged, and what it accepts must restore to a stable state.
        if (! fenkstate::readStateBlob (blob.getData(), (int) blob.getSize()))
        {
            ++refused;
            ASSERT_EQ (after, before) << "case " << i;
            continue;
        }

        ++restored;
        for (auto* param : p.getParameters())
            ASSERT_TRUE (std::isfinite (param->getValue()));
        // Restores the new save and not the damaged blob, whose values may have been corrected on
        // the way in. Only the state that resulted has to reproduce itself.
        restoreState (p, after);
        ASSERT_EQ (saveState (p), after) << "case " << i;
        // Back to the first state, so that each pass starts from the same point; a refused blob
        // leaves it there anyway.
        restoreState (p, original);
    }
    // Both outcomes have to be frequent, or the loop would hardly test one of its two branches.
    EXPECT_GT (refused, 50);
    EXPECT_GT (restored, 50);
}

TEST (SavedState, StateLayoutNames)
{
    // Checks the count and both ends of the list, so its order matters here and not just its
    // content.
    EXPECT_EQ (stateChildTreeNames().size(), 13);
    EXPECT_EQ (stateChildTreeNames()[0], "modRoutings");
    EXPECT_EQ (stateChildTreeNames()[12], "paramCurves");
    for (const auto* key : { "uiScale", "presetLockMask", "tuningIgnoreMts", "lfoCollapsed" })
        EXPECT_TRUE (isUiStateKey (key)) << key;
    // The lookup is case-sensitive, and stored keys that are not UI state, such as stateVersion,
    // must not match.
    for (const auto* key : { "UISCALE", "lfo1Active", "stateVersion", "" })
        EXPECT_FALSE (isUiStateKey (key)) << key;
}

// A tree of the first layout, kept as a fixture: it must keep loading, as a
// host project and as a preset.
TEST (SavedState, FirstLayoutFixtureKeepsLoading)
{
    const auto text = juce::File (FENK_TEST_FIXTURES).getChildFile ("state/version0-preset.xml").loadFileAsString();
    // loadFileAsString gives an empty string when the file cannot be read, so a wrong fixture path
    // stops the test here.
    ASSERT_TRUE (text.isNotEmpty());

    // One set of expectations for both ways of loading; how names the way in a failure message.
    const auto check = [] (FenkAudioProcessor& p, const char* how)
    {
        EXPECT_EQ ((int) p.parameters.state.getProperty ("stateVersion"), 1) << how;
        EXPECT_EQ (plainValue (p, "gain"), -3.0f) << how;
        EXPECT_EQ (plainValue (p, "cutoff"), 0.25f) << how;
        EXPECT_EQ (plainValue (p, "fxRez_sccut"), 0.0f) << how;
        EXPECT_EQ (plainValue (p, "f2_cutoff"), defaultPlain (p, "f2_cutoff")) << how;
        EXPECT_FLOAT_EQ (p.modEngine.depth[1][(size_t) modTargetIndexOf ("pitch")], 0.4f) << how;
        EXPECT_FLOAT_EQ (p.modEngine.depth[1][(size_t) modTargetIndexOf ("asustain")], 0.3f) << how;
        const float attackDepth = p.modEngine.depth[0][(size_t) modTargetIndexOf ("aattack")];
        EXPECT_GT (attackDepth, 0.7f) << how;
        EXPECT_LT (attackDepth, 0.8f) << how;
        EXPECT_TRUE (p.sectionFlags.ampEnvBypassed.load()) << how;
        EXPECT_FALSE (p.isFxBypassed (0)) << how;
    };

    FenkAudioProcessor host;
    restoreState (host, blobAround (text));
    check (host, "host restore");
    // The host route does take over the UI scale of the fixture, unlike the preset route below.
    EXPECT_EQ ((double) host.parameters.state.getProperty ("uiScale"), 3.0);

    FenkAudioProcessor preset;
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (preset.applyStateTree (*xml, 0));
    // applyStateTree is followed by a separate reload before the engine depths are checked; a host
    // restore covers both in one call.
    preset.reloadEngineFromState();
    check (preset, "preset");
    // A preset never brings UI keys.
    EXPECT_FALSE (preset.parameters.state.hasProperty ("uiScale")
                  && (double) preset.parameters.state.getProperty ("uiScale") == 3.0);
}

// Routings a restore prunes (an inactive slot's, FILTER 2's while it is off)
// are not saved, so a restored state saves as the state that was set.
TEST (SavedState, RoutingsARestoreWouldPruneAreNotSaved)
{
    FenkAudioProcessor a;
    fillState (a, 41);
    const int cutoff = modTargetIndexOf ("cutoff"), f2Cutoff = modTargetIndexOf ("f2_cutoff");
    // The test depends on this: with slot 6 active its routing would rightly be saved, and the
    // loop below would fail for the wrong reason.
    ASSERT_FALSE (a.isModSlotActive (6));
    a.setModDepth (6, cutoff, 0.75f);                 // inactive slot
    a.setRouteRemap (6, cutoff, "N 0.0000,0.0000 1.0000,0.5000 | 0.0000 | 1", {}, nullptr);
    a.setModDepth (0, f2Cutoff, 0.5f);                // FILTER 2 is off
    // Puts both kinds of entry into the live tree, so their absence from the blob is due to the
    // save and not to a tree that never had them.
    a.saveModRoutingsToState (nullptr);
    a.saveModRemapsToState (nullptr);

    const auto blob = saveState (a);
    const auto tree = treeOf (blob);
    for (const auto* type : { "modRoutings", "modRemaps" })
        for (const auto& r : tree.getChildWithName (type))
        {
            EXPECT_NE ((int) r.getProperty ("lfo"), 6) << type;
            EXPECT_NE (r.getProperty ("tgt").toString(), "f2_cutoff") << type;
        }
    // The live state keeps them (the engine still has the depths).
    EXPECT_FLOAT_EQ (a.modEngine.depth[6][(size_t) cutoff], 0.75f);

    FenkAudioProcessor b;
    restoreState (b, blob);
    // If the pruned entries were in the first blob, the restore would drop them and this second
    // save would come out different.
    EXPECT_EQ (saveState (b), blob);
    EXPECT_FLOAT_EQ (b.modEngine.depth[3][(size_t) modTargetIndexOf ("bright")], -0.25f);

    // With FILTER 2 on, its routing is kept and restored.
    a.setFilter2Active (true, nullptr);
    // Set once more and written to the tree after the switch, since the routing counts only while
    // FILTER 2 is on.
    a.setModDepth (0, f2Cutoff, 0.5f);
    a.saveModRoutingsToState (nullptr);
    FenkAudioProcessor c;
    restoreState (c, saveState (a));
    EXPECT_FLOAT_EQ (c.modEngine.depth[0][(size_t) f2Cutoff], 0.5f);
    // Saves are compared here, not live trees: slot 6 is still inactive in the first processor,
    // and only a save leaves its routing out.
    EXPECT_EQ (saveState (c), saveState (a));
}
