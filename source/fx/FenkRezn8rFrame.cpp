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

void Rezn8r::processFrame() noexcept
{
    const int N = frameN;
    const int half = N / 2;
    const double sr = sampleRate;

    int activeHeld = 0;
    bool anyActive = false;
    for (const auto& v : voices)
    {
        anyActive = anyActive || v.active;
        activeHeld += (v.active && v.held) ? 1 : 0;
    }
    if (! anyActive)
    {
        if (ui.request.load (std::memory_order_relaxed) != 0)
            publishSnapshot (0, 1.0f, 1.0f, nullptr);
        return;
    }

    // Analysis: one complex transform carries both channels (L + iR).
    const auto& win = windows[(size_t) sizeIndex];
    for (int j = 0; j < N; ++j)
    {
        const int r = (inputPos + j) & (N - 1);
        fftIn[(size_t) j] = RezComplex (win[(size_t) j] * inRingL[(size_t) r], win[(size_t) j] * inRingR[(size_t) r]);
    }
    ffts[(size_t) sizeIndex]->perform (fftIn.data(), fftOut.data(), false);
    for (int k = 0; k <= half; ++k)
    {
        const RezComplex z = fftOut[(size_t) k];
        const RezComplex zc = std::conj (fftOut[(size_t) ((N - k) & (N - 1))]);
        specL[(size_t) k] = 0.5f * (z + zc);
        specR[(size_t) k] = -0.5f * timesI (z - zc); // (Z[k] - conj Z[N-k]) / 2i
    }
    std::fill (resL.begin(), resL.begin() + half + 1, RezComplex {});
    std::fill (resR.begin(), resR.begin() + half + 1, RezComplex {});

    // Partial budget: beyond 8 held notes the partials per note drop.
    int P = p.partials;
    if (activeHeld > 8)
        P = std::min (P, std::max (2, (int) std::floor (8.0 * P / activeHeld)));

    const float stretchPower = 1.0f + 0.15f * std::clamp (finiteOrZero (p.stretch), -1.0f, 1.0f);
    const float tilt = std::clamp (finiteOrZero (p.tilt), -24.0f, 24.0f);
    const float oddEven = std::clamp (finiteOrZero (p.oddEven), -1.0f, 1.0f);
    const float bloom = std::clamp (finiteOrZero (p.bloom), -1.0f, 1.0f);
    const bool useTimbre = p.timbre != 0 && p.timbreGains != nullptr;
    const double decay = p.decay > 20.0f ? 600.0 : std::clamp ((double) finiteOrZero (p.decay), 0.05, 20.0);

    std::array<float, 65> ratio {}, amp {}, pole {}, inputGain {};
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
    const float nAmp = (float) (1.0 / std::sqrt (std::max (ampSquares, 0.25)));
    const float nUni = 1.0f / std::sqrt ((float) p.unison);
    const float nNotes = 1.0f / std::sqrt ((float) std::max (activeHeld, 1));

    const float s = std::pow (2.0f, std::clamp (finiteOrZero (p.shift), -24.0f, 24.0f) / 12.0f);
    const bool shiftMoved = s != previousShift;
    previousShift = s;

    const float width = std::clamp (finiteOrZero (p.width), 0.0f, 1.0f);
    const double widthCents = 100.0 * width * width;
    const float driftDepth = 25.0f * std::clamp (finiteOrZero (p.drift), 0.0f, 1.0f);
    const float gd = (float) (1.0 - std::exp (-twoPi * std::clamp ((double) p.driftRate, 0.01, 20.0) * hop / sr));
    const float noiseScale = 1.0f / std::sqrt (std::max (gd / (2.0f - gd) / 3.0f, 1.0e-6f));
    const float detune = p.detune >= 0.0f ? std::min (p.detune, 50.0f) : 0.0f;
    const float spread = std::clamp (finiteOrZero (p.spread), 0.0f, 1.0f);
    const float releaseFall = (float) std::exp (-(double) hop * std::log (1000.0) / (sr * std::max ((double) p.voiceRelease, 1.0e-3)));
    const double binsPerHz = (double) N / sr;
    const double widthFactor = std::pow (2.0, widthCents / 1200.0) - 1.0;
    const float frameEnergyScale = 16.0f / ((float) N * (float) N * 0.2205f);

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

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
                continue;
            }
        }

        for (int k = 1; k <= 64; ++k)
            for (int u = 0; u < 4; ++u)
                if (k > P || u >= p.unison || amp[(size_t) std::min (k, 64)] <= 0.0f)
                    v.partials[4 * (k - 1) + u].reset = 1;

        for (int k = 1; k <= P; ++k)
        {
            if (amp[(size_t) k] <= 0.0f)
                continue;
                        for (int u = 0; u < p.unison; ++u)
            {
                auto& st = v.partials[4 * (k - 1) + u];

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

                double f = (double) s * v.frequency * ratio[(size_t) k] * std::pow (2.0, cents / 1200.0);
                for (int raise = 0; raise < 4 && f * binsPerHz < 2.0; ++raise)
                    f *= 2.0;

                const double bw = std::max (widthFactor * f * binsPerHz, 0.55);
                const int H = std::clamp ((int) std::ceil (2.2 * bw), 3, 12);
                const int K = 2 * H + 1;
                const double I = f * binsPerHz;
                if (I < 2.0 || I > half - 3)
                {
                    st.reset = 1;
                    continue;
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
                    shiftPartialState (st, I - st.binPosition, c - H, K);
                    st.binPosition = I;
                }
                else if (c - H != st.firstBin)
                {
                    moveWholeBins (st, c - H);
                }

                // Kernel: a Gaussian over the K bins around the partial; its
                // norm counts all K, including bins outside the usable range.
                std::array<float, RezPartialState::maxBins> kw {};
                float kwSquares = 0.0f;
                for (int e = 0; e < RezPartialState::maxBins; ++e)
                {
                    const int b = st.firstBin + e;
                    if (e >= K || b < 1 || b >= half)
                    {
                        st.state[0][(size_t) e] = {};
                        st.state[1][(size_t) e] = {};
                    }
                    if (e >= K)
                        continue;
                    const double d = ((double) b - I) / bw;
                    const float x = (float) (20.48 * d * d);
                    float g = 0.0f;
                    if (x < 255.0f)
                    {
                        const int i0 = (int) x;
                        const float fr = x - (float) i0;
                        const float g1 = i0 + 1 < 255 ? gaussian[(size_t) i0 + 1] : 0.0f;
                        g = gaussian[(size_t) i0] + (g1 - gaussian[(size_t) i0]) * fr;
                    }
                    kw[(size_t) e] = g;
                    kwSquares += g * g;
                }
                const float kernelNorm = 1.0f / std::sqrt (std::max (kwSquares / 1.6f, 1.0f));

                const double theta = std::fmod (twoPi * f * hop / sr, twoPi);
                const RezComplex rho ((float) (pole[(size_t) k] * std::cos (theta)), (float) (pole[(size_t) k] * std::sin (theta)));
                const float beta = kernelNorm * excite * inputGain[(size_t) k];

                const int last = std::min (K, RezPartialState::maxBins);
                float energy = 0.0f;
                for (int e = 0; e < last; ++e)
                {
                    const int b = st.firstBin + e;
                    if (b < 1 || b >= half)
                        continue;
                    auto& sl = st.state[0][(size_t) e];
                    auto& sr2 = st.state[1][(size_t) e];
                    const float wb = beta * kw[(size_t) e];
                    sl = flushTiny (cmul (rho, sl) + wb * specL[(size_t) b]);
                    sr2 = flushTiny (cmul (rho, sr2) + wb * specR[(size_t) b]);
                    energy += 0.5f * (std::norm (sl) + std::norm (sr2));
                }

                const float gain = amp[(size_t) k] * nAmp * nUni * v.level / std::sqrt (1.0f + energy * frameEnergyScale);
                const float sign = ((k & 1) ? -1.0f : 1.0f) * ((u & 1) ? -1.0f : 1.0f);
                // sign -1: the mid rings on the left; +1: on the right.
                const float toLeft = sign < 0.0f ? 1.41421356f : 0.0f;
                const float toRight = sign < 0.0f ? 0.0f : 1.41421356f;
                for (int e = 0; e < last; ++e)
                {
                    const int b = st.firstBin + e;
                    if (b < 1 || b >= half)
                        continue;
                    const RezComplex sl = st.state[0][(size_t) e];
                    const RezComplex sr2 = st.state[1][(size_t) e];
                    const RezComplex mid = 0.5f * (sl + sr2);
                    resL[(size_t) b] += gain * ((1.0f - spread) * sl + spread * toLeft * mid);
                    resR[(size_t) b] += gain * ((1.0f - spread) * sr2 + spread * toRight * mid);
                }
            }
        }
    }

    if (ui.request.load (std::memory_order_relaxed) != 0)
        publishSnapshot (P, stretchPower, s, amp.data());

    // Synthesis: pack both spectra into one inverse transform.
    fftIn[0] = {};
    fftIn[(size_t) half] = {};
    for (int k = 1; k < half; ++k)
    {
        fftIn[(size_t) k] = resL[(size_t) k] + timesI (resR[(size_t) k]);
        fftIn[(size_t) (N - k)] = std::conj (resL[(size_t) k]) + timesI (std::conj (resR[(size_t) k]));
    }
    ffts[(size_t) sizeIndex]->perform (fftIn.data(), fftOut.data(), true); // scales by 1/N

    // Hann analysis and synthesis windows at a quarter-frame hop sum to 3/2.
    constexpr float olaGain = 2.0f / 3.0f;
    for (int j = 0; j < N; ++j)
    {
        const int w = (outputPos + j) & (N - 1);
        outRingL[(size_t) w] += olaGain * win[(size_t) j] * fftOut[(size_t) j].real();
        outRingR[(size_t) w] += olaGain * win[(size_t) j] * fftOut[(size_t) j].imag();
    }
}
} // namespace fenkfx
