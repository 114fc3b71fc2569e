#pragma once

#include <atomic>
#include <cstdint>

// The output onset meter of the editor's animated skin: a fast and a slow
// envelope of the output level; a rise of the fast one well above the slow
// one is an onset, and every eighth onset publishes its level (0..1) with a
// change counter.
//
// Thread contract: process on the audio thread; the editor sets `enabled`
// and reads the published record (counter first, then the level).
class FenkOnsetMeter
{
public:
    std::atomic<bool> enabled { false };
    std::atomic<uint32_t> changeCounter { 0 };
    std::atomic<float> level { 0.0f };

    // left and right (null for mono) over n samples at the rate.
    void process (const float* left, const float* right, int n, double sampleRate) noexcept;

    int totalOnsets() const noexcept { return total; }

private:
    void reset (double sampleRate) noexcept;

    bool initialised = false;
    float fast = 0.0f, slow = 0.0f;
    float rise = 0.0f, fall = 0.0f, slowCoef = 0.0f;
    int holdOff = 0, holdLength = 0;
    bool armed = true;
    int onsetCount = 0, total = 0;
};
