/*
 * Checks what a processor takes from the settings file, the environment and the process-wide
 * polyphony when constructed, how it is torn down, and how its listeners answer parameter and
 * state tree changes. The constructor reads these sources, so tests set up a SettingsFixture, and
 * a ScopedEnv where needed, before creating the processor. Locals are destroyed in reverse order,
 * so the processor goes first and the surroundings are put back after it. Polyphony is shared by
 * the instances of a process, which is why the fixture resets it at both ends. The listener tests
 * then change parameters or tree properties and look at request counts and flags.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "unit/library/LibraryTestUtils.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

namespace
{
// Sets (or, with nullopt, removes) an environment variable for a scope.
struct ScopedEnv
{
    ScopedEnv (const char* n, std::optional<std::string> value) : name (n)
    {
        // Copied into a string before the variable changes, because the pointer from getenv may
        // not survive setenv.
        if (const char* old = std::getenv (name))
            saved = old;
        if (value) ::setenv (name, value->c_str(), 1);
        else       ::unsetenv (name);
    }
    ~ScopedEnv()
    {
        // A saved empty value is restored as empty; no saved value means the variable did not
        // exist, so it is removed again.
        if (saved) ::setenv (name, saved->c_str(), 1);
        else       ::unsetenv (name);
    }
    // Kept as a bare pointer: the name must outlive this object, as a string literal does.
    const char* name;
    std::optional<std::string> saved;
};

// Private user folders, a settings file with the given values, and a fresh
// process-wide polyphony, as in a new process.
struct SettingsFixture
{
    explicit SettingsFixture (const std::map<juce::String, juce::var>& values = {})
    {
        fenkprocess::resetProcessPolyphonyForTesting();
        write (values);
    }
    // Resets again so that the polyphony fixed in this test does not reach the next one.
    ~SettingsFixture() { fenkprocess::resetProcessPolyphonyForTesting(); }

    juce::File file() const { return FenkUserSettings::defaultSettingsFile ("Fenk"); }

    void write (const std::map<juce::String, juce::var>& values) const
    {
        // Starts from no file, so a second call replaces the earlier values instead of merging
        // with them. An empty map leaves no file at all, as on a first start.
        file().deleteFile();
        if (values.empty())
            return;
        FenkUserSettings settings (file(), makePersistedUiKeys());
        for (const auto& [key, value] : values)
            settings.setValue (key, value);
    }

    // As a member it is constructed before the constructor's body runs, so write() already finds
    // the private folders, and it is released after the destructor's body.
    fenktest::ScopedUserFolders folders;
};

using fenktest::threadNames;
} // namespace

TEST (ProcessorConstruction, PolyphonyFromTheSettings)
{
    struct Case { std::optional<int> setting; int voices, polyphony; };
    // The pool holds 16 voices more than the polyphony: 256 gives 272. A value that is not one of
    // the offered sizes is not rounded: 100 gives 64, as do -5 and a missing key.
    const Case cases[] = { { 256, 272, 256 }, { 128, 144, 128 }, { 64, 80, 64 }, { 32, 48, 32 },
                           { 100, 80, 64 }, { -5, 80, 64 }, { std::nullopt, 80, 64 } };
    for (const auto& c : cases)
    {
        std::map<juce::String, juce::var> values;
        if (c.setting) values["polyphony"] = *c.setting;
        SettingsFixture fixture (values);
        FenkAudioProcessor p;
        EXPECT_EQ (p.voicePool.count(), c.voices) << c.setting.value_or (0);
        EXPECT_EQ (p.voiceEngine.polyphony, c.polyphony) << c.setting.value_or (0);
    }
}

TEST (ProcessorConstruction, LaterInstancesKeepTheFirstPolyphony)
{
    SettingsFixture fixture ({ { "polyphony", 64 } });
    FenkAudioProcessor first;
    // The file now says 256, but the first instance has fixed 64 for the process, so the second
    // gets 64 and a pool of 64 + 16 = 80.
    fixture.write ({ { "polyphony", 256 } });
    FenkAudioProcessor second;
    EXPECT_EQ (first.voiceEngine.polyphony, 64);
    EXPECT_EQ (second.voiceEngine.polyphony, 64);
    EXPECT_EQ (second.voicePool.count(), 80);
}

TEST (ProcessorConstruction, EcoModeFromSettingsAndEnvironment)
{
    struct Case { std::optional<std::string> env; int setting; bool eco, forced; };
    // The values "1" and "0" override the setting in either direction and count as forced. "10"
    // and "true" are not recognised, so the setting decides.
    const Case cases[] = {
        { "1", 0, true, true }, { "0", 1, false, true }, { "10", 0, false, false },
        { "true", 0, false, false }, { "", 0, false, false }, { std::nullopt, 0, false, false },
        { std::nullopt, 1, true, false },
    };
    for (const auto& c : cases)
    {
        SettingsFixture fixture ({ { "ecoMode", c.setting } });
        ScopedEnv env ("FENK_ECO", c.env);
        FenkAudioProcessor p;
        EXPECT_EQ (p.environment.ecoMode, c.eco) << c.env.value_or ("<unset>");
        EXPECT_EQ (p.environment.ecoForcedByEnvironment, c.forced) << c.env.value_or ("<unset>");
    }

    // Here the ecoMode key is missing rather than 0, so the built-in default shows. The variable
    // is removed as well, or one set in the developer's shell could decide the result.
    SettingsFixture noFile;
    ScopedEnv env ("FENK_ECO", std::nullopt);
    FenkAudioProcessor p;
    EXPECT_TRUE (p.environment.ecoMode);   // default on
    EXPECT_FALSE (p.environment.mpeInput);
}

TEST (ProcessorConstruction, RenderFlagsCountAnyNonEmptyValue)
{
    struct Case { std::optional<std::string> value; bool set; };
    // Unlike FENK_ECO, these flags do not look at the content: "0" and "no" switch them on as "1"
    // does.
    const Case cases[] = { { "0", true }, { "1", true }, { "no", true }, { "", false }, { std::nullopt, false } };
    SettingsFixture fixture;
    for (const auto& c : cases)
    {
        ScopedEnv offline ("FENK_OFFLINE_RENDER", c.value);
        ScopedEnv regen ("FENK_REGEN_IGNORE_NONREALTIME", c.value);
        FenkAudioProcessor p;
        EXPECT_EQ (p.environment.offlineRenderForced, c.set) << c.value.value_or ("<unset>");
        EXPECT_EQ (p.environment.regenIgnoreNonRealtime, c.set) << c.value.value_or ("<unset>");
    }
}

TEST (ProcessorConstruction, StandaloneTempoIsClampedAndReadOnlyStandalone)
{
    struct Case { std::optional<double> setting; double tempo; };
    // The tempo is clamped to 20..300: 10 becomes 20 and 500 becomes 300. Without the key it is
    // 120.
    const Case cases[] = { { 10.0, 20.0 }, { 20.0, 20.0 }, { 500.0, 300.0 }, { 97.5, 97.5 }, { std::nullopt, 120.0 } };
    for (const auto& c : cases)
    {
        std::map<juce::String, juce::var> values;
        if (c.setting) values["standaloneTempo"] = *c.setting;
        SettingsFixture fixture (values);

        // JUCE gives this type to the next processor constructed, so it has to be set right before
        // each one.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        FenkAudioProcessor standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        FenkAudioProcessor plugin;
        // Put back so that processors built later do not take on the VST3 type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_TRUE (standalone.isStandalone());
        EXPECT_DOUBLE_EQ (standalone.environment.standaloneTempo, c.tempo) << c.setting.value_or (-1);
        EXPECT_FALSE (plugin.isStandalone());
        // Same settings file, but the plugin keeps 120 whatever tempo the file holds.
        EXPECT_DOUBLE_EQ (plugin.environment.standaloneTempo, 120.0);
    }
}

TEST (ProcessorConstruction, LockMaskKeyIsRemovedAndUiKeysReachTheState)
{
    SettingsFixture fixture ({ { "presetLockMask", 5 }, { "uiScale", 1.25 }, { "lfoCollapsed", 1 },
                               { "mpeInput", 1 } });
    {
        FenkAudioProcessor p;
        // The stored mask 5 is not taken over: the processor starts with no locks and drops the
        // key from its settings.
        EXPECT_EQ (p.presetEdit.presetLockMask.load(), 0);
        EXPECT_FALSE (p.userSettings.containsKey ("presetLockMask"));
        EXPECT_DOUBLE_EQ ((double) p.parameters.state.getProperty ("uiScale"), 1.25);
        EXPECT_EQ ((int) p.parameters.state.getProperty ("lfoCollapsed"), 1);
        EXPECT_FALSE (p.parameters.state.hasProperty ("presetLockMask"));
        EXPECT_EQ ((int) p.parameters.state.getProperty ("stateVersion"), 1);
        EXPECT_TRUE (p.environment.mpeInput);
        // Copying the UI keys into the state during construction must not make the preset look
        // edited.
        EXPECT_FALSE (p.presetEdit.presetDirty.load());
    }
    // Opened after the processor is gone, so this checks what reached the file, not the
    // processor's copy in memory.
    FenkUserSettings reread (fixture.file(), makePersistedUiKeys());
    EXPECT_FALSE (reread.containsKey ("presetLockMask"));
    EXPECT_DOUBLE_EQ (reread.getDouble ("uiScale", 0.0), 1.25);
}

TEST (ProcessorConstruction, AnUnreadableSettingsFileGivesDefaults)
{
    SettingsFixture fixture;
    // Replaces the missing file with one that exists but cannot be parsed; construction must still
    // finish and give the same defaults.
    ASSERT_TRUE (fenktest::writeText (fixture.file(), "<<< not xml at all"));
    FenkAudioProcessor p;
    EXPECT_EQ (p.voiceEngine.polyphony, 64);
    EXPECT_TRUE (p.environment.ecoMode);
    EXPECT_FALSE (p.environment.mpeInput);
    EXPECT_EQ ((int) p.parameters.state.getProperty ("stateVersion"), 1);
    // Pins the parameter count, so adding or removing a parameter means changing this number.
    EXPECT_EQ (p.getParameters().size(), 726);
}

TEST (ProcessorConstruction, MidiLearnLogFlagFollowsTheMarkerFile)
{
    SettingsFixture fixture;
    {
        FenkAudioProcessor p;
        EXPECT_FALSE (p.environment.midiLearnLogEnabled);
    }
    // The marker lies beside the settings file. The first processor was built without it, so both
    // states of the flag are seen.
    ASSERT_TRUE (fenktest::writeText (fixture.file().getParentDirectory().getChildFile ("Fenk_midilearn_debug.flag"), ""));
    FenkAudioProcessor p;
    EXPECT_TRUE (p.environment.midiLearnLogEnabled);
}

TEST (ProcessorConstruction, TeardownStopsEveryThreadInTime)
{
    SettingsFixture fixture;
    // Other code in the test process may already run threads with these names, so the checks
    // compare against this baseline rather than against 0 and 1.
    const auto before = threadNames();
    auto p = std::make_unique<FenkAudioProcessor>();
    p->prepareToPlay (48000.0, 256);

    auto countOf = [] (const std::map<juce::String, int>& names, const char* name)
    {
        const auto it = names.find (name);
        return it == names.end() ? 0 : it->second;
    };
    // A new thread names itself once it runs.
    auto running = threadNames();
    for (int i = 0; i < 2000; ++i)   // up to 10 s
    {
        bool all = true;
        // Exactly one more thread of each name is expected, not merely at least one.
        for (const char* name : { "FenkTableGen", "FenkListen", "fenkPreviewRead" })
            all = all && countOf (running, name) == countOf (before, name) + 1;
        if (all)
            break;
        juce::Thread::sleep (5);
        running = threadNames();
    }
    // The wait above gives up silently; these checks then report which thread did not appear.
    for (const char* name : { "FenkTableGen", "FenkListen", "fenkPreviewRead" })
        EXPECT_EQ (countOf (running, name), countOf (before, name) + 1) << name;

    const auto start = std::chrono::steady_clock::now();
    // Destroys the processor, so the measured time is the destructor's, including its wait for the
    // threads.
    p.reset();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (ms, 3000);   // no thread waits out a long job (room left for a busy machine)

    // A stopped thread can stay listed for a moment after it returned.
    auto after = threadNames();
    // Compares the whole map to stop early. An unrelated thread that came or went costs the full
    // wait but no failure, because the checks below look at the three names alone.
    for (int i = 0; i < 2000 && after != before; ++i)   // up to 10 s
    {
        juce::Thread::sleep (5);
        after = threadNames();
    }
    for (const char* name : { "FenkTableGen", "FenkListen", "fenkPreviewRead" })
        EXPECT_EQ (countOf (after, name), countOf (before, name)) << name;
}

TEST (ProcessorConstruction, DestroyedWhileTheGeneratorBuildsNineBanks)
{
    SettingsFixture fixture;
    auto p = std::make_unique<FenkAudioProcessor>();
    p->wavetable.primaryAxisTarget = 36; // "full"
    p->wavetable.nineBanks = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // A build may end between two looks, so the request is repeated every millisecond until one is
    // caught in progress.
    while (! p->tableGenerator.isBuilding() && std::chrono::steady_clock::now() < end)
    {
        p->tableGenerator.requestRegeneration();
        juce::Thread::sleep (1);
    }
    // Destroying an idle generator would prove nothing, so the test stops here if no build was
    // caught.
    ASSERT_TRUE (p->tableGenerator.isBuilding());

    const auto start = std::chrono::steady_clock::now();
    // The destructor has 2.5 s to stop the generator, whatever stage the nine banks have reached.
    p.reset();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (ms, 2500);
}

TEST (ProcessorListeners, OnlyEngineTableChangesRequestTables)
{
    SettingsFixture fixture;
    FenkAudioProcessor p;
    auto requests = [&p] { return p.tableGenerator.requestCount(); };
    auto set = [&p] (const char* id, float real)
    {
        auto* param = p.parameters.getParameter (id);
        // Takes the plain value to 0..1 and notifies the listeners, as a change from the host or
        // the editor would.
        param->setValueNotifyingHost (param->convertTo0to1 (real));
    };

    // The count is read right after each change, so the request has to be made within the
    // notifying call.
    auto n = requests();
    set ("cutoff", 0.3f);
    EXPECT_EQ (requests(), n);
    set ("bright_b", 0.9f);
    EXPECT_EQ (requests(), n + 1);

    struct Blur { float from, to; bool asks; };
    // A change asks for tables when it crosses certain levels, not by its size: 0.0 to 0.05 and
    // 0.2 to 0.35 ask, while the larger move from 0.4 to 0.9 does not.
    const Blur blurs[] = { { 0.1f, 0.2f, false }, { 0.2f, 0.35f, true }, { 0.0f, 0.05f, true }, { 0.4f, 0.9f, false } };
    for (const auto& b : blurs)
    {
        set ("morphblur", b.from);
        // Read after moving to the start value, since that move may itself have asked for tables.
        n = requests();
        set ("morphblur", b.to);
        EXPECT_EQ (requests(), b.asks ? n + 1 : n) << b.from << " -> " << b.to;
    }

    EXPECT_EQ (FenkAudioProcessor::engineTableParameterIds().size(), 47);
    // Each listed ID must belong to an existing parameter, which catches a misspelt or removed
    // one.
    for (const auto& id : FenkAudioProcessor::engineTableParameterIds())
        EXPECT_NE (p.parameters.getParameter (id), nullptr) << id;
}

TEST (ProcessorListeners, PresetDirtyMark)
{
    SettingsFixture fixture;
    FenkAudioProcessor p;
    auto& state = p.parameters.state;
    ASSERT_FALSE (p.presetEdit.presetDirty.load());

    // The UI scale is in the state but is not part of the sound, so it leaves the mark alone.
    state.setProperty ("uiScale", 1.5, nullptr);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());

    // While a state is loading, neither a property nor a parameter change counts as an edit.
    p.presetEdit.loadingState = true;
    state.setProperty ("filterBypass", true, nullptr);
    p.parameters.getParameter ("gain")->setValueNotifyingHost (0.1f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    p.presetEdit.loadingState = false;

    // The same property as above, now outside loading. It must really change, here from true to
    // false, because a ValueTree does not notify on an equal value.
    state.setProperty ("filterBypass", false, nullptr);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    // The mark stays set until something clears it, so it is cleared by hand before each further
    // check.
    p.presetEdit.presetDirty = false;
    // The change is in a child tree; it reaches a listener on the state because ValueTree passes
    // changes up to its parents.
    state.getOrCreateChildWithName ("modRoutings", nullptr).setProperty ("x", 1, nullptr);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    p.presetEdit.presetDirty = false;
    p.parameters.getParameter ("pitch")->setValueNotifyingHost (0.7f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    p.presetEdit.presetDirty = false;
    state.setProperty ("fxBypass2", false, nullptr);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    // The 2 in the property's name is the bit number: 1 << 2 = 4.
    EXPECT_EQ (p.fxRackState.bypassMask() & 4u, 0u);   // the FX state follows the property
}

TEST (ProcessorConstruction, EditorCreatedStaysSet)
{
    SettingsFixture fixture;
    FenkAudioProcessor p;
    EXPECT_FALSE (p.environment.editorCreated.load());
    // The caller owns the editor that createEditor returns, hence the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_TRUE (p.environment.editorCreated.load());
    editor.reset();
    EXPECT_TRUE (p.environment.editorCreated.load());
}

TEST (ProcessorListeners, RaisedPolyphonyGrowsThePoolOnTheNextPoll)
{
    SettingsFixture fixture ({ { "polyphony", 64 } });
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    ASSERT_EQ (p.voicePool.count(), 80);
    fenkprocess::setProcessPolyphony (256);
    p.servicePlaySlotRequests();
    EXPECT_EQ (p.voicePool.count(), 272);
    // A polyphony of 32 would need 32 + 16 = 48 voices, yet the 272 already there stay.
    fenkprocess::setProcessPolyphony (32);
    p.servicePlaySlotRequests();
    EXPECT_EQ (p.voicePool.count(), 272);   // the pool never shrinks while running
}

TEST (ProcessorListeners, UndoOfAPlayStateChildAsksForAReload)
{
    SettingsFixture fixture;
    FenkAudioProcessor p;
    auto& state = p.parameters.state;

    p.undoManager.beginNewTransaction();
    state.appendChild (juce::ValueTree ("playSlots"), &p.undoManager);
    EXPECT_FALSE (p.playRuntime.playStateReloadPending.load());   // an edit, not an undo

    // Undo removes the child again. The live play state no longer matches the tree then, so a
    // reload is requested.
    p.undoManager.undo();
    EXPECT_TRUE (p.playRuntime.playStateReloadPending.load());

    p.playRuntime.playStateReloadPending = false;
    p.undoManager.beginNewTransaction();
    // This child does not belong to the play state, so undoing it must leave the flag cleared
    // above untouched.
    state.appendChild (juce::ValueTree ("modRoutings2"), &p.undoManager);
    p.undoManager.undo();
    EXPECT_FALSE (p.playRuntime.playStateReloadPending.load());
}
