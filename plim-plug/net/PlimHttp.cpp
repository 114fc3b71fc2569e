// The HTTP/1.1 text of plim::net: URL split, request text, response parsing
// and chunked decoding. Pure string work, no I/O.

#include "PlimNet.h"

#include <cstdlib>

namespace plim::net
{
namespace
{
// Only A to Z change, whatever the locale; every other byte, including those above 127, passes
// through as it is.
char lowerAscii (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

// Stops at the end of the shorter text.
bool equalsIgnoringCase (const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (lowerAscii (a[i]) != lowerAscii (b[i]))
            return false;
    // Both texts must end together, so a mere prefix fails: "Content" does not equal
    // "Content-Length".
    return i == a.size() && b[i] == 0;
}

int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Header names and values lose leading spaces and tabs, trailing spaces, tabs
// and carriage returns.
std::string trimHeaderText (const std::string& text)
{
    std::size_t start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr (start, end - start);
}
} // namespace

UrlParts splitUrl (const std::string& url)
{
    UrlParts parts;
    std::size_t authorityStart = 0;
    const auto schemeEnd = url.find ("://");
    if (url.size() >= 3 && schemeEnd != std::string::npos)
    {
        parts.scheme = url.substr (0, schemeEnd);
        authorityStart = schemeEnd + 3;
    }

    const auto slash = url.find ('/', authorityStart);
    const auto authority = url.substr (authorityStart, slash == std::string::npos ? std::string::npos
                                                                                  : slash - authorityStart);
    // Without a slash the path keeps the default that UrlParts gives it.
    if (slash != std::string::npos)
        parts.path = url.substr (slash);

    const auto colon = authority.find (':');
    if (! authority.empty() && colon != std::string::npos)
    {
        parts.host = authority.substr (0, colon);
        parts.port = authority.substr (colon + 1); // kept even when empty: resolution refuses it
    }
    else
    {
        parts.host = authority;
        parts.port = parts.scheme == "http" ? "80" : "443"; // exact test: "HTTP" gives 443
    }
    return parts;
}

// The method test is exact, and request.body is used for "POST" alone. Header names and values go
// out as given, in the caller's order.
std::string buildRequestText (const Request& request, const std::string& host, const std::string& path)
{
    const bool isPost = request.method == "POST";
    std::string text;
    text.reserve (128 + (isPost ? request.body.size() : 0));
    text += request.method + " " + path + " HTTP/1.1\r\n";
    text += "Host: " + host + "\r\n"; // never with the port

    bool hasContentLength = false;
    for (const auto& [name, value] : request.headers)
    {
        text += name + ": " + value + "\r\n";
        hasContentLength = hasContentLength || equalsIgnoringCase (name, "Content-Length");
    }

    // A Content-Length from the caller wins, in any letter case, so the header is not sent twice.
    // An empty POST body still announces 0.
    if (isPost && ! hasContentLength)
        text += "Content-Length: " + std::to_string (request.body.size()) + "\r\n";

    text += "Connection: close\r\n\r\n";
    if (isPost)
        text += request.body;
    return text;
}

// Walks the text chunk by chunk. With "4\r\nabcd\r\n0\r\n\r\n" the data runs from 3 to 7, pos
// moves to 9, and the size 0 there ends the loop. On false, decoded still holds the chunks read
// before the failure. It is cleared first, so it must not be the same string as encoded.
bool decodeChunkedBody (const std::string& encoded, std::string& decoded)
{
    decoded.clear();
    if (encoded.empty())
        return true;
    if (encoded.size() == 1)
        return false;

    std::size_t pos = 0;
    for (;;)
    {
        if (encoded.size() - pos < 2)
            return false;
        const auto lineEnd = encoded.find ("\r\n", pos);
        if (lineEnd == std::string::npos || lineEnd == pos)
            return false;
        // Without this test a size line with no digits would leave size at 0 and pass for the last
        // chunk.
        if (hexValue (encoded[pos]) < 0)
            return false;

        // Hex digits up to the first other byte; an extension after ";" is
        // ignored. More than 16 digits cannot be a size we could hold.
        uint64_t size = 0;
        int digits = 0;
        for (std::size_t i = pos; i < lineEnd && hexValue (encoded[i]) >= 0; ++i)
        {
            if (++digits > 16)
                return false;
            // Each digit adds four bits, so 16 digits just fill the 64 and nothing is shifted out:
            // "1a" gives 1, then 26.
            size = (size << 4) | static_cast<uint64_t> (hexValue (encoded[i]));
        }

        if (size == 0)
            return true; // the last chunk; trailers are ignored

        const std::size_t dataStart = lineEnd + 2;
        // Compared in 64 bits before the narrowing below, so a huge size cannot wrap where size_t
        // is smaller. dataStart is at most encoded.size(), as the line end was found.
        if (static_cast<uint64_t> (encoded.size() - dataStart) < size)
            return false;
        const auto dataSize = static_cast<std::size_t> (size);
        decoded.append (encoded, dataStart, dataSize);

        const std::size_t dataEnd = dataStart + dataSize;
        // If the text stops right after the data, compare sees fewer than two bytes and reports a
        // difference.
        if (encoded.compare (dataEnd, 2, "\r\n") != 0)
            return false;
        pos = dataEnd + 2;
        if (pos == encoded.size())
            return true; // ended after a complete chunk without the zero chunk
    }
}

// A false return can come after status is set and body partly filled, when the chunked decoding
// fails.
bool parseHttpResponse (const std::string& raw, int& status, std::string& body)
{
    if (raw.size() <= 3)
        return false;
    const auto headerEnd = raw.find ("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return false;

    auto statusEnd = raw.find ("\r\n");
    if (statusEnd > headerEnd)
        statusEnd = headerEnd;
    const auto statusLine = raw.substr (0, statusEnd);
    const auto space = statusLine.find (' ');
    if (space == std::string::npos)
        return false;
    // "HTTP/1.1 200 OK" yields "200 ", and atoi stops at the space. Text without a leading number
    // gives status 0 and parsing goes on.
    status = std::atoi (statusLine.substr (space + 1, 4).c_str());

    bool chunked = false;
    // With no header lines statusEnd equals headerEnd, so the loop does not run.
    for (std::size_t lineStart = statusEnd + 2; lineStart < headerEnd;)
    {
        auto lineEnd = raw.find ("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd > headerEnd)
            lineEnd = headerEnd;
        const auto line = raw.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;

        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        const auto name = trimHeaderText (line.substr (0, colon));
        auto value = trimHeaderText (line.substr (colon + 1));
        for (auto& c : value)
            c = lowerAscii (c);
        // A substring search on the lowered value, so "gzip, Chunked" counts too.
        if (equalsIgnoringCase (name, "Transfer-Encoding") && value.find ("chunked") != std::string::npos)
            chunked = true;
    }

    if (! chunked)
    {
        // Everything after the blank line is the body; Content-Length is not consulted.
        body = raw.substr (headerEnd + 4);
        return true;
    }
    return decodeChunkedBody (raw.substr (headerEnd + 4), body);
}

// Overwrites every result field set here, so no status or partial body from an earlier step stays
// beside the error.
void failResponse (Response& response, const std::string& error)
{
    response.ok = false;
    response.status = 0;
    response.body.clear();
    response.error = error;
}
} // namespace plim::net
