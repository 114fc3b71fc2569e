#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fenktest
{
// Every test process gets its own home and XDG folders, so no test can read or
// write the real user's settings, presets or caches, however it is started,
// and its own temporary folder: the tests run in parallel processes, and
// files the code keeps under a fixed name there (a dragged pattern's MIDI
// file, re-analysis copies) must not be another test's. The folder is
// removed when the process ends.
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
        const auto temp = folder + "/tmp";
        if (mkdir (temp.c_str(), 0700) == 0)
            setenv ("TMPDIR", temp.c_str(), 1);
    }

    ~PrivateHome()
    {
        if (! folder.empty())
            juce::File (folder).deleteRecursively();
    }

    std::string folder;
};
} // namespace fenktest
