#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>

// The audio callback's running values between blocks
// (source/processor/FenkAudioCallback.cpp, source/processor/FenkBlockSettings.cpp).
struct FenkBlockRunState
{
    float delayKeyRatio = 1.0f;                        // kept between blocks
    std::atomic<juce::int32> tableRegenerationCount { 0 };
    bool tableRequestPending = false;                  // offline: the previous block's pending flag
    juce::int64 tableBlockCounter = 0;                 // samples since prepare
    std::atomic<juce::uint32> blockTimeStamp { 0 };   // ms counter at the block start
    std::atomic<bool> resetRequest { false };         // set by the editor: a panic reset next block
    // MOD state resets the message thread asks for (bits as
    // FenkAudioProcessor::comparatorResetBit describes), applied at block start.
    std::atomic<std::uint64_t> modResetRequests { 0 };
    std::atomic<bool> monoFoldSwitch { false };       // the POST panel's MONO switch
    int blockLength = 1;                              // at least 1
    std::atomic<juce::int64> sampleCounter { 0 };     // samples since the first block
    double blockSecondsTotal = 0.0;
    std::atomic<juce::int32> tableWaitTimeouts { 0 };
    int workLength = 8192;                            // max (8192, block) of the last prepare
    int idleLimit = 88200, idleRefreshInterval = 2646, idleRefreshCount = 2646;
    float tableCrossfadeStep = 1.0f / 1102.5f;
};
