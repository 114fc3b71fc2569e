/*
 * Checks how slot settings pass between the engine and a "FENK" ValueTree: what a bare tree gives,
 * how stored values are clamped, and which flags follow from others. Property names carry a
 * one-based slot number, so "lfo3..." belongs to slots[2]. The engine tests fill a tree or an
 * engine, call readSlotProperties or writeSlotProperties, then inspect the public fields. The
 * Pachinko text and natural polarity tests need no engine.
 */
#include <gtest/gtest.h>

#include "modulation/FenkModEngine.h"

namespace
{
using Engine = talven::ModEngine<12, 569>;

// juce::var lets one list mix ints with strings, which the clamping test needs for "junk" and "3".
juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree tree ("FENK");
    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);
    return tree;
}
} // namespace

TEST (ModEngineSlotProperties, ATreeWithoutPropertiesReadsAsDefaultLfoSlots)
{
    auto engine = std::make_unique<Engine>();
    // These start away from the defaults, so the checks below fail if reading skips missing
    // properties instead of resetting their fields.
    engine->slots[3].sourceType = talven::sourceMseg;
    engine->slots[3].ccNumber = 40;
    engine->slots[3].polarity = 0;
    engine->slots[3].bipolar = false;
    engine->playSyncMultSet = 2;

    engine->readSlotProperties (juce::ValueTree ("FENK"));
    for (const auto& s : engine->slots)
    {
        EXPECT_EQ (s.sourceType, talven::sourceLfo);
        EXPECT_EQ (s.ccNumber, 1);
        EXPECT_EQ (s.polarity, 1);
        EXPECT_TRUE (s.bipolar);
        EXPECT_EQ (s.pachinko.length, 8);
    }
    EXPECT_EQ (engine->playSyncMultSet, 0);
    // Slots 0 and 1 have just passed the same checks, so the active flag does not follow from the
    // source type alone.
    EXPECT_TRUE (engine->active[0]);
    EXPECT_FALSE (engine->active[1]);
}

TEST (ModEngineSlotProperties, ClampsAndDerivedFlagsOnReading)
{
    auto engine = std::make_unique<Engine>();
    engine->readSlotProperties (stateWith ({
        { "lfo1CcNum", 300 }, { "lfo2CcNum", -5 }, { "lfo3MsegTrigger", 9 }, { "lfo4SyncMultSwitch", -3 },
        { "lfo5Source", 2 }, { "lfo5CtxSel", 0 },                         // CONTEXT VELOCITY: UNI
        { "lfo6Source", 2 }, { "lfo6CtxSel", 5 },                         // CONTEXT PITCH BEND: BI
        { "lfo7Polarity", 7 }, { "lfo8Polarity", -2 }, { "lfo9Polarity", "junk" },
        { "lfo10Source", 5 }, { "lfo10FollowerTap", 2 }, { "lfo10Domain", 0 },
        { "playSyncMultSet", 5 }, { "playSyncMultSwitch", "3" },
    }));
    const auto& s = engine->slots;
    EXPECT_EQ (s[0].ccNumber, 127);
    EXPECT_EQ (s[1].ccNumber, 0);
    EXPECT_EQ (s[2].msegTrigger, 3);
    EXPECT_EQ (s[3].syncMultSwitch, 0);
    // No polarity is stored for this slot, so polarity, bipolar and perVoice come from what its
    // context source naturally is.
    EXPECT_EQ (s[4].polarity, 0);
    EXPECT_FALSE (s[4].bipolar);
    EXPECT_EQ (s[4].perVoice, 1);
    EXPECT_EQ (s[5].polarity, 1);
    EXPECT_EQ (s[5].perVoice, 0);
    // 7 clamps to 1 and -2 to 0. "junk" converts to the int 0, so a property that is present but
    // unreadable does not get the LFO default of 1.
    EXPECT_EQ (s[6].polarity, 1);
    EXPECT_EQ (s[7].polarity, 0);
    EXPECT_EQ (s[8].polarity, 0);
    EXPECT_EQ (s[9].perVoice, 1); // FOLLOW on VOICE, whatever "Domain" says
    EXPECT_EQ (engine->playSyncMultSet, 2);
    EXPECT_EQ (engine->playSyncMultSwitch, 3);
}

TEST (ModEngineSlotProperties, PachinkoText)
{
    // The form is length:perVoice. Length clamps to 1..16, so 20 gives 16, while the unreadable
    // lengths in ":" and "x:0" count as 0 and rise to 1. Only the empty text gives the default of
    // 8.
    const std::tuple<const char*, int, bool> cases[] = {
        { "20", 16, false }, { "0:1", 1, true }, { ":", 1, false }, { "5", 5, false },
        { "12:1:9", 12, true }, { "", 8, false }, { "x:0", 1, false },
    };
    for (const auto& [text, length, perVoice] : cases)
    {
        const auto p = talven::readPachinkoText (text);
        EXPECT_EQ (p.length, length) << text;
        EXPECT_EQ (p.perVoice, perVoice) << text;
    }
    EXPECT_EQ (talven::writePachinkoText ({}), "8:0");
}

TEST (ModEngineSlotProperties, RoundTripThroughXmlAndUndoOnlyForChanges)
{
    auto a = std::make_unique<Engine>();
    a->slots[2].sourceType = talven::sourceMseg;
    a->slots[2].msegPerVoice = true;
    a->slots[2].perVoice = 1;
    a->slots[2].polarity = 0;
    a->slots[2].flip = true;
    a->slots[2].pachinko = { 12, true };
    a->slots[11].syncMultSet = 2;
    a->playSyncMultSwitch = 4;

    juce::ValueTree state ("FENK");
    juce::UndoManager undo;
    undo.beginNewTransaction();
    a->writeSlotProperties (state, &undo);
    EXPECT_TRUE (state.hasProperty ("lfo3MsegPerVoice"));
    EXPECT_EQ (state["lfo3Pachinko"].toString(), "12:1");

    // Passing through XML text turns the properties into strings, so this also checks that reading
    // converts them back.
    const auto restored = juce::ValueTree::fromXml (state.toXmlString());
    auto b = std::make_unique<Engine>();
    b->readSlotProperties (restored);
    EXPECT_EQ (b->slots[2].sourceType, talven::sourceMseg);
    EXPECT_TRUE (b->slots[2].msegPerVoice);
    EXPECT_EQ (b->slots[2].perVoice, 1);
    EXPECT_EQ (b->slots[2].polarity, 0);
    // The test never set bipolar on the first engine; reading derives it from polarity 0.
    EXPECT_FALSE (b->slots[2].bipolar);
    EXPECT_TRUE (b->slots[2].flip);
    EXPECT_EQ (b->slots[2].pachinko.length, 12);
    EXPECT_EQ (b->slots[11].syncMultSet, 2);
    EXPECT_EQ (b->playSyncMultSwitch, 4);

    // Writing the same settings again adds nothing to the undo history; one
    // changed setting adds one step.
    undo.beginNewTransaction();
    a->writeSlotProperties (state, &undo);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);
    // No new transaction starts here, so the count rises from 0 to 1 within the one opened above.
    a->slots[5].syncMultSwitch = 3;
    a->writeSlotProperties (state, &undo);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    // An invalid tree gets nothing.
    juce::ValueTree invalid;
    a->writeSlotProperties (invalid, nullptr);
    EXPECT_FALSE (invalid.isValid());
}

TEST (ModEngineSlotProperties, NaturalPolarityAndDomainBySource)
{
    talven::SlotSettings s;
    // Each row holds source, natural bipolarity and natural per-voice value. The unknown source 42
    // gets the same answers as the LFO.
    const std::tuple<int, bool, int> cases[] = {
        { talven::sourceLfo, true, 0 }, { talven::sourceEnv, false, 1 }, { talven::sourceStep, true, 0 },
        { talven::sourceMacro, false, 0 }, { talven::sourceXyPad, true, 0 }, { talven::sourceMseg, false, 0 },
        { talven::sourcePlay, true, 1 }, { 42, true, 0 },
    };
    for (const auto& [source, bipolar, perVoice] : cases)
    {
        s.sourceType = source;
        EXPECT_EQ (s.naturallyBipolar(), bipolar) << source;
        EXPECT_EQ (s.naturalPerVoice(), perVoice) << source;
    }
    s.sourceType = talven::sourceContext;
    for (int c = 0; c < 26; ++c)
    {
        s.contextSource = c;
        // bi and pv are independent: context sources 5 and 12 are bipolar without being per voice,
        // while 0 is per voice but unipolar.
        const bool bi = c == 1 || c == 2 || c == 5 || c == 9 || c == 12 || c == 14 || c == 15 || c == 22;
        const bool pv = c == 0 || c == 1 || c == 2 || c == 6 || c == 9 || (c >= 13 && c <= 16) || c == 18
                     || c == 19 || (c >= 21 && c <= 23);
        EXPECT_EQ (s.naturallyBipolar(), bi) << c;
        EXPECT_EQ (s.naturalPerVoice(), pv ? 1 : 0) << c;
    }
}
