/*
 * Keeps voices as records in one raw memory block that never moves, so a kept voice's index and
 * address survive growing and shrinking. Records below voiceCount are alive: growing builds at the
 * end before raising the count, shrinking lowers the count before destroying from the end. On the
 * audio side effectivePolyphony derives the limit from pool size and setting, and allocateVoice
 * uses it to start a kill fade and choose a record. Age is judged by stamp, the lowest being the
 * oldest.
 */
#include "engine/FenkVoicePool.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// calloc gives zeroed memory whose pages the system supplies on first touch:
// a pool sized for 64 voices keeps only those records resident, not all 272
// (about 60 KB each).
static_assert (alignof (FenkVoice) <= alignof (std::max_align_t), "calloc must align a voice record");

FenkVoicePool::FenkVoicePool()
{
    // Raw room for every record the pool may ever hold; records are built in
    // place as the pool grows.
    storage = static_cast<FenkVoice*> (std::calloc ((size_t) capacity, sizeof (FenkVoice)));
    if (storage == nullptr)
        throw std::bad_alloc();
}

FenkVoicePool::~FenkVoicePool()
{
    // Records built in place need their destructors run by hand, and only those below the count
    // are alive.
    destroyVoices (0, voiceCount.load());
    std::free (static_cast<void*> (storage));
}

int FenkVoicePool::sanitisePolyphony (int setting) noexcept
{
    return (setting == 32 || setting == 64 || setting == 128 || setting == 256) ? setting : 64;
}

int FenkVoicePool::voicesForPolyphony (int setting) noexcept
{
    const int p = sanitisePolyphony (setting);
    const int n = p < capacity ? p + spareVoices : p + p / 16;
    return juce::jlimit (1, capacity, n);
}

// Rounds down to a limit the pool can carry: 100 voices give 64.
int FenkVoicePool::limitForVoiceCount (int count) noexcept
{
    if (count >= 272) return 256;
    if (count >= 144) return 128;
    if (count < 80) return 32;
    return 64;
}

void FenkVoicePool::constructVoices (int from, int to)
{
    for (int i = from; i < to; ++i)
    {
        void* place = static_cast<void*> (storage + i);
        // calloc's zeros cover only a slot's first use; after a shrink it still holds the
        // destroyed voice's bytes.
        std::memset (place, 0, sizeof (FenkVoice));
        auto* v = new (place) FenkVoice();
        v->prepare (sampleRate, blockSize);
    }
}

void FenkVoicePool::destroyVoices (int from, int to) noexcept
{
    for (int i = from; i < to; ++i)
        storage[i].~FenkVoice();
}

void FenkVoicePool::growVoicePool (int polyphonySetting)
{
    const int target = voicesForPolyphony (polyphonySetting);
    if (voiceCount.load (std::memory_order_acquire) >= target)
        return;

    const juce::ScopedLock sl (voiceLock);
    // Read again because another caller may have grown the pool since the check above; relaxed is
    // enough as the count is written only under this lock.
    const int current = voiceCount.load (std::memory_order_relaxed);
    if (current >= target)
        return;
    constructVoices (current, target);
    voiceCount.store (target, std::memory_order_release);
}

// Shrinking must not overlap an audio scan: one that loaded the old count would walk into
// destroyed records.
void FenkVoicePool::prepare (double newSampleRate, int newBlockSize, int polyphonySetting)
{
    const juce::ScopedLock sl (voiceLock);
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    blockSize = juce::jmax (1, newBlockSize);

    const int target = voicesForPolyphony (polyphonySetting);
    const int current = voiceCount.load (std::memory_order_relaxed);
    if (current > target)
    {
        // Hide the records first, then free them.
        voiceCount.store (target, std::memory_order_release);
        destroyVoices (target, current);
    }

    const int kept = juce::jmin (current, target);
    for (int i = 0; i < kept; ++i)
        storage[i].prepare (sampleRate, blockSize);

    if (current < target)
    {
        constructVoices (current, target);
        voiceCount.store (target, std::memory_order_release);
    }

    limit = juce::jmin (limitForVoiceCount (target), sanitisePolyphony (polyphonySetting));
}

int FenkVoicePool::countSounding() const noexcept
{
    const int n = count();
    int sounding = 0;
    for (int i = 0; i < n; ++i)
        if (storage[i].isSounding())
            ++sounding;
    return sounding;
}

void FenkVoicePool::effectivePolyphony (int polyphonySetting) noexcept
{
    // While growth lags, the pool decides: setting 256 with 80 voices gives 64. With 272 voices
    // and setting 32, the setting decides.
    limit = juce::jmin (limitForVoiceCount (count()), sanitisePolyphony (polyphonySetting));

    int sounding = countSounding();
    while (sounding > limit)
    {
        // The largest 32-bit bound lets every stamp pass. With 70 sounding and a limit of 64, six
        // fades start.
        auto* victim = pickStealVictim (0xffffffffu);
        if (victim == nullptr)
            break;
        beginVoiceKill (*victim);
        --sounding;
    }
}

FenkVoice* FenkVoicePool::pickStealVictim (uint32_t stampBound) const noexcept
{
    const int n = count();
    FenkVoice* oldest = nullptr;

    if (playOn)
    {
        FenkVoice* oldestReleased = nullptr;
        for (int i = 0; i < n; ++i)
        {
            auto& v = storage[i];
            // With bound 10 and PLAY voices stamped 4 (held), 7 and 12 (both released), 7 is
            // chosen: 12 is too new, and released goes before an older held one.
            if (! v.isSounding() || ! v.playedByPlay || v.stamp > stampBound)
                continue;
            if (oldest == nullptr || v.stamp < oldest->stamp)
                oldest = &v;
            if (! v.held && (oldestReleased == nullptr || v.stamp < oldestReleased->stamp))
                oldestReleased = &v;
        }
        if (oldestReleased != nullptr)
            return oldestReleased;
        if (oldest != nullptr)
            return oldest;
    }

    // oldest is still null here, as any PLAY match has returned. This scan ignores the bound.
    for (int i = 0; i < n; ++i)
    {
        auto& v = storage[i];
        if (v.isSounding() && (oldest == nullptr || v.stamp < oldest->stamp))
            oldest = &v;
    }
    return oldest;
}

void FenkVoicePool::beginVoiceKill (FenkVoice& v) const noexcept
{
    v.killing = true;
    v.held = false;
    // 3 ms, halves away from zero, at least one sample.
    const auto length = (int32_t) std::lround (0.003 * sampleRate);
    // 144 samples at 48000 Hz, 132 at 44100 Hz. The render fades by remaining / length, so equal
    // values start at full gain.
    v.killLength = v.killRemaining = juce::jmax<int32_t> (1, length);
}

FenkVoice* FenkVoicePool::allocateVoice (uint32_t stampBound) noexcept
{
    const int n = count();
    if (n <= 0)
        return nullptr;

    // One walk counts the sounding voices and finds the first free voice
    // without an effect tail (in pool order); a steal at the limit frees
    // none, since its victim is sounding.
    int sounding = 0;
    FenkVoice* firstFree = nullptr;
    for (int i = 0; i < n; ++i)
    {
        const auto& v = storage[i];
        // A fading voice leaves room under the limit but still occupies its record; the spare
        // records let fades finish beside new notes.
        if (v.isActive())
            sounding += v.killing ? 0 : 1;
        else if (firstFree == nullptr && v.tailSamples == 0)
            firstFree = storage + i;
    }

    // Equality counts as full because the new note would exceed the limit by one.
    if (sounding >= limit)
        if (auto* victim = pickStealVictim (stampBound))
            beginVoiceKill (*victim);

    if (firstFree != nullptr)
        return firstFree;

    // Each of the remaining choices takes the oldest of a group (the first in
    // pool order on equal stamps).
    auto oldestWhere = [this, n] (auto&& accept) noexcept -> FenkVoice*
    {
        FenkVoice* best = nullptr;
        for (int i = 0; i < n; ++i)
        {
            auto& v = storage[i];
            if (accept (v) && (best == nullptr || v.stamp < best->stamp))
                best = &v;
        }
        return best;
    };

    if (auto* v = oldestWhere ([] (const FenkVoice& c) { return ! c.isActive() && c.tailSamples > 0; }))
        return v;
    // With no inactive record left, a fading one is cut short, possibly the victim marked above.
    if (auto* v = oldestWhere ([] (const FenkVoice& c) { return c.killing; }))
        return v;
    return oldestWhere ([] (const FenkVoice&) { return true; });
}

// Cuts sound at once, without a fade. Stamps and noteCounter stay, so later notes still rank as
// newer.
void FenkVoicePool::silenceAllVoices() noexcept
{
    const int n = count();
    for (int i = 0; i < n; ++i)
    {
        auto& v = storage[i];
        v.ampEnv.clear();
        v.filterEnv.clear();
        v.filter2Env.clear();
        v.resetFilters();
        v.clearFilter1Channels();
        v.clearHarmonicPeak();
        v.resetEffects();
        v.tailSamples = 0;
        v.hasAudio = false;
        v.note = -1;
        v.held = false;
        v.trackerDriven = false;
        v.gliding = false;
        v.killing = false;
        v.killRemaining = v.killLength = 0;
    }
}
