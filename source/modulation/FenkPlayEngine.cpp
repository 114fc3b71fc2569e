// The PLAY engine's block: held keys and pass-through, PLAY on and off, the
// sync multiplier, restarts and the step clock. What one step does is in
// FenkPlayStep.cpp, which notes it picks in FenkPlayNotes.cpp, slot launches
// in FenkPlayLaunch.cpp.
#include "modulation/FenkPlayEngine.h"

#include "modulation/FenkPlaySlotBank.h"
#include "modulation/FenkXorshift.h"

#include <algorithm>
#include <cmath>

// Starts working and drawn from the same defaults and publishes them once, so that the snapshot
// holds a valid pattern before the first block has run.
PlayEngine::PlayEngine()
{
    working.pattern = drawn.pattern = PlayPattern();
    working.lanes = drawn.lanes = PlayStepLanes();
    evolveRng = evolveSeed (working.pattern.seed);
    liveSnapshot.write ({ working.pattern, working.lanes });
    prepare (512);
}

void PlayEngine::prepare (int maxEventsPerBlock)
{
    // A MIDI event takes at most 4 bytes of data and 8 of header; the
    // engine's notes (up to 256 per log and the pass-through) fit besides.
    const size_t bytes = (size_t) (std::max (256, maxEventsPerBlock) + 2 * maxLog) * 16;
    output.ensureSize (bytes);
    midiOutScratch.ensureSize (bytes);
    filterScratch.ensureSize (bytes);
}

void PlayEngine::requestSlotSwitch (int slot, bool immediate) noexcept
{
    // Just stores the request; a slot outside 0..11 becomes -1.
    requestedSlot = slot >= 0 && slot < fenkplay::numSlots ? slot : -1;
    requestImmediate = immediate;
}

void PlayEngine::setInputNote (int note, int velocity) noexcept
{
    // An out-of-range note means no input note. takeInputNote picks the value up in the next block
    // and compares the note number alone, so a new velocity for a note already taken changes
    // nothing.
    inputNote = note >= 0 && note <= 127 ? note : -1;
    inputVelocity = std::clamp (velocity, 1, 127);
}

//==============================================================================
// Held keys

void PlayEngine::putNote (HeldTable& t, int note, int channel, int velocity, int arrival) noexcept
{
    // A table holds one entry per note number, whatever the channel. Playing a held note again
    // overwrites its entry in place with the new channel, velocity and arrival.
    for (int i = 0; i < t.count; ++i)
        if (t.notes[(size_t) i].note == note)
        {
            t.notes[(size_t) i] = { note, channel, velocity, arrival };
            return;
        }
    // When the table is full, a further note is dropped.
    if (t.count < maxHeld)
        t.notes[(size_t) t.count++] = { note, channel, velocity, arrival };
}

void PlayEngine::removeNote (HeldTable& t, int note) noexcept
{
    for (int i = 0; i < t.count; ++i)
        if (t.notes[(size_t) i].note == note)
        {
            // Closing the gap by shifting keeps the remaining entries in their order.
            for (int j = i + 1; j < t.count; ++j)
                t.notes[(size_t) (j - 1)] = t.notes[(size_t) j];
            --t.count;
            return;
        }
}

void PlayEngine::addHeld (int note, int channel, int velocity) noexcept
{
    // Must be read before putNote adds the note, or the table would never look empty here.
    const bool wasEmpty = heldNotes.count == 0;
    // Both tables get the same arrival number, so the played order is the same whether the held or
    // the latched set is in use.
    const int arrival = ++arrivalCounter;
    putNote (heldNotes, note, channel, velocity, arrival);
    if (current.latch || sustainLatch)
    {
        // A chord played from nothing held replaces the latched set.
        if (wasEmpty)
            latchedNotes.count = 0;
        putNote (latchedNotes, note, channel, velocity, arrival);
    }
}

// Passed-through notes are matched by note and channel, unlike held keys, because a note-off has
// to reach the channel its note-on went to.
bool PlayEngine::thruContains (int note, int channel) const noexcept
{
    for (int i = 0; i < thruCount; ++i)
        if (thru[(size_t) i].first == note && thru[(size_t) i].second == channel)
            return true;
    return false;
}

void PlayEngine::thruRemove (int note, int channel) noexcept
{
    for (int i = 0; i < thruCount; ++i)
        if (thru[(size_t) i].first == note && thru[(size_t) i].second == channel)
        {
            for (int j = i + 1; j < thruCount; ++j)
                thru[(size_t) (j - 1)] = thru[(size_t) j];
            --thruCount;
            return;
        }
}

// Copies the active notes into out, by arrival or by pitch, without touching the table itself.
// Keys played as 64, 60, 67 come out as 60, 64, 67 by pitch and unchanged by arrival. The caller's
// array must have room for maxHeld entries.
void PlayEngine::sortedHeld (NoteEntry* out, int& count, bool arrivalOrder) const noexcept
{
    const auto& list = activeList();
    std::array<HeldNote, maxHeld> sorted {};
    const int n = list.count;
    for (int i = 0; i < n; ++i)
        sorted[(size_t) i] = list.notes[(size_t) i];
    // Insertion sort: stable, and std::sort's temporary needs are not ours to guess.
    for (int i = 1; i < n; ++i)
    {
        const auto x = sorted[(size_t) i];
        int j = i - 1;
        while (j >= 0 && (arrivalOrder ? sorted[(size_t) j].arrival > x.arrival : sorted[(size_t) j].note > x.note))
        {
            sorted[(size_t) (j + 1)] = sorted[(size_t) j];
            --j;
        }
        sorted[(size_t) (j + 1)] = x;
    }
    for (int i = 0; i < n; ++i)
        out[i] = { sorted[(size_t) i].note, sorted[(size_t) i].channel, sorted[(size_t) i].velocity };
    count = n;
}

//==============================================================================
// The block

// What process's steps hand each other through one block.
struct PlayEngine::BlockRun
{
    juce::MidiBuffer& midi;
    const int n;
    const double sr;
    const bool isPlaying;
    double ppqPosition, ppqOfLastBarStart;
    const PlayArpSettings& settings;
    const PlaySlotBank* const bank;
    juce::MidiBuffer* const midiOut;
    double barLength = 4.0;
    // True just for the block in which the transport goes from stopped to playing; it forces a
    // full pattern reload.
    bool transportStart = false;

    // The settings in force and the state at the block's start.
    const PlayPattern* givenPattern = nullptr;
    const PlayStepLanes* givenLanes = nullptr;
    PlayArpSettings inForce {};
    // activeEmptyBefore is taken before the block's notes are read, so latchAndRestart can tell
    // the first note of a phrase from one added to a chord.
    bool on = false, wasOnBefore = false, activeEmptyBefore = false;
    // The pass-through table as it was before this block's events, used when PLAY turns on to find
    // the keys that were already sounding directly.
    decltype (PlayEngine::thru) thruAtStart {};
    int thruCountAtStart = 0;
    bool newNote = false;

    // The step clock.
    double stepLength = 0.25;
    bool fullReload = false;
    int activeCount = 0;
    // True when the song position numbers the steps. It is fixed before the steps run, while
    // runSteps may still set freeRun, so code after the steps tests the condition afresh.
    bool songLockedClock = false;
    // P is steps per sample and d the step position at sample W, so step i falls on sample (i - d)
    // / P + W, with the swing added for odd steps.
    double stepsPerSecond = 0.0, P = 0.0, d = 0.0;
    bool syncChanged = false;
    // Zero until a sync change in mid-block moves the reference point to the sample of that step.
    double W = 0.0;
};

// At 120 BPM a step of 0.25 quarter notes gives 2 / 0.25 = 8 steps per second. The lower limit on
// the length avoids a division by zero.
double PlayEngine::stepsPerSecondFor (double length) const noexcept
{
    return current.syncOn ? tempo / 60.0 / std::max (length, 0.0001) : (double) current.freeRateHz;
}

// The host's positions made usable; a transport start.
void PlayEngine::beginBlock (BlockRun& b, int timeSigNumerator, int timeSigDenominator) noexcept
{
    if (! std::isfinite (b.ppqPosition))
        b.ppqPosition = 0.0;
    if (! std::isfinite (b.ppqOfLastBarStart))
        b.ppqOfLastBarStart = b.ppqPosition;
    // Counted in quarter notes: 6/8 gives 3 and 4/4 gives 4. A zero denominator is taken as 1, and
    // the lower limit keeps later divisions by the bar length valid.
    b.barLength = std::max (0.25, timeSigNumerator * 4.0 / std::max (1, timeSigDenominator));
    if (b.isPlaying && ! wasPlaying)
    {
        // A new transport start puts the steps back on the song grid and drops a waiting
        // multiplier change, whose target position was measured before the start.
        freeRun = false;
        pendingSwitch = false;
        b.transportStart = true;
    }
    wasPlaying = b.isPlaying;
}

// The settings in force: a launched slot's content with the live switches.
void PlayEngine::takeSettingsInForce (BlockRun& b) noexcept
{
    b.inForce = b.settings;
    if (slotActive)
    {
        // The slot replaces the settings as a whole, then the live switches are put back one by
        // one. muted and syncMultExp are filled per block and not saved with a slot, so they have
        // to come from the live settings.
        b.inForce = slotCopy.settings;
        b.inForce.on = b.settings.on;
        b.inForce.latch = b.settings.latch;
        b.inForce.midiOutOn = b.settings.midiOutOn;
        b.inForce.triggerOctave = b.settings.triggerOctave;
        b.inForce.launchQuant = b.settings.launchQuant;
        b.inForce.muted = b.settings.muted;
        b.inForce.syncMultExp = b.settings.syncMultExp;
        b.inForce.syncMultSwitch = b.settings.syncMultSwitch;
        b.givenPattern = &slotCopy.pattern;
        b.givenLanes = &slotCopy.lanes;
    }
    {
        const float stepLength = current.stepLenQuarters;
        current = b.inForce;
        current.stepLenQuarters = stepLength;   // the step clock sets it at the next step
    }
    b.on = b.inForce.on;
    b.wasOnBefore = wasOn;
    midiOutActive = b.midiOut != nullptr && b.inForce.midiOutOn;
}

// The block's outputs cleared; what the later steps compare with kept.
void PlayEngine::clearBlockOutputs (BlockRun& b) noexcept
{
    // Has to come before takeInputNote and readIncomingEvents: they append to the outputs and
    // change the held and passed-through keys that are recorded here.
    output.clear();
    midiOutScratch.clear();
    noteOnCount = noteOffCount = 0;

    b.activeEmptyBefore = activeList().count == 0;
    b.thruAtStart = thru;
    b.thruCountAtStart = thruCount;
}

// The input note joins or leaves the held keys.
void PlayEngine::takeInputNote (BlockRun& b) noexcept
{
    // With PLAY off the wanted note is -1, which takes an earlier input note out of the held keys
    // again.
    const int wantedInput = b.on ? inputNote : -1;
    if (wantedInput != inputNoteTaken)
    {
        // A key that is physically down on the same note keeps it held.
        if (inputNoteTaken >= 0 && ! keyDown[(size_t) inputNoteTaken])
            removeNote (heldNotes, inputNoteTaken);
        if (wantedInput >= 0)
        {
            bool held = false;
            for (int i = 0; i < heldNotes.count; ++i)
                held = held || heldNotes.notes[(size_t) i].note == wantedInput;
            if (! held)
            {
                addHeld (wantedInput, 1, inputVelocity);
                b.newNote = true;
            }
        }
        // Recorded even if a key already held the note, so that releasing that key later leaves
        // the note in place for the input.
        inputNoteTaken = wantedInput;
    }
}

// Incoming events: held keys, sustain, passed-through notes, all notes off.
void PlayEngine::readIncomingEvents (BlockRun& b) noexcept
{
    int allNotesOffAt = -1;
    for (const auto metadata : b.midi)
    {
        const auto msg = metadata.getMessage();
        const int pos = std::clamp (metadata.samplePosition, 0, b.n - 1);
        // A note-on with velocity 0 is not accepted here; it falls through to the note-off branch,
        // which counts it as a release.
        if (msg.isNoteOn (false))
        {
            const int note = std::clamp (msg.getNoteNumber(), 0, 127);
            const int channel = std::clamp (msg.getChannel(), 1, 16);
            keyDown[(size_t) note] = true;
            addHeld (note, channel, msg.getVelocity());
            b.newNote = true;
            // With PLAY on and THRU off the key feeds the held notes but is not passed on.
            if (b.on && ! b.inForce.thru)
                continue;
            if (! thruContains (note, channel) && thruCount < maxThru)
                thru[(size_t) thruCount++] = { note, channel };
            output.addEvent (msg, pos);
            if (midiOutActive)
                midiOutScratch.addEvent (msg, pos);
        }
        else if (msg.isController() && msg.getControllerNumber() == 64)
        {
            const bool down = msg.getControllerValue() > 63;
            // The first press copies the keys held at that moment; while the pedal stays down,
            // addHeld extends the set. A repeated pedal-down message must not copy again, or keys
            // released since then would drop out. Values from 64 up count as down.
            if (down && ! sustainLatch)
                latchedNotes = heldNotes;
            sustainLatch = down;
        }
        else if (msg.isNoteOff (true))
        {
            const int note = std::clamp (msg.getNoteNumber(), 0, 127);
            const int channel = std::clamp (msg.getChannel(), 1, 16);
            keyDown[(size_t) note] = false;
            if (note != inputNoteTaken)
                removeNote (heldNotes, note);
            const bool wasThru = thruContains (note, channel);
            if (wasThru)
                thruRemove (note, channel);
            // A note that went through gets its note-off even if THRU has been switched off since,
            // otherwise it would keep sounding.
            if (b.inForce.thru || wasThru)
            {
                output.addEvent (msg, pos);
                if (midiOutActive)
                    midiOutScratch.addEvent (msg, pos);
            }
        }
        else
        {
            // Controllers 123 and 120 are all notes off and all sound off. The reset waits until
            // the loop has read the whole block, and the last such message sets its position.
            if (msg.isController() && (msg.getControllerNumber() == 123 || msg.getControllerNumber() == 120))
                allNotesOffAt = pos;
            output.addEvent (msg, pos);
        }
    }
    if (allNotesOffAt >= 0)
    {
        // With PLAY off the block's own MIDI is what leaves the engine, so the releases must go
        // there instead of into output.
        releaseAllNotes (b.on ? output : b.midi, allNotesOffAt);
        reset();
        // reset leaves the passed-through keys alone, so they are dropped separately.
        thruCount = 0;
    }
}

// PLAY off: the block's MIDI stays as it came (held keys were tracked).
void PlayEngine::finishWhileOff (BlockRun& b) noexcept
{
    // The block that turns PLAY off still counts as active, because it carries the releases of the
    // engine's notes.
    activeThisBlock = b.wasOnBefore;
    if (b.wasOnBefore)
    {
        releaseAllNotes (b.midi, 0);
        wasOn = false;
        reset();
    }
    if (b.midiOut != nullptr)
        b.midiOut->clear();
    // The sample clock keeps running so that a quantised launch from a
    // trigger key falls due on time while PLAY is off.
    sampleClock += b.n;
    publishSnapshot();
    // Reading the difference as signed keeps the test right when the counter wraps: 2 against
    // 4294967295 gives 3, which counts as applied.
    if (slotActive && (int32_t) (appliedCounter.load() - slotGeneration) >= 0)
        slotActive = false;
}

// PLAY turned on: keys that were passed through hand over.
void PlayEngine::handOverThruKeys (BlockRun& b) noexcept
{
    if (! b.wasOnBefore)
    {
        // Walks the copy from the block's start because thruRemove shrinks the live table. A key
        // released within this block is no longer in the live table and has already passed its
        // note-off, so it is skipped.
        for (int i = 0; i < b.thruCountAtStart; ++i)
        {
            const auto [note, channel] = b.thruAtStart[(size_t) i];
            if (! thruContains (note, channel))
                continue;
            const auto off = juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
            output.addEvent (off, 0);
            if (midiOutActive)
                midiOutScratch.addEvent (off, 0);
            thruRemove (note, channel);
        }
        baseStepLength = b.inForce.stepLenQuarters;
        wasOn = true;
    }
    // The base length follows the division as long as no multiplier is applied.
    baseStepLength = b.inForce.stepLenQuarters > 0.0f && std::isfinite (b.inForce.stepLenQuarters)
                         ? b.inForce.stepLenQuarters : 0.25f;
}

// The sync multiplier and the step length it gives.
void PlayEngine::applySyncMultiplier (BlockRun& b) noexcept
{
    const bool activeEmpty = activeList().count == 0;
    if (b.inForce.syncOn)
    {
        if (b.inForce.syncMultExp == appliedExp)
            pendingSwitch = false;
        else if (activeEmpty)
        {
            // With no active notes there is nothing to interrupt, so the change applies at once.
            // While the song plays lastFired is cleared as well, because step numbers counted at
            // the old length do not compare with the new ones.
            appliedExp = b.inForce.syncMultExp;
            freeRun = false;
            pendingSwitch = false;
            if (b.isPlaying)
                lastFired = -1;
        }
        else if (b.inForce.syncMultSwitch == 2 || b.inForce.syncMultSwitch == 3)
        {
            const bool songLocked = b.isPlaying && ! freeRun;
            // The target is worked out once per request and kept over the following blocks. A
            // boundary that passes between two steps therefore stays due for the next step instead
            // of moving on to the next beat or bar.
            if (! (pendingSwitch && pendingExp == b.inForce.syncMultExp && pendingSongLocked == songLocked))
            {
                const double grid = b.inForce.syncMultSwitch == 2 ? 1.0 : b.barLength;
                const double position = songLocked ? b.ppqPosition : freeQuarter;
                // The next beat or bar line at or after the position: from 5.3 the beat grid gives
                // 6 and a bar of 4 gives 8. The small subtraction keeps a position that is a
                // rounding error past 8 on 8.
                switchPosition = std::ceil ((position - 0.000001) / grid) * grid;
                pendingSwitch = true;
                pendingExp = b.inForce.syncMultExp;
                pendingSongLocked = songLocked;
            }
        }
    }
    else
    {
        pendingSwitch = false;
    }
    shownSyncMultExp.store (appliedExp, std::memory_order_relaxed);
    requestedSyncMultExp.store (b.inForce.syncOn ? b.inForce.syncMultExp : 0, std::memory_order_relaxed);
    // Exponent 1 halves the step, from 0.25 to 0.125, and -1 doubles it to 0.5.
    b.stepLength = baseStepLength * std::pow (2.0, -(double) appliedExp);

    current.stepLenQuarters = (float) b.stepLength;
    syncPatternHeader (*b.givenPattern, *b.givenLanes);
}

// Reload request, latch and restarts.
void PlayEngine::latchAndRestart (BlockRun& b) noexcept
{
    // The exchange clears the flag as it is read, so one request causes one reload.
    const bool reloadRequested = reloadRequest.exchange (false);
    b.fullReload = ! b.wasOnBefore || b.transportStart || reloadRequested;

    // Latch.
    const bool latchNow = current.latch || sustainLatch;
    // Copies the held keys just when latching begins; from then on addHeld maintains the set,
    // which thus outlives the key releases.
    if (latchNow && ! latchEngaged)
        latchedNotes = heldNotes;
    latchEngaged = latchNow;

    // Restarts.
    b.activeCount = activeList().count;
    b.songLockedClock = b.isPlaying && ! freeRun && current.syncOn;
    if (b.activeEmptyBefore && b.activeCount > 0)
    {
        noteRng = fenkrng::seed;
        restartCursors (current.offset);
        restartLanes (current.offset, *b.givenLanes);
        if (current.velRetrig || ! rampStarted)
            velRamp = 0.0f;
        if (! b.songLockedClock)
        {
            // With the free clock at 0 and lastFired at -1, step 0 falls on the first sample of
            // this block, so the first key sounds at once. A song-locked clock is left alone and
            // waits for the next step on the grid.
            freePhase = 0.0;
            freeQuarter = 0.0;
            lastFired = -1;
        }
    }
    else if ((current.retrig == PlayArpSettings::retrigEveryNote && b.newNote)
             || (current.retrigEveryNSteps >= 1 && firedSteps > 0 && firedSteps % current.retrigEveryNSteps == 0))
    {
        restartCursors (current.offset);
        restartLanes (current.offset, *b.givenLanes);
        if (current.velRetrig)
            velRamp = 0.0f;
    }
    else if (current.retrig == PlayArpSettings::retrigEveryBar && b.isPlaying)
    {
        // Rounds to the nearest bar number, so a bar start of 7.9999999 with bars of 4 still gives
        // bar 2 and does not look like a different bar.
        const auto bar = (int64_t) std::floor (b.ppqOfLastBarStart / b.barLength + 0.5);
        if (bar != lastBar)
        {
            restartCursors (current.offset);
            restartLanes (current.offset, *b.givenLanes);
            if (current.velRetrig)
                velRamp = 0.0f;
        }
        lastBar = bar;
    }
}

// Step rate and step phase.
void PlayEngine::takeStepRateAndPhase (BlockRun& b) noexcept
{
    b.stepsPerSecond = stepsPerSecondFor (b.stepLength);
    // A rate that is not finite or is too low becomes 0.001 steps per second, which keeps P above
    // zero for the divisions by it. At 8 steps per second and 48000 Hz, P is 1/6000.
    b.P = std::max (std::isfinite (b.stepsPerSecond) ? b.stepsPerSecond : 0.001, 0.001) / b.sr;

    // Step phase. The song position drives the steps only with the
    // step clock synced; a free rate runs on its own clock while the song plays.
    if (b.songLockedClock)
    {
        b.d = b.ppqPosition / std::max (b.stepLength, 0.000001);
        // Follows the song while locked, so the free clock carries on from the same step position
        // when the transport stops.
        freePhase = b.d;
    }
    else
    {
        b.d = freePhase;
    }
}

// Reloads.
void PlayEngine::reloadPattern (BlockRun& b) noexcept
{
    // The song went backwards, as in a loop. If step 40 was the last and the position is now 8.0,
    // lastFired becomes 7 and step 8 can play; without this the steps up to 40 would stay silent.
    if ((int64_t) std::floor (b.d) < lastFired)
    {
        lastFired = (int64_t) std::floor (b.d) - 1;
        loadPattern (*b.givenPattern, *b.givenLanes);
    }
    else if (b.fullReload)
    {
        loadPattern (*b.givenPattern, *b.givenLanes);
    }
    else
    {
        // In steady playing, edits are merged into the working copy instead of reloading it.
        mergePatternEdits (*b.givenPattern, *b.givenLanes);
    }
}

// Steps.
void PlayEngine::runSteps (BlockRun& b) noexcept
{
    if (b.activeCount == 0)
    {
        laneOut = LaneOutputs();
        // Releases once, on the change to muted; wasMuted stops the following blocks from
        // releasing again.
        if (current.muted && ! wasMuted)
            releaseAllNotes (output, 0);
        wasMuted = current.muted;
    }
    else
    {
        const double s = std::clamp ((double) current.swing, 0.0, 0.9);
        // Starts a step early because swing delays odd steps: at d = 7.3 with swing 0.35, step 7
        // is still ahead, at (7.35 - 7.3) * 6000 = sample 300. Starting after lastFired keeps a
        // step from playing twice.
        int64_t i = std::max ((int64_t) std::floor (b.d - 1.0), lastFired + 1);
        // Deliberately reaches past the block's end; steps that fall outside the block are skipped
        // below without being marked as fired, so a later block plays them.
        int64_t end = (int64_t) std::ceil (b.n * b.P + b.d + 1.0);
        for (; i <= end; ++i)
        {
            const bool odd = (i & 1) != 0;
            double S = ((double) i + (odd ? s : 0.0) - b.d) / std::max (b.P, 1e-9) + b.W;
            // A step a rounding error away from a sample boundary belongs to
            // that sample, and one due within the last half sample fires at
            // the block start: the song position a host reports (and the free
            // phase summed block by block) is not exact, and a step found a
            // hair before the block would otherwise be lost.
            if (std::abs (S - std::nearbyint (S)) < 1.0e-6)
                S = std::nearbyint (S);
            if (S < 0.0 && S >= -0.5)
                S = 0.0;
            if (S < 0.0 || S >= (double) b.n)
                continue;
            int pos = std::clamp ((int) std::floor (S), 0, b.n - 1);

            // Pending sync change.
            if (current.syncOn && b.inForce.syncMultExp != appliedExp)
            {
                // The step's position in quarter notes. On the song grid it is the step number
                // times the length, without swing; on the free clock it is the time at the block's
                // start plus the time up to this sample.
                const bool songLocked = b.isPlaying && ! freeRun;
                const double position = songLocked ? (double) i * b.stepLength
                                                   : freeQuarter + S / b.sr * tempo / 60.0;
                bool wait = false;
                if ((b.inForce.syncMultSwitch == 2 || b.inForce.syncMultSwitch == 3) && pendingSwitch
                    && position < switchPosition - 0.000001)
                    wait = true;
                // Pattern start: the change waits until the number of steps counted so far is a
                // multiple of the pattern length. A switch value of 1 waits for nothing and
                // applies at this step.
                if (b.inForce.syncMultSwitch == 4 && stepTicks % std::max (1, (int) working.pattern.length) != 0)
                    wait = true;
                if (! wait)
                {
                    const double newLength = baseStepLength * std::pow (2.0, -(double) b.inForce.syncMultExp);
                    if (songLocked)
                    {
                        // Renumbers the step for the new length. Step 12 at 0.25 lies at 3.0,
                        // which is step 6 at length 0.5, so the song grid still fits. Step 13 lies
                        // at 3.25, which gives 6.5 and fits no step.
                        const double q = position / newLength;
                        if (std::abs (q - std::round (q)) <= 0.00001)
                        {
                            i = (int64_t) std::llround (q);
                        }
                        else
                        {
                            // Off the song grid: run free until the transport restarts.
                            freeRun = true;
                            // Set to the value for the block's start, not for this step, because
                            // advanceFreeClocks adds the whole block afterwards.
                            freeQuarter = position - S / b.sr * tempo / 60.0;
                        }
                    }
                    appliedExp = b.inForce.syncMultExp;
                    pendingSwitch = false;
                    b.stepLength = newLength;
                    current.stepLenQuarters = (float) newLength;
                    b.stepsPerSecond = stepsPerSecondFor (newLength);
                    b.P = std::max (b.stepsPerSecond, 0.001) / b.sr;
                    // From here on positions count from this step's sample: d becomes the step's
                    // own position, swing included, and W its sample. The end of the search is
                    // recomputed for the rest of the block, since both the rate and the numbering
                    // may have changed.
                    b.d = (double) i + (((i & 1) != 0) ? s : 0.0);
                    end = (int64_t) std::ceil (((double) b.n - S) * b.P + b.d + 1.0);
                    lastFired = i - 1;
                    b.W = S;
                    b.syncChanged = true;
                }
            }

            // Mute.
            if (current.muted && ! wasMuted)
                releaseAllNotes (output, pos);
            wasMuted = current.muted;

            if (! current.muted)
                fireStep (pos, b.n, b.sr, (float) b.stepsPerSecond, *b.givenPattern, *b.givenLanes, b.newNote);
            else
                laneOut = LaneOutputs();
            // Muted steps count as well, so the pattern-start test keeps its place and a step
            // passed in silence is not played after unmuting.
            ++stepTicks;
            lastFired = i;
        }
    }
}

// Free-running clocks.
void PlayEngine::advanceFreeClocks (BlockRun& b) noexcept
{
    // Tested again instead of using songLockedClock, since runSteps may just have left the song
    // grid.
    if (! (b.isPlaying && ! freeRun && current.syncOn))
    {
        // After a change in mid-block, only the samples after W run at the new rate: with n = 512,
        // W = 112, d = 6 and P = 1/6000 the phase becomes 6 + 400/6000.
        freePhase = b.syncChanged ? ((double) b.n - b.W) * b.P + b.d : freePhase + b.n * b.P;
        freeQuarter += tempo / 60.0 * b.n / b.sr;
    }
}

// Due notes, the buffers change hands, the snapshot.
void PlayEngine::finishBlock (BlockRun& b) noexcept
{
    flushDueRatchets (b.n);
    flushDueNoteOffs (b.n);
    // Moves on after the two flushes, so during them it still stands at the block's first sample.
    sampleClock += b.n;
    // Hands the result over without copying events. output now holds the incoming events, which
    // clearBlockOutputs removes in the next block.
    b.midi.swapWith (output);
    if (b.midiOut != nullptr)
        b.midiOut->swapWith (midiOutScratch);

    // Publish the snapshot; a slot whose change was applied is no longer pending.
    publishSnapshot();
    if (slotActive && (int32_t) (appliedCounter.load() - slotGeneration) >= 0)
        slotActive = false;
}

void PlayEngine::process (juce::MidiBuffer& midi, int numSamples, double sampleRate, bool isPlaying,
                          double ppqPosition, double ppqOfLastBarStart, int timeSigNumerator,
                          int timeSigDenominator, const PlayArpSettings& settings, const PlayPattern& pattern,
                          const PlayStepLanes& lanes, const PlaySlotBank* bank, juce::MidiBuffer* midiOut) noexcept
{
    // Written as a negated comparison so that a sample rate that is not a number is refused too.
    if (numSamples <= 0 || ! (sampleRate > 0.0))
        return;
    BlockRun b { midi, numSamples, sampleRate, isPlaying, ppqPosition, ppqOfLastBarStart, settings, bank, midiOut };
    b.givenPattern = &pattern;
    b.givenLanes = &lanes;
    beginBlock (b, timeSigNumerator, timeSigDenominator);
    // Slot launches (may drop trigger-octave keys from the block).
    handleSlotLaunches (midi, b.n, b.sr, isPlaying, b.ppqPosition, b.barLength, settings, bank);
    // Follows the slot launches, so that slotActive and slotCopy are settled before the settings
    // are chosen.
    takeSettingsInForce (b);
    clearBlockOutputs (b);
    takeInputNote (b);
    readIncomingEvents (b);
    // THRU SEPARATE holds while PLAY is on and for the block that turns it off.
    thruSeparateActive = b.inForce.thruSeparate && (b.on || b.wasOnBefore);
    if (! b.on)
    {
        finishWhileOff (b);
        return;
    }
    activeThisBlock = true;
    handOverThruKeys (b);
    // The order of the next steps matters. The multiplier gives the step length, a restart may set
    // the free phase to 0, the phase is then read into d, and the reload may lower lastFired
    // before runSteps looks for due steps.
    applySyncMultiplier (b);
    latchAndRestart (b);
    takeStepRateAndPhase (b);
    reloadPattern (b);
    runSteps (b);
    advanceFreeClocks (b);
    finishBlock (b);
}

//==============================================================================

void PlayEngine::reset() noexcept
{
    keyDown.fill (false);
    // Forgetting the input note makes takeInputNote add it again in the next block if it is still
    // wanted and PLAY is on.
    inputNoteTaken = -1;
    heldNotes.count = latchedNotes.count = 0;
    sustainLatch = false;
    restartCursors (current.offset);
    for (auto& l : laneStates)
        l = LaneState();
    lastFired = -1;
    lastBar = -1;
    freePhase = freeQuarter = 0.0;
    // Back to the plain division; a multiplier still requested is applied at once while no notes
    // are active.
    appliedExp = 0;
    shownSyncMultExp.store (0, std::memory_order_relaxed);
    requestedSyncMultExp.store (0, std::memory_order_relaxed);
    freeRun = false;
    pendingSwitch = false;
    laneOut = LaneOutputs();
    noteOnCount = 0;
    velRamp = 0.0f;
    rampStarted = false;
    firedSteps = 0;
    // Pending note-offs are discarded here without being sent, so the callers in this file run
    // releaseAllNotes first. A new caller has to do the same, or sounding notes would lose their
    // ends.
    for (auto& o : noteOffs)
        o = PendingOff();
    for (auto& r : ratchets)
        r = Ratchet();
    monitor.currentStep.store (-1, std::memory_order_relaxed);
    monitor.lastNote.store (-1, std::memory_order_relaxed);
    monitor.heldCount.store (0, std::memory_order_relaxed);
    monitor.poolCount.store (0, std::memory_order_relaxed);
    for (auto& p : monitor.lanePositions)
        p.store (0, std::memory_order_relaxed);
}

void PlayEngine::publishSnapshot() noexcept
{
    auto& slot = liveSnapshot.writeBuffer();
    // Both parts are written in full before publish, so a reader gets a pattern and lanes from the
    // same block.
    slot.pattern = working.pattern;
    slot.lanes = working.lanes;
    liveSnapshot.publish();
}

PlayMonitorSnapshot PlayEngine::readMonitor() const noexcept
{
    // The values are loaded one by one with relaxed order, so they may stem from different
    // moments; that suits a display, not decisions about playing. The counts are clamped before
    // they bound the loops, and entries beyond them stay 0.
    PlayMonitorSnapshot m;
    m.currentStep = monitor.currentStep.load (std::memory_order_relaxed);
    m.lastNote = monitor.lastNote.load (std::memory_order_relaxed);
    m.heldCount = std::clamp (monitor.heldCount.load (std::memory_order_relaxed), 0, maxHeld);
    for (int i = 0; i < m.heldCount; ++i)
        m.heldNotes[(size_t) i] = monitor.heldNotes[(size_t) i].load (std::memory_order_relaxed);
    m.playingSlot = monitor.playingSlot.load (std::memory_order_relaxed);
    for (size_t i = 0; i < m.lanePositions.size(); ++i)
        m.lanePositions[i] = monitor.lanePositions[i].load (std::memory_order_relaxed);
    m.poolCount = std::clamp (monitor.poolCount.load (std::memory_order_relaxed), 0, maxStepNotes);
    for (int i = 0; i < m.poolCount; ++i)
        m.poolNotes[(size_t) i] = monitor.poolNotes[(size_t) i].load (std::memory_order_relaxed);
    return m;
}

int PlayEngine::countLogged (bool isNoteOn, int offset, int note, int channel) const noexcept
{
    // Counts exact matches of sample offset, note and channel. process empties both logs at the
    // start of a block, so offsets refer to the latest block.
    int count = 0;
    if (isNoteOn)
    {
        for (int i = 0; i < noteOnCount; ++i)
        {
            const auto& e = noteOnLogEntries[(size_t) i];
            count += (e.offset == offset && e.note == note && e.channel == channel) ? 1 : 0;
        }
    }
    else
    {
        for (int i = 0; i < noteOffCount; ++i)
        {
            const auto& e = noteOffLogEntries[(size_t) i];
            count += (e.offset == offset && e.note == note && e.channel == channel) ? 1 : 0;
        }
    }
    return count;
}

bool PlayEngine::findNoteOn (int offset, int note, int channel, std::array<float, 5>& values) const noexcept
{
    // The first match wins if the same note was logged twice on one sample. The order of the five
    // values is fixed: timbre A, timbre B, velocity, accent, harmonic. Without a match, values
    // stays as it was.
    for (int i = 0; i < noteOnCount; ++i)
    {
        const auto& e = noteOnLogEntries[(size_t) i];
        if (e.offset == offset && e.note == note && e.channel == channel)
        {
            values = { e.timbreA, e.timbreB, e.velocity, e.accent, e.harmonic };
            return true;
        }
    }
    return false;
}
