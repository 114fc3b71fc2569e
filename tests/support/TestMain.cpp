#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TestXErrors.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Every test process gets its own home and XDG folders, so no test can read or
// write the real user's settings, presets or caches, however it is started.
// The folder is removed when the process ends.
struct PrivateHome
{
    PrivateHome()
    {
        char pattern[] = "/tmp/fenk-test-home-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            return;
        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
        setenv ("TALVEN_NO_UPDATE_CHECK", "1", 1);
    }

    ~PrivateHome()
    {
        if (! folder.empty())
            juce::File (folder).deleteRecursively();
    }

    std::string folder;
};
} // namespace

// The tests run on the main thread, which is also JUCE's message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    PrivateHome home;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        fenktest::installHostXErrorHandler();
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
