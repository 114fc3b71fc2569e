/*
 * Fades the output to silence around a state change and back in afterwards. begin raises a request
 * count and waits for step to acknowledge it; step fades out, acknowledges, and holds until end
 * has marked that same request and the tables are ready, or the hold times out.
 */
#include "state/FenkStateSwap.h"

#include <juce_core/juce_core.h>

#include <cmath>

void FenkStateSwapGate::begin (uint32_t lastBlockMillis) noexcept
{
    const uint32_t now = juce::Time::getMillisecondCounter();
    const bool recent = lastBlockMillis != 0 && (int64_t) now - (int64_t) lastBlockMillis < recentBlockMs;

    const int32_t n = swapRequestCount.fetch_add (1) + 1;
    // Request counts start at 1, so a cleared marker matches no request until end stores the new
    // one.
    swapEndMarker.store (0);

    if (! recent)
        return;
    // The counter is compared by signed difference, so its wrap is harmless.
    while (swapAckCount.load() != n)
    {
        // On timeout the caller goes on with its change, whether or not silence was reached.
        if ((int32_t) (juce::Time::getMillisecondCounter() - now) >= (int32_t) ackWaitMs)
            break;
        juce::Thread::sleep (1);
    }
}

void FenkStateSwapGate::end (int32_t requiredGeneration) noexcept
{
    // The generation first: the audio thread reads the marker, then trusts it.
    swapRequiredGeneration.store (requiredGeneration, std::memory_order_release);
    swapEndMarker.store (swapRequestCount.load(), std::memory_order_release);
}

void FenkStateSwapGate::step (double sampleRate, juce::AudioBuffer<float>& buffer, int numSamples,
                              const Tables& tables) noexcept
{
    // A rate of 0 makes each fade a single step and the hold limit zero samples.
    const double sr = std::isfinite (sampleRate) ? sampleRate : 0.0;
    const int32_t requestNow = swapRequestCount.load (std::memory_order_acquire);
    const bool newRequest = requestNow != swapSeenRequest;
    if (newRequest)
        swapSeenRequest = requestNow;

    // Taken from the previous block, so the acknowledgement follows only after a block that ended
    // in silence.
    const bool atTarget = gateAtTarget;
    const auto tablesReady = [&]
    {
        if (swapEndMarker.load (std::memory_order_acquire) != swapSeenRequest)
            return false;
        if (tables.pendingSet || tables.crossfadePosition < 1.0f)
            return false;
        const int32_t required = swapRequiredGeneration.load (std::memory_order_acquire);
        return tables.isComplete == nullptr || tables.isComplete (tables.generator, required);
    };
    // At 48 kHz this is 9600 held samples; it ends the hold even if end was never called.
    const bool heldLongEnough = gateHeldSamples >= (int64_t) (0.2 * sr);

    const auto startFade = [this, sr] (float target, double seconds)
    {
        gateTarget = target;
        const float size = (float) (1.0 / juce::jmax (1.0, seconds * sr));
        // At 48 kHz the 5 ms fade-out takes 240 samples from full gain.
        gateStep = target > 0.5f ? size : -size;
    };

    // A request restarts the fade-out from any state, beginning at the present gain, so
    // interrupting a fade-in causes no jump.
    if (newRequest)
    {
        gateState = fadingOut;
        startFade (0.0f, 0.005);
        gateHeldSamples = 0;
    }
    else if (gateState == fadingOut && atTarget)
    {
        gateState = holding;
        swapAckCount.store (swapSeenRequest, std::memory_order_release);
        gateHeldSamples = 0;
    }
    else if (gateState == holding && (tablesReady() || heldLongEnough))
    {
        gateState = fadingIn;
        startFade (1.0f, 0.010);
    }
    else if (gateState == fadingIn && atTarget)
    {
        gateState = idle;
    }

    const int n = juce::jmax (0, numSamples);
    if (gateState == holding)
        gateHeldSamples += n;
    if (gateState == idle)
        return;

    bool reached = gateGain == gateTarget;
    const int samples = juce::jmin (n, buffer.getNumSamples());
    const int channels = buffer.getNumChannels();
    for (int i = 0; i < samples; ++i)
    {
        if (! reached)
        {
            gateGain += gateStep;
            if ((gateStep >= 0.0f && gateGain >= gateTarget) || (gateStep <= 0.0f && gateGain <= gateTarget))
            {
                // Landing exactly on the target is what lets the equality test above recognise a
                // finished fade.
                gateGain = gateTarget;
                reached = true;
            }
        }
        for (int ch = 0; ch < channels; ++ch)
            buffer.getWritePointer (ch)[i] *= gateGain;
    }
    gateAtTarget = reached;
}
