#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One drawn curve: nodes, per-segment curvature and type, and a loop. Every
// drawn curve of the synthesizer (MOD slot MSEGs, response curves, value and
// TIME remaps, ".mseg" curve presets, curves written by the sample analysis)
// is this model, stored as one line of curve text:
//
//   "N x,y x,y ... | c c ... | t t ... | L start end"
//
// All functions here are pure and may run on any thread; a caller that
// renders into a table the audio thread reads publishes that table itself.
struct FenkMsegPoint
{
    float x = 0.0f; // position along the curve, 0..1
    float y = 0.0f; // value, 0..1

    bool operator== (const FenkMsegPoint& o) const noexcept { return x == o.x && y == o.y; }
};

struct FenkMsegModel
{
    // Sorted by x; a valid model has at least two points, the first at x = 0
    // and the last at x = 1.
    std::vector<FenkMsegPoint> points;
    std::vector<float> curvatures; // one per segment, -1..1
    std::vector<int> types;        // one per segment, 0..4 (fenksegment types)
    float loopStart = 0.0f;        // 0..1
    float loopEnd = 1.0f;          // 0..1, never below loopStart

    // Number of values of an MSEG table.
    static constexpr int tableSize = 2048;

    // Writes tableSize values at p = i / 2047 into out; nothing when out is
    // null or the model has fewer than two points.
    void render (float* out) const noexcept;

    // The curve value at position p in 0..1 (clamped to 0..1). The model must
    // have at least two points.
    float valueAt (float p) const noexcept;

    bool operator== (const FenkMsegModel& o) const noexcept
    {
        return points == o.points && curvatures == o.curvatures && types == o.types
            && loopStart == o.loopStart && loopEnd == o.loopEnd;
    }
};

// Reads a curve text into model. False for a malformed text (no leading "N",
// or fewer than two readable points); the model is then left as it was.
// Everything else is repaired: numbers clamped, missing curvatures and types
// filled with 0, surplus ones dropped, a bad loop read as 0..1.
bool parseMsegText (const juce::String& text, FenkMsegModel& model);

// Writes n >= 2 values of the curve at p = j / (n - 1). Points are used in the
// order of the text (not sorted) and the loop is ignored. False, with nothing
// written, when out is null, n < 2 or the text is malformed.
bool renderMsegText (const juce::String& text, float* out, int n);

// Parses text and renders FenkMsegModel::tableSize values into out (may be
// null), returning the loop through the two out-arguments. A malformed text
// renders the flat zero line with loop 0..1.
void renderMsegTable (const juce::String& text, float* out, float& loopStart, float& loopEnd);

// The canonical curve text of a model: four decimals throughout (rounded half
// away from zero), single spaces, and the " | L start end" loop section.
juce::String writeMsegText (const FenkMsegModel& model);
// The same text without the loop section: "N x,y ... | c ... | t ...".
juce::String writeMsegTextWithoutLoop (const FenkMsegModel& model);

// A number in the four-decimal form of curve texts ("0.5000", "-0.2500").
juce::String formatCurveNumber (double value);

// The curve text of the built-in shape for a MOD slot's LFO shape index:
// 1 triangle, 2 rising ramp, 3 square, anything else a 17-point sine.
juce::String builtinMsegText (int shape);

// A MOD slot's MSEG when it has no text of its own.
juce::String defaultMsegText();

// The TIME curve of a routing's time remap that changes nothing (flat at 1).
juce::String flatTimeCurveText();
