// The REZN8R's per-block partial set and its side-chain tracking.
#include "processor/FenkAudioProcessor.h"

#include "engine/FenkTableBank.h"
#include "fx/FenkFxRack.h"

#include <cmath>

namespace
{
// Plain function form of the tuning lookup for PartialSource, which is given it with a context
// pointer. That context must be a FenkAudioProcessor, as updateRezPartials passes.
double tunedKeyHz (const void* context, int key)
{
    return static_cast<const FenkAudioProcessor*> (context)->tuneNoteToFrequency (key, 1);
}
} // namespace

void FenkAudioProcessor::prepareRezPartials (double sr, int maxBlock)
{
    rezTracker.prepare (sr);
    rezSource.reset();
    rezTimbre.reset();
    rezDisplay.store (rezSource.displayState());
    // Sized here so that the audio callback need not allocate. At least one sample is kept,
    // because updateRezPartials uses this size as its chunk length and would not advance with
    // zero.
    rezRuntime.rezMono.assign ((size_t) juce::jmax (1, maxBlock), 0.0f);
    rezRuntime.rezTrackerRan = false;
    rezRuntime.rezPresenceHold = 0;
}

// Writes the mono mix to the start of rezMono, whatever the offset, and returns the sum of
// squares, not a level. Left 0.4 and right 0.2 store 0.3 and add 0.09. The count must fit rezMono;
// without a left channel nothing is written and the sum is 0.
double FenkAudioProcessor::sideChainMono (int offset, int count) noexcept
{
    const float* l = modBlock.sideChannel (0);
    const float* r = modBlock.sideChannel (1);
    double sum = 0.0;
    for (int i = 0; l != nullptr && i < count; ++i)
    {
        const float x = r != nullptr ? 0.5f * (l[offset + i] + r[offset + i]) : l[offset + i];
        rezRuntime.rezMono[(size_t) i] = x;
        sum += (double) x * x;
    }
    return sum;
}

void FenkAudioProcessor::updateRezPartials (int n) noexcept
{
    auto& rez = fxParams.rez;
    if (fxRack.isBypassed (fenkfx::typeRezn8r) || fxMasterBypassed)
    {
        // Clearing the flag makes the next tracked block count as the first of a new stretch,
        // which resets the tracker.
        rezRuntime.rezTrackerRan = false;
        rezDisplay.store ({});
        return;
    }

    // SIDECHAIN: the side chain's mono mix feeds the tracker; the first
    // block of a stretch starts from a clean tracker.
    const bool tracking = rez.mode == 4 && rezTracker.isPrepared();
    const int sideCount = juce::jmin (modBlock.sideChainSamples(), n);
    const float* l = modBlock.sideChannel (0);
    if (tracking)
    {
        if (! rezRuntime.rezTrackerRan)
        {
            rezTracker.reset();
            rezRuntime.rezPresenceHold = 0;
        }
        rezRuntime.rezTrackerRan = true;
        rezTracker.setRange (rez.scRange);
        rezTracker.setVoices (rez.scVoices);
        double sum = 0.0;
        // Handles side chains longer than the buffer in pieces: 1000 samples with a 512-sample
        // buffer go through as 512 and 488. Each piece must be pushed before the next overwrites
        // it.
        for (int done = 0; l != nullptr && done < sideCount;)
        {
            const int m = juce::jmin (sideCount - done, (int) rezRuntime.rezMono.size());
            sum += sideChainMono (done, m);
            rezTracker.push (rezRuntime.rezMono.data(), m);
            done += m;
        }
        const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
        // An RMS of 0.0001 or more rearms a half-second hold, 24000 samples at 48 kHz. Quieter
        // blocks count it down by their length, so with 512-sample blocks it runs out on the 47th,
        // and short gaps do not drop the tracking.
        if (sideCount > 0 && std::sqrt (sum / sideCount) >= 0.0001)
            rezRuntime.rezPresenceHold = (int) (sr * 0.5);
        else
            rezRuntime.rezPresenceHold = juce::jmax (0, rezRuntime.rezPresenceHold - n);
    }
    else
    {
        rezRuntime.rezTrackerRan = false;
    }

    fenkrez::PartialSource::Inputs in;
    in.sampleRate = sampleRate;
    in.numSamples = n;
    in.voices = voicePool.voices();
    in.voiceCount = voicePool.count();
    in.tracker = tracking ? &rezTracker : nullptr;
    // The hold alone is not enough: a block without side-chain samples makes the tracker inactive
    // at once.
    in.trackerActive = tracking && sideCount > 0 && rezRuntime.rezPresenceHold > 0;
    in.tuning = { &tunedKeyHz, this };
    rezSource.update (rez, in);
    rezDisplay.store (rezSource.displayState());

    // TIMBRE: the harmonic gains of the tables being heard.
    const auto* set = voiceRender.currentSet();
    // Only the first bank of the set is used; bank stays null when there is no set or it is empty.
    const FenkTableBank* bank = set != nullptr && ! set->banks.empty() ? &set->banks[0] : nullptr;
    const auto* positionRaw = paramCache.get (FenkParamCache::position);
    const float position = positionRaw != nullptr
                               ? blockModulation.range (fenkblocktarget::position, curveBank.curvedValue (positionRaw))
                               : 0.0f;
    rezTimbre.update (rez, bank, position, n);
}
