/*
 * Writes a note pattern into each block's MIDI as note-ons and note-offs on channel 1. setSequence
 * cleans and sorts the notes, then raises a request; process claims it and from then on plays its
 * own copy. Each block covers the sample window from position to position + n, and emit turns the
 * notes that start or end in it into events. sounding holds the velocity of each key that is on, 0
 * for silent, so stopNow and the resend step know which keys to address.
 */
#include "processor/FenkPreviewSequencer.h"

#include <algorithm>
#include <cmath>
#include <thread>

bool FenkPreviewSequencer::setSequence (const std::vector<Note>& input, bool shouldLoop, double tempoBpm)
{
    // Take back a request the audio thread has not claimed yet, or wait for
    // the copy it is making (a few microseconds) to finish.
    for (int attempt = 0;; ++attempt)
    {
        int state = handOver.load (std::memory_order_acquire);
        // If the audio thread claims the request first, the failed exchange loads the new value
        // into state, so the tests below see it.
        if (state == requested && handOver.compare_exchange_strong (state, idle, std::memory_order_acq_rel))
            break;
        if (state == idle)
            break;
        // Up to 200 sleeps of 1 ms; giving up here leaves the pending sequence as it was.
        if (attempt >= 200)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    pendingCount = 0;
    for (const auto& n : input)
    {
        if (pendingCount >= maxNotes)
            break;
        Note clean;
        clean.note = juce::jlimit (0, 127, n.note);
        clean.startTick = juce::jmax (0, n.startTick);
        clean.lengthTicks = juce::jmax (0, n.lengthTicks);
        // At least 1: a note-on with velocity 0 counts as a note-off in MIDI, and 0 marks a silent
        // key in sounding.
        clean.velocity = juce::jlimit (1, 127, n.velocity);
        pendingNotes[(size_t) pendingCount++] = clean;
    }
    // Sorted here rather than on the audio thread; the order is the same.
    std::stable_sort (pendingNotes.begin(), pendingNotes.begin() + pendingCount,
                      [] (const Note& a, const Note& b) { return a.startTick < b.startTick; });
    pendingLoop = shouldLoop;
    pendingTempo = std::isfinite (tempoBpm) ? tempoBpm : 0.0;
    handOver.store (requested, std::memory_order_release);
    return true;
}

void FenkPreviewSequencer::reset() noexcept
{
    int state = requested;
    handOver.compare_exchange_strong (state, idle, std::memory_order_acq_rel);
    stopRequest.store (0, std::memory_order_relaxed);
    resendRequest.store (0, std::memory_order_relaxed);
    playing = false;
    sounding.fill (0);
    running.store (false, std::memory_order_release);
}

void FenkPreviewSequencer::stopNow (juce::MidiBuffer& midi, int offset) noexcept
{
    for (int k = 0; k < 128; ++k)
        if (sounding[(size_t) k] != 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, k, (juce::uint8) 0), offset);
    sounding.fill (0);
    playing = false;
    running.store (false, std::memory_order_release);
}

void FenkPreviewSequencer::emit (juce::MidiBuffer& midi, double from, double to, double shift, double spt, int n) noexcept
{
    const auto offsetOf = [&] (double at) { return juce::jlimit (0, n - 1, (int) (at - from + shift)); };
    // The notes are sorted by start, so when one ends on the tick where the next starts on the
    // same key, its off is added before that on.
    for (int i = 0; i < count; ++i)
    {
        const auto& note = notes[(size_t) i];
        const double on = note.startTick * spt, off = (double) (note.startTick + note.lengthTicks) * spt;
        // Half-open, so an event on the edge between two blocks goes out once, in the later one.
        if (from <= on && on < to)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity), offsetOf (on));
            sounding[(size_t) note.note] = (juce::uint8) note.velocity;
        }
        if (from <= off && off < to)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, note.note, (juce::uint8) 0), offsetOf (off));
            sounding[(size_t) note.note] = 0;
        }
    }
}

void FenkPreviewSequencer::process (juce::MidiBuffer& midi, int n, double sr, double hostBpm) noexcept
{
    if (n < 1 || ! (sr > 0.0))
        return;

    // A played key ends the preview at once.
    if (playing)
        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOn() && msg.getVelocity() > 0)
            {
                stopNow (midi, 0);
                // stopNow has added to the buffer being walked, so the walk must end here.
                break;
            }
        }

    if (stopRequest.exchange (0, std::memory_order_acq_rel) != 0 && playing)
        stopNow (midi, 0);

    int state = requested;
    if (handOver.compare_exchange_strong (state, copying, std::memory_order_acq_rel))
    {
        if (playing)
            stopNow (midi, 0);
        count = pendingCount;
        std::copy (pendingNotes.begin(), pendingNotes.begin() + count, notes.begin());
        loop = pendingLoop;
        tempo = pendingTempo;
        handOver.store (idle, std::memory_order_release);

        int last = 0;
        for (int i = 0; i < count; ++i)
            last = juce::jmax (last, notes[(size_t) i].startTick + notes[(size_t) i].lengthTicks);
        // The extra beat keeps the last note-off inside the sequence, as emit leaves out its
        // window's end: a last end at tick 960 gives 1440 ticks.
        lengthTicks = juce::jmax (ticksPerBeat, last + ticksPerBeat);
        position = elapsed = 0.0;
        sounding.fill (0);
        resendRequest.store (0, std::memory_order_relaxed);
        playing = true;
        running.store (true, std::memory_order_release);
    }

    if (! playing || count == 0)
        return;

    if (resendRequest.exchange (0, std::memory_order_acq_rel) != 0)
        for (int k = 0; k < 128; ++k)
            if (sounding[(size_t) k] != 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, k, (juce::uint8) juce::jmin (127, (int) sounding[(size_t) k])), 0);

    const double bpm = hostBpm > 0.0 ? hostBpm : (tempo > 0.0 ? tempo : 120.0);
    // Samples per tick: 48000 Hz at 120 BPM gives 48000 * 60 / (120 * 480) = 50.
    const double spt = sr * 60.0 / (bpm * ticksPerBeat);
    const double duration = juce::jmax (1.0, lengthTicks * spt);
    double head = position + n;

    if (head <= duration)
        emit (midi, position, head, 0.0, spt, n);
    else
    {
        emit (midi, position, duration, 0.0, spt, n);
        // The wrapped part starts duration - position samples into the block: with duration 72000,
        // position 71800 and n 512, its window is 0 to 312 and tick 0 lands at offset 200.
        if (loop)
            emit (midi, 0.0, head - duration, duration - position, spt, n);
    }

    if (head >= duration)
    {
        while (head >= duration)
            head -= duration;
        position = head;
        if (! loop)
        {
            stopNow (midi, n - 1);
            return;
        }
    }
    else
        position = head;

    // Counts on across loops, so a looping preview also ends, after one minute of samples.
    elapsed += n;
    if (elapsed >= sr * 60.0)
        stopNow (midi, n - 1);
}
