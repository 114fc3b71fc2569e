/*
 * Runs a background thread that rebuilds wavetable sets when settings change and publishes them
 * through an atomic pointer. Requests raise flags and a counter and wake the thread, which lets
 * changes settle, fetches the parameters from a provider and either builds, skips or retries.
 * Finished requests advance a completion counter that waitForRequest watches. Readers protect a
 * set through hazard slots, and replaced sets are retired, then recycled or freed when no slot
 * holds them. Pad previews follow a similar path but have a flag of their own and no counter.
 */
#include "engine/FenkTableGenerator.h"
#include "fx/FenkZeroedLine.h"

#include <algorithm>
#include <cmath>

namespace
{
double nowMs() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

// Zero tolerance uses plain equality, which also holds for two equal infinities, whose difference
// would be NaN. A NaN matches nothing, not even itself.
bool close (float a, float b, float tolerance) noexcept
{
    return tolerance <= 0.0f ? a == b : std::abs (a - b) <= tolerance;
}

// Choices such as shape, drawn slot and cyclekey must match exactly even with a tolerance. A new
// field of FenkEngineShape that affects the sound has to be added here, or changing it alone would
// not cause a rebuild.
bool sameShape (const FenkEngineShape& a, const FenkEngineShape& b, float t) noexcept
{
    // Scales the tolerance to the wider range: 7/256, about 0.027, is the same fraction of 1..8 as
    // 1/256 is of 0..1.
    const float tc = t > 0.0f ? 7.0f / 256.0f : 0.0f; // cycle spans 1..8
    return close (a.bright, b.bright, t) && close (a.soft, b.soft, t) && close (a.full, b.full, t)
        && close (a.jag, b.jag, t) && close (a.warp, b.warp, t) && close (a.stretch, b.stretch, t)
        && close (a.drive, b.drive, t) && close (a.formant, b.formant, t)
        && a.shape == b.shape && a.shape2 == b.shape2 && a.drawnSlot1 == b.drawnSlot1 && a.drawnSlot2 == b.drawnSlot2
        && close (a.shapeinf, b.shapeinf, t) && close (a.pw, b.pw, t) && close (a.crush, b.crush, t)
        && close (a.cycle, b.cycle, tc) && a.cyclekey == b.cyclekey && close (a.weight, b.weight, t)
        && close (a.hbAmt, b.hbAmt, t) && close (a.hbPos1, b.hbPos1, t) && close (a.hbPos2, b.hbPos2, t)
        && close (a.hbPos3, b.hbPos3, t) && close (a.hbGain1, b.hbGain1, t) && close (a.hbGain2, b.hbGain2, t)
        && close (a.hbGain3, b.hbGain3, t) && close (a.hbWidth, b.hbWidth, t);
}
} // namespace

// Decides whether two requests would give the same tables. The exact form lets a rebuild be
// dropped; the tolerant form merely delays or skips small changes.
bool FenkTableGenerator::sameTables (const FenkTableParams& a, const FenkTableParams& b, bool withTolerance) noexcept
{
    const float t = withTolerance ? 1.0f / 256.0f : 0.0f;
    // Drawn cycles are not part of the parameters themselves, so their version number stands in
    // for their contents.
    const bool common = a.drawnVersion == b.drawnVersion && sameShape (a.engineA, b.engineA, t)
                        && sameShape (a.engineB, b.engineB, t) && close (a.curve, b.curve, t)
                        && close (a.detail, b.detail, t) && close (a.random, b.random, t) && a.seed == b.seed
                        && a.strongBlurVariants == b.strongBlurVariants && a.blurVariants == b.blurVariants;
    if (! common)
        return false;
    // As soon as one side uses the literal table, blend, mode, position and axes no longer count.
    // A new import is noticed through literalVersion.
    if (a.useLiteralTable || b.useLiteralTable)
        return a.useLiteralTable == b.useLiteralTable && a.literalVersion == b.literalVersion;
    return close (a.blend, b.blend, t) && a.generationMode == b.generationMode
        && a.axis1Param == b.axis1Param && a.axis1Engine == b.axis1Engine && a.axis1Blocks == b.axis1Blocks
        && close (a.position, b.position, t) && close (a.axis1Span, b.axis1Span, t)
        && a.axis2Param == b.axis2Param && a.axis2Engine == b.axis2Engine && a.axis2Blocks == b.axis2Blocks
        && close (a.axis2Span, b.axis2Span, t);
}

FenkTableGenerator::FenkTableGenerator()
    : juce::Thread ("FenkTableGen")
{
    // Lets a running build end between frames when the thread is asked to exit, which is what
    // keeps stop() short.
    builder.setStopCheck ([this] { return threadShouldExit(); });
}

FenkTableGenerator::~FenkTableGenerator()
{
    // The thread must have ended first, since it uses the sets and previews freed below. Hazard
    // slots are not consulted here, so readers have to be finished with their sets before
    // destruction.
    stop();

    // Null when start() was never called, which delete accepts. The pooled sets free themselves.
    delete published.exchange (nullptr);
    for (auto* set : retired)
        delete set;
    retired.clear();
    delete[] padPreview.exchange (nullptr);
    for (auto* preview : retiredPreviews)
        delete[] preview;
}

// Does nothing while the thread runs or after stop(), because the exit request remains set. The
// first set is published before the thread starts, so acquireTables has something to return from
// then on.
void FenkTableGenerator::start()
{
    if (isThreadRunning() || threadShouldExit())
        return;
    if (published.load() == nullptr)
        publishFirstSet();
    startThread();
}

void FenkTableGenerator::publishFirstSet()
{
    // Built on the caller's thread while no generator thread exists (nothing
    // else uses the builder yet), from the owner's settings as they are now:
    // the requests made so far are served by it, and the generator thread
    // starts with nothing to build, so it takes no time from the first audio
    // blocks. Not counted as a build.
    FenkTableParams params;
    {
        const std::lock_guard<std::mutex> lock (providerLock);
        if (paramsProvider)
            params = paramsProvider();
    }
    const int32_t count = requestCounter.load();
    dirty.store (0);
    force.store (0);
    const bool offline = offlineMode.load() != 0;
    // build() increments the counter, so the earlier value is put back afterwards.
    const int32_t buildsBefore = builds.load();
    build (params, offline, referenceTime (offline));
    builds.store (buildsBefore);
    builtCounter.store (count);
    completedCounter.store (count);
    skipped.store (0);
}

void FenkTableGenerator::stop()
{
    // Builds stop between frames and banks, so the thread ends within one
    // frame's work; it is never killed (a killed build would leave the sets
    // and the builder's buffers in use while they are freed).
    signalThreadShouldExit();
    // The thread may be asleep on the wake semaphore. The exit request has to be set before this,
    // or it could wake, find no work and sleep again.
    wake();
    waitForThreadToExit (-1);
}

// Posts at most one pending signal, however many requests arrive. Callers must set their flag
// before calling: if the signal is already pending, the thread clears it first and reads the flags
// afterwards, so the request is still seen.
void FenkTableGenerator::wake() noexcept
{
    uint8_t expected = 0;
    if (wakeSignalled.compare_exchange_strong (expected, 1))
        wakeSemaphore.post();
}

// The same single-signal scheme as wake(), with waitForRequest clearing the flag.
void FenkTableGenerator::signalCompletion() noexcept
{
    uint8_t expected = 0;
    if (completionSignalled.compare_exchange_strong (expected, 1))
        completionSemaphore.post();
}

// The force flag skips the real-time back-off and the minimum offline gap. It does not force a
// build of unchanged parameters; those are still recognised as already built.
void FenkTableGenerator::requestRegeneration() noexcept
{
    force.store (1);
    dirty.store (1);
    requestCounter.fetch_add (1);
    wake();
}

// Counted like a forced request, but subject to the back-off and the offline gap.
void FenkTableGenerator::markDirty() noexcept
{
    dirty.store (1);
    requestCounter.fetch_add (1);
    wake();
}

// The request counter is left alone, so a pad movement is never something waitForRequest can wait
// for.
void FenkTableGenerator::markPadsDirty() noexcept
{
    padsDirty.store (1);
    wake();
}

void FenkTableGenerator::setOfflineRendering (bool offline, int32_t renderedMs) noexcept
{
    // The clock is stored before the mode, so a thread that sees offline mode also sees a matching
    // render time.
    offlineClock.store (renderedMs);
    const auto was = offlineMode.exchange (offline ? 1 : 0);
    // Wakes the thread so that a settle wait in run() ends early instead of sitting out its
    // current 25 ms step.
    if (was != 0 && ! offline)
        wake();
}

// A target that is not yet complete starts a pass even when nothing is dirty, and it cuts the
// offline settle wait short.
void FenkTableGenerator::setOfflineTarget (int32_t n) noexcept
{
    offlineTarget.store (n);
    wake();
}

// Blocks the caller for at most waitLimitMs. The deadline is fixed at the start, so completions of
// earlier requests do not extend the wait.
bool FenkTableGenerator::waitForRequest (int32_t n) noexcept
{
    if (isRequestComplete (n))
        return true;
    const double deadline = nowMs() + waitLimitMs;
    for (;;)
    {
        const double remaining = deadline - nowMs();
        if (remaining <= 0.0)
            return isRequestComplete (n);
        // Rounding up turns a remainder of 0.4 ms into a 1 ms wait rather than a zero wait, which
        // would spin. A signal may belong to another request, so the counter is checked again
        // afterwards.
        if (completionSemaphore.waitFor ((int) std::ceil (remaining)))
            completionSignalled.store (0);
        if (isRequestComplete (n))
            return true;
    }
}

bool FenkTableGenerator::setLiteralTable (const float* cycles, size_t numSamples)
{
    return builder.setLiteralTable (cycles, numSamples);
}

void FenkTableGenerator::setDrawnCycle (int slot, const float* samples, int numSamples)
{
    // Storing a cycle requests nothing. The tables change after a later request whose parameters
    // carry a new drawnVersion.
    if (slot >= 0 && slot <= 3)
        builder.setDrawnCycle (slot, samples, numSamples);
}

// The returned set stays valid until the same slot is overwritten. An out-of-range slot is clamped
// to the nearest one, so two readers must not end up sharing it.
const FenkTableSet* FenkTableGenerator::acquireTables (int slot) noexcept
{
    auto& hazard = hazards[(size_t) juce::jlimit (0, numHazardSlots - 1, slot)];
    for (;;)
    {
        const FenkTableSet* set = published.load();
        hazard.exchange (set);
        // The set may have been replaced and reclaimed between reading the pointer and filling the
        // slot. If A was read but B is now published, the loop starts over with B; if A is still
        // published, a later reclaim will find it in the slot.
        if (published.load() == set)
            return set;
    }
}

void FenkTableGenerator::setHazardSlot (int slot, const FenkTableSet* set) noexcept
{
    // Passing null releases the slot. A set placed here must already be protected, since nothing
    // checks that it is still published. Unlike in acquireTables, a slot out of range is ignored.
    if (slot >= 0 && slot < numHazardSlots)
        hazards[(size_t) slot].exchange (set);
}

void FenkTableGenerator::setTableParamsProvider (ParamsProvider provider)
{
    // The generator thread calls the provider under this lock, so once this returns the old
    // provider is no longer running. A provider must not call back into these setters, because the
    // mutex is not recursive.
    const std::lock_guard<std::mutex> lock (providerLock);
    paramsProvider = std::move (provider);
}

void FenkTableGenerator::setPadProviders (FloatProvider x, FloatProvider y, BoolProvider wanted)
{
    const std::lock_guard<std::mutex> lock (providerLock);
    // An empty position provider reads as 0 and an empty `wanted` counts as yes.
    padXProvider = std::move (x);
    padYProvider = std::move (y);
    padPreviewWanted = std::move (wanted);
}

const float* FenkTableGenerator::publishedPadPreview() const noexcept
{
    // Null until the first preview exists. A pointer obtained here survives three further previews
    // and is freed with the fourth.
    return padPreview.load();
}

// Offline, time is the rendered position, so the spacing rules do not depend on how fast the
// machine renders.
double FenkTableGenerator::referenceTime (bool offline) const noexcept
{
    return offline ? (double) offlineClock.load() : nowMs();
}

// Nine-bank sets are always allocated anew; the pool holds one-bank sets only.
std::unique_ptr<FenkTableSet> FenkTableGenerator::takeSet (const FenkTableParams& params)
{
    const bool nineBanks = ! params.useLiteralTable && (params.generationMode == 2 || params.generationMode == 3);
    if (nineBanks || pool.empty())
        return std::make_unique<FenkTableSet> (nineBanks ? 9 : 1);
    auto set = std::move (pool.back());
    pool.pop_back();
    set->resetFields();
    // resetFields leaves the flags alone, so a recycled bank would still announce the variants of
    // its previous contents. Its old samples stay and are overwritten by the build.
    for (auto& bank : set->banks)
        bank.clearFlags();
    return set;
}

// Runs on the generator thread, or on the caller of start() before that thread exists. `now` is
// the reference clock used for spacing, while realStart measures the actual duration.
void FenkTableGenerator::build (const FenkTableParams& params, bool offline, double now)
{
    lastBuildStart = now;
    lastBuildOffline = offline;
    lastParams = params;
    const double realStart = nowMs();

    auto set = takeSet (params);
    building.store (1);
    const bool complete = builder.generate (params, *set);
    building.store (0);
    // Nothing has been published yet, so readers keep the previous set.
    if (! complete)
        return; // stopping: the half-built set is dropped

    // The preview is made before the set is published and uses lastParams, stored above, so it
    // matches the new tables.
    if (params.generationMode != 0)
    {
        float x = 0.0f, y = 0.0f;
        {
            const std::lock_guard<std::mutex> lock (providerLock);
            if (padXProvider) x = padXProvider();
            if (padYProvider) y = padYProvider();
        }
        lastPadX = x;
        lastPadY = y;
        lastPadPreviewTime = nowMs();
        buildPadPreview (x, y);
    }

    // The old set may still be in use by a reader, so it is retired rather than deleted. It must
    // leave `published` before reclaim() reads the slots; a reader arriving later then notices the
    // change and retries.
    if (auto* previous = published.exchange (set.release()))
        retired.push_back (previous);
    reclaim();

    if (offline)
    {
        lastOfflineBuildClock = offlineClock.load();
        // Nine banks wait nine times as long as one: 9 x 180 = 1620 ms of rendered time.
        minimumOfflineGap = (params.generationMode == 2 || params.generationMode == 3) ? 1620 : 180;
    }
    else
    {
        const double end = nowMs();
        lastBuildDuration = end - realStart;
        lastRealtimeBuildEnd = end;
        // Keeps building to about a quarter of the time: a 100 ms build is followed by a 300 ms
        // pause. An 800 ms build would ask for 2400 ms and gets the 2000 ms limit.
        backOffMs = std::min (3.0 * lastBuildDuration, 2000.0);
    }
    builds.fetch_add (1);
}

void FenkTableGenerator::reclaim()
{
    // One snapshot is enough, because every retired set was already replaced before this point.
    std::array<const FenkTableSet*, numHazardSlots> held {};
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = hazards[i].load();

    auto bankCount = [this]
    {
        // Limits memory by banks as well as by sets: four retired nine-bank sets make 36 banks,
        // over the limit of 32, whereas one-bank sets may reach eight.
        size_t n = 0;
        for (auto* s : retired)
            n += s->banks.size();
        return n;
    };

    // The three newest retired sets always stay: the editor reads the
    // published set without a hazard slot.
    while (retired.size() > 3 && (bankCount() > 32 || retired.size() > 8))
    {
        // Looks for the oldest set that no slot holds, leaving out the last three entries. A held
        // set is passed over, not waited for.
        auto candidate = retired.end();
        for (auto it = retired.begin(); it != retired.end() - 3; ++it)
            if (std::find (held.begin(), held.end(), *it) == held.end())
            {
                candidate = it;
                break;
            }
        // Everything eligible is in use; the next build tries again.
        if (candidate == retired.end())
            return;

        // Takes ownership, so a set that does not go to the pool is freed at the end of this pass.
        std::unique_ptr<FenkTableSet> set (*candidate);
        retired.erase (candidate);
        if (set->banks.size() == 1 && pool.size() < 2)
            pool.push_back (std::move (set));
    }
}

// Renders the morph as if the pad had moved the axis parameters by x and y. It starts from the
// last built parameters, which are copied and stay unchanged.
void FenkTableGenerator::buildPadPreview (float x, float y)
{
    FenkTableParams p = lastParams;
    auto offsetAxis = [] (FenkTableParams& params, int axis, int blocks, float offset)
    {
        // A negative axis means that none is assigned.
        if (axis < 0 || offset == 0.0f)
            return;
        for (int b = 0; b < 2; ++b)
            if ((blocks >> b) & 1)
            {
                // With mask 3 each block is offset from its own value. A value of 0.9 with offset
                // 0.3 ends at 1.0.
                auto& shape = b == 0 ? params.engineA : params.engineB;
                fenktable::setAxisParamValue (shape, axis, std::clamp (fenktable::axisParamValue (shape, axis) + offset, 0.0f, 1.0f));
            }
    };
    offsetAxis (p, p.axis1Param, p.axis1Blocks, x);
    offsetAxis (p, p.axis2Param, p.axis2Blocks, y);

    // Zero-filled, so frames that a stopped build never reaches are silent.
    auto* preview = new float[(size_t) padPreviewFloats] ();
    builder.buildMorphCycles (p, preview);

    // Readers hold no slot for previews, so the last three replaced ones are kept. The first entry
    // is null, which delete[] accepts.
    retiredPreviews.push_back (padPreview.exchange (preview));
    while (retiredPreviews.size() >= 4)
    {
        delete[] retiredPreviews.front();
        retiredPreviews.erase (retiredPreviews.begin());
    }
}

void FenkTableGenerator::run()
{
    // The outer loop sleeps until woken; the inner one keeps going until no flag is set and the
    // offline target is complete.
    while (! threadShouldExit())
    {
        // The flag is cleared before the requests are examined, so a request made later posts a
        // new signal.
        if (wakeSemaphore.wait())
            wakeSignalled.store (0);

        while ((dirty.load() != 0 || padsDirty.load() != 0 || ! counterReached (completedCounter.load(), offlineTarget.load()))
               && ! threadShouldExit())
        {
            // Pad preview only.
            if (dirty.load() == 0 && counterReached (completedCounter.load(), offlineTarget.load()))
            {
                // Cleared before the positions are read, so a movement during the preview triggers
                // another pass.
                padsDirty.store (0);
                // A plain morph has no axes for the pad to move.
                if (lastParams.generationMode == 0)
                    continue;
                float x = 0.0f, y = 0.0f;
                {
                    const std::lock_guard<std::mutex> lock (providerLock);
                    if (padPreviewWanted && ! padPreviewWanted())
                        continue;
                    // Limits previews to about 30 per second, so dragging does not occupy the
                    // thread. Leaving through `continue` also releases the provider lock.
                    if (nowMs() - lastPadPreviewTime < 33.0)
                        continue;
                    if (padXProvider) x = padXProvider();
                    if (padYProvider) y = padYProvider();
                }
                if (std::abs (x - lastPadX) < 0.0001f && std::abs (y - lastPadY) < 0.0001f)
                    continue;
                lastPadX = x;
                lastPadY = y;
                lastPadPreviewTime = nowMs();
                buildPadPreview (x, y);
                continue;
            }

            // Cleared before the parameters are fetched, so a change that arrives during the build
            // is picked up by another pass.
            dirty.store (0);
            int32_t count = requestCounter.load();
            const bool offline = offlineMode.load() != 0;

            if (offline)
            {
                // Let changes settle for up to 250 ms of waiting.
                const double settleStart = nowMs();
                // Ends early when the caller sets a target that is not complete yet, since it may
                // be blocked in waitForRequest.
                while (! threadShouldExit() && offlineMode.load() != 0
                       && counterReached (completedCounter.load(), offlineTarget.load()) && nowMs() - settleStart < 250.0)
                    if (wakeSemaphore.waitFor (25))
                        wakeSignalled.store (0);
                if (threadShouldExit())
                    return;
                // Changes made during the wait are covered by the parameters fetched below, so
                // this pass answers for them too.
                dirty.store (0);
                count = requestCounter.load();
            }
            else
            {
                // Gathers a burst of changes into one build. Requests arriving meanwhile set dirty
                // again; the extra pass usually finds equal parameters and just completes them.
                juce::Thread::sleep (15);
                // Sleeps in steps of 1 to 5 ms so that a forced request or an exit is noticed
                // quickly.
                while (force.load() == 0 && ! threadShouldExit() && nowMs() - lastRealtimeBuildEnd < backOffMs)
                    juce::Thread::sleep ((int) std::clamp (backOffMs - (nowMs() - lastRealtimeBuildEnd), 1.0, 5.0));
            }

            if (threadShouldExit())
                return;
            const bool forced = force.exchange (0) != 0;

            FenkTableParams params;
            {
                const std::lock_guard<std::mutex> lock (providerLock);
                if (paramsProvider)
                    params = paramsProvider();
            }

            const double now = referenceTime (offline);
            bool built = false, served = true;
            if (sameTables (params, lastParams, false))
            {
                // The published tables already match, so the request counts as built without any
                // work.
                builtCounter.store (count);
                skipped.store (0);
            }
            else if (offline && ! forced && lastBuildOffline && offlineClock.load() - lastOfflineBuildClock < minimumOfflineGap)
            {
                // The request will still be marked complete, but builtCounter stays behind and
                // shows that the tables are older.
                skipped.store (1);
            }
            else if (sameTables (params, lastParams, true) && offline == lastBuildOffline && now - lastBuildStart < 200.0)
            {
                if (! offline)
                {
                    // A change of 1/512 made 50 ms after a build started is held until 200 ms have
                    // passed, and the request stays incomplete meanwhile. A larger change is built
                    // at once.
                    dirty.store (1); // retried on a later pass
                    served = false;
                }
                else
                {
                    // Offline, retrying would be pointless: the render clock does not advance
                    // while the renderer waits for this request.
                    skipped.store (1);
                }
            }
            else
            {
                build (params, offline, now);
                built = true;
            }

            if (built)
            {
                builtCounter.store (count);
                skipped.store (0);
            }
            if (served)
            {
                // Stored before signalling, so a woken waiter finds the new count. Skipped
                // requests pass here too, which keeps an offline render from waiting until its
                // limit.
                completedCounter.store (count);
                signalCompletion();
            }
        }
    }
}

FenkTableGenerator::MemoryUse FenkTableGenerator::memoryUse() const
{
    MemoryUse use;
    auto add = [&use] (const FenkTableSet* set)
    {
        if (set == nullptr)
            return;
        // The nominal size: one bank is 6,268,097 floats or 25,072,388 bytes. The resident figure
        // can be much lower, because pages that were never written, such as unused variants, take
        // no memory.
        const size_t bytes = set->banks.size() * fenktable::bankSize * sizeof (float);
        ++use.sets;
        use.banks += (int) set->banks.size();
        use.bytes += bytes;
        use.residentBytes += fenkfx::residentBytesOf (set->data(), bytes);
    };
    // The published set is in neither list, so no set is counted twice.
    add (published.load());
    for (auto* set : retired)
        add (set);
    for (const auto& set : pool)
        add (set.get());
    return use;
}
