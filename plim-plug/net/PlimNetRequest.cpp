// plim::net::request: one HTTPS exchange on mbedtls.

#include "PlimNet.h"
#include "PlimNetSocket.h"
#include "PlimTrustStore.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509.h>
#include <psa/crypto.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>

namespace plim::net
{
namespace
{
using Clock = std::chrono::steady_clock;

// Every receive waits at most this long, which is the polling slice of the
// handshake and read loops (cancel and deadline checks).
constexpr uint32_t receiveSliceMs = 250;

// Mixed into the generator's seed next to the entropy, so it need not be secret. The seeding call
// passes sizeof minus 1, which leaves out the closing NUL: 18 bytes of the array's 19.
constexpr char personalisation[] = "plim::net::request";

// psa_crypto_init keeps unguarded global state in mbedtls 2.28; requests on
// several threads take turns starting it (it returns at once once started).
bool startPsaCrypto()
{
    // C++ initialises a function-local static once even when several threads arrive together, so
    // the lock itself needs no set-up.
    static std::mutex startLock;
    const std::lock_guard<std::mutex> lock (startLock);
    return psa_crypto_init() == PSA_SUCCESS;
}

// Everything one call owns, initialised at once and freed on every path.
struct Connection
{
    // Initialising every structure before anything can fail lets the destructor free all of them,
    // however early performRequest leaves.
    Connection()
    {
        mbedtls_net_init (&net);
        mbedtls_ssl_init (&ssl);
        mbedtls_ssl_config_init (&config);
        mbedtls_x509_crt_init (&trustAnchors);
        mbedtls_entropy_init (&entropy);
        mbedtls_ctr_drbg_init (&random);
    }

    // The order matters. The close notification still travels over the socket, so it precedes
    // mbedtls_net_free. The session refers to the configuration, and the generator draws on the
    // entropy source, so each user is freed before what it uses.
    ~Connection()
    {
        mbedtls_ssl_close_notify (&ssl); // does nothing before the handshake completed
        mbedtls_net_free (&net);         // shuts down both directions, then closes
        mbedtls_ssl_free (&ssl);
        mbedtls_ssl_config_free (&config);
        mbedtls_x509_crt_free (&trustAnchors);
        mbedtls_ctr_drbg_free (&random);
        mbedtls_entropy_free (&entropy);
    }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    mbedtls_net_context net;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt trustAnchors;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
};

// Calling an empty std::function throws, so an absent predicate is tested first and counts as not
// cancelled.
bool isCancelled (const TlsConfig& tls)
{
    return tls.cancelled && tls.cancelled();
}

// mbedtls codes are negative and usually written in hex, so the sign is split off: -30592 becomes
// "-0x7780". Even eight digits fit the 32 bytes.
std::string handshakeErrorText (int code)
{
    char text[32];
    std::snprintf (text, sizeof (text), "-0x%04x", static_cast<unsigned> (code < 0 ? -code : code));
    return std::string ("TLS handshake failed (") + text + ")";
}

// These codes can interrupt a read although the connection is fine. The macros are tested because
// an mbedtls without them would not compile; the cast to void then keeps the parameter from
// counting as unused.
bool isReadRetry (int code)
{
#if defined(MBEDTLS_ERR_SSL_RECEIVED_NEW_SESSION_TICKET)
    if (code == MBEDTLS_ERR_SSL_RECEIVED_NEW_SESSION_TICKET)
        return true;
#endif
#if defined(MBEDTLS_ERR_SSL_RECEIVED_EARLY_DATA)
    if (code == MBEDTLS_ERR_SSL_RECEIVED_EARLY_DATA)
        return true;
#endif
    (void) code;
    return false;
}

// Fills `response`; returns with `response` holding the outcome.
void performRequest (const Request& request, const TlsConfig& tls, Response& response)
{
    // failResponse returns void, so `return failResponse (...)` records the failure and leaves in
    // one statement.
    if (! startPsaCrypto())
        return failResponse (response, "psa_crypto_init failed");

    const auto url = splitUrl (request.url);
    Connection c;

    // Anchors are loaded before connecting, so an unreadable bundle fails without any network
    // traffic.
    if (tls.verifyPeer)
    {
        const auto error = tls.caBundlePath.empty() ? loadSystemRootStore (c.trustAnchors)
                                                    : loadCaBundle (c.trustAnchors, tls);
        if (! error.empty())
            return failResponse (response, error);
    }

    if (isCancelled (tls))
        return failResponse (response, "aborted");

    // Widened before multiplying: 3,000,000 s would give 3,000,000,000 ms, beyond int32_t.
    const int64_t connectTimeoutMs = static_cast<int64_t> (tls.connectTimeoutSec) * 1000;
    switch (connectWithTimeout (c.net, url.host, url.port, connectTimeoutMs, tls.cancelled))
    {
        case connectOk:
            break;
        case connectResolveFailed:
            return failResponse (response, "could not resolve host: " + url.host + " (DNS failure or no network)");
        case connectRefused:
            return failResponse (response, "connection refused: " + url.host + ":" + url.port);
        case connectTimedOut:
            return failResponse (response, "connect timed out after " + std::to_string (tls.connectTimeoutSec) + "s: "
                                               + url.host + ":" + url.port
                                               + " (no route, or a firewall/proxy is dropping the connection)");
        default:
            return failResponse (response, "aborted");
    }

    if (mbedtls_ssl_config_defaults (&c.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return failResponse (response, "ssl_config_defaults failed");

    // mbedtls 2.28 draws the handshake's randomness from the configuration's
    // generator and fails every handshake without one.
    if (mbedtls_ctr_drbg_seed (&c.random, mbedtls_entropy_func, &c.entropy,
                               reinterpret_cast<const unsigned char*> (personalisation), sizeof (personalisation) - 1)
        != 0)
        return failResponse (response, "random generator seed failed");
    mbedtls_ssl_conf_rng (&c.config, mbedtls_ctr_drbg_random, &c.random);

    mbedtls_ssl_conf_authmode (&c.config, tls.verifyPeer ? MBEDTLS_SSL_VERIFY_REQUIRED : MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_ca_chain (&c.config, &c.trustAnchors, nullptr);
    mbedtls_ssl_conf_read_timeout (&c.config, receiveSliceMs);

    // The configuration must be complete by now: the session uses it by reference, and it may not
    // change afterwards.
    if (mbedtls_ssl_setup (&c.ssl, &c.config) != 0)
        return failResponse (response, "ssl_setup failed");
    // Sets both the name sent in the handshake (SNI) and the name the certificate is checked
    // against; without it, a certificate for some other host could pass.
    if (mbedtls_ssl_set_hostname (&c.ssl, url.host.c_str()) != 0)
        return failResponse (response, "set_hostname failed");
    // The plain receive callback is left null, so mbedtls uses the one with a time-out and passes
    // it receiveSliceMs. A plain blocking receive could not return to the loops below for their
    // checks.
    mbedtls_ssl_set_bio (&c.ssl, &c.net, sendCallback, nullptr, receiveCallback);

    // Starts after the connect, so with the defaults a connect of 9 s still leaves the full 15 s.
    const auto deadline = Clock::now() + std::chrono::seconds (tls.exchangeTimeoutSec);

    for (;;)
    {
        // The handshake keeps its progress in the session, so calling it again after a retry code
        // resumes it where it stopped.
        const int result = mbedtls_ssl_handshake (&c.ssl);
        if (result == 0)
            break;
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE || result == MBEDTLS_ERR_SSL_TIMEOUT)
        {
            if (isCancelled (tls))
                return failResponse (response, "aborted");
            if (Clock::now() >= deadline)
                return failResponse (response, "TLS handshake timed out");
            continue;
        }
        if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
            return failResponse (response, "TLS certificate verification failed for " + url.host
                                               + " (a proxy or security product may be intercepting HTTPS)");
        return failResponse (response, handshakeErrorText (result));
    }

    // Sending is not bounded by the deadline: a request is small.
    const auto text = buildRequestText (request, url.host, url.path);
    for (std::size_t sent = 0; sent < text.size();)
    {
        // A write may accept only part: of 20,000 bytes, 16,384 may go first, and the next call
        // offers the remaining 3,616. On a retry code `sent` is unchanged, so the call repeats
        // with the same arguments, as mbedtls requires.
        const int result = mbedtls_ssl_write (&c.ssl, reinterpret_cast<const unsigned char*> (text.data() + sent), text.size() - sent);
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue;
        if (result <= 0)
            return failResponse (response, "TLS write failed");
        sent += static_cast<std::size_t> (result);
    }

    // The length is never taken from Content-Length: the body is whatever
    // arrives until the server closes.
    std::string raw;
    unsigned char buffer[4096];
    for (;;)
    {
        const int result = mbedtls_ssl_read (&c.ssl, buffer, sizeof (buffer));
        if (result > 0)
        {
            raw.append (reinterpret_cast<const char*> (buffer), static_cast<std::size_t> (result));
            // Checked after appending, so exactly 8,388,608 bytes still pass and `raw` overshoots
            // by at most one buffer of 4096 bytes.
            if (raw.size() > maxResponseBytes)
                return failResponse (response, "response exceeded size limit");
            continue;
        }
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE || result == MBEDTLS_ERR_SSL_TIMEOUT)
        {
            if (isCancelled (tls))
                return failResponse (response, "aborted");
            if (Clock::now() >= deadline)
                return failResponse (response, "response timed out");
            continue;
        }
        if (isReadRetry (result))
            continue;
        if (result == 0 || result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || result == MBEDTLS_ERR_NET_CONN_RESET)
            break;
        return failResponse (response, "TLS read failed");
    }

    // Parsed into locals, so a malformed response leaves no half-filled status or body behind.
    int status = 0;
    std::string body;
    if (! parseHttpResponse (raw, status, body))
        return failResponse (response, "malformed HTTP response");

    response.ok = true;
    response.status = status;
    response.body = std::move (body);
    response.error.clear();
}
} // namespace

Response request (const Request& request, const TlsConfig& tls) noexcept
{
    Response response;
    try
    {
        performRequest (request, tls, response);
    }
    catch (...)
    {
        // Only allocation (strings of up to 8 MiB) or a caller's throwing
        // cancel predicate can get here.
        try
        {
            failResponse (response, "request failed (internal error)");
        }
        catch (...)
        {
            // Building the error text may itself run out of memory; these two assignments cannot
            // throw.
            response.ok = false;
            response.status = 0;
        }
    }
    return response;
}
} // namespace plim::net
