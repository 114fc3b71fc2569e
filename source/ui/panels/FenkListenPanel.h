#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/panels/FenkPanelWindowHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class FenkAudioProcessor;

// The content of the floating LISTEN window: switches LISTEN on and off,
// edits its settings (target, amount, speed, pitch tracking, smoothing,
// quantise, pitch range, descriptor locks), shows what it hears (side-chain
// status, pitch, level, eight descriptor bars, wave class) and runs FREEZE
// INPUT. It holds no LISTEN state of its own: controls write the processor's
// settings directly and syncFromProcessor (the editor's 30 Hz tick while the
// window is visible) reads them back. Message thread only; the values it
// shows are atomics the audio thread and the LISTEN worker publish.
class FenkListenPanel : public juce::Component,
                        public FenkPanelWindowHooks
{
public:
    static constexpr int lockCount = 9;
    static constexpr int descriptorCount = 8;
    static constexpr int targetRadioGroup = 9001;
    // Its window keeps the panel's shape (zoom instead of free resizing).
    static constexpr fenkdesktop::WindowKind desktopWindowKind = fenkdesktop::WindowKind::listen;

    FenkListenPanel();
    ~FenkListenPanel() override;

    void setProcessor (FenkAudioProcessor* p);
    FenkAudioProcessor* getProcessor() const noexcept { return processor; }
    void syncFromProcessor();
    void showRangeMenu();
    // The PITCH RANGE menu's reply: holds a safe pointer to the panel, so a
    // reply after the panel is gone (or without a processor, or 0) does nothing.
    static std::function<void (int)> rangeMenuReply (FenkListenPanel* panel);

    // Controls, for the editor's help registration and for tests.
    juce::TextButton& getListenButton() noexcept { return listenButton; }
    juce::TextButton& getTargetButton (int i) noexcept { return *targetButtons[(size_t) juce::jlimit (0, 2, i)]; }
    juce::TextButton& getTrackPitchButton() noexcept { return trackPitchButton; }
    juce::TextButton& getQuantizeButton() noexcept { return quantizeButton; }
    juce::TextButton& getPitchRangeButton() noexcept { return pitchRangeButton; }
    juce::TextButton& getFreezeButton() noexcept { return freezeButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getLockButton (int i) noexcept { return lockButtons[(size_t) juce::jlimit (0, lockCount - 1, i)]; }
    juce::Slider& getAmountKnob() noexcept { return amountKnob; }
    juce::Slider& getSpeedKnob() noexcept { return speedKnob; }
    juce::Slider& getSmoothKnob() noexcept { return smoothKnob; }
    juce::Rectangle<int> getCardArea() const noexcept { return card; }
    juce::Rectangle<int> getDragStrip() const noexcept { return dragStrip; }
    juce::Rectangle<int> getStatusRow() const noexcept { return statusRow; }
    juce::Rectangle<int> getLevelMeter() const noexcept { return levelMeter; }
    juce::Rectangle<int> getDescriptorCell (int i) const noexcept { return cells[(size_t) juce::jlimit (0, lockCount - 1, i)]; }
    // The pitch readout text; empty without a detected pitch ("NO PITCH" is painted then).
    juce::String pitchReadoutText() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void buildControls();
    void styleToggle (juce::TextButton& b, juce::Colour c);
    void styleKnob (juce::Slider& k, juce::Colour c);
    void applyColours();
    void paintReadouts (juce::Graphics& g, float k, bool skin) const;

    juce::TextButton listenButton { "LISTEN" }, targetA { "A" }, targetB { "B" }, targetBoth { "BOTH" },
        trackPitchButton { "TRACK PITCH" }, quantizeButton { "QUANTIZE" }, pitchRangeButton, freezeButton { "FREEZE" },
        closeButton { "CLOSE" };
    std::array<juce::TextButton*, 3> targetButtons { &targetA, &targetB, &targetBoth };
    std::array<juce::TextButton, lockCount> lockButtons;
    FenkZoomAwareSlider amountKnob, speedKnob, smoothKnob;
    FenkAudioProcessor* processor = nullptr;
    juce::Label amountLabel, speedLabel, smoothLabel, targetLabel, lockLabel, pitchRangeLabel;
    FenkHoverTooltips tooltips { *this, 500 };
    juce::Rectangle<int> card, dragStrip, statusRow, levelMeter;
    std::array<juce::Rectangle<int>, lockCount> cells;
    int titleOffset = 14, hintOffset = 36;

    JUCE_DECLARE_NON_COPYABLE (FenkListenPanel)
};
