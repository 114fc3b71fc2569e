// Voice render benchmark: N held notes with U unison voices each through
// filter 1 (LADDER by default), at 48 kHz in 512-sample blocks, one core.
//   fenk_bench_voices [notes] [unison] [seconds] [filter] [sse2] [avx2] [spread] [kind1 | kind3] [routes]
// (or notes=8 unison=16 seconds=5 filter=LADDER). filter is a type name
// (LP .. RESO), its index, or -1, which leaves filter 1 out (its weight at 0): the oscillator,
// envelopes and amplifier alone. "sse2" keeps the LADDER on its SSE2 path
// (as on a processor without AVX2 and FMA) and the oscillator reads on their
// portable path; "avx2" keeps every kernel off AVX-512; "spread" reads the
// two channels at positions 0.3 apart (stereo voices). "kind1" plays a set
// whose frames run along a "bright" axis, "kind3" one whose frames run along
// "bright" in nine banks along "warp"; a 0.6 Hz sine moves both axes (the
// voices' frame and bank selection changes every sample). "routes" adds a
// per-voice MOD ENV (looping) routed to "aattack" and "fm_amount", with FM on
// (each voice rebuilds its own amp envelope settings and runs its own FM).
#include "FenkBenchArgs.h"
#include "FenkBenchTiming.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkVoiceRender.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    FenkBenchArgs args (argc, argv, { "notes", "unison", "seconds", "filter" }, { "notes", "unison", "seconds", "filter" },
                        { "sse2", "avx2", "spread", "kind1", "kind3", "routes" }, {}, { "filter" });
    const int notes = args.integer ("notes", 8, 1, 256);
    const int unison = args.integer ("unison", 16, 1, 16);
    const double seconds = args.number ("seconds", 5.0, 0.1, 3600.0);
    // A filter name, its index, or -1 (off).
    int filterType = (int) fenkfilter::ladder;
    if (args.given ("filter"))
    {
        filterType = fenkBenchFilterType (args.text ("filter", ""));
        if (filterType < 0)
            filterType = args.integer ("filter", 0, -1, 9);
    }
    if (args.has ("sse2"))
    {
        fenkfilter::setLadderSimd (fenkfilter::LadderSimd::sse2);
        fenkcpu::allowAvx2 (false);
    }
    if (args.has ("avx2"))
        fenkcpu::allowAvx512 (false);
    const bool spread = args.has ("spread"), routes = args.has ("routes");
    const int kind = args.has ("kind3") ? 3 : (args.has ("kind1") ? 1 : 0);
    args.finish ("fenk_bench_voices [notes] [unison] [seconds] [filter: LP..RESO, 0..9 or -1 off] [sse2] [avx2] [spread] [kind1|kind3] [routes]");
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    FenkTableGenerator generator;
    generator.start();
    if (kind != 0)
    {
        FenkTableParams p;
        p.engineB.shape = fenktable::shapeSquare;
        p.generationMode = kind;
        p.axis1Param = fenktable::axisBright;
        p.axis1Blocks = 3;
        p.axis1Span = 0.3f;
        p.position = 0.4f;
        if (kind == 3)
        {
            p.axis2Param = fenktable::axisWarp;
            p.axis2Blocks = 3;
            p.axis2Span = 0.4f;
        }
        generator.setTableParamsProvider ([p] { return p; });
        generator.requestRegeneration();
        bool built = false;
        for (int k = 0; k < 4 && ! built; ++k)
            built = generator.waitForRequest (generator.requestCount());
        if (! built || generator.publishedTables() == nullptr || generator.publishedTables()->kind != kind)
        {
            std::printf ("the kind %d set was not built\n", kind);
            return 1;
        }
    }
    FenkVoicePool pool;
    pool.prepare (rate, block, 256);
    FenkRenderSettings settings;
    settings.filter1.config.type = std::max (filterType, 0);
    settings.filter1.config.slope24 = 1;
    settings.cutoff.setCurrentAndTargetValue (0.6f);
    settings.resonance.setCurrentAndTargetValue (0.4f);
    // Filter 1 and the filter section fully in (their enable ramps start at 0).
    settings.filter1Weight.setCurrentAndTargetValue (filterType >= 0 ? 1.0f : 0.0f);
    settings.sectionWeight.setCurrentAndTargetValue (1.0f);
    settings.posSpread.setCurrentAndTargetValue (spread ? 0.3f : 0.0f);
    fenkvoicemod::Routes voiceRoutes;
    if (routes)
    {
        namespace vm = fenkvoicemod;
        auto& slot = voiceRoutes.slots[voiceRoutes.numSlots++];
        slot.slot = 0;
        slot.source = vm::envelope;
        slot.env.mode = AhdsrParams::loopMode;
        slot.env.attack = slot.env.decay = 0.05f;
        slot.env.sustain = 0.2f;
        slot.weight[vm::ampAttack] = 0.2f;
        slot.weight[vm::fmAmount] = 0.3f;
        slot.routed = true;
        voiceRoutes.target[vm::ampAttack] = voiceRoutes.target[vm::fmAmount] = true;
        voiceRoutes.any = true;
        settings.voiceMod = &voiceRoutes;
        settings.perVoice.any = settings.perVoice.ampEnv = true;
        settings.fmActive = settings.fmPerVoice = true;
        settings.fmAmount.setCurrentAndTargetValue (0.3f);
        settings.fmAmountValue = 0.3f;
        settings.fmDepth = 10.0f * 0.3f * 0.3f;
    }
    settings.reset (rate);
    FenkVoiceRender render;
    render.prepare (rate, generator);
    render.commitFilterRows (filterType, -1);

    // A pool of 256 voices: more notes x unison than that steal, so only
    // the voices sounding at the start count.
    for (int n = 0; n < notes; ++n)
        for (int u = 0; u < unison; ++u)
        {
            auto* v = pool.allocateVoice (pool.nextStamp());
            if (v == nullptr)
                break;
            const double hz = 110.0 * std::pow (2.0, (n * 3) / 12.0);
            v->note = 45 + n * 3;
            v->pitch = (float) v->note;
            v->currentFrequency = v->targetFrequency = hz;
            v->phaseIncrement = hz * 2048.0 / rate;
            v->unisonPosition = unison > 1 ? -1.0f + 2.0f * (float) u / (float) (unison - 1) : 0.0f;
            v->gain = v->gainTarget = 1.0f / (float) unison;
            v->ampEnv.gateOn();
            v->filterEnv.gateOn();
        }
    const int voices = pool.countSounding();

    std::vector<float> left (block), right (block);
    const long blocks = (long) (seconds * rate / block);
    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) blocks);
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (long b = 0; b < blocks; ++b)
    {
        const auto blockStart = std::chrono::steady_clock::now();
        if (kind != 0)
        {
            // The axis targets' modulation of this block (bright 32, warp 40).
            const float o = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 0.6 * (double) b * block / rate);
            settings.axisFrom[0] = settings.axisTo[0];
            settings.axisFrom[8] = settings.axisTo[8];
            settings.axisTo[0] = o;
            settings.axisTo[8] = -o;
            settings.axisBlockLength = block;
        }
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        render.beginBlock (pool, generator, settings);
        render.render (pool, generator, settings, left.data(), right.data(), 0, block);
        blockSeconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - blockStart).count());
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double cpuElapsed = threadCpuSeconds() - cpuStart;
    const double audio = (double) blocks * block / rate;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("%d notes x %d unison: %d voices sounded, filter %s, %.1f s at 48 kHz, 512-sample blocks, LADDER %s, SVF %s, CMB/DIODE/FORMANT/PHASER %s, RESO %s, reads %s%s, set kind %d%s\n",
                 notes, unison, voices, fenkBenchFilterName (filterType), audio, fenkfilter::ladderBlockKernelName(),
                 fenkfilter::svfBlockKernelName(), fenkfilter::filterBlockKernelName(), fenkfilter::resoBlockKernelName(),
                 fenkcpu::useAvx512() ? "AVX-512" : (fenkcpu::useAvx2() ? "AVX2" : "portable"), spread ? ", stereo spread" : "",
                 render.currentSet() != nullptr ? render.currentSet()->kind : -1,
                 routes ? ", per-voice routes to aattack and fm_amount" : "");
    std::printf ("realtime factor  %.1fx\n", audio / elapsed);
    std::printf ("ns/voice-sample  %.1f\n", elapsed * 1.0e9 / ((double) blocks * block * voices));
    // From the thread's CPU time and from the median and the fastest tenth of
    // the blocks: the figures a loaded machine disturbs least.
    const double perBlock = (double) block * voices;
    std::printf ("  cpu time       %.1f\n", cpuElapsed * 1.0e9 / ((double) blocks * block * voices));
    std::printf ("  median block   %.1f\n", quantileOf (blockSeconds, 0.5) * 1.0e9 / perBlock);
    std::printf ("  fastest tenth  %.1f\n", quantileOf (blockSeconds, 0.1) * 1.0e9 / perBlock);
    return 0;
}
