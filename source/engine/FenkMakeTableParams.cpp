/*
 * Turns the parameter source's current state into one FenkTableParams record that tells the table
 * generator what to build. Both engine shapes are read, modulated through one Modulator and then
 * copied into the record according to the engine mode. Global settings and the shared hb values
 * follow, and the axis setup comes last because it depends on whether the literal table is still
 * in use. Axis targets get no modulation here; their range is reported as a span instead.
 */
#include "engine/FenkTableParamSource.h"

#include <algorithm>
#include <cmath>

namespace fenktable
{
namespace
{
bool isAxisTarget (int t) noexcept
{
    return t >= firstAxisTarget && t <= lastAxisTarget;
}

// The parameter's value as the generator must see it: with global and pad
// modulation, except for the axis targets, whose modulation plays through the
// axis instead.
struct Modulator
{
    const FenkTableParamSource& source;
    int primary, secondary;

    float operator() (const juce::String& id, float base, float lo, float hi) const
    {
        const int t = source.modTargetIndexOf (id);
        // An unmapped id, or a target that an axis already plays, keeps its base value; adding the
        // modulation here as well would count it twice.
        if (t < 0 || t == primary || t == secondary)
            return base;
        const float offset = source.padModulation (t) + source.globalModOffset (t);
        // With a response curve, applyModToParam works out the complete value from the offset;
        // without one the offset is simply added to the base.
        const float v = source.hasResponseCurve (t) ? source.applyModToParam (t, offset)
                                                    : base + source.globalModOffset (t) + source.padModulation (t);
        // std::clamp would pass a NaN straight through, so a result that is not finite falls back
        // to the base value.
        if (! std::isfinite (v))
            return base;
        return std::clamp (v, lo, hi);
    }
};

void modulateEngine (FenkEngineShape& s, const juce::String& suffix, const Modulator& mod)
{
    // Pairs a parameter id with the shape member it drives, so a single loop handles the fields
    // that share the 0..1 range.
    struct Field { const char* id; float FenkEngineShape::* field; };
    static const Field unitFields[] = {
        { "bright", &FenkEngineShape::bright }, { "soft", &FenkEngineShape::soft },
        { "full", &FenkEngineShape::full },     { "jag", &FenkEngineShape::jag },
        { "warp", &FenkEngineShape::warp },     { "stretch", &FenkEngineShape::stretch },
        { "drive", &FenkEngineShape::drive },   { "formant", &FenkEngineShape::formant },
        { "shapeinf", &FenkEngineShape::shapeinf }, { "pw", &FenkEngineShape::pw },
        { "crush", &FenkEngineShape::crush },   { "weight", &FenkEngineShape::weight },
    };
    for (const auto& f : unitFields)
        s.*f.field = mod (juce::String (f.id) + suffix, s.*f.field, 0.0f, 1.0f);
    // Kept out of the table above because its range is 1 to 8, not 0 to 1.
    s.cycle = mod ("cycle" + suffix, s.cycle, 1.0f, 8.0f);
}
} // namespace

// Tells which engine blocks an axis affects, as a mask with 1 for engine A and 2 for engine B. In
// modes 0 and 2 makeTableParams fills both blocks from one engine, so an axis on that engine
// covers both (3) and an axis on the other covers none (0).
int axisBlocks (int engineMode, int axisEngine) noexcept
{
    switch (engineMode)
    {
        case 0:  return axisEngine == 0 ? 3 : 0;
        case 2:  return axisEngine == 0 ? 0 : 3;
        default: return axisEngine == 0 ? 1 : 2;
    }
}

float axisSpan (const FenkTableParamSource& source, int target)
{
    double sum = 0.0;
    for (int s = 0; s < numModSlots; ++s)
    {
        if (! source.slotActive (s) || source.routeBypassed (s, target))
            continue;
        const float depth = std::abs (source.routeDepth (s, target));
        // One route that is not finite is left out, so it does not spoil the sum of the others.
        if (! std::isfinite (depth))
            continue;
        sum += (double) depth * source.slotDepth (s) * (source.slotPolarity (s) ? 1.0 : 2.0);
    }
    const float span = (float) (0.5 * sum);
    return std::isfinite (span) ? span : 0.0f;
}

FenkTableParams makeTableParams (const FenkTableParamSource& source)
{
    FenkTableParams p;
    const auto in = source.inputs();
    p.useLiteralTable = in.literalTableActive;
    p.literalVersion = in.literalTableVersion;
    p.drawnVersion = in.drawnCyclesVersion;

    // Blur variants: any live route to "morphblur" may move the blur anywhere.
    bool blurModulated = false;
    for (int s = 0; s < numModSlots && ! blurModulated; ++s)
        blurModulated = source.slotActive (s) && ! source.routeBypassed (s, morphBlurTarget)
                     && std::abs (source.routeDepth (s, morphBlurTarget)) > 0.000001f;
    const float blur = source.curvedValue ("morphblur");
    // A live route sets both flags whatever the current value is. Without one, a blur of 0.2 asks
    // for the plain variants and 0.4 for the strong ones as well.
    p.strongBlurVariants = blurModulated || blur > 0.3f;
    p.blurVariants = blurModulated || blur > 0.0f;

    const int mode = std::clamp (source.engineMode(), 0, 2);
    auto a = source.engineShape ("");
    auto b = source.engineShape ("_b");
    // -1 means that no shape change is pending; any other value overrides the shape just read.
    if (in.pendingShape2A != -1)
        a.shape2 = in.pendingShape2A;
    if (in.pendingShape2B != -1)
        b.shape2 = in.pendingShape2B;
    // Slots are tied to the source engine before the shapes are copied below, so in mode 0 both
    // blocks use A's slots 0 and 1.
    a.drawnSlot1 = 0;
    a.drawnSlot2 = 1;
    b.drawnSlot1 = 2;
    b.drawnSlot2 = 3;

    const Modulator mod { source, in.primaryAxisTarget, in.secondaryAxisTarget };
    modulateEngine (a, "", mod);
    modulateEngine (b, "_b", mod);

    // Mode 0 plays A in both blocks, mode 2 plays B in both, and mode 1 keeps them apart.
    p.engineA = mode == 2 ? b : a;
    p.engineB = mode == 0 ? a : b;

    auto usesLiteral = [] (const FenkEngineShape& s) { return s.shape == shapeWave || s.shape2 == shapeWave; };
    // Tested on the chosen shapes, so a WAVE setting on an engine that the mode leaves out does
    // not keep the literal table in use.
    p.useLiteralTable = p.useLiteralTable && (usesLiteral (p.engineA) || usesLiteral (p.engineB));

    auto unit = [&] (const char* id) { return mod (id, source.curvedValue (id), 0.0f, 1.0f); };
    p.curve = unit ("curve");
    p.detail = unit ("detail");
    p.random = unit ("random");
    p.blend = unit ("glide");
    const float seed = source.rawValue ("seed");
    // The cast drops the fraction, so 7.9 becomes seed 7; a seed that is not finite becomes 0
    // because converting it would be undefined.
    p.seed = std::isfinite (seed) ? (int32_t) seed : 0;

    const float hbAmt = unit ("hb_amt"), hbWidth = unit ("hb_width");
    const float hbPos1 = unit ("hb_pos1"), hbPos2 = unit ("hb_pos2"), hbPos3 = unit ("hb_pos3");
    const float hbGain1 = unit ("hb_gain1"), hbGain2 = unit ("hb_gain2"), hbGain3 = unit ("hb_gain3");
    for (auto* e : { &p.engineA, &p.engineB })
    {
        e->hbAmt = hbAmt;
        e->hbWidth = hbWidth;
        e->hbPos1 = hbPos1;
        e->hbPos2 = hbPos2;
        e->hbPos3 = hbPos3;
        e->hbGain1 = hbGain1;
        e->hbGain2 = hbGain2;
        e->hbGain3 = hbGain3;
    }

    const int P = in.primaryAxisTarget, S = in.secondaryAxisTarget;
    // The axis fields keep their defaults when the literal table is in use or the primary target
    // is not an axis target, even if the secondary one is.
    if (! p.useLiteralTable && isAxisTarget (P))
    {
        // A second axis takes precedence over the nine-bank layout: 3 is two axes, 2 one axis with
        // nine banks, 1 one axis.
        p.generationMode = isAxisTarget (S) ? 3 : (in.nineBanks ? 2 : 1);
        // Axis targets come in pairs, one pair for each parameter. Half the offset from the first
        // target is the parameter, and the parity of the target number picks the engine: offsets 4
        // and 5 both give parameter 2.
        p.axis1Param = (P - firstAxisTarget) / 2;
        p.axis1Engine = P % 2;
        p.axis1Blocks = axisBlocks (mode, p.axis1Engine);
        p.axis1Span = axisSpan (source, P);
        p.position = p.generationMode == 2 ? 0.0f : source.curvedValue ("position");
        if (p.generationMode == 3)
        {
            p.axis2Param = (S - firstAxisTarget) / 2;
            p.axis2Engine = S % 2;
            p.axis2Blocks = axisBlocks (mode, p.axis2Engine);
            p.axis2Span = axisSpan (source, S);
        }
    }
    return p;
}
} // namespace fenktable
