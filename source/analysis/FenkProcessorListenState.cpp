// The user's LISTEN settings in the state tree: the child "listenInput".
#include "processor/FenkAudioProcessor.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkStateLayout.h"

namespace
{
const juce::Identifier targetKey ("target"), amountKey ("amount"), speedKey ("speedSec"),
    trackPitchKey ("trackPitch"), pitchSmoothKey ("pitchSmoothSec"), pitchQuantizeKey ("pitchQuantize"),
    pitchRangeKey ("pitchRange"), lockMaskKey ("lockMask"), lockMaskV2Key ("lockMaskV2");

constexpr int32_t shapeLockBit = 1 << 8;
constexpr int32_t lockBits = 0x1ff;   // the eight items and the shape

// Properties restored from XML arrive as strings, so text needs its own reading: "true" in any
// case, or a leading number other than 0, counts as true.
bool readBool (const juce::ValueTree& tree, const juce::Identifier& key, bool fallback)
{
    const auto* v = tree.getPropertyPointer (key);
    if (v == nullptr || v->isVoid() || v->isUndefined())
        return fallback;
    if (v->isString())
    {
        const auto text = v->toString().trim();
        return text.equalsIgnoreCase ("true") || fenktext::readLeadingInt (text) != 0;
    }
    return (bool) *v;
}

// A time constant: missing, unreadable or negative values give the fallback.
float readSeconds (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    const double v = fenktext::readDoubleProperty (tree, key, fallback);
    // NaN fails the comparison and takes the fallback too, while 5000 is cut to 3600.
    return (float) (v >= 0.0 ? std::min (v, 3600.0) : fallback);
}
} // namespace

// Each value is limited before it is stored, so a damaged or hand-edited state cannot put an
// out-of-range selector into the live settings.
void FenkAudioProcessor::loadListenInputFromState()
{
    // An absent child reads as an empty one: every default, the shape locked.
    const auto child = parameters.state.getChildWithName (fenkstate::listenInputType);
    auto& s = listenInput;
    s.target.store (juce::jlimit (0, 2, fenktext::readIntProperty (child, targetKey, 1)));
    s.amount.store ((float) juce::jlimit (0.0, 1.0, fenktext::readDoubleProperty (child, amountKey, 1.0)));
    s.speedSec.store (readSeconds (child, speedKey, 0.15));
    s.trackPitch.store (readBool (child, trackPitchKey, false));
    s.pitchSmoothSec.store (readSeconds (child, pitchSmoothKey, 0.0));
    s.pitchQuantize.store (readBool (child, pitchQuantizeKey, false));
    s.pitchRange.store (juce::jlimit (0, 3, fenktext::readIntProperty (child, pitchRangeKey, 1)));
    // States from before the shape lock existed keep the shape locked.
    const int32_t mask = fenktext::readIntProperty (child, lockMaskKey, 0) & lockBits;
    // A stored mask of 5 without the V2 key becomes 261, which is 5 plus bit 8; with the key it
    // stays 5.
    s.lockMask.store (child.hasProperty (lockMaskV2Key) ? mask : (mask | shapeLockBit));
    // Listening itself is not part of the saved state, so a load switches it off.
    s.active.store (false);
}

// Counterpart of loadListenInputFromState, using the same keys. The null undo manager keeps these
// writes out of the undo history.
void FenkAudioProcessor::writeListenInputTree (juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return;
    auto child = tree.getOrCreateChildWithName (fenkstate::listenInputType, nullptr);
    const auto& s = listenInput;
    child.setProperty (targetKey, (int) s.target.load(), nullptr);
    child.setProperty (amountKey, (double) s.amount.load(), nullptr);
    child.setProperty (speedKey, (double) s.speedSec.load(), nullptr);
    child.setProperty (trackPitchKey, s.trackPitch.load(), nullptr);
    child.setProperty (pitchSmoothKey, (double) s.pitchSmoothSec.load(), nullptr);
    child.setProperty (pitchQuantizeKey, s.pitchQuantize.load(), nullptr);
    child.setProperty (pitchRangeKey, (int) s.pitchRange.load(), nullptr);
    child.setProperty (lockMaskKey, (int) s.lockMask.load(), nullptr);
    // Marks the mask above as one that knows the shape bit. Without this key the next load would
    // lock the shape again, even if the user had unlocked it.
    child.setProperty (lockMaskV2Key, true, nullptr);
}
