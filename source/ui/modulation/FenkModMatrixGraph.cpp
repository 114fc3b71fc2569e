// The MOD MATRIX graph model: the routing signature that decides when the
// graph is rebuilt, the source nodes with their labels, inputs, tags and
// setting chips, the wires, and the filter predicates.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
// Depths below this count as unrouted. The signature and rebuildGraph must share the threshold, or
// a wire could appear or vanish without a rebuild.
constexpr float routedDepth = 0.000001f;
constexpr int numSlots = 12, numTargets = fenkmodtargets::targetCount;

// A parameter's raw value, or fallback when it does not exist.
float rawValue (const FenkAudioProcessor& p, const juce::String& id, float fallback = 0.0f)
{
    if (const auto* v = p.parameters.getRawParameterValue (id))
        return v->load();
    return fallback;
}

juce::String slotParam (int slot, const char* key)
{
    // Slots count from 0 in code but from 1 in parameter ids: slot 0 with "shape" gives
    // "lfo1_shape".
    return "lfo" + juce::String (slot + 1) + "_" + key;
}

// These source types can carry the anchor and sync chips in buildChips.
bool hasClock (int sourceType) noexcept
{
    return sourceType == talven::sourceLfo || sourceType == talven::sourceStep || sourceType == talven::sourcePachinko
        || sourceType == talven::sourceMseg;
}

const char* inputFunctionTag (int func) noexcept
{
    static constexpr const char* tags[] = { "ABOVE", "BELOW", "INSIDE", "OUTSIDE", "ADD",
                                            "SUB",   "MULT",  "MIN",    "MAX",     "XFADE" };
    // Codes start at 1, so 5 reads tags[4], "ADD". Zero and unknown codes give null, which callers
    // take as no tag.
    return func >= 1 && func <= 10 ? tags[func - 1] : nullptr;
}

const char* procTag (int stage) noexcept
{
    static constexpr const char* tags[] = { "INVERT",   "RECTIFY", "QUANTIZE", "SLEW",  "CURVE",
                                            "DEADZONE", "CLAMP",   "S+H",      "SCALE", "OFFSET" };
    // Numbered like the function tags: 9 gives "SCALE", the text rebuildGraph compares against to
    // add its x10 suffix, so the spelling must match there.
    return stage >= 1 && stage <= 10 ? tags[stage - 1] : nullptr;
}

// The remap state of a routing in the signature: 0 none, 1 value only,
// 2 time, 3 time in BOTH mode.
int remapState (bool active, const fenkremaptime::Cfg& cfg) noexcept
{
    // A time remap outranks a value remap here. Nothing is lost, because the signature writes the
    // value remap as a flag of its own.
    if (cfg.timeOn)
        return cfg.both ? 3 : 2;
    return active ? 1 : 0;
}
} // namespace

//==============================================================================
juce::String FenkModMatrix::anchorName (int value)
{
    // Zero and any unknown value read as "AUTO".
    return value == 1 ? "NOTE-ON" : value == 2 ? "SONG POSITION" : value == 3 ? "FREE" : "AUTO";
}

juce::String FenkModMatrix::triggerName (int value)
{
    return value == 1 ? "KEYS" : value == 2 ? "FIRST KEY" : value == 3 ? "NEVER" : "VOICES";
}

juce::String FenkModMatrix::syncMultRangeName (int value)
{
    return value == 1 ? "x1/2..x2" : value == 2 ? "x1/8..x8" : "x1/4..x4";
}

juce::String FenkModMatrix::timexParamId (int slot)
{
    return slotParam (slot, "timex");
}

bool FenkModMatrix::isSlotSyncOn (int slot) const
{
    // The cached pointer may be null, which counts as sync off.
    const auto* raw = slotKeys[(size_t) juce::jlimit (0, 11, slot)].syncOn;
    return processor != nullptr && raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f;
}

juce::String FenkModMatrix::slotDisplayName (int slot) const
{
    const int s = juce::jlimit (0, 11, slot);
    // A name stored in the state wins if it is not empty; otherwise slot 0 becomes "MOD 1".
    if (processor != nullptr)
        if (const auto* name = processor->parameters.state.getPropertyPointer (slotKeys[(size_t) s].name))
            if (auto text = name->toString(); text.isNotEmpty())
                return text;
    return "MOD " + juce::String (s + 1);
}

juce::String FenkModMatrix::liveSyncMultText (int slot) const
{
    if (processor == nullptr || slot < 0 || slot >= numSlots)
        return {};
    // The routing test first: it is the cheap one, and rarely true.
    const int target = modSyncTarget (slot);
    bool modulated = false;
    // One routed slot is enough, so the search stops at the first.
    for (int s = 0; s < numSlots && ! modulated; ++s)
        modulated = std::abs (processor->getModDepth (s, target)) > routedDepth;
    if (! modulated || ! processor->isModSlotSynced (slot))
        return {};
    const auto& sync = processor->tempoState.modSyncMult[(size_t) slot];
    const int first = sync.displayExponent.load (std::memory_order_relaxed);
    const int second = sync.displayTarget.load (std::memory_order_relaxed);
    // Two zero exponents produce no text, and so no live chip in buildChips.
    if (first == 0 && second == 0)
        return {};
    if (first == second)
        return fenksync::syncMultName (first);
    // Differing exponents are shown as a pair, the current factor first and the one it is heading
    // for second.
    return juce::String (fenksync::syncMultName (first)) + " > " + fenksync::syncMultName (second);
}

//==============================================================================
std::string FenkModMatrix::routingSignatureOf() const
{
    // Plain bytes in one pre-sized buffer: juce::String would measure the
    // whole text again on every append.
    std::string sig;
    sig.reserve (4096);
    if (processor == nullptr)
        return sig;
    auto& p = *processor;
    const auto num = [&sig] (long long v) {
        // The longest 64-bit number takes 20 characters with its sign, so to_chars fits in 24 and
        // its error code needs no check.
        char buffer[24];
        const auto r = std::to_chars (buffer, buffer + sizeof (buffer), v);
        sig.append (buffer, r.ptr);
    };
    const auto flag = [&sig] (bool b) { sig.push_back (b ? '1' : '0'); };

    const auto routing = [&] (int slot, int t, float depth) {
        const auto& cfg = p.routeRemaps.timeSettings (slot, t);
        num (t);
        sig.push_back (':');
        // Depth is kept in thousandths: 0.25 and 0.2504 both give 250, so tiny movements do not
        // trigger a rebuild and layout.
        num (std::llround ((double) depth * 1000.0));
        sig.push_back (':');
        num (remapState (p.routeRemapActive (slot, t), cfg));
        flag (p.routeRemaps.valueRemapIndex[slot][t] >= 0);
        // 0 is no retrigger, 1 a retrigger and 2 one on the first key.
        num (cfg.retrig ? (cfg.firstKey ? 2 : 1) : 0);
        sig.push_back (':');
        // The source is written only while a time remap is on. The colon after it is written
        // either way, which keeps the following fields apart.
        if (cfg.timeOn && cfg.timeSource >= 0)
            num (cfg.timeSource);
        sig.push_back (':');
        flag (p.isRouteBypassed (slot, t));
        // The table lookup goes first, so the dormancy check runs just for targets that have a
        // gate.
        flag (findChoiceGatedTarget (t) != nullptr && isModTargetDormant (p, t));
        sig.push_back (',');
    };

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& st = p.modEngine.slots[(size_t) s];
        for (int v : { (int) st.sourceType, (int) p.modEngine.active[(size_t) s], (int) p.modEngine.bypassed[(size_t) s],
                       (int) st.inputBType, (int) st.inputBSlot, (int) st.func })
        {
            num (v);
            // Without the separator, the values 1, 12 and 11, 2 would read the same and a change
            // could go unnoticed.
            sig.push_back ('|');
        }
        sig.append (slotDisplayName (s).toStdString());
        sig.push_back ('|');
        for (int v : { (int) st.msegAnchor, (int) st.msegTrigger, (int) st.syncMultSet, (int) st.syncMultSwitch,
                       (int) st.perVoice, (int) st.envMode })
        {
            num (v);
            sig.push_back ('|');
        }
        flag (isSlotSyncOn (s));
        const auto* timex = slotKeys[(size_t) s].timex;
        flag (timex != nullptr && timex->load (std::memory_order_relaxed) > 0.5f);
        sig.push_back ('|');
        // Including the live text means that a changed clock factor rebuilds the graph and with it
        // the chip that shows it.
        sig.append (liveSyncMultText (s).toStdString());
        sig.push_back ('[');
        if (st.sourceType == talven::sourceXyPad)
        {
            // Pad axes are recorded whatever their depth, because rebuildGraph draws an assigned
            // axis even at depth 0. An unassigned axis still writes its target number.
            for (int axis = 0; axis < 4; ++axis)
            {
                const int t = p.getXyPadTarget (s, axis);
                num (t);
                sig.push_back ('=');
                if (t >= 0 && t < numTargets)
                    routing (s, t, p.getModDepth (s, t));
            }
        }
        else if (p.modEngine.active[(size_t) s])   // an inactive slot's depths all read 0
        {
            for (int t = 0; t < numTargets; ++t)
            {
                const float d = p.getModDepth (s, t);
                if (std::abs (d) >= routedDepth)
                    routing (s, t, d);
            }
        }
        sig.append ("]#");
    }
    return sig;
}

void FenkModMatrix::syncGraphWithRoutings()
{
    if (processor == nullptr)
        return;
    // Comparing strings keeps the common case cheap: as long as nothing recorded has changed, no
    // nodes are rebuilt and nothing is repainted.
    auto sig = routingSignatureOf();
    if (sig == routingSignature)
        return;
    routingSignature = std::move (sig);
    // rebuildGraph replaces the source nodes with fresh ones, which loses their positions, so
    // autoLayout has to follow it.
    rebuildGraph();
    autoLayout();
    // Wires and rows may have moved: the next live frame starts afresh.
    lastLiveFrame.valid = false;
    repaint (graphArea.toNearestInt());
}

void FenkModMatrix::refreshGraph()
{
    // With a processor the signature is never empty, so clearing the stored one forces the rebuild
    // even when the routings look unchanged.
    routingSignature.clear();
    syncGraphWithRoutings();
    // The sync repaints just the graph area; this covers the rest of the component.
    repaint();
    if (onMatrixEdited)
        onMatrixEdited();
}

//==============================================================================
juce::String FenkModMatrix::modSourceLabel (int slot) const
{
    if (processor == nullptr)
        return {};
    const int s = juce::jlimit (0, 11, slot);
    const auto& st = processor->modEngine.slots[(size_t) s];
    switch (st.sourceType)
    {
        case talven::sourceLfo:
        {
            static constexpr const char* shapes[] = { "SINE",       "TRI",        "SAW",       "SQUARE", "STEPPY RND",
                                                      "CURVY RND",  "BROWN RND",  "PERLIN RND", "LORENZ", "ROSSLER" };
            // The raw parameter is a float, so it is rounded before use: 2.9999 selects entry 3,
            // "SQUARE". The clamp keeps the index inside the ten names.
            const int shape = juce::jlimit (0, 9, (int) std::lround (rawValue (*processor, slotParam (s, "shape"))));
            return juce::String ("LFO - ") + shapes[shape];
        }
        case talven::sourceEnv:
            return juce::String ("ENV - ") + (st.envMode == 1 ? "ONE SHOT" : st.envMode == 2 ? "LOOP" : "SUSTAIN")
                 + (st.perVoice == 1 ? " - VOICE" : " - GLOBAL");
        case talven::sourceContext: return "CONTEXT - " + contextSourceName (st.contextSource);
        case talven::sourceStep: return "STEP - " + juce::String (st.stepSequence.steps);
        case talven::sourceMacro: return "MACRO";
        case talven::sourceFollow:
        {
            static constexpr const char* detectors[] = { "PEAK", "RMS", "TRANSIENT", "CENTROID", "TONALITY", "ZCR", "PITCH" };
            const int detector = st.followerDetector;
            // Detector values outside 1 to 6 fall back to "PEAK".
            const int d = detector >= 1 && detector <= 6 ? detector : 0;
            return juce::String ("FOLLOW - ") + detectors[d];
        }
        case talven::sourcePachinko: return juce::String ("PACHINKO - ") + (st.pachinko.perVoice ? "VOICE" : "GLOBAL");
        case talven::sourceXyPad: return "X/Y PAD";
        case talven::sourceMseg: return "MSEG";
        case talven::sourcePlay:
        {
            static constexpr const char* outputs[] = { "TIMBRE A", "TIMBRE B", "VELOCITY", "ACCENT", "HARMONIC" };
            return juce::String ("PLAY ") + outputs[juce::jlimit (0, 4, (int) st.playOutput)];
        }
        default: return {};
    }
}

// Chips mostly stand for settings that differ from their default, so an untouched slot shows none.
// An inactive chip is still added, with a tooltip saying that its setting has no effect at
// present.
void FenkModMatrix::buildChips (int slot, MmSourceNode& node) const
{
    node.chips.clear();
    // The caller must set node.empty before this call, as rebuildGraph does.
    if (node.empty || processor == nullptr)
        return;
    const int s = juce::jlimit (0, 11, slot);
    const auto& st = processor->modEngine.slots[(size_t) s];
    const bool voice = st.perVoice == 1;
    const bool sync = isSlotSyncOn (s);
    const bool clocked = hasClock (st.sourceType);
    const auto dim = [] (bool inactive) {
        return inactive ? juce::String (" Not in effect right now (PER VOICE, or SYNC off).") : juce::String();
    };
    const auto add = [&node] (MmChipKind kind, juce::String text, juce::String tooltip, bool inactive) {
        node.chips.push_back ({ kind, std::move (text), std::move (tooltip), inactive });
    };

    if (clocked && st.msegAnchor != 0)
    {
        const int v = st.msegAnchor;
        // Per-voice operation overrides any anchor, and the song position also needs sync. FREE
        // therefore stays in effect with sync off.
        const bool inactive = voice || (v == 2 && ! sync);
        add (MmChipKind::Anchor, v == 1 ? "ANC NOTE-ON" : v == 2 ? "ANC SONG POS" : "ANC FREE",
             "ANCHOR: " + anchorName (v)
                 + (v == 1   ? ". The cycle restarts at each note-on."
                    : v == 2 ? ". The phase follows the song position (needs SYNC on)."
                             : ". The phase free-runs.")
                 + dim (inactive) + " Click to change.",
             inactive);
    }
    if (st.sourceType == talven::sourceMseg && st.msegTrigger != 0)
    {
        const int v = st.msegTrigger;
        // Besides per-voice operation, the loop mode (envMode 2) also makes the trigger setting
        // inactive.
        const bool inactive = voice || st.envMode == 2;
        add (MmChipKind::Trigger, v == 1 ? "TRG KEYS" : v == 2 ? "TRG FIRST KEY" : "TRG NEVER",
             "TRIGGER: " + triggerName (v)
                 + (v == 1   ? ". Restarts on every key press."
                    : v == 2 ? ". Restarts on the first key of a phrase."
                             : ". Never restarts from keys.")
                 + (inactive ? " Not in effect right now (PER VOICE or LOOP)." : "") + " Click to change.",
             inactive);
    }
    if (st.sourceType == talven::sourceEnv && processor->timeMultiplierOf (timexParamId (s)) > 1)
        add (MmChipKind::EnvTimeX10, "TIME x10",
             "ENV TIME: x10. Stage times run ten times longer (up to 300 s). Click to change.", false);
    // The remaining chips concern the clock multiplier, which other source types do not have.
    if (! clocked)
        return;
    const bool syncInactive = voice || ! sync;
    if (st.syncMultSet != 0)
        add (MmChipKind::SyncMultRange, "MULT " + syncMultRangeName (st.syncMultSet),
             "SYNC MULT RANGE: " + syncMultRangeName (st.syncMultSet) + ". The steps a SYNC MULT routing picks from."
                 + dim (syncInactive) + " Click to change.",
             syncInactive);
    {
        const bool stepLike = st.sourceType == talven::sourceStep || st.sourceType == talven::sourcePachinko;
        // The default depends on the source: 1 for step and pachinko, 2 for LFO and MSEG.
        const int defaultSwitch = stepLike ? 1 : 2;
        const int stored = st.syncMultSwitch;
        // Stored values outside 2 to 4 mean the default. For an LFO, 0, 1 and 2 all give 2 and no
        // chip, while 3 gives one; for a step source, 2 already differs from its default of 1.
        const int value = stored >= 2 && stored <= 4 ? stored : defaultSwitch;
        if (value != defaultSwitch)
            add (MmChipKind::SyncMultSwitch, juce::String ("SWITCH ") + syncSwitchUnitName (value),
                 juce::String ("SYNC MULT SWITCH AT: ") + syncSwitchUnitName (value) + ". Where a SYNC MULT change lands."
                     + dim (syncInactive) + " Click to change.",
                 syncInactive);
    }
    // This chip needs no inactive state, since the text is empty unless the slot is synced and its
    // multiplier is modulated.
    const auto live = liveSyncMultText (s);
    if (live.isNotEmpty())
        add (MmChipKind::LiveSyncMult, live,
             "SYNC MULT: the live clock factor is " + live
                 + " (a MOD is routed to this slot's SYNC MULT). Click to change the range.",
             false);
}

void FenkModMatrix::rebuildGraph()
{
    // There is one node per slot, empty or not, so an index into sourceNodes is also a slot
    // number. This holds even without a processor.
    sourceNodes.assign ((size_t) numSlots, MmSourceNode {});
    wires.clear();
    if (processor == nullptr)
        return;
    auto& p = *processor;
    const auto colourOf = [this] (int slot) {
        // A missing colour table gives the dim text colour.
        return slotColours != nullptr ? slotColours[juce::jlimit (0, 11, slot)].getARGB() : fenkpalette::dimText.getARGB();
    };

    for (int j = 0; j < numSlots; ++j)
    {
        auto& node = sourceNodes[(size_t) j];
        const auto& st = p.modEngine.slots[(size_t) j];
        node.slot = j;
        node.sourceType = st.sourceType;
        node.colour = colourOf (j);
        node.name = slotDisplayName (j);
        node.label = modSourceLabel (j);
        node.empty = ! p.modEngine.active[(size_t) j];
        node.bypassed = p.modEngine.bypassed[(size_t) j];
        if (st.inputBType == 1)
        {
            const int from = juce::jlimit (0, 11, (int) st.inputBSlot);
            // The label is the key by which inputPortPoint finds the port, so it must stay equal
            // to the one used for lookup.
            node.inputs.push_back ({ "IN B", colourOf (from), from });
            node.tags.push_back ("IN B");
        }
        // A function tag needs both a second input and a function that combines it.
        if (st.inputBType != 0 && st.func != 0)
            if (const char* tag = inputFunctionTag (st.func))
                node.tags.push_back (tag);
        for (int stage = 0; stage < 2; ++stage)
            if (const char* tag = procTag (st.proc[stage]))
            {
                juce::String text (tag);
                // Each of the two stages has its own x10 switch, read from its own parameter.
                if (text == "SCALE" && rawValue (p, slotParam (j, stage == 0 ? "p1x10" : "p2x10")) > 0.5f)
                    text << " x10";
                node.tags.push_back (text);
            }
        buildChips (j, node);
    }

    const auto addWire = [&] (int slot, int axis, int t) {
        MmWire w;
        w.srcSlot = slot;
        w.xyAxis = axis;
        w.targetIndex = t;
        w.depth = p.getModDepth (slot, t);
        w.bypassed = p.isRouteBypassed (slot, t);
        // A wire counts as muted when either its whole slot or just this routing is bypassed. The
        // separate bypassed field tells the two apart.
        w.muted = p.modEngine.bypassed[(size_t) slot] || w.bypassed;
        const auto label = modTargetLabelAt (t);
        // A target that is itself a slot parameter makes a control wire between two source nodes,
        // with dstSlot and a label. Anything else makes a wire to a target row, with target set
        // instead.
        if (label.isModSlotParam && label.modSlot >= 0)
        {
            w.dstSlot = label.modSlot;
            w.paramLabel = label.slotLabel;
        }
        else
        {
            w.target = t;
        }
        const auto cfg = p.getRouteTimeRemap (slot, t);
        w.timeRemap = cfg.timeOn;
        w.valueRemap = p.routeRemaps.valueRemapIndex[slot][t] >= 0;
        w.remapBoth = cfg.timeOn && cfg.both;
        w.retrig = cfg.retrig;
        w.retrigFirstKey = cfg.retrig && cfg.firstKey;
        // The source is kept only if time remap is on and the number is a valid slot, otherwise it
        // is -1. The next line depends on this range before it indexes active.
        w.timeSource = cfg.timeOn && cfg.timeSource >= 0 && cfg.timeSource < numSlots ? cfg.timeSource : -1;
        w.timeSourceInactive = w.timeSource >= 0 && ! p.modEngine.active[(size_t) w.timeSource];
        w.remapActive = p.routeRemapActive (slot, t);
        w.gatedOff = isModTargetDormant (p, t);
        // The gate text names the choice that the dormant target requires. Without a table row it
        // stays empty.
        if (w.gatedOff)
            if (const auto* row = findChoiceGatedTarget (t))
                w.gateText = juce::String (row->label) + " ONLY";
        // Wires are stored by sending slot, then by axis or target. Their position here is the
        // index that wireEndpoints and the hit tests work with.
        wires.push_back (std::move (w));
    };

    for (int m = 0; m < numSlots; ++m)
    {
        if (p.modEngine.slots[(size_t) m].sourceType == talven::sourceXyPad)
        {
            for (int axis = 0; axis < 4; ++axis)
            {
                const int t = p.getXyPadTarget (m, axis);
                if (t >= 0 && t < numTargets)
                    addWire (m, axis, t);
            }
            // Pad routings were added per axis above; going on to the scan below would add those
            // with depth a second time.
            continue;
        }
        for (int t = 0; t < numTargets; ++t)
            if (std::abs (p.getModDepth (m, t)) >= routedDepth)
                addWire (m, -1, t);
    }

    // Ports for incoming wires are added once every wire is known, after any "IN B" input, which
    // therefore comes first. Wires from hidden nodes get no port, so they leave no gap in the
    // spacing.
    for (const auto& w : wires)
        if (w.dstSlot >= 0 && w.dstSlot < (int) sourceNodes.size() && isNodeShown (w.srcSlot))
            sourceNodes[(size_t) w.dstSlot].inputs.push_back ({ w.paramLabel, colourOf (w.srcSlot), w.srcSlot });
}

//==============================================================================
bool FenkModMatrix::isNodeShown (int slot) const
{
    // With showEmpty on, inactive slots are shown too and the processor is not consulted.
    if (showEmpty)
        return true;
    return processor != nullptr && processor->isModSlotActive (juce::jlimit (0, 11, slot));
}

bool FenkModMatrix::wireMatchesFilter (const MmWire& w) const
{
    if (filter.isEmpty())
        return true;
    // Control wires belong to no target section, so a filter admits them only under "MOD".
    if (w.isControlWire())
        return filter == "MOD";
    if (w.target < 0)
        return false;
    return filter == modTargetLabelAt (w.target).section;
}

bool FenkModMatrix::isWireShown (const MmWire& w) const
{
    // The receiving node is not checked here. A control wire into a hidden node passes this test
    // and is dropped by wireEndpoints, which finds no end for it.
    return isNodeShown (w.srcSlot) && wireMatchesFilter (w) && (w.isControlWire() ? layerControl : layerTargets);
}
