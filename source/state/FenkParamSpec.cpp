/*
 * Builds parameter rows as plain data and turns each one into a JUCE parameter. The row helpers
 * fill a ParamSpec, and its member functions return changed copies, so a row can be adapted before
 * it is used. makeParameter then picks the JUCE class from the row's kind; only float rows go
 * through makeRange, while the other kinds take what they need from the limits, items and default.
 * No state is shared, and a finished parameter does not refer back to its row.
 */
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"
#include "modulation/FenkEnvTime.h"
#include "modulation/FenkResponseCurve.h"

#include <cmath>

namespace fenkparams
{
namespace
{
// The skewed mapping of a centred range, as juce::NormalisableRange computes
// it for a skew set by setSkewForCentre.
float skewedFrom0to1 (float start, float end, float skew, float proportion) noexcept
{
    // Zero skips the curve and gives start exactly; a negative proportion skips it too, because
    // its logarithm would be NaN.
    if (proportion > 0.0f)
        proportion = std::exp (std::log (proportion) / skew);
    return start + (end - start) * proportion;
}

float skewedTo0to1 (float start, float end, float skew, float value) noexcept
{
    // The clamp comes before the power because a negative base with a fractional skew gives NaN.
    // Values outside the range land on 0 or 1.
    return std::pow (juce::jlimit (0.0f, 1.0f, (value - start) / (end - start)), skew);
}

// The normalised value whose real value lies nearest `value`: the plain
// skewed inverse, moved by a few ulps where a neighbour comes closer. So a
// value the range gives out (its default as a parameter reports it, every
// value a restore leaves) converts back to a normalised value that gives it
// out again, and a restore into an instance where the knob was moved lands
// on the stored value exactly. Real-time safe: a bounded walk.
float nearestSkewedTo0to1 (float start, float end, float skew, float value) noexcept
{
    float n = skewedTo0to1 (start, end, skew, value);
    float best = n;
    float bestError = std::abs (skewedFrom0to1 (start, end, skew, n) - value);
    for (int step = 0; step < 16 && bestError > 0.0f; ++step)
    {
        const float here = skewedFrom0to1 (start, end, skew, n);
        // The mapping rises with n, so a result below the target means stepping up. The targets 2
        // and -1 lie outside 0..1, so nextafter still moves at either end and the next check can
        // stop the walk.
        n = std::nextafter (n, here < value ? 2.0f : -1.0f);
        if (n < 0.0f || n > 1.0f)
            break;
        const float error = std::abs (skewedFrom0to1 (start, end, skew, n) - value);
        // A larger error means the walk has passed the closest point. An equal one goes on,
        // because neighbouring n can round to the same real value.
        if (error > bestError)
            break;
        if (error < bestError)
        {
            best = n;
            bestError = error;
        }
    }
    return best;
}

// start..end with centre at the middle of the travel, as setSkewForCentre
// makes it, but with a to-normalised conversion that is the exact inverse of
// the from-normalised one wherever the latter can reach. The skew and the
// interval are kept on the range for readers of those members (modulation
// depth, slider steps).
juce::NormalisableRange<float> centredRange (const Range& r)
{
    // Solves 0.5^(1 / skew) = (centre - start) / (end - start). For 0..10 with centre 2.5 the
    // ratio is 0.25 and the skew 0.5, so a proportion of 0.5 maps to 0.25 of the range, which is
    // 2.5. The centre must lie strictly between start and end, otherwise the skew is not a usable
    // positive number.
    const float skew = std::log (0.5f) / std::log ((r.centre - r.start) / (r.end - r.start));
    juce::NormalisableRange<float> range (
        r.start, r.end,
        [skew] (float start, float end, float n) { return skewedFrom0to1 (start, end, skew, n); },
        [skew] (float start, float end, float v) { return nearestSkewedTo0to1 (start, end, skew, v); });
    // The constructor that takes functions leaves skew at 1 and interval at 0. JUCE does not use
    // the skew member once conversion functions exist, but without a snap function it still snaps
    // to the interval.
    range.skew = skew;
    range.interval = r.interval;
    return range;
}
} // namespace

Range linear (float start, float end, float interval, float skew)
{
    Range r;
    r.shape = Range::Shape::Linear;
    r.start = start;
    r.end = end;
    r.interval = interval;
    r.skew = skew;
    return r;
}

// The skew field stays 1 here; centredRange works out the real one from centre when the range is
// made.
Range centred (float start, float end, float centre, float interval)
{
    Range r = linear (start, end, interval);
    r.shape = Range::Shape::Centred;
    r.centre = centre;
    return r;
}

// Only start reaches makeEnvTimeRange. The 30 and 0.16 stay in the record, so changing them here
// does not change the parameter's range.
Range envTime (float start)
{
    Range r = linear (start, 30.0f, 0.0f, 0.16f);
    r.shape = Range::Shape::EnvTime;
    return r;
}

// The limits bound the clamp in makeRange, but the two curve functions are not given them, so a
// new limit here would not reshape the curve.
Range bassMono()
{
    Range r = linear (0.0f, 500.0f);
    r.shape = Range::Shape::BassMono;
    return r;
}

juce::NormalisableRange<float> makeRange (const Range& r)
{
    switch (r.shape)
    {
        case Range::Shape::Centred:
            return centredRange (r);
        case Range::Shape::EnvTime:
            return makeEnvTimeRange (r.start);
        case Range::Shape::BassMono:
            return juce::NormalisableRange<float> (
                r.start, r.end,
                [] (float, float, float t) { return fenktext::bassMonoFrom0to1 (t); },
                [] (float, float, float v) { return fenktext::bassMonoTo0to1 (v); },
                [] (float start, float end, float v) { return juce::jlimit (start, end, v); });
        // Linear uses the constructor below, which applies both interval and skew.
        case Range::Shape::Linear:
            break;
    }
    return juce::NormalisableRange<float> (r.start, r.end, r.interval, r.skew);
}

//==============================================================================
ParamSpec ParamSpec::prefixed (const juce::String& idPrefix, const juce::String& namePrefix) const
{
    // Range, default and text functions carry over unchanged; only the ID and the name differ.
    auto copy = *this;
    copy.id = idPrefix + id;
    copy.name = namePrefix + name;
    return copy;
}

// For example, pan becomes pan_b and PAN becomes PAN B. The default is kept unless withDefault
// follows.
ParamSpec ParamSpec::engineB() const
{
    auto copy = *this;
    copy.id = id + "_b";
    copy.name = name + " B";
    return copy;
}

// The value is taken as given, without a check against the range.
ParamSpec ParamSpec::withDefault (float newDefault) const
{
    auto copy = *this;
    copy.defaultValue = newDefault;
    return copy;
}

ParamSpec ParamSpec::notAutomatable() const
{
    auto copy = *this;
    copy.automatable = false;
    return copy;
}

//==============================================================================
ParamSpec real (const juce::String& id, const juce::String& name, Range range, float def,
                FloatToText toText, FloatFromText fromText)
{
    // A null text function is allowed: makeParameter then leaves JUCE's own conversion in place.
    ParamSpec s;
    s.kind = Kind::Float;
    s.id = id;
    s.name = name;
    s.range = range;
    s.defaultValue = def;
    s.floatToText = toText;
    s.floatFromText = fromText;
    return s;
}

// Steps of 0.001 are finer than two decimals can show, so neighbouring values may read the same.
ParamSpec unit (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, linear (0.0f, 1.0f, 0.001f), def, fenktext::formatTwoDecimals);
}

ParamSpec bipolar (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, linear (-1.0f, 1.0f, 0.001f), def, fenktext::formatTwoDecimals);
}

ParamSpec gain (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, linear (-24.0f, 24.0f, 0.01f), def, fenktext::formatSignedDb);
}

// Interval 0 keeps the frequency continuous. showDecimals changes only the display; typed text
// goes through the same parser in both cases.
ParamSpec hz (const juce::String& id, const juce::String& name, float min, float max,
              float skew, float def, bool showDecimals)
{
    return real (id, name, linear (min, max, 0.0f, skew), def,
                 showDecimals ? fenktext::formatHzWithDecimals : fenktext::formatWholeHz,
                 fenktext::parsePlainNumber);
}

ParamSpec harmonicPos (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, linear (0.0f, 1.0f, 0.0001f), def,
                 fenktext::formatHarmonicNumber, fenktext::parseHarmonicNumber);
}

// The skew gives low frequencies more travel: the middle of the knob is 80 + 7920 * 0.5^(1 /
// 0.35), about 1173 Hz.
ParamSpec bodyFreq (const juce::String& id, const juce::String& name, float def)
{
    return real (id, name, linear (80.0f, 8000.0f, 0.0f, 0.35f), def,
                 fenktext::formatWholeHz, fenktext::parsePlainNumber);
}

ParamSpec integer (const juce::String& id, const juce::String& name, int min, int max, int def,
                   IntToText toText, IntFromText fromText)
{
    ParamSpec s;
    s.kind = Kind::Int;
    s.id = id;
    s.name = name;
    // The limits pass through float and makeParameter casts them back, which is exact for integers
    // up to 16777216.
    s.range = linear ((float) min, (float) max, 1.0f);
    s.defaultValue = (float) def;
    s.intToText = toText;
    s.intFromText = fromText;
    return s;
}

ParamSpec choice (const juce::String& id, const juce::String& name,
                  const juce::StringArray& items, int defaultIndex)
{
    ParamSpec s;
    s.kind = Kind::Choice;
    s.id = id;
    s.name = name;
    s.items = items;
    // Three items give 0..2; jmax keeps the end at 0 instead of -1 for an empty list.
    s.range = linear (0.0f, (float) juce::jmax (0, items.size() - 1), 1.0f);
    s.defaultValue = (float) defaultIndex;
    return s;
}

ParamSpec toggle (const juce::String& id, const juce::String& name, bool def)
{
    ParamSpec s;
    s.kind = Kind::Bool;
    s.id = id;
    s.name = name;
    s.range = linear (0.0f, 1.0f, 1.0f);
    s.defaultValue = def ? 1.0f : 0.0f;
    return s;
}

// Both numbers start at 1, so the denominator cannot be zero.
SpecList syncRows (const juce::String& prefix, int defaultDenominator)
{
    return {
        toggle (prefix + "_syncon", prefix + " SYNC ON", false),
        integer (prefix + "_syncnum", prefix + " SYNC NUM", 1, 99, 1),
        integer (prefix + "_syncden", prefix + " SYNC DEN", 1, 99, defaultDenominator),
    };
}

SpecList join (std::initializer_list<SpecList> runs)
{
    SpecList all;
    // Rows are copied, since an initializer_list gives only const access. Duplicate IDs are not
    // filtered out.
    for (const auto& run : runs)
        all.insert (all.end(), run.begin(), run.end());
    return all;
}

//==============================================================================
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& s)
{
    const juce::ParameterID pid { s.id, 1 };

    switch (s.kind)
    {
        case Kind::Float:
        {
            auto attributes = juce::AudioParameterFloatAttributes().withAutomatable (s.automatable);
            // fn is a function pointer captured by value, so the lambda does not depend on the
            // row's lifetime. The ignored int is the maximum text length. The with... calls return
            // a changed copy, hence the assignment.
            if (auto fn = s.floatToText)
                attributes = attributes.withStringFromValueFunction ([fn] (float v, int) { return fn (v); });
            if (auto fn = s.floatFromText)
                attributes = attributes.withValueFromStringFunction ([fn] (const juce::String& t) { return fn (t); });
            return std::make_unique<fenkcurve::Param> (pid, s.name, makeRange (s.range), s.defaultValue, attributes);
        }
        case Kind::Int:
        {
            auto attributes = juce::AudioParameterIntAttributes().withAutomatable (s.automatable);
            if (auto fn = s.intToText)
                attributes = attributes.withStringFromValueFunction ([fn] (int v, int) { return fn (v); });
            if (auto fn = s.intFromText)
                attributes = attributes.withValueFromStringFunction ([fn] (const juce::String& t) { return fn (t); });
            // AudioParameterInt makes its own range from the two limits, so the row's interval,
            // skew and shape play no part.
            return std::make_unique<juce::AudioParameterInt> (pid, s.name, (int) s.range.start, (int) s.range.end,
                                                              (int) s.defaultValue, attributes);
        }
        case Kind::Choice:
            return std::make_unique<juce::AudioParameterChoice> (
                pid, s.name, s.items, (int) s.defaultValue,
                juce::AudioParameterChoiceAttributes().withAutomatable (s.automatable));
        case Kind::Bool:
            return std::make_unique<juce::AudioParameterBool> (
                pid, s.name, s.defaultValue > 0.5f,
                juce::AudioParameterBoolAttributes().withAutomatable (s.automatable));
    }
    // Reached only when kind holds a value outside the enum; the result is then an empty pointer.
    return {};
}
} // namespace fenkparams
