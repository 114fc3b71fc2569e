#pragma once

#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/modulation/FenkPopoutBase.h"
#include "ui/modulation/FenkXyPad.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// n square cells in the area (x, y, W, H): the column count with the largest
// cell (the fewer columns on a tie), 10 px between and around the cells, the
// grid centred and its last row centred on its own. Empty for n <= 0.
std::vector<juce::Rectangle<int>> fenkXyPaneGrid (juce::Rectangle<int> area, int n);

// The X/Y PADS popout: one pane per active X/Y PAD slot with a large pad,
// the slot's name, the edge letters A (top), B (right), C (bottom), D (left)
// and a MIDI-learn menu for the two axes on the pad's right click. A pad
// drag writes the slot's pad position; the marker follows the live,
// modulated position. Message thread only.
class FenkXyPopout : public FenkPopoutBase
{
public:
    static constexpr fenkdesktop::WindowKind desktopWindowKind = fenkdesktop::WindowKind::xyPopout;

    FenkXyPopout();
    ~FenkXyPopout() override;

    // The display label of a modulation target index; set by the opener.
    std::function<juce::String (int targetIndex)> targetLabelFor;
    // Background of every pad (shared); set by the opener.
    juce::Image padImage;
    // Whether the user holds a mouse button on a pad (any mouse source);
    // replaceable for tests, which cannot hold the display's real mouse.
    std::function<bool (const juce::Component&)> isPadHeld = [] (const juce::Component& pad) {
        return pad.isMouseButtonDown();
    };

    class Pane : public juce::Component
    {
    public:
        Pane (FenkXyPopout& owner, int slot);
        ~Pane() override;

        // Pulls pad position, learn state and edge labels; true when the
        // pane must repaint.
        bool refreshFromProcessor();
        // 1 while the slot's pad X is armed for MIDI learn, 2 for Y, else 0.
        int learningAxis() const;
        void showMidiMenu (const juce::MouseEvent&);
        // The menu's items for the current controller assignments.
        juce::PopupMenu buildMidiMenu() const;
        // What the shown menu calls back with its result: nothing once the
        // pane is gone.
        std::function<void (int)> menuReply();
        // A menu choice (1 learn X, 2 learn Y, 3 forget X, 4 forget Y).
        void applyMidiMenuChoice (int result, const juce::String& idX, const juce::String& idY);

        int getSlot() const noexcept { return slot; }
        const juce::String& getName() const noexcept { return name; }
        juce::Colour getColour() const noexcept { return colour; }
        const juce::String& edgeLabel (int edge) const { return edgeLabels[(size_t) juce::jlimit (0, 3, edge)]; }

        void paint (juce::Graphics&) override;
        void resized() override;

        FenkXyPad pad;

    private:
        void paintEdgeLetter (juce::Graphics&, int edge, juce::Rectangle<float> r, float angle, juce::Colour c);
        int padSide() const noexcept;

        FenkXyPopout& owner;
        const int slot;
        const juce::String name;
        const juce::Colour colour;
        std::array<juce::String, 4> edgeLabels { "-", "-", "-", "-" };
        int lastLearningAxis = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pane)
    };

    // "-" without a target, else the upper-case target label, with "- " in
    // front for a negative edge. Slot clamped to 0..11, edge to 0..3.
    juce::String edgeTargetLabel (int slot, int edge) const;

    juce::String paneSignature() const override;
    void rebuildPanes() override;
    void layoutPanes() override;
    void refreshPaneValues() override;
    int paneCount() const override { return (int) panes.size(); }

    std::vector<std::unique_ptr<Pane>> panes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkXyPopout)
};
