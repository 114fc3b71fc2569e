#pragma once

// Display preparation of what the update service sends: the download link
// check, the plain-text cleaner and the texts of the update dialog. Byte-wise
// on UTF-8; message thread or worker alike (no state).

#include <cstddef>
#include <string>

// The texts of the "update available" dialog.
struct FenkUpdatePrompt
{
    std::string title;
    std::string message;
    std::string notes;        // the release notes, cleaned; may be empty
    bool canDownload = false; // a usable download link exists
};

// `link` unchanged when it is an http:// or https:// link (scheme in any
// letter case) with something after the scheme and no control, space or DEL
// byte anywhere; otherwise empty. Only such a link may be opened in a browser.
std::string sanitizeDownloadLink (const std::string& link);

// Server text made fit for display: line ends unified, tags removed, control
// bytes dropped, runs of spaces and empty lines collapsed, and cut to about
// `limitBytes` (at a space or line end in the second half where there is one,
// never inside a UTF-8 sequence) with "..." appended when cut.
std::string cleanServerText (const std::string& text, std::size_t limitBytes);

// Builds the dialog texts. `downloadLink` has already passed through
// `sanitizeDownloadLink`; an empty one means no download for this platform.
FenkUpdatePrompt makeUpdatePrompt (const std::string& newestVersion,
                                   const std::string& runningVersion,
                                   const std::string& releaseTitle,
                                   const std::string& releaseBody,
                                   const std::string& downloadLink);
