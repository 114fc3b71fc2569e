// Counts heap allocations made on the calling thread while processBlock runs.
// The global operator new of the test binary is replaced here: it counts only
// while this thread's flag is set and otherwise forwards to malloc.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (ProcessBlockAllocation, NoAllocationForBlocksUpToThePreparedSize)
{
    // The counter sees allocations at all.
    allocationCount = 0;
    countingAllocations = true;
    auto probe = std::make_unique<int> (1);
    countingAllocations = false;
    ASSERT_EQ (allocationCount, 1);
    probe.reset();

    FenkAudioProcessor p;
    const int block = 512;
    p.setPostBypass (3, false, nullptr);
    p.prepareToPlay (48000.0, block);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);

    // Warm up: the first blocks may pick up a table set.
    for (int k = 0; k < 8; ++k)
    {
        midi.clear();
        p.processBlock (buffer, midi);
    }

    long counted = 0;
    const int sizes[] = { 512, 1, 17, 300, 512 };
    for (int k = 0; k < 40; ++k)
    {
        const int n = sizes[k % 5];
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        if (k % 4 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100), 0);
        if (k % 4 == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + k - 2), n / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, k), 0);
        allocationCount = 0;
        countingAllocations = true;
        p.processBlock (buffer, midi);
        countingAllocations = false;
        counted += allocationCount;
    }
    EXPECT_EQ (counted, 0);
}
