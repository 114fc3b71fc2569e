#pragma once

#include "engine/FenkNoteHandler.h"
#include "engine/FenkTableGenerator.h"
#include "engine/FenkVoiceRender.h"
#include "modulation/FenkModEngine.h"
#include "modulation/FenkPlayEngine.h"

#include <array>

// The processor's note hooks: what the subsystems that already exist do at
// a note event.
// - A started voice gets its carrier mip levels at once.
// - An idle engine asks the table generator for a forced regeneration
//   (lock-free: atomics and a coalesced semaphore post).
// - The voice side of the note-time modulation, from the MOD slot settings:
//   the CONTEXT, PLAY and INPUT B latches, the per-voice restarts (MOD ENV,
//   PACHINKO, MSEG phase) and the MOD ENV release at note-off.
// - The global slot restarts at note-on (phase and random-shape values of the
//   slot runtime).
// - A note-on that the PLAY engine generated takes its step values from the
//   engine's note-on log of the block.
// The rack steps keep the defaults of FenkNoteHooks until the engines that
// own that state exist.
//
// Thread contract: audio thread only. The slot settings are written by the
// message thread as single aligned integers and flags and read here as they
// stand (a setting changed mid-block takes effect at the next note).
class FenkEngineNoteHooks : public FenkNoteHooks
{
public:
    static constexpr int numSlots = FenkVoice::numModSlots;
    using SlotArray = std::array<talven::SlotSettings, (size_t) numSlots>;
    using ActiveArray = std::array<FenkRelaxed<bool>, (size_t) numSlots>;
    using RuntimeArray = std::array<talven::SlotRuntime, (size_t) numSlots>;

    // renderSettings gives the block's FM settings for the mip choice at
    // note-on (read from the first note on).
    FenkEngineNoteHooks (FenkTableGenerator& generatorToWake, const SlotArray& slotSettings,
                         const ActiveArray& slotActive, RuntimeArray& slotRuntime,
                         const FenkRenderSettings& renderSettings) noexcept;

    void requestForcedRegeneration() noexcept override { generator.requestRegeneration(); }
    // The engine whose note-on log generated notes are looked up in (null: none).
    void setPlayEngine (const PlayEngine* engine) noexcept { play = engine; }
    bool findPlayNoteOn (int samplePosition, int note, int channel, std::array<float, 5>& values) noexcept override
    {
        return play != nullptr && play->findNoteOn (samplePosition, note, channel, values);
    }
    // The base step, then the carrier's (and the SELF FM modulator's) mip
    // levels by the render's per-block choice (pitch, its modulation
    // headroom, bend and the block's FM), so that a voice started mid-block
    // never reads the levels of the note it replaced nor levels too high
    // for its modulated pitch.
    void setVoiceFrequencies (FenkVoice& v, double start, double target, bool glide, double sampleRate) noexcept override;
    void restartVoiceModulation (FenkVoice& v, bool monoMode, bool wasSounding) noexcept override;
    void latchNoteContexts (FenkVoice& v, const NoteTime& noteTime) noexcept override;
    void releaseVoiceModulation (FenkVoice& v) noexcept override;
    // The global slots' note-on restarts by anchor, MSEG trigger and RETRIG:
    // the cycle phase to 0 and, for the random LFO shapes, two fresh values.
    // The per-block sync-on and retrigger flags of the slot runtime decide.
    void restartGlobalModulation (bool legato) noexcept override;

    // The note-time value of a context (0 VELOCITY, 1 KEY TRACK, 2 NOTE RND,
    // 9 ALTERNATE, 13 VOICE IDX, 14 UNISON IDX, 15 INTERVAL) for slot s, or
    // false for a context that is computed while the voice plays. NOTE RND
    // draws from the slot's generator.
    bool noteTimeValue (int context, int slot, const FenkVoice& v, const NoteTime& t, float& value) noexcept;

private:
    FenkTableGenerator& generator;
    const SlotArray& slots;
    const ActiveArray& active;
    RuntimeArray& runtime;
    const FenkRenderSettings& render;
    const PlayEngine* play = nullptr;
    // Per-slot generators of NOTE RND, and the source of voice reseeds.
    std::array<juce::Random, (size_t) numSlots> slotRandom;
    juce::Random seeds;
};
