#pragma once

#include <semaphore.h>

// A counting semaphore over POSIX sem_t. post never blocks and takes no lock,
// so the audio thread may wake a worker with it (juce::WaitableEvent::signal
// takes a mutex).
class FenkSemaphore
{
public:
    FenkSemaphore() noexcept { sem_init (&semaphore, 0, 0); }
    ~FenkSemaphore() { sem_destroy (&semaphore); }

    void post() noexcept { sem_post (&semaphore); }

    // Waits without limit; true when the semaphore was taken.
    bool wait() noexcept;

    // Waits at most the given milliseconds; true when the semaphore was taken.
    bool waitFor (int milliseconds) noexcept;

private:
    sem_t semaphore;

    FenkSemaphore (const FenkSemaphore&) = delete;
    FenkSemaphore& operator= (const FenkSemaphore&) = delete;
};
