// The standalone program's first start: every MIDI input a device manager
// lists is enabled while no device setup has been saved, and a saved setup
// (the user's own choice of inputs) is left as it is. Devices here are a fake
// list; a device manager asked to open one that does not exist (as a device
// that refuses to open) leaves it off and carries on.
#include <gtest/gtest.h>
#include "processor/FenkStandaloneMidiStart.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
juce::Array<juce::MidiDeviceInfo> fakeInputs()
{
    juce::Array<juce::MidiDeviceInfo> list;
    list.add ({ "Keys 49", "fake-seq-20:0" });
    list.add ({ "Pads", "fake-seq-24:0" });
    list.add ({ "Unnamed", "" });
    return list;
}

juce::PropertySet savedSetup (const juce::String& enabledInput)
{
    juce::XmlElement setup ("DEVICESETUP");
    if (enabledInput.isNotEmpty())
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", enabledInput);
    juce::PropertySet settings;
    settings.setValue ("audioSetup", &setup);
    return settings;
}
} // namespace

TEST (StandaloneMidiStart, AFirstStartEnablesEveryInputASavedSetupNone)
{
    struct Row
    {
        const char* name;
        std::function<juce::PropertySet()> settings;
        bool none;          // no settings object at all
        juce::StringArray enabled;
    };
    const Row rows[] = {
        { "no settings", [] { return juce::PropertySet(); }, true, { "fake-seq-20:0", "fake-seq-24:0" } },
        { "settings without a device setup", [] { return juce::PropertySet(); }, false,
          { "fake-seq-20:0", "fake-seq-24:0" } },
        { "other settings only", [] { juce::PropertySet s; s.setValue ("shouldMuteInput", true); return s; }, false,
          { "fake-seq-20:0", "fake-seq-24:0" } },
        { "a saved setup with one input", [] { return savedSetup ("fake-seq-24:0"); }, false, {} },
        { "a saved setup with every input off", [] { return savedSetup (""); }, false, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto settings = row.settings();
        juce::StringArray enabled;
        const int asked = fenkstandalone::openMidiInputsOnFirstStart (row.none ? nullptr : &settings, fakeInputs(),
                                                                      [&] (const juce::String& id) { enabled.add (id); });
        EXPECT_EQ (enabled, row.enabled);
        EXPECT_EQ (asked, row.enabled.size());
    }

    // No device present: nothing asked.
    int calls = 0;
    EXPECT_EQ (fenkstandalone::openMidiInputsOnFirstStart (nullptr, {}, [&] (const juce::String&) { ++calls; }), 0);
    EXPECT_EQ (calls, 0);
}

// Inputs that cannot be opened stay off, without an error and without
// touching anything else of the device manager.
TEST (StandaloneMidiStart, InputsThatRefuseStayOff)
{
    juce::AudioDeviceManager devices;
    EXPECT_EQ (fenkstandalone::openMidiInputsOnFirstStart (nullptr, fakeInputs(), devices), 2);
    for (const auto& input : fakeInputs())
        EXPECT_FALSE (devices.isMidiInputDeviceEnabled (input.identifier)) << input.name;
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
}
