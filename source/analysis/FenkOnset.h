#pragma once

#include "analysis/FenkSampleAudio.h"

namespace FenkSampleImport
{
// Start of the first 5 ms frame (hop 2.5 ms) of the mono signal whose mean
// square reaches 5% of the loudest 50 ms frame's; 0 when none does. Pure.
int32_t findOnsetSample (const SampleAudio& audio, double sampleRate);

// A very fast attack the frame analysis cannot resolve: 0.001 s when a 3 ms
// window reaches half of peakLevel (an RMS on the samples' scale) within
// 1.2 ms of the onset, 0.002 s within 6 ms, else 0 (not fast). Pure.
float detectFastAttack (const SampleAudio& audio, double sampleRate, int32_t onsetSample, float peakLevel);
} // namespace FenkSampleImport
