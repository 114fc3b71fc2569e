/*
 * Checks how a preset's stored parameters become a descriptor of 110 floats, and how descriptors
 * are weighted, compared and put into words. Most tests build a preset root, read it into a
 * parameter map and pass that map with the parameter tree, the bypass flags and an optional band
 * table to the extractor, then look at single dimensions by number. Those numbers tie the tests
 * together: values, weights and phrases are parallel lists, so moving a dimension means changing
 * all three. The distance and XML tests need no parameter tree and run without the fixture.
 */
#include "library/FenkDescriptorPhrases.h"
#include "library/FenkPresetDescriptor.h"
#include "unit/library/GlyphTestUtils.h"

#include <cmath>
#include <limits>

namespace
{
class PresetDescriptor : public fenktest::ProcessorSuite
{
protected:
    // Runs the whole path from settings to descriptor. Parameters left out of the list take the
    // tree's defaults, an empty bypass value leaves all effects active, and a null band pointer
    // means no spectrum is given.
    static std::vector<float> describe (fenktest::ParamList params = {}, fenkfp::EffectBypass bypassed = {},
                                        const float* bands = nullptr)
    {
        auto root = fenktest::presetRoot (params);
        return fenkfp::extractDescriptor (fenkfp::readParamMap (*root), tree(), bypassed, bands);
    }

    // JUCE keeps a parameter's default as a 0 to 1 position, while presets store real units, so
    // the default goes through the range before it can be compared with a stored value. The ID
    // must exist in the tree.
    static float defaultOf (const char* id)
    {
        auto* p = tree().getParameter (id);
        return p->getNormalisableRange().convertFrom0to1 (p->getDefaultValue());
    }
};

// A parameter tree that knows only a few IDs, for the lookups that must cope
// with a tree without them.
struct SmallProcessor : juce::AudioProcessor
{
    // The layout function is static, so it can run here while the members are still being built.
    // The tree registers its parameter with this processor, whose base part already exists by
    // then.
    SmallProcessor() : tree (*this, nullptr, "FENK", makeLayout()) {}

    // Offers a single parameter whose default, 0.7, is read back from dimension 62 in the
    // ranged-dimension test.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "CUTOFF",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.7f));
        return layout;
    }

    // The overrides from here on exist because the base class declares them pure virtual; no audio
    // is ever played through this processor.
    const juce::String getName() const override { return "small"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Overriding one overload would hide the base class's double-precision version, which the
    // using declaration keeps visible.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

// Returns the absolute numbers of the non-zero dimensions, with both ends of the range included. A
// row starting at 14 with its fourth entry set gives { 17 }, not { 3 }.
std::vector<int> setDims (const std::vector<float>& d, int from, int to)
{
    std::vector<int> set;
    for (int i = from; i <= to; ++i)
        if (d[(size_t) i] != 0.0f)
            set.push_back (i);
    return set;
}
} // namespace

TEST_F (PresetDescriptor, ScaledValuesFromKnownSettings)
{
    struct Case { const char* id; double value; int dim; float expected; };
    // Most scales are linear between two ends: cycle runs from 1 to 8, so 4.5 gives 3.5 / 7 = 0.5,
    // and filtenv runs from -1 to 1, so 0 gives 0.5. Values outside the ends are clamped, as
    // bright 3.0 and -2.0 show. Envelope times are logarithmic, log10 (1 + 100 t) / 2.3: 0 gives
    // 0, while 1.986 lands just above 1 and is clamped.
    const Case cases[] = {
        { "cycle", 1.0, 13, 0.0f },       { "cycle", 8.0, 13, 1.0f },      { "cycle", 4.5, 13, 0.5f },
        { "cycle_b", 8.0, 37, 1.0f },     { "shape2", 7.0, 22, 1.0f },     { "shape2", 3.5, 22, 0.5f },
        { "univoices", 16.0, 74, 1.0f },  { "univoices", 1.0, 74, 0.0f },  { "unidetune", 25.0, 75, 0.5f },
        { "body_q", 20.0, 79, 1.0f },     { "body_q", 1.0, 79, 0.0f },
        { "filtenv", -1.0, 64, 0.0f },    { "filtenv", 1.0, 64, 1.0f },    { "filtenv", 0.0, 64, 0.5f },
        { "bright", 0.25, 0, 0.25f },     { "bright_b", 0.75, 24, 0.75f }, { "bright", 3.0, 0, 1.0f },
        { "bright", -2.0, 0, 0.0f },      { "weight_b", 0.4, 34, 0.4f },   { "morphblur", 0.6, 50, 0.6f },
        { "fsustain", 0.3, 73, 0.3f },    { "postComp_depth", 0.9, 104, 0.9f },
        { "aattack", 0.0, 66, 0.0f },     { "arelease", 1.0, 68, std::log10 (101.0f) / 2.3f },
        { "fdecay", 1.986, 71, 1.0f },    { "frelease", 30.0, 72, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto d = describe ({ { c.id, c.value } });
        // The size has to be asserted before indexing, since a fatal failure ends the test instead
        // of reading past the end.
        ASSERT_EQ (d.size(), 110u);
        EXPECT_NEAR (d[(size_t) c.dim], c.expected, 1.0e-6f) << c.id << " = " << c.value;
    }
    // log10 (101) is about 2.0043, and divided by 2.3 that is 0.8714.
    EXPECT_NEAR (fenkfp::timeToUnit (1.0f), 0.8714f, 1.0e-4f);
}

TEST_F (PresetDescriptor, OneHotRowsTruncateTowardZero)
{
    struct Case { const char* id; double value; int first, last; std::vector<int> expected; };
    // The fraction is cut off, not rounded: 7.9 becomes 7 and sets 14 + 7 = 21, and -0.5 becomes 0
    // and sets 14. Values outside the row, such as 8.0 or -1.0, leave it all zero instead of
    // picking the nearest entry. 1e12 does not fit an int, where a plain cast is undefined, and
    // must leave the row empty too.
    const Case cases[] = {
        { "shape", 7.9, 14, 21, { 21 } },      { "shape", 8.0, 14, 21, {} },      { "shape", -1.0, 14, 21, {} },
        { "shape", -0.5, 14, 21, { 14 } },     { "shape", 3.0, 14, 21, { 17 } },  { "shape_b", 5.0, 38, 45, { 43 } },
        { "filttype", 1.0, 52, 61, { 53 } },   { "filttype", 9.0, 52, 61, { 61 } },
        { "fxGrind_type", 3.0, 84, 88, { 87 } }, { "fxGrind_type", 1e12, 84, 88, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (setDims (describe ({ { c.id, c.value } }), c.first, c.last), c.expected) << c.id << " = " << c.value;
}

TEST_F (PresetDescriptor, EffectOnDimensionNeedsUnbypassedMixAndRackMix)
{
    struct Case { bool bypassed; double mix, rackMix; float on; };
    // The switch is on only when the effect is not bypassed and both mixes are above the
    // threshold. 0.001 still counts as off, and 0.0011 for both counts as on.
    const Case cases[] = { { false, 0.5, 1.0, 1.0f }, { true, 0.5, 1.0, 0.0f }, { false, 0.001, 1.0, 0.0f },
                           { false, 0.5, 0.001, 0.0f }, { false, 0.0011, 0.0011, 1.0f } };
    for (const auto& c : cases)
    {
        fenkfp::EffectBypass bypassed {};
        bypassed[4] = c.bypassed;   // REVERB
        const auto d = describe ({ { "fxReverb_mix", c.mix }, { "fxmix", c.rackMix }, { "fxReverb_size", 0.7 } },
                                 bypassed);
        EXPECT_EQ (d[95], c.on) << c.bypassed << " " << c.mix << " " << c.rackMix;
        // The other REVERB dimensions keep the stored values whatever the switch.
        EXPECT_NEAR (d[96], 0.7f, 1e-6f);
        EXPECT_NEAR (d[97], juce::jlimit (0.0f, 1.0f, (float) c.mix), 1e-6f);
    }

    // Each effect's switch sits at its own dimension and reads its own mix.
    const int onDims[7] = { 80, 82, 89, 92, 95, 98, 101 };
    const char* mixIds[7] = { "fxSat_mix", "fxGrind_mix", "fxChorus_mix", "fxDelay_mix", "fxReverb_mix",
                              "fxSmear_mix", "fxRez_mix" };
    for (int e = 0; e < 7; ++e)
    {
        // All flags but one are set while all seven mixes are raised, which leaves the bypass flag
        // as the thing that decides each switch.
        fenkfp::EffectBypass onlyThis;
        onlyThis.fill (true);
        onlyThis[(size_t) e] = false;
        auto root = fenktest::presetRoot();
        for (int k = 0; k < 7; ++k)
        {
            auto* p = root->createNewChildElement ("PARAM");
            p->setAttribute ("id", mixIds[k]);
            p->setAttribute ("value", 0.5);
        }
        // Set explicitly so that the result does not hang on the default of the rack mix, which
        // would turn all the switches off if it were too low.
        auto* fx = root->createNewChildElement ("PARAM");
        fx->setAttribute ("id", "fxmix");
        fx->setAttribute ("value", 1.0);
        const auto d = fenkfp::extractDescriptor (fenkfp::readParamMap (*root), tree(), onlyThis, nullptr);
        // Looking at all seven switches in each pass catches a flag wired to the wrong dimension
        // twice: where it should be on and where it wrongly is.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ (d[(size_t) onDims[k]], k == e ? 1.0f : 0.0f) << "effect " << e << " dim " << onDims[k];
    }
}

TEST_F (PresetDescriptor, RangedDimensionsUseTheParameterRange)
{
    auto* decay = tree().getParameter ("fxRez_decay");
    ASSERT_NE (decay, nullptr);
    // The expected value comes from the parameter's own range, so this test keeps working when the
    // range or its skew is changed.
    const float expected = decay->getNormalisableRange().convertTo0to1 (5.0f);
    EXPECT_NEAR (describe ({ { "fxRez_decay", 5.0 } })[102], expected, 1e-6f);
    // A value far above the range has to end at 1 and not beyond it.
    EXPECT_NEAR (describe ({ { "fxRez_decay", 1.0e6 } })[102], 1.0f, 1e-6f);

    // A tree without those parameters puts both ranged dimensions at the middle.
    SmallProcessor small;
    // With an empty map nothing is stored, so each value comes from the tree's default or, for an
    // ID the tree lacks, from a fixed fallback.
    const auto d = fenkfp::extractDescriptor ({}, small.tree, {}, nullptr);
    EXPECT_EQ (d[102], 0.5f);
    EXPECT_EQ (d[105], 0.5f);
    EXPECT_NEAR (d[62], 0.7f, 1e-6f);   // a known ID still falls back to its default
    EXPECT_EQ (d[0], 0.0f);             // an unknown ID reads 0
}

TEST_F (PresetDescriptor, StoredValuesReplaceDefaultsAndBadValuesDont)
{
    const float cutoffDefault = juce::jlimit (0.0f, 1.0f, defaultOf ("cutoff"));
    // The default must not be 0, or the later check that a stored 0 hides it could not tell the
    // two apart.
    ASSERT_GT (cutoffDefault, 0.0f);
    EXPECT_NEAR (describe()[62], cutoffDefault, 1e-6f);

    auto root = fenktest::presetRoot();
    auto* noValue = root->createNewChildElement ("PARAM");
    noValue->setAttribute ("id", "cutoff");   // no value: stores 0, hiding the default
    for (const char* text : { "0.2", "0.6" })
    {
        auto* p = root->createNewChildElement ("PARAM");
        p->setAttribute ("id", "resonance");
        p->setAttribute ("value", text);
    }
    // 1e999 looks like an ordinary number but overflows a double. All four elements share one ID,
    // so accepting any of them would put keytrack in the map.
    for (const char* bad : { "nan", "inf", "-inf", "1e999" })
    {
        auto* p = root->createNewChildElement ("PARAM");
        p->setAttribute ("id", "keytrack");
        p->setAttribute ("value", bad);
    }
    // Carries an id attribute but the wrong tag, so the reader must go by the tag name.
    root->createNewChildElement ("NOTPARAM")->setAttribute ("id", "bright");

    const auto map = fenkfp::readParamMap (*root);
    // at() throws for a missing key, so this also proves that the element without a value was
    // stored.
    EXPECT_EQ (map.at ("cutoff"), 0.0);
    EXPECT_EQ (map.at ("resonance"), 0.6);   // the later element wins
    EXPECT_EQ (map.count ("keytrack"), 0u);  // not finite: as if not stored
    EXPECT_EQ (map.count ("bright"), 0u);

    const auto d = fenkfp::extractDescriptor (map, tree(), {}, nullptr);
    EXPECT_EQ (d[62], 0.0f);
    EXPECT_NEAR (d[63], 0.6f, 1e-6f);
    EXPECT_NEAR (d[65], juce::jlimit (0.0f, 1.0f, defaultOf ("keytrack")), 1e-6f);
    // Both comparisons are false for NaN, so a value that is not a number fails here as well.
    for (float v : d)
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f);
}

TEST_F (PresetDescriptor, PresetWithoutParamsDescribesTheDefaults)
{
    // Writing out every parameter's default changes nothing.
    auto explicitRoot = fenktest::presetRoot();
    // Parameters that are not ranged have no range to convert with and are passed over by the
    // cast.
    for (auto* param : processor().getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            auto* p = explicitRoot->createNewChildElement ("PARAM");
            p->setAttribute ("id", ranged->getParameterID());
            p->setAttribute ("value", (double) ranged->getNormalisableRange().convertFrom0to1 (ranged->getDefaultValue()));
        }
    const auto viaDefaults = describe();
    const auto viaStored = fenkfp::extractDescriptor (fenkfp::readParamMap (*explicitRoot), tree(), {}, nullptr);
    ASSERT_EQ (viaStored.size(), 110u);
    for (size_t i = 0; i < 110; ++i)
        EXPECT_NEAR (viaStored[i], viaDefaults[i], 1e-6f) << "dimension " << i;
}

TEST_F (PresetDescriptor, SpectrumDimensionsFromBands)
{
    // Holds 24 bands of three values each. The offsets within a band are 0 for quiet, 1 for loud
    // and 2 for rest.
    float bands[72] {};
    EXPECT_EQ (describe ({}, {}, nullptr)[106], 0.0f);

    // Rest all in the top band, quiet all in the bottom, loud split evenly
    // between bands 0 and 23.
    bands[23 * 3 + 2] = 12.0f;
    bands[0 * 3 + 0] = 1.0f;
    bands[0 * 3 + 1] = 1.0f;
    bands[23 * 3 + 1] = 1.0f;
    // The centres are weighted means of the band position, with band 0 as 0 and band 23 as 1. Loud
    // has equal parts at both ends, (0 + 23) / 2 / 23 = 0.5.
    auto d = describe ({}, {}, bands);
    EXPECT_NEAR (d[106], 0.5f, 1e-6f);   // rest sum 12 / 24
    EXPECT_NEAR (d[107], 1.0f, 1e-6f);
    EXPECT_NEAR (d[108], 0.0f, 1e-6f);
    EXPECT_NEAR (d[109], 0.5f, 1e-6f);

    // Sums of 1e-6 or less: energy is still the sum / 24, the centres are 0.
    float tiny[72] {};
    // All the energy sits in the top band, so a centre computed in spite of the tiny sum would
    // come out as 1, not 0.
    tiny[23 * 3 + 2] = 1.0e-6f;
    tiny[23 * 3 + 0] = 1.0e-6f;
    d = describe ({}, {}, tiny);
    // The expected value is about 4.2e-8, so the tolerance has to be far smaller than elsewhere or
    // a plain 0 would pass.
    EXPECT_NEAR (d[106], 1.0e-6f / 24.0f, 1e-12f);
    EXPECT_EQ (d[107], 0.0f);
    EXPECT_EQ (d[108], 0.0f);
    EXPECT_EQ (d[109], 0.0f);
}

TEST (DescriptorDistance, WeightsAndLengths)
{
    const auto& w = fenkfp::descriptorWeights();
    ASSERT_EQ (w.size(), 110u);
    // Equal addresses show that both calls return one shared table and not a fresh copy.
    EXPECT_EQ (&w, &fenkfp::descriptorWeights());
    struct Spot { int dim; float weight; };
    // The spots lie mainly at the edges of weight groups, such as 14 and 21 for a one-hot row, so
    // a group shifted by one place is likely to show.
    for (auto s : { Spot { 0, 1.0f }, Spot { 14, 0.15f }, Spot { 21, 0.15f }, Spot { 23, 1.0f }, Spot { 38, 0.15f },
                    Spot { 48, 0.8f }, Spot { 52, 0.15f }, Spot { 62, 0.8f }, Spot { 66, 0.3f }, Spot { 69, 0.5f },
                    Spot { 73, 0.5f }, Spot { 74, 0.5f }, Spot { 78, 0.4f }, Spot { 80, 0.4f }, Spot { 81, 0.5f },
                    Spot { 84, 0.1f }, Spot { 88, 0.1f }, Spot { 89, 0.4f }, Spot { 101, 0.4f }, Spot { 103, 0.5f },
                    Spot { 104, 0.4f }, Spot { 105, 0.4f }, Spot { 106, 0.6f }, Spot { 109, 0.6f } })
        EXPECT_EQ (w[(size_t) s.dim], s.weight) << s.dim;

    std::vector<float> a (110, 0.25f), b = a;
    EXPECT_EQ (fenkfp::descriptorDistance (a, a), 0.0f);
    b[0] += 1.0f;    // weight 1
    b[14] += 1.0f;   // weight 0.15
    b[84] += 0.5f;   // weight 0.1
    // Each difference is multiplied by its weight before squaring: 1 squared, 0.15 squared =
    // 0.0225, and (0.1 x 0.5) squared = 0.0025.
    EXPECT_NEAR (fenkfp::descriptorDistance (a, b), std::sqrt (1.0 + 0.0225 + 0.0025), 1e-6);
    EXPECT_EQ (fenkfp::descriptorDistance (a, b), fenkfp::descriptorDistance (b, a));

    // Vectors of the wrong length are infinitely far apart, even two empty ones, so a missing
    // descriptor cannot pass for a perfect match.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (fenkfp::descriptorDistance (a, std::vector<float> (109, 0.25f)), inf);
    EXPECT_EQ (fenkfp::descriptorDistance ({}, a), inf);
    EXPECT_EQ (fenkfp::descriptorDistance ({}, {}), inf);
}

TEST_F (PresetDescriptor, PhrasesNameTheDimensionsTheyBelongTo)
{
    const auto& phrases = fenkfp::dimensionPhrases();
    ASSERT_EQ (phrases.size(), 110u);
    EXPECT_EQ (phrases.size(), fenkfp::descriptorWeights().size());
    EXPECT_EQ (&phrases, &fenkfp::dimensionPhrases());

    struct Spot { int dim; const char* phrase; };
    // The A and B halves lie 24 dimensions apart, as the pairs 0 and 24, 22 and 46, and 23 and 47
    // show.
    for (auto s : { Spot { 0, "A brighter" }, Spot { 12, "A warmer air" }, Spot { 13, "A later cycle" },
                    Spot { 21, "A DRAWN shape" }, Spot { 22, "A later SHAPE 2" }, Spot { 23, "A more shape blend" },
                    Spot { 24, "B brighter" }, Spot { 46, "B later SHAPE 2" }, Spot { 47, "B more shape blend" },
                    Spot { 48, "later WT position" }, Spot { 53, "BP filter" }, Spot { 61, "RESO filter" },
                    Spot { 66, "longer amp attack" }, Spot { 87, "BITCRUSH grind" }, Spot { 95, "REVERB on" },
                    Spot { 102, "longer rezn8r decay" }, Spot { 105, "higher EQ out" },
                    Spot { 109, "brighter (loud)" } })
        EXPECT_EQ (phrases[(size_t) s.dim], s.phrase) << s.dim;

    // The phrase of the dimension a setting raises says what the setting is.
    struct Setting { const char* id; double value; const char* phrase; };
    // Each setting must raise exactly one dimension above the base. For shape 7.0 the base value 1
    // drops out of dimension 15 and dimension 21 rises; a fall is not counted.
    const Setting settings[] = { { "shape", 7.0, "A DRAWN shape" }, { "shape_b", 0.0, "B SAW shape" },
                                 { "filttype", 4.0, "LADDER filter" }, { "fxGrind_type", 1.0, "HARD CLIP grind" },
                                 { "unidetune", 50.0, "more detune" }, { "adecay", 100.0, "longer amp decay" },
                                 { "posspread", 1.0, "wider spread" }, { "stretch_b", 1.0, "B more stretched" } };
    // The base pins each tested parameter to a low or different choice, so the outcome does not
    // depend on the defaults.
    const auto base = describe ({ { "shape", 1.0 }, { "shape_b", 1.0 }, { "filttype", 0.0 }, { "fxGrind_type", 0.0 },
                                  { "unidetune", 0.0 }, { "adecay", 0.0 }, { "posspread", 0.0 }, { "stretch_b", 0.0 } });
    for (const auto& s : settings)
    {
        auto root = fenktest::presetRoot ({ { "shape", 1.0 }, { "shape_b", 1.0 }, { "filttype", 0.0 },
                                            { "fxGrind_type", 0.0 }, { "unidetune", 0.0 }, { "adecay", 0.0 },
                                            { "posspread", 0.0 }, { "stretch_b", 0.0 } });
        // Appended after an element with the same ID; this works because the reader lets the later
        // element win.
        auto* p = root->createNewChildElement ("PARAM");
        p->setAttribute ("id", s.id);
        p->setAttribute ("value", s.value);
        const auto d = fenkfp::extractDescriptor (fenkfp::readParamMap (*root), tree(), {}, nullptr);
        // -1 means nothing rose, and 1000 means more than one dimension did. The value stays 1000
        // after that, so the two assertions below can tell both failures from a valid index.
        int raised = -1;
        for (int i = 0; i < 110; ++i)
            if (d[(size_t) i] > base[(size_t) i])
                raised = raised < 0 ? i : 1000;
        ASSERT_GE (raised, 0) << s.id;
        ASSERT_LT (raised, 110) << s.id << ": more than one dimension rose";
        EXPECT_EQ (phrases[(size_t) raised], s.phrase) << s.id;
    }
}

TEST (PresetParamXml, ValuesSurviveTheTripThroughXml)
{
    // 0.1 and 1/3 have no exact binary form and the others cover a wide range of sizes. The maps
    // are compared exactly, so the text must carry enough digits to restore the same double.
    const fenkfp::ParamMap map = { { "bright", 0.1 }, { "cutoff", 1.0 / 3.0 }, { "seed", -123456789.0 },
                                   { "tiny", 1.0e-300 }, { "big", 1.0e300 }, { "zero", 0.0 } };
    const auto root = fenkfp::presetXmlFromParams (map);
    EXPECT_TRUE (root->hasTagName ("FENK"));
    // One element per entry, so a value of 0 is written and not left out.
    EXPECT_EQ (root->getNumChildElements(), 6);
    EXPECT_EQ (fenkfp::readParamMap (*root), map);
    // Written as text and parsed again, as a preset file would be.
    EXPECT_EQ (fenkfp::readParamMap (*juce::parseXML (root->toString())), map);
}
