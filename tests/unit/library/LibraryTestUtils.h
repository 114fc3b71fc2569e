#pragma once

#include "support/FenkTestUtils.h"

#include <cstdlib>
#include <juce_core/juce_core.h>
#include <optional>
#include <string>

namespace fenktest
{
// Points HOME and the XDG folders at a temporary folder for the life of the
// object, so that code which asks JUCE for the user's folders never reaches
// the real ones, even when the test binary is started by hand.
struct ScopedUserFolders
{
    ScopedUserFolders()
    {
        for (const char* name : names)
        {
            const char* old = std::getenv (name);
            saved.push_back (old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        }
        home().createDirectory();
        ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolders()
    {
        for (size_t i = 0; i < saved.size(); ++i)
        {
            if (saved[i].has_value())
                ::setenv (names[i], saved[i]->c_str(), 1);
            else
                ::unsetenv (names[i]);
        }
    }

    juce::File home() const { return temp.folder.getChildFile ("home"); }
    juce::File configHome() const { return home().getChildFile (".config"); }

    TempFolder temp;

private:
    static constexpr const char* names[3] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" };
    std::vector<std::optional<std::string>> saved;
};

inline bool writeText (const juce::File& file, const juce::String& text)
{
    return file.getParentDirectory().createDirectory() && file.replaceWithText (text, false, false, "\n");
}
// The file's bytes as they are on disk (no line-end translation).
inline juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData (mb);
    return mb.toString();
}
} // namespace fenktest

namespace fenktest
{
// Files from outside kept as they were found: each holds one malformed UTF-8
// sequence (tests/fixtures/library).
inline juce::File malformedFixture (const char* name)
{
    return juce::File (FENK_TEST_FIXTURES).getChildFile ("library").getChildFile (name);
}

// The fixture's bytes with every byte at or above 0x80 made an ASCII "0":
// the same document as well-formed text.
inline juce::MemoryBlock repairedBytes (const char* name)
{
    juce::MemoryBlock bytes;
    malformedFixture (name).loadFileAsData (bytes);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if ((juce::uint8) bytes[i] >= 0x80)
            bytes[i] = '0';
    return bytes;
}
} // namespace fenktest
