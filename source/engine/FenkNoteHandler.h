#pragma once

#include "engine/FenkVoicePool.h"
#include "modulation/FenkAhdsrEnvelope.h"

#include <array>
#include <cstdint>

class FenkNoteTuning;

//==============================================================================
// What the audio callback prepares each block for the note handling: the
// glide, unison, PLAY and MPE settings with their modulation, the envelope
// settings and the running time. Plain values, written by the audio thread
// before the block's MIDI walk and read by the note entry points.
struct FenkNoteBlockState
{
    enum GlideMode : int { glideOff = 0, glidePoly = 1, glideMono = 2 };
    enum UnisonPhase : int { phaseSpread = 0, phaseRandom = 1, phaseFree = 2 };

    int glideMode = glideOff;
    double glideCoefficient = 1.0;   // 1 - exp (-1 / (t x fs)) of the modulated glide time
    int unisonVoices = 1;            // "univoices" (clamped 1..16 at note-on)
    int unisonPhase = phaseSpread;   // "uniphase"
    float unisonDetune = 15.0f;      // cents with modulation, 0..50
    float unisonWidthRaw = 0.5f, unisonWidth = 0.5f; // with modulation: unclamped, clamped 0..1
    float unisonBlendRaw = 1.0f, unisonBlend = 1.0f;
    bool widthPerVoice = false, blendPerVoice = false; // per-voice routes exist
    bool unisonBypass = false;       // state property "unisonBypass"
    bool playOn = false;             // "play_on" above 0.5
    bool mpeOn = false;
    bool filter2Active = false;
    double runningTime = 0.0;        // seconds
    AhdsrParams ampEnv, filterEnv, filter2Env;
};

//==============================================================================
// What note handling asks of the subsystems around it: the wavetable
// generator, the PLAY engine, the MOD slots, the voice pitch range and the
// rack. Every call is made on the audio thread, in event order, and must
// not allocate or lock. The defaults are the engine's behaviour while those
// subsystems are absent.
class FenkNoteHooks
{
public:
    virtual ~FenkNoteHooks() = default;

    // The engine was idle: ask the table generator for a forced regeneration.
    virtual void requestForcedRegeneration() noexcept {}

    // Looks for a PLAY note-on of this block at that sample offset with this
    // note and channel; fills TIMBRE A, TIMBRE B, VELOCITY, ACCENT, HARMONIC.
    virtual bool findPlayNoteOn (int samplePosition, int note, int channel, std::array<float, 5>& values) noexcept
    {
        (void) samplePosition; (void) note; (void) channel; (void) values;
        return false;
    }

    // Start and target frequency of a voice (glide flag g). The base version
    // sets the two frequencies, their log2 while gliding and the phase
    // increment; the render adds the mip choice for the voice's pitch range.
    virtual void setVoiceFrequencies (FenkVoice& v, double start, double target, bool glide, double sampleRate) noexcept;

    // Per-voice MOD slot restarts of a started voice: MOD ENVs (in MONO mode
    // a voice that was sounding keeps its levels), PACHINKO, MSEG phases.
    virtual void restartVoiceModulation (FenkVoice& v, bool monoMode, bool wasSounding) noexcept
    {
        (void) v; (void) monoMode; (void) wasSounding;
    }
    // What a note-on knows when it latches the note-time contexts.
    struct NoteTime
    {
        int note = 60;
        float velocity = 1.0f;
        int voiceIndex = 0;          // sounding voices before the note-on (0 in MONO)
        float alternateSign = 1.0f;  // ALTERNATE
        int previousNote = 60;       // INTERVAL
    };
    // The note-time CONTEXT and PLAY latches of a started voice, after its
    // playValues and unisonPosition are set.
    virtual void latchNoteContexts (FenkVoice& v, const NoteTime& noteTime) noexcept
    {
        (void) v; (void) noteTime;
    }
    // Global MOD slot restarts, once per note-on after its voices.
    virtual void restartGlobalModulation (bool legato) noexcept { (void) legato; }
    // Release of the voice's MOD ENVs of active ENV slots not in ONE-SHOT.
    virtual void releaseVoiceModulation (FenkVoice& v) noexcept { (void) v; }

    // allNotesOff around the voices: rack and POST fades snapped and reset,
    // tracker note, PLAY engine, global MOD ENVs, the callback's own state.
    virtual void allNotesOffOutsideVoices() noexcept {}
};

//==============================================================================
// Note on, note off, unison, glide, MONO mode and the MPE member-channel
// controllers, over the processor's voice pool.
//
// Thread contract: prepare on the message thread (the processor's prepare,
// while the audio thread is stopped); everything else on the audio thread,
// in the order of the block's events, between the render calls.
class FenkNoteHandler
{
public:
    static constexpr int maxHeldNotes = 32;
    static constexpr int maxUnison = 16;

    FenkNoteHandler (FenkVoicePool& pool, const FenkNoteTuning& tuning, FenkNoteHooks& hooks) noexcept;

    // MPE channel state after a prepare: bend range 2 on channel 1, 48 on
    // 2..16, RPN registers 127; every voice on channel 1 with bend ratio 1.
    void prepare() noexcept;

    // The per-block settings; the caller writes them before the MIDI walk.
    FenkNoteBlockState block;

    //==========================================================================
    // Entry points (audio thread).

    // note 0..127, velocity 0..1, channel 1..16; event position = the event's
    // sample offset, or -1 for a played note while PLAY separates its notes.
    void handleNoteOn (int note, float velocity, int channel, int eventPosition) noexcept;
    // source: 0 no separation, 1 a PLAY note's note-off, 2 a played note's.
    void handleNoteOff (int note, float velocity, int channel, int source) noexcept;
    void releaseVoice (FenkVoice& v, float velocity) noexcept;
    // RPN and bend range (101, 100, 6, 38) and SLIDE (74) of a member channel;
    // true when the controller was taken.
    bool handleMpeChannelController (int channel, int controller, float value, int intValue) noexcept;
    // Gain and pan targets of a unison voice from the block's width and blend.
    void updateVoiceGainPan (FenkVoice& v) const noexcept;
    // Rank 0..1 of a note among the notes of the active held voices.
    float chordRankOf (int note) const noexcept;
    // Voices and note state silent and reset; the hooks do the rest.
    void allNotesOff() noexcept;
    // Once per block after the block state is written: every active voice's
    // MPE bend ratio from its member channel's smoothed bend, and (unless in
    // MONO mode) its gain and pan targets.
    void updateBlockVoices() noexcept;

    // MONO glide mode (voice 0).
    void handleMonoNoteOn (int note, float velocity, int channel, const std::array<float, 5>& playValues,
                           bool playedByPlay) noexcept;
    void handleMonoNoteOff (int note, float velocity, int channel) noexcept;

    //==========================================================================
    // State (audio thread; read by the modulation contexts and the editor's
    // displays through the processor).

    // Engine idle flag and its sample count, set by the audio callback.
    bool engineIdle = false;
    int64_t idleSampleCount = 0;
    uint32_t wakeCount = 0;

    // Up to 32 notes in the order pressed (MONO note-on only adds).
    std::array<int, maxHeldNotes> heldNotes {};
    int heldCount = 0;

    // Note statistics: ALTERNATE, INTERVAL, NOTE DENSITY contexts.
    float alternateSign = -1.0f;      // flipped by every note-on: the first note is +1
    int lastNote = -1, previousNote = -1;
    std::array<double, 8> noteOnTimes {};
    int noteOnTimeWrite = 0, noteOnTimeFill = 0;

    struct MpeChannel
    {
        float bendRange = 2.0f;       // semitones
        int rpnMsb = 127, rpnLsb = 127;
        float slide = 0.0f, slideTarget = 0.0f; // CC 74, smoothed per block
        float bend = 0.0f;            // smoothed member pitch bend -1..1 (the audio callback's)
    };
    std::array<MpeChannel, 16> mpeChannels {};
    MpeChannel& mpeChannel (int channel) noexcept { return mpeChannels[(size_t) (juce::jlimit (1, 16, channel) - 1)]; }

private:
    // The pan targets of the angles met in one walk over the voices.
    struct PanMemo
    {
        struct Entry
        {
            uint64_t key = 0;
            bool used = false;
            float left = 0.0f, right = 0.0f;
        };
        std::array<Entry, 32> entries {};
    };
    void updateVoiceGainPan (FenkVoice& v, PanMemo* memo) const noexcept;
    void removeHeldNote (int note) noexcept;
    int findHeldNote (int note) const noexcept;
    void restartVoiceState (FenkVoice& v, int poolIndex) noexcept;
    void startEnvelopes (FenkVoice& v, bool wasActive) noexcept;
    // Arms both filters' RESO strikes; clearChannels also resets the four
    // RESO channel states (which restartVoiceState already does).
    void armReso (FenkVoice& v, bool clearChannels) noexcept;
    void releaseEnvelopes (FenkVoice& v, float velocity) noexcept;
    FenkNoteHooks::NoteTime noteTime (int note, float velocity, int voiceIndex) const noexcept
    {
        return { note, velocity, voiceIndex, alternateSign, previousNote };
    }
    double sampleRate() const noexcept { return pool.getSampleRate(); }

    FenkVoicePool& pool;
    const FenkNoteTuning& tuning;
    FenkNoteHooks& hooks;
    juce::Random random;              // unison RANDOM phases and voice reseeds
};
