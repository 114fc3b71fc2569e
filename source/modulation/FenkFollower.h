#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <cstdint>

// The audio follower of the FOLLOW source: a band pre-filter, the envelope
// detectors PEAK, RMS and TRANSIENT (per sample) and the spectral detectors
// CENTROID, TONALITY, ZCR and PITCH (once per block over a 2048-sample
// history).
//
// Thread contract: audio thread only; every buffer is a fixed array and the
// FFT is prepared at construction, so nothing allocates while audio runs.
namespace talven
{
enum FollowerDetector : int32_t
{
    detectorPeak = 0,
    detectorRms = 1,
    detectorTransient = 2,
    detectorCentroid = 3,
    detectorTonality = 4,
    detectorZcr = 5,
    detectorPitch = 6,
};

// The band filter state of one follower (starts at 0, never reset).
struct FollowerBandState
{
    float lp1 = 0.0f, lp2 = 0.0f; // one-pole states
    float s1 = 0.0f, s2 = 0.0f;   // state-variable states (TUNED)
};

// One sample through band 0 FULL, 1 LOW (< 250 Hz), 2 MID (250 Hz..4 kHz),
// 3 HIGH (> 4 kHz) or 4 TUNED (band-pass at `tunedHz`, Q 1, held to
// 20 Hz..0.49 fs); any other band passes x unchanged.
float applyFollowerBand (float x, FollowerBandState& state, int band, float tunedHz, double sampleRate) noexcept;

// A frequency on the follower's 0..1 scale: log from 40 Hz (0) to 12 kHz (1);
// 0 for a frequency that is not finite or not above 0.
float normaliseCentroidHz (double hz) noexcept;

// The running state of one slot's follower.
struct FollowerState
{
    static constexpr int historySize = 2048;

    FollowerBandState band;
    std::array<float, historySize> history {};
    int32_t historyWrite = 0;
    bool historyFull = false;
    int32_t lastSign = 0;
    int32_t signChanges = 0;
    float env = 0.0f, fast = 0.0f, slow = 0.0f, transient = 0.0f;
    float spectral = 0.0f;      // smoothed spectral value (before gain)
    float lastPitch = 0.0f;     // last detected pitch value, kept without a peak
    float spectralTarget = 0.0f;          // the last analysis' value
    int32_t samplesSinceAnalysis = 1 << 30; // the first block analyses
    float output = 0.0f;        // the detector's last output

    void reset() noexcept { *this = FollowerState(); }
    // As reset, but the history's samples stay where they are: an empty
    // history (write 0, not full) never reads them, and a voice's note-on
    // need not clear 8 KB per slot.
    void restart() noexcept
    {
        band = {};
        historyWrite = 0;
        historyFull = false;
        lastSign = signChanges = 0;
        env = fast = slow = transient = spectral = lastPitch = spectralTarget = output = 0.0f;
        samplesSinceAnalysis = 1 << 30;
    }
};

// The shared spectral workspace: a 2048-point FFT, its Hann window and work
// frames. One per engine; used by one slot at a time.
class FollowerAnalysis
{
public:
    static constexpr int order = 11;
    static constexpr int size = 1 << order;

    FollowerAnalysis();

    // The block's spectral value v of a detector (3..6) over the state's history.
    float spectralValue (FollowerState& state, int detector, double blockSeconds, double sampleRate) noexcept;

    const std::array<float, size>& hannWindow() const noexcept { return window; }

private:
    juce::dsp::FFT fft { order };
    std::array<float, size> window {};
    std::array<std::complex<float>, size> frame {}, spectrum {}, power {}, correlation {};
};

// Envelope detectors (0..2) for one band-filtered sample; the coefficients
// are those of followerCoefficients. Returns the detector's output 0..1.
struct FollowerCoefficients
{
    float attack = 0.0f, release = 0.0f;     // 1 - exp (-1 / (t fs)) of the user times
    float transientFastAttack = 0.0f, transientFastRelease = 0.0f, transientSlow = 0.0f;
};
FollowerCoefficients followerCoefficients (float attack, float release, double sampleRate) noexcept;
float followerSample (FollowerState& state, int detector, float x, const FollowerCoefficients& c, float gain) noexcept;

// A band-filtered sample into the history of the spectral detectors (3..6).
void pushFollowerHistory (FollowerState& state, float filtered) noexcept;

// The spectral detectors' (3..6) block step over a history that already
// holds the block's `count` band-filtered samples: the analysis (at most once
// per spectralInterval samples, ZCR every block), then the one-pole toward it
// with the attack and release times across the block. Returns the output
// (-1..1 for PITCH, else 0..1), also kept in state.output.
float followerSpectralBlock (FollowerState& state, FollowerAnalysis& analysis, int detector, float attack,
                             float release, float gain, int count, double sampleRate) noexcept;

// The whole follower over one block of input: band filter, detector, and for
// the spectral detectors the block's value smoothed with the attack and
// release times. Returns the output (-1..1 for PITCH, else 0..1).
// The FFT detectors analyse at most once per `spectralInterval` samples (small
// host blocks keep the last analysis; the 2048-sample window moves little).
constexpr int spectralInterval = 256;
float runFollower (FollowerState& state, FollowerAnalysis& analysis, int detector, int band, float attack,
                   float release, float gain, float bandHz, const float* samples, int count,
                   double sampleRate) noexcept;
} // namespace talven
