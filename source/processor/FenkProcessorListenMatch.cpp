// LISTEN's live timbre match (audio thread) and FREEZE INPUT, which writes the
// matched sound into the patch (message thread).
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkResponseCurve.h"
#include "state/FenkModTargetTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// The LISTEN items in lock-bit order; engine B's parameters add "_b".
constexpr const char* itemIds[FenkListenMatch::itemCount] = { "bright", "soft", "full", "jag",
                                                              "warp", "formant", "air", "weight" };
// Comes right after the item bits 0..7 in the lock mask, so the item order and this bit must stay
// in step with the mask.
constexpr int shapeLockBit = 8;
constexpr int shapeWave = 6, shapeDraw = 7;
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

juce::String engineId (const char* id, int engine)
{
    return engine == 0 ? juce::String (id) : juce::String (id) + "_b";
}

bool engineTakesPart (int target, int engine) noexcept
{
    // Target 0 is the first engine, 1 the second and 2 both.
    return engine == 0 ? (target == 0 || target == 2) : (target == 1 || target == 2);
}

bool isTableTarget (int t) noexcept
{
    return t >= 32 && t <= 69;
}

int choiceIndex (const std::atomic<float>* raw) noexcept
{
    // A missing parameter or a value that is not finite reads as choice 0, since rounding such a
    // value to an integer has no defined result.
    const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}

void setWithGesture (juce::RangedAudioParameter& p, float normalised)
{
    // The begin and end calls bracket the write, so the host sees one complete edit.
    p.beginChangeGesture();
    p.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    p.endChangeGesture();
}
} // namespace

// Resolves names to indices and pointers once, so the audio thread builds no strings and searches
// no parameters. A negative index means there is no such target, and applyListenMatch skips it.
void FenkAudioProcessor::initListenMatch()
{
    auto& m = listenMatch;
    for (int i = 0; i < FenkListenMatch::itemCount; ++i)
        for (int e = 0; e < 2; ++e)
            m.itemTarget[(size_t) i][(size_t) e] = modTargetIndexOf (engineId (itemIds[i], e));
    for (int e = 0; e < 2; ++e)
    {
        m.shapeInfTarget[(size_t) e] = modTargetIndexOf (engineId ("shapeinf", e));
        listenShapeRaw[(size_t) e] = parameters.getRawParameterValue (engineId ("shape", e));
        listenShape2Raw[(size_t) e] = parameters.getRawParameterValue (engineId ("shape2", e));
    }
    playRuntime.playSourceRaw = parameters.getRawParameterValue ("play_source");
}

void FenkAudioProcessor::applyListenMatch (int n) noexcept
{
    auto& rt = listenRuntime;
    auto& m = listenMatch;
    const bool active = listenInput.active.load (std::memory_order_relaxed);

    // FREEZE INPUT wrote the match into the patch: it starts over from no
    // fade and no shape proposal.
    if (m.clearRequest.exchange (false, std::memory_order_acquire))
    {
        rt.matchFade = 0.0f;
        m.proposal = { -1, -1 };
        m.shownShape = { -1, -1 };
        m.blend = { 0.0f, 0.0f };
        for (int e = 0; e < 2; ++e)
        {
            m.publishedProposal[(size_t) e].store (-1, std::memory_order_relaxed);
            m.publishedBlend[(size_t) e].store (0.0f, std::memory_order_relaxed);
        }
        wavetable.pendingShape2A.store (-1, std::memory_order_relaxed);
        wavetable.pendingShape2B.store (-1, std::memory_order_relaxed);
    }

    // The fade and status.
    updateListenInput (n);
    // Switching LISTEN off does not end the work at once: blocks go on until the fade and both
    // blends reach zero, so the sound returns to the patch gradually.
    if (! active && rt.matchFade <= 0.0f && m.blend[0] <= 0.0f && m.blend[1] <= 0.0f)
        return;

    // The smoothed estimates follow the worker's (from the first result on).
    const double sr = sampleRate;
    // The share of the remaining distance covered in this block: 480 samples at 48000 Hz with a
    // speed of 0.1 s give 1 - exp (-0.1), about 0.095. The floor of 0.001 s keeps the divisor
    // above zero.
    const float c = sr > 0.0 ? (float) (1.0 - std::exp (-n / (std::max (0.001f, listenInput.speedSec.load (std::memory_order_relaxed)) * sr)))
                             : 1.0f;
    // Once LISTEN is off the estimates stand still, so the fade-out leaves from the last match
    // instead of chasing new results.
    if (active && listenWorker.hasResult())
    {
        for (int i = 0; i < FenkListenMatch::itemCount; ++i)
        {
            const float target = listenWorker.estimate (i);
            // A value that is not finite would stay in the smoother for good, so the item keeps
            // its last one.
            if (! std::isfinite (target))
                continue;
            m.smoothed[(size_t) i] = m.smoothedValid ? m.smoothed[(size_t) i] + (target - m.smoothed[(size_t) i]) * c
                                                     : target;
        }
        m.smoothedValid = true;
    }
    for (int i = 0; i < FenkListenMatch::itemCount; ++i)
        m.publishedSmoothed[(size_t) i].store (m.smoothed[(size_t) i], std::memory_order_relaxed);

    // Each unlocked item moves its parameter toward the match.
    const float amount = std::clamp (std::isfinite (listenInput.amount.load()) ? listenInput.amount.load() : 0.0f, 0.0f, 1.0f);
    const float depth = amount * rt.matchFade;
    const int engines = std::clamp ((int) listenInput.target.load (std::memory_order_relaxed), 0, 2);
    const auto lockMask = (uint32_t) listenInput.lockMask.load (std::memory_order_relaxed);
    auto& offsets = blockModulator.offsets;
    bool tablesDirty = false;
    // Adds to whatever the block's offsets already hold, so it has to run after they are set up
    // for the block. The live copy is updated by a separate load and store, which is correct only
    // while a single thread writes it.
    auto addOffset = [&] (int t, float e)
    {
        if (t < 0 || t >= (int) offsets.size() || ! std::isfinite (e))
            return;
        if (std::abs (e) > 0.0001f && isTableTarget (t))
            tablesDirty = true;
        offsets[(size_t) t] += e;
        blockModulator.markTouched (t);
        liveOffset[(size_t) t].store (liveOffset[(size_t) t].load (std::memory_order_relaxed) + e, std::memory_order_relaxed);
    };
    auto curvedValue = [this] (int t) { return modTargetRanges.curvedTargetValue (t, modTargetRanges.rawValue (t)); };

    if (m.smoothedValid && depth > 0.0f)
        for (int i = 0; i < FenkListenMatch::itemCount; ++i)
        {
            if ((lockMask >> i & 1u) != 0)
                continue;
            const float estimate = m.smoothed[(size_t) i];
            for (int e = 0; e < 2; ++e)
            {
                const int t = m.itemTarget[(size_t) i][(size_t) e];
                if (! engineTakesPart (engines, e) || t < 0)
                    continue;
                float offset = 0.0f;
                // With a response curve the offset has to be found in knob travel. With the knob
                // at g = 0.4, the matching position at 0.6 and a depth of 0.5, it is 0.1; a target
                // that takes offsets in its own units, with a range of 0..10, gets 1.0.
                const auto& r = modTargetRanges.at (t);
                if (modTargetRanges.hasActiveCurve (t) && r.hasParameter)
                {
                    // Through the response curve: the knob position whose
                    // curved value is the estimate, nearest the present one.
                    const float g = r.range.convertTo0to1 (std::clamp (modTargetRanges.rawValue (t), r.range.start, r.range.end));
                    const float h = std::clamp (r.range.convertTo0to1 (std::clamp (estimate, r.range.start, r.range.end)), 0.0f, 1.0f);
                    const float inverse = fenkcurve::invertCurveTable (r.curveParam->getCurveTable(), h, g);
                    offset = (inverse - g) * depth * (r.normalisedOffsets ? 1.0f : r.range.end - r.range.start);
                }
                else
                {
                    // Measured from the parameter's own value, not from the modulated one, so
                    // other modulation stays on top of the match. An estimate of 0.8 against 0.5
                    // at depth 0.5 adds 0.15.
                    offset = (estimate - curvedValue (t)) * depth;
                }
                addOffset (t, offset);
            }
        }

    // Shape: the worker's steady shape is proposed as each engine's
    // second shape and the blend moves toward it.
    const int stable = listenWorker.stableShape();
    for (int e = 0; e < 2; ++e)
    {
        const int shape = choiceIndex (listenShapeRaw[(size_t) e]);
        const int shape2 = choiceIndex (listenShape2Raw[(size_t) e]);
        // Nothing is proposed when the engine's first shape already is the steady one, nor when
        // its second shape is set to one of the two choices named above, which are left as they
        // are.
        const bool wants = active && engineTakesPart (engines, e) && (lockMask >> shapeLockBit & 1u) == 0
                           && stable >= 0 && shape2 != shapeWave && shape2 != shapeDraw && shape != stable;
        m.proposal[(size_t) e] = wants ? stable : -1;
        // Nears 1 while a proposal stands and 0 otherwise. The approach to 0 would go on for a
        // very long time, so the next test cuts it off below 0.0001; the early return and the
        // release of the shown shape both wait for an exact 0.
        m.blend[(size_t) e] += ((wants ? 1.0f : 0.0f) - m.blend[(size_t) e]) * c;
        if (m.blend[(size_t) e] < 1.0e-4f && ! wants)
            m.blend[(size_t) e] = 0.0f;
        // The tables keep the proposed shape while its blend fades out.
        const int shown = wants ? stable : (m.blend[(size_t) e] > 0.0f ? m.shownShape[(size_t) e] : -1);
        // Also true when the shape goes back to -1, so the tables are redone once more without it.
        if (shown != m.shownShape[(size_t) e])
            tablesDirty = true;
        m.shownShape[(size_t) e] = shown;
        (e == 0 ? wavetable.pendingShape2A : wavetable.pendingShape2B).store (shown, std::memory_order_relaxed);
        m.publishedProposal[(size_t) e].store (m.proposal[(size_t) e], std::memory_order_relaxed);
        m.publishedBlend[(size_t) e].store (m.blend[(size_t) e], std::memory_order_relaxed);

        const int t = m.shapeInfTarget[(size_t) e];
        if (t >= 0)
        {
            // Brings the parameter to the blend at full amount and fade: a blend of 0.75 over a
            // value of 0.25 adds 0.5. With the blend at 0 and nothing wanted no offset is added;
            // otherwise the patch's own setting would be pulled to 0.
            const float g = amount * rt.matchFade * (m.blend[(size_t) e] - curvedValue (t));
            if (m.blend[(size_t) e] > 0.0f || wants)
                addOffset (t, g);
        }
    }

    // Only ever raises the flag, so a mark set earlier in the block by other modulation is kept.
    if (tablesDirty)
        blockModulation.wavetableModulated = true;
}

//==============================================================================
void FenkAudioProcessor::freezeListenInput()
{
    auto& m = listenMatch;
    undoManager.beginNewTransaction ("FREEZE INPUT");

    const float amountValue = listenInput.amount.load();
    const float a = std::clamp (std::isfinite (amountValue) ? amountValue : 0.0f, 0.0f, 1.0f);
    const int engines = std::clamp ((int) listenInput.target.load(), 0, 2);
    const auto lockMask = (uint32_t) listenInput.lockMask.load();
    juce::StringArray changed;

    // Works on normalised values and covers only the part that the amount asks for: from 0.2
    // toward 0.8 at amount 0.5 gives 0.5. The fade is left out, so freezing early in the fade-in
    // still writes the full share.
    auto moveToward = [&] (const juce::String& id, float v)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (id));
        if (p == nullptr || ! std::isfinite (v))
            return;
        const float current = p->getValue();
        setWithGesture (*p, std::clamp (current + (v - current) * a, 0.0f, 1.0f));
        changed.add (id);
    };

    for (int i = 0; i < FenkListenMatch::itemCount; ++i)
    {
        if ((lockMask >> i & 1u) != 0)
            continue;
        // Reads the published atomic copy, because m.smoothed itself is written by the audio
        // thread.
        const float v = m.publishedSmoothed[(size_t) i].load (std::memory_order_relaxed);
        for (int e = 0; e < 2; ++e)
            if (engineTakesPart (engines, e))
                moveToward (engineId (itemIds[i], e), v);
    }
    if ((lockMask >> shapeLockBit & 1u) == 0)
        for (int e = 0; e < 2; ++e)
        {
            const int proposal = m.publishedProposal[(size_t) e].load (std::memory_order_relaxed);
            if (! engineTakesPart (engines, e) || proposal < 0)
                continue;
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (engineId ("shape2", e))))
            {
                // A choice has no in-between values, so the shape is written whole; the amount
                // takes effect through the "shapeinf" value that follows.
                setWithGesture (*p, p->convertTo0to1 ((float) proposal));
                changed.add (engineId ("shape2", e));
            }
            moveToward (engineId ("shapeinf", e), m.publishedBlend[(size_t) e].load (std::memory_order_relaxed));
            // Marks the proposal as used, so a second freeze before the next audio block does not
            // write it again.
            m.publishedProposal[(size_t) e].store (-1, std::memory_order_relaxed);
        }

    // The changed values enter the parameter tree now, inside this undo
    // step (the value tree state would copy them from its timer later, as a
    // change of its own).
    for (auto child : parameters.state)
    {
        if (! child.hasType (paramType) || ! changed.contains (child.getProperty (idKey).toString()))
            continue;
        // The raw value is in the parameter's own units, as the tree stores it, and passing the
        // undo manager makes the change part of the step.
        if (const auto* raw = parameters.getRawParameterValue (child.getProperty (idKey).toString()))
            child.setProperty (valueKey, raw->load(), &undoManager);
    }
    // Closes the FREEZE INPUT step, so the user's next edit is undone separately.
    undoManager.beginNewTransaction();

    // The live offsets, the proposals and the fade clear on the audio
    // thread's next block; listening stops and the engines rebuild.
    m.clearRequest.store (true, std::memory_order_release);
    listenInput.active.store (false);
    tableGenerator.requestRegeneration();
}
