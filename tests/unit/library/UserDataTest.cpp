/*
 * Checks where user data lives and how it is copied once from the old Documents folder.
 * migrateFromDocuments decides between copying and skipping, lets copyTree do the work and leaves
 * a marker file, which stops later runs. migrateUnderLock guards this against other processes, and
 * ensureMigrated limits it to one attempt per process. The tests work in temporary folders or
 * redirected user folders, and compare the marker byte for byte because its text records which
 * path was taken.
 */
#include "LibraryTestUtils.h"
#include "library/FenkUserData.h"

#include <gtest/gtest.h>

namespace
{
using fenktest::writeText;

// A fresh pair of old and new folders for one scenario. Neither is created here, so each test
// starts with both missing. temp must stay the first member, as source and target are built from
// it.
struct MigrationFolders
{
    fenktest::TempFolder temp;
    juce::File source = temp.folder.getChildFile ("Documents/Fenk");
    juce::File target = temp.folder.getChildFile ("config/TALVEN/Fenk");
    juce::File marker() const { return target.getChildFile (".migrated_from_documents"); }
};
} // namespace

TEST (UserData, DataRootIsMakerAndProductFolderInsideAppData)
{
    fenktest::ScopedUserFolders folders;
    EXPECT_EQ (FenkUserData::dataRoot(), folders.configHome().getChildFile ("TALVEN/Fenk"));
    EXPECT_FALSE (FenkUserData::dataRoot().exists()); // asked for, never created
}

TEST (UserData, MarkerTextsAreOneLineEndingCrLf)
{
    // source missing / target already has data / copied
    {
        // With no source there is nothing to copy, but the target and its marker are still made,
        // so the question is settled for later starts.
        MigrationFolders f;
        FenkUserData::migrateFromDocuments (f.source, f.target);
        EXPECT_TRUE (f.target.isDirectory());
        EXPECT_EQ (fenktest::readBytes (f.marker()), "No Documents/Fenk folder found; nothing to copy.\r\n");
    }
    {
        MigrationFolders f;
        writeText (f.source.getChildFile ("Presets/User/Old.xml"), "old");
        // A settings file alone is enough to make the target count as used, and then nothing at
        // all is merged into it.
        writeText (f.target.getChildFile ("Fenk.settings"), "<PROPERTIES/>");
        FenkUserData::migrateFromDocuments (f.source, f.target);
        EXPECT_EQ (fenktest::readBytes (f.marker()), "Skipped: this folder already had Fenk presets/settings.\r\n");
        EXPECT_FALSE (f.target.getChildFile ("Presets/User/Old.xml").exists());
    }
    {
        MigrationFolders f;
        writeText (f.source.getChildFile ("Presets/User/Old.xml"), "old");
        FenkUserData::migrateFromDocuments (f.source, f.target);
        EXPECT_EQ (fenktest::readBytes (f.marker()), "Fenk data copied from Documents/Fenk (the old folder was left untouched).\r\n");
        EXPECT_EQ (f.target.getChildFile ("Presets/User/Old.xml").loadFileAsString(), "old");
        // The migration copies and never moves: the old file must still be there.
        EXPECT_EQ (f.source.getChildFile ("Presets/User/Old.xml").loadFileAsString(), "old");
    }
}

TEST (UserData, CopyKeepsExistingTargetFilesAndSkipsLinks)
{
    MigrationFolders f;
    writeText (f.source.getChildFile ("Presets/User/A.xml"), "old A");
    writeText (f.source.getChildFile ("Presets/User/B.xml"), "old B");
    writeText (f.source.getChildFile (".hidden"), "dot file");
    // Target holds only factory presets, so it counts as empty, and one
    // factory file also exists in the old folder.
    writeText (f.target.getChildFile ("Presets/Factory/F.xml"), "new F");
    writeText (f.source.getChildFile ("Presets/Factory/F.xml"), "old F");

    fenktest::TempFolder outside;
    writeText (outside.folder.getChildFile ("secret.txt"), "outside");
    // The object is what the link points to, the argument is the link to create. The old Presets
    // folder exists by now through the files written above, which the link needs.
    ASSERT_TRUE (outside.folder.createSymbolicLink (f.source.getChildFile ("Presets/linkdir"), true));
    ASSERT_TRUE (outside.folder.getChildFile ("secret.txt")
                     .createSymbolicLink (f.source.getChildFile ("Presets/User/link.xml"), true));

    // Guards the setup: if factory presets counted as user data, a migration into this target
    // would be skipped.
    ASSERT_FALSE (FenkUserData::folderHasUserData (f.target));

    FenkUserData::CopyTallies tallies;
    FenkUserData::copyTree (f.source, f.target, tallies);
    // Copied are A.xml, B.xml and .hidden; skipped is F.xml, which the target already had. The two
    // links appear in no tally, not even as failures.
    EXPECT_EQ (tallies.copied, 3);
    EXPECT_EQ (tallies.skipped, 1);
    EXPECT_EQ (tallies.failures, 0);
    EXPECT_EQ (f.target.getChildFile ("Presets/Factory/F.xml").loadFileAsString(), "new F");
    EXPECT_EQ (f.target.getChildFile ("Presets/User/B.xml").loadFileAsString(), "old B");
    EXPECT_EQ (f.target.getChildFile (".hidden").loadFileAsString(), "dot file");
    EXPECT_FALSE (f.target.getChildFile ("Presets/linkdir").exists());
    EXPECT_FALSE (f.target.getChildFile ("Presets/User/link.xml").exists());
    // exists() follows a link and is also false for a dangling one, so this checks that no link
    // was left behind.
    EXPECT_FALSE (f.target.getChildFile ("Presets/User/link.xml").isSymbolicLink());
}

TEST (UserData, UserDataDetection)
{
    struct Case { const char* file; bool hasData; };
    // Anything below Presets counts as user data except what lies in its Factory folder, at
    // whatever depth. In the root only the settings file counts, so a diagnostic file does not
    // block a migration.
    const Case cases[] = {
        { nullptr, false },
        { "Presets/Factory/F.xml", false },
        { "Presets/Factory/Deep/F.xml", false },
        { "Presets/User/U.xml", true },
        { "Presets/Pack/Presets/Deep/P.xml", true },
        { "Presets/loose.xml", true },
        { "Fenk.settings", true },
        { "fenk_diag.txt", false },
    };
    for (const auto& c : cases)
    {
        fenktest::TempFolder t;
        // The null case leaves the folder empty.
        if (c.file != nullptr)
            writeText (t.folder.getChildFile (c.file), "x");
        EXPECT_EQ (FenkUserData::folderHasUserData (t.folder), c.hasData) << (c.file ? c.file : "(empty)");
    }
    // A folder that does not exist simply has no data.
    EXPECT_FALSE (FenkUserData::folderHasUserData (juce::File ("/nonexistent/fenk/folder")));
}

TEST (UserData, FailedCopyWritesNoMarkerAndRetries)
{
    MigrationFolders f;
    writeText (f.source.getChildFile ("Presets/User/A.xml"), "A");
    // A file stands where the copy needs a folder: that sub-tree fails.
    writeText (f.source.getChildFile ("Blocked/B.xml"), "B");
    writeText (f.target.getChildFile ("Blocked"), "a file, not a folder");

    FenkUserData::migrateFromDocuments (f.source, f.target);
    // The marker would stop every later attempt, so it must not appear after a copy with failures.
    EXPECT_FALSE (f.marker().exists());
    // One blocked sub-tree does not end the copy; the rest still arrives.
    EXPECT_EQ (f.target.getChildFile ("Presets/User/A.xml").loadFileAsString(), "A");

    // Once the obstacle is gone the next start copies the rest; the target
    // now has user data (the first pass copied A.xml), so it is "Skipped".
    f.target.getChildFile ("Blocked").deleteFile();
    FenkUserData::migrateFromDocuments (f.source, f.target);
    EXPECT_EQ (fenktest::readBytes (f.marker()), "Skipped: this folder already had Fenk presets/settings.\r\n");
}

TEST (UserData, MarkerFileStopsAndMarkerFolderDoesNot)
{
    {
        MigrationFolders f;
        writeText (f.source.getChildFile ("Presets/User/A.xml"), "A");
        // An existing marker file is enough whatever it says, and its text is not rewritten.
        writeText (f.marker(), "earlier");
        FenkUserData::migrateFromDocuments (f.source, f.target);
        EXPECT_EQ (f.marker().loadFileAsString(), "earlier");
        EXPECT_FALSE (f.target.getChildFile ("Presets/User/A.xml").exists());
    }
    {
        MigrationFolders f;
        writeText (f.source.getChildFile ("Presets/User/A.xml"), "A");
        // A folder with the marker's name is no proof of a finished migration, so the copy must go
        // ahead.
        ASSERT_TRUE (f.marker().createDirectory());
        FenkUserData::migrateFromDocuments (f.source, f.target);
        EXPECT_TRUE (f.target.getChildFile ("Presets/User/A.xml").existsAsFile());
        // JUCE replaces the empty folder with the marker file.
        EXPECT_EQ (fenktest::readBytes (f.marker()), "Fenk data copied from Documents/Fenk (the old folder was left untouched).\r\n");
    }
}

TEST (UserData, TargetThatCannotBeCreatedGetsNoMarker)
{
    MigrationFolders f;
    // This path is the target itself. A file there keeps the folder from being created, and the
    // migration must neither replace that file nor claim success.
    writeText (f.target.getParentDirectory().getChildFile ("Fenk"), "a file where the data root should be");
    FenkUserData::migrateFromDocuments (f.source, f.target);
    EXPECT_TRUE (f.target.existsAsFile());
    EXPECT_FALSE (f.marker().exists());
}

TEST (UserData, LockedByAnotherHolderSkipsAfterTimeout)
{
    MigrationFolders f;
    // A random name keeps test runs on the same machine from blocking each other.
    const auto lockName = "fenk-test-migrate-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());

    // fcntl locks do not conflict inside one process, so another process
    // holds the named lock: a child of this test that sleeps while holding it.
    juce::ChildProcess holder;
    // The child has to lock the very file that the named lock uses, so this follows the same
    // choice of folder: /var/tmp if it exists, otherwise /tmp.
    const auto lockFile = juce::File ("/var/tmp").isDirectory() ? juce::File ("/var/tmp").getChildFile (lockName)
                                                               : juce::File ("/tmp").getChildFile (lockName);
    // The child prints only once it has the lock, and flushes because output to a pipe is
    // buffered. Its sleep of 8 seconds has to outlast the wait for the lock below.
    const juce::String script = "import fcntl,sys,time\n"
                                "f=open(sys.argv[1],'a+')\n"
                                "fcntl.lockf(f,fcntl.LOCK_EX)\n"
                                "print('locked',flush=True)\n"
                                "time.sleep(8)\n";
    if (! holder.start (juce::StringArray { "python3", "-c", script, lockFile.getFullPathName() }))
        GTEST_SKIP() << "python3 is not available to hold the lock";
    char buffer[16] = {};
    // Blocks until the six letters of "locked" arrive, so the lock is surely held before the clock
    // starts.
    ASSERT_GT (holder.readProcessOutput (buffer, 6), 0);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (FenkUserData::migrateUnderLock (f.source, f.target, lockName));
    // Only a lower bound: the call must really wait before giving up, and a busy machine may take
    // longer.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 2900u);
    // Without the lock nothing may be touched, not even the target folder.
    EXPECT_FALSE (f.target.exists());
    // The system drops a process's fcntl locks when it ends, which frees the name for the second
    // attempt.
    holder.kill();
    lockFile.deleteFile();

    EXPECT_TRUE (FenkUserData::migrateUnderLock (f.source, f.target, lockName));
    EXPECT_TRUE (f.marker().existsAsFile());
    // Clears the lock file from both possible places; deleting one that is not there does no harm.
    juce::File ("/var/tmp").getChildFile (lockName).deleteFile();
    juce::File ("/tmp").getChildFile (lockName).deleteFile();
}

TEST (UserData, EnsureMigratedRunsOncePerProcess)
{
    // The attempt is remembered for the whole process and cannot be reset, so this test only works
    // if it is the first to migrate.
    if (FenkUserData::migrationWasAttempted())
        GTEST_SKIP() << "another test of this process already ran the migration";
    // Must come before any folder is asked for, so that the real home of the user is not read or
    // written.
    fenktest::ScopedUserFolders folders;
    const auto documents = folders.home().getChildFile ("Documents/Fenk");
    writeText (documents.getChildFile ("Presets/User/Old.xml"), "old");
    ASSERT_EQ (FenkUserData::legacyDocumentsFolder(), documents);

    FenkUserData::ensureMigrated();
    const auto root = FenkUserData::dataRoot();
    EXPECT_EQ (fenktest::readBytes (root.getChildFile (".migrated_from_documents")),
               "Fenk data copied from Documents/Fenk (the old folder was left untouched).\r\n");
    EXPECT_TRUE (root.getChildFile ("Presets/User/Old.xml").existsAsFile());

    // Deleting the root removes the marker as well. If the second call still does nothing, it is
    // the memory of the process that stops it and not the marker.
    root.deleteRecursively();
    FenkUserData::ensureMigrated();
    EXPECT_FALSE (root.exists());
}
