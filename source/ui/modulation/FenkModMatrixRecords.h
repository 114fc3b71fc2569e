#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// The records of the MOD MATRIX graph. The graph is a cache of the engine's
// routings, rebuilt on the message thread whenever the routing signature
// changes; nothing in it is stored. Positions are graph units.

// The setting chips under a source node (and the two layout-only kinds).
enum class MmChipKind : int
{
    Tag = 0,
    Anchor = 1,
    Trigger = 2,
    EnvTimeX10 = 3,
    SyncMultRange = 4,
    LiveSyncMult = 5,
    SyncMultSwitch = 6,
    More = 7
};

struct MmChip
{
    MmChipKind kind = MmChipKind::Tag;
    juce::String text;
    juce::String tooltip;
    bool inactive = false;   // the setting is not in effect right now
};

// A chip as laid out under its node: a tag (kind Tag), a setting chip, or the
// overflow chip (kind More). Graph units.
struct MmNodeChip
{
    MmChipKind kind = MmChipKind::Tag;
    juce::String text;
    juce::String tooltip;
    bool inactive = false;
    int row = 0;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 12.0f;

    juce::Rectangle<float> area() const noexcept { return { x, y, width, height }; }
};

// An input drawn on a source node: IN B, or a control wire from another slot.
struct MmInput
{
    juce::String label;
    juce::uint32 colour = 0;   // ARGB of the sending slot
    int fromSlot = -1;
};

// One per MOD slot; sourceNodes holds 12 after a rebuild, index = slot.
struct MmSourceNode
{
    int slot = -1;
    int sourceType = 0;        // talven::SourceType
    juce::uint32 colour = 0;   // ARGB
    juce::String name;         // display name
    juce::String label;        // source label ("LFO - SINE")
    bool empty = true;         // the slot is not active
    bool bypassed = false;
    std::vector<MmInput> inputs;
    std::vector<juce::String> tags;
    std::vector<MmChip> chips;
    juce::Point<float> position;
};

// One per routing.
struct MmWire
{
    int srcSlot = 0;
    int xyAxis = -1;           // 0..3 for an X/Y PAD axis, else -1
    int target = -1;           // target index of a target wire, -1 for a control wire
    int dstSlot = -1;          // receiving MOD slot of a control wire, else -1
    juce::String paramLabel;   // the slot parameter a control wire modulates
    int targetIndex = 0;       // 0..568, always set
    float depth = 0.0f;        // as the engine applies it
    bool muted = false;        // slot or routing bypassed
    bool bypassed = false;     // the routing's own bypass (active slots only)
    bool gatedOff = false;     // its gating choice does not enable the target now
    juce::String gateText;     // "<choice> ONLY" while gated off
    bool remapActive = false;
    bool timeRemap = false;
    bool valueRemap = false;
    bool remapBoth = false;
    bool retrig = false;
    bool retrigFirstKey = false;
    int timeSource = -1;       // TIME SOURCE slot while time remap is on, else -1
    bool timeSourceInactive = false;

    bool isControlWire() const noexcept { return dstSlot >= 0; }
};

struct MmTargetRow
{
    int target = -1;
    juce::String label;
    std::vector<int> wireIndices;   // target wires ending here, in wire order
    float centreY = 0.0f;           // from the node's top
    float halfHeight = 17.5f;
};

// One per target group with routings.
struct MmTargetNode
{
    juce::String group;
    char side = 'R';                // the column it was stacked in
    std::vector<MmTargetRow> rows;
    float width = 210.0f;
    float height = 0.0f;
    juce::Point<float> position;    // top-left
};

// The summary of a wire's REMAP badge.
struct MmRemapBadge
{
    char mode = 'N';   // 'B' both, 'T' time, 'V' value, 'N' none
    bool hasTimeSource = false;
    bool timeSourceIsSelf = false;
    bool timeSourceInactive = false;
    bool firstKeyRetrig = false;
    bool dimmed = false;
    bool externalTimeSource = false;
};

// A REMAP badge as placed on its wire (graph units).
struct MmBadge
{
    int wire = -1;
    juce::Point<float> anchor;   // the point on the wire's path the badge sits on
    juce::Rectangle<float> box;
    MmRemapBadge summary;
};

// The MOD source kinds the matrix menus offer, in menu order (item ID = 100 + row).
struct MmSourceTypeName
{
    int sourceType;
    const char* name;
};
inline constexpr MmSourceTypeName mmSourceTypeNames[] = { { 0, "LFO" },     { 1, "ENV" },    { 2, "CONTEXT" }, { 3, "STEP" },
                                                          { 4, "MACRO" },   { 5, "FOLLOW" }, { 6, "PACHINKO" }, { 7, "X/Y" },
                                                          { 8, "MSEG" },    { 9, "PLAY" } };

// A selection or highlight: kind 0 nothing, 1 source node (index = slot),
// 2 a target row (index = node, port = row, target = target index), 3 a wire.
struct MmFocus
{
    int kind = 0;
    int index = -1;
    int port = -1;
    int target = -1;

    void clear() noexcept { *this = {}; }
};
