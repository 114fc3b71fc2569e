#pragma once

#include "ui/foundation/FenkSkinHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fenkuitest
{
// A component that acts as a skin host: its backdrop is a flat colour, so
// what a skin-aware painter adds on top is easy to read back.
struct FakeSkinHost : juce::Component, fenkcarapace::SkinHost
{
    bool active = true;
    float panel = 0.8f;
    float overlay = 0.5f;
    int backdropCalls = 0;
    bool panelPaints = true;
    juce::Colour backdrop { 0xFF204060 };

    bool isSkinActive() const override { return active; }
    float panelAlpha() const override { return panel; }
    float overlayAlpha() const override { return overlay; }
    void paintBackdrop (juce::Graphics& g, juce::Component&, juce::Rectangle<int> area) override
    {
        ++backdropCalls;
        g.setColour (backdrop);
        g.fillRect (area);
    }
    bool paintPanelBackdrop (juce::Graphics& g, juce::Component& c, juce::Rectangle<int> area) override
    {
        if (! panelPaints)
            return false;
        paintBackdrop (g, c, area);
        return true;
    }
};

// Records the areas a component asks to have repainted, in place of its
// cached image (a component off the desktop repaints nothing observable).
// Install with install(): the component owns the recorder from then on.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    bool all = false;

    static RepaintRecorder& install (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder();
        c.setCachedComponentImage (recorder);
        recorder->clear();   // setting a cached image repaints the component
        return *recorder;
    }
    bool any() const { return all || ! areas.isEmpty(); }
    void clear()
    {
        areas.clear();
        all = false;
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};

// Selects a skin (-1, 0 DEFAULT, 1 CARAPACE) and puts the previous choice back.
struct ScopedSkin
{
    explicit ScopedSkin (int skin) : previous (fenkcarapace::selectedSkin.exchange (skin)) {}
    ~ScopedSkin() { fenkcarapace::selectedSkin.store (previous); }
    int previous;
};

inline juce::Image blankImage (int w, int h, juce::Colour fill = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    if (! fill.isTransparent())
        image.clear (image.getBounds(), fill);
    return image;
}

// The largest difference of one channel (alpha included) between two images
// of the same size.
inline int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  juce::jmax (std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())));
        }
    return largest;
}
} // namespace fenkuitest
