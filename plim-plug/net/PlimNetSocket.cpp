/*
 * Opens TCP connections under a deadline and carries bytes for mbedtls. connectWithTimeout
 * resolves the host and tries its addresses in turn through tryAddress, then stores the winning
 * descriptor in the caller's mbedtls context, whose owner closes it. mbedtls later hands that same
 * context to the two callbacks, which translate errno into its codes: retry codes send the caller
 * round its loop again, others end the exchange.
 */
#include "PlimNetSocket.h"

#include <mbedtls/ssl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace plim::net
{
namespace
{
constexpr int waitSliceMs = 250;

// Changes one flag and writes the others back as read.
bool setNonBlocking (int fd, bool nonBlocking) noexcept
{
    const int flags = ::fcntl (fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl (fd, F_SETFL, wanted) == 0;
}

bool isCancelled (const std::function<bool()>& cancelled)
{
    return cancelled && cancelled();
}

// A context without a socket holds -1 after mbedtls_net_init, so one `fd < 0` test covers both
// that and a null context.
int socketFd (void* context) noexcept
{
    return context != nullptr ? static_cast<mbedtls_net_context*> (context)->fd : -1;
}

enum class AttemptResult
{
    connected,
    failed,
    timedOut,
    cancelled
};

// One address: non-blocking connect, then wait for writability in slices.
AttemptResult tryAddress (const addrinfo& address,
                          std::chrono::steady_clock::time_point deadline,
                          const std::function<bool()>& cancelled,
                          int& connectedFd)
{
    // Close-on-exec: the host may start child processes (a browser, a file
    // manager) while we are connected.
    const int fd = ::socket (address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return AttemptResult::failed;

    // From here each failing exit goes through giveUp, or the descriptor would leak; on success it
    // passes to the caller through `connectedFd`.
    auto giveUp = [fd] (AttemptResult result)
    {
        ::close (fd);
        return result;
    };

    if (! setNonBlocking (fd, true))
        return giveUp (AttemptResult::failed);

    if (::connect (fd, address.ai_addr, address.ai_addrlen) != 0)
    {
        // An interrupted connect continues in the background, so EINTR is waited out just as
        // EINPROGRESS is.
        if (errno != EINPROGRESS && errno != EINTR)
            return giveUp (AttemptResult::failed);

        for (;;)
        {
            if (isCancelled (cancelled))
                return giveUp (AttemptResult::cancelled);
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return giveUp (AttemptResult::timedOut);

            const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - now).count();
            pollfd entry { fd, POLLOUT, 0 };
            // `leftMs` is rounded down, so 0.4 ms left gives 0, and poll would return at once and
            // spin; adding 1 prevents that. With 40 ms left it waits 41 ms, with 9,999 ms left
            // 250.
            const int ready = ::poll (&entry, 1, static_cast<int> (std::min<int64_t> (leftMs + 1, waitSliceMs)));
            if (ready == 0)
                continue;
            if (ready < 0)
            {
                if (errno == EINTR)
                    continue;
                return giveUp (AttemptResult::failed);
            }

            // A failed connect also ends the wait; only SO_ERROR tells it from a successful one.
            int socketError = 0;
            socklen_t length = sizeof (socketError);
            if (::getsockopt (fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0 || socketError != 0)
                return giveUp (AttemptResult::failed);
            break;
        }
    }

    // Back to blocking so that a send waits for buffer space. Otherwise sendCallback would give
    // WANT_WRITE, which the request's write loop retries without a pause.
    if (! setNonBlocking (fd, false))
        return giveUp (AttemptResult::failed);
    connectedFd = fd;
    return AttemptResult::connected;
}
} // namespace

int connectWithTimeout (mbedtls_net_context& net,
                        const std::string& host,
                        const std::string& port,
                        int64_t timeoutMs,
                        const std::function<bool()>& cancelled)
{
    // glibc reads an empty port as port 0; a URL such as "https://h:/" names
    // no port at all, so it is refused here as a resolution failure.
    if (host.empty() || port.empty())
        return connectResolveFailed;

    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo (host.c_str(), port.c_str(), &hints, &addresses) != 0 || addresses == nullptr)
    {
        if (addresses != nullptr)
            ::freeaddrinfo (addresses);
        return connectResolveFailed;
    }

    // With 0 or less, only an address whose connect finishes at once can succeed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max<int64_t> (0, timeoutMs));
    bool anyTimedOut = false;
    int connectedFd = -1;
    for (auto* address = addresses; address != nullptr; address = address->ai_next)
    {
        const auto result = tryAddress (*address, deadline, cancelled, connectedFd);
        if (result == AttemptResult::connected)
            break;
        // One time-out outweighs refusals: if one address refuses and another times out, the
        // result is connectTimedOut.
        anyTimedOut = anyTimedOut || result == AttemptResult::timedOut;
    }
    ::freeaddrinfo (addresses);

    if (connectedFd >= 0)
    {
        net.fd = connectedFd;
        return connectOk;
    }
    // The loop does not record a cancelled attempt, so the predicate is asked again and must still
    // answer true for the cancel to be reported.
    if (isCancelled (cancelled))
        return connectCancelled;
    return anyTimedOut ? connectTimedOut : connectRefused;
}

int sendCallback (void* context, const unsigned char* data, std::size_t size)
{
    const int fd = socketFd (context);
    if (fd < 0)
        return MBEDTLS_ERR_NET_INVALID_CONTEXT;

    const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
    // May be less than `size`; mbedtls offers the rest again.
    if (sent >= 0)
        return static_cast<int> (sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (errno == EPIPE || errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_SEND_FAILED;
}

int receiveCallback (void* context, unsigned char* data, std::size_t size, uint32_t timeoutMs)
{
    const int fd = socketFd (context);
    if (fd < 0)
        return MBEDTLS_ERR_NET_INVALID_CONTEXT;

    pollfd entry { fd, POLLIN, 0 };
    const int ready = ::poll (&entry, 1, timeoutMs == 0 ? -1 : static_cast<int> (timeoutMs));
    if (ready == 0)
        return MBEDTLS_ERR_SSL_TIMEOUT;
    if (ready < 0)
        return errno == EINTR ? MBEDTLS_ERR_SSL_WANT_READ : MBEDTLS_ERR_NET_RECV_FAILED;

    const auto received = ::recv (fd, data, size, 0);
    // 0 means the peer has closed its side; mbedtls_ssl_read passes this on as 0, which ends the
    // request's read loop.
    if (received >= 0)
        return static_cast<int> (received);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (errno == EPIPE || errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_RECV_FAILED;
}
} // namespace plim::net
