/*
 * Turns preset files into glyphs on a background thread and hands them to the message thread
 * through a cache. A request that misses the cache joins the queue, run takes the oldest job,
 * loadGlyph publishes its glyph, and an async update tells the listener to ask again. Map jobs
 * share that queue and are given the same loadGlyph, so a preset loaded for the map is also ready
 * for display.
 */
#include "library/FenkPresetGlyphCache.h"

#include "library/FenkPresetLibrary.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"

#include <algorithm>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace
{
// Linux ignores JUCE's thread priorities: the render thread lowers its own
// nice value so that it yields to the audio and message threads.
void lowerOwnPriority()
{
   #if JUCE_LINUX
    ::setpriority (PRIO_PROCESS, (id_t) ::syscall (SYS_gettid), 10);
   #endif
}
} // namespace

FenkPresetGlyphCache::FenkPresetGlyphCache (FenkAudioProcessor& p)
    : juce::Thread ("FenkGlyphRender"), processor (p)
{
    // Started in the body, not the initialiser list, because run uses the mutex and the queue at
    // once and they must be constructed first.
    startThread (juce::Thread::Priority::low);
}

FenkPresetGlyphCache::~FenkPresetGlyphCache()
{
    cancelPendingUpdate();
    // Has to finish before the members are destroyed, since run works on them. stopThread also
    // wakes a thread that is sleeping in wait.
    stopThread (2000);
    // The thread may have posted one more update while it was stopping.
    cancelPendingUpdate();
}

juce::int64 FenkPresetGlyphCache::stampOf (const juce::File& file)
{
    return file.getLastModificationTime().toMilliseconds();
}

std::shared_ptr<const FenkGlyphData> FenkPresetGlyphCache::getOrRequest (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || ! file.existsAsFile())
        return nullptr;
    const auto stamp = stampOf (file);

    // Taken only after the disk has been asked for the stamp, so a slow drive doesn't hold up the
    // render thread.
    std::lock_guard<std::mutex> lock (mutex);
    // An outdated entry counts as a miss: cached at stamp 1000 and saved again at 5000, the file
    // gives null until loadGlyph has replaced the entry.
    if (auto it = cache.find (path); it != cache.end() && it->second.stamp == stamp)
        return it->second.glyph;
    // The insert fails while the path is still pending, so repeated repaints don't grow the queue.
    if (pending.insert (path).second)
    {
        Request r;
        r.kind = Request::Glyph;
        r.path = path;
        queue.push_back (std::move (r));
        notify();
    }
    return nullptr;
}

std::shared_ptr<const FenkGlyphData> FenkPresetGlyphCache::getOrRequest (const PresetEntry& entry)
{
    return getOrRequest (entry.file);
}

void FenkPresetGlyphCache::requestPca (std::vector<juce::String> paths, std::uint64_t generation,
                                       std::function<void (fenkfp::FenkPcaResult)> callback)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Only waiting map jobs are dropped. One that run has already taken off the queue carries on
    // and can still deliver its older generation.
    queue.erase (std::remove_if (queue.begin(), queue.end(),
                                 [] (const Request& r) { return r.kind == Request::Pca; }),
                 queue.end());
    Request r;
    r.kind = Request::Pca;
    r.paths = std::move (paths);
    r.generation = generation;
    r.callback = std::move (callback);
    queue.push_back (std::move (r));
    notify();
}

int FenkPresetGlyphCache::queuedJobCount()
{
    std::lock_guard<std::mutex> lock (mutex);
    return (int) queue.size();
}

std::shared_ptr<const FenkGlyphData> FenkPresetGlyphCache::loadGlyph (const juce::String& path, FenkCycleBuilder& builder,
                                                                      fenkfp::SpectrumWorkspace& workspace)
{
    // juce::File expects an absolute path; anything else becomes an empty File, which the next
    // test turns away.
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! file.existsAsFile())
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Frees the path, so that it can be requested again if the file reappears.
        pending.erase (path);
        return nullptr;
    }

    // Read before parsing: if the file is saved during the render, the entry keeps the older stamp
    // and the next request renders it again.
    const auto stamp = stampOf (file);
    {
        std::lock_guard<std::mutex> lock (mutex);
        // A map job may have rendered this file while its glyph job was waiting, or the other way
        // round.
        if (auto it = cache.find (path); it != cache.end() && it->second.stamp == stamp)
            return it->second.glyph;
    }

    FenkGlyphData glyph;
    if (auto root = fenkfiles::parseXmlFile (file))
    {
        const auto& tree = processor.parameters;
        glyph = fenkfp::renderGlyph (*root, tree, builder, workspace);
        fenkfp::EffectBypass bypassed {};
        // A preset without the attribute counts as having that effect bypassed.
        for (int e = 0; e < fenkfp::numRackEffects; ++e)
            bypassed[(size_t) e] = root->getBoolAttribute ("fxBypass" + juce::String (e), true);
        // Needs the band values of the finished glyph, so renderGlyph must come first.
        glyph.descriptor = fenkfp::extractDescriptor (fenkfp::readParamMap (*root), tree, bypassed,
                                                      glyph.bandValues());
    }
    else
    {
        glyph.empty = true;   // kept until the file changes, so it isn't retried on every repaint
    }

    auto published = std::make_shared<const FenkGlyphData> (std::move (glyph));
    std::lock_guard<std::mutex> lock (mutex);
    // Storing the glyph and clearing the pending mark under one lock leaves no gap in which
    // getOrRequest sees neither and queues a second render.
    cache[path] = { stamp, published };
    pending.erase (path);
    return published;
}

void FenkPresetGlyphCache::run()
{
    lowerOwnPriority();
    FenkCycleBuilder builder;
    fenkfp::SpectrumWorkspace workspace;

    while (! threadShouldExit())
    {
        Request request;
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (queue.empty())
            {
                // Unlocked before sleeping, or every request would block. A notify that arrives
                // between the two calls isn't lost: the thread's event stays signalled and wait
                // returns at once.
                lock.unlock();
                wait (-1);
                continue;
            }
            request = std::move (queue.front());
            queue.erase (queue.begin());
        }

        if (request.kind == Request::Glyph)
        {
            loadGlyph (request.path, builder, workspace);
            if (threadShouldExit())
                break;
            triggerAsyncUpdate();
            continue;
        }

        auto result = fenkfp::runMapJob (
            request.paths, request.generation,
            [&] (const juce::String& path) { return loadGlyph (path, builder, workspace); },
            [this] { return threadShouldExit(); });
        if (! result.has_value())
            break;
        {
            // There is one slot: a second map result that arrives before handleAsyncUpdate has run
            // replaces the first along with its callback.
            std::lock_guard<std::mutex> lock (mutex);
            pendingResult = std::move (*result);
            pendingCallback = std::move (request.callback);
            hasPendingResult = true;
        }
        triggerAsyncUpdate();
    }
}

void FenkPresetGlyphCache::handleAsyncUpdate()
{
    // Called for map results as well, because the map job may have added glyphs to the cache.
    if (onGlyphReady)
        onGlyphReady();

    // Moved into locals so that the callback runs without the lock; it may call requestPca, which
    // takes the same non-recursive mutex.
    fenkfp::FenkPcaResult result;
    std::function<void (fenkfp::FenkPcaResult)> callback;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (! hasPendingResult)
            return;
        result = std::move (pendingResult);
        callback = std::move (pendingCallback);
        pendingResult = {};
        pendingCallback = nullptr;
        hasPendingResult = false;
    }
    if (callback)
        callback (std::move (result));
}
