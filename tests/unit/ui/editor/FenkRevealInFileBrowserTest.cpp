/*
 * Checks which folder is opened for a given file and that its path reaches "xdg-open" as a single
 * argument, even when the name holds shell syntax. The process tests put a script in place of the
 * real opener, wait for the log it writes and then look for files that a shell would have created.
 * PATH and the working folder belong to the whole process, so each test that changes them must put
 * them back.
 */
#include "ui/editor/FenkRevealInFileBrowser.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Owns a uniquely named folder, so runs side by side don't collide; everything in it is deleted
// with the object.
struct TempDir
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("fenk-reveal-" + juce::Uuid().toString());
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

// Puts a fake "xdg-open" first on PATH that logs its argument count and
// first argument; restores PATH and the working folder on destruction.
struct FakeOpener
{
    // Must stay the first member: the log path is built from it, and it is destroyed last, after
    // the destructor body has taken the folder off PATH.
    TempDir bin;
    juce::File log = bin.dir.getChildFile ("args.txt");
    // Both old values are read by the member initialisers, before the constructor body changes
    // PATH.
    juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    juce::File oldCwd = juce::File::getCurrentWorkingDirectory();

    FakeOpener()
    {
        auto script = bin.dir.getChildFile ("xdg-open");
        // The script writes to a .tmp file and renames it, so the log appears only once complete
        // and a poll for its existence can't read half of it.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + log.getFullPathName() + ".tmp\"\nmv \""
                                + log.getFullPathName() + ".tmp\" \"" + log.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        ::setenv ("PATH", (bin.dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }
    ~FakeOpener()
    {
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        oldCwd.setAsCurrentWorkingDirectory();
    }

    // Returns the logged lines, or an empty array if the opener never ran; callers check the size
    // first to turn a timeout into a clear failure.
    juce::StringArray waitForArguments() const
    {
        for (int i = 0; i < 2000 && ! log.existsAsFile(); ++i)   // up to 20 s: starting a process on a busy machine
            juce::Thread::sleep (10);
        juce::StringArray lines;
        log.readLines (lines);
        // Drops the empty entry that the final newline can leave; false keeps lines made only of
        // spaces.
        lines.removeEmptyStrings (false);
        return lines;
    }
};
} // namespace

TEST (RevealInFileBrowser, FolderToOpen)
{
    TempDir t;
    auto preset = t.dir.getChildFile ("Pack/Bass.xml");
    preset.create();
    // Never created on disk: the fallback is expected back as given.
    const auto fallback = t.dir.getChildFile ("presets");

    struct Case { juce::File file; juce::File expected; const char* what; };
    const Case cases[] = {
        { preset, preset.getParentDirectory(), "a file: its folder" },
        { t.dir.getChildFile ("Pack"), t.dir.getChildFile ("Pack"), "a folder: itself" },
        { t.dir.getChildFile ("Gone/Deeper/Lead.xml"), t.dir, "a missing file: the nearest existing folder" },
        { juce::File(), fallback, "no file: the fallback" },
    };
    for (const auto& k : cases)
        EXPECT_EQ (fenkreveal::folderToOpen (k.file, fallback), k.expected) << k.what;

    // This folder doesn't exist either; the command is built from the path alone, with quotes and
    // "$(" left unescaped because no shell parses them.
    const auto command = fenkreveal::openFolderCommand (t.dir.getChildFile ("A \"B\" $(c)"));
    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], "xdg-open");
    EXPECT_EQ (command[1], t.dir.getChildFile ("A \"B\" $(c)").getFullPathName());
}

TEST (RevealInFileBrowser, AFolderNameIsNeverRunAsACommand)
{
    // Declared before the opener, so the working folder is restored before this one is deleted.
    TempDir work;
    FakeOpener opener;
    work.dir.setAsCurrentWorkingDirectory();

    // The probe names are relative, since a folder name can't hold a slash; a shell would create
    // them in its working folder, which is why that was set above.
    const auto pack = work.dir.getChildFile ("Pack $(touch probe1) `touch probe2` \"q\" ; touch probe3");
    ASSERT_TRUE (pack.createDirectory());
    const auto preset = pack.getChildFile ("Init.xml");
    ASSERT_TRUE (preset.create());

    ASSERT_TRUE (fenkreveal::revealInFileBrowser (preset));
    const auto args = opener.waitForArguments();
    ASSERT_EQ (args.size(), 2) << args.joinIntoString ("|");
    EXPECT_EQ (args[0], "1");                       // one argument
    EXPECT_EQ (args[1], pack.getFullPathName());    // the folder, selecting no file
    // The log only shows that the opener ran; the pause gives a stray command time to leave its
    // file.
    juce::Thread::sleep (50);
    for (const char* probe : { "probe1", "probe2", "probe3" })
    {
        EXPECT_FALSE (work.dir.getChildFile (probe).exists()) << probe;
        EXPECT_FALSE (pack.getChildFile (probe).exists()) << probe;
    }
}

TEST (RevealInFileBrowser, AMissingOpenerIsAFailureNotACrash)
{
    // Saved by hand, as there is no fake opener here to restore it.
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    TempDir empty;
    ::setenv ("PATH", empty.dir.getFullPathName().toRawUTF8(), 1);
    // execvp fails in the child; the start itself may still report success,
    // but nothing may throw or hang.
    (void) fenkreveal::revealInFileBrowser (empty.dir);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    // With neither a file nor a fallback there is no folder to open, so the result is false.
    EXPECT_FALSE (fenkreveal::revealInFileBrowser (juce::File(), juce::File()));
}

// The editor's preset menu, OPEN IN EXPLORER (item 1), on a preset inside a
// pack folder whose name holds shell syntax: the folder is opened as one
// argument and no command in its name runs.
TEST (RevealInFileBrowser, ThePresetMenuOpensAPackFolderNamedLikeACommand)
{
    fenkeditortest::EditorFixture f;
    auto& c = f.makeEditor().getContent();
    TempDir work;
    FakeOpener opener;
    work.dir.setAsCurrentWorkingDirectory();

    const auto pack = c.presetsDir().getChildFile ("Pack $(touch x)");
    ASSERT_TRUE (pack.createDirectory());
    const auto preset = pack.getChildFile ("Lead.xml");
    ASSERT_TRUE (preset.create());
    // Set directly, so the menu has a current preset without loading the empty file.
    c.presetLibrary.loadedPresetPath = preset.getFullPathName();

    c.handlePresetFileMenuResult (1);
    const auto args = opener.waitForArguments();
    ASSERT_EQ (args.size(), 2) << args.joinIntoString ("|");
    EXPECT_EQ (args[0], "1");
    EXPECT_EQ (args[1], pack.getFullPathName());
    juce::Thread::sleep (50);
    // Looks in the working folder, the pack and its parent, wherever a relative "touch x" might
    // have run.
    for (const auto& folder : { work.dir, pack, c.presetsDir() })
        EXPECT_FALSE (folder.getChildFile ("x").exists()) << folder.getFullPathName();
}
