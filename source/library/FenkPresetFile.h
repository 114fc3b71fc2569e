#pragma once

#include "library/FenkPresetMeta.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The preset file as the editor writes and reads it: the state tree under
// root "FENK" without the editor's UI keys, then "FenkMeta", "FenkTags"
// (tagged presets only) and "FenkSourceFile" (an embedded copy of the source
// audio or wavetable file). Also the rule that turns a pack and a preset name
// into a file below the presets root. Stateless; any thread (the editor
// calls it on the message thread).
namespace fenkpresetfile
{
// The largest embedded copy: 32 MiB, and the Base64 text that encodes it.
inline constexpr juce::int64 maxEmbeddedBytes = 33554432;
inline constexpr int maxEmbeddedBase64Chars = 44739244;

// The pack whose presets lie directly in the presets root.
inline constexpr const char* loosePackName = "Unsorted";

// An embedded source file: its bytes, its file name without folder, its kind.
struct SourceCopy
{
    juce::MemoryBlock data;
    juce::String name;
    juce::String kind;
};

// What a save with EMBED SOURCE FILE on carries: a copy, or none and the
// text of the "EMBED SOURCE FILE" message that says why (empty when nothing
// was asked for).
struct EmbedChoice
{
    bool embed = false;
    SourceCopy copy;
    juce::String message;
};

// The name a source path is embedded under: the text after its last
// backslash (paths written on Windows) and then after its last "/".
juce::String embeddedNameOf (const juce::String& sourcePath);

// The copy for a save: the source file itself when it exists and can be
// read, else the copy the loaded preset carried (`held`, under `heldName`),
// else none with the "could not be found or read" message. A copy over
// maxEmbeddedBytes is refused with the over-the-limit message; a source
// file's size is checked before it is read. No source path: nothing.
EmbedChoice chooseSourceCopy (const juce::String& sourcePath, const juce::String& kind,
                              const juce::MemoryBlock& held, const juce::String& heldName);

// The message texts of the two refusals.
juce::String unreadableSourceMessage();
juce::String overLimitMessage (const juce::String& embeddedName);

// The whole file: the state as XML without the UI keys, then the metadata
// element, the legacy tag element when tagged, and the copy when given.
std::unique_ptr<juce::XmlElement> buildPresetXml (const juce::ValueTree& state, const FenkPresetMeta& meta,
                                                  const SourceCopy* copy);

// Writes with JUCE's default text format (XML header, "\r\n", wrap 60)
// through a temporary file, so a failed write leaves an old file whole.
bool writePresetXml (const juce::XmlElement& xml, const juce::File& target);

// The embedded copy of a parsed preset: the first "FenkSourceFile" whose
// "data" is at most maxEmbeddedBase64Chars long and decodes to at least one
// byte. False (out untouched) otherwise.
bool readSourceCopy (const juce::XmlElement& root, SourceCopy& out);

// The folder of a pack: the presets root for "Unsorted" (ignoring case),
// else its direct sub-folder named exactly like the pack. An empty file for
// a pack name that is no plain folder name ("..", "a/b", "~x" is fine: it is
// joined as text).
juce::File packFolder (const juce::File& presetsRoot, const juce::String& pack);

// The target of a save: name + ".xml" in the pack's folder; an empty file
// when the name or pack is no plain file name or the result does not lie
// directly in the root or one of its direct sub-folders.
juce::File targetFile (const juce::File& presetsRoot, const juce::String& pack, const juce::String& name);
} // namespace fenkpresetfile
