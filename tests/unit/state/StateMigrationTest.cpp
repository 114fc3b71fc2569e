/*
 * Checks how mod routings saved before state version 1 are converted in place. Pitch depths are
 * halved; depths on envelope times are refitted so that they still reach about the same seconds,
 * although the range grew from 5 to 30 s. Each test builds a small tree, passes it to the
 * migration with a source of current and default parameter values, and reads the depths back
 * through route handles kept from building. The range formulas are written out again here, so the
 * expected times do not depend on the code under test.
 */
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkStateMigration.h"

#include <cmath>
#include <map>

namespace
{
// Parameters of the lookup: current and default values by ID.
struct Values
{
    std::map<juce::String, std::pair<float, float>> params;

    // The returned function captures this, so the Values object must outlive it. For an unknown ID
    // it returns false and leaves both outputs untouched.
    fenkstate::ParamValueLookup lookup() const
    {
        return [this] (const juce::String& id, float& current, float& defaultValue)
        {
            const auto it = params.find (id);
            if (it == params.end())
                return false;
            current = it->second.first;
            defaultValue = it->second.second;
            return true;
        };
    }
};

// No stateVersion is set, which the migration treats as older than version 1. The modRoutings
// child must exist before addRoute, which appends to it.
juce::ValueTree oldTree()
{
    juce::ValueTree tree ("FENK");
    tree.appendChild (juce::ValueTree ("modRoutings"), nullptr);
    return tree;
}

juce::ValueTree addRoute (juce::ValueTree& tree, int slot, const juce::String& tgt, double depth)
{
    juce::ValueTree r ("r");
    r.setProperty ("lfo", slot, nullptr);
    r.setProperty ("tgt", tgt, nullptr);
    r.setProperty ("depth", depth, nullptr);
    tree.getChildWithName ("modRoutings").appendChild (r, nullptr);
    // The handle shares its node with the tree, so a depth rewritten by the migration can be read
    // through it.
    return r;
}

void addParam (juce::ValueTree& tree, const juce::String& id, double value)
{
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", id, nullptr);
    param.setProperty ("value", value, nullptr);
    tree.appendChild (param, nullptr);
}

double depthOf (const juce::ValueTree& route) { return route.getProperty ("depth"); }

// The new 0..30 s range with skew 0.16, from position to seconds.
double newTime (double position, double minimum = 0.001)
{
    // Positions past either end are clamped, since modulation can push them there. Position 0.5
    // gives about 0.395 s here and about 0.497 s in oldTime.
    return minimum + (30.0 - minimum) * std::pow (juce::jlimit (0.0, 1.0, position), 1.0 / 0.16);
}
double newPosition (double seconds, double minimum = 0.001)
{
    // Inverse of newTime, but without a clamp: seconds below minimum would raise a negative number
    // to a fractional power and give NaN. 5 s lies at about 0.751.
    return std::pow ((seconds - minimum) / (30.0 - minimum), 0.16);
}
double oldTime (double position, double minimum = 0.001)
{
    return minimum + (5.0 - minimum) * std::pow (juce::jlimit (0.0, 1.0, position), 1.0 / 0.3);
}
double oldPosition (double seconds, double minimum = 0.001)
{
    return std::pow ((seconds - minimum) / (5.0 - minimum), 0.3);
}
} // namespace

TEST (StateMigration, CurrentTreesAreLeftAlone)
{
    Values values;
    auto tree = oldTree();
    tree.setProperty ("stateVersion", 1, nullptr);
    addRoute (tree, 0, "pitch", 0.8);
    const auto before = tree.createCopy();
    EXPECT_EQ (fenkstate::migrateStateTree (tree, 0, false, values.lookup()), 0);
    EXPECT_TRUE (tree.isEquivalentTo (before));

    juce::ValueTree empty ("FENK");
    empty.setProperty ("stateVersion", 0, nullptr);
    // There is no route to change, yet the tree is stamped with version 1, so a later pass leaves
    // it alone.
    EXPECT_EQ (fenkstate::migrateStateTree (empty, 0, false, values.lookup()), 0);
    EXPECT_EQ ((int) empty.getProperty ("stateVersion"), 1);

    juce::ValueTree unversioned ("FENK");
    EXPECT_EQ (fenkstate::migrateStateTree (unversioned, 0, false, values.lookup()), 0);
    EXPECT_EQ ((int) unversioned.getProperty ("stateVersion"), 1);
}

TEST (StateMigration, PitchRoutesAreHalvedAndOthersKept)
{
    Values values;
    values.params["lfo1_depth"] = { 1.0f, 0.0f };
    auto tree = oldTree();
    addParam (tree, "lfo1_depth", 1.0);
    auto up = addRoute (tree, 0, "pitch", 0.8);
    // Slot 1 has no depth parameter in the tree or the lookup, and the route is still halved:
    // pitch does not depend on the slot depth.
    auto down = addRoute (tree, 1, "pitch", -1.0);
    auto sustain = addRoute (tree, 0, "asustain", 0.5);
    auto modSustain = addRoute (tree, 0, "lfo3_sus", 0.5);
    auto cutoff = addRoute (tree, 0, "cutoff", 0.5);
    auto badSlot = addRoute (tree, 12, "pitch", 0.5);
    auto tiny = addRoute (tree, 0, "pitch", 0.0000001);

    EXPECT_EQ (fenkstate::migrateStateTree (tree, 0, false, values.lookup()), 2);
    EXPECT_FLOAT_EQ ((float) depthOf (up), 0.4f);
    EXPECT_FLOAT_EQ ((float) depthOf (down), -0.5f);
    for (auto* r : { &sustain, &modSustain, &cutoff, &badSlot })
        EXPECT_EQ (depthOf (*r), 0.5);
    EXPECT_EQ (depthOf (tiny), 0.0000001);
}

TEST (StateMigration, UnipolarAttackRouteIsRefittedToReachTheSameTime)
{
    Values values;
    values.params["lfo1_depth"] = { 0.0f, 0.0f };
    // The current value 0.5 must not serve as the base: without a lock, the 0.001 in the tree
    // counts.
    values.params["aattack"] = { 0.5f, 0.01f };

    auto tree = oldTree();
    tree.setProperty ("lfo1Polarity", 0, nullptr);
    addParam (tree, "lfo1_depth", 1.0);
    addParam (tree, "aattack", 0.001);
    auto route = addRoute (tree, 0, "aattack", 1.0);

    EXPECT_EQ (fenkstate::migrateStateTree (tree, 0, false, values.lookup()), 1);
    // Base 0.001 s is position 0 in both ranges. Full depth used to reach 5 s, which the new range
    // has at about 0.751, so the fitted depth must land close to that.
    const double depth = depthOf (route);
    EXPECT_LT (depth, 1.0);
    EXPECT_GT (depth, 0.5);
    // From base 0.001 the old route reached 5 s; the new one does too.
    EXPECT_NEAR (newTime (newPosition (0.001) + depth), 5.0, 0.02);

    // With the slot depth at its default 0 the route means nothing: unchanged.
    auto tree2 = oldTree();
    tree2.setProperty ("lfo1Polarity", 0, nullptr);
    auto route2 = addRoute (tree2, 0, "aattack", 1.0);
    EXPECT_EQ (fenkstate::migrateStateTree (tree2, 0, false, values.lookup()), 0);
    EXPECT_EQ (depthOf (route2), 1.0);
}

TEST (StateMigration, BipolarSlotsFitBothDirections)
{
    Values values;
    auto tree = oldTree();
    tree.setProperty ("lfo2Polarity", 1, nullptr);
    addParam (tree, "lfo2_depth", 1.0);
    addParam (tree, "frelease", 0.5);
    auto route = addRoute (tree, 1, "frelease", -0.6);

    EXPECT_EQ (fenkstate::migrateStateTree (tree, 0, false, values.lookup()), 1);
    const double d = depthOf (route);
    EXPECT_LT (d, 0.0);

    // Half the depth each way; the factor is the best compromise for both
    // directions: no nearby factor (nor the old depth) misses the old times less.
    const double amount = 0.3, a = oldPosition (0.5), b = newPosition (0.5);
    // Squared differences of log times make the error relative, and the added 0.02 s keeps very
    // short times from dominating. The old route swung 0.3 each way around position 0.501, from
    // about 0.025 s to 2.39 s.
    const auto error = [&] (double x)
    {
        const double down = std::log (newTime (b - x * amount) + 0.02) - std::log (oldTime (a - amount) + 0.02);
        const double up = std::log (newTime (b + x * amount) + 0.02) - std::log (oldTime (a + amount) + 0.02);
        return down * down + up * up;
    };
    const double x = std::abs (d) / 0.6;
    EXPECT_LE (error (x), error (x * 0.97) + 1.0e-9);
    EXPECT_LE (error (x), error (x * 1.03) + 1.0e-9);
    EXPECT_LT (error (x), error (1.0));
}

TEST (StateMigration, LockedSectionsReadTheCurrentValue)
{
    Values values;
    values.params["lfo1_depth"] = { 1.0f, 0.0f };
    values.params["adecay"] = { 2.0f, 0.3f };

    // Runs the same route with only the source of the adecay base changed; lfo1_depth is 1 in both
    // tree and lookup, so it cannot cause a difference.
    const auto migrate = [&] (juce::int32 mask, bool useCurrent, bool withParam)
    {
        auto tree = oldTree();
        tree.setProperty ("lfo1Polarity", 0, nullptr);
        addParam (tree, "lfo1_depth", 1.0);
        if (withParam)
            addParam (tree, "adecay", 0.01);
        auto route = addRoute (tree, 0, "adecay", 0.5);
        fenkstate::migrateStateTree (tree, mask, useCurrent, values.lookup());
        return depthOf (route);
    };
    const auto fromCurrent = migrate (1 << (int) FenkLockSection::amp, false, true);
    EXPECT_EQ (fromCurrent, migrate (0, true, false));       // current value 2 s
    EXPECT_NE (fromCurrent, migrate (0, false, true));       // the tree's 0.01 s
    EXPECT_NE (migrate (0, false, false), fromCurrent);      // the default 0.3 s
}

TEST (StateMigration, MigratedDepthsStayInRange)
{
    juce::Random random (77);
    Values values;
    const char* targets[] = { "aattack", "adecay", "arelease", "fattack", "fdecay", "frelease",
                              "lfo4_atk", "lfo5_hold", "lfo6_dec", "lfo7_rel", "pitch" };
    for (int i = 0; i < 200; ++i)
    {
        auto tree = oldTree();
        const int slot = random.nextInt (12);
        const juce::String tgt = targets[random.nextInt (11)];
        tree.setProperty ("lfo" + juce::String (slot + 1) + "Polarity", random.nextInt (2), nullptr);
        addParam (tree, "lfo" + juce::String (slot + 1) + "_depth", random.nextDouble());
        // Values from -1 to 7 also fall below the time minimum and above the old 5 s end, where
        // the range formulas could yield NaN if the base were not limited.
        addParam (tree, tgt, random.nextDouble() * 8.0 - 1.0);
        auto route = addRoute (tree, slot, tgt, random.nextDouble() * 2.0 - 1.0);
        fenkstate::migrateStateTree (tree, 0, false, values.lookup());
        const double d = depthOf (route);
        ASSERT_TRUE (std::isfinite (d));
        ASSERT_LE (std::abs (d), 1.0) << tgt;
    }
}

TEST (StateMigration, ProcessorOverloadUsesItsParameters)
{
    FenkAudioProcessor p;
    auto tree = oldTree();
    tree.setProperty ("lfo1Polarity", 0, nullptr);
    addParam (tree, "lfo1_depth", 1.0);
    auto route = addRoute (tree, 0, "lfo2_atk", 1.0);
    // This overload takes its lookup values from the processor. lfo2_atk is not in the tree, so
    // without a lock its default serves as the base.
    EXPECT_EQ (migrateStateVersion (p, tree, 0, false), 1);
    EXPECT_LT (depthOf (route), 1.0);
}
