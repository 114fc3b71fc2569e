// Similar presets benchmark: the info panel's nearest-six search over 5,000
// preset descriptors (one weighted distance per preset, then the six
// nearest), as the browser runs it on the message thread on every selection
// change once the descriptors are rendered. The descriptor cache lookups it
// also makes (one per preset) are not part of this figure.
//   fenk_bench_similar
#include "FenkBenchTiming.h"

#include "library/FenkPresetDescriptor.h"
#include "ui/browser/FenkPresetSimilar.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main()
{
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        portable scalar C++ (fenkfp::descriptorDistance), message thread\n");

    juce::Random random (7);
    const size_t dims = fenkfp::descriptorWeights().size();
    std::vector<std::vector<float>> library (5000, std::vector<float> (dims));
    for (auto& d : library)
        for (auto& v : d)
            v = random.nextFloat();
    std::vector<const std::vector<float>*> candidates;
    for (auto& d : library)
        candidates.push_back (&d);
    const auto target = library[1234];

    size_t found = 0;
    const double ms = bestMs (50, [&] { found = fenkbrowser::nearestDescriptors (target, candidates, 6).size(); });
    std::printf ("nearest %zu of %zu descriptors (%zu values) %8.3f ms best of 50\n", found, candidates.size(), dims, ms);
    return 0;
}
