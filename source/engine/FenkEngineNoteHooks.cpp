#include "engine/FenkEngineNoteHooks.h"

#include <algorithm>
#include <cmath>

FenkEngineNoteHooks::FenkEngineNoteHooks (FenkTableGenerator& g, const SlotArray& s, const ActiveArray& a) noexcept
    : generator (g), slots (s), active (a)
{
}

void FenkEngineNoteHooks::setVoiceFrequencies (FenkVoice& v, double start, double target, bool glide,
                                               double sampleRate) noexcept
{
    FenkNoteHooks::setVoiceFrequencies (v, start, target, glide, sampleRate);
    v.carrierMip = fenkwave::mipPairForFrequency (std::max (start, target), sampleRate);
}

bool FenkEngineNoteHooks::noteTimeValue (int context, int slot, const FenkVoice& v, const NoteTime& t,
                                         float& value) noexcept
{
    switch (context)
    {
        case 0: value = t.velocity < 0.0f ? 0.0f : std::min (t.velocity, 1.0f); return true;
        case 1: value = std::clamp ((float) (t.note - 60) / 36.0f, -1.0f, 1.0f); return true;
        case 2:
        {
            const float u = std::min (slotRandom[(size_t) slot].nextFloat(), 0.99999988f);
            value = 2.0f * u - 1.0f;
            return true;
        }
        case 9: value = t.alternateSign; return true;
        case 13: value = std::clamp ((float) t.voiceIndex / 16.0f, 0.0f, 1.0f); return true;
        case 14: value = std::clamp (v.unisonPosition, -1.0f, 1.0f); return true;
        case 15: value = std::clamp ((float) (t.note - t.previousNote) / 24.0f, -1.0f, 1.0f); return true;
        default: return false;
    }
}

void FenkEngineNoteHooks::latchNoteContexts (FenkVoice& v, const NoteTime& t) noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        if (! active[(size_t) s])
            continue;
        const auto& slot = slots[(size_t) s];
        const bool perVoice = slot.perVoice != 0;

        if (slot.sourceType == talven::sourceContext && perVoice)
        {
            float value = 0.0f;
            if (! noteTimeValue (slot.contextSource, s, v, t, value))
                value = 0.0f;
            v.contextLatch[(size_t) s] = value;
        }
        if (slot.sourceType == talven::sourcePlay && perVoice)
            v.contextLatch[(size_t) s] = v.playValues[(size_t) std::clamp (slot.playOutput, 0, 4)];

        if (slot.inputBType == 2)
        {
            float value = 0.0f;
            if (noteTimeValue (slot.inputBContext, s, v, t, value))
                v.inputBLatch[(size_t) s] = value;
        }
    }
}

void FenkEngineNoteHooks::restartVoiceModulation (FenkVoice& v, bool monoMode, bool wasSounding) noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        if (! active[(size_t) s])
            continue;
        const auto& slot = slots[(size_t) s];
        const bool perVoice = slot.perVoice != 0;
        switch (slot.sourceType)
        {
            case talven::sourceEnv:
            {
                // A mono voice that still sounds keeps its MOD ENV levels.
                auto& env = v.modEnvs[(size_t) s];
                if (! monoMode || ! wasSounding)
                    env.clear();
                env.gateOn();
                break;
            }
            case talven::sourcePachinko:
                if (perVoice)
                {
                    auto& p = v.pachinko[(size_t) s];
                    p.clear();
                    p.random.setSeed (seeds.nextInt64());
                }
                break;
            case talven::sourceMseg:
                if (perVoice)
                    v.msegPhases[(size_t) s] = 0.0;
                break;
            default:
                break;
        }
    }
}

void FenkEngineNoteHooks::releaseVoiceModulation (FenkVoice& v) noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = slots[(size_t) s];
        if (active[(size_t) s] && slot.sourceType == talven::sourceEnv && slot.envMode != AhdsrParams::oneShotMode)
            v.modEnvs[(size_t) s].gateOff (AhdsrParams::sustainMode);
    }
}
