/*
 * Gives the client tests peers whose behaviour is fixed in advance, from a full TLS exchange down
 * to no answer at all. The listening socket is bound in the constructor before any thread starts,
 * so a port or URL is usable as soon as the object exists. The threaded servers poll in 20 ms
 * steps to notice an atomic stop flag; their destructors set it, join the thread and only then
 * release what the thread was using. TlsServer serves one connection at a time and shares its
 * scripted reply and the last request with the test thread under a mutex.
 */
#pragma once

// Servers on 127.0.0.1 for the network client's tests, each on a thread of
// its own: a TLS server that answers every connection with scripted bytes,
// and a TCP server that accepts and then stays silent. Nothing here leaves
// the loopback interface.

#include "net/PlimNetSocket.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fenknettest
{
inline std::string fixturePath (const char* name)
{
    return std::string (FENK_TEST_FIXTURES) + "/net/" + name;
}

// Sets an environment variable for one scope (e.g. SSL_CERT_FILE, which
// points the client's system root store at a fixture).
struct ScopedEnvironment
{
    // Keeps the name pointer without copying the characters, so the string must outlive this
    // object; a literal does. The environment belongs to the whole process, so scopes for the same
    // name must end in reverse order of creation.
    ScopedEnvironment (const char* nameToSet, const std::string& value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            // Copied at once, because the setenv below may invalidate the pointer that getenv
            // returned.
            oldValue = old;
        }
        ::setenv (name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset is removed again and not left as an empty string, since
        // programs can tell the two apart.
        if (hadValue)
            ::setenv (name, oldValue.c_str(), 1);
        else
            ::unsetenv (name);
    }
    // A copy would restore the variable a second time, possibly in the middle of another scope.
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    const char* name;
    bool hadValue = false;
    std::string oldValue;
};

// Binds a listening socket to 127.0.0.1 on a free port.
inline int listenOnLoopback (int backlog, std::string& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error ("socket failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below then writes the chosen one back
    // into the same structure.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (fd, backlog) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind or listen failed");
    }
    port = std::to_string (ntohs (address.sin_port));
    return fd;
}

// A loopback port on which nothing listens (bound once, then released).
inline std::string closedLoopbackPort()
{
    // The listener is closed without having accepted anything, so a connect to this port is
    // refused straight away instead of waiting.
    std::string port;
    ::close (listenOnLoopback (1, port));
    return port;
}

// A listener that never accepts, its one-place queue taken by a connection
// of its own: further connects get no answer at all, as behind a firewall
// that drops packets.
class UnansweredListener
{
public:
    // listenOnLoopback writes into portText while listenFd is being initialised. This works
    // because portText is declared first and is therefore already constructed; the order of the
    // two members must stay.
    UnansweredListener() : listenFd (listenOnLoopback (0, portText))
    {
        fillerFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons (static_cast<uint16_t> (std::stoi (portText)));
        // The kernel completes this connect without an accept, and the finished connection then
        // stays in the queue. The descriptor is held open until destruction so that the place
        // remains taken.
        if (fillerFd < 0 || ::connect (fillerFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            throw std::runtime_error ("could not fill the listen queue");
    }

    ~UnansweredListener()
    {
        ::close (fillerFd);
        ::close (listenFd);
    }

    const std::string& port() const { return portText; }
    std::string url() const { return "https://127.0.0.1:" + portText + "/"; }

private:
    std::string portText;
    int listenFd;
    int fillerFd = -1;
};

// Accepts connections and never says a word until destroyed.
class SilentServer
{
public:
    SilentServer() : listenFd (listenOnLoopback (16, portText))
    {
        // Started in the constructor body, when the flag and the vector that run() uses have been
        // initialised.
        thread = std::thread ([this] { run(); });
    }

    ~SilentServer()
    {
        // The join must come before the loop below: until then the server thread may still append
        // to the vector.
        stop = true;
        thread.join();
        for (const int fd : accepted)
            ::close (fd);
        ::close (listenFd);
    }

    const std::string& port() const { return portText; }
    std::string url() const { return "https://127.0.0.1:" + portText; }

private:
    // Accepted sockets are kept, not closed, because closing one would show the client an end of
    // stream instead of silence. The 20 ms poll bounds how long the destructor waits; a plain
    // blocking accept would never look at the stop flag.
    void run()
    {
        while (! stop)
        {
            pollfd entry { listenFd, POLLIN, 0 };
            if (::poll (&entry, 1, 20) > 0)
                if (const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                    accepted.push_back (fd);
        }
    }

    std::string portText;
    int listenFd;
    std::atomic<bool> stop { false };
    std::vector<int> accepted; // server thread only until joined
    std::thread thread;
};

// A TLS server with the fixture certificate for 127.0.0.1 (issued by the
// fixture "ca.pem"). Every connection: handshake, read one request (headers,
// a Content-Length body, and whatever else arrives within 100 ms), send the
// scripted response, then close, or stay silent until destroyed when asked to
// stall.
class TlsServer
{
public:
    TlsServer()
    {
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&certificate);
        mbedtls_pk_init (&key);
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&random);

        // The checks run left to right and stop at the first failure. Comparing with != 0 also
        // rejects a positive result from the certificate parser, which means that some
        // certificates in the file could not be read. The configuration keeps pointers to the
        // certificate and key, so they are members and live as long as it does.
        if (mbedtls_ctr_drbg_seed (&random, mbedtls_entropy_func, &entropy, nullptr, 0) != 0
            || mbedtls_x509_crt_parse_file (&certificate, fixturePath ("server.pem").c_str()) != 0
            || mbedtls_pk_parse_keyfile (&key, fixturePath ("server.key").c_str(), nullptr) != 0
            || mbedtls_ssl_config_defaults (&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0
            || mbedtls_ssl_conf_own_cert (&config, &certificate, &key) != 0)
            throw std::runtime_error ("test TLS server set-up failed");
        mbedtls_ssl_conf_rng (&config, mbedtls_ctr_drbg_random, &random);
        // Makes a read return MBEDTLS_ERR_SSL_TIMEOUT after 50 ms without data, so the handshake
        // and request loops can look at the stop flag and their own deadlines.
        mbedtls_ssl_conf_read_timeout (&config, 50);

        // The thread starts last, since it reads the TLS configuration without a lock.
        listenFd = listenOnLoopback (16, portText);
        thread = std::thread ([this] { run(); });
    }

    ~TlsServer()
    {
        stop = true;
        // The thread may still be inside a connection that uses the configuration, key and random
        // generator, so nothing below may be freed before it has ended.
        thread.join();
        ::close (listenFd);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&certificate);
        mbedtls_pk_free (&key);
        mbedtls_ctr_drbg_free (&random);
        mbedtls_entropy_free (&entropy);
    }

    // Takes effect for the next request whose reading finishes after this call, because serve()
    // picks up the reply at that point. Call it before sending; the script then stays in force for
    // later connections until it is replaced.
    void respondWith (std::string bytes, bool stallAfterwards = false)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        response = std::move (bytes);
        stall = stallAfterwards;
    }

    // Pauses before the handshake and before the reply, longer than the
    // client's 250 ms receive slice.
    void delayBy (int beforeHandshakeMs, int beforeReplyMs)
    {
        handshakeDelayMs = beforeHandshakeMs;
        replyDelayMs = beforeReplyMs;
    }

    // serve() stores the request before it sends the reply, so a client that has its reply finds
    // its own request here.
    std::string lastRequest() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return request;
    }

    int handshakes() const { return completedHandshakes.load(); }

    const std::string& port() const { return portText; }
    std::string url (const std::string& path = "/") const { return "https://127.0.0.1:" + portText + path; }

private:
    void run()
    {
        while (! stop)
        {
            pollfd entry { listenFd, POLLIN, 0 };
            if (::poll (&entry, 1, 20) <= 0)
                continue;
            mbedtls_net_context connection;
            mbedtls_net_init (&connection);
            // On failure the descriptor is negative: serve() is skipped and mbedtls_net_free has
            // nothing to close.
            connection.fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection.fd >= 0)
                serve (connection);
            mbedtls_net_free (&connection);
        }
    }

    void serve (mbedtls_net_context& connection)
    {
        mbedtls_ssl_context ssl;
        mbedtls_ssl_init (&ssl);
        if (mbedtls_ssl_setup (&ssl, &config) == 0)
        {
            // The plain receive slot stays null and the last argument is the receive function with
            // a timeout; the 50 ms read timeout reaches the socket through that one.
            mbedtls_ssl_set_bio (&ssl, &connection, plim::net::sendCallback, nullptr, plim::net::receiveCallback);
            std::this_thread::sleep_for (std::chrono::milliseconds (handshakeDelayMs.load()));
            if (handshake (ssl))
            {
                ++completedHandshakes;
                const auto received = readRequest (ssl);
                std::string reply;
                bool stallNow = false;
                {
                    // The lock covers just the copies. Holding it through the delay, the write or
                    // a stall would block respondWith() and lastRequest() in the test thread.
                    const std::lock_guard<std::mutex> lock (mutex);
                    request = received;
                    reply = response;
                    stallNow = stall;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (replyDelayMs.load()));
                if (writeAll (ssl, reply))
                {
                    // A stalled connection occupies the single server thread, so no further
                    // connection is served until destruction.
                    while (stallNow && ! stop)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    mbedtls_ssl_close_notify (&ssl);
                }
            }
        }
        mbedtls_ssl_free (&ssl);
    }

    bool handshake (mbedtls_ssl_context& ssl)
    {
        // One deadline for the whole handshake. The 50 ms read timeouts count as "try again", so a
        // slow client gets up to about 5 seconds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        for (;;)
        {
            const int result = mbedtls_ssl_handshake (&ssl);
            if (result == 0)
                return true;
            if (result != MBEDTLS_ERR_SSL_WANT_READ && result != MBEDTLS_ERR_SSL_WANT_WRITE && result != MBEDTLS_ERR_SSL_TIMEOUT)
                return false; // e.g. the client refused our certificate
            if (stop || std::chrono::steady_clock::now() > giveUp)
                return false;
        }
    }

    // Expects the header block with the CR LF of its last line. The search text starts with CR LF
    // so that a name merely ending in "content-length" does not match. It is 17 characters long,
    // which puts strtoull right behind the colon, where it skips blanks: "\r\nContent-Length:
    // 3\r\n" gives 3. Without the header the result is 0.
    static std::size_t contentLength (const std::string& headers)
    {
        std::string lower = headers;
        for (auto& c : lower)
            c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
        const auto at = lower.find ("\r\ncontent-length:");
        return at == std::string::npos ? 0 : static_cast<std::size_t> (std::strtoull (lower.c_str() + at + 17, nullptr, 10));
    }

    std::string readRequest (mbedtls_ssl_context& ssl)
    {
        std::string received;
        unsigned char buffer[4096];
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        // The maximum time point means "request not complete yet". It is replaced once, when
        // headers and body are in, so bytes arriving later cannot extend the wait. The extra 100
        // ms lets a test see bytes the client should not have sent, such as a body after a PUT.
        auto quietUntil = std::chrono::steady_clock::time_point::max();
        while (! stop && std::chrono::steady_clock::now() < giveUp)
        {
            const auto headerEnd = received.find ("\r\n\r\n");
            if (headerEnd != std::string::npos && quietUntil == std::chrono::steady_clock::time_point::max()
                && received.size() >= headerEnd + 4 + contentLength (received.substr (0, headerEnd + 2)))
                quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
            if (std::chrono::steady_clock::now() >= quietUntil)
                break;

            // A result of 0 means the peer closed the stream; it falls through to the break, and
            // what has arrived so far is returned.
            const int result = mbedtls_ssl_read (&ssl, buffer, sizeof (buffer));
            if (result > 0)
                received.append (reinterpret_cast<const char*> (buffer), static_cast<std::size_t> (result));
            else if (result != MBEDTLS_ERR_SSL_WANT_READ && result != MBEDTLS_ERR_SSL_WANT_WRITE && result != MBEDTLS_ERR_SSL_TIMEOUT)
                break;
        }
        return received;
    }

    // One write may take just part of the data, so the loop advances by what was accepted and, on
    // a "want" result, repeats the call with unchanged arguments as mbedTLS requires. An empty
    // reply skips the loop and succeeds, so the client sees a close with no data.
    bool writeAll (mbedtls_ssl_context& ssl, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();)
        {
            const int result = mbedtls_ssl_write (&ssl, reinterpret_cast<const unsigned char*> (bytes.data() + sent), bytes.size() - sent);
            if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
            {
                if (stop)
                    return false;
                continue;
            }
            if (result <= 0)
                return false;
            sent += static_cast<std::size_t> (result);
        }
        return true;
    }

    mbedtls_ssl_config config;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;

    std::string portText;
    int listenFd = -1;
    std::atomic<bool> stop { false };
    std::atomic<int> completedHandshakes { 0 };
    std::atomic<int> handshakeDelayMs { 0 };
    std::atomic<int> replyDelayMs { 0 };
    // Guards response, stall and request; mutable so that the const lastRequest() can lock it.
    mutable std::mutex mutex;
    std::string response { "HTTP/1.1 200 OK\r\n\r\n" };
    bool stall = false;
    std::string request;
    std::thread thread;
};
} // namespace fenknettest
