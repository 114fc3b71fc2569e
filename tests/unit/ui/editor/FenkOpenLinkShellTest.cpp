// The update dialog's download link reaches the browser as one argument of
// "xdg-open" started without a shell: quotes, "$(" and backquotes the link
// check lets through run nothing.
#include "ui/editor/FenkRevealInFileBrowser.h"
#include "update/FenkUpdateTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (UpdateLinkOpener, ShellCharactersInALinkRunNothing)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("fenk-link-" + juce::Uuid().toString());
    ASSERT_TRUE (scratch.createDirectory());
    const auto log = scratch.getChildFile ("args.txt");
    const auto opener = scratch.getChildFile ("xdg-open");
    // A stand-in opener that writes its argument count and each argument.
    opener.replaceWithText ("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                                + log.getFullPathName() + ".tmp\"\nmv \"" + log.getFullPathName() + ".tmp\" \""
                                + log.getFullPathName() + "\"\n",
                            false, false, "\n");
    opener.setExecutePermission (true);
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (scratch.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    const auto markA = scratch.getChildFile ("ranA"), markB = scratch.getChildFile ("ranB");
    // No spaces (the check refuses them): ${IFS} splits the words for a shell.
    const juce::String link = "https://x.example/a\"b$(touch${IFS}" + markA.getFullPathName() + ")c`touch${IFS}"
                              + markB.getFullPathName() + "`.tar.gz";
    // The link check lets it through: only the way it is started keeps it harmless.
    ASSERT_EQ (sanitizeDownloadLink (link.toStdString()), link.toStdString());
    EXPECT_TRUE (fenkreveal::openLinkInBrowser (link));
    for (int i = 0; i < 2000 && ! log.existsAsFile(); ++i)   // up to 20 s: starting a process on a busy machine
        juce::Thread::sleep (10);
    juce::StringArray lines;
    log.readLines (lines);
    lines.removeEmptyStrings (false);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_EQ (lines, (juce::StringArray { "1", link }));
    juce::Thread::sleep (50);
    EXPECT_FALSE (markA.exists());
    EXPECT_FALSE (markB.exists());
    scratch.deleteRecursively();
}
