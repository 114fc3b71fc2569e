#include "processor/FenkEditorHooks.h"

#include <atomic>

namespace
{
// Constant-initialised: an installer running before main finds it ready.
std::atomic<fenkeditorhooks::ArtPrefetch> artPrefetch { nullptr };
} // namespace

namespace fenkeditorhooks
{
void installArtPrefetch (ArtPrefetch prefetch) noexcept { artPrefetch.store (prefetch); }

void prefetchArt (const juce::var& storedUiScale)
{
    if (const auto prefetch = artPrefetch.load())
        prefetch (storedUiScale);
}
} // namespace fenkeditorhooks
