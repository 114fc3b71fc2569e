#include "fx/FenkRezn8r.h"

#include <algorithm>
#include <cmath>

// The STFT frame of the REZN8R: analysis of the newest N input samples, the
// resonator bank of every active voice, the display snapshot and the
// overlap-add synthesis.

namespace fenkfx
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Plain complex product: std::complex's operator* goes through a library
// call for its NaN/Inf rules, far too slow for the resonator loop.
inline RezComplex cmul (RezComplex a, RezComplex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// i x z
inline RezComplex timesI (RezComplex z) noexcept { return { -z.imag(), z.real() }; }

// Resonator states store 0 for anything tiny or not finite.
inline RezComplex flushTiny (RezComplex z) noexcept
{
    const float m = std::abs (z.real()) + std::abs (z.imag());
    return (std::isfinite (m) && m >= 1.0e-24f) ? z : RezComplex {};
}

// Moves the stored entries of both channels by a whole number of bins:
// entries moved out are dropped, new ones start at zero.
void moveWholeBins (RezPartialState& s, int newFirst) noexcept
{
    const int diff = newFirst - s.firstBin;
    s.firstBin = newFirst;
    if (diff == 0)
        return;
    for (auto& ch : s.state)
    {
        if (std::abs (diff) > RezPartialState::maxBins - 1)
        {
            ch.fill (RezComplex {});
            continue;
        }
        std::array<RezComplex, RezPartialState::maxBins> moved {};
        for (int e = 0; e < RezPartialState::maxBins; ++e)
        {
            const int src = e + diff;
            if (src >= 0 && src < RezPartialState::maxBins)
                moved[(size_t) e] = ch[(size_t) src];
        }
        ch = moved;
    }
}
} // namespace

void Rezn8r::shiftPartialState (RezPartialState& s, double delta, int newFirst, int kernelLength) noexcept
{
    constexpr double pi = 3.141592653589793;
    // Taps for fractional offsets d = ceil(delta) - delta + n, n = 3 .. -4.
    std::array<double, 8> taps {};
    double sum = 0.0;
    const double frac = std::ceil (delta) - delta;
    for (int t = 0; t < 8; ++t)
    {
        const int n = 3 - t;
        const double d = frac + n;
        const double sinc = std::abs (d) < 1.0e-9 ? 1.0 : std::sin (pi * d) / (pi * d);
        const double win = std::abs (d) >= 4.0 ? 0.0 : 0.5 + 0.5 * std::cos (pi * d / 4.0);
        taps[(size_t) t] = sinc * win;
        sum += taps[(size_t) t];
    }
    if (std::abs (sum) > 1.0e-12)
        for (auto& t : taps)
            t /= sum;

    const int oldFirst = s.firstBin;
    const double angle = -(pi / 4.0) * delta;
    const RezComplex rot ((float) std::cos (angle), (float) std::sin (angle));
    const int k = std::clamp (kernelLength, 0, RezPartialState::maxBins);

    for (auto& ch : s.state)
    {
        // Alternate the sign by bin parity: a quarter-frame hop advances a
        // bin's phase by pi/2 per bin, which this removes before resampling.
        std::array<RezComplex, RezPartialState::maxBins> src {};
        for (int j = 0; j < RezPartialState::maxBins; ++j)
            src[(size_t) j] = ((oldFirst + j) & 1) ? -ch[(size_t) j] : ch[(size_t) j];

        std::array<RezComplex, RezPartialState::maxBins> out {};
        for (int e = 0; e < k; ++e)
        {
            const int w = newFirst + e;
            const int a = (int) std::floor ((double) w - delta - (double) oldFirst);
            RezComplex acc {};
            for (int t = 0; t < 8; ++t)
            {
                const int idx = a - (3 - t);
                if (idx >= 0 && idx < RezPartialState::maxBins)
                    acc += (float) taps[(size_t) t] * src[(size_t) idx];
            }
            if (w & 1)
                acc = -acc;
            out[(size_t) e] = flushTiny (cmul (acc, rot));
        }
        ch = out;
    }
    s.firstBin = newFirst;
}

// processFrame's steps: the frame's size, the table of the partial numbers
// (ratio, level, pole and input gain of each), the frame's settings, and the
// spectra the voices read and ring into.
struct Rezn8r::FrameRun
{
    explicit FrameRun (Rezn8r& owner) noexcept
        : rez (owner), p (owner.p), N (owner.frameN), half (owner.frameN / 2), sr (owner.sampleRate),
          hop (owner.hop), win (owner.windows[(size_t) owner.sizeIndex])
    {
    }

    // Where one partial's resonator sits on the frame's bins.
    struct Placement
    {
        double f = 0.0;  // Hz
        double I = 0.0;  // its bin position
        double bw = 0.0; // its kernel's width in bins
        int K = 0;       // the kernel's bins
    };

    bool countVoices() noexcept;
    void analyse() noexcept;
    void buildPartialTable() noexcept;
    void takeSettings() noexcept;
    float exciteOrRelease (RezVoice& v, bool& ended) noexcept;
    void resetUnusedPartials (RezVoice& v) const noexcept;
    double partialHz (RezPartialState& st, float voiceHz, int k, int u) const noexcept;
    bool place (RezPartialState& st, Placement& at) const noexcept;
    float kernelWeights (RezPartialState& st, const Placement& at, std::array<float, RezPartialState::maxBins>& kw) const noexcept;
    float ring (RezPartialState& st, const Placement& at, const std::array<float, RezPartialState::maxBins>& kw, int k,
                float beta) const noexcept;
    void addToSpectra (const RezPartialState& st, int last, float gain, int k, int u) noexcept;
    void ringVoice (RezVoice& v, float excite) noexcept;
    void synthesise() noexcept;

    Rezn8r& rez;
    const RezParams& p;
    const int N, half;
    const double sr;
    const int32_t hop;
    const std::vector<float>& win;

    // The voices.
    int activeHeld = 0;
    bool anyActive = false;

    // The partial table: partial numbers 1 .. P.
    int P = 0;
    float stretchPower = 1.0f;
    std::array<float, 65> ratio {}, amp {}, pole {}, inputGain {};
    float nAmp = 1.0f, nUni = 1.0f, nNotes = 1.0f;

    // The frame's settings.
    float s = 1.0f; // the shift ratio
    bool shiftMoved = false;
    float driftDepth = 0.0f, gd = 0.0f, noiseScale = 1.0f;
    float detune = 0.0f, spread = 0.0f, releaseFall = 1.0f;
    double binsPerHz = 0.0, widthFactor = 0.0;
    float frameEnergyScale = 0.0f;
};

// The voices that sound and those held; false where none sounds.
__attribute__ ((always_inline)) inline bool Rezn8r::FrameRun::countVoices() noexcept
{
    for (const auto& v : rez.voices)
    {
        anyActive = anyActive || v.active;
        activeHeld += (v.active && v.held) ? 1 : 0;
    }
    return anyActive;
}

// Analysis: one complex transform carries both channels (L + iR).
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::analyse() noexcept
{
    for (int j = 0; j < N; ++j)
    {
        const int r = (rez.inputPos + j) & (N - 1);
        rez.fftIn[(size_t) j] = RezComplex (win[(size_t) j] * rez.inRingL[(size_t) r], win[(size_t) j] * rez.inRingR[(size_t) r]);
    }
    rez.ffts[(size_t) rez.sizeIndex]->perform (rez.fftIn.data(), rez.fftOut.data(), false);
    for (int k = 0; k <= half; ++k)
    {
        const RezComplex zk = rez.fftOut[(size_t) k];
        const RezComplex zc = std::conj (rez.fftOut[(size_t) ((N - k) & (N - 1))]);
        rez.specL[(size_t) k] = 0.5f * (zk + zc);
        rez.specR[(size_t) k] = -0.5f * timesI (zk - zc); // (Z[k] - conj Z[N-k]) / 2i
    }
    std::fill (rez.resL.begin(), rez.resL.begin() + half + 1, RezComplex {});
    std::fill (rez.resR.begin(), rez.resR.begin() + half + 1, RezComplex {});
}

// The partial budget (beyond 8 held notes the partials per note drop) and
// each partial number's ratio, level, pole and input gain.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::buildPartialTable() noexcept
{
    P = p.partials;
    if (activeHeld > 8)
        P = std::min (P, std::max (2, (int) std::floor (8.0 * P / activeHeld)));

    stretchPower = 1.0f + 0.15f * std::clamp (finiteOrZero (p.stretch), -1.0f, 1.0f);
    const float tilt = std::clamp (finiteOrZero (p.tilt), -24.0f, 24.0f);
    const float oddEven = std::clamp (finiteOrZero (p.oddEven), -1.0f, 1.0f);
    const float bloom = std::clamp (finiteOrZero (p.bloom), -1.0f, 1.0f);
    const bool useTimbre = p.timbre != 0 && p.timbreGains != nullptr;
    const double decay = p.decay > 20.0f ? 600.0 : std::clamp ((double) finiteOrZero (p.decay), 0.05, 20.0);

    double ampSquares = 0.0;
    for (int k = 1; k <= P; ++k)
    {
        ratio[(size_t) k] = std::pow ((float) k, stretchPower);
        float parity = 1.0f;
        if (oddEven > 0.0f && (k & 1))
            parity = 1.0f - oddEven;
        else if (oddEven < 0.0f && ! (k & 1))
            parity = 1.0f + oddEven;
        const float t = useTimbre ? std::clamp (finiteOrZero (p.timbreGains[k - 1]), 0.0f, 1.0f) : 1.0f;
        float a = std::pow (10.0f, std::log2 ((float) k) * tilt / 20.0f) * parity * t;
        if (a < 0.001f)
            a = 0.0f;
        amp[(size_t) k] = a;
        ampSquares += (double) a * a;

        if (p.freeze)
        {
            pole[(size_t) k] = 0.999999f;
            inputGain[(size_t) k] = 0.0f;
        }
        else
        {
            const double T = std::clamp (decay * std::pow ((double) k, 0.8 * bloom), 0.02, 600.0);
            const double pl = std::exp (-(double) hop * std::log (1000.0) / (sr * T));
            pole[(size_t) k] = (float) pl;
            inputGain[(size_t) k] = (float) (12.0 * std::sqrt (std::max ((1.0 + pl) * (1.0 - pl), 1.0e-9)));
        }
    }
    nAmp = (float) (1.0 / std::sqrt (std::max (ampSquares, 0.25)));
    nUni = 1.0f / std::sqrt ((float) p.unison);
    nNotes = 1.0f / std::sqrt ((float) std::max (activeHeld, 1));
}

// The shift, width, drift, detune, spread and release of the frame.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::takeSettings() noexcept
{
    s = std::pow (2.0f, std::clamp (finiteOrZero (p.shift), -24.0f, 24.0f) / 12.0f);
    shiftMoved = s != rez.previousShift;
    rez.previousShift = s;

    const float width = std::clamp (finiteOrZero (p.width), 0.0f, 1.0f);
    const double widthCents = 100.0 * width * width;
    driftDepth = 25.0f * std::clamp (finiteOrZero (p.drift), 0.0f, 1.0f);
    gd = (float) (1.0 - std::exp (-twoPi * std::clamp ((double) p.driftRate, 0.01, 20.0) * hop / sr));
    noiseScale = 1.0f / std::sqrt (std::max (gd / (2.0f - gd) / 3.0f, 1.0e-6f));
    detune = p.detune >= 0.0f ? std::min (p.detune, 50.0f) : 0.0f;
    spread = std::clamp (finiteOrZero (p.spread), 0.0f, 1.0f);
    releaseFall = (float) std::exp (-(double) hop * std::log (1000.0) / (sr * std::max ((double) p.voiceRelease, 1.0e-3)));
    binsPerHz = (double) N / sr;
    widthFactor = std::pow (2.0, widthCents / 1200.0) - 1.0;
    frameEnergyScale = 16.0f / ((float) N * (float) N * 0.2205f);
}

// A held voice's excitation this frame (after its strum delay), or a
// released one's fall; ended where the fall took it below the floor.
__attribute__ ((always_inline)) inline float Rezn8r::FrameRun::exciteOrRelease (RezVoice& v, bool& ended) noexcept
{
    float excite = 0.0f;
    if (v.held)
    {
        if (v.strumFrames < 1 && ! p.freeze)
            excite = nNotes;
        if (v.strumFrames > 0)
            --v.strumFrames;
    }
    else if (! p.freeze)
    {
        v.level *= releaseFall;
        if (v.level < 0.001f)
        {
            v.active = 0;
            v.held = 0;
            v.noteId = -1;
            ended = true;
        }
    }
    return excite;
}

// Partials past the budget, the unison or a zero level start afresh when
// they come back.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::resetUnusedPartials (RezVoice& v) const noexcept
{
    for (int k = 1; k <= 64; ++k)
        for (int u = 0; u < 4; ++u)
            if (k > P || u >= p.unison || amp[(size_t) std::min (k, 64)] <= 0.0f)
                v.partials[4 * (k - 1) + u].reset = 1;
}

// Partial k of unison voice u: its detune and drift in cents, and the
// frequency (raised by octaves above two bins).
__attribute__ ((always_inline)) inline double Rezn8r::FrameRun::partialHz (RezPartialState& st, float voiceHz, int k, int u) const noexcept
{
    float cents = p.unison >= 2 ? (2.0f * u / (float) (p.unison - 1) - 1.0f) * detune : 0.0f;
    if (driftDepth > 0.0f)
    {
        auto x = st.rng;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        st.rng = x;
        const float noise = (float) (x >> 8) * (1.0f / 8388608.0f) - 1.0f;
        st.driftValue += gd * (noise - st.driftValue);
        cents += std::clamp (0.5f * noiseScale * st.driftValue, -2.5f, 2.5f) * driftDepth;
    }

    double f = (double) s * voiceHz * ratio[(size_t) k] * std::pow (2.0, cents / 1200.0);
    for (int raise = 0; raise < 4 && f * binsPerHz < 2.0; ++raise)
        f *= 2.0;
    return f;
}

// The partial's kernel on the bins, its state started, resampled or moved to
// follow it; false where it lies outside the usable bins (it then starts
// afresh when it comes back).
__attribute__ ((always_inline)) inline bool Rezn8r::FrameRun::place (RezPartialState& st, Placement& at) const noexcept
{
    at.bw = std::max (widthFactor * at.f * binsPerHz, 0.55);
    const int H = std::clamp ((int) std::ceil (2.2 * at.bw), 3, 12);
    at.K = 2 * H + 1;
    at.I = at.f * binsPerHz;
    const double I = at.I;
    if (I < 2.0 || I > half - 3)
    {
        st.reset = 1;
        return false;
    }

    const int c = (int) std::floor (I + 0.5);
    if (st.reset)
    {
        for (auto& ch : st.state)
            ch.fill (RezComplex {});
        st.binPosition = I;
        st.firstBin = c - H;
        st.reset = 0;
    }
    else if ((p.repitch || shiftMoved) && std::abs (I - st.binPosition) >= 0.2)
    {
        shiftPartialState (st, I - st.binPosition, c - H, at.K);
        st.binPosition = I;
    }
    else if (c - H != st.firstBin)
    {
        moveWholeBins (st, c - H);
    }
    return true;
}

// Kernel: a Gaussian over the K bins around the partial; its norm counts all
// K, including bins outside the usable range (whose states are cleared).
// Returns the norm.
__attribute__ ((always_inline)) inline float Rezn8r::FrameRun::kernelWeights (RezPartialState& st, const Placement& at,
                                       std::array<float, RezPartialState::maxBins>& kw) const noexcept
{
    float kwSquares = 0.0f;
    for (int e = 0; e < RezPartialState::maxBins; ++e)
    {
        const int b = st.firstBin + e;
        if (e >= at.K || b < 1 || b >= half)
        {
            st.state[0][(size_t) e] = {};
            st.state[1][(size_t) e] = {};
        }
        if (e >= at.K)
            continue;
        const double d = ((double) b - at.I) / at.bw;
        const float x = (float) (20.48 * d * d);
        float g = 0.0f;
        if (x < 255.0f)
        {
            const int i0 = (int) x;
            const float fr = x - (float) i0;
            const float g1 = i0 + 1 < 255 ? rez.gaussian[(size_t) i0 + 1] : 0.0f;
            g = rez.gaussian[(size_t) i0] + (g1 - rez.gaussian[(size_t) i0]) * fr;
        }
        kw[(size_t) e] = g;
        kwSquares += g * g;
    }
    return 1.0f / std::sqrt (std::max (kwSquares / 1.6f, 1.0f));
}

// The resonators of the kernel's bins take one hop and the frame's input;
// returns their energy.
__attribute__ ((always_inline)) inline float Rezn8r::FrameRun::ring (RezPartialState& st, const Placement& at,
                              const std::array<float, RezPartialState::maxBins>& kw, int k, float beta) const noexcept
{
    const double theta = std::fmod (twoPi * at.f * hop / sr, twoPi);
    const RezComplex rho ((float) (pole[(size_t) k] * std::cos (theta)), (float) (pole[(size_t) k] * std::sin (theta)));
    const int last = std::min (at.K, RezPartialState::maxBins);
    float energy = 0.0f;
    for (int e = 0; e < last; ++e)
    {
        const int b = st.firstBin + e;
        if (b < 1 || b >= half)
            continue;
        auto& sl = st.state[0][(size_t) e];
        auto& sr2 = st.state[1][(size_t) e];
        const float wb = beta * kw[(size_t) e];
        sl = flushTiny (cmul (rho, sl) + wb * rez.specL[(size_t) b]);
        sr2 = flushTiny (cmul (rho, sr2) + wb * rez.specR[(size_t) b]);
        energy += 0.5f * (std::norm (sl) + std::norm (sr2));
    }
    return energy;
}

// The kernel's bins into the output spectra, the spread moving their mid to
// one side.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::addToSpectra (const RezPartialState& st, int last, float gain, int k, int u) noexcept
{
    const float sign = ((k & 1) ? -1.0f : 1.0f) * ((u & 1) ? -1.0f : 1.0f);
    // sign -1: the mid rings on the left; +1: on the right.
    const float toLeft = sign < 0.0f ? 1.41421356f : 0.0f;
    const float toRight = sign < 0.0f ? 0.0f : 1.41421356f;
    // (The spectra and weights held apart from the record, so that the
    // stores into the spectra leave them in registers.)
    RezComplex* const resL = rez.resL.data();
    RezComplex* const resR = rez.resR.data();
    const float own = 1.0f - spread, midL = spread * toLeft, midR = spread * toRight;
    for (int e = 0; e < last; ++e)
    {
        const int b = st.firstBin + e;
        if (b < 1 || b >= half)
            continue;
        const RezComplex sl = st.state[0][(size_t) e];
        const RezComplex sr2 = st.state[1][(size_t) e];
        const RezComplex mid = 0.5f * (sl + sr2);
        resL[b] += gain * (own * sl + midL * mid);
        resR[b] += gain * (own * sr2 + midR * mid);
    }
}

// Every partial of a sounding voice through the frame.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::ringVoice (RezVoice& v, float excite) noexcept
{
    for (int k = 1; k <= P; ++k)
    {
        if (amp[(size_t) k] <= 0.0f)
            continue;
        for (int u = 0; u < p.unison; ++u)
        {
            auto& st = v.partials[4 * (k - 1) + u];
            Placement at;
            at.f = partialHz (st, v.frequency, k, u);
            if (! place (st, at))
                continue;
            std::array<float, RezPartialState::maxBins> kw {};
            const float kernelNorm = kernelWeights (st, at, kw);
            const float beta = kernelNorm * excite * inputGain[(size_t) k];
            const float energy = ring (st, at, kw, k, beta);
            const float gain = amp[(size_t) k] * nAmp * nUni * v.level / std::sqrt (1.0f + energy * frameEnergyScale);
            addToSpectra (st, std::min (at.K, RezPartialState::maxBins), gain, k, u);
        }
    }
}

// Synthesis: both spectra packed into one inverse transform, overlap-added
// into the output rings.
__attribute__ ((always_inline)) inline void Rezn8r::FrameRun::synthesise() noexcept
{
    rez.fftIn[0] = {};
    rez.fftIn[(size_t) half] = {};
    for (int k = 1; k < half; ++k)
    {
        rez.fftIn[(size_t) k] = rez.resL[(size_t) k] + timesI (rez.resR[(size_t) k]);
        rez.fftIn[(size_t) (N - k)] = std::conj (rez.resL[(size_t) k]) + timesI (std::conj (rez.resR[(size_t) k]));
    }
    rez.ffts[(size_t) rez.sizeIndex]->perform (rez.fftIn.data(), rez.fftOut.data(), true); // scales by 1/N

    // Hann analysis and synthesis windows at a quarter-frame hop sum to 3/2.
    constexpr float olaGain = 2.0f / 3.0f;
    for (int j = 0; j < N; ++j)
    {
        const int w = (rez.outputPos + j) & (N - 1);
        rez.outRingL[(size_t) w] += olaGain * win[(size_t) j] * rez.fftOut[(size_t) j].real();
        rez.outRingR[(size_t) w] += olaGain * win[(size_t) j] * rez.fftOut[(size_t) j].imag();
    }
}

void Rezn8r::processFrame() noexcept
{
    FrameRun run (*this);
    if (! run.countVoices())
    {
        if (ui.request.load (std::memory_order_relaxed) != 0)
            publishSnapshot (0, 1.0f, 1.0f, nullptr);
        return;
    }
    run.analyse();
    run.buildPartialTable();
    run.takeSettings();
    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        bool ended = false;
        const float excite = run.exciteOrRelease (v, ended);
        if (ended)
            continue;
        run.resetUnusedPartials (v);
        run.ringVoice (v, excite);
    }
    if (ui.request.load (std::memory_order_relaxed) != 0)
    {
        // A copy, so that the record's address stays within this function
        // (its values then stay in registers through the loops).
        const auto amp = run.amp;
        publishSnapshot (run.P, run.stretchPower, run.s, amp.data());
    }
    run.synthesise();
}
} // namespace fenkfx
