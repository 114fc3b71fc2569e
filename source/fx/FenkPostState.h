#pragma once

// The POST section's keys in the saved state: properties of the state root
// ("postMasterBypass", "postBypass" + stage 0..3, "postPre" + stage 0..2,
// "postOrder" + slot 0..2) and the child "postEq" with its "model" text.
// Message thread.

#include "fx/FenkPostChain.h"
#include <juce_data_structures/juce_data_structures.h>

namespace fenkpost
{
struct PostStateValues
{
    bool masterBypass = false;
    bool bypass[4] { true, true, true, true }; // COMP, EQ, IMAGE, LIMIT
    bool pre[3] { false, false, false };
    int order[3] { 0, 1, 2 };
    juce::String eqText; // empty: the default model
};

juce::Identifier postOrderKey (int slot);

// Reads every POST key with its default. A stored order that is not a
// permutation of 0, 1, 2 reads as 0, 1, 2.
PostStateValues readPostState (const juce::ValueTree& state);

// Puts bypass 0..2, PRE and order into the chain and parses the EQ text into
// its EQ stage (a drawn curve is rebuilt on this thread). The master bypass
// and the limiter bypass belong to the caller.
void applyPostStateToChain (const PostStateValues& values, PostChain& chain);

// Gets or creates the child "postEq" (through the undo manager when given) and
// sets its "model" property to the text.
void storeEqModelText (juce::ValueTree& state, const juce::String& text, juce::UndoManager* undo);
} // namespace fenkpost
