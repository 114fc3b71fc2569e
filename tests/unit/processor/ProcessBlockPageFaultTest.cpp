// Page faults on the calling thread while processBlock runs: memory the audio
// thread writes first must be committed while the processor is prepared.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"

#include <sys/resource.h>

#include <memory>

namespace
{
long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// An instance playing 4 notes x 16 unison voices through filter 1 of `type`,
// prepared at 48 kHz in 512-sample blocks, with its first table set.
std::unique_ptr<FenkAudioProcessor> preparedInstance (float type)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    fenktest::setPlain (*p, "univoices", 16.0f);
    fenktest::setPlain (*p, "filttype", type);
    p->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
    return p;
}

// The page faults of the block that starts the notes.
long faultsOfFirstNoteBlock (FenkAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < 4; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * n, (juce::uint8) 100), 0);
    buffer.clear();
    const long before = threadPageFaults();
    p.processBlock (buffer, midi);
    return threadPageFaults() - before;
}
} // namespace

// A fresh instance's first LADDER block writes the filter block's rows
// (about 140 KB) for the first time. The code it runs is paged in by a first
// instance, which stays alive so that the second one's memory is its own.
TEST (ProcessBlockPageFaults, FirstLadderBlockOfAFreshInstanceFindsItsWorkingMemoryCommitted)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "skipped under ThreadSanitizer: the block also faults in the sanitizer's own shadow and "
                    "trace pages (over a hundred), which are not the instance's memory";
#endif
    const float ladder = 4.0f;
    auto warm = preparedInstance (ladder);
    faultsOfFirstNoteBlock (*warm);
    auto fresh = preparedInstance (ladder);
    // A few faults of the system's own (a code page, a stack page) are not
    // the instance's; uncommitted rows take dozens.
    EXPECT_LE (faultsOfFirstNoteBlock (*fresh), 4);
}
