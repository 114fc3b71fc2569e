#pragma once

// The standalone program ends on SIGTERM (a logout, a service stop) and on
// SIGINT as it does from its close button: the plug-in state and the
// program's settings are written, then it quits. The signal handler only
// raises a flag; a message-thread timer makes the quit request. Installed
// once per process from the message thread; the plug-in never calls it.
namespace fenkstandalone
{
void quitOnTerminationSignals();
} // namespace fenkstandalone
