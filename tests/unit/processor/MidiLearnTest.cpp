#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"

namespace
{
struct ParseCase { const char* text; const char* expected; };

// The map is process-wide: every test starts and ends with it empty.
struct MidiLearnFixture : public ::testing::Test
{
    void SetUp() override { p.clearAllMidiLearn(); p.prepareToPlay (48000.0, 128); }
    void TearDown() override { p.clearAllMidiLearn(); }

    void block (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int t = 0;
        for (const auto& m : messages)
            midi.addEvent (m, t++ % 128);
        p.processBlock (buffer, midi);
    }
    void cc (int controller, int value, int channel = 1) { block ({ juce::MidiMessage::controllerEvent (channel, controller, value) }); }

    // Arms, sends the controller and ticks: the binding is made.
    void learn (const char* id, int controller, int value = 10)
    {
        p.armMidiLearn (id, now);
        cc (controller, value);
        tick();
        ASSERT_EQ (p.ccOfMidiLearnParam (id), controller);
    }
    void tick (juce::uint32 advanceMs = 16) { now += advanceMs; p.midiLearnTick (now); }

    float plain (const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    FenkAudioProcessor p;
    juce::uint32 now = 100000;
};
} // namespace

TEST (MidiLearnMap, ParsesSkippingUnreadablePiecesAndWritesAscendingText)
{
    const ParseCase cases[] = {
        { "7=cutoff;74=cutoff", "74=cutoff" },               // a later piece moves the ID
        { "7=cutoff;7=drive", "7=drive" },                   // a later piece replaces the CC's ID
        { "128=a;0128=b;x=c;=d;5=has-hyphen;6", "" },
        { " 74 = drive ; 1=cutoff ", "1=cutoff;74=drive" },
        { "127=mod12_pady;0=z_9", "0=z_9;127=mod12_pady" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FenkMidiLearnMap::parse (c.text).toText(), juce::String (c.expected)) << c.text;

    FenkMidiLearnMap map;
    EXPECT_FALSE (map.assign (128, "cutoff"));
    EXPECT_FALSE (map.assign (-1, "cutoff"));
    EXPECT_FALSE (map.assign (3, ""));
    EXPECT_FALSE (map.assign (3, juce::String::repeatedString ("a", 65)));
    EXPECT_TRUE (map.assign (3, juce::String::repeatedString ("a", 64)));
    EXPECT_TRUE (map.assign (3, "cutoff"));
    EXPECT_FALSE (map.assign (3, "cutoff"));
    EXPECT_EQ (map.ccOf ("cutoff"), 3);
    EXPECT_EQ (map.ccOf (""), -1);
    EXPECT_EQ (map.paramOf (200), juce::String());
}

TEST (MidiLearnMap, XyPadIdsAreExactlyModOneToTwelve)
{
    struct Case { const char* id; bool ok; int slot; bool y; };
    const Case cases[] = {
        { "mod1_padx", true, 0, false }, { "mod12_pady", true, 11, true }, { "mod13_padx", false, 0, false },
        { "mod0_padx", false, 0, false }, { "mod01_padx", false, 0, false }, { "mod_padx", false, 0, false },
        { "mod1_padz", false, 0, false }, { "mod123_padx", false, 0, false }, { "lfo1_padx", false, 0, false },
    };
    for (const auto& c : cases)
    {
        int slot = -1;
        bool y = false;
        EXPECT_EQ (parseXyPadParamId (c.id, slot, y), c.ok) << c.id;
        if (c.ok)
        {
            EXPECT_EQ (slot, c.slot) << c.id;
            EXPECT_EQ (y, c.y) << c.id;
        }
    }
}

// Arm, move a controller, and from then on it moves the parameter, across
// its whole range; the binding is saved and reaches a new instance.
TEST_F (MidiLearnFixture, ArmControllerMovesParameterToBothRangeEnds)
{
    p.armMidiLearn ("no_such_param", now);
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());

    const auto before = plain ("gain");
    learn ("gain", 21, 100);
    EXPECT_EQ (p.takeLastLearnedParamId(), juce::String ("gain"));
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_EQ (plain ("gain"), before);   // the teaching message is not applied

    auto* param = p.parameters.getParameter ("gain");
    const auto& range = param->getNormalisableRange();
    cc (21, 127);
    tick();
    EXPECT_EQ (param->getValue(), 1.0f);
    EXPECT_EQ (plain ("gain"), range.end);
    cc (21, 0);
    tick();
    EXPECT_EQ (param->getValue(), 0.0f);
    EXPECT_EQ (plain ("gain"), range.start);

    // Saved and shared: the settings value and a new instance's map.
    EXPECT_EQ (p.userSettings.getString ("midiLearnMap"), juce::String ("21=gain"));
    FenkAudioProcessor second;
    EXPECT_EQ (second.ccOfMidiLearnParam ("gain"), 21);

    // Unlearn: the controller no longer moves it; the settings key goes.
    EXPECT_TRUE (p.forgetMidiLearnForParam ("gain"));
    EXPECT_FALSE (p.forgetMidiLearnForParam ("gain"));
    EXPECT_FALSE (p.userSettings.containsKey ("midiLearnMap"));
    cc (21, 127);
    tick();
    EXPECT_EQ (param->getValue(), 0.0f);

    // The other instance follows from its next tick.
    second.midiLearnTick (now);
    EXPECT_EQ (second.ccOfMidiLearnParam ("gain"), -1);
}

// Bindings made in one instance are in force in another from its next tick;
// the text is written in ascending CC order.
TEST_F (MidiLearnFixture, BindingsReachOtherInstancesAndSaveInOrder)
{
    FenkAudioProcessor other;
    learn ("drive", 74);
    learn ("cutoff", 1);
    EXPECT_EQ (p.userSettings.getString ("midiLearnMap"), juce::String ("1=cutoff;74=drive"));
    EXPECT_EQ (other.ccOfMidiLearnParam ("cutoff"), -1);
    other.midiLearnTick (now);
    EXPECT_EQ (other.ccOfMidiLearnParam ("cutoff"), 1);
    EXPECT_EQ (other.ccOfMidiLearnParam ("drive"), 74);
    EXPECT_EQ (other.userSettings.getString ("midiLearnMap"), juce::String ("1=cutoff;74=drive"));

    // Relearning a parameter moves it to the new controller.
    learn ("drive", 5);
    EXPECT_EQ (p.midiLearn.midiLearnMap.paramOf (74), juce::String());
    EXPECT_TRUE (p.clearAllMidiLearn());
    EXPECT_FALSE (p.clearAllMidiLearn());
    EXPECT_FALSE (p.userSettings.containsKey ("midiLearnMap"));
}

// Learning binds the controller seen last; a burst of messages is applied
// once with its last value; a choice lands on a step.
TEST_F (MidiLearnFixture, LastControllerLearnsBurstsApplyOnceAndChoicesSnap)
{
    p.armMidiLearn ("filttype", now);
    block ({ juce::MidiMessage::controllerEvent (1, 30, 1), juce::MidiMessage::controllerEvent (1, 31, 1) });
    tick();
    EXPECT_EQ (p.ccOfMidiLearnParam ("filttype"), 31);

    auto* param = p.parameters.getParameter ("filttype");
    const auto& range = param->getNormalisableRange();
    cc (31, 64);
    tick();
    const float expected = range.snapToLegalValue (range.convertFrom0to1 (64.0f / 127.0f));
    EXPECT_EQ (plain ("filttype"), expected);
    EXPECT_EQ (plain ("filttype"), std::round (plain ("filttype")));

    learn ("cutoff", 40);
    std::vector<juce::MidiMessage> burst;
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    for (int i = 0; i < 200; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, i % 128), i % 128);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 127), 127);
    p.processBlock (buffer, midi);
    const auto gesturesBefore = p.midiLearn.midiLearnGestures.size();
    tick();
    EXPECT_EQ (plain ("cutoff"), 1.0f);
    EXPECT_EQ (p.midiLearn.midiLearnGestures.size(), gesturesBefore + 1);
}

// With MPE input on, only channel 1 learns and moves parameters.
TEST_F (MidiLearnFixture, MpeMemberChannelsNeitherLearnNorMove)
{
    p.environment.mpeInput = true;
    p.armMidiLearn ("cutoff", now);
    cc (50, 10, 2);
    tick();
    EXPECT_EQ (p.getMidiLearnArmedId(), juce::String ("cutoff"));
    cc (50, 10, 1);
    tick();
    EXPECT_EQ (p.ccOfMidiLearnParam ("cutoff"), 50);
    cc (50, 0, 2);
    tick();
    EXPECT_NE (plain ("cutoff"), 0.0f);
    cc (50, 0, 1);
    tick();
    EXPECT_EQ (plain ("cutoff"), 0.0f);
    p.environment.mpeInput = false;
}

// The arm times out after 15 s; a controller just before still learns.
TEST_F (MidiLearnFixture, ArmTimesOutAfterFifteenSeconds)
{
    p.armMidiLearn ("cutoff", now);
    tick (15000);
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_EQ (p.ccOfMidiLearnParam ("cutoff"), -1);

    p.armMidiLearn ("cutoff", now);
    tick (14900);
    cc (9, 3);
    tick (50);
    EXPECT_EQ (p.ccOfMidiLearnParam ("cutoff"), 9);

    // Cancelling leaves the map alone.
    p.armMidiLearn ("drive", now);
    p.cancelMidiLearnArm();
    cc (9, 3);
    tick();
    EXPECT_EQ (p.ccOfMidiLearnParam ("drive"), -1);
}

// Another writer within 600 ms of a controller move is overruled; later not.
// The gesture ends in the first tick more than 299 ms after the last move.
TEST_F (MidiLearnFixture, ReassertsForSixHundredMillisecondsAndEndsGestures)
{
    learn ("cutoff", 12);
    auto* param = p.parameters.getParameter ("cutoff");
    cc (12, 127);
    tick();
    ASSERT_EQ (param->getValue(), 1.0f);
    ASSERT_EQ (p.midiLearn.midiLearnGestures.size(), 1u);

    param->setValueNotifyingHost (0.25f);   // host automation
    tick (100);
    EXPECT_EQ (param->getValue(), 1.0f);
    tick (199);
    EXPECT_EQ (p.midiLearn.midiLearnGestures.size(), 1u);   // 299 ms after the move
    tick (1);
    EXPECT_TRUE (p.midiLearn.midiLearnGestures.empty());

    tick (301);   // 601 ms
    param->setValueNotifyingHost (0.25f);
    tick();
    EXPECT_EQ (param->getValue(), 0.25f);
}

// X/Y pad axes are learnable and move the pad, keeping the other axis.
TEST_F (MidiLearnFixture, PadAxesMoveThePad)
{
    p.setXyPadPosition (2, 0.3f, 0.6f);
    learn ("mod3_pady", 60);
    cc (60, 127);
    tick();
    EXPECT_EQ (p.getXyPadY (2), 1.0f);
    EXPECT_FLOAT_EQ (p.getXyPadX (2), 0.3f);
}

// With the marker file beside the settings, a controller move is logged to
// "Fenk_midilearn.log"; without it there are no listeners and no log.
TEST (MidiLearnLog, MarkerFileTurnsOnTheLog)
{
    const auto folder = FenkUserSettings::defaultSettingsFile ("Fenk").getParentDirectory();
    const auto flag = folder.getChildFile ("Fenk_midilearn_debug.flag");
    const auto log = folder.getChildFile ("Fenk_midilearn.log");
    folder.createDirectory();
    log.deleteFile();
    {
        FenkAudioProcessor plain;
        EXPECT_FALSE (plain.environment.midiLearnLogEnabled);
    }
    ASSERT_TRUE (flag.replaceWithText ("1"));
    {
        FenkAudioProcessor p;
        ASSERT_TRUE (p.environment.midiLearnLogEnabled);
        p.prepareToPlay (48000.0, 64);
        juce::uint32 now = 5000;
        p.armMidiLearn ("cutoff", now);
        const auto send = [&p] (int value)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 33, value), 0);
            p.processBlock (buffer, midi);
        };
        send (5);
        p.midiLearnTick (now += 16);
        EXPECT_EQ (p.midiLearnListeners.size(), 1u);
        send (100);
        p.midiLearnTick (now += 16);
        p.midiLearnTick (now += 400);
        p.clearAllMidiLearn();
        EXPECT_TRUE (p.midiLearnListeners.empty());
    }
    flag.deleteFile();
    const auto text = log.loadFileAsString();
    for (const char* expected : { "cc33 CC-IN (value a) a=0.7874", "APPLY  (wrote a, was b)", "GEST-BEGIN",
                                  "VALUE  (param now a)", "GEST-END", "[msg-thread]" })
        EXPECT_TRUE (text.contains (expected)) << expected << "\n" << text;
    log.deleteFile();
}
