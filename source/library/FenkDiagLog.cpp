#include "library/FenkDiagLog.h"

#include "library/FenkUserData.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace FenkDiagLog
{
std::atomic<int> wheelEventCount { 0 };

juce::String operatingSystemName()
{
    const auto name = juce::SystemStats::getOperatingSystemName();
    return name.isNotEmpty() ? name : juce::String ("Unknown OS");
}

juce::String formatLine (const juce::String& text, juce::Time t, juce::uint32 millisecondCounter)
{
    juce::String line;
    line << t.getHours() << ":" << juce::String (t.getMinutes()).paddedLeft ('0', 2)
         << ":" << juce::String (t.getSeconds()).paddedLeft ('0', 2)
         << "." << juce::String ((int) (millisecondCounter % 1000)).paddedLeft ('0', 3)
         << "  " << text << "\n";
    return line;
}

juce::String pluginVersionText()
{
    return JucePlugin_VersionString;
}

juce::String headerLines (juce::Time now)
{
    juce::String header;
    header << "==== Fenk diag session " << now.toString (true, true, true, true) << " ====\n"
           << "plugin v" << pluginVersionText()
           << " | OS: " << operatingSystemName()
           << " | host: " << juce::PluginHostType().getHostDescription()
           << " | JUCE " << juce::SystemStats::getJUCEVersion() << "\n";
    return header;
}

Sink::Sink (std::function<juce::File()> file) : logFile (std::move (file)) {}

void Sink::appendToFile (const juce::String& text)
{
    const auto file = logFile();
    if (file == juce::File())
        return;
    file.getParentDirectory().createDirectory();

    juce::FileOutputStream out (file, 16384);   // positioned at the end
    if (! out.openedOk())
        return;

    const auto utf8 = text.toUTF8();
    const auto* bytes = utf8.getAddress();
    const auto length = utf8.sizeInBytes() - 1;
    size_t runStart = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || bytes[i] == '\r')
        {
            if (i > runStart)
                out.write (bytes + runStart, i - runStart);
            runStart = i + 1;
        }
    }
    out.flush();
}

void Sink::write (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    try
    {
        if (! headerWritten)
        {
            headerWritten = true;
            const auto file = logFile();
            if (file.existsAsFile() && file.getSize() > maxSizeAtStart)
                file.deleteFile();
            appendToFile (headerLines (juce::Time::getCurrentTime()));
        }
        appendToFile (formatLine (text, juce::Time::getCurrentTime(), juce::Time::getMillisecondCounter()));
    }
    catch (...)
    {
        // A trace must never take the program down (allocation failure).
    }
}

void Sink::logIfChanged (const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    auto& last = lastValues[key];
    if (last == value)
        return;
    last = value;
    write (key + ": " + value);
}

Sink& processLog()
{
    static Sink sink ([] { return FenkUserData::dataRoot().getChildFile (fileName); });
    return sink;
}

void write (const juce::String& text)
{
    processLog().write (text);
}

void logIfChanged (const juce::String& key, const juce::String& value)
{
    processLog().logIfChanged (key, value);
}
} // namespace FenkDiagLog
