// The processor's PLAY step in the audio callback: the block's settings
// record from the "play_" parameters and last block's modulation, the slot
// switch and mute inputs, and the engine run that rewrites the block's MIDI.
// Also the 50 ms poller that carries the engine's slot launches back to the
// message thread.
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkPlayParamMirror.h"
#include "modulation/FenkSlotFunctions.h"
#include "processor/FenkTempoSync.h"

#include <cmath>

namespace
{
// The PLAY modulation targets the settings read.
enum : int
{
    // These ids must match the numbering used by blockModulation, which takes them in offset, add
    // and isModulated.
    playRate = 464, playSwing = 465, playGate = 466, playVelocity = 467, playLock = 468, playDrift = 469,
    playHome = 470, playSlot = 498, playMute = 499, playChance = 500, playShift = 501, playOrder = 502,
    playOctaves = 503, playRange = 504, playTranspose = 505, playSyncMult = 526
};

// Rounds to nearest, so 2.6 gives 3 where truncatedClamped gives 2. Both return the lower bound
// for NaN or infinity, tested before the integer conversion, which has no defined result for them.
int roundedClamped (float v, int lo, int hi) noexcept
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, (int) std::lround (v)) : lo;
}

int truncatedClamped (float v, int lo, int hi) noexcept
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, (int) v) : lo;
}

// Unlike the integer helpers, a non-finite value gives the caller's fallback, so a broken gate sum
// becomes 0.5 and not the 0.01 minimum.
float clampedFinite (float v, float lo, float hi, float fallback) noexcept
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
}
} // namespace

// Builds the settings record first, then requests the slot switch, picks up the live pattern and
// sets the tempo, and only then calls process, which takes all of it for this block. The settings
// are rebuilt every block, while the mute switch, sync step and seed in playRuntime persist
// between blocks.
void FenkAudioProcessor::runPlayEngine (juce::MidiBuffer& midi, int numSamples, double rate) noexcept
{
    using C = FenkParamCache;
    const auto& m = blockModulation;
    const auto v = [this] (C::Id id, float fallback) { return paramCache.value (id, fallback); };
    const auto out = [&m] (int target) { return m.offset (target); };

    auto& s = playRuntime.playBlockSettings;
    s = PlayArpSettings();
    s.on = v (C::play_on, 0.0f) > 0.5f;
    // The parameter is truncated to a whole choice before modulation is added, and the sum is
    // rounded. A value of 3.9 with an offset of 0.4 becomes 3.4 and picks 3; without the first
    // step 4.3 would pick 4.
    s.order = roundedClamped ((float) truncatedClamped (v (C::play_order, 0.0f), 0, 14) + out (playOrder), 0, 14);
    s.syncOn = v (C::play_syncon, 1.0f) > 0.5f;
    s.stepLenQuarters = fenksync::syncFractionBeats (v (C::play_syncnum, 1.0f), v (C::play_syncden, 16.0f));
    // Modulation is added to the 0 to 1 control value and clamped there, before the conversion to
    // Hz.
    s.freeRateHz = fenksync::freeRateHz (clampedFinite (m.add (playRate, v (C::play_rate, 0.3f)), 0.0f, 1.0f, 0.3f));
    s.swing = clampedFinite (m.add (playSwing, v (C::play_swing, 0.0f)), 0.0f, 0.75f, 0.0f);
    s.gate = clampedFinite (m.add (playGate, v (C::play_gate, 0.5f)), 0.01f, 2.0f, 0.5f);
    // Rounding comes before the clamp: 3 octaves plus an offset of 2.6 is 5.6, rounds to 6 and is
    // held at 4.
    s.octaves = roundedClamped (v (C::play_octaves, 1.0f) + out (playOctaves), 1, 4);
    s.octOrder = truncatedClamped (v (C::play_octorder, 0.0f), 0, 4);
    s.latch = v (C::play_latch, 0.0f) > 0.5f;
    s.thru = v (C::play_thru, 0.0f) > 0.5f;
    s.thruSeparate = v (C::play_thruvoice, 0.0f) > 0.5f;
    s.retrig = truncatedClamped (v (C::play_retrig, 1.0f), 0, 3);
    s.velMode = truncatedClamped (v (C::play_velmode, 0.0f), 0, 1);
    s.velocity = roundedClamped (m.add (playVelocity, v (C::play_velocity, 100.0f)), 1, 127);
    s.key = truncatedClamped (v (C::play_key, 0.0f), 0, 11);
    s.scale = truncatedClamped (v (C::play_scale, 0.0f), 0, 14);
    s.playMode = truncatedClamped (v (C::play_mode, 0.0f), 0, 2);
    s.chance = clampedFinite (v (C::play_chance, 1.0f) + out (playChance), 0.0f, 1.0f, 1.0f);
    s.chanceMode = truncatedClamped (v (C::play_chancemode, 0.0f), 0, 1);
    s.transposeShift = roundedClamped (v (C::play_shift, 0.0f) + out (playShift), -24, 24);
    s.transposeDegrees = v (C::play_shiftmode, 0.0f) > 0.5f;
    s.transpose = roundedClamped (v (C::play_transpose, 0.0f) + out (playTranspose), -24, 24);
    s.transposeRange = roundedClamped (v (C::play_range, 1.0f) + out (playRange), 1, 8);
    s.transposeShape = truncatedClamped (v (C::play_rangeshape, 0.0f), 0, 17);
    s.offset = truncatedClamped (v (C::play_offset, 0.0f), 0, 63);
    s.repeats = truncatedClamped (v (C::play_repeats, 1.0f), 1, 8);
    s.velDecay = clampedFinite (v (C::play_veldecay, 0.0f), 0.0f, 1.0f, 0.0f);
    s.velTarget = truncatedClamped (v (C::play_veltarget, 100.0f), 1, 127);
    s.velRetrig = v (C::play_velretrig, 1.0f) > 0.5f;
    s.retrigEveryNSteps = truncatedClamped (v (C::play_retrigeveryn, 0.0f), 0, 64);
    s.accentAmount = clampedFinite (v (C::play_accentamt, 0.35f), 0.0f, 1.0f, 0.35f);
    s.midiOutOn = v (C::play_midiout, 1.0f) > 0.5f;
    s.triggerOctave = truncatedClamped (v (C::play_triggeroctave, -1.0f), -1, 10);
    s.launchQuant = truncatedClamped (v (C::play_launchquant, 5.0f), 0, 6);
    s.lock = clampedFinite (m.add (playLock, v (C::play_lock, 1.0f)), 0.0f, 1.0f, 1.0f);
    s.drift = clampedFinite (m.add (playDrift, v (C::play_drift, 0.25f)), 0.0f, 1.0f, 0.25f);
    s.home = clampedFinite (m.add (playHome, v (C::play_home, 0.0f)), 0.0f, 1.0f, 0.0f);
    s.harmAmount = v (C::play_harm_amount, 0.5f);
    s.harmWidth = v (C::play_harm_width, 0.5f);

    // PLAY MUTE and the SYNC MULT pick, from last block's modulation.
    if (m.isModulated (playMute))
    {
        // The switch being on means sounding, hence the negation. Its state is kept in playRuntime
        // because hysteresis depends on the previous position.
        s.muted = ! hysteresisSwitch (playRuntime.playMuteSwitch, out (playMute));
    }
    else
    {
        // Without modulation the switch goes back to on, so a mute left from earlier modulation
        // neither lingers nor becomes the starting state next time.
        playRuntime.playMuteSwitch = true;
        s.muted = false;
    }
    const int set = modEngine.playSyncMultSet;
    if (s.syncOn && m.isModulated (playSyncMult))
    {
        // The chosen step is an index into the set; subtracting the centre index makes it signed,
        // so the centre step gives 0. If the centre were 3, step 5 would give 2 and step 1 would
        // give -2.
        s.syncMultExp = fenksync::chooseSyncMultStep (playRuntime.playSyncMultStep, out (playSyncMult) + 0.5f, set)
                        - fenksync::syncMultCentreIndex (set);
    }
    else
    {
        // Forgets the held step, so the next modulated stretch does not start from an old choice.
        playRuntime.playSyncMultStep = -1;
        s.syncMultExp = 0;
    }
    s.syncMultSwitch = juce::jlimit (1, 4, (int) modEngine.playSyncMultSwitch);

    // The slot PLAY SLOT picks among the used slots.
    int requested = -1;
    // requested stays -1 when PLAY is off or the target is unmodulated, and that value is still
    // passed on below, so the engine hears about every block.
    if (s.on && m.isModulated (playSlot))
    {
        std::array<bool, fenkplay::numSlots> used {};
        // The published flags are copied once, so the choice is made against a single list even if
        // slots change meanwhile.
        for (int i = 0; i < fenkplay::numSlots; ++i)
            used[(size_t) i] = playSlotBank.isPublishedUsed (i);
        requested = playSlotForValue (out (playSlot), used.data());
    }
    playEngine.requestSlotSwitch (requested, v (C::play_switch, 0.0f) > 0.5f);

    // The live pattern as the message thread last handed it over. A new
    // seed restarts evolution from the drawing.
    playRuntime.livePlayShare.update();
    const auto& live = playRuntime.livePlayShare.read();
    // A changed seed marks a new pattern. Zero stands for no seed adopted yet, so going from 0 to
    // 7 only stores 7, while 7 to 9 also sets reloadRequest. Storing the seed keeps the reload
    // from repeating each block.
    if (live.pattern.seed != playRuntime.playLiveSeed)
    {
        if (playRuntime.playLiveSeed != 0)
            playEngine.reloadRequest = true;
        playRuntime.playLiveSeed = live.pattern.seed;
    }

    const auto& t = transport.state();
    playEngine.setTempo (t.bpm);
    // When the bar start is unknown, the song position stands in for it, placing the bar start at
    // the current position. The pattern and lanes come from the share read above, and a null MIDI
    // output is passed while MIDI out is off.
    playEngine.process (midi, numSamples, rate, t.playingWithPosition, t.songPositionBeats,
                        t.barStartKnown ? t.lastBarStartBeats : t.songPositionBeats, t.timeSigNumerator,
                        t.timeSigDenominator, s, live.pattern, live.lanes, &playSlotBank,
                        s.midiOutOn ? &playRuntime.playMidiOut : nullptr);
}

//==============================================================================
void FenkAudioProcessor::servicePlaySlotRequests()
{
    // Slot launches are only the first job of this poll. Voice pool growth, filter rows, latency
    // reports, remap publishing retries and the host snapshot are driven from here too, so slowing
    // or stopping the poll delays them as well.
    applyRequestedPlaySlot();
    playSlotBank.collectRetired();
    growVoicePool();
    populateVoiceEffectLines();
    commitFilterRows();
    reportLatencyIfChanged();
    routeRemaps.retryPublish();
    refreshHostSnapshotIfChanged();
}
