// Wavetable generation and timbre refine benchmark.
//   table_bench [repeats]
// Prints the build time of a one-bank set (plain morph, blur variants on), of
// the axis sets (mode 1: frames along "bright"; mode 2: nine plain banks along
// "bright"; mode 3: frames along "bright" in nine banks along "warp"), and the time of a plain and a full REFINE of both
// engines (which blocks the message thread).
#include "engine/FenkTableBuilder.h"
#include "engine/FenkTimbreFitter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

template <typename Fn>
double bestOf (int repeats, Fn&& fn)
{
    double best = 1.0e30;
    for (int i = 0; i < repeats; ++i)
    {
        const double start = nowMs();
        fn();
        best = std::min (best, nowMs() - start);
    }
    return best;
}
} // namespace

int main (int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    auto builder = std::make_unique<FenkTableBuilder>();

    FenkTableParams morph;
    morph.engineB.shape = fenktable::shapeSquare;
    morph.engineB.bright = 0.7f;
    morph.blend = 0.3f;
    morph.blurVariants = morph.strongBlurVariants = true;
    FenkTableSet one (1);
    const double oneMs = bestOf (repeats, [&] { builder->generate (morph, one); });

    FenkTableParams plainMorph = morph;
    plainMorph.blurVariants = plainMorph.strongBlurVariants = false;
    const double plainMs = bestOf (repeats, [&] { builder->generate (plainMorph, one); });

    // Plain morphs along a "bright" axis of span 0.25: frames (mode 1) or
    // nine banks (mode 2).
    auto alongBright = [&plainMorph] (int mode)
    {
        FenkTableParams p = plainMorph;
        p.generationMode = mode;
        p.axis1Param = fenktable::axisBright;
        p.axis1Blocks = 3;
        p.axis1Span = 0.25f;
        p.position = mode == 1 ? 0.4f : 0.0f;
        return p;
    };
    const auto frames = alongBright (1), banks = alongBright (2);
    const double framesMs = bestOf (repeats, [&] { builder->generate (frames, one); });
    FenkTableSet bankSet (9);
    const double banksMs = bestOf (repeats, [&] { builder->generate (banks, bankSet); });

    FenkTableParams nine = morph;
    nine.generationMode = 3;
    nine.axis1Param = fenktable::axisBright;
    nine.axis1Blocks = 1;
    nine.axis1Span = 0.3f;
    nine.axis2Param = fenktable::axisWarp;
    nine.axis2Blocks = 2;
    nine.axis2Engine = 1;
    nine.axis2Span = 0.5f;
    FenkTableSet nineSet (9);
    const double nineMs = bestOf (std::min (repeats, 2), [&] { builder->generate (nine, nineSet); });

    // REFINE: two engines fitted to targets rendered from other settings.
    FenkEngineShape truthA, truthB, start;
    truthA.shape = fenktable::shapeSquare;
    truthA.bright = 0.7f;
    truthA.drive = 0.3f;
    truthB.shape = fenktable::shapeSaw;
    truthB.soft = 0.5f;
    truthB.pw = 0.4f;
    std::vector<float> targetA (4096), targetB (4096);
    {
        FenkCycleBuilder render;
        render.buildCycle (truthA, targetA.data(), 0.0f, 0);
        render.buildCycle (truthB, targetB.data(), 0.0f, 0);
    }
    auto refine = [&] (bool full)
    {
        fenktable::fitBothEngines (targetA.data(), start, targetB.data(), start, full);
    };
    const double refineMs = bestOf (repeats, [&] { refine (false); });
    const double fullMs = bestOf (1, [&] { refine (true); });

    std::printf ("one-bank set, blur variants 1..4: %8.1f ms\n", oneMs);
    std::printf ("one-bank set, no variants:        %8.1f ms\n", plainMs);
    std::printf ("one-bank set (mode 1, no variants): %6.1f ms\n", framesMs);
    std::printf ("nine-bank set (mode 2, no variants): %5.1f ms\n", banksMs);
    std::printf ("nine-bank set (mode 3, variants): %8.1f ms\n", nineMs);
    std::printf ("plain REFINE, two engines:        %8.1f ms (both engines at once)\n", refineMs);
    std::printf ("full REFINE, two engines:         %8.1f ms (both engines at once)\n", fullMs);
    return 0;
}
