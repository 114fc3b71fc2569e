// MIDI learn: the audio thread's controller capture, the 16 ms tick that
// learns and applies, the process-wide map and the diagnostics log.
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"

namespace
{
// Tree nodes are found by their id property and their value property is written beside the
// parameter itself, so the state tree keeps up with what a controller sets.
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
const char* const mapKey = "midiLearnMap";

// The numbers must agree with the ones passed to logMidiLearnEvent: 1 comes from
// applyLearnedController, 5 from the re-assert loop in midiLearnTick and 6 from
// captureLearnedControllers.
const char* eventText (int type)
{
    switch (type)
    {
        case 1: return "APPLY  (wrote a, was b)";
        case 2: return "VALUE  (param now a)";
        case 3: return "GEST-END";
        case 4: return "GEST-BEGIN";
        case 5: return "REASSERT (wrote a, was b)";
        case 6: return "CC-IN (value a)";
        default: return "?";
    }
}

bool onMessageThread() noexcept
{
    // The log asks this from the audio thread too, so a missing message manager is not created
    // here; it reads as "not the message thread".
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

//==============================================================================
void FenkAudioProcessor::initialiseMidiLearn()
{
    for (int c = 0; c < 128; ++c)
    {
        midiLearn.midiLearnCcValue[(size_t) c] = 0.0f;
        midiLearn.midiLearnCcEvents[(size_t) c] = 0;
        midiLearn.midiLearnBound[(size_t) c] = 0;
    }
    // -1 stands for "no controller received yet"; the tick learns nothing until this is 0 or more.
    midiLearn.midiLearnLastCc = -1;

    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        const juce::ScopedLock sl (shared.lock);
        // The first instance in the process reads the map from the settings, later ones take the
        // shared text. The loaded flag is separate from the text because an empty map is a valid
        // result and must not cause another read.
        if (! shared.loaded)
        {
            shared.mapText = userSettings.getString (mapKey, {});
            shared.loaded = true;
        }
        midiLearn.midiLearnMap = FenkMidiLearnMap::parse (shared.mapText);
        // Taken under the same lock as the text, so the first tick syncs only if the map changed
        // after this point.
        midiLearn.midiLearnSharedVersion = shared.version;
    }

    if (environment.midiLearnLogEnabled)
    {
        // Allocated before the timer starts. Events logged while this is null are dropped.
        midiLearn.midiLearnLog = std::make_unique<MidiLearnLogEvent[]> ((size_t) midiLearnLogSize);
        const auto logFile = userSettings.getFile().getParentDirectory().getChildFile ("Fenk_midilearn.log");
        midiLearn.midiLearnLogSink = std::make_unique<FenkDiagLog::Sink> ([logFile] { return logFile; });
    }

    // The bound flags must be set before ticks begin, because the tick skips every controller
    // whose flag is 0.
    refreshMidiLearn();
    midiLearnPoller = std::make_unique<MidiLearnPoller> (*this);
    midiLearnPoller->startTimer (16);
}

void FenkAudioProcessor::shutDownMidiLearn()
{
    // The timer goes first, so that no tick can open a gesture or rebuild the listeners while they
    // are taken down below.
    midiLearnPoller.reset();
    // A gesture still open here would leave the host waiting for its end.
    for (auto& g : midiLearn.midiLearnGestures)
        g.param->endChangeGesture();
    midiLearn.midiLearnGestures.clear();
    // The parameters hold plain pointers to these listeners, so each is detached before the list
    // that owns it is cleared.
    for (auto& [param, listener] : midiLearnListeners)
        param->removeListener (listener.get());
    midiLearnListeners.clear();
    writeMidiLearnLog();
}

bool FenkAudioProcessor::isMidiLearnable (const juce::String& parameterId) const
{
    int slot = 0;
    bool isY = false;
    // X/Y pad ids are accepted by their form, all others only if such a parameter exists. The slot
    // and axis parsed on the way are not needed here.
    return parseXyPadParamId (parameterId, slot, isY) || parameters.getParameter (parameterId) != nullptr;
}

//==============================================================================
// The editor's operations

void FenkAudioProcessor::armMidiLearn (const juce::String& parameterId, juce::uint32 nowMs)
{
    if (! isMidiLearnable (parameterId))
        return;
    midiLearn.midiLearnArmedId = parameterId;
    // Remembers how many controller messages had arrived, so that only one received after arming
    // can be learned. With a count of 40 here, the tick waits until it reads something other than
    // 40.
    midiLearn.midiLearnArmCcCount = midiLearn.midiLearnCcCount.load();
    midiLearn.midiLearnArmTime = nowMs;
    ++midiLearn.midiLearnChangeCount;
}

void FenkAudioProcessor::cancelMidiLearnArm()
{
    if (midiLearn.midiLearnArmedId.isEmpty())
        return;
    midiLearn.midiLearnArmedId.clear();
    ++midiLearn.midiLearnChangeCount;
}

juce::String FenkAudioProcessor::takeLastLearnedParamId()
{
    // The id is handed out once; a second call returns an empty string until something else is
    // learned.
    auto id = midiLearn.midiLearnLastLearnedId;
    midiLearn.midiLearnLastLearnedId.clear();
    return id;
}

bool FenkAudioProcessor::forgetMidiLearnForParam (const juce::String& parameterId)
{
    const int cc = midiLearn.midiLearnMap.ccOf (parameterId);
    if (cc < 0)
        return false;
    midiLearn.midiLearnMap.clear (cc);
    saveMidiLearnMap();
    return true;
}

bool FenkAudioProcessor::clearAllMidiLearn()
{
    bool any = false;
    // The call to clear stands left of the || on purpose: with the operands swapped, the first
    // cleared controller would short-circuit the rest and leave them bound.
    for (int cc = 0; cc < FenkMidiLearnMap::numControllers; ++cc)
        any = midiLearn.midiLearnMap.clear (cc) || any;
    // Saving raises the shared version and makes the other instances sync, so an already empty map
    // is left alone.
    if (any)
        saveMidiLearnMap();
    return any;
}

//==============================================================================
// Audio thread

void FenkAudioProcessor::captureLearnedControllers (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        // Only three-byte control change messages pass, on any channel unless MPE is on. The bytes
        // B0 4A 40 give controller 74 and the value 64 / 127, about 0.504; the same controller on
        // another channel shares its entry.
        if (metadata.numBytes != 3 || (metadata.data[0] & 0xF0) != 0xB0)
            continue;
        if (environment.mpeInput && (metadata.data[0] & 0x0F) != 0)
            continue;   // MPE: member channels carry per-note expression, not learnable controllers
        const int c = metadata.data[1] & 0x7F;
        const float value = (float) (metadata.data[2] & 0x7F) / 127.0f;
        midiLearn.midiLearnCcValue[(size_t) c].store (value, std::memory_order_relaxed);
        if (midiLearn.midiLearnBound[(size_t) c].load (std::memory_order_relaxed) != 0)
        {
            // Raised after the value is stored and with release order, so a tick that sees the new
            // count also sees this value or a later one.
            midiLearn.midiLearnCcEvents[(size_t) c].fetch_add (1, std::memory_order_release);
            logMidiLearnEvent (6, c, value, 0.0f);
        }
        midiLearn.midiLearnLastCc.store (c, std::memory_order_relaxed);
        // Unlike the event counters, this counts unbound controllers too, since a controller being
        // learned usually has no binding yet.
        midiLearn.midiLearnCcCount.fetch_add (1, std::memory_order_release);
    }
}

//==============================================================================
// The tick

void FenkAudioProcessor::midiLearnTick (juce::uint32 nowMs)
{
    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        juce::int32 version = 0;
        {
            const juce::ScopedLock sl (shared.lock);
            version = shared.version;
        }
        // Done before learning, because a save publishes the whole map: a binding added to an
        // outdated copy would wipe out what another instance has just changed.
        if (version != midiLearn.midiLearnSharedVersion)
            syncMidiLearnFromShared();
    }

    if (midiLearn.midiLearnArmedId.isNotEmpty())
    {
        const int lastCc = midiLearn.midiLearnLastCc.load (std::memory_order_relaxed);
        // The signed difference stays right when the millisecond counter wraps: armed at
        // 4294967290 with the time now 10 gives 16. The timeout is tested first, so a message
        // found in the same tick as the timeout is not learned.
        if ((juce::int32) (nowMs - midiLearn.midiLearnArmTime) >= (juce::int32) midiLearnArmTimeoutMs)
        {
            cancelMidiLearnArm();
        }
        else if (midiLearn.midiLearnCcCount.load (std::memory_order_acquire) != midiLearn.midiLearnArmCcCount && lastCc >= 0)
        {
            // Copied before the armed id is cleared. Arming is used up by one controller, whether
            // or not the assignment succeeds.
            const auto id = midiLearn.midiLearnArmedId;
            midiLearn.midiLearnArmedId.clear();
            if (isMidiLearnable (id) && midiLearn.midiLearnMap.assign (lastCc, id))
            {
                // The messages that taught the binding are not applied.
                for (int c = 0; c < 128; ++c)
                    midiLearn.midiLearnSeen[(size_t) c] = midiLearn.midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
                // Also refreshes the bound flags, so the new controller is counted and applied
                // from now on.
                saveMidiLearnMap();
            }
            midiLearn.midiLearnLastLearnedId = id;
            ++midiLearn.midiLearnChangeCount;
        }
    }

    for (int c = 0; c < 128; ++c)
    {
        if (midiLearn.midiLearnBound[(size_t) c].load (std::memory_order_relaxed) == 0)
            continue;
        const auto events = midiLearn.midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
        // Only a difference matters, not its size: ten messages between two ticks lead to one
        // application of the newest value.
        if (events == midiLearn.midiLearnSeen[(size_t) c])
            continue;
        // Marked as seen before the value is read. A message arriving in between raises the
        // counter again and is applied by the next tick rather than lost.
        midiLearn.midiLearnSeen[(size_t) c] = events;
        applyLearnedController (c, nowMs);
    }

    // Re-assert against other writers (host automation, the editor) for a
    // short while after a controller set the parameter.
    for (int i = (int) midiLearn.midiLearnReasserts.size(); --i >= 0;)
    {
        // The loop runs backwards so that erasing an entry shifts only entries already visited;
        // the gesture loop below does the same.
        auto& r = midiLearn.midiLearnReasserts[(size_t) i];
        if ((juce::int32) (nowMs - r.untilMs) < 0)
        {
            const float current = r.param->getValue();
            // Small differences are tolerated, so rounding in the parameter does not cause a write
            // on every tick.
            if (std::abs (current - r.value) > 0.0001f)
            {
                logMidiLearnEvent (5, -1, r.value, current);
                r.param->setValueNotifyingHost (r.value);
                auto child = parameters.state.getChildWithProperty (idKey, r.id);
                // The tree holds plain values, not normalised ones, hence the conversion. The null
                // undo manager keeps controller moves out of the undo history.
                if (child.isValid())
                    child.setProperty (valueKey, r.param->convertFrom0to1 (r.param->getValue()), nullptr);
            }
        }
        else
        {
            midiLearn.midiLearnReasserts.erase (midiLearn.midiLearnReasserts.begin() + i);
        }
    }

    for (int i = (int) midiLearn.midiLearnGestures.size(); --i >= 0;)
    {
        const auto& g = midiLearn.midiLearnGestures[(size_t) i];
        // A gesture ends only after the controller has been idle for a while, so the host sees one
        // knob sweep as a single begin and end instead of one pair per tick.
        if ((juce::int32) (nowMs - g.lastMs) > (juce::int32) midiLearnGestureIdleMs)
        {
            g.param->endChangeGesture();
            midiLearn.midiLearnGestures.erase (midiLearn.midiLearnGestures.begin() + i);
        }
    }

    writeMidiLearnLog();
}

void FenkAudioProcessor::applyLearnedController (int cc, juce::uint32 nowMs)
{
    if (cc < 0 || cc >= 128)
        return;
    const float v = midiLearn.midiLearnCcValue[(size_t) cc].load (std::memory_order_relaxed);
    const auto id = midiLearn.midiLearnMap.paramOf (cc);

    int slot = 0;
    bool isY = false;
    if (parseXyPadParamId (id, slot, isY))
    {
        const float x = getXyPadX (slot), y = getXyPadY (slot);
        // A pad position is set as a whole, so the other axis is passed back unchanged. Pads
        // return early and take no part in the gestures and re-asserts below.
        if (std::abs ((isY ? y : x) - v) > 0.000001f)
            setXyPadPosition (slot, isY ? x : v, isY ? v : y);
        return;
    }

    auto* param = parameters.getParameter (id);
    if (param == nullptr)
        return;

    const auto& range = param->getNormalisableRange();
    // Snapped to a value the parameter can hold, so that the comparisons here and in the re-assert
    // compare like with like. On a linear range of 0 to 3 in steps of 1, 0.504 becomes 1.512,
    // snaps to 2 and gives about 0.667.
    const float f = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));

    auto gesture = std::find_if (midiLearn.midiLearnGestures.begin(), midiLearn.midiLearnGestures.end(),
                                 [param] (const MidiLearnGesture& g) { return g.param == param; });
    if (gesture == midiLearn.midiLearnGestures.end())
    {
        // The gesture has to be open before the value is sent to the host further down.
        param->beginChangeGesture();
        midiLearn.midiLearnGestures.push_back ({ param, nowMs });
    }
    else
    {
        gesture->lastMs = nowMs;
    }

    auto reassert = std::find_if (midiLearn.midiLearnReasserts.begin(), midiLearn.midiLearnReasserts.end(),
                                  [param] (const MidiLearnReassert& r) { return r.param == param; });
    // One entry per parameter: a further move replaces the value and extends the deadline, so an
    // older value is never asserted against a newer one.
    if (reassert == midiLearn.midiLearnReasserts.end())
        midiLearn.midiLearnReasserts.push_back ({ param, id, f, nowMs + midiLearnReassertMs });
    else
    {
        reassert->value = f;
        reassert->untilMs = nowMs + midiLearnReassertMs;
    }

    const float old = param->getValue();
    if (std::abs (old - f) > 0.0000001f)
    {
        logMidiLearnEvent (1, cc, f, old);
        param->setValueNotifyingHost (f);
        auto child = parameters.state.getChildWithProperty (idKey, id);
        // Read back from the parameter after the write, so the tree receives what the parameter
        // accepted rather than what was asked for.
        const float plain = param->convertFrom0to1 (param->getValue());
        if (child.isValid() && (float) child.getProperty (valueKey) != plain)
            child.setProperty (valueKey, plain, nullptr);
    }
}

//==============================================================================
// The map across instances and sessions

void FenkAudioProcessor::saveMidiLearnMap()
{
    const auto text = midiLearn.midiLearnMap.toText();
    // An empty map removes the key instead of storing an empty text.
    if (text.isNotEmpty())
        userSettings.setValue (mapKey, text);
    else if (userSettings.containsKey (mapKey))
        userSettings.removeValue (mapKey);

    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        const juce::ScopedLock sl (shared.lock);
        shared.mapText = text;
        shared.loaded = true;
        // Raising the version and adopting it in one step keeps this instance from reloading its
        // own change. If all instances hold 5, it becomes 6 here and the others see the mismatch
        // on their next tick.
        midiLearn.midiLearnSharedVersion = ++shared.version;
    }
    refreshMidiLearn();
}

void FenkAudioProcessor::syncMidiLearnFromShared()
{
    juce::String text;
    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        const juce::ScopedLock sl (shared.lock);
        text = shared.mapText;
        // Text and version are copied under one lock so that they belong together; parsing happens
        // after it is released.
        midiLearn.midiLearnSharedVersion = shared.version;
    }

    const auto parsed = FenkMidiLearnMap::parse (text);
    if (parsed != midiLearn.midiLearnMap)
    {
        midiLearn.midiLearnMap = parsed;
        // Events counted before the new map arrived are marked as seen, or an old controller move
        // could be applied to a parameter it was not bound to at the time.
        for (int c = 0; c < 128; ++c)
            midiLearn.midiLearnSeen[(size_t) c] = midiLearn.midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
        refreshMidiLearn();
    }

    // Every instance's settings object carries the newest map, so whichever
    // saves last writes it.
    if (userSettings.getString (mapKey, {}) != text)
    {
        if (text.isNotEmpty())
            userSettings.setValue (mapKey, text);
        else if (userSettings.containsKey (mapKey))
            userSettings.removeValue (mapKey);
    }
}

void FenkAudioProcessor::refreshMidiLearn()
{
    // captureLearnedControllers reads these flags on the audio thread in place of the map, which
    // is changed elsewhere without a lock.
    for (int c = 0; c < 128; ++c)
        midiLearn.midiLearnBound[(size_t) c].store (midiLearn.midiLearnMap.isBound (c) ? 1 : 0, std::memory_order_relaxed);

    // Without this, a parameter whose binding was just removed would still be pulled back to the
    // controller's value until its deadline.
    midiLearn.midiLearnReasserts.erase (std::remove_if (midiLearn.midiLearnReasserts.begin(), midiLearn.midiLearnReasserts.end(),
                                              [this] (const MidiLearnReassert& r)
                                              { return r.id.isEmpty() || midiLearn.midiLearnMap.ccOf (r.id) < 0; }),
                              midiLearn.midiLearnReasserts.end());
    ++midiLearn.midiLearnChangeCount;
    rebuildMidiLearnListeners();
}

void FenkAudioProcessor::rebuildMidiLearnListeners()
{
    for (auto& [param, listener] : midiLearnListeners)
        param->removeListener (listener.get());
    midiLearnListeners.clear();

    // The listeners serve the log alone. The old ones are removed before this test, as their
    // controller numbers may no longer match the map.
    if (! environment.midiLearnLogEnabled)
        return;
    for (int c = 0; c < 128; ++c)
        if (auto* param = parameters.getParameter (midiLearn.midiLearnMap.paramOf (c)))
        {
            auto listener = std::make_unique<MlParamListener> (*this, c);
            param->addListener (listener.get());
            // Moving the pointer into the list leaves the listener at the same address, so the one
            // registered with the parameter stays valid.
            midiLearnListeners.emplace_back (param, std::move (listener));
        }
}

//==============================================================================
// Diagnostics log

void FenkAudioProcessor::logMidiLearnEvent (int type, int cc, float a, float b) noexcept
{
    if (! environment.midiLearnLogEnabled || midiLearn.midiLearnLog == nullptr)
        return;
    // The atomic increment gives each writing thread an entry of its own.
    const auto index = midiLearn.midiLearnLogWrite.fetch_add (1, std::memory_order_acq_rel);
    // Masking replaces a modulo, so midiLearnLogSize has to be a power of two.
    auto& e = midiLearn.midiLearnLog[index & (midiLearnLogSize - 1)];
    // Zero marks the entry as unfinished while its fields are written. The final release store of
    // index + 1 publishes it and tells the reader which event it holds.
    e.sequence.store (0, std::memory_order_relaxed);
    e.timeMs = juce::Time::getMillisecondCounter();
    e.type = type;
    e.cc = cc;
    e.a = a;
    e.b = b;
    e.onMessageThread = onMessageThread() ? 1 : 0;
    e.sequence.store (index + 1, std::memory_order_release);
}

void FenkAudioProcessor::writeMidiLearnLog()
{
    if (! environment.midiLearnLogEnabled || midiLearn.midiLearnLog == nullptr || midiLearn.midiLearnLogSink == nullptr)
        return;
    const auto write = midiLearn.midiLearnLogWrite.load (std::memory_order_acquire);
    if (write == midiLearn.midiLearnLogRead)
        return;
    // A reader more than one full ring behind moves to the oldest event that can still be there:
    // with the read position at 0 and the write position at the size plus 5, it continues at 5.
    if (write - midiLearn.midiLearnLogRead > (juce::uint32) midiLearnLogSize)
        midiLearn.midiLearnLogRead = write - (juce::uint32) midiLearnLogSize;   // older events are lost

    juce::String text;
    for (; midiLearn.midiLearnLogRead != write; ++midiLearn.midiLearnLogRead)
    {
        const auto& e = midiLearn.midiLearnLog[midiLearn.midiLearnLogRead & (midiLearnLogSize - 1)];
        if (e.sequence.load (std::memory_order_acquire) != midiLearn.midiLearnLogRead + 1)
            break;   // still being written: the next tick takes it
        text << juce::String (e.timeMs) << " cc" << e.cc << " " << eventText (e.type)
             << " a=" << juce::String (e.a, 4) << " b=" << juce::String (e.b, 4)
             << (e.onMessageThread != 0 ? " [msg-thread]" : " [OTHER thread]") << "\r\n";
    }
    if (text.isNotEmpty())
        midiLearn.midiLearnLogSink->write (text.trimEnd());
}
