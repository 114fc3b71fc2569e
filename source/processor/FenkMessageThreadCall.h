#pragma once

#include <functional>

// Hands a piece of work to the message thread and waits for it, for a
// bounded time: how a host's own thread (VST3 autosave, project load)
// reaches state that only the message thread may touch (the state tree, the
// undo history, the engine reload), without hanging when the message thread
// is busy or blocked by the host itself.
//
// Never call it on the audio thread. On the message thread itself, or in a
// process without a message manager, the work runs at once, so it cannot wait
// for itself. The wait also ends when the loop is told to stop; the work is
// then dropped.
namespace fenkthreads
{
// What the hand-over does with work the message thread has not started when
// the wait ends.
enum class OnTimeout
{
    drop,       // it never runs (the caller does without it)
    keepQueued  // it runs at the message thread's next turn
};

// True when `work` has run within timeoutMs. The work is kept by the
// hand-over, so that a queued one outlives the call.
bool callOnMessageThreadWithin (std::function<void()> work, int timeoutMs, OnTimeout onTimeout);
} // namespace fenkthreads
