/*
 * Manages the lists of preset characters and genres, each made of fixed built-in values, custom
 * additions and hidden built-ins, and replaces a value inside a preset's text. load and save pass
 * the lists through normalise, so both sides of the settings see one form. A typed name goes
 * through validateNewValue, which returns an Edit or a refusal, and then applyEdit, which changes
 * the Lists in memory only; save stores them. Names are matched without regard to case.
 */
#include "library/FenkPresetFacets.h"

#include "library/FenkPresetMeta.h"
#include "library/FenkUserSettings.h"

namespace FenkPresetFacets
{
namespace
{
struct Keys
{
    const char* custom;
    const char* hidden;
};

// Any facet other than `character` is treated as genres, here as in attributeFor and
// builtInValues.
Keys keysFor (Facet facet)
{
    return facet == character ? Keys { "presetCharacterCustom", "presetCharacterHidden" }
                              : Keys { "presetGenresCustom", "presetGenresHidden" };
}

juce::StringArray splitStored (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ";", "");
    return FenkPresetMeta::cleanList (parts);
}

const char* attributeFor (Facet facet)
{
    return facet == character ? "character" : "genres";
}
} // namespace

juce::StringArray builtInValues (Facet facet)
{
    juce::StringArray values;
    if (facet == character)
        for (const char* v : FenkPresetMeta::builtInCharacters)
            values.add (v);
    else
        for (const char* v : FenkPresetMeta::builtInGenres)
            values.add (v);
    return values;
}

int indexOfIgnoreCase (const juce::StringArray& list, const juce::String& value)
{
    return list.indexOf (value, true);
}

// Hidden entries survive only in a built-in's own spelling, once each, and custom entries that
// match a built-in are dropped. With built-ins Bass and Lead, hidden {bass, BASS, Foo} becomes
// {Bass} and a custom lead disappears.
Lists normalise (const juce::StringArray& builtIn, const Lists& input)
{
    Lists result;
    for (const auto& h : input.hidden)
    {
        const int i = indexOfIgnoreCase (builtIn, h);
        if (i >= 0 && indexOfIgnoreCase (result.hidden, builtIn[i]) < 0)
            result.hidden.add (builtIn[i]);
    }
    for (const auto& c : FenkPresetMeta::cleanList (input.custom))
        if (indexOfIgnoreCase (builtIn, c) < 0)
            result.custom.add (c);
    result.custom.sort (true);
    return result;
}

Lists load (const FenkUserSettings& settings, Facet facet)
{
    const auto keys = keysFor (facet);
    Lists stored;
    stored.custom = splitStored (settings.getString (keys.custom, {}));
    stored.hidden = splitStored (settings.getString (keys.hidden, {}));
    return normalise (builtInValues (facet), stored);
}

// splitStored splits on the semicolons written here, so a name must not contain one;
// validateNewValue refuses such names.
void save (FenkUserSettings& settings, Facet facet, const Lists& lists)
{
    const auto keys = keysFor (facet);
    const auto clean = normalise (builtInValues (facet), lists);
    settings.setValue (keys.custom, clean.custom.joinIntoString (";"));
    settings.setValue (keys.hidden, clean.hidden.joinIntoString (";"));
}

juce::StringArray visibleValues (const juce::StringArray& builtIn, const Lists& lists)
{
    const auto clean = normalise (builtIn, lists);
    juce::StringArray values;
    for (const auto& b : builtIn)
        if (indexOfIgnoreCase (clean.hidden, b) < 0)
            values.add (b);
    values.addArray (clean.custom);
    return values;
}

// `oldValue` is empty when a name is being added and holds the current name during a rename.
Edit validateNewValue (const juce::String& typed, const juce::StringArray& builtIn,
                       const Lists& lists, const juce::String& oldValue)
{
    const auto value = typed.trim();
    if (value.isEmpty())
        return { empty, {}, "Enter a name." };
    if (value.length() > maxValueLength)
        return { tooLong, {}, "Names can be at most " + juce::String (maxValueLength) + " characters." };
    if (value.containsAnyOf (";,"))
        return { badCharacter, {}, "Names cannot contain a semicolon or a comma." };

    const auto clean = normalise (builtIn, lists);
    const int b = indexOfIgnoreCase (builtIn, value);
    if (b < 0)
    {
        const int c = indexOfIgnoreCase (clean.custom, value);
        // A rename may match its own entry, so changing only the case, as from dusty to Dusty,
        // passes.
        if (c >= 0 && (oldValue.isEmpty() || ! clean.custom[c].equalsIgnoreCase (oldValue)))
            return { conflict, {}, "\"" + clean.custom[c] + "\" is already in the list." };
        return { add, value, {} };
    }

    const auto builtInForm = builtIn[b];
    if (indexOfIgnoreCase (clean.hidden, builtInForm) < 0)
        return { conflict, {}, "\"" + builtInForm + "\" is already in the list." };
    // Typing a hidden built-in's name as a new value brings it back through a show edit, but a
    // rename to it is refused.
    if (oldValue.isNotEmpty())
        return { conflict, {}, "\"" + builtInForm + "\" is a hidden built-in. Use SHOW HIDDEN to bring it back." };
    return { show, builtInForm, {} };
}

juce::String applyEdit (const juce::StringArray& builtIn, Lists& lists, const Edit& edit)
{
    if (edit.isRefusal())
        return {};

    lists = normalise (builtIn, lists);
    if (edit.kind == show)
    {
        const int i = indexOfIgnoreCase (lists.hidden, edit.value);
        if (i >= 0)
            lists.hidden.remove (i);
    }
    else
    {
        // Duplicates are not checked here, so the edit must come from validateNewValue for these
        // same lists.
        lists.custom.add (edit.value);
        lists.custom.sort (true);
    }
    return edit.value;
}

// A used value that is a hidden built-in is left out too, since it still matches `builtIn`.
juce::StringArray valuesInUse (const juce::StringArray& builtIn, const juce::StringArray& custom,
                               const juce::StringArray& used)
{
    juce::StringArray rest;
    for (const auto& v : FenkPresetMeta::cleanList (used))
        if (indexOfIgnoreCase (builtIn, v) < 0 && indexOfIgnoreCase (custom, v) < 0)
            rest.add (v);
    rest.sort (true);
    return rest;
}

// Edits the text in place instead of writing out a parsed document, so everything outside the one
// attribute value keeps its exact form.
TextEdit replaceValueInPresetText (const juce::String& text, Facet facet,
                                   const juce::String& oldValue, const juce::String& newValue)
{
    TextEdit unchanged { false, text };

    const int elementStart = text.indexOf ("<FenkMeta ");
    if (elementStart < 0)
        return unchanged;
    const int elementEnd = text.indexOfChar (elementStart, '>');
    if (elementEnd < 0)
        return unchanged;

    const juce::String attribute (attributeFor (facet));
    // The leading space avoids matching the tail of a longer attribute name, and the cut at
    // elementEnd keeps the search out of later elements.
    const int found = text.substring (0, elementEnd + 1).indexOf (elementStart, " " + attribute + "=\"");
    if (found < 0)
        return unchanged;
    // The 3 covers the space, the equals sign and the opening quote.
    const int valueStart = found + attribute.length() + 3;
    const int valueEnd = text.indexOfChar (valueStart, '"');
    if (valueEnd < 0 || valueEnd > elementEnd)
        return unchanged;
    const auto raw = text.substring (valueStart, valueEnd);

    juce::String decoded;
    // Parsing a tiny element decodes entities, so an escaped ampersand compares as a plain one. If
    // parsing fails, `decoded` stays empty, nothing matches and the text is returned unchanged.
    if (auto probe = juce::parseXML ("<x " + attribute + "=\"" + raw + "\"/>"))
        decoded = probe->getStringAttribute (attribute);

    juce::StringArray parts;
    parts.addTokens (decoded, ";", "");
    bool matched = false;
    for (auto& part : parts)
    {
        part = part.trim();
        if (part.equalsIgnoreCase (oldValue))
        {
            part = newValue.trim();
            matched = true;
        }
    }
    if (! matched)
        return unchanged;

    const auto joined = FenkPresetMeta::cleanList (parts).joinIntoString ("; ");
    if (joined == decoded)
        return unchanged;

    juce::XmlElement probe ("x");
    probe.setAttribute (attribute, joined);
    // The XML writer escapes quotes inside the value, so the first and last quote enclose it. A
    // header would bring quotes of its own and break that search.
    const auto written = probe.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto encoded = written.substring (written.indexOfChar ('"') + 1, written.lastIndexOfChar ('"'));

    return { true, text.substring (0, valueStart) + encoded + text.substring (valueEnd) };
}
} // namespace FenkPresetFacets
