/*
 * Builds and reads the small trees used for section presets and envelope shapes, and renumbers MOD
 * slot keys. Both key functions rely on one parser, so a key counts as remapped exactly when its
 * slot has a destination in the map.
 */
#include "state/FenkSectionTrees.h"

#include "modulation/FenkModShapes.h"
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
namespace
{
// The slot number after "lfo" / "mod" and the index just past its digits;
// 0 when there are no digits or the number is out of 1..12.
int slotNumberOf (const juce::String& key, int& end)
{
    if (! (key.startsWith ("lfo") || key.startsWith ("mod")))
        return 0;
    end = 3;
    int number = 0;
    while (end < key.length() && juce::CharacterFunctions::isDigit (key[end]))
    {
        // The cap keeps a long run of digits from overflowing the int; such a number is still out
        // of range and gives 0. All digits are consumed, so "lfo12" is never taken for slot 1.
        number = juce::jmin (1000, number * 10 + (key[end] - '0'));
        ++end;
    }
    return end > 3 && number >= 1 && number <= 12 ? number : 0;
}
} // namespace

bool isRemappedSlotKey (const juce::String& key, const SlotMap& map)
{
    int end = 0;
    const int number = slotNumberOf (key, end);
    return number > 0 && map[(size_t) number - 1] >= 0;
}

// With map[11] = 0, "lfo12Active" parses as number 12 with end = 5 and becomes "lfo1Active". The
// map holds 0-based slots and the key a 1-based number, hence the - 1 and + 1.
juce::String remapSlotKey (const juce::String& key, const SlotMap& map)
{
    int end = 0;
    const int number = slotNumberOf (key, end);
    if (number == 0 || map[(size_t) number - 1] < 0)
        return key;
    return key.substring (0, 3) + juce::String (map[(size_t) number - 1] + 1) + key.substring (end);
}
} // namespace fenksections

namespace
{
juce::Identifier segmentKey (const char* prefix, int k)
{
    return juce::Identifier (prefix + juce::String (k));
}
} // namespace

juce::ValueTree makeEnvShapeChild (const juce::Identifier& name, const FenkEnvShape& shape)
{
    const auto& types = shape.curveTypes;
    const auto& bends = shape.bends;
    juce::ValueTree child (name);
    for (int k = 0; k < 3; ++k)
    {
        // The bend is widened from float to double without loss, so readEnvShapeChild gets the
        // same float back when it narrows it.
        child.setProperty (segmentKey ("t", k), (int) types[(size_t) k].load(), nullptr);
        child.setProperty (segmentKey ("b", k), (double) bends[(size_t) k].load(), nullptr);
    }
    return child;
}

void readEnvShapeChild (const juce::ValueTree& child, FenkEnvShape& shape, float defaultBend)
{
    auto& types = shape.curveTypes;
    auto& bends = shape.bends;
    for (int k = 0; k < 3; ++k)
    {
        types[(size_t) k] = juce::jlimit (0, fenksegment::numTypes - 1,
                                          fenktext::readIntProperty (child, segmentKey ("t", k), 1));
        // The clamp is applied to the fallback too, so a defaultBend outside -1..1 is limited like
        // a stored bend.
        bends[(size_t) k] = (float) juce::jlimit (-1.0, 1.0,
                                                  fenktext::readDoubleProperty (child, segmentKey ("b", k), defaultBend));
    }
}
