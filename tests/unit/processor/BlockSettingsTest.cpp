/*
 * Checks how a block's parameters, response curves and modulation offsets become the render
 * settings, and how the tristate switch behind the engine mode reacts to its control value. The
 * fixture binds render parameters to a processor's parameter cache and applies them into a
 * settings record of its own, so no audio is processed. A test sets plain parameter values or
 * offsets, builds a block record, applies it and reads the settings back. Settings persist from
 * one apply to the next, which is what the ramp, inactive-filter and serial tests rely on. Tests
 * that follow a fade skip the ramp by hand and then apply again, because the running flags are
 * worked out during apply.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
namespace bt = fenkblocktarget;
using fenktest::setPlain;
using Settings = FenkRenderSettings;

const juce::String dipCurve = "N 0.0000,1.0000 0.5000,0.2000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";

// The render parameters bound to a processor's parameters, applied into a
// settings record of their own.
struct Fixture
{
    // Declared before the render parameters that are bound to its cache, so it is destroyed after
    // them.
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    FenkRenderParameters params;
    Settings s;
    // Parentheses give one zero per modulation target; braces would be read as a list of two
    // elements.
    std::vector<float> offsets = std::vector<float> ((size_t) bt::count, 0.0f);
    // A plain array because the block takes a pointer to bool, which std::vector<bool> cannot
    // supply. The trailing () sets the flags to false, and no test here raises one: the offsets
    // alone carry the modulation.
    std::unique_ptr<bool[]> modulated { new bool[(size_t) bt::count]() };

    // Bind comes first, as apply reads the parameters through it. The reset gives the ramps their
    // sample rate, the same 48 kHz that block() reports, so 480 samples are 10 ms in the tests.
    Fixture()
    {
        params.bind (p->paramCache);
        s.reset (48000.0);
    }

    // Builds a fresh record with FILTER 2 active, although the processor has not added one. It
    // holds pointers into the fixture and must not outlive it. The engine mode is copied at the
    // call, so engmode has to be set before; later changes to other parameters, offsets or
    // envelope shapes still reach a record that was kept.
    FenkRenderParameters::Block block (bool snap = true)
    {
        FenkRenderParameters::Block b;
        b.curves = &p->curveBank;
        b.shapes = &p->modShapes;
        // With snap on, the value ramps jump to their targets; with it off they move gradually,
        // which the ramp tests need. The section gains are an exception, as
        // SectionSwitchesRampTheFilterGains shows.
        b.snap = snap;
        b.sampleRate = 48000.0;
        b.filter2Active = true;
        b.engineMode = p->currentEngineMode();
        b.mod.offsets = offsets.data();
        b.mod.modulated = modulated.get();
        return b;
    }

    void apply (const FenkRenderParameters::Block& b) { params.apply (s, b); }
    // Uses a snapping block, so the outcome does not depend on what an earlier apply left in the
    // ramps.
    void apply() { apply (block()); }

    // Clears parameters and offsets between table rows. Response curves, envelope shapes and the
    // settings record are left as they are.
    void resetParameters()
    {
        // JUCE gives the default in normalized 0 to 1 form, which is also what this setter
        // expects, so no conversion is needed, unlike the plain values given to setPlain.
        for (auto* param : p->getParameters())
            param->setValueNotifyingHost (param->getDefaultValue());
        // Filled in place rather than reassigned, so that pointers held by an existing block
        // record stay valid.
        std::fill (offsets.begin(), offsets.end(), 0.0f);
    }
};

// Reads where a ramp is heading, whatever its progress.
float target (const Settings::Ramp& r) { return r.getTargetValue(); }
} // namespace

//==============================================================================
TEST (BlockSettings, TargetIndicesNameTheirParameters)
{
    // Related targets sit at fixed distances, and code reaches them by adding to the first index:
    // release is attack + 3, and the third BODY band is at + 4 for both frequency and gain. FILTER
    // 2's RESO set begins 6 after FILTER 1's, so its mix is at resoInharm + 6 + 5 = + 11, the
    // index used in the offset table further down. Inserting a target inside such a run breaks
    // that arithmetic, and a row here then fails.
    const std::pair<int, const char*> rows[] = {
        { bt::cutoff, "cutoff" }, { bt::glideTime, "glidetime" }, { bt::pitch, "pitch" },
        { bt::filterAttack, "fattack" }, { bt::ampAttack, "aattack" }, { bt::ampAttack + 3, "arelease" },
        { bt::bodyMix, "body_mix" }, { bt::bodyQ, "body_q" }, { bt::bodyFreq1 + 4, "body_f3" },
        { bt::bodyGain1 + 4, "body_g3" }, { bt::uniDetune, "unidetune" }, { bt::posSpread, "posspread" },
        { bt::keytrack, "keytrack" }, { bt::air, "air" }, { bt::airB, "air_b" }, { bt::airColorB, "aircolor_b" },
        { bt::morphBlur, "morphblur" }, { bt::playHarmAmount, "play_harm_amount" }, { bt::pan, "pan" },
        { bt::panB, "pan_b" }, { bt::mesh, "mesh" }, { bt::meshB, "mesh_b" }, { bt::f2Cutoff, "f2_cutoff" },
        { bt::f2Keytrack, "f2_keytrack" }, { bt::f2Attack + 3, "f2_frelease" }, { bt::fmAmount, "fm_amount" },
        { bt::fmClean, "fm_clean" }, { bt::fxSatOn, "fxSat_on" }, { bt::fxSatOn + 5, "fxSmear_on" },
        { bt::f2On, "f2_on" }, { bt::engineMode, "engmode" }, { bt::resoInharm, "filtreso_inharm" },
        { bt::resoInharm + 5, "filtreso_mix" }, { bt::resoInharm + 6, "f2_filtreso_inharm" },
        { bt::fxRezOn, "fxRez_on" }, { bt::resoGain, "filtreso_gain" }, { bt::resoGain + 1, "f2_filtreso_gain" },
        { bt::voiceLevel, "voice_level" }, { bt::fxChorusSyncMult, "fxChorus_syncmult" },
        { bt::fxChorusSyncMult + 2, "fxSmear_syncmult" },
    };
    for (const auto& [index, id] : rows)
        EXPECT_EQ (modTargetIdAt (index), juce::String (id)) << index;
    // The name table and the index list must have the same length, since the offset and flag
    // arrays are sized by bt::count.
    EXPECT_EQ (modTargetCount(), bt::count);
}

// Each row: parameters set (plain values), then what the settings must show.
TEST (BlockSettings, ParametersReachTheSettings)
{
    Fixture f;
    struct Case
    {
        const char* name;
        // Applied in order on top of the defaults. An empty list checks the defaults themselves,
        // as the centred pans row does.
        std::vector<std::pair<const char*, float>> set;
        std::function<float (const Settings&)> read;
        float expected;
        // Used by rows that give no tolerance. Frequencies in hertz need a wider one, and the
        // glide coefficient a much narrower one: it is about 0.00026, so 0.0001 would accept a
        // glide time that is well off.
        float tolerance = 1.0e-4f;
    };
    // Worked values: FM depth is 10 * amount squared, so 0.5 gives 2.5; 100 cents is 2^(100/1200)
    // = 1.0594631; a glide of 0.08 s is 0.08 * 48000 = 3840 samples. Rows for the fixed and fine
    // FM values also raise fm_amount, because the fixed frequency is not refreshed while FM is at
    // rest. Rows without engmode run in MIX, where A and B keep their own values; mode 0 copies
    // A's values to B and mode 2 copies B's to A. With filter type 9 the variant comes from the
    // RESO material.
    const Case cases[] = {
        { "f2 cutoff", { { "f2_cutoff", 0.3f } }, [] (const Settings& s) { return target (s.f2Cutoff); }, 0.3f },
        { "f2 resonance", { { "f2_resonance", 0.6f } }, [] (const Settings& s) { return target (s.f2Resonance); }, 0.6f },
        { "f2 env", { { "f2_filtenv", -0.4f } }, [] (const Settings& s) { return target (s.f2FiltEnv); }, -0.4f },
        { "f2 keytrack", { { "f2_keytrack", 0.7f } }, [] (const Settings& s) { return target (s.f2Keytrack); }, 0.7f },
        { "f2 anchor", { { "f2_keytrack_anchor", 72.0f } }, [] (const Settings& s) { return s.f2KeytrackAnchor; }, 72.0f },
        { "f2 type", { { "f2_filttype", 4.0f } }, [] (const Settings& s) { return (float) s.filter2.config.type; }, 4.0f },
        { "f2 slope", { { "f2_filtslope", 1.0f } }, [] (const Settings& s) { return (float) s.filter2.config.slope24; }, 1.0f },
        { "f2 shift", { { "f2_filtshift", 2.0f } }, [] (const Settings& s) { return (float) s.filter2.config.variant; }, 2.0f },
        { "f2 RESO material", { { "f2_filttype", 9.0f }, { "f2_filtreso_material", 12.0f } },
          [] (const Settings& s) { return (float) s.filter2.config.variant; }, 12.0f },
        { "f1 RESO material", { { "filttype", 9.0f }, { "filtreso_material", 3.0f } },
          [] (const Settings& s) { return (float) s.filter1.config.variant; }, 3.0f },
        { "routing", { { "filt2route", 1.0f } }, [] (const Settings& s) { return (float) s.filter2.route; }, 1.0f },
        { "f2 env attack", { { "f2_fattack", 1.5f } }, [] (const Settings& s) { return s.filter2Env.attack; }, 1.5f },
        { "f2 env sustain", { { "f2_fsustain", 0.25f } }, [] (const Settings& s) { return s.filter2Env.sustain; }, 0.25f },
        { "f2 env x10", { { "f2_fenvtimex", 1.0f } }, [] (const Settings& s) { return s.filter2Env.timeScale; }, 10.0f },
        { "amp env x10", { { "aenvtimex", 1.0f } }, [] (const Settings& s) { return s.ampEnv.timeScale; }, 10.0f },
        { "reso modes", { { "f2_filtreso_modes", 7.0f } }, [] (const Settings& s) { return (float) s.reso[1].modes; }, 7.0f },
        { "reso damp", { { "filtreso_damp", -0.5f } }, [] (const Settings& s) { return s.reso[0].damping; }, -0.5f },
        { "reso gain", { { "f2_filtreso_gain", -12.0f } }, [] (const Settings& s) { return s.reso[1].gain; }, -12.0f },
        { "reso autogain", { { "filtreso_autogain", 0.0f } }, [] (const Settings& s) { return s.reso[0].autoGain ? 1.0f : 0.0f; }, 0.0f },
        { "FM fixed 0.5 is 100 Hz", { { "fm_amount", 0.5f }, { "fm_fixed", 0.5f } },
          [] (const Settings& s) { return s.fmFixedHz; }, 100.0f, 0.01f },
        { "FM fine +100 cents", { { "fm_amount", 0.5f }, { "fm_fine", 100.0f } },
          [] (const Settings& s) { return s.fmFineRatio; }, 1.0594631f },
        { "FM depth", { { "fm_amount", 0.5f } }, [] (const Settings& s) { return s.fmDepth; }, 2.5f },
        { "FM ratio x2", { { "fm_ratio", 4.0f } }, [] (const Settings& s) { return s.fmRatio; }, 2.0f },
        { "FM SELF", { { "fm_source", 1.0f } }, [] (const Settings& s) { return s.fmSelf ? 1.0f : 0.0f; }, 1.0f },
        { "FM mode AM", { { "fm_mode", 2.0f } }, [] (const Settings& s) { return (float) s.fmMode; }, 2.0f },
        { "FM clean", { { "fm_clean", 0.9f } }, [] (const Settings& s) { return s.fmClean; }, 0.9f },
        { "FM inactive at amount 0", { { "fm_fine", 50.0f } }, [] (const Settings& s) { return s.fmActive ? 1.0f : 0.0f; }, 0.0f },
        { "MIX keeps B's AIR", { { "air", 0.2f }, { "air_b", 0.7f } }, [] (const Settings& s) { return target (s.airB); }, 0.7f },
        { "A gives B A's AIR", { { "engmode", 0.0f }, { "air", 0.2f }, { "air_b", 0.7f } },
          [] (const Settings& s) { return target (s.airB); }, 0.2f },
        { "B gives A B's colour", { { "engmode", 2.0f }, { "aircolor_b", 0.9f } },
          [] (const Settings& s) { return target (s.airColor); }, 0.9f },
        { "A gives B A's MESH", { { "engmode", 0.0f }, { "air", 0.5f }, { "mesh", 0.4f }, { "mesh_b", 0.1f } },
          [] (const Settings& s) { return target (s.meshB); }, 0.4f },
        { "MESH needs AIR", { { "mesh", 0.4f } }, [] (const Settings& s) { return s.meshActive ? 1.0f : 0.0f; }, 0.0f },
        { "AIR active", { { "air_b", 0.3f } }, [] (const Settings& s) { return s.airActive ? 1.0f : 0.0f; }, 1.0f },
        { "A ignores pan_b", { { "engmode", 0.0f }, { "pan", 0.3f }, { "pan_b", 0.9f } },
          [] (const Settings& s) { return target (s.panB); }, 0.3f },
        { "MIX pan_b", { { "pan_b", 0.9f } }, [] (const Settings& s) { return target (s.panB); }, 0.9f },
        { "centred pans are inactive", {}, [] (const Settings& s) { return s.panActive ? 1.0f : 0.0f; }, 0.0f },
        { "BODY Q", { { "body_q", 12.0f } }, [] (const Settings& s) { return target (s.bodyQRamp); }, 12.0f, 0.01f },
        { "BODY F2", { { "body_f2", 3000.0f } }, [] (const Settings& s) { return target (s.bodyFrequencyRamps[1]); }, 3000.0f, 1.0f },
        { "BODY G3", { { "body_g3", 0.25f } }, [] (const Settings& s) { return s.bodyGains[2]; }, 0.25f },
        { "unison width", { { "uniwidth", 0.8f } }, [] (const Settings& s) { return s.unisonWidth; }, 0.8f },
        { "harmonic width", { { "play_harm_width", 1.0f } }, [] (const Settings& s) { return s.harmonicWidth; }, 40.0f },
        { "harmonic off", { { "play_harm_amount", 0.0f } }, [] (const Settings& s) { return s.harmonicActive ? 1.0f : 0.0f; }, 0.0f },
        { "glide mode MONO", { { "glidemode", 2.0f } }, [] (const Settings& s) { return (float) s.glideMode; }, 2.0f },
        { "glide 0.08 s", { { "glidetime", 0.08f } }, [] (const Settings& s) { return (float) s.glideCoefficient; },
          (float) (1.0 - std::exp (-1.0 / 3840.0)), 1.0e-7f },
    };

    for (const auto& c : cases)
    {
        // The fixture is shared by the rows, so without this a row would inherit the parameters of
        // the one before it.
        f.resetParameters();
        for (const auto& [id, value] : c.set)
            setPlain (*f.p, id, value);
        // The block is built here, after the row's parameters are set, so a row that changes
        // engmode gets the new mode.
        f.apply();
        EXPECT_NEAR (c.read (f.s), c.expected, c.tolerance) << c.name;
    }
}

// A curve is applied between the knob and the setting, for FM, filter and AIR parameters alike.
// Each knob stands at 0.5, so each setting must read 0.2.
TEST (BlockSettings, ResponseCurvesShapeTheSettings)
{
    Fixture f;
    // Asserted because a refused curve would make the checks below meaningless.
    ASSERT_TRUE (f.p->setParamCurve ("fm_feedback", dipCurve, 0));
    ASSERT_TRUE (f.p->setParamCurve ("f2_resonance", dipCurve, 0));
    ASSERT_TRUE (f.p->setParamCurve ("air", dipCurve, 0));
    setPlain (*f.p, "fm_amount", 0.5f);
    setPlain (*f.p, "fm_feedback", 0.5f);
    setPlain (*f.p, "f2_resonance", 0.5f);
    setPlain (*f.p, "air", 0.5f);
    f.apply();
    EXPECT_NEAR (f.s.fmFeedbackValue, 0.2f, 0.01f);
    EXPECT_NEAR (target (f.s.f2Resonance), 0.2f, 0.01f);
    EXPECT_NEAR (target (f.s.air), 0.2f, 0.01f);
}

// The block offsets are added and every sum is clamped to its working range.
TEST (BlockSettings, ModulationOffsetsAreAddedAndClamped)
{
    Fixture f;
    // A NaN that got through would fail the comparison below, since EXPECT_NEAR does not hold for
    // NaN. The mesh row expects the upper limit, 1, instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        const char* param;
        float value;
        // Index of the offset to fill. It has to belong to the parameter named above;
        // TargetIndicesNameTheirParameters guards that pairing for many of the targets.
        int targetIndex;
        float offset;
        std::function<float (const Settings&)> read;
        float expected;
    };
    // The sum is clamped, not the offset: detune 40 + 20 = 60 is held at 50, while
    // unisonDetuneModulated keeps the 60. Release 0.01 - 1 is raised to 0.001 s, and glide 2 + 0.5
    // stays at 2 s, which is 96000 samples. The harmonic width is clear of its limits: 0.5 + 0.25
    // = 0.75 gives 2 + 38 * 0.75 = 30.5, on the same line as the 40 reached at 1 in the table
    // above.
    const Case cases[] = {
        { "glide stays 2 s", "glidetime", 2.0f, bt::glideTime, 0.5f,
          [] (const Settings& s) { return (float) s.glideCoefficient; }, (float) (1.0 - std::exp (-1.0 / 96000.0)) },
        { "FM fine clamps at 100", "fm_fine", 80.0f, bt::fmFine, 50.0f, [] (const Settings& s) { return s.fmFineValue; }, 100.0f },
        { "FM amount clamps at 1", "fm_amount", 0.8f, bt::fmAmount, 0.5f, [] (const Settings& s) { return s.fmAmountValue; }, 1.0f },
        { "keytrack adds", "keytrack", 0.2f, bt::keytrack, 0.3f, [] (const Settings& s) { return target (s.keytrack); }, 0.5f },
        { "keytrack clamps at 0", "keytrack", 0.2f, bt::keytrack, -0.9f, [] (const Settings& s) { return target (s.keytrack); }, 0.0f },
        { "f2 keytrack", "f2_keytrack", 0.5f, bt::f2Keytrack, 0.25f, [] (const Settings& s) { return target (s.f2Keytrack); }, 0.75f },
        { "BODY F1 clamps at 8000", "body_f1", 6000.0f, bt::bodyFreq1, 5000.0f,
          [] (const Settings& s) { return s.bodyFrequencies[0]; }, 8000.0f },
        { "BODY Q clamps at 1", "body_q", 2.0f, bt::bodyQ, -5.0f, [] (const Settings& s) { return s.bodyQ; }, 1.0f },
        { "a NaN offset reads the top", "mesh", 0.2f, bt::mesh, nan, [] (const Settings& s) { return target (s.mesh); }, 1.0f },
        { "reso gain clamps at 24", "filtreso_gain", 20.0f, bt::resoGain, 10.0f, [] (const Settings& s) { return s.reso[0].gain; }, 24.0f },
        { "reso mix of FILTER 2", "f2_filtreso_mix", 0.5f, bt::resoInharm + 11, -0.2f, [] (const Settings& s) { return s.reso[1].mix; }, 0.3f },
        { "pitch clamps at 144", "pitch", 48.0f, bt::pitch, 200.0f, [] (const Settings& s) { return target (s.pitch); }, 144.0f },
        { "amp release at least 1 ms", "arelease", 0.01f, bt::ampAttack + 3, -1.0f, [] (const Settings& s) { return s.ampEnv.release; }, 0.001f },
        { "filter sustain at most 1", "fsustain", 0.9f, bt::filterAttack + 2, 0.5f, [] (const Settings& s) { return s.filterEnv.sustain; }, 1.0f },
        { "unison detune clamps", "unidetune", 40.0f, bt::uniDetune, 20.0f, [] (const Settings& s) { return s.unisonDetune; }, 50.0f },
        { "unison detune as modulated", "unidetune", 40.0f, bt::uniDetune, 20.0f,
          [] (const Settings& s) { return s.unisonDetuneModulated; }, 60.0f },
        { "harmonic width", "play_harm_width", 0.5f, bt::playHarmWidth, 0.25f, [] (const Settings& s) { return s.harmonicWidth; }, 30.5f },
        { "voice level offset", "gain", -6.0f, bt::voiceLevel, 0.3f, [] (const Settings& s) { return s.voiceLevelOffset; }, 0.3f },
    };
    for (const auto& c : cases)
    {
        f.resetParameters();
        setPlain (*f.p, c.param, c.value);
        // Written after resetParameters, which zeroes the offsets, so one target is modulated per
        // row.
        f.offsets[(size_t) c.targetIndex] = c.offset;
        f.apply();
        EXPECT_NEAR (c.read (f.s), c.expected, 1.0e-4f) << c.name;
    }
}

// Follows the three section gains through their 10 ms fades. A filter has to keep running until
// its gain has reached zero, otherwise switching it off would cut the sound abruptly.
TEST (BlockSettings, SectionSwitchesRampTheFilterGains)
{
    Fixture f;
    auto b = f.block (false);
    b.filter2Active = false;
    f.apply (b);
    // Resetting after the first apply leaves the gains at rest on their targets, 1 and 0, so the
    // fades below start from known values.
    f.s.reset (48000.0);
    EXPECT_FLOAT_EQ (f.s.filter1Weight.getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ (f.s.filter2Weight.getCurrentValue(), 0.0f);
    EXPECT_FALSE (f.s.filter2Running);
    EXPECT_TRUE (f.s.filter1Runs);

    // Bypassing filter 1 fades it over 10 ms: it still runs meanwhile.
    b.filter1Bypassed = true;
    f.apply (b);
    EXPECT_FLOAT_EQ (f.s.filter1Weight.getTargetValue(), 0.0f);
    EXPECT_TRUE (f.s.filter1Runs);
    // 480 samples are the whole 10 ms fade. The flag falls only with the next apply, which finds
    // the gain at rest on zero.
    f.s.filter1Weight.skip (480);
    f.apply (b);
    EXPECT_FALSE (f.s.filter1Runs);

    // FILTER 2 on: running at once, its gain rising; a bypassed FILTER 2 is
    // rendered (active) but its gain falls.
    b.filter2Active = true;
    f.apply (b);
    EXPECT_TRUE (f.s.filter2Running);
    EXPECT_TRUE (f.s.filter2Runs);
    EXPECT_FLOAT_EQ (f.s.filter2Weight.getTargetValue(), 1.0f);
    f.s.filter2Weight.skip (480);
    b.filter2Bypassed = true;
    f.apply (b);
    EXPECT_FLOAT_EQ (f.s.filter2Weight.getTargetValue(), 0.0f);
    f.s.filter2Weight.skip (480);
    f.apply (b);
    // filter2Running stays true for as long as the filter is active, even when bypassed and
    // silent; filter2Runs follows the gain.
    EXPECT_TRUE (f.s.filter2Running);
    EXPECT_FALSE (f.s.filter2Runs);

    // The FILTER 2 switch closes it like a bypass; a snap block still ramps
    // the section gains.
    b.filter2Bypassed = false;
    f.apply (b);
    // Brings the gain back to 1, so that the switch has a full fade to start.
    f.s.filter2Weight.skip (480);
    ASSERT_FLOAT_EQ (f.s.filter2Weight.getCurrentValue(), 1.0f);
    b.filter2Switch = false;
    b.snap = true;
    f.apply (b);
    EXPECT_FLOAT_EQ (f.s.filter2Weight.getTargetValue(), 0.0f);
    EXPECT_TRUE (f.s.filter2Weight.isSmoothing());
    EXPECT_TRUE (f.s.filter2Runs);

    // The whole section off: nothing runs once its gain has fallen.
    b.filterBypassed = true;
    // Filter 1's own bypass is lifted, so its stop below can only come from the section.
    b.filter1Bypassed = false;
    f.apply (b);
    // The section gain has only begun to fall, so the section still runs in this block.
    EXPECT_TRUE (f.s.sectionRunning);
    EXPECT_TRUE (f.s.snapFilters);
    f.s.sectionWeight.skip (480);
    f.apply (b);
    EXPECT_FALSE (f.s.sectionRunning);
    EXPECT_FALSE (f.s.filter1Runs);
    EXPECT_FALSE (f.s.filter2Running);
}

// While FILTER 2 is inactive its parameters are not taken over: type, cutoff and envelope stay as
// the last active block left them.
TEST (BlockSettings, InactiveFilter2KeepsItsSettings)
{
    Fixture f;
    setPlain (*f.p, "f2_filttype", 2.0f);
    setPlain (*f.p, "f2_cutoff", 0.4f);
    // An active, snapping block puts type 2 and cutoff 0.4 in place as the values to be kept.
    f.apply();
    setPlain (*f.p, "f2_filttype", 5.0f);
    setPlain (*f.p, "f2_cutoff", 0.9f);
    setPlain (*f.p, "f2_fattack", 3.0f);
    auto b = f.block (false);
    b.filter2Active = false;
    f.apply (b);
    EXPECT_EQ (f.s.filter2.config.type, 2);
    EXPECT_FLOAT_EQ (f.s.f2Cutoff.getCurrentValue(), 0.4f);
    // Not smoothing shows that the ramp was not even given 0.9 as a target.
    EXPECT_FALSE (f.s.f2Cutoff.isSmoothing());
    EXPECT_NE (f.s.filter2Env.attack, 3.0f);
}

// FM counts as active while either the amount or its ramp is above zero. Switching it off by the
// amount alone would cut the modulation before the ramp had come down.
TEST (BlockSettings, FmRampsMoveOnlyWhileFmIsActive)
{
    Fixture f;
    setPlain (*f.p, "fm_amount", 0.6f);
    setPlain (*f.p, "fm_fixed", 0.25f);
    f.apply (f.block (false));
    EXPECT_TRUE (f.s.fmActive);
    EXPECT_TRUE (f.s.fmAmount.isSmoothing());
    EXPECT_FLOAT_EQ (f.s.fmAmount.getTargetValue(), 0.6f);
    // Knob 0.25 gives 10 Hz and, in the table above, 0.5 gives 100 Hz: a factor of ten for that
    // quarter turn.
    EXPECT_NEAR (f.s.fmFixedHz, 10.0f, 1.0e-3f);

    // Amount back to 0: still active while the ramp falls, the depth taken
    // from the ramp.
    f.s.fmAmount.skip (240);
    const float r = f.s.fmAmount.getCurrentValue();
    setPlain (*f.p, "fm_amount", 0.0f);
    f.apply (f.block (false));
    EXPECT_TRUE (f.s.fmActive);
    // Depth follows the ramp's current value and not its target; from the target it would already
    // be 0.
    EXPECT_NEAR (f.s.fmDepth, 10.0f * r * r, 1.0e-4f);

    // At rest: the ramps jump, the fixed frequency keeps its last value.
    f.s.fmAmount.skip (720);
    setPlain (*f.p, "fm_fixed", 0.75f);
    f.apply (f.block (false));
    EXPECT_FALSE (f.s.fmActive);
    EXPECT_FLOAT_EQ (f.s.fmDepth, 0.0f);
    EXPECT_FALSE (f.s.fmFixed.isSmoothing());
    EXPECT_FLOAT_EQ (f.s.fmFixed.getCurrentValue(), 0.75f);
    EXPECT_NEAR (f.s.fmFixedHz, 10.0f, 1.0e-3f);

    // FM bypassed: amount 0 whatever the knob says; per-voice routes count
    // only while FM is on.
    setPlain (*f.p, "fm_amount", 1.0f);
    auto b = f.block (false);
    b.fmBypassed = true;
    // The voices may add up to 0.5 to the amount, so the ceiling has to allow for more than the
    // block's own depth.
    b.mod.perVoiceFmAmount = true;
    b.mod.fmAmountVoiceDepth = 0.5f;
    f.apply (b);
    EXPECT_FLOAT_EQ (f.s.fmAmountValue, 0.0f);
    EXPECT_FALSE (f.s.fmActive);
    EXPECT_FLOAT_EQ (f.s.fmDepthCeiling, 0.0f);
    b.fmBypassed = false;
    setPlain (*f.p, "fm_amount", 0.25f);
    f.apply (b);
    // The ceiling uses amount plus voice depth: 0.25 + 0.5 = 0.75, and 10 * 0.75 * 0.75 = 5.625.
    // With FM bypassed the voice depth is ignored and the ceiling is 0.
    EXPECT_NEAR (f.s.fmDepthCeiling, 10.0f * 0.75f * 0.75f, 1.0e-4f);
}

// While BODY or AIR is silent a jump cannot be heard, so their ramps take new values at once even
// in a block without snap. Once the effect sounds, the same change has to glide.
TEST (BlockSettings, SilentBodyAndAirTakeNewValuesAtOnce)
{
    Fixture f;
    setPlain (*f.p, "body_f1", 400.0f);
    f.apply();
    setPlain (*f.p, "body_f1", 900.0f);
    f.apply (f.block (false));
    EXPECT_FALSE (f.s.bodyFrequencyRamps[0].isSmoothing()); // BODY mix 0
    EXPECT_NEAR (f.s.bodyFrequencyRamps[0].getCurrentValue(), 900.0f, 0.5f);
    EXPECT_FLOAT_EQ (f.s.air.getCurrentValue(), 0.0f);

    // With the mix above zero BODY is audible, so the move from 900 to 2000 Hz must ramp.
    setPlain (*f.p, "body_mix", 0.5f);
    setPlain (*f.p, "body_f1", 2000.0f);
    f.apply (f.block (false));
    EXPECT_TRUE (f.s.bodyFrequencyRamps[0].isSmoothing());

    setPlain (*f.p, "aircolor", 0.9f);
    f.apply (f.block (false));
    EXPECT_FALSE (f.s.airColor.isSmoothing()); // AIR off
    setPlain (*f.p, "air", 0.5f);
    f.apply (f.block (false));
    EXPECT_TRUE (f.s.airActive);
    // AIR itself fades in from 0, although its colour jumped while it was off.
    EXPECT_TRUE (f.s.air.isSmoothing());
}

// The bypass replaces all four stages and the x10 time switch by fixed values: 2 ms attack, 1 ms
// decay, full sustain and 3 ms release.
TEST (BlockSettings, AmpEnvelopeBypassIsAFixedGate)
{
    Fixture f;
    setPlain (*f.p, "aattack", 2.0f);
    setPlain (*f.p, "asustain", 0.2f);
    setPlain (*f.p, "arelease", 5.0f);
    setPlain (*f.p, "aenvtimex", 1.0f);
    auto b = f.block();
    b.ampEnvBypassed = true;
    f.apply (b);
    EXPECT_FLOAT_EQ (f.s.ampEnv.attack, 0.002f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.decay, 0.001f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.sustain, 1.0f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.release, 0.003f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.timeScale, 1.0f);
    // The knob values stay available to the voices.
    EXPECT_NEAR (f.s.envelopeBase[4], 2.0f, 1.0e-4f);
}

TEST (BlockSettings, EnvelopeShapesAndSerial)
{
    Fixture f;
    // The three entries stand for attack, decay and release in that order: 3 reaches the attack
    // shape and 5 the release shape. Bends are ordered the same way.
    f.p->modShapes.filter2Env.curveTypes = { 3, 4, 5 };
    f.p->modShapes.filter2Env.bends = { 0.5f, -0.5f, 1.0f };
    f.p->modShapes.ampEnv.bends = { -1.0f, 0.0f, 0.25f };
    f.apply();
    EXPECT_EQ (f.s.filter2Env.attackShape, 3);
    EXPECT_EQ (f.s.filter2Env.releaseShape, 5);
    EXPECT_FLOAT_EQ (f.s.filter2Env.releaseCurve, 1.0f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.attackCurve, -1.0f);
    EXPECT_FLOAT_EQ (f.s.ampEnv.releaseCurve, 0.25f);

    // Taken after the new shapes have been applied, so their own change is not counted. Voices can
    // compare this number instead of the envelope fields.
    const int serial = f.s.envelopeSerial;
    f.apply();
    EXPECT_EQ (f.s.envelopeSerial, serial);
    // The serial moves only when the settings the voices copy change.
    auto b = f.block();
    // A per-voice route alone leaves the copied envelope values as they were, so the serial must
    // not move.
    b.mod.perVoiceAmpEnv = true;
    f.apply (b);
    EXPECT_EQ (f.s.envelopeSerial, serial);
    setPlain (*f.p, "aattack", 0.2f);
    f.apply (b);
    EXPECT_EQ (f.s.envelopeSerial, serial + 1);
    // The attack was already counted by the apply before; a second apply with the same values adds
    // nothing.
    f.apply (b);
    EXPECT_EQ (f.s.envelopeSerial, serial + 1);
}

//==============================================================================
TEST (BlockSwitches, TristateHysteresis)
{
    struct Case { int state; float x; int expected; };
    // Each boundary depends on the side it is approached from. State 0 rises to 1 between 0.37 and
    // 0.39, but 1 falls to 0 only between 0.29 and 0.28; likewise 1 rises to 2 between 0.70 and
    // 0.72, and 2 falls between 0.62 and 0.61. A value near a boundary thus cannot flip the mode
    // on every block. Large moves skip the middle state (0 to 2 at 0.9), and values outside 0 to 1
    // end in the nearest outer state.
    const Case cases[] = {
        { 1, 0.95f, 2 }, { 1, 0.70f, 1 }, { 1, 0.72f, 2 }, { 1, 0.29f, 1 }, { 1, 0.28f, 0 },
        { 0, 0.37f, 0 }, { 0, 0.39f, 1 }, { 0, 0.9f, 2 },  { 2, 0.62f, 2 }, { 2, 0.61f, 1 },
        { 2, 0.1f, 0 },  { 2, 0.0f, 0 },  { 0, 2.0f, 2 },  { 2, -1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        // A copy, because the function changes the state passed to it.
        int state = c.state;
        EXPECT_EQ (tristateHysteresis (state, c.x), c.expected) << c.state << " " << c.x;
        // The stored state must match the returned one, as it is the starting point of the next
        // call.
        EXPECT_EQ (state, c.expected);
    }
    // Mode and offset each count half: 1 / 2 + 0.9 / 2 = 0.95. The result is kept within 0 to 1,
    // so mode 5 reads 1, and a NaN offset on mode 0 reads 0.
    EXPECT_FLOAT_EQ (engineModeControlValue (1, 0.9f), 0.95f);
    EXPECT_FLOAT_EQ (engineModeControlValue (5, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (engineModeControlValue (0, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
