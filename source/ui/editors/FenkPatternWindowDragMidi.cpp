// The pattern window's MIDI export behind the DRAG MIDI handle. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editors/FenkPatternMidiExport.h"

void FenkPatternWindow::exportMidiAndDrag()
{
    if (processor == nullptr)
        return;
    const auto monitor = processor->getPlayMonitor();
    std::vector<int> chord;
    for (int i = 0; i < juce::jlimit (0, (int) monitor.heldNotes.size(), (int) monitor.heldCount); ++i)
        chord.push_back (monitor.heldNotes[(size_t) i]);
    // The tempo the audio callback last saw (a plain read of a double it
    // refreshes every block); none yet or a broken host means 120.
    const double tempo = processor->tempoState.hostBpm;

    const auto render = fenkpat::renderPatternPass (editSettings, editPattern, editLanes, chord, tempo);
    if (render.notes.empty())
        return;
    const auto root = midiExportRoot == juce::File() ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                     : midiExportRoot;
    const auto folder = fenkpat::privateExportFolder (root);
    if (folder == juce::File())
        return;
    const auto file = folder.getChildFile (fenkpat::midiExportFileName);
    if (! fenkpat::replaceFileWith (file, fenkpat::patternMidiFileBytes (render)))
        return;
    if (onExternalFileDrag)
        onExternalFileDrag (file);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &dragMidiHandle);
}
