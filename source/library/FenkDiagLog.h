#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <deque>
#include <map>

// A small plain-text trace ("fenk_diag.txt" in the data root) of what the
// editor's windows do with mouse wheels and scaling on the user's machine.
// No levels and no switch: every call writes. Any thread may write; one
// re-entrant lock serialises the header check, the append and the
// logIfChanged map, so lines of different threads never interleave.
// Failures are swallowed; the caller never sees one.
//
// Lines end with a single LF; carriage returns are never written.
namespace FenkDiagLog
{
// The first write of a process restarts a log larger than this.
inline constexpr juce::int64 maxSizeAtStart = 262144;
inline constexpr const char* fileName = "fenk_diag.txt";

// One log file with its own header flag and change map. The process writes
// through processLog(); tests make their own on a file of their choosing.
class Sink
{
public:
    // `file` is asked for the log's path on every write (the data root is
    // worked out afresh each time).
    // `clock` gives milliseconds for the repeat and rate rules of
    // logIfChanged (juce::Time::getMillisecondCounter when empty).
    explicit Sink (std::function<juce::File()> file, std::function<juce::uint32()> clock = {});

    void write (const juce::String& text);
    void logIfChanged (const juce::String& key, const juce::String& value);

    // A value logged for a key within this long is not logged again for it
    // (two values taking turns give one line each), and a key writes at most
    // maxLinesPerSecond lines a second; the next line it writes says how
    // many it left out.
    static constexpr juce::uint32 repeatWindowMs = 10000;
    static constexpr int maxLinesPerSecond = 4;
    static constexpr size_t maxRecentValues = 16;

private:
    struct KeyState
    {
        juce::String last;
        std::deque<std::pair<juce::String, juce::uint32>> recent;   // value, when last seen
        juce::uint32 secondStart = 0;
        int linesThisSecond = 0;
        int leftOut = 0;
    };

    void appendToFile (const juce::String& text);
    bool seenRecently (KeyState& state, const juce::String& value, juce::uint32 now);

    std::function<juce::File()> logFile;
    std::function<juce::uint32()> clockMs;
    juce::CriticalSection lock;
    juce::File headerFile;   // the log the header was last written to
    std::map<juce::String, KeyState> keys;   // byte order
};

// The process-wide log on <data root>/fenk_diag.txt.
Sink& processLog();

// Appends one line to the process-wide log.
void write (const juce::String& text);

// Appends key + ": " + value when value differs from the last one logged
// for key (a new key counts as holding empty text), within the repeat and
// rate rules of Sink.
void logIfChanged (const juce::String& key, const juce::String& value);

// "H:MM:SS.mmm  text\n": the local time of day to the millisecond, all of
// it read from the one wall-clock time, so that stamps run in the order the
// lines were written.
juce::String formatLine (const juce::String& text, juce::Time localTime);

// The two header lines written once per process before its first line.
juce::String headerLines (juce::Time now);

// The build's version, as the editor's top bar shows it.
juce::String pluginVersionText();

// The operating system's name for the header ("Unknown OS" when none).
juce::String operatingSystemName();

// Wheel events seen by WheelSpy (ui/foundation); the editor resets it to 0
// when it opens.
extern std::atomic<int> wheelEventCount;
} // namespace FenkDiagLog
