// Renders of a few characteristic patches through the whole processor,
// compared bit for bit with hashes recorded from a known-good build. A
// change that only reorganises code (a function split into steps, a helper
// written once) must leave every hash as it is; a change meant to alter the
// sound records the new hashes (scripts/render-check.sh prints them) and says
// so in its commit.
//
// The kernels choose their instruction set by processor, and the portable,
// AVX2 and AVX-512 paths need not agree to the last bit, so each patch keeps
// a hash per path and the test renders every path this processor has,
// forcing the narrower ones. A path without a recorded hash (0) is checked
// for repeatability only and its hash printed for recording. The hashes
// belong to the product's build flags: a sanitizer build compiles other code,
// so there the test checks only that two renders agree.
#include "analysis/FenkSampleImportRun.h"
#include "engine/FenkCpuFeatures.h"
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/analysis/SampleImportFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;
constexpr int renderBlocks = 120;   // 1.28 s: attacks, a held chord, releases

enum Path { portable, avx2, avx512, numPaths };
const char* const pathNames[numPaths] = { "portable", "avx2", "avx512" };

bool pathAvailable (Path path)
{
    return path == portable || (path == avx2 && fenkcpu::hasAvx2()) || (path == avx512 && fenkcpu::hasAvx512());
}

struct PathChoice
{
    explicit PathChoice (Path path)
    {
        fenkcpu::allowAvx2 (path >= avx2);
        fenkcpu::allowAvx512 (path >= avx512);
    }
    ~PathChoice()
    {
        fenkcpu::allowAvx2 (true);
        fenkcpu::allowAvx512 (true);
    }
};

// The same notes for every patch: a chord built note by note at odd offsets,
// a note let go while the others hold, a late note, then all released into
// the tails.
void notesAt (int block, juce::MidiBuffer& midi)
{
    using M = juce::MidiMessage;
    switch (block)
    {
        case 0:  midi.addEvent (M::noteOn (1, 48, (juce::uint8) 100), 17); break;
        case 4:  midi.addEvent (M::noteOn (1, 60, (juce::uint8) 80), 301); break;
        case 9:  midi.addEvent (M::noteOn (1, 63, (juce::uint8) 120), 5);
                 midi.addEvent (M::noteOn (1, 67, (juce::uint8) 64), 400); break;
        case 30: midi.addEvent (M::noteOff (1, 48), 211); break;
        case 45: midi.addEvent (M::noteOn (1, 72, (juce::uint8) 110), 0); break;
        case 70: for (int note : { 60, 63, 67, 72 })
                     midi.addEvent (M::noteOff (1, note), 99);
                 break;
        default: break;
    }
}

// FNV-1a over the output's bits, block by block, left then right.
struct Fnv
{
    uint64_t h = 1469598103934665603ull;
    void add (const float* data, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, data + i, 4);
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
};

struct Patch
{
    const char* name;
    // Sets the patch up on a new processor before it is prepared, so that its
    // tables are built by the time prepareToPlay returns.
    std::function<bool (FenkAudioProcessor&, const fenktest::TempFolder&)> setUp;
    uint64_t hash[numPaths];
};

bool setParams (FenkAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
    {
        auto* param = p.parameters.getParameter (id);
        if (param == nullptr)
            return false;
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
    return true;
}

const Patch patches[] = {
    { "default",
      [] (FenkAudioProcessor&, const fenktest::TempFolder&) { return true; },
      { 0xb6d61b120aee0e1full, 0x7d55b184ba017957ull, 0 } },
    { "ladder at full resonance",
      [] (FenkAudioProcessor& p, const fenktest::TempFolder&)
      { return setParams (p, { { "filttype", 4.0f }, { "resonance", 1.0f }, { "cutoff", 0.45f } }); },
      { 0xa333acd789fc426bull, 0x03bf861cfeff3747ull, 0 } },
    { "unison 16 with fm",
      [] (FenkAudioProcessor& p, const fenktest::TempFolder&)
      { return setParams (p, { { "univoices", 16.0f }, { "unidetune", 25.0f }, { "fm_amount", 0.6f } }); },
      { 0xa5a8b586f8b60328ull, 0x95168c1b830b79baull, 0 } },
    { "play arp",
      [] (FenkAudioProcessor& p, const fenktest::TempFolder&)
      { return setParams (p, { { "play_on", 1.0f }, { "play_mode", 0.0f }, { "play_octaves", 2.0f } }); },
      { 0xc68bb601e4b05d3bull, 0x3c346eb541ac88dbull, 0 } },
    { "sample import",
      [] (FenkAudioProcessor& p, const fenktest::TempFolder& tmp)
      {
          const auto file = fenkimporttest::writeFixture (tmp, "pluck.wav", { fenkimporttest::pluck (196.0, 1.5, 44100.0, 0.4) }, 44100.0);
          return p.applySampleImport (file, true, nullptr, nullptr);
      },
      { 0x9364b4ad9600c14bull, 0x69b7e7ddc8ca207full, 0 } },
};

struct Render
{
    uint64_t hash = 0;
    float peak = 0.0f;
    bool setUpOk = false;
};

Render render (const Patch& patch, const fenktest::TempFolder& tmp)
{
    Render r;
    auto p = std::make_unique<FenkAudioProcessor>();
    r.setUpOk = patch.setUp (*p, tmp);
    p->prepareToPlay (renderRate, renderBlock);
    Fnv fnv;
    juce::AudioBuffer<float> buffer (2, renderBlock);
    for (int b = 0; b < renderBlocks; ++b)
    {
        juce::MidiBuffer midi;
        notesAt (b, midi);
        buffer.clear();
        p->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            fnv.add (buffer.getReadPointer (ch), renderBlock);
        r.peak = std::max (r.peak, fenktest::peak (buffer));
    }
    r.hash = fnv.h;
    return r;
}

bool sanitizedBuild()
{
#if defined(FENK_SANITIZED_BUILD)
    return true;
#else
    return false;
#endif
}
} // namespace

TEST (RenderIdentity, PatchesRenderAsRecorded)
{
    fenktest::TempFolder tmp;
    for (int path = 0; path < numPaths; ++path)
    {
        if (! pathAvailable ((Path) path))
            continue;
        PathChoice choice ((Path) path);
        for (const auto& patch : patches)
        {
            SCOPED_TRACE (testing::Message() << patch.name << ", " << pathNames[path]);
            const auto r = render (patch, tmp);
            ASSERT_TRUE (r.setUpOk);
            // A silent render would hash alike whatever the code did.
            EXPECT_GT (r.peak, 0.01f);
            const auto first = r.hash;
            std::printf ("render-hash %-26s %-8s 0x%016llxull\n", patch.name, pathNames[path], (unsigned long long) first);
            const auto recorded = patch.hash[path];
            if (recorded == 0 || sanitizedBuild())
            {
                EXPECT_EQ (render (patch, tmp).hash, first) << "two renders of the patch differ";
            }
            else
            {
                EXPECT_EQ (first, recorded) << std::hex << "rendered 0x" << first << ", recorded 0x" << recorded;
            }
        }
    }
}
