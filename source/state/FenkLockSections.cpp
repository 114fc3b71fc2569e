/*
 * Sorts parameter IDs and state property names into the numbered lock sections, and tests a
 * section's bit in a lock mask. A caller first turns a name into a section with lockSectionOfParam
 * or lockSectionOfStateKey, then passes the result to isSectionLocked, where the -1 of an
 * unmatched name reads as unlocked. The ID lists at the top are matched whole, while other rules
 * go by prefix. Two helpers parse the digits of MOD slot names. Nothing here keeps state, so calls
 * may come in any order.
 */
#include "state/FenkLockSections.h"

#include <array>
#include <limits>

namespace
{
constexpr std::array<const char*, 20> engineIds {
    "shape", "shape2", "shapeinf", "bright", "soft", "full", "jag", "warp", "stretch", "drive",
    "formant", "pw", "crush", "cycle", "cyclekey", "weight", "air", "aircolor", "pan", "mesh"
};

constexpr std::array<const char*, 8> controlIds {
    "position", "curve", "posspread", "glide", "engmode", "glidemode", "glidetime", "morphblur"
};

constexpr std::array<const char*, 14> filterIds {
    "filttype", "cutoff", "resonance", "filtenv", "keytrack", "keytrack_anchor", "filtslope",
    "filtstages", "filtshift", "fattack", "fdecay", "fsustain", "frelease", "fenvtimex"
};

constexpr std::array<const char*, 10> ampIds {
    "aattack", "adecay", "asustain", "arelease", "aenvtimex",
    "univoices", "unidetune", "uniwidth", "uniblend", "uniphase"
};

template <size_t N>
bool isOneOf (const juce::String& id, const std::array<const char*, N>& list)
{
    for (const auto* entry : list)
        if (id == entry)
            return true;
    return false;
}

// An engine ID may carry the suffix "_b": "warp_b" is cut to "warp" and found. "detail_b" is cut
// to "detail", which is not in engineIds, so it is no engine ID.
bool isEngineId (const juce::String& id)
{
    if (isOneOf (id, engineIds))
        return true;
    return id.endsWith ("_b") && isOneOf (id.dropLastCharacters (2), engineIds);
}

bool startsWithAny (const juce::String& s, std::initializer_list<const char*> prefixes)
{
    for (const auto* p : prefixes)
        if (s.startsWith (p))
            return true;
    return false;
}
} // namespace

namespace fenklock
{
juce::String sectionName (int section)
{
    // The names stand in the order of FenkLockSection, since the section number is the index.
    static constexpr std::array<const char*, numSections> names {
        "ENGINES", "CONTROLS", "FILTER", "AMP", "MOD", "FX", "POST", "MASTER", "PLAY", "FM", "TUNING", "CURVES"
    };
    return section >= 0 && section < numSections ? juce::String (names[(size_t) section]) : juce::String();
}
} // namespace fenklock

int lockSectionOfParam (const juce::String& id)
{
    using S = FenkLockSection;
    if (isEngineId (id))
        return (int) S::engines;
    if (id == "detail" || id == "random" || id == "seed" || id.startsWith ("hb_"))
        return (int) S::engines;
    if (isOneOf (id, controlIds))
        return (int) S::controls;
    if (isOneOf (id, filterIds) || id.startsWith ("f2_") || id == "filt2route"
        || id.startsWith ("filtreso_") || id.startsWith ("body_"))
        return (int) S::filter;
    if (isOneOf (id, ampIds))
        return (int) S::amp;
    if (isModSlotParamId (id))
        return (int) S::mod;
    if (id.startsWith ("fx"))
        return (int) S::fx;
    if (startsWithAny (id, { "postComp_", "postEq_", "postImg_", "postLim_" }))
        return (int) S::post;
    if (id == "gain" || id == "pitch" || id == "gainpos")
        return (int) S::master;
    if (id.startsWith ("play_"))
        return (int) S::play;
    if (id.startsWith ("fm_"))
        return (int) S::fm;
    // An ID that no rule matches, such as "voice_level", is never locked, so a new parameter needs
    // a rule or list entry here to be protected.
    return -1;
}

int lockSectionOfStateKey (const juce::String& key)
{
    using S = FenkLockSection;
    if (key == "ampEnvBypass" || key == "unisonBypass")
        return (int) S::amp;
    if (key == "filterBypass" || key == "filter2Active" || key == "filter1Bypass" || key == "filter2Bypass")
        return (int) S::filter;
    if (key == "fmBypass")
        return (int) S::fm;
    if (key == "tuningScl" || key == "tuningKbm" || key == "tuningName")
        return (int) S::tuning;
    if (key == "modMasterBypass")
        return (int) S::mod;
    // This must come before the "lfo" prefix test below, which would otherwise put the key in the
    // MOD section.
    if (key == "lfoCollapsed")
        return -1;
    if (key.startsWith ("lfo"))
        return (int) S::mod;
    if (startsWithAny (key, { "fxBypass", "fxOrderSlot", "fxSyncMult" }) || key == "fxMasterBypass")
        return (int) S::fx;
    if (startsWithAny (key, { "postBypass", "postOrder", "postPre" }) || key == "postMasterBypass")
        return (int) S::post;
    return -1;
}

bool isSectionLocked (juce::int32 mask, int section) noexcept
{
    if (section < 0)
        return false;
    // The mask is shifted as unsigned, so a set top bit does not spread. With mask 4, section 2
    // gives 1 and is locked; section 33 wraps to bit 1 and is not.
    return (((juce::uint32) mask >> (juce::uint32) (section % 32)) & 1u) != 0;
}

bool isModSlotParamId (const juce::String& id)
{
    if (! id.startsWith ("lfo"))
        return false;
    int i = 3;
    while (i < id.length() && juce::CharacterFunctions::isDigit (id[i]))
        ++i;
    // "lfo12_rate" stops at index 5 on the underscore and passes. "lfo_rate" has no digit and
    // "lfo3" ends too early, so both fail. The number itself is not checked, so "lfo99_rate"
    // passes too.
    return i > 3 && i < id.length() && id[i] == '_';
}

int modSlotIndexOfKey (const juce::String& key)
{
    if (! key.startsWith ("lfo"))
        return -1;
    int i = 3;
    juce::int64 number = 0;
    while (i < key.length() && juce::CharacterFunctions::isDigit (key[i]))
    {
        // Saturates: a long run of digits names no slot, never a wrapped one.
        number = juce::jmin ((juce::int64) 1 << 40, number * 10 + (key[i] - '0'));
        ++i;
    }
    if (i == 3)
        return -1;
    // "lfo12Name" gives 11. "lfo0" gives -1, the same as no slot. "lfo99999999999" is held at the
    // largest int, so the cast cannot wrap it into a valid slot.
    return (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), number - 1);
}
