#pragma once

#include "ui/foundation/FenkStateTickGate.h"
#include "modulation/FenkModEngine.h"
#include "modulation/FenkRemapTime.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkPaintedLayout.h"
#include "ui/modulation/FenkModMatrixRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FenkAudioProcessor;

// The content of the floating MOD MATRIX window: every MOD slot as a source
// node in a middle column, every routing as a wire to the target nodes of its
// section (right and left columns), under a toolbar of section filters, view
// toggles and zoom controls. The graph is rebuilt from the engine whenever
// the routing signature changes (checked every 33 ms while visible); node
// positions, zoom, pan and filter are kept in the state child
// "modMatrixLayout" (no undo), the view toggles in the user settings file.
//
// Graph point (gx, gy) is drawn at x = gx * zoom + panX,
// y = gy * zoom + panY + toolbarHeight().
//
// Message thread only; nothing here locks. Values the audio thread publishes
// (slot outputs, live modulation, SYNC MULT steps) are read plainly.
class FenkModMatrix : public juce::Component, public FenkFrameTimer, public FenkPaintedLayout
{
public:
    FenkModMatrix();
    ~FenkModMatrix() override;

    // The frames, cards, chips and boxes its texts stay in and the ports and
    // wire ends no text may cover, as the view shows them now.
    FenkPaintedAreas paintedAreas() const override;

    //==========================================================================
    // Window content contract (set by FenkDesktopContentWindow): the toolbar
    // band is the drag strip; onRequestClose ends saveLayoutAndHide.
    std::function<void (const juce::MouseEvent&)> onWindowDragStart, onWindowDrag, onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;

    // Editor callbacks (set by the editor when it builds the window); each
    // may be empty, which makes its action do nothing.
    std::function<void (int slot, int target, int axis)> onOpenRemapEditor;
    std::function<void (int slot)> onOpenInModDrawer;
    std::function<juce::String (const juce::String& paramId)> helpTextForParam;
    std::function<int (talven::SourceType)> onAddMod;
    std::function<int()> onPasteMod;
    std::function<void (int slot, talven::SourceType)> onChangeModType;
    std::function<int (int slot)> onDuplicateMod;
    std::function<void (int slot)> onDeleteMod, onResetMod, onClearModRoutings, onEditModShape, onCopyModSettings,
        onPasteModSettings;
    std::function<void (int slot, const juce::String& name)> onRenameMod;
    std::function<void()> onMatrixEdited;
    std::function<void (int slot, bool isNumerator, juce::Component* anchor)> onShowSyncDivMenu;
    std::function<void (int slot, int axis, int target)> onSetXyPadTarget;
    std::function<void()> onModSlotsChanged;
    // The clock the flow dashes move by, in seconds (a test holds it still).
    std::function<double()> flowClock = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };

    //==========================================================================
    // Life cycle.
    // Stores both (the editor's 12 MOD slot colours, may be null), reads the
    // view settings and sets the toggles. Called once, right after construction.
    void setContext (FenkAudioProcessor* processor, const juce::Colour* slotColours);
    // Every opening: visible, focused, layout loaded with the stored view,
    // graph rebuilt; the view is fitted when the state holds no layout.
    void showAndRestore();
    // Escape, CLOSE and the editor: saves the layout once, hides, asks the
    // window to close.
    void saveLayoutAndHide();
    // After a state reload: node positions from the state, then a fitted view
    // (the stored zoom and pan are not applied; the filter stays).
    void reloadLayout();
    // Patch reset, sample load: every node back to its automatic place.
    void resetLayout();
    // Puts a new or duplicated MOD's node where the user asked, as moved.
    void placeNodeAt (int slot, juce::Point<float> graphPosition);
    // Lets the auto layout place the slot's node again (a newly added MOD).
    void forgetNodePosition (int slot);
    // The first wire with these three fields, or -1.
    int findWire (int srcSlot, int xyAxis, int targetIndex) const;
    MmRemapBadge remapBadgeOf (const MmWire& wire) const;
    // The slot has a non-empty "lfo" N "Name".
    bool hasCustomModName (int slot) const;

    //==========================================================================
    // Graph model (FenkModMatrixGraph.cpp).
    // Rebuilds and lays out only when the routing signature changed.
    void syncGraphWithRoutings();
    std::string routingSignatureOf() const;
    void rebuildGraph();
    void buildChips (int slot, MmSourceNode& node) const;
    juce::String modSourceLabel (int slot) const;
    bool isNodeShown (int slot) const;
    bool wireMatchesFilter (const MmWire& wire) const;
    // Shown (source shown, filter passed) and its layer is on.
    bool isWireShown (const MmWire& wire) const;
    bool isSlotSyncOn (int slot) const;
    static juce::String timexParamId (int slot);
    juce::String liveSyncMultText (int slot) const;
    static juce::String anchorName (int value);
    static juce::String triggerName (int value);
    static juce::String syncMultRangeName (int value);
    // Clears the signature and syncs: every edit's refresh.
    void refreshGraph();

    //==========================================================================
    // Stored layout (FenkModMatrixLayout.cpp).
    void saveLayout();
    void loadLayout (bool restoreView);
    // saveLayout with the processor's loading flag raised (timer, reset,
    // close and AUTO LAYOUT writes are part of no user edit).
    void saveLayoutAsLoad();
    // Zoom (clamped 0.2..3) about a point in component pixels.
    void zoomAt (float newZoom, float x, float y);

    //==========================================================================
    // Auto layout (FenkModMatrixAutoLayout.cpp).
    void autoLayout();
    juce::Point<float> findFreeSpot (const juce::String& key, float x, float width, float height, float preferredY) const;
    // The place nearest `preferred` where the source node of `key` is clear
    // of every other node and its whole extent lies inside `visible` (graph
    // units); nothing when there is none.
    std::optional<juce::Point<float>> findFreeSourceSpotWithin (const juce::String& key, juce::Point<float> preferred,
                                                                juce::Rectangle<float> visible) const;
    std::vector<juce::Rectangle<float>> collectObstacles (const juce::String& excludedKey) const;
    static bool isSpotFree (float x, float y, float width, float height, const std::vector<juce::Rectangle<float>>& obstacles);
    // Inputs arriving from above / from below the slot's node.
    std::pair<bool, bool> inputSides (int slot) const;
    void clearSelection();
    // Selects and shows the inspector from its top (laid out, repainted).
    void showInInspector (const MmFocus& focus);
    bool isSelectionValid (const MmFocus& focus) const;
    static juce::String sourceKey (int slot) { return "s" + juce::String (slot); }
    static juce::String groupKey (const juce::String& group) { return "g" + group; }

    //==========================================================================
    // Geometry and hit tests (FenkModMatrixGeometry.cpp). Graph units.
    struct WireEnds
    {
        juce::Point<float> start, end;
        char endEdge = 'N';   // 'T' top input, 'B' bottom input, 'N' target row socket
        char side = 'R';      // which side of the source node the wire leaves
    };
    static juce::Rectangle<float> sourceCard (juce::Point<float> position);
    // The box of an X/Y PAD row's letter (row 0..3 = A..D) on one side (-1
    // left, +1 right) of the node at `nodePosition`.
    static juce::Rectangle<float> xyPortLetterBox (juce::Point<float> nodePosition, int row, float side);
    juce::Point<float> sourcePort (int node, int xyAxis, char side) const;
    juce::Point<float> rowSocket (const MmTargetNode& node, const MmTargetRow& row) const;
    char inputEdgeOf (int node, int sendingSlot) const;
    std::vector<MmInput> inputsOnEdge (int node, char edge) const;
    juce::Point<float> inputPortPoint (int node, const juce::String& inputLabel) const;
    std::optional<WireEnds> wireEndpoints (const MmWire& wire, int wireIndex) const;
    static juce::Path buildWirePath (juce::Point<float> start, juce::Point<float> end, char endEdge, char side);
    static void strokeWire (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke, bool dashed);
    static juce::Path arcPath (juce::Point<float> centre, float radius, float startAngle, float endAngle);
    float slotLiveOutput (int slot) const;
    // ANIMATE's tick (FenkModMatrixLiveFrame.cpp): repaints what moves since
    // the last tick (a source's card when its output changed, the knob and
    // depth rings of each row it drives, the dashes along each wire that
    // flows or stopped flowing), nothing while the graph stands still; the
    // whole graph on the first tick and when a slot's depth reaches or
    // leaves zero (its wires' style).
    void repaintLiveFrame();
    struct LiveFrame
    {
        std::array<float, 12> outputs {};
        std::array<bool, 12> zeroDepth {};
        std::vector<float> targetValues;   // by row, target nodes in order
        std::vector<bool> flowingWires;     // by wire
        bool valid = false;
    };
    LiveFrame liveFrame() const;
    // The part of a source's card that shows its live output (the value
    // under the type name in TEXT ONLY, else the meter bar under the icon):
    // in graph units for a card at `nodePosition`, and in component
    // coordinates for a slot.
    juce::Rectangle<float> liveValueBox (juce::Point<float> nodePosition) const;
    juce::Rectangle<int> sourceLiveArea (int slot) const;
    // The knob and depth rings of a target row, in component coordinates.
    juce::Rectangle<int> rowKnobArea (const MmTargetNode& node, const MmTargetRow& row) const;
    // The band along a wire its flow dashes are drawn in, as short pieces.
    void addWireBand (juce::RectangleList<int>& area, const WireEnds& ends) const;
    LiveFrame lastLiveFrame;
    std::vector<juce::RangedAudioParameter*> targetParameters;   // by target, taken once per processor
    const FenkAudioProcessor* targetParametersOf = nullptr;
    float wireLiveValue (const MmWire& wire) const;
    float slotEffectiveDepth (int slot) const;
    juce::Rectangle<float> depthZeroLabelArea (int node) const;
    bool focusIncludesSlot (const MmFocus& focus, int slot) const;
    juce::Colour scaleAlpha (juce::uint32 argb) const;

    int sourceNodeAt (juce::Point<float> p) const;
    std::pair<int, int> targetRowAt (juce::Point<float> p) const;
    std::pair<int, int> hitSourcePort (juce::Point<float> p) const;
    // The first shown wire (source shown, filter passed, layer on, with end
    // points) for which test holds, or -1; every shown wire when test never does.
    int findShownWire (const std::function<bool (int index, const MmWire&, const WireEnds&)>& test) const;
    int wireAt (juce::Point<float> p) const;
    // The distance from p to the path, flattened with tolerance 0.36.
    static float distanceToPath (const juce::Path& path, juce::Point<float> p);
    int hitWireBadge (juce::Point<float> p) const;
    // The badge point of a wire: 0.55 along a wire ending at a row, 0.5 along a control wire.
    static juce::Point<float> wireBadgePoint (const WireEnds& ends);

    // The tags and setting chips under a node, in rows of at most 146 units
    // (seven rows at most, the rest behind a "+N" chip); empty while the
    // SETTINGS layer is off (FenkModMatrixChips.cpp).
    std::vector<MmNodeChip> layoutNodeChips (int node) const;

    //==========================================================================
    // Graph painting (FenkModMatrixPaint*.cpp), under the view transform.
    // The focus is the highlight when there is one, else the selection; an
    // element outside the focus is drawn at 0.2 of its alpha.
    const MmFocus& focus() const noexcept { return highlight.kind != 0 ? highlight : selection; }
    bool isWireLit (int wireIndex) const;
    bool isRowLit (const MmTargetRow& row) const;
    bool isZeroDepthSource (const MmWire& wire) const;
    juce::Colour slotColour (int slot) const;
    // A colour with its alpha byte multiplied by a skin factor (rounded, at most 255).
    static juce::Colour skinAlpha (juce::Colour c, float factor);
    // A text colour of the graph as painted: `c` where it stands out from the
    // lightest face the graph paints texts on by the contrast texts need
    // (3:1, 4.5:1 under HIGH CONTRAST), else made to. An element outside the
    // focus dims its faces, edges and fills; its texts stay readable, dimmer
    // than the lit ones.
    juce::Colour graphText (juce::Colour c) const;
    // The face graphText measures against.
    juce::Colour graphTextFace() const;
    struct WireStyle
    {
        float thickness = 1.0f, alpha = 1.0f;
        juce::Colour colour;
        bool dashed = false;   // bypassed or muted (1.5 / 4), or remapped
        bool flows = false;    // ANIMATE draws the flow dashes over it
    };
    WireStyle wireStyleOf (int wireIndex) const;
    // The strength of a wire's flow dashes now (0 while it does not flow);
    // they are drawn above 0.01.
    float flowAmount (int wireIndex) const;
    static juce::String depthText (float depth);         // "+50", "-25"
    static juce::String liveValueText (float value);     // "-0.50"
    static float depthGaugeSweep (float depth);          // radians, never below 0.001 in size
    static float knobPointerDegrees (float normalised);  // -135 .. 135, 0 straight up
    // Dashes of on / off units along the path, the pattern begun `offset`
    // units in; each dash a sub-path. The flow uses 2 / 22 with offset
    // 24 - (60 x seconds mod 24), so its dashes travel at 60 units a second.
    static juce::Path dashesAlong (const juce::Path& path, float on, float off, float offset);
    bool isRowGatedOff (const MmTargetRow& row) const;
    juce::String rowLabel (const MmTargetRow& row) const;       // with " (<choice> ONLY)" when gated off
    juce::String rowDepthList (const MmTargetRow& row) const;   // "+50  -25~"
    // The box of a row's text line (label, depth list, source count) from
    // `top`, `height` high: inside the node's frame, beside the socket.
    juce::Rectangle<float> rowTextBox (const MmTargetNode& node, const MmTargetRow& row, float top, float height) const;
    // The colour of the "N SOURCES" line under a row caption painted in
    // `caption`, the row's elements dimmed by `dim`.
    juce::Colour sourceCountColour (juce::Colour caption, float dim) const;
    void paintGraphArea (juce::Graphics& g);
    void paintWires (juce::Graphics& g);
    void paintDepthBadges (juce::Graphics& g);
    void paintConnectDrag (juce::Graphics& g);
    void paintTargetNodes (juce::Graphics& g);
    void paintSourceNodes (juce::Graphics& g);
    // All a source node paints, in graph units.
    juce::Rectangle<float> nodeExtent (int slot, float bottomInputs, const std::vector<MmNodeChip>& chips) const;
    // The graph rows that extent may take whatever the node's chips: a paint
    // whose clip misses them skips the node before its chips are laid out.
    juce::Range<float> sourceNodeReach (int slot) const;
    // What a node's input port at `port` paints (its circle and label), in
    // graph units: a paint whose clip misses it skips the port.
    static juce::Rectangle<float> inputPortReach (juce::Point<float> port);
    void paintTooltip (juce::Graphics& g);

    //==========================================================================
    // Keys and renaming in place (FenkModMatrixKeys.cpp).
    void beginRename (int slot);
    void finishRename (bool regrabFocus);

    //==========================================================================
    // Routing edits (FenkModMatrixEdits.cpp): each one a named undo step,
    // written to the state with the processor's undo manager, then refreshGraph.
    // The selected wire (null without a processor or a wire selection).
    const MmWire* selectedWire() const;
    // Every step of a depth drag: the engine only (no undo, no tree write, no rebuild).
    void setWireDepthLive (int wireIndex, float depth);
    // The end of a depth drag: one undo step of that name, routings written, rebuilt.
    void commitDepthEdit (const juce::String& undoName);
    void toggleWireBypass (int wireIndex);
    void invertSelectedWire();
    void disconnectSelectedWire();
    // A routing at depth 1 ("Connect MOD"), or an X/Y PAD axis through
    // onSetXyPadTarget; the new wire is selected and panned into view.
    void connectRouting (int slot, int xyAxis, int target);
    // The pick-any-target menu of a connect drag at a screen point; with
    // onlySlot >= 0 only that slot's parameters (nothing opens when it has none).
    void openAddMenu (int slot, int xyAxis, juce::Point<int> screenPoint, int onlySlot);
    // The release of a connect drag: connect on a row, set a TIME SOURCE on a
    // badge, or (after a 200 ms rest, or over another node) the target menu.
    void finishWireDrag (const juce::MouseEvent& e);

    //==========================================================================
    // Menus (FenkModMatrixMenus.cpp). Every menu is shown asynchronously at
    // the mouse; its reply holds a safe pointer to the matrix and finds its
    // wire again by (slot, axis, target), since the graph may be rebuilt
    // while a menu is open. A reply after the matrix is gone does nothing.
    //
    // How a menu is shown: empty shows a real popup (fenkShowMenuAsync).
    // Tests set it to receive the menu and call the reply with an item ID,
    // the same reply the popup would call.
    std::function<void (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> reply)>
        showMenu;
    void presentMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> reply);
    // The options with a target scaled to the editor's UI scale where that is
    // larger than the matrix's own scale on screen (its window's zoom).
    juce::PopupMenu::Options menuOptionsAtEditorScale (const juce::PopupMenu::Options& options);
    juce::Component menuScaleAnchor;   // hidden; only its scale is read
    static juce::String slotLimitSuffix (int activeCount);   // " (12 / 12)"
    juce::PopupMenu buildAddModMenu() const;
    juce::PopupMenu buildNodeMenu (int slot) const;
    juce::PopupMenu buildWireMenu (int wireIndex) const;
    juce::PopupMenu buildTargetMenu (int target) const;
    void showAddModMenu (juce::Point<float> graphPoint);
    void showNodeMenu (int slot);
    void showWireMenu (int wireIndex);
    void showTargetMenu (int targetNode, int row);
    void handleAddMenuResult (int id, juce::Point<float> graphPoint);
    void handleNodeMenuResult (int slot, int id);
    void handleWireMenuResult (int slot, int xyAxis, int target, int id);
    void handleTargetMenuResult (int target, int id);
    void handlePickTargetResult (int slot, int xyAxis, const std::map<int, int>& items, int id);
    void swapModSource (int fromSlot, int target, int toSlot);

    //==========================================================================
    // Remap badges and TIME SOURCE links (FenkModMatrixBadges.cpp), graph units.
    // One badge per shown wire, placed clear of the depth gauges and of the
    // badges before it; rebuilt by every caller.
    std::vector<MmBadge> collectBadges() const;
    static juce::Rectangle<float> badgeBox (juce::Point<float> anchor, const MmRemapBadge& badge);
    int badgeAt (juce::Point<float> graphPoint) const;
    // The wire whose TIME SOURCE link passes within 5 units, or -1.
    int timeSourceLinkAt (juce::Point<float> graphPoint) const;
    bool hasTimeSourceLink (const MmBadge& badge) const;
    juce::Path timeSourceLinkPath (const MmBadge& badge) const;
    juce::String badgeTooltip (int wireIndex) const;
    juce::String controlLinkTooltip (int wireIndex) const;
    juce::String timeSourceItemLabel (int slot, int ownSlot) const;
    juce::PopupMenu buildBadgeMenu (int wireIndex) const;
    // The area in window pixels; empty: at the mouse.
    void showBadgeMenuAt (int wireIndex, juce::Rectangle<float> area);
    void showControlWireMenu (int wireIndex);
    juce::PopupMenu::Options menuOptionsFor (juce::Rectangle<float> area);
    void paintTimeSourceLinks (juce::Graphics& g, const std::vector<MmBadge>& badges);
    // The badge and link menus: the reply finds the wire again by its
    // (slot, axis, target) and hands the ID to applyWireMenuResult.
    void showWireScopedMenu (int wireIndex, juce::PopupMenu menu, juce::Rectangle<float> area);
    void paintRemapBadges (juce::Graphics& g, const std::vector<MmBadge>& badges);

    // One settings row of the inspector: a routing row (kind 0) or a MOD
    // setting (its MmChipKind).
    struct InspectorRow
    {
        juce::String label, value;
        bool dim = false;
        int kind = 0;
    };
    std::vector<InspectorRow> wireInspectorRows (int wireIndex) const;

    // Remap operations on one wire (FenkModMatrixRemaps.cpp): each is one
    // named undo step and ends with refreshGraph; false (and no change)
    // without a processor or for an index outside wires.
    bool editWireTimeRemap (int wireIndex, const juce::String& undoName,
                            const std::function<void (fenkremaptime::Cfg&)>& edit);
    // 'N' reset, 'V' value, 'T' time, 'B' both. VALUE on a routing without
    // a value curve opens the remap editor to draw one.
    bool setRemapMode (int wireIndex, char mode);
    bool setRetrigKind (int wireIndex, int kind);   // 0 off, 1 VOICE, 2 FIRST KEY
    // Slot 0..11 (active only), -1 removes; a source switches VALUE to TIME.
    bool setTimeSourceFor (int wireIndex, int timeSourceSlot);
    void openRemapEditorForWire (int wireIndex);
    bool copyWireRemap (int wireIndex);
    bool canPasteRemap (int wireIndex) const;
    bool pasteWireRemap (int wireIndex);
    // The badge and TIME SOURCE link menu IDs (1..4 modes, 10..12 retrig,
    // 20 bypass, 22 editor, 23 remove, 24 / 40 no TIME SOURCE, 25 copy,
    // 26 paste, 100 + s TIME SOURCE s).
    bool applyWireMenuResult (int wireIndex, int itemId);

    // Setting chips and menus (FenkModMatrixSettings.cpp). Node = slot.
    // The chip (not a tag) under a graph point; false when none.
    bool chipAt (juce::Point<float> graphPoint, int& node, MmNodeChip& chip) const;
    // The setting kinds (MmChipKind values) a node's source type has.
    std::vector<int> settingKindsFor (int node) const;
    static juce::String settingKindTitle (int kind);
    juce::PopupMenu buildSettingMenu (int node, int kind, bool withHeader) const;
    // The SETTINGS submenus of a node menu (item IDs from 1000); false when empty.
    bool buildNodeSettingsSubmenus (int node, juce::PopupMenu& into) const;
    // One named undo step when the setting changes; false (nothing done) otherwise.
    bool applySettingMenuResult (int node, int itemId);
    void showSettingMenu (int node, int chipKind, juce::Rectangle<float> area);
    std::vector<InspectorRow> nodeSettingRows (int node) const;
    juce::String settingValueText (int node, int kind, bool& inactive) const;
    // The live SYNC MULT step and the division it makes of a synced slot.
    bool liveSyncDivisionText (int slot, juce::String& stepName, juce::String& division, bool& pending) const;
    // 0 TARGETS, 1 CONTROL, 2 SETTINGS: the flag, its toggle and its setting.
    void setLayerVisible (int layer, bool on);

    //==========================================================================
    // The inspector along the right edge of the graph (FenkModMatrixInspector.cpp,
    // FenkModMatrixInspectorPaint.cpp): a routing panel for a selected wire,
    // a MOD panel with the slot's own controls for a selected node.
    struct InspectorLayout
    {
        bool routingLayout = false, modLayout = false;
        juce::Rectangle<float> routeHeader, routeSection, depthDial, depthText, dragHint, bypassRect, invertRect, remapRect,
            resetRemapRect, removeRect;
        juce::Rectangle<float> modTitle, modLabel, modStatus, polarityRect, modBypassRect, syncRect, contextLine,
            openInDrawerRect;
        juce::Rectangle<float> sectionHeader, remapPreview, syncMultLiveRect, remainingArea;
        std::vector<juce::Rectangle<float>> rowRects, cellRects;
        float contentHeight = 0.0f;
        void clear() { *this = {}; }
    };
    // The NUM and DEN knobs: a right click (also on the text box, whose
    // presses the slider receives as its listener) asks for the sync
    // division menu and moves nothing; right-button drags are ignored.
    class InspSyncKnob : public juce::Slider
    {
    public:
        std::function<void()> onRightClick;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
    };
    // One inspector control with its caption and attachment; destroyed
    // attachment first, then the label, then the control.
    struct InspectorControl
    {
        std::unique_ptr<juce::Component> control;
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachment;
        ~InspectorControl()
        {
            comboAttachment.reset();
            sliderAttachment.reset();
            label.reset();
            control.reset();
        }
    };
    std::vector<std::unique_ptr<InspectorControl>> inspectorControls;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    int inspectedSlot = -1, inspectedSourceType = 0;
    bool inspectedSynced = false, inspectedStepDomain = false, inspectedSyncable = false;

    void styleInspectorKnob (juce::Slider& knob, juce::Colour accent);
    // A knob caption: `text` fitted to the knob's drawn width at
    // `fontHeight` (smaller down to 8 px where it must be).
    void styleInspectorLabel (juce::Label& label, const juce::String& text, float fontHeight = 11.0f);
    // The width the MOD layout's knobs are drawn over: the look's knob art
    // where it is wider than the 58 px cell.
    float inspectorKnobWidth() const;
    void layoutButtonPair (juce::Rectangle<float> row, const juce::String& leftText, const juce::String& rightText,
                           juce::Rectangle<float>& leftArea, juce::Rectangle<float>& rightArea) const;
    // Panel-local (content width 256), and in window pixels with the scroll
    // applied (the scroll is clamped and stored back).
    void layoutInspector (InspectorLayout& layout) const;
    void inspectorLayoutInWindow (InspectorLayout& layout);
    juce::Rectangle<float> inspectorPanel() const;          // the rightmost 280 px of the graph area
    juce::Rectangle<float> inspectorVisibleArea() const;    // from 12 px below its top, 24 px shorter
    void rebuildModInspectorControls (int slot);
    void refreshModButtons (int slot);   // polarity, MOD bypass and SYNC looks
    void addInspectorKnob (const juce::String& paramId, const juce::String& labelText, int kind, int slot, juce::Colour colour);
    void onPlayOutputChanged (int slot, int outputIndex);
    // Every 33 ms tick while something is selected, resized and the wheel:
    // rebuilds the MOD controls when the slot changed, places and shows children.
    void refreshInspector();
    // 0 nothing, 1 the remap preview, 2 a settings row (row set); and its click.
    int inspectorHitTest (juce::Point<float> windowPoint, int& row);
    void handleInspectorClick (int hit, int row);

    void paintInspector (juce::Graphics& g);
    void paintArcDragReadout (juce::Graphics& g);
    void paintRemapPreview (juce::Graphics& g, const MmWire& wire, juce::Rectangle<float> area);
    void paintCurveThumb (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const float* points,
                          juce::Colour colour, bool lit);
    // 64 points of a curve text (entry 0 value, 1 time), or null when it does not render.
    const float* cachedRemapPoints (int entry, const juce::String& text);
    void paintSettingRow (juce::Graphics& g, juce::Rectangle<float> area, const InspectorRow& row, bool highlighted);
    // The target text of a routing header and ROUTINGS row.
    juce::String wireTargetText (const MmWire& wire) const;
    // "+50%" / "-25" (depth x 100, rounded).
    static juce::String percentText (float depth, bool withPercent);
    static juce::String routingsHeaderText (int count);   // "ROUTINGS  3"
    // The info lines under the routing dial: REMAP, BYPASS, EFFECTIVE, then
    // MOD MUTED and DORMANT when they apply.
    struct InfoLine
    {
        juce::String label, value;
        juce::Colour colour;
    };
    std::vector<InfoLine> routingInfoLines (const MmWire& wire) const;
    struct CurveCache
    {
        bool valid = false, ok = false;
        juce::String text;
        std::array<float, 64> points {};
    };
    std::array<CurveCache, 2> remapPreviewCache;

    //==========================================================================
    // View fit, minimap and reveal (FenkModMatrixView.cpp).
    juce::Rectangle<float> contentBounds() const;
    // The graph's smallest text (chips, DEPTH 0) at zoom 1, and the zoom at
    // which it stands at the product's smallest text height: FIT and AUTO
    // LAYOUT never zoom out further, and show the content's top left when it
    // is then larger than the view (the minimap reaches the rest).
    static constexpr float smallestTextHeight = 8.0f;
    static float legibleZoom();
    // The part of the graph area the inspector leaves open (all of it
    // without a selection).
    juce::Rectangle<float> openGraphArea() const;
    // Whether every shown node lies inside `area` (view coordinates); the
    // same for one rectangle of the graph; a source node's whole extent.
    bool contentWithin (juce::Rectangle<float> area) const;
    bool viewWithin (juce::Rectangle<float> graphRect, juce::Rectangle<float> area) const;
    static juce::Rectangle<float> sourceNodeExtent (const MmSourceNode& n);
    // Pans (zoom kept) so that a rectangle of the graph shows inside `area`.
    void panToShow (juce::Rectangle<float> graphRect, juce::Rectangle<float> area);
    // Zoom and pan so that every shown node fits the open graph area, or, where
    // that needs a zoom below the legible one, its top left shows.
    void fitView();
    // An opening with a stored layout, whose node keys are `saved`: the stored
    // view stays unless a MOD added since (a node without a stored place)
    // would open outside the open graph area. Then the view fits everything;
    // where that needs a zoom below the legible one, it shows the sources
    // column from its top, and an added MOD still outside moves to the free
    // place inside the view nearest its own, within the graph's width where
    // there is one. Stored places never move.
    void revealAddedNodes (const std::set<juce::String>& saved);
    void paintMinimap (juce::Graphics& g);
    void panFromMinimap (juce::Point<float> position);
    void panToWire (int wireIndex);
    // The cards a routing joins, in graph units: the sending MOD's card and
    // the card it ends on (its target node, or the receiving MOD's card for a
    // control wire); nothing for a wire not shown.
    struct RoutingCards
    {
        juce::Rectangle<float> source, target;
    };
    std::optional<RoutingCards> routingCards (int wireIndex) const;
    // With a routing selected: where the inspector covers either of its
    // cards, the least pan (zoom kept) that shows both in the part of the
    // graph the inspector leaves open, or, along an axis where both do not
    // fit, its target card. Node positions never move.
    void keepSelectedRoutingBesideInspector();
    // A routing picked on the editor's overlays: any gesture under way ends,
    // the slot's first wire to the target is selected, shown in the
    // inspector and panned into view. False (nothing selected) when the
    // graph has no such wire.
    bool revealRouting (int slot, int targetIndex);
    juce::Rectangle<float> minimapBox() const;
    // The minimap's frame of the visible area, within the minimap's box.
    juce::Rectangle<float> minimapViewFrame() const;
    // Component pixels <-> graph units.
    juce::Point<float> graphToView (juce::Point<float> g) const;
    juce::AffineTransform graphToView() const;   // the same as a transform
    juce::Point<float> viewToGraph (juce::Point<float> v) const;
    float toolbarHeight() const noexcept { return 34.0f * (float) toolbarRows; }

    //==========================================================================
    // juce::Component, FenkFrameTimer (on the window's display refresh).
    void paint (juce::Graphics& g) override;
    void resized() override;
    // Pointer input (FenkModMatrixMouse.cpp).
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    // The hover hit test: highlight, hover results and tooltip.
    void updateHover (juce::Point<float> windowPoint);
    void setTooltipText (const juce::String& text, juce::Point<int> anchor);
    bool keyPressed (const juce::KeyPress& key) override;
    // The live refresh, every tickIntervalMs while the window is shown.
    static constexpr int tickIntervalMs = 33;
    void timerCallback() override;
    // Its window shown or hidden: the timer runs only while shown.
    void windowShownChanged (bool shown);

    // The width of a toolbar text in the UI font of height 10, plus extra.
    int toolbarTextWidth (const juce::String& text, int extra) const;
    // The toolbar's text height: 10, or the largest smaller one down to 8 at
    // which the whole toolbar fits in one row (set by resized).
    float toolbarFontHeight = 10.0f;
    std::vector<juce::TextButton*> toolbarButtons();
    // The width the toolbar takes on one row at toolbarFontHeight (gaps included).
    int toolbarOneRowWidth() const;
    // The row flow and placement of the toolbar items (resized).
    void layOutToolbar();
    // The zoom field: "2x" is a factor, "150%" and "150" percentages; a
    // value not above 0 changes nothing. The field then shows the zoom.
    void applyZoomText (const juce::String& text);
    void refreshZoomField();

    //==========================================================================
    // State, read by the painting, mouse and inspector code and by tests.
    FenkAudioProcessor* processor = nullptr;
    const juce::Colour* slotColours = nullptr;   // 12 colours, borrowed from the editor
    int toolbarRows = 1;                         // rows of 34 px made by resized

    static constexpr int numSectionFilters = 12;
    std::array<juce::TextButton, numSectionFilters> sectionFilterButtons;
    juce::TextButton emptySlotsButton { "EMPTY SLOTS" }, animateButton { "ANIMATE" }, depthArcsButton { "DEPTH ARCS" },
        textOnlyButton { "TEXT ONLY" }, targetsLayerButton { "TARGETS" }, controlLayerButton { "CONTROL" },
        settingsLayerButton { "SETTINGS" };
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" }, fitButton { "FIT" }, autoLayoutButton { "AUTO LAYOUT" },
        closeButton { "CLOSE" }, clearHighlightButton { "CLEAR HIGHLIGHT" };
    juce::Rectangle<float> titleArea, zoomFieldArea, graphArea;
    juce::Label zoomField;
    int shownZoomPercent = std::numeric_limits<int>::min();   // what the field last showed

    bool headerDragActive = false, minimapDragActive = false;
    bool showEmpty = false, animate = true, depthArcs = true, textOnly = false;
    bool layerTargets = true, layerControl = true, layerSettings = true;

    juce::String filter;   // empty: all sections
    float panX = 40.0f, panY = 30.0f, zoom = 1.0f;
    bool viewFitted = false;   // the view is as fitView left it (refitted on resizes)

    std::vector<MmSourceNode> sourceNodes;
    std::vector<MmWire> wires;
    std::vector<MmTargetNode> targetNodes;
    std::map<juce::String, juce::Point<float>> nodePositions;   // key order = byte order
    std::set<juce::String> movedNodes;                          // dragged by the user
    std::map<juce::String, juce::Rectangle<float>> nodeBounds, previousNodeBounds;
    int lastConnectedSlot = -1;   // a connect's source slot, read once by the auto layout

    bool layoutDirty = false;        // saved on the next tick
    juce::int32 lastStateGeneration = 0;
    std::string routingSignature;    // empty forces a rebuild
    // The routings are the processor's tree and parameters (and its engine's
    // record of them): the tick builds their signature while either may have
    // moved, and every 500 ms.
    FenkStateTickGate routingGate;

    MmFocus highlight, selection;

    // Connect drag (the mouse code sets it), hover and tooltip.
    bool connectDragActive = false, connectMenuOpen = false;
    int connectSourceSlot = -1, connectXyAxis = -1;
    juce::Point<float> connectPoint;   // graph units
    double connectMoveTime = 0.0;      // high-resolution ms of the last pointer movement
    int hoveredChipNode = -1, hoveredChipKind = -1, hoveredLinkWire = -1;
    int hoveredBadgeWire = -1, hoveredInspectorRow = -1;
    bool connectHandleHovered = false, remapPreviewHovered = false;

    // The other gestures: depth drags on the inspector dial and on a wire's
    // depth arc (window pixels), node drags and view pans, badge clicks.
    bool dialDragActive = false, arcDragActive = false;
    float dialDragStartY = 0.0f, dialDragStartDepth = 0.0f, arcDragStartY = 0.0f, arcDragStartDepth = 0.0f;
    int arcDragWire = -1;
    juce::Point<float> arcDragPoint;   // window pixels
    bool nodeDragActive = false, nodeDragMoved = false;
    juce::String dragNodeKey;
    juce::Point<float> dragStartPosition, dragPressPoint;   // graph units
    int dragNodeIndex = -1;
    bool panning = false;
    juce::Point<float> panPressPoint, panStart;
    int pressedBadgeWire = -1;
    juce::Point<float> badgePressPoint;
    // The inspector: the depth dial (window pixels, empty when none) and the scroll.
    juce::Rectangle<float> inspectorDialArea;
    float inspectorScroll = 0.0f;
    juce::String tooltipText;
    juce::Point<int> tooltipAnchor;

    // In-place rename of a MOD (F2): the name field, made when first asked
    // for and let go after each rename (while a juce::TextEditor exists JUCE
    // asks the X server for the pointer ten times a second).
    juce::TextEditor& renameEditor();
    bool hasRenameEditor() const noexcept { return renameField != nullptr; }
    int renamingSlot = -1;

    // The inspector buttons that act on the selected wire or MOD (shown by
    // the inspector; hidden until it is built).
    juce::TextButton routeBypassButton { "BYPASS" }, invertButton { "INVERT" }, remapButton { "REMAP" },
        resetRemapButton { "RESET REMAP" }, removeButton { "REMOVE" }, openInDrawerButton { "OPEN IN MOD DRAWER" },
        polarityButton { "BI" }, modBypassButton { "BYPASS MOD" }, syncButton { "SYNC" };
    juce::Colour backgroundColour { 0xFF050505 };
    bool skinned = false;
    float panelAlpha = 1.0f, overlayAlpha = 1.0f;

    // The view settings: user settings key, member and default.
    struct ViewSetting
    {
        const char* key;
        bool FenkModMatrix::*member;
        bool defaultValue;
    };
    static const std::array<ViewSetting, 7> viewSettings;

private:
    void setupToggle (juce::TextButton& b, bool radio);
    void setUpInspectorButtons();
    void releaseRenameEditorLater();
    std::unique_ptr<juce::TextEditor> renameField;
    void writeSetting (const char* key, bool value);
    void syncToggleStates();
    void selectFilterButton();
    void runToolbarFilter (int index);
    void autoLayoutAction();

    // The per-slot parameters and name key the 33 ms signature reads,
    // resolved once by setContext (null: the parameter does not exist).
    struct SlotKeys
    {
        const std::atomic<float>* syncOn = nullptr;
        const std::atomic<float>* timex = nullptr;
        juce::Identifier name;
    };
    std::array<SlotKeys, 12> slotKeys;
    juce::String slotDisplayName (int slot) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkModMatrix)
};
