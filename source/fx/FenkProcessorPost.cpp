// The processor's POST operations: thin forwards to its PostSection on the
// processor's own state tree.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::loadPostStateFromTree() { post.loadFromTree (parameters.state); }

void FenkAudioProcessor::setPostBypass (int stage, bool bypassed, juce::UndoManager* undo)
{
    post.setBypass (stage, bypassed, parameters.state, undo);
}

void FenkAudioProcessor::setPostPre (int stage, bool pre, juce::UndoManager* undo)
{
    post.setPre (stage, pre, parameters.state, undo);
}

void FenkAudioProcessor::setPostOrder (const int (&order)[3], juce::UndoManager* undo)
{
    post.setOrder (order, parameters.state, undo);
}

// With a null undo manager the text becomes the live setting only; storePostEqModel can write it
// to the state later.
void FenkAudioProcessor::setPostEqModel (const juce::String& text, juce::UndoManager* undo)
{
    post.setEqModel (text, parameters.state, undo);
}

// Writes the current EQ text into the tree given, which need not be the processor's own.
void FenkAudioProcessor::storePostEqModelTo (juce::ValueTree& tree, juce::UndoManager* undo) const
{
    post.storeEqModelTo (tree, undo);
}

void FenkAudioProcessor::storePostEqModel (juce::UndoManager* undo) { post.storeEqModelTo (parameters.state, undo); }

fenkpost::PostParams& FenkAudioProcessor::snapshotPostParams (fenkpost::PostParams& out) const noexcept
{
    // Overwrites the whole record with response-curved values. The section's own params stay as
    // they are until a record is passed to beginBlock.
    out = post.snapshot ([this] (const std::atomic<float>* raw) { return curveBank.curvedValue (raw); });
    return out;
}
