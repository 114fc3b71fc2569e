/*
 * Turns a parameter ID, or a painted area that has no parameter, into the sentence hover help
 * shows for it. forParameter strips the ID step by step (FILTER 2 prefix, Engine B suffix, MOD
 * slot number) and passes each form to lookUp, which searches two constant tables, until one of
 * them has a text. The remaining functions build the area texts from fixed wording, some with a
 * name or number put in by the caller. The only shared state is the pair of tables, built at the
 * first look-up and unchanged afterwards, so calls may come in any order. An ID with no text gives
 * an empty string, never a placeholder.
 */
#include "ui/editor/FenkHelpTextTable.h"

#include <cstring>
#include <map>

namespace fenkhelptext
{
namespace
{
// Base ID -> text. Engine B twins, MOD slot parameters and FILTER 2 are
// looked up by the base ID (see forParameter).
const std::map<juce::String, juce::String>& table()
{
    // Built when control first reaches this line and kept until the program ends; C++ runs that
    // initialisation once even if two threads arrive together. Keys must match the parameter ID
    // exactly, including case. A duplicate key still compiles, but the map keeps only one of the
    // two texts. A key ending in _b overrides the text shared with Engine A, as pan_b does;
    // without such a key, bright_b falls back to bright. Limits quoted in the wording, such as "1
    // to 16" for univoices, are plain text and have to be edited by hand when a parameter's range
    // changes.
    static const std::map<juce::String, juce::String> texts {
        // Engines: morph, timbre and shaping.
        { "position", "POSITION - scans the table between Engine A (0) and Engine B (1)." },
        { "curve", "CURVE - bends how POSITION moves through the morph: below the middle it lingers near Engine A, above it near Engine B." },
        { "posspread", "SPREAD - gives each unison voice its own table position around POSITION, for a wider, moving sound." },
        { "detail", "DETAIL - adds finer harmonic detail to the generated frames; high values sound sharper and denser." },
        { "random", "RANDOM - varies the table position of every new note a little, like an analog drift." },
        { "glide", "BLEND - how strongly the morph crossfades between neighbouring frames; lower values step through them." },
        { "morphblur", "BLUR - smears the frames of the morph into each other for a softer, more vocal scan." },
        { "engmode", "ENGINE MODE - which engines sound: A alone, B alone, or the A->B morph of both." },
        { "glidemode", "GLIDE - when notes slide in pitch: off, always, or only when notes overlap (legato)." },
        { "glidetime", "GLIDE TIME - how long a slide from one note's pitch to the next takes." },
        { "pitch", "MASTER PITCH - transposes the whole synth in semitones." },
        { "gain", "GAIN - the synth's output level before the effects." },
        { "gainpos", "GAIN POSITION - where GAIN sits in the chain: before or after the effects rack." },
        { "seed", "SEED - the number the engine RANDOMIZE and the generated tables start from; the same seed gives the same result." },
        { "bright", "BRIGHT - tilts the engine's spectrum towards the high harmonics." },
        { "soft", "SOFT - rounds off the waveform's edges for a gentler tone." },
        { "full", "FULL - fills in the harmonics between the main ones for a thicker tone." },
        { "jag", "JAG - adds jagged, stepped edges to the waveform: buzzy, digital grit." },
        { "warp", "WARP - bends the waveform's phase, moving energy up the spectrum." },
        { "stretch", "STRETCH - spreads the harmonics apart, from in tune towards bell-like inharmonic." },
        { "drive", "DRIVE - saturates the waveform inside the engine before the filters." },
        { "formant", "FORMANT - moves a vowel-like resonance through the waveform's harmonics." },
        { "shape", "SHAPE 1 - the engine's first base waveform: SAW, SQUARE, TRIANGLE, RECT, NOISE, SINE, WAVE (an imported or literal table) or DRAW." },
        { "shape2", "SHAPE 2 - the engine's second base waveform, blended with SHAPE 1 by BLEND." },
        { "shapeinf", "BLEND - the mix between SHAPE 1 and SHAPE 2 of this engine." },
        { "pw", "PULSE WIDTH - the width of the pulse shapes, from square towards a thin pulse." },
        { "crush", "CRUSH - reduces the waveform's resolution for a lo-fi, stepped sound." },
        { "cycle", "CYCLE - repeats the waveform several times per period: higher values sound like higher harmonics." },
        { "cyclekey", "IN KEY - keeps CYCLE on whole harmonics so the engine stays in tune while it moves." },
        { "weight", "WEIGHT - adds body below the waveform's fundamental." },
        { "aircolor", "AIR COLOR - tilts the AIR noise from dark to bright (0.50 = white noise)." },
        { "pan", "PAN - places Engine A left or right in the stereo field." },
        { "pan_b", "PAN B - places Engine B left or right in the stereo field." },
        // FM.
        { "fm_mode", "FM MODE - how the FM source drives the engine: frequency, phase or ring modulation." },
        { "fm_source", "FM SOURCE - what modulates the engine: the other engine, a sine or a noise source." },
        { "fm_amount", "FM AMOUNT - how strongly the FM source modulates the engine." },
        { "fm_ratio", "FM RATIO - the modulator's pitch as a multiple of the note." },
        { "fm_fine", "FM FINE - fine tuning of the modulator's ratio for slow beating." },
        { "fm_fixed", "FM FIXED - a fixed modulator frequency that does not follow the keyboard." },
        { "fm_feedback", "FM FEEDBACK - feeds the modulator into itself, from pure towards noisy." },
        { "fm_phase", "FM PHASE - the modulator's start phase at each note." },
        { "fm_clean", "FM CLEAN - filters the FM result to tame aliasing at high amounts." },
        // Harmonic body.
        { "hb_amt", "H-BODY - the amount of the harmonic body: three resonant harmonics added to the engines." },
        { "hb_width", "H-WIDTH - how wide each harmonic body peak is." },
        { "hb_pos1", "H1 - the harmonic the first body peak sits on." },
        { "hb_gain1", "G1 - the level of the first harmonic body peak." },
        { "hb_pos2", "H2 - the harmonic the second body peak sits on." },
        { "hb_gain2", "G2 - the level of the second harmonic body peak." },
        { "hb_pos3", "H3 - the harmonic the third body peak sits on." },
        { "hb_gain3", "G3 - the level of the third harmonic body peak." },
        // Filter panel.
        { "filttype", "FILTER TYPE - the filter model: LP, HP, BP, notch, ladder, comb, formant, diode and the RESO bank." },
        { "cutoff", "CUTOFF - the filter's cutoff frequency." },
        { "resonance", "RESO - the filter's resonance: the peak at the cutoff." },
        { "filtenv", "ENV AMT - how far the filter envelope moves the cutoff (negative values close it)." },
        { "fattack", "ATK - the filter envelope's attack time." },
        { "fdecay", "DEC - the filter envelope's decay time." },
        { "fsustain", "SUS - the filter envelope's sustain level." },
        { "frelease", "REL - the filter envelope's release time." },
        { "keytrack", "KEY TRACK - how much the cutoff follows the played (tuned) pitch." },
        { "keytrack_anchor", "ANCHOR - the note around which KEY TRACK pivots: the cutoff stays put there." },
        { "filtslope", "SLOPE - how steeply the filter cuts: 12, 24 or 48 dB per octave." },
        { "filtstages", "STAGES - how many stages the filter chains for its character." },
        { "filtshift", "SHIFT - shifts the filter's peaks apart or the comb's spacing." },
        { "filtreso_material", "MATERIAL - the RESO bank's resonator material: string, wood, metal, glass and more." },
        { "filtreso_modes", "MODES - how many resonant modes the RESO bank rings with." },
        { "filtreso_inharm", "INHARM - bends the RESO modes away from whole harmonics." },
        { "filtreso_damp", "DAMP - how quickly the high RESO modes die away." },
        { "filtreso_pos", "POSITION - where the resonator is struck: it changes which modes ring." },
        { "filtreso_excite", "EXCITE - how hard the sound strikes the resonator." },
        { "filtreso_spread", "SPREAD MODES - spreads the RESO modes across the stereo field." },
        { "filtreso_mix", "MIX - the balance between the dry sound and the resonator." },
        { "filtreso_gain", "GAIN - the RESO bank's output level." },
        { "filtreso_autogain", "AUTO GAIN - keeps the RESO bank's level steady while its settings change." },
        // BODY resonators.
        { "body_mix", "BODY - the amount of the BODY resonators after both filters." },
        { "body_q", "BODY Q - how sharp the three BODY resonances are." },
        { "body_f1", "BODY F1 - the frequency of the first BODY resonance." },
        { "body_g1", "BODY G1 - the level of the first BODY resonance." },
        { "body_f2", "BODY F2 - the frequency of the second BODY resonance." },
        { "body_g2", "BODY G2 - the level of the second BODY resonance." },
        { "body_f3", "BODY F3 - the frequency of the third BODY resonance." },
        { "body_g3", "BODY G3 - the level of the third BODY resonance." },
        // AMP ENV and UNISON.
        { "aattack", "AMP ENV ATK - how long a note takes to reach full level." },
        { "adecay", "AMP ENV DEC - how long the level falls from the peak to SUS." },
        { "asustain", "AMP ENV SUS - the level held while a key stays down." },
        { "arelease", "AMP ENV REL - how long a note rings after its key is released." },
        { "univoices", "UNISON VOICES - how many voices each note plays (1 to 16)." },
        { "unidetune", "UNISON DETUNE - how far the unison voices are detuned from each other." },
        { "uniwidth", "UNISON WIDTH - how widely the unison voices spread across the stereo field." },
        { "uniblend", "UNISON BLEND - the level of the detuned voices against the centre voice." },
        { "uniphase", "UNISON PHASE - how far apart the unison voices start in phase (0 = together)." },
    };
    // Handing out a reference is fine because the map has static lifetime; lookUp relies on that
    // when it takes the map's address.
    return texts;
}

// Second half of the look-up data, with the same rules as table(): constant, built on first use,
// matched by exact key. lookUp asks table() first, so a key added here that also exists there
// would never be reached. At present the two share no key, since the ones here carry a family
// prefix such as lfo_, play_, post or fx.
const std::map<juce::String, juce::String>& modFxTable()
{
    // The lfo_ keys leave out the slot number because slotBase removes it: lfo4_p1amt is found as
    // lfo_p1amt, and the digit after the underscore stays. A key with its number left in, such as
    // lfo4_rate, would give that one slot its own text, because forParameter tries the full ID
    // before the reduced one. The fx, post and play_ families are not reduced, so their keys are
    // the complete parameter IDs.
    static const std::map<juce::String, juce::String> texts {
        // MOD slot parameters (every slot; lfo<N>_<key>).
        { "lfo_rate", "RATE - the modulator's speed while SYNC is off." },
        { "lfo_depth", "DEPTH - the modulator's overall output level; each target's ring sets its own depth." },
        { "lfo_syncden", "SYNC denominator - the division's bottom number. Double-click to type a value, drag to step it, or right-click for the common divisions." },
        { "lfo_atk", "ATTACK - the envelope's attack time." },
        { "lfo_hold", "HOLD - how long the envelope stays at its peak before the decay." },
        { "lfo_dec", "DECAY - the envelope's decay time." },
        { "lfo_sus", "SUSTAIN - the level the envelope holds while a key is down." },
        { "lfo_rel", "RELEASE - the envelope's release time." },
        { "lfo_glide", "GLIDE - how smoothly the steps slide into each other." },
        { "lfo_macro", "MACRO - this slot's value: turn it by hand or automate it from the host." },
        { "lfo_thresh", "THRESH - the level at which the gate opens." },
        { "lfo_width", "WIDTH - the gate's width." },
        { "lfo_gslew", "GATE SLEW - how smoothly the gate opens and closes." },
        { "lfo_p1amt", "AMT - how strongly PROC 1 shapes the output." },
        { "lfo_p2amt", "AMT - how strongly PROC 2 shapes the output." },
        { "lfo_fatk", "FOLLOW ATTACK - how quickly the follower rises with the input." },
        { "lfo_frel", "FOLLOW RELEASE - how quickly the follower falls when the input drops." },
        { "lfo_fgain", "FOLLOW GAIN - amplifies the followed level." },
        { "lfo_ffreq", "FOLLOW FREQ - the centre of the band the follower listens to." },
        { "lfo_carry", "CARRY - how much of the previous value the next cycle carries over." },
        { "lfo_prob", "PROBABILITY - the chance that a trigger fires." },
        { "lfo_everyn", "EVERY N - fires only every Nth trigger." },
        { "lfo_lock", "LOCK - how much of the random pattern repeats instead of changing." },
        { "lfo_scatter", "SCATTER - moves the random steps off the grid in time." },
        { "lfo_tilt", "TILT - leans the random values towards low or high." },
        { "lfo_grid", "GRID - snaps the random values to a number of levels." },
        { "lfo_playsmooth", "SMOOTH - how smoothly the PLAY-driven output moves between steps." },
        // EFFECTS.
        { "fxmix", "MIX - the whole rack's wet level against the dry sound." },
        { "fxSat_drive", "DRIVE - how hard SATURATE drives the sound." },
        { "fxSat_type", "TYPE - the saturation curve: tape, tube, diode, fold and more." },
        { "fxSat_bias", "BIAS - makes the saturation uneven, adding even harmonics." },
        { "fxSat_tone", "TONE - darkens or brightens the saturated sound." },
        { "fxSat_output", "OUTPUT - SATURATE's output level." },
        { "fxSat_feedback", "FEEDBACK - feeds SATURATE's output back into itself." },
        { "fxSat_mix", "MIX - SATURATE's wet level against the dry sound." },
        { "fxSat_widen", "WIDEN - saturates left and right differently for width." },
        { "fxSat_limit", "LIMIT - keeps SATURATE's output from clipping." },
        { "fxSat_poly", "MONO / POLY - POLY runs SATURATE inside each voice, MONO once on the sum." },
        { "fxSat_os", "OVERSAMPLING - runs SATURATE at 2x or 4x the rate for less aliasing (more CPU)." },
        { "fxGrind_grind", "GRIND - the amount of distortion." },
        { "fxGrind_type", "TYPE - the distortion model: fold, rectify, bitcrush, decimate, shape and more." },
        { "fxGrind_symmetry", "SYMMETRY - makes the distortion uneven between the halves of the wave." },
        { "fxGrind_ratio", "RATIO - the ratio of the distortion model." },
        { "fxGrind_index", "INDEX - the depth of the distortion model." },
        { "fxGrind_feedback", "FEEDBACK - feeds GRIND's output back into itself." },
        { "fxGrind_tone", "TONE - darkens or brightens the distorted sound." },
        { "fxGrind_output", "OUTPUT - GRIND's output level." },
        { "fxGrind_mix", "MIX - GRIND's wet level against the dry sound." },
        { "fxGrind_folds", "FOLDS - how many times the wave folds over." },
        { "fxGrind_bits", "BITS - the bit depth of the crusher." },
        { "fxGrind_downsample", "DECIMATE - how far the sample rate is reduced." },
        { "fxGrind_srate", "RATE - the reduced sample rate." },
        { "fxGrind_shape", "SHAPE - the shaping curve of the distortion." },
        { "fxGrind_limit", "LIMIT - keeps GRIND's output from clipping." },
        { "fxGrind_poly", "MONO / POLY - POLY runs GRIND inside each voice, MONO once on the sum." },
        { "fxChorus_mix", "MIX - CHORUS's wet level against the dry sound." },
        { "fxChorus_type", "TYPE - the chorus model: chorus, ensemble, flanger, phaser and more." },
        { "fxChorus_rate", "RATE - the speed of the chorus movement." },
        { "fxChorus_depth", "DEPTH - how far the chorus moves." },
        { "fxChorus_center", "CENTER - the delay time the chorus moves around." },
        { "fxChorus_feedback", "FEEDBACK - feeds the chorus into itself for a metallic sweep." },
        { "fxChorus_spread", "SPREAD - the stereo offset of the chorus voices." },
        { "fxChorus_stages", "STAGES - how many chorus or phaser stages run." },
        { "fxChorus_limit", "LIMIT - keeps CHORUS's output from clipping." },
        { "fxChorus_poly", "POLY - runs CHORUS inside each voice instead of once on the sum." },
        { "fxDelay_mix", "MIX - DELAY's wet level against the dry sound." },
        { "fxDelay_type", "TYPE - the delay model: digital, tape, ping-pong, multi-tap and more." },
        { "fxDelay_time", "TIME - the delay time while SYNC is off." },
        { "fxDelay_taps", "TAPS - how many echoes each repeat splits into." },
        { "fxDelay_spread", "SPREAD - the stereo offset of the echoes." },
        { "fxDelay_taper", "TAPER - how quickly the taps fade." },
        { "fxDelay_feedback", "FEEDBACK - how many times the echo repeats." },
        { "fxDelay_tone", "TONE - darkens or brightens each repeat." },
        { "fxDelay_width", "WIDTH - the stereo width of the echoes." },
        { "fxDelay_character", "CHARACTER - wow, flutter and grit of the delay line." },
        { "fxDelay_limit", "LIMIT - keeps DELAY's output from clipping." },
        { "fxDelay_key", "KEY - tunes the delay time to the played note." },
        { "fxDelay_poly", "POLY - runs DELAY inside each voice instead of once on the sum." },
        { "fxReverb_mix", "MIX - REVERB's wet level against the dry sound." },
        { "fxReverb_type", "TYPE - the reverb model: room, hall, plate, chamber and more." },
        { "fxReverb_size", "SIZE - the size of the space and the length of the tail." },
        { "fxReverb_predelay", "PREDELAY - the gap before the reverb starts." },
        { "fxReverb_damp", "DAMP - how quickly the tail's highs die away." },
        { "fxReverb_lowcut", "LOW CUT - removes lows from the reverb." },
        { "fxReverb_highcut", "HIGH CUT - removes highs from the reverb." },
        { "fxReverb_width", "WIDTH - the stereo width of the reverb." },
        { "fxReverb_shimmer", "SHIMMER - adds a pitched-up octave inside the tail." },
        { "fxReverb_limit", "LIMIT - keeps REVERB's output from clipping." },
        { "fxSmear_smear", "SMEAR - the amount of spectral smearing." },
        { "fxSmear_size", "SIZE - the length of the smeared grains." },
        { "fxSmear_density", "DENSITY - how many grains overlap." },
        { "fxSmear_feedback", "FEEDBACK - feeds SMEAR's output back into itself." },
        { "fxSmear_tone", "TONE - darkens or brightens the smear." },
        { "fxSmear_output", "OUTPUT - SMEAR's output level." },
        { "fxSmear_mix", "MIX - SMEAR's wet level against the dry sound." },
        { "fxSmear_limit", "LIMIT - keeps SMEAR's output from clipping." },
        { "fxRez_mix", "MIX - REZN8R's wet level against the dry sound." },
        { "fxRez_mode", "MODE - what REZN8R tunes its resonators to: a chord, a scale, or the side-chain's pitch." },
        { "fxRez_chord", "CHORD - the chord the resonators are tuned to." },
        { "fxRez_scale", "SCALE - the scale the resonators snap to." },
        { "fxRez_snap", "SNAP - how firmly tracked pitches snap to the scale." },
        { "fxRez_timbre", "TIMBRE - the resonators' material and brightness." },
        { "fxRez_freeze", "FREEZE - holds the current resonance and lets it ring." },
        { "fxRez_limit", "LIMIT - keeps REZN8R's output from clipping." },
        { "fxRez_size", "SIZE - the size of the resonator bank." },
        { "fxRez_range", "RANGE - the octave range the resonators cover." },
        { "fxRez_root", "ROOT - the root note of the chord or scale." },
        { "fxRez_decay", "DECAY - how long the resonators ring." },
        { "fxRez_partials", "PARTIALS - how many partials each resonator has." },
        { "fxRez_stretch", "STRETCH - spreads the partials apart, towards bell-like." },
        { "fxRez_shift", "SHIFT - shifts every resonator in pitch." },
        { "fxRez_width", "WIDTH - the stereo spread of the resonators." },
        { "fxRez_tilt", "TILT - leans the resonators towards low or high partials." },
        { "fxRez_oddeven", "ODD/EVEN - the balance between odd and even partials." },
        { "fxRez_bloom", "BLOOM - lets the resonance swell in after the attack." },
        { "fxRez_drift", "DRIFT - slow random detuning of the resonators." },
        { "fxRez_driftrate", "DRIFT RATE - the speed of the drift." },
        { "fxRez_spread", "SPREAD - spreads the chord notes across octaves." },
        { "fxRez_strum", "STRUM - starts the chord notes one after another." },
        { "fxRez_unison", "UNISON - how many detuned copies of each resonator ring." },
        { "fxRez_detune", "DETUNE - how far the unison copies are detuned." },
        { "fxRez_gate", "GATE - silences the resonators below a level." },
        { "fxRez_gaterel", "GATE REL - how quickly the gate closes." },
        { "fxRez_duck", "DUCK - lowers the resonance while the dry sound plays." },
        { "fxRez_duckrel", "DUCK REL - how quickly the resonance returns after ducking." },
        { "fxRez_input", "INPUT - the level fed into the resonators." },
        { "fxRez_output", "OUTPUT - REZN8R's output level." },
        { "fxRez_scsens", "SC SENS - how sensitive the side-chain pitch tracker is." },
        { "fxRez_scglide", "SC GLIDE - how smoothly the resonators follow the tracked pitch." },
        { "fxRez_sccut", "SC CUT - filters the side-chain before its pitch is tracked." },
        // POST.
        { "postComp_depth", "DEPTH - how strongly the multiband compressor works." },
        { "postComp_time", "TIME - the compressor's attack and release speed." },
        { "postComp_in", "IN - the level into the compressor." },
        { "postComp_out", "OUT - the level out of the compressor." },
        { "postComp_low", "LOW - the compression of the low band." },
        { "postComp_mid", "MID - the compression of the mid band." },
        { "postComp_high", "HIGH - the compression of the high band." },
        { "postComp_mix", "MIX - the compressed sound against the dry sound." },
        { "postComp_xlo", "LO X - the crossover between the low and mid bands." },
        { "postComp_xhi", "HI X - the crossover between the mid and high bands." },
        { "postEq_out", "OUTPUT - the EQ's output level." },
        { "postImg_width", "WIDTH - the stereo width of the output." },
        { "postImg_bassmono", "BASS MONO - keeps everything below this frequency in mono." },
        { "postImg_space", "SPACE - adds a sense of room around the sound." },
        { "postLim_drive", "DRIVE - pushes the output into the limiter." },
        { "postLim_ceiling", "CEILING - the highest level the limiter lets out." },
        { "postLim_release", "RELEASE - how quickly the limiter lets go." },
        { "postLim_link", "LINK - how closely the limiter treats left and right together." },
        // PLAY.
        { "play_rate", "RATE - the PLAY step speed while SYNC is off." },
        { "play_syncnum", "SYNC NUMERATOR - the top number of the PLAY step division." },
        { "play_syncden", "SYNC DENOMINATOR - the bottom number of the PLAY step division." },
        { "play_swing", "SWING - delays every second step for a shuffled groove." },
        { "play_gate", "GATE - how long each played note lasts, as a share of its step." },
        { "play_octaves", "OCTAVES - how many octaves the pattern climbs through." },
        { "play_chance", "CHANCE - the chance that a step plays." },
        { "play_transpose", "TRANSPOSE - shifts the played notes in semitones or scale degrees." },
        { "play_shift", "SHIFT - how far each pass of the pattern moves." },
        { "play_offset", "OFFSET - starts the pattern at a later step." },
        { "play_repeats", "REPEATS - plays each step several times." },
        { "play_range", "RANGE - the range of the transposing shape." },
        { "play_velocity", "VELOCITY - the fixed velocity of played notes when VELOCITY MODE asks for it." },
        { "play_lock", "LOCK - how much of a random order repeats instead of changing." },
    };
    return texts;
}

// "lfo7_rate" -> "lfo_rate"; "mod3_padx" -> "mod_padx"; else unchanged.
juce::String slotBase (const juce::String& id)
{
    // An ID can start with only one of these prefixes, so their order does not matter. A new
    // family of numbered slots needs its prefix added here, or its IDs will be searched with the
    // number still in them.
    for (const char* prefix : { "lfo", "mod" })
    {
        // The test is case-sensitive, and an ID that fails it for both prefixes leaves the loop
        // unchanged, as cutoff does.
        if (! id.startsWith (prefix))
            continue;
        // Only the first underscore counts, so whatever follows it is kept whole. The result is -1
        // when there is none, which the test below has to rule out before the value is used as a
        // position.
        const int underscore = id.indexOfChar ('_');
        // The end index is exclusive: for lfo12_hold the prefix is 3 long and the underscore sits
        // at 5, so characters 3 and 4 give "12". Without an underscore, or with one directly after
        // the prefix as in lfo_hold, the range is empty and so is number.
        const auto number = id.substring ((int) std::strlen (prefix), underscore);
        // Insisting on digits alone keeps ordinary words that happen to begin with a prefix
        // intact: modulator_x would give "ulator" and is left as it is. The emptiness test is
        // needed as well, because containsOnly also accepts an empty string. When all three parts
        // hold, the underscore and the rest are joined to the bare prefix, so lfo12_hold becomes
        // lfo_hold.
        if (underscore > 0 && number.isNotEmpty() && number.containsOnly ("0123456789"))
            return juce::String (prefix) + id.substring (underscore);
    }
    // Reached for IDs without a slot number too, so callers can pass any ID and need not check
    // first whether it belongs to a MOD slot.
    return id;
}

// Exact search of both tables for one key; it does no stripping itself, which is why forParameter
// calls it again with shorter forms of the ID. The text is returned by value, and an empty result
// means "not found". A table entry with an empty text would therefore look the same as a missing
// one and let the later fallbacks run.
juce::String lookUp (const juce::String& key)
{
    // The list is filled before the loop starts, so the first call builds both maps even when the
    // key is in the first one. The order sets the priority: the search stops at the first table
    // that has the key.
    for (const auto* texts : { &table(), &modFxTable() })
        if (const auto it = texts->find (key); it != texts->end())
            return it->second;
    // A miss is a normal outcome here, not an error: forParameter expects it for Engine B twins
    // and numbered slots on its first try.
    return {};
}
} // namespace

// Goes from the most specific form of the ID to the most general and keeps the first text found,
// so a dedicated entry beats a shared one. Three traces: pan_b matches directly; bright_b misses,
// loses its suffix and gets the text of bright; lfo7_rate misses, is reduced to lfo_rate and
// matches there. An ID that fits nothing returns an empty string. Texts reached through the Engine
// B fallback are the Engine A wording unchanged, with no mark for B.
juce::String forParameter (const juce::String& parameterId)
{
    // A working copy, because the FILTER 2 prefix may be cut from it while the parameter stays
    // const.
    auto id = parameterId;
    // Remembered in a flag because the prefix is gone from id by the time the text is ready, and
    // the last line still has to know. Only the start of the ID is tested, so body_f2, the
    // frequency of the second BODY resonance, is not taken for a FILTER 2 parameter.
    const bool filter2 = id.startsWith ("f2_");
    // This has to come before every look-up, since the tables hold filter keys without the prefix:
    // f2_cutoff is searched as cutoff. Dropping 3 characters removes exactly "f2_".
    if (filter2)
        id = id.substring (3);

    // Starts empty, and emptiness is the signal each later step tests before it tries anything.
    // The last branch of the chain below assigns inside its condition: the full ID is looked up
    // first, and only if that fails and the ID ends in _b are the last two characters dropped for
    // a second search. When the first search succeeds the branch is skipped, but text already
    // holds the result.
    juce::String text;
    // The two AIR IDs skip the suffix fallback but still run through the steps after this chain.
    // They stay empty only because neither table has an air or air_b key; adding one would make it
    // show up through the slot look-up below, in spite of this branch.
    if (id == "air" || id == "air_b")
        text = {};   // the composed AIR texts belong to the AIR knobs (fenkAirKnobHelpText)
    else if (id == "mesh" || id == "mesh_b")
        text = juce::String (id == "mesh" ? "MESH" : "MESH B")
             + " - shapes the AIR noise of this engine so that it sounds part of the tone instead of beside it.";
    else if ((text = lookUp (id)).isEmpty() && id.endsWith ("_b"))
        text = lookUp (id.dropLastCharacters (2));
    // The step for numbered MOD slots: lfo3_depth is searched as lfo_depth. For an ID without a
    // slot number slotBase returns it unchanged, so this repeats a search that has already failed
    // and text stays empty.
    if (text.isEmpty())
        text = lookUp (slotBase (id));
    // The pad texts are written here and not in a table, and they come after the look-up, so a
    // mod_padx key added to a table would take precedence. Comparing the reduced ID covers every
    // slot: mod1_padx and mod12_padx both become mod_padx.
    if (text.isEmpty() && slotBase (id) == "mod_padx")
        text = "X/Y PAD X - the pad's horizontal position.";
    // After a match on the horizontal pad, text is no longer empty and this test ends at its first
    // part.
    if (text.isEmpty() && slotBase (id) == "mod_pady")
        text = "X/Y PAD Y - the pad's vertical position.";
    // The prefix goes in front only when there is a text. Otherwise an unknown FILTER 2 ID would
    // return the bare prefix, and a caller checking for an empty string would show it as help.
    return filter2 && text.isNotEmpty() ? filter2Prefix + text : text;
}

// One text for every MOD tab: it takes no slot number and names none, so it stays correct
// whichever modulator the tab belongs to. The mouse gestures are spelled out in the wording and
// nothing ties them to the code that handles the clicks, so a change to a gesture has to be
// repeated here.
juce::String modTabText()
{
    return "Click to focus this modulator. Right-click to bypass (mute/unmute) it, or double-click. Shift+right-click "
           "to copy / paste a MOD. Ctrl-click (Cmd-click on Mac) to remove it.";
}

// Does not name the slot that will be activated, so the text needs no knowledge of which slots are
// in use.
juce::String addModTabText() { return "Activate the next available MOD slot, then focus it."; }

// Describes a switch with a gap between its two thresholds: at 60% the text promises FILTER 2 in,
// at 40% out, and for 50% it promises neither.
juce::String filter2OnLineText()
{
    // The 55%, 45% and 10 ms are typed into the sentence and not read from the code that does the
    // switching. Whoever changes those values there has to change them here too.
    return "FILTER 2 ON (MOD target): above 55% FILTER 2 is in, below 45% it fades out over about 10 ms (its button "
           "still wins). Shift+right-click the F2 dot, then ASSIGN TO, to assign a MOD to it.";
}

// Takes the number as the user reads it, 1 or 2, not an array index; a caller looping over the two
// entries of filterTiles has to add one. The number is not checked: 3 would give a text headed
// "FILTER 3" with the short ending.
juce::String filterTileText (int filterNumber)
{
    // This shared part stops without a full stop on purpose, because both endings below continue
    // the same sentence. For filter 1 it closes as "copy / paste a filter.", for filter 2 as "copy
    // / paste a filter or ASSIGN TO." followed by two more sentences.
    juce::String text = "FILTER " + juce::String (filterNumber)
                        + ": click to show its controls (hover for a moment to peek). Right-click (or double-click) "
                          "to bypass it. Shift+right-click to copy / paste a filter";
    // Removing the filter and assigning a MOD to its on/off state are mentioned for FILTER 2
    // alone. The appended text starts with a space, which separates it from the last word of the
    // shared part.
    if (filterNumber == 2)
        text << " or ASSIGN TO. Ctrl-click (Cmd-click on Mac) to remove FILTER 2. FILTER 2 ON is a MOD target: the "
                "line to the right of SERIAL / PARALLEL.";
    else
        text << ".";
    // Both branches have appended their ending by now, so the sentence is complete for whatever
    // number was passed.
    return text;
}

// Belongs to the area that adds the filter, so it explains what the user will get; the gestures
// for a filter that is already there are in filterTileText.
juce::String addFilter2Text()
{
    return "Add FILTER 2: a second per-voice filter with its own envelope, in series or parallel with FILTER 1.";
}

// Explains both routings in one text, so it takes no argument and reads correctly whichever of the
// two is selected.
juce::String filterRouteText()
{
    // The averaging and the place of BODY are statements about the signal path written out as
    // text; they have to be kept in step with the audio code by hand.
    return "SERIAL: FILTER 1 feeds FILTER 2. PARALLEL: both filter the same signal and the results are averaged. "
           "Click to switch. BODY always comes after both.";
}

// The section name goes in exactly as passed: "ENGINES" gives "Click to lock/unlock ENGINES - a
// locked section keeps its current state when you load a preset." The wording fits a locked and an
// unlocked section alike, so the current state is not needed.
juce::String lockToggleText (const juce::String& lockSectionName)
{
    // The chain compiles because the name is a juce::String: literal plus String gives a String,
    // to which the second literal is then added. Two literals side by side around a + would not.
    // An empty name is not caught and leaves a double space in the sentence.
    return "Click to lock/unlock " + lockSectionName
           + " - a locked section keeps its current state when you load a preset.";
}

// The word "section" is already in the sentence, so the title should come without it: "PLAY" gives
// "Click to collapse or expand the PLAY section."
juce::String sectionHeaderText (const juce::String& sectionTitle)
{
    // Names both directions because the function is not told whether the section is open or
    // collapsed.
    return "Click to collapse or expand the " + sectionTitle + " section.";
}

// The name opens the sentence, so "MOD 3" gives "MOD 3 routes to this section." and a custom name
// takes the same place. The result is never empty, even for an empty name, so a caller cannot use
// it to tell whether a marker exists.
juce::String routeMarkerText (const juce::String& slotDisplayName) { return slotDisplayName + " routes to this section."; }
} // namespace fenkhelptext
