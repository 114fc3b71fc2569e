// The resynthesis plan: a finished import result turned into parameter writes
// and gates, leaving out whatever belongs to a locked section.
#include "analysis/FenkResynthesisPlan.h"

#include "state/FenkLockSections.h"

#include <algorithm>
#include <set>

namespace
{
// Turns an import result into an ordered list of parameter writes plus a set of gates, and strikes
// out what belongs to a locked section. collectResynthesisParamWrites knows the locks just through
// its two flags; the ResynthesisParamPlan constructor derives those flags from the mask, filters
// the list by section, drops repeated IDs and sets the gates for changes that are not plain
// parameters. lockedSectionsHitByResynthesis builds the same plan with mask 0 and compares it with
// the real mask, so the notice follows the same rules as the import.
bool locked (uint32_t mask, FenkLockSection section) { return isSectionLocked ((juce::int32) mask, section); }
} // namespace

void appendParamWrite (std::vector<ResynthesisParamPlan::ParamWrite>& list, const juce::String& id, float value)
{
    list.push_back ({ id, value, true });
}

std::vector<ResynthesisParamPlan::ParamWrite> collectResynthesisParamWrites (const FenkSampleImportResult& result,
                                                                          bool applyCutoffCurve, bool filterUnlocked)
{
    const auto& a = result.analysis;
    std::vector<ResynthesisParamPlan::ParamWrite> list;
    const auto add = [&list] (const juce::String& id, float value) { appendParamWrite (list, id, value); };

    // Engine A takes the bare IDs and engine B the same IDs with a suffix: pass 0 writes bright,
    // pass 1 writes bright_b.
    for (int engine = 0; engine < 2; ++engine)
    {
        const bool b = engine == 1;
        const juce::String suffix = b ? "_b" : "";
        const auto& t = b ? result.appliedTimbreB : result.appliedTimbreA;
        add ("bright" + suffix, t.bright);
        add ("soft" + suffix, t.soft);
        add ("full" + suffix, t.full);
        add ("jag" + suffix, t.jag);
        add ("warp" + suffix, t.warp);
        add ("stretch" + suffix, t.stretch);
        add ("drive" + suffix, t.drive);
        add ("formant" + suffix, t.formant);
        add ("shape" + suffix, (float) t.shape);
        add ("pw" + suffix, t.pw);
        add ("crush" + suffix, t.crush);
        add ("cycle" + suffix, t.cycle);
        add ("cyclekey" + suffix, t.cyclekey ? 1.0f : 0.0f);
        // The air amount comes from the result itself; its colour, mesh and weight come from the
        // analysis record.
        add ("air" + suffix, b ? result.airB : result.airA);
        add ("aircolor" + suffix, b ? a.airColourB : a.airColourA);
        add ("mesh" + suffix, b ? a.meshB : a.meshA);
        add ("weight" + suffix, b ? a.weightB : a.weightA);
        add ("pan" + suffix, a.balance);
    }

    add ("engmode", 1.0f);
    add ("position", a.enginePosition);
    add ("posspread", a.positionSpread);

    // Without a pitch the parameter keeps its value. The resonator's fine tune, which leaves out
    // the pitch envelope's settle offset, counts only if FILTER 2 is written too. Cents become
    // semitones: -12 is written as -0.12.
    if (a.pitchFound)
        add ("pitch", (a.resoFound && a.resoFineTuneValid && filterUnlocked ? a.resoFineTuneCents : a.fineTuneCents)
                          / 100.0f);

    if (a.filterFitted)
    {
        // A drawn curve moves the cutoff by itself, so the base goes to the curve's lowest
        // position and the envelope amount to 0; otherwise both would move it.
        const bool curve = applyCutoffCurve && a.cutoffCurveFound;
        add ("filttype", a.filterSweep ? (float) a.filterType : 0.0f);
        if (a.filterSweep)
            add ("filtslope", (float) a.filterSlope);
        add ("cutoff", curve ? a.cutoffCurveBase : a.cutoffPosition);
        add ("filtenv", curve ? 0.0f : a.filterEnvAmount);
        add ("resonance", a.filterResonance);
        add ("fattack", a.filterAttack);
        add ("fdecay", a.filterDecay);
        add ("fsustain", a.filterSustain);
        add ("frelease", a.filterRelease);
        add ("aattack", a.ampAttack);
        add ("adecay", a.ampDecay);
        add ("asustain", a.ampSustain);
        add ("arelease", a.ampRelease);
    }

    // Written as 0 when no formants were found, so that a mix from the previous patch does not
    // stay on.
    add ("body_mix", a.bodyFound ? a.bodyMix : 0.0f);
    add ("body_f1", a.bodyF1);
    add ("body_f2", a.bodyF2);
    add ("body_f3", a.bodyF3);
    add ("body_g1", a.bodyG1);
    add ("body_g2", a.bodyG2);
    add ("body_g3", a.bodyG3);
    add ("body_q", a.bodyQ);

    // One voice and no detune are written explicitly for the same reason; the width is left alone
    // unless it was measured.
    add ("univoices", a.unisonFound ? (float) a.unisonVoices : 1.0f);
    add ("unidetune", a.unisonFound ? a.unisonDetune : 0.0f);
    if (a.unisonWidthFound)
        add ("uniwidth", a.unisonWidth);

    if (a.imageSpace > 0.0f)
    {
        add ("postImg_space", a.imageSpace);
        add ("postImg_width", 1.0f);
    }

    if (a.resoFound && filterUnlocked)
    {
        add ("f2_filttype", 9.0f);
        add ("f2_cutoff", a.resoCutoff);
        add ("f2_resonance", a.resoResonance);
        add ("f2_filtenv", 0.0f);
        add ("f2_keytrack", 1.0f);
        add ("f2_filtreso_material", (float) a.resoMaterial);
        add ("f2_filtreso_modes", (float) a.resoModes);
        add ("f2_filtreso_damp", a.resoDamp);
        add ("f2_filtreso_pos", a.resoPosition);
        add ("f2_filtreso_autogain", 0.0f);
        add ("f2_filtreso_excite", 0.8f);
    }
    return list;
}

// The values below are copied even where their gate is off, so a caller has to test the gate
// before using them.
ResynthesisParamPlan::ResynthesisParamPlan (const FenkSampleImportResult& result, uint32_t lockMask)
    : appliedLockMask (lockMask)
{
    using S = FenkLockSection;
    const auto& a = result.analysis;
    const bool mod = locked (lockMask, S::mod), filter = locked (lockMask, S::filter);
    const bool amp = locked (lockMask, S::amp), engines = locked (lockMask, S::engines);
    const bool post = locked (lockMask, S::post);

    std::set<juce::String> taken;
    // The cutoff curve needs both MOD and FILTER unlocked. With just MOD locked, the plain filter
    // envelope is written in its place.
    for (auto& w : collectResynthesisParamWrites (result, ! (mod || filter), ! filter))
    {
        if (isSectionLocked ((juce::int32) lockMask, lockSectionOfParam (w.id)))
            continue;
        // The first write of an ID wins. Locked IDs have already been skipped and never enter the
        // set.
        if (! taken.insert (w.id).second)
            continue;
        writes.push_back (std::move (w));
    }

    clearLiteralWavetable = storeSourceFrames = ! engines;
    writeAmpEnvShapes = ! (amp || mod);
    writeFilterEnvShapes = ! (filter || mod);
    for (int i = 0; i < 3; ++i)
    {
        ampEnvShapeTypes[(size_t) i] = a.ampShapeTypes[i];
        ampEnvShapeBends[(size_t) i] = a.ampShapeBends[i];
        filterEnvShapeTypes[(size_t) i] = a.filterShapeTypes[i];
        filterEnvShapeBends[(size_t) i] = a.filterShapeBends[i];
    }
    importModSlots = ! mod;
    enableStereoImage = a.imageSpace > 0.0f && ! post;
    enableResoFilter2 = a.resoFound && ! filter;

    airEnvelope = a.airEnvelopeFound && ! mod;
    airEnvelopeDepth = a.airEnvelopeDepth;
    airEnvelopeDecay = a.airEnvelopeDecay;

    // The pitch envelope gives way when the resonator brings its own fine tune. If FILTER is
    // locked, the resonator is not enabled and the envelope returns.
    pitchEnvelope = a.pitchEnvelopeFound && ! mod && ! (enableResoFilter2 && a.resoFineTuneValid);
    pitchEnvelopeSemitones = a.pitchEnvelopeCents / 100.0f;
    pitchEnvelopeDecay = a.pitchEnvelopeDecay;
    pitchEnvelopeDecayBend = a.pitchEnvelopeDecayBend;
    pitchEnvelopeDecayType = a.pitchEnvelopeDecayType;
    // A fit without an attack still needs a length, so 1 ms stands in.
    pitchEnvelopeAttack = a.pitchEnvelopeHasAttack ? a.pitchEnvelopeAttackTime : 0.001f;
    pitchEnvelopeAttackType = a.pitchEnvelopeAttackType;
    pitchEnvelopeAttackBend = a.pitchEnvelopeAttackBend;

    cutoffCurve = a.cutoffCurveFound && ! mod && ! filter;
    cutoffCurveText = a.cutoffCurveText;
    cutoffCurveSeconds = a.cutoffCurveSeconds;
    cutoffCurveDepth = a.cutoffCurveDepth;

    drawnCycleA = result.drawnA && ! engines;
    drawnCycleB = result.drawnB && ! engines;
    drawnSamplesA = result.drawnSamplesA;
    drawnSamplesB = result.drawnSamplesB;
}

std::vector<int32_t> lockedSectionsHitByResynthesis (const FenkSampleImportResult& result, uint32_t lockMask)
{
    if (lockMask == 0 || ! result.valid)
        return {};

    using S = FenkLockSection;
    // Mask 0 yields everything the result would change; the real mask is applied at the end. A
    // locked section that the result does not touch is therefore not reported.
    const ResynthesisParamPlan plan (result, 0);
    std::array<bool, fenklock::numSections> hit {};
    const auto mark = [&hit] (S s) { hit[(size_t) s] = true; };

    for (const auto& w : plan.writes)
    {
        const int s = lockSectionOfParam (w.id);
        if (s >= 0 && s < fenklock::numSections)
            hit[(size_t) s] = true;
    }
    // With mask 0 clearLiteralWavetable is true for any result, so a locked engines section is
    // reported for every valid import.
    if (plan.clearLiteralWavetable || plan.drawnCycleA || plan.drawnCycleB)
        mark (S::engines);
    const auto& a = result.analysis;
    // importModSlots is also true under mask 0, so it counts only together with an enabled LFO.
    if (plan.airEnvelope || plan.pitchEnvelope || plan.cutoffCurve
        || (plan.importModSlots && (a.gainLfo.enabled || a.pitchLfo.enabled || a.cutoffLfo.enabled)))
        mark (S::mod);
    if (plan.enableStereoImage)
        mark (S::post);
    if (plan.enableResoFilter2)
        mark (S::filter);

    std::vector<int32_t> sections;
    for (int s = 0; s < fenklock::numSections; ++s)
        if (hit[(size_t) s] && isSectionLocked ((juce::int32) lockMask, s))
            sections.push_back (s);
    return sections;
}

juce::String lockedSectionsNotice (const std::vector<int32_t>& sections)
{
    if (sections.empty())
        return {};
    juce::StringArray names;
    for (auto s : sections)
        names.add (fenklock::sectionName (s));
    return "Locked sections not changed: " + names.joinIntoString (", ");
}
