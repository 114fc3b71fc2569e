#pragma once

#include <juce_graphics/juce_graphics.h>

// A cached image drawn stretched onto a rectangle, kept as the device shows
// it. Graphics::drawImage resamples on every call once the context's
// transform scales (an editor at 200 %, a reduced cache); this keeps that
// resampled picture at the device's pixel scale and origin (fractional part
// included), made once by the same drawImage, so that later paints blit it
// 1:1 with the same pixels. Only a software renderer's transform can be read:
// other contexts, and transforms that rotate or mirror, draw as before.
//
// The copies are shared across the process: every copy made is kept in a
// small store under a digest of its source's pixels and its placement, and
// a device image's first paint (an editor opening) blits a copy another one
// made from the same pixels, at the same placement, instead of resampling.
// Shared copies are never written again. Message thread only.
class FenkDeviceImage
{
public:
    // Draws `source` stretched onto `area` (user space) as
    // g.drawImage (source, area, stretchToFit) at `quality` would. `serial`
    // names the source's pixels: a new serial means new pixels. A serial seen
    // for the first time is drawn straight to `g`, so a source that changes
    // on every paint costs what it did without a device copy.
    void draw (juce::Graphics& g, const juce::Image& source, int serial, juce::Rectangle<float> area,
               juce::Graphics::ResamplingQuality quality);

    const juce::Image& image() const noexcept { return device; }

    // Paints that drew the source directly, made the device copy, blitted it;
    // copies taken from the store (each also counted as a blit).
    int direct = 0, builds = 0, blits = 0, shared = 0;

    // Empties the process-wide store of copies (for tests).
    static void forgetSharedCopies();

private:
    juce::Image device;
    int deviceSerial = -1, lastSerial = -1;
    juce::AffineTransform placement;   // source to device copy pixels
    juce::Graphics::ResamplingQuality deviceQuality = juce::Graphics::mediumResamplingQuality;
};
