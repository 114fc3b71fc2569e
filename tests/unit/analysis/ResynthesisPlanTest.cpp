/*
 * Feeds one import result with nearly every finding set into ResynthesisParamPlan under different
 * lock masks, and checks which parameter writes and step flags survive. The result is built once
 * per test by fullResult, and its competing values differ (two cutoffs, two fine tunes), so the
 * value written tells which source the plan chose. Writes are looked up through writesOf, while
 * flags and copied arrays are read from the plan itself. The last test covers the companion
 * functions that list the locked sections a result would have changed and turn that list into a
 * notice.
 */
#include <gtest/gtest.h>

#include "analysis/FenkResynthesisPlan.h"
#include "state/FenkLockSections.h"

#include <map>
#include <set>

// The plan of one import under the section locks.

namespace
{
// One bit per section, at the position of its enum value. The mask and the index lists share that
// numbering: mod is bit 4 (mask 16) and is reported as index 4 further down.
uint32_t bit (FenkLockSection s) { return 1u << (int) s; }

// A result that touches every part of the plan: pitched, a fitted sweeping
// filter with a motion curve, resonator, body, unison, image, both
// envelopes, LFOs, drawn cycles.
FenkSampleImportResult fullResult()
{
    FenkSampleImportResult r;
    r.valid = true;
    auto& a = r.analysis;
    a.valid = true;
    a.pitchFound = true;
    a.fundamentalHz = 220.0f;
    a.fineTuneCents = 12.0f;
    a.filterFitted = true;
    a.filterSweep = true;
    a.filterType = 2;
    a.filterSlope = 1;
    // Differs from cutoffCurveBase (0.2) on purpose: a cutoff write of 0.2 shows that the curve
    // was taken, 0.4 that the plan fell back to the plain fit.
    a.cutoffPosition = 0.4f;
    a.filterEnvAmount = 0.3f;
    a.cutoffCurveFound = true;
    a.cutoffCurveBase = 0.2f;
    a.cutoffCurveDepth = 0.5f;
    a.cutoffCurveSeconds = 1.5f;
    a.cutoffCurveText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1 | L 0.0000 1.0000";
    a.resoFound = true;
    a.resoFineTuneValid = true;
    // Competes with fineTuneCents (12) for the single pitch parameter, so -0.07 or 0.12 in the
    // writes tells which of the two won.
    a.resoFineTuneCents = -7.0f;
    a.resoCutoff = 0.8f;
    a.bodyFound = true;
    a.bodyMix = 0.8f;
    a.unisonFound = true;
    a.unisonVoices = 4;
    a.unisonDetune = 12.0f;
    a.unisonWidthFound = true;
    a.unisonWidth = 0.7f;
    a.imageSpace = 0.4f;
    a.airEnvelopeFound = true;
    a.airEnvelopeDepth = 0.5f;
    a.airEnvelopeDecay = 0.3f;
    a.pitchEnvelopeFound = true;
    a.pitchEnvelopeCents = -250.0f;
    a.pitchEnvelopeHasAttack = true;
    a.pitchEnvelopeAttackTime = 0.004f;
    a.gainLfo.enabled = true;
    a.ampShapeTypes[1] = 3;
    a.ampShapeBends[1] = -0.5f;
    a.filterShapeTypes[0] = 4;
    // Layer B gets no drawn cycle, so the tests can also see that the flag for B stays off.
    r.drawnA = true;
    r.drawnSamplesA[5] = 0.25f;
    r.appliedTimbreA.bright = 0.9f;
    r.appliedTimbreB.shape = 7;
    r.airA = 0.1f;
    r.airB = 0.2f;
    return r;
}

// Turns the write list into a lookup by id. The emplace refuses an id that is already there, so a
// parameter written twice fails here instead of the later value quietly winning.
std::map<juce::String, float> writesOf (const ResynthesisParamPlan& plan)
{
    std::map<juce::String, float> m;
    for (const auto& w : plan.writes)
    {
        EXPECT_TRUE (w.valid);
        EXPECT_TRUE (m.emplace (w.id, w.value).second) << "twice: " << w.id;
    }
    return m;
}
} // namespace

TEST (ResynthesisPlan, UnlockedPlanWritesEverything)
{
    const auto result = fullResult();
    const ResynthesisParamPlan plan (result, 0);
    const auto w = writesOf (plan);

    // With nothing locked the plan may drop nothing, so its count must equal the full list
    // collected with both flags on.
    EXPECT_EQ (plan.writes.size(), collectResynthesisParamWrites (result, true, true).size());
    EXPECT_FLOAT_EQ (w.at ("bright"), 0.9f);
    EXPECT_FLOAT_EQ (w.at ("shape_b"), 7.0f);
    EXPECT_FLOAT_EQ (w.at ("air"), 0.1f);
    EXPECT_FLOAT_EQ (w.at ("air_b"), 0.2f);
    EXPECT_FLOAT_EQ (w.at ("engmode"), 1.0f);
    // Cents are divided by 100: -7 becomes -0.07. The analysis' own 12 cents lose as long as the
    // resonator is applied.
    EXPECT_FLOAT_EQ (w.at ("pitch"), -0.07f); // the resonator's fine tune
    EXPECT_FLOAT_EQ (w.at ("filttype"), 2.0f);
    EXPECT_FLOAT_EQ (w.at ("filtslope"), 1.0f);
    EXPECT_FLOAT_EQ (w.at ("cutoff"), 0.2f);  // the curve's base
    EXPECT_FLOAT_EQ (w.at ("filtenv"), 0.0f); // the curve moves the cutoff
    EXPECT_FLOAT_EQ (w.at ("univoices"), 4.0f);
    EXPECT_FLOAT_EQ (w.at ("uniwidth"), 0.7f);
    EXPECT_FLOAT_EQ (w.at ("postImg_space"), 0.4f);
    // Goes together with postImg_space: NoImageWithoutSpace expects both ids to vanish when the
    // space is 0.
    EXPECT_FLOAT_EQ (w.at ("postImg_width"), 1.0f);
    EXPECT_FLOAT_EQ (w.at ("f2_filttype"), 9.0f);
    EXPECT_FLOAT_EQ (w.at ("f2_filtreso_excite"), 0.8f);
    EXPECT_FLOAT_EQ (w.at ("body_mix"), 0.8f);

    EXPECT_TRUE (plan.clearLiteralWavetable && plan.storeSourceFrames && plan.importModSlots);
    EXPECT_TRUE (plan.writeAmpEnvShapes && plan.writeFilterEnvShapes);
    EXPECT_EQ (plan.ampEnvShapeTypes[1], 3);
    EXPECT_FLOAT_EQ (plan.ampEnvShapeBends[1], -0.5f);
    EXPECT_EQ (plan.filterEnvShapeTypes[0], 4);
    EXPECT_TRUE (plan.enableStereoImage && plan.enableResoFilter2 && plan.airEnvelope && plan.cutoffCurve);
    // The resonator carries its own fine tune: no pitch envelope beside it.
    EXPECT_FALSE (plan.pitchEnvelope);
    EXPECT_TRUE (plan.drawnCycleA);
    EXPECT_FALSE (plan.drawnCycleB);
    EXPECT_FLOAT_EQ (plan.drawnSamplesA[5], 0.25f);
    // Depth and attack are filled in although the pitchEnvelope flag above is off, so a caller has
    // to test the flag, not the values. The depth is converted from cents to semitones: -250 / 100
    // = -2.5.
    EXPECT_FLOAT_EQ (plan.pitchEnvelopeSemitones, -2.5f);
    EXPECT_FLOAT_EQ (plan.pitchEnvelopeAttack, 0.004f);

    EXPECT_TRUE (lockedSectionsHitByResynthesis (result, 0).empty());
}

// Each block plans the same result under another mask. It checks what disappears, and also what
// takes over when the preferred source lies in a locked section.
TEST (ResynthesisPlan, LockedSectionsAreLeftOut)
{
    using S = FenkLockSection;
    const auto result = fullResult();

    {
        SCOPED_TRACE ("MOD");
        const ResynthesisParamPlan plan (result, bit (S::mod));
        const auto w = writesOf (plan);
        EXPECT_FALSE (plan.importModSlots || plan.airEnvelope || plan.pitchEnvelope || plan.cutoffCurve);
        // Envelope shapes depend on MOD besides their own section: here both kinds go, while the
        // FILTER lock below stops the filter shapes and leaves the amp shapes on.
        EXPECT_FALSE (plan.writeAmpEnvShapes || plan.writeFilterEnvShapes);
        // Without the curve the plain fit returns: position 0.4 instead of the base 0.2, and
        // envelope amount 0.3 instead of 0. The curve and these two values must therefore be
        // decided from the same mask, or the cutoff would be set for a movement that never comes.
        EXPECT_FLOAT_EQ (w.at ("cutoff"), 0.4f);
        EXPECT_FLOAT_EQ (w.at ("filtenv"), 0.3f);
        EXPECT_TRUE (plan.enableResoFilter2);
    }
    {
        SCOPED_TRACE ("FILTER");
        const ResynthesisParamPlan plan (result, bit (S::filter));
        const auto w = writesOf (plan);
        // Looks at each remaining write, not just at known ids, so a filter parameter added later
        // is caught too. The f2_ and body_ ids are checked by prefix as well.
        for (const auto& [id, value] : w)
        {
            EXPECT_NE (lockSectionOfParam (id), (int) S::filter) << id;
            EXPECT_FALSE (id.startsWith ("f2_") || id.startsWith ("body_")) << id;
        }
        // Absent ids are tested with count, because at would throw on them.
        EXPECT_EQ (w.count ("cutoff"), 0u);
        EXPECT_FALSE (plan.enableResoFilter2 || plan.cutoffCurve || plan.writeFilterEnvShapes);
        EXPECT_TRUE (plan.writeAmpEnvShapes);
        // The resonator falls away with the FILTER section and its fine tune goes with it, so the
        // 12 cents of the analysis apply: 12 / 100 = 0.12.
        EXPECT_FLOAT_EQ (w.at ("pitch"), 0.12f); // the analysis' own fine tune
        // Without the resonator the pitch envelope comes back.
        EXPECT_TRUE (plan.pitchEnvelope);
    }
    {
        SCOPED_TRACE ("ENGINES, POST, AMP");
        const ResynthesisParamPlan plan (result, bit (S::engines) | bit (S::post) | bit (S::amp));
        const auto w = writesOf (plan);
        EXPECT_EQ (w.count ("bright"), 0u);
        EXPECT_EQ (w.count ("pan_b"), 0u);
        EXPECT_EQ (w.count ("postImg_space"), 0u);
        EXPECT_EQ (w.count ("aattack"), 0u);
        EXPECT_EQ (w.count ("univoices"), 0u);
        EXPECT_FALSE (plan.clearLiteralWavetable || plan.storeSourceFrames || plan.drawnCycleA);
        EXPECT_FALSE (plan.enableStereoImage || plan.writeAmpEnvShapes);
        EXPECT_TRUE (plan.writeFilterEnvShapes);
        // The plan keeps the mask it was built with, so a later step can tell which locks it
        // respected.
        EXPECT_EQ (plan.appliedLockMask, bit (S::engines) | bit (S::post) | bit (S::amp));
        EXPECT_FLOAT_EQ (plan.drawnSamplesA[5], 0.25f); // copied whatever the gate
    }
}

TEST (ResynthesisPlan, NoImageWithoutSpace)
{
    auto result = fullResult();
    // The only change to the full result. A space of 0 has to remove the writes and the enable
    // flag together; a flag left on would switch on an image with no settings.
    result.analysis.imageSpace = 0.0f;
    const ResynthesisParamPlan plan (result, 0);
    const auto w = writesOf (plan);
    EXPECT_EQ (w.count ("postImg_space"), 0u);
    EXPECT_EQ (w.count ("postImg_width"), 0u);
    EXPECT_FALSE (plan.enableStereoImage);
}

TEST (ResynthesisPlan, LockedSectionsHitAndTheirNotice)
{
    using S = FenkLockSection;
    const auto result = fullResult();
    // Sets the lowest numSections bits, as 3 sections would give (1 << 3) - 1 = 7. The shift is on
    // 32 bits, so the count must stay below 32.
    const uint32_t all = (1u << fenklock::numSections) - 1;

    const auto hit = lockedSectionsHitByResynthesis (result, all);
    // Everything the result changes, in index order; FX, PLAY, FM, TUNING, CURVES untouched.
    EXPECT_EQ (hit, (std::vector<int32_t> { 0, 1, 2, 3, 4, 6, 7 }));

    // FX is locked as well but the result changes nothing there, so it is not reported: a hit
    // needs both the lock and a change.
    EXPECT_EQ (lockedSectionsHitByResynthesis (result, bit (S::mod) | bit (S::fx)), (std::vector<int32_t> { 4 }));

    // The MOD section is hit through the LFOs alone.
    auto lfoOnly = FenkSampleImportResult {};
    lfoOnly.valid = true;
    lfoOnly.analysis.pitchLfo.enabled = true;
    EXPECT_EQ (lockedSectionsHitByResynthesis (lfoOnly, bit (S::mod)), (std::vector<int32_t> { 4 }));
    // The counterpart of the check above: with the LFO off again the same lock gives no hit, which
    // proves that the LFO alone caused it.
    lfoOnly.analysis.pitchLfo.enabled = false;
    EXPECT_TRUE (lockedSectionsHitByResynthesis (lfoOnly, bit (S::mod)).empty());

    // Keeps all the findings and clears only the outer valid flag, which must be enough to silence
    // the report.
    auto invalid = result;
    invalid.valid = false;
    EXPECT_TRUE (lockedSectionsHitByResynthesis (invalid, all).empty());

    // Names appear in the order of the indices passed in, joined by a comma. An empty list gives
    // an empty string, so no bare heading is left to show.
    EXPECT_EQ (lockedSectionsNotice ({ 2, 4 }), "Locked sections not changed: FILTER, MOD");
    EXPECT_EQ (lockedSectionsNotice ({ 0 }), "Locked sections not changed: ENGINES");
    EXPECT_TRUE (lockedSectionsNotice ({}).isEmpty());
}
