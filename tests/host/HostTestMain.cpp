#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "../support/FenkPrivateHome.h"
#include "../support/FenkKeepXlibLoaded.h"

// The host test's cases run in parallel processes: each gets folders of its
// own, so no case sees the settings another one writes.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    fenktest::PrivateHome home;
    fenktest::keepXlibLoadedToTheEnd();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
