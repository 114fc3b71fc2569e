/*
 * Builds the fixed numbering of the modulation targets and answers lookups between target IDs,
 * indexes and the choice parameters that gate some of them. The table is joined once, on first
 * use, from fixed lists and generated runs, and an ID's position in it is its index. The gate
 * index is built from that table in the same way and links each gated row to its target. Both are
 * constant afterwards. Other code holds literal indexes such as 484 and 512, so inserting,
 * removing or moving an ID shifts the later ones and breaks those numbers.
 */
#include "state/FenkModTargetTable.h"

#include <array>
#include <map>

namespace
{
// The fixed runs of the table; the generated runs (MOD slot keys, pad axes,
// EQ bands, slot SYNC MULTs) are filled in between them, in index order.
constexpr const char* engineTargets[] = {
    "position", "cutoff", "resonance", "filtenv", "gain", "glidetime", "pitch", "fattack", "fdecay",
    "fsustain", "frelease", "aattack", "adecay", "asustain", "arelease", "body_mix", "body_q",
    "body_f1", "body_g1", "body_f2", "body_g2", "body_f3", "body_g3", "unidetune", "uniwidth",
    "uniblend", "posspread", "keytrack", "air", "air_b", "aircolor", "aircolor_b", "bright",
    "bright_b", "soft", "soft_b", "full", "full_b", "jag", "jag_b", "warp", "warp_b", "stretch",
    "stretch_b", "drive", "drive_b", "formant", "formant_b", "pw", "pw_b", "crush", "crush_b",
    "cycle", "cycle_b", "weight", "weight_b", "curve", "detail", "random", "glide", "shapeinf",
    "shapeinf_b", "hb_amt", "hb_width", "hb_pos1", "hb_gain1", "hb_pos2", "hb_gain2", "hb_pos3",
    "hb_gain3"
};

// 24 keys for each of 12 slots make 288 targets, indexes 70 to 357, right after the 70 engine
// targets.
constexpr const char* slotKeys[] = {
    "rate", "depth", "atk", "hold", "dec", "sus", "rel", "glide", "macro", "thresh", "width",
    "gslew", "p1amt", "p2amt", "fatk", "frel", "fgain", "ffreq", "carry", "prob", "lock",
    "scatter", "tilt", "grid"
};

// Indexes 358 to 403. The order is part of the numbering, which is why fxGrind_srate stands at the
// end instead of beside the other fxGrind entries.
constexpr const char* fxTargets[] = {
    "fxSat_drive", "fxSat_bias", "fxSat_tone", "fxSat_feedback", "fxSat_output", "fxSat_mix",
    "fxGrind_grind", "fxGrind_symmetry", "fxGrind_ratio", "fxGrind_index", "fxGrind_feedback",
    "fxGrind_tone", "fxGrind_output", "fxGrind_mix", "fxGrind_folds", "fxGrind_bits",
    "fxGrind_downsample", "fxSmear_smear", "fxSmear_density", "fxSmear_feedback", "fxSmear_tone",
    "fxSmear_output", "fxSmear_mix", "fxDelay_time", "fxDelay_spread", "fxDelay_taper",
    "fxDelay_feedback", "fxDelay_tone", "fxDelay_width", "fxDelay_mix", "fxDelay_character",
    "fxReverb_size", "fxReverb_predelay", "fxReverb_damp", "fxReverb_lowcut", "fxReverb_highcut",
    "fxReverb_width", "fxReverb_mix", "fxReverb_shimmer", "fxChorus_rate", "fxChorus_depth",
    "fxChorus_center", "fxChorus_feedback", "fxChorus_spread", "fxChorus_mix", "fxGrind_srate"
};

// Indexes 428 to 439, after the 24 pad axes at 404 to 427.
constexpr const char* postCompTargets[] = {
    "morphblur", "postComp_depth", "postComp_time", "postComp_in", "postComp_out", "postComp_low",
    "postComp_mid", "postComp_high", "postComp_mix", "postComp_xlo", "postComp_xhi", "postEq_out"
};

// Indexes 464 to 513. f2_cutoff to f2_frelease fall on 484 to 491 and f2_on on 512, the numbers
// that isFilter2ModTarget and the removal of FILTER 2 routes use.
constexpr const char* middleTargets[] = {
    "play_rate", "play_swing", "play_gate", "play_velocity", "play_lock", "play_drift", "play_home",
    "play_harm_amount", "play_harm_width", "pan", "pan_b", "postImg_width", "postImg_bassmono",
    "postImg_space", "mesh", "mesh_b", "postLim_drive", "postLim_ceiling", "postLim_release",
    "postLim_link", "f2_cutoff", "f2_resonance", "f2_filtenv", "f2_keytrack", "f2_fattack",
    "f2_fdecay", "f2_fsustain", "f2_frelease", "fm_amount", "fm_fine", "fm_fixed", "fm_feedback",
    "fm_phase", "fm_clean", "play_slot", "play_mute", "play_chance", "play_shift", "play_order",
    "play_octaves", "play_range", "play_transpose", "fxSat_on", "fxGrind_on", "fxChorus_on",
    "fxDelay_on", "fxReverb_on", "fxSmear_on", "f2_on", "engmode"
};

// Indexes 526 to 568, the end of the table. A new target appended here leaves the existing indexes
// alone, but targetCount has to grow with it.
constexpr const char* tailTargets[] = {
    "play_syncmult", "fxRez_mix", "fxRez_root", "fxRez_decay", "fxRez_stretch", "fxRez_shift",
    "fxRez_width", "fxRez_tilt", "fxRez_oddeven", "fxRez_bloom", "fxRez_drift", "fxRez_driftrate",
    "fxRez_spread", "fxRez_strum", "fxRez_detune", "fxRez_gate", "fxRez_gaterel", "fxRez_duck",
    "fxRez_duckrel", "fxRez_input", "fxRez_output", "fxRez_scsens", "fxRez_scglide",
    "filtreso_inharm", "filtreso_damp", "filtreso_pos", "filtreso_excite", "filtreso_spread",
    "filtreso_mix", "f2_filtreso_inharm", "f2_filtreso_damp", "f2_filtreso_pos",
    "f2_filtreso_excite", "f2_filtreso_spread", "f2_filtreso_mix", "fxChorus_syncmult",
    "fxDelay_syncmult", "fxSmear_syncmult", "fxRez_on", "fxRez_sccut", "filtreso_gain",
    "f2_filtreso_gain", "voice_level"
};

// Holds both directions of the lookup: `ids` from index to ID, `indexById` from ID to index.
struct TargetTable
{
    std::array<juce::String, fenkmodtargets::targetCount> ids;
    std::map<juce::String, int> indexById;
    int size = 0;

    TargetTable()
    {
        // The size check keeps a list that is too long from writing past the array; IDs beyond its
        // end are dropped.
        const auto add = [this] (const juce::String& id) { if (size < (int) ids.size()) ids[(size_t) size++] = id; };
        const auto addAll = [&add] (const auto& list) { for (const char* id : list) add (id); };

        addAll (engineTargets);
        // The slot is the outer loop, so a slot's keys lie together: lfo3_hold is 70 + 2 * 24 + 3
        // = 121.
        for (int n = 1; n <= 12; ++n)
            for (const char* key : slotKeys)
                add ("lfo" + juce::String (n) + "_" + key);
        addAll (fxTargets);
        // The two axes of a slot are neighbours: mod5_pady is 404 + 4 * 2 + 1 = 413.
        for (int n = 1; n <= 12; ++n)
        {
            add ("mod" + juce::String (n) + "_padx");
            add ("mod" + juce::String (n) + "_pady");
        }
        addAll (postCompTargets);
        // Three targets per band from index 440, with bands counted from 0: postEq_b2_q is 440 + 2
        // * 3 + 2 = 448.
        for (int band = 0; band < 8; ++band)
            for (const char* key : { "_freq", "_gain", "_q" })
                add ("postEq_b" + juce::String (band) + key);
        addAll (middleTargets);
        // Slot SYNC MULTs start at 514, so lfo4_syncmult is 517, in line with modSyncTarget's 514
        // + slot.
        for (int n = 1; n <= 12; ++n)
            add ("lfo" + juce::String (n) + "_syncmult");
        addAll (tailTargets);

        jassert (size == fenkmodtargets::targetCount);
        for (int i = 0; i < size; ++i)
            indexById.emplace (ids[(size_t) i], i); // keeps the first of equal IDs
    }
};

// A local static is built on the first call, so the table is ready whenever it is asked for,
// whatever the order in which other statics start up.
const TargetTable& targetTable()
{
    static const TargetTable table;
    return table;
}

// Each row names a target, the choice parameter that gates it, a value of that choice, the label
// shown for it, and a mask. The mask 0xE has bits 1, 2 and 3 set, matching the three names in its
// label. Row order is visible outside, since choiceGatedTargetIndex takes a row number.
constexpr ChoiceGatedTarget gatedRows[] = {
    { "fxGrind_ratio",         "fxGrind_type",  0, "FOLDBACK",         0 },
    { "fxGrind_index",         "fxGrind_type",  0, "FOLDBACK",         0 },
    { "fxGrind_folds",         "fxGrind_type",  0, "FOLDBACK",         0 },
    { "fxGrind_bits",          "fxGrind_type",  3, "BITCRUSH",         0 },
    { "fxGrind_downsample",    "fxGrind_type",  3, "BITCRUSH",         0 },
    { "fxGrind_srate",         "fxGrind_type",  4, "SAMPLE RATE",      0 },
    { "fxDelay_character",     "fxDelay_type",  2, "TAPE",             0 },
    { "fxReverb_shimmer",      "fxReverb_type", 2, "SHIMMER",          0 },
    { "fxRez_root",            "fxRez_mode",    1, "ROOT/CHORD/SCALE", 0xE },
    { "fxRez_scsens",          "fxRez_mode",    4, "SIDECHAIN",        0 },
    { "fxRez_scglide",         "fxRez_mode",    4, "SIDECHAIN",        0 },
    { "fxRez_sccut",           "fxRez_mode",    4, "SIDECHAIN",        0 },
    { "filtreso_inharm",       "filttype",      9, "RESO",             0 },
    { "filtreso_damp",         "filttype",      9, "RESO",             0 },
    { "filtreso_pos",          "filttype",      9, "RESO",             0 },
    { "filtreso_excite",       "filttype",      9, "RESO",             0 },
    { "filtreso_spread",       "filttype",      9, "RESO",             0 },
    { "filtreso_mix",          "filttype",      9, "RESO",             0 },
    { "f2_filtreso_inharm",    "f2_filttype",   9, "RESO",             0 },
    { "f2_filtreso_damp",      "f2_filttype",   9, "RESO",             0 },
    { "f2_filtreso_pos",       "f2_filttype",   9, "RESO",             0 },
    { "f2_filtreso_excite",    "f2_filttype",   9, "RESO",             0 },
    { "f2_filtreso_spread",    "f2_filttype",   9, "RESO",             0 },
    { "f2_filtreso_mix",       "f2_filttype",   9, "RESO",             0 },
    { "filtreso_gain",         "filttype",      9, "RESO",             0 },
    { "f2_filtreso_gain",      "f2_filttype",   9, "RESO",             0 },
};
constexpr int gatedRowCount = (int) (sizeof (gatedRows) / sizeof (gatedRows[0]));

// Resolves the rows' IDs once, so that finding a target's gate is an array read instead of a
// string search.
struct GateIndex
{
    std::array<int, (size_t) gatedRowCount> targetOfRow {};
    std::array<int, (size_t) fenkmodtargets::targetCount> rowOfTarget {};

    GateIndex()
    {
        // -1 marks a target that has no gate, as zero would mean row 0.
        rowOfTarget.fill (-1);
        for (int r = 0; r < gatedRowCount; ++r)
        {
            const int t = modTargetIndexOf (gatedRows[r].targetId);
            // An ID missing from the table is kept as -1 here and gets no entry in rowOfTarget.
            // Should two rows name one target, the first wins.
            targetOfRow[(size_t) r] = t;
            if (t >= 0 && rowOfTarget[(size_t) t] < 0)
                rowOfTarget[(size_t) t] = r;
        }
    }
};

const GateIndex& gateIndex()
{
    static const GateIndex index;
    return index;
}
} // namespace

namespace fenkmodtargets
{
bool isFilter2ModTarget (int t) noexcept
{
    // 484 to 491 are f2_cutoff to f2_frelease, 512 is f2_on, 555 to 560 are the f2_filtreso_
    // targets from inharm to mix, and 567 is f2_filtreso_gain. FILTER 1's own filtreso_ targets at
    // 549 to 554 and 566 stay outside. These literals must follow any change to the table.
    return (t >= 484 && t <= 491) || t == 512 || (t >= 555 && t <= 560) || t == 567;
}
} // namespace fenkmodtargets

// The match is exact and case-sensitive; an unknown ID gives -1.
int modTargetIndexOf (const juce::String& targetId)
{
    const auto& table = targetTable();
    const auto it = table.indexById.find (targetId);
    return it == table.indexById.end() ? -1 : it->second;
}

const juce::String& modTargetIdAt (int index)
{
    const auto& table = targetTable();
    // The index is clamped, so -1 gives "position" and one past the end gives the last ID. Callers
    // that need to detect a bad index must test it themselves. The reference stays valid because
    // the table is static.
    return table.ids[(size_t) juce::jlimit (0, table.size - 1, index)];
}

int modTargetCount() noexcept
{
    return fenkmodtargets::targetCount;
}

const ChoiceGatedTarget* choiceGatedTargets (int& count) noexcept
{
    count = gatedRowCount;
    return gatedRows;
}

// Gives nullptr both for an index out of range and for a target without a gate. Index 528,
// fxRez_root, leads to row 8.
const ChoiceGatedTarget* findChoiceGatedTarget (int targetIndex)
{
    if (targetIndex < 0 || targetIndex >= fenkmodtargets::targetCount)
        return nullptr;
    const int row = gateIndex().rowOfTarget[(size_t) targetIndex];
    return row < 0 ? nullptr : &gatedRows[row];
}

int choiceGatedTargetIndex (int row)
{
    // The reverse of findChoiceGatedTarget: row 8 gives 528. A row out of range gives -1.
    return row >= 0 && row < gatedRowCount ? gateIndex().targetOfRow[(size_t) row] : -1;
}

juce::String choiceGateLabel (int targetIndex)
{
    // Index 528 gives "ROOT/CHORD/SCALE"; a target without a gate gives an empty string.
    const auto* row = findChoiceGatedTarget (targetIndex);
    return row != nullptr ? juce::String (row->label) : juce::String();
}

bool isChoiceGatedTargetDormant (const ChoiceGatedTarget& row, int choiceValue, int rezSnap)
{
    // Limited to 0..31 because shifting a 32-bit value by more is undefined.
    const int v = juce::jlimit (0, 31, choiceValue);
    if ((row.liveMask() & (1u << (uint32_t) v)) != 0)
        return false;
    // In SIDECHAIN mode the REZN8R still follows its root when SNAP is SCALE.
    if (v == 4 && juce::String (row.targetId) == "fxRez_root")
        return rezSnap != 2;
    return true;
}
