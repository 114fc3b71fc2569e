/*
 * Turns a parameter or modulation target ID into upper-case label text, by prefix rules first and
 * a fixed table second. lookupParamLabel tries the MOD slot, pad axis, effect and POST forms in
 * turn, then the table, then a label made from the ID itself, and returns at the first that fits.
 * Small key lists supply the irregular names, and a key they lack falls back to its own upper-case
 * form. paramDisplayLabel builds on that record and puts a user's slot name in place of "MOD N".
 * The table is built on first use and only read afterwards, so there is no state to keep in step.
 */
#include "state/FenkParamLabels.h"

#include "modulation/FenkTextNumbers.h"

#include <map>

namespace
{
// One ID or key with its label. Both point to string literals, so copying an entry is cheap and
// the text outlives the lists.
struct LabelEntry
{
    const char* id;
    const char* label;
};

// One section's rows. The initializer_list doesn't own its rows: they live as long as the array
// declared in labelTable, so they must be copied out before that array goes out of scope.
struct SectionEntries
{
    const char* section;
    std::initializer_list<LabelEntry> entries;
};

// The named parameters, by section. IDs are unique across sections.
const std::map<juce::String, std::pair<juce::String, juce::String>>& labelTable()
{
    // A function-local static: the lambda runs once, on the first call, and the language makes
    // concurrent first calls wait for it. The reference returned stays valid for later callers.
    static const auto table = []
    {
        // Rows whose ID starts with "fx" would have no effect here, as lookupParamLabel answers
        // those before it reaches the table. The same holds for "post" IDs other than "postImg_"
        // and "postLim_".
        const SectionEntries sections[] = {
            { "CONTROLS", { { "position", "POSITION" }, { "gain", "GAIN" }, { "glidetime", "GLIDE TIME" },
                            { "pitch", "PITCH" }, { "posspread", "POS SPREAD" }, { "keytrack", "KEY TRACK" },
                            { "curve", "CURVE" }, { "detail", "DETAIL" }, { "random", "RANDOM" },
                            { "glide", "BLEND" }, { "morphblur", "BLUR" }, { "engmode", "ENGINE MODE" },
                            { "voice_level", "LEVEL" } } },
            { "FILTER", { { "cutoff", "CUTOFF" }, { "resonance", "RESO" }, { "filtenv", "FILTER ENV" },
                          { "fattack", "F ATTACK" }, { "fdecay", "F DECAY" }, { "fsustain", "F SUSTAIN" },
                          { "frelease", "F RELEASE" }, { "f2_cutoff", "F2 CUTOFF" }, { "f2_resonance", "F2 RESO" },
                          { "f2_filtenv", "F2 FILTER ENV" }, { "f2_keytrack", "F2 KEY TRACK" },
                          { "f2_fattack", "F2 F ATTACK" }, { "f2_fdecay", "F2 F DECAY" },
                          { "f2_fsustain", "F2 F SUSTAIN" }, { "f2_frelease", "F2 F RELEASE" },
                          { "filtreso_inharm", "RESO INHARM" }, { "filtreso_damp", "RESO DAMP" },
                          { "filtreso_pos", "RESO POSITION" }, { "filtreso_excite", "RESO EXCITE" },
                          { "filtreso_spread", "RESO SPREAD" }, { "filtreso_mix", "RESO MIX" },
                          { "f2_filtreso_inharm", "F2 RESO INHARM" }, { "f2_filtreso_damp", "F2 RESO DAMP" },
                          { "f2_filtreso_pos", "F2 RESO POSITION" }, { "f2_filtreso_excite", "F2 RESO EXCITE" },
                          { "f2_filtreso_spread", "F2 RESO SPREAD" }, { "f2_filtreso_mix", "F2 RESO MIX" },
                          { "filtreso_gain", "RESO GAIN" }, { "f2_filtreso_gain", "F2 RESO GAIN" },
                          { "f2_on", "F2 ON" } } },
            { "AMP ENV", { { "aattack", "A ATTACK" }, { "adecay", "A DECAY" }, { "asustain", "A SUSTAIN" },
                           { "arelease", "A RELEASE" }, { "unidetune", "UNI DETUNE" }, { "uniwidth", "UNI WIDTH" },
                           { "uniblend", "UNI BLEND" } } },
            { "BODY", { { "body_mix", "BODY MIX" }, { "body_q", "BODY Q" }, { "body_f1", "BODY F1" },
                        { "body_g1", "BODY G1" }, { "body_f2", "BODY F2" }, { "body_g2", "BODY G2" },
                        { "body_f3", "BODY F3" }, { "body_g3", "BODY G3" }, { "hb_amt", "HB AMOUNT" },
                        { "hb_width", "HB WIDTH" }, { "hb_pos1", "HB POS 1" }, { "hb_gain1", "HB GAIN 1" },
                        { "hb_pos2", "HB POS 2" }, { "hb_gain2", "HB GAIN 2" }, { "hb_pos3", "HB POS 3" },
                        { "hb_gain3", "HB GAIN 3" } } },
            { "ENGINE A", { { "air", "AIR" }, { "aircolor", "AIR COLOR" }, { "mesh", "MESH" }, { "bright", "BRIGHT" },
                            { "soft", "SOFT" }, { "full", "FULL" }, { "jag", "JAG" }, { "warp", "WARP" },
                            { "stretch", "STRETCH" }, { "drive", "DRIVE" }, { "formant", "FORMANT" },
                            { "pw", "PULSE W" }, { "crush", "CRUSH" }, { "cycle", "CYCLE" }, { "weight", "WEIGHT" },
                            { "shapeinf", "SHAPE BLEND" }, { "pan", "PAN" } } },
            { "ENGINE B", { { "air_b", "AIR" }, { "aircolor_b", "AIR COLOR" }, { "mesh_b", "MESH" },
                            { "bright_b", "BRIGHT" }, { "soft_b", "SOFT" }, { "full_b", "FULL" }, { "jag_b", "JAG" },
                            { "warp_b", "WARP" }, { "stretch_b", "STRETCH" }, { "drive_b", "DRIVE" },
                            { "formant_b", "FORMANT" }, { "pw_b", "PULSE W" }, { "crush_b", "CRUSH" },
                            { "cycle_b", "CYCLE" }, { "weight_b", "WEIGHT" }, { "shapeinf_b", "SHAPE BLEND B" },
                            { "pan_b", "PAN B" } } },
            { "PLAY", { { "play_rate", "RATE" }, { "play_swing", "SWING" }, { "play_gate", "GATE" },
                        { "play_velocity", "VELOCITY" }, { "play_lock", "LOCK" }, { "play_drift", "DRIFT" },
                        { "play_home", "HOME" }, { "play_harm_amount", "HARM AMOUNT" },
                        { "play_harm_width", "HARM WIDTH" }, { "play_slot", "SLOT" }, { "play_mute", "MUTE" },
                        { "play_chance", "CHANCE" }, { "play_shift", "SHIFT" }, { "play_order", "ORDER" },
                        { "play_octaves", "OCTAVES" }, { "play_range", "RANGE" },
                        { "play_transpose", "TRANSPOSE" }, { "play_syncmult", "SYNC MULT" } } },
            { "POST", { { "postImg_width", "IMAGE WIDTH" }, { "postImg_bassmono", "IMAGE BASS MONO" },
                        { "postImg_space", "IMAGE SPACE" }, { "postLim_drive", "LIMIT DRIVE" },
                        { "postLim_ceiling", "LIMIT CEILING" }, { "postLim_release", "LIMIT RELEASE" },
                        { "postLim_link", "LIMIT LINK" } } },
            { "FM", { { "fm_amount", "AMOUNT" }, { "fm_fine", "FINE" }, { "fm_fixed", "FIXED" },
                      { "fm_feedback", "FEEDBACK" }, { "fm_phase", "PHASE" }, { "fm_clean", "CLEAN" } } },
        };

        std::map<juce::String, std::pair<juce::String, juce::String>> map;
        // The value pair is label first, section second, and lookupParamLabel reads it in that
        // order. emplace keeps the row already there, so if an ID were listed twice the earlier
        // row would win.
        for (const auto& s : sections)
            for (const auto& e : s.entries)
                map.emplace (e.id, std::make_pair (juce::String (e.label), juce::String (s.section)));
        return map;
    }();
    return table;
}

// Linear scan with an exact, case-sensitive match. An empty result means "not listed", which the
// callers turn into a fallback, so a row with an empty label would count as missing.
juce::String lookupIn (std::initializer_list<LabelEntry> list, const juce::String& key)
{
    for (const auto& e : list)
        if (key == e.id)
            return e.label;
    return {};
}

// Labels for the part after "lfo" N "_". They are separate from the main table because the same
// word can read differently there: "glide" is "GLIDE" in a slot but "BLEND" as a parameter of its
// own.
juce::String slotKeyLabel (const juce::String& key)
{
    return lookupIn ({ { "rate", "RATE" }, { "depth", "DEPTH" }, { "atk", "ATTACK" }, { "hold", "HOLD" },
                       { "dec", "DECAY" }, { "sus", "SUSTAIN" }, { "rel", "RELEASE" }, { "glide", "GLIDE" },
                       { "macro", "MACRO" }, { "thresh", "THRESH" }, { "width", "WIDTH" }, { "gslew", "G SLEW" },
                       { "p1amt", "PROC1" }, { "p2amt", "PROC2" }, { "fatk", "F ATK" }, { "frel", "F REL" },
                       { "fgain", "F GAIN" }, { "ffreq", "F FREQ" }, { "carry", "CARRY" }, { "prob", "PROB" },
                       { "lock", "LOCK" }, { "scatter", "SCATTER" }, { "tilt", "TILT" }, { "grid", "GRID" },
                       { "syncmult", "SYNC MULT" } },
                     key);
}

juce::String effectModuleName (const juce::String& prefix)
{
    return lookupIn ({ { "fxSat", "SATURATE" }, { "fxGrind", "GRIND" }, { "fxChorus", "CHORUS" },
                       { "fxDelay", "DELAY" }, { "fxReverb", "REVERB" }, { "fxSmear", "SMEAR" },
                       { "fxRez", "REZN8R" } },
                     prefix);
}

// Only keys whose label differs from their upper-case form need a row; "drive" has none and still
// comes out as "DRIVE".
juce::String effectKeyLabel (const juce::String& key)
{
    return lookupIn ({ { "grind", "AMOUNT" }, { "smear", "AMOUNT" }, { "symmetry", "SYMM" },
                       { "downsample", "DECIMATE" }, { "srate", "RATE" }, { "lowcut", "LOW CUT" },
                       { "highcut", "HIGH CUT" }, { "oddeven", "ODD/EVEN" }, { "driftrate", "DRIFT RATE" },
                       { "gaterel", "GATE RELEASE" }, { "duckrel", "DUCK RELEASE" }, { "scsens", "SC SENS" },
                       { "scglide", "SC GLIDE" }, { "sccut", "SC CUT" }, { "syncmult", "SYNC MULT" } },
                     key);
}

// Every "_" turned into a space, in upper case.
juce::String upperForm (const juce::String& text)
{
    return text.replaceCharacter ('_', ' ').toUpperCase();
}

bool allDigits (const juce::String& text)
{
    // The empty test is needed because containsOnly is true for an empty string. Signs and spaces
    // are refused too, so the text passed on to be read as a number is digits alone.
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

juce::String orUpperForm (const juce::String& label, const juce::String& key)
{
    return label.isNotEmpty() ? label : upperForm (key);
}
} // namespace

FenkParamLabel lookupParamLabel (const juce::String& id)
{
    FenkParamLabel r;
    // -1 when the ID has no "_". The tests on p below cover that case, so no substring is cut with
    // a negative end.
    const int p = id.indexOfChar ('_');

    // MOD slot parameter: "lfo" digits "_" key.
    if (id.startsWith ("lfo") && p > 3 && allDigits (id.substring (3, p)))
    {
        const auto digits = id.substring (3, p);
        r.isModSlotParam = true;
        // IDs count slots from 1, the record from 0: "lfo3_rate" gives modSlot 2 and the full
        // label "MOD 3 RATE".
        r.modSlot = fenktext::readLeadingInt (digits) - 1;
        r.slotLabel = orUpperForm (slotKeyLabel (id.substring (p + 1)), id.substring (p + 1));
        r.fullLabel = "MOD " + digits + " " + r.slotLabel;
        return r;
    }

    // X/Y pad axis: "mod" digits "_pad" ...
    if (id.startsWith ("mod") && p >= 4 && id.substring (p + 1).startsWith ("pad")
        && allDigits (id.substring (3, p)))
    {
        const auto digits = id.substring (3, p);
        r.isModSlotParam = true;
        r.modSlot = fenktext::readLeadingInt (digits) - 1;
        // Only the last letter is looked at, so a "_pad" ID that doesn't end in "x" is labelled as
        // the Y axis.
        r.slotLabel = id.endsWith ("x") ? "PAD X" : "PAD Y";
        r.fullLabel = "MOD " + digits + " " + r.slotLabel;
        return r;
    }

    if (id.startsWith ("fx"))
    {
        r.section = "EFFECTS";
        // Covers an effect ID without "_", where p is -1, as well as one with "_" straight after
        // "fx". "fxmix" becomes "MIX" and its module stays empty.
        if (p < 3)
        {
            r.label = id.substring (2).toUpperCase();
        }
        else
        {
            const auto prefix = id.substring (0, p);
            const auto key = id.substring (p + 1);
            const auto name = effectModuleName (prefix);
            // An effect without a listed name shows its prefix less "fx". With a listed one,
            // "fxSat_drive" gives module "SATURATE" and label "SATURATE DRIVE".
            r.module = name.isNotEmpty() ? name : prefix.substring (2).toUpperCase();
            r.label = r.module + " " + orUpperForm (effectKeyLabel (key), key);
        }
        r.fullLabel = r.label;
        return r;
    }

    // The two excluded prefixes have rows in the table and must pass through to it; the rest of
    // the "post" IDs are labelled by rule here.
    if (id.startsWith ("post") && ! id.startsWith ("postImg_") && ! id.startsWith ("postLim_"))
    {
        r.section = "POST";
        if (id.startsWith ("postComp_"))
        {
            const auto key = id.substring (9);
            r.module = "COMP";
            r.label = "COMP " + (key == "xlo" ? juce::String ("LO X")
                                              : key == "xhi" ? juce::String ("HI X") : key.toUpperCase());
        }
        else if (id == "postEq_out")
        {
            r.module = "EQ";
            r.label = "EQ OUT";
        }
        else if (const int q = id.indexOfChar (8, '_');
                 id.startsWith ("postEq_b") && q > 8 && allDigits (id.substring (8, q)))
        {
            r.module = "EQ";
            // The band number in the ID starts at 0 and the one shown at 1: "postEq_b0_freq" has q
            // = 9 and reads "EQ BAND 1 FREQ". The cast comes before the addition, so the sum is
            // made in 64 bits.
            r.label = "EQ BAND " + juce::String ((juce::int64) fenktext::readLeadingInt (id.substring (8, q)) + 1)
                    + " " + id.substring (q + 1).toUpperCase();
        }
        else
        {
            r.label = upperForm (id);
        }
        r.fullLabel = r.label;
        return r;
    }

    const auto& table = labelTable();
    if (const auto it = table.find (id); it != table.end())
    {
        r.label = it->second.first;
        r.section = it->second.second;
        // The module is the label's first word, so "LIMIT DRIVE" gives "LIMIT". POST rows in the
        // table must therefore keep their stage name in front.
        if (r.section == "POST")
            r.module = r.label.upToFirstOccurrenceOf (" ", false, false);

        // The full label has to stand without its section, and both engines use the same short
        // labels. "AIR" from ENGINE B becomes "AIR B", while "PAN B" already ends that way and
        // isn't given a second suffix.
        if (r.section == "ENGINE B")
            r.fullLabel = r.label.endsWith (" B") ? r.label : r.label + " B";
        else if (r.section == "PLAY")
            r.fullLabel = "PLAY " + r.label;
        else if (r.section == "FM")
            r.fullLabel = "FM " + r.label;
        else
            r.fullLabel = r.label;
        return r;
    }

    // Last resort for an ID that nothing above knows: "glidemode" reads "GLIDEMODE" under
    // CONTROLS. The record doesn't show that the label was derived, and an empty ID gives an empty
    // label.
    r.label = upperForm (id);
    r.section = "CONTROLS";
    r.fullLabel = r.label;
    return r;
}

juce::String paramDisplayLabel (const FenkSlotNameProvider& slotName, const juce::String& id)
{
    const auto r = lookupParamLabel (id);
    // slotName may be an empty function, and calling one would throw, hence the test before the
    // call. For "lfo3_rate" it is asked for slot 2; the name "Wobble" gives "Wobble RATE", with
    // its case kept, and an empty name leaves "MOD 3 RATE".
    if (r.isModSlotParam && slotName)
        if (const auto name = slotName (r.modSlot); name.isNotEmpty())
            return name + " " + r.slotLabel;
    return r.fullLabel;
}
