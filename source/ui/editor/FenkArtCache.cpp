/*
 * Decodes the editor's images, keeps them at one shared scale and makes them again when that scale
 * changes. A fetch claims an entry with its busy flag, make takes pixels from a larger held image,
 * a file decoded ahead or the loaders, and store publishes the result and wakes a waiter. Viewer
 * changes go through a timer to remakeAt, whose worker replaces the images and then posts the
 * generation notice to the message thread. One lock guards the entries and is released while
 * pixels are decoded or resampled; the viewers have no lock and belong to the message thread.
 */
#include "ui/editor/FenkArtCache.h"

#include "ui/editor/FenkArtCopies.h"
#include "ui/editor/FenkArtResample.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkSkinImages.h"

#include "FenkBinaryData.h"

#include <cmath>
#include <utility>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// A plain pointer set by fenkArtCache. JUCE deletes the object at shutdown, and its destructor
// clears the pointer.
FenkArtCache* processCache = nullptr;

// How long the held scale waits after the last viewer change (a corner drag
// changes it on every step).
constexpr int settleMs = 250;

// Workers give way to the message and audio threads (thread priorities are
// ignored on Linux; a thread's own nice value is not).
void lowerWorkerPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
   #if JUCE_LINUX || JUCE_BSD
    setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), 5);
   #endif
}

// The image of `source` at `scale` pixels per design px, with its design
// size recorded; `view` marks a view into a larger image's pixels, copied
// out when kept at its own size.
juce::Image fitted (const juce::Image& source, float designW, float designH, float scale, bool view)
{
    const int w = fenkArtLength (designW, scale), h = fenkArtLength (designH, scale);
    // A view shares the pixels of the whole strip, so keeping it would keep the strip in memory;
    // createCopy gives the frame pixels of its own.
    juce::Image result = w == source.getWidth() && h == source.getHeight() ? (view ? source.createCopy() : source)
                                                                         : fenkResampleArt (source, w, h);
    fenkSetArtDesignSize (result, designW, designH);
    return result;
}
} // namespace

FenkArtCache::FenkArtCache()
    : load ([] (const juce::String& name) { return fenkLoadArt (name); }),
      loadCopy ([] (const juce::String& name, int level) { return fenkLoadArtCopy (name, level); }),
      pool (std::make_unique<juce::ThreadPool> (juce::jlimit (1, 3, juce::SystemStats::getNumCpus() - 1)))
{
    dropTimer.onTimer = [this] { dropDecodedFiles(); };
}

FenkArtCache::~FenkArtCache()
{
    if (processCache == this)
        processCache = nullptr;
    stopTimer();
    dropTimer.stopTimer();
    // Calls already posted to the message thread may run after the cache is gone; they hold their
    // own reference to this flag and test it before touching the cache.
    alive->store (false);
    // A decode cannot be interrupted; wait for one in progress to end, however
    // slow the machine, so that no worker still reads the entries while they go.
    pool->removeAllJobs (true, -1);
    pool.reset();
    // JUCE is shutting down: the look-and-feels' copies go with the cache.
    fenkSkinImages().clear();
}

float FenkArtCache::heldScaleFor (float viewerScale) noexcept
{
    if (! std::isfinite (viewerScale))
        viewerScale = 1.0f;
    // Rounds up in eighths: 1.1 gives 8.8, so 9 and 1.125. The small subtraction keeps float noise
    // from costing a step: 1.0001 gives 8.0008, then 7.9998, so 8 and 1.0.
    const float steps = std::ceil (juce::jlimit (0.125f, artScale, viewerScale) * 8.0f - 1.0e-3f);
    return juce::jlimit (0.125f, artScale, steps / 8.0f);
}

// Returns an entry that is ready, making it on this thread if no other has claimed it. The claim
// fixes the scaled and strip flags, and later fetches get that form. The reference stays valid
// when other names are added, because map nodes do not move, but a remake may replace the images,
// so callers take the lock again to copy them.
FenkArtCache::Entry& FenkArtCache::fetch (const juce::String& fileName, bool scaled, bool strip)
{
    for (;;)
    {
        float scale = 0.0f;
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[fileName];
            if (entry.ready)
                return entry;
            if (! entry.busy)
            {
                entry.busy = true;
                entry.scaled = scaled;
                entry.strip = strip;
                scale = held.load();
            }
        }
        // The held scale is at least 0.125, so a positive value here means this thread made the
        // claim.
        if (scale > 0.0f)
        {
            make (fileName, scale);
            continue;
        }
        // A signal releases only one waiter, so the timeout lets the others look again.
        changed.wait (50);   // another thread is decoding it
    }
}

// The caller must have set busy on the entry; store clears it. An image that does not load is
// stored as null and marked ready, so fetches do not try it again, but a remake at a larger scale
// does.
void FenkArtCache::make (const juce::String& fileName, float scale)
{
    bool scaled = true, strip = false;
    juce::Image heldImage;
    std::vector<juce::Image> heldFrames;
    float heldAt = 0.0f;
    {
        const juce::ScopedLock sl (lock);
        const auto& entry = entries[fileName];
        scaled = entry.scaled;
        strip = entry.strip;
        // Pixels held at 2.0 can serve 1.0, but going from 1.0 to 2.0 needs detail that only
        // larger source pixels have. Copying the images under the lock copies references, not
        // pixels.
        if (entry.ready && scaled && entry.madeAt > scale)
        {
            heldImage = entry.image;
            heldFrames = entry.frames;
            heldAt = entry.madeAt;
        }
    }

    if (heldAt > 0.0f)
    {
        // Smaller than held: resampled from the held pixels, not decoded.
        auto smaller = [scale] (const juce::Image& image) {
            return fitted (image, fenkArtDesignWidth (image), fenkArtDesignHeight (image), scale, false);
        };
        juce::Image image = heldImage.isValid() ? smaller (heldImage) : juce::Image();
        std::vector<juce::Image> frames;
        for (const auto& frame : heldFrames)
            frames.push_back (smaller (frame));
        store (fileName, image, std::move (frames), scale);
        return;
    }

    // The smallest embedded copy at or above the scale; art shown at its own
    // size is always the file.
    const auto source = decodedFile (fileName, scaled ? fenkArtLevelFor (scale) : fenkArtFileLevel);
    const float perDesignPx = scaled ? artScale : 1.0f;
    const bool isFile = source.level == fenkArtFileLevel;
    // A file's design size follows from its pixels, while a copy brings its own. With artScale 4,
    // a file 800 px wide is 200 design px, about 225 px at a scale of 1.125. Unscaled art divides
    // by 1 and so keeps its size.
    const float designW = isFile ? (float) source.image.getWidth() / perDesignPx : fenkArtDesignWidth (source.image);
    const float designH = isFile ? (float) source.image.getHeight() / perDesignPx : fenkArtDesignHeight (source.image);
    const float at = scaled ? scale : 1.0f;
    juce::Image image;
    std::vector<juce::Image> frames;
    if (strip)
    {
        // Each frame is a square as wide as the strip; frames made smaller
        // are read from the strip in place.
        for (const auto& view : fenkKnobStripViews (source.image))
            frames.push_back (fitted (view, designW, designW, at, true));
    }
    else if (source.image.isValid())
    {
        image = fitted (source.image, designW, designH, at, false);
    }

    store (fileName, image, std::move (frames), scale);
}

// The loaders are copied under the lock and called without it, so other threads can use the cache
// during a slow decode. When a copy does not load the file stands in, and the returned level tells
// make which it got.
FenkArtCache::Decoded FenkArtCache::decodeAt (const juce::String& fileName, int level)
{
    std::function<juce::Image (const juce::String&, int)> copyLoader;
    std::function<juce::Image (const juce::String&)> fileLoader;
    {
        const juce::ScopedLock sl (lock);
        copyLoader = loadCopy;
        fileLoader = load;
    }
    ++decodes;
    if (level < fenkArtFileLevel && copyLoader)
        if (auto copy = copyLoader (fileName, level); copy.isValid())
            return { copy, level };
    return { fileLoader (fileName), fenkArtFileLevel };
}

FenkArtCache::Decoded FenkArtCache::decodedFile (const juce::String& fileName, int level)
{
    // A file decoded ahead at this level or above is taken (and its pixels
    // go with the caller's copy), one decoded smaller is let go; one still
    // queued is decoded here; one a worker is decoding is waited for.
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[fileName];
            if (entry.ahead == Ahead::decoded && entry.fileLevel >= level)
            {
                entry.ahead = Ahead::none;
                return { std::exchange (entry.file, juce::Image()), entry.fileLevel };
            }
            if (entry.ahead != Ahead::decoding)
            {
                // Leaving the queued state also cancels the waiting job: decodeAhead returns when
                // it finds any other state.
                entry.ahead = Ahead::none;
                entry.file = {};
                break;
            }
        }
        changed.wait (20);
    }
    return decodeAt (fileName, level);
}

void FenkArtCache::predecode (const juce::StringArray& fileNames, int dropAfterMs, float scale)
{
    const int level = fenkArtLevelFor (heldScaleFor (scale));
    for (const auto& name : fileNames)
    {
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[name];
            // Once the drop timer has fired, dropAhead turns decoding ahead off until
            // resetForTesting.
            if (entry.ready || entry.busy || entry.ahead == Ahead::decoding || dropAhead)
                continue;
            if (entry.ahead == Ahead::queued)
            {
                entry.aheadLevel = juce::jmax (entry.aheadLevel, level);
                continue;
            }
            if (entry.ahead == Ahead::decoded)
            {
                if (entry.fileLevel >= level)
                    continue;
                entry.file = {};   // decoded too small for this scale
            }
            entry.ahead = Ahead::queued;
            entry.aheadLevel = level;
        }
        // Counted before the job is added, so waitUntilIdle cannot find zero while a job is on its
        // way in.
        ++pendingJobs;
        pool->addJob ([this, name] {
            lowerWorkerPriority();
            decodeAhead (name);
            --pendingJobs;
            changed.signal();
        });
    }
    auto startDropTimer = [this, dropAfterMs] { dropTimer.startTimer (juce::jmax (1, dropAfterMs)); };
    if (juce::MessageManager::existsAndIsCurrentThread())
        startDropTimer();
    else
        juce::MessageManager::callAsync ([stillAlive = alive, startDropTimer] {
            if (stillAlive->load())
                startDropTimer();
        });
}

void FenkArtCache::decodeAhead (const juce::String& fileName)
{
    int level = fenkArtFileLevel;
    {
        const juce::ScopedLock sl (lock);
        auto& entry = entries[fileName];
        if (entry.ahead != Ahead::queued)
            return;   // a fetch took it over, or the files were let go
        entry.ahead = Ahead::decoding;
        level = entry.aheadLevel;
    }
    auto decoded = decodeAt (fileName, level);
    const juce::ScopedLock sl (lock);
    auto& entry = entries[fileName];
    entry.ahead = Ahead::none;
    // dropDecodedFiles leaves an entry alone while it is being decoded, so if it ran meanwhile the
    // pixels are discarded here.
    if (! dropAhead)
    {
        entry.file = std::move (decoded.image);
        entry.fileLevel = decoded.level;
        entry.ahead = Ahead::decoded;
    }
}

void FenkArtCache::dropDecodedFiles()
{
    const juce::ScopedLock sl (lock);
    dropAhead = true;
    for (auto& [name, entry] : entries)
        if (entry.ahead == Ahead::decoded || entry.ahead == Ahead::queued)
        {
            entry.ahead = Ahead::none;
            entry.file = {};
        }
}

// Counts one byte per pixel for single-channel images and four for the rest: 1000 x 500 in colour
// is 2,000,000. Row padding is not included.
juce::int64 FenkArtCache::bytesPredecoded() const
{
    const juce::ScopedLock sl (lock);
    juce::int64 bytes = 0;
    for (const auto& [name, entry] : entries)
        if (entry.file.isValid())
            bytes += (juce::int64) entry.file.getWidth() * entry.file.getHeight()
                     * (entry.file.getFormat() == juce::Image::SingleChannel ? 1 : 4);
    return bytes;
}

// Replaces images, scale and flags under one lock, so a reader cannot meet a mix of two scales.
// Holders of the earlier images keep them alive through their own references.
void FenkArtCache::store (const juce::String& fileName, const juce::Image& image, std::vector<juce::Image> frames, float scale)
{
    {
        const juce::ScopedLock sl (lock);
        auto& entry = entries[fileName];
        entry.image = image;
        entry.frames = std::move (frames);
        entry.madeAt = scale;
        entry.busy = false;
        entry.ready = true;
    }
    changed.signal();
}

juce::Image FenkArtCache::image (const juce::String& fileName, bool scaled)
{
    if (fileName.isEmpty())
        return {};
    const auto& entry = fetch (fileName, scaled, false);
    const juce::ScopedLock sl (lock);
    return entry.image;
}

std::vector<juce::Image> FenkArtCache::knobFrames (const juce::String& stripFileName)
{
    const auto& entry = fetch (stripFileName, true, true);
    const juce::ScopedLock sl (lock);
    return entry.frames;
}

void FenkArtCache::prefetch (const juce::StringArray& fileNames)
{
    for (const auto& name : fileNames)
    {
        {
            const juce::ScopedLock sl (lock);
            const auto found = entries.find (name);
            if (found != entries.end() && (found->second.ready || found->second.busy))
                continue;
        }
        ++pendingJobs;
        pool->addJob ([this, name] {
            lowerWorkerPriority();
            {
                const juce::ScopedLock sl (lock);
                auto& entry = entries[name];
                if (entry.ready || entry.busy)
                {
                    --pendingJobs;
                    changed.signal();
                    return;
                }
                // scaled and strip keep their defaults here, so the job makes one whole image at
                // the held scale; a strip is cut into frames only when knobFrames makes the claim.
                entry.busy = true;
            }
            make (name, held.load());
            --pendingJobs;
            changed.signal();
        });
    }
}

// The largest viewer decides: 1.0 and 1.6 together give 1.625. With no viewers this returns 0.125,
// so callers make sure there is one before they act on it.
float FenkArtCache::wantedScale() const
{
    float largest = 0.0f;
    for (const auto& [viewer, scale] : viewers)
        largest = juce::jmax (largest, scale);
    return heldScaleFor (largest);
}

void FenkArtCache::setViewerScale (const void* viewer, float scale)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bool first = viewers.empty() && generationCount.load() == 0;
    {
        // Files decoded ahead are not made at any scale yet.
        const juce::ScopedLock sl (lock);
        for (const auto& [name, entry] : entries)
            first = first && ! entry.ready && ! entry.busy;
    }
    viewers[viewer] = std::isfinite (scale) ? scale : 1.0f;
    if (first)
    {
        // Nothing held yet: the first editor's scale is the held one at once.
        held = wantedScale();
        return;
    }
    // Starting the timer again restarts its wait, so a steady drag leads to one remake after it
    // pauses. timerCallback compares once more, since the scale may have returned to the held one.
    if (wantedScale() != held.load())
        startTimer (settleMs);
}

void FenkArtCache::removeViewer (const void* viewer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    viewers.erase (viewer);
    // With no viewers wantedScale is 0.125, so the held scale is left alone. timerCallback tests
    // again, for a last viewer that goes while the timer runs.
    if (! viewers.empty() && wantedScale() != held.load())
        startTimer (settleMs);
}

void FenkArtCache::timerCallback()
{
    stopTimer();
    if (viewers.empty())
        return;
    const float wanted = wantedScale();
    if (wanted != held.load())
        remakeAt (wanted);
}

void FenkArtCache::remakeAt (float scale)
{
    // Set before the job is queued, so fetches from now on claim images at the new scale, and a
    // remake still running for another scale stops at its next name.
    held = scale;
    juce::StringArray names;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& [name, entry] : entries)
            if (entry.ready && entry.scaled && entry.madeAt != scale)
                names.add (name);
    }
    ++pendingJobs;
    auto stillAlive = alive;
    pool->addJob ([this, names, scale, stillAlive] {
        lowerWorkerPriority();
        for (const auto& name : names)
        {
            if (held.load() != scale)
                break;   // a newer scale is on its way
            {
                const juce::ScopedLock sl (lock);
                auto& entry = entries[name];
                if (entry.busy)
                    continue;
                // ready stays true while busy is set, so fetches go on returning the earlier image
                // until store replaces it.
                entry.busy = true;
            }
            make (name, scale);
        }
        --pendingJobs;
        changed.signal();
        juce::MessageManager::callAsync ([this, stillAlive, scale] {
            // alive is tested first because held belongs to the cache, which may be gone. If the
            // scale has changed again, the notice is left to the newer remake.
            if (! stillAlive->load() || held.load() != scale)
                return;
            fenkLoadSkinImages();
            ++generationCount;
        });
    });
}

juce::int64 FenkArtCache::bytesHeld() const
{
    const juce::ScopedLock sl (lock);
    juce::int64 bytes = 0;
    auto add = [&bytes] (const juce::Image& image) {
        if (image.isValid())
            bytes += (juce::int64) image.getWidth() * image.getHeight() * (image.getFormat() == juce::Image::SingleChannel ? 1 : 4);
    };
    for (const auto& [name, entry] : entries)
    {
        add (entry.image);
        for (const auto& frame : entry.frames)
            add (frame);
    }
    return bytes;
}

void FenkArtCache::waitUntilIdle()
{
    for (;;)
    {
        // pendingJobs covers work in the pool, busy also covers a fetch decoding on its own
        // thread. A remake still waiting for its settle timer is not counted.
        bool busy = pendingJobs.load() > 0;
        {
            const juce::ScopedLock sl (lock);
            for (const auto& [name, entry] : entries)
                busy = busy || entry.busy;
        }
        if (! busy)
            return;
        changed.wait (20);
    }
}

void FenkArtCache::setLoaderForTesting (std::function<juce::Image (const juce::String&)> loader)
{
    waitUntilIdle();
    const juce::ScopedLock sl (lock);
    load = std::move (loader);
    // Without a copy loader decodeAt takes the file at every level, so a test that wants both
    // loaders sets this one first.
    loadCopy = nullptr;
}

void FenkArtCache::setCopyLoaderForTesting (std::function<juce::Image (const juce::String&, int)> loader)
{
    waitUntilIdle();
    const juce::ScopedLock sl (lock);
    loadCopy = std::move (loader);
}

void FenkArtCache::resetForTesting()
{
    // The timers stop before the wait, so neither can fire during the reset. Clearing the entries
    // ends every reference that fetch returned.
    stopTimer();
    dropTimer.stopTimer();
    waitUntilIdle();
    const juce::ScopedLock sl (lock);
    dropAhead = false;
    entries.clear();
    viewers.clear();
    held = 1.0f;
    decodes = 0;
    load = [] (const juce::String& name) { return fenkLoadArt (name); };
    loadCopy = [] (const juce::String& name, int level) { return fenkLoadArtCopy (name, level); };
}

// An editor at 1.5 on a display of scale 2, with a global factor of 1, gives 3.0. With neither a
// peer nor a display the display factor is 1.
float fenkArtViewerScale (float editorScale, const juce::ComponentPeer* peer)
{
    auto& desktop = juce::Desktop::getInstance();
    float display = 1.0f;
    if (peer != nullptr)
        display = (float) peer->getPlatformScaleFactor();
    else if (auto* d = desktop.getDisplays().getPrimaryDisplay())
        display = (float) d->scale;
    return editorScale * display * desktop.getGlobalScaleFactor();
}

FenkArtCache& fenkArtCache()
{
    // Made and deleted on the message thread only.
    if (processCache == nullptr)
        processCache = new FenkArtCache();
    return *processCache;
}

void fenkDecodeArtAhead (float editorScale, int dropAfterMs)
{
    auto begin = [editorScale, dropAfterMs] {
        // The editor will most likely show at its stored scale on the main
        // display.
        const float asked = std::isfinite (editorScale) && editorScale > 0.0f ? editorScale : 1.0f;
        const float scale = fenkArtViewerScale (asked, nullptr);
        // The cache skips what it holds or decodes already at that scale:
        // each file is decoded ahead once, and again only larger (a restored
        // project's editor scale).
        juce::StringArray files;
        for (int i = 0; i < FenkBinaryData::namedResourceListSize; ++i)
        {
            const juce::String name (FenkBinaryData::originalFilenames[i]);
            // Copies are left out because the cache works by file name and picks the copy itself.
            if (name.endsWithIgnoreCase (".png") && ! fenkIsArtCopyName (name))
                files.add (name);
        }
        fenkArtCache().predecode (files, dropAfterMs, scale);
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        begin();
    else
        juce::MessageManager::callAsync (begin);
}

// An image not yet held is decoded during this call and holds up the message thread; after a
// remake the images are ready. keyed and files() share one index.
void fenkLoadSkinImages()
{
    auto& cache = fenkArtCache();
    auto& skin = fenkSkinImages();
    for (int i = 0; i < FenkSkinImageSet::numKeyed; ++i)
        skin.keyed[i] = cache.image (FenkSkinImageSet::files()[i]);
    skin.engineSlotGroove = cache.image ("Fenk_02_ENGINESLOT.png");
    skin.sliderThumb = cache.image ("Fenk_SLIDERKNOB.png");
    skin.sliderThumbVertical = cache.image ("Fenk_SLIDERKNOB_V.png");
    skin.modDisplay = cache.image ("Fenk_WIN_MODDISP.png");
    skin.filterDisplay = cache.image ("Fenk_WIN_FILTDISP.png");
    skin.modMeter = cache.image ("Fenk_WIN_MODMETER.png");
    skin.stepSequence = cache.image ("Fenk_WIN_STEPSEQ.png");
}
