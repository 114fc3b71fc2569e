/*
 * Rewrites route depths in a state tree of version 0 so that its modulation reaches the same
 * values on the current parameter ranges. migrateStateTree stamps the version, then walks the
 * routes: pitch depths are halved, while envelope-time depths are multiplied by a factor that
 * refitFactor finds numerically. That fit needs the target's base time, the slot's depth and its
 * polarity, which Migration gathers from the tree, the lock mask and the lookup.
 * migrateStateVersion supplies the lookup from the processor's parameters.
 */
#include "state/FenkStateMigration.h"

#include "modulation/FenkModEngine.h"
#include "modulation/FenkTextNumbers.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkStateLayout.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace
{
// A skewed time range: position p = ((v - min) / (max - min))^skew.
struct TimeRange
{
    float min, max, skew;

    // With a minimum of 0, 2.5 s sits at 0.5^0.3 = 0.81 on the old range but at (1/12)^0.16 = 0.67
    // on the new one, so one depth reaches different times on the two.
    float positionOf (float v) const noexcept
    {
        const float t = juce::jlimit (0.0f, 1.0f, (v - min) / (max - min));
        return std::pow (t, skew);
    }
    float valueAt (float p) const noexcept
    {
        return min + (max - min) * std::pow (juce::jlimit (0.0f, 1.0f, p), 1.0f / skew);
    }
};

constexpr float oldTimeMax = 5.0f, oldTimeSkew = 0.3f;
constexpr float newTimeMax = 30.0f, newTimeSkew = 0.16f;

// The first PARAM child with this id and a value decides, even when later ones repeat the id. NaN
// is the fallback for the read, so a value that is not a finite number counts as absent.
std::optional<float> paramValueIn (const juce::ValueTree& holder, const juce::String& id)
{
    for (const auto& child : holder)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            if (child.hasProperty ("value"))
            {
                const double v = fenktext::readDoubleProperty (child, "value", std::nan (""));
                if (std::isfinite (v))
                    return (float) v;
                return std::nullopt;
            }
    return std::nullopt;
}

class Migration
{
public:
    Migration (juce::ValueTree& t, juce::int32 m, bool current, const fenkstate::ParamValueLookup& l)
        : tree (t), mask (m), useCurrent (current), lookup (l) {}

    // Order of sources: the current value for a locked section, then a PARAM directly under the
    // tree, then one under its "PARAMS" child, then the current or default value. An id the lookup
    // does not know has 0 for both of the latter.
    float valueOf (const juce::String& id) const
    {
        float current = 0.0f, defaultValue = 0.0f;
        const bool exists = lookup != nullptr && lookup (id, current, defaultValue);
        if (! exists)
            current = defaultValue = 0.0f;

        // Must come before the tree is read: a locked parameter keeps its current value after the
        // load, so the route will act on that and not on the stored one.
        if (isSectionLocked (mask, lockSectionOfParam (id)))
            return current;
        if (const auto v = paramValueIn (tree, id))
            return *v;
        if (const auto v = paramValueIn (tree.getChildWithName ("PARAMS"), id))
            return *v;
        return useCurrent ? current : defaultValue;
    }

    // The slot must be 0 to 11, since it indexes the array unchecked; migrateStateTree skips other
    // routes before calling this.
    bool isBipolarSlot (int slot)
    {
        if (slots == nullptr)
        {
            // Filled from the tree once, at the first envelope-time route.
            slots = std::make_unique<std::array<talven::SlotSettings, 12>>();
            FenkRelaxed<int32_t> setA, switchA;
            talven::readSlotSettings (slots->data(), 12, setA, switchA, tree);
        }
        return (*slots)[(size_t) slot].polarity != 0;
    }

private:
    juce::ValueTree& tree;
    juce::int32 mask;
    bool useCurrent;
    const fenkstate::ParamValueLookup& lookup;
    std::unique_ptr<std::array<talven::SlotSettings, 12>> slots;
};

// The minimum of an envelope-time target, or nothing when tgt is none.
std::optional<float> envelopeTimeMinimum (const juce::String& tgt)
{
    for (const auto* id : { "aattack", "adecay", "arelease", "fattack", "fdecay", "frelease" })
        if (tgt == id)
            return 0.001f;

    if (! tgt.startsWith ("lfo"))
        return std::nullopt;
    for (const auto* ending : { "_atk", "_hold", "_dec", "_rel" })
        if (tgt.endsWith (ending))
        {
            // The name alone is not enough: a target such as "lfo3_atk" must also belong to the
            // MOD lock section to count as an envelope time.
            if (lockSectionOfParam (tgt) != (int) FenkLockSection::mod)
                return std::nullopt;
            return juce::String (ending) == "_hold" ? 0.0f : 0.001f;
        }
    return std::nullopt;
}

// The depth factor that makes a route on the new range reach the times the
// old route reached, by a coarse logarithmic scan and a fine scan around it.
float refitFactor (float base, float minimum, float amount, float sign, bool bipolar)
{
    // Example: base and minimum 0.001 s, amount 0.5, one-sided. The old route reached position
    // 0.5, about 0.497 s; on the new range that time lies at position 0.519, so the factor comes
    // out near 1.04.
    const TimeRange oldRange { minimum, oldTimeMax, oldTimeSkew };
    const TimeRange newRange { minimum, newTimeMax, newTimeSkew };
    const float a = oldRange.positionOf (base);
    const float b = newRange.positionOf (base);

    const float t1 = oldRange.valueAt (juce::jlimit (0.0f, 1.0f, a + sign * amount));
    const float t2 = bipolar ? oldRange.valueAt (juce::jlimit (0.0f, 1.0f, a - sign * amount)) : 0.0f;

    const auto error = [&] (float x)
    {
        const float p1 = newRange.valueAt (juce::jlimit (0.0f, 1.0f, b + x * sign * amount));
        // Comparing logarithms weighs equal time ratios equally. The added 0.02 s keeps the
        // logarithm finite at a hold time of 0 and stops differences of a few milliseconds from
        // dominating.
        const double e1 = std::log ((double) p1 + 0.02) - std::log ((double) t1 + 0.02);
        double e = e1 * e1;
        if (bipolar)
        {
            const float p2 = newRange.valueAt (juce::jlimit (0.0f, 1.0f, b - x * sign * amount));
            const double e2 = std::log ((double) p2 + 0.02) - std::log ((double) t2 + 0.02);
            e += e2 * e2;
        }
        return e;
    };

    float best = 1.0f;
    double bestError = 1.0e30;
    // Candidates run from 0.01 to 2 in equal ratios. The strict comparison keeps the smallest
    // factor when several fit equally well, as happens once the clamped position no longer moves.
    for (int l = 0; l <= 400; ++l)
    {
        const float x = 0.01f * std::pow (200.0f, (float) l / 400.0f);
        if (const double e = error (x); e < bestError)
        {
            best = x;
            bestError = e;
        }
    }
    for (int m = -20; m <= 20; ++m)
    {
        // Steps of 0.25 %, up to 5 % either way. An improvement updates best at once, so the steps
        // after it are measured from the new value.
        const float x = (1.0f + 0.0025f * (float) m) * best;
        if (const double e = error (x); e < bestError)
        {
            best = x;
            bestError = e;
        }
    }
    return best;
}
} // namespace

namespace fenkstate
{
int migrateStateTree (juce::ValueTree& tree, juce::int32 lockMask, bool useCurrentValues, const ParamValueLookup& lookup)
{
    // The version check makes a second call harmless; without it pitch depths would be halved
    // again.
    if (! tree.isValid() || fenktext::readIntProperty (tree, stateVersionKey, 0) > 0)
        return 0;

    tree.setProperty (stateVersionKey, currentStateVersion, nullptr);

    Migration migration (tree, lockMask, useCurrentValues, lookup);
    int changed = 0;
    // The loop variable is a handle to the shared node, so setting a property on it changes the
    // tree itself. A tree without routes simply runs no iteration.
    for (auto route : tree.getChildWithName (modRoutingsType))
    {
        const auto tgt = route.getProperty ("tgt").toString();
        const int slot = fenktext::readIntProperty (route, "lfo", -1);
        const float d = (float) fenktext::readDoubleProperty (route, "depth", 0.0);
        if (slot < 0 || slot > 11 || std::abs (d) < 0.000001f)
            continue;

        // Halving is exact whatever the slot's depth and polarity, so neither is read here: 0.8
        // becomes 0.4.
        if (tgt == "pitch")
        {
            route.setProperty ("depth", (double) (d * 0.5f), nullptr);
            ++changed;
            continue;
        }

        const auto minimum = envelopeTimeMinimum (tgt);
        if (! minimum)
            continue;

        const bool bipolar = migration.isBipolarSlot (slot);
        const float slotDepth = juce::jlimit (0.0f, 1.0f, migration.valueOf ("lfo" + juce::String (slot + 1) + "_depth"));
        // A bipolar slot swings half the depth to each side: slot depth 0.8 and route depth -0.5
        // give 0.2 each way, against 0.4 one way when unipolar.
        const float amount = slotDepth * std::abs (d) * (bipolar ? 0.5f : 1.0f);
        // Written as a negation so that a NaN amount is skipped too.
        if (! (amount >= 0.0001f))
            continue;

        // The base may come from a current or default value on the new range, so it is limited to
        // the 5 s the old range could hold.
        const float base = juce::jlimit (*minimum, oldTimeMax, migration.valueOf (tgt));
        const float sign = d >= 0.0f ? 1.0f : -1.0f;
        const float factor = refitFactor (base, *minimum, amount, sign, bipolar);
        // The factor is positive, so the route keeps its direction. The clamp holds the depth
        // within its range, even if the fitted time then lies out of reach.
        route.setProperty ("depth", (double) juce::jlimit (-1.0f, 1.0f, factor * d), nullptr);
        ++changed;
    }
    return changed;
}
} // namespace fenkstate

int migrateStateVersion (const FenkAudioProcessor& processor, juce::ValueTree& tree,
                         juce::int32 lockMask, bool useCurrentValues)
{
    const auto lookup = [&processor] (const juce::String& id, float& current, float& defaultValue)
    {
        auto* p = processor.parameters.getParameter (id);
        const auto* raw = processor.parameters.getRawParameterValue (id);
        if (p == nullptr || raw == nullptr)
            return false;
        current = raw->load();
        // The default is stored normalised while the raw value is already in the parameter's own
        // units, so only the default is converted.
        defaultValue = p->convertFrom0to1 (p->getDefaultValue());
        return true;
    };
    return fenkstate::migrateStateTree (tree, lockMask, useCurrentValues, lookup);
}
