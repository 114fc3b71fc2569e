/*
 * Describes the modulation sources by small lookups and carries the slot settings to and from a
 * juce::ValueTree. writeSlotSettings and readSlotSettings build their keys with slotPropertyKey
 * and have to agree on each suffix and text form, since a mismatch makes a setting fall back to
 * its default. Reading first fills in the plain settings and then derives the domain, and where
 * needed the polarity, from them. ModEngine hands its slot array and the two PLAY clock settings
 * to both functions.
 */
#include "modulation/FenkModEngine.h"

#include "modulation/FenkTextNumbers.h"

namespace talven
{
const char* sourceTypeLabel (int sourceType) noexcept
{
    // Indexed directly by SourceType, so the order must follow the enum, and the bound of 10 must
    // grow with the table.
    static constexpr const char* labels[] = { "LFO", "ENV", "CONTEXT", "STEP", "MACRO",
                                              "FOLLOW", "PACHINKO", "X/Y", "MSEG", "PLAY" };
    return sourceType >= 0 && sourceType < 10 ? labels[sourceType] : labels[0];
}

// Bit n of the mask answers for context n: 6 is set and so per voice, 3 is clear and so global.
// The range test has to come before the shift, which is undefined for negative or too large
// counts.
bool isContextPerVoice (int context) noexcept
{
    // VELOCITY, KEY TRACK, NOTE RND, PRESSURE, ALTERNATE, VOICE IDX, UNISON IDX,
    // INTERVAL, RELEASE VEL, NOTE GATE, NOTE DURATION, CHORD RANK, NOTE BEND, SLIDE.
    return context >= 0 && context <= 23 && ((0xEDE247u >> context) & 1u) != 0;
}

// Uses the same bit-per-context scheme with an independent mask: context 5 is bipolar yet global,
// context 0 is per voice yet not bipolar. A new context needs its bit in both masks and a wider
// range test.
bool isContextBipolar (int context) noexcept
{
    // KEY TRACK, NOTE RND, PITCH BEND, ALTERNATE, LAST NOTE, UNISON IDX, INTERVAL, NOTE BEND.
    return context >= 0 && context <= 23 && ((0x40D226u >> context) & 1u) != 0;
}

bool modSourceHasRate (int sourceType) noexcept
{
    return sourceType == sourceLfo || sourceType == sourceStep || sourceType == sourcePachinko
        || sourceType == sourceMseg;
}

juce::String writePachinkoText (const PachinkoSettings& settings)
{
    // The length is written as it stands; the limit to 1..16 is applied when the text is read.
    return juce::String (settings.length) + ":" + (settings.perVoice ? "1" : "0");
}

// Parses the text of writePachinkoText: "20:1" gives length 16 and per voice, while "5" alone
// gives length 5 and keeps the default voicing.
PachinkoSettings readPachinkoText (const juce::String& text)
{
    PachinkoSettings settings;
    // An absent property arrives here as empty text; returning early keeps the default length of 8
    // instead of parsing and limiting nothing.
    if (text.isEmpty())
        return settings;

    juce::StringArray pieces;
    pieces.addTokens (text, ":", "");
    settings.length = juce::jlimit (1, 16, fenktext::readLeadingInt (pieces[0]));
    if (pieces.size() > 1)
        settings.perVoice = fenktext::readLeadingInt (pieces[1]) != 0;
    return settings;
}

// Depends on the source type and, by source, on contextSource, followerTap, pachinko, msegPerVoice
// or playStepDomain, so the result is current only once these are set. The PLAY flag works the
// other way round from the rest: on means global. Sources not listed, unknown numbers included,
// are global.
int32_t SlotSettings::naturalPerVoice() const noexcept
{
    switch (sourceType)
    {
        case sourceEnv:      return 1;
        case sourceContext:  return isContextPerVoice (contextSource) ? 1 : 0;
        case sourceFollow:   return followerTap == 2 ? 1 : 0;
        case sourcePachinko: return pachinko.perVoice ? 1 : 0;
        case sourceMseg:     return msegPerVoice ? 1 : 0;
        case sourcePlay:     return playStepDomain ? 0 : 1;
        default:             return 0;
    }
}

// Tells whether the source itself swings below zero, whatever polarity the user has chosen. For
// FOLLOW that is detector 6, PITCH, whose output runs -1..1 where the other detectors stay in
// 0..1. LFO, STEP, PACHINKO, X/Y and unknown types take the default, true.
bool SlotSettings::naturallyBipolar() const noexcept
{
    switch (sourceType)
    {
        case sourceContext: return isContextBipolar (contextSource);
        case sourceEnv:
        case sourceMacro:
        case sourceMseg:    return false;
        case sourceFollow:  return followerDetector == 6;
        case sourcePlay:    return playOutput == 0 || playOutput == 1;
        default:            return true;
    }
}

juce::Identifier slotPropertyKey (int slot, const char* suffix)
{
    // Every source kind shares the "lfo" prefix, and numbering starts at 1: slot 0 with "Source"
    // is "lfo1Source". These names are the saved format, so changing one orphans that setting in
    // existing states.
    return juce::Identifier ("lfo" + juce::String (slot + 1) + suffix);
}

namespace
{
const juce::Identifier playSyncMultSetKey ("playSyncMultSet"), playSyncMultSwitchKey ("playSyncMultSwitch");

// setProperty itself leaves the tree and the undo history alone when the
// value is unchanged (same type and value).
void put (juce::ValueTree& tree, const juce::Identifier& key, const juce::var& value, juce::UndoManager* um)
{
    tree.setProperty (key, value, um);
}

// Loads the atomic once and stores the plain value, so the property keeps the type of T: a
// FenkRelaxed<bool> is saved as a bool, which readFlag accepts directly.
template <typename T>
void put (juce::ValueTree& tree, const juce::Identifier& key, const FenkRelaxed<T>& value, juce::UndoManager* um)
{
    put (tree, key, juce::var (value.load()), um);
}

int readInt (const juce::ValueTree& tree, int slot, const char* suffix, int fallback)
{
    return fenktext::readIntProperty (tree, slotPropertyKey (slot, suffix), fallback);
}

// The limits apply to the fallback too. Settings read through plain readInt keep whatever number
// was saved, so code that uses them must cope with values outside the documented range.
int readClamped (const juce::ValueTree& tree, int slot, const char* suffix, int fallback, int lo, int hi)
{
    return juce::jlimit (lo, hi, readInt (tree, slot, suffix, fallback));
}

// Accepts a bool, a non-zero number or the word "true" in any case, because a tree restored from
// XML holds its properties as text. A missing property reads as false.
bool readFlag (const juce::ValueTree& tree, int slot, const char* suffix)
{
    const auto key = slotPropertyKey (slot, suffix);
    if (! tree.hasProperty (key))
        return false;
    const auto& v = tree.getProperty (key);
    if (v.isBool())
        return (bool) v;
    return fenktext::readIntProperty (tree, key, 0) != 0 || v.toString().equalsIgnoreCase ("true");
}
} // namespace

// Stores every setting, defaults included, so a saved state does not rely on later defaults. The
// applied bipolar flag is left out because readSlotSettings rebuilds it from "Polarity".
void writeSlotSettings (const SlotSettings* slots, int count, int32_t playSet, int32_t playSwitch,
                        juce::ValueTree& tree, juce::UndoManager* um)
{
    if (! tree.isValid() || slots == nullptr)
        return;

    put (tree, playSyncMultSetKey, playSet, um);
    put (tree, playSyncMultSwitchKey, playSwitch, um);
    for (int s = 0; s < count; ++s)
    {
        const auto& slot = slots[s];
        const auto key = [s] (const char* suffix) { return slotPropertyKey (s, suffix); };
        put (tree, key ("Source"), slot.sourceType, um);
        // Written for the saved form only: loading works the domain out again from the source, so
        // editing this property has no effect.
        put (tree, key ("Domain"), slot.perVoice, um);
        put (tree, key ("Proc1"), slot.proc[0], um);
        put (tree, key ("Proc2"), slot.proc[1], um);
        put (tree, key ("EnvMode"), slot.envMode, um);
        put (tree, key ("CtxSel"), slot.contextSource, um);
        put (tree, key ("CcNum"), slot.ccNumber, um);
        put (tree, key ("Steps"), ModStepSequence::write (slot.stepSequence), um);
        put (tree, key ("Pachinko"), writePachinkoText (slot.pachinko), um);
        put (tree, key ("MsegPerVoice"), slot.msegPerVoice, um);
        put (tree, key ("MsegTrigger"), slot.msegTrigger, um);
        put (tree, key ("MsegAnchor"), slot.msegAnchor, um);
        put (tree, key ("SyncMultSet"), slot.syncMultSet, um);
        put (tree, key ("SyncMultSwitch"), slot.syncMultSwitch, um);
        put (tree, key ("PlayOutput"), slot.playOutput, um);
        put (tree, key ("PlayStepDomain"), slot.playStepDomain, um);
        put (tree, key ("InputBType"), slot.inputBType, um);
        put (tree, key ("InputBSlot"), slot.inputBSlot, um);
        put (tree, key ("InputBCtx"), slot.inputBContext, um);
        put (tree, key ("Func"), slot.func, um);
        put (tree, key ("CondOutMode"), slot.condOutMode, um);
        put (tree, key ("FollowerDetector"), slot.followerDetector, um);
        put (tree, key ("FollowerBand"), slot.followerBand, um);
        put (tree, key ("FollowerTap"), slot.followerTap, um);
        put (tree, key ("FollowerChannel"), slot.followerChannel, um);
        put (tree, key ("Polarity"), slot.polarity, um);
        put (tree, key ("Flip"), slot.flip, um);
    }
}

// Overwrites every setting of each slot, so a tree without the properties puts slots back to
// defaults instead of leaving old values. An invalid tree behaves like an empty one, since it
// reports no properties.
void readSlotSettings (SlotSettings* slots, int count, FenkRelaxed<int32_t>& playSet, FenkRelaxed<int32_t>& playSwitch,
                       const juce::ValueTree& tree)
{
    if (slots == nullptr)
        return;

    playSet = juce::jlimit (0, 2, fenktext::readIntProperty (tree, playSyncMultSetKey, 0));
    playSwitch = juce::jlimit (0, 4, fenktext::readIntProperty (tree, playSyncMultSwitchKey, 0));
    for (int s = 0; s < count; ++s)
    {
        auto& slot = slots[s];
        // The source and its sub-settings must be read before the end of the loop body, where
        // naturalPerVoice and naturallyBipolar look at them; deriving earlier would use the
        // previous state's values.
        slot.sourceType = readInt (tree, s, "Source", 0);
        slot.proc[0] = readInt (tree, s, "Proc1", 0);
        slot.proc[1] = readInt (tree, s, "Proc2", 0);
        slot.envMode = readInt (tree, s, "EnvMode", 0);
        slot.contextSource = readInt (tree, s, "CtxSel", 0);
        slot.ccNumber = readClamped (tree, s, "CcNum", 1, 0, 127);
        slot.stepSequence = ModStepSequence::read (tree.getProperty (slotPropertyKey (s, "Steps")).toString());
        slot.pachinko = readPachinkoText (tree.getProperty (slotPropertyKey (s, "Pachinko")).toString());
        slot.msegPerVoice = readFlag (tree, s, "MsegPerVoice");
        slot.msegTrigger = readClamped (tree, s, "MsegTrigger", 0, 0, 3);
        slot.msegAnchor = readClamped (tree, s, "MsegAnchor", 0, 0, 3);
        slot.syncMultSet = readClamped (tree, s, "SyncMultSet", 0, 0, 2);
        slot.syncMultSwitch = readClamped (tree, s, "SyncMultSwitch", 0, 0, 4);
        slot.playOutput = readClamped (tree, s, "PlayOutput", 0, 0, 4);
        slot.playStepDomain = readFlag (tree, s, "PlayStepDomain");
        slot.inputBType = readInt (tree, s, "InputBType", 0);
        slot.inputBSlot = readInt (tree, s, "InputBSlot", 0);
        slot.inputBContext = readInt (tree, s, "InputBCtx", 0);
        slot.func = readInt (tree, s, "Func", 0);
        slot.condOutMode = readInt (tree, s, "CondOutMode", 0);
        slot.followerDetector = readInt (tree, s, "FollowerDetector", 0);
        slot.followerBand = readInt (tree, s, "FollowerBand", 0);
        slot.followerTap = readInt (tree, s, "FollowerTap", 0);
        slot.followerChannel = readInt (tree, s, "FollowerChannel", 0);

        // "Domain" is never read: the domain follows the source.
        slot.perVoice = slot.naturalPerVoice();
        const auto polarityKey = slotPropertyKey (s, "Polarity");
        // Without a saved polarity the source decides: an ENV slot becomes 0, an LFO slot 1. A
        // saved value wins even where it differs from the source's natural polarity, and is
        // limited to 0..1.
        slot.polarity = tree.hasProperty (polarityKey)
                          ? juce::jlimit (0, 1, fenktext::readIntProperty (tree, polarityKey, 0))
                          : (slot.naturallyBipolar() ? 1 : 0);
        // Keeps the applied flag in step with the saved number; code that changes polarity
        // elsewhere has to update both.
        slot.bipolar = slot.polarity != 0;
        slot.flip = readFlag (tree, s, "Flip");
    }
}
} // namespace talven
