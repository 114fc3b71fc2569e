#pragma once

#include "fx/FenkEqModel.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class FenkAudioProcessor;

// The response display of the POST chain's EQ page: the EQ curve on a
// logarithmic 20 Hz..20 kHz axis and a +-24 dB axis, the spectra of the
// signal entering and leaving the EQ, and in NODES mode the bands as
// draggable nodes; in PEN mode the curve is painted freehand.
//
// It edits its own copy of the model and hands every change to the processor
// as model text: live (no undo) while a gesture runs, one named undo step when
// it ends. Message thread only; the editor's 30 Hz tick calls tick() while the
// EQ page is shown. The analyser rings are written on the audio thread and
// read here without locks (a torn frame only disturbs one spectrum).
class FenkPostEqDisplay : public juce::Component
{
public:
    static constexpr int maxBands = 16;
    static constexpr int curvePoints = 200;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;   // 2048
    static constexpr int spectrumBins = fftSize / 2;
    static constexpr float nodeHitRadius = 8.0f;

    FenkPostEqDisplay();
    ~FenkPostEqDisplay() override;

    // Editing ---------------------------------------------------------------
    void selectNode (int index);
    // kind 0 frequency, 1 gain, 2 Q of the selected band; commit = one undo step "Edit EQ".
    void setSelectedNodeValue (int kind, float value, bool commit);
    void showNodeTypeMenu (int index);
    // The type menu's reply: result 1..6 sets band index's type; a stale index or 0 changes nothing.
    void applyNodeTypeChoice (int index, int result);
    // The band nearest to p within 8 px (the later one on a tie), -1 none.
    int nodeAt (juce::Point<float> p) const;

    // Processor link --------------------------------------------------------
    // One undo step named `name` writing the model text to the processor.
    void commitModel (const juce::String& name);
    // The model text to the processor without undo (during a gesture).
    void pushModelLive();
    // Adopts the processor's text when it changed (undo, preset load, the EQ
    // editor window); not while a node is dragged.
    void syncFromProcessor();
    // The EQ page shown or hidden; also the processor's analyser enable flag.
    void setActive (bool on);
    // The newest 2048 samples of both analyser rings into the spectra.
    void readAnalyser();
    // The editor's tick: sync, modulation overlay, analysis every 50 ms, repaint.
    void tick();
    // The modulation overlay and the plot rectangle.
    void rebuildResponse();

    // 2048 samples -> 1024 levels in dB (Hann window, +6 dB, floor -120);
    // `first` stores them, otherwise they are averaged with the old values.
    void analyseSpectrum (const float* samples, float* spectrum, bool first);

    // Mapping (plot rectangle from the component size) ----------------------
    juce::Rectangle<int> computePlotArea() const;
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float gainToY (float db) const;
    float yToGain (float y) const;

    // The frequency grid: line frequencies and labels ("" for minor lines).
    struct GridLine
    {
        float hz;
        const char* label;
    };
    static const std::vector<GridLine>& gridLines (bool octave);
    // The 200 curve frequencies 20 x 1000^(j / 199).
    static const std::array<float, curvePoints>& curveFrequencies();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Members -----------------------------------------------------------------
    std::function<void()> onSelectionChanged;
    std::function<void()> onModelChanged;
    // Current modulation offset of a band parameter (kind 0 frequency, 1 gain,
    // 2 Q) in normalised units; empty = no modulation display.
    std::function<float (int band, int kind)> modulationOffset;
    FenkAudioProcessor* processor = nullptr;   // not owned; null = no processor access
    juce::uint32 curveColour = 0xFF00FFFF;
    juce::Font font;
    fenkpost::FenkEqModel model;
    juce::String lastModelText;
    int selectedNode = 0;
    int draggedNode = -1;
    bool penActive = false;
    int lastPenIndex = -1;
    juce::Rectangle<int> plotArea;
    bool octaveGrid = false;
    bool active = false;
    double sampleRate = 48000.0;
    fenkpost::FenkEqModel modulatedModel;
    bool hasModulation = false;
    bool bandModulated[fenkpost::kModulatedEqBands] {};
    float modulatedCurve[curvePoints] {};
    juce::dsp::FFT fft { fftOrder };
    float fftBuffer[2 * fftSize] {};
    float preSpectrum[spectrumBins] {};
    float postSpectrum[spectrumBins] {};
    bool spectrumValid = false;
    juce::uint32 lastAnalysisMs = 0;

private:
    void penDrawAt (juce::Point<float> p);
    void modelEdited();
    void paintGainGrid (juce::Graphics& g);
    void paintFrequencyGrid (juce::Graphics& g);
    void paintSpectra (juce::Graphics& g);
    void paintResponse (juce::Graphics& g);
    void paintNodes (juce::Graphics& g);
    juce::Path buildSpectrumPath (const float* spectrum) const;
    void strokeCurve (juce::Graphics& g, const float* db, juce::Colour colour);

    float preFrame[fftSize] {};
    float postFrame[fftSize] {};
    float staticCurve[curvePoints] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPostEqDisplay)
};
