#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/FenkArtCopies.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The editor art of the process, shared by every editor and window of every
// instance: each image is decoded once and held, read-only, at the largest
// scale an open editor shows (the art is drawn at four times the design
// size, so an editor at 100 % on a display of scale 1 holds a quarter of
// it). An image is decoded from the smallest of its embedded copies at or
// above the held scale (FenkArtCopies.h). Images are juce::Image objects,
// reference-counted: a holder keeps its copy alive until it fetches the new
// one after the held scale changed.
//
// Fetches (image, knobFrames) may come from any thread; a fetch of an image
// that is not decoded yet decodes it on the calling thread, or waits for the
// worker that is decoding it. Viewers, the skin set and the generation
// notice are the message thread's.
class FenkArtCache : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // The art's pixels per design px.
    static constexpr float artScale = (float) fenkArtFileLevel;

    FenkArtCache();
    ~FenkArtCache() override;

    // The image of a file name at the held scale ("Fenk_05_FILTER.png");
    // null when it does not load. `scaled` false keeps the file's own size
    // (art that is not drawn at four times its size).
    juce::Image image (const juce::String& fileName, bool scaled = true);

    // The knob strip cut into its square frames, at the held scale.
    std::vector<juce::Image> knobFrames (const juce::String& stripFileName);

    // Queues images for decoding off the message thread.
    void prefetch (const juce::StringArray& fileNames);

    // Decodes images on the workers ahead of any editor (a host loads the
    // plug-in well before it opens the editor), each from its smallest
    // embedded copy that serves a viewer at `scale` (FenkArtCopies.h; the
    // file itself above 200 %). A fetch makes its image from the decoded
    // pixels at the held scale when they are large enough for it and lets
    // them go at once; what no fetch took by `dropAfterMs` after this call
    // is let go then. A name already held or decoding is skipped, and so is
    // one decoded ahead large enough for `scale` (a smaller one is decoded
    // again, larger).
    void predecode (const juce::StringArray& fileNames, int dropAfterMs, float scale = artScale);
    // The bytes of decoded files no fetch has taken yet.
    juce::int64 bytesPredecoded() const;

    // An open editor and the scale it shows (its width / 900 times the
    // display's scale). The held scale follows the largest, a moment after
    // the last change, and the held images are made again at it off the
    // message thread; no viewer left keeps the last held scale.
    void setViewerScale (const void* viewer, float scale);
    void removeViewer (const void* viewer);
    float heldScale() const noexcept { return held.load(); }

    // Increases (on the message thread) each time held images were
    // replaced: holders fetch theirs again.
    int generation() const noexcept { return generationCount.load(); }

    // Images decoded by this process, and the bytes of the images held.
    int imagesDecoded() const noexcept { return decodes.load(); }
    juce::int64 bytesHeld() const;

    // Waits until no decode is queued or running (tests and benchmarks).
    void waitUntilIdle();

    // Tests: the loader (file name -> decoded image at the file's size; it
    // also turns the copies off), the copies' loader (file name and level ->
    // the copy with the file's design size, as fenkLoadArtCopy) and a cache
    // emptied of images, viewers and counts.
    void setLoaderForTesting (std::function<juce::Image (const juce::String&)> loader);
    void setCopyLoaderForTesting (std::function<juce::Image (const juce::String&, int)> loader);
    void resetForTesting();

    // The held scale for a viewer scale: rounded up to a multiple of 1/8,
    // within 1/8 .. artScale.
    static float heldScaleFor (float viewerScale) noexcept;

private:
    // A file decoded ahead of its first fetch: queued, being decoded, or
    // decoded (its pixels in `file`).
    enum class Ahead
    {
        none,
        queued,
        decoding,
        decoded
    };

    struct Entry
    {
        bool scaled = true;
        bool strip = false;
        bool busy = false;
        bool ready = false;
        float madeAt = 0.0f;   // the held scale the image was made at
        juce::Image image;
        std::vector<juce::Image> frames;
        Ahead ahead = Ahead::none;
        juce::Image file;
        int fileLevel = fenkArtFileLevel;    // the pixels per design px of `file`
        int aheadLevel = fenkArtFileLevel;   // and of the copy a queued decode ahead takes
    };

    // Decoded pixels: the file or one of its copies.
    struct Decoded
    {
        juce::Image image;
        int level = fenkArtFileLevel;
    };

    struct DropTimer : public juce::Timer
    {
        std::function<void()> onTimer;
        void timerCallback() override
        {
            stopTimer();
            onTimer();
        }
    };

    void timerCallback() override;
    Decoded decodedFile (const juce::String& fileName, int level);
    Decoded decodeAt (const juce::String& fileName, int level);
    void decodeAhead (const juce::String& fileName);
    void dropDecodedFiles();
    Entry& fetch (const juce::String& fileName, bool scaled, bool strip);
    void make (const juce::String& fileName, float scale);
    void store (const juce::String& fileName, const juce::Image& image, std::vector<juce::Image> frames, float scale);
    void remakeAt (float scale);
    float wantedScale() const;

    mutable juce::CriticalSection lock;
    juce::WaitableEvent changed;   // some decode finished
    std::map<juce::String, Entry> entries;
    std::map<const void*, float> viewers;
    std::function<juce::Image (const juce::String&)> load;
    std::function<juce::Image (const juce::String&, int)> loadCopy;
    std::atomic<float> held { 1.0f };
    std::atomic<int> generationCount { 0 };
    std::atomic<int> decodes { 0 };
    std::atomic<int> pendingJobs { 0 };
    std::unique_ptr<juce::ThreadPool> pool;
    DropTimer dropTimer;
    bool dropAhead = false;   // set once the decoded files were let go (under lock)
    // Set while the cache lives: posted calls from workers check it.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (FenkArtCache)
};

// The scale the cache holds art for an editor shown at `editorScale`: times
// the scale of the display it is on (its peer's, else the main display's) and
// JUCE's global scale factor. Message thread.
float fenkArtViewerScale (float editorScale, const juce::ComponentPeer* peer);

// The process's cache: made on first use, deleted when JUCE shuts down.
FenkArtCache& fenkArtCache();

// Starts decoding every embedded art file ahead (FenkArtCache::predecode)
// for an editor at `editorScale` (its stored scale) on the main display; a
// later call decodes again only for larger art (a restored project's scale).
// What no editor took within `dropAfterMs` of the last call goes then. From
// any thread (off the message thread it starts from there).
void fenkDecodeArtAhead (float editorScale = 1.0f, int dropAfterMs = 30000);

// Fills the window art every look-and-feel of the process draws with
// (fenkSkinImages) from the cache. Message thread.
void fenkLoadSkinImages();
