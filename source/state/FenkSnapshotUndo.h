#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

// Undo steps of changes that replace much of the sound at once (a preset
// load, a section apply, a sample import): the step holds the full state
// before and after, each packed once and shared by reference count, and
// restores one or the other. Message thread.
namespace fenksnap
{
// One state tree as single-line XML text, deflated with zlib framing
// (level 6). Never changed after packing.
struct Packed
{
    juce::MemoryBlock bytes;
};

// An invalid tree packs to an empty block.
std::shared_ptr<const Packed> pack (const juce::ValueTree& tree);
// An empty block or text that does not parse gives an invalid tree.
juce::ValueTree unpack (const Packed& packed);
// Same size and same bytes.
bool sameBytes (const Packed& a, const Packed& b) noexcept;
// A step's cost in undo units: both packed sizes + 2049, clamped to
// 1..2,000,000,000.
int stepUnits (size_t beforeBytes, size_t afterBytes) noexcept;

class SnapshotUndoAction : public juce::UndoableAction
{
public:
    SnapshotUndoAction (std::function<void()> redoStep, std::function<void()> undoStep, int units)
        : redo (std::move (redoStep)), undoFn (std::move (undoStep)), sizeInUnits (juce::jmax (1, units)) {}

    // The first perform comes from recording the step, when the after-state
    // is already live: it does nothing.
    bool perform() override
    {
        if (skipNextPerform)
            skipNextPerform = false;
        else if (redo)
            redo();
        return true;
    }

    bool undo() override
    {
        if (undoFn)
            undoFn();
        return true;
    }

    int getSizeInUnits() override { return sizeInUnits; }

    std::function<void()> redo;
    std::function<void()> undoFn;
    int sizeInUnits = 1;
    bool skipNextPerform = true;
};
} // namespace fenksnap
