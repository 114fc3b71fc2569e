/*
 * Turns note events into changes of modulation state, driven by the MOD slot settings. Two kinds
 * of state are written: the voice's own latches, envelopes and phases, and the slot runtime that
 * the global slots share. Each loop over the slots skips the inactive ones, so their state stays
 * as it was. Random draws advance generators that persist from note to note, so the number and
 * order of draws decide later values.
 */
#include "engine/FenkEngineNoteHooks.h"

#include <algorithm>
#include <cmath>

// Keeps references, not copies: the arrays and settings must outlive this object, and a changed
// setting is seen at the next note event.
FenkEngineNoteHooks::FenkEngineNoteHooks (FenkTableGenerator& g, const SlotArray& s, const ActiveArray& a,
                                          RuntimeArray& rt, const FenkRenderSettings& r) noexcept
    : generator (g), slots (s), active (a), runtime (rt), render (r)
{
}

void FenkEngineNoteHooks::setVoiceFrequencies (FenkVoice& v, double start, double target, bool glide,
                                               double sampleRate) noexcept
{
    FenkNoteHooks::setVoiceFrequencies (v, start, target, glide, sampleRate);
    FenkVoiceRender::chooseVoiceMipLevels (v, render, sampleRate, true);
}

bool FenkEngineNoteHooks::noteTimeValue (int context, int slot, const FenkVoice& v, const NoteTime& t,
                                         float& value) noexcept
{
    switch (context)
    {
        case 0: value = t.velocity < 0.0f ? 0.0f : std::min (t.velocity, 1.0f); return true;
        // Note 60 gives 0, and three octaves reach the limits: note 78 gives 18 / 36 = 0.5, note
        // 96 and above 1.
        case 1: value = std::clamp ((float) (t.note - 60) / 36.0f, -1.0f, 1.0f); return true;
        case 2:
        {
            // Every call draws anew, so a slot that uses this context both as its source and as
            // input B latches two different values. The cap keeps the result below 1.
            const float u = std::min (slotRandom[(size_t) slot].nextFloat(), 0.99999988f);
            value = 2.0f * u - 1.0f;
            return true;
        }
        case 9: value = t.alternateSign; return true;
        case 13: value = std::clamp ((float) t.voiceIndex / 16.0f, 0.0f, 1.0f); return true;
        case 14: value = std::clamp (v.unisonPosition, -1.0f, 1.0f); return true;
        // An octave up from the previous note gives 12 / 24 = 0.5; leaps beyond two octaves are
        // limited.
        case 15: value = std::clamp ((float) (t.note - t.previousNote) / 24.0f, -1.0f, 1.0f); return true;
        // Leaves value untouched, so the caller decides what a false result means.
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
            // A context without a note-time value latches 0 here, replacing what an earlier note
            // left.
            if (! noteTimeValue (slot.contextSource, s, v, t, value))
                value = 0.0f;
            v.contextLatch[(size_t) s] = value;
        }
        if (slot.sourceType == talven::sourcePlay && perVoice)
            v.contextLatch[(size_t) s] = v.playValues[(size_t) std::clamp (slot.playOutput.load(), 0, 4)];

        // Unlike the two latches above, this one does not ask for perVoice, and on false it keeps
        // the old latch.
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
                // Gated on in either case: only the clearing depends on mono mode.
                env.gateOn();
                break;
            }
            case talven::sourcePachinko:
                if (perVoice)
                {
                    auto& p = v.pachinko[(size_t) s];
                    p.clear();
                    // A fresh seed at each restart keeps voices of the same slot from repeating
                    // one random sequence.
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
        // One-shot envelopes ignore the note-off; the other modes, loop included, are released
        // with sustainMode.
        if (active[(size_t) s] && slot.sourceType == talven::sourceEnv && slot.envMode != AhdsrParams::oneShotMode)
            v.modEnvs[(size_t) s].gateOff (AhdsrParams::sustainMode);
    }
}

void FenkEngineNoteHooks::restartGlobalModulation (bool legato) noexcept
{
    const auto restart = [this] (int s) noexcept {
        auto& rt = runtime[(size_t) s];
        rt.phase = 0.0;
        if (talven::isRandomLfoShape (rt.lfoShape))
        {
            rt.lfoRandom.prev = talven::drawBipolar (rt.random);
            rt.lfoRandom.next = talven::drawBipolar (rt.random);
        }
    };
    // The anchor as the restarts read it: above 3 is AUTO, SONG POSITION
    // without sync is AUTO.
    const auto anchorOf = [this] (int s) noexcept {
        // Serves the clocked sources as well as MSEG. Negative values also become 0.
        const int a = slots[(size_t) s].msegAnchor;
        const int anchor = a < 0 || a > 3 ? 0 : a;
        return anchor == 2 && ! runtime[(size_t) s].syncOn ? 0 : anchor;
    };
    const auto clocked = [] (int type) noexcept {
        return type == talven::sourceLfo || type == talven::sourceStep || type == talven::sourcePachinko;
    };

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& st = slots[(size_t) s];
        if (! active[(size_t) s] || st.perVoice != 0)
            continue;
        const int anchor = anchorOf (s);
        const bool loop = st.envMode == AhdsrParams::loopMode;
        // Anchor 1 restarts a looped MSEG whatever its trigger, an unlooped one only with trigger
        // 0; anchor 0 restarts just the unlooped one with trigger 0. Legato prevents both.
        if (st.sourceType == talven::sourceMseg)
        {
            // Only the phase: no random draw.
            if (! legato && ((anchor == 1 && (loop || st.msegTrigger == 0)) || (anchor == 0 && ! loop && st.msegTrigger == 0)))
                runtime[(size_t) s].phase = 0.0;
        }
        else if (clocked (st.sourceType) && anchor == 1 && ! legato)
            restart (s);
    }

    // RETRIG restarts on every note-on, chords included.
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& st = slots[(size_t) s];
        // This pass also takes per-voice slots and ignores legato. A slot restarted above can
        // restart again, which draws two more values for a random shape.
        if (! active[(size_t) s] || ! runtime[(size_t) s].retrigger)
            continue;
        const bool mseg = st.sourceType == talven::sourceMseg;
        // A global unlooped MSEG with a nonzero trigger keeps its phase even with RETRIG on.
        if (mseg && st.perVoice == 0 && st.envMode != AhdsrParams::loopMode && st.msegTrigger != 0)
            continue;
        if (clocked (st.sourceType) || mseg)
        {
            const int anchor = anchorOf (s);
            // Global slots on anchor 2 or 3 keep their phase; anchor 2 without sync reads as 0 and
            // does restart.
            if (st.perVoice == 0 && (anchor == 2 || anchor == 3))
                continue;
        }
        restart (s);
    }
}
