/*
 * Bends normalised parameter values through tables of evenly spaced points and keeps those tables
 * in a fixed bank of slots. CurveBank copies a table into a free slot and hands its address to the
 * Param, which uses it to show values and, inverted, to read typed ones; without a table, values
 * pass straight through. Because the address is published through an atomic, a table is filled
 * before it is attached and detached or replaced before its slot is released. bindParameters has
 * to run before curves are set or looked up by raw value, as it builds both indexes.
 */
#include "modulation/FenkResponseCurve.h"
#include "modulation/FenkMsegModel.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkValueText.h"

#include <algorithm>
#include <cmath>

namespace fenkcurve
{
// Interpolates linearly between the two points around x. Negative x and NaN fail the test below
// and give the first entry. For x of 1 or more the index stops at tablePoints - 2 with a fraction
// of 1, which gives the last entry without reading beyond the table.
float evalCurveTable (const float* table, float x) noexcept
{
    float a = 0.0f;
    int i = 0;
    if (x >= 0.0f)
    {
        a = std::min (x, 1.0f) * (float) (tablePoints - 1);
        i = juce::jlimit (0, tablePoints - 2, (int) a);
    }
    return table[i] + (a - (float) i) * (table[i + 1] - table[i]);
}

// Finds an x where the curve has the value y. A curve may pass y several times, so each segment
// offers a candidate and the one nearest the hint wins. If a curve rises to 1 at the middle and
// falls back to 0, y = 0.5 is met at 0.25 and 0.75, and a hint of 0.7 picks 0.75.
float invertCurveTable (const float* table, float y, float hint) noexcept
{
    constexpr double step = 1.0 / (tablePoints - 1);
    double bestDistance = 1.0e9;
    double best = -1.0;

    for (int i = 0; i < tablePoints - 1; ++i)
    {
        const double x0 = i * step, x1 = x0 + step;
        const double c0 = table[i], c1 = table[i + 1];
        // The small slack keeps a y that rounding has put just outside a segment; the clamp on the
        // candidate brings it back to the segment's ends.
        if (y < std::min (c0, c1) - 0.000001 || y > std::max (c0, c1) + 0.000001)
            continue;

        double candidate;
        // On a flat segment any x fits and the division would be by almost zero, so the point of
        // the segment nearest the hint is taken.
        if (std::abs (c1 - c0) < 1.0e-9)
            candidate = juce::jlimit (x0, x1, (double) hint);
        else
            candidate = juce::jlimit (x0, x1, x0 + (y - c0) / (c1 - c0) / (tablePoints - 1));

        const double distance = std::abs (candidate - hint);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = candidate;
        }
    }

    if (best >= 0.0)
        return (float) best;

    // y is never reached: the point(s) closest to it, the one nearest the hint.
    double m = 1.0e9;
    for (int k = 0; k < tablePoints; ++k)
        m = std::min (m, (double) std::abs (table[k] - y));

    best = 0.0;
    bestDistance = 1.0e9;
    for (int k = 0; k < tablePoints; ++k)
    {
        // The slack lets points that are equally close, apart from rounding, compete on their
        // distance from the hint.
        if (std::abs (table[k] - y) > m + 1.0e-7)
            continue;
        const double x = k * step;
        const double distance = std::abs (x - hint);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = x;
        }
    }
    return (float) juce::jlimit (0.0, 1.0, best);
}

//==============================================================================
namespace
{
// Decimals that show the range interval exactly: 7 for a continuous range,
// none for a whole-number interval, else 7 less one per trailing zero of the
// interval in units of 1e-7 (0.01 gives 2, 0.5 gives 1, 0.25 gives 2).
int decimalsForInterval (float interval)
{
    if (interval == 0.0f)
        return 7;
    if (std::floor (interval) == interval)
        return 0;

    // Rounding removes the float error: 0.01f times 1e7 is slightly under 100000 and has to become
    // exactly that, so that five zeros are stripped and 2 decimals remain.
    auto units = (juce::int64) std::llround ((double) interval * 1.0e7);
    int decimals = 7;
    // An interval too small for these units rounds to 0, which would count as endless trailing
    // zeros; the test for 0 keeps all 7 decimals then.
    while (decimals > 0 && units != 0 && units % 10 == 0)
    {
        units /= 10;
        --decimals;
    }
    return decimals;
}
} // namespace

Param::Param (const juce::ParameterID& parameterID,
              const juce::String& parameterName,
              juce::NormalisableRange<float> valueRange,
              float defaultValue,
              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, valueRange, defaultValue, attributes),
      toText (attributes.getStringFromValueFunction()),
      fromText (attributes.getValueFromStringFunction())
{
    // getText and getValueForText call these functions without a check, so both need a fallback
    // when the attributes bring none.
    if (toText == nullptr)
    {
        const int decimals = decimalsForInterval (valueRange.interval);
        toText = [decimals] (float v, int maximumLength)
        {
            // JUCE prints 0 decimals as six significant digits ("1.23457e+06"):
            // a whole-number interval shows the whole number instead.
            auto text = decimals == 0 ? juce::String ((juce::int64) std::llround ((double) v))
                                      : juce::String (v, decimals);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (fromText == nullptr)
        fromText = [] (const juce::String& text) { return (float) fenktext::leadingNumber (text); };
}

Param::~Param() = default;

// The table address is fetched once, so a curve detached between the test and the use cannot turn
// it into null here.
float Param::applyCurve (float x) const noexcept
{
    if (const auto* table = getCurveTable())
        return evalCurveTable (table, x);
    return x;
}

float curvedNormalisedValue (const juce::AudioProcessorParameter& parameter, float normalisedValue) noexcept
{
    if (const auto* param = dynamic_cast<const Param*> (&parameter))
        return param->applyCurve (normalisedValue);
    return normalisedValue;
}

// The text shows the value behind the curve, not the bare position. With a linear range of 0 to
// 100 and a curve that gives 0.25 at 0.5, position 0.5 reads as 25.
juce::String Param::getText (float normalisedValue, int maximumLength) const
{
    const auto& r = getNormalisableRange();
    const float c = juce::jlimit (0.0f, 1.0f, applyCurve (normalisedValue));
    return toText (r.snapToLegalValue (r.convertFrom0to1 (c)), maximumLength);
}

// Runs getText backwards: the typed value becomes a curve output y, and the inverted table gives
// the position that produces it. In the example there, typing 25 gives y = 0.25 and position 0.5.
float Param::getValueForText (const juce::String& text) const
{
    const auto& r = getNormalisableRange();
    float typed = fromText (text);
    if (! std::isfinite (typed))
        typed = 0.0f;
    const float y = r.convertTo0to1 (r.snapToLegalValue (typed));

    const auto* table = getCurveTable();
    if (table == nullptr)
        return y;

    // get() is the value before the curve, so its normalised form is the present position. Among
    // several matches the parameter then moves the shortest way.
    const float hint = r.convertTo0to1 (r.snapToLegalValue (get()));
    return invertCurveTable (table, y, hint);
}

// The flag is stored before the table, so a reader that acquires the new address also sees the
// flag and the table contents written before it.
void Param::attachCurve (const float* table, bool throughCurve) noexcept
{
    modThroughCurve.store (throughCurve ? 1 : 0, std::memory_order_release);
    curveTable.store (table, std::memory_order_release);
}

void Param::detachCurve() noexcept
{
    modThroughCurve.store (0, std::memory_order_release);
    curveTable.store (nullptr, std::memory_order_release);
}

//==============================================================================
CurveBank::CurveBank() : slots (new Slot[bankSlots]) {}
CurveBank::~CurveBank() = default;

void CurveBank::bindParameters (juce::AudioProcessorValueTreeState& state)
{
    rawValueIndex.clear();
    paramsById.clear();

    for (auto* p : state.processor.getParameters())
    {
        auto* param = dynamic_cast<Param*> (p);
        if (param == nullptr)
            continue;
        const auto id = param->getParameterID();
        // Leaves out a parameter that the state does not hold under this id, since the raw value
        // fetched next would belong to something else.
        if (state.getParameter (id) != param)
            continue;
        if (const auto* raw = state.getRawParameterValue (id))
        {
            rawValueIndex.push_back ({ raw, param });
            paramsById[id] = param;
        }
    }

    // std::less orders unrelated pointers reliably, which a plain < does not promise. throughCurve
    // searches with the same ordering, so the two must change together.
    std::sort (rawValueIndex.begin(), rawValueIndex.end(),
               [] (const RawEntry& a, const RawEntry& b) { return std::less<const void*>() (a.raw, b.raw); });
}

// Takes and returns a value in the parameter's own units: it is normalised, bent and converted
// back. A raw pointer that is not in the index, or a parameter without a curve, gives v unchanged.
float CurveBank::throughCurve (const std::atomic<float>* rawValue, float v) const noexcept
{
    const auto it = std::lower_bound (rawValueIndex.begin(), rawValueIndex.end(), rawValue,
                                      [] (const RawEntry& e, const std::atomic<float>* p)
                                      { return std::less<const void*>() (e.raw, p); });
    // lower_bound stops at the first entry not below the pointer, which may belong to another
    // parameter.
    if (it == rawValueIndex.end() || it->raw != rawValue)
        return v;

    const auto* table = it->param->getCurveTable();
    if (table == nullptr)
        return v;

    const auto& r = it->param->getNormalisableRange();
    return r.convertFrom0to1 (evalCurveTable (table, r.convertTo0to1 (v)));
}

// Returns false for an unbound id or when no slot is free, and in both cases leaves existing
// curves alone. An invalid, empty or identity curve clears the present one and counts as success.
bool CurveBank::setCurve (const juce::String& parameterId, const float* table512,
                          const juce::String& curveText, bool tableValid, bool throughCurve)
{
    const auto found = paramsById.find (parameterId);
    if (found == paramsById.end())
        return false;

    bool identity = true;
    if (tableValid && table512 != nullptr)
        for (int i = 0; i < tablePoints && identity; ++i)
            identity = std::abs (table512[i] - (float) i / (float) (tablePoints - 1)) <= 2.0e-5f;

    if (! tableValid || table512 == nullptr || curveText.isEmpty() || identity)
    {
        clearCurve (parameterId);
        return true;
    }

    // The parameter's old slot is still in use during this search, so the new table never
    // overwrites the one attached. Replacing a curve therefore needs a free slot as well. Starting
    // after the slot taken last spreads writes over the bank: after slot 3 the search begins at 4.
    int slot = -1;
    for (int n = 0; n < bankSlots; ++n)
    {
        const int candidate = (nextSlot + n) % bankSlots;
        if (! slots[(size_t) candidate].inUse)
        {
            slot = candidate;
            break;
        }
    }
    if (slot < 0)
        return false;

    nextSlot = (slot + 1) % bankSlots;
    auto& s = slots[(size_t) slot];
    std::copy (table512, table512 + tablePoints, s.table);
    s.text = curveText;
    s.inUse = true;
    s.modThroughCurve = throughCurve;

    // Noted before the map entry is overwritten, because the old slot may be released only once
    // the parameter points to the new table.
    int previous = -1;
    if (const auto old = slotById.find (parameterId); old != slotById.end())
        previous = old->second;
    slotById[parameterId] = slot;

    found->second->attachCurve (s.table, throughCurve);

    if (previous >= 0)
        releaseSlot (previous);

    curvesInUse.store ((int) slotById.size(), std::memory_order_release);
    // Counts replacements too, which leave curvesInUse at the same number.
    changeCount.fetch_add (1, std::memory_order_acq_rel);
    return true;
}

bool CurveBank::setCurveText (const juce::String& parameterId, const juce::String& curveText, bool throughCurve)
{
    // An empty text is never rendered; a malformed one leaves the table invalid.
    float table[tablePoints];
    // The local table may go out of scope after the call because setCurve copies it. Text that
    // cannot be rendered clears the parameter's curve.
    const bool valid = curveText.isNotEmpty() && renderMsegText (curveText, table, tablePoints);
    return setCurve (parameterId, valid ? table : nullptr, curveText, valid, throughCurve);
}

// Does nothing, and leaves changeCount alone, when the parameter has no curve. Otherwise the
// parameter lets go of the table before the slot becomes free for another curve.
void CurveBank::clearCurve (const juce::String& parameterId)
{
    const auto it = slotById.find (parameterId);
    if (it == slotById.end())
        return;

    const int slot = it->second;
    slotById.erase (it);
    if (const auto p = paramsById.find (parameterId); p != paramsById.end())
        p->second->detachCurve();

    curvesInUse.store ((int) slotById.size(), std::memory_order_release);
    changeCount.fetch_add (1, std::memory_order_acq_rel);
    releaseSlot (slot);
}

// Leaves the table's numbers in place: a reader that fetched the address just before the change
// still finds the old curve there until the slot is filled again.
void CurveBank::releaseSlot (int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= bankSlots)
        return;
    auto& s = slots[(size_t) slotIndex];
    s.inUse = false;
    s.modThroughCurve = false;
    s.text.clear();
}

// An empty result means no curve, as setCurve does not store an empty text.
juce::String CurveBank::getCurveText (const juce::String& parameterId) const
{
    const auto it = slotById.find (parameterId);
    return it == slotById.end() ? juce::String() : slots[(size_t) it->second].text;
}

bool CurveBank::modThroughCurveOf (const juce::String& parameterId) const
{
    const auto it = slotById.find (parameterId);
    return it != slotById.end() && slots[(size_t) it->second].modThroughCurve;
}

juce::StringArray CurveBank::getCurvedParamIds() const
{
    juce::StringArray ids;
    for (const auto& entry : slotById)
        ids.add (entry.first);
    return ids;
}

Param* CurveBank::findParam (const juce::String& parameterId) const
{
    const auto it = paramsById.find (parameterId);
    return it == paramsById.end() ? nullptr : it->second;
}
//==============================================================================
namespace
{
const juce::Identifier recordType ("r"), recordId ("id"), recordText ("m"), recordThrough ("t");
}

juce::ValueTree makeCurveRecord (const CurveRecord& record)
{
    juce::ValueTree r (recordType);
    r.setProperty (recordId, record.parameterId, nullptr);
    r.setProperty (recordText, record.curveText, nullptr);
    // Written only when set; readCurveRecord takes a missing property as false.
    if (record.modThroughCurve)
        r.setProperty (recordThrough, 1, nullptr);
    return r;
}

// An id without a curve gives a record with empty text, which readCurveRecord rejects.
juce::ValueTree makeCurveRecord (const CurveBank& bank, const juce::String& parameterId)
{
    return makeCurveRecord (CurveRecord { parameterId, bank.getCurveText (parameterId),
                                          bank.modThroughCurveOf (parameterId) });
}

std::optional<CurveRecord> readCurveRecord (const juce::ValueTree& child)
{
    CurveRecord record;
    record.parameterId = child.getProperty (recordId).toString();
    record.curveText = child.getProperty (recordText).toString();
    if (record.parameterId.isEmpty() || record.curveText.isEmpty())
        return std::nullopt;
    record.modThroughCurve = fenktext::readIntProperty (child, recordThrough, 0) != 0;
    return record;
}
} // namespace fenkcurve
