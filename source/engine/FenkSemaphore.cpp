/*
 * Takes the semaphore with or without a time limit, retrying when a signal interrupts the wait and
 * returning false on a timeout or other failure.
 */
#include "engine/FenkSemaphore.h"

#include <cerrno>
#include <ctime>

bool FenkSemaphore::wait() noexcept
{
    while (sem_wait (&semaphore) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool FenkSemaphore::waitFor (int milliseconds) noexcept
{
    if (milliseconds <= 0)
        return sem_trywait (&semaphore) == 0;

    // sem_timedwait takes an absolute time, so retries after a signal do not lengthen the wait.
    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (long) (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_timedwait (&semaphore, &deadline) != 0)
        if (errno != EINTR)
            return false;
    return true;
}
