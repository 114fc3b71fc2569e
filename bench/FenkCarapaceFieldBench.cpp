// CARAPACE field benchmark: the one-off preparation of the field's maps, the
// mean cost of one frame over 100 frames (the render thread's work, 20 times
// a second while the skin is shown), and the message thread's copy of a
// frame into the two images.
//   fenk_bench_carapace [frame.png]
// With a file name it also saves the last frame, drawn as a 450 x 1280 window
// would show it, for a look.
#include "ui/carapace/FenkCarapaceField.h"

#include <chrono>
#include <cstdio>

namespace
{
double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        portable scalar C++, one thread (no SIMD kernels)\n");

    fenkcarapace::FieldRenderer renderer;
    auto start = std::chrono::steady_clock::now();
    renderer.prepare();
    std::printf ("prepare          %8.2f ms (once per field)\n", msSince (start));

    fenkcarapace::FrameSlot slot;
    renderer.renderFrame (0.0, slot); // warm the caches
    constexpr int frames = 100;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        renderer.renderFrame (0.0105 * (i + 1), slot);
    std::printf ("frame            %8.3f ms mean over %d frames (budget 50 ms)\n", msSince (start) / frames, frames);

    juce::Image large (juce::Image::ARGB, fenkcarapace::largeWidth, fenkcarapace::largeHeight, true, juce::SoftwareImageType());
    juce::Image small (juce::Image::ARGB, fenkcarapace::smallWidth, fenkcarapace::smallHeight, true, juce::SoftwareImageType());
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
    {
        fenkcarapace::copyPixelsToImage (slot.largePixels, large);
        fenkcarapace::copyPixelsToImage (slot.smallPixels, small);
    }
    const double copyMs = msSince (start) / frames;
    if (argc > 1)
    {
        juce::Image shown (juce::Image::ARGB, 450, 1280, true);
        {
            juce::Graphics g (shown);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (large, shown.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (shown, stream);
    }
    std::printf ("image copy       %8.4f ms mean per pulled frame (message thread)\n", copyMs);
    return 0;
}
