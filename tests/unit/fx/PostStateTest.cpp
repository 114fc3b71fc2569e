#include <gtest/gtest.h>
#include "fx/FenkPostState.h"

using namespace fenkpost;

TEST (PostState, MissingKeysLoadTheDefaults)
{
    juce::ValueTree state ("FENK");
    const auto v = readPostState (state);
    EXPECT_FALSE (v.masterBypass);
    for (bool b : v.bypass)
        EXPECT_TRUE (b);
    for (bool p : v.pre)
        EXPECT_FALSE (p);
    EXPECT_EQ (v.order[0], 0);
    EXPECT_EQ (v.order[1], 1);
    EXPECT_EQ (v.order[2], 2);
    EXPECT_TRUE (v.eqText.isEmpty());

    PostChain chain;
    chain.setBypassed (0, false);
    chain.setEqModel (FenkEqModel { FenkEqModel::EmptyTag {} });
    applyPostStateToChain (v, chain);
    chain.prepare (48000.0, 64); // the audio side takes the published model
    EXPECT_TRUE (chain.isBypassed (0));
    EXPECT_EQ (chain.getEq().currentModel(), FenkEqModel());
}

TEST (PostState, StoredValuesLoadAndBadOrdersFallBackToIdentity)
{
    juce::ValueTree state ("FENK");
    state.setProperty ("postMasterBypass", true, nullptr);
    state.setProperty ("postBypass1", false, nullptr);
    state.setProperty ("postBypass3", false, nullptr);
    state.setProperty ("postPre2", true, nullptr);
    state.setProperty ("postOrder0", 2, nullptr);
    state.setProperty ("postOrder1", 0, nullptr);
    state.setProperty ("postOrder2", 1, nullptr);
    juce::ValueTree eq ("postEq");
    eq.setProperty ("model", "E 0 | N PEAK,1000,3,1,1", nullptr);
    state.appendChild (eq, nullptr);

    const auto v = readPostState (state);
    EXPECT_TRUE (v.masterBypass);
    EXPECT_TRUE (v.bypass[0]);
    EXPECT_FALSE (v.bypass[1]);
    EXPECT_FALSE (v.bypass[3]);
    EXPECT_TRUE (v.pre[2]);
    EXPECT_EQ (v.order[0], 2);
    EXPECT_EQ (v.order[2], 1);
    EXPECT_EQ (v.eqText, juce::String ("E 0 | N PEAK,1000,3,1,1"));

    PostChain chain;
    applyPostStateToChain (v, chain);
    chain.prepare (48000.0, 64);
    EXPECT_EQ (chain.getOrder(), (std::array<int, 3> { 2, 0, 1 }));
    EXPECT_FALSE (chain.isBypassed (1));
    EXPECT_TRUE (chain.isPre (2));
    EXPECT_EQ (chain.getEq().currentModel().bandCount(), 1);

    struct Case
    {
        juce::var slot0, slot1, slot2;
    };
    const Case bad[] = { { 2, 2, 1 }, { 0, 1, 5 }, { -1, 1, 2 }, { "x", 0, 1 }, { 0.5, 1, 2 } };
    for (const auto& c : bad)
    {
        juce::ValueTree s ("FENK");
        s.setProperty ("postOrder0", c.slot0, nullptr);
        s.setProperty ("postOrder1", c.slot1, nullptr);
        s.setProperty ("postOrder2", c.slot2, nullptr);
        const auto o = readPostState (s);
        EXPECT_EQ (o.order[0], 0) << c.slot0.toString();
        EXPECT_EQ (o.order[1], 1);
        EXPECT_EQ (o.order[2], 2);
    }
}

TEST (PostState, EqTextIsStoredInThePostEqChildUndoably)
{
    juce::ValueTree state ("FENK");
    juce::UndoManager undo;
    storeEqModelText (state, "E 1", &undo);
    EXPECT_EQ (state.getChildWithName ("postEq").getProperty ("model").toString(), juce::String ("E 1"));
    undo.beginNewTransaction();
    storeEqModelText (state, "E 0", &undo);
    EXPECT_EQ (state.getNumChildren(), 1);
    undo.undo();
    EXPECT_EQ (state.getChildWithName ("postEq").getProperty ("model").toString(), juce::String ("E 1"));
    EXPECT_EQ (readPostState (state).eqText, juce::String ("E 1"));
}
