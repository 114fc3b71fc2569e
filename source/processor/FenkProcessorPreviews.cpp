// The processor's preview operations (message thread); their audio side is
// FenkPreviewPlayer::mixInto and FenkPreviewSequencer::process, called from
// the audio callback.
#include "processor/FenkAudioProcessor.h"

namespace
{
// The note C3, at which a wavetable preview plays.
constexpr double wavetablePreviewHz = 130.81;
} // namespace

bool FenkAudioProcessor::previewSampleFile (const juce::File& file)
{
    return previewPlayer.loadFile (previewFormats, file);
}

bool FenkAudioProcessor::previewWavetable (const juce::File& file)
{
    std::vector<std::vector<float>> frames;
    const int count = stateHooks.loadWavetableFrames ? stateHooks.loadWavetableFrames (file, frames) : 0;
    if (count <= 0)
    {
        stopPreview();
        return false;
    }
    return previewPlayer.loadWavetable (frames, wavetablePreviewHz);
}

bool FenkAudioProcessor::startPreview()
{
    return previewPlayer.start();
}

void FenkAudioProcessor::stopPreview()
{
    previewPlayer.stop();
}

bool FenkAudioProcessor::setPreviewSequence (const std::vector<FenkPreviewSequencer::Note>& pattern, bool loop,
                                             double tempoBpm)
{
    return previewSequencer.setSequence (pattern, loop, tempoBpm);
}
