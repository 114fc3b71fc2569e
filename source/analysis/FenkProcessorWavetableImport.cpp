// Importing a wavetable file as the two engines' cycles: the timbre of engine
// A from its first cycle, of engine B from its last.
#include "processor/FenkAudioProcessor.h"
#include "analysis/FenkHarmonicAnalysis.h"
#include "analysis/FenkWavetableFile.h"
#include "library/FenkPresetLibrary.h"

#include <array>
#include <cmath>

bool FenkAudioProcessor::importWavetableCycles (const juce::File& file, juce::String* error)
{
    std::array<float, fenkwavetable::frameLength> a {}, b {};
    if (! loadWavetableCyclePair (file, a.data(), b.data(), error))
        return false;

    // The engines play tables built from their parameters again.
    wavetable.literalTableActive = false;

    FenkHarmonicAnalysis analysis;
    FenkEngineShape timbreA, timbreB;
    float airA = 0.0f, airB = 0.0f;
    analyseCycleHarmonics (analysis, timbreA, a.data(), &airA, 256, false, 0.0);
    analyseCycleHarmonics (analysis, timbreB, b.data(), &airB, 256, false, 0.0);
    applyEngineTimbre (timbreA, "");
    applyEngineTimbre (timbreB, "_b");

    const auto set = [this] (const char* id, float plainValue)
    {
        if (auto* param = parameters.getParameter (id))
            if (std::isfinite (plainValue))
                param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    };
    set ("air", airA);
    set ("air_b", airB);
    set ("engmode", 1.0f); // MIX

    std::copy (a.begin(), a.end(), wavetable.importedCycleA.begin());
    std::copy (b.begin(), b.end(), wavetable.importedCycleB.begin());
    wavetable.importedCyclesValid = true;

    setSourceFileRef (file.getFullPathName(), FenkPresetLibrary::hashSourceFile (file), "wavetable");
    tableGenerator.requestRegeneration();
    return true;
}
