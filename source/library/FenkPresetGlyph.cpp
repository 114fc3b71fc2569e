/*
 * Draws a preset's glyph by rendering single cycles, turning them into harmonic spectra and
 * reducing those to bands. renderGlyph is the entry: it clears the builder's drawn slots, then
 * either samples the preset's literal table or loads its drawn cycles and hands over to
 * EngineGlyph. Both paths gather spectra over the modulated range in Extremes, pass them to
 * spectrumBands, and finish with makeDrawable. The builder's slots and the workspace's FFT buffers
 * are overwritten on the way, so two renders must not share either at the same time.
 */
#include "library/FenkPresetGlyph.h"

#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fenkfp
{
namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();

// Saturating conversions of preset values, which may be any finite number.
int truncatedInt (float v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    // Clamped as double because float cannot hold the largest int: 2147483647 would round up to
    // 2147483648, and converting that to int is undefined.
    return (int) std::clamp ((double) v, (double) std::numeric_limits<int>::min(),
                             (double) std::numeric_limits<int>::max());
}

int roundedInt (float v) noexcept
{
    return truncatedInt (std::round (v));   // halves away from zero
}

// The cycle builder expects values inside each parameter's range, as the
// parameters deliver them to the engine; a preset file may hold anything, and
// a wild value (a STRETCH of 1e30) would break the renderer. The glyph shows
// what the engine would play after loading the preset: the value held to the
// parameter's range.
float limitToRange (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, float v)
{
    // An ID the tree doesn't know has no range to hold the value to, so it passes through unless
    // it isn't finite. For a known ID, a value that isn't finite becomes the parameter's default,
    // converted from its normalised 0..1 form.
    if (auto* param = tree.getParameter (id))
    {
        const auto& range = param->getNormalisableRange();
        return std::isfinite (v) ? juce::jlimit (range.start, range.end, v) : param->convertFrom0to1 (param->getDefaultValue());
    }
    return std::isfinite (v) ? v : 0.0f;
}

float presetValueInRange (const ParamMap& map, const juce::String& id, const juce::AudioProcessorValueTreeState& tree)
{
    return limitToRange (tree, id, presetValue (map, id, tree));
}

void clearDrawnSlots (FenkCycleBuilder& builder) noexcept
{
    auto& drawn = builder.drawnSpectra();
    for (int slot = 0; slot < FenkDrawnSpectra::numSlots; ++slot)
        for (int k = 0; k < spectrumLength; ++k)
            drawn.magnitude[slot][k] = drawn.phase[slot][k] = 0.0f;
}

// The extremes of a modulated range: quiet starts at +infinity, loud at
// -infinity, and every spectrum visited pulls them apart.
struct Extremes
{
    float quiet[spectrumLength];
    float loud[spectrumLength];

    Extremes() noexcept
    {
        std::fill (std::begin (quiet), std::end (quiet), infinity);
        std::fill (std::begin (loud), std::end (loud), -infinity);
    }

    void add (const float* spectrum) noexcept
    {
        // Index 0 keeps its starting infinities. That does no harm because the lowest band edge is
        // 1, so spectrumBands never reads it.
        for (int k = 1; k < spectrumLength; ++k)
        {
            quiet[k] = std::min (quiet[k], spectrum[k]);
            loud[k] = std::max (loud[k], spectrum[k]);
        }
    }
};

void blendInto (float* a, const float* b, float amount, int n) noexcept
{
    // Linear mix: amount 0 leaves a as it was and 1 gives b, so 0.25 is three parts a to one part
    // b. The amount isn't clamped here.
    for (int i = 0; i < n; ++i)
        a[i] = a[i] + (b[i] - a[i]) * amount;
}

// A corrupt but finite preset value (a position of 1e30) must not leave
// infinities or NaNs in a record the browser paints.
void makeDrawable (FenkGlyphData& g) noexcept
{
    // Resets just the bad number to 0, so the rest of the glyph still shows.
    auto fix = [] (float& v) { if (! std::isfinite (v)) v = 0.0f; };
    for (auto& v : g.corners) fix (v);
    for (auto& v : g.restingCycle) fix (v);
    for (auto* v : { &g.pointX, &g.pointY, &g.rangeX0, &g.rangeY0, &g.rangeX1, &g.rangeY1 })
        fix (*v);
    for (auto& b : g.bands)
    {
        fix (b.quiet);
        fix (b.loud);
        fix (b.rest);
    }
}

// The engine glyph: the preset's own engine settings rendered at the square's
// corners, at rest and over the modulated rectangle.
class EngineGlyph
{
public:
    // All the work happens during construction, and glyph is complete when it ends. The resting
    // spectrum must come first because both band calls need it, and fillPointAndRange must run
    // before hasRange is tested.
    EngineGlyph (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& t,
                 FenkCycleBuilder& builder, SpectrumWorkspace& workspace)
        : tree (t),
          map (readParamMap (root)),
          routings (root.getChildByName ("modRoutings")),
          renderer (builder, workspace, presetValueInRange (map, "random", tree),
                    truncatedInt (presetValue (map, "seed", tree))),
          engmode (roundedInt (presetValue (map, "engmode", tree))),
          position (presetValue (map, "position", tree))
    {
        fillCorners (glyph);
        float rest[spectrumLength];
        fillResting (glyph, rest);

        const auto p = modulatedRange (map, tree, routings, "position", &root);
        const auto sa = modulatedRange (map, tree, routings, "shapeinf", &root);
        const auto sb = modulatedRange (map, tree, routings, "shapeinf_b", &root);
        fillPointAndRange (glyph, p, sa, sb);

        if (glyph.hasRange)
        {
            Extremes e;
            const float x0 = glyph.rangeX0, x1 = glyph.rangeX1, y0 = glyph.rangeY0, y1 = glyph.rangeY1;
            // Samples the rectangle at its four corners and its centre. When only the shape blend
            // moves, y0 equals y1 and the corners fall together in pairs, leaving three different
            // points. Extremes that occur between these points aren't seen.
            const float points[5][2] = { { x0, y0 }, { x0, y1 }, { x1, y0 }, { x1, y1 },
                                         { (x0 + x1) * 0.5f, (y0 + y1) * 0.5f } };
            float spectrum[spectrumLength];
            for (const auto& pt : points)
            {
                spectrumAt (pt[0], pt[1], spectrum);
                e.add (spectrum);
            }
            spectrumBands (e.quiet, e.loud, rest, glyph);
        }
        else
        {
            spectrumBands (rest, rest, rest, glyph);
        }
    }

    FenkGlyphData glyph;

private:
    FenkEngineShape block (int engine, float shapeBlend) const
    {
        return engineBlockFromPreset (map, tree, engine, shapeBlend);
    }

    void fillCorners (FenkGlyphData& g)
    {
        float cycle[glyphCycleLength];
        int corner = 0;
        // Fills the corners in the order A at 0, A at 1, B at 0, B at 1, at offsets 0, 256, 512
        // and 768. The mute flags below rely on this order: 0 and 1 belong to A, 2 and 3 to B.
        for (int engine = 0; engine < 2; ++engine)
            for (float blend : { 0.0f, 1.0f })
            {
                renderer.renderCycle (block (engine, blend), cycle);
                EngineRenderer::thumbnail (cycle, g.corners + thumbnailLength * corner++);
            }
        g.cornerMuted[0] = g.cornerMuted[1] = engmode == 2;   // only B sounds
        g.cornerMuted[2] = g.cornerMuted[3] = engmode == 0;   // only A sounds
    }

    void fillResting (FenkGlyphData& g, float* rest)
    {
        float cycle[glyphCycleLength];
        if (engmode == 0 || engmode == 2)
        {
            // The negative blend tells engineBlockFromPreset to use the stored shape blend instead
            // of an override.
            renderer.renderCycle (block (engmode == 0 ? 0 : 1, -1.0f), cycle);
            renderer.spectrum (cycle, rest);
        }
        else
        {
            float cycleB[glyphCycleLength];
            float restB[spectrumLength];
            renderer.renderCycle (block (0, -1.0f), cycle);
            renderer.spectrum (cycle, rest);
            renderer.renderCycle (block (1, -1.0f), cycleB);
            renderer.spectrum (cycleB, restB);
            blendInto (cycle, cycleB, position, glyphCycleLength);
            // Here the two spectra are mixed after each has been scaled to its own peak, so phase
            // differences between the engines play no part in the resting levels. spectrumAt mixes
            // the cycles first and transforms the sum.
            blendInto (rest, restB, position, spectrumLength);
        }
        EngineRenderer::thumbnail (cycle, g.restingCycle);
    }

    void fillPointAndRange (FenkGlyphData& g, const ModRange& p, const ModRange& sa, const ModRange& sb) const
    {
        if (engmode == 0)
        {
            g.pointX = sa.base;
            g.pointY = 0.0f;
        }
        else if (engmode == 2)
        {
            g.pointX = sb.base;
            g.pointY = 1.0f;
        }
        else
        {
            g.pointX = sa.base + (sb.base - sa.base) * position;
            g.pointY = position;
        }

        float x0 = g.pointX, x1 = g.pointX, y0 = g.pointY, y1 = g.pointY;
        bool any = false;
        // The rectangle is the union of the sounding engines' sweeps and the resting point. With A
        // resting at 0.2 and swept over 0.1..0.3, B fixed at 0.6 and position 0.5, the point lies
        // at 0.4 and the rectangle spans 0.1..0.4. A silent engine's routings are ignored.
        if (engmode != 2 && sa.hasRange)
        {
            x0 = std::min (sa.lo, x0);
            x1 = std::max (sa.hi, x1);
            any = true;
        }
        if (engmode != 0 && sb.hasRange)
        {
            x0 = std::min (sb.lo, x0);
            x1 = std::max (sb.hi, x1);
            any = true;
        }
        // Only mode 1 lets modulation of the position stretch the rectangle along y; in every
        // other mode it stays flat at pointY.
        if (engmode == 1 && p.hasRange)
        {
            y0 = p.lo;
            y1 = p.hi;
            any = true;
        }
        g.hasRange = any;
        g.rangeX0 = x0;
        g.rangeY0 = y0;
        g.rangeX1 = x1;
        g.rangeY1 = y1;
    }

    // The spectrum at square point (x, y): in a morphing mode both engines at
    // shape blend x mixed by y before the transform; otherwise only the
    // sounding engine, and y plays no part.
    void spectrumAt (float x, float y, float* out)
    {
        float cycle[glyphCycleLength];
        if (engmode == 0 || engmode == 2)
        {
            renderer.renderCycle (block (engmode == 0 ? 0 : 1, x), cycle);
        }
        else
        {
            float cycleB[glyphCycleLength];
            renderer.renderCycle (block (0, x), cycle);
            renderer.renderCycle (block (1, x), cycleB);
            blendInto (cycle, cycleB, y, glyphCycleLength);
        }
        renderer.spectrum (cycle, out);
    }

    // The declaration order matters: members are initialised in this order, and the renderer,
    // engmode and position all read map and tree. The routings pointer points into the caller's
    // XML, which must outlive this object.
    const juce::AudioProcessorValueTreeState& tree;
    const ParamMap map;
    const juce::XmlElement* routings;
    EngineRenderer renderer;
    const int engmode;
    const float position;
};
} // namespace

//==============================================================================
SpectrumWorkspace::SpectrumWorkspace()
    : input ((size_t) glyphCycleLength), output ((size_t) glyphCycleLength)
{
}

void SpectrumWorkspace::cycleSpectrum (const float* samples, float* out) noexcept
{
    for (int i = 0; i < glyphCycleLength; ++i)
        input[(size_t) i] = { samples[i], 0.0f };
    // The buffer holds exactly one period, so harmonic k falls exactly on bin k and no window is
    // needed.
    fft.perform (input.data(), output.data(), false);
    out[0] = 0.0f;
    float largest = 0.0f;
    for (int k = 1; k < spectrumLength; ++k)
    {
        out[k] = std::abs (output[(size_t) k]);
        largest = std::max (largest, out[k]);
    }
    // Scaling to the peak removes overall loudness: a cycle and the same cycle at half level give
    // the same spectrum. A practically silent cycle is left unscaled, which avoids dividing by
    // zero or blowing up rounding noise.
    if (largest > 1.0e-9f)
        for (int k = 1; k < spectrumLength; ++k)
            out[k] /= largest;
}

//==============================================================================
const std::array<int, 25>& bandEdges()
{
    static const std::array<int, 25> edges = [] {
        std::array<int, 25> e {};
        e[0] = 1;
        // Equal steps in pitch, three bands to the octave, since 256 to the power i/24 is 2 to the
        // power i/3. Rounding repeats some low edges: the list starts 1, 1, 2, 2, 3, 3, 4, 5, 6,
        // 8. The limit of 256 keeps the last edge inside the spectrum arrays.
        for (int i = 1; i <= 24; ++i)
            e[(size_t) i] = std::min (256, (int) std::round (std::pow (256.0f, (float) i / 24.0f)));
        return e;
    }();
    return edges;
}

bool decodeFloats (const juce::String& base64, int count, std::vector<float>& out)
{
    if (base64.isEmpty() || count < 0)
        return false;
    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, base64))
        return false;
    // A 2048-sample cycle must decode to exactly 8192 bytes. The test comes before the resize, so
    // a refused text leaves out as it was.
    if (bytes.getDataSize() != (size_t) count * 4)
        return false;
    const auto* data = static_cast<const char*> (bytes.getData());
    out.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Read by byte order and copied bit by bit, so the result doesn't depend on the host's
        // endianness or on the alignment of the data.
        const auto bits = juce::ByteOrder::littleEndianInt (data + 4 * i);
        float v;
        std::memcpy (&v, &bits, sizeof (v));
        out[(size_t) i] = std::isfinite (v) ? v : 0.0f;
    }
    return true;
}

void loadDrawnCycle (FenkCycleBuilder& builder, int slot, const float* samples)
{
    if (slot < 0 || slot >= FenkDrawnSpectra::numSlots || samples == nullptr)
        return;
    builder.setDrawnCycle (slot, samples);
}

FenkEngineShape engineBlockFromPreset (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                                       int engine, float shapeBlendOverride)
{
    // The suffix chooses whose parameters are read, but the values go into engineA for either
    // engine, since that is the block handed back at the end.
    const juce::String suffix = engine == 0 ? "" : "_b";
    auto value = [&] (const char* id) { return presetValueInRange (map, id + suffix, tree); };

    FenkTableParams params;   // the eight harmonic-band fields keep their starting values
    auto& s = params.engineA;
    s.bright = value ("bright");
    s.soft = value ("soft");
    s.full = value ("full");
    s.jag = value ("jag");
    s.warp = value ("warp");
    s.stretch = value ("stretch");
    s.drive = value ("drive");
    s.formant = value ("formant");
    s.shape = truncatedInt (value ("shape"));
    s.shape2 = truncatedInt (value ("shape2"));
    // Each engine owns two of the four drawn slots: A uses 0 and 1, B uses 2 and 3.
    s.drawnSlot1 = 2 * engine;
    s.drawnSlot2 = 2 * engine + 1;
    // 0 is a real override, the blend of the left corners, so only a negative number means the
    // stored value.
    s.shapeinf = shapeBlendOverride >= 0.0f ? limitToRange (tree, "shapeinf" + suffix, shapeBlendOverride)
                                            : value ("shapeinf");
    s.pw = value ("pw");
    s.crush = value ("crush");
    s.cycle = value ("cycle");
    s.cyclekey = value ("cyclekey") > 0.5f;
    s.weight = value ("weight");
    return fenktable::withFiniteValues (params).engineA;
}

ModRange modulatedRange (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                         const juce::XmlElement* modRoutings, const juce::String& target,
                         const juce::XmlElement* root)
{
    ModRange r;
    r.base = presetValue (map, target, tree);
    // Without an active route the range stays collapsed on the stored value, and hasRange stays
    // false.
    r.lo = r.hi = r.base;
    if (modRoutings == nullptr)
        return r;

    float sum = 0.0f;
    for (auto* route : modRoutings->getChildIterator())
    {
        if (! route->hasTagName ("r") || route->getStringAttribute ("tgt") != target)
            continue;
        const juce::int64 n = fenktext::readLeadingInt (route->getStringAttribute ("lfo"));
        if (n < 0)
            continue;
        // Routes count slots from 0 while the IDs count from 1: a route with lfo 0 reads
        // lfo1_depth and lfo1Active.
        const juce::String slot = "lfo" + juce::String (n + 1);
        if (root != nullptr && ! root->getBoolAttribute (slot + "Active", n == 0))
            continue;
        const auto depth = fenktext::readLeadingDecimal (route->getStringAttribute ("depth")).value_or (0.0);
        // Magnitudes are added, so routes with opposite signs widen the range instead of
        // cancelling. Slot depths 0.5 and 1.0 with route depths 0.4 and -0.2 give 0.2 + 0.2 = 0.4.
        sum += std::abs (presetValue (map, slot + "_depth", tree) * (float) depth);
    }
    // The sum is the full width, half to each side: base 0.3 with sum 0.4 gives 0.1..0.5, and base
    // 0.9 gives 0.7..1.0 after clamping. A NaN sum fails this test and leaves no range.
    if (sum > 1.0e-6f)
    {
        r.lo = clampUnit (r.base - sum / 2.0f);
        r.hi = clampUnit (r.base + sum / 2.0f);
        // Tested after clamping, because a stored value far outside 0..1 can put both ends on the
        // same limit, and then nothing moves.
        r.hasRange = r.hi - r.lo > 1.0e-6f;
    }
    return r;
}

void spectrumBands (const float* quiet, const float* loud, const float* rest, FenkGlyphData& glyph)
{
    const auto& e = bandEdges();
    for (int j = 0; j < numGlyphBands; ++j)
    {
        const int from = e[(size_t) j];
        // Both ends are included, so neighbouring bands share their edge harmonic and a band with
        // equal edges still covers one: band 0 is harmonic 1 alone, band 1 is harmonics 1 and 2.
        const int to = std::max (e[(size_t) j], e[(size_t) j + 1]);
        float q = infinity, l = -infinity, r = 0.0f;
        for (int k = from; k <= to; ++k)
        {
            // Quiet is the lowest harmonic in the band, while loud and rest are the highest. Even
            // an unmodulated sound can therefore show a spread: levels 0.2 and 0.8 in one band
            // give quiet 0.2, loud 0.8 and rest 0.8.
            q = std::min (q, quiet[k]);
            l = std::max (l, loud[k]);
            r = std::max (r, rest[k]);
        }
        auto& band = glyph.bands[j];
        band.quiet = std::isfinite (q) ? q : 0.0f;
        band.loud = std::isfinite (l) ? l : 0.0f;
        band.rest = r;
    }
}

//==============================================================================
LiteralTableSampler::LiteralTableSampler (const float* t) noexcept : table (t)
{
    // Starts above 0 so that a silent table doesn't divide by zero. One gain serves the whole
    // table, which keeps quiet frames quiet beside loud ones; a peak of 0.5 gives a gain of 1.8.
    // Only the pointer is kept, so the samples must outlive the sampler.
    float largest = 1.0e-6f;
    for (int i = 0; i < literalTableLength; ++i)
        largest = std::max (largest, std::abs (table[i]));
    scale = 0.9f / largest;
}

void LiteralTableSampler::read (float x, float* out) const noexcept
{
    // Blends the two nearest frames: x = 0.5 gives 31.5, half of frame 31 and half of frame 32. At
    // x = 1 both indices are 63, so nothing is read past the end.
    const float pos = x * (float) (literalFrames - 1);
    const int a = std::clamp (truncatedInt (pos), 0, literalFrames - 1);
    const int b = std::min (a + 1, literalFrames - 1);
    const float f = pos - (float) a;
    const float* fa = table + (size_t) a * glyphCycleLength;
    const float* fb = table + (size_t) b * glyphCycleLength;
    for (int k = 0; k < glyphCycleLength; ++k)
        out[k] = (fa[k] + (fb[k] - fa[k]) * f) * scale;
}

EngineRenderer::EngineRenderer (FenkCycleBuilder& b, SpectrumWorkspace& w, float r, int s) noexcept
    : builder (b), workspace (w), random (r), seed (s)
{
}

void EngineRenderer::renderCycle (const FenkEngineShape& block, float* out) noexcept
{
    // The builder gets room for two cycles, but only the first is passed on. The random amount and
    // seed are the same for each render, so the inputs differ only in the block.
    float buffer[2 * glyphCycleLength];
    builder.buildCycle (block, buffer, random, seed);
    std::copy (buffer, buffer + glyphCycleLength, out);
}

void EngineRenderer::thumbnail (const float* cycle, float* out256) noexcept
{
    // Picks samples 0, 8, and so on up to 2040 without averaging, so a spike between two picks
    // doesn't show.
    for (int i = 0; i < thumbnailLength; ++i)
        out256[i] = cycle[i * 8];
}

//==============================================================================
void glyphFromLiteralTable (FenkGlyphData& glyph, const juce::XmlElement& root,
                            const juce::AudioProcessorValueTreeState& tree, const float* table,
                            SpectrumWorkspace& workspace)
{
    const LiteralTableSampler sampler (table);
    const auto map = readParamMap (root);
    const auto* routings = root.getChildByName ("modRoutings");
    // Clamped here because the sampler needs 0..1, while the file may hold any number.
    const float p = clampUnit (presetValue (map, "position", tree));

    float cycle[glyphCycleLength];
    float rest[spectrumLength];
    sampler.read (p, cycle);
    EngineRenderer::thumbnail (cycle, glyph.restingCycle);
    workspace.cycleSpectrum (cycle, rest);
    // The engines play no part in this picture, so all four corners show the resting cycle and the
    // point stays halfway across; only y carries information.
    for (int corner = 0; corner < 4; ++corner)
        std::copy (std::begin (glyph.restingCycle), std::end (glyph.restingCycle),
                   glyph.corners + thumbnailLength * corner);

    const auto range = modulatedRange (map, tree, routings, "position", &root);
    glyph.pointX = 0.5f;
    glyph.pointY = p;
    glyph.hasRange = range.hasRange;
    glyph.rangeX0 = glyph.rangeX1 = 0.5f;
    glyph.rangeY0 = range.hasRange ? range.lo : p;
    glyph.rangeY1 = range.hasRange ? range.hi : p;

    if (range.hasRange)
    {
        Extremes e;
        float spectrum[spectrumLength];
        // Five evenly spaced positions including both ends: a range of 0.2..0.6 is read at 0.2,
        // 0.3, 0.4, 0.5 and 0.6.
        for (int k = 0; k <= 4; ++k)
        {
            sampler.read (range.lo + (float) k * 0.25f * (range.hi - range.lo), cycle);
            workspace.cycleSpectrum (cycle, spectrum);
            e.add (spectrum);
        }
        spectrumBands (e.quiet, e.loud, rest, glyph);
    }
    else
    {
        spectrumBands (rest, rest, rest, glyph);
    }
}

FenkGlyphData renderGlyph (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& tree,
                           FenkCycleBuilder& builder, SpectrumWorkspace& workspace)
{
    // Nothing of an earlier preset may survive in the builder.
    clearDrawnSlots (builder);

    FenkGlyphData empty;
    empty.empty = true;

    // A literal table takes precedence: drawn cycles in the same preset aren't looked at, even
    // when the table fails to decode.
    if (auto* literal = root.getChildByName ("FenkLiteralTable"))
    {
        std::vector<float> table;
        if (! decodeFloats (literal->getStringAttribute ("data"), literalTableLength, table))
            return empty;
        FenkGlyphData glyph;
        glyphFromLiteralTable (glyph, root, tree, table.data(), workspace);
        makeDrawable (glyph);
        return glyph;
    }

    if (auto* drawn = root.getChildByName ("FenkDrawnCycles"))
    {
        // A slot that fails to decode keeps the zeros written at the start, and one good slot is
        // enough to go on. If the element is there but no slot decodes, the glyph is empty rather
        // than drawn from silent slots.
        bool any = false;
        std::vector<float> cycle;
        for (int slot = 0; slot < FenkDrawnSpectra::numSlots; ++slot)
            if (decodeFloats (drawn->getStringAttribute ("s" + juce::String (slot)), glyphCycleLength, cycle))
            {
                loadDrawnCycle (builder, slot, cycle.data());
                any = true;
            }
        if (! any)
            return empty;
    }

    EngineGlyph engine (root, tree, builder, workspace);
    makeDrawable (engine.glyph);
    // The glyph is a member of a local object, so it would be copied without the explicit move.
    return std::move (engine.glyph);
}
} // namespace fenkfp
