// plim::net::request against servers on 127.0.0.1: what goes over the wire,
// how replies are read, certificate checks, limits, time-outs and cancelling.

#include "unit/net/LoopbackServers.h"
#include "net/PlimNet.h"
#include "support/FenkTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace plim::net;
using fenknettest::fixturePath;
using fenknettest::ScopedEnvironment;

namespace
{
using Clock = std::chrono::steady_clock;

// The parameter is the time allowed once the connection stands, handshake included; the time-out
// tests shorten or lengthen it. Connecting has a separate limit of 5 seconds.
TlsConfig trustingTestCa (int exchangeTimeoutSec = 10)
{
    TlsConfig tls;
    tls.caBundlePath = fixturePath ("ca.pem");
    tls.verifyPeer = true;
    tls.connectTimeoutSec = 5;
    tls.exchangeTimeoutSec = exchangeTimeoutSec;
    return tls;
}

Response send (const std::string& method, const std::string& url, const TlsConfig& tls, const std::string& body = {})
{
    Request r;
    r.method = method;
    r.url = url;
    r.body = body;
    return request (r, tls);
}

// Holds for failures at any stage: even when part of a reply has arrived, status and body must
// come back empty. The error text is compared word for word, so rewording a message in the client
// means changing the tests.
void expectFailure (const Response& response, const std::string& error)
{
    EXPECT_FALSE (response.ok);
    EXPECT_EQ (response.status, 0);
    EXPECT_TRUE (response.body.empty());
    EXPECT_EQ (response.error, error);
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

} // namespace

TEST (PlimNetRequest, SendsExactlyTheRequestBytes)
{
    // One server handles the three requests in turn, each on a new connection, and keeps just the
    // latest request. Each check must therefore come before the next send.
    fenknettest::TlsServer server;
    server.respondWith ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello");

    const auto reply = send ("GET", server.url ("/a?b=1"), trustingTestCa());
    EXPECT_TRUE (reply.ok) << reply.error;
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body, "hello");
    EXPECT_TRUE (reply.error.empty());
    // The Host line never carries the port, even a non-default one.
    EXPECT_EQ (server.lastRequest(), "GET /a?b=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");

    EXPECT_TRUE (send ("POST", server.url ("/p"), trustingTestCa(), "abc").ok);
    EXPECT_EQ (server.lastRequest(), "POST /p HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");

    // The body "abc" must not appear on the wire. The server listens for another 100 ms after the
    // headers, so stray bytes would end up in lastRequest().
    EXPECT_TRUE (send ("PUT", server.url ("/p"), trustingTestCa(), "abc").ok);
    EXPECT_EQ (server.lastRequest(), "PUT /p HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST (PlimNetRequest, ReadsRepliesUntilTheServerCloses)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool ok;
        int status;
        // The expected body when ok is true, otherwise the expected error text.
        std::string bodyOrError;
    };
    // In the chunked row 4 + 5 bytes join to "Wikipedia". The size "ff" promises 255 bytes that
    // never come. With an empty reply the handshake succeeds and the stream then closes, which
    // counts as a malformed response and not as a connection failure.
    const Case cases[] = {
        { "304 without body", "HTTP/1.1 304 Not Modified\r\n\r\n", true, 304, "" },
        { "an error status is still a response", "HTTP/1.1 500 Internal Server Error\r\n\r\noops", true, 500, "oops" },
        { "chunked", "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", true, 200, "Wikipedia" },
        { "gzip, chunked with extensions", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;a=b\r\nabc\r\n2;x\r\nde\r\n0\r\n\r\n", true, 200, "abcde" },
        { "chunk longer than the data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nff\r\nabc\r\n0\r\n\r\n", false, 0, "malformed HTTP response" },
        { "nothing at all", "", false, 0, "malformed HTTP response" },
        { "no end of headers", "HTTP/1.1 200 OK\r\n", false, 0, "malformed HTTP response" },
    };

    fenknettest::TlsServer server;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the request goes out, since the server picks up its reply as soon as it has
        // read the request.
        server.respondWith (c.reply);
        const auto reply = send ("GET", server.url(), trustingTestCa());
        if (c.ok)
        {
            EXPECT_TRUE (reply.ok) << reply.error;
            EXPECT_EQ (reply.status, c.status);
            EXPECT_EQ (reply.body, c.bodyOrError);
        }
        else
        {
            expectFailure (reply, c.bodyOrError);
        }
    }
}

TEST (PlimNetRequest, WaitsForASlowServerAcrossReceiveSlices)
{
    fenknettest::TlsServer server;
    server.respondWith ("HTTP/1.1 200 OK\r\n\r\nslow but sure");
    // Each pause outlasts two 250 ms slices, so the client has to carry on after empty waits both
    // in the handshake and before the reply. Together they take 1.4 s, well within the 10 s limit.
    server.delayBy (700, 700);
    const auto reply = send ("GET", server.url(), trustingTestCa());
    EXPECT_TRUE (reply.ok) << reply.error;
    EXPECT_EQ (reply.body, "slow but sure");
}

TEST (PlimNetRequest, AcceptsEightMebibytesAndNotOneByteMore)
{
    const std::string header = "HTTP/1.1 200 OK\r\n\r\n";
    // The limit covers the raw response, so the 19 header bytes are subtracted to make header and
    // body together exactly maxResponseBytes.
    const std::string body (maxResponseBytes - header.size(), 'x');

    fenknettest::TlsServer server;
    server.respondWith (header + body);
    const auto atLimit = send ("GET", server.url(), trustingTestCa());
    EXPECT_TRUE (atLimit.ok) << atLimit.error;
    // Comparing sizes keeps a failure message from printing the whole body.
    EXPECT_EQ (atLimit.body.size(), body.size());

    server.respondWith (header + body + "x");
    expectFailure (send ("GET", server.url(), trustingTestCa()), "response exceeded size limit");
}

TEST (PlimNetRequest, AServerThatStallsAfterTheHeadersTimesOut)
{
    fenknettest::TlsServer server;
    // Seven of the promised 100 bytes arrive and the connection then stays open. The client reads
    // until the server closes, so only its exchange timeout can end the call, and the partial body
    // must be dropped.
    server.respondWith ("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", true);

    const auto start = Clock::now();
    expectFailure (send ("GET", server.url(), trustingTestCa (1)), "response timed out");
    // The lower bound shows that the call really waited for its timeout and did not fail early for
    // another reason; 100 ms are left for timer inaccuracy.
    EXPECT_GE (millisecondsSince (start), 900.0);
    EXPECT_LT (millisecondsSince (start), 5000.0);   // its own 1 s timeout, with room for a busy machine
}

TEST (PlimNetRequest, VerifiesTheServerCertificate)
{
    fenknettest::TlsServer server;
    server.respondWith ("HTTP/1.1 200 OK\r\n\r\nsecret");

    auto wrongCa = trustingTestCa();
    wrongCa.caBundlePath = fixturePath ("other-ca.pem");
    expectFailure (send ("GET", server.url(), wrongCa),
                   "TLS certificate verification failed for 127.0.0.1 (a proxy or security product may be intercepting HTTPS)");

    // Without verification no anchors are even loaded, and any certificate goes.
    auto unverified = wrongCa;
    unverified.verifyPeer = false;
    // Opening this path would end the call with "cannot open CA bundle", so a successful reply
    // shows that the file was not touched.
    unverified.caBundlePath = "/nonexistent/bundle.pem";
    const auto reply = send ("GET", server.url(), unverified);
    EXPECT_TRUE (reply.ok) << reply.error;
    EXPECT_EQ (reply.body, "secret");
}

TEST (PlimNetRequest, RefusesUnusableCaBundles)
{
    fenktest::TempFolder temp;
    const auto write = [&] (const char* name, const std::string& contents)
    {
        const auto path = temp.folder.getChildFile (name).getFullPathName().toStdString();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the client opens it.
        std::ofstream (path, std::ios::binary) << contents;
        return path;
    };
    const auto goodPem = juce::File (fixturePath ("ca.pem")).loadFileAsString().toStdString();
    // The markers are valid but the content cannot be decoded. Joined to a good certificate it
    // makes a file that parses only in part, which an explicitly named bundle must not get away
    // with.
    const std::string brokenPem = "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n";

    fenknettest::TlsServer server;
    auto tls = trustingTestCa();

    tls.caBundlePath = temp.folder.getChildFile ("missing.pem").getFullPathName().toStdString();
    expectFailure (send ("GET", server.url(), tls), "cannot open CA bundle: " + tls.caBundlePath);

    for (const auto& [name, contents] : { std::pair<const char*, std::string> { "empty.pem", "" },
                                          { "garbage.pem", "this is no certificate" },
                                          { "partly.pem", goodPem + brokenPem } })
    {
        SCOPED_TRACE (name);
        tls.caBundlePath = write (name, contents);
        expectFailure (send ("GET", server.url(), tls), "failed to parse CA bundle: " + tls.caBundlePath);
    }
    EXPECT_EQ (server.handshakes(), 0); // a bad bundle ends the call before connecting
}

TEST (PlimNetRequest, TheSystemStoreSkipsBadCertificatesButNeedsOneGoodOne)
{
    fenktest::TempFolder temp;
    const auto goodPem = juce::File (fixturePath ("ca.pem")).loadFileAsString().toStdString();
    const std::string brokenPem = "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n";

    fenknettest::TlsServer server;
    server.respondWith ("HTTP/1.1 200 OK\r\n\r\nfrom the store");
    // No bundle path is set, so the trust anchors come from the system store, which SSL_CERT_FILE
    // redirects below.
    TlsConfig tls;
    tls.connectTimeoutSec = 5;
    tls.exchangeTimeoutSec = 10;

    const auto mixed = temp.folder.getChildFile ("mixed.pem");
    // The broken certificate comes first, so a loader that gave up at the first error would never
    // reach the good one.
    mixed.replaceWithText (brokenPem + goodPem);
    {
        // The inner block restores the variable before the second store is set, so the two cases
        // cannot affect each other.
        const ScopedEnvironment store ("SSL_CERT_FILE", mixed.getFullPathName().toStdString());
        const auto reply = send ("GET", server.url(), tls);
        EXPECT_TRUE (reply.ok) << reply.error;
        EXPECT_EQ (reply.body, "from the store");
    }

    const auto useless = temp.folder.getChildFile ("useless.pem");
    useless.replaceWithText (brokenPem);
    {
        const ScopedEnvironment store ("SSL_CERT_FILE", useless.getFullPathName().toStdString());
        expectFailure (send ("GET", server.url(), tls), "Windows ROOT certificate store held no usable certificates");
    }
}

TEST (PlimNetRequest, ConnectFailuresNameHostAndPort)
{
    const auto port = fenknettest::closedLoopbackPort();
    // The port number is part of the expected message, so an error that names another port fails
    // here too.
    expectFailure (send ("GET", "https://127.0.0.1:" + port + "/", trustingTestCa()), "connection refused: 127.0.0.1:" + port);

    // An empty port is no port: glibc would read it as port 0.
    expectFailure (send ("GET", "https://127.0.0.1:/", trustingTestCa()),
                   "could not resolve host: 127.0.0.1 (DNS failure or no network)");
}

TEST (PlimNetRequest, AnUnansweredConnectTimesOutOrIsCancelledWithinASlice)
{
    fenknettest::UnansweredListener listener;

    auto tls = trustingTestCa();
    // The expected message quotes this value as "after 1s", so the two must change together.
    tls.connectTimeoutSec = 1;
    const auto start = Clock::now();
    expectFailure (send ("GET", listener.url(), tls),
                   "connect timed out after 1s: 127.0.0.1:" + listener.port()
                       + " (no route, or a firewall/proxy is dropping the connection)");
    EXPECT_GE (millisecondsSince (start), 900.0);
    EXPECT_LT (millisecondsSince (start), 5000.0);   // its own timeout, not a longer one

    // Waits are sliced at 250 ms: a cancel ends the connect long before its
    // 10 s timeout (the bound leaves a busy machine room).
    std::atomic<bool> cancel { false };
    // Holds steady-clock ticks, taken as nanoseconds; dividing by 1.0e6 below turns the difference
    // into milliseconds.
    std::atomic<int64_t> cancelledAtNs { 0 };
    tls.connectTimeoutSec = 10;
    // Captures the flag by reference, so the flag must outlive the calls made with this
    // configuration. The client evaluates it during send() while the other thread sets it, hence
    // the atomic.
    tls.cancelled = [&] { return cancel.load(); };
    std::thread canceller ([&]
                           {
                               std::this_thread::sleep_for (std::chrono::milliseconds (300));
                               // Stamped before the flag is raised. The other way round, the
                               // client could return before the time was stored, and the measured
                               // delay would be wrong.
                               cancelledAtNs = Clock::now().time_since_epoch().count();
                               cancel = true;
                           });
    const auto reply = send ("GET", listener.url(), tls);
    // Taken before the join, so that the end of the helper thread does not count towards the
    // client's delay.
    const auto returnedAtNs = Clock::now().time_since_epoch().count();
    // Must run before the thread object goes out of scope, because destroying a joinable
    // std::thread terminates the program.
    canceller.join();
    expectFailure (reply, "aborted");
    EXPECT_LT ((returnedAtNs - cancelledAtNs.load()) / 1.0e6, 3000.0);
}

TEST (PlimNetRequest, AStalledHandshakeTimesOutOrIsCancelledWithinASlice)
{
    // Accepts the TCP connection and sends nothing, so connecting succeeds and the wait falls into
    // the TLS handshake.
    fenknettest::SilentServer silent;

    // The 1 s exchange timeout ends this wait; the 5 s connect limit plays no part once the
    // connection stands.
    auto tls = trustingTestCa (1);
    const auto start = Clock::now();
    expectFailure (send ("GET", silent.url(), tls), "TLS handshake timed out");
    EXPECT_GE (millisecondsSince (start), 900.0);

    std::atomic<bool> cancel { false };
    std::atomic<int64_t> cancelledAtNs { 0 };
    // Set to 30 s so that a return within 3 s of the cancel can only come from the cancel and not
    // from the timeout.
    tls = trustingTestCa (30);
    tls.cancelled = [&] { return cancel.load(); };
    std::thread canceller ([&]
                           {
                               std::this_thread::sleep_for (std::chrono::milliseconds (400));
                               cancelledAtNs = Clock::now().time_since_epoch().count();
                               cancel = true;
                           });
    const auto reply = send ("GET", silent.url(), tls);
    const auto returnedAtNs = Clock::now().time_since_epoch().count();
    canceller.join();
    expectFailure (reply, "aborted");
    EXPECT_LT ((returnedAtNs - cancelledAtNs.load()) / 1.0e6, 3000.0);   // a slice, far under the 30 s timeout

    // Cancelled before anything happens: no connection is made.
    tls.cancelled = [] { return true; };
    expectFailure (send ("GET", silent.url(), tls), "aborted");
}

TEST (PlimNetRequest, NeverThrowsWhateverTheCancelPredicateDoes)
{
    fenknettest::SilentServer silent;
    auto tls = trustingTestCa (5);
    // The exception is thrown inside request(), which must turn it into a failed response. The
    // error text is left open; it just must not be empty.
    tls.cancelled = []() -> bool { throw std::runtime_error ("caller's bug"); };
    Response reply;
    EXPECT_NO_THROW (reply = send ("GET", silent.url(), tls));
    EXPECT_FALSE (reply.ok);
    EXPECT_FALSE (reply.error.empty());
}
