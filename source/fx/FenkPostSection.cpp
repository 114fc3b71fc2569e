/*
 * Keeps the POST engine and the saved state tree in step and runs the engine's stages for the
 * audio callback. Changes come in two ways: the setters write the engine first and then the tree,
 * while the listener callbacks carry tree changes such as undo back into the engine. A setter's
 * own write may therefore return through the listener, which then applies the same value again or,
 * for the EQ text, stops early. On the audio side prepare comes first, then for each block
 * beginBlock, the passes and the limiter, all sharing the block's copy of the master bypass.
 */
#include "fx/FenkPostSection.h"
#include "fx/FenkPostState.h"
#include "state/FenkStateKeys.h"

namespace fenkpost
{
namespace
{
const juce::Identifier kMasterBypassKey { "postMasterBypass" };
}

// The text pointer starts on an empty string, never null, because eqModelText dereferences it
// without a check.
PostSection::PostSection() : eqText (std::make_shared<const juce::String>()) {}

PostSection::~PostSection()
{
    if (attached != nullptr)
        attached->removeListener (this);
}

void PostSection::bindParameters (juce::AudioProcessorValueTreeState& state)
{
    sources.bind ([&] (const char* id) -> const std::atomic<float>* { return state.getRawParameterValue (id); });
}

void PostSection::attachTo (juce::ValueTree& state)
{
    // Leaves the previous tree first, so that one section never follows two trees at once. Nothing
    // is loaded here; loadFromTree does that.
    if (attached != nullptr)
        attached->removeListener (this);
    attached = &state;
    attached->addListener (this);
}

namespace
{
// These names must match the ones storeEqModelText writes in FenkPostState.cpp, or undo of the EQ
// text would go unnoticed.
const juce::Identifier kEqChildType { "postEq" };
const juce::Identifier kEqModelKey { "model" };
} // namespace

void PostSection::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // JUCE also reports changes in child trees here, so the comparison with the attached root
    // keeps a child's property of the same name from being taken for a POST key.
    if (property == kMasterBypassKey && attached != nullptr && tree == *attached)
        requestedMasterBypass.store ((bool) tree.getProperty (kMasterBypassKey, false));
    if (property == kEqModelKey && isEqChild (tree))
        followStoredEqText (tree.getProperty (kEqModelKey).toString());
    if (attached != nullptr && tree == *attached)
        followStoredStageKey (tree, property);
}

// A stage's bypass or PRE flag, or the order, changed on the tree (undo,
// redo, a host edit): the engine follows. An order is taken only once all
// three slots form a permutation again, so the steps of an undo that rewrites
// them one by one never run a stage twice.
void PostSection::followStoredStageKey (const juce::ValueTree& tree, const juce::Identifier& property)
{
    for (int stage = 0; stage <= stageLimit; ++stage)
        if (property == postBypassKey (stage))
        {
            // An undo can remove the property altogether; it then reads as bypassed, the same
            // default readPostState uses.
            const bool bypassed = (bool) tree.getProperty (property, true);
            if (stage == stageLimit)
                limiterBypassed.store (bypassed);
            else
                chain.setBypassed (stage, bypassed);
            return;
        }
    for (int stage = 0; stage < kChainStages; ++stage)
        if (property == postPreKey (stage))
        {
            chain.setPre (stage, (bool) tree.getProperty (property, false));
            return;
        }
    for (int slot = 0; slot < 3; ++slot)
        if (property == postOrderKey (slot))
        {
            int order[3] {};
            bool taken[3] { false, false, false };
            for (int k = 0; k < 3; ++k)
            {
                const auto* v = tree.getPropertyPointer (postOrderKey (k));
                // A slot without a stored value stands for its own number, and text is parsed as a
                // number.
                const double d = v == nullptr ? (double) k : v->isString() ? v->toString().getDoubleValue() : (double) *v;
                // The range test must come before the cast and the array access: a NaN or a 7
                // would otherwise be converted or index past taken. Going from 0,1,2 to 1,2,0 slot
                // by slot gives 1,1,2 and 1,2,2, both refused here, and only the last write
                // passes.
                if (! (std::isfinite (d) && d >= 0.0 && d <= 2.0) || taken[(int) d])
                    return;
                order[k] = (int) d;
                taken[order[k]] = true;
            }
            chain.setOrder (order);
            return;
        }
}

// The stored EQ text changed under us (undo, redo): it becomes the setting.
// A "postEq" child added without a text yet is the first half of a store and
// is left alone; a removed child means no stored text (the default model).
void PostSection::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isEqChild (child) && child.hasProperty (kEqModelKey))
        followStoredEqText (child.getProperty (kEqModelKey).toString());
}

void PostSection::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The removed child no longer has a parent, so isEqChild would fail; the parent passed in is
    // compared instead.
    if (attached != nullptr && parent == *attached && child.hasType (kEqChildType))
        followStoredEqText ({});
}

bool PostSection::isEqChild (const juce::ValueTree& tree) const
{
    return attached != nullptr && tree.hasType (kEqChildType) && tree.getParent() == *attached;
}

void PostSection::followStoredEqText (const juce::String& text)
{
    // Stops the echo of setEqModel's own store, and any change that leaves the text as it was,
    // before the model is parsed again.
    if (text == eqModelText())
        return;
    setEqText (text);
    FenkEqModel model;
    parseEqModel (text, model);
    chain.setEqModel (model);
}

void PostSection::valueTreeRedirected (juce::ValueTree& tree)
{
    // Replacing a tree sends no callback for each property, so everything is read again. The
    // attached pointer stays right, as it is the same ValueTree object now referring to new data.
    loadFromTree (tree);
}

void PostSection::setEqText (const juce::String& text)
{
    // Swaps the whole string. A reader that loaded the old one keeps it alive through its own
    // shared pointer until its copy is made.
    std::atomic_store (&eqText, std::make_shared<const juce::String> (text));
}

juce::String PostSection::eqModelText() const { return *std::atomic_load (&eqText); }

void PostSection::loadFromTree (const juce::ValueTree& state)
{
    const auto values = readPostState (state);
    // Only the request is stored; the audio side takes it over at the next beginBlock or prepare.
    requestedMasterBypass.store (values.masterBypass);
    limiterBypassed.store (values.bypass[stageLimit]);
    setEqText (values.eqText);
    applyPostStateToChain (values, chain);
}

void PostSection::setBypass (int stage, bool bypassed, juce::ValueTree& state, juce::UndoManager* undo)
{
    if (stage < 0 || stage > stageLimit)
        return;
    if (stage == stageLimit)
        limiterBypassed.store (bypassed);
    else
        chain.setBypassed (stage, bypassed);
    state.setProperty (postBypassKey (stage), bypassed, undo);
}

void PostSection::setPre (int stage, bool pre, juce::ValueTree& state, juce::UndoManager* undo)
{
    // Unlike setBypass, the limiter's index 3 is refused, since only the chain stages have a PRE
    // flag.
    if (stage < 0 || stage >= kChainStages)
        return;
    chain.setPre (stage, pre);
    state.setProperty (postPreKey (stage), pre, undo);
}

void PostSection::setOrder (const int (&order)[3], juce::ValueTree& state, juce::UndoManager* undo)
{
    // The chain gets the complete order at once, before the slots go to the tree one by one.
    chain.setOrder (order);
    for (int slot = 0; slot < 3; ++slot)
        state.setProperty (postOrderKey (slot), order[slot], undo);
}

void PostSection::setEqModel (const juce::String& text, juce::ValueTree& state, juce::UndoManager* undo)
{
    // The text must be set before the tree is written, so that followStoredEqText finds it equal
    // and returns.
    setEqText (text);
    FenkEqModel model;
    parseEqModel (text, model);
    chain.setEqModel (model);
    // Without an undo manager only the live setting changes, and the tree keeps its old text until
    // storeEqModelTo is called.
    if (undo != nullptr)
        storeEqModelTo (state, undo);
}

void PostSection::storeEqModelTo (juce::ValueTree& tree, juce::UndoManager* undo) const
{
    storeEqModelText (tree, eqModelText(), undo);
}

void PostSection::prepare (double rate, int maxBlock, void* tapUser, MonoTap postEqTap, MonoTap preEqTap, StereoTap scopeTap)
{
    // A zero, negative or NaN rate falls back to 44100.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Taken before master.prepare, which receives this flag as its starting state.
    postMasterBypassed = requestedMasterBypass.load();
    chain.prepare (sampleRate, maxBlock);
    chain.setSampleRate (sampleRate);
    chain.setTaps (postEqTap, preEqTap, tapUser, scopeTap, tapUser);
    limiter.prepare (sampleRate);
    master.prepare (maxBlock, postMasterBypassed);
}

void PostSection::runPass (int pass, juce::AudioBuffer<float>& buffer, int numChannels, bool firstPass) noexcept
{
    // The record goes in by address, so modulation written to params after beginBlock still
    // reaches the pass.
    const PostPassContext context { postMasterBypassed, sampleRate, &params, eqFreqMod, eqGainMod, eqQMod };
    processPostCrossfade (chain, master, context, pass, buffer, numChannels, firstPass);
}

LimiterParams PostSection::limiterParams() const noexcept
{
    // Either bypass turns the limiter off. The master flag is the block's copy, so the limiter
    // agrees with the passes even if a new request arrives mid-block.
    const bool enabled = ! limiterBypassed.load (std::memory_order_relaxed) && ! postMasterBypassed;
    return limiterParamsFrom (params, enabled, limiterDelta.load (std::memory_order_relaxed));
}

bool PostSection::runLimiter (float* left, float* right, int n, bool inputSilent) noexcept
{
    return limiter.process (left, right, n, limiterParams(), inputSilent);
}

void PostSection::clearAfterNonFinite() noexcept
{
    chain.reset();
    limiter.clearBuffers();
    // Both fade values are set alike, to 0 when bypassed and 1 otherwise.
    master.masterFade = postMasterBypassed ? 0.0f : 1.0f;
    master.blockStartFade = master.masterFade;
}
} // namespace fenkpost
