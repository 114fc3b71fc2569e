/*
 * Turns an external MIDI clock into tempo, song position and play state, read once per audio
 * block. Messages from an opened device enter at handleIncomingMidiMessage and pass through a ring
 * queue that readClock drains; without an open device, readClock takes them from the block's own
 * MIDI. Both routes end in apply, where clockTick measures the tempo and steers the position.
 * Choosing a source leaves the reset to the next readClock through resetRequested, so only the
 * audio thread touches the clock state.
 */
#include "processor/FenkStandaloneSync.h"

#include <cmath>

double fenkHiResSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

namespace
{
constexpr double pauseRestartsMeasurement = 0.5;   // s between clocks
constexpr double clockLossSeconds = 1.0;           // playing ends this long after the last clock
constexpr double relocateThreshold = 0.25;         // quarter notes
constexpr double positionPull = 0.2;               // share of the clock's correction per clock
constexpr double blockTimePull = 0.05;             // share of the block time's correction
constexpr double blockTimeWindow = 0.1;            // s: a larger jump restarts the block clock
constexpr double minTempo = 20.0, maxTempo = 300.0;
} // namespace

FenkStandaloneSync::~FenkStandaloneSync()
{
    closeInput();
}

bool FenkStandaloneSync::setSource (const juce::String& identifier, const juce::String& name)
{
    closeInput();
    deviceId = identifier;
    deviceName = name;
    if (identifier.isEmpty())
        return true;

    const auto devices = juce::MidiInput::getAvailableDevices();
    const juce::MidiDeviceInfo* found = nullptr;
    for (const auto& d : devices)
        if (d.identifier == deviceId)
        {
            found = &d;
            break;
        }
    if (found == nullptr && deviceName.isNotEmpty())
        for (const auto& d : devices)
            if (d.name == deviceName)
            {
                found = &d;
                break;
            }
    if (found == nullptr)
        return false;

    deviceId = found->identifier;
    input = juce::MidiInput::openDevice (found->identifier, this);
    if (input != nullptr)
        input->start();
    inputOpen = input != nullptr;
    // Needed besides wasActive: when the source changes between two blocks, the audio thread never
    // sees active go false and would carry on with the old tempo and position.
    resetRequested = true;
    active = true;
    return true;
}

void FenkStandaloneSync::closeInput()
{
    active = false;
    if (input != nullptr)
    {
        input->stop();   // no callback runs after this
        input.reset();
    }
    inputOpen = false;
}

void FenkStandaloneSync::activateWithoutDevice()
{
    closeInput();
    resetRequested = true;
    active = true;
}

void FenkStandaloneSync::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size < 1)
        return;
    Kind kind;
    int32_t value = 0;
    switch (data[0])
    {
        case 0xF8: kind = clock; break;
        case 0xFA: kind = start; break;
        case 0xFB: kind = continueKind; break;
        case 0xFC: kind = stop; break;
        case 0xF2:
            if (size < 3)
                return;
            kind = songPosition;
            // The pointer has 14 bits, the low seven first: data bytes 0x00 and 0x01 give 128
            // sixteenth notes.
            value = (data[2] & 0x7F) * 128 + (data[1] & 0x7F);
            break;
        default: return;
    }
    const double now = fenkHiResSeconds();
    const double stamp = message.getTimeStamp();
    enqueue (stamp > 0.0 && std::abs (stamp - now) <= 0.25 ? stamp : now, kind, value);
}

bool FenkStandaloneSync::enqueue (double timeSeconds, Kind kind, int32_t value) noexcept
{
    const auto w = writeIndex.load (std::memory_order_relaxed);
    // One slot stays empty so that equal indices can only mean an empty queue; 1024 slots hold
    // 1023 messages.
    const auto next = (w + 1) % (uint32_t) queueSize;
    if (next == readIndex.load (std::memory_order_acquire))
        return false;   // full: the tempo measurement tolerates the gap
    queue[w] = { timeSeconds, (int32_t) kind, value };
    // Published only after the entry is written, so the acquire load in readClock sees it
    // complete.
    writeIndex.store (next, std::memory_order_release);
    return true;
}

//==============================================================================
void FenkStandaloneSync::resetClock() noexcept
{
    tickWrite = tickCount = 0;
    tempo = 120.0;
    tempoValid = false;
    // Far enough in the past that readClock reports no playing before the first clock, even after
    // a Start.
    lastTickTime = -1.0e9;
    running = relocated = false;
    anchorPosition = tickPosition = position = positionTime = 0.0;
}

// Extrapolates from the last known position at the current tempo. A time before positionTime gives
// the position itself, so a late stamp does not run it backwards.
double FenkStandaloneSync::positionAt (double t) const noexcept
{
    return position + juce::jmax (t - positionTime, 0.0) * currentBpm() / 60.0;
}

// Records the clock for the tempo and, while running, moves the position. tickPosition keeps the
// exact count in steps of 1/24 and position is pulled towards it, so smoothing errors do not add
// up.
void FenkStandaloneSync::clockTick (double t) noexcept
{
    if (tickCount > 0 && t - lastTickTime > pauseRestartsMeasurement)
        tickCount = 0;   // a pause restarts the tempo measurement

    tickTimes[(size_t) tickWrite] = t;
    tickWrite = (tickWrite + 1) % tickRing;
    tickCount = juce::jmin (tickCount + 1, tickRing);

    // Until three clocks are in, the previous tempo stays in force, or 120 after a reset.
    if (tickCount >= 3)
    {
        // tickWrite is already past the newest clock, so the oldest lies tickCount slots back.
        // Adding tickRing repairs a negative remainder: tickWrite 2 and tickCount 5 give -3, then
        // 46.
        const double oldest = tickTimes[(size_t) (((tickWrite - tickCount) % tickRing + tickRing) % tickRing)];
        const double span = t - oldest;
        if (span > 0.000001)
        {
            // N clocks enclose N - 1 intervals: 49 clocks over 1.0 s give 48 * 60 / 24 = 120 BPM.
            tempo = juce::jlimit (minTempo, maxTempo, (tickCount - 1) * 60.0 / (span * 24.0));
            tempoValid = true;
        }
    }

    if (running)
    {
        // The first clock after a relocation marks the anchor itself, not one step past it: after
        // Start the first clock is 0 and the second 1/24.
        const double target = relocated ? anchorPosition : tickPosition + 1.0 / 24.0;
        const double extrapolated = positionAt (t);
        // A small error is pulled in by a fifth: at 1.00 with a target of 1.05 the position
        // becomes 1.01.
        if (relocated || std::abs (target - extrapolated) > relocateThreshold)
            position = target;
        else
            position = extrapolated + positionPull * (target - extrapolated);
        positionTime = t;
        tickPosition = target;
        relocated = false;
    }
    lastTickTime = t;
}

void FenkStandaloneSync::apply (double t, int32_t kind, int32_t value) noexcept
{
    switch (kind)
    {
        case clock:
            clockTick (t);
            break;
        case start:
            positionTime = t;
            anchorPosition = tickPosition = position = 0.0;
            running = relocated = true;
            break;
        case continueKind:
            // Time spent stopped must not count as travelled.
            if (! running)
                positionTime = t;
            running = relocated = true;
            break;
        case stop:
            if (running)
            {
                position = positionAt (t);
                positionTime = t;
                // Continue resumes on a whole clock: a stop at 2.51 gives round (60.24) / 24 =
                // 2.5, while readClock still reports 2.51 during the stop.
                anchorPosition = std::round (position * 24.0) / 24.0;
                running = false;
            }
            break;
        case songPosition:
            positionTime = t;
            // Sixteenth notes to quarter notes: 16 becomes 4.0. When stopped, a following Continue
            // starts from this anchor.
            anchorPosition = tickPosition = position = value / 4.0;
            if (running)
                relocated = true;
            break;
        default:
            break;
    }
}

bool FenkStandaloneSync::readClock (double now, int numSamples, double sampleRate, const juce::MidiBuffer& midi,
                                    Transport& out) noexcept
{
    if (! active.load (std::memory_order_relaxed))
    {
        wasActive = false;
        return false;
    }
    const double sr = juce::jmax (1.0, std::isfinite (sampleRate) ? sampleRate : 1.0);

    // The exchange stands first so that the request is used up even when wasActive alone forces
    // the reset; otherwise the next block would reset again.
    if (resetRequested.exchange (false) || ! wasActive)
    {
        resetClock();
        blockTimeValid = false;
        wasActive = true;
        // Drops what is still queued, as it may come from the previous source.
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

    for (auto r = readIndex.load (std::memory_order_relaxed); r != writeIndex.load (std::memory_order_acquire);
         r = (r + 1) % (uint32_t) queueSize)
    {
        const auto& e = queue[r];
        apply (e.time, e.kind, e.value);
        // Released only after apply, because the MIDI thread may overwrite the slot once readIndex
        // has passed it.
        readIndex.store ((r + 1) % (uint32_t) queueSize, std::memory_order_release);
    }

    // Skipped while a device is open, so a clock that arrives by both routes is not counted twice.
    if (! inputOpen.load (std::memory_order_relaxed))
        for (const auto metadata : midi)
        {
            if (metadata.numBytes < 1)
                continue;
            const double t = now + metadata.samplePosition / sr;
            switch (metadata.data[0])
            {
                case 0xF8: apply (t, clock, 0); break;
                case 0xFA: apply (t, start, 0); break;
                case 0xFB: apply (t, continueKind, 0); break;
                case 0xFC: apply (t, stop, 0); break;
                case 0xF2:
                    if (metadata.numBytes >= 3)
                        apply (t, songPosition, (metadata.data[2] & 0x7F) * 128 + (metadata.data[1] & 0x7F));
                    break;
                default: break;
            }
        }

    // The block start as a smoothed clock: blocks arrive with jitter.
    if (blockTimeValid && std::abs (now - blockTime) <= blockTimeWindow)
    {
        // Only 5% of the error is taken over: with 10.000 predicted and 10.004 measured, 10.0002
        // is used.
        const double predicted = blockTime + juce::jmax (0, numSamples) / sr;
        now = predicted + blockTimePull * (now - predicted);
    }
    else
    {
        blockTimeValid = true;
    }
    blockTime = now;

    const double bpm = currentBpm();
    out.bpm = bpm;
    // Clocks that cease without a Stop end playing after one second, and the position below
    // freezes at the same moment because its extrapolation is capped there. running stays set, so
    // returning clocks resume playing.
    out.isPlaying = running && now - lastTickTime < clockLossSeconds;
    out.ppqPosition = running
        ? position + juce::jmax (juce::jmin (lastTickTime + clockLossSeconds, now) - positionTime, 0.0) * bpm / 60.0
        : position;
    // Bars are taken as four quarter notes, since MIDI clock carries no time signature: 9.5 gives
    // 8.0.
    out.ppqPositionOfLastBarStart = std::floor (out.ppqPosition / 4.0) * 4.0;
    reportedTempo.store (bpm, std::memory_order_relaxed);
    return true;
}

bool FenkStandaloneSync::process (double nowSeconds, int numSamples, double sampleRate, const juce::MidiBuffer& midi,
                                  FenkExternalClockOutput& out) noexcept
{
    Transport t;
    if (! readClock (nowSeconds, numSamples, sampleRate, midi, t))
        return false;
    out.bpm = t.bpm;
    out.songPosition = t.ppqPosition;
    out.lastBarStart = t.ppqPositionOfLastBarStart;
    out.playing = t.isPlaying;
    return true;
}
