#pragma once

#include <juce_core/juce_core.h>

namespace fenkfiles
{
// Characters no name from outside may hold: C0 and C1 controls, DEL and the
// bidirectional embeddings, overrides and isolates (which make a name read
// in another order than it is stored).
inline bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The entry `name` directly inside `folder`, for a name that comes from
// outside (typed by the user, read from a preset or an archive).
// juce::File::getChildFile would read a leading "~" as the home folder, an
// absolute name as itself and ".." as the parent: here the name is joined to
// the folder's full path as text, and anything that is not a plain direct
// child gives an empty juce::File.
inline juce::File childNamed (const juce::File& folder, const juce::String& name)
{
    if (folder.getFullPathName().isEmpty() || name.isEmpty() || name == "." || name == ".."
        || name.containsChar ('/') || name.containsChar ('\\') || name.containsChar (0))
        return {};

    const auto base = folder.getFullPathName();
    const juce::File child (base.endsWithChar (juce::File::getSeparatorChar()) ? base + name
                                                                              : base + juce::File::getSeparatorString() + name);
    if (child.getParentDirectory() != folder || child.getFileName() != name)
        return {};
    return child;
}

// Whether two full paths name the same file as the file system compares
// names: exactly on Linux, where "Pad.xml" and "pad.xml" are two presets
// side by side. An empty or relative path names no file.
inline bool samePath (const juce::String& a, const juce::String& b)
{
    return juce::File::isAbsolutePath (a) && juce::File::isAbsolutePath (b) && juce::File (a) == juce::File (b);
}
} // namespace fenkfiles
