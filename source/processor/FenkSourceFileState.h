#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The patch's source file reference and embedded file
// (source/processor/FenkProcessorAccessors.cpp). sourcePath and sourceName
// are exchanged atomically (std::atomic_load / std::atomic_store); read them
// through sourceFilePath() and sourceFileName().
struct FenkSourceFileState
{
    juce::String sourceFileHash, sourceFileKind;
    juce::MemoryBlock sourceFileData;
    std::shared_ptr<const juce::String> sourcePath;   // see sourceFilePath()
    std::shared_ptr<const juce::String> sourceName;   // see sourceFileName()
};
