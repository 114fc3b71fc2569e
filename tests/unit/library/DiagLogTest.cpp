#include "LibraryTestUtils.h"
#include "library/FenkDiagLog.h"
#include "ui/foundation/FenkDiagWheelSpy.h"

#include <gtest/gtest.h>

TEST (DiagLog, FirstWriteRestartsALargeLogWithTheHeader)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Fenk/fenk_diag.txt");
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock big (300 * 1024, true);
    file.replaceWithData (big.getData(), big.getSize());

    FenkDiagLog::Sink sink ([file] { return file; });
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

TEST (DiagLog, LogAtTheLimitIsKept)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("fenk_diag.txt");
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
    const juce::Time t (2026, 2, 1, 8, 5, 9, 777, true);
    EXPECT_EQ (FenkDiagLog::formatLine ("hi", t, 123456u), "8:05:09.456  hi\n");
    EXPECT_EQ (FenkDiagLog::formatLine ("x", juce::Time (2026, 2, 1, 23, 59, 0, 0, true), 7u), "23:59:00.007  x\n");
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
    fenktest::ScopedUserFolders folders;
    FenkDiagLog::write ("hello");
    const auto file = folders.configHome().getChildFile ("TALVEN/Fenk/fenk_diag.txt");
    EXPECT_TRUE (file.loadFileAsString().contains ("  hello\n"));
}
