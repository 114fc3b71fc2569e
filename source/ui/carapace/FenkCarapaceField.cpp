#include "ui/carapace/FenkCarapaceField.h"

#include <cstring>
#include <thread>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace fenkcarapace
{
namespace
{
// The one process-wide place of the shared field: a weak pointer guarded by a
// spin lock whose critical section only locks the pointer or builds a field.
struct SharedFieldSlot
{
    std::atomic<int> lock { 0 };
    std::weak_ptr<Field> field;

    void acquireLock() noexcept
    {
        int expected = 0;
        if (lock.compare_exchange_strong (expected, 1))
            return;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            expected = 0;
            if (lock.compare_exchange_strong (expected, 1))
                return;
        }
        for (;;)
        {
            expected = 0;
            if (lock.compare_exchange_strong (expected, 1))
                return;
            std::this_thread::yield();
        }
    }
    void releaseLock() noexcept { lock.exchange (0); }
};

SharedFieldSlot& sharedSlot()
{
    static SharedFieldSlot slot;
    return slot;
}

// Linux ignores JUCE's thread priorities: the field lowers its own nice value
// so that it yields to the audio and message threads.
void lowerOwnPriority()
{
   #if JUCE_LINUX
    ::setpriority (PRIO_PROCESS, (id_t) ::syscall (SYS_gettid), 10);
   #endif
}
} // namespace

Field::Stats& Field::stats()
{
    static Stats s;
    return s;
}

FieldLink Field::acquireShared()
{
    auto link = std::make_unique<std::shared_ptr<Field>>();
    auto& slot = sharedSlot();
    slot.acquireLock();
    if (auto live = slot.field.lock())
    {
        *link = std::move (live);
    }
    else
    {
        std::shared_ptr<Field> created (new Field());
        slot.field = created;
        *link = std::move (created);
    }
    slot.releaseLock();
    return link;
}

Field::Field() : juce::Thread ("Fenk CARAPACE field")
{
    largeImage = juce::Image (juce::Image::ARGB, largeWidth, largeHeight, true, juce::SoftwareImageType());
    smallImage = juce::Image (juce::Image::ARGB, smallWidth, smallHeight, true, juce::SoftwareImageType());
    // The first frames render without a touch.
    lastRequestMs.exchange (juce::Time::getMillisecondCounter());
    stats().fieldsBuilt.fetch_add (1);
    startThread (juce::Thread::Priority::low);
}

Field::~Field()
{
    signalThreadShouldExit();
    notify();
    stopThread (4000);
}

void Field::touch() noexcept
{
    lastRequestMs.exchange (juce::Time::getMillisecondCounter());
}

void Field::run()
{
    lowerOwnPriority();
    if (! renderer.prepare ([this] { return threadShouldExit(); }))
        return;
    stats().preparationsDone.fetch_add (1);

    double lastFrameMs = -1.0;
    double phase = 0.0;
    while (! threadShouldExit())
    {
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - lastRequestMs.load() > idleAfterMs)
        {
            lastFrameMs = -1.0;
            wait (150);
            continue;
        }
        const double start = juce::Time::getMillisecondCounterHiRes();
        // The step never exceeds 0.12 s, and restarts at 0.05 s after an idle spell.
        const double dt = lastFrameMs < 0.0 ? 0.05 : juce::jlimit (0.0, 0.12, (start - lastFrameMs) / 1000.0);
        phase += dt * (double) 0.21f;
        renderer.renderFrame (phase, slots[renderIndex]);
        renderIndex = sharedIndex.exchange (renderIndex | freshBit) & ~freshBit;
        rendered.fetch_add (1);
        stats().framesRendered.fetch_add (1);
        const int renderMs = (int) (juce::Time::getMillisecondCounterHiRes() - start);
        wait (juce::jmax (1, frameIntervalMs - renderMs));
        lastFrameMs = start;
    }
}

bool Field::pullFrame()
{
    if ((sharedIndex.load() & freshBit) == 0)
        return false;
    readIndex = sharedIndex.exchange (readIndex) & ~freshBit;
    copyPixelsToImage (slots[readIndex].largePixels, largeImage);
    copyPixelsToImage (slots[readIndex].smallPixels, smallImage);
    ++frameCount;
    hasFrame = true;
    return true;
}

void copyPixelsToImage (const std::vector<std::uint32_t>& pixels, juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (! image.isValid() || pixels.size() < (size_t) (w * h))
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const std::uint32_t* row = pixels.data() + (size_t) (y * w);
        if (data.pixelFormat == juce::Image::ARGB && data.pixelStride == 4)
        {
            // JUCE keeps ARGB pixels as native 32-bit words in the same
            // 0xAARRGGBB order; the pixels are opaque, so premultiplying
            // changes nothing.
            std::memcpy (data.getLinePointer (y), row, (size_t) w * 4);
        }
        else
        {
            for (int x = 0; x < w; ++x)
                data.setPixelColour (x, y, juce::Colour (row[x]));
        }
    }
}
} // namespace fenkcarapace
