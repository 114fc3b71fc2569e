/*
 * Fills a processor with random modulation state, sends it as XML text into a second processor and
 * compares the two field by field. scramble sets the values and then writes them into the state
 * tree; after the tree has been replaced in the second instance, loadAll reads them back into its
 * engine, shapes, remaps and curves. The comparison allows for what saving leaves out, such as
 * depths near zero and unused time settings. At the end the second instance writes its routings
 * and remaps again, which must give the same XML.
 */
#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
// Builds a curve and returns it as text. The points run from x = 0 to x = 1 in rising order, with
// up to three evenly spaced ones between: three inner points lie at 0.25, 0.5 and 0.75.
juce::String randomCurve (juce::Random& random)
{
    FenkMsegModel model;
    const int inner = random.nextInt (4);
    model.points.push_back ({ 0.0f, random.nextFloat() });
    for (int i = 0; i < inner; ++i)
        model.points.push_back ({ (float) (i + 1) / (float) (inner + 1), random.nextFloat() });
    model.points.push_back ({ 1.0f, random.nextFloat() });
    // One curvature from -1 to 1 and one type from 0 to 4 for each segment, so one fewer than
    // there are points. Writing i + 1 < size avoids a subtraction on an unsigned size.
    for (size_t i = 0; i + 1 < model.points.size(); ++i)
    {
        model.curvatures.push_back (random.nextFloat() * 2.0f - 1.0f);
        model.types.push_back (random.nextInt (5));
    }
    return writeMsegText (model);
}

// Fills every kind of modulation state of a processor from the seed.
void scramble (FenkAudioProcessor& p, juce::int64 seed)
{
    // A fixed seed repeats the same state on each run, so a failure can be run again. An added or
    // removed draw shifts all values after it.
    juce::Random random (seed);
    for (int i = 0; i < 200; ++i)
    {
        // Twelve slots by 569 targets; a pair can be drawn more than once, and the later depth
        // then replaces the earlier one.
        const int s = random.nextInt (12), t = random.nextInt (569);
        p.setModDepth (s, t, random.nextFloat() * 2.0f - 1.0f);
        if (random.nextBool())
            p.setRouteBypassed (s, t, true, nullptr);
    }
    for (int i = 0; i < 40; ++i)
    {
        // The other fields are filled even when timeOn is false and there is no curve. Such
        // settings are not saved, and the comparison further down depends on meeting both cases.
        fenkremaptime::Cfg cfg;
        cfg.timeOn = random.nextBool();
        cfg.both = random.nextInt (4) == 0;
        cfg.curveText = random.nextBool() ? randomCurve (random) : juce::String();
        cfg.syncOn = random.nextInt (2);
        // Both parts of the ratio start at 1, so neither can be zero.
        cfg.syncNum = 1 + random.nextInt (99);
        cfg.syncDen = 1 + random.nextInt (99);
        cfg.rate = 0.05f + random.nextFloat() * 50.0f;
        cfg.retrig = random.nextBool();
        cfg.firstKey = random.nextBool();
        // Gives -1 to 11: a slot number, or -1 for none.
        cfg.timeSource = random.nextInt (13) - 1;
        p.setRouteRemap (random.nextInt (12), random.nextInt (569), random.nextBool() ? randomCurve (random) : "", cfg, nullptr);
    }
    for (const char* id : { "cutoff", "resonance", "drive_b", "fxDelay_mix" })
        p.setParamCurve (id, randomCurve (random), random.nextInt (2));
    for (int s = 0; s < 12; ++s)
    {
        if (random.nextBool())
            p.setModMsegText (s, randomCurve (random), nullptr);
        p.setModSlotSource (s, random.nextInt (10));
        p.setModSyncMultSet (s, random.nextInt (3));
        p.setModSyncMultSwitch (s, random.nextInt (5));
        p.setModMsegAnchor (s, random.nextInt (4));
        p.setModMsegTrigger (s, random.nextInt (4));
        p.setModSlotPolarity (s, random.nextInt (2));
        // The pad data is written straight into the arrays for every slot, whatever its source;
        // the test compares it only for slots whose source is the X/Y pad.
        p.modShapes.xyPadX[(size_t) s] = random.nextFloat();
        p.modShapes.xyPadY[(size_t) s] = random.nextFloat();
        for (int k = 0; k < 4; ++k)
        {
            // No FILTER 2 edges: they load only while FILTER 2 is on.
            int t = random.nextInt (570) - 1;
            if (fenkmodtargets::isFilter2ModTarget (t))
                t = -1;
            p.modShapes.xyPadTargets[s][k] = t;
            p.modShapes.xyPadEdgePositive[s][k] = random.nextBool();
        }
    }
    for (int i = 0; i < FenkModShapes::envelopeCount; ++i)
        for (int k = 0; k < 3; ++k)
        {
            p.modShapes.envelope (i).curveTypes[(size_t) k] = random.nextInt (5);
            p.modShapes.envelope (i).bends[(size_t) k] = random.nextFloat() * 2.0f - 1.0f;
        }

    auto& state = p.parameters.state;
    // The saves must follow all the draws above, since the XML is made from the tree alone and a
    // value missing there could not reach the second instance.
    p.saveModRoutingsToState (nullptr);
    p.saveModRemapsToState (nullptr);
    p.saveParamCurvesToState (nullptr);
    p.saveModMsegsToState (nullptr);
    p.saveModXyPadsToState (nullptr);
    p.saveModEnvShapesToState (nullptr);
    p.modEngine.writeSlotProperties (state, nullptr);
}

void loadAll (FenkAudioProcessor& p)
{
    // The counterpart of the seven writes at the end of scramble: a kind of state added there
    // needs its reader here as well. Replacing the tree comes first, as these calls read from it.
    p.modEngine.readSlotProperties (p.parameters.state);
    p.loadModRoutingsFromState();
    p.loadModRemapsFromState();
    p.loadParamCurvesFromState();
    p.loadModMsegsFromState();
    p.loadModXyPadsFromState();
    p.loadModEnvShapesFromState();
}
} // namespace

TEST (ModStateRoundTrip, EveryModulationChildSurvivesXmlIntoAnotherInstance)
{
    for (juce::int64 seed : { 11, 12, 13 })
    {
        auto a = std::make_unique<FenkAudioProcessor>();
        scramble (*a, seed);
        // From here on the text is the only link between the two instances, so numbers have to
        // survive being printed and parsed.
        const auto xml = a->parameters.state.toXmlString (juce::XmlElement::TextFormat().singleLine());

        auto b = std::make_unique<FenkAudioProcessor>();
        b->parameters.replaceState (juce::ValueTree::fromXml (xml));
        loadAll (*b);

        for (int s = 0; s < 12; ++s)
        {
            const auto& sa = a->modEngine.slots[(size_t) s];
            const auto& sb = b->modEngine.slots[(size_t) s];
            EXPECT_EQ (sa.sourceType, sb.sourceType);
            EXPECT_EQ (sa.perVoice, sb.perVoice);
            EXPECT_EQ (sa.polarity, sb.polarity);
            EXPECT_EQ (sa.bipolar, sb.bipolar);
            EXPECT_EQ (sa.syncMultSet, sb.syncMultSet);
            EXPECT_EQ (sa.syncMultSwitch, sb.syncMultSwitch);
            EXPECT_EQ (sa.msegAnchor, sb.msegAnchor);
            EXPECT_EQ (sa.msegTrigger, sb.msegTrigger);
            EXPECT_EQ (a->modShapes.msegText[(size_t) s], b->modShapes.msegText[(size_t) s]);
            // Compares the finished tables byte by byte and not just the texts, so a curve that
            // was loaded but not built into its table would fail.
            EXPECT_EQ (0, std::memcmp (a->modShapes.activeMsegTable (s).points, b->modShapes.activeMsegTable (s).points,
                                       sizeof (float) * FenkMsegTable::size));
            if (sa.sourceType == talven::sourceXyPad)
            {
                EXPECT_FLOAT_EQ (a->modShapes.xyPadX[(size_t) s], b->modShapes.xyPadX[(size_t) s]);
                EXPECT_FLOAT_EQ (a->modShapes.xyPadY[(size_t) s], b->modShapes.xyPadY[(size_t) s]);
                for (int k = 0; k < 4; ++k)
                {
                    EXPECT_EQ (a->modShapes.xyPadTargets[s][k], b->modShapes.xyPadTargets[s][k]);
                    EXPECT_EQ (a->modShapes.xyPadEdgePositive[s][k], b->modShapes.xyPadEdgePositive[s][k]);
                }
            }
            for (int t = 0; t < 569; ++t)
            {
                const float da = a->modEngine.depth[(size_t) s][(size_t) t];
                // A depth of 0.000001 or less in size counts as no route and is not saved, so the
                // second instance must hold exactly 0 there.
                const float expected = std::abs (da) > 1.0e-6f ? da : 0.0f;
                ASSERT_FLOAT_EQ (b->modEngine.depth[(size_t) s][(size_t) t], expected) << s << " " << t;
                // Without a route there is nothing saved that could carry the bypass, so it is
                // compared only where a depth remains.
                if (expected != 0.0f)
                {
                    ASSERT_EQ (b->modEngine.routeBypass[(size_t) s][(size_t) t],
                               a->modEngine.routeBypass[(size_t) s][(size_t) t]);
                }
                ASSERT_EQ (b->routeRemaps.valueCurveText (s, t), a->routeRemaps.valueCurveText (s, t));
                // Time settings that are off without a curve are not saved.
                const auto& cfg = a->routeRemaps.timeSettings (s, t);
                // The condition covers both tests before the question mark. With timeOn false, no
                // curve and a rate of 20, the expected settings are the defaults and not the 20.
                const auto expectedCfg = cfg.timeOn || cfg.curveText.isNotEmpty() ? cfg : fenkremaptime::Cfg();
                ASSERT_TRUE (b->routeRemaps.timeSettings (s, t) == expectedCfg) << s << " " << t;
                // Only whether a time remap exists is compared; its place in the list may differ,
                // as the second instance builds the list in the order of loading.
                ASSERT_EQ (b->routeRemaps.timeRemapIndex[s][t] >= 0, a->routeRemaps.timeRemapIndex[s][t] >= 0);
            }
        }
        EXPECT_EQ (a->routeRemaps.timeRemapCount, b->routeRemaps.timeRemapCount);
        EXPECT_EQ (a->curveBank.getCurvedParamIds(), b->curveBank.getCurvedParamIds());
        for (const auto& id : a->curveBank.getCurvedParamIds())
        {
            EXPECT_EQ (a->curveBank.getCurveText (id), b->curveBank.getCurveText (id));
            EXPECT_EQ (a->curveBank.modThroughCurveOf (id), b->curveBank.modThroughCurveOf (id));
        }
        for (int i = 0; i < FenkModShapes::envelopeCount; ++i)
        {
            EXPECT_EQ (a->modShapes.envelope (i).curveTypes, b->modShapes.envelope (i).curveTypes);
            // Bends pass through text, so they are compared with a small float tolerance, while
            // the curve types must match exactly.
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ (a->modShapes.envelope (i).bends[(size_t) k], b->modShapes.envelope (i).bends[(size_t) k]);
        }

        // Written again, the second instance gives the same tree.
        auto again = b->parameters.state.createCopy();
        b->writeModRoutingsTree (again, nullptr);
        b->writeModRemapsTree (again, nullptr);
        // The comparison is on text, so the order of the entries counts too, and not only their
        // values.
        for (const char* child : { "modRoutings", "modRemaps" })
            EXPECT_EQ (again.getChildWithName (child).toXmlString(),
                       a->parameters.state.getChildWithName (child).toXmlString()) << child;
    }
}
