// The effects rack: SATURATE, GRIND, CHORUS, DELAY, REVERB, SMEAR, REZN8R and
// the rack mix, then the per-voice MONO/POLY switches, DELAY KEY and the
// SATURATE oversampling choice, which sit later in the layout.
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"
#include "modulation/FenkEnvTime.h"

namespace fenkparams
{
namespace
{
using namespace fenktext;

// SATURATE's MONO/POLY and oversampling rows share the "fxSat_" prefix but are built by
// fxVoiceCopyParams() and fxSatOversamplingParams(). Adding one of them here instead would move
// every row after it in the layout.
SpecList saturateRows()
{
    // Feedback has a range of its own that ends at 0.9, unlike GRIND's, which is a plain unit row.
    return {
        choice ("fxSat_type", "SATURATE TYPE", { "TUBE", "TAPE", "TRANSFORMER", "HYSTERESIS" }, 0),
        unit ("fxSat_drive", "SATURATE DRIVE", 0.35f),
        bipolar ("fxSat_bias", "SATURATE BIAS", 0.0f),
        unit ("fxSat_tone", "SATURATE TONE", 0.5f),
        gain ("fxSat_output", "SATURATE OUTPUT", 0.0f),
        unit ("fxSat_mix", "SATURATE MIX", 1.0f),
        real ("fxSat_feedback", "SATURATE FEEDBACK", linear (0.0f, 0.9f, 0.001f), 0.0f, formatTwoDecimals),
        toggle ("fxSat_widen", "SATURATE WIDEN", false),
        toggle ("fxSat_limit", "SATURATE LIMIT", false),
    };
}

// BITS, DOWNSAMPLE and RATE each default to one end of their range: 12 bits, a factor of 1 and
// 20000 Hz. A changed range limit therefore needs its default checked too.
SpecList grindRows()
{
    // The ratio's centre value and its default are both 1.0, although the arithmetic midpoint of
    // 0.25 to 8 is 4.125. GRIND SHAPE's default of 1 picks the second item, TRI.
    return {
        choice ("fxGrind_type", "GRIND TYPE", { "FOLDBACK", "HARD CLIP", "RECTIFY", "BITCRUSH", "SAMPLE RATE" }, 0),
        unit ("fxGrind_grind", "GRIND", 0.35f),
        bipolar ("fxGrind_symmetry", "GRIND SYMM", 0.0f),
        unit ("fxGrind_feedback", "GRIND FEEDBACK", 0.0f),
        unit ("fxGrind_tone", "GRIND TONE", 0.5f),
        gain ("fxGrind_output", "GRIND OUTPUT", 0.0f),
        unit ("fxGrind_mix", "GRIND MIX", 1.0f),
        unit ("fxGrind_folds", "GRIND FOLDS", 0.0f),
        choice ("fxGrind_shape", "GRIND SHAPE", { "SINE", "TRI", "SAW", "SQR" }, 1),
        real ("fxGrind_ratio", "GRIND RATIO", centred (0.25f, 8.0f, 1.0f), 1.0f, formatMultiplier, parseMultiplier),
        unit ("fxGrind_index", "GRIND INDEX", 0.0f),
        real ("fxGrind_bits", "GRIND BITS", linear (1.0f, 12.0f, 0.0f, 0.5f), 12.0f, formatBits),
        real ("fxGrind_downsample", "GRIND DOWNSAMPLE", linear (1.0f, 40.0f, 0.0f, 0.4f), 1.0f, formatTimesSuffix),
        real ("fxGrind_srate", "GRIND RATE", linear (200.0f, 20000.0f, 0.0f, 0.3f), 20000.0f, formatHzOrKhz, parseHzOrKhz),
        toggle ("fxGrind_limit", "GRIND LIMIT", false),
    };
}

// The rows are joined from three lists so that the shared sync rows land directly after RATE.
// syncRows() takes the ID prefix without its underscore, unlike the full IDs around it.
SpecList chorusRows()
{
    // CHORUS STAGES holds an index, not the stage count: 0, 1 and 2 stand for 4, 6 and 8 stages.
    // In hz() the default is the fourth number, here 0.5 Hz, after the two limits and the curve
    // value.
    return join ({
        { choice ("fxChorus_type", "CHORUS TYPE", { "CHORUS", "FLANGER", "PHASER" }, 0),
          hz ("fxChorus_rate", "CHORUS RATE", 0.02f, 20.0f, 0.3f, 0.5f, true) },
        syncRows ("fxChorus", 8),
        { unit ("fxChorus_depth", "CHORUS DEPTH", 0.3f),
          unit ("fxChorus_center", "CHORUS CENTER", 0.5f),
          unit ("fxChorus_feedback", "CHORUS FEEDBACK", 0.0f),
          unit ("fxChorus_spread", "CHORUS SPREAD", 0.5f),
          unit ("fxChorus_mix", "CHORUS MIX", 0.35f),
          choice ("fxChorus_stages", "CHORUS STAGES", { "4", "6", "8" }, 0),
          toggle ("fxChorus_limit", "CHORUS LIMIT", false) },
    });
}

// DELAY TIME is held in seconds, from 0.001 to 5, so the 0.35 default is 350 ms. REVERB PREDELAY
// is held in milliseconds, and code that handles both has to convert.
SpecList delayRows()
{
    // DELAY TAPS is an integer row, so its value is the count itself, 1 to 64, not an index as in
    // CHORUS STAGES.
    return join ({
        { choice ("fxDelay_type", "DELAY TYPE", { "STEREO", "PING-PONG", "TAPE" }, 0),
          real ("fxDelay_time", "DELAY TIME", linear (0.001f, 5.0f, 0.0f, 0.3f), 0.35f, formatSeconds, parseTime) },
        syncRows ("fxDelay", 8),
        { integer ("fxDelay_taps", "DELAY TAPS", 1, 64, 1),
          bipolar ("fxDelay_spread", "DELAY SPREAD", 0.0f),
          bipolar ("fxDelay_taper", "DELAY TAPER", 0.0f),
          unit ("fxDelay_feedback", "DELAY FEEDBACK", 0.3f),
          unit ("fxDelay_tone", "DELAY TONE", 0.5f),
          unit ("fxDelay_width", "DELAY WIDTH", 0.5f),
          unit ("fxDelay_mix", "DELAY MIX", 0.3f),
          unit ("fxDelay_character", "DELAY CHARACTER", 0.0f),
          toggle ("fxDelay_limit", "DELAY LIMIT", false) },
    });
}

// The LOW CUT and HIGH CUT ranges overlap between 1000 and 2000 Hz, and the rows set no order
// between the two: a low cut of 2000 with a high cut of 1000 is a possible setting.
SpecList reverbRows()
{
    // PREDELAY's 20.0f means 20 ms, whereas REZN8R STRUM holds seconds and only displays
    // milliseconds, so the same delay there would be 0.02f.
    return {
        choice ("fxReverb_type", "REVERB TYPE", { "PLATE", "HALL", "SHIMMER" }, 0),
        unit ("fxReverb_size", "REVERB SIZE", 0.5f),
        real ("fxReverb_predelay", "REVERB PREDELAY", linear (0.0f, 200.0f, 0.1f), 20.0f, formatMilliseconds),
        unit ("fxReverb_damp", "REVERB DAMP", 0.5f),
        hz ("fxReverb_lowcut", "REVERB LOW CUT", 20.0f, 2000.0f, 0.35f, 80.0f, false),
        hz ("fxReverb_highcut", "REVERB HIGH CUT", 1000.0f, 20000.0f, 0.35f, 12000.0f, false),
        unit ("fxReverb_width", "REVERB WIDTH", 1.0f),
        unit ("fxReverb_mix", "REVERB MIX", 0.3f),
        unit ("fxReverb_shimmer", "REVERB SHIMMER", 0.0f),
        toggle ("fxReverb_limit", "REVERB LIMIT", false),
    };
}

// DENSITY's default of 4 Hz lies well below its centre value of 15, so it must be given
// separately; in GRIND RATIO the two are the same number.
SpecList smearRows()
{
    // SMEAR passes 16 to syncRows() where CHORUS and DELAY pass 8.
    return join ({
        { unit ("fxSmear_smear", "SMEAR", 0.3f),
          unit ("fxSmear_size", "SMEAR SIZE", 0.5f),
          real ("fxSmear_density", "SMEAR DENSITY", centred (2.0f, 150.0f, 15.0f), 4.0f, formatWholeHz, parsePlainNumber) },
        syncRows ("fxSmear", 16),
        { unit ("fxSmear_feedback", "SMEAR FEEDBACK", 0.0f),
          unit ("fxSmear_tone", "SMEAR TONE", 0.5f),
          gain ("fxSmear_output", "SMEAR OUTPUT", 0.0f),
          unit ("fxSmear_mix", "SMEAR MIX", 0.3f),
          toggle ("fxSmear_limit", "SMEAR LIMIT", false) },
    });
}

// ROOT is a fractional note number: 48.5 is fifty cents above note 48, and the 0.01 step is one
// cent. The gate and duck releases, strum and glide are in seconds, while DETUNE is in cents.
SpecList rezRows()
{
    // REZN8R SCALE has no OFF item, so its indices run one below PLAY SCALE's: DORIAN is 5 here
    // and 6 there. An index must not be passed from one to the other unshifted. In SC VOICES the
    // index plus one is the voice count, so MONO, index 0, gives 1.
    return {
        choice ("fxRez_mode", "REZN8R MODE", { "KEYS", "ROOT", "CHORD", "SCALE", "SIDECHAIN" }, 0),
        choice ("fxRez_chord", "REZN8R CHORD", { "MAJ", "MIN", "5TH", "SUS2", "SUS4", "MAJ7", "MIN7", "OCT" }, 0),
        choice ("fxRez_timbre", "REZN8R TIMBRE", { "FLAT", "ENGINE A", "ENGINE B", "MORPH" }, 0),
        choice ("fxRez_size", "REZN8R SIZE", { "1024", "2048", "4096" }, 1),
        toggle ("fxRez_freeze", "REZN8R FREEZE", false),
        toggle ("fxRez_limit", "REZN8R LIMIT", false),
        unit ("fxRez_mix", "REZN8R MIX", 0.4f),
        real ("fxRez_root", "REZN8R ROOT", linear (12.0f, 108.0f, 0.01f), 48.0f, formatNoteWithCents, parseNoteWithCents),
        real ("fxRez_decay", "REZN8R DECAY", centred (0.05f, 20.5f, 1.5f), 2.0f, formatDecayTime, parseDecayTime),
        integer ("fxRez_partials", "REZN8R PARTIALS", 1, 64, 16),
        bipolar ("fxRez_stretch", "REZN8R STRETCH", 0.0f),
        real ("fxRez_shift", "REZN8R SHIFT", linear (-24.0f, 24.0f, 0.01f), 0.0f, formatShiftSemitones),
        unit ("fxRez_width", "REZN8R WIDTH", 0.35f),
        real ("fxRez_tilt", "REZN8R TILT", linear (-12.0f, 12.0f, 0.01f), -4.0f, formatSignedDb),
        bipolar ("fxRez_oddeven", "REZN8R ODD/EVEN", 0.0f),
        bipolar ("fxRez_bloom", "REZN8R BLOOM", -0.3f),
        unit ("fxRez_drift", "REZN8R DRIFT", 0.15f),
        hz ("fxRez_driftrate", "REZN8R DRIFT RATE", 0.05f, 5.0f, 0.4f, 0.3f, true),
        unit ("fxRez_spread", "REZN8R SPREAD", 0.5f),
        real ("fxRez_strum", "REZN8R STRUM", linear (0.0f, 0.5f, 0.001f), 0.0f, formatAsMilliseconds, parseTime),
        integer ("fxRez_unison", "REZN8R UNISON", 1, 4, 1),
        real ("fxRez_detune", "REZN8R DETUNE", linear (0.0f, 50.0f, 0.1f), 10.0f, formatCents),
        real ("fxRez_gate", "REZN8R GATE", linear (-80.0f, 0.0f, 0.1f), -80.0f, formatGateDb, parseGateDb),
        real ("fxRez_gaterel", "REZN8R GATE RELEASE", centred (0.005f, 2.0f, 0.15f), 0.15f, formatShortTime, parseTime),
        unit ("fxRez_duck", "REZN8R DUCK", 0.0f),
        real ("fxRez_duckrel", "REZN8R DUCK RELEASE", centred (0.02f, 4.0f, 0.4f), 0.4f, formatShortTime, parseTime),
        gain ("fxRez_input", "REZN8R INPUT", 0.0f),
        gain ("fxRez_output", "REZN8R OUTPUT", 0.0f),
        choice ("fxRez_scale", "REZN8R SCALE", { "CHROMATIC", "MAJOR", "MINOR", "HARM MINOR", "MEL MINOR", "DORIAN",
                                                 "PHRYGIAN", "LYDIAN", "MIXOLYDIAN", "LOCRIAN", "PENT MAJ",
                                                 "PENT MIN", "BLUES", "WHOLE TONE" }, 1),
        integer ("fxRez_range", "REZN8R RANGE", 1, 4, 2),
        unit ("fxRez_scsens", "REZN8R SC SENS", 0.5f),
        real ("fxRez_scglide", "REZN8R SC GLIDE", centred (0.0f, 0.5f, 0.1f, 0.001f), 0.06f, formatGlideMs, parseTime),
        choice ("fxRez_snap", "REZN8R SNAP", { "OFF", "SEMI", "SCALE", "CHORD" }, 0),
        choice ("fxRez_scvoices", "REZN8R SC VOICES", { "MONO", "2", "3", "4" }, 0),
        choice ("fxRez_scrange", "REZN8R SC RANGE", { "FULL", "LOW", "MID", "HIGH" }, 0),
        toggle ("fxRez_sclook", "REZN8R SC LOOKAHEAD", false),
        unit ("fxRez_sccut", "REZN8R SC CUT", 0.5f),
    };
}
} // namespace

// The helpers share no state, so the join order alone fixes where each effect's rows sit. Swapping
// two calls would renumber the rows between them.
SpecList fxRackParams()
{
    // The braces around FX MIX make a one-row list of it, since join() takes lists and not single
    // rows.
    return join ({ saturateRows(), grindRows(), chorusRows(), delayRows(), reverbRows(), smearRows(), rezRows(),
                   { unit ("fxmix", "FX MIX", 1.0f) } });
}

// Only four effects have a MONO/POLY choice; REVERB, SMEAR and REZN8R have none, so code that
// loops over the effects cannot assume a "_poly" ID for each.
SpecList fxVoiceCopyParams()
{
    // DELAY KEY is a two-item choice and not a toggle, so its value is index 0 for OFF or 1 for
    // ON.
    return {
        choice ("fxSat_poly", "SATURATE MONO/POLY", { "MONO", "POLY" }, 0),
        choice ("fxGrind_poly", "GRIND MONO/POLY", { "MONO", "POLY" }, 0),
        choice ("fxChorus_poly", "CHORUS MONO/POLY", { "MONO", "POLY" }, 0),
        choice ("fxDelay_poly", "DELAY MONO/POLY", { "MONO", "POLY" }, 0),
        choice ("fxDelay_key", "DELAY KEY", { "OFF", "ON" }, 0),
    };
}

// The factor follows from the index as a power of two: 0 gives 1 (OFF), 1 gives 2X and 2 gives 4X.
// A new item put between them would break that relation.
SpecList fxSatOversamplingParams()
{
    return { choice ("fxSat_os", "SATURATE OVERSAMPLING", { "OFF", "2X", "4X" }, 0) };
}
} // namespace fenkparams
