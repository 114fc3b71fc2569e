/*
 * Moves an item into the home trash by reserving a name and then renaming. moveToTrash builds the
 * info text once, tries numbered names until claimInfoFile creates the matching info file, and
 * only then renames the item into "files". If the rename fails, the info file is removed again, so
 * no record remains for an item that was not moved. Outside Linux and BSD, JUCE does the whole
 * job.
 */
#include "library/FenkTrash.h"

#include "library/FenkChildFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FenkTrash
{
namespace
{
// Percent-encodes a path for the info file's "Path=" line (RFC 2396 path
// characters stay, '/' included).
juce::String encodePath (const juce::String& path)
{
    static const char* keep = "-_.!~*'()/";
    juce::String out;
    // Works on UTF-8 bytes, not characters: a space becomes "%20" and "é" becomes "%C3%A9". The
    // loop ends at the null byte, which strchr would otherwise find in any string.
    for (const char* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr (keep, c) != nullptr)
            out << (char) c;
        else
            out << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

juce::String localDeletionDate()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char buffer[32] = {};
    std::strftime (buffer, sizeof (buffer), "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

// Uses lstat, which looks at the link itself, so a link whose target is gone still counts as
// existing and can be trashed.
bool lexists (const juce::File& f)
{
    struct stat st;
    return ::lstat (f.getFullPathName().toRawUTF8(), &st) == 0;
}

// Creates info/<name>.trashinfo exclusively (O_EXCL): the name is ours once
// this succeeds, even with another process trashing at the same moment.
bool claimInfoFile (const juce::File& infoFile, const juce::String& content)
{
    const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const auto* bytes = content.toRawUTF8();
    const auto size = std::strlen (bytes);
    // A short write counts as a failure; the partial file is then unlinked, which frees the name
    // again.
    const bool ok = ::write (fd, bytes, size) == (ssize_t) size;
    ::close (fd);
    if (! ok)
        ::unlink (infoFile.getFullPathName().toRawUTF8());
    return ok;
}
} // namespace

juce::File homeTrashFolder()
{
    const char* dataHome = std::getenv ("XDG_DATA_HOME");
    // Only an absolute path is accepted; an unset, empty or relative value falls through to the
    // home folder.
    if (dataHome != nullptr && *dataHome == '/')
        return juce::File (juce::String::fromUTF8 (dataHome)).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

bool moveToTrash (const juce::File& item)
{
   #if JUCE_LINUX || JUCE_BSD
    if (item.getFullPathName().isEmpty() || ! lexists (item))
        return false;

    const auto trash = homeTrashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (! files.createDirectory() || ! info.createDirectory() || ! files.isDirectory() || ! info.isDirectory())
        return false;

    const auto content = "[Trash Info]\nPath=" + encodePath (item.getFullPathName())
                       + "\nDeletionDate=" + localDeletionDate() + "\n";

    const auto name = item.getFileName();
    // Names run "a.wav", "a.wav.2", "a.wav.3" and so on up to ".9999"; after that the move gives
    // up.
    for (int n = 1; n < 10000; ++n)
    {
        const auto trashedName = n == 1 ? name : name + "." + juce::String (n);
        const auto infoFile = fenkfiles::childNamed (info, trashedName + ".trashinfo");
        const auto trashed = fenkfiles::childNamed (files, trashedName);
        if (infoFile == juce::File() || trashed == juce::File())
            return false;
        // The check on "files" comes first because rename() would replace an existing file there.
        // A failed claim, whatever its cause, moves on to the next number.
        if (lexists (trashed) || ! claimInfoFile (infoFile, content))
            continue;

        // rename() moves a link as a link and a folder with its content; it
        // fails (EXDEV) across file systems, and then nothing has moved.
        if (::rename (item.getFullPathName().toRawUTF8(), trashed.getFullPathName().toRawUTF8()) == 0)
            return true;
        infoFile.deleteFile();
        return false;
    }
    return false;
   #else
    return item.moveToTrash();
   #endif
}
} // namespace FenkTrash
