// The PLAY sequencer: its main run (after BLUR), the slot-switch and
// transpose run (after FM) and the thru-voice switch (after gainpos).
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"

namespace fenkparams
{
using namespace fenktext;

// The IDs and labels do not always match: "play_shift" is labelled TRANSPOSE SHIFT, while the row
// labelled just PLAY TRANSPOSE is "play_transpose", made in playSlotTransposeParams(). Both run
// from -24 to 24, so a mix-up between them would not show as a range error.
SpecList playMainParams()
{
    // Several defaults are indices that depend on item order: RETRIGGER's 1 is FIRST NOTE and
    // LAUNCH QUANT's 5 is 1 BAR. SYNC NUM and SYNC DEN both start at 1, so the fraction cannot
    // have a zero denominator. VELOCITY and VEL TARGET also start at 1, because a MIDI note-on
    // with velocity 0 counts as a note-off. GATE is a fraction with percent text, so 0.5 is 50 %.
    // TRIGGER OCTAVE's default of -1 lies below octaves 0 to 10, which cover all MIDI notes: 127 /
    // 12 is 10 in whole numbers.
    return {
        toggle ("play_on", "PLAY ON", false),
        choice ("play_order", "PLAY ORDER", { "UP", "DOWN", "UP/DOWN EXCL", "UP/DOWN INCL", "DOWN/UP", "CONVERGE",
                                              "DIVERGE", "THUMB", "PINKY", "AS PLAYED", "CHORD", "RANDOM",
                                              "RANDOM NO-REPEAT", "RANDOM WALK", "PATTERN" }, 0),
        // PLAY's own sync triple: upper-case names, on by default, 1/16.
        toggle ("play_syncon", "PLAY SYNC ON", true),
        integer ("play_syncnum", "PLAY SYNC NUM", 1, 99, 1),
        integer ("play_syncden", "PLAY SYNC DEN", 1, 99, 16),
        real ("play_rate", "PLAY RATE", linear (0.0f, 1.0f, 0.001f), 0.3f, formatRate, parseRate),
        real ("play_swing", "PLAY SWING", linear (0.0f, 0.75f, 0.001f), 0.0f, formatTwoDecimals),
        real ("play_gate", "PLAY GATE", linear (0.01f, 2.0f, 0.001f), 0.5f, formatPercentEven, parsePercent),
        integer ("play_octaves", "PLAY OCTAVES", 1, 4, 1),
        choice ("play_octorder", "PLAY OCTAVE ORDER", { "WITH ORDER", "UP", "DOWN", "UP/DOWN", "RANDOM" }, 0),
        toggle ("play_latch", "PLAY LATCH", false),
        toggle ("play_thru", "PLAY THRU", false),
        choice ("play_retrig", "PLAY RETRIGGER", { "OFF", "FIRST NOTE", "EVERY NOTE", "EVERY BAR" }, 1),
        choice ("play_velmode", "PLAY VELOCITY MODE", { "AS PLAYED", "FIXED" }, 0),
        integer ("play_velocity", "PLAY VELOCITY", 1, 127, 100),
        choice ("play_key", "PLAY KEY", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
        choice ("play_scale", "PLAY SCALE", { "OFF", "CHROMATIC", "MAJOR", "NATURAL MINOR", "HARMONIC MINOR",
                                              "MELODIC MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN",
                                              "LOCRIAN", "MAJOR PENTATONIC", "MINOR PENTATONIC", "BLUES",
                                              "WHOLE TONE" }, 0),
        choice ("play_mode", "PLAY MODE", { "ARP", "SEQ" }, 0),
        unit ("play_chance", "PLAY CHANCE", 1.0f),
        choice ("play_chancemode", "PLAY CHANCE MODE", { "POST", "PRE" }, 0),
        integer ("play_shift", "PLAY TRANSPOSE SHIFT", -24, 24, 0),
        integer ("play_range", "PLAY TRANSPOSE RANGE", 1, 8, 1),
        choice ("play_rangeshape", "PLAY TRANSPOSE SHAPE", { "UP", "DOWN", "UP/DOWN", "DOWN/UP", "UP+DOWN", "DOWN+UP",
                                                             "THUMB UP", "THUMB UD", "PINKY UP", "PINKY UD",
                                                             "CONVERGE", "DIVERGE", "CON+DIVERGE", "CHORD",
                                                             "RANDOM", "RND NO-DUP", "RND DRIFT", "RND ONCE" }, 0),
        integer ("play_offset", "PLAY OFFSET", 0, 63, 0),
        integer ("play_repeats", "PLAY REPEATS", 1, 8, 1),
        unit ("play_veldecay", "PLAY VEL DECAY", 0.0f),
        integer ("play_veltarget", "PLAY VEL TARGET", 1, 127, 100),
        toggle ("play_velretrig", "PLAY VEL RETRIG", true),
        integer ("play_retrigeveryn", "PLAY RETRIGGER EVERY N", 0, 64, 0),
        unit ("play_accentamt", "PLAY ACCENT AMOUNT", 0.35f),
        toggle ("play_midiout", "PLAY MIDI OUT", true),
        integer ("play_triggeroctave", "PLAY TRIGGER OCTAVE", -1, 10, -1, formatOctaveOrOff, parseOctaveOrOff),
        choice ("play_launchquant", "PLAY LAUNCH QUANT", { "OFF", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS" }, 5),
        unit ("play_lock", "PLAY LOCK", 1.0f),
        unit ("play_drift", "PLAY DRIFT", 0.25f),
        unit ("play_home", "PLAY HOME", 0.0f),
        unit ("play_harm_amount", "PLAY HARM AMOUNT", 0.5f),
        unit ("play_harm_width", "PLAY HARM WIDTH", 0.5f),
        choice ("play_source", "PLAY SOURCE", { "KEYS", "INPUT" }, 0),
    };
}

// These rows are kept out of playMainParams() because they take a later place in the layout;
// moving them there would shift the rows in between.
SpecList playSlotTransposeParams()
{
    // TRANSPOSE keeps its range of -24 to 24 whichever mode is chosen. In semitones 24 is two
    // octaves, but 24 degrees of a seven-note scale is three octaves and three degrees.
    return {
        choice ("play_switch", "PLAY SLOT SWITCH", { "QUANTIZED", "IMMEDIATE" }, 0),
        choice ("play_shiftmode", "PLAY TRANSPOSE MODE", { "SEMITONES", "SCALE DEGREES" }, 0),
        integer ("play_transpose", "PLAY TRANSPOSE", -24, 24, 0),
    };
}

// A single row still comes back as a list, so that the layout can join it like the larger groups.
SpecList playThruVoiceParams()
{
    // notAutomatable() has to be chained onto the row before it enters the list; without it the
    // switch would be offered to host automation, as the other PLAY rows are.
    return { toggle ("play_thruvoice", "PLAY THRU VOICE", false).notAutomatable() };
}
} // namespace fenkparams
