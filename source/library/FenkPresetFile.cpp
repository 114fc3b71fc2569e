// The preset file's layout: writing a preset, reading its embedded source
// copy, and where a pack's presets lie.
#include "library/FenkPresetFile.h"

#include "library/FenkChildFile.h"
#include "state/FenkStateLayout.h"

namespace fenkpresetfile
{
namespace
{
juce::String joined (const std::vector<juce::String>& list, const char* separator)
{
    return FenkPresetMeta::toStringArray (list).joinIntoString (separator);
}
} // namespace

juce::String embeddedNameOf (const juce::String& sourcePath)
{
    // Text without a separator comes back whole, since fromLastOccurrenceOf returns the full
    // string when nothing matches.
    return sourcePath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
}

juce::String unreadableSourceMessage()
{
    return "The source file could not be found or read -- saved without an embedded copy.";
}

juce::String overLimitMessage (const juce::String& embeddedName)
{
    return embeddedName.quoted() + " is over the 32 MB embed limit -- saved without an embedded copy.";
}

EmbedChoice chooseSourceCopy (const juce::String& sourcePath, const juce::String& kind, const juce::MemoryBlock& held,
                              const juce::String& heldName)
{
    EmbedChoice choice;
    if (sourcePath.isEmpty())
        return choice;

    // Returns the choice with embed still false and no copy in it. An oversized source file ends
    // the search here, so the held copy isn't tried in its place.
    const auto refuseOverLimit = [&choice] (const juce::String& name)
    {
        choice.message = overLimitMessage (name);
        return choice;
    };

    // A relative path becomes an empty File, which never exists as a file, so it goes straight to
    // the held copy instead of being resolved against the working directory.
    const juce::File file (juce::File::isAbsolutePath (sourcePath) ? juce::File (sourcePath) : juce::File());
    if (file.existsAsFile())
    {
        const auto name = embeddedNameOf (sourcePath);
        // The size first: an oversized source is never read into memory.
        if (file.getSize() > maxEmbeddedBytes)
            return refuseOverLimit (name);
        juce::MemoryBlock bytes;
        // The size is tested again on the bytes actually read, because the file may have grown
        // since the first test. An unreadable or zero-length file falls through to the held copy.
        if (file.loadFileAsData (bytes) && bytes.getSize() > 0 && (juce::int64) bytes.getSize() <= maxEmbeddedBytes)
        {
            choice.embed = true;
            choice.copy = { std::move (bytes), name, kind };
            return choice;
        }
    }
    if (held.getSize() > 0)
    {
        if ((juce::int64) held.getSize() > maxEmbeddedBytes)
            return refuseOverLimit (heldName);
        // A copy re-embedded from a loaded preset keeps the name it had.
        choice.embed = true;
        choice.copy = { held, heldName, kind };
        return choice;
    }
    choice.message = unreadableSourceMessage();
    return choice;
}

std::unique_ptr<juce::XmlElement> buildPresetXml (const juce::ValueTree& state, const FenkPresetMeta& meta,
                                                  const SourceCopy* copy)
{
    auto xml = state.createXml();
    if (xml == nullptr)
        return nullptr;
    // Counts down because removing an attribute moves the later ones up by one; an upward loop
    // would skip the neighbour of each removed key.
    for (int i = xml->getNumAttributes(); --i >= 0;)
        if (const auto key = xml->getAttributeName (i); ::isUiStateKey (key))
            xml->removeAttribute (key);

    // The root element takes ownership of the released pointer and deletes it with its other
    // children.
    xml->addChildElement (FenkPresetMeta::toXml (meta).release());
    if (! meta.tags.empty())
        xml->createNewChildElement ("FenkTags")->setAttribute ("value", joined (meta.tags, ","));
    if (copy != nullptr && copy->data.getSize() > 0)
    {
        auto* e = xml->createNewChildElement ("FenkSourceFile");
        e->setAttribute ("name", copy->name);
        e->setAttribute ("kind", copy->kind);
        e->setAttribute ("data", juce::Base64::toBase64 (copy->data.getData(), copy->data.getSize()));
    }
    return xml;
}

bool writePresetXml (const juce::XmlElement& xml, const juce::File& target)
{
    // An empty target, which targetFile returns for a refused name, counts as a failed write.
    return target != juce::File() && xml.writeTo (target);
}

bool readSourceCopy (const juce::XmlElement& root, SourceCopy& out)
{
    const auto* e = root.getChildByName ("FenkSourceFile");
    if (e == nullptr)
        return false;
    const auto text = e->getStringAttribute ("data");
    // Base64 spends 4 characters on every 3 bytes, so 33554432 bytes need 11184811 groups, or
    // 44739244 characters. Testing the text length first bounds the memory the decoder can take.
    if (text.isEmpty() || text.length() > maxEmbeddedBase64Chars)
        return false;
    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, text) || decoded.getDataSize() == 0)
        return false;
    // Every failing exit lies above this line, which is what leaves out untouched on false.
    out.data = decoded.getMemoryBlock();
    out.name = e->getStringAttribute ("name");
    out.kind = e->getStringAttribute ("kind");
    return true;
}

juce::File packFolder (const juce::File& presetsRoot, const juce::String& pack)
{
    if (pack.equalsIgnoreCase (loosePackName))
        return presetsRoot;
    return fenkfiles::childNamed (presetsRoot, pack);
}

juce::File targetFile (const juce::File& presetsRoot, const juce::String& pack, const juce::String& name)
{
    const auto folder = packFolder (presetsRoot, pack);
    if (folder == juce::File())
        return {};
    const auto target = fenkfiles::childNamed (folder, name + ".xml");
    // An empty name has to be refused by itself, because with the suffix added it would be the
    // valid file name ".xml".
    if (target == juce::File() || name.isEmpty())
        return {};
    // Accepts root/x.xml, whose parent is the root, and root/pack/x.xml, whose grandparent is the
    // root; a file any deeper or outside is refused.
    const auto parent = target.getParentDirectory();
    if (parent != presetsRoot && parent.getParentDirectory() != presetsRoot)
        return {};
    return target;
}
} // namespace fenkpresetfile
