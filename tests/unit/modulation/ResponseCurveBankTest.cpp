/*
 * Puts response curves on a processor's parameters through its curve bank and checks what the
 * bank, the parameter and the saved records then report. A curve is a 512-point table with the
 * text it came from, filed under a parameter ID; once set, the parameter hands out the table, and
 * a null pointer means no curve. Tests that need the bank build a processor of their own, so no
 * curve carries over from one to the next. The last test reads tables from a second thread while
 * the main thread sets and clears curves.
 */
#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkResponseCurve.h"
#include "processor/FenkAudioProcessor.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using Table = std::array<float, 512>;

// The tent rises to 1 at x 0.5 and falls back to 0, far from the identity. The bow has the
// identity's end points, 0,0 and 1,1, but the bank still keeps it as a curve.
const juce::String tentText = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";
const juce::String bowText = "N 0.0000,0.0000 1.0000,1.0000 | 0.5000 | 0";

// Uses EXPECT because a GoogleTest ASSERT can't be used in a function that returns a value. A text
// that fails to render is reported and the test goes on with the table, which starts as zeros so
// that it never holds undefined values.
Table tableOf (const juce::String& text)
{
    Table t {};
    EXPECT_TRUE (renderMsegText (text, t.data(), 512)) << text;
    return t;
}

// Dividing by 511 makes the 512 points run from exactly 0 to exactly 1. The offset moves a single
// point, which is enough to test the identity tolerance.
Table identityPlus (int index, float offset)
{
    Table t;
    for (int i = 0; i < 512; ++i)
        t[(size_t) i] = (float) i / 511.0f;
    t[(size_t) index] += offset;
    return t;
}

Table constant (float v)
{
    Table t;
    t.fill (v);
    return t;
}

// The ID must name a curve-capable parameter: the cast gives null for anything else, and the
// result is dereferenced without a check.
fenkcurve::Param& paramOf (FenkAudioProcessor& p, const juce::String& id)
{
    return *dynamic_cast<fenkcurve::Param*> (p.parameters.getParameter (id));
}
} // namespace

TEST (ResponseCurveBank, EmptyTextInvalidTableOrIdentityRemoveTheCurve)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    const auto tent = tableOf (tentText);

    struct Case { const char* what; Table table; juce::String text; bool valid; };
    const Case cases[] = {
        { "identity within 2e-5", identityPlus (200, 1.9e-5f), "N 0,0 1,1", true },
        { "empty text", tent, "", true },
        { "invalid table", tent, tentText, false },
    };
    for (const auto& c : cases)
    {
        // Each case starts from a curve with its flag set, so that the removal of table, text and
        // flag can be seen.
        ASSERT_TRUE (bank.setCurve ("cutoff", tent.data(), tentText, true, true));
        ASSERT_EQ (bank.getCurvesInUse(), 1);
        // The result is true although the curve goes away: removing it is a valid outcome of the
        // call. False is for an ID that can't take a curve, or for a full bank.
        EXPECT_TRUE (bank.setCurve ("cutoff", c.table.data(), c.text, c.valid, true)) << c.what;
        EXPECT_EQ (bank.getCurvesInUse(), 0) << c.what;
        EXPECT_TRUE (bank.getCurveText ("cutoff").isEmpty()) << c.what;
        EXPECT_EQ (paramOf (p, "cutoff").getCurveTable(), nullptr) << c.what;
        EXPECT_FALSE (paramOf (p, "cutoff").isModThroughCurve()) << c.what;
    }

    // Just beyond the tolerance it is a curve of its own.
    const auto off = identityPlus (200, 3e-5f);
    // The text is the identity's, but one point is off by 3e-5, so the table decides whether this
    // is a curve, not the text.
    EXPECT_TRUE (bank.setCurve ("cutoff", off.data(), "N 0,0 1,1", true, false));
    EXPECT_EQ (bank.getCurvesInUse(), 1);

    // Not a parameter at all, or not a curve-capable one.
    EXPECT_FALSE (bank.setCurve ("noSuchParameter", tent.data(), tentText, true, false));
    EXPECT_EQ (bank.getCurvedParamIds(), juce::StringArray ("cutoff"));
}

TEST (ResponseCurveBank, CurveTextsAreRenderedAndMalformedOnesRemoveTheCurve)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    auto& cutoff = paramOf (p, "cutoff");

    ASSERT_TRUE (bank.setCurveText ("cutoff", tentText, true));
    EXPECT_EQ (bank.getCurveText ("cutoff"), tentText);
    EXPECT_TRUE (bank.modThroughCurveOf ("cutoff"));
    const auto tent = tableOf (tentText);
    // Exact equality holds because both tables come from the same text and the same rendering. The
    // stride of 37 samples 14 points, on both slopes of the tent.
    for (int i = 0; i < 512; i += 37)
        EXPECT_EQ (cutoff.getCurveTable()[i], tent[(size_t) i]) << i;

    for (const char* bad : { "N 0.5,0.5", "garbage", "" })
    {
        // Set again in each round, because the previous bad text has removed the curve.
        ASSERT_TRUE (bank.setCurveText ("cutoff", tentText, true));
        EXPECT_TRUE (bank.setCurveText ("cutoff", bad, true)) << bad;
        EXPECT_EQ (bank.getCurvesInUse(), 0) << bad;
        EXPECT_EQ (cutoff.getCurveTable(), nullptr) << bad;
    }
    EXPECT_FALSE (bank.setCurveText ("noSuchParameter", tentText, false));
}

// Inverting looks for an x whose curve value is y. Where many x fit, or none does, the hint
// chooses between the candidates.
TEST (ResponseCurveBank, InvertOnFlatStretchesAndUnreachableValues)
{
    // A plateau at 0.6 between x 0.3 and 0.7: y 0.6 there returns the hint.
    const auto plateau = tableOf ("N 0,0 0.3,0.6 0.7,0.6 1,1 | 0 0 0 | 1 1 1");
    EXPECT_NEAR (fenkcurve::invertCurveTable (plateau.data(), 0.6f, 0.5f), 0.5f, 1e-6f);

    // Two equal maxima: y above them gives the one nearest the hint.
    const auto twin = tableOf ("N 0,0 0.25,0.8 0.5,0 0.75,0.8 1,0 | 0 0 0 0 | 1 1 1 1");
    // No x reaches 0.95, so a peak at 0.8 is the nearest the curve gets, and the hints 0.1 and 0.9
    // pick the left and the right one. The tolerance is one table step, since 0.25 * 511 = 127.75
    // lies between two points.
    EXPECT_NEAR (fenkcurve::invertCurveTable (twin.data(), 0.95f, 0.1f), 0.25f, 1.0f / 511.0f);
    EXPECT_NEAR (fenkcurve::invertCurveTable (twin.data(), 0.95f, 0.9f), 0.75f, 1.0f / 511.0f);

    // Never below 0 or above 1, even for a hint outside 0..1.
    const float x = fenkcurve::invertCurveTable (twin.data(), 0.95f, 7.0f);
    EXPECT_TRUE (x >= 0.0f && x <= 1.0f);

    // The unqualified name the audio code uses.
    EXPECT_EQ (evalCurveTable (twin.data(), 0.0f), twin[0]);
}

TEST (ResponseCurveBank, CurvedValueReadsRawWithoutACurve)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    auto* gainRaw = p.parameters.getRawParameterValue ("gain");
    auto* cutoffRaw = p.parameters.getRawParameterValue ("cutoff");
    // An atomic that belongs to no parameter, for the lookup by address that must fall back to the
    // plain value.
    std::atomic<float> stray { 0.7f };

    EXPECT_EQ (bank.curvedValue (&stray), 0.7f);
    // A flat curve gives 0.25 whatever the cutoff is set to, so the expected value is simply 0.25
    // converted to the cutoff's range.
    const auto flat = constant (0.25f);
    ASSERT_TRUE (bank.setCurve ("cutoff", flat.data(), "N 0,0.25 1,0.25", true, false));

    // Another parameter, and a pointer the bank does not know, still read raw.
    EXPECT_EQ (bank.curvedValue (gainRaw), gainRaw->load());
    EXPECT_EQ (bank.curvedValue (&stray), 0.7f);
    const auto& range = paramOf (p, "cutoff").getNormalisableRange();
    EXPECT_NEAR (bank.curvedValue (cutoffRaw), range.convertFrom0to1 (0.25f), 1e-3f);
}

TEST (ResponseCurveBank, IdsAscendChangesCountAndAFullBankKeepsItsCurves)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    const auto tent = tableOf (tentText);
    const auto bow = tableOf (bowText);

    // Changes are compared with this starting value, so the test doesn't depend on the count being
    // 0 in a new processor.
    const int start = bank.getChangeCount();
    for (const char* id : { "gain", "bright", "cutoff" })
        ASSERT_TRUE (bank.setCurve (id, tent.data(), tentText, true, false));
    EXPECT_EQ (bank.getCurvedParamIds(), juce::StringArray ({ "bright", "cutoff", "gain" }));
    bank.clearCurve ("bright");
    bank.clearCurve ("bright"); // nothing to clear: no change counted
    // Three curves set and one cleared make four; the second clear finds nothing and adds none.
    EXPECT_EQ (bank.getChangeCount(), start + 4);
    EXPECT_EQ (bank.getCurvedParamIds(), juce::StringArray ({ "cutoff", "gain" }));

    // Fill the bank.
    juce::String spare;
    // Cutoff and gain already have curves and are skipped. The others get one until 256 are in
    // use, and the next free ID becomes the spare, so the processor needs at least 257
    // curve-capable parameters.
    for (auto* param : p.getParameters())
    {
        auto* f = dynamic_cast<fenkcurve::Param*> (param);
        if (f == nullptr || bank.getCurveText (f->getParameterID()).isNotEmpty())
            continue;
        if (bank.getCurvesInUse() < 256)
            ASSERT_TRUE (bank.setCurve (f->getParameterID(), tent.data(), tentText, true, false));
        else if (spare.isEmpty())
            spare = f->getParameterID();
    }
    ASSERT_EQ (bank.getCurvesInUse(), 256);
    ASSERT_TRUE (spare.isNotEmpty());

    // Full: neither a new curve nor a replacement fits; nothing changes.
    const int changes = bank.getChangeCount();
    EXPECT_FALSE (bank.setCurve (spare, bow.data(), bowText, true, false));
    // Replacing a curve needs a free slot too, as the old table isn't overwritten in place. The
    // refused call also leaves the flag as it was, although it asked for true.
    EXPECT_FALSE (bank.setCurve ("cutoff", bow.data(), bowText, true, true));
    EXPECT_EQ (bank.getCurveText ("cutoff"), tentText);
    EXPECT_FALSE (paramOf (p, "cutoff").isModThroughCurve());
    EXPECT_EQ (bank.getChangeCount(), changes);

    // Clearing one makes room.
    bank.clearCurve ("gain");
    // The slot freed by the clear can be used at once.
    EXPECT_TRUE (bank.setCurve (spare, bow.data(), bowText, true, false));
    EXPECT_EQ (bank.getCurveText (spare), bowText);
}

TEST (ResponseCurveBank, StateRecordsCarryTheFlagOnlyWhenSet)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    ASSERT_TRUE (bank.setCurveText ("cutoff", tentText, true));
    ASSERT_TRUE (bank.setCurveText ("gain", bowText, false));

    // The flag is written as "t" when it is set and left out otherwise, so a record without "t"
    // reads back as false.
    const auto through = fenkcurve::makeCurveRecord (bank, "cutoff");
    EXPECT_TRUE (through.hasType ("r"));
    EXPECT_EQ (through.getNumProperties(), 3);
    EXPECT_EQ (through["id"].toString(), juce::String ("cutoff"));
    EXPECT_EQ (through["m"].toString(), tentText);
    EXPECT_EQ ((int) through["t"], 1);

    const auto plain = fenkcurve::makeCurveRecord (bank, "gain");
    EXPECT_EQ (plain.getNumProperties(), 2);
    EXPECT_FALSE (plain.hasProperty ("t"));

    // Records read back, also from their XML text form.
    for (const auto& r : { through, plain })
    {
        // XML attributes are text, so this also checks that the flag is understood when it comes
        // back as a string.
        const auto back = fenkcurve::readCurveRecord (juce::ValueTree::fromXml (r.toXmlString()));
        ASSERT_TRUE (back.has_value());
        EXPECT_EQ (back->parameterId, r["id"].toString());
        EXPECT_EQ (back->curveText, r["m"].toString());
        EXPECT_EQ (back->modThroughCurve, r.hasProperty ("t"));
    }

    // A record without an ID or a text is no curve.
    juce::ValueTree noText ("r");
    noText.setProperty ("id", "cutoff", nullptr);
    EXPECT_FALSE (fenkcurve::readCurveRecord (noText).has_value());
    juce::ValueTree noId ("r");
    noId.setProperty ("m", tentText, nullptr);
    EXPECT_FALSE (fenkcurve::readCurveRecord (noId).has_value());
}

TEST (ResponseCurveBank, WholeNumberIntervalsShowWholeNumbers)
{
    fenkcurve::Param p ({ "big", 1 }, "BIG", { 0.0f, 2000000.0f, 1.0f }, 0.0f);
    // The normalised value is about 0.617, where neighbouring floats are some 6e-8 apart, or 0.12
    // on this range. The value converted back can therefore miss the whole number slightly, and
    // the text must still show all seven digits.
    EXPECT_EQ (p.getText (p.convertTo0to1 (1234567.0f), 0), juce::String ("1234567"));
    EXPECT_EQ (p.getText (0.0f, 0), juce::String ("0"));
}

TEST (ResponseCurveBank, AudioReaderSeesWholeCurvesWhileCurvesChange)
{
    FenkAudioProcessor p;
    auto& bank = p.curveBank;
    auto& cutoff = paramOf (p, "cutoff");
    const auto low = constant (0.2f);
    const auto high = constant (0.8f);

    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread reader ([&] {
        while (! stop.load())
        {
            const float* t = cutoff.getCurveTable();
            // 0.5 stands for "no curve" and differs from both tables. The comparison below is
            // exact, so evaluating a constant table must return its value unchanged.
            const float x = t == nullptr ? 0.5f : evalCurveTable (t, 0.37f);
            // Every read is the whole of one curve: 0.2, 0.8, or no curve.
            if (x != 0.2f && x != 0.8f && x != 0.5f)
                bad.fetch_add (1);
            // Both ends of a constant table are equal; a mix of the two curves could show 0.2 at
            // one end and 0.8 at the other.
            if (t != nullptr && (t[0] != t[511]))
                bad.fetch_add (1);
        }
    });

    // 240 sets: fewer than the 256 slots, so no slot is rewritten while the
    // reader may still hold it and every torn read would be a publication fault.
    for (int i = 0; i < 360; ++i)
    {
        // Two sets and then a clear, so 360 rounds make 240 sets and the reader meets curves
        // coming, changing and going. Raising the number of rounds above 384 would take the sets
        // past the 256 slots.
        if (i % 3 == 2)
            bank.clearCurve ("cutoff");
        else
            ASSERT_TRUE (bank.setCurve ("cutoff", (i % 2 ? high : low).data(), "N", true, i % 2 == 0));
    }
    // The count is read after the join, when the reader can no longer add to it.
    stop = true;
    reader.join();
    EXPECT_EQ (bad.load(), 0);
}
