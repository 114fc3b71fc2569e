#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace fenkfp
{
// One short English phrase per descriptor dimension, saying what a larger
// value means ("brighter", "longer amp attack", "REVERB on"); the similarity
// map labels its axes with them. Phrase i belongs to dimension i and to
// weight i of descriptorWeights, so a change of the descriptor's layout
// changes this list in step. Built once per process; any thread may read it.
const std::vector<juce::String>& dimensionPhrases();
} // namespace fenkfp
