#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// Measurements of the mono sample in overlapping frames. Frame i covers the
// samples i * hop ... i * hop + frameSize - 1 and stands for the time
// (i * hop + frameSize / 2) / sampleRate seconds; seconds per frame is
// hop / sampleRate.
struct FrameAnalysis
{
    std::vector<float> rms;             // per frame: RMS of the 15 Hz high-passed samples (not windowed)
    std::vector<float> centroidHz;      // per frame: spectral centroid, 0 for a silent frame
    std::vector<float> bandFrequencyHz; // per frame: loudness-weighted geometric mean of the band centres
    int32_t hop = 512;
    int32_t frameSize = 2048;
    double sampleRate = 44100.0;
    int32_t firstActiveFrame = 0; // first frame above 12% of the peak RMS
    int32_t lastActiveFrame = 0;  // last frame above 12% of the peak RMS
    int32_t bandCount = 0;              // third-octave bands from 90 Hz up to 0.4 x sampleRate
    std::vector<float> bandCentresHz;   // bandCount centres
    std::vector<float> bandLevelsDb;    // frame-major: frame f, band b at f * bandCount + b

    int32_t frameCount() const { return (int32_t) rms.size(); }
    double secondsPerFrame() const { return sampleRate > 0.0 ? (double) hop / sampleRate : 0.0; }
    double frameTimeSeconds (int32_t frame) const
    {
        return sampleRate > 0.0 ? ((double) frame * hop + frameSize / 2) / sampleRate : 0.0;
    }
    float bandLevel (int32_t frame, int32_t band) const
    {
        return bandLevelsDb[(size_t) frame * (size_t) bandCount + (size_t) band];
    }
};

// Frame size factor of a sample rate: 1 up to 56 kHz, 2 up to 110 kHz, else 4.
int32_t frameSizeFactor (double sampleRate);

// Frame analysis of the mono sample at its own rate (nothing is resampled). A
// sample shorter than one frame gives no frames but the band layout. Message
// thread only: uses the shared analysis FFT engines.
FrameAnalysis analyseFrames (const std::vector<float>& samples, double sampleRate);

// Level in dB (from the cycle analysis) to a 0..1 amount: 0 below -30 dB, else
// 10^(dB/20) x sqrt(sampleRate / 48000), clamped. Pure; any thread.
float levelAmount (float levelDb, double sampleRate);

// Frequency to its 0..1 position on the logarithmic 20 Hz..20 kHz scale
// (632 Hz is 0.5). Pure; any thread.
float logFrequencyPosition (float hz);
} // namespace FenkSampleImport
