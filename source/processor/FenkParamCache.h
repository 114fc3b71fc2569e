#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// The raw values (the atomic floats of juce::AudioProcessorValueTreeState, in
// each parameter's own units) of the parameters the audio thread reads every
// block, resolved once from their IDs so that the block never searches for a
// parameter by name. Two tables: 136 global parameters, then 34 parameters
// per MOD slot ("lfo" + slot number + "_" + key).
//
// Thread contract: resolve once during the processor's construction; then
// read-only from every thread. The pointers stay valid for the processor's
// life. An entry is null when the layout has no parameter of that ID.

// The global table in its order (the entries are the parameter IDs).
#define FENK_CACHED_GLOBAL_PARAMS(X) \
    /* alphabetical: amp envelope .. FILTER 2 routing */ \
    X (aattack) X (adecay) X (aenvtimex) X (air) X (air_b) X (aircolor) X (aircolor_b) X (arelease) \
    X (asustain) X (body_f1) X (body_f2) X (body_f3) X (body_g1) X (body_g2) X (body_g3) X (body_mix) \
    X (body_q) X (cutoff) X (f2_cutoff) X (f2_fattack) X (f2_fdecay) X (f2_fenvtimex) X (f2_filtenv) \
    X (f2_filtshift) X (f2_filtslope) X (f2_filtstages) X (f2_filttype) X (f2_frelease) X (f2_fsustain) \
    X (f2_keytrack) X (f2_keytrack_anchor) X (f2_resonance) X (fattack) X (fdecay) X (fenvtimex) \
    X (filt2route) \
    /* resonator gains, FILTER 1 and FILTER 2 */ \
    X (filtreso_autogain) X (f2_filtreso_autogain) X (filtreso_gain) X (f2_filtreso_gain) \
    /* resonator settings, FILTER 1 then FILTER 2 */ \
    X (filtreso_material) X (filtreso_modes) X (filtreso_inharm) X (filtreso_damp) X (filtreso_pos) \
    X (filtreso_excite) X (filtreso_spread) X (filtreso_mix) X (f2_filtreso_material) X (f2_filtreso_modes) \
    X (f2_filtreso_inharm) X (f2_filtreso_damp) X (f2_filtreso_pos) X (f2_filtreso_excite) \
    X (f2_filtreso_spread) X (f2_filtreso_mix) \
    /* alphabetical again: FILTER 1 .. pitch */ \
    X (filtenv) X (filtshift) X (filtslope) X (filtstages) X (filttype) X (fm_amount) X (fm_clean) \
    X (fm_fb_smooth) X (fm_feedback) X (fm_fine) X (fm_fixed) X (fm_mode) X (fm_phase) X (fm_ratio) \
    X (fm_source) X (frelease) X (fsustain) X (fxGrind_type) X (fxSat_os) X (fxmix) X (gain) X (gainpos) \
    X (glidemode) X (glidetime) X (keytrack) X (keytrack_anchor) X (mesh) X (mesh_b) X (morphblur) X (pan) \
    X (pan_b) X (pitch) \
    /* PLAY */ \
    X (play_accentamt) X (play_chance) X (play_chancemode) X (play_drift) X (play_gate) X (play_harm_amount) \
    X (play_harm_width) X (play_home) X (play_key) X (play_latch) X (play_launchquant) X (play_lock) \
    X (play_midiout) X (play_mode) X (play_octaves) X (play_octorder) X (play_offset) X (play_on) \
    X (play_order) X (play_range) X (play_rangeshape) X (play_rate) X (play_repeats) X (play_retrig) \
    X (play_retrigeveryn) X (play_scale) X (play_shift) X (play_shiftmode) X (play_swing) X (play_switch) \
    X (play_syncden) X (play_syncnum) X (play_syncon) X (play_thru) X (play_thruvoice) X (play_transpose) \
    X (play_triggeroctave) X (play_veldecay) X (play_velmode) X (play_velocity) X (play_velretrig) \
    X (play_veltarget) \
    /* position, spread, resonance, unison */ \
    X (position) X (posspread) X (resonance) X (uniblend) X (unidetune) X (uniwidth)

// The keys of one MOD slot's block, in order.
#define FENK_CACHED_SLOT_KEYS(X) \
    X (atk) X (carry) X (dec) X (depth) X (everyn) X (fatk) X (ffreq) X (fgain) X (frel) X (glide) X (grid) \
    X (gslew) X (hold) X (lock) X (macro) X (p1amt) X (p2amt) X (p1x10) X (p2x10) X (playsmooth) X (prob) \
    X (rate) X (rel) X (retrig) X (scatter) X (shape) X (sus) X (syncden) X (syncnum) X (syncon) X (thresh) \
    X (tilt) X (timex) X (width)

struct FenkParamCache
{
    using Raw = const std::atomic<float>*;

    enum Id : int
    {
#define FENK_CACHE_ENUM(name) name,
        FENK_CACHED_GLOBAL_PARAMS (FENK_CACHE_ENUM)
#undef FENK_CACHE_ENUM
        numGlobal
    };

    struct Slot
    {
        enum Key : int
        {
#define FENK_CACHE_ENUM(name) name,
            FENK_CACHED_SLOT_KEYS (FENK_CACHE_ENUM)
#undef FENK_CACHE_ENUM
            numKeys
        };
    };

    static constexpr int numSlots = 12;

    // The IDs in table order, and the MOD slot keys in block order.
    static const std::array<const char*, numGlobal>& globalIds() noexcept;
    static const std::array<const char*, Slot::numKeys>& slotKeys() noexcept;
    // "lfo" + (slot + 1) + "_" + key, for slot 0..11.
    static juce::String slotParameterId (int slot, Slot::Key key);

    // Fills both tables from the layout (message thread, construction).
    void resolve (const juce::AudioProcessorValueTreeState& state);

    Raw get (Id id) const noexcept { return global[(size_t) id]; }
    // Null for a slot outside 0..11.
    Raw slot (int slotIndex, Slot::Key key) const noexcept
    {
        return slotIndex >= 0 && slotIndex < numSlots ? slots[(size_t) slotIndex][(size_t) key] : nullptr;
    }
    // The raw value, or the fallback when the entry is null or not finite.
    float value (Id id, float fallback) const noexcept
    {
        const auto* raw = get (id);
        if (raw == nullptr)
            return fallback;
        const float v = raw->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : fallback;
    }

    std::array<Raw, numGlobal> global {};
    std::array<std::array<Raw, Slot::numKeys>, numSlots> slots {};
};

static_assert (FenkParamCache::numGlobal == 136);
static_assert (FenkParamCache::Slot::numKeys == 34);
