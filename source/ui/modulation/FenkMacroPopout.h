#pragma once

#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/modulation/FenkPopoutBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The MACROS popout's pane grid for an available width W: 120 x 112 panes
// on a 130 x 122 pitch, as many columns as fit, the used columns centred
// (at least 10 px from the left), and the height the rows need.
struct FenkMacroPaneGrid
{
    std::vector<juce::Rectangle<int>> panes;
    int contentHeight = 0;
};
FenkMacroPaneGrid fenkMacroPaneGrid (int width, int n);

// The MACROS popout: one knob per active MACRO slot, bound to the slot's
// "lfo<N>_macro" parameter (the MOD drawer's MACRO knob moves with it), with
// a dot on the ring where the macro sits once other modulation is added to
// it. The panes scroll vertically. Message thread only.
class FenkMacroPopout : public FenkPopoutBase
{
public:
    static constexpr fenkdesktop::WindowKind desktopWindowKind = fenkdesktop::WindowKind::macroPopout;
    // Smaller live modulation than this counts as none (no dot).
    static constexpr float liveDeadZone = 0.002f;

    FenkMacroPopout();
    ~FenkMacroPopout() override;

    class Pane : public juce::Component
    {
    public:
        Pane (FenkMacroPopout& owner, int slot);
        ~Pane() override;

        int getSlot() const noexcept { return slot; }
        const juce::String& getName() const noexcept { return name; }
        juce::Colour getColour() const noexcept { return colour; }
        // The live modulation's dot centre in pane coordinates (valid while
        // liveOffset is not 0).
        juce::Point<float> liveDotCentre();

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;

        FenkWindowKnob knob;
        float liveOffset = 0.0f;

    private:
        FenkMacroPopout& owner;
        const int slot;
        const juce::String name;
        const juce::Colour colour;
        // Released before the knob.
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pane)
    };

    juce::String paneSignature() const override;
    void rebuildPanes() override;
    void layoutPanes() override;
    void refreshPaneValues() override;
    int paneCount() const override { return (int) panes.size(); }

    juce::Component& getHolder() noexcept { return holder; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    // Declared in this order so the panes go first, then the viewport, then
    // the holder it shows (not owned by the viewport).
    juce::Component holder;
    juce::Viewport viewport;
    std::vector<std::unique_ptr<Pane>> panes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkMacroPopout)
};
