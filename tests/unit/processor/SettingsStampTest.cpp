// The block's effect and POST parameter snapshots are the last block's while
// the settings stamp holds. Each writer of what those snapshots read must move
// the stamp: a writer that did not would leave the next blocks playing stale
// settings. Each row makes its write from the message thread while the
// instance is idle, then plays a note; the output and both records must match,
// bit for bit and block after block, a processor that takes fresh snapshots
// every block and had the same write.
#include <gtest/gtest.h>

#include "support/FenkBlockRender.h"
#include "support/FenkProcessorTestUtils.h"
#include "processor/FenkAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace bt = fenkblocktarget;

const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";

// A record's fields through its field table, as raw bytes (padding left out).
template <typename Record, typename Fields>
std::string fieldBytes (const Record& r, const Fields& fields)
{
    std::string bytes;
    for (const auto& f : fields)
    {
        const size_t size = f.kind == fenkparams::FieldKind::boolean ? sizeof (bool) : 4;
        bytes.append (reinterpret_cast<const char*> (&r) + f.offset, size);
    }
    return bytes;
}

// The host's way: the value, then the listeners, as a plug-in wrapper passes
// an automation point on.
void automate (FenkAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    const float v = param->convertTo0to1 (plain);
    param->setValue (v);
    param->sendValueChangedMessageToListeners (v);
}

// The state tree's way (undo, redo and state loads write the PARAM child).
void writeParamChild (FenkAudioProcessor& p, const char* id, float plain)
{
    auto child = p.parameters.state.getChildWithProperty ("id", juce::String (id));
    ASSERT_TRUE (child.isValid()) << id;
    child.setProperty ("value", plain, &p.undoManager);
}

void reverbAndLimiterOn (FenkAudioProcessor& p)
{
    p.setFxBypass (fenkfx::typeReverb, false, nullptr);
    p.setPostBypass (3, false, nullptr);
}

struct Writer
{
    const char* name;
    std::function<void (FenkAudioProcessor&)> setUp; // before prepare, both processors
    std::function<void (FenkAudioProcessor&)> write; // while idle
};

struct Render
{
    std::vector<float> out;
    std::vector<std::string> fx, post; // each block's records
    uint64_t reused = 0;
};

constexpr int blockSize = 64, blocks = 60, writeBlock = 20, noteBlock = 24;

// Both renders give the same samples bit for bit, and the note sounded.
void expectSameSamples (const std::vector<float>& a, const std::vector<float>& b, const char* name)
{
    ASSERT_EQ (a.size(), b.size()) << name;
    float peak = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
    {
        uint32_t x, y;
        std::memcpy (&x, &a[i], sizeof (x));
        std::memcpy (&y, &b[i], sizeof (y));
        ASSERT_EQ (x, y) << name << ": block " << i / (2 * blockSize) << ", sample " << i % blockSize;
        peak = std::max (peak, std::abs (a[i]));
    }
    EXPECT_GT (peak, 0.0f) << name << ": the note sounded";
}

Render render (const Writer& w, bool reuse)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setNonRealtime (true); // every block has its tables
    p->restState.restPathEnabled = reuse;
    p->blockModulator.visitEveryTarget = ! reuse;
    reverbAndLimiterOn (*p);
    if (w.setUp)
        w.setUp (*p);
    p->prepareToPlay (48000.0, blockSize);
    Render r;
    r.out = fenktest::renderBlocks (*p, blockSize, blocks, [&] (int block, juce::MidiBuffer& midi)
    {
        if (block > 0)
        {
            r.fx.push_back (fieldBytes (p->fxParams, fenkfx::fxParamFields()));
            r.post.push_back (fieldBytes (p->post.params, fenkpost::postParamFields()));
        }
        if (block == writeBlock)
            w.write (*p);
        if (block == noteBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 5);
    });
    r.reused = p->restState.fxSnapshotMemo.reused + p->restState.postSnapshotMemo.reused;
    return r;
}
} // namespace

TEST (SettingsStamp, EveryWriterOfTheSnapshotsIsHeardInTheNextBlock)
{
    const Writer writers[] = {
        { "an effect parameter set as the editor sets it", nullptr,
          [] (FenkAudioProcessor& p) { fenktest::setPlain (p, "fxReverb_size", 0.95f); } },
        { "an effect parameter automated by the host", nullptr,
          [] (FenkAudioProcessor& p) { automate (p, "fxReverb_mix", 0.9f); } },
        { "a POST parameter set as the editor sets it", nullptr,
          [] (FenkAudioProcessor& p) { fenktest::setPlain (p, "postLim_drive", 12.0f); } },
        { "a POST parameter automated by the host", nullptr,
          [] (FenkAudioProcessor& p) { automate (p, "postImg_width", 1.8f); } },
        { "an effect parameter written in the state tree (undo, redo)", nullptr,
          [] (FenkAudioProcessor& p) { writeParamChild (p, "fxReverb_damp", 0.05f); } },
        { "an undo of an effect parameter",
          [] (FenkAudioProcessor& p)
          {
              p.undoManager.beginNewTransaction();
              writeParamChild (p, "fxReverb_size", 0.9f);
              p.undoManager.beginNewTransaction();
          },
          [] (FenkAudioProcessor& p) { ASSERT_TRUE (p.undoManager.undo()); } },
        { "a state loaded with other effect settings", nullptr,
          [] (FenkAudioProcessor& p)
          {
              FenkAudioProcessor other;
              reverbAndLimiterOn (other);
              fenktest::setPlain (other, "fxReverb_size", 0.2f);
              fenktest::setPlain (other, "fxReverb_mix", 1.0f);
              fenktest::setPlain (other, "postLim_ceiling", -9.0f);
              juce::MemoryBlock blob;
              other.getStateInformation (blob);
              p.setStateInformation (blob.getData(), (int) blob.getSize());
          } },
        { "a response curve set on an effect parameter", nullptr,
          [] (FenkAudioProcessor& p) { ASSERT_TRUE (p.curveBank.setCurveText ("fxReverb_mix", tent, false)); } },
        { "a response curve set on a POST parameter", nullptr,
          [] (FenkAudioProcessor& p) { ASSERT_TRUE (p.curveBank.setCurveText ("postImg_width", tent, false)); } },
        { "a response curve cleared",
          [] (FenkAudioProcessor& p) { ASSERT_TRUE (p.curveBank.setCurveText ("fxReverb_mix", tent, false)); },
          [] (FenkAudioProcessor& p) { p.curveBank.clearCurve ("fxReverb_mix"); } },
    };
    for (const auto& w : writers)
    {
        const auto fresh = render (w, false);
        const auto kept = render (w, true);
        expectSameSamples (fresh.out, kept.out, w.name);
        ASSERT_FALSE (HasFatalFailure());
        for (size_t b = 0; b < fresh.fx.size(); ++b)
        {
            ASSERT_EQ (fresh.fx[b], kept.fx[b]) << w.name << ": effect record after block " << b;
            ASSERT_EQ (fresh.post[b], kept.post[b]) << w.name << ": POST record after block " << b;
        }
        // The write changed a record (so that the row says something), the
        // kept path reused records, and the fresh one never did.
        EXPECT_NE (fresh.fx[writeBlock - 1] + fresh.post[writeBlock - 1], fresh.fx[writeBlock] + fresh.post[writeBlock])
            << w.name;
        EXPECT_GT (kept.reused, 0u) << w.name;
        EXPECT_EQ (fresh.reused, 0u) << w.name;
    }
}

// The block modulation walks, per active slot, only the targets it found with
// a depth, while no depth has been stored since it looked. Each row stores
// depths one way while idle (a slot's LFO running, as in the default patch);
// the output and every block's offsets must match the walk over every slot
// and target that had the same store.
namespace
{
struct RouteWriter
{
    const char* name;
    std::function<void (FenkAudioProcessor&)> setUp; // before prepare, both processors
    std::function<void (FenkAudioProcessor&)> write; // while idle
};

struct RouteRender
{
    std::vector<float> out;
    std::vector<std::vector<float>> offsets; // each block's
};

void lfoInSlots (FenkAudioProcessor& p)
{
    for (int s : { 0, 1 })
    {
        p.modEngine.slots[(size_t) s].sourceType = talven::sourceLfo;
        p.modEngine.active[(size_t) s] = true;
    }
    fenktest::setPlain (p, "lfo1_depth", 1.0f);
    fenktest::setPlain (p, "lfo1_rate", 0.6f);
    fenktest::setPlain (p, "lfo2_depth", 1.0f);
}

void routeCutoffAndPitch (FenkAudioProcessor& p)
{
    p.setModDepth (0, 1, 0.5f);  // cutoff
    p.setModDepth (0, 6, 0.05f); // pitch
}

RouteRender renderRoutes (const RouteWriter& w, bool everyTarget)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setNonRealtime (true);
    p->restState.restPathEnabled = ! everyTarget;
    p->blockModulator.visitEveryTarget = everyTarget;
    lfoInSlots (*p);
    if (w.setUp)
        w.setUp (*p);
    p->prepareToPlay (48000.0, blockSize);
    RouteRender r;
    r.out = fenktest::renderBlocks (*p, blockSize, blocks, [&] (int block, juce::MidiBuffer& midi)
    {
        if (block > 0)
            r.offsets.emplace_back (p->blockModulator.offsets.begin(), p->blockModulator.offsets.end());
        if (block == writeBlock)
            w.write (*p);
        if (block == noteBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 5);
    });
    return r;
}
} // namespace

TEST (SettingsStamp, EveryDepthStoreReachesTheRouteWalk)
{
    const RouteWriter writers[] = {
        { "a route added as the editor adds it", nullptr, [] (FenkAudioProcessor& p) { routeCutoffAndPitch (p); } },
        { "a route added to a second slot", routeCutoffAndPitch,
          [] (FenkAudioProcessor& p) { p.setModDepth (1, 1, -0.4f); } },
        { "a route's depth set to 0", routeCutoffAndPitch, [] (FenkAudioProcessor& p) { p.setModDepth (0, 1, 0.0f); } },
        { "a depth stored straight into the matrix", nullptr,
          [] (FenkAudioProcessor& p) { p.modEngine.depth[0][6] = 0.05f; } },
        { "a route from one slot to another's rate", routeCutoffAndPitch,
          [] (FenkAudioProcessor& p) { p.setModDepth (1, 70, 0.5f); } },
        { "that route removed again",
          [] (FenkAudioProcessor& p)
          {
              routeCutoffAndPitch (p);
              p.setModDepth (1, 70, 0.5f);
          },
          [] (FenkAudioProcessor& p) { p.setModDepth (1, 70, 0.0f); } },
        { "the routes into a slot's keys cleared",
          [] (FenkAudioProcessor& p)
          {
              routeCutoffAndPitch (p);
              p.setModDepth (1, 70, 0.5f);
          },
          [] (FenkAudioProcessor& p) { p.clearModSlotRoutes (0); } },
        { "a slot's own routes cleared", routeCutoffAndPitch,
          [] (FenkAudioProcessor& p) { p.modEngine.clearSlotRoutes (0); } },
        { "a slot copied onto another", routeCutoffAndPitch, [] (FenkAudioProcessor& p) { p.copyModSlot (0, 1); } },
        { "a target's routes cleared in every slot", routeCutoffAndPitch,
          [] (FenkAudioProcessor& p) { p.modEngine.clearTargetRoutes (6); } },
        { "FILTER 2's routes removed",
          [] (FenkAudioProcessor& p)
          {
              p.addFilter2();
              p.setModDepth (0, bt::f2Cutoff, 0.6f);
          },
          [] (FenkAudioProcessor& p) { p.removeFilter2Routes (nullptr); } },
        { "routings loaded with a state", nullptr,
          [] (FenkAudioProcessor& p)
          {
              FenkAudioProcessor other;
              lfoInSlots (other);
              routeCutoffAndPitch (other);
              other.saveModRoutingsToState (nullptr);
              juce::MemoryBlock blob;
              other.getStateInformation (blob);
              p.setStateInformation (blob.getData(), (int) blob.getSize());
          } },
    };
    for (const auto& w : writers)
    {
        const auto every = renderRoutes (w, true);
        const auto routed = renderRoutes (w, false);
        expectSameSamples (every.out, routed.out, w.name);
        ASSERT_FALSE (HasFatalFailure());
        for (size_t b = 0; b < every.offsets.size(); ++b)
            ASSERT_EQ (0, std::memcmp (every.offsets[b].data(), routed.offsets[b].data(), every.offsets[b].size() * sizeof (float)))
                << w.name << ": offsets after block " << b;
        // The store changed what the block modulation gives (so that the row
        // says something): the reference's offsets right after it differ
        // from a run without it.
        RouteWriter unwritten = w;
        unwritten.write = [] (FenkAudioProcessor&) {};
        const auto without = renderRoutes (unwritten, true);
        bool differs = false;
        for (size_t b = writeBlock; b < every.offsets.size() && ! differs; ++b)
            differs = std::memcmp (every.offsets[b].data(), without.offsets[b].data(), every.offsets[b].size() * sizeof (float)) != 0;
        EXPECT_TRUE (differs) << w.name;
    }
}
