#pragma once

// POST stage 1 (EQ): up to 16 gliding biquads in series (band mode) or a
// minimum-phase FIR of the drawn curve run by a juce::dsp::Convolution (drawn
// mode), then the output gain.
//
// Thread contract: prepare, process and reset run on the audio thread (prepare
// may allocate). setModel runs on the message thread: it publishes a copy of
// the model through a wait-free mailbox that process picks up at its next
// block start, and builds the drawn filter's response on the calling thread.
// The response reaches the convolution through a second mailbox: JUCE 7's
// Convolution::loadImpulseResponse shares unguarded state with process(), so
// only the audio thread calls it; the convolution then prepares the new
// response on its own thread and crossfades to it without blocking.

#include "fx/FenkEqModel.h"
#include "fx/FenkPostCompressor.h"
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <memory>

namespace fenkpost
{
class EqStage
{
public:
    EqStage();
    ~EqStage();

    void prepare (double sampleRate, int maxBlock);
    // freqMod, gainMod, qMod: modulation of bands 1..8 (octaves, dB, octaves) or null.
    void process (float* left, float* right, int n, float outDb,
                  const float* freqMod, const float* gainMod, const float* qMod) noexcept;
    void reset() noexcept;

    // Message thread: makes a model the stage's setting (see the thread contract).
    void setModel (const FenkEqModel& newModel);
    // The model the audio thread filters with. Audio thread (or while audio is stopped).
    const FenkEqModel& currentModel() const noexcept { return model; }

    // Builds the drawn-curve response from a model's table and publishes it for
    // the convolution. Allocates; never on the audio thread.
    void rebuildDrawnFilter (const FenkEqModel& source);

    // The 4096-tap minimum-phase response of a drawn table at a sample rate.
    static std::vector<float> drawnImpulseResponse (const std::array<float, kEqTableSize>& table, double sampleRate);

    // Coefficients band slot i currently filters with (left channel).
    const BiquadCoeffs& slotCoeffs (int i) const noexcept { return slots[(size_t) i].coeffsL; }
    bool slotActive (int i) const noexcept { return slots[(size_t) i].active; }

private:
    struct Slot
    {
        LinearSmoother frequency, gain, q;
        int type = eqPeak;
        bool active = false;
        BiquadCoeffs coeffsL;
        float stateL[2] {};
        BiquadCoeffs coeffsR;
        float stateR[2] {};
    };

    struct Response
    {
        juce::AudioBuffer<float> buffer;
        double rate = 44100.0;
    };

    void takePendingModel() noexcept;
    void takePendingResponse() noexcept;
    void processBands (float* left, float* right, int n,
                       const float* freqMod, const float* gainMod, const float* qMod) noexcept;
    void processDrawn (float* left, float* right, int n) noexcept;

    LinearSmoother outGain;
    bool started = false;
    double sampleRate = 44100.0;
    // The rate the drawn response is built for, read by setModel on the message thread.
    std::atomic<double> drawnRate { 44100.0 };
    FenkEqModel model;
    std::array<Slot, kMaxEqBands> slots;
    juce::dsp::Convolution convolution;
    bool convolutionPrepared = false;
    int maxBlockSize = 0;
    std::vector<float> monoCopy;

    // Mailbox: the message thread puts a model into pending; the audio thread
    // takes it (only while spent is empty), copies it and leaves the object in
    // spent, which the message thread frees on its next publish.
    std::atomic<FenkEqModel*> pending { nullptr };
    std::atomic<FenkEqModel*> spent { nullptr };
    // The same hand-over for drawn-filter responses.
    std::atomic<Response*> pendingResponse { nullptr };
    std::atomic<Response*> spentResponse { nullptr };
};
} // namespace fenkpost
