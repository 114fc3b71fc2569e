#pragma once

#include <optional>

#include "ui/modulation/FenkModDisplayParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FenkAudioProcessor;
struct FenkEnvShape;

// The contour of an attack-decay-sustain-release envelope drawn from its four
// parameters, each moving segment (0 attack, 1 decay, 2 release) in its own
// shape and bend. A right click picks a segment's shape from a menu; a drag
// bends it live and the release records one undo step that rewrites the
// state's envelope shapes. Message thread only; the shapes and bends it
// writes are the ones the audio thread reads.
class FenkEnvDisplay : public juce::Component
{
public:
    FenkEnvDisplay();

    void setProcessor (FenkAudioProcessor* p) noexcept { processor = p; }
    // Owned elsewhere; drawn under the contour when valid.
    void setBackgroundImage (const juce::Image* image) noexcept { background = image; }
    void setLineColour (juce::Colour c) noexcept { lineColour = c; }
    // The IDs must outlive the display (string literals in practice).
    void setParameterIds (const char* attack, const char* decay, const char* sustain, const char* release) noexcept;
    void setTimeMultiplierId (const char* id) noexcept { timeMultiplierId = id; }
    void setIsAmp (bool amp) noexcept { isAmp = amp; }
    void setFilterIndex (int index) noexcept { filterIndex = index; }

    struct Geometry
    {
        bool valid = false;
        float x0 = 0, xA = 0, xD = 0, xR = 0, xEnd = 0;
        float yTop = 0, yBottom = 0, ySus = 0, H = 0;
        float A = 0, D = 0, R = 0, S = 0;   // seconds (after the x10 switch) and the sustain level
    };
    Geometry computeGeometry() const;

    // The parameter's raw value, 0 without a processor or such a parameter.
    float paramValue (const char* id) const;
    // Shape (0..4) and bend (-1..1) of the shown envelope's segment (clamped to 0..2).
    int stageShape (int segment) const;
    float stageBend (int segment) const;
    // 0 attack, 1 decay, 2 release (the sustain plateau belongs to the
    // release), -1 outside the contour.
    int segmentAt (float x) const;

    // The shape menu of a segment: CURVE, LINE, HOLD (STEP), EXP, S-CURVE
    // with ids 1..5, the current shape ticked.
    juce::PopupMenu buildShapeMenu (int segment) const;
    // A menu result for the segment: stores shape r - 1 and records the state
    // rewrite as one undo step; r <= 0 (dismissed) changes nothing.
    void applyShapeChoice (int segment, int result);
    // Stores the bend; with an undo manager the state's shapes are rewritten through it.
    void commitBend (int segment, float bend, juce::UndoManager* undo);

    // Where the playhead dot sits for a stage (1 attack, 3 decay, 4 sustain,
    // 5 release) and the seconds spent in it; nothing for other stages, for
    // FILTER 2, or without a valid geometry.
    std::optional<juce::Point<float>> playheadPoint (const Geometry& geo, int stage, float seconds) const;
    // The dot at the processor's live stage of this envelope.
    void paintPlayhead (juce::Graphics&, const Geometry& geo) const;
    // The owner's 30 Hz tick: repaints while a playhead moves or just stopped.
    // windowMinimised: the window's state as the caller's tick found it.
    void refreshPlayhead (bool windowMinimised);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    FenkEnvShape* shownShape() const;

    FenkAudioProcessor* processor = nullptr;
    const juce::Image* background = nullptr;
    juce::Colour lineColour;
    const char* attackId = nullptr;
    const char* decayId = nullptr;
    const char* sustainId = nullptr;
    const char* releaseId = nullptr;
    const char* timeMultiplierId = nullptr;
    bool isAmp = true;
    int filterIndex = 0;
    fenkmoddisplay::BendDrag drag;
    int shownPlayheadStage = 0;   // the stage last painted (0: no dot)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkEnvDisplay)
};
