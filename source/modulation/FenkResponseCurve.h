#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Response curves: a drawn curve that maps a float parameter's knob position
// (normalised x) to the value it produces (normalised y). The curve lives as a
// 512-point table in the processor's CurveBank; the parameter points at it.
//
// Thread contract: curves are set and cleared on the message thread only. The
// audio thread reads a parameter's table pointer and MOD THROUGH CURVE flag
// (both atomics) and calls CurveBank::curvedValue without locks. A change
// writes its table into a slot no parameter points at and publishes it with one
// pointer store; a released slot keeps its values until the circular free-slot
// search reaches it again, so a reader holding an old pointer reads a whole
// curve.
namespace fenkcurve
{
constexpr int tablePoints = 512;
constexpr int bankSlots = 256;

// Linear interpolation of a 512-point table at x (clamped to 0..1).
float evalCurveTable (const float* table, float x) noexcept;

// The x in 0..1 whose curve value is y, choosing of several crossings the one
// nearest the hint; the nearest point when y is never reached.
float invertCurveTable (const float* table, float y, float hint) noexcept;

//==============================================================================
// The float parameter class of the whole layout: a juce::AudioParameterFloat
// whose texts and typed values pass through its response curve.
class Param : public juce::AudioParameterFloat
{
public:
    using ToText = std::function<juce::String (float, int)>;
    using FromText = std::function<float (const juce::String&)>;

    Param (const juce::ParameterID& parameterID,
           const juce::String& parameterName,
           juce::NormalisableRange<float> range,
           float defaultValue,
           const juce::AudioParameterFloatAttributes& attributes = {});
    ~Param() override;

    // The curved normalised value for a knob position, or x without a curve.
    float applyCurve (float x) const noexcept;

    // Text of the value the knob position v produces (through the curve).
    juce::String getText (float normalisedValue, int maximumLength) const override;
    // The knob position that produces the typed value; with a curve, of all
    // such positions the one nearest the knob's present position.
    float getValueForText (const juce::String& text) const override;

    const float* getCurveTable() const noexcept { return curveTable.load (std::memory_order_acquire); }
    bool isModThroughCurve() const noexcept { return modThroughCurve.load (std::memory_order_acquire) != 0; }

    // The value-to-text and text-to-value functions in use (the defaults when
    // the attributes brought none).
    const ToText& getToTextFunction() const noexcept { return toText; }
    const FromText& getFromTextFunction() const noexcept { return fromText; }

private:
    friend class CurveBank;
    void attachCurve (const float* table, bool throughCurve) noexcept;
    void detachCurve() noexcept;

    std::atomic<const float*> curveTable { nullptr };
    std::atomic<juce::uint8> modThroughCurve { 0 };
    ToText toText;
    FromText fromText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Param)
};

// A normalised value through the parameter's response curve when it is a
// Param with a curve, else the value unchanged. Any thread.
float curvedNormalisedValue (const juce::AudioProcessorParameter& parameter, float normalisedValue) noexcept;

//==============================================================================
// The processor's store of response-curve tables (256 slots) and the lookup
// from a parameter's raw value pointer to its curve for the audio path.
class CurveBank
{
public:
    CurveBank();
    ~CurveBank();

    // Rebuilds the ID map and the sorted raw-pointer list from the
    // parameters; slots and curves stay. Message thread, before audio runs.
    void bindParameters (juce::AudioProcessorValueTreeState& state);

    // The real value of a parameter seen through its curve; the raw value
    // when no curve is set. Lock-free; the pointer must be valid. Inline: the
    // settings read it dozens of times a block, mostly with no curve in use.
    float curvedValue (const std::atomic<float>* rawValue) const noexcept
    {
        const float v = rawValue->load (std::memory_order_relaxed);
        if (curvesInUse.load (std::memory_order_acquire) == 0)
            return v;
        return throughCurve (rawValue, v);
    }

    // Sets (or, for an invalid table, an empty text or an identity table,
    // removes) the curve of a parameter. False when the ID is no curve-capable
    // parameter or all 256 slots are in use (then nothing changes).
    bool setCurve (const juce::String& parameterId, const float* table512,
                   const juce::String& curveText, bool tableValid, bool modThroughCurve);
    // Renders a curve text at 512 points and sets it: a malformed or empty
    // text removes the curve (and returns true). For the state reader, the
    // editors and the knob menus.
    bool setCurveText (const juce::String& parameterId, const juce::String& curveText, bool modThroughCurve);
    void clearCurve (const juce::String& parameterId);
    void releaseSlot (int slotIndex);

    juce::String getCurveText (const juce::String& parameterId) const;
    // The parameter has a curve whose MOD THROUGH CURVE switch is on.
    bool modThroughCurveOf (const juce::String& parameterId) const;
    // IDs of the curved parameters, ascending.
    juce::StringArray getCurvedParamIds() const;
    Param* findParam (const juce::String& parameterId) const;

    int getCurvesInUse() const noexcept { return curvesInUse.load (std::memory_order_acquire); }
    int getChangeCount() const noexcept { return changeCount.load (std::memory_order_acquire); }

private:
    // curvedValue with some curve in use: v (the raw value) through the
    // parameter's curve, if it has one.
    float throughCurve (const std::atomic<float>* rawValue, float v) const noexcept;

    struct alignas (32) Slot
    {
        float table[tablePoints] {};
        juce::String text;
        bool inUse = false;
        bool modThroughCurve = false;
    };

    struct RawEntry
    {
        const std::atomic<float>* raw;
        Param* param;
    };

    std::unique_ptr<Slot[]> slots;
    std::vector<RawEntry> rawValueIndex;          // sorted by raw pointer
    std::map<juce::String, Param*> paramsById;
    std::map<juce::String, int> slotById;
    std::atomic<int> curvesInUse { 0 };
    std::atomic<int> changeCount { 0 };
    int nextSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveBank)
};
//==============================================================================
// One response curve as the state stores it: a child "r" of "paramCurves"
// with "id" (parameter ID), "m" (curve text) and "t" (1, present only when
// MOD THROUGH CURVE is set).
struct CurveRecord
{
    juce::String parameterId;
    juce::String curveText;
    bool modThroughCurve = false;
};

// The "r" child of a parameter's curve in the bank (its text empty when the
// parameter has no curve).
juce::ValueTree makeCurveRecord (const CurveBank& bank, const juce::String& parameterId);
juce::ValueTree makeCurveRecord (const CurveRecord& record);
// A record read back; nothing for a child without "id" or "m".
std::optional<CurveRecord> readCurveRecord (const juce::ValueTree& child);
} // namespace fenkcurve

// The audio code and the editors call the table lookup unqualified.
using fenkcurve::evalCurveTable;
