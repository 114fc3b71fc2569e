/*
 * Prepares a block's MIDI-derived state: controller ramps, held keys, captured notes and the
 * displayed voice peak. prepare resets all but the capture ring, which belongs to the caller.
 * After that each block advances the ramps by its length, and the note passes read the same buffer
 * with event times limited to the block.
 */
#include "processor/FenkMidiIntake.h"

#include <cmath>

namespace
{
template <typename Fn>
void forEachSmoother (FenkMidiIntake& m, Fn&& fn)
{
    fn (m.modWheel);
    fn (m.sustain);
    fn (m.channelPressure);
    fn (m.pitchBend);
    for (auto& s : m.controllers) fn (s);
    for (auto& s : m.mpeBend) fn (s);
    for (auto& s : m.mpePressure) fn (s);
    for (auto& s : m.mpeTimbre) fn (s);
    for (auto& s : m.polyPressure) fn (s);
}
} // namespace

void FenkMidiIntake::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    // floor (rate x 20 ms) steps; a non-positive rate gives zero-length ramps.
    const int steps = sampleRate > 0.0 ? (int) std::floor (sampleRate * 0.020) : 0;
    forEachSmoother (*this, [steps] (Smoother& s)
    {
        s.reset (steps);
        s.setCurrentAndTargetValue (0.0f);
    });
    mayMove = false;
    heldKeys.clearAll();
    heldState = {};
    phraseOffset = -1;
    voicesSounding = 0;
    peakHoldCountdown = 0;
    shownVoicePeak.store (0);
}

void FenkMidiIntake::advance (int n, bool everySmoother) noexcept
{
    // With mayMove false the whole pass over the smoothers is skipped, unless everySmoother asks
    // for it.
    if (n <= 0 || ! (mayMove || everySmoother))
        return;
    // A smoother at rest holds its target already (skip would only store it
    // again).
    bool moving = false;
    forEachSmoother (*this, [n, &moving] (Smoother& s)
    {
        if (s.isSmoothing())
        {
            s.skip (n);
            moving = moving || s.isSmoothing();
        }
    });
    // Stays true only while some ramp is unfinished, so the pass after the last ramp ends turns
    // the later ones off.
    mayMove = moving;
}

void FenkMidiIntake::captureNotes (const juce::MidiBuffer& midi, int64_t blockStart, int n, FenkNoteCapture& ring) noexcept
{
    for (const auto metadata : midi)
    {
        const auto msg = metadata.getMessage();
        const int64_t position = blockStart + juce::jlimit (0, juce::jmax (0, n), metadata.samplePosition);
        // A note-on with velocity 0 fails this test and is recorded as a release by the next one.
        if (msg.isNoteOn (false))
            ring.record (msg.getNoteNumber(), msg.getVelocity(), position, true);
        else if (msg.isNoteOff (true))
            ring.record (msg.getNoteNumber(), 0, position, false);
    }
}

void FenkMidiIntake::trackHeldKeys (const juce::MidiBuffer& midi, int n, bool wasPlaying, bool playing) noexcept
{
    // Keys held when the transport stops are dropped before this block's events, so notes in the
    // block start from an empty set.
    if (wasPlaying && ! playing)
        heldKeys.clear();
    phraseOffset = -1;
    for (const auto metadata : midi)
    {
        const auto msg = metadata.getMessage();
        if (msg.isNoteOn (false))
        {
            // Has to be read before noteOn adds the key. Only a note that finds nothing held
            // starts a phrase; if that happens twice in a block, the later offset stays.
            const bool starts = ! heldKeys.isHeld() && msg.getNoteNumber() <= 127;
            heldKeys.noteOn (msg.getNoteNumber());
            if (starts)
                phraseOffset = juce::jlimit (0, juce::jmax (0, n), metadata.samplePosition);
        }
        else if (msg.isNoteOff (true))
            heldKeys.noteOff (msg.getNoteNumber());
        else if (msg.isController() && msg.getControllerNumber() == 64)
            heldKeys.setSustain (msg.getControllerValue() > 63);
        else if (msg.isAllNotesOff() || msg.isAllSoundOff())
            heldKeys.clear();
    }
    heldState = heldKeys.readState();
}

void FenkMidiIntake::finishVoicePeak (int n) noexcept
{
    const int shown = shownVoicePeak.load (std::memory_order_relaxed);
    if (voicesSounding < shown)
    {
        peakHoldCountdown -= n;
        if (peakHoldCountdown <= 0)
        {
            shownVoicePeak.store (voicesSounding, std::memory_order_relaxed);
            peakHoldCountdown = 0;
        }
    }
    else
    {
        shownVoicePeak.store (voicesSounding, std::memory_order_relaxed);
        // Each block at or above the shown peak restarts the 0.3 s hold. At 48 kHz that is 14400
        // samples, so with 512-sample blocks a lower count appears on the 29th block.
        peakHoldCountdown = (int) (0.3 * juce::jmax (0.0, rate));
    }
}
