// The layout's second half: filter 1's slope, stage and shift switches, BLUR,
// FILTER 2 (filter 1's rows under "f2_"), the filter routing, FM, the
// time-range switches, gainpos, both resonator sets and the MOD processors'
// scale-range switches.
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"


namespace fenkparams
{
namespace
{
using namespace fenktext;

const juce::StringArray x1x10Items { "X1", "X10" };

// The RESO MATERIAL names, in material index order (the voice engine's
// material table uses the same order).
const juce::StringArray resoMaterialItems { "HARMONIC", "ODD", "STIFF", "BUZZ", "CLANG", "TOLL", "THUD", "SHARD",
                                            "PRIME", "GOLDEN", "FIFTHS", "OCTAVES", "UNDERTONE", "CLUSTER",
                                            "SCATTER" };

// The two resonator owners: filter 1 (no prefix) and FILTER 2.
struct Prefix { const char* id; const char* name; };
constexpr Prefix resonatorOwners[] = { { "", "" }, { "f2_", "F2 " } };

// FILTER 2 repeats these filter-1 rows in this order.
constexpr const char* filter2Ids[] = { "filttype", "cutoff", "resonance", "filtenv", "keytrack", "keytrack_anchor",
                                       "filtslope", "filtstages", "filtshift",
                                       "fattack", "fdecay", "fsustain", "frelease" };

// FM RATIO items: "x" + the ratio as a plain number; index 2 is ratio 1.
juce::StringArray fmRatioItems()
{
    constexpr double ratios[] = { 0.25, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    juce::StringArray items;
    for (auto r : ratios)
        items.add ("x" + plainNumber (r));
    return items;
}

const ParamSpec& findRow (const SpecList& rows, const juce::String& id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return row;
    jassertfalse;   // every FILTER 2 ID names a filter-1 row
    return rows.front();
}
} // namespace

SpecList filterSwitchParams()
{
    return {
        choice ("filtslope", "FILTER SLOPE", { "12dB", "24dB" }, 0),
        choice ("filtstages", "FILTER STAGES", { "2 ST", "4 ST", "6 ST", "8 ST" }, 1),
        choice ("filtshift", "FILTER SHIFT", { "LOW", "MID", "HIGH" }, 1),
    };
}

SpecList morphBlurParams()
{
    return { unit ("morphblur", "BLUR", 0.0f) };
}

SpecList filter2FmParams()
{
    const auto filter1 = join ({ filterEnvOutputParams(), filterSwitchParams() });

    SpecList rows;
    for (const auto* id : filter2Ids)
        rows.push_back (findRow (filter1, id).prefixed ("f2_", "F2 "));

    return join ({
        rows,
        { choice ("filt2route", "FILTER 2 ROUTING", { "SERIAL", "PARALLEL" }, 0),
          choice ("fm_source", "FM SOURCE", { "SINE", "SELF" }, 0),
          unit ("fm_amount", "FM AMOUNT", 0.0f),
          choice ("fm_ratio", "FM RATIO", fmRatioItems(), 2),
          real ("fm_fine", "FM FINE", linear (-100.0f, 100.0f, 0.1f), 0.0f, formatSignedCents, parseSignedCents),
          real ("fm_fixed", "FM FIXED", linear (0.0f, 1.0f, 0.001f), 0.0f, formatFixedFreq, parseFixedFreq),
          unit ("fm_feedback", "FM FEEDBACK", 0.0f),
          unit ("fm_phase", "FM PHASE", 0.0f),
          unit ("fm_clean", "FM CLEAN", 0.5f),
          toggle ("fm_fb_smooth", "FM FB SMOOTH", true),
          choice ("fm_mode", "FM MODE", { "PM", "RING", "AM" }, 0) },
    });
}

// Saved with the state, but never offered to host automation.
SpecList timeRangeParams()
{
    SpecList rows;
    for (const auto* id : { "aenvtimex", "fenvtimex", "f2_fenvtimex" })
    {
        const juce::String name = juce::String (id) == "aenvtimex" ? "AMP ENV TIME"
                                : juce::String (id) == "fenvtimex" ? "FILTER ENV TIME"
                                                                   : "FILTER 2 ENV TIME";
        rows.push_back (choice (id, name, x1x10Items, 0).notAutomatable());
    }
    for (int n = 1; n <= 12; ++n)
        rows.push_back (choice ("lfo" + juce::String (n) + "_timex", "MOD " + juce::String (n) + " ENV TIME",
                                x1x10Items, 0).notAutomatable());
    rows.push_back (choice ("gainpos", "GAIN POSITION", { "BEFORE LIMIT", "AFTER LIMIT" }, 0).notAutomatable());
    return rows;
}

SpecList resonatorSetParams()
{
    SpecList rows;
    for (const auto& owner : resonatorOwners)
    {
        const SpecList set {
            choice ("filtreso_material", "RESO MATERIAL", resoMaterialItems, 0),
            integer ("filtreso_modes", "RESO MODES", 1, 32, 16),
            bipolar ("filtreso_inharm", "RESO INHARM", 0.0f),
            bipolar ("filtreso_damp", "RESO DAMP", 0.0f),
            unit ("filtreso_pos", "RESO POSITION", 0.37f),
            unit ("filtreso_excite", "RESO EXCITE", 0.0f),
            unit ("filtreso_spread", "RESO SPREAD MODES", 0.0f),
            unit ("filtreso_mix", "RESO MIX", 1.0f),
        };
        for (const auto& row : set)
            rows.push_back (row.prefixed (owner.id, owner.name));
    }
    return rows;
}

// Slot-major: slot 1 processor 1, slot 1 processor 2, slot 2 processor 1, ...
SpecList modScaleRangeParams()
{
    SpecList rows;
    for (int slot = 1; slot <= 12; ++slot)
        for (int proc = 1; proc <= 2; ++proc)
            rows.push_back (choice ("lfo" + juce::String (slot) + "_p" + juce::String (proc) + "x10",
                                    "MOD " + juce::String (slot) + " PROC " + juce::String (proc) + " SCALE RANGE",
                                    { "X2", "X20" }, 0).notAutomatable());
    return rows;
}

SpecList resonatorGainParams()
{
    SpecList rows;
    for (const auto& owner : resonatorOwners)
    {
        rows.push_back (toggle ("filtreso_autogain", "RESO AUTO GAIN", true).prefixed (owner.id, owner.name));
        rows.push_back (real ("filtreso_gain", "RESO GAIN", linear (-24.0f, 24.0f, 0.01f), 0.0f,
                              formatDb, parsePlainNumber).prefixed (owner.id, owner.name));
    }
    return rows;
}
} // namespace fenkparams
