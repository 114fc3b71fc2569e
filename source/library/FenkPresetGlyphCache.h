#pragma once

#include "library/FenkPresetGlyph.h"
#include "library/FenkSimilarityMap.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class FenkAudioProcessor;
struct PresetEntry;

// Renders preset glyphs and descriptors on its own low-priority thread
// "FenkGlyphRender", keeps them per preset file and modification time, and
// runs the similarity map's jobs, so that the preset browser never parses or
// renders a preset on the message thread. Owned by the preset browser.
//
// Threads: the message thread asks (getOrRequest, requestPca) and receives
// (handleAsyncUpdate); the render thread runs everything else. One mutex
// guards the cache, the queue, the pending set and the one-slot map result;
// it is held for lookups, queue edits and publishing only, never while a
// file is read or rendered. Published glyphs are immutable and shared.
class FenkPresetGlyphCache : public juce::Thread,
                             public juce::AsyncUpdater
{
public:
    // Starts the render thread at once. The processor's parameter tree gives
    // the renderers their IDs, ranges and defaults; it must outlive the cache.
    explicit FenkPresetGlyphCache (FenkAudioProcessor& processor);
    // Stops the render thread (at most 2000 ms); no callback runs once
    // destruction has begun.
    ~FenkPresetGlyphCache() override;

    // Called on the message thread when new glyphs or a map result arrived
    // (several glyphs may share one call). May be empty.
    std::function<void()> onGlyphReady;

    // The file's glyph when one for its current modification time is ready;
    // otherwise null, after queueing one render of it (never two at once). A
    // missing file or a folder gives null and queues nothing. Never renders.
    std::shared_ptr<const FenkGlyphData> getOrRequest (const juce::File& file);
    std::shared_ptr<const FenkGlyphData> getOrRequest (const PresetEntry& entry);

    // Queues a map job for these paths, dropping any map job still waiting
    // (its callback is never called). The callback later receives the result,
    // with this generation, on the message thread.
    void requestPca (std::vector<juce::String> paths, std::uint64_t generation,
                     std::function<void (fenkfp::FenkPcaResult)> callback);

    // Jobs queued and not yet started (the browser may show that it is busy).
    int queuedJobCount();

    // Render thread only: the glyph of the file at `path`, from the cache
    // when its modification time is unchanged, else parsed, rendered and
    // published. Null when the path names no file. A file that isn't XML is
    // cached as an empty glyph without a descriptor.
    std::shared_ptr<const FenkGlyphData> loadGlyph (const juce::String& path, FenkCycleBuilder& builder,
                                                    fenkfp::SpectrumWorkspace& workspace);

    struct CacheEntry
    {
        juce::int64 stamp = 0;   // last modification, ms since 1970; 0 when unreadable
        std::shared_ptr<const FenkGlyphData> glyph;
    };

    struct Request
    {
        enum Kind { Glyph = 0, Pca = 1 };
        int kind = Glyph;
        juce::String path;                      // a glyph job's file
        std::vector<juce::String> paths;        // a map job's files
        std::uint64_t generation = 0;
        std::function<void (fenkfp::FenkPcaResult)> callback;
    };

    void run() override;
    void handleAsyncUpdate() override;

private:
    static juce::int64 stampOf (const juce::File& file);

    FenkAudioProcessor& processor;

    std::mutex mutex;
    std::map<juce::String, CacheEntry> cache;
    std::vector<Request> queue;             // oldest first
    std::set<juce::String> pending;         // glyph jobs queued or running
    fenkfp::FenkPcaResult pendingResult;
    std::function<void (fenkfp::FenkPcaResult)> pendingCallback;
    bool hasPendingResult = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetGlyphCache)
};
