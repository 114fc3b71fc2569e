#pragma once

#include "engine/FenkCycleBuilder.h"
#include "library/FenkPresetDescriptor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A small picture of what a preset sounds like, computed from the preset file
// alone without loading it into the engine: four corner thumbnails of the two
// engines, the resting single cycle, where the resting sound sits in the
// glyph square (shape blend across, engine A to B along the other side), how
// far modulation moves it, and a 24-band spectrum with its quiet and loud
// extremes. Once published it is shared read-only through
// std::shared_ptr<const FenkGlyphData>.
struct FenkGlyphData
{
    struct Band
    {
        float quiet = 0.0f;   // smallest level over the modulated range
        float loud = 0.0f;    // largest level over the modulated range
        float rest = 0.0f;    // level of the resting sound
    };

    bool empty = false;           // nothing could be rendered; every other field keeps its default
    float corners[1024] {};       // 4 x 256: A at blend 0, A at 1, B at 0, B at 1
    bool cornerMuted[4] {};       // per corner: its engine isn't heard
    float restingCycle[256] {};
    float pointX = 0.5f;          // shape blend of the resting sound
    float pointY = 0.5f;          // A-to-B mix (a literal table: its position)
    bool hasRange = false;        // modulation moves the sound within the square
    float rangeX0 = 0.5f, rangeY0 = 0.5f, rangeX1 = 0.5f, rangeY1 = 0.5f;
    Band bands[24] {};            // low to high
    std::vector<float> descriptor;   // filled in by the glyph cache; renderGlyph leaves it empty

    // The bands as 24 consecutive (quiet, loud, rest) triples, the form the
    // descriptor reads.
    const float* bandValues() const noexcept { return &bands[0].quiet; }
};

static_assert (sizeof (FenkGlyphData::Band) == 3 * sizeof (float), "bands are read as float triples");

namespace fenkfp
{
inline constexpr int glyphCycleLength = 2048;   // one rendered single cycle
inline constexpr int thumbnailLength = 256;     // every eighth sample of a cycle
inline constexpr int spectrumLength = 257;      // [1..256] harmonic magnitudes; [0] unused
inline constexpr int literalFrames = 64;
inline constexpr int literalTableLength = literalFrames * glyphCycleLength;

// Scratch space of glyph rendering: a 2048-point FFT and its two buffers.
// One workspace per thread.
class SpectrumWorkspace
{
public:
    SpectrumWorkspace();

    // Magnitudes of harmonics 1..256 of a 2048-sample cycle into out[257]
    // (out[0] = 0), scaled so the largest is 1 unless all are below 1e-9.
    void cycleSpectrum (const float* samples, float* out) noexcept;

private:
    juce::dsp::FFT fft { 11 };
    std::vector<juce::dsp::Complex<float>> input, output;
};

// A modulation target's resting value as stored (not clamped) and the range
// its switched-on routings sweep, clamped to 0..1.
struct ModRange
{
    float base = 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    bool hasRange = false;
};

// Harmonic edges of the 24 bands: band j covers e[j] .. max(e[j], e[j + 1]).
const std::array<int, 25>& bandEdges();

// Base64 of `count` little-endian 32-bit floats into `out`. False (and `out`
// untouched) for empty or malformed text or a byte count other than 4 x
// count; values that aren't finite become 0.
bool decodeFloats (const juce::String& base64, int count, std::vector<float>& out);

// Analyses a 2048-sample cycle into drawn-cycle slot 0..3 of the builder;
// another slot or no samples does nothing.
void loadDrawnCycle (FenkCycleBuilder& builder, int slot, const float* samples);

// One engine's timbre block (engine 0 = A, 1 = B, IDs with "_b") as the
// preset stores it; a shape-blend override of 0 or more replaces "shapeinf".
FenkEngineShape engineBlockFromPreset (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                                       int engine, float shapeBlendOverride);

// The swept range of `target` from the preset's "modRoutings" element (may be
// null). With `root` given, a route counts only while its MOD slot is
// switched on ("lfo" N "Active"; missing means on for slot 1 only).
ModRange modulatedRange (const ParamMap& map, const juce::AudioProcessorValueTreeState& tree,
                         const juce::XmlElement* modRoutings, const juce::String& target,
                         const juce::XmlElement* root);

// Fills glyph.bands from three 257-value spectra.
void spectrumBands (const float* quiet, const float* loud, const float* rest, FenkGlyphData& glyph);

// Reads single cycles out of a 64-frame literal table, scaled so that the
// table's largest sample becomes 0.9.
class LiteralTableSampler
{
public:
    explicit LiteralTableSampler (const float* table131072) noexcept;

    // The cycle at table position x (0..1) into out[2048].
    void read (float x, float* out) const noexcept;

    float gain() const noexcept { return scale; }

private:
    const float* table;
    float scale;
};

// Renders engine blocks into single cycles, thumbnails and spectra with one
// builder and one workspace.
class EngineRenderer
{
public:
    EngineRenderer (FenkCycleBuilder& builder, SpectrumWorkspace& workspace, float random, int seed) noexcept;

    // One 2048-sample cycle of the block into out[2048].
    void renderCycle (const FenkEngineShape& block, float* out) noexcept;
    void spectrum (const float* cycle, float* out257) noexcept { workspace.cycleSpectrum (cycle, out257); }

    static void thumbnail (const float* cycle, float* out256) noexcept;

private:
    FenkCycleBuilder& builder;
    SpectrumWorkspace& workspace;
    float random;
    int seed;
};

// The glyph of a preset whose own wavetable is `table` (131,072 samples).
void glyphFromLiteralTable (FenkGlyphData& glyph, const juce::XmlElement& root,
                            const juce::AudioProcessorValueTreeState& tree, const float* table,
                            SpectrumWorkspace& workspace);

// The glyph of a preset's root element. A preset with a literal table is
// drawn from that table alone (a broken one gives an empty glyph); otherwise
// its drawn cycles are loaded into the builder's four slots (which this
// overwrites) and its engines are rendered. The descriptor stays empty.
FenkGlyphData renderGlyph (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& tree,
                           FenkCycleBuilder& builder, SpectrumWorkspace& workspace);
} // namespace fenkfp
