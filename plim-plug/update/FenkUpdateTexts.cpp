/*
 * Prepares text and links from the update service for display. cleanServerText runs text through
 * filterBytes and then normaliseSpacing, and only then applies the byte limit, so removed markup
 * does not count towards it. makeUpdatePrompt uses it for the title and the notes and takes a link
 * already chosen, whose absence turns the download off. sanitizeDownloadLink stands apart and
 * returns a link either unchanged or empty.
 */
#include "FenkUpdateTexts.h"

namespace
{
bool isAsciiLetter (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void trimTrailing (std::string& text, bool alsoLineFeeds)
{
    while (! text.empty() && (text.back() == ' ' || (alsoLineFeeds && text.back() == '\n')))
        text.pop_back();
}

// Pass 1: line ends, tags and control bytes.
std::string filterBytes (const std::string& text)
{
    std::string filtered;
    filtered.reserve (text.size());
    bool inTag = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        auto c = static_cast<unsigned char> (text[i]);
        if (c == '\r')
        {
            // CR LF drops its CR and keeps the LF; a lone CR becomes an LF.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            c = '\n';
        }

        if (inTag)
        {
            // A tag ends at the first '>'; one that is not closed swallows the rest of the text.
            inTag = c != '>';
            continue;
        }

        if (c == '<' && i + 1 < text.size())
        {
            const auto next = static_cast<unsigned char> (text[i + 1]);
            // Only these followers open a tag, so "a < b" keeps its sign.
            if (isAsciiLetter (next) || next == '/' || next == '!')
            {
                inTag = true;
                continue;
            }
        }

        if (c == '\t')
            c = ' ';
        // Bytes from 0x80 up pass because `c` is unsigned, which keeps UTF-8 intact.
        if (c == '\n' || c >= 0x20)
            filtered.push_back (static_cast<char> (c));
    }
    return filtered;
}

// Pass 2: no leading or doubled spaces, no spaces before a line end, at most
// one empty line between paragraphs.
std::string normaliseSpacing (const std::string& filtered)
{
    std::string result;
    result.reserve (filtered.size());
    int lineFeedsInRow = 0;
    for (const char c : filtered)
    {
        if (c == '\n')
        {
            trimTrailing (result, false);
            // Leading line ends are dropped, and three after a word become two, which is one empty
            // line.
            if (! result.empty() && lineFeedsInRow < 2)
            {
                result.push_back ('\n');
                ++lineFeedsInRow;
            }
            continue;
        }
        if (c == ' ' && (result.empty() || result.back() == ' ' || result.back() == '\n'))
            continue;
        result.push_back (c);
        lineFeedsInRow = 0;
    }
    trimTrailing (result, true);
    return result;
}
} // namespace

std::string sanitizeDownloadLink (const std::string& link)
{
    std::string scheme = link.substr (0, 8);
    for (auto& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');

    const bool http = scheme.rfind ("http://", 0) == 0 && link.size() > 7;
    const bool https = scheme.rfind ("https://", 0) == 0 && link.size() > 8;
    if (! http && ! https)
        return {};

    for (const char c : link)
    {
        // Where char is signed, UTF-8 bytes would be negative and fail the test below.
        const auto byte = static_cast<unsigned char> (c);
        if (byte <= 0x20 || byte == 0x7F)
            return {};
    }
    return link;
}

std::string cleanServerText (const std::string& text, std::size_t limitBytes)
{
    auto result = normaliseSpacing (filterBytes (text));
    if (result.size() <= limitBytes)
        return result;

    std::size_t cut = limitBytes;
    // Steps back off UTF-8 continuation bytes so that no character is split: with a limit of 5,
    // "abcdé" has 6 bytes and is cut to "abcd".
    while (cut > 0 && (static_cast<unsigned char> (result[cut]) & 0xC0) == 0x80)
        --cut;

    // Prefer a word boundary, unless it would throw away more than half.
    for (std::size_t i = cut + 1; i-- > 0;)
        if (result[i] == ' ' || result[i] == '\n')
        {
            // With a limit of 120, a last space at 110 moves the cut there; one at 40 is ignored
            // and the word is split.
            if (i > limitBytes / 2)
                cut = i;
            break;
        }

    result.resize (cut);
    trimTrailing (result, true);
    // The dots come on top of the limit: 120 allows up to 123 bytes.
    return result + "...";
}

FenkUpdatePrompt makeUpdatePrompt (const std::string& newestVersion,
                                   const std::string& runningVersion,
                                   const std::string& releaseTitle,
                                   const std::string& releaseBody,
                                   const std::string& downloadLink)
{
    FenkUpdatePrompt prompt;
    prompt.title = "FENK UPDATE AVAILABLE";
    prompt.message = "v" + newestVersion + " is available. You have v" + runningVersion + ".";

    const auto title = cleanServerText (releaseTitle, 120);
    if (! title.empty())
        prompt.message += "\n\n" + title;

    prompt.notes = cleanServerText (releaseBody, 8000);

    if (downloadLink.empty())
        prompt.message += "\n\nThis update is not available for your platform yet.";
    prompt.canDownload = ! downloadLink.empty();
    return prompt;
}
