#include "processor/FenkAudioProcessor.h"

// The plug-in entry point: the VST3 client and the standalone wrapper both
// create the processor through it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FenkAudioProcessor();
}
