/*
 * Settles one block's tempo, play state and song position and writes them to the record that the
 * block's tempo users read. FenkHostPosition::read turns the play head's report into flagged
 * fields; process takes those, or in the standalone program the external clock or the user's
 * tempo, then moves the free-running clocks past the block. Call process once per block and in
 * order, since the tempo, the previous play state and both clocks carry over.
 */
#include "processor/FenkHostTransport.h"

#include <algorithm>
#include <cmath>

namespace
{
bool validTimeSignature (int numerator, int denominator) noexcept
{
    return numerator >= 1 && numerator <= 256 && denominator >= 1 && denominator <= 256;
}
} // namespace

FenkHostPosition FenkHostPosition::read (juce::AudioPlayHead* playHead) noexcept
{
    FenkHostPosition p;
    if (playHead == nullptr)
        return p;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return p;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
    {
        p.tempoKnown = true;
        p.bpm = *bpm;
    }
    p.playing = position->getIsPlaying();
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        p.positionKnown = true;
        p.ppq = *ppq;
    }
    if (const auto bar = position->getPpqPositionOfLastBarStart(); bar.hasValue() && std::isfinite (*bar))
    {
        p.barStartKnown = true;
        p.barStartPpq = *bar;
    }
    // The signature is taken or refused as a pair, so a bad denominator also leaves the numerator
    // at 4.
    if (const auto sig = position->getTimeSignature(); sig.hasValue() && validTimeSignature (sig->numerator, sig->denominator))
    {
        p.timeSignatureKnown = true;
        p.numerator = sig->numerator;
        p.denominator = sig->denominator;
    }
    return p;
}

double FenkHostTransport::clampStandaloneTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm))
        return defaultTempo;
    return std::clamp (bpm, standaloneTempoMin, standaloneTempoMax);
}

bool FenkHostTransport::process (const Block& b) noexcept
{
    const auto& host = b.host;
    if (host.tempoKnown)
        currentTempo = host.bpm;   // otherwise the previous block's tempo stays
    bool playing = host.playing;
    bool positionKnown = host.positionKnown;
    bool barStartKnown = host.barStartKnown;
    double position = host.positionKnown ? host.ppq : 0.0;
    // Without a reported bar start the bar begins at the block's position, or at 0 when that is
    // missing too.
    double barStart = barStartKnown ? host.barStartPpq : position;
    const int32_t numerator = host.timeSignatureKnown ? host.numerator : 4;
    const int32_t denominator = host.timeSignatureKnown ? host.denominator : 4;

    if (b.standalone)
    {
        FenkExternalClockOutput clock;
        bool running = false;
        // The clock's process has to come first in this chain because it fills clock; a reading
        // that is not finite then counts as a clock that is not running.
        if (b.externalClock != nullptr && b.midi != nullptr)
            running = b.externalClock->process (juce::Time::getMillisecondCounterHiRes() * 0.001, b.numSamples,
                                                b.sampleRate, *b.midi, clock)
                      && std::isfinite (clock.bpm) && std::isfinite (clock.songPosition)
                      && std::isfinite (clock.lastBarStart);
        if (running)
        {
            currentTempo = clock.bpm;
            playing = clock.playing;
            position = clock.songPosition;
            barStart = clock.lastBarStart;
            positionKnown = barStartKnown = true;
        }
        else
        {
            currentTempo = clampStandaloneTempo (b.standaloneTempo);
        }
    }

    displayNumerator.store (numerator, std::memory_order_relaxed);
    displayDenominator.store (denominator, std::memory_order_relaxed);
    displayPlaying.store (playing, std::memory_order_relaxed);

    auto& r = record;
    r.wasPlaying = wasPlaying;
    r.playing = playing;
    r.playingWithPosition = playing && positionKnown;
    r.barStartKnown = barStartKnown;
    r.songPositionBeats = position;
    r.lastBarStartBeats = barStart;
    r.timeSigNumerator = numerator;
    r.timeSigDenominator = denominator;
    // A tempo of 1 or less is recorded as 120 and one of 5000 as 1000, while currentTempo keeps
    // the raw value.
    r.bpm = currentTempo > 1.0 ? std::min (currentTempo, maximumTempo) : defaultTempo;
    // Both starts are read before the clocks advance below. At 120 BPM, 480 samples at 48 kHz last
    // 0.01 s, so a block starting at beat 8 leaves ownBeatClock at 8.02.
    r.blockStartBeat = r.playingWithPosition ? position : r.ownBeatClock;
    r.blockStartSeconds = r.ownSecondsClock;

    const double blockSeconds = (double) std::max (0, b.numSamples)
                                / std::max (1.0, std::isfinite (b.sampleRate) ? b.sampleRate : 1.0);
    r.secondsSinceNewestNote += blockSeconds;

    // When the host stops, the beat clock carries on from its last position
    // at the current tempo.
    r.ownBeatClock = blockSeconds * r.bpm / 60.0 + r.blockStartBeat;
    r.ownSecondsClock += blockSeconds;

    const bool started = playing && ! wasPlaying;
    wasPlaying = playing;
    return started;
}

void FenkHostTransport::noteStarted (int offset, double sampleRate) noexcept
{
    const double rate = std::isfinite (sampleRate) && sampleRate > 1.0 ? sampleRate : 44100.0;
    // Negative until the note's own sample: offset 480 at 48 kHz stores -0.01.
    record.secondsSinceNewestNote = -(double) std::max (0, offset) / rate;
}
