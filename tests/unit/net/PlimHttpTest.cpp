// The HTTP text of the network client: URL split, request bytes, response
// parsing and chunked decoding.

#include "net/PlimNet.h"

#include <gtest/gtest.h>

using namespace plim::net;

namespace
{
struct UrlCase
{
    const char* url;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
};

// Without "://" the scheme stays empty and the port becomes 443; the exact scheme "http" gives 80.
// A colon with nothing after it yields an empty port, not the default, so the caller can tell the
// two apart. A fragment stays part of the path.
const UrlCase urlCases[] = {
    { "https://h:8443/a?b=1", "https", "h", "8443", "/a?b=1" },
    { "https://example.com", "https", "example.com", "443", "/" },
    { "https://example.com/api/x#frag", "https", "example.com", "443", "/api/x#frag" },
    { "h/x", "", "h", "443", "/x" },
    { "http://h/", "http", "h", "80", "/" },
    { "HTTP://h/", "HTTP", "h", "443", "/" }, // the scheme test is exact
    { "https://127.0.0.1:/", "https", "127.0.0.1", "", "/" },
    { "ab", "", "ab", "443", "/" },
    { "", "", "", "443", "/" },
};
} // namespace

TEST (PlimHttp, SplitUrlTakesSchemeHostPortAndPath)
{
    for (const auto& c : urlCases)
    {
        SCOPED_TRACE (c.url);
        const auto parts = splitUrl (c.url);
        EXPECT_EQ (parts.scheme, c.scheme);
        EXPECT_EQ (parts.host, c.host);
        EXPECT_EQ (parts.port, c.port);
        EXPECT_EQ (parts.path, c.path);
    }
}

TEST (PlimHttp, RequestTextHasExactlyTheLinesOfTheProtocol)
{
    Request get;
    get.method = "GET";
    // Must leave no trace in the text below: neither the body nor a Content-Length line.
    get.body = "ignored";
    EXPECT_EQ (buildRequestText (get, "h", "/a?b=1"), "GET /a?b=1 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");

    Request post;
    post.method = "POST";
    post.headers = { { "Content-Type", "application/json" } };
    // These are 7 bytes once the escapes are resolved, which is the length expected below. The
    // caller's headers stand between Host and the generated lines.
    post.body = "{\"a\":1}";
    EXPECT_EQ (buildRequestText (post, "h", "/p"),
               "POST /p HTTP/1.1\r\nHost: h\r\nContent-Type: application/json\r\nContent-Length: 7\r\nConnection: close\r\n\r\n{\"a\":1}");

    // A POST without a body still states a length of 0, which tells the server not to wait for
    // one.
    Request emptyPost;
    emptyPost.method = "POST";
    EXPECT_EQ (buildRequestText (emptyPost, "h", "/"), "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

    Request ownLength;
    ownLength.method = "POST";
    // The name is recognised in any letter case, so no second length line is added, and the
    // caller's spelling goes out unchanged.
    ownLength.headers = { { "content-LENGTH", "3" } };
    ownLength.body = "abc";
    EXPECT_EQ (buildRequestText (ownLength, "h", "/"), "POST / HTTP/1.1\r\nHost: h\r\ncontent-LENGTH: 3\r\nConnection: close\r\n\r\nabc");

    Request put; // only an exact "POST" sends a body
    put.method = "PUT";
    put.body = "xyz";
    EXPECT_EQ (buildRequestText (put, "h", "/"), "PUT / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    put.method = "post";
    EXPECT_EQ (buildRequestText (put, "h", "/"), "post / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
}

namespace
{
// The status and body columns count for accepted rows only; in refused rows they are placeholders.
struct ParseCase
{
    const char* name;
    std::string raw;
    bool ok;
    int status;
    std::string body;
};

// Has to stay above the table: both are initialised at run time in order of definition, and the
// rows concatenate this string.
const std::string chunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Chunk sizes are hexadecimal: "A" announces 10 bytes and "1F" 31. "10" announces 16, but only 12
// bytes follow, so the response is refused. Seventeen digits are refused even though their value
// is 1. "FFFFFFFFFFFFFFFF" is the largest 64-bit number, so a bounds check that added it to an
// offset would wrap around; the size has to be compared with the bytes that remain. Input that
// ends after a complete chunk is accepted, input that ends inside one is not.
const ParseCase parseCases[] = {
    { "304 without body", "HTTP/1.1 304 Not Modified\r\n\r\n", true, 304, "" },
    { "plain body kept whatever Content-Length says", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", true, 200, "hello" },
    { "status of a reason-less line", "HTTP/1.0 404\r\n\r\nx", true, 404, "x" },
    { "chunked", chunkedHeader + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true, 200, "hello world" },
    { "chunked in any letter case", "HTTP/1.1 200 OK\r\ntransfer-ENCODING:\t ChUnKeD \r\n\r\n3\r\nabc\r\n0\r\n\r\n", true, 200, "abc" },
    { "gzip, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", true, 200, "abc" },
    { "chunk extension ignored", chunkedHeader + "A;name=value\r\n0123456789\r\n0\r\n\r\n", true, 200, "0123456789" },
    { "upper-case hex size", chunkedHeader + "1F\r\n" + std::string (31, 'x') + "\r\n0\r\n\r\n", true, 200, std::string (31, 'x') },
    { "trailers after the last chunk", chunkedHeader + "1\r\na\r\n0\r\nX-Trailer: 1\r\n\r\n", true, 200, "a" },
    { "complete chunk without the zero chunk", chunkedHeader + "2\r\nab\r\n", true, 200, "ab" },
    { "empty chunked body", chunkedHeader, true, 200, "" },
    { "other transfer coding is not decoded", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nabc", true, 200, "3\r\nabc" },
    { "no header end", "HTTP/1.1 200 OK\r\nContent-Type: x\r\n", false, 0, "" },
    { "no space in the status line", "HTTP/1.1\r\n\r\n", false, 0, "" },
    { "too short", "\r\n\r", false, 0, "" },
    { "chunk longer than the data", chunkedHeader + "10\r\nshort\r\n0\r\n\r\n", false, 0, "" },
    { "chunk data not followed by CR LF", chunkedHeader + "3\r\nabcd\r\n0\r\n\r\n", false, 0, "" },
    { "size line not starting with a hex digit", chunkedHeader + ";x\r\nabc\r\n0\r\n\r\n", false, 0, "" },
    { "empty size line", chunkedHeader + "\r\nabc\r\n", false, 0, "" },
    { "size line without CR LF", chunkedHeader + "3;ext", false, 0, "" },
    { "one byte of chunked body", chunkedHeader + "3", false, 0, "" },
    { "more than 16 hex digits", chunkedHeader + "00000000000000001\r\na\r\n0\r\n\r\n", false, 0, "" },
    { "huge size with little data", chunkedHeader + "FFFFFFFFFFFFFFFF\r\nabc\r\n", false, 0, "" },
};
} // namespace

TEST (PlimHttp, ParsesResponsesAndRefusesMalformedOnes)
{
    for (const auto& c : parseCases)
    {
        SCOPED_TRACE (c.name);
        // Neither starting value occurs as an expected result in the table, so a parser that
        // reports success without writing its outputs fails the comparison.
        int status = -1;
        std::string body = "untouched";
        const bool ok = parseHttpResponse (c.raw, status, body);
        EXPECT_EQ (ok, c.ok);
        if (ok)
        {
            EXPECT_EQ (status, c.status);
            EXPECT_EQ (body, c.body);
        }
    }
}

TEST (PlimHttp, FailResponseClearsEverythingButTheError)
{
    // The fields start out as those of a successful response, so any field that failResponse
    // leaves alone shows up below.
    Response response;
    response.ok = true;
    response.status = 200;
    response.body = "body";
    failResponse (response, "aborted");
    EXPECT_FALSE (response.ok);
    EXPECT_EQ (response.status, 0);
    EXPECT_TRUE (response.body.empty());
    EXPECT_EQ (response.error, "aborted");
}
