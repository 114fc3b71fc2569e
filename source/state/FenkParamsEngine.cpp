// Engines A and B, the morph between them, glide and unison: the first 55
// parameters of the layout.
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"

namespace fenkparams
{
namespace
{
// The order is the stored meaning: a choice keeps the index, so SAW is 0 and SINE is 5, and the
// default indices below count on it. The list is built during static initialisation, so a call to
// engineParams from another file's static initialiser could find it empty.
const juce::StringArray shapeItems { "SAW", "SQUARE", "TRIANGLE", "RECT", "NOISE", "SINE", "WAVE", "DRAW" };

// Timbre pairs: each engine A row is directly followed by its B twin.
SpecList timbreRows()
{
    return {
        unit ("bright",  "BRIGHT",  0.5f),
        unit ("soft",    "SOFT",    0.0f),
        unit ("full",    "FULL",    0.5f),
        unit ("jag",     "JAG",     0.0f),
        unit ("warp",    "WARP",    0.0f),
        unit ("stretch", "STRETCH", 0.0f),
        unit ("drive",   "DRIVE",   0.0f),
        unit ("formant", "FORMANT", 0.0f),
    };
}

// Engine A's run; engine B's run follows it whole.
SpecList shapeRows()
{
    // CYCLE is a float row with interval 1, so it moves in whole steps from 1 to 8 but remains a
    // float parameter.
    return {
        choice ("shape",    "SHAPE",     shapeItems, 1),   // "SQUARE"
        choice ("shape2",   "SHAPE 2",   shapeItems, 0),
        unit ("shapeinf",   "SHAPE INF", 0.0f),
        unit ("pw",         "PULSE W",   0.0f),
        unit ("crush",      "CRUSH",     0.0f),
        real ("cycle",      "CYCLE",     linear (1.0f, 8.0f, 1.0f), 1.0f, fenktext::formatWholeNumber),
        toggle ("cyclekey", "CYCLE KEY", false),
        unit ("weight",     "WEIGHT",    0.0f),
    };
}

SpecList airRows()
{
    return {
        unit ("air",      "AIR",       0.0f),
        unit ("aircolor", "AIR COLOR", 0.5f),
        unit ("mesh",     "MESH",      0.0f),
    };
}

SpecList morphGlideUnisonRows()
{
    // These rows have no B twin. IDs and names cross here: glide is shown as BLEND, while
    // glidemode is shown as GLIDE.
    return {
        unit ("position",  "POSITION", 0.5f),
        unit ("curve",     "CURVE",    0.5f),
        unit ("posspread", "SPREAD",   0.0f),
        unit ("detail",    "DETAIL",   0.0f),
        unit ("random",    "RANDOM",   0.0f),
        integer ("seed",   "SEED",     0, 9999, 0),
        unit ("glide",     "BLEND",    1.0f),
        choice ("engmode",   "ENGINE MODE", { "A", "MIX", "B" }, 1),
        choice ("glidemode", "GLIDE",       { "OFF", "POLY", "MONO" }, 0),
        real ("glidetime", "GLIDE TIME", linear (0.001f, 2.0f, 0.0f, 0.35f), 0.08f,
              fenktext::formatGlideTime, fenktext::parseTime),
        integer ("univoices", "UNISON VOICES", 1, 16, 1),
        real ("unidetune", "UNISON DETUNE", linear (0.0f, 50.0f), 15.0f, fenktext::formatCents),
        unit ("uniwidth",  "UNISON WIDTH", 0.5f),
        unit ("uniblend",  "UNISON BLEND", 1.0f),
        choice ("uniphase", "UNISON PHASE", { "SPREAD", "RANDOM", "FREE" }, 0),
    };
}

SpecList engineARunThenB (const SpecList& rows)
{
    SpecList out (rows);
    // The test compares the whole ID before the suffix is added, so shape2 keeps its own default.
    // Appending goes to the copy, which leaves the list being walked untouched.
    for (const auto& row : rows)
        out.push_back (row.id == "shape" ? row.engineB().withDefault (5.0f)   // "SINE"
                                         : row.engineB());
    return out;
}
} // namespace

// The counts add up to 55: 16 timbre rows in pairs, 16 shape rows and 6 air rows as A run then B
// run, 2 pan rows and 15 common rows. Moving a row between these groupings would change the
// parameter order.
SpecList engineParams()
{
    SpecList pairs;
    for (const auto& row : timbreRows())
    {
        pairs.push_back (row);
        pairs.push_back (row.engineB());
    }

    const auto pan = unit ("pan", "PAN", 0.5f);

    return join ({ pairs,
                   engineARunThenB (shapeRows()),
                   engineARunThenB (airRows()),
                   { pan, pan.engineB() },
                   morphGlideUnisonRows() });
}
} // namespace fenkparams
