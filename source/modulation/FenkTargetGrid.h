#pragma once

#include "modulation/FenkTargetUnits.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The value grids of a STEP slot's routings, as the step editor shows them:
// rows at the cell values (-1..1) that make the routed target land on a
// meaningful value (a PLAY slot, a choice, a whole semitone, a readable
// value of the target's own unit), the text of any cell value and, for
// continuous targets, a parser of typed target values.
//
// A display model only: the engine never reads it. The thresholds follow the
// engine's own (PLAY slot k = floor(value x used slots); on above 0.55, off
// below 0.45). Free functions without state; message thread. A grid owns
// copies of everything its functions use, so it can be moved and kept.
namespace fenkseq
{
enum class GridKind : int32_t
{
    None = 0,        // targets without value rows
    PlaySlot = 1,
    Choice = 2,
    EngineMode = 3,
    Semitone = 4,
    OnOff = 5,
    Continuous = 6,
};

// The routing a grid is built for.
struct Route
{
    double depth = 0.0;     // route depth x the slot's depth parameter (signed)
    bool bipolar = true;    // the slot's applied polarity
    bool flip = false;      // the slot's FLIP
};

struct ValueRow
{
    float value = 0.0f;         // cell value -1..1 that reaches the row
    juce::String label;
    juce::String detail;        // PLAY slot rows: the slot's custom name
    juce::String fullLabel;     // label + " " + detail, only with a detail
    int32_t id = 0;             // slot, choice value, mode, state, semitone or row number
    bool major = true;          // false for semitone rows off the label step
    bool approximate = false;   // the band's centre is out of reach
    double targetValue = 0.0;   // the position or value the row stands for
};

struct TargetGrid
{
    GridKind kind = GridKind::None;
    int32_t target = -1;        // MOD target 0..568, set by the caller
    juce::String title;
    std::vector<ValueRow> rows; // ascending by value
    int32_t valueCount = 0;
    juce::String note;
    Route route;
    std::function<juce::String (float)> formatValue;
    // Typed text to cell value; false when it cannot be read. note, when not
    // null, explains a value that had to be clamped into reach.
    std::function<bool (const juce::String&, float&, juce::String*)> parseText;
};

// A value band of a band grid: positions low..high stand for one value.
struct Band
{
    double low = 0.0, high = 0.0, centre = 0.0;
    juce::String label, detail;
    int32_t id = 0;
};

// How a grid kind turns u (0..1) into a target position: offset + u x span.
struct RouteRange
{
    double span = 0.0, offset = 0.0;

    // The position a cell value reaches.
    double positionOf (float cellValue, bool flip) const noexcept;
    // The cell value that reaches a position (clamped into the route's reach).
    float cellValueOf (double position, bool flip) const noexcept;
};

// One used PLAY slot.
struct SlotInfo
{
    int32_t slot = 0;           // 0..11
    juce::String label;
    juce::String customName;    // empty when unset
};

// A continuous target as the grid sees it.
struct ParamModel
{
    juce::String name;
    double value = 0.0;                                            // current value, normalised 0..1
    TextFunction toText;                                           // display text of a normalised value
    std::function<bool (const juce::String&, double&)> fromText;   // may be empty
};

std::vector<ValueRow> bandRows (const RouteRange& range, bool flip, const std::vector<Band>& bands);

TargetGrid playSlotGrid (const Route& route, const std::vector<SlotInfo>& slots);
TargetGrid choiceGrid (const Route& route, const juce::String& title, double current, int first, int count,
                       const std::vector<juce::String>& names);
TargetGrid engineModeGrid (const Route& route, int mode);
TargetGrid semitoneGrid (const Route& route, const juce::String& title, double halfRange);
TargetGrid onOffGrid (const Route& route, const juce::String& title, const juce::String& onLabel,
                      const juce::String& offLabel);
// Rows at nice values of the target's own texts within the route's reach
// (at most maxRows, limited to 3..13), in the style of those texts.
TargetGrid continuousGrid (const Route& route, const ParamModel& model, int maxRows);
} // namespace fenkseq
