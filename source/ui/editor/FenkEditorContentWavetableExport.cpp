// FenkEditorContent: EXPORT. The 64 cycles the wavetable display shows are
// copied when the button is pressed and written, after the asynchronous
// save chooser, as a mono 32-bit float WAV with a "clm " chunk (the file
// layout is fenkwavetable::buildWavetableWav's). Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "analysis/FenkWavetableExport.h"
#include "analysis/FenkWavetableFile.h"
#include "engine/FenkTableBank.h"
#include "library/FenkRememberedFolders.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <cmath>

namespace
{
// The bank a strip set stands on for its axis (value - first) / step; 0 for
// a step of 0 or an index that is not finite or negative.
size_t axisBank (float value, float first, float step, size_t numBanks)
{
    const float index = (value - first) / step;
    if (numBanks == 0 || ! std::isfinite (index) || index < 0.0f)
        return 0;
    return std::min ((size_t) std::lround (index), numBanks - 1);
}
} // namespace

const float* FenkEditorContent::displayedCycle (const FenkTableSet& set, int frame) const
{
    frame = juce::jlimit (0, fenktable::numFrames - 1, frame);
    if (set.kind != 0)
        if (const float* live = processor.liveTable())
            return live + (size_t) frame * fenktable::cycleSize;
    size_t bank = 0;
    if (set.kind == 2)
        bank = axisBank (set.axis1Center, set.axis1First, set.axis1Step, set.banks.size());
    else if (set.kind == 3)
        bank = axisBank (set.axis2Center, set.axis2First, set.axis2Step, set.banks.size());
    return set.banks[bank].mainFrame (frame);
}

std::vector<float> FenkEditorContent::captureExportFrames() const
{
    std::vector<float> frames;
    const auto* set = processor.tableGenerator.publishedTables();
    if (set == nullptr || set->banks.empty())
        return frames;
    frames.reserve ((size_t) fenkwavetable::exportFrames * fenkwavetable::cycleLength);
    for (int f = 0; f < fenkwavetable::exportFrames; ++f)
    {
        const float* cycle = displayedCycle (*set, f);
        frames.insert (frames.end(), cycle, cycle + fenkwavetable::cycleLength);
    }
    return frames;
}

std::unique_ptr<juce::FileChooser> FenkEditorContent::makeWavetableExportChooser (const juce::File& start)
{
    return std::make_unique<juce::FileChooser> ("Export Wavetable (Vital / Serum WAV)", start, "*.wav");
}

juce::File FenkEditorContent::wavetableExportStartFile() const
{
    // A leading "~" would make getChildFile read a home folder; a leading
    // "." a hidden file.
    auto name = juce::File::createLegalFileName (presetLibrary.loadedPresetMeta.name.trim()).trimCharactersAtStart ("~. ");
    if (name.isEmpty())
        name = "Fenk";
    return fenkfolders::rememberedFolder ("exportDir").getChildFile (name + ".wav");
}

void FenkEditorContent::exportWavetable()
{
    auto frames = std::make_shared<const std::vector<float>> (captureExportFrames());
    if (frames->empty())
        return;   // no table yet
    exportChooser = makeWavetableExportChooser (wavetableExportStartFile());
    juce::Component::SafePointer<FenkEditorContent> self (this);
    FenkDialogs::launchFileChooser (*exportChooser,
                                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                    [self, frames] (const juce::FileChooser& chooser) {
                                        if (self != nullptr)
                                            self->exportWavetableToFile (chooser, frames);
                                    });
}

void FenkEditorContent::exportWavetableToFile (const juce::FileChooser& chooser,
                                               std::shared_ptr<const std::vector<float>> frames)
{
    exportWavetableToChosenFile (chooser.getResult(), std::move (frames));
}

void FenkEditorContent::exportWavetableToChosenFile (const juce::File& chosen,
                                                     std::shared_ptr<const std::vector<float>> frames)
{
    if (chosen == juce::File() || frames == nullptr || frames->empty())
        return;   // cancelled
    const bool renamed = ! chosen.hasFileExtension ("wav");
    const auto target = renamed ? chosen.withFileExtension ("wav") : chosen;
    fenkfolders::rememberFolder ("exportDir", target);

    juce::Component::SafePointer<FenkEditorContent> self (this);
    auto write = [self, target, frames] {
        if (self != nullptr && ! fenkwavetable::writeWavetableWav (target, *frames))
            FenkDialogs::showWriteError (self->dialogParent(), "EXPORT FAILED", target, "write");
    };
    // The chooser asked about the name as typed: a name that only now ends
    // in .wav could silently replace another file.
    if (! renamed || ! target.exists())
    {
        write();
        return;
    }
    FenkDialogs::askOverwrite (dialogParent(), "OVERWRITE FILE?",
                               "Overwrite existing file " + target.getFileName().quoted() + "?", write);
}
