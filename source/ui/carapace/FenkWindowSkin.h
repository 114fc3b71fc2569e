#pragma once

#include "ui/carapace/FenkCarapaceField.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkSkinHost.h"

#include <functional>

namespace fenkcarapace
{
// The CARAPACE skin of one floating window or alert: links the window to the
// shared field while the CARAPACE skin is selected, keeps the window's own
// native copies of the field images (refreshed at most every 180 ms), repaints
// the window when a new frame is worth showing, and places the field so that
// each window key shows its own part of it. The windows do not keep the field
// awake: the editor touches it. Message thread only.
class WindowSkin : public SkinHost
{
public:
    WindowSkin (juce::Component& owner, const juce::String& windowKey);
    ~WindowSkin() override;

    // Told when the skin becomes active or inactive (by startTicker or a tick).
    std::function<void (bool)> onSkinActiveChanged;
    // The component whose size the field covers; the owner when null.
    juce::Component* content = nullptr;

    // Called by the owner when it is shown: reports the state, starts the
    // 200 ms ticker (on the owner's display refresh).
    void startTicker();
    void stopTicker();
    bool isTickerRunning() const { return ticker.isTimerRunning(); }
    bool isTickerPacedByDisplay() const { return ticker.isPacedByDisplay(); }

    bool isSkinActive() const override;
    float panelAlpha() const override;
    float overlayAlpha() const override;
    void paintBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area) override;
    bool paintPanelBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area) override;

    float getVariationX() const noexcept { return variationX; }
    float getVariationY() const noexcept { return variationY; }

    // Where the field is drawn, in the painted component's coordinates, for
    // an area of that component.
    juce::Rectangle<float> fieldBoundsFor (const juce::Component& painted, juce::Rectangle<int> area) const;
    // The field's placement over a region W x H: at least 900 x 2560, covering it.
    static juce::Rectangle<float> placement (int width, int height, float variationX, float variationY) noexcept;
    // Bits 8..23 of two scrambles of the key's hash: the view's place in the field.
    static juce::Point<float> variationsFor (const juce::String& windowKey) noexcept;

    // Internal steps, public for the window template and its checks.
    void refreshFieldLink() const;
    void detachField() const;
    bool updateImages() const;
    void tick();
    Field* field() const noexcept { return fieldLink != nullptr ? fieldLink->get() : nullptr; }
    int imageCopies() const noexcept { return copies; }
    juce::uint32 lastCopyMs() const noexcept { return lastImageMs; }
    int repaintsRequested() const noexcept { return repaints; }

    static constexpr int tickMs = 200;
    static constexpr juce::uint32 copyIntervalMs = 180;

private:
    // Runs on the window's display refresh.
    struct Ticker : FenkFrameTimer
    {
        explicit Ticker (WindowSkin& s) : FenkFrameTimer (s.owner), skin (s) {}
        void timerCallback() override { skin.tick(); }
        WindowSkin& skin;
    };

    // refreshFieldLink, then tells onSkinActiveChanged of a change; true on one.
    bool reportActiveState();
    void requestRepaint();
    void drawField (juce::Graphics& g, juce::Component& painted, juce::Rectangle<int> area, const juce::Image& image) const;

    juce::Component& owner;
    float variationX = 0.5f, variationY = 0.5f;
    // The skin host queries are const but keep the link and the copies current.
    mutable FieldLink fieldLink;
    mutable juce::Image panelImage, backdropImage;
    mutable int lastFrameCount = -1;
    mutable juce::uint32 lastImageMs = 0;
    mutable int copies = 0;
    bool lastReportedActive = false;
    int repaints = 0;
    Ticker ticker { *this };

    JUCE_DECLARE_NON_COPYABLE (WindowSkin)
};
} // namespace fenkcarapace
