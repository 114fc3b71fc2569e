#pragma once

// plim::net — a small blocking HTTPS/1.1 client on mbedtls.
//
// One call of `request` is one complete exchange on a fresh connection: split
// the URL, connect with a time-out, TLS handshake, send one request with
// "Connection: close", read until the server closes, parse. It runs on the
// caller's thread and never throws: every outcome, failures included, is a
// `Response`. Waits are sliced at 250 ms, so the cancel predicate and the
// deadlines take effect within a quarter of a second.
//
// Thread contract: `request` may run on several threads at once; calls share
// no state of their own.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plim::net
{
struct Request
{
    // Written into the request line unchanged; only "POST" (exact) sends a body.
    std::string method { "GET" };
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers; // sent in order
    std::string body;
};

struct TlsConfig
{
    // PEM or DER bundle of trust anchors; empty selects the system's root store.
    std::string caBundlePath;
    // Load trust anchors and require a valid server certificate. Only tests of
    // this client turn it off; the update check never does.
    bool verifyPeer = true;
    int32_t connectTimeoutSec = 10;  // resolve and connect; negative counts as 0
    int32_t exchangeTimeoutSec = 15; // one deadline for handshake, send and the whole read
    std::function<bool()> cancelled; // optional; polled at least every 250 ms while waiting
};

struct Response
{
    bool ok = false;     // a well-formed HTTP response arrived, whatever its status
    int32_t status = 0;  // 0 when ok is false
    std::string body;    // de-chunked; empty when ok is false
    std::string error;   // English failure text; empty when ok is true
};

struct UrlParts
{
    std::string scheme;
    std::string host;
    std::string port;        // decimal text, possibly empty ("h:/" gives "")
    std::string path { "/" }; // starts with "/", holds query and fragment
};

// The most raw response bytes (headers included) a request accepts: 8 MiB.
constexpr std::size_t maxResponseBytes = 8u * 1024u * 1024u;

Response request (const Request& request, const TlsConfig& tls) noexcept;

// --- Pieces of `request`, public so that they can be tested one by one ------

UrlParts splitUrl (const std::string& url);

// The exact bytes sent for a request to `host` with the given path.
std::string buildRequestText (const Request& request, const std::string& host, const std::string& path);

// Parses a complete raw response: status line, headers, body (de-chunked when
// "Transfer-Encoding" names "chunked"). Returns false for a malformed response.
bool parseHttpResponse (const std::string& raw, int& status, std::string& body);

// Decodes a chunked body; false when the coding is malformed.
bool decodeChunkedBody (const std::string& encoded, std::string& decoded);

void failResponse (Response& response, const std::string& error);
} // namespace plim::net
