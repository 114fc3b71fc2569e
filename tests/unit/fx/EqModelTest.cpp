/*
 * Checks the EQ model from its text form through its filter response to its modulation. The text
 * cases parse strings into a FenkEqModel and write models back, so clamping, dropped input and the
 * round trip are pinned together. The design cases ask a model for its response in dB at chosen
 * frequencies, from bands in mode 0 and from the drawn table in mode 1. The modulation cases move
 * bands by offsets in the normalised 0 to 1 range and compare the moved model, or the shifts, with
 * worked values. Most models start from EmptyTag, because a plain FenkEqModel already holds four
 * default bands.
 */
#include <gtest/gtest.h>
#include "fx/FenkEqModel.h"

#include <cmath>
#include <limits>

using namespace fenkpost;

namespace
{
// Parses into a model that already holds the default bands, so a case that expects an empty or
// shorter list also shows that the parser replaces them.
FenkEqModel parsed (const juce::String& text)
{
    FenkEqModel m;
    parseEqModel (text, m);
    return m;
}

// Asks for the response at one frequency. The output starts at 0, so a call that wrote nothing
// would look like a flat response; cases that expect a non-zero value rule that out.
float responseAt (const FenkEqModel& m, float f, double sr)
{
    float out = 0.0f;
    m.responseDb (sr, &f, &out, 1);
    return out;
}

const char* kDefaultText = "E 0 | N LOWSHELF,120.0000,0.0000,0.7000,1 PEAK,400.0000,0.0000,1.0000,1 "
                           "PEAK,3000.0000,0.0000,1.0000,1 HIGHSHELF,8000.0000,0.0000,0.7000,1";
} // namespace

TEST (EqModelText, DefaultAndDrawnModelsWriteTheirTexts)
{
    // The default model writes its four bands in full even though they are flat, while an all-zero
    // table is left out of the text.
    EXPECT_EQ (eqModelToText (FenkEqModel()), juce::String (kDefaultText));

    FenkEqModel drawn { FenkEqModel::EmptyTag {} };
    drawn.mode = 1;
    EXPECT_EQ (eqModelToText (drawn), juce::String ("E 1"));

    // A table value at 1e-7 is flat for the text; one at 0.5 writes all 256 values.
    drawn.table[10] = 1.0e-7f;
    EXPECT_EQ (eqModelToText (drawn), juce::String ("E 1"));
    drawn.table[10] = 0.5f;
    // At four decimals this value rounds to zero from below. It sits next to the 0.5 so that the
    // search for both words in a row also checks how its sign is written.
    drawn.table[11] = -0.00001f;
    const auto text = eqModelToText (drawn);
    EXPECT_TRUE (text.startsWith ("E 1 | P 0.0000 "));
    EXPECT_TRUE (text.contains (" 0.5000 0.0000 ")); // no "-0.0000"
    FenkEqModel back;
    parseEqModel (text, back);
    EXPECT_EQ (back.mode, 1);
    // The text has no band section, and in mode 1 that must leave the list empty instead of
    // bringing back the four defaults.
    EXPECT_EQ (back.bandCount(), 0);
    EXPECT_FLOAT_EQ (back.table[10], 0.5f);
}

TEST (EqModelText, ParsesTableOfCases)
{
    // One text with the mode and band count it must give. A count of 4 stands for the default
    // bands, which mode 0 receives whenever no band was read.
    struct Case
    {
        const char* text;
        int mode;
        int bands;
    };
    const Case cases[] = {
        { "", 0, 4 },          // blank: the default model
        { "   \t ", 0, 4 },
        { "E 0", 0, 4 },       // mode 0 without bands receives the defaults
        { "E 1", 1, 0 },       // drawn mode keeps an empty band list
        { "E 7", 1, 0 },       // clamped
        { "E -3", 0, 4 },
        { "E", 0, 4 },         // one word: mode stays 0
        { "E 99999999999999", 1, 0 }, // saturates instead of wrapping negative
        { "X 1 | Q 3", 0, 4 }, // unknown sections are skipped
        { "E 1 | N PEAK,1000,3", 1, 0 }, // short band words are skipped
    };
    for (const auto& c : cases)
    {
        const auto m = parsed (c.text);
        EXPECT_EQ (m.mode, c.mode) << c.text;
        EXPECT_EQ (m.bandCount(), c.bands) << c.text;
    }
    EXPECT_EQ (parsed (""), FenkEqModel());
}

TEST (EqModelText, BandWordsReadClampAndWriteBack)
{
    const auto one = parsed ("E 0 | N PEAK,1000,3,1,1");
    ASSERT_EQ (one.bandCount(), 1);
    EXPECT_EQ (eqModelToText (one), juce::String ("E 0 | N PEAK,1000.0000,3.0000,1.0000,1"));

    // A band without a mode section leaves the mode at 0. BELL is not a name the writer uses and
    // reads as a peak. The numbers are pulled to the nearest limit: 5 Hz to 10, 30 dB to 24 and Q
    // 0 to 0.05.
    const auto bell = parsed ("N BELL,5,30,0,1");
    ASSERT_EQ (bell.bandCount(), 1);
    EXPECT_EQ (bell.mode, 0);
    EXPECT_EQ (bell.bands[0].type, eqPeak);
    EXPECT_FLOAT_EQ (bell.bands[0].frequency, 10.0f);
    EXPECT_FLOAT_EQ (bell.bands[0].gain, 24.0f);
    EXPECT_FLOAT_EQ (bell.bands[0].q, 0.05f);
    EXPECT_EQ (bell.bands[0].on, 1);

    // Unreadable and non-finite numbers read 0 and are then clamped.
    const auto junk = parsed ("N NOTCH,abc,nan,inf,x  HP,30000,-99,2,0,extra LP,100,0,0.5,-2");
    // Three bands show that the double space adds no empty band and that the sixth field of the HP
    // word is ignored. Clamping comes after the fallback to 0, so an unreadable frequency ends at
    // 10 Hz and an infinite Q at 0.05, not at an upper limit.
    ASSERT_EQ (junk.bandCount(), 3);
    EXPECT_EQ (junk.bands[0].type, eqNotch);
    EXPECT_FLOAT_EQ (junk.bands[0].frequency, 10.0f);
    EXPECT_FLOAT_EQ (junk.bands[0].gain, 0.0f);
    EXPECT_FLOAT_EQ (junk.bands[0].q, 0.05f);
    EXPECT_EQ (junk.bands[0].on, 0);
    EXPECT_EQ (junk.bands[1].type, eqHighPass);
    EXPECT_FLOAT_EQ (junk.bands[1].frequency, 22000.0f);
    EXPECT_FLOAT_EQ (junk.bands[1].gain, -24.0f);
    EXPECT_EQ (junk.bands[1].on, 0);
    EXPECT_EQ (junk.bands[2].on, 1); // any non-zero integer is on
    EXPECT_EQ (parsed ("N peak,100,0,1,1").bands[0].type, eqPeak); // names are exact

    // Every type name survives the round trip, and an off band stays in the list.
    FenkEqModel all { FenkEqModel::EmptyTag {} };
    // The values are chosen to survive four decimals exactly, such as 100 to 600 Hz and gains from
    // -2.5 to 2.5 dB. The whole models can therefore be compared for equality, including the bands
    // with an even type, which are off.
    for (int t = 0; t <= 5; ++t)
        all.bands.push_back ({ t, 100.0f * (float) (t + 1), (float) t - 2.5f, 0.5f + (float) t, t % 2 });
    EXPECT_EQ (parsed (eqModelToText (all)), all);
}

// A band outside what the text keeps (a Q below its floor, a frequency or
// gain past its limit, a number that is not finite) is written as the value
// it reads back as: written, read and written again gives the same text.
TEST (EqModelText, BandsOutsideTheLimitsWriteWhatTheyReadBackAs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    // At four decimals this Q would print as 0.0000 but read back as 0.05, so the second text
    // would differ from the first. The writer has to clamp before it formats.
    m.bands.push_back ({ eqPeak, 1000.0f, 0.0f, 0.00001f, 1 });
    m.bands.push_back ({ eqLowShelf, 5.0f, 30.0f, 0.0f, 1 });
    m.bands.push_back ({ eqHighPass, 30000.0f, -99.0f, nan, 0 });
    // A frequency that is not a number becomes 10 Hz and such a gain 0 dB, just as the parser
    // treats unreadable words. Q 25 lies inside the text's limits and is kept.
    m.bands.push_back ({ eqNotch, nan, nan, 25.0f, 1 });
    const auto text = eqModelToText (m);
    EXPECT_EQ (text, juce::String ("E 0 | N PEAK,1000.0000,0.0000,0.0500,1 LOWSHELF,10.0000,24.0000,0.0500,1 "
                                   "HP,22000.0000,-24.0000,0.0500,0 NOTCH,10.0000,0.0000,25.0000,1"));
    const auto read = parsed (text);
    EXPECT_EQ (eqModelToText (read), text);
    EXPECT_FLOAT_EQ (read.bands[0].q, 0.05f);
}

TEST (EqModelText, SurplusBandsAndTableValuesAreDropped)
{
    juce::String text = "E 0 | N";
    // Frequencies run from 100 to 116 Hz. The limit of 16 keeps the first ones, so the last band
    // kept is at 115 Hz and the one at 116 Hz is dropped.
    for (int i = 0; i < 17; ++i)
        text << " PEAK," << (100 + i) << ",1,1,1";
    const auto m = parsed (text);
    ASSERT_EQ (m.bandCount(), 16);
    EXPECT_FLOAT_EQ (m.bands[15].frequency, 115.0f);

    // Two "N" sections add to one list.
    EXPECT_EQ (parsed ("N PEAK,100,0,1,1 | N HP,50,0,1,1").bandCount(), 2);

    juce::String p = "E 1 | P";
    // The first 256 values run in steps of 0.5 from -12 to 12.5, inside the table's limits. The 44
    // surplus values are 99, so one that overwrote a kept entry would show. Entry 255 is (255 %
    // 50) * 0.5 - 12 = -9.5.
    for (int i = 0; i < 300; ++i)
        p << ' ' << (i < 256 ? (float) (i % 50) * 0.5f - 12.0f : 99.0f);
    const auto d = parsed (p);
    EXPECT_FLOAT_EQ (d.table[0], -12.0f);
    EXPECT_FLOAT_EQ (d.table[255], (float) (255 % 50) * 0.5f - 12.0f);
    // The words fill the table from entry 0, each clamped to 24 dB either way: -30 lands in entry
    // 1 as -24, and entries without a word stay 0.
    EXPECT_FLOAT_EQ (parsed ("E 1 | P 30 -30").table[1], -24.0f);
    EXPECT_FLOAT_EQ (parsed ("E 1 | P 30 -30").table[2], 0.0f);
}

TEST (EqModelDesign, PeakHitsItsGainAndStaysFlatAtTheEnds)
{
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    m.bands.push_back ({ eqPeak, 1000.0f, 6.0f, 1.0f, 1 });
    const double sr = 48000.0;
    EXPECT_NEAR (responseAt (m, 1000.0f, sr), 6.0f, 0.01f);
    // An octave from the centre, a bell with gain factor 2 and Q 1 in its denominator has a
    // squared magnitude of (9 + 16) / (9 + 4), about 1.92 or 2.84 dB. The same holds an octave
    // above.
    EXPECT_NEAR (responseAt (m, 500.0f, sr), 2.8f, 0.1f);
    EXPECT_NEAR (responseAt (m, 2000.0f, sr), 2.8f, 0.1f);
    // 0 Hz and 24000 Hz, half the sample rate, are the two ends of the digital response, where a
    // bell must return to 0 dB.
    EXPECT_NEAR (responseAt (m, 0.0f, sr), 0.0f, 0.01f);
    EXPECT_NEAR (responseAt (m, 24000.0f, sr), 0.0f, 0.01f);

    // An off band contributes nothing.
    m.bands[0].on = 0;
    EXPECT_NEAR (responseAt (m, 1000.0f, sr), 0.0f, 1.0e-6f);

    // 0 dB is exactly transparent: the numerator equals the denominator.
    BiquadCoeffs c;
    designBiquad (c, eqPeak, 1000.0f, 0.0f, 1.0f, sr);
    EXPECT_NEAR (c.b0, 1.0f, 1.0e-6f);
    EXPECT_NEAR (c.b1, c.a1, 1.0e-6f);
    EXPECT_NEAR (c.b2, c.a2, 1.0e-6f);
}

TEST (EqModelDesign, DefaultModelIsFlatAndEveryTypeBehaves)
{
    const FenkEqModel def;
    for (float f : { 20.0f, 120.0f, 1000.0f, 8000.0f, 19000.0f })
        EXPECT_NEAR (responseAt (def, f, 44100.0), 0.0f, 0.01f) << f;

    struct Case
    {
        int type;
        float gain;
        float probe;
        float expectDb;
        float tolerance;
    };
    const Case cases[] = {
        { eqLowShelf, 12.0f, 30.0f, 12.0f, 0.3f },
        { eqLowShelf, 12.0f, 15000.0f, 0.0f, 0.1f },
        { eqHighShelf, -12.0f, 18000.0f, -12.0f, 0.5f },
        { eqHighShelf, -12.0f, 40.0f, 0.0f, 0.1f },
        { eqLowPass, 0.0f, 1000.0f, -3.01f, 0.05f }, // q 0.7071 at its cutoff
        { eqLowPass, 0.0f, 100.0f, 0.0f, 0.05f },
        { eqHighPass, 0.0f, 1000.0f, -3.01f, 0.05f },
        { eqHighPass, 0.0f, 15000.0f, 0.0f, 0.05f },
        { eqNotch, 0.0f, 100.0f, 0.0f, 0.1f },
    };
    for (const auto& c : cases)
    {
        FenkEqModel m { FenkEqModel::EmptyTag {} };
        // The choice of Q relies on the order of the type constants. The pass filters need 0.7071,
        // whose level at the cutoff is 20 * log10 (0.7071) = -3.01 dB; with Q 1 they would sit at
        // 0 dB there.
        m.bands.push_back ({ c.type, 1000.0f, c.gain, c.type >= eqLowPass ? 0.70710678f : 1.0f, 1 });
        EXPECT_NEAR (responseAt (m, c.probe, 48000.0), c.expectDb, c.tolerance) << c.type << " at " << c.probe;
    }
    FenkEqModel notch { FenkEqModel::EmptyTag {} };
    notch.bands.push_back ({ eqNotch, 1000.0f, 0.0f, 1.0f, 1 });
    // A notch cancels its centre completely, so the exact result would be minus infinity. The test
    // asks only for a value below -100 dB, which leaves room for rounding or a floor.
    EXPECT_LT (responseAt (notch, 1000.0f, 48000.0), -100.0f);
}

TEST (EqModelDesign, TableIndexAndDrawnResponse)
{
    EXPECT_FLOAT_EQ (eqTableIndex (20.0f), 0.0f);
    EXPECT_FLOAT_EQ (eqTableIndex (20000.0f), 255.0f);
    // The index is logarithmic: 255 * log (f / 20) / log (1000). 632.46 Hz is the geometric mean
    // of 20 and 20000 Hz and so falls midway, at 127.5. Frequencies outside the span stop at the
    // end entries.
    EXPECT_NEAR (eqTableIndex (632.46f), 127.5f, 0.01f);
    EXPECT_FLOAT_EQ (eqTableIndex (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (eqTableIndex (90000.0f), 255.0f);
    EXPECT_FLOAT_EQ (eqTableIndex (std::nanf ("")), 0.0f);

    FenkEqModel drawn { FenkEqModel::EmptyTag {} };
    drawn.mode = 1;
    drawn.table[127] = 4.0f;
    drawn.table[128] = 8.0f;
    // Index 127.5 lies halfway between entries 127 and 128, so linear interpolation of 4 and 8 dB
    // gives 6 dB.
    EXPECT_NEAR (responseAt (drawn, 632.46f, 48000.0), 6.0f, 0.01f);
    EXPECT_FLOAT_EQ (responseAt (drawn, 20000.0f, 48000.0), 0.0f);

    // Null pointers and empty requests leave the output alone.
    float out = 7.0f;
    drawn.responseDb (48000.0, nullptr, &out, 1);
    drawn.responseDb (48000.0, &out, &out, 0);
    EXPECT_FLOAT_EQ (out, 7.0f);
}

TEST (EqModelModulation, MovesOnlyTheFirstEightBandsInNormalisedSpace)
{
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    // Ten equal bands are two more than modulation reaches, so the last two show that the rest of
    // the list is copied unchanged.
    for (int i = 0; i < 10; ++i)
        m.bands.push_back ({ eqPeak, 1000.0f, 0.0f, 1.0f, 1 });

    // An empty function stands for no modulation at all; the result must be an exact copy with
    // nothing flagged as moved.
    const auto none = modulatedEqModel (m, {});
    EXPECT_FALSE (none.anyMoved);
    EXPECT_EQ (none.model, m);

    const auto moved = modulatedEqModel (m, [] (int band, int parameter) {
        // The offset is added to the normalised value. 1000 Hz sits at 0.5, so adding 0.5 reaches
        // 1.0, which is 20000 Hz.
        if (parameter == 0)
            return 0.5f;             // frequency up to the top
        // Gain is linear over 48 dB, so a quarter of the range is 12 dB. An offset as small as
        // 0.00005 has to be ignored, which keeps the other bands' gain at exactly 0.
        if (parameter == 1)
            return band == 1 ? 0.25f : 0.00005f; // below the threshold for all but band 1
        return -0.5f;                // q to the bottom
    });
    EXPECT_TRUE (moved.anyMoved);
    EXPECT_NEAR (moved.model.bands[0].frequency, 20000.0f, 0.01f);
    EXPECT_NEAR (moved.model.bands[0].q, 0.05f, 1.0e-4f);
    EXPECT_FLOAT_EQ (moved.model.bands[0].gain, 0.0f);
    EXPECT_NEAR (moved.model.bands[1].gain, 12.0f, 1.0e-3f);
    // Index 7 is the last band that modulation may move; 8 and 9 must equal their originals.
    EXPECT_TRUE (moved.bandMoved[7]);
    EXPECT_EQ (moved.model.bands[8], m.bands[8]);
    EXPECT_EQ (moved.model.bands[9], m.bands[9]);

    // The shared ranges put 1000 Hz and Q 1 at their centres.
    EXPECT_NEAR (eqFreqRange().convertTo0to1 (1000.0), 0.5, 1.0e-9);
    EXPECT_NEAR (eqQRange().convertTo0to1 (1.0), 0.5, 1.0e-9);
    EXPECT_NEAR (eqGainRange().convertTo0to1 (0.0), 0.5, 1.0e-9);
    EXPECT_FALSE (eqFreqRange().symmetricSkew);
}

TEST (EqModelCopy, CopyFromKeepsAtMostSixteenBandsWithoutAllocating)
{
    FenkEqModel target;
    target.reserveBands();
    // The address of the reserved storage is kept to compare after the copy. If copyFrom grew or
    // replaced the vector, the pointer would change.
    const auto* storage = target.bands.data();
    FenkEqModel big { FenkEqModel::EmptyTag {} };
    big.mode = 1;
    big.table[3] = 2.0f;
    // Pushing straight into the vector gets past the limit of 16, so the trimming has to happen in
    // copyFrom.
    for (int i = 0; i < 20; ++i)
        big.bands.push_back ({ eqPeak, 100.0f + (float) i, 0.0f, 1.0f, 1 });
    target.copyFrom (big);
    EXPECT_EQ (target.bandCount(), 16);
    EXPECT_EQ (target.bands.data(), storage);
    EXPECT_EQ (target.mode, 1);
    EXPECT_FLOAT_EQ (target.table[3], 2.0f);
}

TEST (EqModelModulation, BandShiftsAreTheMovedValueAgainstTheBandsOwn)
{
    // One band, one offset and the shift it must give. Frequency and Q shifts are base-2
    // logarithms of the moved value over the band's own, and gain shifts are differences in dB.
    // For example, log2 (2185.9 / 1000) = 1.1282, and a Q shift of -1.2987 takes Q 1 to about
    // 0.4065.
    struct Case
    {
        const char* name;
        EqBand band;
        int parameter; // 0 frequency, 1 gain, 2 Q
        float offset;
        float expected;
    };
    // The cases for bands outside the ranges guard against a shift that comes from clamping alone.
    // 5 Hz pulled up to 20 Hz would be two octaves although nothing modulates it, so an offset of
    // 0 must give exactly 0.
    const Case cases[] = {
        { "1000 Hz up 0.1 reaches 2185.9 Hz", { eqPeak, 1000.0f, 0.0f, 1.0f, 1 }, 0, 0.1f, 1.1282f },
        { "gain 0 dB up a quarter gives +12 dB", { eqPeak, 1000.0f, 0.0f, 1.0f, 1 }, 1, 0.25f, 12.0f },
        { "gain 20 dB up a half stops at 24 dB", { eqPeak, 1000.0f, 20.0f, 1.0f, 1 }, 1, 0.5f, 4.0f },
        { "Q 1 down 0.1", { eqPeak, 1000.0f, 0.0f, 1.0f, 1 }, 2, -0.1f, -1.2987f },
        { "offset 0 inside the range", { eqPeak, 1000.0f, 3.0f, 2.0f, 1 }, 0, 0.0f, 0.0f },
        { "offset 0 for a band below the range", { eqPeak, 5.0f, 30.0f, 40.0f, 1 }, 0, 0.0f, 0.0f },
        { "offset 0 for a gain above the range", { eqPeak, 5.0f, 30.0f, 40.0f, 1 }, 1, 0.0f, 0.0f },
        { "a non-finite offset counts as 0", { eqPeak, 1000.0f, 0.0f, 1.0f, 1 }, 1, std::nanf (""), 0.0f },
        { "an infinite offset counts as 0", { eqPeak, 1000.0f, 0.0f, 1.0f, 1 }, 0, INFINITY, 0.0f },
    };
    for (const auto& c : cases)
    {
        FenkEqModel m { FenkEqModel::EmptyTag {} };
        m.bands.push_back (c.band);
        float offsets[3 * kModulatedEqBands] {};
        // The first three offsets are frequency, gain and Q of band 0, so the parameter number
        // serves directly as the index.
        offsets[c.parameter] = c.offset;
        float f[kModulatedEqBands], g[kModulatedEqBands], q[kModulatedEqBands];
        eqBandShifts (m, offsets, f, g, q);
        const float* out[3] = { f, g, q };
        // Zero is compared exactly, because even a tiny leftover would count as modulation; the
        // other values allow for rounding.
        if (c.expected == 0.0f)
            EXPECT_EQ (out[c.parameter][0], 0.0f) << c.name;
        else
            EXPECT_NEAR (out[c.parameter][0], c.expected, 1.0e-4f) << c.name;
        for (int p = 0; p < 3; ++p)
            if (p != c.parameter)
            {
                EXPECT_EQ (out[p][0], 0.0f) << c.name;
            }
    }
    // The frequency case lands where the shift says.
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    m.bands.push_back ({ eqPeak, 1000.0f, 0.0f, 1.0f, 1 });
    float offsets[3 * kModulatedEqBands] { 0.1f };
    float f[kModulatedEqBands], g[kModulatedEqBands], q[kModulatedEqBands];
    eqBandShifts (m, offsets, f, g, q);
    EXPECT_NEAR (1000.0 * std::exp2 ((double) f[0]), 2185.9, 0.05);
}

TEST (EqModelModulation, BandShiftsOnlyForBandsTheModelHas)
{
    float offsets[3 * kModulatedEqBands];
    for (auto& o : offsets)
        o = 0.2f;
    float f[kModulatedEqBands], g[kModulatedEqBands], q[kModulatedEqBands];

    FenkEqModel three { FenkEqModel::EmptyTag {} };
    for (int i = 0; i < 3; ++i)
        three.bands.push_back ({ eqPeak, 1000.0f, 0.0f, 1.0f, 1 });
    // The filler of 99 is a value no shift here can take, so an entry the call skipped would show
    // up as non-zero beyond band 2.
    for (int b = 0; b < kModulatedEqBands; ++b)
        f[b] = g[b] = q[b] = 99.0f; // the call writes every entry
    eqBandShifts (three, offsets, f, g, q);
    for (int b = 0; b < kModulatedEqBands; ++b)
    {
        EXPECT_EQ (b < 3, f[b] != 0.0f) << b;
        EXPECT_EQ (b < 3, g[b] != 0.0f) << b;
        EXPECT_EQ (b < 3, q[b] != 0.0f) << b;
    }

    const FenkEqModel empty { FenkEqModel::EmptyTag {} };
    // The arrays still hold the three bands' shifts from the call before, so zeros here prove that
    // an empty model also overwrites the whole output.
    eqBandShifts (empty, offsets, f, g, q);
    for (int b = 0; b < kModulatedEqBands; ++b)
        EXPECT_TRUE (f[b] == 0.0f && g[b] == 0.0f && q[b] == 0.0f) << b;

    // Without offsets every shift is 0.
    eqBandShifts (three, nullptr, f, g, q);
    EXPECT_TRUE (f[0] == 0.0f && g[0] == 0.0f && q[0] == 0.0f);
}
