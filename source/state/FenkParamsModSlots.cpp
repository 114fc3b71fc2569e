// The 31 knobs and switches of each of the 12 MOD slots (372 parameters).
// IDs are "lfo" + slot + "_" + key and names "MOD " + slot + " " + label. The
// layout appends them group by group; within a group slot 1's rows come
// first, then slot 2's, up to slot 12. The slots' time-range and scale-range
// switches are made later in the layout.
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"
#include "modulation/FenkEnvTime.h"

namespace fenkparams
{
namespace
{
using namespace fenktext;

struct SlotRow
{
    int group;
    ParamSpec row;   // id holds the key, name the label
};

ParamSpec timeRow (const char* key, const char* label, Range range, float def)
{
    return real (key, label, range, def, formatSeconds, parseTime);
}

std::vector<SlotRow> slotRows()
{
    return {
        { 1, real ("rate", "RATE", linear (0.0f, 1.0f, 0.001f), 0.3f, formatRate, parseRate) },
        { 1, toggle ("syncon", "SYNC ON", false) },
        { 1, integer ("syncnum", "SYNC NUM", 1, 99, 1) },
        { 1, integer ("syncden", "SYNC DEN", 1, 99, 4) },
        { 1, unit ("depth", "DEPTH", 0.0f) },
        { 1, choice ("shape", "SHAPE", { "SINE", "TRI", "SAW", "SQUARE", "Steppy RND", "Curvy RND", "Brown RND",
                                         "Perlin RND", "Lorenz", "Rossler" }, 0) },
        { 1, toggle ("retrig", "RETRIG", false) },
        { 2, timeRow ("atk", "ATK", envTime (0.001f), 0.003f) },
        { 2, timeRow ("dec", "DEC", envTime (0.001f), 0.08f) },
        { 2, unit ("sus", "SUS", 0.8f) },
        { 2, timeRow ("rel", "REL", envTime (0.001f), 0.12f) },
        { 3, timeRow ("hold", "HLD", envTime (0.0f), 0.0f) },
        { 4, unit ("glide", "GLIDE", 0.0f) },
        { 5, unit ("macro", "MACRO", 0.0f) },
        { 6, bipolar ("thresh", "THRESH", 0.0f) },
        { 6, real ("width", "WIDTH", linear (0.0f, 2.0f, 0.001f), 0.2f, formatTwoDecimals) },
        { 6, unit ("gslew", "GATE SLEW", 0.05f) },
        { 7, unit ("p1amt", "PROC 1 AMT", 0.0f) },
        { 7, unit ("p2amt", "PROC 2 AMT", 0.0f) },
        { 8, timeRow ("fatk", "FOLLOW ATK", linear (0.001f, 1.0f, 0.0f, 0.3f), 0.005f) },
        { 8, timeRow ("frel", "FOLLOW REL", linear (0.001f, 1.0f, 0.0f, 0.3f), 0.15f) },
        { 8, real ("fgain", "FOLLOW GAIN", linear (0.0f, 4.0f, 0.001f), 1.0f, formatTimesTwoDecimals) },
        { 8, real ("ffreq", "FOLLOW FREQ", linear (20.0f, 20000.0f, 0.0f, 0.25f), 1000.0f, formatPlainHz) },
        { 9, timeRow ("carry", "CARRY", linear (0.0f, 2.0f, 0.0f, 0.3f), 0.025f) },
        { 10, unit ("prob", "PROB", 1.0f) },
        { 10, integer ("everyn", "EVERY N", 1, 16, 1) },
        { 11, unit ("lock", "LOCK", 0.0f) },
        { 11, unit ("scatter", "SCATTER", 0.5f) },
        { 11, bipolar ("tilt", "TILT", 0.0f) },
        { 11, unit ("grid", "GRID", 0.0f) },
        { 12, real ("playsmooth", "PLAY SMOOTH", linear (0.0f, 500.0f, 0.0f, 0.5f), 0.0f, formatMilliseconds) },
    };
}
} // namespace

SpecList modSlotParams()
{
    const auto rows = slotRows();
    SpecList params;
    for (int group = 1; group <= 12; ++group)
        for (int slot = 1; slot <= 12; ++slot)
            for (const auto& r : rows)
                if (r.group == group)
                    params.push_back (r.row.prefixed ("lfo" + juce::String (slot) + "_",
                                                      "MOD " + juce::String (slot) + " "));
    return params;
}
} // namespace fenkparams
