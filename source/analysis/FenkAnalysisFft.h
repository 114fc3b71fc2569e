#pragma once

#include <juce_dsp/juce_dsp.h>

namespace FenkSampleImport
{
// Process-wide FFT engines of the sample analysis, one per order (3..16),
// created on first use (thread-safe one-time initialisation) and never rebuilt.
//
// Thread contract: JUCE's fallback engine is not safe for concurrent
// transforms on one object, so these engines belong to the sample analysis,
// which runs on the message thread only. Any other thread (the LISTEN worker)
// keeps its own juce::dsp::FFT objects.
//
// Returns nullptr for an order outside 3..16.
const juce::dsp::FFT* sharedFft (int order);
} // namespace FenkSampleImport
