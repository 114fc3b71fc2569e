#pragma once

#include "ui/carapace/FenkCarapaceRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace fenkcarapace
{
class Field;
// One holder's share of the process-wide field; the last one released ends it.
using FieldLink = std::unique_ptr<std::shared_ptr<Field>>;

// The animated CARAPACE backdrop, rendered on its own low-priority thread
// "Fenk CARAPACE field", one per process, shared by every window that shows
// the skin. The thread renders at most 20 frames a second and only while a
// frame was requested (touch) in the last 500 ms; finished frames reach the
// message thread through a lock-free triple buffer, and pullFrame copies the
// newest into the two images there. No lock is taken per frame.
class Field : public juce::Thread
{
public:
    // A link to the live field, creating and starting it when none lives.
    // Callable from any thread (the slot is guarded by a spin lock).
    static FieldLink acquireShared();

    ~Field() override;

    // Keeps the field rendering for the next 500 ms. Any thread.
    void touch() noexcept;

    // Copies the newest finished frame into the images; false when no frame
    // arrived since the last pull. Message thread.
    bool pullFrame();

    // Message thread only: written by pullFrame, read by the painters.
    juce::Image largeImage; // 113 x 320
    juce::Image smallImage; // 57 x 160
    bool hasFrame = false;
    int frameCount = 0;

    // Process-wide counts for checks and diagnostics.
    struct Stats
    {
        std::atomic<int> fieldsBuilt { 0 };
        std::atomic<int> preparationsDone { 0 };
        std::atomic<int> framesRendered { 0 };
    };
    static Stats& stats();

    // The render thread's frame count (any thread).
    int renderedFrames() const noexcept { return rendered.load(); }

    static constexpr juce::uint32 idleAfterMs = 500;
    static constexpr int frameIntervalMs = 50;

private:
    Field();
    void run() override;

    static constexpr int freshBit = 4;
    FrameSlot slots[3];
    int renderIndex = 0;                 // render thread only
    int readIndex = 2;                   // message thread only
    std::atomic<int> sharedIndex { 1 };  // the slot in between, | freshBit when new
    std::atomic<juce::uint32> lastRequestMs { 0 };
    std::atomic<int> rendered { 0 };
    FieldRenderer renderer;              // render thread only

    JUCE_DECLARE_NON_COPYABLE (Field)
};

// Copies packed 0xAARRGGBB pixels into an ARGB image of the same size.
void copyPixelsToImage (const std::vector<std::uint32_t>& pixels, juce::Image& image);
} // namespace fenkcarapace
