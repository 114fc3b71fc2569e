#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "fx/FenkEqModel.h"
#include "modulation/FenkMsegModel.h"
#include "modulation/FenkRemapEdit.h"
#include "ui/editors/FenkDrawEditorStamps.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkPaintedLayout.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

// The floating curve editor. One class edits five kinds of curve (its modes):
// a MOD slot's MSEG, a knob's RESPONSE curve, the VALUE and TIME curves of a
// routing (REMAP), the POST EQ and a drawn single cycle (DRAW WAVE). Each use
// lives in its own window and keeps one mode for its whole life.
//
// The editor owns no sound state: it edits a copy and reaches everything
// outside itself through the std::function links below, which its opener
// sets; an unset link disables only its own feature. While open, every edit
// sets `dirty` and the 33 ms timer sends at most one live update per tick;
// OK commits through the commit link (the owner records the undo step) and
// CANCEL, Escape or a close by the owner reverts through the owner's snapshot.
//
// Message thread only.
class FenkDrawEditor : public juce::Component,
                       public FenkFrameTimer,
                       public FenkPaintedLayout
{
public:
    // The nodes' dots and rings, which no label may cover.
    FenkPaintedAreas paintedAreas() const override;
    // The value labels' distance from the plot's left edge.
    static constexpr int valueLabelInset = 12;

    enum class Mode
    {
        drawWave,
        mseg,
        response,
        remap,
        eq
    };

    struct Node
    {
        float x = 0.0f;        // 0..1, ascending along the list
        float y = 0.0f;        // in the mode's value range
        bool selected = false;
    };

    // The MSEG's cycle as the slot's rate or sync sets it (for the time axis).
    struct MsegClock
    {
        bool syncOn = false;
        int syncNum = 1;
        int syncDen = 4;
        double cycleSeconds = 1.0;
    };

    // SIMPLIFY: a left click acts, a right click opens the strength menu.
    class RightClickButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        std::function<void()> onRightClick;
        void mouseDown (const juce::MouseEvent&) override;
    };

    // Paints nothing; carries the mode's help text as the title's tooltip.
    class TitleTooltip : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        TitleTooltip() { setInterceptsMouseClicks (false, false); }
    };

    // One step of the editor's own curve history (separate from the
    // processor's undo manager).
    struct UndoState
    {
        int tool = 0;
        std::vector<Node> nodes;
        std::vector<float> curvatures;
        std::vector<int> segmentTypes;
        std::vector<float> samples;
        std::vector<float> harmonics;
        std::vector<int> eqBandTypes;
        std::vector<float> eqBandQs;
        float msegLoopStart = 0.0f, msegLoopEnd = 1.0f;
    };

    static constexpr int cycleSize = 2048;     // DRAW WAVE cycle length
    static constexpr int numHarmonics = 32;
    static constexpr int timerMs = 33;
    static constexpr int maxUndoSteps = 128;
    static constexpr int toolNodes = 0, toolPen = 1, toolHarmonics = 2;

    FenkDrawEditor();
    ~FenkDrawEditor() override;

    //==========================================================================
    // Openers: the owner calls exactly one each time it shows the editor.
    void openDrawWave (juce::Colour colour);
    void openMseg (const juce::String& text, bool bipolar, const juce::String& title, juce::Colour colour,
                   const MsegClock& clock);
    void openRemap (const juce::String& valueText, bool bipolarSource, const juce::String& title,
                    juce::Colour colour, const fenkremaptime::Cfg& cfg);
    void openResponse (const juce::String& text, const juce::String& title, juce::Colour colour, bool modThroughOn,
                       bool modThroughAvailable);
    void openEq (const juce::String& text, const juce::String& title, juce::Colour colour);

    // OK (button, Return): the final edit goes out, then the editor closes.
    void applyAndClose();
    // CANCEL (button, Escape, the owner's close-all or RESPONSE reopen):
    // reverts the live sends unless OK was pressed, hides, calls onRequestClose.
    void commitAndClose();

    Mode getMode() const noexcept;
    bool isOpen() const noexcept { return isVisible() && isTimerRunning(); }

    //==========================================================================
    // Links (set by the owner; each is tested before it is called).
    std::function<void (const float* cycle)> onApplyCycle;
    std::function<const float*()> getCurrentCycle;
    std::function<void (const float* cycle)> onLiveCycle;
    std::function<juce::String()> getCycleNodeText;
    std::function<void (const juce::String&)> onCycleNodeText;
    std::function<int (const juce::String& key, int fallback)> getIntSetting;
    std::function<void (const juce::String& key, int value)> setIntSetting;
    std::function<void (const juce::String& text, bool isIdentity)> onCommitText;
    std::function<void()> onRevert;
    std::function<void (const juce::String& text)> onLiveText;
    std::function<float()> getSourceValue;
    std::function<void (const fenkremaptime::Edit&)> onCommitRemap;
    std::function<void (const fenkremaptime::Edit&)> onLiveRemap;
    std::function<float()> getTimePlayhead;
    std::function<juce::String (int slot)> getSlotName;
    std::function<bool (int slot)> isSlotActive;
    std::function<bool()> isTimePoolFull;
    std::function<float()> getMsegPlayhead;
    std::function<juce::File()> getPresetFolder;
    std::function<void (const fenkpost::FenkEqModel&, const float* hz, float* dbOut, int count)> evalEqResponse;
    std::function<bool (float*, float*, int count, bool)> getEqSpectrum;
    std::function<float (int band, int param)> getModulatedBand;
    std::function<juce::String (float normalised)> getValueText;
    // The window's links: dragging it by the title strip, its cursor there,
    // and the close request (the last step of every close).
    std::function<void (const juce::MouseEvent&)> onWindowDragStart, onWindowDrag, onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;

    //==========================================================================
    // Identity and mode state.
    juce::Colour accentColour;
    juce::String title { "DRAW WAVE" };
    int routeSlot = -1;             // MOD slot of the edited routing, -1 none
    bool remapMode = false;         // REMAP and RESPONSE
    bool responseMode = false;
    bool msegMode = false;
    bool eqMode = false;

    // REMAP and RESPONSE.
    bool bipolarSource = false;     // the source's -1..1 is shown as v * 0.5 + 0.5
    float liveInputX = -1.0f;       // current modulator position, -1 none
    bool timeView = false;
    fenkremaptime::Cfg timeCfg;     // working copy of the routing's TIME settings
    juce::String keptValueText;     // the VALUE curve while the TIME view shows
    float timePlayhead = -1.0f;

    // MSEG.
    bool msegBipolar = false;
    MsegClock msegClock;
    float msegLoopStart = 0.0f, msegLoopEnd = 1.0f;
    int msegLoopDrag = 0;           // 0 none, 1 start, 2 end marker
    float msegPlayhead = -1.0f;

    // EQ.
    fenkpost::FenkEqModel eqModel;
    std::vector<int> eqBandTypes;
    std::vector<float> eqBandQs;
    int eqGridDb = 6;
    int eqHoverBand = -1;
    bool shiftDragActive = false;
    float shiftStartY = 0.0f, shiftAmount = 0.0f;
    std::vector<float> shiftStartValues;
    bool eqGridOctave = false;      // the POST EQ display's OCTAVE grid; the opener copies it in
    // The modulated view: `eqModel` then holds the modulated copy of the bands.
    bool eqModulatedView = false;
    std::array<bool, fenkpost::kModulatedEqBands> eqModulatedBands {};
    std::vector<float> eqModulatedCurve;  // dB, one per plot column

    // Brushes and step painting.
    static constexpr int noBrushCell = -1000000;
    int brushShape = 0;              // 0 OFF, 1 SINE, 2 TRI, 3 SAW, 4 RAMP, 5 SQUARE, 6 PULSE
    bool brushActive = false;
    int brushBlend = 0;              // 0 plain, 1 ADD, 2 MULTIPLY
    float brushWidth = 0.0f;         // in x 0..1; 0 = one grid cell
    float brushOffset = 0.0f;        // x where width cells start
    int brushLastCell = noBrushCell;
    bool stepPainting = false;
    int stepLastCell = -1;
    bool brushWidthDrag = false, brushWidthSnapped = false;
    float brushPreviewX = 0.0f, brushPreviewLevel = 0.0f;
    fenkdrawcurve::BlendBaseCurve brushBase;
    std::vector<std::pair<float, float>> brushStampedCells;

    // The curve: nodes with one curvature and type per segment, and its
    // samples, one per pixel column of the plot (never fewer than 2).
    std::vector<Node> nodes;
    std::vector<float> curvatures;
    std::vector<int> segmentTypes;
    std::vector<float> samples;
    std::vector<float> harmonics = std::vector<float> ((size_t) numHarmonics, 0.0f);
    bool bandLimitPreview = false;
    std::vector<float> previewSamples;
    juce::dsp::FFT fft { 11 };        // 2048 points, message thread only

    // DRAW WAVE.
    bool liveAudition = true;
    std::vector<float> openingCycle;  // the slot's cycle at opening (revert)

    // Edit state.
    bool dirty = false;
    bool applied = false;
    int tool = toolNodes;
    bool curvePen = false;           // PEN in REMAP, RESPONSE and MSEG
    bool strokeActive = false, strokeChanged = false;
    int strokeMinX = 1 << 30, strokeMaxX = -1;
    std::vector<Node> strokeBackupNodes;
    std::vector<float> strokeBackupCurvatures;
    std::vector<int> strokeBackupTypes;
    int dragKind = 0, dragIndex = -1;
    int lastPenX = -1;
    int gridDivisions = 8;           // 0 off, 4, 8, 12, 16, 24, 32
    bool splitGrid = false, snap = false;
    bool titleDrag = false;
    // Lasso and node drags.
    bool lassoShown = false;
    juce::Point<float> lassoStart, lastMouse;
    juce::Rectangle<float> lassoRect;
    std::vector<bool> lassoBaseSelection;
    std::vector<float> softWeights;     // of the last soft drag, one per node
    bool showSoftWeights = false;
    // Hover readout.
    bool readoutShown = false;
    float readoutX = 0.0f, readoutValue = 0.0f;
    int hoverBar = 0;
    float hoverLevel = 0.0f;
    std::vector<UndoState> undoStack, redoStack;
    std::map<juce::String, int> intSettingsFallback;

    // Layout results.
    juce::Rectangle<int> contentBounds, titleBounds, plotBounds, loopMarkerStrip, timeLabelStrip;

    // Controls.
    juce::TextButton valueButton, timeButton, syncButton, retrigButton, bothButton, timeSourceButton, modThroughButton;
    FenkZoomAwareSlider syncNumSlider, syncDenSlider, rateSlider;
    juce::Label slashLabel;
    juce::TextButton toolButton, smoothButton, gridButton, splitGridButton, snapButton, clearButton, okButton,
        cancelButton, brushButton, seedButton, mirrorButton, invertButton, reverseButton, normButton, presetsButton,
        specButton;
    RightClickButton simplifyButton;
    juce::ToggleButton autoSimplifyToggle;
    juce::TextButton bandLimitButton, liveButton;
    FenkHoverTooltips tooltips { *this, 600 };
    TitleTooltip titleTooltip;

    //==========================================================================
    // Curve text and defaults.
    juce::String curveText() const;
    bool loadCurveText (const juce::String& text);
    void resetToFlatZero();
    void resetToIdentity();
    fenkremaptime::Edit buildRemapEdit();
    // The MSEG text with the loop section; y as held.
    juce::String msegCurveText() const;
    // The ADSR default with its loop 0.1..0.5 (no undo step, no repaint).
    void loadDefaultMsegCurve();
    // The model's nodes, lists and loop as they are (no value mapping).
    void takeMsegModel (const FenkMsegModel& model);
    FenkMsegModel currentCurve() const;

    // Samples and pen strokes.
    void renderCurveSamples();
    void resizeCurveSamples (int count);
    void matchSegmentTypes();
    float evalSegment (int index, float t) const;
    void penPaintAt (int mouseX, int mouseY);
    void beginPenStroke (int mouseX, int mouseY);
    void convertStrokeToNodes();
    void finishPenStroke();
    void nudgeSelectedNodes (float dx, float dy);
    // Moves the selected nodes (ends keep their x outside EQ); false when none is selected.
    bool shiftSelectedNodes (float dx, float dy);

    // Value mapping and snapping.
    float valueMinimum() const noexcept;
    float valueMaximum() const noexcept;
    float valueToY (float v) const noexcept;
    float yToValue (float y) const noexcept;
    float normToX (float n) const noexcept;
    float xToNorm (float x) const noexcept;
    int effectiveGridDivisions() const noexcept;
    float snapPosition (float x) const noexcept;
    float snapValue (float v) const noexcept;

    // Node editing (pixel positions are those of normToX and valueToY).
    int hitTestNode (juce::Point<float> p) const;
    int hitTestBendHandle (juce::Point<float> p) const;
    void addNodeAt (juce::Point<float> p);
    int nodeIndexAt (float x, float tolerance) const;
    float sampleAt (float x) const;
    int ensureNodeAt (float x);
    struct PolyPoint
    {
        float x = 0.0f, y = 0.0f;
        int type = 0;               // of the segment starting here
    };
    void spliceNodes (const std::vector<PolyPoint>& polyline);
    void updateLassoSelection (bool additive);
    void dragSelection (juce::Point<float> p);
    void deleteSelectedNodes();
    void moveNode (int index, juce::Point<float> p, bool forceSnap);
    void bendSegment (int index, juce::Point<float> p, bool all);
    void moveNodeSoft (int index, juce::Point<float> p, bool forceSnap);
    void shiftDragTo (juce::Point<float> p);
    void deleteNodeAt (int index);
    // The segment menu: the segment under x, and the reply.
    int segmentIndexAt (float x) const;
    juce::PopupMenu buildSegmentMenu (int segment);
    void showSegmentMenu (int segment, juce::Point<int> at);
    void applySegmentType (int segment, int menuId);

    // Grid, loop markers, time axes and the hover readout.
    struct GridLines
    {
        std::vector<int> verticalX;
        std::vector<float> verticalAlpha;
        std::vector<int> horizontalY;
        bool barLines = false;
    };
    GridLines gridLines() const;
    struct AxisLabel
    {
        float x = 0.0f;             // plot x of the label's centre
        juce::String text;
    };
    std::vector<AxisLabel> timeLabels() const;
    juce::String timeUnitText() const;
    double timeCycleBars() const noexcept;
    bool usesBarGrid() const;
    int barLineStep() const noexcept;
    int timeLabelStep (int cells) const noexcept;
    int gridCells() const noexcept;
    int hitLoopMarker (juce::Point<float> p) const;
    void updateHover (juce::Point<float> p);
    juce::String readoutText() const;
    void paintMsegOverlay (juce::Graphics&, float panelAlpha);
    void paintTimeAxis (juce::Graphics&, float panelAlpha);
    void paintAxisLabels (juce::Graphics&, float panelAlpha);
    void paintNodeLayer (juce::Graphics&);
    bool nodeDotsShown() const;

    // DRAW WAVE.
    void cycleTool();
    void setHarmonicAt (juce::Point<float> p);
    void synthesizeHarmonics();
    void analyseHarmonics();
    void nodesFromSamples();
    void renderOutputCycle (float* out) const;
    void updateBandLimitPreview();
    juce::PopupMenu buildSpecMenu() const;
    void showSpecMenu();
    void applySpecMenuResult (int id);
    void applySpectralTool (int action);

    // EQ: bands as nodes (x = log frequency 0..1, y = gain dB), with their
    // types and Qs beside them.
    static constexpr int maxEqBands = 16;
    static float eqFrequencyAt (float norm) noexcept;
    static float eqNormOf (float hz) noexcept;
    fenkpost::FenkEqModel eqModelFromNodes() const;
    juce::String writeEqText() const;
    void loadEqModel (const fenkpost::FenkEqModel& model);
    void renderEqNodes();
    void refreshModulatedEq();
    float snapGainToGrid (float v) const noexcept;
    static float snapEqFrequency (float hz) noexcept;
    void moveEqBand (juce::Point<float> p);
    void resortBand (int& index);
    void scaleEqBandQ (int band, float factor);
    bool addEqBandAt (juce::Point<float> p);
    bool removeEqBand (int band);
    juce::PopupMenu buildEqTypeMenu (int band) const;
    void showEqTypeMenuFor (int band);
    void applyEqTypeMenuResult (int band, int id);
    void paintEqBrushAt (juce::Point<float> p);
    void paintEqStepsAt (juce::Point<float> p);
    void stampBrushShape (int first, int last, int shape, float level);
    struct EqGridLabel
    {
        int pos = 0;                // plot x of a frequency line, plot y of a dB line
        juce::String text;
    };
    std::vector<EqGridLabel> eqFrequencyLabels() const;
    std::vector<EqGridLabel> eqGainLabels() const;
    void paintEqGrid (juce::Graphics&, float panelAlpha);
    void paintEqSpectra (juce::Graphics&);
    void drawModulatedBandDots (juce::Graphics&);

    // Brushes, step painting and seeds.
    static juce::String brushShapeName (int shape);
    juce::PopupMenu buildBrushMenu() const;
    void showBrushMenu();
    void setBrushShape (int shape);
    float brushWidthOrDefault() const noexcept;
    void beginBrushStroke (juce::ModifierKeys mods);
    void startBrushStroke (juce::ModifierKeys mods, float offsetX, juce::Point<float> p);
    fenkdrawcurve::BlendBaseCurve copyCurveLists();
    void paintBrushAt (juce::Point<float> p);
    void paintBrushCell (int shape, float x0, float x1, float level, float base);
    void stampBlendedBrushCell (float x0, float x1, float amount);
    void paintStepsAt (juce::Point<float> p);
    juce::PopupMenu buildSeedMenu() const;
    void showSeedMenu();
    void applySeedMenuResult (int id);
    void applySeed (int id);
    void setNodeCurve (const std::vector<Node>& points, const std::vector<float>& curvatures);

    // Simplification.
    float simplifyTolerance() const;
    void simplifyCurve (bool recordUndo);
    void autoSimplify();
    juce::PopupMenu buildSimplifyMenu() const;
    void showSimplifyMenu();
    void applySimplifyMenuResult (int id);

    // Transforms (each button pushes one undo snapshot first).
    void harmonicsToPen();
    void renderAndShow();
    void invertCurve();
    void reverseCurve();
    void mirrorCurve();
    void normalizeCurve();

    // Curve presets and EQ presets (user files in the preset-folder link's folder).
    juce::PopupMenu buildPresetsMenu (juce::Array<juce::File>& files) const;
    void showPresetsMenu();
    void applyPresetsMenuResult (int id, const juce::Array<juce::File>& files);
    void loadBuiltInCurve (int index);
    FenkMsegModel builtInGate();
    FenkMsegModel builtInEightRandomSteps();
    FenkMsegModel captureGeneratedCurve (const std::function<void()>& generator);
    void loadCurveModel (const FenkMsegModel& model, bool scaleCurvatures);
    bool loadCurvePresetFile (const juce::File& file);
    juce::String presetCurveText() const;
    void showPresetSaveAsDialog();
    void saveCurvePresetFile (juce::AlertWindow* dialog, int result);
    juce::PopupMenu buildEqPresetsMenu (juce::Array<juce::File>& files) const;
    void showEqPresetsMenu();
    void applyEqPresetsMenuResult (int id, const juce::Array<juce::File>& files);
    void loadBuiltInEqPreset (int index);
    void loadEqPresetFile (const juce::File& file);
    void showEqPresetSaveAsDialog();
    void saveEqPresetFile (juce::AlertWindow* dialog, int result);
    // Writes `text` as <name><extension> in the preset folder; false (after
    // the "SAVE FAILED" alert) when the name makes no file there or the write fails.
    bool savePresetText (const juce::String& rawName, const juce::String& extension, const juce::String& text);

    // Settings (the owner's links, else the editor's own map).
    int readIntSetting (const juce::String& key, int defaultValue) const;
    void writeIntSetting (const juce::String& key, int value);

    // Texts and control states per mode.
    void applyModeControls();
    void refreshToolRow();
    void layoutTitleTooltip();
    juce::String helpText() const;
    void refreshTimeControls();
    bool isTimeSourceLive() const;
    juce::String slotLabel (int slot) const;
    void setTimeSource (int slot);
    void showTimeSourceMenu();
    void applyTimeSourceMenuResult (int id);
    void setTimeView (bool toTime);
    void cycleRetrig();
    void toggleBoth();
    void cycleGrid();

    // Direct curve actions.
    void smoothCurve();
    void clearCurve();

    // Undo history.
    UndoState captureUndoState() const;
    void restoreUndoState (const UndoState& state);
    void pushUndoSnapshot();
    void undo();
    void redo();

    // juce::Component.
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;

    // The timer's work, callable directly.
    void timerCallback() override;
    // Its window hidden: the timer stops; shown again: it runs on if it ran
    // when hidden (an opener in between decides anew).
    void windowShownChanged (bool shown);

private:
    // Whether the timer ran when the window was hidden.
    bool resumeTimerOnShow = false;
    void buildControls();
    void styleButton (juce::TextButton&, const juce::String& text, const juce::String& tooltip, bool toggle);
    void styleSlider (juce::Slider&, double lo, double hi, double step, int textBoxWidth, const juce::String& tooltip);
    void layoutControlRow (juce::Rectangle<int>& area, std::initializer_list<std::pair<juce::Component*, int>> row);
    void openCommon (juce::Colour colour);
    void finishOpening (bool relayout, bool startTimer);
    bool isModeCurvePen() const noexcept { return remapMode || msegMode; }
    float rangeSpan() const noexcept { return valueMaximum() - valueMinimum(); }
    void resampleTo (std::vector<float>& out, int count) const;
    float pixelsPerUnit() const noexcept;
    float plotXFactor() const noexcept { return (float) std::max (plotBounds.getWidth() - 1, 1); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkDrawEditor)
};
