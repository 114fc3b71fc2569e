/*
 * Turns a preset's stored parameter values into a vector of 110 numbers in 0..1 and measures how
 * far apart two such vectors are. readParamMap fills a map from the preset's XML;
 * extractDescriptor walks the row tables and hands each row to appendRow, which looks the value up
 * through presetValue and scales it by the row's rule. Measures of the glyph's bands come last.
 * Only position ties a dimension to its weight, so the row tables, the weight groups and
 * descriptorSize must change together.
 */
#include "library/FenkPresetDescriptor.h"

#include "modulation/FenkTextNumbers.h"

#include <cmath>
#include <limits>

namespace fenkfp
{
namespace
{
// How one row of the descriptor turns its parameter into values.
enum class Rule
{
    unit,     // clamp(v)
    linear,   // clamp((v - offset) / divisor)
    oneHot,   // `count` dimensions, dimension k set when v truncates to k
    time,     // timeToUnit(v)
    active,   // effectActive of effect `effect`, whose mix ID is the row's ID
    ranged    // clamp of v through the parameter's own range; 0.5 without one
};

// One table entry. A row yields a fixed number of dimensions, `count` for oneHot and one for the
// other rules, whatever the preset holds, so an index means the same thing in each descriptor.
struct Row
{
    const char* id;
    Rule rule;
    float offset = 0.0f;
    // Must not be 0, since linear divides by it. With offset 1 and divisor 7, a stored 8 gives 1.
    float divisor = 1.0f;
    int count = 1;
    // Index into the bypass flags. Only activeRow sets it, to 0..6, so -1 never reaches the
    // lookup.
    int effect = -1;
};

constexpr Row unitRow (const char* id) { return { id, Rule::unit }; }
constexpr Row linearRow (const char* id, float offset, float divisor) { return { id, Rule::linear, offset, divisor }; }
constexpr Row oneHotRow (const char* id, int n) { return { id, Rule::oneHot, 0.0f, 1.0f, n }; }
constexpr Row timeRow (const char* id) { return { id, Rule::time }; }
constexpr Row activeRow (const char* mixId, int effect) { return { mixId, Rule::active, 0.0f, 1.0f, 1, effect }; }
constexpr Row rangedRow (const char* id) { return { id, Rule::ranged }; }

// The 24 rows of one engine (0..23 for engine A; 24..47 repeat them for B
// with "_b" appended to every ID).
const Row engineRows[] = {
    unitRow ("bright"), unitRow ("soft"), unitRow ("full"), unitRow ("jag"), unitRow ("warp"),
    unitRow ("stretch"), unitRow ("drive"), unitRow ("formant"), unitRow ("pw"), unitRow ("crush"),
    unitRow ("weight"), unitRow ("air"), unitRow ("aircolor"),
    linearRow ("cycle", 1.0f, 7.0f),
    oneHotRow ("shape", 8),
    linearRow ("shape2", 0.0f, 7.0f),
    unitRow ("shapeinf"),
};

// Dimensions 48..105.
const Row sharedRows[] = {
    unitRow ("position"), unitRow ("curve"), unitRow ("morphblur"), unitRow ("posspread"),
    oneHotRow ("filttype", 10),
    unitRow ("cutoff"), unitRow ("resonance"), linearRow ("filtenv", -1.0f, 2.0f), unitRow ("keytrack"),
    timeRow ("aattack"), timeRow ("adecay"), timeRow ("arelease"), unitRow ("asustain"),
    timeRow ("fattack"), timeRow ("fdecay"), timeRow ("frelease"), unitRow ("fsustain"),
    linearRow ("univoices", 1.0f, 15.0f), linearRow ("unidetune", 0.0f, 50.0f),
    unitRow ("uniwidth"), unitRow ("uniblend"),
    unitRow ("body_mix"), linearRow ("body_q", 1.0f, 19.0f),
    activeRow ("fxSat_mix", 0), unitRow ("fxSat_drive"),
    activeRow ("fxGrind_mix", 1), unitRow ("fxGrind_grind"), oneHotRow ("fxGrind_type", 5),
    activeRow ("fxChorus_mix", 2), unitRow ("fxChorus_depth"), unitRow ("fxChorus_mix"),
    activeRow ("fxDelay_mix", 3), unitRow ("fxDelay_mix"), unitRow ("fxDelay_feedback"),
    activeRow ("fxReverb_mix", 4), unitRow ("fxReverb_size"), unitRow ("fxReverb_mix"),
    activeRow ("fxSmear_mix", 5), unitRow ("fxSmear_size"), unitRow ("fxSmear_mix"),
    activeRow ("fxRez_mix", 6), rangedRow ("fxRez_decay"), unitRow ("fxRez_mix"),
    unitRow ("postComp_depth"), rangedRow ("postEq_out"),
};

// (count, weight) groups expanded in order into the 110 weights. The one-hot
// shape and filter types and the grind types weigh little per dimension; the
// engines' shaping values weigh most.
struct WeightGroup
{
    int count;
    float weight;
};

// Follows engineRows twice, then sharedRows, then the four spectrum values: the first group covers
// dimensions 0..12, the second cycle at 13, the third the shape dimensions 14..21. An extra row
// without a matching count here makes the lengths differ, and descriptorDistance then returns
// infinity.
const WeightGroup descriptorWeightGroups[] = {
    { 13, 1.0f }, { 1, 1.0f }, { 8, 0.15f }, { 1, 1.0f }, { 1, 1.0f },          // engine A
    { 13, 1.0f }, { 1, 1.0f }, { 8, 0.15f }, { 1, 1.0f }, { 1, 1.0f },          // engine B
    { 4, 0.8f }, { 10, 0.15f }, { 4, 0.8f },                                    // position, filter
    { 1, 0.3f }, { 1, 0.3f }, { 1, 0.3f }, { 1, 0.5f },                         // amp envelope
    { 1, 0.3f }, { 1, 0.3f }, { 1, 0.3f }, { 1, 0.5f },                         // filter envelope
    { 4, 0.5f }, { 2, 0.4f },                                                   // unison, body
    { 1, 0.4f }, { 1, 0.5f },                                                   // SATURATE
    { 1, 0.4f }, { 1, 0.5f }, { 5, 0.1f },                                      // GRIND
    { 1, 0.4f }, { 1, 0.5f }, { 1, 0.5f },                                      // CHORUS
    { 1, 0.4f }, { 1, 0.5f }, { 1, 0.5f },                                      // DELAY
    { 1, 0.4f }, { 1, 0.5f }, { 1, 0.5f },                                      // REVERB
    { 1, 0.4f }, { 1, 0.5f }, { 1, 0.5f },                                      // SMEAR
    { 1, 0.4f }, { 1, 0.5f }, { 1, 0.5f },                                      // REZN8R
    { 2, 0.4f },                                                                // comp, EQ out
    { 4, 0.6f },                                                                // spectrum
};

void appendRow (std::vector<float>& out, const Row& row, const juce::String& id, const ParamMap& map,
                const juce::AudioProcessorValueTreeState& tree, const EffectBypass& bypassed)
{
    const float v = presetValue (map, id, tree);
    switch (row.rule)
    {
        case Rule::unit:
            out.push_back (clampUnit (v));
            break;
        case Rule::linear:
            out.push_back (clampUnit ((v - row.offset) / row.divisor));
            break;
        case Rule::oneHot:
        {
            // Truncation toward zero: -0.5 counts as 0, -1 and n count as none.
            const bool inside = v > -1.0f && v < (float) row.count;
            // The range test comes before the cast, since converting a NaN or a float beyond int's
            // range is undefined. With a count of 8, 2.7 sets dimension 2, while 8 or NaN leaves
            // all eight at 0.
            const int k = inside ? (int) v : -1;
            for (int i = 0; i < row.count; ++i)
                out.push_back (i == k ? 1.0f : 0.0f);
            break;
        }
        case Rule::time:
            out.push_back (timeToUnit (v));
            break;
        case Rule::active:
            out.push_back (effectActive (bypassed[(size_t) row.effect], v, presetValue (map, "fxmix", tree)));
            break;
        case Rule::ranged:
            // The fallback still pushes a value, because leaving one out would move each later
            // dimension onto the wrong weight.
            if (auto* param = tree.getParameter (id))
                out.push_back (clampUnit (param->getNormalisableRange().convertTo0to1 (v)));
            else
                out.push_back (0.5f);
            break;
    }
}

// Sums of one band column over the 24 bands, plain and position-weighted.
struct BandSums
{
    float sum = 0.0f;
    float weighted = 0.0f;

    // Mean position within the column, 0 for the first band and 1 for the last: equal values in
    // bands 0 and 23 give 0.5. The threshold keeps a silent column from dividing by zero; its 0
    // looks the same as content in band 0 alone.
    float centre() const noexcept { return sum > 1.0e-6f ? clampUnit (weighted / sum) : 0.0f; }
};

// `bands` must hold 72 floats; `column` 0, 1 or 2 picks quiet, loud or rest out of each triple.
BandSums sumBands (const float* bands, int column) noexcept
{
    BandSums s;
    for (int i = 0; i < numGlyphBands; ++i)
    {
        const float x = bands[i * 3 + column];
        s.sum += x;
        s.weighted += ((float) i / 23.0f) * x;
    }
    return s;
}
} // namespace

ParamMap readParamMap (const juce::XmlElement& root)
{
    ParamMap map;
    for (auto* child : root.getChildIterator())
    {
        if (! child->hasTagName ("PARAM"))
            continue;
        const auto text = child->getStringAttribute ("value");
        const auto parsed = fenktext::readLeadingDecimal (text);
        // "nan", "inf" or an overflowing number: as if the preset didn't
        // store the parameter. Text that is no number at all reads as 0.
        if (! parsed.has_value() && ! std::isfinite (text.getDoubleValue()))
            continue;
        // Assignment lets a later duplicate win, but a duplicate skipped above as non-finite
        // leaves the earlier value in place.
        map[child->getStringAttribute ("id")] = parsed.value_or (0.0);
    }
    return map;
}

std::unique_ptr<juce::XmlElement> presetXmlFromParams (const ParamMap& map)
{
    auto root = std::make_unique<juce::XmlElement> ("FENK");
    for (const auto& [id, value] : map)
    {
        auto* param = root->createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }
    return root;
}

float presetValue (const ParamMap& map, const juce::String& id, const juce::AudioProcessorValueTreeState& tree)
{
    // A stored value comes back without being clamped to the parameter's range, so the row rules
    // have to bring it into 0..1.
    if (auto it = map.find (id); it != map.end())
        return (float) it->second;
    // JUCE keeps a parameter's default normalised, so it goes through the range to match the real
    // units of stored values.
    if (auto* param = tree.getParameter (id))
        return param->getNormalisableRange().convertFrom0to1 (param->getDefaultValue());
    return 0.0f;
}

float clampUnit (float x) noexcept
{
    // The negated test also catches NaN, which fails every comparison; with `x < 0` it would reach
    // the last line and come back as 1.
    if (! (x >= 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

float timeToUnit (float seconds) noexcept
{
    // 0 s gives 0, 1 s gives log10(101) / 2.3, about 0.87, and times from about 1.99 s on give 1.
    // Below -0.01 s the logarithm is NaN, which clampUnit turns into 0.
    return clampUnit (std::log10 (100.0f * seconds + 1.0f) / 2.3f);
}

float effectActive (bool bypassed, float mix, float rackMix) noexcept
{
    return (! bypassed && mix > 0.001f && rackMix > 0.001f) ? 1.0f : 0.0f;
}

std::vector<float> extractDescriptor (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                                      const EffectBypass& bypassed, const float* bands)
{
    std::vector<float> d;
    d.reserve ((size_t) descriptorSize);
    for (const char* suffix : { "", "_b" })
        for (const auto& row : engineRows)
            appendRow (d, row, juce::String (row.id) + suffix, map, tree, bypassed);
    for (const auto& row : sharedRows)
        appendRow (d, row, row.id, map, tree, bypassed);

    if (bands != nullptr)
    {
        const auto quiet = sumBands (bands, 0);
        const auto loud = sumBands (bands, 1);
        const auto rest = sumBands (bands, 2);
        // Dimension 106 is the mean of the rest column; 107..109 are the centres of rest, quiet
        // and loud, in that order.
        d.push_back (clampUnit (rest.sum / 24.0f));
        d.push_back (rest.centre());
        d.push_back (quiet.centre());
        d.push_back (loud.centre());
    }
    else
    {
        // Zeros keep the length at 110, so a preset without bands can still be compared with one
        // that has them.
        d.insert (d.end(), 4, 0.0f);
    }
    jassert ((int) d.size() == descriptorSize);
    return d;
}

const std::vector<float>& descriptorWeights()
{
    static const std::vector<float> weights = [] {
        std::vector<float> w;
        for (const auto& group : descriptorWeightGroups)
            w.insert (w.end(), (size_t) group.count, group.weight);
        return w;
    }();
    return weights;
}

float descriptorDistance (const std::vector<float>& a, const std::vector<float>& b) noexcept
{
    const auto& w = descriptorWeights();
    if (a.size() != w.size() || b.size() != w.size())
        return std::numeric_limits<float>::infinity();
    double sum = 0.0;
    for (size_t i = 0; i < w.size(); ++i)
    {
        // The weight is applied before squaring. Two presets that differ only in filter type
        // differ in two dimensions by 0.15 each, a distance of sqrt(0.045), about 0.21, whereas
        // bright going from 0 to 1 alone gives 1.
        const double d = (double) (a[i] - b[i]) * (double) w[i];
        sum += d * d;
    }
    return (float) std::sqrt (sum);
}
} // namespace fenkfp
