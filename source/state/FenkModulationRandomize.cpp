// The MODULATION randomizer (source/state/FenkPatchRandomize.h): new MOD
// slots and routings as one undo step "Randomize Modulation". Two to six of
// the lowest slots become active (the last of them an X/Y PAD now and then),
// each with a random source and settings, and random routes onto the
// targets that can act now. Message thread.
#include "state/FenkPatchRandomize.h"

#include "modulation/FenkModEngine.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkRandomDraws.h"
#include "state/FenkStateLoadBracket.h"

#include <set>

using namespace fenkrandomize;

namespace fenkpatch
{
namespace
{
constexpr int maxRandomRoutes = 24;
constexpr int drawAttempts = 40;

// The target filter of the random routes: no MOD slot parameter, harmonic
// body or BODY target, no on/off switch, no target that would silence or
// re-voice the patch, GLIDE TIME only with a glide mode, FILTER 2 only while
// it is on, and no X/Y pad axis (only the pad's own drivers reach those).
bool isRandomRouteTarget (const juce::String& id, int target, bool glideOn, bool filter2On)
{
    static const juce::StringArray refused { "fxmix",       "play_slot",  "play_mute",    "voice_level",
                                             "fxSat_on",    "fxGrind_on", "fxChorus_on",  "fxDelay_on",
                                             "fxReverb_on", "fxSmear_on", "f2_on",        "fxRez_on",
                                             "engmode" };
    if (id.startsWith ("lfo") || id.startsWith ("hb_") || id.startsWith ("body_") || refused.contains (id))
        return false;
    if (id == "glidetime" && ! glideOn)
        return false;
    if (fenkmodtargets::isFilter2ModTarget (target) && ! filter2On)
        return false;
    return target < fenkmodtargets::firstPadTarget || target > fenkmodtargets::firstPadTarget + 23;
}

// The routes drawn so far, by slot, and their count.
struct RouteDraw
{
    juce::Random& random;
    const std::vector<int>& pool;
    std::array<std::set<int>, 12> routed;
    int count = 0;

    // A pool entry that passes `usable`: up to 40 uniform draws, then the
    // first in pool order; -1 when none does.
    template <typename Usable>
    int drawTarget (const std::vector<int>& candidates, Usable usable)
    {
        if (candidates.empty())
            return -1;
        for (int i = 0; i < drawAttempts; ++i)
            if (const int t = candidates[(size_t) random.nextInt ((int) candidates.size())]; usable (t))
                return t;
        for (const int t : candidates)
            if (usable (t))
                return t;
        return -1;
    }
};

// One random route from slot s (not onto its own RATE); false when no
// target is left for it.
bool addRandomRoute (FenkAudioProcessor& p, RouteDraw& draw, int slot)
{
    const int ownRate = fenkmodtargets::firstSlotTarget + 1 + fenkmodtargets::slotKeysPerSlot * slot;
    const int target = draw.drawTarget (draw.pool, [&] (int t)
                                        { return t != ownRate && draw.routed[(size_t) slot].count (t) == 0; });
    if (target < 0)
        return false;
    const float magnitude = 0.25f + 0.75f * nextFloat (draw.random);
    p.setModDepth (slot, target, draw.random.nextBool() ? magnitude : -magnitude);
    draw.routed[(size_t) slot].insert (target);
    ++draw.count;
    return true;
}

// The settings of an active slot that is not the X/Y PAD.
void randomizeSlot (FenkAudioProcessor& p, juce::Random& random, int slot)
{
    static constexpr int sourceTypes[] = { talven::sourceLfo,    talven::sourceEnv,    talven::sourceContext,
                                           talven::sourceStep,   talven::sourceFollow, talven::sourcePachinko };
    auto& state = p.parameters;
    const juce::String prefix = "lfo" + juce::String (slot + 1) + "_";
    const int type = sourceTypes[random.nextInt (6)];
    p.setModSlotSource (slot, type);
    setNormalised (state, prefix + "shape", nextFloat (random));
    setNormalised (state, prefix + "rate", nextFloat (random));
    setNormalised (state, prefix + "depth", 0.5f + 0.5f * nextFloat (random));

    switch (type)
    {
        case talven::sourceEnv:
            p.setEnvMode (slot, random.nextInt (3));
            for (const auto* key : { "atk", "dec", "sus", "rel" })
                setNormalised (state, prefix + key, nextFloat (random));
            break;
        case talven::sourceContext:
            p.setContextSource (slot, random.nextInt (24));
            break;
        case talven::sourceStep:
        {
            const int steps = random.nextInt (13) + 4;
            p.setStepCount (slot, steps);
            for (int j = 0; j < steps; ++j)
                p.setStepValue (slot, j, 2.0f * nextFloat (random) - 1.0f);
            std::array<float, ModStepSequence::maxSteps> probabilities {};
            for (auto& probability : probabilities)
                probability = juce::jlimit (0.0f, 1.0f, 0.7f + 0.3f * nextFloat (random));
            p.setStepProbabilities (slot, probabilities.data());
            if (random.nextBool())
                p.setStepDirection (slot, ModStepSequence::forward);
            else
            {
                p.setStepDirection (slot, ModStepSequence::randomValues);
                p.setStepGenerator (slot, random.nextInt (6));
            }
            p.setStepLock (slot, false);
            break;
        }
        case talven::sourceFollow:
            p.setFollowerDetector (slot, random.nextInt (7));
            p.setFollowerBand (slot, random.nextInt (5));
            p.setFollowerTap (slot, random.nextBool() ? 0 : 2);
            p.setFollowerChannel (slot, random.nextBool() ? 0 : 1);
            break;
        case talven::sourcePachinko:
            p.setPachinkoVoicing (slot, random.nextBool());
            p.setPachinkoLength (slot, random.nextInt (15) + 2);
            for (const auto* key : { "lock", "scatter", "tilt", "grid" })
                setNormalised (state, prefix + key, nextFloat (random));
            break;
        default:
            break;
    }
}

// The X/Y PAD slot x: its four edges onto pool targets below the pad axes,
// and one or two other active slots driving its pad X and Y.
void routeXyPad (FenkAudioProcessor& p, RouteDraw& draw, int x, const std::vector<int>& others)
{
    std::vector<int> candidates;
    for (const int t : draw.pool)
        if (t < fenkmodtargets::firstPadTarget)
            candidates.push_back (t);
    auto& routedFromX = draw.routed[(size_t) x];
    for (int edge = 0; edge < 4; ++edge)
    {
        const int target = draw.drawTarget (candidates, [&] (int t) { return routedFromX.count (t) == 0; });
        if (target < 0)
            break;
        p.setXyPadTarget (x, edge, target);
        p.setXyPadTargetInvert (x, edge, draw.random.nextBool());
        p.setModDepth (x, target, 0.6f + 0.4f * nextFloat (draw.random));
        routedFromX.insert (target);
        ++draw.count;
    }

    if (others.empty())
        return;
    const int driverX = others[(size_t) draw.random.nextInt ((int) others.size())];
    int driverY = driverX;
    for (int i = 0; i < 20 && others.size() >= 2 && driverY == driverX; ++i)
        driverY = others[(size_t) draw.random.nextInt ((int) others.size())];
    const int padX = fenkmodtargets::firstPadTarget + 2 * x;
    for (const auto& [slot, target] : { std::pair<int, int> { driverX, padX }, std::pair<int, int> { driverY, padX + 1 } })
    {
        p.setModDepth (slot, target, 0.6f + 0.4f * nextFloat (draw.random));
        draw.routed[(size_t) slot].insert (target);
        ++draw.count;
    }
}

// The lowest 2..6 slots active, every slot cleared of its routes; the
// number active and the X/Y PAD slot (-1: none).
std::pair<int, int> activateLowestSlots (FenkAudioProcessor& p, juce::Random& random)
{
    for (int s = 0; s < 12; ++s)
        p.resetModSlotSettings (s);
    const int activeCount = random.nextInt (5) + 2;
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, s < activeCount, &p.undoManager);
    const int xySlot = nextFloat (random) < 0.4f ? activeCount - 1 : -1;
    return { activeCount, xySlot };
}

// Random settings for every active slot but the X/Y pad's, which becomes a
// centred pad; the slots that got settings, in slot order.
std::vector<int> drawSlotSettings (FenkAudioProcessor& p, juce::Random& random, int activeCount, int xySlot)
{
    std::vector<int> others;
    for (int s = 0; s < activeCount; ++s)
    {
        if (s != xySlot)
        {
            randomizeSlot (p, random, s);
            others.push_back (s);
            continue;
        }
        p.setModSlotSource (s, talven::sourceXyPad);
        p.setXyPadPosition (s, 0.5f, 0.5f);
    }
    return others;
}

// The targets a route may take.
std::vector<int> routeTargetPool (const FenkAudioProcessor& p)
{
    const auto* glide = p.parameters.getRawParameterValue ("glidemode");
    const bool glideOn = glide != nullptr && juce::roundToInt (glide->load()) != 0;
    const bool filter2On = p.isFilter2Active();
    std::vector<int> pool;
    for (int t = 0; t < modTargetCount(); ++t)
        if (p.isModTargetLive (t) && isRandomRouteTarget (modTargetIdAt (t), t, glideOn, filter2On))
            pool.push_back (t);
    return pool;
}

// The X/Y pad's routes first, then each other slot's, then more until
// there are four.
void drawRoutes (FenkAudioProcessor& p, RouteDraw& draw, int xySlot, const std::vector<int>& others)
{
    if (xySlot >= 0)
        routeXyPad (p, draw, xySlot, others);
    for (const int s : others)
    {
        addRandomRoute (p, draw, s);
        const int extra = juce::jmin (maxRandomRoutes - draw.count, draw.random.nextInt (4));
        for (int i = 0; i < extra; ++i)
            addRandomRoute (p, draw, s);
    }
    for (int attempt = 0; draw.count < 4 && attempt < 200 && ! others.empty(); ++attempt)
        addRandomRoute (p, draw, others[(size_t) attempt % others.size()]);
}

// The routings, remaps and pads into the state, inside the step.
void writeRoutingTrees (FenkAudioProcessor& p)
{
    auto& live = p.parameters.state;
    p.writeModRoutingsTree (live, &p.undoManager);
    p.writeModRemapsTree (live, &p.undoManager);
    p.writeModXyPadsTree (live, &p.undoManager);
}
} // namespace

bool randomizeModulation (FenkAudioProcessor& processor, juce::Random& random)
{
    if (isSectionLocked (processor.presetEdit.presetLockMask.load(), FenkLockSection::mod))
        return false;
    FenkStateLoadBracket bracket (processor, "Randomize Modulation", FenkStateLoadBracket::OwnTransaction {});
    const auto [activeCount, xySlot] = activateLowestSlots (processor, random);
    const auto others = drawSlotSettings (processor, random, activeCount, xySlot);
    const auto pool = routeTargetPool (processor);
    RouteDraw draw { random, pool, {}, 0 };
    drawRoutes (processor, draw, xySlot, others);
    writeRoutingTrees (processor);
    bracket.commit (true);
    return true;
}
} // namespace fenkpatch
