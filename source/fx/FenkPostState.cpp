/*
 * Translates between the saved tree and plain POST values. Reading gathers the keys into a
 * PostStateValues, replacing missing or invalid entries by defaults, and applying hands that
 * record to the chain. Only the EQ text is written back here.
 */
#include "fx/FenkPostState.h"
#include "state/FenkStateKeys.h"

namespace fenkpost
{
namespace
{
const juce::Identifier kMasterBypass { "postMasterBypass" };
const juce::Identifier kPostEq { "postEq" };
const juce::Identifier kModel { "model" };

bool readBool (const juce::ValueTree& state, const juce::Identifier& key, bool fallback)
{
    const auto* v = state.getPropertyPointer (key);
    return v != nullptr ? (bool) *v : fallback;
}
} // namespace

juce::Identifier postOrderKey (int slot) { return fenkstate::numberedKey ("postOrder", slot); }

PostStateValues readPostState (const juce::ValueTree& state)
{
    PostStateValues values;
    values.masterBypass = readBool (state, kMasterBypass, false);
    // With no stored keys all four stages, the limiter included, start bypassed.
    for (int s = 0; s < 4; ++s)
        values.bypass[s] = readBool (state, postBypassKey (s), true);
    for (int s = 0; s < 3; ++s)
        values.pre[s] = readBool (state, postPreKey (s), false);

    bool taken[3] = { false, false, false };
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto* v = state.getPropertyPointer (postOrderKey (slot));
        // A missing slot counts as its own number, which can clash: with only slot 0 stored as 1,
        // slot 1 also reads 1, and the order falls back to 0, 1, 2.
        int stage = slot;
        if (v != nullptr)
        {
            // A stored number that is not finite, or not a whole stage index, is invalid.
            const double d = v->isString() ? v->toString().trim().getDoubleValue() : (double) *v;
            stage = (std::isfinite (d) && d >= 0.0 && d <= 2.0) ? (int) d : -1;
        }
        // The -1 of an invalid value must be caught before it indexes taken.
        if (stage < 0 || stage > 2 || taken[stage])
        {
            // All three slots are rewritten because earlier ones may already hold stored values.
            values.order[0] = 0;
            values.order[1] = 1;
            values.order[2] = 2;
            break;
        }
        taken[stage] = true;
        values.order[slot] = stage;
    }

    const auto eqChild = state.getChildWithName (kPostEq);
    values.eqText = eqChild.isValid() ? eqChild.getProperty (kModel).toString() : juce::String();
    return values;
}

void applyPostStateToChain (const PostStateValues& values, PostChain& chain)
{
    for (int s = 0; s < kChainStages; ++s)
    {
        chain.setBypassed (s, values.bypass[s]);
        chain.setPre (s, values.pre[s]);
    }
    chain.setOrder (values.order);
    FenkEqModel model;
    parseEqModel (values.eqText, model);
    chain.setEqModel (model);
}

void storeEqModelText (juce::ValueTree& state, const juce::String& text, juce::UndoManager* undo)
{
    // A new child is added before it has its text, so listeners see two changes: an empty "postEq"
    // first, then its "model".
    auto child = state.getOrCreateChildWithName (kPostEq, undo);
    child.setProperty (kModel, text, undo);
}
} // namespace fenkpost
