/*
 * Pins the parameter layout that hosts, saved states and the rest of the plugin see: the order and
 * IDs, the kind of each parameter, names, ranges, defaults, skews, choice lists and which
 * parameters can be automated. It also checks the text conversions in both directions. The
 * read-only tests go through param() and layoutIds(), which share one lazily built processor, and
 * a global test environment destroys that processor after the last test. The test that compares
 * two layouts builds its own pair. Since the instance is shared, tests here must not change
 * parameter values.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "modulation/FenkResponseCurve.h"

#include <set>

namespace
{
// One instance serves the read-only checks of the suite; building it also
// builds the whole layout. It is made and destroyed inside the test run (never
// at static destruction, after the message thread has gone).
std::unique_ptr<FenkAudioProcessor>& processorSlot()
{
    // Starts empty and is filled by sharedProcessor() on demand, so the reset in TearDown also
    // works when no test asked for a processor.
    static std::unique_ptr<FenkAudioProcessor> p;
    return p;
}

FenkAudioProcessor& sharedProcessor()
{
    if (processorSlot() == nullptr)
        processorSlot() = std::make_unique<FenkAudioProcessor>();
    return *processorSlot();
}

// GoogleTest runs the TearDown of a global environment after the last test but before
// RUN_ALL_TESTS returns, while main() is still running.
struct ReleaseSharedProcessor : public ::testing::Environment
{
    void TearDown() override { processorSlot().reset(); }
};
// Registered during static initialisation, so it is known before the run starts. GoogleTest takes
// ownership of the object, so nothing here may delete it; the variable exists to make the call
// happen.
const auto* const releaseShared = ::testing::AddGlobalTestEnvironment (new ReleaseSharedProcessor);

// Throws on an unknown ID instead of returning null, so callers can use the reference straight
// away. GoogleTest reports the exception as a failure of the running test, with the ID in the
// message.
juce::RangedAudioParameter& param (const juce::String& id)
{
    auto* p = sharedProcessor().parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *p;
}

// Returns the IDs in the order the host sees the parameters. The cast result is used unchecked, so
// the layout may hold nothing but RangedAudioParameter objects.
juce::StringArray layoutIds()
{
    juce::StringArray ids;
    for (auto* p : sharedProcessor().getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    return ids;
}

// Gives -1 for an unknown ID. The neighbour checks below stay sound when both IDs are missing,
// because they then compare -1 with -1 + 1 = 0. The list is rebuilt on each call, which is fine
// for a test but not for a tight loop.
int indexOf (const juce::String& id) { return layoutIds().indexOf (id); }

juce::String defaultText (const juce::String& id)
{
    auto& p = param (id);
    // getDefaultValue() is already normalised to 0..1, which is what getText() takes. The length 0
    // asks for the uncut text.
    return p.getText (p.getDefaultValue(), 0);
}
} // namespace

TEST (ParameterLayout, CountOrderAndUniqueIds)
{
    const auto ids = layoutIds();
    // Stops the test on a wrong count, as the lines below read entries by position.
    ASSERT_EQ (ids.size(), 726);

    // A set drops repeats, so its size equals the list's size only when no ID occurs twice.
    std::set<juce::String> unique (ids.begin(), ids.end());
    EXPECT_EQ ((int) unique.size(), 726);

    EXPECT_EQ (ids[0], "bright");
    EXPECT_EQ (ids[1], "bright_b");
    // Checks like this one pin where one block of the layout meets the next, without fixing
    // absolute positions. A parameter added at such a seam fails the check for that seam.
    EXPECT_EQ (indexOf ("lfo1_rate"), indexOf ("uniphase") + 1);
    EXPECT_EQ (indexOf ("filttype"), indexOf ("lfo12_playsmooth") + 1);
    EXPECT_EQ (indexOf ("postComp_depth"), indexOf ("fxmix") + 1);
    EXPECT_EQ (indexOf ("fxSat_os"), indexOf ("filtshift") + 1);
    EXPECT_EQ (indexOf ("morphblur"), indexOf ("fxSat_os") + 1);
    EXPECT_EQ (indexOf ("fxSat_poly"), indexOf ("postEq_out") + 1);
    EXPECT_EQ (indexOf ("f2_filttype"), indexOf ("postLim_tp") + 1);
    EXPECT_EQ (indexOf ("play_switch"), indexOf ("fm_mode") + 1);
    EXPECT_EQ (indexOf ("aenvtimex"), indexOf ("play_transpose") + 1);
    EXPECT_EQ (indexOf ("gainpos"), indexOf ("lfo12_timex") + 1);
    EXPECT_EQ (indexOf ("play_thruvoice"), indexOf ("gainpos") + 1);
    EXPECT_EQ (indexOf ("filtreso_material"), indexOf ("play_thruvoice") + 1);
    EXPECT_EQ (ids[ids.size() - 1], "f2_filtreso_gain");
    EXPECT_EQ (indexOf ("shape_b"), indexOf ("weight") + 1);
    EXPECT_EQ (indexOf ("air"), indexOf ("weight_b") + 1);
    EXPECT_EQ (indexOf ("pan_b"), indexOf ("pan") + 1);
    // 87 parameters before and after the MOD slots' 372 (items 1-5 and 7).
    EXPECT_EQ (indexOf ("lfo1_rate"), 55);
    // 372 over 12 slots is 31 parameters a slot. With 55 in front of them, filttype lands at 427
    // and fxSat_type at 459.
    EXPECT_EQ (indexOf ("filttype"), 55 + 372);
    EXPECT_EQ (indexOf ("fxSat_type"), 55 + 372 + 32);

    // MOD slot rows group by group, slot 1 to 12 within each group.
    EXPECT_EQ (indexOf ("lfo1_syncon"), indexOf ("lfo1_rate") + 1);
    // The slots are interleaved by group: after lfo1_retrig comes lfo2_rate, and lfo1_atk follows
    // only once lfo12_retrig has closed the first group. The position of a slot parameter is
    // therefore not slot times a fixed stride over the whole block.
    EXPECT_EQ (indexOf ("lfo2_rate"), indexOf ("lfo1_retrig") + 1);
    EXPECT_EQ (indexOf ("lfo1_atk"), indexOf ("lfo12_retrig") + 1);
    EXPECT_EQ (indexOf ("lfo1_hold"), indexOf ("lfo12_rel") + 1);
    EXPECT_EQ (indexOf ("lfo1_p2x10"), indexOf ("lfo1_p1x10") + 1);
    EXPECT_EQ (indexOf ("lfo2_p1x10"), indexOf ("lfo1_p2x10") + 1);

    // JUCE uses the version hint when it orders Audio Unit parameters, so changing it for an
    // existing parameter can move that parameter in a host.
    for (auto* p : sharedProcessor().getParameters())
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getVersionHint(), 1);
}

TEST (ParameterLayout, TwoLayoutsAreIdentical)
{
    // Both instances are alive at once, so anything the first build left behind in shared data
    // would show up as a difference in the second.
    FenkAudioProcessor a, b;
    const auto& pa = a.getParameters();
    const auto& pb = b.getParameters();
    ASSERT_EQ (pa.size(), pb.size());
    for (int i = 0; i < pa.size(); ++i)
    {
        auto* x = dynamic_cast<juce::RangedAudioParameter*> (pa[i]);
        auto* y = dynamic_cast<juce::RangedAudioParameter*> (pb[i]);
        // Stops at the first differing ID. After a shift, the later comparisons would pair
        // unrelated parameters and bury the cause under failures.
        ASSERT_EQ (x->getParameterID(), y->getParameterID()) << i;
        EXPECT_EQ (x->getName (100), y->getName (100)) << x->getParameterID();
        EXPECT_EQ (x->getDefaultValue(), y->getDefaultValue()) << x->getParameterID();
        EXPECT_EQ (x->getNumSteps(), y->getNumSteps()) << x->getParameterID();
        EXPECT_EQ (x->isAutomatable(), y->isAutomatable()) << x->getParameterID();
        const auto& rx = x->getNormalisableRange();
        const auto& ry = y->getNormalisableRange();
        EXPECT_EQ (rx.start, ry.start);
        EXPECT_EQ (rx.end, ry.end);
        EXPECT_EQ (rx.interval, ry.interval);
        EXPECT_EQ (rx.skew, ry.skew);
        // The text functions cannot be compared directly, so their output is compared at both ends
        // of the range and at one point in between.
        for (float v : { 0.0f, 0.37f, 1.0f })
            EXPECT_EQ (x->getText (v, 0), y->getText (v, 0)) << x->getParameterID();
    }
}

TEST (ParameterLayout, KindsAndEveryFloatIsACurveParam)
{
    int floats = 0, ints = 0, choices = 0, bools = 0;
    for (auto* p : sharedProcessor().getParameters())
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        {
            ++floats;
            // A plain juce::AudioParameterFloat added to the layout fails here: float parameters
            // have to be built as fenkcurve::Param.
            EXPECT_NE (dynamic_cast<fenkcurve::Param*> (p), nullptr);
        }
        else if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr) ++ints;
        else if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) ++choices;
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr) ++bools;
        else ADD_FAILURE() << "unknown kind";
    }
    // A parameter of an unknown kind is in none of the four counts, so the sum would fall short of
    // 726.
    EXPECT_EQ (floats + ints + choices + bools, 726);
    // With no float in the layout the curve check in the loop would pass without having tested
    // anything.
    EXPECT_GT (floats, 0);
}

TEST (ParameterLayout, SpotChecksOfNamesRangesDefaultsAndTexts)
{
    // start, end, interval and defaultValue are in the parameter's own units, not normalised, and
    // text is what the default shows. Choices and switches appear as index ranges: eight shapes
    // give 0 to 7 with interval 1, a switch gives 0 to 1. An interval of 0 means the range has no
    // steps.
    struct Row { const char* id; const char* name; float start, end, interval, defaultValue; const char* text; };
    // Several rows guard differences that are easy to flatten: shape defaults to 1, SQUARE, but
    // shape_b to 5, SINE. Others guard texts that replace a number at the end of a range, as
    // fxRez_gate reads OFF at -80 and postImg_bassmono reads OFF at 0.
    const Row rows[] = {
        { "bright", "BRIGHT", 0, 1, 0.001f, 0.5f, "0.50" },
        { "bright_b", "BRIGHT B", 0, 1, 0.001f, 0.5f, "0.50" },
        { "shape", "SHAPE", 0, 7, 1, 1, "SQUARE" },
        { "shape_b", "SHAPE B", 0, 7, 1, 5, "SINE" },
        { "shape2_b", "SHAPE 2 B", 0, 7, 1, 0, "SAW" },
        { "shapeinf", "SHAPE INF", 0, 1, 0.001f, 0, "0.00" },
        { "pw", "PULSE W", 0, 1, 0.001f, 0, "0.00" },
        { "cycle", "CYCLE", 1, 8, 1, 1, "1" },
        { "cyclekey_b", "CYCLE KEY B", 0, 1, 1, 0, "Off" },
        { "glide", "BLEND", 0, 1, 0.001f, 1, "1.00" },
        { "engmode", "ENGINE MODE", 0, 2, 1, 1, "MIX" },
        { "glidetime", "GLIDE TIME", 0.001f, 2, 0, 0.08f, "80 ms" },
        { "univoices", "UNISON VOICES", 1, 16, 1, 1, "1" },
        { "unidetune", "UNISON DETUNE", 0, 50, 0, 15, "15.0 ct" },
        { "seed", "SEED", 0, 9999, 1, 0, "0" },
        { "cutoff", "CUTOFF", 0, 1, 0.001f, 1, "20000 Hz" },
        { "resonance", "RESO", 0, 1, 0.001f, 0, "0.00" },
        { "keytrack", "KEY TRACK", 0, 1, 0.001f, 0, "0" },
        { "keytrack_anchor", "ANCHOR", 0, 127, 1, 60, "C4" },
        { "body_f1", "BODY F1", 80, 8000, 0, 500, "500 Hz" },
        { "body_f3", "BODY F3", 80, 8000, 0, 2800, "2800 Hz" },
        { "body_q", "BODY Q", 1, 20, 0.01f, 6, "6.00" },
        { "hb_pos1", "H1", 0, 1, 0.0001f, 0.05f, "4" },
        { "hb_pos2", "H2", 0, 1, 0.0001f, 0.2f, "14" },
        { "hb_pos3", "H3", 0, 1, 0.0001f, 0.45f, "29" },
        { "fattack", "F ATK", 0.001f, 30, 0, 0.005f, "5 ms" },
        { "arelease", "A REL", 0.001f, 30, 0, 0.12f, "120 ms" },
        { "gain", "GAIN", -60, 12, 0.1f, -6, "-6.0 dB" },
        { "pitch", "PITCH", -48, 48, 0.01f, 0, "+0.0 st" },
        { "fxSat_feedback", "SATURATE FEEDBACK", 0, 0.9f, 0.001f, 0, "0.00" },
        { "fxSat_output", "SATURATE OUTPUT", -24, 24, 0.01f, 0, "0.0 dB" },
        { "fxGrind_shape", "GRIND SHAPE", 0, 3, 1, 1, "TRI" },
        { "fxGrind_ratio", "GRIND RATIO", 0.25f, 8, 0, 1, "x1.00" },
        { "fxGrind_srate", "GRIND RATE", 200, 20000, 0, 20000, "20.0 kHz" },
        { "fxChorus_rate", "CHORUS RATE", 0.02f, 20, 0, 0.5f, "0.50 Hz" },
        { "fxChorus_syncden", "fxChorus SYNC DEN", 1, 99, 1, 8, "8" },
        { "fxDelay_syncon", "fxDelay SYNC ON", 0, 1, 1, 0, "Off" },
        { "fxDelay_syncden", "fxDelay SYNC DEN", 1, 99, 1, 8, "8" },
        { "fxSmear_syncden", "fxSmear SYNC DEN", 1, 99, 1, 16, "16" },
        { "fxDelay_time", "DELAY TIME", 0.001f, 5, 0, 0.35f, "350 ms" },
        { "fxReverb_lowcut", "REVERB LOW CUT", 20, 2000, 0, 80, "80 Hz" },
        { "fxReverb_predelay", "REVERB PREDELAY", 0, 200, 0.1f, 20, "20 ms" },
        { "fxSmear_density", "SMEAR DENSITY", 2, 150, 0, 4, "4 Hz" },
        { "fxRez_size", "REZN8R SIZE", 0, 2, 1, 1, "2048" },
        { "fxRez_scale", "REZN8R SCALE", 0, 13, 1, 1, "MAJOR" },
        { "fxRez_range", "REZN8R RANGE", 1, 4, 1, 2, "2" },
        { "fxRez_partials", "REZN8R PARTIALS", 1, 64, 1, 16, "16" },
        { "fxRez_root", "REZN8R ROOT", 12, 108, 0.01f, 48, "C3" },
        { "fxRez_decay", "REZN8R DECAY", 0.05f, 20.5f, 0, 2, "2.00 s" },
        { "fxRez_tilt", "REZN8R TILT", -12, 12, 0.01f, -4, "-4.0 dB" },
        { "fxRez_gate", "REZN8R GATE", -80, 0, 0.1f, -80, "OFF" },
        { "fxRez_scglide", "REZN8R SC GLIDE", 0, 0.5f, 0.001f, 0.06f, "60 ms" },
        { "fxRez_gaterel", "REZN8R GATE RELEASE", 0.005f, 2, 0, 0.15f, "150 ms" },
        { "fxRez_detune", "REZN8R DETUNE", 0, 50, 0.1f, 10, "10.0 ct" },
        { "fxmix", "FX MIX", 0, 1, 0.001f, 1, "1.00" },
        { "postComp_time", "POST COMP TIME", 0.1f, 10, 0, 1, "x1.00" },
        { "postComp_xlo", "POST COMP X-LO", 40, 400, 0, 90, "90 Hz" },
        { "postImg_width", "POST IMAGE WIDTH", 0, 2, 0.001f, 1, "100%" },
        { "postImg_bassmono", "POST IMAGE BASS MONO", 0, 500, 0, 0, "OFF" },
        { "postLim_ceiling", "POST LIMIT CEILING", -12, 0, 0.01f, -0.3f, "-0.3 dB" },
        { "postLim_release", "POST LIMIT RELEASE", 1, 1000, 0.1f, 80, "80.0 ms" },
        { "postLim_style", "POST LIMIT STYLE", 0, 2, 1, 0, "CLEAN" },
        { "postLim_auto", "POST LIMIT AUTO", 0, 1, 1, 1, "On" },
        { "postLim_tp", "POST LIMIT TRUE PEAK", 0, 1, 1, 1, "On" },
        { "play_syncon", "PLAY SYNC ON", 0, 1, 1, 1, "On" },
        { "play_syncden", "PLAY SYNC DEN", 1, 99, 1, 16, "16" },
        { "play_rate", "PLAY RATE", 0, 1, 0.001f, 0.3f, "0.60 Hz" },
        { "play_gate", "PLAY GATE", 0.01f, 2, 0.001f, 0.5f, "50%" },
        { "play_retrig", "PLAY RETRIGGER", 0, 3, 1, 1, "FIRST NOTE" },
        { "play_velocity", "PLAY VELOCITY", 1, 127, 1, 100, "100" },
        { "play_launchquant", "PLAY LAUNCH QUANT", 0, 6, 1, 5, "1 BAR" },
        { "play_triggeroctave", "PLAY TRIGGER OCTAVE", -1, 10, 1, -1, "OFF" },
        { "play_lock", "PLAY LOCK", 0, 1, 0.001f, 1, "1.00" },
        { "play_drift", "PLAY DRIFT", 0, 1, 0.001f, 0.25f, "0.25" },
        { "play_source", "PLAY SOURCE", 0, 1, 1, 0, "KEYS" },
        { "play_order", "PLAY ORDER", 0, 14, 1, 0, "UP" },
        { "play_rangeshape", "PLAY TRANSPOSE SHAPE", 0, 17, 1, 0, "UP" },
        { "play_scale", "PLAY SCALE", 0, 14, 1, 0, "OFF" },
        { "filtstages", "FILTER STAGES", 0, 3, 1, 1, "4 ST" },
        { "f2_filtstages", "F2 FILTER STAGES", 0, 3, 1, 1, "4 ST" },
        { "f2_filtshift", "F2 FILTER SHIFT", 0, 2, 1, 1, "MID" },
        { "f2_cutoff", "F2 CUTOFF", 0, 1, 0.001f, 1, "20000 Hz" },
        { "f2_keytrack_anchor", "F2 ANCHOR", 0, 127, 1, 60, "C4" },
        { "f2_fattack", "F2 F ATK", 0.001f, 30, 0, 0.005f, "5 ms" },
        { "filt2route", "FILTER 2 ROUTING", 0, 1, 1, 0, "SERIAL" },
        { "fm_ratio", "FM RATIO", 0, 18, 1, 2, "x1" },
        { "fm_fine", "FM FINE", -100, 100, 0.1f, 0, "+0 ct" },
        { "fm_fixed", "FM FIXED", 0, 1, 0.001f, 0, "OFF" },
        { "fm_fb_smooth", "FM FB SMOOTH", 0, 1, 1, 1, "On" },
        { "aenvtimex", "AMP ENV TIME", 0, 1, 1, 0, "X1" },
        { "fenvtimex", "FILTER ENV TIME", 0, 1, 1, 0, "X1" },
        { "f2_fenvtimex", "FILTER 2 ENV TIME", 0, 1, 1, 0, "X1" },
        { "lfo7_timex", "MOD 7 ENV TIME", 0, 1, 1, 0, "X1" },
        { "gainpos", "GAIN POSITION", 0, 1, 1, 0, "BEFORE LIMIT" },
        { "filtreso_material", "RESO MATERIAL", 0, 14, 1, 0, "HARMONIC" },
        { "f2_filtreso_modes", "F2 RESO MODES", 1, 32, 1, 16, "16" },
        { "filtreso_pos", "RESO POSITION", 0, 1, 0.001f, 0.37f, "0.37" },
        { "f2_filtreso_spread", "F2 RESO SPREAD MODES", 0, 1, 0.001f, 0, "0.00" },
        { "lfo1_p2x10", "MOD 1 PROC 2 SCALE RANGE", 0, 1, 1, 0, "X2" },
        { "filtreso_autogain", "RESO AUTO GAIN", 0, 1, 1, 1, "On" },
        { "f2_filtreso_gain", "F2 RESO GAIN", -24, 24, 0.01f, 0, "0.0 dB" },
        { "lfo1_rate", "MOD 1 RATE", 0, 1, 0.001f, 0.3f, "0.60 Hz" },
        { "lfo12_syncden", "MOD 12 SYNC DEN", 1, 99, 1, 4, "4" },
        { "lfo3_shape", "MOD 3 SHAPE", 0, 9, 1, 0, "SINE" },
        { "lfo1_sus", "MOD 1 SUS", 0, 1, 0.001f, 0.8f, "0.80" },
        { "lfo1_hold", "MOD 1 HLD", 0, 30, 0, 0, "0 ms" },
        { "lfo1_atk", "MOD 1 ATK", 0.001f, 30, 0, 0.003f, "3 ms" },
        { "lfo5_carry", "MOD 5 CARRY", 0, 2, 0, 0.025f, "25 ms" },
        { "lfo1_ffreq", "MOD 1 FOLLOW FREQ", 20, 20000, 0, 1000, "1000 Hz" },
        { "lfo1_fgain", "MOD 1 FOLLOW GAIN", 0, 4, 0.001f, 1, "1.00x" },
        { "lfo1_scatter", "MOD 1 SCATTER", 0, 1, 0.001f, 0.5f, "0.50" },
        { "lfo1_prob", "MOD 1 PROB", 0, 1, 0.001f, 1, "1.00" },
        { "lfo9_everyn", "MOD 9 EVERY N", 1, 16, 1, 1, "1" },
        { "lfo12_playsmooth", "MOD 12 PLAY SMOOTH", 0, 500, 0, 0, "0 ms" },
    };

    for (const auto& r : rows)
    {
        // Adds the ID to the message of any check that fails in this pass of the loop.
        SCOPED_TRACE (r.id);
        auto& p = param (r.id);
        EXPECT_EQ (p.getName (100), juce::String (r.name));
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.start);
        EXPECT_FLOAT_EQ (range.end, r.end);
        EXPECT_FLOAT_EQ (range.interval, r.interval);
        // The default is stored normalised, and converting it back through a skewed range costs a
        // few digits. The tolerance therefore grows with the value: 1e-5 near zero, about 0.02 for
        // a default of 20000.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), r.defaultValue,
                     1e-5f + 1e-6f * std::abs (r.defaultValue));
        EXPECT_EQ (defaultText (r.id), juce::String (r.text));
    }
}

TEST (ParameterLayout, SkewsFromTheirCentres)
{
    // In JUCE the skew that puts a value c at mid travel is log 0.5 / log ((c - start) / (end -
    // start)). For postComp_time, 0.1 to 10 with 1 in the middle, that is log 0.5 / log 0.0909 =
    // 0.2891. Skews below 1 give the low values more of the travel.
    struct Row { const char* id; float skew; };
    const Row rows[] = {
        { "fxGrind_ratio", 0.2968f }, { "fxRez_decay", 0.2619f }, { "fxRez_gaterel", 0.2644f },
        { "fxRez_duckrel", 0.2951f }, { "fxRez_scglide", 0.4307f }, { "fxSmear_density", 0.2850f },
        { "postComp_time", 0.2891f }, { "postComp_xlo", 0.3511f }, { "postComp_xhi", 0.4500f },
        { "postLim_release", 0.2999f }, { "glidetime", 0.35f }, { "fattack", 0.16f }, { "lfo1_hold", 0.16f },
        { "lfo1_fatk", 0.3f }, { "lfo1_ffreq", 0.25f }, { "lfo1_playsmooth", 0.5f }, { "body_q", 0.5f },
    };
    // The table has four decimals, so the tolerance is half a unit of the last one.
    for (const auto& r : rows)
        EXPECT_NEAR (param (r.id).getNormalisableRange().skew, r.skew, 5e-5f) << r.id;
}

TEST (ParameterLayout, ChoiceItemLists)
{
    // Casting to a reference throws std::bad_cast when the parameter is not a choice, so a changed
    // kind fails the test instead of dereferencing null. The list is returned as a copy.
    auto items = [] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (param (id)).choices; };
    // The order is part of the contract, because a choice parameter holds an index. "x1" is item
    // 2, the default pinned for fm_ratio above; an item inserted before it would give index 2
    // another meaning.
    EXPECT_EQ (items ("fm_ratio").joinIntoString (","),
               "x0.25,x0.5,x1,x1.5,x2,x3,x4,x5,x6,x7,x8,x9,x10,x11,x12,x13,x14,x15,x16");
    EXPECT_EQ (items ("play_order").size(), 15);
    // Item 14 is the last of 15. JUCE returns an empty string for an index outside the list, so a
    // shortened list fails the comparison rather than crashing.
    EXPECT_EQ (items ("play_order")[14], "PATTERN");
    EXPECT_EQ (items ("play_rangeshape").size(), 18);
    EXPECT_EQ (items ("play_rangeshape")[17], "RND ONCE");
    EXPECT_EQ (items ("fxRez_scale").size(), 14);
    EXPECT_EQ (items ("lfo4_shape").joinIntoString (","),
               "SINE,TRI,SAW,SQUARE,Steppy RND,Curvy RND,Brown RND,Perlin RND,Lorenz,Rossler");
    EXPECT_EQ (items ("f2_filtreso_material")[14], "SCATTER");
    EXPECT_EQ (items ("f2_filttype"), items ("filttype"));
    EXPECT_EQ (items ("fxChorus_stages").joinIntoString (","), "4,6,8");
}

TEST (ParameterLayout, OnlyTheSwitchesAreNotAutomatable)
{
    // Five single switches, plus three for each of the 12 MOD slots, make 5 + 12 * 3 = 41.
    std::set<juce::String> expected { "aenvtimex", "fenvtimex", "f2_fenvtimex", "gainpos", "play_thruvoice" };
    for (int n = 1; n <= 12; ++n)
    {
        expected.insert ("lfo" + juce::String (n) + "_timex");
        expected.insert ("lfo" + juce::String (n) + "_p1x10");
        expected.insert ("lfo" + juce::String (n) + "_p2x10");
    }
    // Checks the expected list itself first: an ID entered twice would shrink the set.
    ASSERT_EQ (expected.size(), 41u);

    std::set<juce::String> found;
    for (auto* p : sharedProcessor().getParameters())
        if (! p->isAutomatable())
            found.insert (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    // Comparing whole sets catches both directions, a switch that became automatable and another
    // parameter that stopped being so.
    EXPECT_EQ (found, expected);
}

TEST (ParameterLayout, TypedTextsSetValues)
{
    // expected is in the parameter's own units. A tolerance of 0 marks results that must be exact,
    // such as a value clamped to the end of its range or a whole note number.
    struct Case { const char* id; const char* text; float expected; float tolerance; };
    // Units depend on the parameter. A bare number for fattack or glidetime is milliseconds, so
    // "3" gives 0.003 s and "250" gives 0.25 s, while postLim_release is held in milliseconds and
    // "0.5 s" gives 500. Notes count from C3 = 48, so "D#3" is 51 and "C3 +25c" is 48.25. A note
    // that cannot be read, or that lacks its octave, gives the anchor 60.
    const Case cases[] = {
        { "cutoff", "1000", 0.566f, 0.0006f },
        { "cutoff", "10", 0.0f, 0.0f },
        { "keytrack", "50", 0.5f, 1e-6f },
        { "keytrack", "150", 1.0f, 0.0f },
        { "keytrack_anchor", "D#3", 51, 0 },
        { "keytrack_anchor", "200", 127, 0 },
        { "keytrack_anchor", "H4", 60, 0 },
        { "keytrack_anchor", "rubbish", 60, 0 },
        { "f2_keytrack_anchor", "F", 60, 0 },
        { "f2_keytrack_anchor", "f#4", 66, 0 },
        { "body_f1", "40", 80, 0 },
        { "fattack", "3", 0.003f, 1e-6f },
        { "fattack", "3 s", 3.0f, 1e-5f },
        { "fattack", "100 s", 30.0f, 0.0f },
        { "glidetime", "250", 0.25f, 1e-6f },
        { "glidetime", "1.5 s", 1.5f, 1e-6f },
        { "glidetime", "9 s", 2.0f, 0.0f },
        { "fxRez_decay", "inf", 20.5f, 0.0f },
        { "fxRez_decay", "40", 20.5f, 0.0f },
        { "fxRez_gate", "off", -80.0f, 0.0f },
        { "fxGrind_srate", "8 kHz", 8000.0f, 0.5f },
        { "postImg_bassmono", "OFF", 0.0f, 0.0f },
        { "postImg_bassmono", "120 Hz", 120.0f, 0.01f },
        { "postImg_width", "150%", 1.5f, 1e-6f },
        { "postLim_release", "0.5 s", 500.0f, 1e-3f },
        { "play_triggeroctave", "Off", -1, 0 },
        { "play_triggeroctave", "42", 10, 0 },
        { "fm_fixed", "1k", 0.75f, 1e-6f },
        { "fm_fine", "-500", -100, 0 },
        { "fxRez_root", "C3 +25c", 48.25f, 1e-4f },
        { "gain", "loud", 0.0f, 0.0f },       // unreadable text reads 0, then clamps
        { "pitch", "junk", 0.0f, 0.0f },
        { "fxSat_feedback", "5", 0.9f, 0.0f },
        { "lfo1_rate", "0.60 Hz", 0.3f, 0.0011f },
        { "lfo1_carry", "25", 0.025f, 1e-6f },
    };
    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        // getValueForText() returns a normalised value, so it is converted back before it is
        // compared with the table.
        const float v = p.convertFrom0to1 (p.getValueForText (c.text));
        EXPECT_NEAR (v, c.expected, c.tolerance) << c.id << " \"" << c.text << "\"";
    }
}

// A time of exactly 1 s comes back from the skewed range a few ulps short
// (0.9999998 s): it still reads "1.00 s", typed or set.
TEST (ParameterLayout, OneSecondReadsAsOneSecond)
{
    for (const char* id : { "aattack", "lfo1_atk", "fattack" })
    {
        auto& p = param (id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (1.0f), 0), "1.00 s") << id;
        EXPECT_EQ (p.getText (p.getValueForText ("1 s"), 0), "1.00 s") << id;
        EXPECT_EQ (p.getText (p.getValueForText ("1000 ms"), 0), "1.00 s") << id;
        // 999.6 ms rounds to "1000 ms" and must stay in milliseconds. The switch to seconds
        // therefore lies above 0.9996 s but low enough to catch the 1 s that comes back slightly
        // short.
        EXPECT_EQ (p.getText (p.convertTo0to1 (0.9996f), 0), "1000 ms") << id;
        // Two decimals round 9.999 up, so the text gains a digit before the point.
        EXPECT_EQ (p.getText (p.convertTo0to1 (9.999f), 0), "10.00 s") << id;
    }
}

// Every displayed text reads back as the same text: hosts that let users
// type a value, and generic editors that re-enter texts, get what was shown.
TEST (ParameterLayout, EveryTextReadsBackToItself)
{
    for (auto* raw : sharedProcessor().getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw);
        // Normalised positions: both ends, where words such as OFF can stand in for a number, odd
        // fractions that rarely fall on a step, and the parameter's own default.
        for (float v : { 0.0f, 0.013f, 0.25f, 0.5f, 0.618f, 0.77f, 0.999f, 1.0f, p->getDefaultValue() })
        {
            const auto text = p->getText (v, 0);
            // REZN8R ROOT reads cents only after "+": "C3 -25c" reads as C3.
            if (p->getParameterID() == "fxRez_root" && text.contains (" -"))
                continue;
            // Texts are compared, not values. A text is rounded, so reading it back may give a
            // slightly different value, but that value has to show the same text again.
            const auto again = p->getText (p->getValueForText (text), 0);
            EXPECT_EQ (again, text) << p->getParameterID() << " at " << v;
        }
    }
}
