#pragma once

#include "modulation/FenkModEngine.h"
#include "ui/modulation/FenkAssignMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class FenkAudioProcessor;

// A transparent layer over a panel of controls that turns registered
// controls into modulation targets: it draws the routings of the MOD slots on
// them, takes the connect, depth and disconnect gestures, and opens the
// ASSIGN TO and REMAP menus. It knows nothing of the controls: the owner
// registers, after each layout, each control's target index and areas (in
// the overlay's coordinates) and answers the callbacks.
//
// The hit test lets every click through that is not the overlay's: outside
// ASSIGN mode a plain click on a knob reaches the knob; the overlay takes
// rectangle targets the active slot drives, the show-all bars, Shift clicks
// near knobs and right clicks on targets; in ASSIGN mode it takes clicks on
// every target the assign slot does not drive yet.
//
// Message thread only; the live offsets the audio thread writes are read
// with relaxed loads. Every routing edit is one named undo step on the
// processor's undo manager.
class FenkModOverlay : public juce::Component, public juce::Timer
{
public:
    struct ModTarget
    {
        int target = -1;                    // 0..568
        juce::Rectangle<int> bounds;        // a knob's square, or the control's rectangle
        bool isRect = false;                // slider, bar or button (else a round knob)
        bool vertical = false;              // rectangle targets: the value axis
        juce::Rectangle<int> altArea;       // rectangle targets: a second area that counts
        juce::Rectangle<int> keepOut;       // where ring stacks never take the mouse (a value box)
    };

    // A hit on a show-all ring (knob) or bar (rectangle target).
    struct StackHit
    {
        int target = -1;
        int slot = -1;
        bool isBar = false;
    };

    struct ShiftHit
    {
        int target = -1;
        int slot = -1;
        bool fromStack = false;
    };

    // Callbacks, set by the owner; each may stay empty.
    std::function<void (int target, bool connected)> onRoutingChanged;
    std::function<void (int slot, int target)> openRemapEditor;
    std::function<void (int slot, int target)> focusRouting;
    std::function<bool (int target, juce::Time now)> runTargetExtra;
    std::function<juce::String (int target)> targetExtraLabel;
    std::function<bool (int target)> targetExtraTicked;
    std::function<std::vector<fenkassign::ExtraItem> (int target)> extraItemsFor;
    std::function<void (int target, int itemIndex)> onExtraItem;
    std::function<bool()> isEdgeAssignPending;
    std::function<bool (juce::Point<float>)> claimRightClick;
    // Where the live dot of a rectangle target sits for a value: true with
    // the x position set, or left empty for no dot; false for the default.
    std::function<bool (int target, float value, std::optional<float>& position)> mapLivePosition;
    std::function<juce::String (int slot)> slotNameFor;
    // Creates a MOD slot of that kind as one named undo step and runs
    // inSameStep (given the new slot) inside that step before closing it;
    // returns the slot or -1 (inSameStep then never runs).
    std::function<int (talven::SourceType, const std::function<void (int slot)>& inSameStep)> createModSlot;
    std::function<void (int slot)> onXyPadEdgesChanged;
    // Base and live value (0..1) of a target without a parameter.
    std::function<bool (int target, float& base, float& live)> liveValuesFor;

    FenkModOverlay();
    ~FenkModOverlay() override;

    //==========================================================================
    // Registry and settings
    // Also takes the parameter of every MOD target once, so that the live
    // refresh never looks one up by its ID.
    void setProcessor (FenkAudioProcessor* p);
    FenkAudioProcessor* getProcessor() const noexcept { return processor; }
    void setSlot (int slot, juce::Colour colour);
    void setAssignSlot (int slot);
    void setSlotColours (const std::array<juce::Colour, 12>& colours) { slotColours = colours; }
    // Each resets the hovered stack entry and the expanded knob, then repaints.
    void setAssignMode (bool on);
    void setShowAll (bool on);
    bool getAssignMode() const noexcept { return assignMode; }
    bool getShowAll() const noexcept { return showAll; }
    int getCurrentSlot() const noexcept { return currentSlot; }
    int getAssignSlot() const noexcept { return assignSlot; }
    // The assign slot when set, else the current slot.
    int activeSlot() const noexcept { return assignSlot >= 0 ? assignSlot : currentSlot; }

    void clearTargets() { targets.clear(); }
    void addTarget (int target, juce::Rectangle<int> bounds, bool isRect = false, bool vertical = false,
                    juce::Rectangle<int> altArea = {}, juce::Rectangle<int> keepOut = {});
    void unregisterTargets (const std::function<bool (int)>& predicate);
    const std::vector<ModTarget>& getTargets() const noexcept { return targets; }

    // Around a re-registration: when it ends, repaints the areas (bounds and
    // second area, grown by 56 px) of entries that were removed or added, so
    // rings of controls that went away disappear.
    class TargetDiffScope
    {
    public:
        explicit TargetDiffScope (FenkModOverlay& overlay);
        ~TargetDiffScope();

    private:
        FenkModOverlay& overlay;
        std::vector<ModTarget> before;
        JUCE_DECLARE_NON_COPYABLE (TargetDiffScope)
    };

    //==========================================================================
    // Queries (points in overlay coordinates)
    std::vector<int> routedSlotsFor (int target) const;
    bool isRoutedFromActiveSlot (int target) const;
    int findActiveRingAt (juce::Point<float> p) const;
    int findTargetAt (juce::Point<float> p, bool ringCounts) const;
    bool isNearRoundTarget (juce::Point<float> p) const;
    StackHit findStackRingAt (juce::Point<float> p, bool rounds, bool rects) const;
    ShiftHit findShiftRingAt (juce::Point<float> p) const;
    int findExpandTargetAt (juce::Point<float> p) const;

    int getExpandedTarget() const noexcept { return expandedTarget; }
    StackHit getHoveredStack() const noexcept { return { hoveredTarget, hoveredSlot, false }; }
    int getDragTarget() const noexcept { return dragTarget; }
    int getFlashTarget() const noexcept { return flashTarget; }
    float getFlashAlpha() const noexcept { return flashAlpha; }
    juce::Colour getFlashColour() const noexcept { return flashColour; }

    //==========================================================================
    // Gestures
    void updateExpandFromMouse();
    void setExpandTargetFor (bool shiftDown, juce::Point<float> position, bool inside);

    //==========================================================================
    // Painting and the live display
    float liveValue (int target) const;
    float liveDelta (int target) const;
    // The owner's 30 Hz refresh: repaints moving targets (and once more after
    // they stop), nothing else.
    void refreshLiveTargets();
    const std::set<int>& getLiveMovingTargets() const noexcept { return liveMoving; }

    //==========================================================================
    // Menus. The show functions open the menu at the pointer; the build
    // functions only build it and remember what the next handle call acts on.
    void showAssignToMenu (int target);
    juce::PopupMenu buildAssignToMenu (int target);
    void handleAssignChoice (int result);

    void showRemapMenu (int slot, int target, bool fromStack);
    juce::PopupMenu buildRemapMenu (int slot, int target, bool fromStack);
    void handleRemapChoice (int result);

    void connectFromMenu (int slot, int target);
    void disconnectFromMenu (int slot, int target);

    //==========================================================================
    // A MOD source dragged onto a control (FenkModSourceDrag drives these;
    // points in overlay coordinates). While a drag is shown, every target the
    // slot may drive is marked in the slot's colour, the one a drop would
    // connect highlighted, and a wire from the source (when it lies in this
    // overlay's window) to a ghost at the pointer follows the pointer.
    struct SourceDragView
    {
        int slot = -1;                                // -1: no drag shown
        juce::Colour colour;
        std::optional<juce::Point<float>> anchor;     // where the source was pressed, in this window
        std::optional<juce::Point<float>> pointer;    // the pointer, in this overlay's window
        int hoverTarget = -1;
    };
    void showSourceDrag (const SourceDragView& view);
    void endSourceDrag();
    const SourceDragView& getSourceDrag() const noexcept { return sourceDrag; }
    // The slot may start driving the target: both exist, it is not the
    // slot's own, not driven yet, and an X/Y PAD slot has a free edge.
    bool canSourceDrive (int slot, int target) const;
    // The target a drop of the slot at p would connect, or -1.
    int sourceDropTargetAt (int slot, juce::Point<float> p) const;
    // Connects as a connect click does: one "Connect MOD" step, depth 1, the
    // flash. False, and nothing changed, when the slot cannot drive it.
    bool dropSource (int slot, int target);

    // REMAP item ids.
    enum RemapItem
    {
        remapEdit = 1,
        remapReset = 2,
        remapRemove = 3,
        remapBypass = 4,
        remapExtra = 5,
        remapCopy = 6,
        remapPaste = 7
    };

    static constexpr juce::uint32 bypassColourArgb = 0xFFB0282C;
    static constexpr juce::uint32 disconnectColourArgb = 0xFFFF3B30;

    //==========================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void timerCallback() override;

private:
    struct PendingAssign
    {
        int target = -1;
        fenkassign::AssignMenuModel model;
    };

    struct PendingRemap
    {
        int slot = -1;
        int target = -1;
        bool fromStack = false;
        bool remapAllowed = false;
        bool remapped = false;
        bool hasData = false;
        bool pasteAllowed = false;
        bool bypassed = false;
        bool assignVariant = false;
        juce::String extraLabel;
    };

    const ModTarget* firstEntryFor (int target) const;
    bool routes (int slot, int target) const;
    bool isOwnTarget (int slot, int target) const noexcept;
    bool hasFreeXyEdge (int slot) const;
    float ringsOuterRadius (const ModTarget& entry) const;
    bool inAnyKeepOut (juce::Point<float> p) const;

    void connect (int target);
    void disconnect (int slot, int target);
    void startFlash (int target, juce::Colour colour);
    void beginTransaction (const juce::String& name);
    void setDragGeometry (const ModTarget* entry);
    float depthFromPointer (juce::Point<float> p) const;

    void applyAssignChoice (const PendingAssign& pending, int result);
    void applyRemapChoice (const PendingRemap& pending, int result);

    void paintRectTarget (juce::Graphics& g, const ModTarget& e);
    void paintRoundTarget (juce::Graphics& g, const ModTarget& e);
    void paintSourceDrag (juce::Graphics& g);
    // What a change of the shown drag repaints: marks, wire and ghost.
    juce::Rectangle<int> sourceDragArea (const SourceDragView& view) const;

    // The parameter of a target (null when it has none or is out of range).
    juce::RangedAudioParameter* parameterOf (int target) const noexcept;

    FenkAudioProcessor* processor = nullptr;
    std::vector<juce::RangedAudioParameter*> targetParameters;   // by target, taken in setProcessor
    std::vector<ModTarget> targets;

    int currentSlot = 0;
    int assignSlot = -1;
    juce::Colour currentSlotColour { 0xFFEE82EE };
    std::array<juce::Colour, 12> slotColours {};

    bool assignMode = false;
    bool showAll = false;

    // Drag state: dragSlot -1 means the active slot.
    int dragTarget = -1;
    int flashTarget = -1;
    bool sizeScaledDrag = false;
    float centreX = 0.0f, halfWidth = 1.0f, centreY = 0.0f, halfHeight = 1.0f;
    bool verticalDrag = false;
    int dragSlot = -1;

    int hoveredTarget = -1, hoveredSlot = -1;
    int expandedTarget = -1;

    float startDepth = 0.0f, startY = 0.0f, startX = 0.0f;
    float flashAlpha = 0.0f;
    juce::Colour flashColour;
    juce::Point<float> mouseDownPosition;

    std::set<int> liveMoving;

    PendingAssign pendingAssign;
    PendingRemap pendingRemap;
    SourceDragView sourceDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkModOverlay)
};
