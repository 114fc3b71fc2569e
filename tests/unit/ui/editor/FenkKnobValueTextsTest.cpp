/*
 * Checks the conversions between knob values and the text shown or typed for them. Most tests call
 * the formatters and parsers directly, many of them through tables of inputs and expected results
 * whose failure message names the row. Others install the same conversions as text hooks on
 * juce::Slider objects and read them back through the slider. The curve test also needs a
 * FenkAudioProcessor with slider attachments, because there the text depends on the parameter's
 * range, its curve and its present setting.
 */
#include "modulation/FenkEnvTime.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/editor/FenkSliderAttachment.h"

#include <gtest/gtest.h>

using namespace fenkknobtext;

namespace
{
// Rises from 0 to 1 at the middle and falls back to 0, so every height below the peak is met
// twice: 0.25 and 0.75 both give 0.5. The curve test needs that ambiguity.
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";
}

TEST (KnobValueTexts, TypedTimesReadUnitsAndDefaultToMilliseconds)
{
    struct Case { const char* text; float seconds; };
    // A bare number is milliseconds, so "250" is 0.25 s. "100 MS" contains an S too, so the
    // milliseconds unit has to win over the plain seconds one, in either case and with or without
    // a space. A unit without a number gives 0.
    const Case cases[] = {
        { "250", 0.25f }, { "250 ms", 0.25f }, { "100 MS", 0.1f }, { "100ms", 0.1f }, { "100", 0.1f },
        { "1.5 s", 1.5f }, { "2s", 2.0f }, { "0.5s", 0.5f }, { "1.2 sec", 1.2f }, { "5 sec", 5.0f },
        { "  5 S  ", 5.0f },
        { "5 min", 0.005f },          // no "s": milliseconds
        { "fast", 0.0f }, { "", 0.0f }, { "s", 0.0f },
        { "inf s", 0.0f }, { "nan", 0.0f },   // a non-finite number counts as missing
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parseTimeTextSeconds (c.text), c.seconds, 1.0e-6f) << c.text;
}

TEST (KnobValueTexts, ChoiceWordsRoundHalfUpAndParseWordsOrNumbers)
{
    struct Case { const juce::StringArray* words; double value; const char* text; };
    // The value is rounded to an index and held inside the list: 0.5 goes up to 1 (MIX), 1.49 down
    // to 1, 7 ends at the last word and -3 at the first. NaN also gives the first word.
    const Case shown[] = {
        { &engineModeWords(), 0.0, "A" }, { &engineModeWords(), 0.5, "MIX" }, { &engineModeWords(), 1.49, "MIX" },
        { &engineModeWords(), 2.0, "B" }, { &engineModeWords(), 7.0, "B" }, { &engineModeWords(), -3.0, "A" },
        { &glideModeWords(), 1.0, "POLY" }, { &fmModeWords(), 2.0, "AM" }, { &unisonPhaseWords(), 1.0, "RANDOM" },
        { &fmSourceWords(), 0.49, "SINE" }, { &fmSourceWords(), 0.5, "SELF" },
        { &engineModeWords(), std::nan (""), "A" },
    };
    for (const auto& c : shown)
        EXPECT_EQ (choiceWordText (*c.words, c.value), juce::String (c.text)) << c.value;

    struct Typed { const juce::StringArray* words; const char* text; double value; };
    // A whole word is matched first, ignoring case and outer spaces; otherwise the text is read as
    // a number, rounded and clamped. "2.6" rounds to 3 and is held at 2, the last engine mode.
    // "MIXED" is neither a word nor a number, so it falls to 0 and does not match MIX by its
    // beginning.
    const Typed typed[] = {
        { &engineModeWords(), " mix ", 1.0 }, { &engineModeWords(), "b", 2.0 }, { &engineModeWords(), "2.6", 2.0 },
        { &engineModeWords(), "1.5", 2.0 }, { &engineModeWords(), "-4", 0.0 }, { &engineModeWords(), "MIXED", 0.0 },
        { &engineModeWords(), "", 0.0 }, { &glideModeWords(), "mono", 2.0 }, { &fmModeWords(), "Ring", 1.0 },
        { &unisonPhaseWords(), "free", 2.0 }, { &fmSourceWords(), "self", 1.0 }, { &fmSourceWords(), "SINE", 0.0 },
        { &fmSourceWords(), "2", 1.0 },
    };
    for (const auto& c : typed)
        EXPECT_EQ (parseChoiceWord (*c.words, c.text), c.value) << c.text;
}

TEST (KnobValueTexts, FmRatioStepsThroughTheTable)
{
    struct Case { double index; const char* text; };
    // Index 18 is the last entry, so 40 stays there and -1 stays at the first. A value between
    // entries rounds half up: 2.5 shows entry 3, x1.5.
    const Case shown[] = { { 0, "x0.25" }, { 1, "x0.5" }, { 2, "x1" }, { 3, "x1.5" }, { 5, "x3" },
                           { 18, "x16" }, { 40, "x16" }, { -1, "x0.25" }, { 2.5, "x1.5" } };
    for (const auto& c : shown)
        EXPECT_EQ (fmRatioText (c.index), juce::String (c.text)) << c.index;

    struct Typed { const char* text; double index; };
    // Typed ratios go to the nearest entry, with or without the x. "x1.25" is equally far from x1
    // and x1.5 and takes the lower, index 2. The minus in "-2" is not counted, or the result would
    // be the lowest entry. Text without a number gives index 0.
    const Typed typed[] = { { "1.75", 3 }, { "x1.25", 2 }, { "x3", 5 }, { "-2", 4 }, { "16", 18 }, { "99", 18 },
                            { "0.3", 0 }, { "ratio", 0 }, { "x1.5", 3 } };
    for (const auto& c : typed)
        EXPECT_EQ (parseFmRatioText (c.text), c.index) << c.text;
}

TEST (KnobValueTexts, CutoffAndResonatorDecayTexts)
{
    EXPECT_EQ (cutoffText (0.0), "20 Hz");
    // The scale is logarithmic: the middle is the geometric mean of the ends, sqrt(20 * 20000) =
    // 632 Hz.
    EXPECT_EQ (cutoffText (0.5), "632 Hz");
    EXPECT_EQ (cutoffText (1.0), "20000 Hz");

    EXPECT_EQ (resoDecayText (1.0), "INF");
    // INF begins before the end of the travel, while 0.96 is still a finite 20 s. Typing "inf"
    // goes to exactly 1.0, not to the start of the INF zone.
    EXPECT_EQ (resoDecayText (0.995), "INF");
    EXPECT_EQ (resoDecayText (0.0), "20 ms");
    EXPECT_EQ (resoDecayText (0.96), formatSeconds (20.0f));
    EXPECT_EQ (parseResoDecayText (" inf "), 1.0);
    EXPECT_EQ (parseResoDecayText ("INF"), 1.0);

    // "2 s" lands where the decay first reaches 2 s.
    const double v = parseResoDecayText ("2 s");
    EXPECT_NEAR (resoDecaySeconds ((float) v), 2.0, 1.0e-3);
    // A step lower must still be under 2 s. Without this check a later position with the same
    // decay would pass as well.
    EXPECT_LT (resoDecaySeconds ((float) (v - 1.0e-3)), 2.0);
    EXPECT_NEAR (parseResoDecayText ("long"), 0.0, 1.0e-9);   // no number: 0 s, the bottom
}

TEST (KnobValueTexts, InstalledHooksOnASlider)
{
    juce::Slider engine, ratio, cutoff, time;
    installChoiceWordText (engine, engineModeWords());
    installFmRatioText (ratio);
    installTimeText (time);
    // Set before the install with a result no parser would give for "anything", so the check below
    // shows that installCutoffText replaces only the display hook.
    cutoff.valueFromTextFunction = [] (const juce::String&) { return 0.42; };
    installCutoffText (cutoff);

    EXPECT_EQ (engine.getTextFromValue (1.0), "MIX");
    EXPECT_EQ (engine.getValueFromText (" mix "), 1.0);
    EXPECT_EQ (engine.getNumDecimalPlacesToDisplay(), 0);
    EXPECT_EQ (ratio.getTextFromValue (3.0), "x1.5");
    EXPECT_EQ (ratio.getValueFromText ("1.75"), 3.0);
    EXPECT_EQ (cutoff.getTextFromValue (0.5), "632 Hz");
    EXPECT_EQ (cutoff.getValueFromText ("anything"), 0.42);   // typed text stays the parameter's
    // The unit is chosen before rounding: 0.9996 s is below one second, so it shows as
    // milliseconds and 999.6 rounds to 1000. Likewise 9.996 is below ten, keeps two decimals and
    // becomes 10.00.
    EXPECT_EQ (time.getTextFromValue (0.9996), "1000 ms");
    EXPECT_EQ (time.getTextFromValue (9.996), "10.00 s");
    EXPECT_NEAR (time.getValueFromText ("100 MS"), 0.1, 1.0e-6);
    EXPECT_NEAR (time.getValueFromText ("5 sec"), 5.0, 1.0e-6);
}

TEST (KnobValueTexts, ResoHooksFollowTheFilterTypeAtEveryCall)
{
    int type = 0;
    juce::Slider reso;
    // These hooks must be in place before installResoText, which falls back to them while the type
    // is not resoFilterType.
    reso.textFromValueFunction = [] (double v) { return "own " + juce::String (v, 1); };
    reso.valueFromTextFunction = [] (const juce::String&) { return 0.25; };
    installResoText (reso, [&type] { return type; });

    EXPECT_EQ (reso.getTextFromValue (1.0), "own 1.0");
    EXPECT_EQ (reso.getValueFromText ("inf"), 0.25);
    // Only the captured variable changes; nothing is reinstalled, so the hooks have to ask for the
    // type at each call.
    type = resoFilterType;
    EXPECT_EQ (reso.getTextFromValue (1.0), "INF");
    EXPECT_EQ (reso.getValueFromText ("inf"), 1.0);
    EXPECT_NEAR (resoDecaySeconds ((float) reso.getValueFromText ("2 s")), 2.0, 1.0e-3);

    // Without replaced hooks: three decimals and the leading number.
    juce::Slider bare;
    bare.textFromValueFunction = nullptr;
    bare.valueFromTextFunction = nullptr;
    installResoText (bare, [] { return 0; });
    EXPECT_EQ (bare.getTextFromValue (0.5), "0.500");
    EXPECT_EQ (bare.getValueFromText ("0.7 x"), 0.7);
}

TEST (KnobValueTexts, CurveWrapShowsTheCurvedValueAndTypesToTheNearestCrossing)
{
    // Called here and at the end with no processor of this test alive: the inner braces destroy
    // it, the sliders and the attachments before the second call.
    fenkprocess::resetProcessPolyphonyForTesting();
    {
        FenkAudioProcessor p;
        auto& state = p.parameters;

        // Declared before the attachments, so that these are destroyed first, while their sliders
        // still exist. The slider named untagged gets no attachment on purpose.
        juce::Slider glide, cutoff, untagged, mode;
        FenkSliderAttachment glideAttachment (state, "glidetime", glide);
        FenkSliderAttachment cutoffAttachment (state, "cutoff", cutoff);
        FenkSliderAttachment modeAttachment (state, "engmode", mode);
        installTimeText (glide);
        installCutoffText (cutoff);
        // Wrapping comes after the attachment, which ties the slider to its parameter, and after
        // the text install, whose formatting the wrapper goes on using.
        ASSERT_TRUE (wrapKnobTextForCurve (glide, state, true));
        ASSERT_TRUE (wrapKnobTextForCurve (cutoff, state, false));

        // A parameter without a curve shows its plain value through the wrapper.
        const auto& range = state.getParameter ("glidetime")->getNormalisableRange();
        const double quarter = range.convertFrom0to1 (0.25f);
        EXPECT_EQ (glide.getTextFromValue (quarter), formatSeconds ((float) quarter));
        EXPECT_EQ (cutoff.getTextFromValue (0.25), cutoffText (0.25));

        // Set after the wrapping, so the wrapper must look up the curve when the text is asked
        // for. At 0.25 the tent gives 0.5, hence the 632 Hz of a plain cutoff of 0.5.
        ASSERT_TRUE (p.curveBank.setCurveText ("glidetime", tent, false));
        ASSERT_TRUE (p.curveBank.setCurveText ("cutoff", tent, false));
        const float half = range.convertFrom0to1 (0.5f);
        EXPECT_EQ (glide.getTextFromValue (quarter), formatSeconds (half));
        EXPECT_EQ (cutoff.getTextFromValue (0.25), "632 Hz");

        // The typed time is produced at two knob positions (0.25 and 0.75 of
        // the travel); the one nearer the present setting wins.
        const auto typed = formatSeconds (half);
        // From 0.1 the crossing at 0.25 is 0.15 away and the one at 0.75 is 0.65 away; from 0.9 it
        // is the other way round. The tolerance leaves room for the rounding in the typed text.
        state.getParameter ("glidetime")->setValueNotifyingHost (0.1f);
        EXPECT_NEAR (range.convertTo0to1 ((float) glide.getValueFromText (typed)), 0.25f, 0.01f);
        state.getParameter ("glidetime")->setValueNotifyingHost (0.9f);
        EXPECT_NEAR (range.convertTo0to1 ((float) glide.getValueFromText (typed)), 0.75f, 0.01f);

        // No tag, or a parameter that cannot carry a curve: hooks untouched.
        auto before = untagged.textFromValueFunction ? 1 : 0;
        EXPECT_FALSE (wrapKnobTextForCurve (untagged, state, true));
        EXPECT_EQ (untagged.textFromValueFunction ? 1 : 0, before);
        // Hooks are std::function objects and cannot be compared with each other, so the text they
        // produce is compared instead.
        const auto modeText = mode.getTextFromValue (1.0);
        EXPECT_FALSE (wrapKnobTextForCurve (mode, state, true));
        EXPECT_EQ (mode.getTextFromValue (1.0), modeText);
    }
    fenkprocess::resetProcessPolyphonyForTesting();
}

TEST (KnobValueTexts, EnvelopeTimesUnderTheX10Switch)
{
    struct Case { float seconds; float multiplier; const char* text; };
    // The time is multiplied first and then shown with three digits: 0.05 s becomes 500ms, 9.5 s
    // becomes 95.0s and 12.3 s becomes 123s. A multiplier of 0 leaves the time as it is and does
    // not turn it into zero.
    const Case cases[] = {
        { 15.0f, 10.0f, "150s x10" }, { 0.05f, 10.0f, "500ms x10" }, { 9.5f, 10.0f, "95.0s x10" },
        { 10.0f, 10.0f, "100s x10" }, { 12.3f, 10.0f, "123s x10" }, { 0.5f, 10.0f, "5.00s x10" },
        { 29.96f, 10.0f, "300s x10" },
        // Off (or anything up to 1): the plain time with its space.
        { 15.0f, 1.0f, "15.0 s" }, { 0.05f, 1.0f, "50 ms" }, { 2.0f, 0.0f, "2.00 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTimeX10 (c.seconds, c.multiplier), c.text) << c.seconds << " x" << c.multiplier;
}

TEST (KnobValueTexts, ProcAmountIdsAndShiftTexts)
{
    struct Id { const char* id; bool ok; int slot; int processor; };
    // Numbers in the id count from 1 and the results from 0: "lfo12_p2amt" is slot 11, processor
    // 1. Slots outside 1 to 12, processors other than 1 and 2, and trailing characters are
    // refused.
    const Id ids[] = {
        { "lfo1_p1amt", true, 0, 0 }, { "lfo12_p2amt", true, 11, 1 }, { "lfo7_p2amt", true, 6, 1 },
        { "lfo13_p1amt", false, 0, 0 }, { "lfo0_p2amt", false, 0, 0 }, { "lfo1_p3amt", false, 0, 0 },
        { "lfo_p1amt", false, 0, 0 }, { "lfox_p1amt", false, 0, 0 }, { "lfo1_p1amtx", false, 0, 0 },
        { "lfo-1_p1amt", false, 0, 0 }, { "cutoff", false, 0, 0 }, { "", false, 0, 0 },
    };
    for (const auto& c : ids)
    {
        // No row expects -5, so a parser that reports success without writing its results fails.
        // After a refusal the two values are not checked.
        int slot = -5, processor = -5;
        EXPECT_EQ (parseProcAmountParamId (c.id, slot, processor), c.ok) << c.id;
        if (c.ok)
        {
            EXPECT_EQ (slot, c.slot) << c.id;
            EXPECT_EQ (processor, c.processor) << c.id;
        }
    }

    struct Shift { double value; bool degrees; bool transpose; const char* text; };
    // Degrees win when both flags are set. Either flag adds a plus to positive values, but zero
    // has no sign. Unlike the choice words, 2.5 rounds down to 2 here, while 3.5 goes to 4.
    const Shift shifts[] = {
        { 3.0, false, false, "3" }, { 3.0, true, false, "+3 DEG" }, { 3.0, false, true, "+3" },
        { 3.0, true, true, "+3 DEG" }, { -2.0, false, false, "-2" }, { -2.0, true, true, "-2 DEG" },
        { 0.0, false, true, "0" }, { 0.0, true, true, "0 DEG" }, { 2.5, false, false, "2" },   // halves to even
        { 3.5, false, true, "+4" }, { std::nan (""), false, false, "0" },
    };
    for (const auto& c : shifts)
        EXPECT_EQ (shiftKnobText (c.value, c.degrees, c.transpose), c.text) << c.value;
}
