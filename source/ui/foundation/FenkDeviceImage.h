#pragma once

#include <juce_graphics/juce_graphics.h>

// A cached image drawn stretched onto a rectangle, kept as the device shows
// it. Graphics::drawImage resamples on every call once the context's
// transform scales (an editor at 200 %, a reduced cache); this keeps that
// resampled picture at the device's pixel scale and origin (fractional part
// included), made once by the same drawImage, so that later paints blit it
// 1:1 with the same pixels. Only a software renderer's transform can be read:
// other contexts, and transforms that rotate or mirror, draw as before.
// Message thread only.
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

    // Paints that drew the source directly, made the device copy, blitted it.
    int direct = 0, builds = 0, blits = 0;

private:
    juce::Image device;
    int deviceSerial = -1, lastSerial = -1;
    juce::AffineTransform placement;   // source to device copy pixels
    juce::Graphics::ResamplingQuality deviceQuality = juce::Graphics::mediumResamplingQuality;
};
