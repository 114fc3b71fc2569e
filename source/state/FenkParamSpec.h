#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One row of the parameter layout, as data: the parameter tables of every
// family (engine, filter, effects, POST, PLAY, FILTER 2, MOD slots) are lists
// of these records, and the layout is built from them in one pass. The row
// helpers below (unit, bipolar, gain, hz, choice, ...) are the common row
// patterns; a row names its text functions by pointer.
namespace fenkparams
{
enum class Kind { Float, Int, Choice, Bool };

using FloatToText = juce::String (*) (float);
using FloatFromText = float (*) (const juce::String&);
using IntToText = juce::String (*) (int);
using IntFromText = int (*) (const juce::String&);

// How a float row's NormalisableRange is made.
struct Range
{
    enum class Shape { Linear, Centred, EnvTime, BassMono };
    Shape shape = Shape::Linear;
    float start = 0.0f, end = 1.0f, interval = 0.0f;
    float skew = 1.0f;      // Linear: the skew factor
    float centre = 0.0f;    // Centred: the value at the middle of the knob
};

Range linear (float start, float end, float interval = 0.0f, float skew = 1.0f);
// start..end with the skew that puts centre at the middle of the travel.
Range centred (float start, float end, float centre, float interval = 0.0f);
Range envTime (float start);
Range bassMono();

juce::NormalisableRange<float> makeRange (const Range&);

struct ParamSpec
{
    Kind kind = Kind::Float;
    juce::String id;
    juce::String name;
    Range range;                  // Float; Int uses start and end
    float defaultValue = 0.0f;    // Float value, Int value, Choice index, Bool 0/1
    juce::StringArray items;      // Choice
    FloatToText floatToText = nullptr;
    FloatFromText floatFromText = nullptr;
    IntToText intToText = nullptr;
    IntFromText intFromText = nullptr;
    bool automatable = true;

    // A copy with its ID and display name prefixed (FILTER 2: "f2_", "F2 ").
    ParamSpec prefixed (const juce::String& idPrefix, const juce::String& namePrefix) const;
    // The engine B twin: ID + "_b", name + " B".
    ParamSpec engineB() const;
    ParamSpec withDefault (float newDefault) const;
    ParamSpec notAutomatable() const;
};

using SpecList = std::vector<ParamSpec>;

// Row patterns.
ParamSpec real (const juce::String& id, const juce::String& name, Range range, float def,
                FloatToText toText = nullptr, FloatFromText fromText = nullptr);
ParamSpec unit (const juce::String& id, const juce::String& name, float def);      // 0..1, 0.001, two decimals
ParamSpec bipolar (const juce::String& id, const juce::String& name, float def);   // -1..1, 0.001, two decimals
ParamSpec gain (const juce::String& id, const juce::String& name, float def);      // -24..24 dB, 0.01
ParamSpec hz (const juce::String& id, const juce::String& name, float min, float max,
              float skew, float def, bool showDecimals);
ParamSpec harmonicPos (const juce::String& id, const juce::String& name, float def);
ParamSpec bodyFreq (const juce::String& id, const juce::String& name, float def);
ParamSpec integer (const juce::String& id, const juce::String& name, int min, int max, int def,
                   IntToText toText = nullptr, IntFromText fromText = nullptr);
ParamSpec choice (const juce::String& id, const juce::String& name,
                  const juce::StringArray& items, int defaultIndex);
ParamSpec toggle (const juce::String& id, const juce::String& name, bool def);
// The effects' tempo-sync triple: prefix + "_syncon"/"_syncnum"/"_syncden",
// named prefix + " SYNC ON"/" SYNC NUM"/" SYNC DEN" (the prefix as it stands).
SpecList syncRows (const juce::String& prefix, int defaultDenominator);

// Concatenates runs of rows in order.
SpecList join (std::initializer_list<SpecList> runs);

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec&);

//==============================================================================
// The runs of the layout, one function per family table, in layout order
// where a family is split over several places.
SpecList engineParams();              // 55: engines A and B, morph, glide, unison
SpecList modSlotParams();             // 372: the 12 MOD slots, group-major
SpecList filterEnvOutputParams();     // 32: filter 1, BODY, H-BODY, envelopes, gain, pitch
SpecList fxRackParams();              // 109: SATURATE .. REZN8R, then fxmix
SpecList postCompEqParams();          // 11
SpecList fxVoiceCopyParams();         // 5: MONO/POLY switches and DELAY KEY
SpecList filterSwitchParams();        // 3: filtslope, filtstages, filtshift
SpecList fxSatOversamplingParams();   // 1
SpecList morphBlurParams();           // 1
SpecList playMainParams();            // 39
SpecList postImageLimitParams();      // 10
SpecList filter2FmParams();           // 24: FILTER 2, filt2route, FM
SpecList playSlotTransposeParams();   // 3
SpecList timeRangeParams();           // 16: the 15 time-range switches and gainpos
SpecList playThruVoiceParams();       // 1
SpecList resonatorSetParams();        // 16
SpecList modScaleRangeParams();       // 24
SpecList resonatorGainParams();       // 4

// The whole layout in order (726 rows).
SpecList allParams();
} // namespace fenkparams
