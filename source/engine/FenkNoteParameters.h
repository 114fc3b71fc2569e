#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FenkNoteHandler.h"
#include "modulation/FenkResponseCurve.h"

#include <atomic>

// The parameters that note handling reads ("glidemode", "glidetime",
// "univoices", "unidetune", "uniwidth", "uniblend", "uniphase", "play_on"),
// taken through their response curves into the block state before the MIDI
// walk. Modulation offsets are added by the audio callback afterwards.
//
// Thread contract: bind on the message thread (before audio runs); read on
// the audio thread (lock-free raw value loads, no allocation).
class FenkNoteParameters
{
public:
    void bind (juce::AudioProcessorValueTreeState& state);

    // Fills the glide and unison fields and the PLAY flag; fields whose
    // parameter is missing keep their value.
    void read (FenkNoteBlockState& block, const fenkcurve::CurveBank& curves, double sampleRate) const noexcept;

    // 1 - exp (-1 / (t x fs)) with t limited to 0.001..2 s (a non-finite time
    // counts as the shortest).
    static double glideCoefficient (double glideSeconds, double sampleRate) noexcept;

private:
    const std::atomic<float>* glideMode = nullptr;
    const std::atomic<float>* glideTime = nullptr;
    const std::atomic<float>* unisonVoices = nullptr;
    const std::atomic<float>* unisonDetune = nullptr;
    const std::atomic<float>* unisonWidth = nullptr;
    const std::atomic<float>* unisonBlend = nullptr;
    const std::atomic<float>* unisonPhase = nullptr;
    const std::atomic<float>* playOn = nullptr;
};
