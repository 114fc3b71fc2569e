// Wavetable timbre modulation through axis tables: the audio callback's
// choice of axis targets, the table requests it makes for them, and what the
// voices read from the axis sets.
#include <gtest/gtest.h>
#include "engine/FenkWavetableRead.h"
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"

#include <chrono>
#include <limits>
#include <memory>
#include <thread>

namespace
{
constexpr int bright = 32, soft = 34, jag = 38, stretch = 42, warp = 40, formant = 46, cycle = 52;
using Refresh = FenkBlockModulator::ProviderRefresh;

// The modulation of an axis target that the voices read at the last sample of
// the last 256-sample block: the per-sample sum of the global slots where the
// block has one, else the block's offset (both over the range width 1).
float lastAxisModulation (const FenkAudioProcessor& p, int target)
{
    const auto& s = p.renderSettings;
    for (int k = 0; k < 2; ++k)
        if (s.axisSums[k] != nullptr && s.axisSumTarget[k] == target)
            return s.axisSums[k][255] * s.axisSumScale[k];
    return p.blockModulator.offsets[(size_t) target];
}

// A processor at 48 kHz in 256-sample blocks with MOD slot 1 an LFO at full
// depth, and every other slot off.
struct AxisRig
{
    AxisRig()
    {
        p->modEngine.active.fill (false);
        p->setModSlotSource (0, talven::sourceLfo);
        p->modEngine.active[0] = true;
        fenktest::setPlain (*p, "lfo1_depth", 1.0f);
        fenktest::setPlain (*p, "lfo1_rate", 0.35f); // about 0.9 Hz
        p->setRateAndBufferSizeDetails (48000.0, 256);
        p->prepareToPlay (48000.0, 256);
    }

    void block (bool noteOn = false)
    {
        juce::MidiBuffer midi;
        if (noteOn)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        buffer.clear();
        p->processBlock (buffer, midi);
    }

    // Renders until the tables of every request so far are playing.
    const FenkTableSet& settle()
    {
        block();
        // A nine-bank set of frame axes takes about a second to build on an
        // idle core; a loaded machine or a sanitizer build takes many times
        // that, so the wait is generous (it only ends early when served).
        EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
        for (int i = 0; i < 200 && (p->voiceRender.hasPendingSet() || p->voiceRender.crossfadePosition() < 1.0f
                                    || p->voiceRender.currentSet() != p->tableGenerator.publishedTables()); ++i)
            block();
        return *p->voiceRender.currentSet();
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, 256 };
};
} // namespace

TEST (AxisModulation, OneTargetPlaysThroughAFrameAxisWithoutRebuilds)
{
    AxisRig rig;
    auto& p = *rig.p;
    p.setModDepth (0, bright, 0.5f);
    rig.block (true);
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), bright);
    EXPECT_EQ (p.wavetable.secondaryAxisTarget.load(), -1);
    EXPECT_FALSE (p.wavetable.nineBanks.load());
    EXPECT_FALSE (p.blockModulation.wavetableModulated) << "the provider carries the modulation";

    const auto& set = rig.settle();
    ASSERT_EQ (set.kind, 1);
    EXPECT_EQ (set.axis1Param, 0);
    EXPECT_EQ (set.axis1Engine, 0);
    EXPECT_EQ (set.banks.size(), 1u);
    // Span 0.5 x 0.5 x depth 1 around the centre 0.5.
    EXPECT_NEAR (set.axis1Center, 0.5f, 1.0e-6f);
    // The frames sit on a grid through the centre (frame 32).
    EXPECT_NEAR (set.axis1Step, 0.5f / 63.0f, 1.0e-6f);
    EXPECT_NEAR (set.axis1First, 0.25f, set.axis1Step);
    EXPECT_NEAR (std::remainder (set.axis1Center - set.axis1First, set.axis1Step), 0.0f, 1.0e-5f);

    // The axis parameter's own modulation never reaches its base value.
    EXPECT_NE (p.liveOffset[(size_t) bright].load(), 0.0f);
    EXPECT_FLOAT_EQ (p.makeTableParams().engineA.bright, 0.5f);

    // While only the LFO moves, the pad preview is refreshed and no set is built.
    const int builds = p.tableGenerator.buildCount();
    float lowest = 2.0f, highest = -1.0f;
    for (int b = 0; b < 60; ++b)
    {
        rig.block();
        EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::pads);
        // The voice reads centre + 0.5 x route depth x slot depth x value,
        // the LFO's value sample by sample.
        const float value = p.blockModulator.slotValues[0];
        EXPECT_NEAR (p.blockModulator.offsets[(size_t) bright], 0.25f * value, 1.0e-6f);
        ASSERT_NE (p.renderSettings.axisSums[0], nullptr);
        EXPECT_NE (p.renderSettings.axisSums[0][0], p.renderSettings.axisSums[0][255]);
        EXPECT_NEAR (p.renderSettings.axisSums[0][0], 0.25f * value, 0.25f * 0.02f) << "0.9 Hz moves 2 % of its swing per block at most";
        const float v = std::clamp (0.5f + lastAxisModulation (p, bright), 0.0f, 1.0f);
        EXPECT_NEAR (p.voiceRender.axisPosition (0), fenkwave::axisPosition (v, set.axis1First, set.axis1Step, 63) / 63.0f, 1.0e-5f);
        EXPECT_FLOAT_EQ (p.voiceRender.shownPosition(), p.voiceRender.axisPosition (0)) << "kind 1 shows axis 1";
        lowest = std::min (lowest, p.voiceRender.axisPosition (0));
        highest = std::max (highest, p.voiceRender.axisPosition (0));
    }
    EXPECT_GT (highest - lowest, 0.1f) << "the axis position follows the LFO";
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    rig.block();
    EXPECT_EQ (p.tableGenerator.buildCount(), builds);

    // An LFO at its peak reads the top frame of the span.
    p.renderSettings.axisSums[0] = nullptr;
    p.renderSettings.axisFrom[0] = p.renderSettings.axisTo[0] = 0.25f;
    float left[16] {}, right[16] {};
    p.voiceRender.render (p.voicePool, p.tableGenerator, p.renderSettings, left, right, 0, 16);
    const float top = (0.75f - set.axis1First) / set.axis1Step;
    EXPECT_GT (top, 62.0f);
    EXPECT_NEAR (p.voiceRender.axisPosition (0) * 63.0f, top, 1.0e-3f);
    EXPECT_NEAR (p.voiceRender.shownPosition() * 63.0f, top, 1.0e-3f);
    // Below the span's start it reads the first frame.
    p.renderSettings.axisFrom[0] = p.renderSettings.axisTo[0] = -0.9f;
    p.voiceRender.render (p.voicePool, p.tableGenerator, p.renderSettings, left, right, 0, 16);
    EXPECT_EQ (p.voiceRender.axisPosition (0), 0.0f);
}

TEST (AxisModulation, ModulatedPositionGivesNineBanksAlongTheTarget)
{
    AxisRig rig;
    auto& p = *rig.p;
    p.setModDepth (0, bright, 0.5f);
    p.setModDepth (0, 0, 0.2f); // "position"
    rig.block (true);
    EXPECT_TRUE (p.wavetable.nineBanks.load());
    const auto& set = rig.settle();
    ASSERT_EQ (set.kind, 2);
    EXPECT_EQ (set.banks.size(), 9u);
    EXPECT_EQ (set.axis1Param, 0);
    for (int b = 0; b < 8; ++b)
    {
        rig.block();
        // Banks follow the LFO (axis 1 shows the bank share), frames the position.
        const float v = std::clamp (0.5f + lastAxisModulation (p, bright), 0.0f, 1.0f);
        EXPECT_NEAR (p.voiceRender.axisPosition (0), fenkwave::axisPosition (v, set.axis1First, set.axis1Step, 8) / 8.0f, 1.0e-5f);
        const auto sel = fenkwave::selectFrames (set, 0.3f, v);
        EXPECT_EQ (sel.frame0, (int) std::floor (63.0f * 0.3f));
    }
    EXPECT_NE (p.voiceRender.shownPosition(), p.voiceRender.axisPosition (0)) << "kind 2 shows the morph position";
}

TEST (AxisModulation, TheChoiceOfTargetsGivesTheSetKind)
{
    struct Case
    {
        std::vector<int> targets;
        bool position;
        int a, b, kind;
        bool wavetableFlag;
        bool build; // wait for the set (a nine-bank set of frame axes takes about a second)
    };
    const Case cases[] = {
        { { warp, stretch }, false, stretch, warp, 3, false, true }, // swapped: "stretch" goes first
        { { warp, 45 }, false, warp, 45, 3, false, false },
        { { warp, stretch, formant }, false, -1, -1, 0, true, true }, // a third target: regeneration as before
        { { 60 }, false, -1, -1, 0, true, true },                    // above 55
        { { warp, 45 }, true, -1, -1, 0, true, true },               // two with "position"
    };
    for (const auto& c : cases)
    {
        AxisRig rig;
        auto& p = *rig.p;
        for (int t : c.targets)
            p.setModDepth (0, t, 0.3f);
        if (c.position)
            p.setModDepth (0, 0, 0.3f);
        SCOPED_TRACE (testing::Message() << "targets " << c.targets.size() << " from " << c.targets[0]
                                         << (c.position ? " with position" : ""));
        rig.block (true);
        EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), c.a);
        EXPECT_EQ (p.wavetable.secondaryAxisTarget.load(), c.b);
        EXPECT_EQ (p.blockModulation.wavetableModulated, c.wavetableFlag);
        if (! c.build)
            continue;
        const auto& set = rig.settle();
        EXPECT_EQ (set.kind, c.kind) << c.targets[0] << " " << c.targets.size();
        if (c.kind == 3)
        {
            EXPECT_EQ (set.banks.size(), 9u);
            EXPECT_EQ (32 + 2 * set.axis1Param + set.axis1Engine, c.a);
            EXPECT_EQ (32 + 2 * set.axis2Param + set.axis2Engine, c.b);
            // Kind 3 shows axis 1; axis 2 follows the second target.
            rig.block();
            EXPECT_FLOAT_EQ (p.voiceRender.shownPosition(), p.voiceRender.axisPosition (0));
            const float v2 = std::clamp (set.axis2Center + lastAxisModulation (p, c.b), 0.0f, 1.0f);
            EXPECT_NEAR (p.voiceRender.axisPosition (1), fenkwave::axisPosition (v2, set.axis2First, set.axis2Step, 8) / 8.0f, 1.0e-5f);
        }
    }
}

TEST (AxisModulation, ProviderRefreshRebuildsOnlyForANewChoiceOrSpan)
{
    AxisRig rig;
    auto& p = *rig.p;
    rig.block (true);
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::none) << "no provider, no change";

    p.setModDepth (0, soft, 0.4f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::rebuild) << "a new choice";
    const int requests = p.tableGenerator.requestCount();
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::pads);
    EXPECT_EQ (p.tableGenerator.requestCount(), requests) << "the pad preview asks for no new set";

    fenktest::setPlain (p, "position", 0.7f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::rebuild) << "the frames were built at the old position";
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::pads);

    fenktest::setPlain (p, "lfo1_depth", 0.5f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::rebuild) << "a new span";
    EXPECT_NEAR (p.blockModulator.providerSum, 0.4f * 0.5f, 1.0e-6f);

    // With "position" modulated the banks do not depend on it.
    p.setModDepth (0, 0, 0.2f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::rebuild) << "the position flag is part of the choice";
    fenktest::setPlain (p, "position", 0.2f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::pads);

    p.setModDepth (0, soft, 0.0f);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::rebuild) << "back to plain regeneration";
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), -1);
    rig.block();
    EXPECT_EQ (p.blockModulator.providerRefresh, Refresh::none);
}

TEST (AxisModulation, PadProvidersReadTheOffsetOverTheRangeWidth)
{
    AxisRig rig;
    auto& p = *rig.p;
    p.setModDepth (0, cycle, 0.6f);
    p.setModDepth (0, jag, 0.4f);
    for (int b = 0; b < 4; ++b)
    {
        rig.block (b == 0);
        ASSERT_EQ (p.wavetable.primaryAxisTarget.load(), jag);
        ASSERT_EQ (p.wavetable.secondaryAxisTarget.load(), cycle);
        EXPECT_FLOAT_EQ (p.wavetable.primaryAxisOffset.load(), p.blockModulator.offsets[(size_t) jag]);
        EXPECT_FLOAT_EQ (p.wavetable.secondaryAxisOffset.load(), p.blockModulator.offsets[(size_t) cycle] / 7.0f)
            << "\"cycle\" spans 1..8";
    }
    EXPECT_NE (p.wavetable.secondaryAxisOffset.load(), 0.0f);

    // A set with axes comes with a pad preview for the editor.
    p.setModDepth (0, jag, 0.0f);
    rig.block();
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), cycle);
    EXPECT_EQ (p.wavetable.secondaryAxisOffset.load(), 0.0f);
    EXPECT_EQ (rig.settle().kind, 1);
    EXPECT_NE (p.tableGenerator.publishedPadPreview(), nullptr);
}

TEST (AxisModulation, LiteralTableInUseRegeneratesInstead)
{
    AxisRig rig;
    auto& p = *rig.p;
    std::vector<float> cycles (64 * 2048);
    for (size_t i = 0; i < cycles.size(); ++i)
        cycles[i] = std::sin ((float) (i % 2048) * 6.2831853f / 2048.0f);
    ASSERT_TRUE (p.tableGenerator.setLiteralTable (cycles.data(), cycles.size()));
    p.wavetable.literalTableActive = true;
    p.setModDepth (0, bright, 0.5f);
    rig.block (true);
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), bright) << "no engine plays the literal table yet";

    fenktest::setPlain (p, "shape", 6.0f); // "WAVE"
    rig.block();
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), -1);
    EXPECT_TRUE (p.blockModulation.wavetableModulated);
    EXPECT_EQ (rig.settle().kind, 0);
}

TEST (AxisModulation, PadPreviewFollowsTheAxisWhileAnEditorExists)
{
    AxisRig rig;
    auto& p = *rig.p;
    p.setModDepth (0, bright, 0.5f);
    rig.block (true);
    ASSERT_EQ (rig.settle().kind, 1);
    // Renders `blocks` blocks, then goes on until `wanted` previews have
    // come or five seconds have passed (the generator thread may be slow to
    // get a core on a loaded machine).
    auto previewsOver = [&] (int blocks, int wanted = 0)
    {
        // Blocks about 5 ms apart: the generator refreshes the preview at
        // most every 33 ms while the offset moves.
        int changes = 0;
        const float* last = p.tableGenerator.publishedPadPreview();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        for (int b = 0; b < blocks || (changes < wanted && std::chrono::steady_clock::now() < until); ++b)
        {
            rig.block();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            const float* now = p.tableGenerator.publishedPadPreview();
            changes += now != last ? 1 : 0;
            last = now;
        }
        return changes;
    };
    EXPECT_EQ (previewsOver (20), 0) << "no editor, no preview";
    p.environment.editorCreated = true;
    const int builds = p.tableGenerator.buildCount();
    const auto start = std::chrono::steady_clock::now();
    const int changes = previewsOver (60, 2);
    const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    EXPECT_GE (changes, 2);
    EXPECT_LE (changes, (int) (ms / 33.0) + 2);
    EXPECT_EQ (p.tableGenerator.buildCount(), builds) << "the preview is no table build";

    // A route that is not finite counts as none: back to a plain set, whose
    // preview stays.
    p.modEngine.depth[0][(size_t) bright] = std::numeric_limits<float>::quiet_NaN();
    rig.block();
    EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), -1);
    EXPECT_EQ (rig.settle().kind, 0);
    EXPECT_EQ (previewsOver (20), 0);
}
