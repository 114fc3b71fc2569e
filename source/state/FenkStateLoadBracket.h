#pragma once

#include "state/FenkLoadIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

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
class FenkStateLoadBracket
{
public:
    FenkStateLoadBracket (FenkAudioProcessor& processor, juce::String undoName, juce::int32 abSideBefore = -1);
    ~FenkStateLoadBracket();

    FenkStateLoadBracket (const FenkStateLoadBracket&) = delete;
    FenkStateLoadBracket& operator= (const FenkStateLoadBracket&) = delete;

    // The full state the bracket opened on.
    const juce::ValueTree& stateBefore() const noexcept { return before; }
    // Closes the bracket: `modified` becomes the modified mark, `abSideAfter`
    // (1 A, 0 B, -1 none) the A/B side the step's redo restores. Once.
    void commit (bool modified, juce::int32 abSideAfter = -1);

private:
    void close();

    FenkAudioProcessor& processor;
    const juce::String name;
    juce::ValueTree before;
    FenkLoadIdentity beforeIdentity;
    bool wasLoading = false;
    bool open = true;
};
