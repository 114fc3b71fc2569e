#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The TIME-remap settings of one routing (MOD slot x target): a TIME curve
// whose value scales the routing's depth while its position runs through a
// cycle given by a clock (SYNC bars or RATE seconds, optionally restarted by
// notes) or by another MOD slot's output. The processor keeps one per
// routing; the mod matrix and draw editor edit copies; the state stores them
// as properties of the routing's "r" child. Message thread only.
namespace fenkremaptime
{
struct Cfg
{
    bool timeOn = false;      // "tmode": the TIME curve is active
    juce::String curveText;   // "tm": the TIME curve (curve text)
    int syncOn = 1;           // "tsync": 1 = cycle of syncNum / syncDen bars, 0 = rate seconds
    int syncNum = 1;          // "tnum": 1..99
    int syncDen = 1;          // "tden": 1..99
    float rate = 2.0f;        // "trate": cycle length in seconds without SYNC, 0.05..60
    bool retrig = false;      // "tretrig": the cycle restarts on notes
    bool both = false;        // "tmode" 2: VALUE curve and TIME curve together
    bool firstKey = false;    // "tretrig" 2: restart only on the first key after all were released
    int timeSource = -1;      // "tsrc": -1 the clock, 0..11 the MOD slot giving the position

    static constexpr int minSync = 1, maxSync = 99;
    static constexpr float minRate = 0.05f, maxRate = 60.0f;

    Cfg() = default;
    Cfg (const Cfg&) = default;
    Cfg& operator= (const Cfg&) = default;

    bool operator== (const Cfg& o) const noexcept
    {
        return timeOn == o.timeOn && curveText == o.curveText && syncOn == o.syncOn
            && syncNum == o.syncNum && syncDen == o.syncDen && rate == o.rate
            && retrig == o.retrig && both == o.both && firstKey == o.firstKey
            && timeSource == o.timeSource;
    }
    bool operator!= (const Cfg& o) const noexcept { return ! (*this == o); }

    // The MOD slot (0..11) whose output drives the position, or -1 for the
    // clock. A stored source of 12 or more is kept as read but never names a
    // slot: use this, not timeSource, to index slot arrays.
    int timeSourceSlot() const noexcept { return timeSource >= 0 && timeSource < 12 ? timeSource : -1; }
};

// The property names of a routing's "r" child.
namespace ids
{
const juce::Identifier tmode ("tmode"), tm ("tm"), tsync ("tsync"), tnum ("tnum"),
                       tden ("tden"), trate ("trate"), tretrig ("tretrig"), tsrc ("tsrc");
}

// The normal form a Cfg is stored and compared in: BOTH implies TIME on,
// no retrig implies no first-key, and an inactive Cfg holding the flat TIME
// curve is the default Cfg.
Cfg normaliseCfg (const Cfg& cfg);

// Writes the properties into a routing's "r" tree through the undo manager
// (may be null). A Cfg that is off with no curve writes nothing (and removes
// time-remap properties the tree may still hold).
void writeCfg (const Cfg& cfg, juce::ValueTree& tree, juce::UndoManager* undoManager);

// Reads a Cfg from a routing's "r" tree, clamping every number; the default
// when the tree holds neither "tmode" nor "tm".
Cfg readCfg (const juce::ValueTree& tree);
} // namespace fenkremaptime
