#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

// The standalone program listens to MIDI without being asked: on its first
// start, while its settings hold no device setup yet, every MIDI input
// present is enabled in the program's device manager. From then on the
// device setup the program saves (with the inputs as the user left them in
// Options > Audio/MIDI Settings) is restored as it is, and devices plugged in
// later appear there as the device manager offers them. An input that
// refuses to open stays off without a word; the audio runs either way.
namespace fenkstandalone
{
// True when the settings hold no saved device setup ("audioSetup", JUCE's
// standalone holder's key). No settings at all count as a first start.
bool isFirstDeviceStart (const juce::PropertySet* settings);

// On a first start, calls enable for every input of `available` and returns
// how many; otherwise does nothing and returns 0.
int openMidiInputsOnFirstStart (const juce::PropertySet* settings, const juce::Array<juce::MidiDeviceInfo>& available,
                                const std::function<void (const juce::String& identifier)>& enable);

// The same through a device manager (setMidiInputDeviceEnabled).
int openMidiInputsOnFirstStart (const juce::PropertySet* settings, const juce::Array<juce::MidiDeviceInfo>& available,
                                juce::AudioDeviceManager& devices);

// Message thread, standalone program only, once per process: waits (up to
// ten seconds) for JUCE's standalone window to appear, then opens the MIDI
// inputs of its device manager as above.
void openMidiInputsOnceTheProgramRuns();
} // namespace fenkstandalone
