#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The metadata of a preset file. A preset is the state tree written as XML
// (root "FENK") with up to three extra children: "FenkMeta" (this record, a
// self-closing element of attributes only), "FenkTags" (the older form of the
// tag list, attribute "value") and "FenkSourceFile" (an embedded copy of the
// source audio, written by the editor; only its presence is read here).
//
// Plain value type; every function here is stateless and runs on the caller's
// thread. Reads never fail: unreadable input gives a record with only the
// derived fields (the name from the file, the pack from its folder).
struct FenkPresetMeta
{
    juce::String name;          // after a read: the name to show; when writing: the stored name
    juce::String author;
    juce::String pack;          // after a read never empty
    juce::String type;          // one TYPE value
    juce::String description;
    juce::String created;       // UTC, form of utcTimestampNow
    juce::String modified;      // UTC, form of utcTimestampNow
    juce::String engine;        // version text of the program that wrote it
    juce::String parent;        // pack + " / " + name of the preset it was saved from
    juce::String source;        // path of the source audio file
    juce::String sourceHash;    // FenkPresetLibrary::hashSourceFile of that file
    juce::String preview;       // own audition pattern; empty = the type's default
    juce::String sourceKind;    // "sample", "wavetable" or empty
    juce::String storedName;    // the "name" attribute exactly as found (reads only)
    bool hasSourceFile = false; // the file carries a FenkSourceFile element
    std::vector<juce::String> genres;
    std::vector<juce::String> character;
    std::vector<juce::String> tags;
    std::vector<juce::String> macros;

    void swap (FenkPresetMeta& other) noexcept;

    //==========================================================================
    static constexpr std::array<const char*, 10> builtInTypes {
        "Bass", "Lead", "Pad", "Keys", "Strings", "Percussive", "Sequence", "Texture", "SFX", "Template"
    };
    static constexpr std::array<const char*, 16> builtInGenres {
        "Ambient", "Bass Music", "Cinematic", "Drum & Bass", "Dubstep", "Electro", "Experimental", "Hip Hop",
        "House", "IDM", "Industrial", "Pop", "Rock", "Synthwave", "Techno", "Trance"
    };
    static constexpr std::array<const char*, 16> builtInCharacters {
        "Dark", "Bright", "Warm", "Cold", "Clean", "Dirty", "Harsh", "Soft",
        "Wide", "Mono", "Evolving", "Static", "Rhythmic", "Detuned", "Metallic", "Airy"
    };

    // The folder and pack that preset import writes into.
    static constexpr const char* importedPackName = "Imported";
    // The tag filter's value for "presets without tags" (byte 0x01, "untagged").
    static constexpr const char* untaggedFilterKey = "\x01untagged";

    //==========================================================================
    // The fast read of the library scan: reads the file's text once and parses
    // only its FenkMeta (or else FenkTags) element, never the preset body.
    static FenkPresetMeta fromFile (const juce::File& file);

    // The read of a parsed preset (on load).
    static FenkPresetMeta fromPresetXml (const juce::XmlElement& root, const juce::File& file);

    static void readMetaElement (const juce::XmlElement& element, FenkPresetMeta& meta);
    static void readLegacyTags (const juce::XmlElement& element, FenkPresetMeta& meta);

    // A new FenkMeta element holding the non-empty fields in the file's order.
    static std::unique_ptr<juce::XmlElement> toXml (const FenkPresetMeta& meta);

    // Changes the metadata of a preset on disk and keeps the rest of the file:
    // FenkMeta (then FenkTags when there are tags) become the last children.
    // False when the file does not parse (edit is then not called) or cannot
    // be written.
    static bool rewriteInFile (const juce::File& file, const std::function<void (FenkPresetMeta&)>& edit);

    // The name to show: the stored name unless the file was renamed outside
    // the program, in which case the file name wins.
    static juce::String displayName (const FenkPresetMeta& meta, const juce::File& file);
    static bool storedNameMatchesFile (const juce::String& stem, const juce::String& storedName);

    // Finds the first "<tag ...  />" (or "<tag/>") in the text, up to the first "/>".
    static bool extractElementText (const juce::String& text, const juce::String& tag, juce::String& out);

    // Trimmed, without empties, without case-insensitive repeats (first form wins).
    static juce::StringArray cleanList (const juce::StringArray& list);
    static juce::StringArray toStringArray (const std::vector<juce::String>& list);
    static std::vector<juce::String> toStringVector (const juce::StringArray& list);

    // The current time in UTC, e.g. "2026-03-01T08:05:09Z".
    static juce::String utcTimestampNow();
};
