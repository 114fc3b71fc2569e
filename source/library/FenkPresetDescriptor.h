#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

// The preset descriptor: 110 numbers in 0..1 that summarise how a preset
// sounds (both engines' shaping values, the wavetable position controls, the
// filter, envelopes, unison, body, the rack and POST effects, and four
// measures of the glyph's spectrum), read from the preset file alone. The
// browser sorts by the weighted distance between descriptors and the
// similarity map projects them onto two axes.
//
// Thread contract: everything here reads only its arguments and the parameter
// tree's parameter objects (IDs, ranges, defaults), which never change once
// the processor is built, so any thread may call it without a lock.
namespace fenkfp
{
// The parameter values stored in one preset file, by parameter ID.
using ParamMap = std::map<juce::String, double>;

inline constexpr int descriptorSize = 110;
inline constexpr int numGlyphBands = 24;
inline constexpr int numRackEffects = 7;   // SATURATE .. REZN8R, by effect index

// Bypass flags by effect index; true = bypassed.
using EffectBypass = std::array<bool, numRackEffects>;

// The PARAM children of a preset's root, in document order: "id" (empty when
// absent) to "value" (0 when absent); a later element replaces an earlier one
// with the same ID. A value that is no finite number counts as not stored, so
// the parameter keeps its default.
ParamMap readParamMap (const juce::XmlElement& root);

// A preset root ("FENK") holding one PARAM child per value, in map order:
// what readParamMap reads back. Glyphs of presets that exist only as values
// (variations of a sound) are rendered from it.
std::unique_ptr<juce::XmlElement> presetXmlFromParams (const ParamMap& map);

// The preset's value for `id`; when the preset stores none, the parameter's
// default in real units; 0 for an ID the tree doesn't know.
float presetValue (const ParamMap& map, const juce::String& id,
                   const juce::AudioProcessorValueTreeState& tree);

// 0 below 0, otherwise the smaller of x and 1; a NaN gives 0.
float clampUnit (float x) noexcept;

// An envelope time in seconds on a 0..1 log scale: clamp(log10(100 t + 1) / 2.3).
float timeToUnit (float seconds) noexcept;

// 1 when the effect is not bypassed and both its mix and the rack's "fxmix"
// are above 0.001; otherwise 0.
float effectActive (bool bypassed, float mix, float rackMix) noexcept;

// The 110 values. `bands` is 24 consecutive (quiet, loud, rest) triples as a
// glyph holds them, or null (the last four dimensions are then 0).
std::vector<float> extractDescriptor (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                                      const EffectBypass& bypassed, const float* bands);

// One weight per dimension, built once per process.
const std::vector<float>& descriptorWeights();

// Weighted Euclidean distance (each difference times its weight, then
// squared); positive infinity when either vector is not 110 values long.
float descriptorDistance (const std::vector<float>& a, const std::vector<float>& b) noexcept;
} // namespace fenkfp
