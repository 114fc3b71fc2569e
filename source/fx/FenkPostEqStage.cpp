/*
 * Filters a block either with a chain of biquads or by convolution with a response computed from a
 * drawn curve, then applies a smoothed output gain. A new model is copied on the caller's thread
 * and handed over through atomic pointers, which process looks at before it filters. Finished
 * objects travel back the same way, so that the audio thread frees none of them. prepare has to
 * come before drawn mode can sound, since it sets the rate the response is built for and readies
 * the convolution.
 */
#include "fx/FenkPostEqStage.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace fenkpost
{
namespace
{
// While a band glides, its coefficients are worked out once per 32 samples: a compromise between
// the cost of the design and audible steps.
constexpr int kSubBlock = 32;
constexpr int kFftOrder = 13;
constexpr int kFftSize = 1 << kFftOrder;
// Half of the 8192-point transform is kept as taps; the last 512 of them are faded to zero.
constexpr int kIrLength = kFftSize / 2;
constexpr int kIrFade = 512;

// Transposed direct form II: s holds the two sums carried to the next sample. s[0] must be updated
// before s[1], because it uses the old s[1].
inline float biquad (const BiquadCoeffs& c, float* s, float x) noexcept
{
    const float y = c.b0 * x + s[0];
    s[0] = flushState (c.b1 * x - c.a1 * y + s[1]);
    s[1] = flushState (c.b2 * x - c.a2 * y);
    return y;
}
} // namespace

EqStage::EqStage()
{
    model.reserveBands();
    outGain.setCurrentAndTargetValue (0.0f);
}

EqStage::~EqStage()
{
    // Whatever still sits in a slot belongs to the stage and is freed here; deleting a null
    // pointer does nothing.
    delete pending.exchange (nullptr);
    delete spent.exchange (nullptr);
    delete pendingResponse.exchange (nullptr);
    delete spentResponse.exchange (nullptr);
}

void EqStage::setModel (const FenkEqModel& newModel)
{
    auto* fresh = new FenkEqModel (newModel);
    // The copy is cut to the number of slots before it is published, while this thread still owns
    // it.
    if (fresh->bandCount() > kMaxEqBands)
        fresh->bands.resize ((size_t) kMaxEqBands);
    // Free what the audio thread has finished with, then publish. A model that
    // was still pending was never seen by the audio thread and is freed here.
    delete spent.exchange (nullptr, std::memory_order_acq_rel);
    delete pending.exchange (fresh, std::memory_order_acq_rel);
    // The response is computed here, on the calling thread, because the transforms and allocations
    // are too slow for a block.
    if (newModel.mode == 1)
        rebuildDrawnFilter (newModel);
}

void EqStage::takePendingModel() noexcept
{
    // A full spent slot means the last model has not been collected yet. Taking another would
    // leave no place to put it back, and freeing it here could stall the audio.
    if (spent.load (std::memory_order_acquire) != nullptr)
        return;
    // The exchange makes this thread the sole owner, so the other side cannot delete the model
    // during the copy.
    if (auto* m = pending.exchange (nullptr, std::memory_order_acq_rel))
    {
        model.copyFrom (*m);
        spent.store (m, std::memory_order_release);
    }
}

void EqStage::takePendingResponse() noexcept
{
    if (spentResponse.load (std::memory_order_acquire) != nullptr)
        return;
    if (auto* r = pendingResponse.exchange (nullptr, std::memory_order_acq_rel))
    {
        // The buffer's storage moves into the convolution; the emptied holder
        // goes back to the message thread to be freed.
        convolution.loadImpulseResponse (std::move (r->buffer), r->rate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        spentResponse.store (r, std::memory_order_release);
    }
}

void EqStage::prepare (double rate, int maxBlock)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Must be stored before rebuildDrawnFilter runs below, which reads the rate from here.
    drawnRate.store (sampleRate);
    maxBlockSize = std::max (1, maxBlock);
    outGain.reset ((int) std::floor (0.02 * sampleRate));
    outGain.setCurrentAndTargetValue (outGain.getTargetValue());
    started = false;
    const int bandRamp = (int) std::floor (0.01 * sampleRate);
    for (auto& s : slots)
    {
        for (auto* sm : { &s.frequency, &s.gain, &s.q })
        {
            sm->reset (bandRamp);
            sm->setCurrentAndTargetValue (sm->getTargetValue());
        }
        s.active = false;
    }
    // Sized ahead so that mono blocks of the announced length need no allocation in processDrawn.
    if (monoCopy.size() < (size_t) std::max (64, maxBlock))
        monoCopy.resize ((size_t) std::max (64, maxBlock));
    takePendingModel();
    // Built in band mode too, so that a response for the new rate is loaded whichever mode comes
    // next.
    rebuildDrawnFilter (model);
    // Hand the response over before preparing, so that it is active at once.
    delete spentResponse.exchange (nullptr);
    // Works because the spent slot was just emptied; a full one would make this call return
    // without loading.
    takePendingResponse();
    convolution.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 2 });
    convolutionPrepared = true;
    reset();
}

void EqStage::reset() noexcept
{
    for (auto& s : slots)
    {
        s.stateL[0] = s.stateL[1] = 0.0f;
        s.stateR[0] = s.stateR[1] = 0.0f;
    }
    convolution.reset();
}

void EqStage::process (float* left, float* right, int n, float outDb,
                       const float* freqMod, const float* gainMod, const float* qMod) noexcept
{
    if (n <= 0 || left == nullptr)
        return;
    takePendingModel();
    // Until prepare has run, a published response waits in its slot.
    if (convolutionPrepared)
        takePendingResponse();

    if (model.mode == 1)
        processDrawn (left, right, n);
    else
        processBands (left, right, n, freqMod, gainMod, qMod);

    const float target = std::pow (10.0f, juce::jlimit (-24.0f, 24.0f, outDb) / 20.0f);
    if (started)
        outGain.setTargetValue (target);
    else
        outGain.setCurrentAndTargetValue (target);

    // During a ramp the gain changes per sample. At rest one vector multiply is enough, and 0 dB,
    // which is exactly 1, is skipped.
    if (outGain.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = outGain.getNextValue();
            left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
        }
    }
    else if (outGain.getCurrentValue() != 1.0f)
    {
        const float g = outGain.getCurrentValue();
        juce::FloatVectorOperations::multiply (left, g, n);
        if (right != nullptr)
            juce::FloatVectorOperations::multiply (right, g, n);
    }
    started = true;
}

void EqStage::processBands (float* left, float* right, int n,
                            const float* freqMod, const float* gainMod, const float* qMod) noexcept
{
    const int count = std::min (model.bandCount(), kMaxEqBands);
    const float nyquistLimit = (float) (0.49 * sampleRate);
    int active[kMaxEqBands];
    int activeCount = 0;
    for (int i = 0; i < kMaxEqBands; ++i)
    {
        auto& s = slots[(size_t) i];
        if (i >= count || model.bands[(size_t) i].on == 0)
        {
            // Clearing the flag makes the band start afresh, with jumped values and zeroed state,
            // when it comes back on.
            s.active = false;
            continue;
        }
        const auto& band = model.bands[(size_t) i];
        float f = band.frequency, g = band.gain, q = band.q;
        if (i < kModulatedEqBands)
        {
            // Frequency and Q are modulated in octaves: +1 turns 1000 Hz into 2000 Hz, -1 into 500
            // Hz. Gain modulation adds in dB.
            if (freqMod != nullptr)
                f *= std::exp2 (freqMod[i]);
            if (gainMod != nullptr)
                g += gainMod[i];
            if (qMod != nullptr)
                q *= std::exp2 (qMod[i]);
        }
        // The negated test also catches NaN, which fails the comparison and becomes 20 Hz. The
        // upper limit, 23520 Hz at 48000, stays below Nyquist, where the design would break down.
        const float fT = ! (f >= 20.0f) ? 20.0f : std::min (nyquistLimit, f);
        const float gT = juce::jlimit (-24.0f, 24.0f, std::isfinite (g) ? g : 0.0f);
        // NaN fails the first comparison and infinity the second test; both end at 0.05.
        const float qT = q > 0.05f ? (std::isfinite (q) ? q : 0.05f) : 0.05f;
        // A slot that just switched on (or the first block after prepare) takes
        // its values at once; a running slot glides.
        if (! s.active || ! started)
        {
            s.frequency.setCurrentAndTargetValue (fT);
            s.gain.setCurrentAndTargetValue (gT);
            s.q.setCurrentAndTargetValue (qT);
            if (! s.active)
            {
                // Old state belongs to audio from before the band was switched off and would click
                // if it were played now.
                s.stateL[0] = s.stateL[1] = s.stateR[0] = s.stateR[1] = 0.0f;
            }
        }
        else
        {
            s.frequency.setTargetValue (fT);
            s.gain.setTargetValue (gT);
            s.q.setTargetValue (qT);
        }
        s.type = band.type;
        s.active = true;
        active[activeCount++] = i;
    }
    if (activeCount == 0)
        return;

    for (int start = 0; start < n; start += kSubBlock)
    {
        const int len = std::min (kSubBlock, n - start);
        for (int k = 0; k < activeCount; ++k)
        {
            auto& s = slots[(size_t) active[k]];
            const bool ramping = s.frequency.isSmoothing() || s.gain.isSmoothing() || s.q.isSmoothing();
            // The first piece of a block designs even without a glide, which picks up a changed
            // type or values that were just jumped. Later pieces do so only while something still
            // moves.
            if (ramping || start == 0)
            {
                // The smoothers advance first, so a piece uses the values reached at its end. A 10
                // ms glide at 48000 Hz is 480 samples, or 15 such steps.
                s.frequency.skip (len);
                s.gain.skip (len);
                s.q.skip (len);
                designBiquad (s.coeffsL, s.type, s.frequency.getCurrentValue(), s.gain.getCurrentValue(),
                              s.q.getCurrentValue(), sampleRate);
                s.coeffsR = s.coeffsL;
            }
        }

        for (int i = start; i < start + len; ++i)
        {
            float x = left[i];
            for (int k = 0; k < activeCount; ++k)
            {
                auto& s = slots[(size_t) active[k]];
                // The bands run in series: the output of one is the input of the next.
                x = biquad (s.coeffsL, s.stateL, x);
            }
            left[i] = x;
        }
        if (right != nullptr)
            for (int i = start; i < start + len; ++i)
            {
                float x = right[i];
                for (int k = 0; k < activeCount; ++k)
                {
                    auto& s = slots[(size_t) active[k]];
                    x = biquad (s.coeffsR, s.stateR, x);
                }
                right[i] = x;
            }
    }
}

void EqStage::processDrawn (float* left, float* right, int n) noexcept
{
    if (! convolutionPrepared)
        return;
    float* second = right;
    // The convolution is prepared for two channels, so mono feeds it a copy as the second one and
    // ignores that result.
    if (second == nullptr)
    {
        if (monoCopy.size() < (size_t) n)
            monoCopy.resize ((size_t) n); // only for a block longer than announced
        std::copy (left, left + n, monoCopy.begin());
        second = monoCopy.data();
    }
    // The convolution was prepared for maxBlockSize: feed it in pieces no longer.
    for (int start = 0; start < n; start += maxBlockSize)
    {
        const int len = std::min (maxBlockSize, n - start);
        float* channels[2] = { left + start, second + start };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) len);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

std::vector<float> EqStage::drawnImpulseResponse (const std::array<float, kEqTableSize>& table, double rate)
{
    const double sr = rate > 0.0 ? rate : 44100.0;
    using Complex = juce::dsp::Complex<float>;
    std::vector<Complex> a ((size_t) kFftSize), b ((size_t) kFftSize);

    // Real, even log-magnitude spectrum.
    for (int j = 0; j <= kFftSize / 2; ++j)
    {
        // Bins outside the curve take its edge values: at 48000 Hz bin 1 lies at 5.9 Hz and reads
        // the 20 Hz point.
        const float f = juce::jlimit (20.0f, 20000.0f, (float) (j * sr / kFftSize));
        const float m = std::pow (10.0f, eqTableValueAt (table, f) / 20.0f);
        // The floor of -120 dB keeps the logarithm finite.
        a[(size_t) j] = Complex (std::log (std::max (m, 1.0e-6f)), 0.0f);
    }
    // Mirroring bin j to 8192 - j gives the symmetry that makes the inverse transform real.
    for (int j = 1; j < kFftSize / 2; ++j)
        a[(size_t) (kFftSize - j)] = a[(size_t) j];

    juce::dsp::FFT fft (kFftOrder);
    fft.perform (a.data(), b.data(), true); // real cepstrum (the inverse scales by 1/N)

    // Fold onto positive quefrencies: the cepstrum of the minimum-phase version.
    for (int j = 1; j < kFftSize / 2; ++j)
        b[(size_t) j] *= 2.0f;
    for (int j = kFftSize / 2 + 1; j < kFftSize; ++j)
        b[(size_t) j] = Complex (0.0f, 0.0f);

    fft.perform (b.data(), a.data(), false);
    // The transform now holds log magnitude as its real part and the matching phase as its
    // imaginary part; the complex exponential turns that into the spectrum itself.
    for (auto& z : a)
        z = std::exp (z.real()) * Complex (std::cos (z.imag()), std::sin (z.imag()));
    fft.perform (a.data(), b.data(), true);

    std::vector<float> h ((size_t) kIrLength);
    for (int i = 0; i < kIrLength; ++i)
        h[(size_t) i] = b[(size_t) i].real();
    const double pi = 3.14159265358979323846;
    // Raised-cosine fade from 1 at tap 3584 to 0 at tap 4095, so that cutting the response leaves
    // no step.
    for (int k = 0; k < kIrFade; ++k)
        h[(size_t) (kIrLength - kIrFade + k)] *= (float) ((1.0 + std::cos (pi * k / (kIrFade - 1))) / 2.0);
    return h;
}

void EqStage::rebuildDrawnFilter (const FenkEqModel& source)
{
    const double rate = drawnRate.load();
    const auto h = drawnImpulseResponse (source.table, rate);
    auto* response = new Response { juce::AudioBuffer<float> (1, (int) h.size()), rate };
    response->buffer.copyFrom (0, 0, h.data(), (int) h.size());
    delete spentResponse.exchange (nullptr, std::memory_order_acq_rel);
    // A response that is still pending was not taken by the audio thread, so the newer one
    // replaces it and it can be freed.
    delete pendingResponse.exchange (response, std::memory_order_acq_rel);
}
} // namespace fenkpost
