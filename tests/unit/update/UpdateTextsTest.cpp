// Download links, server text cleaning and the update dialog texts.

#include "update/FenkUpdateTexts.h"

#include <gtest/gtest.h>

TEST (UpdateTexts, OnlyPlainHttpLinksMayBeOpened)
{
    const std::pair<std::string, bool> cases[] = {
        { "https://talven.audio/fenk/2026.12.1", true },
        { "HTTPS://Talven.Audio/Fenk", true }, // returned in its own letter case
        { "http://x", true },
        { "https://x/\xC3\xA9", true }, // bytes from 0x80 up are allowed
        { "https://", false },
        { "http://", false },
        { "https://talven.audio/a b", false },
        { "https://talven.audio/a\tb", false },
        { "https://talven.audio/\"$(reboot)\x7F", false },
        { std::string ("https://x\0y", 11), false },
        { "ftp://talven.audio/fenk", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { " https://talven.audio", false },
        { "", false },
    };
    // An accepted link comes back byte for byte, a refused one as an empty string.
    for (const auto& [link, accepted] : cases)
        EXPECT_EQ (sanitizeDownloadLink (link), accepted ? link : std::string()) << link;
}

TEST (UpdateTexts, CleaningUnifiesLinesDropsTagsAndControls)
{
    // Three line ends in a row shrink to one blank line, and the tab becomes a space.
    EXPECT_EQ (cleanServerText ("First line\r\n\r\n\r\n<b>Second</b>\tline", 1000), "First line\n\nSecond line");
    // A < followed by a space or a digit opens no tag, so comparisons survive.
    EXPECT_EQ (cleanServerText ("a < b and 1 <2, <3", 1000), "a < b and 1 <2, <3");
    // Tags vanish without leaving a space or line break, hence "Hithere".
    EXPECT_EQ (cleanServerText ("<!-- note --><p>Hi</p><br/>there", 1000), "Hithere");
    EXPECT_EQ (cleanServerText ("mac\rline\r\rend", 1000), "mac\nline\n\nend");
    EXPECT_EQ (cleanServerText ("  lead  and   inner  \n\n\n\n  next  \n", 1000), "lead and inner\n\nnext");
    EXPECT_EQ (cleanServerText (std::string ("bell\a nul\0 esc\x1B", 15), 1000), "bell nul esc");
    // A tag that never closes takes the rest of the text with it, and the space before it is then
    // trimmed.
    EXPECT_EQ (cleanServerText ("unclosed <tag and the rest", 1000), "unclosed");
    EXPECT_EQ (cleanServerText ("trailing <", 1000), "trailing <");
    EXPECT_EQ (cleanServerText ("caf\xC3\xA9", 1000), "caf\xC3\xA9");
    EXPECT_EQ (cleanServerText ("\n\n \t", 1000), "");
}

TEST (UpdateTexts, LongTextsAreCutAtAWordOrTheLimit)
{
    const std::string letters (9000, 'a');
    // The dots come on top of the limit: 8000 letters plus 3.
    EXPECT_EQ (cleanServerText (letters, 8000), std::string (8000, 'a') + "...");

    auto spaced = letters;
    spaced[7990] = ' ';
    // The space at 7990 lies in the second half of the limit, so the cut moves back to it and the
    // space is dropped.
    EXPECT_EQ (cleanServerText (spaced, 8000), std::string (7990, 'a') + "...");

    // A boundary in the first half is not worth it: cut at the limit.
    auto early = letters;
    early[3000] = ' ';
    // 3000 is below half of 8000, so the space stays as ordinary text: 3000 + 1 + 4999 = 8000
    // bytes.
    EXPECT_EQ (cleanServerText (early, 8000), std::string (3000, 'a') + " " + std::string (4999, 'a') + "...");

    // Never inside a UTF-8 sequence: "é" is two bytes at 7999 and 8000.
    auto accented = std::string (7999, 'a') + "\xC3\xA9" + std::string (1000, 'b');
    // A cut at 8000 would keep only the first byte of the pair, so it moves back to 7999.
    EXPECT_EQ (cleanServerText (accented, 8000), std::string (7999, 'a') + "...");

    // A text as long as its limit is not cut and gets no dots.
    EXPECT_EQ (cleanServerText ("exactly", 7), "exactly");
}

TEST (UpdateTexts, PromptNamesBothVersionsAndTheTitle)
{
    // Title and notes pass through the same cleaning as above: the tags go and the CRLF becomes
    // one line feed.
    const auto prompt = makeUpdatePrompt ("2026.12.1", "2026.11.263", "<b>Big</b> release", "Notes\r\nhere", "https://d");
    EXPECT_EQ (prompt.title, "FENK UPDATE AVAILABLE");
    EXPECT_EQ (prompt.message, "v2026.12.1 is available. You have v2026.11.263.\n\nBig release");
    EXPECT_EQ (prompt.notes, "Notes\nhere");
    EXPECT_TRUE (prompt.canDownload);

    // An empty link turns the download off and adds the sentence about the platform; an empty
    // title leaves no blank paragraph behind.
    const auto noLink = makeUpdatePrompt ("2026.12.1", "2026.11.263", "", "", "");
    EXPECT_EQ (noLink.message, "v2026.12.1 is available. You have v2026.11.263.\n\nThis update is not available for your platform yet.");
    EXPECT_TRUE (noLink.notes.empty());
    EXPECT_FALSE (noLink.canDownload);

    const auto longTitle = makeUpdatePrompt ("2026.12.1", "2026.11.263", std::string (200, 't'), "", "https://d");
    // The title has its own limit of 120, so 200 letters become 120 and the dots.
    EXPECT_EQ (longTitle.message, "v2026.12.1 is available. You have v2026.11.263.\n\n" + std::string (120, 't') + "...");
}
