#include "state/FenkSectionTrees.h"

#include "library/FenkSectionFamilies.h"
#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"

namespace fenksections
{
juce::ValueTree makeSectionRoot (int family)
{
    juce::ValueTree root ("FenkSectionPreset");
    root.setProperty ("family", familyText (family), nullptr);
    root.setProperty ("version", fileVersion, nullptr);
    root.setProperty ("stateVersion", contentStateVersion, nullptr);
    return root;
}
} // namespace fenksections

namespace
{
juce::Identifier segmentKey (const char* prefix, int k)
{
    return juce::Identifier (prefix + juce::String (k));
}
} // namespace

juce::ValueTree makeEnvShapeChild (const juce::Identifier& name, const std::array<int32_t, 3>& types,
                                   const std::array<float, 3>& bends)
{
    juce::ValueTree child (name);
    for (int k = 0; k < 3; ++k)
    {
        child.setProperty (segmentKey ("t", k), (int) types[(size_t) k], nullptr);
        child.setProperty (segmentKey ("b", k), (double) bends[(size_t) k], nullptr);
    }
    return child;
}

void readEnvShapeChild (const juce::ValueTree& child, std::array<int32_t, 3>& types,
                        std::array<float, 3>& bends, float defaultBend)
{
    for (int k = 0; k < 3; ++k)
    {
        types[(size_t) k] = juce::jlimit (0, fenksegment::numTypes - 1,
                                          fenktext::readIntProperty (child, segmentKey ("t", k), 1));
        bends[(size_t) k] = (float) juce::jlimit (-1.0, 1.0,
                                                  fenktext::readDoubleProperty (child, segmentKey ("b", k), defaultBend));
    }
}
