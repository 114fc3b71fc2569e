/*
 * Turns wheel events into log lines. Each event raises a shared count, which decides whether the
 * event is written; only then are the component's class name and the wheel details put into text.
 */
#include "ui/foundation/FenkDiagWheelSpy.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace FenkDiagLog
{
namespace
{
// The readable run-time class name ("juce::Label", not the mangled form).
juce::String className (const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle (type.name(), nullptr, nullptr, &status);
    juce::String name = (status == 0 && demangled != nullptr) ? juce::String (demangled) : juce::String (type.name());
    // The demangler allocates its result with malloc, so it is freed here, after the String has
    // copied it; freeing null on failure does nothing.
    std::free (demangled);
    return name;
}
} // namespace

juce::String describeWheelEvent (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::String s;
    s << "dX=" << juce::String (wheel.deltaX, 4)
      << " dY=" << juce::String (wheel.deltaY, 4)
      << " smooth=" << (wheel.isSmooth ? 1 : 0)
      << " inertial=" << (wheel.isInertial ? 1 : 0)
      << " reversed=" << (wheel.isReversed ? 1 : 0)
      << " mods=0x" << juce::String::toHexString (event.mods.getRawFlags())
      << " pos=" << juce::String (event.position.x) << ", " << juce::String (event.position.y);
    return s;
}

void WheelSpy::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Counted before the test, so skipped events still advance it: after 20, the next one logged
    // is 50.
    const int n = ++wheelEventCount;
    if (! shouldLogWheelEvent (n))
        return;

    juce::String where = "null";
    // Dereferencing gives the object's run-time class; typeid on a null pointer's target would
    // throw.
    if (auto* c = event.eventComponent)
        where = className (typeid (*c)) + "('" + c->getName() + "')";

    write ("WHEEL-ANY #" + juce::String (n) + " at " + where + " " + describeWheelEvent (event, wheel));
}
} // namespace FenkDiagLog
