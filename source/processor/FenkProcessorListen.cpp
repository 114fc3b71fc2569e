// LISTEN: the side-chain input tracker, the match fade and status, and the
// note that follows the input's pitch.
#include "processor/FenkAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double log2Of440 = 8.78135971352466; // log2 (440)

double median3 (const std::array<double, 3>& h) noexcept
{
    return std::max (std::min (h[0], h[1]), std::min (std::max (h[0], h[1]), h[2]));
}

bool isReleasing (const FenkVoice& v) noexcept
{
    return v.killing || v.ampEnv.stage == AhdsrEnvelope::releaseStage;
}
} // namespace

void FenkAudioProcessor::prepareListenInput (double sr)
{
    listenTracker.prepare (sr);
    listenTracker.setHoldLimit (1440);
    listenTracker.resetUnstable();
    listenRuntime = {};
}

void FenkAudioProcessor::updateListenInput (int n) noexcept
{
    auto& rt = listenRuntime;
    const bool active = listenInput.active.load (std::memory_order_relaxed);
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    // The input tracker runs while LISTEN listens, on the side chain's mono
    // mix; the first block of a stretch starts from a clean tracker.
    const int sideCount = juce::jmin (modBlock.sideChainSamples(), n);
    rt.sideChainSamples = modBlock.sideChannel (0) != nullptr ? sideCount : 0;
    if (active && listenTracker.isPrepared())
    {
        if (! rt.trackerRan)
        {
            listenTracker.resetUnstable();
            rt.presentHold = 0;
        }
        rt.trackerRan = true;
        listenTracker.setRange (listenInput.pitchRange.load (std::memory_order_relaxed));
        double sum = 0.0;
        for (int done = 0; rt.sideChainSamples > 0 && done < sideCount;)
        {
            const int m = juce::jmin (sideCount - done, (int) rezMono.size());
            sum += sideChainMono (done, m);
            listenTracker.process (rezMono.data(), m);
            listenWorker.pushInput (rezMono.data(), m);
            done += m;
        }
        if (rt.sideChainSamples > 0 && std::sqrt (sum / rt.sideChainSamples) >= 0.001)
            rt.presentHold = (int) (sr * 0.5);
        else
            rt.presentHold = juce::jmax (0, rt.presentHold - n);
        if (rt.sideChainSamples == 0)
            listenTracker.markUnstable();
    }
    else
    {
        if (rt.trackerRan)
            listenTracker.markUnstable();
        rt.trackerRan = false;
    }

    // Match fade (100 ms) and status. The timbre estimates, their offsets
    // and the shape morph join once the worker publishes results.
    const double step = sampleRate > 0.0 ? n / (0.1 * sampleRate) : 1.0;
    const float target = active ? 1.0f : 0.0f;
    rt.matchFade = rt.matchFade < target ? (float) std::min<double> (target, rt.matchFade + step)
                                         : (float) std::max<double> (target, rt.matchFade - step);
    if (! active && rt.matchFade <= 0.0f)
    {
        rt.status = 0;
        rt.presentHold = 0;
        return;
    }
    rt.pitchHz = listenTracker.stablePitch();
    rt.level = listenTracker.stableLevel();
    rt.hasPitch = listenTracker.isPresent() && rt.pitchHz > 0.0f;
    rt.status = ! active ? 0 : (rt.sideChainSamples == 0 ? 1 : (rt.presentHold > 0 ? 3 : 2));
}

void FenkAudioProcessor::releaseListenVoices() noexcept
{
    auto& rt = listenRuntime;
    bool released = false;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        auto& v = voicePool[i];
        if (! v.trackerDriven)
            continue;
        if (v.ampEnv.isActive() && ! isReleasing (v))
        {
            notes.releaseVoice (v, 0.0f);
            released = true;
        }
        v.held = false;
        v.trackerDriven = false;
    }
    rt.listenNote = -1;
    rt.silence = 0;
    juce::ignoreUnused (released);
}

void FenkAudioProcessor::followListenPitch (int n) noexcept
{
    auto& rt = listenRuntime;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (! listenInput.active.load (std::memory_order_relaxed) || ! listenInput.trackPitch.load (std::memory_order_relaxed))
    {
        if (rt.listenNote >= 0)
            releaseListenVoices();
        rt.silence = 0;
        rt.displayHz = 0.0f;
        return;
    }

    // 1. The note ends with its voices.
    if (rt.listenNote >= 0)
    {
        bool sounding = false;
        for (int i = 0; i < voicePool.count() && ! sounding; ++i)
            sounding = voicePool[i].trackerDriven && voicePool[i].isActive() && ! isReleasing (voicePool[i]);
        if (! sounding)
            rt.listenNote = -1;
    }
    if (rt.listenNote < 0)
        rt.displayHz = 0.0f;

    // 2. No pitch: released after 0.1 s.
    if (! rt.hasPitch)
    {
        rt.silence = (int32_t) std::min<int64_t> ((int64_t) rt.silence + n, 1 << 30);
        if (rt.listenNote >= 0 && rt.silence > 0.1 * sr)
            releaseListenVoices();
        return;
    }

    // 3. A played key takes over.
    rt.silence = 0;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        const auto& v = voicePool[i];
        if (v.isActive() && v.held && ! v.trackerDriven)
        {
            if (rt.listenNote >= 0)
                releaseListenVoices();
            return;
        }
    }

    // 4. Three-entry history, one write per 8 ms.
    const double p = std::max (1.0, (double) rt.pitchHz);
    const double f = std::log2 (p);
    if (rt.listenNote < 0)
    {
        rt.history.fill (f);
        rt.accumulator = 0.0;
        rt.quantised = false;
    }
    else
    {
        rt.accumulator += n;
        const double interval = std::max (0.008 * sr, 1.0);
        int writes = 0;
        while (rt.accumulator >= interval && writes < 3)
        {
            rt.history[(size_t) rt.historyIndex] = f;
            rt.historyIndex = (rt.historyIndex + 1) % 3;
            rt.accumulator -= interval;
            ++writes;
        }
        if (writes == 3 && rt.accumulator >= interval)
            rt.accumulator = 0.0;
    }

    // 5. Median, then smoothing.
    double u = median3 (rt.history);
    const float smoothSec = listenInput.pitchSmoothSec.load (std::memory_order_relaxed);
    if (! rt.smoothedValid)
    {
        rt.smoothed = u;
        rt.smoothedValid = true;
    }
    else if (smoothSec > 0.001f)
        rt.smoothed += (u - rt.smoothed) * (1.0 - std::exp (-(n / sr) / smoothSec));
    else
        rt.smoothed = u;
    u = rt.smoothed;

    // 6..8. The note to play and its frequency.
    const bool tuned = isTuningActive();
    int note = 0;
    if (listenInput.pitchQuantize.load (std::memory_order_relaxed))
    {
        if (tuned)
        {
            const double qf = rt.quantisedNote >= 0 ? tuneNoteToFrequency (rt.quantisedNote, 1) : 0.0;
            if (! rt.quantised || rt.quantisedNote < 0 || ! (qf > 0.0) || std::abs (12.0 * (u - std::log2 (qf))) > 0.6)
                rt.quantisedNote = nearestTunedNote (std::exp2 (u));
            const double hz = tuneNoteToFrequency (rt.quantisedNote, 1);
            if (hz > 0.0)
                u = std::log2 (hz);
        }
        else
        {
            const double m = 12.0 * (u - log2Of440) + 69.0;
            if (! rt.quantised || rt.quantisedNote < 0 || std::abs (m - rt.quantisedNote) > 0.6)
                rt.quantisedNote = juce::jlimit (0, 127, (int) std::lround (m));
            u = log2Of440 + (rt.quantisedNote - 69) / 12.0;
        }
        rt.quantised = true;
        note = rt.quantisedNote;
    }
    else
    {
        note = tuned ? nearestTunedNote (p) : juce::jlimit (0, 127, (int) std::lround (12.0 * std::log2 (p / 440.0) + 69.0));
    }
    const double hz = std::exp2 (u);

    // 9. Start the note; the voices it starts are LISTEN's.
    if (rt.listenNote < 0)
    {
        uint32_t newest = 0;
        bool any = false;
        for (int i = 0; i < voicePool.count(); ++i)
            if (voicePool[i].isActive())
            {
                newest = any ? std::max (newest, voicePool[i].stamp) : voicePool[i].stamp;
                any = true;
            }
        handleNoteOn (note, 0.8f, 1, -1);
        for (int i = 0; i < voicePool.count(); ++i)
        {
            auto& v = voicePool[i];
            if (v.isActive() && v.note == note && ! isReleasing (v) && (! any || v.stamp > newest))
                v.trackerDriven = true;
        }
        rt.listenNote = note;
    }

    // 10. LISTEN's voices glide to the input's pitch.
    rt.displayHz = (float) hz;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        auto& v = voicePool[i];
        if (v.trackerDriven && v.isActive() && ! isReleasing (v))
        {
            if (! v.gliding)
                v.logCurrent = std::log2 (std::max (v.currentFrequency, 1.0e-6));
            v.targetFrequency = hz;
            v.logTarget = u;
            v.gliding = true;
        }
    }
}
