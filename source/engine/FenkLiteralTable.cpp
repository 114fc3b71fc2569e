// Building a bank from the imported literal wavetable (the WAVE shape): its 64
// frames become the main frames, with the engine descriptors and SHAPE 1 /
// SHAPE 2 blends applied on top unless everything is neutral.
#include "engine/FenkLiteralTable.h"
#include "engine/FenkTableBuilder.h"

#include <algorithm>
#include <cmath>

using namespace fenktable;
using Complex = juce::dsp::Complex<float>;

namespace
{
constexpr float pi = 3.14159265358979323846f;

// Two slots holding the drawn shape match only when their drawn slots match too; for other types
// the slot is ignored. shapeShare uses this to skip a blend that would change nothing.
bool sameShapes (const FenkEngineShape& s) noexcept
{
    return s.shape == s.shape2 && (s.shape != shapeDraw || s.drawnSlot1 == s.drawnSlot2);
}

// A block's shape spectrum over harmonics 1..256 and how much of it replaces
// the literal frame.
float shapeShare (const FenkEngineShape& s, int seed, const FenkDrawnSpectra& drawn, Complex* spectrum) noexcept
{
    const float o = std::clamp (s.shapeinf, 0.0f, 1.0f);
    auto fill = [&] (int type, int slot)
    {
        for (int n = 1; n <= numHarmonics; ++n)
        {
            const auto h = literalShapeHarmonic (type, slot, n, seed, drawn);
            spectrum[n] = Complex (h.magnitude * std::cos (h.phase), h.magnitude * std::sin (h.phase));
        }
    };

    // The loops start at harmonic 1, so this clears index 0 too, and it leaves a zero spectrum for
    // the all-literal case, which returns next.
    std::fill (spectrum, spectrum + numHarmonics + 1, Complex {});
    if (s.shape == shapeWave && s.shape2 == shapeWave)
        return 0.0f;
    // The share follows the slot the literal wave sits in. With shapeinf 0.25, a literal SHAPE 1
    // gives way by 0.25, while a literal SHAPE 2 gives way by 0.75.
    if (s.shape == shapeWave)
    {
        fill (s.shape2, s.drawnSlot2);
        return o;
    }
    if (s.shape2 == shapeWave)
    {
        fill (s.shape, s.drawnSlot1);
        return 1.0f - o;
    }
    fill (s.shape, s.drawnSlot1);
    if (o > 0.001f && ! sameShapes (s))
    {
        for (int n = 1; n <= numHarmonics; ++n)
        {
            const auto h = literalShapeHarmonic (s.shape2, s.drawnSlot2, n, seed, drawn);
            const Complex z2 (h.magnitude * std::cos (h.phase), h.magnitude * std::sin (h.phase));
            // The blend is of complex values, so harmonics of opposite phase cancel instead of
            // adding up.
            spectrum[n] = (1.0f - o) * spectrum[n] + o * z2;
        }
    }
    // Neither slot is the literal wave, so the shapes replace the frame entirely.
    return 1.0f;
}
} // namespace

namespace fenktable
{
// Needs n >= 1, since most cases divide by n. Phases are those of a cosine, so -pi / 2 stands for
// a positive sine.
Harmonic literalShapeHarmonic (int type, int drawnSlot, int n, int seed, const FenkDrawnSpectra& drawn) noexcept
{
    const float fn = (float) n;
    const bool odd = (n & 1) != 0;
    switch (type)
    {
        case shapeSquare:
            return { odd ? 1.0f / fn : 0.0f, -pi / 2 };
        case shapeTriangle:
            // Odd harmonics alternate in sign: n = 1 gives -pi / 2, n = 3 gives pi / 2 at
            // magnitude 1/9, n = 5 gives -pi / 2 again.
            return { odd ? 1.0f / (fn * fn) : 0.0f,
                     odd && (((n - 1) / 2) & 1) != 0 ? pi / 2 : -pi / 2 };
        case shapeRect:
            // The zero divisor at n = 1 is never reached, because odd n takes the other branch; n
            // = 2 gives 1/3 and n = 4 gives 1/15.
            return { odd ? 0.0f : 1.0f / (fn * fn - 1.0f), pi };
        case shapeNoise:
        case shapeDraw:
            // The seeded noise and the drawn slot do not depend on the
            // descriptors, so the synthetic table gives them as they are.
            return harmonicOfShape (type, drawnSlot, n, ShapeConstants (FenkEngineShape {}), seed, drawn);
        case shapeSine:
            return { n == 1 ? 1.0f : 0.0f, -pi / 2 };
        default:
            return { 1.0f / fn, -pi / 2 };
    }
}

bool isNeutralLiteral (const FenkEngineShape& s) noexcept
{
    constexpr float eps = 0.000001f;
    const bool neutralDescriptors = std::abs (s.bright - 0.5f) <= eps && std::abs (s.full - 0.5f) <= eps
        && s.soft < eps && s.jag < eps && s.warp < eps && s.stretch < eps && s.drive < eps
        && s.formant < eps && s.pw < eps && s.crush < eps && s.weight < eps && s.hbAmt < eps
        && s.cycle <= 1.000001f;
    // The literal wave is heard alone when it fills both slots, or when shapeinf rests at the end
    // that belongs to its slot.
    const bool literalAlone = (s.shape == shapeWave && (s.shape2 == shapeWave || s.shapeinf <= eps))
                           || (s.shape2 == shapeWave && s.shapeinf >= 0.999999f);
    return neutralDescriptors && literalAlone;
}
} // namespace fenktable

//==============================================================================
void FenkTableBuilder::processLiteralFrame (const float* frame, const FenkEngineShape& m,
                                            const FenkTableParams& p, float w, float* out) noexcept
{
    Complex* in = synth.workIn();
    Complex* spec = synth.workOut();
    for (int i = 0; i < cycleSize; ++i)
        in[i] = { frame[i], 0.0f };
    synth.fft4096().perform (in, spec, false);

    float a[numHarmonics + 1] {}, f[numHarmonics + 1] {};
    // The small floor keeps a silent frame from dividing zero by zero below.
    float largest = 1.0e-12f;
    for (int h = 1; h <= numHarmonics; ++h)
    {
        // Harmonic h is read from bin 2h, so the frame is taken as two periods: harmonic 256 comes
        // from bin 512, and odd bins are dropped.
        a[h] = std::abs (spec[2 * h]);
        f[h] = std::arg (spec[2 * h]);
        largest = std::max (largest, a[h]);
    }
    // Scaling the strongest harmonic to 1 removes the frame's own level, so the shares below act
    // alike on quiet and loud frames.
    for (int h = 1; h <= numHarmonics; ++h)
        a[h] /= largest;

    Complex shapeA[numHarmonics + 1], shapeB[numHarmonics + 1];
    const float shareA = shapeShare (p.engineA, p.seed, drawn, shapeA);
    const float shareB = shapeShare (p.engineB, p.seed, drawn, shapeB);
    if (shareA > 0.001f || shareB > 0.001f)
    {
        // The share morphs along with the spectra: shares 0.2 and 0.6 at w = 0.5 replace 0.4 of
        // the literal frame.
        const float s = (1.0f - w) * shareA + w * shareB;
        for (int h = 1; h <= numHarmonics; ++h)
        {
            const Complex S = shapeA[h] + (shapeB[h] - shapeA[h]) * w;
            const Complex L (a[h] * std::cos (f[h]), a[h] * std::sin (f[h]));
            const Complex Z = L + (S - L) * s;
            a[h] = std::abs (Z);
            f[h] = std::arg (Z);
        }
    }

    const ShapeConstants c (m);
    float magnitude[numHarmonics + 1] {}, phase[numHarmonics + 1] {};
    for (int h = 1; h <= numHarmonics; ++h)
    {
        const auto hm = synth.shapeHarmonic (m, c, h, a[h], f[h], FenkCycleSynth::FullRule::literal, p.random, p.seed);
        magnitude[h] = hm.magnitude;
        phase[h] = hm.phase;
    }
    synth.renderHarmonics (m, magnitude, phase, out);
}

void FenkTableBuilder::buildLiteralBank (const FenkTableParams& p, FenkTableBank& bank)
{
    const float* table = literalActive.data();
    const size_t count = (size_t) numFrames * cycleSize;
    // One gain from the whole table's peak keeps the frames' levels relative to each other; a peak
    // of 0.45 gives a gain of 2.
    const float g = 0.9f / std::max (0.000001f, peakOf (table, (int) count));
    const bool neutral = isNeutralLiteral (p.engineA) && isNeutralLiteral (p.engineB) && p.random <= 0.001f;

    float* buf = frameBuffer.data();
    float* scaled = morphBuffer.data();
    for (int i = 0; i < numFrames; ++i)
    {
        // A stop leaves the bank with only the frames done so far and skips finishBank.
        if (stopRequested())
            return;
        const float* src = table + (size_t) i * cycleSize;
        for (int k = 0; k < cycleSize; ++k)
            scaled[k] = src[k] * g;
        if (neutral)
        {
            // The plain copy avoids the analysis in processLiteralFrame, so content outside its
            // 256 harmonics also reaches the finisher.
            std::copy (scaled, scaled + cycleSize, buf);
        }
        else
        {
            // Frame 0 maps to position 0 and frame 63 to 1 before the curve is applied.
            const float w = morphWeight ((float) i / 63.0f, p.curve);
            auto m = mixEngineShapes (p.engineA, p.engineB, w);
            applyDetail (m, p.detail, (float) i);
            processLiteralFrame (scaled, m, p, w, buf);
        }
        // The literal path always builds levels from the full 4096 samples.
        finisher.finishFrame (buf, bank, i, true);
    }
    finishBank (p, bank);
}
