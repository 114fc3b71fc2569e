/*
 * Smears sound with two layers in series: windowed grains read from a recent-input ring, and a
 * spectral stretch that analyses the grains' own output. process writes the input plus feedback,
 * sums the grains into a second ring and calls spectralFrame whenever half a frame has been used
 * up. spectralFrame takes magnitudes at a slowly moving read position, gives them random phases
 * and overlap-adds the result. Ring indices and sampleClock advance together from zero, so a clock
 * position modulo the ring length finds its sample. prepare must run before process, which
 * otherwise returns without touching the audio.
 */
#include "fx/FenkSmear.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr int fadeSamples = 256;
constexpr int spectralBins = 512;
// The 512 log-spaced points in estimatePitchRatio cover 7 octaves, and 511 / 7 = 73, so a shift of
// 73 points is one octave.
constexpr int octaveLags = 73;

// Read positions go negative while the clock is young, and % keeps the sign: -1 in a ring of 65536
// must become 65535.
inline int wrapIndex (int64_t i, int length) noexcept
{
    auto r = (int) (i % (int64_t) length);
    return r < 0 ? r + length : r;
}
} // namespace

Smear::Smear()
{
    // Sized for the largest frame, so buildWindow can run again inside process without allocating.
    const size_t half = (size_t) maxFrame / 2;
    window.assign ((size_t) maxFrame, 0.0f);
    normaliser.assign (half, 0.0f);
    buildWindow();
}

void Smear::prepare (double newRate)
{
    sampleRate = validRate (newRate);
    // Orders 10 to 14 give transforms of 1024 to 16384 points. They do not depend on the sample
    // rate, so a repeated prepare keeps them.
    for (int i = 0; i < 5; ++i)
        if (ffts[(size_t) i] == nullptr)
            ffts[(size_t) i] = std::make_unique<juce::dsp::FFT> (10 + i);

    const auto inLength = (size_t) std::max (65536L, std::lround (2.0 * sampleRate));
    const auto outLength = (size_t) std::max (65536L, std::lround (4.0 * sampleRate));
    inL.assign (inLength, 0.0f);
    inR.assign (inLength, 0.0f);
    outRingL.assign (outLength, 0.0f);
    outRingR.assign (outLength, 0.0f);

    const size_t half = (size_t) maxFrame / 2;
    // The real-only transforms work in place and need room for twice the frame length.
    work.assign (2 * (size_t) maxFrame, 0.0f);
    frame.assign ((size_t) maxFrame, 0.0f);
    scratch.assign (half + 1, 0.0f);
    for (auto* v : { &overlapL, &overlapR, &specOutL, &specOutR })
        v->assign (half, 0.0f);
    for (auto* v : { &magNewL, &magNewR, &magOldL, &magOldR })
        v->assign (half + 1, 0.0f);

    double sumSquares = 0.0;
    for (size_t i = 0; i < hann.size(); ++i)
    {
        hann[i] = (float) ((1.0 - std::cos (2.0 * pi * (double) i / 255.0)) * 0.5);
        sumSquares += (double) hann[i] * hann[i];
    }
    // Makes up for the level the grain window takes away: a Hann mean square of about 3/8 gives a
    // gain of about 1.63.
    hannGain = (float) std::clamp (1.0 / std::sqrt (std::max (sumSquares / (double) hann.size(), 1.0e-4)), 1.0, 3.0);
    toneCoeff = (float) std::exp (-2.0 * pi * 900.0 / sampleRate);

    // Set before buildWindow and reset: the first shapes the window for this size, the second
    // copies the index into requestedSize.
    sizeIndex = 2;
    buildWindow();
    reset();
}

void Smear::reset() noexcept
{
    inWrite = outWrite = 0;
    for (auto& g : grains) g = Grain {};
    samplesToGrain = 64;
    grainRate = 4.0f;
    sampleClock = 0.0;
    for (auto* v : { &inL, &inR, &outRingL, &outRingR })
        std::fill (v->begin(), v->end(), 0.0f);
    clearSpectral();
    readPos = previousPos = 0.0;
    toneLp = {};
    feedbackSample = {};
    previousOut = {};
    fadeValue = 1.0f;
    fadeState = 0;
    fadeCount = 0;
    requestedSize = sizeIndex;
    for (auto* s : { &mixS, &feedbackS, &toneS, &gainS })
        s->reset (sampleRate);
    smoothersStarted = false;
}

void Smear::clearSpectral() noexcept
{
    for (auto* v : { &overlapL, &overlapR, &specOutL, &specOutR })
        std::fill (v->begin(), v->end(), 0.0f);
    // At least half of any frame size, so the next sample in process calls for a fresh spectral
    // frame.
    specRead = 16384;
    fadeFramesLeft = 0;
    fadeFrames = 6;
    pitchRatio = 1.0f;
    estimatePending = false;
}

int Smear::activeGrainCount() const noexcept
{
    int count = 0;
    for (const auto& g : grains) count += g.active != 0 ? 1 : 0;
    return count;
}

float Smear::grainRateFor (const SmearParams& p, double bpm) noexcept
{
    if (p.syncOn)
    {
        double beats = 4.0 * std::max (p.syncNum, 1) / (double) std::max (p.syncDen, 1);
        if (p.syncMultExp != 0)
            beats /= std::pow (2.0, (double) p.syncMultExp);
        const double tempo = (std::isfinite (bpm) && bpm > 0.0) ? bpm : 120.0;
        return (float) std::clamp ((tempo / 60.0) / std::max (beats, 1.0e-4), 2.0, 150.0);
    }
    return std::isfinite (p.density) ? std::clamp (p.density, 2.0f, 150.0f) : 4.0f;
}

void Smear::buildWindow() noexcept
{
    const int n = frameSize(), h = n / 2;
    for (int i = 0; i < n; ++i)
    {
        const double b = 2.0 * i / (double) (n - 1) - 1.0;
        window[(size_t) i] = (float) std::pow (std::max (1.0 - b * b, 0.0), 1.25);
    }
    for (int i = 0; i < h; ++i)
    {
        const double a = window[(size_t) i], b = window[(size_t) (i + h)];
        // Overlapping halves carry random phases, so their powers add, not their amplitudes.
        // Dividing by the root of the summed squares keeps the level even: midway both window
        // values are about 0.698 and the factor is 1.013.
        normaliser[(size_t) i] = (float) (1.0 / std::sqrt (std::max (a * a + b * b, 1.0e-6)));
    }
}

void Smear::startGrain (double rate) noexcept
{
    Grain* slot = nullptr;
    for (auto& g : grains)
        if (g.active == 0) { slot = &g; break; }
    // With every slot busy the new grain is dropped, so no running grain is cut off with a click.
    if (slot == nullptr)
        return;

    const double n = (double) frameSize();
    const double u1 = grainGen.next(), u2 = grainGen.next();
    // A grain reads at normal speed, so d stays its delay for its whole life. With n = 4096 and u1
    // in 0..1 it lies between about 4557 and 5786 samples. The next line keeps it within what the
    // ring still holds.
    double d = 1.2 * n + 256.0 + 0.3 * n * (u1 - 0.5);
    d = std::min (d, std::max ((double) inL.size() - n - 256.0, n + 257.0));
    // The average number of grains sounding at once. Their levels are taken to add as powers,
    // hence the square root: 4096 samples at 48 kHz and 100 grains per second give 8.5, and k is
    // about 0.56. The floor of 0.3 limits k to about 3 for sparse grains.
    const double overlap = std::max (n / sampleRate * rate, 0.3);
    const double k = hannGain / std::sqrt (overlap);
    // An equal-power pan near the centre: with u2 in 0..1 the angle stays between 33.75 and 56.25
    // degrees, so neither gain exceeds about 0.83.
    const double theta = (std::clamp ((u2 - 0.5) * 0.5, -1.0, 1.0) + 1.0) * pi / 4.0;

    slot->active = 1;
    slot->readPos = sampleClock - d;
    slot->phase = 0.0f;
    slot->increment = 1.0f / (float) std::max (n, 64.0);
    slot->leftGain = (float) (k * std::cos (theta));
    slot->rightGain = (float) (k * std::sin (theta));
}

// Overwrites work and leaves n / 2 + 1 magnitudes in m, with DC set to zero.
void Smear::analyseMagnitudes (const std::vector<float>& ring, double position, float* m) noexcept
{
    const int n = frameSize(), ringLength = (int) ring.size();
    const auto start = (int64_t) std::floor (position);
    int idx = wrapIndex (start, ringLength);
    for (int i = 0; i < n; ++i)
    {
        work[(size_t) i] = ring[(size_t) idx] * window[(size_t) i];
        if (++idx >= ringLength) idx = 0;
    }
    std::fill (work.begin() + n, work.begin() + 2 * n, 0.0f);
    fft().performRealOnlyForwardTransform (work.data(), true);
    m[0] = 0.0f;
    for (int k = 1; k <= n / 2; ++k)
    {
        const float re = work[(size_t) (2 * k)], im = work[(size_t) (2 * k + 1)];
        m[k] = finiteOrZero (std::sqrt (re * re + im * im));
    }
}

void Smear::synthesiseRandomPhase (const float* m, Lcg& generator) noexcept
{
    const int n = frameSize(), h = n / 2;
    auto* c = work.data();
    c[0] = c[1] = 0.0f;
    for (int k = 1; k < h; ++k)
    {
        const double phi = 2.0 * pi * (double) generator.next();
        const auto re = (float) (m[k] * std::cos (phi)), im = (float) (m[k] * std::sin (phi));
        c[2 * k] = re;
        c[2 * k + 1] = im;
        // The upper half mirrors the lower one as complex conjugates, which is what makes the
        // inverse transform real.
        c[2 * (n - k)] = re;
        c[2 * (n - k) + 1] = -im;
    }
    generator.next();
    // The bin at half the sample rate must be real, so its random phase is reduced to a random
    // sign.
    c[2 * h] = (generator.last & (1u << 30)) != 0 ? m[h] : -m[h];
    c[2 * h + 1] = 0.0f;
    fft().performRealOnlyInverseTransform (c);
    // Windowed a second time, because random phases spread the energy over the whole frame and its
    // ends would otherwise jump.
    for (int i = 0; i < n; ++i)
        frame[(size_t) i] = finiteOrZero (window[(size_t) i] * c[i]);
}

void Smear::overlapAdd (float* overlap, float* output) noexcept
{
    const int h = frameSize() / 2;
    for (int j = 0; j < h; ++j)
    {
        output[j] = flushState ((frame[(size_t) j] + overlap[j]) * normaliser[(size_t) j]);
        // The second half waits here for the next frame, so overlap must be cleared when the frame
        // size changes.
        overlap[j] = frame[(size_t) (j + h)];
    }
}

// Moves the spectrum along the frequency axis: a factor of 2 takes a peak from bin 100 to bin 200.
// Bins whose source lies above the top become zero.
void Smear::resampleMagnitudes (float* m, float factor) noexcept
{
    if (std::abs (factor - 1.0f) <= 0.001f || ! std::isfinite (factor) || factor <= 0.0f)
        return;
    const int top = frameSize() / 2;
    for (int j = 0; j <= top; ++j)
    {
        const float src = (float) j / factor;
        const auto i = (int) src;
        if (i >= top)
        {
            scratch[(size_t) j] = i == top && src == (float) top ? m[top] : 0.0f;
            continue;
        }
        const float t = src - (float) i;
        // Collected in scratch first, since writing straight into m would destroy values that
        // later bins still read.
        scratch[(size_t) j] = m[i] + (m[i + 1] - m[i]) * t;
    }
    std::copy (scratch.begin(), scratch.begin() + top + 1, m);
}

// Returns the pitch of newM relative to oldM. On a logarithmic frequency axis a change of pitch is
// a plain shift, so the lag with the best correlation gives the ratio: 73 points up is 2, 73 down
// is 0.5. The logarithm of the magnitudes keeps a few loud peaks from deciding alone.
float Smear::estimatePitchRatio (const float* newM, const float* oldM, int n, double rate) noexcept
{
    std::array<double, spectralBins> a {}, b {};
    const int top = n / 2;
    for (int i = 0; i < spectralBins; ++i)
    {
        const double f = 55.0 * std::pow (2.0, 7.0 * i / (double) (spectralBins - 1));
        const double bin = f * n / validRate (rate);
        if (bin > (double) top) continue;
        const auto k0 = (int) bin;
        const int k1 = std::min (k0 + 1, top);
        const double t = bin - k0;
        a[(size_t) i] = std::log (1.0 + std::max (0.0, newM[k0] + (newM[k1] - newM[k0]) * t));
        b[(size_t) i] = std::log (1.0 + std::max (0.0, oldM[k0] + (oldM[k1] - oldM[k0]) * t));
    }

    std::array<double, 2 * octaveLags + 1> rho {};
    int best = 0;
    for (int lag = -octaveLags; lag <= octaveLags; ++lag)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = std::max (0, lag); i < std::min (spectralBins, spectralBins + lag); ++i)
        {
            const double x = a[(size_t) i], y = b[(size_t) (i - lag)];
            ab += x * y; aa += x * x; bb += y * y;
        }
        // Normalised over the overlapping points only, so large lags with fewer points compare
        // fairly. Silence on either side gives 0.
        const double r = (aa <= 1.0e-9 || bb <= 1.0e-9) ? 0.0 : ab / std::sqrt (aa * bb);
        rho[(size_t) (lag + octaveLags)] = r;
        if (r > rho[(size_t) (best + octaveLags)])
            best = lag;
    }

    const double peakRho = rho[(size_t) (best + octaveLags)];
    // A weak match, or one hardly better than no shift at all, counts as unchanged pitch; a wrong
    // guess would bend the sound audibly.
    if (peakRho < 0.25 || peakRho < rho[(size_t) octaveLags] + 0.02 || best == 0)
        return 1.0f;
    double lag = best;
    if (best > -octaveLags && best < octaveLags)
    {
        const double l = rho[(size_t) (best + octaveLags - 1)], c = peakRho, r = rho[(size_t) (best + octaveLags + 1)];
        const double curvature = l - 2.0 * c + r;
        // The peak of a parabola through the three neighbouring values refines the lag to a
        // fraction of a point. A nearly flat top is left alone, as the division would blow up.
        if (std::abs (curvature) > 1.0e-9)
            lag += 0.5 * (l - r) / curvature;
    }
    const double ratio = std::clamp (std::pow (2.0, lag / octaveLags), 0.5, 2.0);
    return std::abs (ratio - 1.0) < 0.03 ? 1.0f : (float) ratio;
}

void Smear::spectralFrame (double stretch) noexcept
{
    const int n = frameSize(), h = n / 2;
    // Reset ahead of the early return as well, because process uses specRead as an index straight
    // after this call.
    specRead = 0;
    const double t = sampleClock, ringLength = (double) outRingL.size();
    // The range of start positions from which a whole frame can be read, with a margin of 256
    // samples at either end.
    const double oldest = t - ringLength + n + 256.0, newest = t - n - 256.0;
    if (oldest >= newest)
    {
        std::fill (specOutL.begin(), specOutL.end(), 0.0f);
        std::fill (specOutR.begin(), specOutR.end(), 0.0f);
        return;
    }

    readPos = std::min (readPos, newest);
    // When stretching, the read position falls behind until it nears the old end, then jumps to
    // the newest material and fades over. With n = 4096, a ring of 192000 and a stretch of 40, the
    // slack of 168960 samples lasts about 3.6 seconds. The old position goes on moving during the
    // fade, and oldest gains up to h on it per frame, so the 7 h leave room for six frames.
    if (readPos < oldest + 7.0 * h)
    {
        previousPos = std::max (oldest + 64.0, readPos);
        readPos = std::max (newest, oldest + 7.0 * h);
        fadeFramesLeft = 6;
        fadeFrames = 6;
        pitchRatio = 1.0f;
        estimatePending = true;
    }
    readPos = std::max (readPos, oldest);
    // Ends the fade early once the old position is about to leave the ring, since its samples are
    // being overwritten.
    if (fadeFramesLeft > 0 && oldest + 64.0 > previousPos)
        fadeFramesLeft = 0;

    analyseMagnitudes (outRingL, readPos, magNewL.data());
    analyseMagnitudes (outRingR, readPos, magNewR.data());
    if (fadeFramesLeft > 0)
    {
        analyseMagnitudes (outRingL, previousPos, magOldL.data());
        analyseMagnitudes (outRingR, previousPos, magOldR.data());
        if (estimatePending)
        {
            for (int k = 0; k <= h; ++k)
            {
                // scratch and frame serve as temporary sums here; both are free until the
                // resampling and synthesis below.
                scratch[(size_t) k] = magNewL[(size_t) k] + magNewR[(size_t) k];
                frame[(size_t) k] = magOldL[(size_t) k] + magOldR[(size_t) k];
            }
            pitchRatio = estimatePitchRatio (scratch.data(), frame.data(), n, sampleRate);
            estimatePending = false;
            // More than four semitones, a ratio beyond about 1.26, gets ten frames for the glide
            // instead of six.
            if (std::abs (12.0 * std::log2 ((double) pitchRatio)) > 4.0)
            {
                fadeFramesLeft += 4;
                fadeFrames += 4;
            }
        }
        const double p = 1.0 - (double) fadeFramesLeft / (double) (fadeFrames + 1);
        // Both spectra are moved to the same pitch on the way from old to new. For a ratio of 2 at
        // p = 0.5 the old one goes up by 1.414 and the new one down to 0.707, so they meet. Over
        // six frames p runs from 1/7 to 6/7.
        const auto oldFactor = (float) std::pow ((double) pitchRatio, p);
        const auto newFactor = (float) std::pow ((double) pitchRatio, p - 1.0);
        const auto oldWeight = (float) std::cos (p * pi / 2.0), newWeight = (float) std::sin (p * pi / 2.0);
        for (auto [oldM, newM] : { std::pair { magOldL.data(), magNewL.data() }, std::pair { magOldR.data(), magNewR.data() } })
        {
            resampleMagnitudes (oldM, oldFactor);
            resampleMagnitudes (newM, newFactor);
            for (int k = 0; k <= h; ++k)
                newM[k] = oldWeight * oldM[k] + newWeight * newM[k];
        }
    }

    synthesiseRandomPhase (magNewL.data(), phaseL);
    overlapAdd (overlapL.data(), specOutL.data());
    synthesiseRandomPhase (magNewR.data(), phaseR);
    overlapAdd (overlapR.data(), specOutR.data());

    // Each frame yields h output samples but moves on by only h / stretch, which is the time
    // stretch itself.
    readPos += h / stretch;
    previousPos += h / stretch;
    if (fadeFramesLeft > 0)
        --fadeFramesLeft;
}

void Smear::process (float* left, float* right, int n, const SmearParams& params, double bpm) noexcept
{
    if (n <= 0 || left == nullptr || inL.empty())
        return;

    const double s = std::isfinite (params.smear) ? std::clamp ((double) params.smear, 0.0, 1.0) : 0.3;
    // A smear of 0 gives 1, 0.5 about 13.9 and 1 gives 40. The two mix gains below are a cosine
    // and sine pair, so total power stays level between the layers.
    const double stretch = 1.0 + 39.0 * std::pow (s, 1.6);
    const auto grainMix = (float) std::cos (s * pi / 2.0), spectralMix = (float) std::sin (s * pi / 2.0);

    const float sizeParam = std::isfinite (params.size) ? std::clamp (params.size, 0.0f, 1.0f) : 0.5f;
    const int wanted = std::clamp ((int) std::lround (4.0f * sizeParam), 0, 4);
    if (wanted != sizeIndex || fadeState != 0)
    {
        // Updated during a running fade too. A wish that comes after the switch has happened is
        // picked up by a later block, once fadeState is back at 0.
        requestedSize = wanted;
        if (fadeState == 0)
        {
            fadeState = 1;
            fadeCount = 0;
        }
    }

    grainRate = grainRateFor (params, bpm);

    auto clamp01 = [] (float v, float fallback) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : fallback; };
    const float outDb = std::isfinite (params.output) ? std::clamp (params.output, -24.0f, 24.0f) : 0.0f;
    const bool jump = ! smoothersStarted;
    // Adds a fixed 1.5 dB, so an output of 0 dB is a gain of about 1.19.
    gainS.setTarget (std::pow (10.0f, (outDb + 1.5f) / 20.0f), jump);
    feedbackS.setTarget (clamp01 (params.feedback, 0.0f), jump);
    toneS.setTarget (clamp01 (params.tone, 0.5f), jump);
    mixS.setTarget (clamp01 (params.mix, 0.3f), jump);
    smoothersStarted = true;

    const int inLength = (int) inL.size(), outLength = (int) outRingL.size();
    const auto* gains = params.switchGains;

    for (int i = 0; i < n; ++i)
    {
        const float f = feedbackS.next();
        // Loop gain follows a curve that rises quickly and stops at 0.85: a feedback of 0.5 gives
        // about 0.56.
        const float w = f > 1.0e-6f ? std::min (0.85f, 0.85f * std::pow (f, 0.6f)) : 0.0f;
        const float tone = toneS.next(), mix = mixS.next(), gain = gainS.next();

        const float xL = left[i];
        const float xR = right != nullptr ? right[i] : xL;
        const float g = gains != nullptr ? gains[i] : 1.0f;
        // The switch gain acts only on what enters the ring, so closing it leaves the dry signal
        // and the tail already in the rings untouched.
        inL[(size_t) inWrite] = finiteOrZero (g * xL + w * feedbackSample[0]);
        inR[(size_t) inWrite] = finiteOrZero (g * xR + w * feedbackSample[1]);
        if (++inWrite >= inLength) inWrite = 0;

        sampleClock += 1.0;
        if (--samplesToGrain < 1)
        {
            startGrain (grainRate);
            // At 48 kHz and 4 grains per second this is 12000 samples.
            samplesToGrain = std::max (16, (int) (sampleRate / std::max (grainRate, 0.1f)));
        }

        float sL = 0.0f, sR = 0.0f;
        for (auto& gr : grains)
        {
            if (gr.active == 0) continue;
            const float pos = gr.phase * 255.0f;
            const int hi = std::clamp ((int) pos, 0, 254);
            const float win = hann[(size_t) hi] + (hann[(size_t) hi + 1] - hann[(size_t) hi]) * (pos - (float) hi);
            const int idx = wrapIndex ((int64_t) std::floor (gr.readPos), inLength);
            sL += win * inL[(size_t) idx] * gr.leftGain;
            sR += win * inR[(size_t) idx] * gr.rightGain;
            gr.readPos += 1.0;
            gr.phase += gr.increment;
            if (gr.phase >= 1.0f) gr.active = 0;
        }
        sL = finiteOrZero (sL);
        sR = finiteOrZero (sR);
        // The grain sum is stored at full level, before grainMix, so the spectral layer has
        // material even at a smear of 1, where the grains themselves are silent.
        outRingL[(size_t) outWrite] = sL;
        outRingR[(size_t) outWrite] = sR;
        if (++outWrite >= outLength) outWrite = 0;

        if (specRead >= frameSize() / 2)
            spectralFrame (stretch);
        const float specL = specOutL[(size_t) specRead], specR = specOutR[(size_t) specRead];
        ++specRead;

        float out[2] = { sL * grainMix + specL * spectralMix, sR * grainMix + specR * spectralMix };
        for (int c = 0; c < 2; ++c)
        {
            auto& lp = toneLp[(size_t) c];
            lp = flushState (lp + (1.0f - toneCoeff) * (out[c] - lp));
            // Splits at 900 Hz and weights the halves against each other; at a tone of 0.5 both
            // get 0.8 and the response is flat.
            out[c] = 1.6f * tone * (out[c] - lp) + 1.6f * (1.0f - tone) * lp;
        }

        if (fadeState == 1)
        {
            ++fadeCount;
            fadeValue = 1.0f - (float) fadeCount / (float) fadeSamples;
            if (fadeCount >= fadeSamples)
            {
                fadeValue = 0.0f;
                // The frame size changes only at the silent point of the fade. The index must come
                // first because buildWindow reads the new size, and clearSpectral drops halves cut
                // for the old one.
                sizeIndex = requestedSize;
                buildWindow();
                clearSpectral();
                fadeState = 2;
                fadeCount = 0;
            }
        }
        else if (fadeState == 2)
        {
            ++fadeCount;
            fadeValue = (float) fadeCount / (float) fadeSamples;
            if (fadeCount >= fadeSamples)
            {
                fadeValue = 1.0f;
                fadeState = 0;
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            const float u = flushState (out[c] * fadeValue);
            // A DC blocker in the feedback path, so that a small offset cannot build up as it goes
            // round. It takes the faded signal, so a size change quietens the loop as well.
            feedbackSample[(size_t) c] = flushState (u - previousOut[(size_t) c] + 0.999f * feedbackSample[(size_t) c]);
            previousOut[(size_t) c] = u;
            out[c] = u;
        }

        // The gain applies to the wet part only, and with mix at 0 the input passes at its own
        // level.
        left[i] = finiteOrZero (xL + (gain * out[0] - xL) * mix);
        if (right != nullptr)
            right[i] = finiteOrZero (xR + (gain * out[1] - xR) * mix);
    }

    if (params.limit)
        softClipBlock (left, right, n);
}
} // namespace fenkfx
