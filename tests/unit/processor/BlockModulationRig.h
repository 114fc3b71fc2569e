#pragma once

// The block modulation's test rig: one processor's modulation inputs with
// its MOD slots set by hand.
#include "processor/FenkAudioProcessor.h"

#include <memory>

namespace fenktest
{
// A processor whose slots are set by hand: each slot's block value and gain
// are written into its runtime, then the block modulation alone is evaluated.
struct BlockModulationRig
{
    BlockModulationRig()
    {
        p->prepareToPlay (48000.0, 512);
        p->modEngine.active.fill (false);
    }
    void slot (int s, float value, bool bipolar, float gain = 1.0f, int source = talven::sourceLfo)
    {
        p->modEngine.active[(size_t) s] = true;
        p->modEngine.slots[(size_t) s].sourceType = source;
        p->modEngine.slots[(size_t) s].bipolar = bipolar;
        p->modEngine.runtime[(size_t) s].output = value;
        p->modEngine.runtime[(size_t) s].globalGain = gain;
    }
    void route (int s, int t, float depth) { p->modEngine.depth[(size_t) s][(size_t) t] = depth; }
    FenkBlockModulator::Inputs inputs (bool snap = false, bool filter2 = false)
    {
        FenkBlockModulator::Inputs in;
        in.engine = &p->modEngine;
        in.slots = &p->modBlock;
        in.ranges = &p->modTargetRanges;
        in.remaps = &p->routeRemaps;
        in.shapes = &p->modShapes;
        in.liveOffset = p->liveOffset.data();
        in.filter2Active = filter2;
        in.ecoMode = eco;
        in.snap = snap;
        return in;
    }
    void evaluate (bool snap = false, bool filter2 = false) { evaluate (inputs (snap, filter2)); }
    void evaluate (const FenkBlockModulator::Inputs& in) { m().evaluate (in); }
    FenkBlockModulator& m() { return p->blockModulator; }
    float offset (int t) { return m().offsets[(size_t) t]; }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    bool eco = false;
};
} // namespace fenktest
