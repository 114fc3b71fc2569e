#include "processor/FenkStandaloneQuit.h"

#include <juce_events/juce_events.h>

#include <csignal>

namespace
{
volatile std::sig_atomic_t quitRequested = 0;

extern "C" void requestQuit (int) { quitRequested = 1; }

// Polls the flag on the message thread. JUCE deletes it before the message
// manager goes away.
struct QuitPoller : public juce::Timer, public juce::DeletedAtShutdown
{
    QuitPoller() { startTimer (100); }
    ~QuitPoller() override { stopTimer(); }

    void timerCallback() override
    {
        if (quitRequested == 0)
            return;
        quitRequested = 0;
        // The application's own quit request: it saves the plug-in state
        // (JUCE's direct quit on SIGINT would not) and closes the windows.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};
} // namespace

namespace fenkstandalone
{
void quitOnTerminationSignals()
{
    static bool installed = false;
    if (installed || ! juce::JUCEApplicationBase::isStandaloneApp()
        || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    installed = true;
    new QuitPoller();

    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = 0;   // no restart: a blocked wait of the event loop returns at once
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}
} // namespace fenkstandalone
