#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A temporary HOME (and XDG folders) for the life of a benchmark, so that the
// processor's settings and data files never touch the user's. Removed again
// when it goes out of scope.
struct FenkBenchHome
{
    FenkBenchHome()
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }
    ~FenkBenchHome() { home.deleteRecursively(); }

    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("fenk-bench-home", "", false);
};
