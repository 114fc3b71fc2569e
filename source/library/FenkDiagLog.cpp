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

juce::String formatLine (const juce::String& text, juce::Time t)
{
    juce::String line;
    line << t.getHours() << ":" << juce::String (t.getMinutes()).paddedLeft ('0', 2)
         << ":" << juce::String (t.getSeconds()).paddedLeft ('0', 2)
         << "." << juce::String (t.getMilliseconds()).paddedLeft ('0', 3)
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

Sink::Sink (std::function<juce::File()> file, std::function<juce::uint32()> clock)
    : logFile (std::move (file)), clockMs (std::move (clock))
{
    if (! clockMs)
        clockMs = [] { return juce::Time::getMillisecondCounter(); };
}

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
        // The header opens the session's log: written before the first
        // line, and again when the log has moved (another data root) or
        // was deleted meanwhile, so that every log file starts with one.
        const auto file = logFile();
        if (file != headerFile || ! file.existsAsFile())
        {
            if (file != headerFile && file.existsAsFile() && file.getSize() > maxSizeAtStart)
                file.deleteFile();
            headerFile = file;
            appendToFile (headerLines (juce::Time::getCurrentTime()));
        }
        appendToFile (formatLine (text, juce::Time::getCurrentTime()));
    }
    catch (...)
    {
        // A trace must never take the program down (allocation failure).
    }
}

bool Sink::seenRecently (KeyState& state, const juce::String& value, juce::uint32 now)
{
    while (! state.recent.empty() && now - state.recent.front().second > repeatWindowMs)
        state.recent.pop_front();
    for (auto& entry : state.recent)
        if (entry.first == value)
        {
            entry.second = now;
            return true;
        }
    return false;
}

void Sink::logIfChanged (const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    auto& state = keys[key];
    if (state.last == value)
        return;
    state.last = value;

    const auto now = clockMs();
    if (seenRecently (state, value, now))
    {
        ++state.leftOut;
        return;
    }
    if (now - state.secondStart >= 1000)
    {
        state.secondStart = now;
        state.linesThisSecond = 0;
    }
    if (state.linesThisSecond >= maxLinesPerSecond)
    {
        ++state.leftOut;
        return;
    }

    ++state.linesThisSecond;
    state.recent.emplace_back (value, now);
    if (state.recent.size() > maxRecentValues)
        state.recent.pop_front();
    juce::String line = key + ": " + value;
    if (state.leftOut > 0)
        line << " (" << state.leftOut << " repeated lines left out)";
    state.leftOut = 0;
    write (line);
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
