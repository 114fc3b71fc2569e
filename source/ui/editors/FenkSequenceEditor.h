#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "modulation/FenkModStepSequence.h"
#include "modulation/FenkTargetGrid.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkTempoWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class FenkAudioProcessor;

// The content of the floating SEQUENCE window: the step sequence of one STEP
// MOD slot (up to 64 cells, each a bipolar value and a probability, and the
// sequence length).
//
// The editor never owns the sequence. It keeps a copy (`model`) for immediate
// display and sends every change at once to the processor's STEP setters,
// which write the slot's properties through the processor's undo manager.
// Each edit names its undo transaction first (beginNewTransaction), so a
// whole drag is one undo step.
//
// Geometry, in the editor's own pixels: title strip y 0..30, control row at
// y 36, ruler band from y 68, plot from y 90, probability lane above the
// 24 px status strip. 16, 32, 48 or 64 cells are displayed.
//
// Message thread only.
class FenkSequenceEditor : public juce::Component,
                           public FenkFrameTimer
{
public:
    enum DragMode : int
    {
        dragNone = 0,
        dragValues = 1,
        dragProbability = 2,
        dragEndMarker = 3,
        dragSelect = 4,
        dragLine = 5
    };

    enum Tool : int
    {
        toolSelectAll = 1,
        toolClearSelection = 2,
        toolShiftLeft = 3,
        toolShiftRight = 4,
        toolReverse = 5,
        toolInvert = 6,
        toolRandomizeValues = 7,
        toolRandomizeProbability = 8,
        toolCopy = 9,
        toolPaste = 10,
        toolClear = 11
    };

    struct Clipboard
    {
        Clipboard() noexcept { values.fill (0.0f); probabilities.fill (1.0f); }
        int count = 0;
        std::array<float, ModStepSequence::maxSteps> values {};
        std::array<float, ModStepSequence::maxSteps> probabilities {};
    };

    // The 64 values followed by the 64 probabilities.
    using StepArrays = std::array<float, 2 * ModStepSequence::maxSteps>;

    // One vertical line of the time grid: position in cells, its number
    // (1-based) and whether it is a bar line.
    struct GridLine
    {
        double position = 0.0;
        int number = 1;
        bool bar = false;
    };

    static constexpr int timerMs = 33;
    static constexpr int titleHeight = 30;
    static constexpr int plotTop = 90;
    static constexpr int rulerTop = 68;
    static constexpr int valueGridOff = 1, valueGridTarget = 8;

    FenkSequenceEditor();
    ~FenkSequenceEditor() override;

    // Stores the processor, the 12 slot colours (null: the second accent)
    // and the provider of the slot to edit (-1: none); reads the settings.
    void attach (FenkAudioProcessor* processor, const juce::Colour* slotColours, std::function<int()> slotProvider);
    // Polls the processor and repaints when what is shown changed (always
    // when forced). Nothing without a processor or a slot.
    void refresh (bool force);
    // Stops the timer, hides the value editor and the editor, then calls
    // onRequestClose.
    void close();

    // Window links (set by the hosting window).
    std::function<void (const juce::MouseEvent&)> onWindowDragStart, onWindowDrag, onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;

    //==========================================================================
    // Geometry.
    int plotWidth() const noexcept;
    int plotHeight() const noexcept;
    int rulerHeight() const noexcept;
    int laneHeight() const noexcept;
    int laneTop() const noexcept;
    int displayedCells() const noexcept;
    float cellWidth() const noexcept;
    int columnAt (float x) const noexcept;
    juce::Rectangle<float> cellBounds (int cell) const noexcept;
    float valueToY (float v) const noexcept;
    float valueAtY (float y) const noexcept;
    float probabilityAtY (float y) const noexcept;

    // Snapping.
    static int valueGridDivisions (int index) noexcept;   // item id - 1
    static std::vector<float> equalDivisionRows (int divisions);
    static float nearestRowValue (const std::vector<float>& rows, float v) noexcept;
    bool targetRowsShown() const noexcept;
    int effectiveDivisionGrid() const noexcept;
    std::vector<float> snapRows (bool free) const;
    float snapStepValue (float value, bool free) const;

    // Texts.
    static juce::String formatPercent (float value);
    static std::optional<float> parsePercentText (const juce::String& text);
    static juce::String normaliseLabelText (const juce::String& text);
    static std::optional<std::pair<float, juce::String>> parseTargetValue (const fenkseq::TargetGrid& grid,
                                                                            const juce::String& text);
    juce::String defaultStatusText() const;
    juce::String targetMessage() const;
    juce::String cellValueText (int cell) const;
    void updateHoverStatus (juce::Point<int> position);
    void showValueEditor (int cell);
    void placeValueEditor();
    bool commitTypedValue (int cell, const juce::String& text);

    // Editing.
    void setSelection (int a, int b);
    void clearSelection();
    bool hasSelection() const noexcept { return selectionStart >= 0 && selectionEnd >= 0; }
    bool applyTool (int id);
    void showToolsMenu();
    juce::PopupMenu buildToolsMenu() const;

    // Any difference, a NaN on either side included.
    static bool stepArraysDiffer (const StepArrays& a, const StepArrays& b) noexcept;

    static std::vector<GridLine> buildTimeGridLines (int mode, int cells, double syncBeats, double beatsPerBar);
    double beatsPerBar() const noexcept;

    //==========================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    //==========================================================================
    // State (public for the window's owner and for tests).
    FenkAudioProcessor* processor = nullptr;
    const juce::Colour* slotColours = nullptr;
    std::function<int()> slotProvider;
    int slot = -1;
    ModStepSequence model;
    std::vector<fenkseq::TargetGrid> targetGrids;
    int selectedTarget = -1;
    int targetRouteId = -1;
    int timeGrid = 0;
    int valueGrid = valueGridOff;
    int lastDivisionGrid = 4;
    bool snap = true;
    bool lineMode = false;
    double syncBeats = 0.0;
    int timeSigNumerator = 4, timeSigDenominator = 4;
    bool voicesActive = false;
    int playIndex = -1;
    int refreshTick = 0;
    bool syncingControls = false;
    bool editingGesture = false;
    bool titleDrag = false;
    bool pressChangedData = false;
    bool hoveringCell = false;
    int seqDragMode = dragNone;
    bool probFromValueArea = false;
    int lastDrawnCell = -1;
    float lastDrawnValue = std::numeric_limits<float>::quiet_NaN();
    float lastLabelY = -10000.0f;
    int typedCell = -1;
    int leftMargin = 56;
    juce::String flashText;
    int flashTicks = 0;
    int selectionStart = -1, selectionEnd = -1;
    StepArrays lineBase {};
    int lineAnchorCell = 0;
    float lineAnchorValue = 0.0f;
    Clipboard clipboard;
    bool clipboardValid = false;
    juce::String changeSignature;
    juce::String statusText;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controlCaptions;
    int repaintCount = 0;   // full repaints asked by refresh (an idle window asks none)

    juce::TextButton closeButton { "X" };
    FenkZoomAwareSlider lengthSlider;
    FenkPickCombo timeGridCombo, valueGridCombo, targetCombo;
    juce::TextButton snapButton { "SNAP" }, lineButton { "LINE" }, toolsButton { "TOOLS" };
    juce::Label valueEditor;
    FenkHoverTooltips tooltips { *this, 500 };

private:
    void syncControls();
    void rebuildTargetGrids();
    void updateLeftMargin();
    juce::String buildSignature() const;
    void beginEditGesture();
    void openTransaction (const juce::String& what);
    void drawTo (float x, float v);
    void paintProbabilityTo (float x, float p);
    void lineTo (float x, float v, bool free);
    void commitSequence (const StepArrays& before, const StepArrays& after);
    StepArrays copyStepArrays() const noexcept;
    juce::Colour slotColour() const;
    int endMarkerX() const noexcept;

    void paintValueRow (juce::Graphics& g, float v, const juce::String& label, bool major, float alpha);
    void paintCells (juce::Graphics& g, float alpha);
    void paintTimeGrid (juce::Graphics& g, float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkSequenceEditor)
};
