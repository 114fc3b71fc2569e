#pragma once

#include "engine/FenkCycleBuilder.h"
#include "library/FenkPresetGlyph.h"
#include "ui/foundation/FenkKnobs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FenkAudioProcessor;

// The MUTATE layer over the preset browser: eight random variations of the
// sound loaded in the processor, each a glyph thumbnail with PLAY (audition),
// LOAD (apply, one undo step) and KEEP (apply, then SAVE AS with lineage).
// Variations never touch parameters of sections locked in the preset lock
// mask, nor the "fm_" parameters. The overlay only computes and shows; the
// browser forwards its four requests to the editor, which changes the sound.
//
// A variation is a map from parameter ID to real (not normalised) value. The
// same base, AMOUNT, lock mask and seed always give the same eight: AMOUNT
// changes replay the seed, RE-ROLL draws a new one. Glyph rendering runs
// synchronously on the message thread (eight renders per regeneration), so it
// never runs while the AMOUNT slider is being dragged. Message thread only.
class FenkPresetMutateOverlay : public juce::Component
{
public:
    using ParamValues = std::map<juce::String, float>;
    static constexpr int numCells = 8;

    FenkPresetMutateOverlay();
    ~FenkPresetMutateOverlay() override;

    // Not owned; null until the browser first opens the overlay.
    FenkAudioProcessor* processor = nullptr;

    std::function<void (const ParamValues&)> onApply, onAudition;
    std::function<void()> onStopAudition;
    std::function<void (const ParamValues&)> onApplyAndSaveAs;

    // A fresh base from the processor and a fresh seed, no selection; the
    // browser then shows the overlay and gives it the focus.
    void open();
    void stopAudition();
    void regenerate();

    // Every ranged parameter of the processor at its real value, snapped to
    // a legal value; empty without a processor.
    static ParamValues captureParamValues (FenkAudioProcessor* processor);
    // One variation of `source` at amount 0..1. Float parameters move by up
    // to +-amount of their range (clamped); choice, bool and integer
    // parameters jump to a random value with a chance that grows from 0 at
    // amount 0.5 to 10 % at 1. IDs the state does not know, "fm_" IDs and
    // locked sections keep their values. Draws from `random` in map order.
    static ParamValues mutateParamValues (const juce::AudioProcessorValueTreeState& state, const ParamValues& source,
                                          float amount, juce::int32 lockMask, juce::Random& random);
    // A "FENK" root with one PARAM child per entry, in map order.
    static std::unique_ptr<juce::XmlElement> variationToPresetXml (const ParamValues& values);

    struct Cell
    {
        juce::TextButton play { "PLAY" }, load { "LOAD" }, keep { "KEEP" };
        juce::Rectangle<int> area, thumbnail;
    };

    juce::Label title, amountLabel;
    juce::TextButton closeButton { "CLOSE" }, rerollButton { "RE-ROLL" }, mutateFromButton { "MUTATE FROM THIS" };
    FenkZoomAwareSlider amountSlider;
    std::array<Cell, numCells> cells;
    juce::Rectangle<int> panel;

    ParamValues base;
    float amount = 0.25f;
    juce::int64 seed = 0;
    int selectedCell = -1;
    int auditionedCell = -1;
    std::vector<ParamValues> variations;
    std::vector<FenkGlyphData> glyphs;
    // How many times regenerate ran (glyph renders are counted by it).
    int regenerations = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void playCell (int index);
    void loadCell (int index, bool saveAs);
    void mutateFromSelection();
    void setSelectedCell (int index);
    // The auditioned cell's PLAY is lit.
    void showAuditionedCell();
    bool isValidVariation (int index) const noexcept;

    // Owned for glyph rendering, apart from the descriptor thread's.
    std::unique_ptr<FenkCycleBuilder> cycleBuilder;
    std::unique_ptr<fenkfp::SpectrumWorkspace> workspace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetMutateOverlay)
};
