/*
 * Checks a text log on disk: when it starts over, what its lines look like, and which entries are
 * held back. Most tests hand a Sink a callback that names the log file, write through it, and read
 * the file back as text. The callback and an optional clock let a test move the file or the time
 * while the Sink lives. Line counts include the two header lines that open a fresh file.
 */
#include "LibraryTestUtils.h"
#include "library/FenkDiagLog.h"
#include "ui/foundation/FenkDiagWheelSpy.h"

#include <gtest/gtest.h>

TEST (DiagLog, FirstWriteRestartsALargeLogWithTheHeader)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Fenk/fenk_diag.txt");
    file.getParentDirectory().createDirectory();
    // 307200 zero bytes, more than the 262144 that LogAtTheLimitIsKept shows to be still accepted,
    // so the first write has to discard them.
    juce::MemoryBlock big (300 * 1024, true);
    file.replaceWithData (big.getData(), big.getSize());

    FenkDiagLog::Sink sink ([file] { return file; });
    // The CR LF pair must end up as one line break: the message fills two lines, and only the
    // first of them carries a time stamp.
    sink.write ("first\r\nline");
    sink.write ("second");

    juce::StringArray lines;
    lines.addLines (fenktest::readBytes (file));
    EXPECT_FALSE (fenktest::readBytes (file).containsChar ('\r'));
    ASSERT_EQ (lines.size(), 6);   // header 2, "first", "line", "second", trailing empty
    EXPECT_TRUE (lines[0].startsWith ("==== Fenk diag session ")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (" ===="));
    EXPECT_TRUE (lines[1].startsWith ("plugin v" + juce::String (JucePlugin_VersionString) + " | OS: ")) << lines[1];
    EXPECT_TRUE (lines[1].contains (" | host: "));
    EXPECT_TRUE (lines[1].endsWith (" | JUCE " + juce::SystemStats::getJUCEVersion())) << lines[1];
    EXPECT_TRUE (lines[2].matchesWildcard ("*:??:??.???  first", false)) << lines[2];
    EXPECT_EQ (lines[3], "line");
    EXPECT_TRUE (lines[4].endsWith ("  second"));
}

// A log that moves (another data root) or is deleted while the process
// runs starts again with the header; the same file gets it once.
TEST (DiagLog, EveryLogFileStartsWithTheHeader)
{
    fenktest::TempFolder t;
    auto file = t.folder.getChildFile ("a/fenk_diag.txt");
    // Captured by reference, so assigning to file below redirects the same Sink on its next write.
    FenkDiagLog::Sink sink ([&file] { return file; });
    const auto headers = [] (const juce::File& f)
    {
        const auto text = fenktest::readBytes (f);
        int count = 0;
        for (int at = text.indexOf ("==== Fenk diag session "); at >= 0; at = text.indexOf (at + 1, "==== Fenk diag session "))
            ++count;
        return count;
    };

    sink.write ("one");
    sink.write ("two");
    EXPECT_EQ (headers (file), 1);
    file = t.folder.getChildFile ("b/fenk_diag.txt");
    sink.write ("three");
    EXPECT_TRUE (fenktest::readBytes (file).startsWith ("==== Fenk diag session ")) << fenktest::readBytes (file);
    EXPECT_EQ (headers (file), 1);
    // The Sink has already written a header to this path, so it must notice that the file is gone
    // rather than remember that the header was done.
    ASSERT_TRUE (file.deleteFile());
    sink.write ("four");
    EXPECT_TRUE (fenktest::readBytes (file).startsWith ("==== Fenk diag session "));
    EXPECT_TRUE (fenktest::readBytes (file).contains ("  four"));
    EXPECT_FALSE (fenktest::readBytes (t.folder.getChildFile ("a/fenk_diag.txt")).contains ("three"));
}

TEST (DiagLog, LogAtTheLimitIsKept)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("fenk_diag.txt");
    // 262144 bytes is 256 * 1024, a size that is still kept; a limit check with >= would wipe this
    // log. The fill of 'x' makes surviving old content visible at the start of the file.
    juce::MemoryBlock exact (262144, true);
    std::memset (exact.getData(), 'x', exact.getSize());
    file.replaceWithData (exact.getData(), exact.getSize());

    FenkDiagLog::Sink sink ([file] { return file; });
    sink.write ("more");
    EXPECT_GT (file.getSize(), 262144);
    EXPECT_EQ (fenktest::readBytes (file).substring (0, 4), "xxxx");
}

TEST (DiagLog, LogIfChangedWritesOnlyChanges)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("fenk_diag.txt");
    FenkDiagLog::Sink sink ([file] { return file; });
    sink.logIfChanged ("scale", "");      // new key with empty value: nothing
    // Not even the header is written: a call that logs nothing must not create the file.
    EXPECT_FALSE (file.exists());
    sink.logIfChanged ("scale", "1.25");
    sink.logIfChanged ("scale", "1.25");
    sink.logIfChanged ("scale", "1.5");
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[2].endsWith ("  scale: 1.25"));
    EXPECT_TRUE (lines[3].endsWith ("  scale: 1.5"));
}

TEST (DiagLog, LineFormat)
{
    // juce::Time counts months from 0, so 2 is March, and the final true means local time.
    const juce::Time t (2026, 2, 1, 8, 5, 9, 777, true);
    EXPECT_EQ (FenkDiagLog::formatLine ("hi", t), "8:05:09.777  hi\n");
    EXPECT_EQ (FenkDiagLog::formatLine ("x", juce::Time (2026, 2, 1, 23, 59, 0, 7, true)), "23:59:00.007  x\n");

    // Stamps run forwards across second, minute and hour boundaries: the
    // milliseconds belong to the same time as the seconds.
    const juce::Time starts[] = { juce::Time (2026, 2, 1, 2, 21, 17, 997, true),
                                  juce::Time (2026, 2, 1, 2, 59, 59, 990, true),
                                  juce::Time (2026, 2, 1, 9, 59, 59, 999, true) };
    for (const auto& start : starts)
    {
        juce::String previous;
        for (int ms = 0; ms <= 120; ms += 5)
        {
            const auto line = FenkDiagLog::formatLine ("x", start + juce::RelativeTime::milliseconds (ms));
            // Padding to 12 characters makes text order equal time order: 9:59:59.999 becomes
            // 09:59:59.999 and sorts before 10:00:00.004, whereas unpadded the 9 would sort after
            // the 1.
            const auto stamp = line.upToFirstOccurrenceOf (" ", false, false).paddedLeft ('0', 12);
            EXPECT_GT (stamp, previous) << line;
            previous = stamp;
        }
    }
    // 17.997 s plus 55 ms is 18.052 s, so the carry must reach the seconds.
    EXPECT_EQ (FenkDiagLog::formatLine ("x", starts[0] + juce::RelativeTime::milliseconds (55)), "2:21:18.052  x\n");
    EXPECT_TRUE (FenkDiagLog::headerLines (t).startsWith ("==== Fenk diag session 1 Mar 2026 8:05:09 ====\n"));
    EXPECT_FALSE (FenkDiagLog::operatingSystemName().isEmpty());
}

TEST (DiagLog, WheelEventsAreThinnedAndDescribed)
{
    std::vector<int> logged;
    for (int n = 1; n <= 100; ++n)
        if (FenkDiagLog::shouldLogWheelEvent (n))
            logged.push_back (n);
    std::vector<int> expected;
    for (int n = 1; n <= 20; ++n)
        expected.push_back (n);
    expected.push_back (50);
    expected.push_back (100);
    EXPECT_EQ (logged, expected);

    juce::Component c;
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 12.0f, 40.5f },
                              juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &c, &c, juce::Time(), { 12.0f, 40.5f }, juce::Time(), 1, false);
    juce::MouseWheelDetails w;
    w.deltaX = 0.125f;
    w.deltaY = -0.5f;
    w.isSmooth = true;
    w.isInertial = false;
    w.isReversed = false;
    EXPECT_EQ (FenkDiagLog::describeWheelEvent (e, w),
               "dX=0.1250 dY=-0.5000 smooth=1 inertial=0 reversed=0 mods=0x1 pos=12, 40.5");
}

TEST (DiagLog, ProcessLogWritesIntoTheDataRoot)
{
    // Must exist before the write, because this write takes no file and its log is expected below
    // the redirected config folder.
    fenktest::ScopedUserFolders folders;
    FenkDiagLog::write ("hello");
    const auto file = folders.configHome().getChildFile ("TALVEN/Fenk/fenk_diag.txt");
    EXPECT_TRUE (file.loadFileAsString().contains ("  hello\n"));
}

TEST (DiagLog, RepeatedValuesAndBurstsAreBounded)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("fenk_diag.txt");
    juce::uint32 now = 1000;
    // The Sink reads its milliseconds from now, so its time moves only where the test adds to it.
    FenkDiagLog::Sink sink ([file] { return file; }, [&now] { return now; });
    auto lines = [&file] {
        juce::StringArray all;
        all.addLines (file.loadFileAsString());
        all.removeEmptyStrings();
        return all;
    };

    // Two heights taking turns ten thousand times: one line each.
    for (int i = 0; i < 10000; ++i)
    {
        // Each call differs from the one before, so comparing with the last value alone would
        // write 10000 lines; the Sink has to remember that both values were logged lately. The
        // 10000 steps of 1 ms span ten seconds.
        sink.logIfChanged ("CAP", i % 2 == 0 ? "975" : "950");
        now += 1;
    }
    auto written = lines();
    ASSERT_EQ (written.size(), 4);   // header 2, then the two values
    EXPECT_TRUE (written[2].endsWith ("  CAP: 975"));
    EXPECT_TRUE (written[3].endsWith ("  CAP: 950"));

    // A burst of new values within one second: at most four lines; the next
    // line after the burst says how many were left out.
    now += 20000;
    for (int i = 0; i < 50; ++i)
        sink.logIfChanged ("SCALE", juce::String (i));
    // The clock stands still during the loop, so four of the 50 values are written and the other
    // 46 are counted as left out.
    EXPECT_EQ (lines().size(), 4 + FenkDiagLog::Sink::maxLinesPerSecond);
    now += 1500;
    sink.logIfChanged ("SCALE", "after");
    written = lines();
    EXPECT_TRUE (written[written.size() - 1].endsWith ("  SCALE: after (46 repeated lines left out)")) << written.joinIntoString ("\n");

    // A value seen again after the repeat window is logged again.
    now += FenkDiagLog::Sink::repeatWindowMs + 1;
    sink.logIfChanged ("CAP", "975");
    EXPECT_TRUE (lines()[lines().size() - 1].contains ("CAP: 975"));
}
