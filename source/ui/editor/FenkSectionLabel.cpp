/*
 * Builds a display label by deriving a section word from the parameter ID's prefix and putting it
 * before the upper-cased name.
 */
#include "ui/editor/FenkSectionLabel.h"

namespace
{
// The rules run in this order; the first that matches names the section.
juce::String sectionWordOf (const juce::String& id)
{
    if (id.startsWith ("fx"))
        return "FX";
    // IDs such as "cutoff" and "keytrack" carry no filter prefix, so they have to be listed by
    // name.
    static const juce::StringArray filterIds { "cutoff", "resonance", "filtenv", "keytrack", "keytrack_anchor",
                                               "filttype", "filtstages" };
    if (filterIds.contains (id) || id.startsWith ("filt") || id.startsWith ("f_") || id.startsWith ("f2_"))
        return "FILTER";
    if (id.startsWith ("amp"))
        return "AMP";
    if (id.startsWith ("uni"))
        return "UNISON";
    return {};
}
} // namespace

juce::String fenkSectionPrefixedLabel (const juce::String& paramId, const juce::String& name)
{
    const auto label = name.toUpperCase().trim();
    const auto word = sectionWordOf (paramId);
    // This compares letters, not whole words: "AMPLITUDE" under an "amp" ID gets no second "AMP".
    if (word.isEmpty() || label.startsWith (word))
        return label;
    return word + " " + label;
}
