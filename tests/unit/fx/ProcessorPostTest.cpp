/*
 * Checks that POST settings start bypassed, that edits land in the processor's state tree, and
 * that a saved state carries them to a second processor. The second one must call
 * loadPostStateFromTree after restoring, before its chain is read.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

TEST (ProcessorPost, StartsFromTheDefaultsAndEditsTheOwnState)
{
    FenkAudioProcessor p;
    EXPECT_TRUE (p.post.isLimiterBypassed());
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE (p.post.chain.isBypassed (s));

    p.setPostBypass (1, false, &p.undoManager);
    p.setPostEqModel ("E 0 | N PEAK,1000,3,1,1", &p.undoManager);
    EXPECT_FALSE ((bool) p.parameters.state.getProperty ("postBypass1"));
    EXPECT_EQ (p.parameters.state.getChildWithName ("postEq").getProperty ("model").toString(),
               juce::String ("E 0 | N PEAK,1000,3,1,1"));

    // A second processor restored from this state loads the same POST settings.
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    FenkAudioProcessor q;
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    q.loadPostStateFromTree();
    EXPECT_FALSE (q.post.chain.isBypassed (1));
    EXPECT_EQ (q.post.eqModelText(), juce::String ("E 0 | N PEAK,1000,3,1,1"));

    // The 0.9 put in beforehand must not survive: the returned snapshot has to read 0.5, the
    // parameter's own value.
    fenkpost::PostParams params;
    params.compDepth = 0.9f;
    EXPECT_FLOAT_EQ (p.snapshotPostParams (params).compDepth, 0.5f);
    EXPECT_NEAR (params.limCeiling, -0.3f, 1.0e-4f);
}
