#pragma once

#include <cstdint>

// One engine's timbre settings, as the wavetable generator and the engine cycle
// builder read them. Floats are normalised 0..1 unless noted.
struct FenkEngineShape
{
    float bright = 0.5f;
    float soft = 0.0f;
    float full = 0.5f;
    float jag = 0.0f;
    float warp = 0.0f;
    float stretch = 0.0f;
    float drive = 0.0f;
    float formant = 0.0f;
    int32_t shape = 0;      // shape type 0..7 (6 literal table, 7 drawn cycle)
    int32_t shape2 = 0;
    int32_t drawnSlot1 = 0; // drawn-cycle slot read when shape is DRAW
    int32_t drawnSlot2 = 1; // drawn-cycle slot read when shape2 is DRAW
    float shapeinf = 0.0f;  // mix of shape2 into shape
    float pw = 0.0f;
    float crush = 0.0f;
    float cycle = 1.0f;     // 1..8
    bool cyclekey = false;
    float weight = 0.0f;    // sub-octave level
    float hbAmt = 0.0f;
    float hbPos1 = 0.05f;
    float hbPos2 = 0.2f;
    float hbPos3 = 0.45f;
    float hbGain1 = 0.0f;
    float hbGain2 = 0.0f;
    float hbGain3 = 0.0f;
    float hbWidth = 0.25f;

    bool operator== (const FenkEngineShape& other) const noexcept;
    bool operator!= (const FenkEngineShape& other) const noexcept { return ! (*this == other); }
};

// Everything one wavetable generation depends on: a plain value, so that the
// generator thread can compare it with the last build and build from one
// consistent snapshot.
struct FenkTableParams
{
    FenkEngineShape engineA;  // frame-0 end of the morph
    FenkEngineShape engineB;  // frame-63 end of the morph
    float curve = 0.5f;
    float detail = 0.0f;
    float random = 0.0f;
    int32_t seed = 0;
    float blend = 0.0f;       // spectral blend ("glide", labelled BLEND)
    int32_t generationMode = 0; // 0 morph, 1 frames along axis 1, 2 nine banks along axis 1, 3 both axes
    int32_t axis1Param = -1;  // axis parameter index 0..11, -1 none
    int32_t axis1Engine = 0;  // 0 ENGINE A parameter, 1 ENGINE B parameter
    int32_t axis1Blocks = 0;  // bit 0 engineA, bit 1 engineB carry the axis
    float position = 0.0f;    // morph position while frames run along an axis
    float axis1Span = 0.0f;   // half-width of the axis-1 value range
    int32_t axis2Param = -1;
    int32_t axis2Engine = 0;
    int32_t axis2Blocks = 0;
    float axis2Span = 0.0f;
    bool useLiteralTable = false;
    int32_t literalVersion = 0;
    int32_t drawnVersion = 0;
    bool strongBlurVariants = false;
    bool blurVariants = false;
};

namespace fenktable
{
// Shape types of "shape" and "shape2" (choice indices).
enum ShapeType
{
    shapeSaw, shapeSquare, shapeTriangle, shapeRect, shapeNoise, shapeSine, shapeWave, shapeDraw
};

// The twelve engine timbre parameters that can become a table axis, in index
// order. MOD targets 32 + 2k and 32 + 2k + 1 are parameter k of ENGINE A and B.
enum AxisParam
{
    axisBright, axisSoft, axisFull, axisJag, axisWarp, axisStretch,
    axisDrive, axisFormant, axisPw, axisCrush, axisCycle, axisWeight,
    numAxisParams
};

constexpr int firstAxisTarget = 32;
constexpr int lastAxisTarget = 55;

// Normalised value of axis parameter `index`; `cycle` (1..8) reads as 0..1.
// An index outside 0..11 reads 0.
float axisParamValue (const FenkEngineShape& shape, int index) noexcept;
// Writes a normalised axis value; `cycle` receives 1 + 7 v. An index outside
// 0..11 writes nothing.
void setAxisParamValue (FenkEngineShape& shape, int index, float value) noexcept;

// Morph weight of position x (0..1) under the morph curve c (0.5 linear).
float morphWeight (float x, float curve) noexcept;

// Mixes two engine blocks at weight w: every float linearly, the shape
// choices, drawn slots and IN KEY from b when w >= 0.5.
FenkEngineShape mixEngineShapes (const FenkEngineShape& a, const FenkEngineShape& b, float w) noexcept;

// The parameters with every float that is not finite replaced by its
// default, so that no corrupt value reaches a table.
FenkTableParams withFiniteValues (const FenkTableParams& params) noexcept;

// Axis range of a set: n nodes (frames or banks) around centre m with
// half-width span; one node falls exactly on m.
struct AxisRange
{
    float lo = 0.0f, hi = 0.0f, step = 0.0f, first = 0.0f;
};
AxisRange axisRange (float centre, float span, int numNodes) noexcept;
} // namespace fenktable
