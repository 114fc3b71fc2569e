#pragma once

// POST stage 2 (IMAGE), on mid and side: WIDTH scales the side, SPACE adds a
// diffused copy of the mid (five Schroeder allpasses) to the side, BASS MONO
// removes the side below a frequency with a 4th-order high-pass.
// Audio thread only; no allocation after prepare.

#include "fx/FenkPostCompressor.h"
#include "fx/FenkPostSvf.h"
#include <vector>

namespace fenkpost
{
class ImageStage
{
public:
    ImageStage();

    void prepare (double sampleRate);
    // Zeroes the delay lines and filter states; smoothers keep their positions.
    void clear() noexcept;
    // Needs both channels; returns when either is null or n <= 0.
    void process (float* left, float* right, int n, float width, float space, float bassMonoHz) noexcept;

    static constexpr int kLines = 5;
    int lineLength (int i) const noexcept { return (int) lines[i].buffer.size(); }

private:
    struct Line
    {
        std::vector<float> buffer;
        int position = 0;
    };

    Line lines[kLines];
    Svf bassFilter[2];
    LinearSmoother width, space, bassOn, bassFreq;
    double sampleRate = 44100.0;
    bool started = false;
    bool recompute = true;
    int tail = 0;
};
} // namespace fenkpost
