/*
 * Keeps one polyphony value and one map holder in function-local statics, so all callers in the
 * process share them; polyphony passes through sanitisePolyphony on its way in, and -1 marks it as
 * not yet claimed.
 */
#include "processor/FenkProcessWide.h"
#include "engine/FenkVoicePool.h"

#include <atomic>

namespace fenkprocess
{
namespace
{
constexpr int unset = -1;

std::atomic<int>& polyphonyCell() noexcept
{
    static std::atomic<int> cell { unset };
    return cell;
}
} // namespace

int claimProcessPolyphony (int settingsValue) noexcept
{
    int expected = unset;
    // When several callers race, one exchange succeeds; the others change nothing and return the
    // stored value.
    polyphonyCell().compare_exchange_strong (expected, FenkVoicePool::sanitisePolyphony (settingsValue));
    return processPolyphony();
}

int processPolyphony() noexcept
{
    const int p = polyphonyCell().load();
    return p < 0 ? 64 : FenkVoicePool::sanitisePolyphony (p);
}

bool isProcessPolyphonySet() noexcept
{
    return polyphonyCell().load() >= 0;
}

void setProcessPolyphony (int polyphony) noexcept
{
    polyphonyCell().store (FenkVoicePool::sanitisePolyphony (polyphony));
}

void resetProcessPolyphonyForTesting() noexcept
{
    polyphonyCell().store (unset);
}

MidiLearnMapHolder& midiLearnMapHolder()
{
    static MidiLearnMapHolder holder;
    return holder;
}
} // namespace fenkprocess
