/*
 * Reads the metadata record out of preset files and writes it back into them. fromFile searches
 * the file's bytes for one element and parses that alone, while fromPresetXml and rewriteInFile
 * look among the children of a parsed tree. Both routes end in readMetaElement or readLegacyTags,
 * which fill the record from attributes. The two read functions then run finishRead, which
 * replaces the stored name with the name to show and fills in an empty pack. rewriteInFile leaves
 * that step out, so values derived from the path do not reach the disk by themselves.
 */
#include "library/FenkPresetMeta.h"

#include "library/FenkPresetLibrary.h"
#include "library/FenkXmlFile.h"

#include <ctime>
#include <utility>
#include <string>
#include <string_view>

// Exchanges the records field by field. A field added to the struct needs a line here as well, or
// a swap would leave its value behind.
void FenkPresetMeta::swap (FenkPresetMeta& other) noexcept
{
    name.swapWith (other.name);
    author.swapWith (other.author);
    pack.swapWith (other.pack);
    type.swapWith (other.type);
    description.swapWith (other.description);
    created.swapWith (other.created);
    modified.swapWith (other.modified);
    engine.swapWith (other.engine);
    parent.swapWith (other.parent);
    source.swapWith (other.source);
    sourceHash.swapWith (other.sourceHash);
    preview.swapWith (other.preview);
    sourceKind.swapWith (other.sourceKind);
    storedName.swapWith (other.storedName);
    std::swap (hasSourceFile, other.hasSourceFile);
    genres.swap (other.genres);
    character.swap (other.character);
    tags.swap (other.tags);
    macros.swap (other.macros);
}

namespace
{
juce::StringArray split (const juce::String& text, const char* separator)
{
    juce::StringArray parts;
    parts.addTokens (text, separator, "");
    return parts;
}

// ";"-separated lists keep their empty entries (only trimmed).
std::vector<juce::String> readTrimmedList (const juce::XmlElement& e, const char* attribute)
{
    std::vector<juce::String> out;
    const auto text = e.getStringAttribute (attribute);
    if (text.isEmpty())
        return out;
    // Empty entries hold their place: "Cutoff;;Drive" gives three entries with Drive still third,
    // where cleanList would move it up to second.
    for (const auto& part : split (text, ";"))
        out.push_back (part.trim());
    return out;
}

juce::String joined (const std::vector<juce::String>& list, const char* separator)
{
    return FenkPresetMeta::toStringArray (list).joinIntoString (separator);
}

const juce::XmlElement* firstChildNamed (const juce::XmlElement& root, const char* tag)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// FenkTags counts only when there is no FenkMeta child at all; a FenkMeta without tags means a
// preset without tags.
void readFromChildren (const juce::XmlElement& root, FenkPresetMeta& meta)
{
    if (auto* m = firstChildNamed (root, "FenkMeta"))
        FenkPresetMeta::readMetaElement (*m, meta);
    else if (auto* t = firstChildNamed (root, "FenkTags"))
        FenkPresetMeta::readLegacyTags (*t, meta);
    meta.hasSourceFile = firstChildNamed (root, "FenkSourceFile") != nullptr;
}

void finishRead (FenkPresetMeta& meta, const juce::File& file)
{
    // Must come before the next line, which may overwrite name with the file's own name. The pack
    // falls back to the folder when the attribute was missing or empty.
    meta.storedName = meta.name;
    meta.name = FenkPresetMeta::displayName (meta, file);
    if (meta.pack.isEmpty())
        meta.pack = FenkPresetLibrary::packNameFromPath (file);
}
} // namespace

void FenkPresetMeta::readMetaElement (const juce::XmlElement& e, FenkPresetMeta& meta)
{
    // The plain text fields, copied as they stand (missing reads as empty).
    static constexpr std::pair<const char*, juce::String FenkPresetMeta::*> textFields[] = {
        { "name", &FenkPresetMeta::name },         { "author", &FenkPresetMeta::author },
        { "pack", &FenkPresetMeta::pack },         { "type", &FenkPresetMeta::type },
        { "description", &FenkPresetMeta::description },
        { "created", &FenkPresetMeta::created },   { "modified", &FenkPresetMeta::modified },
        { "engine", &FenkPresetMeta::engine },     { "parent", &FenkPresetMeta::parent },
        { "source", &FenkPresetMeta::source },     { "sourceHash", &FenkPresetMeta::sourceHash },
        { "sourceKind", &FenkPresetMeta::sourceKind },
        { "preview", &FenkPresetMeta::preview },
    };
    // A missing attribute also overwrites, so whatever the record held in these fields before the
    // call is gone. A new text field needs a row in the table to be read and a line in toXml to be
    // written.
    for (const auto& [attribute, field] : textFields)
        meta.*field = e.getStringAttribute (attribute);

    // Older TYPE values.
    if (meta.type.equalsIgnoreCase ("Drum"))
        meta.type = "Percussive";
    else if (meta.type.equalsIgnoreCase ("Pluck"))
        meta.type = "Strings";

    meta.genres = readTrimmedList (e, "genres");
    meta.character = readTrimmedList (e, "character");
    meta.macros = readTrimmedList (e, "macros");
    // Unlike the lists above, tags lose empties and repeats: "Dark, dark,,Wide" gives Dark and
    // Wide.
    meta.tags = toStringVector (cleanList (split (e.getStringAttribute ("tags"), ",")));
}

void FenkPresetMeta::readLegacyTags (const juce::XmlElement& e, FenkPresetMeta& meta)
{
    meta.tags = toStringVector (cleanList (split (e.getStringAttribute ("value"), ",")));
}

// storedName and hasSourceFile are left out, as they describe what a read found in the file. The
// caller owns the element.
std::unique_ptr<juce::XmlElement> FenkPresetMeta::toXml (const FenkPresetMeta& m)
{
    auto e = std::make_unique<juce::XmlElement> ("FenkMeta");
    const auto text = [&e] (const char* attribute, const juce::String& value)
    {
        // Leaving an empty value out loses nothing, because readMetaElement reads a missing
        // attribute as empty.
        if (value.isNotEmpty())
            e->setAttribute (attribute, value);
    };
    // The blank in "; " is trimmed again on reading: Cutoff, empty, Drive is written as "Cutoff; ;
    // Drive" and comes back as the same three entries. A list holding a single empty entry joins
    // to an empty text and gets no attribute.
    const auto list = [&text] (const char* attribute, const std::vector<juce::String>& values, const char* separator)
    {
        if (! values.empty())
            text (attribute, joined (values, separator));
    };

    text ("name", m.name);
    text ("author", m.author);
    text ("pack", m.pack);
    text ("type", m.type);
    list ("genres", m.genres, "; ");
    list ("character", m.character, "; ");
    list ("tags", m.tags, ",");
    text ("description", m.description);
    list ("macros", m.macros, "; ");
    text ("created", m.created);
    text ("modified", m.modified);
    text ("engine", m.engine);
    text ("parent", m.parent);
    text ("source", m.source);
    text ("sourceHash", m.sourceHash);
    text ("sourceKind", m.sourceKind);
    text ("preview", m.preview);
    return e;
}

bool FenkPresetMeta::extractElementText (const juce::String& text, const juce::String& tag, juce::String& out)
{
    // The blank after the tag keeps a longer tag that starts the same way from matching. The form
    // without attributes is tried second.
    int start = text.indexOf ("<" + tag + " ");
    if (start < 0)
        start = text.indexOf ("<" + tag + "/>");
    if (start < 0)
        return false;

    const int end = text.indexOf (start, "/>");
    if (end < 0)
        return false;

    // The 2 takes in the closing "/>", so the result is a complete element that can be parsed
    // alone.
    out = text.substring (start, end + 2);
    return true;
}

namespace
{
// The byte-level form of extractElementText, for the scan's hot path: the
// file is searched as raw UTF-8 bytes, so only the small metadata element is
// ever turned into a juce::String (a file is about 30 KB of PARAM lines).
bool extractElementBytes (std::string_view text, std::string_view tag, juce::String& out)
{
    const auto open = std::string ("<") + std::string (tag);
    auto start = text.find (open + " ");
    if (start == std::string_view::npos)
        start = text.find (open + "/>");
    if (start == std::string_view::npos)
        return false;
    const auto end = text.find ("/>", start);
    if (end == std::string_view::npos)
        return false;
    // The bytes of an element with a malformed sequence are no text.
    return fenkfiles::textFromBytes (text.data() + start, end + 2 - start, out);
}

// When nothing was found or the element does not parse, the record stays as it was, and finishRead
// still supplies a name and a pack.
void readElementText (FenkPresetMeta& meta, bool found, const juce::String& element, bool isMeta)
{
    if (! found)
        return;
    if (auto xml = juce::parseXML (element))
    {
        if (isMeta)
            FenkPresetMeta::readMetaElement (*xml, meta);
        else
            FenkPresetMeta::readLegacyTags (*xml, meta);
    }
}
} // namespace

FenkPresetMeta FenkPresetMeta::fromFile (const juce::File& file)
{
    FenkPresetMeta meta;
    juce::MemoryBlock data;
    // The result is not checked: a file that cannot be opened leaves the block empty, the searches
    // find nothing and the derived fields remain.
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    // Looks for a UTF-16 byte order mark, FF FE or FE FF. The size test has to come first, as an
    // empty block has no bytes to look at.
    const bool utf16 = data.getSize() >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));

    // A FenkMeta that does not parse counts as absent; FenkTags is then not
    // tried, as a file that has FenkMeta keeps its tags there.
    juce::String element;
    if (! utf16)
    {
        // The view borrows the bytes of data and copies nothing, so data must stay alive and
        // unchanged while text is in use.
        const std::string_view text (static_cast<const char*> (data.getData()), data.getSize());
        if (extractElementBytes (text, "FenkMeta", element))
            readElementText (meta, true, element, true);
        else
            readElementText (meta, extractElementBytes (text, "FenkTags", element), element, false);
        // A plain search for the opening of the tag; the embedded audio is neither parsed nor
        // decoded.
        meta.hasSourceFile = text.find ("<FenkSourceFile") != std::string_view::npos;
    }
    else
    {
        // Text saved by another editor as UTF-16: the slow, decoding path.
        const auto text = file.loadFileAsString();
        if (extractElementText (text, "FenkMeta", element))
            readElementText (meta, true, element, true);
        else
            readElementText (meta, extractElementText (text, "FenkTags", element), element, false);
        meta.hasSourceFile = text.contains ("<FenkSourceFile");
    }

    finishRead (meta, file);
    return meta;
}

FenkPresetMeta FenkPresetMeta::fromPresetXml (const juce::XmlElement& root, const juce::File& file)
{
    FenkPresetMeta meta;
    readFromChildren (root, meta);
    finishRead (meta, file);
    return meta;
}

bool FenkPresetMeta::rewriteInFile (const juce::File& file, const std::function<void (FenkPresetMeta&)>& edit)
{
    auto root = fenkfiles::parseXmlFile (file);
    if (root == nullptr)
        return false;

    // No finishRead here: edit sees the name as stored in the file, and a pack that is empty stays
    // empty unless edit sets it.
    FenkPresetMeta meta;
    readFromChildren (*root, meta);
    if (edit)
        edit (meta);

    // Old elements of both kinds go, repeats included. The new ones are added at the end and
    // firstChildNamed takes the first match, so a leftover would hide them. The loop runs
    // backwards because each removal shifts the later children.
    for (int i = root->getNumChildElements(); --i >= 0;)
    {
        auto* child = root->getChildElement (i);
        if (child->getTagName().equalsIgnoreCase ("FenkMeta") || child->getTagName().equalsIgnoreCase ("FenkTags"))
            root->removeChildElement (child, true);
    }

    // release hands the element to root, which deletes it with its other children.
    root->addChildElement (toXml (meta).release());
    // Repeats the tags already held in FenkMeta, in the form that readLegacyTags understands.
    if (! meta.tags.empty())
        root->createNewChildElement ("FenkTags")->setAttribute ("value", joined (meta.tags, ","));

    // writeTo goes through a temporary file, so a failed write leaves the
    // old file in place.
    return root->writeTo (file);
}

bool FenkPresetMeta::storedNameMatchesFile (const juce::String& stem, const juce::String& storedName)
{
    const auto s = stem.trim();
    const auto n = storedName.trim();
    // Characters that a file name cannot hold are no sign of a rename: the stored name "Lead: Hot"
    // becomes "Lead Hot" as a file name, so the stem "Lead Hot" matches and the colon stays on
    // show.
    return s.equalsIgnoreCase (n) || s.equalsIgnoreCase (juce::File::createLegalFileName (n).trim());
}

juce::String FenkPresetMeta::displayName (const FenkPresetMeta& meta, const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    // With one of the two missing there is nothing to compare, and the other is used; with both
    // missing the result is empty.
    if (meta.name.trim().isEmpty() || stem.isEmpty())
        return meta.name.trim().isNotEmpty() ? meta.name : stem;
    return storedNameMatchesFile (stem, meta.name) ? meta.name : stem;
}

juce::StringArray FenkPresetMeta::cleanList (const juce::StringArray& list)
{
    juce::StringArray kept;
    for (const auto& entry : list)
    {
        const auto t = entry.trim();
        if (t.isNotEmpty() && ! kept.contains (t, true))
            kept.add (t);
    }
    return kept;
}

juce::StringArray FenkPresetMeta::toStringArray (const std::vector<juce::String>& list)
{
    juce::StringArray out;
    out.ensureStorageAllocated ((int) list.size());
    for (const auto& s : list)
        out.add (s);
    return out;
}

std::vector<juce::String> FenkPresetMeta::toStringVector (const juce::StringArray& list)
{
    return std::vector<juce::String> (list.begin(), list.end());
}

juce::String FenkPresetMeta::utcTimestampNow()
{
    const std::time_t now = std::time (nullptr);
    // gmtime_r fills this local struct instead of a buffer shared by the whole process, so calls
    // on several threads do not disturb each other.
    std::tm utc {};
    gmtime_r (&now, &utc);
    // The text takes 20 characters and a terminator, which fits in 32. Its fixed width, largest
    // unit first, makes text order the same as time order.
    char buffer[32] = {};
    std::strftime (buffer, sizeof (buffer), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}
