#pragma once

#include "fx/FenkFxParams.h"
#include "fx/FenkRezTracker.h"

#include <array>
#include <atomic>
#include <cstdint>

struct FenkVoice;

namespace fenkrez
{
// Frequency (Hz) of a whole key under the current tuning; null means 12-TET
// at A 440.
using TunedKeyFn = double (*) (const void* context, int key);

struct Tuning
{
    TunedKeyFn keyHz = nullptr;
    const void* context = nullptr;
    double key (int k) const noexcept;
};

// Frequency of a fractional MIDI note (clamped 1..125) between its two tuned
// neighbours; non-positive tuned values fall back to 12-TET.
float noteToTunedHz (double note, const Tuning& tuning) noexcept;

// Snaps hz to the nearest tuned note (mode 1 every semitone, mode 2 only the
// pitch classes of mask relative to round (root), shifted by the root's
// fraction); the held note stays while within 0.66 semitone. mode <= 0 or
// hz <= 1: held = -1 and hz is returned.
float quantizeToTunedNote (float hz, int mode, uint32_t mask, float root, int32_t& held,
                           const Tuning& tuning) noexcept;

// One reading of the tracker for a voice.
struct TrackedRecord
{
    float pitch = 0.0f, confidence = 0.0f, levelDb = -120.0f;
};

struct SnapContext
{
    int mode = 0;       // 0 off, 1 semitone, 2 masked pitch classes
    uint32_t mask = 0xfff;
    float root = 0.0f;
};

struct VoiceTrack
{
    float frequency = 0.0f;     // last valid reading, Hz (0 none)
    int32_t held = -1;          // quantiser's note
    double glided = 0.0;        // log2 Hz
    bool glidedValid = false;
    int32_t onsets = 0;
    float lastOnsetHz = 0.0f;
    int32_t state = 0;          // 0 inactive, 2 tracking, 3 confident
    float confidence = 0.0f;    // of the last reading that had a pitch
};

void trackRezVoice (VoiceTrack& v, const TrackedRecord& r, bool trackerActive, float sensitivity, float glide,
                    int numSamples, double sampleRate, const SnapContext& snap, const Tuning& tuning) noexcept;

//==============================================================================
// The side-chain display values for the editor: written by the audio thread
// once per block, read by the message thread; every field is a relaxed
// atomic, so a reader may mix two blocks for one display tick.
struct DisplayFeed
{
    std::atomic<int32_t> state { 0 };
    std::atomic<float> pitchHz { 0.0f }, rawHz { 0.0f }, confidence { 0.0f }, levelDb { -120.0f };
    std::atomic<uint8_t> confident { 0 }, signal { 0 };
    std::array<std::atomic<float>, 4> voiceHz {}, voiceRawHz {}, voiceConfidence {};
    std::atomic<int32_t> voiceCount { 1 }, onsetCount { 0 };

    void store (const fenkfx::RezDisplayState& d) noexcept;
    fenkfx::RezDisplayState load() const noexcept;
};

//==============================================================================
// The per-block partial set of the REZN8R: from the held keys (KEYS), the
// root (ROOT), a chord on the root (CHORD), or the pitches tracked from the
// side chain (SIDECHAIN). Writes the note list of RezParams: noteCount /
// noteHz / noteId / noteGain (the side-chain level), matchCents (the retune
// range: 40 cents, 4800 with a side-chain glide), repitch (side-chain
// tracked) and voiceRelease (the SC CUT hand-over factor). Audio thread only.
class PartialSource
{
public:
    struct Inputs
    {
        double sampleRate = 44100.0;
        int numSamples = 0;
        const FenkVoice* voices = nullptr;
        int voiceCount = 0;
        const fenkfx::RezTracker* tracker = nullptr; // null: no side-chain tracking
        bool trackerActive = false;                  // side chain present (recent signal)
        Tuning tuning;
    };

    void reset() noexcept;
    void update (fenkfx::RezParams& p, const Inputs& in) noexcept;

    // Display values (plain reads from the editor).
    struct Display
    {
        std::array<float, 4> pitchHz {}, rawHz {}, level {};
        int32_t voiceCount = 1, trackerFrame = 0, state = 0;
        float frequency = 0.0f, trackedLevel = 0.0f;
        int32_t note = -1;
        bool trackerActive = false;
        // The tracker's own reading: raw estimate, confidence, level (dB),
        // onset counter.
        float rawFrequency = 0.0f, rawConfidence = 0.0f, levelDb = -120.0f;
        int32_t onsetCount = 0;
    } display;

    // The display values as the REZN8R display reads them.
    fenkfx::RezDisplayState displayState() const noexcept;

    struct KeyEntry
    {
        int32_t note = -1;
        float hz = 0.0f;
        uint32_t serial = 0;
    };

private:
    void resetSideChain() noexcept;
    void collectKeys (const Inputs& in) noexcept;
    void sideChainPartials (fenkfx::RezParams& p, const Inputs& in) noexcept;
    void onsetCheck (VoiceTrack& v, float reading, bool detect, bool recent) noexcept;

    std::array<KeyEntry, 8> keys {};
    int keyCount = 0;
    std::array<VoiceTrack, 4> tracks {};
    std::array<bool, 4> slotWasOn {};
    int lastVoices = -1;
    int64_t hold = 0;
    int32_t lastFrame = -1, lastOnsetCount = 0;
    fenkfx::RezChord chord;
};
} // namespace fenkrez
