#pragma once

#include <functional>

// Hands a piece of work to the message thread and waits for it: how a host's
// own thread (VST3 autosave, project load) reaches state that only the message
// thread may touch (the state tree, the undo history, the engine reload).
//
// Never call it on the audio thread. On the message thread itself, or in a
// process without a message manager, the work runs at once, so it cannot wait
// for itself. The wait lasts one turn of the message loop; it ends without
// running the work when the loop is told to stop first.
namespace fenkthreads
{
// True once `work` has run; false when it was never run.
bool callOnMessageThreadAndWait (const std::function<void()>& work);
} // namespace fenkthreads
