#pragma once

#include <juce_core/juce_core.h>

class FenkUserSettings;

// The user's own GENRE and CHARACTER values and the built-in values they hid,
// kept in the settings file, and the edits the browser's facet rail and the
// save dialog's tag chips make on them. Message thread; nothing is cached:
// every call reads or writes the settings.
namespace FenkPresetFacets
{
enum Facet
{
    genre = 0,
    character = 1
};

inline constexpr int maxValueLength = 24;   // code points

struct Lists
{
    juce::StringArray custom;   // never a built-in value; unique ignoring case; sorted ignoring case
    juce::StringArray hidden;   // built-in values in their built-in spelling, in stored order
};

enum EditKind
{
    add = 0,
    show = 1,
    empty = 2,
    tooLong = 3,
    badCharacter = 4,
    conflict = 5
};

// The verdict on a typed value; every kind above show is a refusal with a message.
struct Edit
{
    EditKind kind = empty;
    juce::String value;
    juce::String message;

    bool isRefusal() const noexcept { return kind > show; }
};

struct TextEdit
{
    bool changed = false;
    juce::String text;   // the whole preset file text, changed or not
};

// The built-in values of a facet, in their built-in order.
juce::StringArray builtInValues (Facet facet);

int indexOfIgnoreCase (const juce::StringArray& list, const juce::String& value);

Lists normalise (const juce::StringArray& builtIn, const Lists& lists);
Lists load (const FenkUserSettings& settings, Facet facet);
void save (FenkUserSettings& settings, Facet facet, const Lists& lists);

// The built-in values not hidden, then the custom values.
juce::StringArray visibleValues (const juce::StringArray& builtIn, const Lists& lists);

// oldValue is the value being renamed, empty for an ADD prompt.
Edit validateNewValue (const juce::String& typed, const juce::StringArray& builtIn,
                       const Lists& lists, const juce::String& oldValue);

// Applies add or show to the (normalised) lists; the added or shown value,
// or an empty text for a refusal. The caller saves.
juce::String applyEdit (const juce::StringArray& builtIn, Lists& lists, const Edit& edit);

// Values found in presets that are neither built-in nor custom, sorted.
juce::StringArray valuesInUse (const juce::StringArray& builtIn, const juce::StringArray& custom,
                               const juce::StringArray& used);

// Renames a value inside the "genres" or "character" attribute of a preset
// file's FenkMeta element; every other character of the text stays as it is.
TextEdit replaceValueInPresetText (const juce::String& text, Facet facet,
                                   const juce::String& oldValue, const juce::String& newValue);
} // namespace FenkPresetFacets
