/*
 * Runs the resonator effect sample by sample and keeps its note voices, leaving the spectral work
 * to processFrame. prepare allocates the buffers and has to come first, since process leaves the
 * audio unchanged until then. process settles the block's parameters and matches the note list to
 * the voices, then delays and gates the input into the input rings while it reads, clears and
 * mixes the output rings. After each hop of samples it calls processFrame, which reads the input
 * rings and voices and adds its result to the output rings. Positions, envelopes and fades are
 * members, so a block may end anywhere within a frame.
 */
#include "fx/FenkRezn8r.h"

#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
// Leaves the partials pointers alone: the constructor calls this before the pool has storage, and
// prepare sets them.
void initRezVoiceTable (std::array<RezVoice, rezVoiceCount>& table) noexcept
{
    for (auto& v : table)
    {
        v.active = 0;
        v.held = 0;
        v.noteId = -1;
        v.frequency = 0.0f;
        v.level = 1.0f;
        v.noteGain = 0.0f;
        v.strumFrames = 0;
        v.serial = 0;
    }
}

Rezn8r::Rezn8r()
{
    initRezVoiceTable (voices);
}

void Rezn8r::prepare (double newRate)
{
    sampleRate = validRate (newRate);

    for (int i = 0; i < 3; ++i)
    {
        const int order = 10 + i;
        const int n = 1 << order;
        ffts[(size_t) i] = std::make_unique<juce::dsp::FFT> (order);
        auto& w = windows[(size_t) i];
        w.assign ((size_t) n, 0.0f);
        // Divides by n, not n - 1, so the window is periodic and its squares, overlapped at
        // quarter-frame hops, sum to a constant 3/2.
        for (int j = 0; j < n; ++j)
            w[(size_t) j] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * j / n));
    }

    for (auto* ring : { &inRingL, &inRingR, &outRingL, &outRingR })
        ring->assign ((size_t) maxFrame, 0.0f);
    for (auto* spec : { &specL, &specR, &resL, &resR })
        spec->assign ((size_t) maxFrame / 2 + 1, RezComplex {});
    fftIn.assign ((size_t) maxFrame, RezComplex {});
    fftOut.assign ((size_t) maxFrame, RezComplex {});

    // The longest usable look-ahead is one less than this length: at 48000 Hz the line has 9608
    // entries and delays by up to 9607 samples.
    delayLength = 8 + (int32_t) std::floor (0.2 * sampleRate);
    delayL.assign ((size_t) delayLength, 0.0f);
    delayR.assign ((size_t) delayLength, 0.0f);

    // assign may move the storage, so the voices' pointers are set again right after it. Voice v
    // owns the 256 states from v * 256 on.
    pool.assign ((size_t) poolSize, RezPartialState {});
    for (size_t v = 0; v < voices.size(); ++v)
        voices[v].partials = pool.data() + v * RezVoice::statesPerVoice;

    // kernelWeights looks this up at 20.48 * d * d, which makes the exponent -6.25 * 20.48 / 256 *
    // d * d = -d * d / 2, a Gaussian in d without a call to exp for each bin.
    for (int i = 0; i < 256; ++i)
        gaussian[(size_t) i] = std::exp (-6.25f * (float) i / 256.0f);

    prepared = true;
    sizeIndex = 1;
    requestedSize = 1;
    applySize (1);
    reset();
}

// Allocates nothing. The partial states are not cleared here: the voices become inactive, and a
// voice that starts marks its states for reset. With smoothersStarted false, the next block takes
// its frame size and gains without a fade.
void Rezn8r::reset() noexcept
{
    for (auto& v : voices)
    {
        v.active = 0;
        v.held = 0;
        v.noteId = -1;
    }
    for (auto* ring : { &inRingL, &inRingR, &outRingL, &outRingR })
        std::fill (ring->begin(), ring->end(), 0.0f);
    inputPos = outputPos = sinceFrame = 0;
    std::fill (delayL.begin(), delayL.end(), 0.0f);
    std::fill (delayR.begin(), delayR.end(), 0.0f);
    requestedSize = sizeIndex;
    delayWrite = delayCurrent = delayPrevious = delayFade = 0;
    delayStarted = false;
    gateEnv = 0.0f;
    gateGain = 1.0f;
    duckEnv = 0.0f;
    smoothersStarted = false;
    holdGain = 1.0f;
    restartFlag = false;
    restartCount = 0;
    sizeFade = 1.0f;
    sizeFadeState = sizeFadeCount = 0;
    randomState = 0x9e3779b9u;
    voiceSerial = 0;
    for (auto* s : { &mixSmoother, &inputSmoother, &outputSmoother })
        s->reset (sampleRate);
}

// Index 0, 1 or 2 gives 1024, 2048 or 4096 samples. The size has to be a power of two, because the
// ring positions wrap with a mask of frameN - 1.
void Rezn8r::applySize (int index) noexcept
{
    sizeIndex = std::clamp (index, 0, 2);
    frameN = 1 << (sizeIndex + 10);
    hop = frameN / 4;
    for (auto* ring : { &inRingL, &inRingR, &outRingL, &outRingR })
        std::fill (ring->begin(), ring->end(), 0.0f);
    inputPos = outputPos = sinceFrame = 0;
    // A bin stands for another frequency at the new size, so what the resonators hold no longer
    // fits and they start from silence. The voices themselves go on sounding.
    for (auto& v : voices)
    {
        if (! v.active || v.partials == nullptr)
            continue;
        for (int s = 0; s < RezVoice::statesPerVoice; ++s)
        {
            auto& st = v.partials[s];
            st.reset = 1;
            for (auto& ch : st.state)
                ch.fill (RezComplex {});
        }
    }
}

// A xorshift32 step: a non-zero state never becomes zero, while zero would stay zero for good.
uint32_t Rezn8r::nextRandom() noexcept
{
    auto x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}

// Keeps a voice for each note that continues, releases the others and starts the new ones. It
// relies on process having clamped noteCount, which bounds the fresh list, and on hop being that
// of the current frame size.
void Rezn8r::updateVoices() noexcept
{
    std::array<bool, rezVoiceCount> matched {};
    struct NewNote { float hz; int32_t id; float gain; };
    std::array<NewNote, RezParams::maxNotes> fresh {};
    int freshCount = 0;

    for (int i = 0; i < p.noteCount; ++i)
    {
        const float hz = p.noteHz[(size_t) i];
        if (! std::isfinite (hz) || hz <= 15.0f || hz >= 20000.0f)
            continue;
        int found = -1;
        for (int v = 0; v < rezVoiceCount; ++v)
        {
            // A record continues a note only if it is held, has the same id and was not already
            // taken in this block, so two entries with one id need two voices.
            const auto& r = voices[(size_t) v];
            if (! r.active || ! r.held || matched[(size_t) v] || r.noteId != p.noteId[(size_t) i])
                continue;
            // The distance is taken from the pitch of the last block, which is then replaced, so a
            // slow glide keeps its voice however far it goes. From 440 to 446.4 Hz is about 25
            // cents.
            const float cents = std::abs (1200.0f * std::log2 (hz / std::max (r.frequency, 1.0f)));
            if (cents <= p.matchCents)
            {
                found = v;
                break;
            }
        }
        if (found >= 0)
        {
            auto& r = voices[(size_t) found];
            r.frequency = hz;
            r.noteGain = p.noteGain[(size_t) i];
            matched[(size_t) found] = true;
        }
        else
        {
            fresh[(size_t) freshCount++] = { hz, p.noteId[(size_t) i], p.noteGain[(size_t) i] };
        }
    }

    // Releasing comes before the new notes look for a slot, so that a voice let go in this block
    // can be taken over at once if the table is full.
    for (int v = 0; v < rezVoiceCount; ++v)
        if (voices[(size_t) v].active && voices[(size_t) v].held && ! matched[(size_t) v])
            voices[(size_t) v].held = 0;

    // Low to high, equal pitches in list order. An insertion sort: at most
    // 40 entries, and std::stable_sort may take a heap buffer.
    for (int i = 1; i < freshCount; ++i)
    {
        const NewNote x = fresh[(size_t) i];
        int j = i;
        for (; j > 0 && x.hz < fresh[(size_t) j - 1].hz; --j)
            fresh[(size_t) j] = fresh[(size_t) j - 1];
        fresh[(size_t) j] = x;
    }
    // The strum time in frames, since exciteOrRelease counts it down once a frame. At 48000 Hz
    // with a hop of 512, 0.1 s is 9.375 frames, and four new notes wait 0, 3, 6 and 9 frames.
    const double span = sampleRate * std::clamp ((double) p.strum, 0.0, 0.5) / (double) std::max (hop, 1);

    for (int j = 0; j < freshCount; ++j)
    {
        int slot = -1;
        for (int v = 0; v < rezVoiceCount && slot < 0; ++v)
            if (! voices[(size_t) v].active)
                slot = v;
        // With no free record, the quietest released voice gives way; at equal levels the first in
        // the table does.
        if (slot < 0)
        {
            float lowest = 0.0f;
            for (int v = 0; v < rezVoiceCount; ++v)
            {
                const auto& r = voices[(size_t) v];
                if (r.active && ! r.held && (slot < 0 || r.level < lowest))
                {
                    slot = v;
                    lowest = r.level;
                }
            }
        }
        if (slot < 0)
            continue; // every record plays a held note: nothing is stolen from those

        auto& r = voices[(size_t) slot];
        r.active = 1;
        r.held = 1;
        r.noteId = fresh[(size_t) j].id;
        r.frequency = fresh[(size_t) j].hz;
        r.noteGain = fresh[(size_t) j].gain;
        r.level = 1.0f;
        r.serial = ++voiceSerial;
        r.strumFrames = (freshCount > 1 && span > 0.0) ? (int32_t) std::lround (j * span / (freshCount - 1)) : 0;
        // Each state gets its own noise seed, so the partials drift independently. Setting the
        // lowest bit keeps the seed from being zero.
        for (int s = 0; s < RezVoice::statesPerVoice; ++s)
        {
            auto& st = r.partials[s];
            st.reset = 1;
            st.driftValue = 0.0f;
            st.rng = nextRandom() | 1u;
        }
    }
}

// Works in place. right may be null for mono; a non-null fadeGains has to hold n values, and it
// and timbreGains have to stay valid until the call returns.
void Rezn8r::process (float* left, float* right, int n, const RezParams& params) noexcept
{
    if (n <= 0 || left == nullptr || ! prepared)
        return;

    // Block intake.
    p = params;
    // processFrame reads this copy too. The limits of 64 partials and 4 unison copies keep its
    // indices within a voice's 256 states.
    p.partials = std::clamp (p.partials, 1, 64);
    p.unison = std::clamp (p.unison, 1, 4);
    p.noteCount = std::clamp (p.noteCount, 0, RezParams::maxNotes);
    p.mode = std::clamp (p.mode, 0, 4);
    requestedSize = std::clamp (p.size, 0, 2);
    // Nothing has sounded since the reset, so the size changes at once; later changes go through
    // the fade in the loop. This precedes updateVoices, which needs the new hop for the strum.
    if (! smoothersStarted && requestedSize != sizeIndex)
        applySize (requestedSize);

    updateVoices();

    const bool jump = ! smoothersStarted;
    inputSmoother.setTarget (dbToGain (finiteOrZero (p.input)), jump);
    outputSmoother.setTarget (dbToGain (finiteOrZero (p.output)), jump);
    mixSmoother.setTarget (std::clamp (finiteOrZero (p.mix), 0.0f, 1.0f), jump);
    smoothersStarted = true;

    const double sr = sampleRate;
    // One-pole factors: after the given time the envelope is down to 1/e, about 37 percent. A
    // release of 0.1 s at 48000 Hz takes 4800 samples to get there.
    const float aGateRel = (float) std::exp (-1.0 / (sr * std::clamp ((double) p.gateRel, 0.005, 2.0)));
    const float aGateAtt = (float) std::exp (-1.0 / (sr * 0.002));
    const float duckDepth = std::clamp (finiteOrZero (p.duck), 0.0f, 1.0f);
    const float aDuckRel = (float) std::exp (-1.0 / (sr * std::clamp ((double) p.duckRel, 0.02, 4.0)));
    const float aDuckAtt = (float) std::exp (-1.0 / (sr * 0.003));
    const bool gateOn = p.gate > -79.5f;
    const float gateDb = std::clamp (p.gate, -80.0f, 0.0f);

    // The ring hardly decays in these cases, so once the fade gain reaches zero holdGain takes the
    // wet signal down over 2 s. It comes back within 10 ms when the fade opens.
    const bool hold = p.freeze || p.decay > 20.0f;
    const float* fade = p.fadeGains;
    if (fade == nullptr)
        holdGain = 1.0f;
    const float holdFall = (float) (1.0 / (2.0 * sr));
    const float holdRise = (float) (1.0 / (0.01 * sr));

    // Look-ahead delay of the input (SIDECHAIN look-ahead).
    const int wanted = p.lookaheadSamples < 0 ? 0 : std::min (p.lookaheadSamples, std::max (delayLength - 1, 0));
    if (! delayStarted)
    {
        delayCurrent = delayPrevious = wanted;
        delayFade = 0;
        delayStarted = true;
    }
    else if (wanted != delayCurrent)
    {
        // The line is not written while the delay is zero and no fade runs, so it holds old audio
        // that must not be heard in the crossfade.
        if (delayCurrent == 0 && delayFade == 0)
        {
            std::fill (delayL.begin(), delayL.end(), 0.0f);
            std::fill (delayR.begin(), delayR.end(), 0.0f);
        }
        delayPrevious = delayCurrent;
        delayCurrent = wanted;
        delayFade = 512;
    }

    const int restartWidth = (int) (0.015 * sr) < 2 ? 1 : (int) (0.015 * sr);

    for (int i = 0; i < n; ++i)
    {
        float xL = left[i];
        float xR = right != nullptr ? right[i] : xL;

        // Also runs while fading to a delay of zero, as the old delay is still read then.
        if (delayCurrent > 0 || delayFade > 0)
        {
            delayL[(size_t) delayWrite] = xL;
            delayR[(size_t) delayWrite] = xR;
            // The sample is stored before it is read, so a delay of 0 returns the current one.
            // Adding the length keeps the remainder from going negative: at 48000 Hz, position 2
            // with delay 5 reads entry 9605.
            const int rc = (delayWrite - delayCurrent + delayLength) % delayLength;
            float yL = delayL[(size_t) rc], yR = delayR[(size_t) rc];
            if (delayFade > 0)
            {
                const int rp = (delayWrite - delayPrevious + delayLength) % delayLength;
                const float t = 1.0f - (float) delayFade / 512.0f;
                yL = delayL[(size_t) rp] + (yL - delayL[(size_t) rp]) * t;
                yR = delayR[(size_t) rp] + (yR - delayR[(size_t) rp]) * t;
                --delayFade;
            }
            delayWrite = delayWrite + 1 < delayLength ? delayWrite + 1 : 0;
            xL = yL;
            xR = right != nullptr ? yR : yL;
        }

        // One level for both channels, so gate and ducking leave the stereo balance as it is.
        const float peak = std::max (std::abs (xL), std::abs (xR));

        if (gateOn)
        {
            gateEnv = peak > gateEnv ? peak : flushState (gateEnv * aGateRel);
            // Opens in a straight line over 6 dB around the threshold: at -40 dB, a level of -43
            // gives 0, -40 gives 0.5 and -37 gives 1. Only opening is smoothed; closing follows
            // the envelope's release.
            float o = std::clamp ((20.0f * std::log10 (gateEnv + 1.0e-9f) - gateDb + 3.0f) / 6.0f, 0.0f, 1.0f);
            if (o > gateGain)
                o = o + (gateGain - o) * aGateAtt;
            gateGain = o;
        }
        else
        {
            gateGain = 1.0f;
        }

        duckEnv = flushState (peak > duckEnv ? peak + (duckEnv - peak) * aDuckAtt : duckEnv * aDuckRel);

        const float gIn = inputSmoother.next();

        float f = 1.0f;
        if (fade != nullptr)
        {
            f = fade[i];
            if (f <= 0.0f && hold)
                holdGain = std::max (0.0f, holdGain - holdFall);
            else if (f > 0.0f)
                holdGain = std::min (1.0f, holdGain + holdRise);
        }

        // Gate and fade act on what excites the resonators, not on their output, so notes already
        // ringing decay naturally when either closes.
        const float excite = p.freeze ? 0.0f : gIn * gateGain * f;
        inRingL[(size_t) inputPos] = excite * xL;
        inRingR[(size_t) inputPos] = excite * xR;
        inputPos = (inputPos + 1) & (frameN - 1);

        const float yL = outRingL[(size_t) outputPos];
        const float yR = outRingR[(size_t) outputPos];
        // processFrame adds to the ring, so a position has to be empty again before it is reused
        // one frame later.
        outRingL[(size_t) outputPos] = 0.0f;
        outRingR[(size_t) outputPos] = 0.0f;
        outputPos = (outputPos + 1) & (frameN - 1);

        // Frame size change: fade out, switch (which clears the ring), fade in.
        float r = 1.0f;
        if (sizeFadeState == 0 && requestedSize != sizeIndex)
        {
            sizeFadeState = 1;
            sizeFadeCount = 0;
        }
        if (sizeFadeState == 1)
        {
            ++sizeFadeCount;
            r = 1.0f - (float) sizeFadeCount / 256.0f;
            if (sizeFadeCount >= 256)
            {
                r = 0.0f;
                // Done at the sample where the fade reaches zero, so the cleared rings cause no
                // click. A size requested during the fade-in waits until that ends.
                applySize (requestedSize);
                sizeFadeState = 2;
                sizeFadeCount = 0;
            }
        }
        else if (sizeFadeState == 2)
        {
            ++sizeFadeCount;
            r = (float) sizeFadeCount / 256.0f;
            if (sizeFadeCount >= 256)
            {
                r = 1.0f;
                sizeFadeState = 0;
            }
        }
        sizeFade = r;

        // Ducking starts at an input level of -40 dB and is full at -6 dB. With a depth of 0.5, a
        // level of -23 dB gives a gain of 0.75.
        const float duck = 1.0f - duckDepth * std::clamp ((20.0f * std::log10 (duckEnv + 1.0e-9f) + 40.0f) / 34.0f, 0.0f, 1.0f);

        float q = 1.0f;
        // Taken before the flag can be cleared below, so the last sample of the restart still
        // limits the dry removal further down.
        const bool restarting = restartFlag;
        if (restartFlag)
        {
            float t = 0.0f;
            if (restartCount > frameN)
                t = std::min ((float) (restartCount - frameN) / (float) restartWidth, 1.0f);
            q = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
            ++restartCount;
            if (restartCount >= frameN + restartWidth)
                restartFlag = false;
        }

        const float h = fade != nullptr ? holdGain : 1.0f;
        const float G = outputSmoother.next() * r * duck * h * q;
        auto wet = [] (float w) noexcept
        {
            // Turns NaN, infinity and tiny values into 0 and limits the rest to 4, about +12 dB.
            return (! std::isfinite (w) || std::abs (w) <= 1.0e-30f) ? 0.0f : std::clamp (w, -4.0f, 4.0f);
        };
        const float wL = wet (G * yL);
        const float wR = wet (G * yR);

        const float m = mixSmoother.next();
        // The share of the dry signal that the mix removes. At full mix, 1 leaves only the wet
        // signal and 0 keeps all the dry, so during a faded restart the dry signal goes only as
        // fast as the wet one arrives.
        float a = fade != nullptr ? f : 1.0f;
        if (fade != nullptr && restarting && q < f)
            a = q;
        left[i] = xL + (wL - a * xL) * m;
        if (right != nullptr)
            right[i] = xR + (wR - a * xR) * m;

        // Runs after both ring positions have advanced: inputPos then points at the oldest sample,
        // where the analysis starts, and outputPos at the next one to be played.
        if (++sinceFrame >= hop)
        {
            sinceFrame = 0;
            processFrame();
        }
    }

    // Comes after the mix, so it acts on the dry signal as well.
    if (p.limit)
        softClipBlock (left, right, n);
}
} // namespace fenkfx
