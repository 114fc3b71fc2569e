// The remembered chooser folders: a file stores its folder, a folder that is
// gone falls back to the data root, the file is a file of its own.
#include "library/FenkRememberedFolders.h"
#include "library/FenkUserData.h"
#include "unit/library/LibraryTestUtils.h"

#include <gtest/gtest.h>

TEST (RememberedFolders, AFileStoresItsFolderAndAGoneFolderGivesTheDataRoot)
{
    fenktest::ScopedUserFolders folders;
    const auto root = FenkUserData::dataRoot();
    EXPECT_EQ (fenkfolders::folderSettingsFile(), root.getChildFile ("Fenk.settings"));
    EXPECT_EQ (fenkfolders::rememberedFolder ("sampleDir"), root);   // nothing stored

    const auto samples = root.getParentDirectory().getChildFile ("samples");
    ASSERT_TRUE (samples.createDirectory());
    const auto wav = samples.getChildFile ("kick.wav");
    ASSERT_TRUE (wav.replaceWithText ("x"));
    fenkfolders::rememberFolder ("sampleDir", wav);
    EXPECT_EQ (fenkfolders::rememberedFolder ("sampleDir"), samples);
    fenkfolders::rememberFolder ("exportDir", samples);
    EXPECT_EQ (fenkfolders::rememberedFolder ("exportDir"), samples);
    fenkfolders::rememberFolder ("exportDir", juce::File());   // ignored
    EXPECT_EQ (fenkfolders::rememberedFolder ("exportDir"), samples);
    EXPECT_TRUE (fenkfolders::folderSettingsFile().existsAsFile());

    ASSERT_TRUE (samples.deleteRecursively());
    EXPECT_EQ (fenkfolders::rememberedFolder ("sampleDir"), root);
}
