#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/panels/FenkPanelWindowHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FenkAudioProcessor;

// The name a popout shows for MOD slot 0..11: the user's name, else "MOD " + N.
juce::String fenkPopoutSlotName (const FenkAudioProcessor& processor, int slot);
// The active slots whose source is `sourceType` (a talven::SourceType), ascending.
std::vector<int> fenkPopoutSlotsOfType (const FenkAudioProcessor& processor, int sourceType);

// The common content of the X/Y PADS and MACROS popouts: a 30 px title strip
// with a close button, title-strip drags handed to the hosting window (the
// window content contract of FenkPanelWindowHooks), a 33 ms poll of the
// processor while visible that rebuilds the panes only when their signature
// text changes, and the MIDI-learn link the panes use. The panes live in the
// subclasses (each holds them as `panes`, which the window reads for its
// size). Message thread only.
class FenkPopoutBase : public juce::Component,
                       public FenkFrameTimer,
                       public FenkPanelWindowHooks
{
public:
    static constexpr int titleHeight = 30;
    static constexpr int refreshIntervalMs = 33;

    FenkPopoutBase (juce::String title, juce::String closeTooltip, juce::String emptyText);
    ~FenkPopoutBase() override;

    // The window refits its size to the pane count.
    std::function<void()> onPaneCountChanged;

    // MIDI learn as the panes drive it (fenkLinkPopoutMidiLearn fills it);
    // an empty callback is skipped.
    struct MidiLearnLink
    {
        std::function<juce::String()> armedParamId;              // empty when nothing is armed
        std::function<int (const juce::String&)> learnedCcFor;   // 0..127, -1 none
        std::function<void (const juce::String&)> learn;
        std::function<void (const juce::String&)> forget;
        std::function<void()> cancelLearn;
    };
    MidiLearnLink midiLearn;

    // Set by the opener; nothing refreshes while it is null.
    FenkAudioProcessor* processor = nullptr;
    // The editor's 12 MOD slot colours; null means the MOD accent for all.
    const juce::Colour* slotColours = nullptr;

    // Rebuilds the panes when forced or when their signature changed, tells
    // the window about a new pane count, then pulls live values.
    void refresh (bool force);
    // Visible, focused, a forced refresh, laid out, polling.
    void showAndStartRefresh();
    // The close button's and Escape's sequence: polling stops, the content
    // hides and the window is asked to close.
    void closePopout();

    // The slot's colour from the table, the MOD accent without one.
    juce::Colour slotColour (int slot) const;
    // s + ":" + name + ":" + colour + "|" for every active slot of the type:
    // renaming, recolouring, adding or removing such a slot changes it.
    juce::String slotsSignature (int sourceType) const;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getEmptyText() const noexcept { return emptyText; }

    // The pane interface.
    virtual juce::String paneSignature() const = 0;
    virtual void rebuildPanes() = 0;
    virtual void layoutPanes() = 0;
    virtual void refreshPaneValues() = 0;
    virtual int paneCount() const = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

protected:
    // Deletes the panes, then makes one pane (owner, slot) for every active
    // slot of the type, a visible child of `parent`.
    template <typename Pane, typename Owner>
    static void remakePanes (std::vector<std::unique_ptr<Pane>>& panes, Owner& owner, int sourceType,
                             juce::Component& parent)
    {
        panes.clear();
        if (owner.processor == nullptr)
            return;
        for (const int slot : fenkPopoutSlotsOfType (*owner.processor, sourceType))
        {
            panes.push_back (std::make_unique<Pane> (owner, slot));
            parent.addAndMakeVisible (*panes.back());
        }
    }

    // The pane colour with its alpha scaled by the skin's panel alpha (1
    // without an active skin).
    juce::Colour skinScaled (juce::Colour c) const;

private:
    bool isInTitleStrip (juce::Point<int> p) const noexcept;

    juce::TextButton closeButton { "X" };
    const juce::String title, emptyText;
    juce::String lastSignature;
    int lastPaneCount = -1;
    // A child of the popout: JUCE's tooltip window then serves only the
    // components on the popout's own native window, so the editor's tooltip
    // window and this one never show the same tip.
    FenkHoverTooltips tooltips { *this, 500 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPopoutBase)
};
