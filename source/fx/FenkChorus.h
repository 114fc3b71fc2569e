#pragma once

#include "fx/FenkFxParams.h"
#include "fx/FenkZeroedLinePair.h"

#include <array>
#include <cmath>
#include <vector>

namespace fenkfx
{
// CHORUS: one sine-LFO modulation effect with three types. CHORUS reads two
// modulated taps of a 70 ms line, FLANGER one short tap with saturated
// feedback, PHASER sweeps 4, 6 or 8 first-order all-pass stages around a
// centre frequency. The LFO runs free at RATE or synced to the tempo; SPREAD
// moves the right channel's LFO phase up to half a cycle behind the left.
// prepare allocates (message thread); reset and process never do. Its lines
// and their upkeep: ZeroedLinePair.
class Chorus : public ZeroedLinePair
{
public:
    static constexpr int typeChorus = 0, typeFlanger = 1, typePhaser = 2;

    void prepare (double sampleRate);
    void reset() noexcept;
    // In place; right null means mono. Does nothing before prepare.
    void process (float* left, float* right, int n, const ChorusParams& params, double sampleRate, double bpm) noexcept;

    // The LFO rate in Hz a block's settings give at a tempo (free or synced).
    static float lfoRate (const ChorusParams& params, double bpm) noexcept;

    // Starts the LFO at a phase in cycles (its fractional part; a value that
    // is not finite gives 0). Per-voice copies are spread apart at note-on.
    void setLfoPhase (double cycles) noexcept
    {
        phase = std::isfinite (cycles) ? cycles - std::floor (cycles) : 0.0;
    }

    // Read-outs for tests and displays.
    double lfoPhase() const noexcept { return phase; }

    // Bytes of the two delay lines (memory report).
    size_t bufferBytes() const noexcept { return lines[0].bytes() + lines[1].bytes(); }

private:
    struct Smoothed
    {
        float value = 0.0f, target = 0.0f;
    };

    struct Channel
    {
        float feedback = 0.0f;
        std::array<float, 8> apIn {}, apOut {};
    };

    float read (int channel, float delaySamples) const noexcept;

    double rate = 44100.0;
    float coefficient = 0.0f; // one-pole 20 ms: v += (target - v) * (1 - coefficient)
    int writeIndex = 0;
    int dirtyLength = 0; // samples written since the last clear, at most the line length
    double phase = 0.0;
    std::array<Channel, 2> channels {};
    Smoothed tapCentre, tapDepth, phaserCentre, phaserDepth, spread, lfoHz, feedback, mix;
    bool firstBlock = true;
};
} // namespace fenkfx
