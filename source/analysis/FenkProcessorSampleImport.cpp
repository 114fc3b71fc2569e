// The sample import: a finished analysis written into the patch under the
// section locks, inside one state swap. Message thread only.
#include "analysis/FenkResynthesisPlan.h"
#include "analysis/FenkSampleImportApply.h"
#include "library/FenkPresetLibrary.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
// Slots count from 0 and parameter ids from 1, so slot 0 gives "lfo1_".
juce::String slotPrefix (int slot) { return "lfo" + juce::String (slot + 1) + "_"; }

// The slot's source, with the domain and polarity that source brings.
void setSlotSource (talven::ModEngine<12, 569>& engine, int slot, int source)
{
    auto& s = engine.slots[(size_t) slot];
    // Stored first, because the two queries below are given only the slot and have to answer for
    // the new source.
    s.sourceType = source;
    s.perVoice = engine.sourceModeFlag (slot);
    s.bipolar = engine.isSourceBipolar (slot);
    s.polarity = s.bipolar ? 1 : 0;
}

// A free slot activated as an envelope (ENV or MSEG source); -1 when none.
int takeEnvelopeSlot (const ImportContext& c, int source)
{
    auto& p = c.processor;
    // Under an undo manager the slot is cleared of old settings before use.
    const int slot = firstFreeModSlot (p, c.undo != nullptr);
    if (slot < 0)
        return -1;
    p.setModSlotActive (slot, true, c.undo);
    setSlotSource (p.modEngine, slot, source);
    // setSlotSource changes only the engine's slot, so the state tree is brought in line here.
    p.modEngine.writeSlotProperties (p.parameters.state, nullptr);
    return slot;
}

// The finite test is needed because std::clamp passes NaN through.
float clampedBend (float bend) { return std::isfinite (bend) ? std::clamp (bend, -1.0f, 1.0f) : 0.0f; }

void setEnvShape (FenkEnvShape& shape, const std::array<int32_t, 3>& types, const std::array<float, 3>& bends)
{
    for (size_t i = 0; i < 3; ++i)
    {
        shape.curveTypes[i] = std::clamp<int32_t> (types[i], 0, 4);
        shape.bends[i] = clampedBend (bends[i]);
    }
}
} // namespace

// Returns the lowest inactive slot without claiming it. The caller has to activate it before
// searching again, or the next search would return the same slot.
int32_t firstFreeModSlot (FenkAudioProcessor& processor, bool clearFirst)
{
    for (int slot = 0; slot < processor.modEngine.numSlots; ++slot)
        if (! processor.modEngine.active[(size_t) slot])
        {
            if (clearFirst)
                processor.clearModSlot (slot, 0, true);
            return slot;
        }
    return -1;
}

float lfoRateValue (float hz)
{
    if (! std::isfinite (hz))
        hz = 0.05f;
    return std::clamp ((float) (std::log (std::max (hz, 0.05f) / 0.05f) / std::log (4000.0f)), 0.0f, 1.0f);
}

// Takes the value in the parameter's own units and normalises it for the host. An unknown id or a
// non-finite value is ignored without notice.
void setSlotParam (FenkAudioProcessor& processor, const juce::String& id, float value)
{
    if (! std::isfinite (value))
        return;
    if (auto* param = processor.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// slotOut is written only when the LFO was really set up. The caller fills its ids with -1
// beforehand, so -1 afterwards means that no slot was taken.
void setupImportLfo (const ImportContext& c, const FenkImportLfo& lfo, const juce::String& targetId, int32_t& slotOut)
{
    if (! lfo.enabled)
        return;
    auto& p = c.processor;
    const int target = modTargetIndexOf (targetId);
    // The target is looked up first, so an unknown one does not cost a slot its old settings.
    const int slot = target >= 0 ? firstFreeModSlot (p, c.undo != nullptr) : -1;
    if (target < 0 || slot < 0)
        return;

    const auto prefix = slotPrefix (slot);
    p.setModSlotActive (slot, true, c.undo);
    setSlotParam (p, prefix + "shape", lfo.shape >= 0 ? (float) std::min (lfo.shape, 3) : 0.0f);
    setSlotParam (p, prefix + "syncon", 0.0f);
    setSlotParam (p, prefix + "retrig", lfo.retrig ? 1.0f : 0.0f);
    // flip is set on the engine's slot directly and reaches the state tree with the
    // writeSlotProperties call that follows the three LFOs.
    p.modEngine.slots[(size_t) slot].flip = lfo.flip != 0;
    setSlotParam (p, prefix + "rate", lfoRateValue (lfo.rateHz));
    const float h = p.modTargetHalfSpan (target);
    // Depth is a share of the target's full span of 2 * h: a depth of 6 on a half span of 12 gives
    // 0.25. A span near zero gives 0 instead of a division by it.
    setSlotParam (p, prefix + "depth", h > 1.0e-6f ? std::clamp (lfo.depth / (2.0f * h), 0.0f, 1.0f) : 0.0f);
    p.setModDepth (slot, target, 1.0f);
    slotOut = slot;
}
} // namespace FenkSampleImport

// The index is not checked for being negative here; callers rule out a failed target lookup first.
float FenkAudioProcessor::modTargetHalfSpan (int target) const noexcept
{
    return modTargetRanges.at (target).halfSpan;
}

bool FenkAudioProcessor::applySampleImport (const juce::File& file, bool resetFirst, juce::UndoManager* undo,
                                            FenkSampleImportReport* report)
{
    return applySampleImportResult (runSampleImport (file), file, resetFirst, undo, report);
}

// The analysis runs before anything is captured, so a failed import returns without leaving an
// undo step.
bool FenkAudioProcessor::importSampleAsUndoStep (const juce::File& file, bool resetFirst,
                                                 FenkSampleImportReport* report)
{
    const auto result = runSampleImport (file);
    if (! result.valid)
    {
        if (report != nullptr)
            report->failure = result.analysis.failure;
        return false;
    }
    // State and identity have to be taken before the apply below, which overwrites the patch they
    // describe.
    const auto before = captureFullState();
    const auto beforeIdentity = currentLoadIdentity();
    // No history of its own: the two snapshots make the step.
    applySampleImportResult (result, file, resetFirst, nullptr, report);
    // The second pair of captures sees the imported patch, so the step holds both sides of the
    // change.
    commitLoadUndo ("Load Sample: " + file.getFileNameWithoutExtension(), before, captureFullState(),
                    beforeIdentity, currentLoadIdentity());
    return true;
}

namespace FenkSampleImport
{
namespace
{
using S = FenkLockSection;

bool lockedIn (uint32_t lockMask, S section) { return isSectionLocked ((juce::int32) lockMask, section); }

// The report of a valid analysis.
void fillReport (FenkSampleImportReport& report, const FenkSampleImportResult& result, uint32_t lockMask)
{
    report.failure = AnalysisFailure::none;
    report.chordDetected = result.analysis.chordDetected;
    report.lowestNoteHz = result.analysis.lowestNoteHz;
    report.detectedNoteCount = result.analysis.detectedNoteCount;
    report.lockedSections = lockedSectionsHitByResynthesis (result, lockMask);
    report.notice = lockedSectionsNotice (report.lockedSections);
}

// Back to the initial patch, keeping the PLAY-driven MOD slots while
// PLAY is locked and MOD is not.
void resetToInitialPatch (FenkAudioProcessor& p, uint32_t lockMask, FenkSampleImportReport* report)
{
    const bool keepPlaySlots = lockedIn (lockMask, S::play) && ! lockedIn (lockMask, S::mod);
    // Captured before the reset, which would otherwise take these slots with it.
    const auto kept = keepPlaySlots ? p.capturePlayModSlots() : juce::ValueTree();
    if (! p.resetToInitState ((juce::int32) lockMask))
        return;
    // The ids must be forgotten here. Kept slots appended below may land on the same numbers, and
    // setUpImportModSlots would then clear them as leftovers of the last import.
    if (! lockedIn (lockMask, S::mod))
        p.importModSlotIds.fill (-1);
    if (keepPlaySlots)
    {
        // Cleared before appending, so that a PLAY slot still present after the reset does not end
        // up twice in the patch.
        p.clearPlayModSlots();
        const auto notKept = p.appendModSlotsFromTree (kept);
        if (report != nullptr)
        {
            report->keptModulation = kept;
            report->modSlotsNotKept.assign (notKept.begin(), notKept.end());
            report->modulationRestored = true;
        }
    }
}

// The parameter writes, each as one gesture; values already in place
// are not touched.
void writePlanParameters (FenkAudioProcessor& p, const ResynthesisParamPlan& plan)
{
    for (const auto& w : plan.writes)
    {
        auto* param = p.parameters.getParameter (w.id);
        // A plan may name an id this build lacks or carry a non-finite value; either one skips
        // that write and the rest go on.
        if (param == nullptr || ! std::isfinite (w.value))
            continue;
        const auto& range = param->getNormalisableRange();
        // Limited, then snapped, then normalised. On a linear range of 0 to 10 in steps of 1, a
        // value of 12.3 becomes 10 and is sent as 1.0.
        const float target = param->convertTo0to1 (
            range.snapToLegalValue (juce::jlimit (range.start, range.end, w.value)));
        // Compared after snapping and in normalised units, so a value that lands on the current
        // step opens no gesture for the host to record.
        if (std::abs (param->getValue() - target) < 1.0e-7f)
            continue;
        param->beginChangeGesture();
        param->setValueNotifyingHost (target);
        param->endChangeGesture();
    }
}

// - 13. The resonator in FILTER 2, tables from the engines' parameters,
// envelope segment shapes, drawn cycles and the POST image stage.
void applyPlanSections (const ImportContext& c, const ResynthesisParamPlan& plan)
{
    auto& p = c.processor;
    const auto undo = c.undo;
    // The resonator in FILTER 2.
    if (plan.enableResoFilter2)
    {
        // Runs after removeFilter2 in applySampleImportResult, so with an unlocked FILTER section
        // the resonator starts from a removed filter.
        p.setFilter2Bypass (false, undo);
        p.setFilter2Active (true, undo);
    }

    // The engines play tables built from their parameters again.
    if (plan.clearLiteralWavetable && p.wavetable.literalTableActive.exchange (false))
    {
        ++p.wavetable.literalTableVersion;
        p.saveLiteralTableToState();
    }

    // Envelope segment shapes.
    if (plan.writeAmpEnvShapes)
        setEnvShape (p.modShapes.ampEnv, plan.ampEnvShapeTypes, plan.ampEnvShapeBends);
    if (plan.writeFilterEnvShapes)
        setEnvShape (p.modShapes.filterEnv, plan.filterEnvShapeTypes, plan.filterEnvShapeBends);
    if ((plan.writeAmpEnvShapes || plan.writeFilterEnvShapes) && undo != nullptr)
        p.saveModEnvShapesToState (undo);

    // Drawn cycles for the engines that cannot render their source.
    if (plan.drawnCycleA)
    {
        // Cycle A goes to index 0 and cycle B to index 2; the model list uses the same indices.
        p.setDrawnCycle (0, plan.drawnSamplesA.data());
        p.waveData.drawnCycleModels[0].clear();
    }
    if (plan.drawnCycleB)
    {
        p.setDrawnCycle (2, plan.drawnSamplesB.data());
        p.waveData.drawnCycleModels[2].clear();
    }
    // One save after both cycles, so the state does not pass through a half-updated pair.
    if (plan.drawnCycleA || plan.drawnCycleB)
        p.saveDrawnCyclesToState();

    // The POST image stage.
    if (plan.enableStereoImage)
        p.setPostBypass (2, false, nullptr);
}

// The noise burst of the attack.
void setUpAirEnvelope (const ImportContext& c, const ResynthesisParamPlan& plan)
{
    auto& p = c.processor;
    const int airA = modTargetIndexOf ("air"), airB = modTargetIndexOf ("air_b");
    const int slot = airA >= 0 && airB >= 0 ? takeEnvelopeSlot (c, talven::sourceEnv) : -1;
    if (slot < 0)
        return;
    const auto prefix = "lfo" + juce::String (slot + 1) + "_";
    // With a sustain of 0 the envelope is a pure burst: a 2 ms rise, then a decay held between
    // 0.05 and 3 seconds.
    setSlotParam (p, prefix + "atk", 0.002f);
    setSlotParam (p, prefix + "dec", std::clamp (plan.airEnvelopeDecay, 0.05f, 3.0f));
    setSlotParam (p, prefix + "sus", 0.0f);
    setSlotParam (p, prefix + "depth", 1.0f);
    // Segment 1 is the decay. Type 3 with a bend of -1 is the steepest power curve; by the formula
    // in pitchDecayShape it has fallen to about 0.03 halfway through.
    p.setModEnvCurveType (slot, 1, 3, nullptr);
    p.setModEnvBend (slot, 1, -1.0f, nullptr);
    p.writeModEnvShapesTree (p.parameters.state, nullptr);
    const float depth = std::clamp (plan.airEnvelopeDepth, 0.0f, 1.0f);
    p.setModDepth (slot, airA, depth);
    p.setModDepth (slot, airB, depth);
    p.importModSlotIds[airEnvelopeSlot] = slot;
}

// The pitch movement of the attack, over two slots when one cannot reach it.
void setUpPitchEnvelope (const ImportContext& c, const ResynthesisParamPlan& plan)
{
    auto& p = c.processor;
    const int target = modTargetIndexOf ("pitch");
    if (target < 0)
        return;
    const float h = p.modTargetHalfSpan (target);
    // Only the size is split between the slots; the direction returns as the sign of the routing
    // depth.
    float remaining = std::abs (plan.pitchEnvelopeSemitones);
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1 && (remaining <= 1.0e-6f || h <= 1.0e-6f))
            break;
        const int slot = takeEnvelopeSlot (c, talven::sourceEnv);
        // If the second slot is not available, the first stays in place and the movement is
        // shorter than planned.
        if (slot < 0)
            break;
        const float s = h > 1.0e-6f ? std::min (2.0f * h, remaining) : 0.0f;
        const auto prefix = "lfo" + juce::String (slot + 1) + "_";
        setSlotParam (p, prefix + "atk", std::clamp (plan.pitchEnvelopeAttack, 0.001f, 30.0f));
        setSlotParam (p, prefix + "dec", std::clamp (plan.pitchEnvelopeDecay, 0.001f, 30.0f));
        setSlotParam (p, prefix + "sus", 0.0f);
        setSlotParam (p, prefix + "depth", h > 1.0e-6f ? std::clamp (s / (2.0f * h), 0.0f, 1.0f) : 0.0f);
        p.setModEnvCurveType (slot, 1, plan.pitchEnvelopeDecayType, nullptr);
        p.setModEnvBend (slot, 1, clampedBend (plan.pitchEnvelopeDecayBend), nullptr);
        // An attack this short keeps the slot's existing attack curve. The fit's default of 1 ms
        // falls below the limit.
        if (plan.pitchEnvelopeAttack > 0.0015f)
        {
            p.setModEnvCurveType (slot, 0, plan.pitchEnvelopeAttackType, nullptr);
            p.setModEnvBend (slot, 0, clampedBend (plan.pitchEnvelopeAttackBend), nullptr);
        }
        p.writeModEnvShapesTree (p.parameters.state, nullptr);
        p.setModDepth (slot, target, plan.pitchEnvelopeSemitones < 0.0f ? -1.0f : 1.0f);
        p.importModSlotIds[pass == 0 ? pitchEnvelopeSlot : secondPitchEnvelopeSlot] = slot;
        remaining -= s;
    }
}

// A filter movement the envelope cannot follow.
void setUpCutoffCurve (const ImportContext& c, const ResynthesisParamPlan& plan)
{
    auto& p = c.processor;
    const int target = modTargetIndexOf ("cutoff");
    const int slot = target >= 0 ? takeEnvelopeSlot (c, talven::sourceMseg) : -1;
    if (slot < 0)
        return;
    auto& s = p.modEngine.slots[(size_t) slot];
    s.msegPerVoice = true;
    // takeEnvelopeSlot derived these flags before msegPerVoice was set, so they are derived again
    // and the slot is written to the state a second time.
    s.perVoice = p.modEngine.sourceModeFlag (slot);
    s.bipolar = p.modEngine.isSourceBipolar (slot);
    s.polarity = s.bipolar ? 1 : 0;
    s.envMode = 1;
    p.modEngine.writeSlotProperties (p.parameters.state, nullptr);
    // The text has to be in place before the rebuild, which makes the slot's table from it.
    p.modShapes.msegText[(size_t) slot] = plan.cutoffCurveText;
    p.rebuildMsegTable (slot);
    p.writeModMsegsTree (p.parameters.state, nullptr);
    const auto prefix = "lfo" + juce::String (slot + 1) + "_";
    // One pass over the curve lasts one cycle: 2 seconds become 0.5 Hz, a rate value of about
    // 0.28. Curves under 0.05 s are treated as 0.05 s, and the rate floor of 0.05 Hz caps the
    // length at 20 s.
    setSlotParam (p, prefix + "rate", lfoRateValue (1.0f / std::max (plan.cutoffCurveSeconds, 0.05f)));
    setSlotParam (p, prefix + "depth", std::clamp (plan.cutoffCurveDepth, 0.0f, 1.0f));
    p.setModDepth (slot, target, 1.0f);
    p.importModSlotIds[cutoffCurveSlot] = slot;
}

// The import MOD slots: the last import's slots cleared, then the LFOs
// and envelopes of this one.
void setUpImportModSlots (const ImportContext& c, const FenkSampleImportResult& result, const ResynthesisParamPlan& plan)
{
    auto& p = c.processor;
    const auto undo = c.undo;
    // Freed before new slots are searched, so repeated imports reuse their slots instead of using
    // up the free ones.
    for (auto& slot : p.importModSlotIds)
        if (slot >= 0)
        {
            p.resetModSlotSettings (slot);
            p.setModSlotActive (slot, false, undo);
        }
    p.importModSlotIds.fill (-1);

    const auto& a = result.analysis;
    // The setup order is also the priority: when free slots run out, the envelopes further down
    // are the first to go without.
    setupImportLfo (c, a.gainLfo, "gain", p.importModSlotIds[gainLfoSlot]);
    setupImportLfo (c, a.pitchLfo, "pitch", p.importModSlotIds[pitchLfoSlot]);
    setupImportLfo (c, a.cutoffLfo, "cutoff", p.importModSlotIds[cutoffLfoSlot]);
    p.modEngine.writeSlotProperties (p.parameters.state, nullptr);

    if (plan.airEnvelope)
        setUpAirEnvelope (c, plan);
    if (plan.pitchEnvelope)
        setUpPitchEnvelope (c, plan);
    if (plan.cutoffCurve)
        setUpCutoffCurve (c, plan);

    // Routings and remaps are written once, after the last setModDepth call, so the state tree
    // receives the complete set.
    p.writeModRoutingsTree (p.parameters.state, undo);
    p.writeModRemapsTree (p.parameters.state, undo);
}

// The source frames and file, for a later refit and the preset.
void storeSourceFrames (FenkAudioProcessor& p, const FenkSampleImportResult& result, const juce::File& file)
{
    // The frames are copied before the flag that declares them valid.
    p.wavetable.importedCycleA = result.sourceFrameA;
    p.wavetable.importedCycleB = result.sourceFrameB;
    p.wavetable.importedCyclesValid = true;
    p.setSourceFileRef (file.getFullPathName(), FenkPresetLibrary::hashSourceFile (file), "sample");
}
} // namespace
} // namespace FenkSampleImport

// Checks the result, builds the plan, then changes the patch between beginStateSwap and
// endStateSwap. The order inside the swap matters, because the reset and the filter removal would
// undo later steps if they ran after them.
bool FenkAudioProcessor::applySampleImportResult (const FenkSampleImportResult& result, const juce::File& file,
                                                  bool resetFirst, juce::UndoManager* undo,
                                                  FenkSampleImportReport* report)
{
    using namespace FenkSampleImport;

    // A failed analysis changes nothing.
    if (! result.valid)
    {
        // A result that is invalid but gives no reason is reported as unreadable, so the caller
        // does not see "none" for a failed import.
        if (report != nullptr)
            report->failure = result.analysis.failure == AnalysisFailure::none ? AnalysisFailure::unreadable
                                                                                : result.analysis.failure;
        return false;
    }

    // The report, and 3. the plan under the current locks.
    const auto lockMask = (uint32_t) presetEdit.presetLockMask.load();
    if (report != nullptr)
        fillReport (*report, result, lockMask);
    const ResynthesisParamPlan plan (result, lockMask);
    const ImportContext context { *this, undo };

    // Everything below happens while the audio thread holds silence.
    beginStateSwap();
    if (resetFirst)
        resetToInitialPatch (*this, lockMask, report);
    // FILTER 2 is set up again only as the resonator.
    if (! lockedIn (lockMask, FenkLockSection::filter))
        removeFilter2 (undo);
    // Comes after the reset, since writePlanParameters skips values already in place and has to
    // compare against the patch it will really end up in.
    writePlanParameters (*this, plan);
    applyPlanSections (context, plan);
    // When the plan leaves MOD out, the last import's slots and their ids are not touched by this
    // step.
    if (plan.importModSlots)
        setUpImportModSlots (context, result, plan);
    if (plan.storeSourceFrames)
        storeSourceFrames (*this, result, file);

    // The parameter edits join the caller's transaction (the parameter tree
    // follows the parameters only on a timer otherwise); the parameter tree
    // records into the processor's own history only.
    if (undo == &undoManager)
        flushParamsToState();

    // New tables, then the audio thread fades back in once they are in use.
    tableGenerator.requestRegeneration();
    // Every path after beginStateSwap has to reach this call. An early return added in between
    // would leave the audio thread holding silence.
    endStateSwap();
    return true;
}
