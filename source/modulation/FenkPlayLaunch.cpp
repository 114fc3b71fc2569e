// Slot launches on the audio thread: the PLAY SLOT modulation's pick and the
// trigger-octave keys, quantised to the launch grid, applied from the bank's
// published copy and handed to the message thread through the request pair
// (current slot, launch counter).
#include "modulation/FenkPlayEngine.h"

#include "modulation/FenkPlaySlotBank.h"
#include "modulation/FenkXorshift.h"

#include <algorithm>
#include <cmath>

namespace
{
// An empty slot publishes a copy too (its defaults); only a used one launches.
bool launchable (const PlaySlotBank* bank, int slot) noexcept
{
    return bank != nullptr && slot >= 0 && slot < fenkplay::numSlots && bank->hasPublishedCopy (slot)
           && bank->isPublishedUsed (slot);
}

double gridQuarters (int launchQuant, double barLength) noexcept
{
    switch (launchQuant)
    {
        case 1: return 0.25;
        case 2: return 0.5;
        case 3: return 1.0;
        case 4: return 2.0;
        case 5: return barLength;
        case 6: return 2.0 * barLength;
        default: return 0.0;
    }
}
} // namespace

void PlayEngine::scheduleLaunch (int slot, int pos, bool immediate, bool lateGrace, int numSamples,
                                 double sampleRate, bool isPlaying, double ppqPosition, double barLength,
                                 int launchQuant) noexcept
{
    const double grid = immediate ? 0.0 : gridQuarters (launchQuant, barLength);
    int64_t time = sampleClock + pos;
    if (grid > 0.0)
    {
        const double bpm = std::max (tempo, 1.0);
        const double r = pos / sampleRate * tempo / 60.0 + (isPlaying && ! freeRun ? ppqPosition : freeQuarter);
        const double samplesPerQuarter = 60.0 / bpm * sampleRate;
        const double wait = (std::ceil (r / grid) * grid - r) * samplesPerQuarter;
        bool late = false;
        if (lateGrace)
        {
            // A request that comes just after a grid line starts at once
            // instead of a whole grid later.
            const double grace = 0.005 * sampleRate + 2.0 * numSamples;
            const double since = (r - std::floor (r / grid) * grid) * samplesPerQuarter;
            late = since > 0.0 && since <= std::min (grid * samplesPerQuarter * 0.25, grace);
        }
        if (! late)
            time += (int64_t) std::llround (wait);
    }
    pendingLaunch = { slot, time, true };
}

void PlayEngine::handleSlotLaunches (juce::MidiBuffer& midi, int numSamples, double sampleRate, bool isPlaying,
                                     double ppqPosition, double barLength, const PlayArpSettings& settings,
                                     const PlaySlotBank* bank) noexcept
{
    // A slot whose change was applied is no longer pending.
    if (slotActive && (int32_t) (appliedCounter.load() - slotGeneration) >= 0)
        slotActive = false;

    // A played note (outside the trigger octave).
    const int octave = settings.triggerOctave;
    const bool triggerOn = octave >= 0 && octave <= 10 && bank != nullptr;
    const int lo = std::min (127, 12 * octave), hi = std::min (127, 12 * octave + 11);
    const auto inTriggerRange = [&] (int note) { return octave >= 0 && octave <= 10 && note >= lo && note <= hi; };
    bool playedNote = false;
    for (const auto metadata : midi)
    {
        const auto msg = metadata.getMessage();
        if (msg.isNoteOn (false) && ! inTriggerRange (msg.getNoteNumber()))
            playedNote = true;
    }

    const auto schedule = [&] (int slot, int pos, bool immediate, bool grace)
    {
        scheduleLaunch (slot, pos, immediate, grace, numSamples, sampleRate, isPlaying, ppqPosition, barLength,
                        settings.launchQuant);
    };

    // The PLAY SLOT modulation's pick.
    if (requestedSlot == -1 || (! isPlaying && activeList().count == 0 && ! playedNote))
    {
        switchingEngaged = false;
        lastRequestedSlot = -1;
    }
    else
    {
        const bool wasEngaged = switchingEngaged;
        switchingEngaged = true;
        if ((! wasEngaged || requestedSlot != lastRequestedSlot) && launchable (bank, requestedSlot))
        {
            if (wasEngaged || requestedSlot != currentSlot.load (std::memory_order_relaxed))
            {
                if (wasEngaged)
                    schedule (requestedSlot, 0, requestImmediate, true);
                else
                    schedule (requestedSlot, 0, true, false);
            }
            lastRequestedSlot = requestedSlot;
        }
    }

    // Trigger-octave keys launch slots and never sound.
    if (triggerOn)
    {
        bool removed = false;
        for (const auto metadata : midi)
        {
            const auto msg = metadata.getMessage();
            if ((msg.isNoteOn (false) || msg.isNoteOff (true)) && inTriggerRange (msg.getNoteNumber()))
            {
                removed = true;
                const int slot = msg.getNoteNumber() % 12;
                if (msg.isNoteOn (false) && launchable (bank, slot))
                    schedule (slot, std::clamp (metadata.samplePosition, 0, numSamples - 1), false, false);
            }
        }
        if (removed)
        {
            filterScratch.clear();
            for (const auto metadata : midi)
            {
                const auto msg = metadata.getMessage();
                if (! ((msg.isNoteOn (false) || msg.isNoteOff (true)) && inTriggerRange (msg.getNoteNumber())))
                    filterScratch.addEvent (msg, metadata.samplePosition);
            }
            midi.swapWith (filterScratch);
        }
    }

    // A launch due in this block takes effect for the whole block.
    if (pendingLaunch.pending && pendingLaunch.time < sampleClock + numSamples)
    {
        const int slot = pendingLaunch.slot;
        pendingLaunch = PendingLaunch();
        if (bank != nullptr && bank->copyPublished (slot, slotCopy))
        {
            slotActive = true;
            restartCursors (slotCopy.settings.offset);
            restartLanes (slotCopy.settings.offset, slotCopy.lanes);
            noteRng = fenkrng::seed;
            loadPattern (slotCopy.pattern, slotCopy.lanes);
            ++launchCounter;
            slotGeneration = launchCounter;
            monitor.playingSlot.store (slot, std::memory_order_relaxed);
            currentSlot.store (slot);
            publishedLaunchCounter.store (launchCounter);
        }
    }
}
