/*
 * Converts the live play pattern, its step lanes and the slots between their records and two
 * children of the saved state tree. Saving builds both children detached, compares each with what
 * the target holds and swaps in those that differ, so an unchanged state adds nothing to the undo
 * history. Loading fills a fresh set of records, with defaults for what is missing, and hands it
 * over once the slot count has passed. Settings, generator ranges and lanes take their property
 * names from tables shared by both directions. Step values travel as comma-separated text, one
 * entry per step.
 */
#include "state/FenkPlayStateTree.h"

#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fenkplay
{
namespace
{
// The same pattern content is saved under two names: playPattern for the live one and PatternData
// inside a Slot. makePlayPatternTree builds it as PlayPatternData, a type the saved children do
// not carry, because only its contents are copied over.
const juce::Identifier playPatternType ("playPattern"), playSlotsType ("playSlots"), slotType ("Slot"),
    patternDataType ("PatternData"), patternNodeType ("PlayPatternData");

int readInt (const juce::ValueTree& node, const char* key, int fallback)
{
    return fenktext::readIntProperty (node, key, fallback);
}

int readInt (const juce::ValueTree& node, const char* key, int fallback, int lo, int hi)
{
    return std::clamp (readInt (node, key, fallback), lo, hi);
}

bool readBool (const juce::ValueTree& node, const char* key, bool fallback)
{
    return readInt (node, key, fallback ? 1 : 0) != 0;
}

// The finite test follows the narrowing to float: 1e300 is finite as a double but not as a float,
// and so gives the fallback.
float readFloat (const juce::ValueTree& node, const char* key, float fallback)
{
    const double d = fenktext::readDoubleProperty (node, key, (double) fallback);
    const auto f = (float) d;
    return std::isfinite (f) ? f : fallback;
}

//==============================================================================
// Settings keys, in write order.
enum class Kind { flag, whole, number };
// One row of the settings table. `kind` tells which of the three member pointers is set; the
// others stay null and must not be used. `lo` and `hi` count only when `clamped` is true, and only
// on reading.
struct SettingKey
{
    const char* key;
    Kind kind;
    bool PlayArpSettings::* flag = nullptr;
    int32_t PlayArpSettings::* whole = nullptr;
    float PlayArpSettings::* number = nullptr;
    bool clamped = false;
    int lo = 0, hi = 0;
};

using S = PlayArpSettings;
SettingKey flagKey (const char* k, bool S::* f) { return { k, Kind::flag, f }; }
SettingKey wholeKey (const char* k, int32_t S::* f) { return { k, Kind::whole, nullptr, f }; }
SettingKey wholeKey (const char* k, int32_t S::* f, int lo, int hi) { return { k, Kind::whole, nullptr, f, nullptr, true, lo, hi }; }
SettingKey numberKey (const char* k, float S::* f) { return { k, Kind::number, nullptr, nullptr, f }; }
SettingKey numberKey (const char* k, float S::* f, int lo, int hi) { return { k, Kind::number, nullptr, nullptr, f, true, lo, hi }; }

// Writing follows this order, so moving a row changes the order of properties in a newly saved
// Slot. Renaming a key makes states saved before fall back to the default for that setting. The
// list is built once, on first use.
const std::vector<SettingKey>& settingKeys()
{
    static const std::vector<SettingKey> keys {
        flagKey ("on", &S::on), flagKey ("latch", &S::latch), flagKey ("thru", &S::thru),
        flagKey ("thruSeparate", &S::thruSeparate), flagKey ("syncOn", &S::syncOn),
        wholeKey ("order", &S::order, 0, 14), wholeKey ("octOrder", &S::octOrder, 0, 4),
        wholeKey ("retrig", &S::retrig, 0, 3), wholeKey ("velMode", &S::velMode, 0, 1),
        wholeKey ("octaves", &S::octaves, 1, 4), wholeKey ("key", &S::key), wholeKey ("scale", &S::scale, 0, 14),
        numberKey ("stepLenQuarters", &S::stepLenQuarters), numberKey ("freeRateHz", &S::freeRateHz),
        numberKey ("swing", &S::swing), numberKey ("gate", &S::gate), wholeKey ("velocity", &S::velocity, 1, 127),
        wholeKey ("playMode", &S::playMode, 0, 2), numberKey ("chance", &S::chance),
        wholeKey ("chanceMode", &S::chanceMode, 0, 1), wholeKey ("transposeShift", &S::transposeShift),
        flagKey ("transposeDegrees", &S::transposeDegrees), wholeKey ("transpose", &S::transpose, -24, 24),
        wholeKey ("transposeRange", &S::transposeRange, 1, 8), wholeKey ("transposeShape", &S::transposeShape, 0, 17),
        wholeKey ("offset", &S::offset), wholeKey ("repeats", &S::repeats, 1, 8), numberKey ("velDecay", &S::velDecay),
        wholeKey ("velTarget", &S::velTarget, 1, 127), flagKey ("velRetrig", &S::velRetrig),
        wholeKey ("retrigEveryNSteps", &S::retrigEveryNSteps), numberKey ("accentAmount", &S::accentAmount),
        flagKey ("midiOutOn", &S::midiOutOn), wholeKey ("triggerOctave", &S::triggerOctave),
        wholeKey ("launchQuant", &S::launchQuant, 0, 6), numberKey ("lock", &S::lock, 0, 1),
        numberKey ("drift", &S::drift, 0, 1), numberKey ("home", &S::home, 0, 1),
    };
    return keys;
}

//==============================================================================
// Generator pairs, in write order, with their defaults.
struct GenPair
{
    // defLo and defHi decide only whether a pair is written. A pair left out reads back as
    // PlayPattern's own default, so the two must agree or a saved range would come back different.
    const char* loKey;
    const char* hiKey;
    int32_t PlayPattern::* lo;
    int32_t PlayPattern::* hi;
    int defLo, defHi;
};

const std::array<GenPair, 10>& genPairs()
{
    using P = PlayPattern;
    static const std::array<GenPair, 10> pairs { {
        { "genPatLo", "genPatHi", &P::genPatLo, &P::genPatHi, -24, 24 },
        { "genTranspLo", "genTranspHi", &P::genTranspLo, &P::genTranspHi, -24, 24 },
        { "genOctLo", "genOctHi", &P::genOctLo, &P::genOctHi, -3, 3 },
        { "genVelLo", "genVelHi", &P::genVelLo, &P::genVelHi, 0, 200 },
        { "genGateLo", "genGateHi", &P::genGateLo, &P::genGateHi, 0, 200 },
        { "genChanceLo", "genChanceHi", &P::genChanceLo, &P::genChanceHi, 0, 100 },
        { "genRatchetLo", "genRatchetHi", &P::genRatchetLo, &P::genRatchetHi, 1, 8 },
        { "genHarmLo", "genHarmHi", &P::genHarmLo, &P::genHarmHi, 0, 16 },
        { "genTimbALo", "genTimbAHi", &P::genTimbALo, &P::genTimbAHi, -100, 100 },
        { "genTimbBLo", "genTimbBHi", &P::genTimbBLo, &P::genTimbBHi, -100, 100 },
    } };
    return pairs;
}

//==============================================================================
// Text lists.
juce::StringArray tokensOf (const juce::String& text)
{
    // One pass over the characters (indexOfChar from a position walks the
    // text from its start each time).
    juce::StringArray tokens;
    // Empty text gives no tokens, but empty entries between commas count: "1,,3" gives three,
    // which keeps later values on their steps.
    if (text.isEmpty())
        return tokens;
    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        if (*p == 0 || *p == ',')
        {
            tokens.add (juce::String (start, p));
            if (*p == 0)
                return tokens;
            start = p + 1;
        }
    }
}

juce::String formatFloat (float v)
{
    // The longest finite float in this form has a sign, 39 digits, a point and 6 decimals, 47
    // characters in all, so 64 is enough.
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.6f", (double) v);
    juce::String s (buffer);
    // Without a point there are no decimals to strip, and trimming zeros would change the number.
    // 0.5 prints as 0.500000 and becomes 0.5; 100 prints as 100.000000, where the trimming of
    // zeros stops at the point, leaving 100.
    if (s.containsChar ('.'))
    {
        while (s.endsWithChar ('0'))
            s = s.dropLastCharacters (1);
        if (s.endsWithChar ('.'))
            s = s.dropLastCharacters (1);
    }
    // A tiny negative such as -0.0000001 prints as -0.000000 and is trimmed to -0; this gives it
    // the same text as plain zero.
    return s == "-0" ? juce::String ("0") : s;
}

template <typename Array, typename Format>
juce::String joinValues (const Array& values, Format&& format)
{
    juce::StringArray parts;
    for (const auto& v : values)
        parts.add (format (v));
    return parts.joinIntoString (",");
}

bool looksNonFinite (const juce::String& token)
{
    const auto t = token.trimStart().trimCharactersAtStart ("+-").toLowerCase();
    return t.startsWith ("nan") || t.startsWith ("inf");
}

template <typename Value, typename Parse>
int parseValues (const juce::String& text, std::array<Value, PlayPattern::maxSteps>& values, Parse&& parse)
{
    // Steps without a token keep the value they held, and tokens past maxSteps are ignored. The
    // result is the number of tokens found, which can exceed maxSteps.
    const auto tokens = tokensOf (text);
    for (int i = 0; i < std::min (tokens.size(), PlayPattern::maxSteps); ++i)
        parse (tokens[i], values[(size_t) i]);
    return tokens.size();
}

template <typename Value>
void writeLane (juce::ValueTree& parent, int index, const PlayLane<Value>& lane)
{
    writePlayLaneChild (parent, laneKey (index), lane.length, lane.gen, lane.locked, formatPlayLaneText (lane.values));
}

template <typename Value>
void readLane (const juce::ValueTree& parent, int index, PlayLane<Value>& lane)
{
    int length = 1;
    // The lane's own marks go in as fallbacks, so a child without gen or locked keeps them,
    // whereas a child without length gives length 1.
    bool gen = lane.gen, locked = lane.locked;
    juce::String text;
    if (! readPlayLaneChild (parent, laneKey (index), length, gen, locked, text))
        return;
    lane.length = length;
    lane.gen = gen;
    lane.locked = locked;
    parsePlayLaneText (text, lane.values);
}
} // namespace

//==============================================================================

const char* laneKey (int lane) noexcept
{
    // The position in this list ties a lane number from PlayStepLanes::forEach to its child name,
    // so it must follow that order; changing a name loses the lane in states already saved.
    static const char* const keys[] = { "vel", "gate", "oct", "transp", "chance", "ratchet",
                                        "tie", "slide", "accent", "timbreA", "timbreB", "harmonic" };
    return lane >= 0 && lane < PlayStepLanes::numLanes ? keys[lane] : "";
}

void writePlaySettingsProperties (juce::ValueTree& node, const PlayArpSettings& s)
{
    for (const auto& k : settingKeys())
    {
        switch (k.kind)
        {
            case Kind::flag: node.setProperty (k.key, s.*k.flag, nullptr); break;
            case Kind::whole: node.setProperty (k.key, (int) (s.*k.whole), nullptr); break;
            case Kind::number: node.setProperty (k.key, (double) (s.*k.number), nullptr); break;
        }
    }
}

void readPlaySettingsProperties (const juce::ValueTree& node, PlayArpSettings& s)
{
    // Starting from defaults matters twice: nothing of the previous settings survives, and each
    // field's current value serves below as the fallback for its key.
    s = PlayArpSettings();
    if (! node.isValid())
        return;
    for (const auto& k : settingKeys())
    {
        switch (k.kind)
        {
            case Kind::flag: s.*k.flag = readBool (node, k.key, s.*k.flag); break;
            case Kind::whole:
            {
                const int v = readInt (node, k.key, s.*k.whole);
                // An order of 20 reads as 14, the top of its range; an unclamped key such as
                // offset keeps the integer that was read.
                s.*k.whole = k.clamped ? std::clamp (v, k.lo, k.hi) : v;
                break;
            }
            case Kind::number:
            {
                const float v = readFloat (node, k.key, s.*k.number);
                s.*k.number = k.clamped ? std::clamp (v, (float) k.lo, (float) k.hi) : v;
                break;
            }
        }
    }
}

// Appends without looking for a child of the same name; since readPlayLaneChild takes the first
// match, a key must be written once per parent.
void writePlayLaneChild (juce::ValueTree& parent, const juce::String& key, int length, bool gen, bool locked,
                         const juce::String& valueText)
{
    juce::ValueTree child { juce::Identifier (key) };
    child.setProperty ("length", length, nullptr);
    child.setProperty ("gen", gen, nullptr);
    child.setProperty ("locked", locked, nullptr);
    child.setProperty ("v", valueText, nullptr);
    parent.appendChild (child, nullptr);
}

// gen and locked are both input and output: their values on entry are the fallbacks. length and
// valueText are overwritten whenever the child exists, and nothing is touched when the result is
// false.
bool readPlayLaneChild (const juce::ValueTree& parent, const juce::String& key, int& length, bool& gen,
                        bool& locked, juce::String& valueText)
{
    const auto child = parent.getChildWithName (juce::Identifier (key));
    if (! child.isValid())
        return false;
    length = readInt (child, "length", 1, 1, 64);
    gen = readBool (child, "gen", gen);
    locked = readBool (child, "locked", locked);
    valueText = child.getProperty ("v").toString();
    return true;
}

juce::String formatPlayLaneText (const std::array<float, PlayPattern::maxSteps>& values)
{
    return joinValues (values, [] (float v) { return formatFloat (v); });
}

juce::String formatPlayLaneText (const std::array<int32_t, PlayPattern::maxSteps>& values)
{
    return joinValues (values, [] (int32_t v) { return juce::String (v); });
}

juce::String formatPlayLaneText (const std::array<bool, PlayPattern::maxSteps>& values)
{
    return joinValues (values, [] (bool v) { return juce::String (v ? "1" : "0"); });
}

int parsePlayLaneText (const juce::String& text, std::array<float, PlayPattern::maxSteps>& values)
{
    return parseValues (text, values, [] (const juce::String& token, float& out)
    {
        // With "0.5,nan,x" the first step becomes 0.5, the second keeps its value and the third
        // becomes 0.
        const auto v = fenktext::readLeadingDecimal (token);
        if (v.has_value())
            out = (float) *v;
        else if (! looksNonFinite (token))
            out = 0.0f;   // text that is no number reads as 0; a non-finite one as missing
    });
}

int parsePlayLaneText (const juce::String& text, std::array<int32_t, PlayPattern::maxSteps>& values)
{
    return parseValues (text, values, [] (const juce::String& token, int32_t& out)
    {
        out = fenktext::readLeadingInt (token);
    });
}

int parsePlayLaneText (const juce::String& text, std::array<bool, PlayPattern::maxSteps>& values)
{
    return parseValues (text, values, [] (const juce::String& token, bool& out)
    {
        out = fenktext::readLeadingInt (token) != 0;
    });
}

juce::ValueTree makePlayPatternTree (const PlayPattern& p, const PlayStepLanes& lanes)
{
    juce::ValueTree node (patternNodeType);
    node.setProperty ("length", (int) p.length, nullptr);
    node.setProperty ("mode", (int) p.mode, nullptr);
    node.setProperty ("stepMode", (int) p.stepMode, nullptr);
    node.setProperty ("randomTimeBeats", (double) p.randomTimeBeats, nullptr);
    node.setProperty ("wrap", (int) p.wrap, nullptr);
    node.setProperty ("wrapPitch", (int) p.wrapPitch, nullptr);
    node.setProperty ("wrapRange", (int) p.wrapRange, nullptr);
    node.setProperty ("evolve", p.evolve, nullptr);
    node.setProperty ("seed", (int) p.seed, nullptr);
    node.setProperty ("locked", p.locked, nullptr);
    // Both ends are written when either differs: an octave range of -3 to 2 stores genOctLo as
    // well. A pair at its defaults is left out.
    for (const auto& g : genPairs())
        if (p.*g.lo != g.defLo || p.*g.hi != g.defHi)
        {
            node.setProperty (g.loKey, (int) (p.*g.lo), nullptr);
            node.setProperty (g.hiKey, (int) (p.*g.hi), nullptr);
        }
    // The whole step array goes out, not just the first `length` steps, so steps beyond the end of
    // a shortened pattern survive saving.
    node.setProperty ("stepIndex", joinValues (p.steps, [] (const PlayStep& s) { return juce::String (s.index); }),
                      nullptr);
    node.setProperty ("stepRest", joinValues (p.steps, [] (const PlayStep& s) { return juce::String (s.rest ? "1" : "0"); }),
                      nullptr);
    lanes.forEach ([&node] (int index, const auto& lane) { writeLane (node, index, lane); });
    return node;
}

void readPlayPatternTree (const juce::ValueTree& node, PlayPattern& p, PlayStepLanes& lanes)
{
    p = PlayPattern();
    lanes = PlayStepLanes();
    if (! node.isValid())
        return;

    p.length = readInt (node, "length", p.length, 1, 64);
    p.mode = readInt (node, "mode", p.mode, 0, 7);
    p.stepMode = readInt (node, "stepMode", p.stepMode, 0, 3);
    p.randomTimeBeats = readFloat (node, "randomTimeBeats", p.randomTimeBeats);
    p.wrap = readInt (node, "wrap", p.wrap, 0, 1);
    p.wrapPitch = readInt (node, "wrapPitch", p.wrapPitch, 0, 24);
    p.wrapRange = readInt (node, "wrapRange", p.wrapRange, 1, 8);
    p.evolve = readBool (node, "evolve", p.evolve);
    p.seed = std::max (1, readInt (node, "seed", p.seed));
    p.locked = readBool (node, "locked", p.locked);
    for (const auto& g : genPairs())
    {
        // Not clamped here, because the older floor and ceiling below may still replace either
        // end; clampGeneratorRanges then sees the final values.
        p.*g.lo = readInt (node, g.loKey, p.*g.lo);
        p.*g.hi = readInt (node, g.hiKey, p.*g.hi);
    }

    // Older trees held one floor and one ceiling for the generators.
    const int floor = readInt (node, "genFloor", 0, 0, 2);
    // 0, also the result of a missing property, means unset, so trees without these keys keep the
    // pairs read above.
    const int ceil = readInt (node, "genCeil", 0, 0, 3);
    if (floor == 2)
    {
        p.genPatLo = p.genTranspLo = 12;
        p.genOctLo = 1;
    }
    else if (floor == 1)
    {
        p.genPatLo = p.genTranspLo = 0;
        p.genOctLo = 0;
    }
    if (ceil > 0)
    {
        // Ceiling 1 gives 12 here and 1 for the octaves, 2 gives 24 and 2; 3 would give 36 but
        // stops at 24, while the octave bound still goes to 3.
        p.genPatHi = p.genTranspHi = std::min (12 * ceil, 24);
        p.genOctHi = ceil;
    }
    p.clampGeneratorRanges();

    const auto indexTokens = tokensOf (node.getProperty ("stepIndex").toString());
    const auto restTokens = tokensOf (node.getProperty ("stepRest").toString());
    for (int i = 0; i < PlayPattern::maxSteps; ++i)
    {
        // A list shorter than maxSteps leaves the remaining steps at their defaults; extra tokens
        // are ignored.
        if (i < indexTokens.size())
            p.steps[(size_t) i].index = fenktext::readLeadingInt (indexTokens[i]);
        if (i < restTokens.size())
            p.steps[(size_t) i].rest = fenktext::readLeadingInt (restTokens[i]) != 0;
    }

    lanes.forEach ([&node] (int index, auto& lane) { readLane (node, index, lane); });
}

juce::Result readPlayStateTree (const juce::ValueTree& state, PlayStateRecords& out)
{
    const auto slotsNode = state.getChildWithName (playSlotsType);
    int slotChildren = 0;
    for (const auto& child : slotsNode)
        slotChildren += child.hasType (slotType) ? 1 : 0;
    if (slotChildren > numSlots)
        return juce::Result::fail ("playSlots holds " + juce::String (slotChildren) + " slots; at most "
                                   + juce::String (numSlots) + " can be read");

    // Filled aside and moved into `out` at the end; together with the early failure above, this
    // leaves the caller's records untouched when the tree is refused.
    PlayStateRecords records;
    readPlayPatternTree (state.getChildWithName (playPatternType), records.livePattern, records.liveLanes);
    int position = 0;
    for (const auto& child : slotsNode)
    {
        // Every child moves the position, Slot or not, so a Slot without an index takes its place
        // among all children.
        const int p = position++;
        if (! child.hasType (slotType))
            continue;
        // An index outside the range lands on the nearest end. If two Slots name the same index,
        // the later one replaces the earlier entirely, since each field below is read anew or
        // reset.
        const int index = std::clamp (readInt (child, "index", p), 0, numSlots - 1);
        auto& slot = records.slots[(size_t) index];
        slot.used = readBool (child, "used", false);
        slot.name = child.getProperty ("name").toString();
        readPlaySettingsProperties (child, slot.data.settings);
        readPlayPatternTree (child.getChildWithName (patternDataType), slot.data.pattern, slot.data.lanes);
    }
    out = std::move (records);
    return juce::Result::ok();
}

PlayStateChildren makePlayStateChildren (const PlayPattern& livePattern, const PlayStepLanes& liveLanes,
                                         const std::array<const PlaySlotRecord*, numSlots>& slots)
{
    PlayStateChildren children { juce::ValueTree (playPatternType), juce::ValueTree (playSlotsType) };
    children.pattern.copyPropertiesAndChildrenFrom (makePlayPatternTree (livePattern, liveLanes), nullptr);
    for (int i = 0; i < numSlots; ++i)
    {
        // Each pointer is followed without a check, so all numSlots entries must point to live
        // records.
        const auto& record = *slots[(size_t) i];
        juce::ValueTree slot (slotType);
        slot.setProperty ("index", i, nullptr);
        // Unused slots are written too, with used false and their data, so a Slot's place and its
        // index match.
        slot.setProperty ("used", record.used, nullptr);
        slot.setProperty ("name", record.name, nullptr);
        writePlaySettingsProperties (slot, record.data.settings);
        juce::ValueTree data (patternDataType);
        data.copyPropertiesAndChildrenFrom (makePlayPatternTree (record.data.pattern, record.data.lanes), nullptr);
        slot.appendChild (data, nullptr);
        children.slots.appendChild (slot, nullptr);
    }
    return children;
}

bool playStateDiffers (const juce::ValueTree& target, const PlayStateChildren& children)
{
    for (const auto* fresh : { &children.pattern, &children.slots })
        if (! target.getChildWithName (fresh->getType()).isEquivalentTo (*fresh))
            return true;
    return false;
}

bool replacePlayStateChildren (juce::ValueTree& target, const PlayStateChildren& children, juce::UndoManager* undo)
{
    // Each child is swapped whole (so one undo step puts the old one back)
    // at the place of the one it replaces, so that a saved and restored
    // state saves to the same bytes; a new child goes to the end.
    bool changed = false;
    for (const auto* fresh : { &children.pattern, &children.slots })
    {
        const auto old = target.getChildWithName (fresh->getType());
        if (old.isEquivalentTo (*fresh))
            continue;
        // Taken before the removal, after which the place could no longer be found. -1 makes
        // addChild append.
        const int index = old.isValid() ? target.indexOf (old) : -1;
        if (old.isValid())
            target.removeChild (old, undo);
        // A tree node can have one parent only, so a copy goes in; `children` stays detached and
        // can be used again.
        target.addChild (fresh->createCopy(), index, undo);
        changed = true;
    }
    return changed;
}

bool writePlayStateTree (juce::ValueTree& target, const PlayPattern& livePattern, const PlayStepLanes& liveLanes,
                         const std::array<const PlaySlotRecord*, numSlots>& slots, juce::UndoManager* undo)
{
    return replacePlayStateChildren (target, makePlayStateChildren (livePattern, liveLanes, slots), undo);
}
} // namespace fenkplay
