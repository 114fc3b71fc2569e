// The curve and model texts the host's save thread reads while the editor
// writes them: every copy is a whole text, old or new.
#include <gtest/gtest.h>

#include "modulation/FenkGuardedText.h"
#include "processor/FenkAudioProcessor.h"

#include <atomic>
#include <thread>

// A copy owns its text: clearing b must leave a as it was.
TEST (GuardedText, CopiesAndAssignmentsBehaveAsAString)
{
    FenkGuardedText a;
    EXPECT_TRUE (a.isEmpty());
    a = juce::String ("N 0,0 1,1");
    FenkGuardedText b (a);
    EXPECT_EQ (b.get(), "N 0,0 1,1");
    b.clear();
    EXPECT_TRUE (b.isEmpty());
    EXPECT_TRUE (a.isNotEmpty());
    b = a;
    const juce::String asString = b;
    EXPECT_EQ (asString, "N 0,0 1,1");
}

TEST (GuardedText, TheSaveThreadReadsWholeMsegTextsWhileTheEditorWritesThem)
{
    FenkAudioProcessor p;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    std::thread saver ([&]
    {
        while (! stop.load())
        {
            juce::ValueTree scratch ("FENK");
            p.writeModMsegsTree (scratch, nullptr);
            // Every text written below starts with this prefix, so a model without it counts as
            // torn.
            for (const auto& m : scratch.getChildWithName ("modMsegs"))
                if (! m.getProperty ("model").toString().startsWith ("N 0.0000,"))
                    ++torn;
            ++reads;
        }
    });
    // Goes on past 3000 writes until 20 reads are done, so a saver thread that starts late still
    // overlaps the writing. For example, i = 15 writes slot 3 with the value 1.
    for (int i = 0; i < 3000 || reads.load() < 20; ++i)
        p.modShapes.msegText[(size_t) (i % 12)] = "N 0.0000," + juce::String (i % 7) + " 1.0000,1.0000 | 0.0000 | 1";
    stop = true;
    // The join comes before the count is read and before the processor the thread uses is
    // destroyed.
    saver.join();
    EXPECT_EQ (torn.load(), 0);
}
