#pragma once

#include "state/FenkLoadIdentity.h"

#include <memory>
#include <optional>

namespace fenksnap { struct Packed; }

// The load undo steps' identities and shared snapshot
// (source/state/FenkProcessorLoadUndo.cpp).
struct FenkLoadUndoState
{
    std::optional<FenkLoadIdentity> loadIdentity;                  // pending, for the editor
    std::shared_ptr<const fenksnap::Packed> loadUndoSnapshot;    // the last step's after side
};
