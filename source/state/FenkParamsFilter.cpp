// Filter 1, the BODY and H-BODY banks, the filter and amplitude envelopes and
// the master gain and pitch. FILTER 2 repeats some of these rows.
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"
#include "modulation/FenkEnvTime.h"

namespace fenkparams
{
namespace
{
// Defaults are in seconds, so 0.005f for F ATK is 5 ms; the six attack, decay and release rows
// share this one range and text pair.
ParamSpec envTimeRow (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, envTime (0.001f), def, formatSeconds, fenktext::parseTime);
}

// FILTER TYPE's value is an index into this list: 0 is LP and 9 is RESO. Inserting a name earlier
// than the end shifts the later indices, for FILTER 2 as well, since its row is a copy.
const juce::StringArray filterTypeItems { "LP", "BP", "HP", "CMB", "LADDER", "DIODE",
                                          "FORMANT", "NOTCH", "PHASER", "RESO" };
} // namespace

// filter2FmParams() calls this again and picks rows by exact ID through findRow(). Renaming
// "cutoff" here alone would trip its assertion and then hand FILTER 2 the first row, "filttype",
// instead.
SpecList filterEnvOutputParams()
{
    // List order is layout order. CUTOFF holds a 0 to 1 position that its text functions
    // translate, while GAIN is in dB and PITCH in semitones, where a 0.01 step is one cent.
    return {
        choice ("filttype", "FILTER TYPE", filterTypeItems, 0),
        real ("cutoff", "CUTOFF", linear (0.0f, 1.0f, 0.001f), 1.0f, fenktext::formatCutoff, fenktext::parseCutoff),
        unit ("resonance", "RESO", 0.0f),
        bipolar ("filtenv", "ENV AMT", 0.0f),
        real ("keytrack", "KEY TRACK", linear (0.0f, 1.0f, 0.001f), 0.0f,
              fenktext::formatHundredths, fenktext::parsePercentFraction),
        integer ("keytrack_anchor", "ANCHOR", 0, 127, 60, fenktext::midiNoteName, fenktext::parseNoteNumberOr60),
        unit ("body_mix", "BODY", 0.0f),
        bodyFreq ("body_f1", "BODY F1", 500.0f),
        bodyFreq ("body_f2", "BODY F2", 1500.0f),
        bodyFreq ("body_f3", "BODY F3", 2800.0f),
        real ("body_q", "BODY Q", linear (1.0f, 20.0f, 0.01f, 0.5f), 6.0f, fenktext::formatTwoDecimals),
        unit ("body_g1", "BODY G1", 1.0f),
        unit ("body_g2", "BODY G2", 1.0f),
        unit ("body_g3", "BODY G3", 1.0f),
        unit ("hb_amt", "H-BODY", 0.0f),
        unit ("hb_width", "H-WIDTH", 0.25f),
        harmonicPos ("hb_pos1", "H1", 0.05f),
        unit ("hb_gain1", "HG1", 0.0f),
        harmonicPos ("hb_pos2", "H2", 0.2f),
        unit ("hb_gain2", "HG2", 0.0f),
        harmonicPos ("hb_pos3", "H3", 0.45f),
        unit ("hb_gain3", "HG3", 0.0f),
        envTimeRow ("fattack", "F ATK", 0.005f),
        envTimeRow ("fdecay", "F DEC", 0.2f),
        unit ("fsustain", "F SUS", 0.7f),
        envTimeRow ("frelease", "F REL", 0.3f),
        envTimeRow ("aattack", "A ATK", 0.003f),
        envTimeRow ("adecay", "A DEC", 0.08f),
        unit ("asustain", "A SUS", 0.8f),
        envTimeRow ("arelease", "A REL", 0.12f),
        real ("gain", "GAIN", linear (-60.0f, 12.0f, 0.1f), -6.0f, fenktext::formatSignedDb),
        real ("pitch", "PITCH", linear (-48.0f, 48.0f, 0.01f), 0.0f, fenktext::formatPitchSemitones),
    };
}
} // namespace fenkparams
