/*
 * Turns scripted key events into engine calls and records what comes back. Presses and releases
 * only wait in a queue until runBlock reaches their time; it passes them to the engine, collects
 * the notes and then moves the clock on. Tests change settings, pattern and lanes directly, and
 * the engine gets them with the next block. The recording is never cleared here, so the notes of
 * successive runs add up.
 */
#pragma once

#include "modulation/FenkPlayEngine.h"
#include "modulation/FenkPlaySlotBank.h"

#include <vector>

// A PLAY engine driven block by block as the audio callback drives it: a
// transport that plays or stands, keys pressed at absolute sample times,
// and every note the engine sends, at its absolute sample time.
struct PlayRig
{
    struct Note
    {
        juce::int64 time;
        int note, channel, velocity;
        bool on;
    };

    PlayEngine engine;
    PlayArpSettings settings;
    PlayPattern pattern;
    PlayStepLanes lanes;
    // Not owned: a bank set here has to outlive the blocks run with it.
    PlaySlotBank* bank = nullptr;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    bool playing = false;
    int numerator = 4, denominator = 4;
    double ppq = 0.0;
    // Counts samples even while the transport stands; ppq moves only while playing.
    juce::int64 clock = 0;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> pending;   // keys to send
    std::vector<Note> notes;
    bool withMidiOut = false;
    std::vector<Note> midiOutNotes;

    PlayRig() { settings.on = true; }

    void press (juce::int64 time, int note, int velocity = 100)
    {
        pending.push_back ({ time, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) });
    }
    void release (juce::int64 time, int note)
    {
        pending.push_back ({ time, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0) });
    }
    // Keys land on the first sample of the next block, in list order, which matters to orders that
    // follow arrival.
    void hold (std::initializer_list<int> keys)
    {
        for (int k : keys)
            press (clock, k);
    }

    void runBlock (int n)
    {
        juce::MidiBuffer midi, out;
        for (auto it = pending.begin(); it != pending.end();)
        {
            // A block of 512 at clock 0 takes times 0 to 511; an event at 512 waits. A time
            // already past is sent at offset 0 instead of a negative one.
            if (it->first < clock + n)
            {
                midi.addEvent (it->second, (int) std::max<juce::int64> (0, it->first - clock));
                it = pending.erase (it);
            }
            else
            {
                ++it;
            }
        }
        engine.setTempo (bpm);
        // The bar length is in quarters. In 3/4 it is 3, so ppq 7.5 gives a bar start of floor
        // (2.5) * 3 = 6.
        const double barLength = numerator * 4.0 / denominator;
        engine.process (midi, n, sampleRate, playing, ppq, std::floor (ppq / barLength) * barLength, numerator,
                        denominator, settings, pattern, lanes, bank, withMidiOut ? &out : nullptr);
        // The engine returns its notes in the buffer that carried the keys in, so whatever it
        // leaves there is recorded.
        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOnOrOff())
                notes.push_back ({ clock + m.samplePosition, msg.getNoteNumber(), msg.getChannel(), msg.getVelocity(),
                                   msg.isNoteOn() });
        }
        for (const auto m : out)
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOnOrOff())
                midiOutNotes.push_back ({ clock + m.samplePosition, msg.getNoteNumber(), msg.getChannel(),
                                          msg.getVelocity(), msg.isNoteOn() });
        }
        // Moves only after both buffers are recorded, since their sample positions count from the
        // start of this block.
        clock += n;
        if (playing)
            ppq += n / sampleRate * bpm / 60.0;
    }

    void runSamples (juce::int64 total)
    {
        // The end is fixed first because runBlock moves the clock. The last block is cut to fit:
        // 2300 samples run as four blocks of 512 and one of 252.
        const auto end = clock + total;
        while (clock < end)
            runBlock ((int) std::min<juce::int64> (blockSize, end - clock));
    }

    std::vector<Note> ons() const
    {
        std::vector<Note> r;
        for (const auto& n : notes)
            if (n.on)
                r.push_back (n);
        return r;
    }
    std::vector<int> onPitches() const
    {
        std::vector<int> r;
        for (const auto& n : ons())
            r.push_back (n.note);
        return r;
    }
    // Samples of one step at the rig's tempo and step length.
    double stepSamples() const
    {
        // At 120 bpm a step of 0.25 quarters is 6000 samples at 48 kHz; running free at 10 Hz it
        // is 4800.
        return settings.syncOn ? 60.0 / bpm * settings.stepLenQuarters * sampleRate : sampleRate / settings.freeRateHz;
    }
};
