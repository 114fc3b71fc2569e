// The value grids the step editor of a STEP slot draws: one per routing of
// the slot that has a depth, built from the engine, the parameters and the
// state as they are now. Message thread; plain reads, no lock, nothing kept.

#include "processor/FenkAudioProcessor.h"

#include "fx/FenkEqModel.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "state/FenkSectionFlags.h"

#include <cmath>

namespace
{
// sequenceTargetGrids walks every mod target, skips those the slot has no depth for and asks
// targetGrid for the rows of the rest. targetGrid tries the fixed target numbers below first, then
// a parameter with the target's id through parameterGrid, and last the EQ bands and XY pads. A
// target that fits nowhere gets a grid from noRowsGrid, which carries a note in place of rows. The
// caller then puts target number, route, title and warnings on whatever came back. The numbers
// here follow the same target numbering as modTargetIdAt, so the two have to change together.
constexpr int playSlotTarget = 498, playMuteTarget = 499;
constexpr int firstFxOnTarget = 506, lastFxOnTarget = 511, rezOnTarget = 564, filter2OnTarget = 512;
// 514 to 525 is one target for each of twelve mod slots, in slot order, so the distance from 514
// is the slot index.
constexpr int firstSlotSyncMultTarget = 514, lastSlotSyncMultTarget = 525, playSyncMultTarget = 526;
constexpr int firstFxSyncMultTarget = 561, lastFxSyncMultTarget = 563;   // CHORUS, DELAY, SMEAR
constexpr int firstEqTarget = 440, lastEqTarget = 463;
constexpr int firstPadTarget = 404, lastPadTarget = 427;

// The routing still appears in the result, with the reason in its note, instead of dropping out of
// the list.
fenkseq::TargetGrid noRowsGrid (const fenkseq::Route& route, const char* note)
{
    fenkseq::TargetGrid grid;
    grid.route = route;
    grid.note = note;
    return grid;
}

// The steps of a SYNC MULT set, around x1.
fenkseq::TargetGrid syncMultGrid (const fenkseq::Route& route, int set)
{
    const int count = fenksync::syncMultStepCount (set);
    std::vector<juce::String> names;
    for (int k = 0; k < count; ++k)
        names.push_back (fenksync::syncMultName (fenksync::syncMultExponent (set, k)));
    // The value handed over as current is the index of the set's centre step, not a setting read
    // from the engine.
    return fenkseq::choiceGrid (route, {}, (double) fenksync::syncMultCentreIndex (set), 0, count, names);
}

// Takes the value in real units: quantity 0 is a frequency, 1 a gain, and anything else is written
// as a plain number with two decimals.
juce::String eqText (int quantity, double w)
{
    if (quantity == 0)
    {
        // The rounded value decides, so 999.6 reads "1 kHz" and not "1000 Hz".
        if (std::llround (w) >= 1000)
        {
            auto text = juce::String (w / 1000.0, 2);
            // Zeros go first and then a bare point: 2500 gives "2.50" and then "2.5", 2000 gives
            // "2.00", "2." and then "2". The test for a point protects the zeros of a whole
            // number.
            if (text.containsChar ('.'))
                text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            return text + " kHz";
        }
        return juce::String ((juce::int64) std::llround (w)) + " Hz";
    }
    if (quantity == 1)
    {
        // A gain that rounds to zero reads "0.0", never "-0.0".
        auto text = juce::String (w, 1);
        if (text == "-0.0")
            text = "0.0";
        // The sign depends on the rounded text too: 3 reads "+3.0 dB", while 0.04 reads "0.0 dB"
        // without a plus.
        return (w > 0.0 && text != "0.0" ? "+" : "") + text + " dB";
    }
    return juce::String (w, 2);
}
} // namespace

std::vector<fenkseq::SlotInfo> FenkAudioProcessor::usedPlaySlots() const
{
    std::vector<fenkseq::SlotInfo> used;
    // Without the usage callback no slot can be told to be in use, so the list is empty.
    if (! playSlotUsage)
        return used;
    const int mode = (int) currentParamValue ("play_triggeroctave", -1.0f);
    for (int i = 0; i < 12; ++i)
    {
        // Declared inside the loop so that a name from one slot cannot carry over to the next.
        juce::String customName;
        if (playSlotUsage (i, customName))
            used.push_back ({ i, playSlotLabel (i, mode), customName });
    }
    return used;
}

// Choice and integer parameters with 2 to 32 values get one row per value. A longer integer range
// falls through to the continuous grid, whereas a choice outside those limits gets no rows.
fenkseq::TargetGrid FenkAudioProcessor::parameterGrid (const fenkseq::Route& route, juce::RangedAudioParameter& param,
                                                       double current, int maxRows) const
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param))
    {
        const int count = choice->choices.size();
        if (count < 2 || count > 32)
            return noRowsGrid (route, "NO VALUE ROWS FOR THIS TARGET");
        std::vector<juce::String> names (choice->choices.begin(), choice->choices.end());
        return fenkseq::choiceGrid (route, {}, current, 0, count, names);
    }
    if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (&param))
    {
        // Both ends are legal values, hence the + 1: a range of 1 to 8 has length 7 and 8 rows. A
        // range of 0 to 100 gives 101 and goes on to the continuous grid.
        const int lo = integer->getRange().getStart(), count = integer->getRange().getLength() + 1;
        if (count >= 2 && count <= 32)
            return fenkseq::choiceGrid (route, {}, current, lo, count, {});
    }
    else if (dynamic_cast<juce::AudioParameterFloat*> (&param) == nullptr)
    {
        // Reached by parameters that are neither choice, integer nor float, such as an
        // AudioParameterBool.
        return noRowsGrid (route, "NO VALUE ROWS FOR THIS TARGET");
    }

    // The grid's functions keep a pointer to the parameter, which lives as
    // long as the processor.
    auto* p = &param;
    fenkseq::ParamModel model;
    model.name = param.getName (48);
    // current is in the parameter's own units, while the model and its two text functions work on
    // the 0 to 1 scale.
    model.value = param.convertTo0to1 ((float) current);
    model.toText = [p] (double x) { return p->getText ((float) x, 0); };
    model.fromText = [p] (const juce::String& text, double& x)
    {
        // getValueForText has no way to report a failure, so any text counts as accepted.
        x = p->getValueForText (text);
        return true;
    };
    return fenkseq::continuousGrid (route, model, maxRows);
}

// The order of the tests decides the kind of grid, so a special case has to stand before the
// general parameter lookup. Warnings about the target go into extra, which the caller puts in
// front of the grid's own note.
fenkseq::TargetGrid FenkAudioProcessor::targetGrid (int target, const fenkseq::Route& route, int maxRows,
                                                    juce::String& extra) const
{
    const auto id = modTargetIdAt (target);

    if (target == playSlotTarget)
        return fenkseq::playSlotGrid (route, usedPlaySlots());
    if (target == playMuteTarget)
        return fenkseq::onOffGrid (route, {}, "PLAY", "MUTE");
    if ((target >= firstFxOnTarget && target <= lastFxOnTarget) || target == rezOnTarget)
    {
        // The six targets from 506 map to effect bits 0 to 5, so 509 asks for effect 3; target 564
        // lies outside that run and takes bit 6.
        if (isFxBypassed (target == rezOnTarget ? 6 : target - firstFxOnTarget))
            extra = "THE SLOT BUTTON IS OFF, SO IT STAYS CLOSED WHATEVER THE CELL SAYS. ";
        return fenkseq::onOffGrid (route, {}, "ON", "OFF");
    }
    if (target == filter2OnTarget)
    {
        if (sectionFlags.filter2Bypassed.load())
            extra = "FILTER 2 IS BYPASSED, SO IT STAYS CLOSED WHATEVER THE CELL SAYS. ";
        return fenkseq::onOffGrid (route, {}, "ON", "OFF");
    }
    if (target >= firstSlotSyncMultTarget && target <= lastSlotSyncMultTarget)
        return syncMultGrid (route, modEngine.slots[(size_t) (target - firstSlotSyncMultTarget)].syncMultSet);
    if (target == playSyncMultTarget)
        return syncMultGrid (route, modEngine.playSyncMultSet);
    if (target >= firstFxSyncMultTarget && target <= lastFxSyncMultTarget)
        return syncMultGrid (route, fxRackState.syncMultSet (target - firstFxSyncMultTarget));

    const double current = curvedParamValue (id);
    if (id == "engmode")
        return fenkseq::engineModeGrid (route, (int) std::lround ((float) current));
    // Caught ahead of the parameter lookup so that the rows are semitones, with the span taken
    // from the target's modulation range and not from the parameter's.
    if (id == "pitch" || id == "play_transpose" || id == "play_shift")
        return fenkseq::semitoneGrid (route, {}, modTargetRanges.at (target).halfSpan);
    if (auto* param = parameters.getParameter (id))
        return parameterGrid (route, *param, current, maxRows);

    if (target >= firstEqTarget && target <= lastEqTarget)
    {
        // Each band has three targets in a row: 445 is 5 past the first, which gives band 1 and
        // quantity 2, shown as "EQ BAND 2 Q".
        const int band = (target - firstEqTarget) / 3, quantity = (target - firstEqTarget) % 3;
        fenkpost::FenkEqModel eq;
        fenkpost::parseEqModel (post.eqModelText(), eq);
        // The model is parsed from the stored text on each call. A band past its count has no
        // value to start from, and the array is not read for it.
        if (band >= eq.bandCount())
            return noRowsGrid (route, "THIS EQ BAND HAS NO NODE YET");
        const auto& b = eq.bands[(size_t) band];
        const auto& range = quantity == 0 ? fenkpost::eqFreqRange()
                          : (quantity == 1 ? fenkpost::eqGainRange() : fenkpost::eqQRange());
        const double stored = quantity == 0 ? b.frequency : (quantity == 1 ? b.gain : b.q);
        fenkseq::ParamModel model;
        model.name = "EQ BAND " + juce::String (band + 1) + " " + (quantity == 0 ? "FREQ" : (quantity == 1 ? "GAIN" : "Q"));
        model.value = range.convertTo0to1 (stored);
        // range is captured by copy, so the function does not depend on a reference from this call
        // when the grid uses it later.
        model.toText = [range, quantity] (double x) { return eqText (quantity, range.convertFrom0to1 (fenkseq::clamp01 (x))); };
        return fenkseq::continuousGrid (route, model, maxRows);
    }

    if (target >= firstPadTarget && target <= lastPadTarget)
    {
        // Targets come in X and Y pairs. 409 is 5 past the first, which gives slot 2, and being
        // odd it is Y: "MOD 3 PAD Y". The parity test works because the first pad target is even.
        const int k = (target - firstPadTarget) / 2;
        const bool yAxis = (target % 2) != 0;
        if (modEngine.slots[(size_t) k].sourceType != talven::sourceXyPad)
            extra = "MOD " + juce::String (k + 1) + " IS NOT AN X/Y SOURCE, SO THE PAD DOES NOT MOVE. ";
        fenkseq::ParamModel model;
        model.name = "MOD " + juce::String (k + 1) + " PAD " + (yAxis ? "Y" : "X");
        model.value = yAxis ? getXyPadY (k) : getXyPadX (k);
        model.toText = [] (double x) { return juce::String (juce::roundToInt (fenkseq::clamp01 (x) * 100.0)) + "%"; };
        return fenkseq::continuousGrid (route, model, maxRows);
    }

    return noRowsGrid (route, "NO VALUE ROWS FOR THIS TARGET");
}

std::vector<fenkseq::TargetGrid> FenkAudioProcessor::sequenceTargetGrids (int slot, int maxRows) const
{
    std::vector<fenkseq::TargetGrid> grids;
    if (! modEngine.isValidSlot (slot) || ! modEngine.active[(size_t) slot])
        return grids;

    // Parameter ids count slots from 1, so slot 0 reads lfo1_depth.
    const double slotDepth = curvedParamValue ("lfo" + juce::String (slot + 1) + "_depth");
    const auto& settings = modEngine.slots[(size_t) slot];
    const auto slotName = [this] (int s) { return getModSlotName (s); };

    for (int t = 0; t < modEngine.numTargets; ++t)
    {
        const float d = getModDepth (slot, t);
        // Only the routing's own depth is tested. A slot whose overall depth is 0 still lists its
        // grids, each with a route depth of 0.
        if (std::abs (d) < 1.0e-6f)
            continue;
        // A routing depth of 0.5 under a slot depth of 0.4 gives a route depth of 0.2; a negative
        // depth keeps its sign.
        const fenkseq::Route route { (double) d * slotDepth, settings.bipolar, settings.flip };

        juce::String extra;
        auto grid = targetGrid (t, route, maxRows, extra);
        grid.target = t;
        grid.route = route;
        grid.title = paramDisplayLabel (slotName, modTargetIdAt (t));
        // The finished note reads from general to specific: a bypass or remap warning, then extra,
        // then the grid's own note. Bypass wins over remap, so at most one of those two appears.
        grid.note = extra + grid.note;
        // The rows stay as they are: a bypassed routing shows what it would
        // do, and a remapped one what it does without its remap.
        if (isRouteBypassed (slot, t))
            grid.note = "THIS ROUTING IS BYPASSED. " + grid.note;
        else if (routeRemapActive (slot, t))
            grid.note = "A REMAP CURVE IS ON THIS ROUTING: ROWS ARE APPROXIMATE. " + grid.note;
        grids.push_back (std::move (grid));
    }
    return grids;
}
