// The side-chain input of LISTEN and PLAY: the input tracker and the LISTEN
// worker's feed, PLAY's source note from the input's pitch, LISTEN's match
// fade and status, and the note that follows the input's pitch.
#include "processor/FenkAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double log2Of440 = 8.78135971352466; // log2 (440)

double median3 (const std::array<double, 3>& h) noexcept
{
    // The larger of the pair's minimum and of its maximum capped by the third entry: {1, 5, 3}
    // gives max (1, min (5, 3)) = 3. One stray pitch reading among three therefore never gets
    // through.
    return std::max (std::min (h[0], h[1]), std::min (std::max (h[0], h[1]), h[2]));
}

// One write of f into the three-entry pitch history per max (0.008 sr, 1)
// samples, at most three per block (a larger excess is dropped); returns the
// number of writes.
int advanceHistory (std::array<double, 3>& history, int& index, double& accumulator, double f, int n,
                    double sr) noexcept
{
    // The remainder carries over between blocks, so the write rate does not depend on the block
    // size. At 48000 Hz the interval is 384 samples: a block of 512 makes one write and leaves
    // 128, the next two leave 256 and then 0, the third with two writes.
    accumulator += n;
    const double interval = std::max (0.008 * sr, 1.0);
    int writes = 0;
    while (accumulator >= interval && writes < 3)
    {
        history[(size_t) index] = f;
        index = (index + 1) % 3;
        accumulator -= interval;
        ++writes;
    }
    // After three writes the whole history already holds f. A backlog kept from one huge block
    // would only force extra writes in the blocks after it.
    if (writes == 3 && accumulator >= interval)
        accumulator = 0.0;
    return writes;
}

// A voice can still be active while it fades out; callers use this to leave such voices alone and
// not to count them as a sounding note.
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
    playInputRuntime = {};
    playRuntime.playInputNote.store (-1, std::memory_order_relaxed);
}

// Fills listenRuntime for the block. updatePlayInputNote, updateListenInput and followListenPitch
// take the sample count, the pitch and the hold from there, so they see the current block only if
// this has run before them.
void FenkAudioProcessor::analyseSideChainInput (int n) noexcept
{
    auto& rt = listenRuntime;
    const bool listening = listenInput.active.load (std::memory_order_relaxed);
    rt.playTakesInput = isPlayOn() && isPlaySourceOn();
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    // The input tracker serves LISTEN and PLAY's side-chain source; it runs
    // on the side chain's mono mix while either wants it, and the first
    // block of a stretch starts from a clean tracker. Only LISTEN feeds the
    // worker, and a fresh feed starts with a ring of zeros so that the first
    // analyses never mix stale input with new.
    const int sideCount = juce::jmin (modBlock.sideChainSamples(), n);
    rt.sideChainSamples = modBlock.sideChannel (0) != nullptr ? juce::jmax (0, sideCount) : 0;
    const bool wanted = (listening || rt.playTakesInput) && listenTracker.isPrepared();
    bool trackerRan = false, fed = false;
    if (wanted && rt.sideChainSamples > 0)
    {
        // trackerRan and fedLastBlock still describe the previous block here; they are overwritten
        // only after the loop, which is how the start of a stretch is recognised.
        if (! rt.trackerRan)
            listenTracker.resetUnstable();
        listenTracker.setRange (listenInput.pitchRange.load (std::memory_order_relaxed));
        if (listening && ! rt.fedLastBlock)
            listenWorker.pushSilence();
        double sum = 0.0;
        for (int done = 0; done < rt.sideChainSamples;)
        {
            // The mono scratch buffer may be shorter than the block, so the input goes through it
            // in pieces, each one tracked and fed to the worker before the next overwrites it.
            const int m = juce::jmin (rt.sideChainSamples - done, (int) rezRuntime.rezMono.size());
            sum += sideChainMono (done, m);
            listenTracker.process (rezRuntime.rezMono.data(), m);
            if (listening)
                listenWorker.pushInput (rezRuntime.rezMono.data(), m);
            done += m;
        }
        trackerRan = true;
        fed = listening;
        // The level is the root of the summed values over the sample count. At 0.001 or more it
        // reloads a half-second hold (24000 samples at 48000 Hz); quieter blocks count the hold
        // down, so short pauses do not make the status flicker.
        if (listening && std::sqrt (sum / rt.sideChainSamples) >= 0.001)
            rt.presentHold = (int) (sr * 0.5);
        else
            rt.presentHold = listening ? juce::jmax (0, rt.presentHold - n) : 0;
    }
    else
    {
        rt.presentHold = listening ? juce::jmax (0, rt.presentHold - n) : 0;
    }
    if (! trackerRan && (listening || rt.playTakesInput))
        listenTracker.markUnstable();
    rt.trackerRan = trackerRan;
    rt.fedLastBlock = fed;

    // Pitch and level are copied even when the tracker did not run in this block. Code that acts
    // on the pitch must test hasPitch, which requires a run in this block.
    rt.pitchHz = listenTracker.stablePitch();
    rt.level = listenTracker.stableLevel();
    rt.hasPitch = trackerRan && listenTracker.isPresent() && rt.pitchHz > 0.0f;
}

void FenkAudioProcessor::updatePlayInputNote (int n) noexcept
{
    auto& pin = playInputRuntime;
    const auto& rt = listenRuntime;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (! rt.playTakesInput)
    {
        // Dropping the whole state means that PLAY starts with a fresh history and no note when it
        // takes the input again.
        pin = {};
        playRuntime.playInputNote.store (-1, std::memory_order_relaxed);
        playEngine.setInputNote (-1, 100);
        return;
    }

    if (rt.sideChainSamples > 0 && rt.hasPitch)
    {
        pin.silence = 0;
        const double f = std::log2 (std::max (1.0, (double) rt.pitchHz));
        // The first pitched block fills all three entries, so the median never mixes in a pitch
        // from before a long silence.
        if (! pin.historyValid)
        {
            pin.history.fill (f);
            pin.historyIndex = 0;
            pin.accumulator = 0.0;
            pin.historyValid = true;
        }
        else
        {
            const int writes = advanceHistory (pin.history, pin.historyIndex, pin.accumulator, f, n, sr);
            pin.updates = (int32_t) std::min<int64_t> ((int64_t) pin.updates + writes, 1 << 30);
        }
        // Fractional MIDI note number: 440 Hz gives 69, 220 Hz gives 57.
        const double h = 12.0 * (median3 (pin.history) - log2Of440) + 69.0;
        const int candidate = juce::jlimit (0, 127, (int) std::lround (h));
        // A held note changes only when the pitch is more than 0.6 semitone away: 69 stays until h
        // leaves 68.4..69.6, so a pitch wavering around 69.5 does not toggle. A first note waits
        // for two history writes after the fill, which keeps a brief blip from starting one.
        const bool change = pin.note >= 0 ? std::abs (h - pin.note) > 0.6 : pin.updates > 1;
        if (change && candidate != pin.note)
        {
            pin.note = candidate;
            const double db = 20.0 * std::log10 (std::max ((double) rt.level, 0.000001));
            // Maps -48 dB to 1 and -6 dB to 127, clamped outside; -27 dB gives 63 + 1 = 64. The
            // velocity is taken only when the note changes, so later level changes leave it as it
            // was.
            pin.velocity = juce::jlimit (1, 127, (int) std::lround ((db + 48.0) / 42.0 * 126.0) + 1);
        }
    }
    else
    {
        // The confirmation count restarts at any gap, but a note already held survives up to 0.1 s
        // without pitch. The sum below is made in 64 bits and capped, so a long silence cannot
        // overflow the counter.
        pin.updates = 0;
        pin.silence = (int32_t) std::min<int64_t> ((int64_t) pin.silence + n, 1 << 30);
        if (pin.note >= 0 && pin.silence > 0.1 * sr)
        {
            pin.note = -1;
            pin.historyValid = false;
        }
    }
    const int note = pin.note >= 0 && pin.note <= 127 ? pin.note : -1;
    playRuntime.playInputNote.store (note, std::memory_order_relaxed);
    playEngine.setInputNote (note, juce::jlimit (1, 127, (int) pin.velocity));
}

void FenkAudioProcessor::updateListenInput (int n) noexcept
{
    auto& rt = listenRuntime;
    const bool active = listenInput.active.load (std::memory_order_relaxed);

    // Match fade (100 ms) and status.
    const double step = sampleRate > 0.0 ? n / (0.1 * sampleRate) : 1.0;
    // Moves by n / (0.1 sr) per block, about 0.107 for 512 samples at 48000 Hz; min and max stop
    // it exactly on the target, which the test for a finished fade relies on.
    const float target = active ? 1.0f : 0.0f;
    rt.matchFade = rt.matchFade < target ? (float) std::min<double> (target, rt.matchFade + step)
                                         : (float) std::max<double> (target, rt.matchFade - step);
    if (! active && rt.matchFade <= 0.0f)
    {
        rt.status = 0;
        rt.presentHold = 0;
        return;
    }
    // 0 is off, also while the match still fades out; 1 is no side-chain samples; 2 is input that
    // has stayed quiet; 3 is input heard within the hold time.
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
        // Cleared on voices that are already ending too, so followListenPitch neither steers them
        // nor takes them for a sounding note.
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
    // PLAY has precedence: while it takes the side chain as its source, LISTEN plays no note of
    // its own.
    if (! listenInput.active.load (std::memory_order_relaxed) || ! listenInput.trackPitch.load (std::memory_order_relaxed)
        || rt.playTakesInput)
    {
        if (rt.listenNote >= 0)
            releaseListenVoices();
        rt.silence = 0;
        rt.displayHz = 0.0f;
        return;
    }

    // The note ends with its voices.
    if (rt.listenNote >= 0)
    {
        // Voices can end by other means than releaseListenVoices. Once none sounds, the note is
        // forgotten and the next block with a pitch starts a new one.
        bool sounding = false;
        for (int i = 0; i < voicePool.count() && ! sounding; ++i)
            sounding = voicePool[i].trackerDriven && voicePool[i].isActive() && ! isReleasing (voicePool[i]);
        if (! sounding)
            rt.listenNote = -1;
    }
    if (rt.listenNote < 0)
        rt.displayHz = 0.0f;

    // No pitch: released after 0.1 s.
    if (! rt.hasPitch)
    {
        rt.silence = (int32_t) std::min<int64_t> ((int64_t) rt.silence + n, 1 << 30);
        if (rt.listenNote >= 0 && rt.silence > 0.1 * sr)
            releaseListenVoices();
        return;
    }

    // A played key takes over.
    rt.silence = 0;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        const auto& v = voicePool[i];
        // Only keys still held count; a played voice that rings on after its key is let go does
        // not stop LISTEN from starting a note.
        if (v.isActive() && v.held && ! v.trackerDriven)
        {
            if (rt.listenNote >= 0)
                releaseListenVoices();
            return;
        }
    }

    // Three-entry history, one write per 8 ms.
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
        advanceHistory (rt.history, rt.historyIndex, rt.accumulator, f, n, sr);
    }

    // Median, then smoothing.
    double u = median3 (rt.history);
    const float smoothSec = listenInput.pitchSmoothSec.load (std::memory_order_relaxed);
    // Works on log2 of the pitch, so equal intervals are smoothed alike. The block length is part
    // of the coefficient: 10 ms blocks with 0.05 s smoothing cover 1 - exp (-0.2), about 18 % of
    // the distance, per block.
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

    // The note to play and its frequency.
    const bool tuned = isTuningActive();
    int note = 0;
    if (listenInput.pitchQuantize.load (std::memory_order_relaxed))
    {
        if (tuned)
        {
            // With a tuning active, the 0.6 semitone hold is measured from the held note's tuned
            // frequency. A frequency that is not positive forces a new search, and if the new note
            // has none either, u keeps the smoothed pitch.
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
            // Snaps the pitch to equal temperament: note 60 gives log2Of440 - 9 / 12, about 261.6
            // Hz.
            u = log2Of440 + (rt.quantisedNote - 69) / 12.0;
        }
        rt.quantised = true;
        note = rt.quantisedNote;
    }
    else
    {
        // The note number follows the unsmoothed pitch and only serves to start the voices; what
        // they glide to is the smoothed u.
        note = tuned ? nearestTunedNote (p) : juce::jlimit (0, 127, (int) std::lround (12.0 * std::log2 (p / 440.0) + 69.0));
    }
    const double hz = std::exp2 (u);

    // Start the note; the voices it starts are LISTEN's.
    if (rt.listenNote < 0)
    {
        // Remembers the newest stamp before the note starts. Afterwards only voices with a later
        // stamp are marked, so a voice already playing the same note is not taken over. This
        // relies on stamps growing with each start.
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
        // Set even if no voice was marked; the check for sounding voices then clears it on the
        // next block and the start is tried again.
        rt.listenNote = note;
    }

    // LISTEN's voices glide to the input's pitch.
    rt.displayHz = (float) hz;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        auto& v = voicePool[i];
        if (v.trackerDriven && v.isActive() && ! isReleasing (v))
        {
            // A glide begins at the frequency the voice has now. One already under way keeps its
            // position and only gets a new target, so block-by-block updates make no jumps.
            if (! v.gliding)
                v.logCurrent = std::log2 (std::max (v.currentFrequency, 1.0e-6));
            v.targetFrequency = hz;
            v.logTarget = u;
            v.gliding = true;
        }
    }
}

void FenkAudioProcessor::publishListenReadout() noexcept
{
    const auto& rt = listenRuntime;
    // Each value is stored on its own with relaxed order, so a reader may see the pitch of one
    // block beside the level of the next.
    listenReadout.status.store (rt.status, std::memory_order_relaxed);
    listenReadout.pitchHz.store (rt.pitchHz, std::memory_order_relaxed);
    listenReadout.level.store (rt.level, std::memory_order_relaxed);
    listenReadout.hasPitch.store (rt.hasPitch, std::memory_order_relaxed);
    listenReadout.displayHz.store (rt.displayHz, std::memory_order_relaxed);
}
