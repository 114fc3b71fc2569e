#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include "processor/FenkMtsClient.h"
#include "processor/FenkTuningScala.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

// The processor's note tuning: where every note gets its frequency and its
// permission to sound. Two sources: an MTS-ESP master when one runs and the
// user does not ignore it, else our own 128-key table built from the Scala
// texts kept on the state tree ("tuningScl", "tuningKbm"), or 12-TET.
//
// Thread contract:
// - Message thread: loadFromState / publish write the table ring, the
//   standard flag and the ignore flag; the state-tree edits (static members)
//   touch only the tree and the undo manager.
// - Audio thread: updateMtsState, the queries, filterUnmappedNotes and
//   retuneActiveVoices. They read the published table through one acquire
//   load per call, take no lock and allocate nothing.
// A table is published by writing a fresh slot of the ring of eight and then
// storing its address (release), so a reader always sees a complete table;
// a slot is overwritten only seven publications later.
class FenkNoteTuning
{
public:
    static constexpr int numTables = 8;

    // State-tree root properties (absent and empty mean the same).
    static const juce::Identifier sclKey;       // "tuningScl": scale file text
    static const juce::Identifier kbmKey;       // "tuningKbm": keyboard map text
    static const juce::Identifier nameKey;      // "tuningName": display name
    static const juce::Identifier ignoreMtsKey; // "tuningIgnoreMts": bool

    // Fills slot 0 with 12-TET, publishes it and registers as MTS-ESP client.
    FenkNoteTuning();
    // Deregisters if deregisterMts has not run.
    ~FenkNoteTuning();

    // Deregisters from MTS-ESP and drops the handle; afterwards MTS-ESP is
    // never consulted. The processor calls it early in its destructor.
    void deregisterMts();

    // prepareToPlay: clears the swallowed-key flags and gives the filter's
    // scratch buffer room for at least 8192 bytes.
    void prepare();

    //==========================================================================
    // Message thread: publishing.

    // Re-reads the four tuning properties of the state root and publishes a
    // new table when it differs from the published one. A stored text that
    // does not build yields the standard table. True when it published.
    bool loadFromState (const juce::ValueTree& root);
    // Publishes a copy of the table unless it equals the published one.
    bool publish (const fenktune::TuningTable& table);

    bool isTuningStandard() const noexcept { return tuningIsStandard.load (std::memory_order_relaxed); }
    bool isIgnoringMts() const noexcept { return ignoreMts.load (std::memory_order_relaxed); }
    bool isMtsActiveForUi() const noexcept { return mtsActiveForUi.load (std::memory_order_relaxed); }
    bool isMtsRegistered() const noexcept { return mtsClient != nullptr; }
    bool mtsHasMaster() const;
    // Empty unless a master is present; else its scale name.
    juce::String getMtsScaleName() const;

    int publishedSlot() const noexcept { return tuningSlot; }
    const fenktune::TuningTable& publishedTable() const noexcept { return *tuningTable.load (std::memory_order_acquire); }

    //==========================================================================
    // Message thread: undoable edits of the tuning properties on a state root.
    // A refused text stores nothing and records no undo step; the listener of
    // the tree publishes after an accepted edit. The undo manager may be null.
    static bool loadTuningScl (juce::ValueTree& root, juce::UndoManager* undo, const juce::String& text,
                               const juce::String& displayName, juce::String& error);
    static bool loadTuningKbm (juce::ValueTree& root, juce::UndoManager* undo, const juce::String& text,
                               const juce::String& displayName, juce::String& error);
    static void resetTuning (juce::ValueTree& root, juce::UndoManager* undo);
    static void clearTuningKbm (juce::ValueTree& root, juce::UndoManager* undo);
    static bool hasTuningScl (const juce::ValueTree& root);
    static bool hasTuningKbm (const juce::ValueTree& root);
    static juce::String getTuningName (const juce::ValueTree& root);
    // Not undoable: the choice belongs to the instance, not to the sound.
    static void setTuningIgnoreMts (juce::ValueTree& root, bool shouldIgnore);
    // True for the four properties whose change must reach loadFromState.
    static bool isTuningProperty (const juce::Identifier& property);

    //==========================================================================
    // Audio thread.

    // Once per block before any MIDI is handled: decides whether MTS-ESP
    // drives tuning this block, and takes the block's MPE input setting (with
    // MPE input every MTS-ESP query carries no channel). True when MTS-ESP is
    // in use; the caller then runs retuneActiveVoices in the same block.
    bool updateMtsState (bool mpeInput) noexcept;
    bool isUsingMts() const noexcept { return useMts.load (std::memory_order_relaxed); }

    // key: any integer (limited to 0..127); channel: MIDI channel 1..16.
    double tuneNoteToFrequency (int key, int channel) const noexcept;
    bool tuningAllowsNote (int key, int channel) const noexcept;
    // The voice's fractional MIDI pitch: the key itself under 12-TET without
    // MTS-ESP, else from the tuned frequency.
    float tunedNotePitch (int key, double frequency) const noexcept;
    // Key 0..127 nearest to the frequency under the current tuning.
    int nearestTunedNote (double hz) const noexcept;

    // Removes note-ons of keys that may not sound, and the note-offs that
    // belong to them. Skipped unless MTS-ESP is in use, the table has
    // unmapped keys or a swallowed note-off is pending.
    void filterUnmappedNotes (juce::MidiBuffer& midi) noexcept;
    bool isKeyFiltered (int key) const noexcept { return filteredKeys[(size_t) (key & 127)] != 0; }
    int getFilteredKeyCount() const noexcept { return filteredKeyCount; }

    // Brings sounding voices to the current MTS-ESP frequencies; voices the
    // LISTEN follower started, voices being stolen and free voices stay.
    // Works on the voice record's isActive () and fields killing,
    // trackerDriven, note, channel, frequency, currentFrequency,
    // targetFrequency, gliding, logCurrent, logTarget, phaseIncrement, pitch.
    template <typename Voice>
    void retuneActiveVoices (Voice* voices, int count, double sampleRate) noexcept
    {
        if (! isUsingMts() || sampleRate <= 0.0)
            return;
        for (int i = 0; i < count; ++i)
        {
            auto& v = voices[i];
            if (! v.isActive() || v.killing || v.trackerDriven || v.note < 0 || ! (v.frequency > 0.0))
                continue;
            const double old = v.frequency;
            const double f = tuneNoteToFrequency (v.note, v.channel);
            if (std::abs (f - old) <= old * 0.000000001)
                continue;

            const double ratio = f / old;
            v.currentFrequency *= ratio;
            v.targetFrequency *= ratio;
            if (v.gliding)
            {
                const double octaves = std::log2 (ratio);
                v.logCurrent += octaves;
                v.logTarget += octaves;
            }
            v.frequency = f;
            v.phaseIncrement = v.currentFrequency * 2048.0 / sampleRate;
            v.pitch = (float) pitchOfFrequency (f);
        }
    }

    // Keeps a tuning published from one state tree: re-reads the tuning
    // properties whenever one of them changes (edit, undo, redo, preset load)
    // and when the tree object is given a new tree (host state restore).
    // Message thread. Both referents must outlive it.
    class StateListener : private juce::ValueTree::Listener
    {
    public:
        StateListener (juce::ValueTree& stateToFollow, FenkNoteTuning& tuningToPublish);
        ~StateListener() override;

    private:
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

        juce::ValueTree& state;
        FenkNoteTuning& tuning;
    };

    static double pitchOfFrequency (double hz) noexcept
    {
        return 12.0 * std::log2 (std::max (hz, 0.000001) / 440.0) + 69.0;
    }

private:
    int mtsChannel (int midiChannel) const noexcept;
    bool allows (const fenktune::TuningTable& table, int key, int channel) const noexcept;

    // Members in the order the processor's tuning keeps them.
    std::array<fenktune::TuningTable, numTables> tuningTables {};
    int tuningSlot = 0;                                   // message thread
    std::atomic<const fenktune::TuningTable*> tuningTable { nullptr };
    std::atomic<bool> tuningIsStandard { true };
    fenkmts::MTSClient* mtsClient = nullptr;              // null: never consult MTS-ESP
    std::atomic<bool> ignoreMts { false };
    std::atomic<bool> mtsActiveForUi { false };
    std::atomic<bool> useMts { false };                   // audio thread writes
    std::array<std::uint8_t, 128> filteredKeys {};        // audio thread only
    int filteredKeyCount = 0;
    juce::MidiBuffer filterScratch;
    std::atomic<bool> mtsWithoutChannel { false };        // MPE input this block

    JUCE_DECLARE_NON_COPYABLE (FenkNoteTuning)
};
