#pragma once

#include "fx/FenkRezUiSnapshot.h"
#include "ui/panels/FenkRezWidgets.h"

#include <array>

namespace fenkrez
{
// The small live picture of the REZN8R inside its rack panel: input spectrum
// as a dim fill, resonator output as a pink line on a 30 Hz..16 kHz log axis,
// partial ticks, pitch names, the FFT size items, the RANGE / SCALE label, the
// side-chain status and the triangle that opens the popout.
//
// No timer of its own: on every editor tick while the REZN8R page is shown
// the editor calls setSnapshot (fresh copy) or decay (none arrived), and sets
// the item texts and status texts. Message thread only; it never reads the
// audio thread's exchange itself.
class Display : public juce::Component
{
public:
    static constexpr int bandCount = FenkRezUiSnapshot::coarseBands;
    static constexpr float floorDb = -90.0f;
    static constexpr float fallDb = 2.5f;
    // Ticks without a snapshot after which pitches and partials are dropped,
    // and from which nothing of the signal is painted.
    static constexpr int dropAfterTicks = 6;
    static constexpr int hideFromTicks = 8;

    Display();

    void setSnapshot (const FenkRezUiSnapshot& s);
    void decay();
    void setFont (const juce::Font& f);
    void setStatusText (const juce::String& t);
    void setDetailText (const juce::String& t);
    void setTextColour (juce::Colour c);

    TextItem& sizeItem (int i) { return sizeItems[(size_t) juce::jlimit (0, 2, i)]; }
    TextItem& getRangeLabel() noexcept { return rangeLabel; }
    TextItem& getScaleLabel() noexcept { return scaleLabel; }
    PopoutTriangle& getPopoutTriangle() noexcept { return popoutTriangle; }

    const FenkRezUiSnapshot& getSnapshot() const noexcept { return snapshot; }
    bool getHasSignal() const noexcept { return hasSignal; }
    int getTicksSinceSnapshot() const noexcept { return ticksSinceSnapshot; }
    float shownInputDb (int bin) const noexcept { return inputDb[(size_t) juce::jlimit (0, bandCount - 1, bin)]; }
    float shownOutputDb (int bin) const noexcept { return outputDb[(size_t) juce::jlimit (0, bandCount - 1, bin)]; }
    // True while spectra, ticks and labels are painted.
    bool showsSignal() const noexcept { return hasSignal || ticksSinceSnapshot < hideFromTicks; }

    // Plot x of f Hz for the current width.
    float xForHz (float hz) const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintPartialTicks (juce::Graphics& g, float u, float bottom, float plotH) const;
    void paintSpectra (juce::Graphics& g, float u, float bottom, float plotH) const;
    void paintPitchLabels (juce::Graphics& g, float u) const;
    void paintStatus (juce::Graphics& g, float u, int plotH) const;

    std::array<TextItem, 3> sizeItems;
    std::array<TextItem, 2> separators;
    TextItem rangeLabel;
    TextItem scaleLabel;
    PopoutTriangle popoutTriangle;
    FenkRezUiSnapshot snapshot;
    bool hasSignal = false;
    int ticksSinceSnapshot = 99;
    juce::String statusText;
    juce::String detailText;
    std::array<float, bandCount> inputDb {};
    std::array<float, bandCount> outputDb {};
    juce::Font font;
    juce::Colour textColour { 0xFFA8A8A8 };
};
} // namespace fenkrez
