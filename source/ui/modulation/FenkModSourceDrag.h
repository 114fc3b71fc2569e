#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FenkModOverlay;

// Routing by drag: a press on a MOD source (a slot's title, its tab in the
// MODULATION header, the output display) that moves past startDistance
// pixels becomes a drag of that slot. While it runs, every overlay the owner
// lists (the editor's and those of its floating windows) marks the targets
// the slot may drive and the one under the pointer; a release over such a
// target connects it (FenkModOverlay::dropSource). A release anywhere else,
// Escape, or the slot going away (an undo) ends the drag with nothing
// changed. A press released before it moved that far stays a plain click.
//
// Positions are screen pixels. Message thread only.
class FenkModSourceDrag
{
public:
    static constexpr int startDistance = 4;

    // Every overlay a drop may land in (asked afresh at each step, so a
    // window closed meanwhile is simply no longer there).
    std::function<std::vector<FenkModOverlay*>()> overlays;
    // The slot is still there to be dragged (active).
    std::function<bool (int slot)> slotAvailable;
    std::function<juce::Colour (int slot)> colourOf;

    FenkModSourceDrag();
    ~FenkModSourceDrag();

    // A left press without modifiers on `source`, a source of the slot; the
    // wire starts where it was pressed, in the source's window.
    void press (int slot, juce::Point<int> screen, juce::Component& source);
    // True while a drag runs (this move may have started it).
    bool move (juce::Point<int> screen);
    // Drops; true when a drag was running (the press was no click). The
    // target it connected, or -1, in `connected`.
    bool release (juce::Point<int> screen, int* connected = nullptr);
    // Ends any press or drag with nothing changed; true when a drag ran.
    bool cancel();
    bool isDragging() const noexcept { return dragging; }
    int pressedSlot() const noexcept { return slot; }

    // Takes the presses of `source` (a mouse listener on it): slotOf gives
    // the slot a press there drags, or -1 for none (the press stays the
    // source's own).
    void attachTo (juce::Component& source, std::function<int (const juce::MouseEvent&)> slotOf);

private:
    struct Hit
    {
        FenkModOverlay* overlay = nullptr;
        int target = -1;
    };
    struct SourceListener;

    Hit hitAt (juce::Point<int> screen) const;
    void showOn (juce::Point<int> screen, const Hit& hit);
    void clearMarks();
    bool slotGone() const;

    int slot = -1;
    bool dragging = false;
    juce::Point<int> pressedAt;
    juce::Component::SafePointer<juce::Component> anchorWindow;
    std::vector<juce::Component::SafePointer<FenkModOverlay>> marked;
    std::vector<std::unique_ptr<SourceListener>> listeners;
};
