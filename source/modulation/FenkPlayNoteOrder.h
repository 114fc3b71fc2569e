#pragma once

#include <cstdint>

// The index sequences behind PLAY's note orders and transpose shapes.
namespace fenkplay
{
// The pool indices of one pass of a note order (0 UP .. 8 PINKY) over n
// notes; out needs room for 2n. n of 1 gives [0], n of 0 nothing.
int buildOrderSequence (int order, int n, int* out) noexcept;

// What the random transpose shapes keep across passes.
struct ShapeRandomState
{
    int lastValue = -1;      // RND NO-DUP
    int driftPosition = 0;   // RND DRIFT
    int onceValue = 0;       // RND ONCE, drawn once after each restart
    bool onceDrawn = false;
};

// The shift multiples of one round of a transpose shape (0..17) over
// passes passes; out needs room for 4 x passes.
int buildShapeSequence (int shape, int passes, uint32_t& rng, ShapeRandomState& state, int* out) noexcept;
} // namespace fenkplay
