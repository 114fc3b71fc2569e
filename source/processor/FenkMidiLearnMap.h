#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Which parameter each MIDI controller (CC 0..127) moves. An empty ID means
// the controller is unbound. Invariants: a bound ID has 1 to 64 characters
// from [A-Za-z0-9_], and no ID is held by two controllers.
//
// Text form (the settings value "midiLearnMap"): the bound entries in
// ascending CC order as "cc=id" joined by ";", e.g. "1=cutoff;74=drive";
// an empty map is empty text. Message thread only.
class FenkMidiLearnMap
{
public:
    static constexpr int numControllers = 128;
    static constexpr int maxIdLength = 64;

    // False, nothing changed, for a CC outside 0..127, an invalid ID, or a CC
    // that already holds that ID; otherwise the ID leaves every other CC and
    // is stored under cc.
    bool assign (int cc, const juce::String& id);
    // The lowest CC holding the ID, -1 when none (or for empty text).
    int ccOf (const juce::String& id) const;
    // The ID under cc; empty for an unbound CC or a number outside 0..127.
    juce::String paramOf (int cc) const;
    // Clears cc; true when it was bound.
    bool clear (int cc);
    bool isBound (int cc) const { return paramOf (cc).isNotEmpty(); }

    // Builds a map from text; unreadable pieces are skipped.
    static FenkMidiLearnMap parse (const juce::String& text);
    juce::String toText() const;

    static bool isValidId (const juce::String& id);

    bool operator== (const FenkMidiLearnMap& other) const { return ids == other.ids; }
    bool operator!= (const FenkMidiLearnMap& other) const { return ! (*this == other); }

private:
    std::array<juce::String, numControllers> ids;
};

// "mod" N "_padx" / "mod" N "_pady", N = 1..12 written without leading
// zeros: the X/Y pad axes, learnable although they are no parameters.
// Gives the slot (N - 1) and whether it is the Y axis.
bool parseXyPadParamId (const juce::String& id, int& slot, bool& isY);
