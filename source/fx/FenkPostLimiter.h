#pragma once

// POST stage 3 (LIMIT): the look-ahead output limiter that ends every block.
// A drive in front, three styles (CLEAN peak limiting, PUNCH with a slower
// attack and a soft clip, CLIP soft-clipping at four times the rate), TRUE PEAK
// detection by eight-fold interpolation, AUTO release, channel LINK and DELTA.
// The signal is always delayed by the look-ahead L (also when bypassed).
//
// Thread contract: audio thread only, except the display fields (meterGainDb,
// meterPeakOut, meterRing, meterWrite): single relaxed 32-bit atomic stores,
// which the editor reads relaxed and must accept a partly written entry.
// No allocation in process.

#include "fx/FenkPostParams.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace fenkpost
{
struct LimiterParams
{
    float drive = 0.0f;      // dB, 0..24
    float ceiling = -0.3f;   // dB, -12..0
    float release = 80.0f;   // ms, 1..1000
    float link = 1.0f;       // 0..1
    int style = 0;           // 0 CLEAN, 1 PUNCH, 2 CLIP
    bool autoRelease = true;
    bool truePeak = true;
    bool enabled = false;    // neither the limiter bypass nor the POST master bypass
    bool delta = false;      // output only what the limiter removes
};

// The limiter settings of a block from its POST record; enabled and delta come
// from the caller (the limiter and master bypasses, the editor's DELTA switch).
inline LimiterParams limiterParamsFrom (const PostParams& p, bool enabled, bool delta) noexcept
{
    return { p.limDrive, p.limCeiling, p.limRelease, p.limLink, p.limStyle, p.limAuto, p.limTruePeak, enabled, delta };
}

struct LimiterMeterEntry
{
    std::atomic<float> minOut { 0.0f };    // smallest output sample of the period
    std::atomic<float> maxOut { 0.0f };    // largest output sample
    std::atomic<float> maxIn { 0.0f };     // largest driven input magnitude
    std::atomic<float> gainDb { 0.0f };    // 20 log10 of the smallest gain (floored at 1e-6)

    void store (float minimumOut, float maximumOut, float maximumIn, float gain) noexcept
    {
        minOut.store (minimumOut, std::memory_order_relaxed);
        maxOut.store (maximumOut, std::memory_order_relaxed);
        maxIn.store (maximumIn, std::memory_order_relaxed);
        gainDb.store (gain, std::memory_order_relaxed);
    }
};

// Kaiser-windowed sinc tables shared by every limiter (built once per process).
struct LimiterTables
{
    float interpolator[3][24];           // 4x interpolation phases 1..3, oldest input first
    float decimator[97];                 // 4x to 1x
    alignas (32) float fractional[64][8]; // per tap: true-peak phases 1/8..7/8 and one zero lane
};
const LimiterTables& limiterTables();
double besselI0 (double x) noexcept;

// x below k x c passes; above it bends towards m x c.
float kneeClip (float x, float c, float k, float m) noexcept;
// count consecutive ring values from start: a pointer into the ring when they
// do not wrap, else copied into buffer.
const float* readRing (const float* ring, int64_t start, int count, int mask, float* buffer) noexcept;

class Limiter
{
public:
    static constexpr int kMeterEntries = 512;

    Limiter();

    void prepare (double sampleRate);
    void clearBuffers() noexcept;
    // Limits in place. Does nothing before prepare, with a null left or n <= 0.
    // inputSilent: the caller knows every input sample is +0. Returns true
    // when every output sample is then +0 as well without a sample being
    // looked at: the limiter is off and faded out and its look-ahead ring
    // holds only the +0 of earlier silence (so the block only moves the ring
    // on, and the state is the one sample-by-sample processing leaves), or
    // it is on and settled (see isSettled).
    bool process (float* left, float* right, int n, const LimiterParams& params, bool inputSilent = false) noexcept;

    int getLookAhead() const noexcept { return lookAhead; }
    int ringSize() const noexcept { return mask + 1; }
    int getMeterPeriod() const noexcept { return meterPeriod; }
    bool isActive() const noexcept { return active; }
    // On, faded in and at rest in silence: a silent block with the settings
    // that settled it only moves the counters on (the position, the hold's
    // and box's places, the meter period and its entries, which are those of
    // silence), as its samples one by one would. Settled once a whole block
    // of silence, into rings that already held only silence, left every
    // smoothed setting, follower, envelope and hold as it found them, and
    // each box holds one value: each of them moves monotonically towards its
    // target, so one that held through a block is at its fixed point (a
    // follower may rest a unit or two below 1, where its step no longer moves it).
    bool isSettled() const noexcept { return settled; }
    int getMode() const noexcept { return mode; }

    // Display fields (plain reads from the editor).
    std::atomic<float> meterGainDb { 0.0f };
    std::atomic<float> meterPeakOut { 0.0f };
    std::array<LimiterMeterEntry, kMeterEntries> meterRing {};
    // Entries written so far. Unsigned and read by mask: it wraps after
    // 2^32 entries (about 124 days at 48 kHz) without leaving the ring.
    std::atomic<uint32_t> meterWrite { 0 };
    static constexpr uint32_t meterIndexMask = (uint32_t) kMeterEntries - 1;

    static float clampPlus12dB (float x) noexcept { return x > 3.981072f ? 3.981072f : (x < -3.981072f ? -3.981072f : x); }

private:
    struct StageConfig
    {
        int peakOffset = 0;
        bool truePeak = false;
        int boxcarLength = 1;
        int holdLength = 0;
        float attackCoef = 0.0f;
        float ceilingScale = 1.0f;
    };

    struct StageState
    {
        std::vector<float> dequeValues;
        std::vector<int64_t> dequePositions;
        int dequeHead = 0, dequeCount = 0;
        std::vector<float> box;
        double boxSum = 0.0;
        int boxIndex = 0;
        int64_t boxOnes = kBoxUnstarted;
        float followers[3] { 1.0f, 1.0f, 1.0f }; // normal, fast, slow
        float autoEnvelope = 0.0f;
        float truePeakHold = 0.0f;

        void reset() noexcept;
    };

    struct ChannelState
    {
        std::vector<float> raw, driven, staged, clipCorrection, clipDiff4x;
        StageState stages[2];
        int64_t lastClip = kNoClip;
    };

    static constexpr int64_t kBoxUnstarted = int64_t (1) << 30;
    static constexpr int64_t kNoClip = -1000000;

    int configure (const LimiterParams& params) noexcept;
    void reset (int numChannels, float ceiling) noexcept;
    void resetStages() noexcept;
    void restartMeters() noexcept;
    void processPosition (int64_t pos, int numChannels, float* gains, float* meterGains) noexcept;
    void computeStageGains (int stage, bool useStaged, int64_t pos, int64_t peakPos, int numChannels, float* out) noexcept;
    float detectPeak (StageState& state, const std::vector<float>& ring, int64_t peakPos, const StageConfig& k) noexcept;
    float smoothStageGain (StageState& state, int64_t pos, float requiredGain, const StageConfig& k) noexcept;
    void clipChannel (int channel, int64_t pos) noexcept;
    void publishMeters() noexcept;
    bool stageUsed (int stage) const noexcept;
    int boxLength (int stage) const noexcept;
    // The values a settled block must leave as it found them, bit for bit
    // (count of them in `used`), and the shape a settled state has.
    struct SettleImage
    {
        uint32_t words[64] {};
        int used = 0;
        bool operator== (const SettleImage& o) const noexcept;
    };
    SettleImage settleImage (int numChannels) const noexcept;
    bool restShape (int numChannels, const float* meterGains) const noexcept;
    void advanceSettled (int n) noexcept;
    void forgetSettling() noexcept;

    ChannelState channels[2];
    float ceilingGain = 1.0f;
    float link = 1.0f;
    float releaseCoef = 0.0f, fastCoef = 0.0f, slowCoef = 0.0f, autoCoef = 0.0f;
    bool autoRelease = true;
    StageConfig stage[2];
    int stage1Offset = 0;
    double sampleRate = 44100.0;
    int lookAhead = 66;
    int mask = 0;
    int mask4 = 0;
    int window = 0;
    int meterPeriod = 220;
    int64_t position = 0;
    // The +0 samples written in a row into the raw ring of silentChannels
    // channels while the limiter was off; a ring's length of them leaves only
    // +0 in it.
    int64_t silentRun = 0;
    int silentChannels = 0;
    // The +0 samples run in a row through the active path with runParams on
    // runChannels channels, and whether the state has settled (isSettled).
    int64_t activeSilentRun = 0;
    LimiterParams runParams;
    int runChannels = 0;
    bool settled = false;
    float restMeterGains[2] { 1.0f, 1.0f }; // the meters' gains of the last sample run
    float enableFade = 0.0f;
    float enableStep = 0.01f;
    float smoothCoef = 0.01f;
    float driveGain = 1.0f;
    float ceilingSmoothed = 1.0f;
    bool active = false;
    bool needsInit = true;
    int mode = 0;
    int meterCount = 0;
    float meterMinOut = 0.0f, meterMaxOut = 0.0f, meterMaxIn = 0.0f, meterMinGain = 1.0f;
    float peakScratch[64] {};
    float clipScratch[97] {};
};
} // namespace fenkpost
