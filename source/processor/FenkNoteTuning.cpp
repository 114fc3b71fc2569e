/*
 * Turns the Scala texts on the state tree into a published frequency table and answers the audio
 * side's questions from that table or from an MTS-ESP master. An edit sets properties on the tree,
 * StateListener hears the change, loadFromState builds the table, and publish hands it over
 * through one atomic pointer. Once per block updateMtsState fixes the source in useMts, and the
 * frequency, permission and nearest-key queries branch on that flag. filterUnmappedNotes remembers
 * from block to block which keys it swallowed, so that their note-offs disappear too.
 */
#include "processor/FenkNoteTuning.h"

// These names are looked up in stored states. Under a changed name an existing state's tuning
// would read as empty and play as standard.
const juce::Identifier FenkNoteTuning::sclKey { "tuningScl" };
const juce::Identifier FenkNoteTuning::kbmKey { "tuningKbm" };
const juce::Identifier FenkNoteTuning::nameKey { "tuningName" };
const juce::Identifier FenkNoteTuning::ignoreMtsKey { "tuningIgnoreMts" };

namespace
{
// Scratch room for one block's filtered MIDI, reserved before audio runs.
constexpr int filterScratchBytes = 8192;

// Runs before a key indexes a table's frequency or mapped entries: -5 becomes 0 and 130 becomes
// 127.
int clampKey (int key) noexcept { return juce::jlimit (0, 127, key); }

// The channel counts from 1 to 16 here, while the status byte and the MTS-ESP calls count from 0;
// mtsChannel converts back.
struct NoteEvent
{
    bool isOn = false;
    int key = 0;
    int channel = 1;
};

// Note-on (0x9n, velocity above 0) or note-off (0x8n, or 0x9n velocity 0).
bool readNoteEvent (const juce::MidiMessageMetadata& meta, NoteEvent& e) noexcept
{
    // A shorter message, such as a program change, has no velocity byte to read.
    if (meta.numBytes < 3)
        return false;
    const auto status = meta.data[0] & 0xF0;
    if (status != 0x80 && status != 0x90)
        return false;
    // The bytes 0x93 0x3C 0x00 give key 60, channel 4 and isOn false, because the velocity is 0.
    e.key = meta.data[1] & 0x7F;
    e.channel = (meta.data[0] & 0x0F) + 1;
    e.isOn = status == 0x90 && (meta.data[2] & 0x7F) > 0;
    return true;
}
} // namespace

FenkNoteTuning::FenkNoteTuning()
{
    // Slot 0 is complete before its address is stored. From here on the pointer is not null, which
    // publish and the queries rely on when they dereference it untested.
    fenktune::fillStandardTable (tuningTables[0]);
    tuningTable.store (&tuningTables[0], std::memory_order_release);
    mtsClient = fenkmts::MTS_RegisterClient();
}

FenkNoteTuning::~FenkNoteTuning()
{
    deregisterMts();
}

void FenkNoteTuning::deregisterMts()
{
    // The handle and both flags are dropped before the client goes away, so later queries fall
    // back to the table. mtsClient is a plain pointer, not an atomic one, so no audio callback may
    // run during this call.
    auto* client = mtsClient;
    mtsClient = nullptr;
    useMts.store (false, std::memory_order_relaxed);
    mtsActiveForUi.store (false, std::memory_order_relaxed);
    fenkmts::MTS_DeregisterClient (client);
}

void FenkNoteTuning::prepare()
{
    // The flags and their count change together: filteredKeyCount is the number of non-zero
    // entries in filteredKeys.
    filteredKeys.fill (0);
    filteredKeyCount = 0;
    filterScratch.clear();
    filterScratch.ensureSize (filterScratchBytes);
}

//==============================================================================
bool FenkNoteTuning::loadFromState (const juce::ValueTree& root)
{
    // The ignore flag takes effect even when the table stays the same; the return value speaks of
    // the table only.
    ignoreMts.store ((bool) root.getProperty (ignoreMtsKey, false), std::memory_order_relaxed);

    const auto scl = root.getProperty (sclKey).toString();
    const auto kbm = root.getProperty (kbmKey).toString();

    fenktune::TuningTable table;
    // One text alone is enough to build from: the other then goes to loadTuning as an empty
    // string.
    if (scl.trim().isEmpty() && kbm.trim().isEmpty())
    {
        fenktune::fillStandardTable (table);
    }
    else
    {
        // Stored texts were checked when they were stored; one that no longer
        // builds (an edited project file) plays as standard tuning.
        juce::String error;
        if (! fenktune::loadTuning (scl, kbm, table, error))
            fenktune::fillStandardTable (table);
    }
    return publish (table);
}

bool FenkNoteTuning::publish (const fenktune::TuningTable& table)
{
    // An unchanged table, for instance after only the display name was edited, uses up no slot, so
    // the ring turns only for real changes.
    if (table == *tuningTable.load (std::memory_order_relaxed))
        return false;

    // The next slot is written while readers still use the current one; after slot 7 the index
    // returns to 0. The pointer is stored last, with release order, so a reader that acquires it
    // finds the copy finished.
    const int slot = (tuningSlot + 1) % numTables;
    tuningTables[(size_t) slot] = table;
    tuningSlot = slot;
    tuningIsStandard.store (table.isStandard != 0, std::memory_order_relaxed);
    tuningTable.store (&tuningTables[(size_t) slot], std::memory_order_release);
    return true;
}

bool FenkNoteTuning::mtsHasMaster() const
{
    return mtsClient != nullptr && fenkmts::MTS_HasMaster (mtsClient);
}

juce::String FenkNoteTuning::getMtsScaleName() const
{
    if (! mtsHasMaster())
        return {};
    const auto* name = fenkmts::MTS_GetScaleName (mtsClient);
    return name != nullptr ? juce::String::fromUTF8 (name) : juce::String();
}

//==============================================================================
bool FenkNoteTuning::hasTuningScl (const juce::ValueTree& root)
{
    return root.getProperty (sclKey).toString().trim().isNotEmpty();
}

bool FenkNoteTuning::hasTuningKbm (const juce::ValueTree& root)
{
    return root.getProperty (kbmKey).toString().trim().isNotEmpty();
}

juce::String FenkNoteTuning::getTuningName (const juce::ValueTree& root)
{
    return root.getProperty (nameKey).toString();
}

bool FenkNoteTuning::loadTuningScl (juce::ValueTree& root, juce::UndoManager* undo, const juce::String& text,
                                    const juce::String& displayName, juce::String& error)
{
    // The text is parsed by itself first, because the parsed description may serve as the display
    // name further down.
    fenktune::Scale scale;
    if (! fenktune::parseScl (text, scale, error))
        return false;

    // The scale must also build with the map already loaded.
    fenktune::TuningTable scratch;
    if (! fenktune::loadTuning (text, root.getProperty (kbmKey).toString(), scratch, error))
        return false;

    // The transaction opened here keeps the edit apart from earlier ones, and the one opened after
    // the edit keeps later edits out, so a single undo takes back both text and name.
    if (undo != nullptr)
        undo->beginNewTransaction ("Load tuning");
    // A StateListener on this tree reloads as soon as the text is set. The name set next triggers
    // a second reload, which finds an equal table and publishes nothing.
    root.setProperty (sclKey, text, undo);
    const auto name = displayName.isNotEmpty() ? displayName
                    : scale.description.isNotEmpty() ? scale.description
                    : juce::String ("SCALA");
    root.setProperty (nameKey, name, undo);
    if (undo != nullptr)
        undo->beginNewTransaction();
    return true;
}

bool FenkNoteTuning::loadTuningKbm (juce::ValueTree& root, juce::UndoManager* undo, const juce::String& text,
                                    const juce::String& displayName, juce::String& error)
{
    fenktune::KeyboardMap map;
    if (! fenktune::parseKbm (text, map, error))
        return false;

    // The table built here is thrown away; it only proves that the map works with the stored
    // scale, or with none, before the tree is touched.
    fenktune::TuningTable scratch;
    if (! fenktune::loadTuning (root.getProperty (sclKey).toString(), text, scratch, error))
        return false;

    if (undo != nullptr)
        undo->beginNewTransaction ("Load tuning");
    root.setProperty (kbmKey, text, undo);
    // With a scale loaded the scale's name stays.
    if (! hasTuningScl (root))
        root.setProperty (nameKey, displayName.isNotEmpty() ? displayName : juce::String ("KEYBOARD MAP"), undo);
    if (undo != nullptr)
        undo->beginNewTransaction();
    return true;
}

void FenkNoteTuning::resetTuning (juce::ValueTree& root, juce::UndoManager* undo)
{
    // The name is tested as well, so a leftover name without any text is still removed.
    if (! hasTuningScl (root) && ! hasTuningKbm (root) && getTuningName (root).isEmpty())
        return;

    if (undo != nullptr)
        undo->beginNewTransaction ("Reset tuning");
    // Each removal reaches a StateListener separately. If both texts were set, the map alone is
    // loaded for a moment before the standard table follows.
    root.removeProperty (sclKey, undo);
    root.removeProperty (kbmKey, undo);
    root.removeProperty (nameKey, undo);
    if (undo != nullptr)
        undo->beginNewTransaction();
}

void FenkNoteTuning::clearTuningKbm (juce::ValueTree& root, juce::UndoManager* undo)
{
    if (! hasTuningKbm (root))
        return;

    if (undo != nullptr)
        undo->beginNewTransaction ("Reset tuning");
    root.removeProperty (kbmKey, undo);
    // The name belongs to the scale while one is loaded; without a scale it described the map and
    // goes with it.
    if (! hasTuningScl (root))
        root.removeProperty (nameKey, undo);
    if (undo != nullptr)
        undo->beginNewTransaction();
}

void FenkNoteTuning::setTuningIgnoreMts (juce::ValueTree& root, bool shouldIgnore)
{
    root.setProperty (ignoreMtsKey, shouldIgnore, nullptr);
}

bool FenkNoteTuning::isTuningProperty (const juce::Identifier& property)
{
    return property == sclKey || property == kbmKey || property == nameKey || property == ignoreMtsKey;
}

FenkNoteTuning::StateListener::StateListener (juce::ValueTree& stateToFollow, FenkNoteTuning& tuningToPublish)
    : state (stateToFollow), tuning (tuningToPublish)
{
    // Listening is followed by one load, so the tuning matches the tree at once and does not wait
    // for a first change.
    state.addListener (this);
    tuning.loadFromState (state);
}

FenkNoteTuning::StateListener::~StateListener()
{
    state.removeListener (this);
}

void FenkNoteTuning::StateListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the root carries the tuning; a child with a same-named property does not count.
    if (tree == state && isTuningProperty (property))
        tuning.loadFromState (state);
}

void FenkNoteTuning::StateListener::valueTreeRedirected (juce::ValueTree& tree)
{
    // Assigning another tree to the followed object reports no single property changes, so all the
    // tuning properties are read again here.
    if (tree == state)
        tuning.loadFromState (state);
}

//==============================================================================
bool FenkNoteTuning::updateMtsState (bool mpeInput) noexcept
{
    mtsWithoutChannel.store (mpeInput, std::memory_order_relaxed);
    // The decision is stored rather than asked again per note, so a change of the ignore flag
    // waits for the next block.
    const bool use = mtsClient != nullptr && ! ignoreMts.load (std::memory_order_relaxed)
                  && fenkmts::MTS_HasMaster (mtsClient);
    useMts.store (use, std::memory_order_relaxed);
    mtsActiveForUi.store (use, std::memory_order_relaxed);
    return use;
}

int FenkNoteTuning::mtsChannel (int midiChannel) const noexcept
{
    // MPE spreads the notes of one instrument over several channels, so a channel-specific tuning
    // would not fit. Otherwise channel 1 becomes 0 and 16 becomes 15.
    if (mtsWithoutChannel.load (std::memory_order_relaxed))
        return -1;
    return juce::jlimit (0, 15, midiChannel - 1);
}

double FenkNoteTuning::tuneNoteToFrequency (int key, int channel) const noexcept
{
    key = clampKey (key);
    if (isUsingMts() && mtsClient != nullptr)
    {
        // The master's answer counts only when it is positive and finite, and is limited to
        // 1..20000 Hz. A 0, as when the master has just gone, falls through to our own table.
        const double f = fenkmts::MTS_NoteToFrequency (mtsClient, key, mtsChannel (channel));
        if (f > 0.0 && std::isfinite (f))
            return juce::jlimit (1.0, 20000.0, f);
    }
    return tuningTable.load (std::memory_order_acquire)->frequency[key];
}

// Takes the table from the caller, so filterUnmappedNotes can judge a whole block by one table.
// With MTS-ESP in use the master alone decides and the table's map is not asked.
bool FenkNoteTuning::allows (const fenktune::TuningTable& table, int key, int channel) const noexcept
{
    key = clampKey (key);
    if (isUsingMts() && mtsClient != nullptr)
        return ! fenkmts::MTS_ShouldFilterNote (mtsClient, key, mtsChannel (channel));
    return table.mapped[key] != 0;
}

bool FenkNoteTuning::tuningAllowsNote (int key, int channel) const noexcept
{
    return allows (*tuningTable.load (std::memory_order_acquire), key, channel);
}

float FenkNoteTuning::tunedNotePitch (int key, double frequency) const noexcept
{
    // Returning the key itself avoids rounding through the logarithm. Otherwise 440 Hz gives 69
    // and 880 Hz gives 81.
    if (! isUsingMts() && tuningTable.load (std::memory_order_acquire)->isStandard != 0)
        return (float) key;
    return (float) pitchOfFrequency (frequency);
}

int FenkNoteTuning::nearestTunedNote (double hz) const noexcept
{
    if (isUsingMts() && mtsClient != nullptr)
    {
        // A bare frequency belongs to no MIDI channel, hence -1. A negative answer means the
        // master has no key to offer, and our table is searched instead.
        const int n = fenkmts::MTS_FrequencyToNote (mtsClient, hz, -1);
        if (n >= 0)
            return clampKey (n);
    }
    return fenktune::nearestMappedKey (*tuningTable.load (std::memory_order_acquire), hz);
}

void FenkNoteTuning::filterUnmappedNotes (juce::MidiBuffer& midi) noexcept
{
    // One table for the whole block, even if a new one is published meanwhile.
    const auto& table = *tuningTable.load (std::memory_order_acquire);
    // A pending swallowed key keeps the filter running even after a fully mapped table arrives, or
    // its note-off would slip through.
    if (! isUsingMts() && table.hasUnmappedKeys == 0 && filteredKeyCount == 0)
        return;

    // The first pass only looks, so a block with nothing to remove or unflag is left as it is,
    // without copying.
    bool work = false;
    for (const auto meta : midi)
    {
        NoteEvent e;
        if (! readNoteEvent (meta, e))
            continue;
        // A flagged key counts for note-ons too: if the key is allowed again, its flag has to be
        // cleared.
        if (filteredKeys[(size_t) e.key] != 0 || (e.isOn && ! allows (table, e.key, e.channel)))
        {
            work = true;
            break;
        }
    }
    if (! work)
        return;

    filterScratch.clear();
    for (const auto meta : midi)
    {
        NoteEvent e;
        if (readNoteEvent (meta, e))
        {
            auto& flag = filteredKeys[(size_t) e.key];
            if (e.isOn)
            {
                if (! allows (table, e.key, e.channel))
                {
                    // Counts a key once however often it is struck: two refused note-ons of key 61
                    // leave the count at 1, and the next note-off of 61 brings it to 0.
                    if (flag == 0)
                    {
                        flag = 1;
                        ++filteredKeyCount;
                    }
                    continue;
                }
                // This note-on will sound, so its note-off must pass later; a flag left standing
                // would swallow it and the note would hang.
                if (flag != 0)
                {
                    flag = 0;
                    --filteredKeyCount;
                }
            }
            else if (flag != 0)
            {
                flag = 0;
                --filteredKeyCount;
                continue;
            }
        }
        // Whatever was not skipped above, including controllers and pitch bend, is kept with its
        // bytes and sample position.
        filterScratch.addEvent (meta.data, meta.numBytes, meta.samplePosition);
    }

    // Copy back rather than swap storage: the block's buffer already holds
    // at least as many bytes as the filtered list, and the scratch keeps the
    // room reserved in prepare, so neither side reallocates.
    midi.clear();
    for (const auto meta : filterScratch)
        midi.addEvent (meta.data, meta.numBytes, meta.samplePosition);
}
