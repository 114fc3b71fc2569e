#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <cmath>
#include <map>
#include <unistd.h>

namespace fenktest
{
// A folder under the system temp folder, deleted when the object goes.
// ctest runs test processes in parallel: the name carries the process id and
// a random part, so two processes never pick (and delete) the same folder.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("fenk-test-" + juce::String ((int) ::getpid())
                                                    + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Names of this process's threads with their counts (Linux keeps each in
// /proc/self/task).
inline std::map<juce::String, int> threadNames()
{
    std::map<juce::String, int> names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ++names[task.getChildFile ("comm").loadFileAsString().trim()];
    return names;
}

// The scheduler state ('R' running, 'S' sleeping, ...) of the first thread of
// this process with the given name; 0 when there is none.
inline char threadState (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
        {
            const auto stat = task.getChildFile ("stat").loadFileAsString();
            return stat.fromLastOccurrenceOf (")", false, false).trim()[0];
        }
    return 0;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

inline float peak (const juce::AudioBuffer<float>& buffer)
{
    float p = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        p = std::max (p, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return p;
}
} // namespace fenktest
