/*
 * Converts between knob values and their texts, and installs these conversions as slider hooks. A
 * value going out may first pass through the parameter's response curve and is then formatted;
 * typed text takes the opposite way, parsed first and then taken back through the curve. The
 * wrappers build on the hooks already on the slider, so the order of installation counts: the base
 * texts go in first, the curve wrapping last. A property on the slider lets plainKnobText step
 * past the curve for one call.
 */
#include "ui/editor/FenkKnobValueTexts.h"

#include "engine/FenkResoBank.h"
#include "modulation/FenkEnvTime.h"
#include "modulation/FenkResponseCurve.h"
#include "state/FenkSectionFlags.h"
#include "state/FenkValueText.h"

#include <cmath>

namespace fenkknobtext
{
namespace
{
constexpr int fmRatioCount = 19;
// The resonator's held decay is 1e9 s; anything this long reads as held.
constexpr double heldDecaySeconds = 5.0e8;
const juce::Identifier midiParamTag ("midiParam");
// Set on a knob while plainKnobText asks its text past the curve.
const juce::Identifier plainTextTag ("fkPlainText");

// Halves up ("value rounded half up"), clamped to 0..count-1.
int roundedIndex (double value, int count)
{
    if (! std::isfinite (value))
        return 0;
    // Limited before the cast, because converting a double outside the int range is undefined.
    // With three words, 1.5 gives floor (2.0) = 2, and 7 is clamped to 2.
    return juce::jlimit (0, count - 1, (int) std::floor (juce::jlimit (-1.0e6, 1.0e6, value) + 0.5));
}
} // namespace

//==============================================================================
float parseTimeTextSeconds (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    const auto number = (float) fenktext::leadingNumber (t);
    const bool seconds = t.containsChar ('s') && ! t.contains ("ms");
    return seconds ? number : number * 0.001f;
}

//==============================================================================
const juce::StringArray& engineModeWords()  { static const juce::StringArray w { "A", "MIX", "B" }; return w; }
const juce::StringArray& glideModeWords()   { static const juce::StringArray w { "OFF", "POLY", "MONO" }; return w; }
const juce::StringArray& fmModeWords()      { static const juce::StringArray w { "PM", "RING", "AM" }; return w; }
const juce::StringArray& fmSourceWords()    { static const juce::StringArray w { "SINE", "SELF" }; return w; }
const juce::StringArray& unisonPhaseWords() { static const juce::StringArray w { "SPREAD", "RANDOM", "FREE" }; return w; }

juce::String choiceWordText (const juce::StringArray& words, double value)
{
    if (words.isEmpty())
        return {};
    return words[roundedIndex (value, words.size())];
}

double parseChoiceWord (const juce::StringArray& words, const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    // The match is case-sensitive after the text was put in capitals, so the words of a table must
    // be in capitals too.
    const int exact = words.indexOf (t, false);
    if (exact >= 0)
        return exact;
    const auto n = fenktext::nearest (fenktext::leadingNumber (t));
    // The inner jmax keeps the upper limit at 0 for an empty table, where the size minus one would
    // be below the lower limit.
    return (double) juce::jlimit<juce::int64> (0, juce::jmax (0, words.size() - 1), n);
}

//==============================================================================
juce::String fmRatioText (double index)
{
    return "x" + fenktext::plainNumber (syncMultiplierValue (roundedIndex (index, fmRatioCount)));
}

double parseFmRatioText (const juce::String& text)
{
    const auto digits = text.retainCharacters ("0123456789.");
    const double wanted = fenktext::leadingNumber (digits);
    int best = 0;
    // The strict comparison keeps the earlier index on a tie: 1.75 is 0.25 away from both 1.5 and
    // 2, and the later one does not replace the first.
    for (int i = 1; i < fmRatioCount; ++i)
        if (std::abs (syncMultiplierValue (i) - wanted) < std::abs (syncMultiplierValue (best) - wanted))
            best = i;
    return best;
}

//==============================================================================
juce::String cutoffText (double value)
{
    // A value that is not finite counts as 0 and reads "20 Hz".
    const double v = std::isfinite (value) ? value : 0.0;
    return juce::String (fenktext::nearest (20.0 * std::pow (1000.0, v))) + " Hz";
}

//==============================================================================
juce::String resoDecayText (double value)
{
    const double d = resoDecaySeconds ((float) value);
    return d >= heldDecaySeconds ? juce::String ("INF") : formatSeconds ((float) d);
}

double parseResoDecayText (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("inf"))
        return 1.0;
    const double s = parseTimeTextSeconds (text);
    double lo = 0.0, hi = 1.0;
    // Each pass halves the interval, so 40 passes leave a width of 2^-40. This needs a decay that
    // does not fall as the value rises. Text without a number counts as 0 s and ends at the bottom
    // of the range, a time above the longest decay at the top.
    for (int i = 0; i < 40; ++i)
    {
        const double mid = (lo + hi) * 0.5;
        if (s > resoDecaySeconds ((float) mid))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) * 0.5;
}

//==============================================================================
void installChoiceWordText (juce::Slider& knob, const juce::StringArray& words)
{
    // The lambdas hold their own copy of the words, so the caller's array need not outlive the
    // knob.
    knob.textFromValueFunction = [words] (double v) { return choiceWordText (words, v); };
    knob.valueFromTextFunction = [words] (const juce::String& t) { return parseChoiceWord (words, t); };
    knob.setNumDecimalPlacesToDisplay (0);
}

void installFmRatioText (juce::Slider& knob)
{
    knob.textFromValueFunction = [] (double v) { return fmRatioText (v); };
    knob.valueFromTextFunction = [] (const juce::String& t) { return parseFmRatioText (t); };
    knob.setNumDecimalPlacesToDisplay (0);
}

void installCutoffText (juce::Slider& knob)
{
    knob.textFromValueFunction = [] (double v) { return cutoffText (v); };
}

void installTimeText (juce::Slider& knob)
{
    knob.textFromValueFunction = [] (double v) { return formatSeconds ((float) v); };
    knob.valueFromTextFunction = [] (const juce::String& t) { return (double) parseTimeTextSeconds (t); };
}

void installResoText (juce::Slider& knob, std::function<int()> filterType)
{
    // The present hooks are copied before they are replaced, as the new ones call them for the
    // other filter types. Hooks put on the slider after this call would displace the resonator
    // texts.
    auto toText = knob.textFromValueFunction;
    auto fromText = knob.valueFromTextFunction;
    knob.textFromValueFunction = [filterType, toText] (double v)
    {
        if (filterType && filterType() == resoFilterType)
            return resoDecayText (v);
        return toText ? toText (v) : juce::String (v, 3);
    };
    knob.valueFromTextFunction = [filterType, fromText] (const juce::String& t)
    {
        if (filterType && filterType() == resoFilterType)
            return parseResoDecayText (t);
        return fromText ? fromText (t) : fenktext::leadingNumber (t);
    };
}

//==============================================================================
namespace
{
fenkcurve::Param* curveParam (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // Gives null both for an unknown ID and for a parameter of another class, so callers need a
    // single test.
    return dynamic_cast<fenkcurve::Param*> (state.getParameter (id));
}
} // namespace

double curvedKnobValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, double value)
{
    if (auto* p = curveParam (state, id); p != nullptr && p->getCurveTable() != nullptr)
    {
        const auto& range = p->getNormalisableRange();
        // The curve works on 0..1, so the value is normalised, bent and then mapped back to the
        // parameter's own range.
        return range.convertFrom0to1 (p->applyCurve (range.convertTo0to1 ((float) value)));
    }
    return value;
}

double knobValueForCurved (juce::AudioProcessorValueTreeState& state, const juce::String& id, double value)
{
    if (auto* p = curveParam (state, id); p != nullptr)
        if (const float* table = p->getCurveTable())
        {
            const auto& range = p->getNormalisableRange();
            // A curve may pass through the same output at several positions; the parameter's
            // present position tells the inversion which crossing to prefer.
            const float hint = range.convertTo0to1 (range.snapToLegalValue (p->get()));
            return range.convertFrom0to1 (fenkcurve::invertCurveTable (table, range.convertTo0to1 ((float) value), hint));
        }
    return value;
}

// Call it once per set of hooks: a second call would wrap the wrapped text and apply the curve
// twice. A hook that is empty stays empty.
bool wrapKnobTextForCurve (juce::Slider& knob, juce::AudioProcessorValueTreeState& state, bool wrapValueFromText)
{
    const auto id = knob.getProperties()[midiParamTag].toString();
    if (id.isEmpty() || curveParam (state, id) == nullptr)
        return false;

    auto* statePtr = &state;
    // The hook lives in the knob it points to, so this pointer holds as long as the hook is not
    // copied to another slider.
    auto* knobPtr = &knob;
    if (auto toText = knob.textFromValueFunction)
        knob.textFromValueFunction = [statePtr, knobPtr, id, toText] (double v) {
            // Looked up at each call, since plainKnobText sets the property just around its own
            // request.
            if (knobPtr->getProperties()[plainTextTag])
                return toText (v);
            return toText (curvedKnobValue (*statePtr, id, v));
        };
    if (wrapValueFromText)
        if (auto fromText = knob.valueFromTextFunction)
            knob.valueFromTextFunction = [statePtr, id, fromText] (const juce::String& t) {
                return knobValueForCurved (*statePtr, id, fromText (t));
            };
    return true;
}

juce::String plainKnobText (juce::Slider& knob, double value)
{
    knob.getProperties().set (plainTextTag, true);
    auto text = knob.getTextFromValue (value);
    // Left in place, the property would make the knob show its values without the curve from then
    // on.
    knob.getProperties().remove (plainTextTag);
    return text;
}

//==============================================================================
juce::String formatTimeX10 (float seconds, float multiplier)
{
    // Written as a negated comparison so that a NaN multiplier also takes the plain format.
    if (! (multiplier > 1.0f))
        return formatSeconds (seconds);
    const float v = seconds * multiplier;
    const juce::String text = v >= 100.0f ? juce::String (juce::roundToInt (v)) + " s" : formatSeconds (v);
    // Spaces go before the suffix is added, so the one in " x10" stays. 15 s with multiplier 10
    // becomes 150, then "150 s", then "150s x10".
    return text.removeCharacters (" ") + " x10";
}

bool parseProcAmountParamId (const juce::String& id, int& slot, int& processor)
{
    if (! id.startsWith ("lfo"))
        return false;
    const int underscore = id.indexOfChar ('_');
    // Rejects both a missing underscore (-1) and one directly after "lfo" (3), so the number below
    // has at least one character.
    if (underscore <= 3)
        return false;
    const auto key = id.substring (underscore + 1);
    if (key != "p1amt" && key != "p2amt")
        return false;
    const auto number = id.substring (3, underscore);
    // At most two digits, which keeps the integer small; a leading zero passes, so "lfo07_p1amt"
    // gives slot 6.
    if (! number.containsOnly ("0123456789") || number.length() > 2)
        return false;
    const int n = number.getIntValue();
    if (n < 1 || n > 12)
        return false;
    // The outputs are written on success alone; after false they hold what the caller put there.
    slot = n - 1;
    processor = key == "p1amt" ? 0 : 1;
    return true;
}

juce::String shiftKnobText (double value, bool degrees, bool signedAlways)
{
    const double v = std::isfinite (value) ? juce::jlimit (-1.0e6, 1.0e6, value) : 0.0;
    // 2.5 gives 2 and 3.5 gives 4. Going through an integer also turns -0.4 into "0" instead of
    // "-0".
    const auto n = (juce::int64) std::nearbyint (v);   // half to even (the default rounding mode)
    // Zero gets no sign, and a negative number brings its own minus.
    juce::String text = (n > 0 && (degrees || signedAlways)) ? "+" : "";
    text << n;
    if (degrees)
        text << " DEG";
    return text;
}
} // namespace fenkknobtext
