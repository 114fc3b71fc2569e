// MOD slot settings edits and the queries the editors ask about slots and
// targets. Message thread only; every setter that saves rewrites the slot
// properties with the processor's undo manager, inside the caller's
// transaction.

#include "processor/FenkAudioProcessor.h"

#include "fx/FenkPostState.h"
#include "modulation/FenkMsegModel.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkStateKeys.h"

#include <cmath>

namespace
{
// Slots count from 0 in the code but from 1 in parameter IDs: slot 0 with key "shape" gives
// "lfo1_shape", and slot 11 gives "lfo12_shape".
juce::String slotParamId (int slot, const char* key)
{
    return "lfo" + juce::String (slot + 1) + "_" + key;
}

// Gate for the two FX sync setters: a type outside this list makes them return before a property
// key is built, so no stray property lands in the state.
bool isFxType (int fxType) noexcept
{
    return fxType == 2 || fxType == 3 || fxType == 5; // CHORUS, DELAY, SMEAR
}

// Choice values round half away from zero.
int roundedChoice (float value) noexcept
{
    // A bare cast truncates, so a choice held as 2.9999 would read as 2; rounding first gives 3.
    return (int) std::round (value);
}
} // namespace

void FenkAudioProcessor::saveModSlotProperties()
{
    modEngine.writeSlotProperties (parameters.state, &undoManager);
}

// The edit runs at once on the live settings and the save follows, so the saved properties hold
// the edited values. An invalid slot gets neither the edit nor a save. Callbacks can therefore
// index nothing and need no range check on the slot themselves.
void FenkAudioProcessor::editSlot (int slot, const std::function<void (talven::SlotSettings&)>& edit)
{
    if (! modEngine.isValidSlot (slot))
        return;
    edit (modEngine.slots[(size_t) slot]);
    saveModSlotProperties();
}

void FenkAudioProcessor::setModSlotSource (int slot, int source)
{
    if (! modEngine.isValidSlot (slot))
        return;

    auto& s = modEngine.slots[(size_t) slot];
    // The new source has to be stored before the two engine queries below: they are given only the
    // slot number, so the type they judge is the one found in the slot.
    s.sourceType = source;
    s.perVoice = modEngine.sourceModeFlag (slot);
    s.bipolar = modEngine.isSourceBipolar (slot);
    // Choosing a source replaces the user's polarity with the one natural to that source (1
    // bipolar, 0 unipolar). A caller that wants to keep the old polarity must read it beforehand
    // and set it again afterwards, as convertLfoToMseg does.
    s.polarity = s.bipolar ? 1 : 0;

    // Only an empty MSEG gets the default shape, so a slot switched away from MSEG and back finds
    // its earlier drawing. The text lives in its own state child, hence a save separate from that
    // of the slot properties.
    if (source == talven::sourceMseg && modShapes.msegText[(size_t) slot].isEmpty())
    {
        modShapes.msegText[(size_t) slot] = defaultMsegText();
        rebuildMsegTable (slot);
        saveModMsegsToState (&undoManager);
    }
    saveModSlotProperties();
}

void FenkAudioProcessor::setModSlotPolarity (int slot, int value)
{
    if (! modEngine.isValidSlot (slot))
        return;
    auto& s = modEngine.slots[(size_t) slot];
    // Out-of-range input is clamped, so 5 is stored as 1. The bipolar flag mirrors the clamped
    // value, not the raw one.
    s.polarity = juce::jlimit (0, 1, value);
    s.bipolar = s.polarity != 0;
    saveModSlotProperties();
}

// Each slot owns two neighbouring bits, one per stage: slot 3, stage 1 sets bit 2 * 3 + 1 = 7.
// Or-ing keeps requests still waiting from other edits, and repeating a request before it is taken
// merges into a single reset. The slot and stage must already be checked, because the shift is
// not.
void FenkAudioProcessor::resetProcStates (int slot, int stage) noexcept
{
    // The audio thread updates these states: it resets them itself at the
    // start of its next block.
    blockRun.modResetRequests.fetch_or ((std::uint64_t) 1 << (2 * slot + stage), std::memory_order_release);
}

void FenkAudioProcessor::applyModResetRequests() noexcept
{
    // The exchange reads and clears the mask in one step, so a request that arrives during the
    // loops stays set for the next call instead of being wiped. Acquire pairs with the release in
    // the setters: what they stored before raising a bit is visible here.
    const auto requests = blockRun.modResetRequests.exchange (0, std::memory_order_acquire);
    if (requests == 0)
        return;
    auto* voices = voicePool.voices();
    const int voiceCount = voicePool.count();
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
    {
        for (int stage = 0; stage < 2; ++stage)
        {
            if ((requests & ((std::uint64_t) 1 << (2 * slot + stage))) == 0)
                continue;
            // Processor state exists both in the engine's own sets and in each voice, so one
            // request has to clear both places.
            for (auto& set : modEngine.procStates)
                set[(size_t) slot][(size_t) stage].reset();
            // The loop covers the whole pool without asking which voices sound, so a voice that
            // starts later carries no state over from the previous processor type.
            for (int v = 0; v < voiceCount; ++v)
                voices[v].procStates[(size_t) slot][(size_t) stage].reset();
        }
        // Comparator requests take one bit per slot from comparatorResetBit upwards. That base
        // must lie above the last processor bit, 2 * numSlots - 1, or a comparator request would
        // also reset a processor.
        if ((requests & ((std::uint64_t) 1 << (comparatorResetBit + slot))) != 0)
            for (auto& set : modEngine.comparatorStates)
                set[(size_t) slot].reset (slot);
    }
}

void FenkAudioProcessor::setModSlotProc (int slot, int stage, int type)
{
    // The stage check guards the bit mask as well as the array: stage 2 of slot 0 would compute
    // bit 2, which belongs to stage 0 of slot 1.
    if (! modEngine.isValidSlot (slot) || stage < 0 || stage > 1)
        return;
    auto& s = modEngine.slots[(size_t) slot];
    s.proc[stage] = type;
    // Raised after the type is stored, so the thread that takes the request also sees the new
    // type.
    resetProcStates (slot, stage);
    // PROC 2 runs only after PROC 1: without PROC 1 it goes too.
    if (stage == 0 && type == 0 && s.proc[1] != 0)
    {
        // For example, proc {2, 1} with stage 0 set to 0 ends as {0, 0} with both of the slot's
        // reset bits raised, all under one save.
        s.proc[1] = 0;
        resetProcStates (slot, 1);
    }
    saveModSlotProperties();
}

void FenkAudioProcessor::setModSlotFlip (int slot, bool flip)
{
    editSlot (slot, [flip] (talven::SlotSettings& s) { s.flip = flip; });
}

void FenkAudioProcessor::setEnvMode (int slot, int mode)
{
    editSlot (slot, [mode] (talven::SlotSettings& s) { s.envMode = mode; });
}

void FenkAudioProcessor::setContextSource (int slot, int context)
{
    editSlot (slot, [context] (talven::SlotSettings& s)
    {
        s.contextSource = context;
        // The chosen context decides voicing and polarity, so both are worked out again, after
        // contextSource is stored. While another source plays, the flags describe that source and
        // must stay; setModSlotSource derives them when the slot is switched to context.
        if (s.sourceType == talven::sourceContext)
        {
            s.perVoice = s.naturalPerVoice();
            s.bipolar = s.naturallyBipolar();
            s.polarity = s.bipolar ? 1 : 0;
        }
    });
}

void FenkAudioProcessor::setContextCcNumber (int slot, int cc)
{
    // MIDI controller numbers run from 0 to 127, so 200 is stored as 127.
    editSlot (slot, [cc] (talven::SlotSettings& s) { s.ccNumber = juce::jlimit (0, 127, cc); });
}

void FenkAudioProcessor::setFollowerDetector (int slot, int detector)
{
    editSlot (slot, [detector] (talven::SlotSettings& s)
    {
        s.followerDetector = detector;
        // A detector change affects polarity only, so perVoice is left alone; the tap setter below
        // is the reverse case. The user's polarity is replaced here by the detector's natural one.
        if (s.sourceType == talven::sourceFollow)
        {
            s.bipolar = s.naturallyBipolar();
            s.polarity = s.bipolar ? 1 : 0;
        }
    });
}

void FenkAudioProcessor::setFollowerBand (int slot, int band)
{
    editSlot (slot, [band] (talven::SlotSettings& s) { s.followerBand = band; });
}

void FenkAudioProcessor::setFollowerTap (int slot, int tap)
{
    editSlot (slot, [tap] (talven::SlotSettings& s)
    {
        s.followerTap = tap;
        // The tap decides whether the follower runs per voice. Polarity depends on the detector,
        // so it is not touched.
        if (s.sourceType == talven::sourceFollow)
            s.perVoice = s.naturalPerVoice();
    });
}

void FenkAudioProcessor::setFollowerChannel (int slot, int channel)
{
    editSlot (slot, [channel] (talven::SlotSettings& s) { s.followerChannel = channel; });
}

void FenkAudioProcessor::setInputBType (int slot, int type)
{
    editSlot (slot, [type] (talven::SlotSettings& s) { s.inputBType = type; });
}

void FenkAudioProcessor::setInputBSlot (int slot, int inputSlot)
{
    editSlot (slot, [inputSlot] (talven::SlotSettings& s) { s.inputBSlot = juce::jlimit (0, 11, inputSlot); });
}

void FenkAudioProcessor::setInputBContext (int slot, int context)
{
    editSlot (slot, [context] (talven::SlotSettings& s) { s.inputBContext = context; });
}

void FenkAudioProcessor::setSlotFunc (int slot, int func)
{
    if (! modEngine.isValidSlot (slot))
        return;
    modEngine.slots[(size_t) slot].func = func;
    // The bit goes up after func is stored, so the comparators restart under the new function. The
    // request is raised even when func keeps its value, which makes setting the same function
    // again a way to restart them.
    blockRun.modResetRequests.fetch_or ((std::uint64_t) 1 << (comparatorResetBit + slot), std::memory_order_release);
    saveModSlotProperties();
}

void FenkAudioProcessor::setCondOutMode (int slot, int mode)
{
    editSlot (slot, [mode] (talven::SlotSettings& s) { s.condOutMode = mode; });
}

void FenkAudioProcessor::setPachinkoLength (int slot, int length)
{
    // The lower limit is 1, so the pattern keeps at least one step; 0 or a negative length is
    // stored as 1.
    editSlot (slot, [length] (talven::SlotSettings& s) { s.pachinko.length = juce::jlimit (1, 16, length); });
}

// The four setters below change the domain or the natural polarity of their
// source kind; the applied polarity follows, the saved one stays the user's.
void FenkAudioProcessor::setPachinkoVoicing (int slot, bool perVoice)
{
    editSlot (slot, [perVoice] (talven::SlotSettings& s)
    {
        s.pachinko.perVoice = perVoice;
        // Here bipolar follows the natural value but polarity is not written, unlike in
        // setContextSource, where both change.
        if (s.sourceType == talven::sourcePachinko)
        {
            s.perVoice = s.naturalPerVoice();
            s.bipolar = s.naturallyBipolar();
        }
    });
}

void FenkAudioProcessor::setPlayOutput (int slot, int output)
{
    editSlot (slot, [output] (talven::SlotSettings& s)
    {
        s.playOutput = juce::jlimit (0, 4, output);
        if (s.sourceType == talven::sourcePlay)
            s.bipolar = s.naturallyBipolar();
    });
}

void FenkAudioProcessor::setPlayStepDomain (int slot, bool stepDomain)
{
    editSlot (slot, [stepDomain] (talven::SlotSettings& s)
    {
        s.playStepDomain = stepDomain;
        if (s.sourceType == talven::sourcePlay)
        {
            s.perVoice = s.naturalPerVoice();
            s.bipolar = s.naturallyBipolar();
        }
    });
}

void FenkAudioProcessor::setModSyncMultSet (int slot, int value)
{
    if (! modEngine.isValidSlot (slot))
        return;
    // A value outside 0 to 2 moves to the nearest end. The PLAY and FX versions of this setting
    // use the same range, as the switch settings share 0 to 4.
    modEngine.slots[(size_t) slot].syncMultSet = juce::jlimit (0, 2, value);
    saveModSlotProperties();
}

void FenkAudioProcessor::setModSyncMultSwitch (int slot, int value)
{
    if (! modEngine.isValidSlot (slot))
        return;
    modEngine.slots[(size_t) slot].syncMultSwitch = juce::jlimit (0, 4, value);
    saveModSlotProperties();
}

void FenkAudioProcessor::setModMsegAnchor (int slot, int value)
{
    if (! modEngine.isValidSlot (slot))
        return;
    modEngine.slots[(size_t) slot].msegAnchor = juce::jlimit (0, 3, value);
    saveModSlotProperties();
}

void FenkAudioProcessor::setModMsegTrigger (int slot, int value)
{
    if (! modEngine.isValidSlot (slot))
        return;
    modEngine.slots[(size_t) slot].msegTrigger = juce::jlimit (0, 3, value);
    saveModSlotProperties();
}

void FenkAudioProcessor::setModMsegPerVoice (int slot, bool on)
{
    if (! modEngine.isValidSlot (slot))
        return;
    auto& s = modEngine.slots[(size_t) slot];
    s.msegPerVoice = on;
    // With any other source the choice is merely stored, because the applied flags then describe
    // that source.
    if (s.sourceType == talven::sourceMseg)
    {
        // The domain follows; the user's polarity stays.
        s.perVoice = modEngine.sourceModeFlag (slot);
        s.bipolar = modEngine.isSourceBipolar (slot);
    }
    saveModSlotProperties();
}

void FenkAudioProcessor::setPlaySyncMultSet (int value)
{
    // This setting belongs to the whole engine, so there is no slot to check, yet it is saved
    // along with the slot properties.
    modEngine.playSyncMultSet = juce::jlimit (0, 2, value);
    saveModSlotProperties();
}

void FenkAudioProcessor::setPlaySyncMultSwitch (int value)
{
    modEngine.playSyncMultSwitch = juce::jlimit (0, 4, value);
    saveModSlotProperties();
}

// The rack state follows these properties into its SYNC MULT settings.
void FenkAudioProcessor::setFxSyncMultSet (int fxType, int value, juce::UndoManager* undo)
{
    if (! isFxType (fxType))
        return;
    // The state property is the only thing written, through the caller's undo manager, which may
    // differ from the processor's own used by the slot setters.
    parameters.state.setProperty (fxSyncMultSetKey (fxType), juce::jlimit (0, 2, value), undo);
}

void FenkAudioProcessor::setFxSyncMultSwitch (int fxType, int value, juce::UndoManager* undo)
{
    if (! isFxType (fxType))
        return;
    parameters.state.setProperty (fxSyncMultSwitchKey (fxType), juce::jlimit (0, 4, value), undo);
}

void FenkAudioProcessor::convertLfoToMseg (int slot)
{
    // A slot that is not an LFO is left as it is, so a second call on the same slot does nothing.
    if (! modEngine.isValidSlot (slot) || modEngine.slots[(size_t) slot].sourceType != talven::sourceLfo)
        return;

    const int shape = (int) currentParamValue (slotParamId (slot, "shape"), 0.0f);
    // Kept aside because setModSlotSource below overwrites the polarity with the natural one of
    // the MSEG source.
    const int polarity = modEngine.slots[(size_t) slot].polarity;

    // The text must be in place before the source changes: setModSlotSource fills an empty MSEG
    // with the default shape, and the LFO's shape would not be carried over.
    modShapes.msegText[(size_t) slot] = builtinMsegText (shape);
    rebuildMsegTable (slot);
    saveModMsegsToState (&undoManager);

    auto& s = modEngine.slots[(size_t) slot];
    // Both settings go in before the source switch, which derives the slot's voicing and then
    // saves. Looping keeps the shape repeating as the LFO did.
    s.msegPerVoice = false;
    s.envMode = 2; // LOOP
    setModSlotSource (slot, talven::sourceMseg);
    // Has to come after the source switch, which has just reset the polarity.
    setModSlotPolarity (slot, polarity);
}

void FenkAudioProcessor::resetModSlotRouting (int slot)
{
    if (! modEngine.isValidSlot (slot))
        return;
    // Clears the live routes and remaps only; the state tree keeps its records until the caller
    // saves routings and remaps.
    modEngine.clearSlotRoutes (slot);
    for (int t = 0; t < modEngine.numTargets; ++t)
        resetRouteRemap (slot, t);
    // One wake after the loop covers whatever table targets the slot was routed to.
    wakeTableGenerator();
}

int FenkAudioProcessor::countActiveModSlots() const
{
    int count = 0;
    for (const bool a : modEngine.active)
        count += a ? 1 : 0;
    return count;
}

bool FenkAudioProcessor::isModSlotSynced (int slot) const
{
    if (! modEngine.isValidSlot (slot) || ! modEngine.active[(size_t) slot])
        return false;
    const auto& s = modEngine.slots[(size_t) slot];
    const bool clocked = s.sourceType == talven::sourceLfo || s.sourceType == talven::sourceStep
                      || s.sourceType == talven::sourcePachinko || s.sourceType == talven::sourceMseg;
    // A per-voice slot counts as not synced whatever its sync switch says.
    if (! clocked || s.perVoice == 1)
        return false;
    // The editor's tick asks this: read through the cached pointer.
    const auto* syncOn = paramCache.slot (slot, FenkParamCache::Slot::syncon);
    // The lookup by name builds a string on each call, so it serves only when no cached pointer
    // exists.
    return syncOn != nullptr ? syncOn->load (std::memory_order_relaxed) > 0.5f
                             : currentParamValue (slotParamId (slot, "syncon"), 0.0f) > 0.5f;
}

bool FenkAudioProcessor::isModTargetAvailable (int target) const
{
    if (! fenkmodtargets::isFilter2ModTarget (target))
        return true;
    return (bool) parameters.state.getProperty ("filter2Active", false);
}

bool FenkAudioProcessor::isModTargetLive (int t) const
{
    if (! isModTargetAvailable (t))
        return false;
    if (t >= 70 && t <= 357)
    {
        // The range holds 12 slots of 24 keys. Target 107 gives 37 / 24 = 1 and 37 % 24 = 13, so
        // slot 1, key 13, which needs both a function and an input B. Keys 0 to 8 match no test
        // and fall through to true.
        const int slot = (t - 70) / 24, key = (t - 70) % 24;
        const auto& s = modEngine.slots[(size_t) slot];
        if (key >= 9 && key <= 13)  return s.func != 0 && s.inputBType != 0;
        if (key >= 14 && key <= 17) return s.sourceType == talven::sourceFollow;
        if (key >= 18 && key <= 19) return s.sourceType == talven::sourceStep;
        if (key >= 20)              return s.sourceType == talven::sourcePachinko;
    }
    // Two targets per slot: 409 gives (409 - 404) / 2 = 2, so it is live while slot 2 plays an X/Y
    // pad.
    if (t >= 404 && t <= 427)
        return modEngine.slots[(size_t) ((t - 404) / 2)].sourceType == talven::sourceXyPad;
    return true;
}

// Goes further than isModTargetLive: besides the slot's source it asks whether the effect, POST
// stage or sync switch behind the target is on. The numeric ranges must match the target table; a
// target that no test catches counts as in effect.
bool FenkAudioProcessor::isModTargetInEffect (int t) const
{
    if (! isModTargetAvailable (t))
        return false;

    // The rack's bypass mask follows the state; the POST stage flags are read
    // from the state as the POST section reads them.
    const auto fxLive = [this] (int type) { return (fxRackState.bypassMask() & (1u << (uint32_t) type)) == 0; };
    const auto postLive = [this] (int stage) { return ! fenkpost::readPostState (parameters.state).bypass[stage]; };
    const auto above = [this] (const char* id, float threshold) { return currentParamValue (id, 0.0f) > threshold; };
    enum { sat = 0, grind = 1, chorus = 2, delay = 3, reverb = 4, smear = 5, rez = 6 };

    if (t >= 70 && t <= 357)
        return isModTargetLive (t);
    if (t >= 358 && t <= 363) return fxLive (sat);
    if ((t >= 364 && t <= 374) || t == 403) return fxLive (grind);
    if (t >= 375 && t <= 380) return fxLive (smear);
    if (t >= 381 && t <= 388) return fxLive (delay);
    if (t >= 389 && t <= 396) return fxLive (reverb);
    if (t >= 397 && t <= 402) return fxLive (chorus);
    if (t >= 404 && t <= 427) return modEngine.slots[(size_t) ((t - 404) / 2)].sourceType == talven::sourceXyPad;
    if (t >= 429 && t <= 438) return postLive (0);
    if (t >= 439 && t <= 463) return postLive (1);
    if (t >= 475 && t <= 477) return postLive (2);
    if (t >= 480 && t <= 483) return postLive (3);
    // The offset is itself the effect type, from 506 for sat up to 511 for smear; rez, type 6, has
    // its targets elsewhere.
    if (t >= 506 && t <= 511) return fxLive (t - 506);
    // The inverse of modSyncTarget: 516 asks about slot 2.
    if (t >= 514 && t <= 525) return isModSlotSynced (t - 514);
    if (t == 526) return above ("play_syncon", 0.5f);
    if ((t >= 527 && t <= 548) || t == 564 || t == 565) return fxLive (rez);
    // The sync target matters only when the effect is both synced and not bypassed, so both must
    // hold; the next two lines work alike.
    if (t == 561) return above ("fxChorus_syncon", 0.5f) && fxLive (chorus);
    if (t == 562) return above ("fxDelay_syncon", 0.5f) && fxLive (delay);
    if (t == 563) return above ("fxSmear_syncon", 0.5f) && fxLive (smear);

    const auto& id = modTargetIdAt (t);
    // The threshold sits between one voice and two, so the unison targets take effect from two
    // voices up.
    if (id == "unidetune" || id == "uniwidth" || id == "uniblend") return above ("univoices", 1.5f);
    if (id == "aircolor" || id == "mesh")                           return above ("air", 0.01f);
    if (id == "aircolor_b" || id == "mesh_b")                       return above ("air_b", 0.01f);
    return true;
}

//==============================================================================
// Choice-gated targets

bool isModTargetDormant (const FenkAudioProcessor& processor, int targetIndex)
{
    // A target without a row in the gating table depends on no choice and is never dormant; a row
    // whose parameter cannot be found is treated the same way.
    const auto* row = findChoiceGatedTarget (targetIndex);
    if (row == nullptr)
        return false;
    const auto* choice = processor.parameters.getRawParameterValue (row->choiceParamId);
    if (choice == nullptr)
        return false;
    const auto* snap = processor.parameters.getRawParameterValue ("fxRez_snap");
    // Without the parameter, -1 is passed on, a value no choice index has.
    const int rezSnap = snap != nullptr ? roundedChoice (snap->load()) : -1;
    return isChoiceGatedTargetDormant (*row, roundedChoice (choice->load()), rezSnap);
}

namespace
{
// Active routes onto the targets the choice keeps for value (those dormant
// now only, when asked); targets that cannot sound (FILTER 2 off) count none.
int countRoutesOfChoiceValue (const FenkAudioProcessor& processor, const juce::String& choiceParamId, int value,
                              bool dormantNowOnly)
{
    // The value becomes a bit position in a 32-bit mask, so it must stay within 0 to 31; a larger
    // shift would be undefined.
    const int c = juce::jlimit (0, 31, value);
    int rowCount = 0;
    const auto* rows = choiceGatedTargets (rowCount);
    const auto& engine = processor.modEngine;

    // The routes are counted first: most targets have none, and the name
    // compare and the parameter reads below are the dear part.
    int count = 0;
    for (int r = 0; r < rowCount; ++r)
    {
        // Skips rows that are not live at this choice: for value 3 the bit tested is 8.
        if ((rows[r].liveMask() & (1u << (uint32_t) c)) == 0)
            continue;
        const int t = choiceGatedTargetIndex (r);
        if (t < 0)
            continue;
        int routes = 0;
        for (int s = 0; s < engine.numSlots; ++s)
            if (engine.active[(size_t) s] && std::abs (engine.depth[(size_t) s][(size_t) t]) > 1.0e-6f)
                ++routes;
        // The ID is compared only once a route is found, so rows without routes cost just the
        // depth scan.
        if (routes == 0 || choiceParamId != rows[r].choiceParamId)
            continue;
        if ((dormantNowOnly && ! isModTargetDormant (processor, t)) || ! processor.isModTargetAvailable (t))
            continue;
        count += routes;
    }
    return count;
}
} // namespace

int countDormantRoutesForChoice (const FenkAudioProcessor& processor, const juce::String& choiceParamId, int value)
{
    // Counts only routes whose target is dormant at the current choice and live at value, that is,
    // those a switch to value would wake.
    return countRoutesOfChoiceValue (processor, choiceParamId, value, true);
}

int countRoutesDisabledByChoice (const FenkAudioProcessor& processor, const juce::String& choiceParamId, int value)
{
    return countRoutesOfChoiceValue (processor, choiceParamId, value, false);
}

int modSyncTarget (int slot) noexcept
{
    // A slot outside the range is clamped, so 12 gives 525, the target of slot 11.
    return 514 + juce::jlimit (0, 11, slot);
}
