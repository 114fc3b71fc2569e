// The pattern window's load and write-back cycle and the edit operations
// built on it: lane lengths, KEEP and NEW SEED. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include <cstring>
#include <type_traits>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkPlayStateTree.h"

namespace
{
// Each thread gets its own generator, so a draw needs no lock. newSeed() takes its seeds from
// here.
juce::Random& threadRandom()
{
    thread_local juce::Random random;   // seeded randomly on first use
    return random;
}
} // namespace

// The slots are compared afresh on each call, so the target can change without an edit: with slot
// 3 edited, the answer is true while slot 3 plays and false once slot 5 does. A missing processor
// also gives false, so callers test for null themselves before taking the stored-slot branch.
bool FenkPatternWindow::isEditingLive() const
{
    if (processor == nullptr)
        return false;
    const int e = processor->playRuntime.editPlaySlot;
    return e < 0 || e == processor->playRuntime.activePlaySlot;
}

namespace
{
// The records are plain bytes (no pointers, nothing on the heap): equal
// bytes show the same. Padding that differs only costs one needless reload.
template <typename Record>
bool sameBytes (const Record& a, const Record& b) noexcept
{
    // A record that gained a member such as a string or vector would stop compiling here, since
    // comparing its bytes would compare pointers rather than contents.
    static_assert (std::is_trivially_copyable_v<Record>);
    return std::memcmp (&a, &b, sizeof (Record)) == 0;
}

// The settings field by field: a fresh read of them has padding bytes of its
// own, so equal settings seldom have equal bytes (every tick would reload).
// A field added to PlayArpSettings is added here.
bool sameSettings (const PlayArpSettings& a, const PlayArpSettings& b) noexcept
{
// The list is expanded once with FENK_SAME_FIELD, giving true && a.on == b.on && a.latch ==
// b.latch and so on. A field left out is simply not compared, so a change to it alone would not
// reload the window.
#define FENK_PLAY_SETTINGS_FIELDS(X)                                                                          \
    X (on) X (latch) X (thru) X (syncOn) X (order) X (octOrder) X (retrig) X (velMode) X (octaves) X (key)     \
    X (scale) X (stepLenQuarters) X (freeRateHz) X (swing) X (gate) X (velocity) X (playMode) X (chance)     \
    X (chanceMode) X (transposeShift) X (transpose) X (transposeDegrees) X (transposeRange)                  \
    X (transposeShape) X (offset) X (repeats) X (velDecay) X (velTarget) X (velRetrig) X (retrigEveryNSteps) \
    X (accentAmount) X (midiOutOn) X (triggerOctave) X (launchQuant) X (lock) X (drift) X (home)             \
    X (harmAmount) X (harmWidth) X (muted) X (thruSeparate) X (syncMultExp) X (syncMultSwitch)
#define FENK_SAME_FIELD(f) && a.f == b.f
    return true FENK_PLAY_SETTINGS_FIELDS (FENK_SAME_FIELD);
#undef FENK_SAME_FIELD
#undef FENK_PLAY_SETTINGS_FIELDS
}
} // namespace

void FenkPatternWindow::reloadFromProcessorIfChanged (bool settingsMayHaveMoved)
{
    if (processor == nullptr)
        return;
    if (isEditingLive())
    {
        // The byte comparisons come first, so the settings are read from the processor only when
        // pattern and lanes both match. If either differs, control falls through to the reload
        // whatever settingsMayHaveMoved says.
        if (sameBytes (editPattern, processor->playRuntime.livePlayPattern) && sameBytes (editLanes, processor->playRuntime.livePlayLanes))
        {
            if (! settingsMayHaveMoved || sameSettings (editSettings, processor->readLivePlaySettings()))
                return;
        }
    }
    else
    {
        // A stored slot carries its settings in its own data rather than in the parameters, so
        // they are compared here regardless of settingsMayHaveMoved.
        const auto data = processor->getPlaySlotData (processor->playRuntime.editPlaySlot);
        if (sameBytes (editPattern, data.pattern) && sameBytes (editLanes, data.lanes) && sameSettings (editSettings, data.settings))
            return;
    }
    // Passing false keeps the row the user has scrolled to; it is only clamped to the valid range.
    reloadFromProcessor (false);
}

// Replaces all three edit copies, so changes that were not committed beforehand are lost. The
// copies are filled first because the controls and the view range below are derived from them.
void FenkPatternWindow::reloadFromProcessor (bool recentre)
{
    if (processor == nullptr)
        return;
    if (isEditingLive())
    {
        editPattern = processor->playRuntime.livePlayPattern;
        editLanes = processor->playRuntime.livePlayLanes;
        editSettings = processor->readLivePlaySettings();
    }
    else
    {
        const auto data = processor->getPlaySlotData (processor->playRuntime.editPlaySlot);
        editPattern = data.pattern;
        editLanes = data.lanes;
        editSettings = data.settings;
    }

    const bool seq = editSettings.playMode == 1;
    // The controls are set without notification: this is a load, and their change handlers must
    // not treat it as a user edit.
    arpButton.setToggleState (! seq, juce::dontSendNotification);
    seqButton.setToggleState (seq, juce::dontSendNotification);
    // The limits apply to the shown index only; editSettings.order keeps the value that was
    // loaded.
    orderCombo.syncSelectedIndex (juce::jlimit (0, 14, (int) editSettings.order));
    playheadCombo.syncSelectedIndex (juce::jlimit (0, 7, (int) editPattern.mode));
    stepModeCombo.syncSelectedIndex (juce::jlimit (0, 3, (int) editPattern.stepMode));
    timeCombo.syncSelectedIndex (fenkpat::randomTimeIndex (editPattern.randomTimeBeats));
    wrapButton.setToggleState (editPattern.wrap == 1, juce::dontSendNotification);
    wrapPitchKnob.setValue (editPattern.wrapPitch, juce::dontSendNotification);
    wrapRangeKnob.setValue (editPattern.wrapRange, juce::dontSendNotification);
    for (int i = 0; i < fenkpat::numLanes; ++i)
        genButtons[(size_t) i].setToggleState (fenkpat::laneGen (editPattern, editLanes, i),
                                               juce::dontSendNotification);

    updateGenButtonLabels();
    updateInactiveControls();
    recentrePatternView (recentre);
    repaint();
}

// Rows run from -24 to 24 in SEQ mode and from 0 to 127 otherwise. With recentre false only the
// final clamp applies.
void FenkPatternWindow::recentrePatternView (bool recentre)
{
    const bool seq = editSettings.playMode == 1;
    const int top = seq ? 24 : 127, bottom = seq ? -24 : 0;
    if (recentre)
    {
        // The bounds start inverted so that the first step replaces them. At least one step is
        // examined, even if the length is 0.
        int lo = top, hi = bottom;
        const int n = juce::jlimit (1, 64, (int) editPattern.length);
        for (int i = 0; i < n; ++i)
        {
            lo = juce::jmin (lo, (int) editPattern.steps[(size_t) i].index);
            hi = juce::jmax (hi, (int) editPattern.steps[(size_t) i].index);
        }
        const int mid = hi < lo ? 0 : (lo + hi) / 2;
        // The view row sits 6 above the middle of the used range: in SEQ mode, steps from 0 to 7
        // give a middle of 3 and a view row of 9.
        patternViewRow = juce::jlimit (bottom, top, mid) + 6;
    }
    // Keeps 12 rows between the view row and the bottom, so it stays within -12 to 24 in SEQ mode
    // and 12 to 127 otherwise.
    patternViewRow = juce::jlimit (bottom + 12, top, patternViewRow);
}

// Sends the edit copies to whichever target is current. A gesture calls it with false while moving
// and must finish with a call passing true, or the live edit never reaches the state tree.
void FenkPatternWindow::commitPattern (bool undoable)
{
    if (processor == nullptr)
        return;
    auto* undo = undoable ? &processor->undoManager : nullptr;
    if (isEditingLive())
    {
        if (! undoable)
        {
            // Mid-gesture: heard at once, the tree and the history wait for
            // the commit at release.
            processor->publishLivePlayPattern (editPattern, editLanes);
        }
        else
        {
            // One entry per commit, named by what changed since the tree
            // last recorded: the pattern when it did (lanes or not), else
            // the lanes. Nothing changed records nothing.
            auto pattern = editPattern;
            // Only this copy is clamped, for the comparison with the recorded pattern; editPattern
            // itself is handed on as it is.
            pattern.clampGeneratorRanges();
            fenkplay::PlayStateRecords recorded;
            const bool readable = fenkplay::readPlayStateTree (processor->parameters.state, recorded).wasOk();
            // An unreadable tree counts as a pattern change, and recorded is then not looked at.
            const bool patternChanged = ! readable || ! fenkpat::samePattern (pattern, recorded.livePattern);
            processor->setLivePlayPattern (editPattern, editLanes, undo,
                                           patternChanged ? "Edit PLAY pattern" : "Edit PLAY lanes");
        }
    }
    else
    {
        const int slot = processor->playRuntime.editPlaySlot;
        // Read, change and store: the slot's settings travel through untouched because only
        // pattern and lanes are replaced.
        auto data = processor->getPlaySlotData (slot);
        data.pattern = editPattern;
        data.lanes = editLanes;
        processor->storePlaySlotData (slot, data, undo);
    }
    repaint (laneAreaRect);
}

// Live order and mode are parameters, so they are written through the host; a stored slot has them
// in its data.
void FenkPatternWindow::commitOrderMode()
{
    if (processor == nullptr)
        return;
    if (isEditingLive())
    {
        auto& state = processor->parameters;
        struct Change
        {
            juce::RangedAudioParameter* param;
            float normalised;
        };
        std::vector<Change> changes;
        const std::pair<const char*, int> values[] = { { "play_order", editSettings.order },
                                                       { "play_mode", editSettings.playMode } };
        for (const auto& [id, value] : values)
            if (auto* param = state.getParameter (id))
            {
                // The comparison is made in the 0 to 1 range because that is what getValue()
                // returns and setValueNotifyingHost() expects.
                const float normalised = param->convertTo0to1 ((float) value);
                if (param->getValue() != normalised)
                    changes.push_back ({ param, normalised });
            }
        // Only a real change opens the step: an empty named transaction
        // would lend its name to whatever is recorded next.
        if (! changes.empty())
        {
            auto* undo = &processor->undoManager;
            processor->beginUndoStep (undo, "PLAY order/mode");
            for (const auto& c : changes)
                c.param->setValueNotifyingHost (c.normalised);
            // The framework copies parameters into the tree from a timer:
            // now, inside the step.
            processor->flushParamsToState();
            // Closed only after the flush, so both parameter changes belong to the same undo step.
            processor->endUndoStep (undo);
        }
    }
    else
    {
        const int slot = processor->playRuntime.editPlaySlot;
        auto data = processor->getPlaySlotData (slot);
        data.settings.order = editSettings.order;
        data.settings.playMode = editSettings.playMode;
        processor->storePlaySlotData (slot, data, &processor->undoManager);
    }
    // The mode may have changed the row range: a view row of 68 is valid for ARP but lies outside
    // SEQ's.
    recentrePatternView (true);
    updateInactiveControls();
    repaint (laneAreaRect);
}

int FenkPatternWindow::laneLength (int lane) const noexcept
{
    return fenkpat::laneLength (editPattern, editLanes, lane);
}

// Changes the edit copies only; a commitPattern() call must follow for the processor to receive
// the new length.
void FenkPatternWindow::setLaneLength (int lane, int length) noexcept
{
    fenkpat::setLaneLength (editPattern, editLanes, lane, length);
}

// Without POLYMETER the new length goes to every lane, levelling any differences: with lanes at 16
// and 12, one step up on the second sets them all to 13. At 64 a further step up stays at 64.
void FenkPatternWindow::changeLaneLength (int lane, int delta)
{
    const int n = juce::jlimit (1, 64, laneLength (lane) + delta);
    if (polymeter)
        setLaneLength (lane, n);
    else
        for (int i = 0; i < fenkpat::numLanes; ++i)
            setLaneLength (i, n);
    commitPattern (true);
    resized();
}

bool FenkPatternWindow::isLaneLocked (int lane) const noexcept
{
    return fenkpat::laneLocked (editPattern, editLanes, lane);
}

// Turns what is currently heard into the edited pattern, as one undoable commit. It does nothing
// for a stored slot or when no live copy can be read.
void FenkPatternWindow::keepHeardPattern()
{
    if (processor == nullptr || ! isEditingLive())
        return;
    PlayPattern heard;
    PlayStepLanes heardLanes;
    if (! processor->readLivePattern (heard, heardLanes))
        return;
    // Only the steps are taken from the heard pattern; its other fields, such as length and seed,
    // keep their edited values.
    editPattern.steps = heard.steps;
    fenkpat::copyLaneValues (editLanes, heardLanes);
    commitPattern (true);
    reloadFromProcessor (false);
}

void FenkPatternWindow::newSeed()
{
    if (processor == nullptr)
        return;
    // Gives 1 to 1000000, so a seed drawn here is never 0.
    editPattern.seed = threadRandom().nextInt (1000000) + 1;
    const bool live = isEditingLive();
    commitPattern (true);
    // Raised after the commit, so the new seed is already in place when the request is made. A
    // stored slot that is not playing needs no reload.
    if (live)
        processor->playEngine.reloadRequest = true;
    reloadFromProcessor (false);
}

// True for a selected slot that holds nothing yet. A negative slot means the live program, which
// is never new; the upper limit keeps the index within the twelve slots.
bool FenkPatternWindow::isEditingNewSlot() const
{
    if (processor == nullptr || processor->playRuntime.editPlaySlot < 0)
        return false;
    return ! processor->playSlotBank.slot (juce::jmin (processor->playRuntime.editPlaySlot, 11)).used;
}

float FenkPatternWindow::liveMarkAlpha() const
{
    return isEditingNewSlot() ? 0.1f : 0.3f;
}
