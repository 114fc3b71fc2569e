#pragma once

#include "library/FenkPresetMeta.h"

#include <juce_core/juce_core.h>

#include <utility>

// Which preset and which source file a state belongs to. The two sides of a
// load undo step (a preset load, a reset, an A/B switch, a sample import, a
// section apply) each carry one, so that an undo gives the editor back the
// preset name, the modified mark and the source file along with the sound.
// Plain value type; message thread.
struct FenkLoadIdentity
{
    juce::String presetPath;   // full path of the preset file; empty when none
    FenkPresetMeta meta;       // that preset's metadata
    bool modified = false;     // the processor's presetDirty when the identity was taken
    juce::String sourcePath;   // the patch's source file
    juce::String sourceHash;
    juce::String sourceKind;   // "sample" or "wavetable"; empty: the patch has no source file
    juce::int32 abSlot = -1;   // the A/B side a step restores: 1 A, 0 B, -1 leaves it alone

    FenkLoadIdentity() = default;
    FenkLoadIdentity (const FenkLoadIdentity&) = default;
    FenkLoadIdentity (FenkLoadIdentity&&) noexcept = default;
    FenkLoadIdentity& operator= (const FenkLoadIdentity&) = default;
    // Swaps the strings and the metadata with the source; copies the rest.
    FenkLoadIdentity& operator= (FenkLoadIdentity&& other) noexcept
    {
        presetPath.swapWith (other.presetPath);
        meta.swap (other.meta);
        sourcePath.swapWith (other.sourcePath);
        sourceHash.swapWith (other.sourceHash);
        sourceKind.swapWith (other.sourceKind);
        modified = other.modified;
        abSlot = other.abSlot;
        return *this;
    }

    // The fields a load step compares: the path, the metadata's name (both
    // exact, case-sensitive), the modified mark, the source file and the A/B
    // side. Two states with equal trees and equal identities make no step.
    bool sameAs (const FenkLoadIdentity& other) const noexcept
    {
        return presetPath == other.presetPath && meta.name == other.meta.name && modified == other.modified
               && sourcePath == other.sourcePath && sourceHash == other.sourceHash
               && sourceKind == other.sourceKind && abSlot == other.abSlot;
    }
};
