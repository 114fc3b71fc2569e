// The MOD slot settings and derived answers the editor reads, the X/Y pad
// edge targets and the MOD envelope stage shapes. Message thread; every read
// is of one aligned value the audio thread may be using at the same time.
#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
using Slots = decltype (FenkAudioProcessor::modEngine);

// Slots count from 0 here. An index out of range is pulled to the nearest end instead of failing:
// -1 reads slot 0.
size_t clampedSlot (int slot) noexcept { return (size_t) juce::jlimit (0, Slots::numSlots - 1, slot); }

// A parameter's current value; missing or non-finite reads as 0 (switched off).
float paramValue (const juce::AudioProcessorValueTreeState& state, const juce::String& id) noexcept
{
    const auto* raw = state.getRawParameterValue (id);
    const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (v) ? v : 0.0f;
}

// Slot numbers count from 1 here, unlike the indices given to clampedSlot: slot number 3 with
// "_syncon" gives "lfo3_syncon".
juce::String slotParamId (int slotNumber, const char* suffix)
{
    return "lfo" + juce::String (juce::jlimit (1, Slots::numSlots, slotNumber)) + suffix;
}
} // namespace

// Each getter clamps its slot and evaluates the expression with s as that slot's settings, so
// callers need no range check of their own.
#define FENK_SLOT_GETTER(Type, name, expr)                                  \
    Type FenkAudioProcessor::name (int slot) const noexcept                 \
    {                                                                       \
        const auto& s = modEngine.slots[clampedSlot (slot)];                \
        return (Type) (expr);                                               \
    }

// Most of these return a stored field as it is. isInputBInUse is derived: input B counts only when
// both a function and an input type are set.
FENK_SLOT_GETTER (int, getModSlotSource, s.sourceType)
FENK_SLOT_GETTER (int, getModSlotDomain, s.perVoice)
FENK_SLOT_GETTER (bool, getModSlotPolarityFlag, s.bipolar)
FENK_SLOT_GETTER (int, getModSlotPolarity, s.polarity)
FENK_SLOT_GETTER (bool, getModSlotFlip, s.flip)
FENK_SLOT_GETTER (int, getEnvMode, s.envMode)
FENK_SLOT_GETTER (int, getContextSource, s.contextSource)
FENK_SLOT_GETTER (int, getContextCcNumber, s.ccNumber)
FENK_SLOT_GETTER (int, getFollowerDetector, s.followerDetector)
FENK_SLOT_GETTER (int, getFollowerBand, s.followerBand)
FENK_SLOT_GETTER (int, getFollowerTap, s.followerTap)
FENK_SLOT_GETTER (int, getFollowerChannel, s.followerChannel)
FENK_SLOT_GETTER (int, getInputBType, s.inputBType)
FENK_SLOT_GETTER (int, getInputBSlot, s.inputBSlot)
FENK_SLOT_GETTER (int, getInputBContext, s.inputBContext)
FENK_SLOT_GETTER (int, getSlotFunc, s.func)
FENK_SLOT_GETTER (int, getCondOutMode, s.condOutMode)
FENK_SLOT_GETTER (bool, isInputBInUse, s.func != 0 && s.inputBType != 0)
FENK_SLOT_GETTER (talven::PachinkoSettings, getPachinko, s.pachinko)
FENK_SLOT_GETTER (bool, getMsegPerVoice, s.msegPerVoice)
FENK_SLOT_GETTER (int, getMsegTrigger, s.msegTrigger)
FENK_SLOT_GETTER (int, getPlayOutput, s.playOutput)
FENK_SLOT_GETTER (bool, getPlayStepDomain, s.playStepDomain)

#undef FENK_SLOT_GETTER

int FenkAudioProcessor::getModSlotProc (int slot, int stage) const noexcept
{
    // The stage is clamped as well, so anything above 1 reads the second stage.
    return modEngine.slots[clampedSlot (slot)].proc[juce::jlimit (0, 1, stage)];
}

bool FenkAudioProcessor::isModSlotPerVoice (int slot) const noexcept
{
    const auto index = clampedSlot (slot);
    // An inactive slot is never per voice, whatever its source settings say.
    if (! modEngine.active[index])
        return false;
    const auto& s = modEngine.slots[index];
    switch (s.sourceType)
    {
        case talven::sourceEnv:
        case talven::sourceContext:
        case talven::sourceMacro:
        case talven::sourceFollow:
        case talven::sourcePachinko:
        case talven::sourceMseg:
        case talven::sourcePlay:
            // These sources decide for themselves through their own settings; input B has no say
            // here.
            return s.naturalPerVoice() != 0;
        default:
            // Any other source becomes per voice only through input B, when that is of type 2 and
            // the chosen context differs from voice to voice.
            return s.inputBType == 2 && talven::isContextPerVoice (s.inputBContext);
    }
}

float FenkAudioProcessor::liveModOutputOf (const FenkAudioProcessor* processor, int slot) noexcept
{
    // Static and taking a pointer, so a caller may ask without a processor and gets 0, the same
    // answer as for a silent slot.
    if (processor == nullptr)
        return 0.0f;
    const float v = processor->liveModOutputs[clampedSlot (slot)].load (std::memory_order_relaxed);
    // The finite test comes first because clamping alone does not reliably remove a NaN.
    return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
}

bool FenkAudioProcessor::isCarryApplicable (int slot) const noexcept
{
    // CARRY fades what a voice carried into the next note: it means something
    // exactly where the slot's value is per voice (ENV; per-note contexts;
    // FOLLOW on VOICE; per-voice PACHINKO and MSEG; PLAY in NOTE domain; the
    // clocked sources and X/Y PAD through a per-note INPUT B context).
    const auto& s = modEngine.slots[clampedSlot (slot)];
    // Macros are ruled out by name, because isModSlotPerVoice can answer yes for them too.
    return s.sourceType != talven::sourceMacro && isModSlotPerVoice (slot);
}

bool FenkAudioProcessor::isMsegRetrigLocked (int slot) const noexcept
{
    const auto& s = modEngine.slots[clampedSlot (slot)];
    // Judged from the settings alone, whether or not the slot is active. All four conditions must
    // hold: an MSEG source with a trigger set, perVoice other than 1 and envMode other than 2.
    return s.sourceType == talven::sourceMseg && s.perVoice != 1 && s.envMode != 2 && s.msegTrigger != 0;
}

double FenkAudioProcessor::modSlotSyncBeats (int slotNumber) const noexcept
{
    // 0 means that sync is off. It cannot be mistaken for a length, since a synced slot always
    // gives more than 0.
    if (paramValue (parameters, slotParamId (slotNumber, "_syncon")) < 0.5f)
        return 0.0;
    const double num = std::max (1.0, (double) paramValue (parameters, slotParamId (slotNumber, "_syncnum")));
    const double den = std::max (1.0, (double) paramValue (parameters, slotParamId (slotNumber, "_syncden")));
    // The fraction is of a whole note and the result is in quarter notes: 3/8 gives 4 * 3 / 8 =
    // 1.5. The lower limit of 1 on both parts also covers a missing parameter, which reads as 0
    // and would otherwise divide by zero.
    return 4.0 * num / den;
}

bool FenkAudioProcessor::isProcAmountX10 (int slotNumber, int stage) const noexcept
{
    // The editor's tick asks this: read through the cached pointer.
    const auto key = stage == 0 ? FenkParamCache::Slot::p1x10 : FenkParamCache::Slot::p2x10;
    // The cache counts slots from 0, hence the - 1 after clamping. The lookup by name below, which
    // has to build a string, runs only if the cache has no pointer.
    if (const auto* raw = paramCache.slot (juce::jlimit (1, Slots::numSlots, slotNumber) - 1, key))
        return raw->load (std::memory_order_relaxed) > 0.5f;
    return paramValue (parameters, slotParamId (slotNumber, stage == 0 ? "_p1x10" : "_p2x10")) > 0.5f;
}

int FenkAudioProcessor::timeMultiplierOf (const juce::String& parameterId) const noexcept
{
    // A missing parameter reads as 0 and so gives the plain factor of 1.
    return paramValue (parameters, parameterId) > 0.5f ? 10 : 1;
}

bool FenkAudioProcessor::isRemapPoolFull() const noexcept
{
    return routeRemaps.timeRemapCount >= FenkRouteRemaps::poolSize;
}

//==============================================================================
bool FenkAudioProcessor::setXyPadTarget (int slot, int edge, int target)
{
    // A bad target is refused with false and changes nothing, while a bad slot or edge is clamped.
    // -1 is accepted as well as 0 to numTargets - 1.
    if (target < -1 || target >= Slots::numTargets)
        return false;
    modShapes.xyPadTargets[clampedSlot (slot)][juce::jlimit (0, FenkModShapes::padEdges - 1, edge)] = target;
    // Requested after the target is stored, so that the regeneration it starts can find the new
    // value.
    tableGenerator.requestRegeneration();
    return true;
}

void FenkAudioProcessor::setXyPadTargetInvert (int slot, int edge, bool invert)
{
    // Stored the other way round, as "positive"; getXyPadTargetInvert negates it again, and the
    // two must stay in step.
    modShapes.xyPadEdgePositive[clampedSlot (slot)][juce::jlimit (0, FenkModShapes::padEdges - 1, edge)] = ! invert;
    tableGenerator.requestRegeneration();
}

int FenkAudioProcessor::getXyPadTarget (int slot, int edge) const noexcept
{
    return modShapes.xyPadTargets[clampedSlot (slot)][juce::jlimit (0, FenkModShapes::padEdges - 1, edge)];
}

bool FenkAudioProcessor::getXyPadTargetInvert (int slot, int edge) const noexcept
{
    return ! modShapes.xyPadEdgePositive[clampedSlot (slot)][juce::jlimit (0, FenkModShapes::padEdges - 1, edge)];
}

int FenkAudioProcessor::getEnvStageShape (int slot, int stage) const noexcept
{
    // Stages run from 0 to 2. getEnvStageCurve clamps in the same way, so the shape and the bend
    // read for one stage number belong together.
    return modShapes.modEnv[clampedSlot (slot)].curveTypes[(size_t) juce::jlimit (0, 2, stage)];
}

float FenkAudioProcessor::getEnvStageCurve (int slot, int stage) const noexcept
{
    return modShapes.modEnv[clampedSlot (slot)].bends[(size_t) juce::jlimit (0, 2, stage)];
}
