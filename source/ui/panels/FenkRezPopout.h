#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "fx/FenkRezUiSnapshot.h"
#include "ui/panels/FenkPanelWindowHooks.h"
#include "ui/panels/FenkRezNotes.h"
#include "ui/panels/FenkRezPopoutStatus.h"
#include "ui/panels/FenkRezWidgets.h"

#include <array>
#include <functional>
#include <vector>

class FenkAudioProcessor;
class FenkUserSettings;

namespace fenkrez
{
// The pointer position read out under the popout's plot.
struct HoverInfo
{
    float hz = 0.0f;
    int note = 0;
    float cents = 0.0f;
    float noteHz = 0.0f;
    juce::String name;
    float inDb = -200.0f;  // -200 outside 30 Hz..16 kHz
    float outDb = -200.0f;
};

// One piece of a readout line: plain runs in the UI font, emphasised runs in
// the display font one pixel taller.
struct TextRun
{
    juce::String text;
    bool emphasis = false;
};
using TextRuns = std::vector<TextRun>;

// The content of the floating REZN8R window: a 1024-bin analyser of the
// effect (input fill, output line, peak hold, waterfall, partial ticks, pitch
// labels), a hover readout and a footer with the module's state and the
// side-chain tracker. IN, OUT, WATERFALL, PEAK HOLD, RANGE and DB RANGE are
// saved in the per-user settings; FREEZE holds the picture and is not saved.
//
// No timer: on every editor tick while the window is visible the editor hands
// it a fresh snapshot (setSnapshot) or calls decay, then setStatus. Message
// thread only; it never reads the audio thread's exchange itself.
//
// Its window is a FenkDesktopContentWindow: the five hooks below are the
// window content contract.
class RezPopout : public juce::Component,
                  public FenkPanelWindowHooks
{
public:
    static constexpr int binCount = FenkRezUiSnapshot::fineBandCount;
    static constexpr int historyRows = 256;
    static constexpr int pitchHistorySize = 120;
    static constexpr int titleHeight = 30;
    static constexpr float floorDb = -90.0f;
    static constexpr float noPeakDb = -200.0f;

    enum Toggle
    {
        toggleIn,
        toggleOut,
        toggleWaterfall,
        togglePeakHold,
        toggleFreeze,
        toggleCount
    };

    struct Range
    {
        const char* label;
        float lowHz, highHz;
    };
    static constexpr int rangeCount = 4;
    static constexpr int dbRangeCount = 3;
    static const std::array<Range, rangeCount> ranges;
    static const std::array<int, dbRangeCount> dbSpans;

    RezPopout();
    ~RezPopout() override;

    // Loads the view settings from the processor's settings (none without a
    // processor), clears FREEZE and refreshes the items.
    void setProcessor (FenkAudioProcessor* p);
    // The same with a settings object of its own (tests, other hosts).
    void setSettings (FenkUserSettings* s);
    void saveViewSettings();
    void refreshItems();

    // Intake (ignored while frozen).
    void setSnapshot (const FenkRezUiSnapshot& s);
    void decay();
    void setStatus (const FenkRezPopoutStatus& st);
    bool isFrozen() const noexcept { return frozen; }
    // The footer strip (its bottom 18 px), repainted when what it reads changes.
    juce::Rectangle<int> footerArea() const { return { 0, getHeight() - 18, getWidth(), 18 }; }

    void layoutControls();
    float levelSpanDb() const noexcept;
    float xForHz (float hz) const noexcept;
    float yForDb (float db) const noexcept;

    // Readouts.
    HoverInfo hoverInfo (float x) const;
    TextRuns footerRuns() const;
    TextRuns hoverRuns (const HoverInfo& i) const;
    float measureRuns (const TextRuns& runs, float h) const;
    // Side-chain text at detail level 0 (note, Hz, voicing), 1 (no Hz) or 2 (note only).
    juce::String sidechainStatusText (int level) const;
    // The detail level that fits to the right of left limit b, -1 none.
    int sidechainLevelFor (float b) const;
    // The pitch history trace whose right end is at l on line y: one segment
    // per pair of neighbouring entries that both had a pitch; empty until
    // more than four entries were recorded.
    struct TraceSegment
    {
        juce::Line<float> line;
        bool voiced = false;
    };
    std::vector<TraceSegment> pitchTrace (float l, float y) const;
    // 256 opaque colours from near black through pink to a pale pink.
    static const std::array<juce::PixelARGB, 256>& waterfallColourMap();
    // The map entry for a level with span S: 0 at -S dB and below, 255 at 0 dB and above.
    static int waterfallColourIndex (float db, float span) noexcept;

    // State for the owner and for tests.
    TipItem& toggleItem (int i) { return toggleItems[(size_t) juce::jlimit (0, toggleCount - 1, i)]; }
    TipItem& rangeItem (int i) { return rangeItems[(size_t) juce::jlimit (0, rangeCount - 1, i)]; }
    TipItem& dbRangeItem (int i) { return dbRangeItems[(size_t) juce::jlimit (0, dbRangeCount - 1, i)]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    bool showsInput() const noexcept { return showInput; }
    bool showsOutput() const noexcept { return showOutput; }
    bool showsWaterfall() const noexcept { return showWaterfall; }
    bool holdsPeaks() const noexcept { return peakHold; }
    int getRangeIndex() const noexcept { return rangeIndex; }
    int getDbRangeIndex() const noexcept { return dbRangeIndex; }
    const FenkRezUiSnapshot& getSnapshot() const noexcept { return snapshot; }
    const FenkRezPopoutStatus& getStatus() const noexcept { return status; }
    bool getHasSignal() const noexcept { return hasSignal; }
    // Whether the plot shows silence: every shown input and output level at
    // the floor (no signal, or one that has decayed away). The plot then
    // draws a dim floor line and no plain keyboard keys, so nothing at the
    // floor reads as a level.
    bool showsSilence() const noexcept;
    int getTicksSinceSnapshot() const noexcept { return ticksSinceSnapshot; }
    float shownInputDb (int bin) const noexcept { return inputDb[clampBin (bin)]; }
    float shownOutputDb (int bin) const noexcept { return outputDb[clampBin (bin)]; }
    float peakHoldDb (int bin) const noexcept { return peakDb[clampBin (bin)]; }
    int getWaterfallRowCount() const noexcept { return waterfallRowCount; }
    int getHistoryCount() const noexcept { return historyCount; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    juce::Rectangle<int> getSpectrumArea() const noexcept { return spectrumArea; }
    juce::Rectangle<int> getWaterfallArea() const noexcept { return waterfallArea; }
    const juce::Image& getWaterfallImage() const noexcept { return waterfallImage; }
    // The cached plot background as of the last paint.
    const juce::Image& getGridImage() const noexcept { return gridImage; }
    int getHoverX() const noexcept { return hoverX; }
    int getItemRows() const noexcept { return itemRows; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    static size_t clampBin (int bin) noexcept { return (size_t) juce::jlimit (0, binCount - 1, bin); }
    Range currentRange() const noexcept;
    TextItem& itemAt (int flowIndex);
    void buildItems();
    void toggle (int which);
    void selectRange (int i);
    void selectDbRange (int i);
    void updateHover (juce::Point<int> p);

    // Plot drawing.
    void paintGridImage();
    void paintSpectra (juce::Graphics& g, juce::Colour colour) const;
    bool buildSpectrumPath (const std::array<float, binCount>& values, bool closed, juce::Path& path) const;
    void paintPitchLabels (juce::Graphics& g) const;
    void paintAxes (juce::Graphics& g) const;
    void pushWaterfallRow();
    void renderWaterfallRow (juce::Image::BitmapData& data, int row, const float* values) const;
    void rebuildWaterfallImage();
    // Readouts.
    void paintHoverReadout (juce::Graphics& g) const;
    void drawRuns (juce::Graphics& g, const TextRuns& runs, float x, float y, float h, juce::Colour c) const;
    void paintFooter (juce::Graphics& g, float p) const;
    void paintSidechainStatus (juce::Graphics& g, float y, float b, float p) const;
    juce::Colour dimText (float alpha) const;

    std::array<TipItem, toggleCount> toggleItems;
    std::array<TipItem, rangeCount> rangeItems;
    std::array<TipItem, dbRangeCount> dbRangeItems;
    juce::TextButton closeButton { "X" };
    FenkAudioProcessor* processor = nullptr;
    FenkUserSettings* settings = nullptr;
    FenkRezUiSnapshot snapshot;
    bool hasSignal = false;
    int ticksSinceSnapshot = 99;
    // The PITCHES and PARTIALS counts the footer was last asked to show.
    int footerNoteCount = -1, footerPartialCount = -1;
    void repaintFooterOnNewCounts();
    FenkRezPopoutStatus status;
    std::array<float, pitchHistorySize> pitchHistory {};
    std::array<bool, pitchHistorySize> voicedHistory {};
    int historyIndex = 0;
    int historyCount = 0;
    bool showInput = true;
    bool showOutput = true;
    bool showWaterfall = true;
    bool peakHold = false;
    bool frozen = false;
    int rangeIndex = 0;
    int dbRangeIndex = 1;
    std::array<float, binCount> inputDb {};
    std::array<float, binCount> outputDb {};
    std::array<float, binCount> peakDb {};
    std::array<float, binCount> rawOutputDb {};
    std::vector<float> waterfallHistory;
    int waterfallWriteIndex = 0;
    int waterfallRowCount = 0;
    std::vector<int> columnFirstBin, columnLastBin;
    juce::Image waterfallImage;
    juce::Image gridImage;
    std::array<int, 10> gridKey {};
    juce::Rectangle<int> plotArea, spectrumArea, waterfallArea;
    int hoverX = -1;
    int itemRows = 1;
    FenkHoverTooltips tooltips { *this, 500 };

    JUCE_DECLARE_NON_COPYABLE (RezPopout)
};
} // namespace fenkrez
