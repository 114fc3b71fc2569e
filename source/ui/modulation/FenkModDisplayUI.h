#pragma once

#include <functional>
#include <optional>

#include "ui/modulation/FenkModDisplayParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FenkAudioProcessor;

// The MOD drawer's display of what the shown slot produces, by its source
// type: the SHAPE of an LFO, the ENVELOPE of an ENV slot, the MSEG curve, or
// a LEVEL bar for every other type, with a live marker. On an ENV slot a
// drag bends a segment (recorded as one undo step at the release) and a
// right click picks its type. Message thread only; reads the values the
// audio thread publishes without locks.
class FenkModDisplayUI : public juce::Component
{
public:
    enum class View { shape, envelope, mseg, level };

    FenkModDisplayUI() = default;

    void setProcessor (FenkAudioProcessor* p) noexcept { processor = p; }
    void setSlot (int s) noexcept { slot = s; }
    void setSourceType (int type) noexcept { sourceType = type; }
    void setColour (juce::Colour c) noexcept { colour = c; }
    // Owned elsewhere; drawn as the display's ground when valid.
    void setBackgroundImage (const juce::Image* image) noexcept { background = image; }

    View view() const noexcept;
    // "SHAPE", "ENVELOPE", "MSEG" or "LEVEL".
    juce::String viewTitle() const;
    // For a CONTEXT slot on PRESSURE: "PER-NOTE" or "CHANNEL" when such a
    // message arrived less than 1000 ms before nowMs, else empty.
    juce::String pressureText (juce::uint32 nowMs) const;
    // A FOLLOW slot on SIDECHAIN with no side chain connected.
    bool showsNoSidechain() const;

    struct EnvGeometry
    {
        bool valid = false;
        float x0 = 0, attackEnd = 0, holdEnd = 0, decayEnd = 0, sustainEnd = 0, right = 0;
        float top = 0, bottom = 0, height = 0, sustain = 0, sustainY = 0;
        int mode = 0;   // 0 SUSTAIN, 1 ONE-SHOT, 2 LOOP
    };
    // The ENV slot's contour: release and plateau take width only in SUSTAIN mode.
    EnvGeometry envelopeGeometry() const;
    // The ENVELOPE view's marker for a published stage (1 attack, 2 hold,
    // 3 decay, 4 sustain, 5 release) and seconds in it; none when idle.
    std::optional<juce::Point<float>> envelopeMarker (const EnvGeometry& geo, int stage, float seconds) const;

    // The LFO shape formulas (index 0..9) at phase 0..1 with the previous and
    // next random values b and c.
    static float lfoShapeValue (int shape, float phase, float b, float c);
    // The LEVEL view's text for a context source value; empty for IDs above 23.
    static juce::String contextValueText (int context, float x, int cc);

    // The ENV segment type menu: CURVE, LINE, HOLD (STEP) with ids 1..3.
    juce::PopupMenu buildTypeMenu (int segment) const;
    // A menu result: type r - 1 through the processor's setter with its undo
    // manager; 0 (dismissed) changes nothing.
    void applyTypeChoice (int segment, int result);
    // The slot's FUNCTION as the display draws it: a condition (ABOVE ..
    // OUTSIDE) scales a value by the published gate, arithmetic combines it
    // with the live INPUT B; the identity without INPUT B or FUNCTION.
    std::function<float (float)> inputBStage (int slot) const;
    // The depth the SHAPE and MSEG views scale by, 0..1: the slot's DEPTH as
    // the engine reads it (through its response curve), plus the modulation
    // other slots put on it in the last block (published by the block
    // modulation, relaxed), clamped as the engine clamps it. 0 without a
    // processor.
    float displayDepth() const;
    // 0 attack, 1 hold and decay, 2 sustain and release; -1 outside.
    int segmentAt (float x) const;
    // The slot shown (0..11), and whether a press is bending an ENV segment.
    int shownSlot() const noexcept { return clampedSlot(); }
    bool isBendingEnvelope() const noexcept { return drag.active(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int clampedSlot() const noexcept { return juce::jlimit (0, 11, slot); }
    float slotParam (const char* key) const;
    void paintShape (juce::Graphics&, juce::Rectangle<float> inner, float gain);
    void paintEnvelope (juce::Graphics&, float gain);
    void paintMseg (juce::Graphics&, juce::Rectangle<float> inner, float gain);
    void paintLevel (juce::Graphics&, juce::Rectangle<float> inner, float gain);

    FenkAudioProcessor* processor = nullptr;
    const juce::Image* background = nullptr;
    int slot = 0;
    int sourceType = 0;
    juce::Colour colour { 0xFFEE82EE };
    fenkmoddisplay::BendDrag drag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkModDisplayUI)
};
