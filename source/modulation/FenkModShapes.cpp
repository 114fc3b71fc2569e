#include "modulation/FenkModShapes.h"

#include "modulation/FenkMsegModel.h"

FenkModShapes::FenkModShapes() : msegTables (std::make_unique<FenkMsegTable[]> ((size_t) (numSlots * msegBuffers)))
{
    resetPads();
    resetEnvShapes();

    // Until a curve is loaded every slot plays the ramp, in both buffers.
    for (int i = 0; i < numSlots * msegBuffers; ++i)
    {
        auto& table = msegTables[(size_t) i];
        renderMsegTable (builtinMsegText (2), table.points, table.loopStart, table.loopEnd);
    }
}

void FenkModShapes::resetPads() noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        xyPadX[(size_t) s] = 0.5f;
        xyPadY[(size_t) s] = 0.5f;
    }
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < padEdges; ++k)
        {
            xyPadTargets[s][k] = -1;
            xyPadEdgePositive[s][k] = true;
        }
}

void FenkModShapes::resetEnvShapes() noexcept
{
    for (int i = 0; i < envelopeCount; ++i)
        envelope (i) = FenkEnvShape();
}

FenkEnvShape& FenkModShapes::envelope (int index) noexcept
{
    switch (index)
    {
        case 0: return ampEnv;
        case 1: return filterEnv;
        case 2: return filter2Env;
        default: return modEnv[(size_t) juce::jlimit (0, numSlots - 1, index - 3)];
    }
}

const FenkEnvShape& FenkModShapes::envelope (int index) const noexcept
{
    return const_cast<FenkModShapes*> (this)->envelope (index);
}

juce::Identifier FenkModShapes::envelopeName (int index)
{
    switch (index)
    {
        case 0: return "amp";
        case 1: return "filter";
        case 2: return "filter2";
        default: return juce::Identifier ("mod" + juce::String (juce::jlimit (0, numSlots - 1, index - 3)));
    }
}

void FenkModShapes::rebuildMsegTable (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;

    // Sequentially consistent with acquireAudioMsegTables: the audio thread
    // only reads a buffer after it has named it in msegAudioTable and then
    // seen it still active, and the buffer written here is neither.
    const int a = msegActiveTable[(size_t) slot].load();
    const int r = msegAudioTable[(size_t) slot].load();
    int w = 0;
    while (w == a || w == r)
        ++w;
    auto& table = msegBuffer (slot, w);

    // A slot without a curve of its own plays the rising ramp over the whole cycle.
    FenkMsegModel model;
    const auto text = msegText[(size_t) slot].get();
    const auto& source = text.isNotEmpty() && parseMsegText (text, model) ? text : builtinMsegText (2);
    renderMsegTable (source, table.points, table.loopStart, table.loopEnd);
    for (auto& v : table.points)
        v = juce::jlimit (0.0f, 1.0f, v);

    msegActiveTable[(size_t) slot].store (w);
}

const FenkMsegTable& FenkModShapes::activeMsegTable (int slot) const noexcept
{
    const int s = juce::jlimit (0, numSlots - 1, slot);
    return msegBuffer (s, juce::jlimit (0, msegBuffers - 1, (int) msegActiveTable[(size_t) s].load()));
}

void FenkModShapes::acquireAudioMsegTables() noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        auto& active = msegActiveTable[(size_t) s];
        int taken = active.load();
        for (;;)
        {
            // The mark the audio thread already shows needs no second store.
            if (msegAudioTable[(size_t) s].load() != taken)
                msegAudioTable[(size_t) s].store (taken);
            const int now = active.load();
            if (now == taken)
                break;
            taken = now;
        }
    }
}

bool FenkModShapes::audioMsegTablesCurrent() const noexcept
{
    for (int s = 0; s < numSlots; ++s)
        if (msegActiveTable[(size_t) s].load() != msegAudioTable[(size_t) s].load (std::memory_order_relaxed))
            return false;
    return true;
}

const FenkMsegTable& FenkModShapes::audioMsegTable (int slot) const noexcept
{
    const int s = juce::jlimit (0, numSlots - 1, slot);
    return msegBuffer (s, juce::jlimit (0, msegBuffers - 1, (int) msegAudioTable[(size_t) s].load (std::memory_order_relaxed)));
}
