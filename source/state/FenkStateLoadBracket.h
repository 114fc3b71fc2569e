#pragma once

#include "state/FenkLoadIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class FenkAudioProcessor;

// One whole-patch operation's bracket around a whole-state change, opened by
// constructing it: the state and its identity from before taken for the undo
// step (the parameters' values written into it outside the undo history), the audio faded out (state swap), and the
// parameter and state listeners kept from marking the patch modified. The
// operation then changes the state and calls commit, which syncs the tree
// with the parameters, sets the modified mark, closes the swap and records
// one load undo step from the state before to now. A bracket destroyed
// without commit (an operation that changed nothing) closes the swap and
// restores the flags, with no undo step. Message thread.
//
// An operation that already holds the point its undo returns to (the patch
// from before a run of browser auditions) hands it in instead; an invalid
// state there records no step (an audition load). Operations whose own
// processor call fades the audio (a sample import) or that change no whole
// state (an append into free MOD slots) open the bracket with less.
//
// An operation made of the processor's own setters, which save what they
// change through the undo manager as they go (the randomizers), opens it in
// its own transaction instead: no swap and no snapshots; the changes land in
// one transaction of the step's name that starts with the identity from
// before, so that undoing it puts back the sound and the modified mark
// together. Destroyed without commit, it takes that transaction back and
// the redo steps from before it return.
class FenkStateLoadBracket
{
public:
    // What the bracket holds around the change.
    enum class Hold
    {
        swapAndLoading,   // the state swap and the loading flag
        loadingOnly,      // the loading flag; the operation fades the audio itself
        nothing           // neither: the operation's own calls bracket their changes
    };
    // The point the undo step returns to.
    struct Before
    {
        juce::ValueTree state;
        FenkLoadIdentity identity;
    };

    FenkStateLoadBracket (FenkAudioProcessor& processor, juce::String undoName, juce::int32 abSideBefore = -1,
                          Hold hold = Hold::swapAndLoading);
    FenkStateLoadBracket (FenkAudioProcessor& processor, juce::String undoName, Before before,
                          Hold hold = Hold::swapAndLoading);
    // The changes recorded by the undo manager in one named transaction
    // (see above); the loading flag is held.
    struct OwnTransaction {};
    FenkStateLoadBracket (FenkAudioProcessor& processor, juce::String undoName, OwnTransaction);
    ~FenkStateLoadBracket();

    FenkStateLoadBracket (const FenkStateLoadBracket&) = delete;
    FenkStateLoadBracket& operator= (const FenkStateLoadBracket&) = delete;

    // The full state the bracket opened on.
    const juce::ValueTree& stateBefore() const noexcept { return before; }
    // Closes the bracket: `modified` becomes the modified mark, `abSideAfter`
    // (1 A, 0 B, -1 none) the A/B side the step's redo restores. Once.
    void commit (bool modified, juce::int32 abSideAfter = -1);
    // The step's name, when it is known only after the change (a preset's name).
    void rename (juce::String undoName) { name = std::move (undoName); }

private:
    void open (Hold hold);
    void close();
    void openTransaction();
    void commitTransaction (bool modified);

    // The identities an own transaction's first action restores: `after`
    // is known only at commit (until then a redo restores `before`).
    struct TransactionSides
    {
        FenkLoadIdentity before, after;
    };

    FenkAudioProcessor& processor;
    juce::String name;
    juce::ValueTree before;
    FenkLoadIdentity beforeIdentity;
    bool swapping = false, holdsLoading = false;
    bool wasLoading = false;
    bool isOpen = true;
    std::shared_ptr<TransactionSides> transaction;
};
