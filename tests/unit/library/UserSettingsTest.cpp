/*
 * Checks the settings file kept outside the plugin state and the list of UI keys copied from it
 * into the state tree. Values go in through setValue, are saved after a delay or on destruction,
 * and come back through the typed getters or applyToState. The getters take a fallback, while
 * applyToState leaves the tree's own value where nothing usable is stored. Bad input is the main
 * concern: broken numbers, a cut-off file and no file at all must each end in defaults.
 */
#include "LibraryTestUtils.h"
#include "library/FenkUserSettings.h"

#include <gtest/gtest.h>

namespace
{
using fenktest::writeText;

// Builds a settings file by hand in the layout JUCE reads, so that tests can store text which
// setValue would not produce. Names and values are not escaped, so they must not contain quotes or
// markup.
juce::String settingsXml (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (const auto& [k, v] : values)
        xml << "  <VALUE name=\"" << k << "\" val=\"" << v << "\"/>\n";
    return xml + "</PROPERTIES>\n";
}

juce::ValueTree treeWithDefaults()
{
    juce::ValueTree t ("FENK");
    for (const auto& k : makePersistedUiKeys())
        t.setProperty (juce::Identifier (k.name), k.isInt ? juce::var (3) : juce::var (1.0), nullptr);
    return t;
}
} // namespace

TEST (UserSettings, FileLivesInMakerFolderAboveDataRoot)
{
    fenktest::ScopedUserFolders folders;
    const auto expected = folders.configHome().getChildFile ("TALVEN/Fenk.settings");
    EXPECT_EQ (FenkUserSettings::defaultSettingsFile ("Fenk"), expected);

    {
        // The inner scope matters: the object has to be destroyed before the file is read below.
        FenkUserSettings settings ("Fenk", makePersistedUiKeys());
        EXPECT_EQ (settings.getFile(), expected);
        settings.setValue ("polyphony", 32);
    }
    // Destroying the object writes the pending change; XML, JUCE's layout.
    ASSERT_TRUE (expected.existsAsFile());
    auto xml = juce::parseXML (expected);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    // The key list is empty because reading a value by name does not depend on it. The fallback 64
    // differs from the stored 32, so a failed read would show.
    FenkUserSettings reread ("Fenk", {});
    EXPECT_EQ (reread.getInt ("polyphony", 64), 32);
}

TEST (UserSettings, OptionsSaveAfterOneSecondAsXml)
{
    const auto o = FenkUserSettings::makeOptions ("Fenk");
    EXPECT_EQ (o.millisecondsBeforeSaving, 1000);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (o.folderName, "TALVEN");
    EXPECT_EQ (o.filenameSuffix, "settings");
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_EQ (o.processLock, nullptr);
}

TEST (UserSettings, ChangeIsSavedAfterTheDelay)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Fenk.settings");
    FenkUserSettings settings (file, {});
    settings.setValue ("presetRecent", "a.xml");
    // setValue only marks a change; the file must not be written at once.
    EXPECT_FALSE (file.exists());
    // The save timer writes it; a busy machine can be late.
    for (int i = 0; i < 200 && ! file.existsAsFile(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("a.xml"));
}

TEST (UserSettings, ApplyToStateCopiesOnlyStoredKeys)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Fenk.settings");
    writeText (file, settingsXml ({ { "uiScale", "1.25" } }));

    FenkUserSettings settings (file, makePersistedUiKeys());
    auto tree = treeWithDefaults();
    settings.applyToState (tree);
    // The file holds text, so this checks that the value was converted and not copied as a string.
    EXPECT_TRUE (tree["uiScale"].isDouble());
    EXPECT_DOUBLE_EQ ((double) tree["uiScale"], 1.25);
    for (const auto& k : makePersistedUiKeys())
    {
        if (k.name != "uiScale")
        {
            // All keys but uiScale are integers, so the untouched value is 3.
            EXPECT_EQ ((int) tree[juce::Identifier (k.name)], 3) << k.name;
        }
    }
}

TEST (UserSettings, StoredNumbersAreReadSafely)
{
    // The type of expected also selects the checks below: an int var goes through getInt, a double
    // var through getDouble.
    struct Case { const char* key; const char* stored; juce::var expected; };
    // Fractions are cut toward zero, and numbers beyond the int range stop at its ends instead of
    // wrapping. Values that are not finite count as not stored; -1e999 belongs there because it is
    // too large for a double.
    const Case cases[] = {
        { "uiWinWidth", "7.9", 7 },
        { "uiWinWidth", "-12", -12 },
        { "uiWinWidth", "99999999999", std::numeric_limits<int>::max() },
        { "uiWinWidth", "-99999999999", std::numeric_limits<int>::min() },
        { "uiWinWidth", "wide", 0 },              // not a number: JUCE's 0
        { "uiScale", "2", 2.0 },
        { "uiScale", "nan", 1.0 },                // not finite: missing
        { "uiScale", "inf", 1.0 },
        { "uiScale", "-1e999", 1.0 },
    };
    for (const auto& c : cases)
    {
        fenktest::TempFolder t;
        const auto file = t.folder.getChildFile ("Fenk.settings");
        writeText (file, settingsXml ({ { c.key, c.stored } }));
        FenkUserSettings settings (file, makePersistedUiKeys());
        auto tree = treeWithDefaults();
        settings.applyToState (tree);
        const auto& got = tree[juce::Identifier (c.key)];
        if (c.expected.isInt())
        {
            EXPECT_TRUE (got.isInt()) << c.stored;
            EXPECT_EQ ((int) got, (int) c.expected) << c.stored;
            // The fallback 5 appears in no row, so a result of 5 would mean the stored value was
            // ignored. For "wide" the answer is 0: a stored text counts as present even if it is
            // no number.
            EXPECT_EQ (settings.getInt (c.key, 5), (int) c.expected) << c.stored;
        }
        else
        {
            EXPECT_DOUBLE_EQ ((double) got, (double) c.expected) << c.stored;
            // The fallback equals the 1.0 already in the tree, so one expected value serves both
            // ways of reading.
            EXPECT_DOUBLE_EQ (settings.getDouble (c.key, 1.0), (double) c.expected) << c.stored;
        }
    }
}

TEST (UserSettings, UnreadableFileGivesDefaultsAndIsKept)
{
    fenktest::TempFolder t;
    const auto file = t.folder.getChildFile ("Fenk.settings");
    writeText (file, "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\"");   // cut off

    auto tree = treeWithDefaults();
    const auto before = tree.createCopy();
    {
        FenkUserSettings settings (file, makePersistedUiKeys());
        EXPECT_TRUE (settings.hadUnreadableFile());
        settings.applyToState (tree);
        EXPECT_EQ (settings.getInt ("polyphony", 64), 64);
        EXPECT_EQ (settings.getString ("midiLearnMap", "none"), "none");
        // Changes the settings so that there is something to save over the damaged file when the
        // scope ends.
        settings.setValue ("polyphony", 16);
    }
    EXPECT_TRUE (tree.isEquivalentTo (before));
    // Checked after the save: the damaged text must survive unchanged under its new name, so that
    // it can still be rescued by hand.
    EXPECT_EQ (t.folder.getChildFile ("Fenk.settings.unreadable").loadFileAsString(),
               "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\"");
}

TEST (UserSettings, AbsentPropertiesGiveDefaultsAndWriteNothing)
{
    // An empty File means there is no store behind the object. Each call must cope with that:
    // writes are dropped and reads give their fallback.
    FenkUserSettings settings (juce::File(), makePersistedUiKeys());
    EXPECT_EQ (settings.getProperties(), nullptr);
    EXPECT_EQ (settings.getFile(), juce::File());
    settings.setValue ("polyphony", 8);
    EXPECT_FALSE (settings.containsKey ("polyphony"));
    EXPECT_EQ (settings.getInt ("polyphony", 64), 64);
    EXPECT_DOUBLE_EQ (settings.getDouble ("standaloneTempo", 120.0), 120.0);
    EXPECT_TRUE (settings.getBool ("x", true));
    auto tree = treeWithDefaults();
    const auto before = tree.createCopy();
    settings.applyToState (tree);
    EXPECT_TRUE (tree.isEquivalentTo (before));
}

TEST (UserSettings, KeyListsHoldTheirNamesInOrder)
{
    const auto keys = makePersistedUiKeys();
    // The order is part of the check, as the loop compares by position.
    const char* expected[] = { "uiScale", "uiWinWidth", "lfoCollapsed", "filterCollapsed", "ampCollapsed",
                               "displayCollapsed", "ctrlCollapsed", "enginesCollapsed", "showBodyAlways",
                               "postEqGridOctave" };
    ASSERT_EQ (keys.size(), std::size (expected));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (keys[i].name, expected[i]);
        // Only uiScale, the first key, is a fraction; all the others are integers.
        EXPECT_EQ (keys[i].isInt, i != 0);
        // Every persisted key is a UI key of the state tree.
        EXPECT_NE (std::find_if (uiStateKeys.begin(), uiStateKeys.end(),
                                 [&] (const char* k) { return keys[i].name == k; }),
                   uiStateKeys.end());
    }
    // STREQ compares the text; these are plain char pointers, and EXPECT_EQ would compare
    // addresses.
    EXPECT_STREQ (uiStateKeys.front(), "uiScale");
    EXPECT_STREQ (uiStateKeys.back(), "tuningIgnoreMts");
}
