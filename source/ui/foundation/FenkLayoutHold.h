#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

// Holds a component's layout passes while it is being built: the set-up
// steps resize it and change what it shows many times over, and each would
// lay out every child again. While a hold lives, the component's resized()
// asks holds() and returns at once; the builder lays it out once when the
// hold has ended. Message thread only.
class FenkLayoutHold
{
public:
    explicit FenkLayoutHold (const juce::Component& c) : component (&c) { held().push_back (component); }

    ~FenkLayoutHold()
    {
        auto& list = held();
        list.erase (std::remove (list.begin(), list.end(), component), list.end());
    }

    static bool holds (const juce::Component& c)
    {
        const auto& list = held();
        return std::find (list.begin(), list.end(), &c) != list.end();
    }

    FenkLayoutHold (const FenkLayoutHold&) = delete;
    FenkLayoutHold& operator= (const FenkLayoutHold&) = delete;

private:
    static std::vector<const juce::Component*>& held()
    {
        static std::vector<const juce::Component*> list;
        return list;
    }

    const juce::Component* component;
};
