/*
 * Checks how a preset's XML turns into glyph data, from decoding floats and grouping harmonics
 * into 24 bands up to a whole render. Most tests build a preset root, add routes or table elements
 * to it, and render it with a builder and workspace that belong to the fixture. The builder keeps
 * the drawn spectra it was given last, so some tests look into it after a render to see which
 * source was read. Expected bands come from a lookup by harmonic, which ties the results to the
 * band edges checked first.
 */
#include "library/FenkPresetGlyph.h"
#include "unit/library/GlyphTestUtils.h"

#include <cmath>

namespace
{
class PresetGlyph : public fenktest::ProcessorSuite
{
protected:
    // Two renders in one test share the builder and workspace, so a glyph must not depend on what
    // the previous one left in them.
    FenkGlyphData render (const juce::XmlElement& root)
    {
        return fenkfp::renderGlyph (root, tree(), builder, workspace);
    }

    // Covers the numbers that get drawn: cycles, bands, point and range. The descriptor is not
    // looked at.
    static bool allFinite (const FenkGlyphData& g)
    {
        auto ok = [] (float v) { return std::isfinite (v); };
        for (float v : g.corners) if (! ok (v)) return false;
        for (float v : g.restingCycle) if (! ok (v)) return false;
        for (const auto& b : g.bands) if (! ok (b.quiet) || ! ok (b.loud) || ! ok (b.rest)) return false;
        return ok (g.pointX) && ok (g.pointY) && ok (g.rangeX0) && ok (g.rangeX1) && ok (g.rangeY0) && ok (g.rangeY1);
    }

    // Compares with exact zero, so a slot passes only if it was cleared, not if it merely holds a
    // very quiet cycle. The 257 elements are harmonics 0 to 256.
    static bool slotIsZero (FenkCycleBuilder& b, int slot)
    {
        for (int k = 0; k < 257; ++k)
            if (b.drawnSpectra().magnitude[slot][k] != 0.0f || b.drawnSpectra().phase[slot][k] != 0.0f)
                return false;
        return true;
    }

    // A 64-frame literal table whose frame k is a sine at harmonic k + 1.
    static std::vector<float> harmonicTable()
    {
        std::vector<float> table;
        for (int k = 0; k < 64; ++k)
        {
            // Peak 0.5 rather than 1 makes the gain applied to the table visible. 64 frames of
            // 2048 samples give the 131072 floats of a full table.
            auto frame = fenktest::sineCycle (k + 1, 0.5f);
            table.insert (table.end(), frame.begin(), frame.end());
        }
        return table;
    }

    // Neighbouring bands share an edge and both ends are inclusive, so a harmonic can lie in two
    // bands; the lower one is returned. Harmonic 64 is the top of band 17 (51..64) and the bottom
    // of band 18 (64..81), and gives 17. Harmonics outside 1..256 give -1.
    static int bandOfHarmonic (int h)
    {
        const auto& e = fenkfp::bandEdges();
        for (int j = 0; j < 24; ++j)
            if (h >= e[(size_t) j] && h <= std::max (e[(size_t) j], e[(size_t) j + 1]))
                return j;
        return -1;
    }

    FenkCycleBuilder builder;
    fenkfp::SpectrumWorkspace workspace;
};
} // namespace

TEST (GlyphBands, EdgesAndDecoding)
{
    // 25 edges bound 24 bands. Edge j is 2 to the power j/3, rounded: j = 7 gives 5.04, so 5, and
    // j = 24 gives 256. At the low end the rounding repeats values, so bands 0, 2 and 4 hold a
    // single harmonic.
    const std::array<int, 25> expected = { 1, 1, 2, 2, 3, 3, 4, 5, 6, 8, 10, 13, 16, 20, 25, 32, 40, 51, 64,
                                           81, 102, 128, 161, 203, 256 };
    EXPECT_EQ (fenkfp::bandEdges(), expected);

    std::vector<float> values = { 1.5f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity() };
    std::vector<float> out = { 9.0f };
    ASSERT_TRUE (fenkfp::decodeFloats (fenktest::floatsToBase64 (values), 4, out));
    // NaN and infinity become 0 while their neighbours are kept, and the 9 that was in the output
    // is replaced, not appended to.
    EXPECT_EQ (out, (std::vector<float> { 1.5f, -2.0f, 0.0f, 0.0f }));

    // Refusals leave the output as it was.
    const std::vector<float> before = { 7.0f };
    // The count has to match exactly: four encoded floats are refused when 3 are asked for as well
    // as when 5 are.
    for (const auto& [text, count] : { std::pair<juce::String, int> { fenktest::floatsToBase64 (values), 3 },
                                       { fenktest::floatsToBase64 (values), 5 }, { "", 0 }, { "@@@@", 1 },
                                       { "AAAA*AAA", 1 }, { "AAA", 1 } })
    {
        out = before;
        EXPECT_FALSE (fenkfp::decodeFloats (text, count, out)) << text;
        EXPECT_EQ (out, before);
    }
}

TEST (GlyphBands, BandsTakeTheExtremesOverTheirHarmonics)
{
    float quiet[257], loud[257], rest[257];
    for (int k = 0; k < 257; ++k)
    {
        // Quiet falls and loud rises with k, so a band's smallest quiet and largest loud both sit
        // at its top harmonic. Band 23 ends at 256 and gives 1 - 256/256 = 0 and 1; an average
        // over the band would miss both.
        quiet[k] = 1.0f - (float) k / 256.0f;
        loud[k] = (float) k / 256.0f;
        rest[k] = 0.5f;
    }
    // These values would win band 0's minimum and maximum if the loop over harmonics started at 0.
    quiet[0] = -100.0f;   // element 0 carries no harmonic
    loud[0] = 100.0f;
    rest[9] = 0.9f;       // harmonic 9 is in band 9 only (8..10)
    FenkGlyphData g;
    fenkfp::spectrumBands (quiet, loud, rest, g);
    EXPECT_FLOAT_EQ (g.bands[0].quiet, 1.0f - 1.0f / 256.0f);   // band 0: harmonic 1 only
    EXPECT_FLOAT_EQ (g.bands[0].loud, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ (g.bands[9].rest, 0.9f);
    EXPECT_FLOAT_EQ (g.bands[8].rest, 0.5f);
    EXPECT_FLOAT_EQ (g.bands[23].quiet, 0.0f);                   // 203..256
    EXPECT_FLOAT_EQ (g.bands[23].loud, 1.0f);

    // Infinite extremes (an accumulator nothing updated) are stored as 0.
    std::fill (std::begin (quiet), std::end (quiet), std::numeric_limits<float>::infinity());
    fenkfp::spectrumBands (quiet, loud, rest, g);
    EXPECT_EQ (g.bands[5].quiet, 0.0f);
}

TEST_F (PresetGlyph, ModulatedRangeCountsSwitchedOnSlotsOnly)
{
    // Slot depths 0.5 and -0.4, route depths 1 and 0.5: S = 0.7 around 0.9.
    auto root = fenktest::presetRoot ({ { "position", 0.9 }, { "lfo1_depth", 0.5 }, { "lfo2_depth", -0.4 } });
    // Routes number the slots from 0 and the attributes from 1, so slot 0 here is scaled by
    // lfo1_depth.
    fenktest::addRoute (*root, 0, "position", 1.0);
    fenktest::addRoute (*root, 1, "position", 0.5);
    // Targets must match by their whole name. Taken as a prefix match, this route would add 5 *
    // 0.4 = 2 to S once slot 2 is on and push the low end down to 0.
    fenktest::addRoute (*root, 1, "positionX", 5.0);   // another target
    const auto map = fenkfp::readParamMap (*root);
    auto* routings = root->getChildByName ("modRoutings");

    // Slot 1 counts without an Active attribute, slot 2 doesn't.
    auto r = fenkfp::modulatedRange (map, tree(), routings, "position", root.get());
    EXPECT_TRUE (r.hasRange);
    EXPECT_NEAR (r.base, 0.9f, 1e-6f);
    // Only slot 1 counts, so S = 0.5 and the range reaches S / 2 to each side: 0.9 - 0.25 = 0.65,
    // while 1.15 is held at 1.
    EXPECT_NEAR (r.lo, 0.65f, 1e-6f);
    EXPECT_NEAR (r.hi, 1.0f, 1e-6f);

    root->setAttribute ("lfo2Active", true);
    r = fenkfp::modulatedRange (map, tree(), routings, "position", root.get());
    // Slot 2 now adds 0.5 * 0.4 = 0.2, which makes S = 0.7 and the low end 0.9 - 0.35 = 0.55.
    // Depths count by size: with the sign kept, S would be 0.3 and the low end 0.75.
    EXPECT_NEAR (r.lo, 0.55f, 1e-6f);
    EXPECT_NEAR (r.hi, 1.0f, 1e-6f);

    root->setAttribute ("lfo1Active", false);
    root->setAttribute ("lfo2Active", false);
    r = fenkfp::modulatedRange (map, tree(), routings, "position", root.get());
    EXPECT_FALSE (r.hasRange);
    // Without a range the low end is the base itself, so it can be read without asking hasRange
    // first.
    EXPECT_EQ (r.lo, r.base);
    // Without a root every route counts.
    EXPECT_NEAR (fenkfp::modulatedRange (map, tree(), routings, "position", nullptr).lo, 0.55f, 1e-6f);
    EXPECT_FALSE (fenkfp::modulatedRange (map, tree(), nullptr, "position", root.get()).hasRange);
}

TEST_F (PresetGlyph, ModulatedRangeRefusesBadRoutes)
{
    auto root = fenktest::presetRoot ({ { "shapeinf", 0.5 }, { "lfo1_depth", 1.0 } });
    auto* routings = root->createNewChildElement ("modRoutings");
    // A negative slot, one too large for 64 bits, and the largest 32-bit value, which would
    // overflow when 1 is added to get the attribute's slot number.
    for (const char* lfo : { "-1", "99999999999999999999", "2147483647" })
    {
        auto* r = routings->createNewChildElement ("r");
        r->setAttribute ("lfo", lfo);
        r->setAttribute ("tgt", "shapeinf");
        r->setAttribute ("depth", 1.0);
    }
    // Slot 0 exists and has depth 1, so only the NaN in the route's own depth can rule this one
    // out.
    auto* nanRoute = routings->createNewChildElement ("r");
    nanRoute->setAttribute ("lfo", 0);
    nanRoute->setAttribute ("tgt", "shapeinf");
    nanRoute->setAttribute ("depth", "nan");
    // With a null root the Active attributes play no part, so each refusal comes from the route
    // itself.
    const auto r = fenkfp::modulatedRange (fenkfp::readParamMap (*root), tree(), routings, "shapeinf", nullptr);
    EXPECT_FALSE (r.hasRange);
    EXPECT_EQ (r.lo, 0.5f);
}

TEST_F (PresetGlyph, PointAndMutedCornersFollowTheEngineMode)
{
    struct Case { int engmode; float x, y; bool muted[4]; };
    // Mode 0 sounds engine A alone (y = 0), mode 2 engine B alone (y = 1), and mode 1 mixes them
    // by position. There x runs from A's blend to B's: 0.2 + 0.25 * (0.6 - 0.2) = 0.3. Corners 0
    // and 1 belong to A, 2 and 3 to B.
    const Case cases[] = { { 0, 0.2f, 0.0f, { false, false, true, true } },
                           { 1, 0.3f, 0.25f, { false, false, false, false } },
                           { 2, 0.6f, 1.0f, { true, true, false, false } } };
    for (const auto& c : cases)
    {
        auto root = fenktest::presetRoot ({ { "engmode", (double) c.engmode }, { "position", 0.25 },
                                            { "shapeinf", 0.2 }, { "shapeinf_b", 0.6 }, { "lfo1_depth", 1.0 } });
        // A sweep of B's shape blend, which only counts where B sounds.
        fenktest::addRoute (*root, 0, "shapeinf_b", 0.2);
        const auto g = render (*root);
        ASSERT_FALSE (g.empty);
        EXPECT_NEAR (g.pointX, c.x, 1e-6f) << c.engmode;
        EXPECT_NEAR (g.pointY, c.y, 1e-6f) << c.engmode;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (g.cornerMuted[k], c.muted[k]) << c.engmode << " corner " << k;
        EXPECT_EQ (g.hasRange, c.engmode != 0) << c.engmode;
        if (c.engmode != 0)
        {
            // The sweep covers 0.6 - 0.1 to 0.6 + 0.1 and is widened to include the point. In mode
            // 1 the point is at 0.3, so the range is 0.3 to 0.7; in mode 2 it stays 0.5 to 0.7.
            EXPECT_NEAR (g.rangeX1, std::max (0.7f, c.x), 1e-6f);
            EXPECT_NEAR (g.rangeX0, std::min (0.5f, c.x), 1e-6f);
        }
        EXPECT_TRUE (g.descriptor.empty());
    }
}

TEST_F (PresetGlyph, EngineSpectrumFollowsTheShape)
{
    // A plain SINE (shape 5) with nothing else: all energy in harmonic 1.
    auto sine = fenktest::presetRoot ({ { "engmode", 0.0 }, { "shape", 5.0 }, { "bright", 0.0 }, { "full", 0.0 } });
    auto g = render (*sine);
    EXPECT_NEAR (g.bands[0].rest, 1.0f, 1e-4f);
    EXPECT_LT (g.bands[23].rest, 0.01f);
    // Band 1 (1..2) also contains harmonic 1 and is just as loud, so this relies on ties going to
    // the lower band.
    EXPECT_EQ (fenktest::loudestRestBand (g), 0);

    // A SAW keeps its upper harmonics, falling as 1/n.
    auto saw = fenktest::presetRoot ({ { "engmode", 0.0 }, { "shape", 0.0 } });
    const auto s = render (*saw);
    // Band 12 starts at harmonic 16, where a 1/n fall leaves 0.0625 of the fundamental; the limit
    // of 0.02 leaves some room below that.
    EXPECT_GT (s.bands[12].rest, 0.02f);
    EXPECT_GT (s.bands[12].rest, g.bands[12].rest);

    // Engine B alone takes B's settings; A's don't matter.
    auto onlyB = fenktest::presetRoot ({ { "engmode", 2.0 }, { "shape", 0.0 }, { "shape_b", 5.0 },
                                         { "bright_b", 0.0 }, { "full_b", 0.0 } });
    // Engine A is set to SAW here, so anything leaking from it would lift the upper bands above
    // those of the sine.
    const auto b = render (*onlyB);
    for (int j = 0; j < 24; ++j)
        EXPECT_NEAR (b.bands[j].rest, g.bands[j].rest, 1e-5f) << j;

    // Without a range quiet and loud come from the resting spectrum itself.
    for (const auto& band : g.bands)
    {
        // Loud and rest both take a band's largest harmonic and quiet its smallest. Over one and
        // the same spectrum loud therefore equals rest exactly, while quiet may lie lower.
        EXPECT_LE (band.quiet, band.rest);
        EXPECT_EQ (band.loud, band.rest);
    }
    EXPECT_EQ (g.bands[0].quiet, g.bands[0].rest);   // a one-harmonic band
}

TEST_F (PresetGlyph, ModulatedShapeBlendSpreadsQuietAndLoud)
{
    // SINE blended towards SAW by the shape blend, swept by MOD slot 1.
    auto root = fenktest::presetRoot ({ { "engmode", 0.0 }, { "shape", 5.0 }, { "shape2", 0.0 }, { "bright", 0.0 },
                                        { "full", 0.0 }, { "shapeinf", 0.5 }, { "lfo1_depth", 1.0 } });
    // S = 1 around 0.5 sweeps the blend from 0 to 1, that is from pure SINE to pure SAW.
    fenktest::addRoute (*root, 0, "shapeinf", 1.0);
    const auto g = render (*root);
    ASSERT_TRUE (g.hasRange);
    EXPECT_NEAR (g.rangeX0, 0.0f, 1e-6f);
    EXPECT_NEAR (g.rangeX1, 1.0f, 1e-6f);
    bool spread = false;
    for (const auto& band : g.bands)
    {
        EXPECT_LE (band.quiet, band.loud);
        // Harmonics the SAW end has and the SINE end lacks must open a gap; one band showing it is
        // enough.
        spread = spread || band.loud - band.quiet > 0.01f;
    }
    EXPECT_TRUE (spread);
}

TEST_F (PresetGlyph, LiteralTableWinsAndIsReadByPosition)
{
    const auto table = harmonicTable();
    struct Case { double position; int harmonic; float pointY; };
    // Position 1 reads the last frame, harmonic 64, and -0.2 is held at 0 and reads the first. For
    // 0.5 the peak is expected at harmonic 32, the top of band 14 (25..32).
    for (const auto& c : { Case { 1.0, 64, 1.0f }, Case { -0.2, 1, 0.0f }, Case { 0.5, 32, 0.5f } })
    {
        auto root = fenktest::presetRoot ({ { "position", c.position } });
        root->createNewChildElement ("FenkLiteralTable")->setAttribute ("data", fenktest::floatsToBase64 (table));
        // Drawn cycles next to a literal table are not consulted.
        root->createNewChildElement ("FenkDrawnCycles")->setAttribute ("s0", fenktest::floatsToBase64 (fenktest::sineCycle (3)));
        const auto g = render (*root);
        ASSERT_FALSE (g.empty);
        EXPECT_EQ (g.pointX, 0.5f);
        EXPECT_EQ (g.pointY, c.pointY) << c.position;
        EXPECT_FALSE (g.hasRange);
        EXPECT_EQ (fenktest::loudestRestBand (g), bandOfHarmonic (c.harmonic)) << c.position;
        // Had the drawn element been read, its harmonic 3 would now be in the builder's slot 0.
        EXPECT_TRUE (slotIsZero (builder, 0));
        // A literal table has no engines or shapes to tell corners apart, so all four hold the
        // resting cycle sample for sample and none is muted.
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FALSE (g.cornerMuted[k]);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (g.corners[256 * k + i], g.restingCycle[i]);
        }
        // The glyph keeps 256 of a frame's 2048 samples, one in eight, and scales the table's peak
        // of 0.5 to 0.9, a factor of 1.8.
        if (c.position >= 1.0)
        {
            // Frame 63 unblended, at the table's gain (0.9 / 0.5).
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (g.restingCycle[i], table[(size_t) (63 * 2048 + 8 * i)] * 1.8f, 1e-5f);
        }
    }
}

TEST_F (PresetGlyph, LiteralTableRangeAndSilentTable)
{
    auto root = fenktest::presetRoot ({ { "position", 0.5 }, { "lfo1_depth", 1.0 } });
    fenktest::addRoute (*root, 0, "position", 1.0);
    root->createNewChildElement ("FenkLiteralTable")->setAttribute ("data", fenktest::floatsToBase64 (harmonicTable()));
    const auto g = render (*root);
    ASSERT_TRUE (g.hasRange);
    // A literal table is swept along y only, so both x ends stay at the middle. S = 1 around 0.5
    // gives y the full 0 to 1.
    EXPECT_EQ (g.rangeX0, 0.5f);
    EXPECT_EQ (g.rangeX1, 0.5f);
    EXPECT_EQ (g.rangeY0, 0.0f);
    EXPECT_EQ (g.rangeY1, 1.0f);
    // The sweep reaches frame 0 (harmonic 1) and frame 63 (harmonic 64).
    EXPECT_GT (g.bands[0].loud, 0.99f);
    EXPECT_GT (g.bands[bandOfHarmonic (64)].loud, 0.99f);

    auto silent = fenktest::presetRoot();
    silent->createNewChildElement ("FenkLiteralTable")->setAttribute ("data", fenktest::floatsToBase64 (std::vector<float> (131072, 0.0f)));
    const auto s = render (*silent);
    // Silence of the right length is a valid table, not a broken one. Scaling by its peak would
    // divide by 0, and a NaN from that would fail the comparisons with 0 below.
    EXPECT_FALSE (s.empty);
    for (const auto& band : s.bands)
        EXPECT_TRUE (band.quiet == 0.0f && band.loud == 0.0f && band.rest == 0.0f);
}

TEST_F (PresetGlyph, BrokenSourcesGiveAnEmptyGlyph)
{
    const auto good = fenktest::floatsToBase64 (fenktest::sineCycle (2));
    // One float short of 64 * 2048, to show that the length has to match exactly.
    const auto shortTable = fenktest::floatsToBase64 (std::vector<float> (131071, 0.1f));
    auto withLiteral = [&] (const juce::String& data, bool withDrawn) {
        // Shape 7 is DRAW, so the good cycle in the drawn element would give a usable glyph if the
        // render fell back to it.
        auto root = fenktest::presetRoot ({ { "shape", 7.0 } });
        auto* lit = root->createNewChildElement ("FenkLiteralTable");
        if (data.isNotEmpty())
            lit->setAttribute ("data", data);
        if (withDrawn)
            root->createNewChildElement ("FenkDrawnCycles")->setAttribute ("s0", good);
        return root;
    };
    for (const auto& data : { juce::String(), juce::String ("not base64!"), shortTable })
    {
        // Once a literal element is present it decides alone: with unusable data the glyph is
        // empty, whatever lies beside it.
        const auto g = render (*withLiteral (data, true));
        EXPECT_TRUE (g.empty);
        EXPECT_EQ (g.pointX, 0.5f);
        EXPECT_FALSE (g.hasRange);
        EXPECT_EQ (g.bands[0].rest, 0.0f);
    }

    auto noSlot = fenktest::presetRoot();
    auto* drawn = noSlot->createNewChildElement ("FenkDrawnCycles");
    drawn->setAttribute ("s0", "%%%%");
    // 2047 floats is one short of a cycle. With no slot left that decodes the glyph is empty,
    // whereas a single valid slot is enough, as the next test shows.
    drawn->setAttribute ("s1", fenktest::floatsToBase64 (std::vector<float> (2047, 0.0f)));
    EXPECT_TRUE (render (*noSlot).empty);
}

TEST_F (PresetGlyph, DrawnCyclesLoadOnlyTheirValidSlots)
{
    // An earlier preset's cycles must not survive into the next glyph.
    fenkfp::loadDrawnCycle (builder, 0, fenktest::sineCycle (5).data());
    fenkfp::loadDrawnCycle (builder, 7, fenktest::sineCycle (5).data());   // ignored
    // Makes sure there is something to clear; otherwise the zero checks after the render would
    // pass without proving anything.
    ASSERT_FALSE (slotIsZero (builder, 0));

    auto root = fenktest::presetRoot ({ { "engmode", 2.0 }, { "shape_b", 7.0 }, { "shape2_b", 7.0 }, { "shapeinf_b", 0.0 } });
    auto* drawn = root->createNewChildElement ("FenkDrawnCycles");
    drawn->setAttribute ("s1", "broken");
    drawn->setAttribute ("s2", fenktest::floatsToBase64 (fenktest::sineCycle (20)));
    const auto g = render (*root);
    ASSERT_FALSE (g.empty);
    // Slot 0 isn't named in this preset, yet the cycle loaded above has to be gone. Slot 1 is
    // named but broken and must end up cleared too.
    EXPECT_TRUE (slotIsZero (builder, 0));
    EXPECT_TRUE (slotIsZero (builder, 1));
    EXPECT_TRUE (slotIsZero (builder, 3));
    EXPECT_NEAR (builder.drawnSpectra().magnitude[2][20], 1.0f, 1e-5f);
    // Engine B's DRAW shape reads slot 2: harmonic 20 rings out.
    EXPECT_EQ (fenktest::loudestRestBand (g), bandOfHarmonic (20));
}

TEST_F (PresetGlyph, CorruptButFiniteValuesStayDrawable)
{
    // 1e30 still fits a float but its square doesn't, and 1e300 is beyond a float altogether, so
    // both late and early overflow are covered.
    for (double v : { 1.0e30, -1.0e30, 1.0e300 })
    {
        auto root = fenktest::presetRoot ({ { "engmode", 1.0 }, { "position", v }, { "shapeinf", v }, { "cycle", v },
                                            { "stretch", v }, { "seed", v }, { "random", v }, { "shape", v },
                                            { "lfo1_depth", v } });
        // Route depth and slot depth are multiplied: 1e300 * 1e300 overflows even a double.
        fenktest::addRoute (*root, 0, "position", v);
        const auto g = render (*root);
        EXPECT_TRUE (allFinite (g)) << v;
    }
}
