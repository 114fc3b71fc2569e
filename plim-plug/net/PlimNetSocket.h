#pragma once

// The TCP layer of plim::net on POSIX sockets: a non-blocking connect with a
// sliced wait, and the send and receive callbacks handed to mbedtls.

#include <mbedtls/net_sockets.h>

#include <cstdint>
#include <functional>
#include <string>

namespace plim::net
{
enum ConnectResult : int
{
    connectOk = 0,
    connectResolveFailed = 1, // includes an empty host or port
    connectRefused = 2,       // no address accepted the connection
    connectTimedOut = 3,
    connectCancelled = 4
};

// Resolves host and port and connects to the first address that accepts,
// all addresses sharing one deadline of max (0, timeoutMs). Waits in slices
// of at most 250 ms, asking `cancelled` (may be empty) before each. On success
// the blocking socket is stored in `net`.
int connectWithTimeout (mbedtls_net_context& net,
                        const std::string& host,
                        const std::string& port,
                        int64_t timeoutMs,
                        const std::function<bool()>& cancelled);

// mbedtls send callback (context: the mbedtls_net_context). Unlike
// mbedtls_net_send it never raises SIGPIPE in the host when the peer is gone.
int sendCallback (void* context, const unsigned char* data, std::size_t size);

// mbedtls receive-with-time-out callback: waits at most `timeoutMs` (0: no
// limit) and then gives MBEDTLS_ERR_SSL_TIMEOUT. Uses poll(), so sockets with
// high descriptor numbers (hosts keep many files open) work too.
int receiveCallback (void* context, unsigned char* data, std::size_t size, uint32_t timeoutMs);
} // namespace plim::net
