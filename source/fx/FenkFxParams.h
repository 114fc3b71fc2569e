#pragma once

#include "state/FenkParamSnapshot.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace fenkfx
{
// Fixed effect index, shared by the rack, the state and the UI.
enum FxType : int
{
    typeSaturate = 0,
    typeGrind = 1,
    typeChorus = 2,
    typeDelay = 3,
    typeReverb = 4,
    typeSmear = 5,
    typeRezn8r = 6,
    numFxTypes = 7
};

struct SaturateParams
{
    int32_t type = 0;
    float drive = 0.35f, bias = 0.0f, tone = 0.5f, output = 0.0f, mix = 1.0f, feedback = 0.0f;
    bool widen = false, limit = false, poly = false;
    int32_t oversampling = 0;
};

struct GrindParams
{
    int32_t type = 0;
    float grind = 0.35f, symmetry = 0.0f, feedback = 0.0f, tone = 0.5f, output = 0.0f, mix = 1.0f, folds = 0.0f;
    int32_t shape = 0;
    float bits = 12.0f, downsample = 1.0f, srate = 20000.0f, ratio = 1.0f, index = 0.0f;
    bool limit = false, poly = false;
};

struct ChorusParams
{
    int32_t type = 0;
    float rate = 0.5f;
    bool syncOn = false;
    int32_t syncNum = 1, syncDen = 8, syncMultExp = 0;
    float depth = 0.3f, center = 0.5f, feedback = 0.0f, spread = 0.5f, mix = 0.35f;
    int32_t stages = 0;
    bool limit = false, poly = false;
};

struct DelayParams
{
    int32_t type = 0;
    float time = 0.35f;
    bool syncOn = false;
    int32_t syncNum = 1, syncDen = 8, syncMultExp = 0;
    int32_t taps = 1;
    float spread = 0.0f, taper = 0.0f, feedback = 0.3f, tone = 0.5f, width = 0.5f, mix = 0.3f, character = 0.0f;
    bool limit = false;
    const float* switchGains = nullptr; // per-sample MOD on-switch gains, or null
    bool poly = false, key = false;
    float keyRatio = 1.0f;
};

struct ReverbParams
{
    int32_t type = 0;
    float size = 0.5f, predelay = 20.0f, damp = 0.5f, lowcut = 80.0f, highcut = 12000.0f, width = 1.0f, mix = 0.3f, shimmer = 0.0f;
    bool limit = false;
    const float* switchGains = nullptr;
};

struct SmearParams
{
    float smear = 0.3f, size = 0.5f, density = 4.0f;
    bool syncOn = false;
    int32_t syncNum = 1, syncDen = 16, syncMultExp = 0;
    float feedback = 0.0f, tone = 0.5f, mix = 0.3f;
    bool limit = false;
    float output = 0.0f;
    const float* switchGains = nullptr;
};

struct RezParams
{
    static constexpr int maxNotes = 40;

    int32_t mode = 0, chord = 0, scale = 1, range = 2;
    float root = 48.0f, scSens = 0.5f, scGlide = 0.06f;
    int32_t snap = 0, scVoices = 1, scRange = 0;
    bool scLook = false;
    float scCut = 0.0f;

    // Filled per block by the note source of the audio callback.
    float matchCents = 40.0f;
    bool repitch = false;
    int32_t noteCount = 0;
    std::array<float, maxNotes> noteHz {};
    std::array<int32_t, maxNotes> noteId {};
    std::array<float, maxNotes> noteGain {};
    float voiceRelease = 1.2f;
    int32_t lookaheadSamples = 0;

    float decay = 2.0f;
    int32_t partials = 16;
    float stretch = 0.0f, shift = 0.0f, width = 0.35f, tilt = -4.0f, oddEven = 0.0f, bloom = -0.3f,
          drift = 0.15f, driftRate = 0.3f, spread = 0.5f, strum = 0.0f;
    int32_t unison = 1;
    float detune = 10.0f, gate = -80.0f, gateRel = 0.15f, duck = 0.0f, duckRel = 0.4f,
          input = 0.0f, output = 0.0f, mix = 0.4f;
    int32_t size = 1;
    bool freeze = false, limit = false;
    int32_t timbre = 0;
    const float* timbreGains = nullptr; // 64 partial gains, or null
    const float* fadeGains = nullptr;   // per-sample bypass/switch gains from the rack, or null
};

// The per-block snapshot of every effect setting, one block per effect in
// FxType order. The effects never read parameters themselves.
struct FxParams
{
    SaturateParams sat;
    GrindParams grind;
    ChorusParams chorus;
    DelayParams delay;
    ReverbParams reverb;
    SmearParams smear;
    RezParams rez;
};

//==============================================================================
// The 114 parameter IDs that feed the snapshot, in snapshot order, with the
// field each one fills and, for modulatable fields, the MOD target index and
// the range its modulated value is clamped to.
struct FxParamField
{
    using Kind = fenkparams::FieldKind;

    const char* id;
    Kind kind;
    size_t offset;    // of the field inside FxParams
    int modTarget;    // -1 when the field is not modulated
    float modMin, modMax;
};

constexpr int numFxParamIds = 114;
const std::array<FxParamField, numFxParamIds>& fxParamFields() noexcept;

inline float* realField (FxParams& p, const FxParamField& f) noexcept
{
    return reinterpret_cast<float*> (reinterpret_cast<char*> (&p) + f.offset);
}

// Replaces a modulatable float field by its modulated value, clamped to the
// field's range.
inline void setModulatedField (FxParams& p, const FxParamField& f, float value) noexcept
{
    if (f.modTarget < 0 || f.kind != FxParamField::Kind::real || ! (value == value))
        return;
    *realField (p, f) = value < f.modMin ? f.modMin : (value > f.modMax ? f.modMax : value);
}

// Raw value pointers of the 114 IDs; a missing ID stays null and reads as 0.
struct FxParamSources : fenkparams::ParamSources<numFxParamIds>
{
    template <typename Lookup> // Lookup: const char* id -> const std::atomic<float>* (or null)
    void bind (Lookup&& lookup) { bindFields (fxParamFields(), lookup); }
};

// Fills a fresh snapshot: the constructor defaults, then every bound ID in
// table order, through the response curves (curved: raw pointer -> value).
template <typename Curved>
FxParams snapshotFxParams (const FxParamSources& sources, Curved&& curved) noexcept
{
    return fenkparams::snapshotFields<FxParams> (fxParamFields(), sources, curved);
}
} // namespace fenkfx
