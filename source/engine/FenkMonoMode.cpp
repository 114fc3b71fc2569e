// MONO glide mode: one note at a time on voice 0, legato glides between held
// keys, back to the newest key still held on release. Audio thread only.
#include "engine/FenkNoteHandler.h"

#include "processor/FenkNoteTuning.h"

#include <cmath>

void FenkNoteHandler::handleMonoNoteOn (int note, float velocity, int channel, const std::array<float, 5>& playValues,
                                        bool playedByPlay) noexcept
{
    if (pool.count() <= 0)
        return;
    note = juce::jlimit (0, 127, note);
    channel = juce::jlimit (1, 16, channel);

    const bool listWasEmpty = heldCount == 0;
    // A 33rd key still plays but is not remembered.
    if (heldCount < maxHeldNotes)
        heldNotes[(size_t) heldCount++] = note;

    auto& v = pool[0];
    const bool sounding = v.isActive();

    const double f = tuning.tuneNoteToFrequency (note, channel);
    v.frequency = f;
    v.note = note;
    v.pitch = tuning.tunedNotePitch (note, f);
    // The mono voice is never passed to updateVoiceGainPan: it stays centred
    // at the note's velocity, whatever the unison settings.
    v.velocityGain = velocity;
    v.gainTarget = velocity;
    v.channel = channel;
    v.releaseVelocity = 0.0f;
    v.killing = false;
    v.killRemaining = v.killLength = 0;
    v.unisonPosition = v.panPosition = 0.0f;
    v.detuneCents = v.detuneTarget = 0.0f;
    v.widthOffset = v.blendOffset = 0.0f;
    v.panLeftTarget = v.panRightTarget = 1.0f;
    if (! sounding)
    {
        v.gain = velocity;
        v.panLeft = v.panRight = 1.0f;
        v.panOffset = 0.0f;
    }

    if (! listWasEmpty && sounding)
    {
        // Legato: glide only; envelopes, stamp and latches stay.
        hooks.setVoiceFrequencies (v, v.currentFrequency, f, true, sampleRate());
        return;
    }

    if (sounding)
    {
        // A new phrase while the last note still rings: glide from where its
        // pitch is and attack again from the present level.
        hooks.setVoiceFrequencies (v, v.currentFrequency, f, true, sampleRate());
        v.stamp = pool.nextStamp();
    }
    else
    {
        v.phase = 0.0;
        v.bendRatio = 1.0;
        v.fmPhase = v.fmHistory = v.fmHistoryPrevious = 0.0;
        v.airLowpass = 0.0f;
        hooks.setVoiceFrequencies (v, f, f, false, sampleRate());
        restartVoiceState (v, 0);
        v.stamp = pool.nextStamp();
        v.ampEnv.clear();
        v.filterEnv.clear();
        v.filter2Env.clear();
    }

    startEnvelopes (v, true);
    armReso (v, sounding); // a restarted voice's channels are already clear
    v.filter2EnvParams = block.filter2Env;
    v.held = true;
    v.startTime = block.runningTime;
    v.age = 0;

    hooks.restartVoiceModulation (v, true, sounding);
    v.playValues = playValues;
    v.playedByPlay = playedByPlay;
    hooks.latchNoteContexts (v, noteTime (note, velocity, 0));
    hooks.restartGlobalModulation (! listWasEmpty);
}

void FenkNoteHandler::handleMonoNoteOff (int note, float velocity, int channel) noexcept
{
    (void) channel; // the mono voice keeps the channel of its note-on
    if (pool.count() <= 0)
        return;

    velocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;
    auto& v0 = pool[0];

    if (findHeldNote (note) >= 0)
    {
        removeHeldNote (note);
    }
    else
    {
        // A key that was never listed (such as a 33rd): release the voices
        // that play it.
        if (! tuning.tuningAllowsNote (note, v0.channel))
            return;
        bool released = false;
        const int n = pool.count();
        for (int i = 0; i < n; ++i)
        {
            auto& v = pool[i];
            if (v.note == note && v.isActive() && v.held && ! v.killing && ! v.trackerDriven)
            {
                releaseEnvelopes (v, velocity);
                released = true;
            }
        }
        if (released)
            return;
    }

    if (heldCount > 0)
    {
        const int newest = heldNotes[(size_t) heldCount - 1];
        v0.note = newest;
        v0.frequency = tuning.tuneNoteToFrequency (newest, v0.channel);
        v0.pitch = tuning.tunedNotePitch (newest, v0.frequency);
        hooks.setVoiceFrequencies (v0, v0.currentFrequency, v0.frequency, true, sampleRate());
        return;
    }

    releaseEnvelopes (v0, velocity);
}
