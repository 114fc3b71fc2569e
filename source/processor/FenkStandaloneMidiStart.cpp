#include "processor/FenkStandaloneMidiStart.h"

// JUCE's standalone holder, to reach its device manager and settings: the
// holder's header wants these modules included before it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// The device setup JUCE's standalone holder stores in its settings.
const char* const audioSetupKey = "audioSetup";

// Looks for the standalone holder on the message thread until it is there
// (JUCE builds the processor before its window), acts once, then stops.
// JUCE deletes it before the message manager goes away.
struct FirstStartWatcher : public juce::Timer, public juce::DeletedAtShutdown
{
    FirstStartWatcher() { startTimer (intervalMs); }
    ~FirstStartWatcher() override { stopTimer(); }

    void timerCallback() override
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr && ++ticks < maxTicks)
            return;
        stopTimer();
        if (holder != nullptr)
            fenkstandalone::openMidiInputsOnFirstStart (holder->settings.get(), juce::MidiInput::getAvailableDevices(),
                                                        holder->deviceManager);
    }

    static constexpr int intervalMs = 100, maxTicks = 100;
    int ticks = 0;
};
} // namespace

namespace fenkstandalone
{
bool isFirstDeviceStart (const juce::PropertySet* settings)
{
    return settings == nullptr || settings->getXmlValue (audioSetupKey) == nullptr;
}

int openMidiInputsOnFirstStart (const juce::PropertySet* settings, const juce::Array<juce::MidiDeviceInfo>& available,
                                const std::function<void (const juce::String& identifier)>& enable)
{
    if (! isFirstDeviceStart (settings) || ! enable)
        return 0;
    int asked = 0;
    for (const auto& device : available)
        if (device.identifier.isNotEmpty())
        {
            enable (device.identifier);
            ++asked;
        }
    return asked;
}

int openMidiInputsOnFirstStart (const juce::PropertySet* settings, const juce::Array<juce::MidiDeviceInfo>& available,
                                juce::AudioDeviceManager& devices)
{
    return openMidiInputsOnFirstStart (settings, available, [&devices] (const juce::String& identifier)
    {
        devices.setMidiInputDeviceEnabled (identifier, true);
    });
}

void openMidiInputsOnceTheProgramRuns()
{
    static bool started = false;
    if (started || ! juce::JUCEApplicationBase::isStandaloneApp() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    started = true;
    new FirstStartWatcher();
}
} // namespace fenkstandalone
