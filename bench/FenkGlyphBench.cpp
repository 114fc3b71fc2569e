// Preset glyph benchmark: the cost of one glyph (engine presets with and
// without a modulated range, a literal-table preset), of one descriptor and
// of the similarity map's projection of a list of descriptors.
//   fenk_bench_glyph [map presets]
// Runs with its own temporary HOME, so the processor's settings file never
// touches the user's.
#include "FenkBenchHome.h"
#include "FenkBenchTiming.h"
#include "library/FenkPresetGlyph.h"
#include "library/FenkSimilarityMap.h"
#include "processor/FenkAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>

namespace
{
// Builds preset XML from id and value pairs by way of a ParamMap. An id given twice keeps its last
// value.
std::unique_ptr<juce::XmlElement> preset (std::initializer_list<std::pair<const char*, double>> params)
{
    fenkfp::ParamMap map;
    for (const auto& [id, value] : params)
        map[id] = value;
    return fenkfp::presetXmlFromParams (map);
}
} // namespace

// The three presets are built first, then each is rendered through the same builder and workspace.
// The modulated one also supplies the input for the descriptor timing, while the map timing uses
// random vectors and no presets.
int main (int argc, char** argv)
{
    // Text that atoi cannot parse gives 0 and is raised to 2, so the projection has at least two
    // rows to compare.
    const int mapPresets = argc > 1 ? std::max (2, std::atoi (argv[1])) : 500;
    // Declared outside the inner scope so that it is set up before the processor exists and is
    // torn down only after the processor and JUCE are gone.
    const FenkBenchHome home;
    {
        // Must come before the processor: locals are destroyed in reverse order, so JUCE shuts
        // down last in this scope.
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<FenkAudioProcessor>();
        const auto& tree = processor->parameters;
        FenkCycleBuilder builder;
        fenkfp::SpectrumWorkspace workspace;

        auto still = preset ({ { "engmode", 1.0 }, { "shape", 0.0 }, { "shape_b", 3.0 }, { "position", 0.4 } });
        // The same four values as the preset at rest, so the difference between the two timings
        // comes from the two added values and the routes below.
        auto moving = preset ({ { "engmode", 1.0 }, { "shape", 0.0 }, { "shape_b", 3.0 }, { "position", 0.4 },
                                { "shapeinf", 0.3 }, { "lfo1_depth", 0.8 } });
        // The new element belongs to its parent, so this raw pointer is valid only as long as
        // moving is.
        auto* routes = moving->createNewChildElement ("modRoutings");
        for (const char* target : { "position", "shapeinf", "shapeinf_b" })
        {
            auto* r = routes->createNewChildElement ("r");
            r->setAttribute ("lfo", 0);
            r->setAttribute ("tgt", target);
            r->setAttribute ("depth", 0.5);
        }
        // 131072 floats are 64 rows of 2048. Row 0 sweeps the sine through about 6.14 radians,
        // just short of one cycle, and each later row adds as much again, so no two rows are
        // alike.
        std::vector<float> table (131072);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::sin ((float) (i % 2048) * 0.003f * (float) (1 + i / 2048));
        auto literal = preset ({ { "position", 0.5 } });
        literal->createNewChildElement ("FenkLiteralTable")
            ->setAttribute ("data", juce::Base64::toBase64 (table.data(), table.size() * sizeof (float)));

        // The pairs only borrow the elements; the unique_ptrs above keep them alive through the
        // loop.
        for (const auto& [name, root] : { std::pair<const char*, juce::XmlElement*> { "engine glyph, at rest", still.get() },
                                          { "engine glyph, modulated", moving.get() },
                                          { "literal-table glyph", literal.get() } })
        {
            const double ms = bestMs (20, [&] { fenkfp::renderGlyph (*root, tree, builder, workspace); });
            std::printf ("%-28s %8.3f ms\n", name, ms);
        }

        // The map and the glyph are made once, outside the timed lambda, so reading parameters and
        // rendering do not count towards the descriptor.
        const auto map = fenkfp::readParamMap (*moving);
        const auto glyph = fenkfp::renderGlyph (*moving, tree, builder, workspace);
        const double descMs = bestMs (50, [&] { fenkfp::extractDescriptor (map, tree, {}, glyph.bandValues()); });
        std::printf ("%-28s %8.3f ms\n", "descriptor", descMs);

        // A fixed seed gives the same vectors on each run for a given preset count.
        juce::Random random (7);
        std::vector<std::vector<float>> list ((size_t) mapPresets, std::vector<float> (110));
        for (auto& d : list)
            for (auto& v : d)
                v = random.nextFloat();
        const double pcaMs = bestMs (3, [&] { fenkfp::computePca (list, nullptr, nullptr); });
        std::printf ("map of %d presets          %8.3f ms\n", mapPresets, pcaMs);
    }
    return 0;
}
