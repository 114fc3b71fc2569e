#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace fenkfx
{
// The REZN8R look-ahead of a side-chain range index (clamped 0..3): 2.5
// periods of the lowest searched pitch plus 5 ms, in seconds.
double rezLookaheadSeconds (int rangeIndex) noexcept;
// The lowest pitch (Hz) searched for a range index (clamped 0..3).
float rezRangeHz (int rangeIndex) noexcept;

//==============================================================================
// Pitch follower of a mono side-chain signal, in hops of about 2.5 ms: onset
// detection on the hop peaks, then with one voice a YIN single-pitch detector
// (difference function through one complex FFT) with a stability rule for the
// accepted pitch, or with two to four voices, every second hop, an iterative
// harmonic-sum multi-pitch estimate whose pitches are tracked in four voice
// slots (candidates confirmed over frames, voices aged out by misses). Every
// buffer is sized in prepare; push never allocates, locks or waits. Audio
// thread only (prepare on the audio set-up path).
class RezTracker
{
public:
    struct Output
    {
        bool on = false;
        float frequency = 0.0f, confidence = 0.0f;
    };

    // A tracked voice slot and a candidate pitch waiting to become one.
    struct Voice
    {
        bool on = false;
        float frequency = 0.0f, confidence = 0.0f;
        int32_t misses = 0;
    };
    struct Candidate
    {
        float frequency = 0.0f, confidence = 0.0f;
        int32_t hits = 0;
        bool seen = false;
    };
    // One pitch of the multi-pitch estimate.
    struct Estimate
    {
        float frequency = 0.0f, confidence = 0.0f;
    };

    // The multi-pitch transform's sizes and the candidate grid's limit.
    static constexpr int polyMinPoints = 4096, polyMaxPoints = 32768, maxPolyCandidates = 1100;

    RezTracker();
    ~RezTracker();

    void prepare (double sampleRate);
    void reset() noexcept;
    void setRange (int rangeIndex) noexcept;
    void setVoices (int count) noexcept;
    // Appends mono samples and runs the hop analysis every hop samples.
    // Ignored before prepare.
    void push (const float* samples, int count) noexcept;

    // RMS level in dB of the newest n samples (1..fill).
    float levelDb (int n) const noexcept;

    // Outputs of the last hop.
    float pitch() const noexcept { return outPitch; }          // accepted pitch, Hz; 0 none
    float rawFrequency() const noexcept { return outRaw; }      // this hop's estimate, 0 unvoiced
    float rawConfidence() const noexcept { return outConfidence; }
    float level() const noexcept { return outLevelDb; }         // dB, -120 after reset
    bool voiced() const noexcept { return outVoiced; }
    int32_t analysisCount() const noexcept { return analysisCounter; }
    int32_t onsetCount() const noexcept { return onsetCounter; }
    const Output& output (int voice) const noexcept { return outputs[(size_t) (voice & 3)]; }
    int voiceCount() const noexcept { return voices; }
    int hopSize() const noexcept { return hop; }
    int polyWindowSize() const noexcept { return polyWindow; }
    int64_t samplesSinceOnset() const noexcept { return totalSamples - onsetPosition; }
    bool isPrepared() const noexcept { return prepared; }

    // The multi-pitch estimate of the newest b samples (at most maxCount
    // pitches, strongest first); returns how many were found. Public for
    // tests; audio thread.
    int estimatePitches (int b, int maxCount, Estimate* out) noexcept;

    // The stable-pitch reading (the LISTEN input tracker): process pushes in
    // chunks of at most one hop and checks after each whether the reading is
    // stable (voiced, confidence >= 0.7, within 100 cents of the accepted
    // pitch); the pitch is present while the last stable chunk is at most
    // holdLimit samples old and the level is at least -60 dB.
    void setHoldLimit (int samples) noexcept { holdLimit = samples; }
    void process (const float* samples, int count) noexcept;
    void resetUnstable() noexcept;
    void markUnstable() noexcept;
    float stablePitch() const noexcept { return stable; }
    float stableLevel() const noexcept { return stableLevelLinear; } // linear
    bool isPresent() const noexcept { return present; }

private:
    // estimatePitches' steps over one estimate (defined in FenkRezTrackerPoly.cpp).
    struct PitchSearch;
    void analyseHop() noexcept;
    void markOnset() noexcept;
    void periodChangeCheck() noexcept;
    void monoDetect() noexcept;
    void commitVoiced (float f, float q, float levelValue, bool lock) noexcept;
    void commitUnvoiced (float levelValue) noexcept;
    void polyAnalyse() noexcept;
    void assignVoices (const Estimate* estimates, int count, int b, bool fresh) noexcept;
    void clearVoices() noexcept;
    float bandPeak (float hz) const noexcept;
    float sampleAt (int64_t age) const noexcept; // age 0 = newest sample

    bool prepared = false;
    double sr = 44100.0;
    int minLag = 22, maxLag = 1470, hop = 110, levelWindow = 926, minMonoWindow = 264;
    int onsetGapHops = 4, ringSize = 8192, ringMask = 8191;
    int rangeIndex = -1, voices = 1, rangeMaxLag = 1470, monoWindow = 2940, onsetCompareHops = 14;
    int minPolyWindow = 441, maxPolyWindow = 5292, polyWindow = 5292;
    float rangeHz = 30.0f;

    std::vector<float> ring;
    int writeIndex = 0, fill = 0, sinceHop = 0;
    int64_t hopCounter = 0, totalSamples = 0, onsetPosition = 0, armedPosition = 0;
    std::array<float, 16> peakRing {};
    int peakIndex = 0, hopsSinceOnset = 1000, onsetHoldCounter = 0;
    bool onsetHold = false, armed = false, polyOnset = false;
    float accepted = 0.0f, candidate = 0.0f;
    int pending = 0, unvoicedCount = 0;

    float outPitch = 0.0f, outRaw = 0.0f, outConfidence = 0.0f, outLevelDb = -120.0f;
    bool outVoiced = false;
    int32_t analysisCounter = 0, onsetCounter = 0;
    std::array<Output, 4> outputs {};
    std::array<Voice, 4> voiceSlots {};
    std::array<Candidate, 4> candidates {};

    int holdLimit = 1440, unstable = 1 << 30;
    float stable = 0.0f, heldConfidence = 0.0f, stableLevelLinear = 0.0f;
    bool present = false;

    std::vector<double> window, energy;
    std::vector<float> diff;
    std::vector<juce::dsp::Complex<float>> fftIn, fftOut;
    std::array<std::unique_ptr<juce::dsp::FFT>, 16> ffts; // by order, 6..15
    // The multi-pitch spectrum: magnitude, compressed magnitude, whitened
    // (cancelled voice by voice); the candidate grid's salience. binWidth and
    // topBin belong to the spectrum in hand.
    std::vector<float> magnitude, compressed, whitened, salience;
    float binWidth = 1.0f;
    int topBin = 0;
    // Range maxima of the whitened spectrum (level j: the largest of 2^j
    // bins from each bin), rebuilt after each cancellation; the grid's
    // frequencies and the Hann window of the frame in hand.
    std::vector<float> rangeMax;
    int rangeBins = 0, rangeLevels = 0;
    std::vector<float> gridFrequency, hann;
    int hannLength = 0;
    // Per grid candidate and harmonic (12 each), the bins its band peak spans.
    std::vector<int32_t> bandLo, bandHi;
    void buildRangeMax() noexcept;
    void bandRange (float hz, int& lo, int& hi) const noexcept;
    float rangePeak (int lo, int hi) const noexcept;
};

//==============================================================================
// What the REZN8R display shows of the side-chain tracking (the processor's
// getRezDisplayState): state 0 no pitch and no signal, 1 signal without a
// pitch, 2 tracking, 3 confident; the glided pitch of the first voice that
// has one, the tracker's raw estimate, its confidence and level; per voice
// the glided and raw pitch and the confidence.
struct RezDisplayState
{
    struct Voice
    {
        float hz = 0.0f, rawHz = 0.0f, confidence = 0.0f;
    };

    int32_t state = 0;
    float pitchHz = 0.0f, rawHz = 0.0f, confidence = 0.0f, levelDb = -120.0f;
    uint8_t confident = 0, signal = 0;
    std::array<Voice, 4> voices {};
    int32_t voiceCount = 1, onsetCount = 0;
};

//==============================================================================
// Chord recognition over fractional MIDI pitches, with the shapes of
// FenkRezChords.h.
struct RezChord
{
    int32_t root = 0, shape = 0;
    bool valid = false;
};
float chordFitCost (const float* pitches, int count, int root, int shape) noexcept;
RezChord recogniseChord (const float* pitches, int count, const RezChord& previous) noexcept;
} // namespace fenkfx
