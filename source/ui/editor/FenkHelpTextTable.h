#pragma once

#include <juce_core/juce_core.h>

// The hover-help texts of the parameters, by parameter ID. Every text is one
// paragraph: the caption in capitals, " - ", then a sentence-case
// description. Controls of the same kind share a text: engine B's twin
// ("cutoff" and "cutoff_b") but for AIR, MESH and PAN, every MOD slot
// ("lfo3_rate" reads "rate" of the MOD slot table), and FILTER 2 ("f2_cutoff"),
// whose texts carry the prefix "FILTER 2: ". No state: any thread.
namespace fenkhelptext
{
// The help of a parameter or X/Y pad axis ID; empty when the table has none.
juce::String forParameter (const juce::String& parameterId);

// The texts of the painted areas of the editor content, in their hit order.
juce::String modTabText();
juce::String addModTabText();
juce::String filter2OnLineText();
juce::String filterTileText (int filterNumber);   // 1 or 2
juce::String addFilter2Text();
juce::String filterRouteText();
juce::String lockToggleText (const juce::String& lockSectionName);
juce::String sectionHeaderText (const juce::String& sectionTitle);
juce::String routeMarkerText (const juce::String& slotDisplayName);

inline constexpr const char* filter2Prefix = "FILTER 2: ";
} // namespace fenkhelptext
