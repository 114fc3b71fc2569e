#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/FenkPrivateHome.h"
#include "support/FenkKeepXlibLoaded.h"
#include "support/TestXErrors.h"

// The tests run on the main thread, which is also JUCE's message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    fenktest::PrivateHome home;
    fenktest::keepXlibLoadedToTheEnd();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        fenktest::installHostXErrorHandler();
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
