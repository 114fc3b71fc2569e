#include "state/FenkParameterRestore.h"

#include <cmath>
#include <limits>
#include <vector>

namespace fenkparams
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idKey ("id");
const juce::Identifier valueKey ("value");

// The real value the value tree state reports after setValue (n): the float
// parameter keeps its real value, and the state reads it back through the
// normalised form.
float reportedValue (const juce::RangedAudioParameter& p, float n)
{
    return p.convertFrom0to1 (p.convertTo0to1 (p.convertFrom0to1 (n)));
}

// A normalised value near 'near' whose reported value is exactly 'wanted'.
bool findExactNormalised (const juce::RangedAudioParameter& p, float near, float wanted, float& result)
{
    float below = near, above = near;
    for (int step = 0; step < 16; ++step)
    {
        if (above <= 1.0f && reportedValue (p, above) == wanted) { result = above; return true; }
        if (below >= 0.0f && reportedValue (p, below) == wanted) { result = below; return true; }
        above = std::nextafter (above, 2.0f);
        below = std::nextafter (below, -1.0f);
    }
    return false;
}
} // namespace

bool holdsExactly (const juce::RangedAudioParameter& parameter, float reported, float plainValue)
{
    if (reported != plainValue)
        return false;
    const bool stepped = dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
                      || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
                      || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    return ! stepped || parameter.getValue() == parameter.convertTo0to1 (plainValue);
}

void settleParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue)
{
    auto* p = parameters.getParameter (id);
    const auto* raw = parameters.getRawParameterValue (id);
    if (p == nullptr || raw == nullptr || holdsExactly (*p, raw->load(), plainValue))
        return;
    const float exact = exactNormalised (*p, plainValue);
    if (reportedValue (*p, exact) == plainValue)
        p->setValueNotifyingHost (exact);
}

float exactNormalised (const juce::RangedAudioParameter& parameter, float value)
{
    const float near = parameter.convertTo0to1 (value);
    float exact = near;
    if (reportedValue (parameter, near) != value)
        findExactNormalised (parameter, near, value, exact);
    return exact;
}

float restoredValue (const juce::RangedAudioParameter& parameter, float stored)
{
    const auto& range = parameter.getNormalisableRange();
    return reportedValue (parameter, exactNormalised (parameter, juce::jlimit (range.start, range.end, stored)));
}

void takeRestoredValues (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored)
{
    for (auto child : restored)
    {
        if (! child.hasType (paramType))
            continue;
        const auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());
        if (parameter == nullptr)
            continue;
        // A value inside the range stays as stored: the restore gives it
        // back exactly where it can, and where it cannot (a default the
        // normalised form does not reach) a parameter that still holds it
        // keeps it.
        const auto& range = parameter->getNormalisableRange();
        const double v = child.getProperty (valueKey, std::nan (""));
        const bool finite = std::isfinite (v) && std::abs (v) <= (double) std::numeric_limits<float>::max();
        if (finite && (float) v >= range.start && (float) v <= range.end)
            continue;
        const float value = finite ? restoredValue (*parameter, (float) v)
                                   : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueKey, value, nullptr);
    }
}

void restoreParameters (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored)
{
    struct Saved { juce::String id; float value; };
    std::vector<Saved> saved;

    for (auto child : restored)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueKey))
            continue;
        const double v = child.getProperty (valueKey);
        if (! std::isfinite (v) || std::abs (v) > (double) std::numeric_limits<float>::max())
        {
            child.removeProperty (valueKey, nullptr);
            continue;
        }
        saved.push_back ({ child.getProperty (idKey).toString(), (float) v });
    }

    parameters.replaceState (restored);

    // The library sets a parameter only when its real value differs, so a
    // switch the host left between steps, or a value that does not survive
    // the round trip through the normalised form, needs setting here.
    for (const auto& s : saved)
        settleParameter (parameters, s.id, s.value);

    // The library wrote its own (drifted) values into the PARAM children while
    // replacing the state; put the values the parameters now hold there,
    // without undo, so the next save neither differs nor records an undo step.
    writeValuesToTreeNoUndo (parameters);
}

void writeValuesToTreeNoUndo (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : parameters.state)
    {
        if (! child.hasType (paramType))
            continue;
        const auto* raw = parameters.getRawParameterValue (child.getProperty (idKey).toString());
        if (raw == nullptr)
            continue;
        const float value = raw->load();
        if (! child.hasProperty (valueKey) || (float) (double) child.getProperty (valueKey) != value)
            child.setProperty (valueKey, value, nullptr);
    }
}
} // namespace fenkparams
