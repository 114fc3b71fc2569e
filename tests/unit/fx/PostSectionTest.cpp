#include <gtest/gtest.h>
#include "fx/FenkPostSection.h"
#include "processor/FenkAudioProcessor.h"

#include <cmath>

using namespace fenkpost;

namespace
{
auto plain = [] (const std::atomic<float>* raw) { return raw->load(); };

juce::AudioBuffer<float> constant (int n, float value)
{
    juce::AudioBuffer<float> b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, n);
    return b;
}

void runBlock (PostSection& post, juce::AudioBuffer<float>& b)
{
    post.beginBlock (plain);
    post.runPass (1, b, 2, true);
    post.runPass (0, b, 2, false);
    post.runLimiter (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples());
}
} // namespace

TEST (PostSection, SettersWriteFlagsAndUndoableStateKeys)
{
    PostSection post;
    juce::ValueTree state ("FENK");
    juce::UndoManager undo;
    EXPECT_TRUE (post.isLimiterBypassed());
    EXPECT_FALSE (post.isMasterBypassRequested());

    post.setBypass (stageLimit, false, state, &undo);
    post.setBypass (stageEq, false, state, &undo);
    post.setBypass (7, false, state, &undo); // ignored
    post.setPre (stageImage, true, state, &undo);
    post.setPre (3, true, state, &undo);     // the limiter has no PRE flag
    const int order[3] = { 1, 2, 0 };
    post.setOrder (order, state, &undo);

    EXPECT_FALSE (post.isLimiterBypassed());
    EXPECT_FALSE (post.chain.isBypassed (stageEq));
    EXPECT_TRUE (post.chain.isPre (stageImage));
    EXPECT_EQ (post.chain.getOrder(), (std::array<int, 3> { 1, 2, 0 }));
    EXPECT_FALSE ((bool) state.getProperty ("postBypass3"));
    EXPECT_TRUE ((bool) state.getProperty ("postPre2"));
    EXPECT_FALSE (state.hasProperty ("postPre3"));
    EXPECT_FALSE (state.hasProperty ("postBypass7"));
    EXPECT_EQ ((int) state.getProperty ("postOrder0"), 1);

    // The state round trip: a second section loads what the first one wrote.
    PostSection other;
    other.loadFromTree (state);
    EXPECT_FALSE (other.isLimiterBypassed());
    EXPECT_FALSE (other.chain.isBypassed (stageEq));
    EXPECT_TRUE (other.chain.isBypassed (stageComp));
    EXPECT_EQ (other.chain.getOrder(), (std::array<int, 3> { 1, 2, 0 }));
}

TEST (PostSection, EqModelTextIsStoredAndStateTouchedOnlyWithUndo)
{
    PostSection post;
    juce::ValueTree state ("FENK");
    juce::UndoManager undo;
    post.setEqModel ("E 0 | N PEAK,1000,3,1,1", state, nullptr); // a drag in progress
    EXPECT_EQ (post.eqModelText(), juce::String ("E 0 | N PEAK,1000,3,1,1"));
    EXPECT_FALSE (state.getChildWithName ("postEq").isValid());

    post.setEqModel ("E 1", state, &undo); // the finished edit
    EXPECT_EQ (state.getChildWithName ("postEq").getProperty ("model").toString(), juce::String ("E 1"));
    post.prepare (48000.0, 64, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ (post.chain.getEq().currentModel().mode, 1);

    juce::ValueTree copy ("FENK");
    post.storeEqModelTo (copy, nullptr);
    EXPECT_EQ (copy.getChildWithName ("postEq").getProperty ("model").toString(), juce::String ("E 1"));

    // A state without "postEq" loads the default model and an empty text.
    post.loadFromTree (juce::ValueTree ("FENK"));
    EXPECT_TRUE (post.eqModelText().isEmpty());
    post.prepare (48000.0, 64, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ (post.chain.getEq().currentModel(), FenkEqModel());
}

TEST (PostSection, UndoAndRedoOfTheStoredEqTextMakeItTheSettingAgain)
{
    juce::ValueTree state ("FENK");
    juce::UndoManager undo;
    PostSection post;
    post.attachTo (state);
    post.setEqModel ("E 0 | N PEAK,1000,3,1,1", state, &undo);
    undo.beginNewTransaction ("Edit EQ");
    post.setEqModel ("E 1", state, &undo);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (post.eqModelText(), juce::String ("E 0 | N PEAK,1000,3,1,1"));
    post.prepare (48000.0, 64, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ (post.chain.getEq().currentModel().mode, 0);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (post.eqModelText(), juce::String ("E 1"));

    // Undoing the first store removes the child: back to no text (the default model).
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (state.getChildWithName ("postEq").isValid());
    EXPECT_TRUE (post.eqModelText().isEmpty());
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (post.eqModelText(), juce::String ("E 0 | N PEAK,1000,3,1,1"));
}

TEST (PostSection, MasterBypassFollowsTheStateTree)
{
    juce::ValueTree state ("FENK"); // outlives the section that follows it
    juce::UndoManager undo;
    PostSection post;
    post.attachTo (state);
    state.setProperty ("postMasterBypass", true, &undo);
    EXPECT_TRUE (post.isMasterBypassRequested());
    undo.undo();
    EXPECT_FALSE (post.isMasterBypassRequested());

    // A replaced tree (the host's state restore) reloads every POST key.
    juce::ValueTree restored ("FENK");
    restored.setProperty ("postMasterBypass", true, nullptr);
    restored.setProperty ("postBypass3", false, nullptr);
    state = restored;
    EXPECT_TRUE (post.isMasterBypassRequested());
    EXPECT_FALSE (post.isLimiterBypassed());
}

TEST (PostSection, BlockPathRunsChainAndLimiterWithTheBypasses)
{
    FenkAudioProcessor processor;
    PostSection post;
    post.bindParameters (processor.parameters);
    juce::ValueTree state ("FENK");
    post.prepare (48000.0, 512, nullptr, nullptr, nullptr, nullptr);
    const int L = post.limiter.getLookAhead();

    // Defaults: everything bypassed, the output is the input delayed by L.
    auto quiet = constant (512, 0.25f);
    runBlock (post, quiet);
    EXPECT_EQ (quiet.getSample (0, L - 1), 0.0f);
    EXPECT_EQ (quiet.getSample (0, L), 0.25f);

    // Limiter on at the default ceiling (-0.3 dB): once its 15 ms fade-in is
    // over, a loud block is held under it.
    post.setBypass (stageLimit, false, state, nullptr);
    const float ceiling = std::pow (10.0f, -0.3f / 20.0f);
    for (int b = 0; b < 4; ++b)
    {
        auto loud = constant (512, 2.0f);
        runBlock (post, loud);
        if (b >= 2)
        {
            EXPECT_LE (loud.getMagnitude (0, 512), ceiling * 1.00001f);
        }
    }
    EXPECT_TRUE (post.limiter.isActive());

    // The master bypass switches the limiter off as well.
    state.setProperty ("postMasterBypass", true, nullptr);
    post.loadFromTree (state);
    for (int b = 0; b < 4; ++b)
    {
        auto loud = constant (512, 2.0f);
        runBlock (post, loud);
    }
    EXPECT_FALSE (post.limiter.isActive());

    post.clearAfterNonFinite();
    EXPECT_EQ (post.master.masterFade, 0.0f);
}
