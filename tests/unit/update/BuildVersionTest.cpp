// The build's own version text: the update check compares it with the
// service's releases, and the VST3 reports the same text to hosts.

#include "ui/editor/FenkEditorContent.h"
#include "update/PlimUpdateReply.h"

#include <gtest/gtest.h>

TEST (BuildVersion, IsAVersionTheUpdateCheckCanCompare)
{
    const auto text = fenkBuildVersionText();
    EXPECT_GE (parseVersionNumber (text.toStdString()), 0) << text;
    EXPECT_EQ (text, juce::String (JucePlugin_VersionString));
}
