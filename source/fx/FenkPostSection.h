#pragma once

// Everything of the POST section that the processor owns, held by value: the
// chain, the limiter, the master crossfade, the bypass flags, the stored EQ
// text, the block's POST record and EQ band modulation, and the parameter
// sources of the snapshot.
//
// Thread contract:
// - message thread: bindParameters, attachTo, loadFromTree, setBypass, setPre,
//   setOrder, setEqModel, eqModelText, storeEqModelTo, and the state listener;
// - audio thread: prepare, beginBlock, runPass, runLimiter, clearAfterNonFinite.
// Flags cross as atomics read once per block; the EQ model goes through the EQ
// stage's wait-free mailbox; the stored text is swapped as a whole string. An
// undo or redo of the stored "postEq" text makes that text the setting again.

#include "fx/FenkPostChain.h"
#include "fx/FenkPostLimiter.h"
#include "fx/FenkPostSnapshot.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

namespace fenkpost
{
class PostSection : private juce::ValueTree::Listener
{
public:
    PostSection();
    ~PostSection() override;

    // Message thread ---------------------------------------------------------
    // Resolves the raw value pointers of the 21 POST parameters.
    void bindParameters (juce::AudioProcessorValueTreeState& state);
    // Follows "postMasterBypass" on the state tree (undo, redo, host edits) and
    // reloads all POST keys when the tree is replaced. The tree object must
    // outlive this section (the processor's own state).
    void attachTo (juce::ValueTree& state);
    // Reads every POST key of the state into the engine; fades are not touched.
    void loadFromTree (const juce::ValueTree& state);
    // Stage 0..2 the chain stages, 3 the limiter; other stages are ignored.
    void setBypass (int stage, bool bypassed, juce::ValueTree& state, juce::UndoManager* undo);
    void setPre (int stage, bool pre, juce::ValueTree& state, juce::UndoManager* undo);
    void setOrder (const int (&order)[3], juce::ValueTree& state, juce::UndoManager* undo);
    // Makes the text the EQ setting; with an undo manager it also becomes the
    // "postEq" child's "model" (one undoable step).
    void setEqModel (const juce::String& text, juce::ValueTree& state, juce::UndoManager* undo);
    juce::String eqModelText() const;
    void storeEqModelTo (juce::ValueTree& tree, juce::UndoManager* undo) const;
    bool isLimiterBypassed() const noexcept { return limiterBypassed.load(); }
    bool isMasterBypassRequested() const noexcept { return requestedMasterBypass.load(); }

    // Audio thread -----------------------------------------------------------
    void prepare (double sampleRate, int maxBlock, void* tapUser, MonoTap postEqTap, MonoTap preEqTap, StereoTap scopeTap);
    // Block start: copies the master bypass and snapshots the parameters
    // (through curved, raw pointer -> value). Modulation may then change params
    // and the three EQ modulation arrays before the passes run.
    template <typename Curved>
    void beginBlock (Curved&& curved) noexcept
    {
        postMasterBypassed = requestedMasterBypass.load (std::memory_order_acquire);
        params = snapshot (curved);
    }
    // The same with a record already taken (a snapshot that still holds).
    void beginBlock (const PostParams& snapshotTaken) noexcept
    {
        postMasterBypassed = requestedMasterBypass.load (std::memory_order_acquire);
        params = snapshotTaken;
    }
    // A fresh POST record from the bound parameters.
    template <typename Curved>
    PostParams snapshot (Curved&& curved) const noexcept
    {
        return snapshotPostParams (sources, curved);
    }
    // pass 1 before the rack (firstPass true), pass 0 after it.
    void runPass (int pass, juce::AudioBuffer<float>& buffer, int numChannels, bool firstPass) noexcept;
    LimiterParams limiterParams() const noexcept;
    // inputSilent and the result: see Limiter::process.
    bool runLimiter (float* left, float* right, int n, bool inputSilent = false) noexcept;
    // After a non-finite voice sum: clear the chain and the limiter, align the master fade.
    void clearAfterNonFinite() noexcept;

    PostChain chain;
    Limiter limiter;
    PostMasterFade master;
    bool postMasterBypassed = false;      // audio thread's copy of the master bypass
    std::atomic<bool> limiterDelta { false }; // the editor's DELTA switch (not saved)
    PostParams params;                    // the block's record
    float eqFreqMod[kModulatedEqBands] {}; // octaves
    float eqGainMod[kModulatedEqBands] {}; // dB
    float eqQMod[kModulatedEqBands] {};    // octaves
    double sampleRate = 44100.0;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    bool isEqChild (const juce::ValueTree& tree) const;
    void followStoredStageKey (const juce::ValueTree& tree, const juce::Identifier& property);
    void followStoredEqText (const juce::String& text);
    void setEqText (const juce::String& text);

    std::atomic<bool> requestedMasterBypass { false };
    std::atomic<bool> limiterBypassed { true };
    PostParamSources sources;
    std::shared_ptr<const juce::String> eqText; // swapped with std::atomic_load/atomic_store
    juce::ValueTree* attached = nullptr;
};
} // namespace fenkpost
