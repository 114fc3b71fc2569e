// MIDI learn: the audio thread's controller capture, the 16 ms tick that
// learns and applies, the process-wide map and the diagnostics log.
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"

namespace
{
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
const char* const mapKey = "midiLearnMap";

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
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

//==============================================================================
void FenkAudioProcessor::initialiseMidiLearn()
{
    for (int c = 0; c < 128; ++c)
    {
        midiLearnCcValue[(size_t) c] = 0.0f;
        midiLearnCcEvents[(size_t) c] = 0;
        midiLearnBound[(size_t) c] = 0;
    }
    midiLearnLastCc = -1;

    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        const juce::ScopedLock sl (shared.lock);
        if (! shared.loaded)
        {
            shared.mapText = userSettings.getString (mapKey, {});
            shared.loaded = true;
        }
        midiLearnMap = FenkMidiLearnMap::parse (shared.mapText);
        midiLearnSharedVersion = shared.version;
    }

    if (midiLearnLogEnabled)
    {
        midiLearnLog = std::make_unique<MidiLearnLogEvent[]> ((size_t) midiLearnLogSize);
        const auto logFile = userSettings.getFile().getParentDirectory().getChildFile ("Fenk_midilearn.log");
        midiLearnLogSink = std::make_unique<FenkDiagLog::Sink> ([logFile] { return logFile; });
    }

    refreshMidiLearn();
    midiLearnPoller = std::make_unique<MidiLearnPoller> (*this);
    midiLearnPoller->startTimer (16);
}

void FenkAudioProcessor::shutDownMidiLearn()
{
    midiLearnPoller.reset();
    for (auto& g : midiLearnGestures)
        g.param->endChangeGesture();
    midiLearnGestures.clear();
    for (auto& [param, listener] : midiLearnListeners)
        param->removeListener (listener.get());
    midiLearnListeners.clear();
    writeMidiLearnLog();
}

bool FenkAudioProcessor::isMidiLearnable (const juce::String& parameterId) const
{
    int slot = 0;
    bool isY = false;
    return parseXyPadParamId (parameterId, slot, isY) || parameters.getParameter (parameterId) != nullptr;
}

//==============================================================================
// The editor's operations

void FenkAudioProcessor::armMidiLearn (const juce::String& parameterId, juce::uint32 nowMs)
{
    if (! isMidiLearnable (parameterId))
        return;
    midiLearnArmedId = parameterId;
    midiLearnArmCcCount = midiLearnCcCount.load();
    midiLearnArmTime = nowMs;
    ++midiLearnChangeCount;
}

void FenkAudioProcessor::cancelMidiLearnArm()
{
    if (midiLearnArmedId.isEmpty())
        return;
    midiLearnArmedId.clear();
    ++midiLearnChangeCount;
}

juce::String FenkAudioProcessor::takeLastLearnedParamId()
{
    auto id = midiLearnLastLearnedId;
    midiLearnLastLearnedId.clear();
    return id;
}

bool FenkAudioProcessor::forgetMidiLearnForParam (const juce::String& parameterId)
{
    const int cc = midiLearnMap.ccOf (parameterId);
    if (cc < 0)
        return false;
    midiLearnMap.clear (cc);
    saveMidiLearnMap();
    return true;
}

bool FenkAudioProcessor::clearAllMidiLearn()
{
    bool any = false;
    for (int cc = 0; cc < FenkMidiLearnMap::numControllers; ++cc)
        any = midiLearnMap.clear (cc) || any;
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
        if (metadata.numBytes != 3 || (metadata.data[0] & 0xF0) != 0xB0)
            continue;
        if (mpeInput && (metadata.data[0] & 0x0F) != 0)
            continue;   // MPE: member channels carry per-note expression, not learnable controllers
        const int c = metadata.data[1] & 0x7F;
        const float value = (float) (metadata.data[2] & 0x7F) / 127.0f;
        midiLearnCcValue[(size_t) c].store (value, std::memory_order_relaxed);
        if (midiLearnBound[(size_t) c].load (std::memory_order_relaxed) != 0)
        {
            midiLearnCcEvents[(size_t) c].fetch_add (1, std::memory_order_release);
            logMidiLearnEvent (6, c, value, 0.0f);
        }
        midiLearnLastCc.store (c, std::memory_order_relaxed);
        midiLearnCcCount.fetch_add (1, std::memory_order_release);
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
        if (version != midiLearnSharedVersion)
            syncMidiLearnFromShared();
    }

    if (midiLearnArmedId.isNotEmpty())
    {
        const int lastCc = midiLearnLastCc.load (std::memory_order_relaxed);
        if ((juce::int32) (nowMs - midiLearnArmTime) >= (juce::int32) midiLearnArmTimeoutMs)
        {
            cancelMidiLearnArm();
        }
        else if (midiLearnCcCount.load (std::memory_order_acquire) != midiLearnArmCcCount && lastCc >= 0)
        {
            const auto id = midiLearnArmedId;
            midiLearnArmedId.clear();
            if (isMidiLearnable (id) && midiLearnMap.assign (lastCc, id))
            {
                // The messages that taught the binding are not applied.
                for (int c = 0; c < 128; ++c)
                    midiLearnSeen[(size_t) c] = midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
                saveMidiLearnMap();
            }
            midiLearnLastLearnedId = id;
            ++midiLearnChangeCount;
        }
    }

    for (int c = 0; c < 128; ++c)
    {
        if (midiLearnBound[(size_t) c].load (std::memory_order_relaxed) == 0)
            continue;
        const auto events = midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
        if (events == midiLearnSeen[(size_t) c])
            continue;
        midiLearnSeen[(size_t) c] = events;
        applyLearnedController (c, nowMs);
    }

    // Re-assert against other writers (host automation, the editor) for a
    // short while after a controller set the parameter.
    for (int i = (int) midiLearnReasserts.size(); --i >= 0;)
    {
        auto& r = midiLearnReasserts[(size_t) i];
        if ((juce::int32) (nowMs - r.untilMs) < 0)
        {
            const float current = r.param->getValue();
            if (std::abs (current - r.value) > 0.0001f)
            {
                logMidiLearnEvent (5, -1, r.value, current);
                r.param->setValueNotifyingHost (r.value);
                auto child = parameters.state.getChildWithProperty (idKey, r.id);
                if (child.isValid())
                    child.setProperty (valueKey, r.param->convertFrom0to1 (r.param->getValue()), nullptr);
            }
        }
        else
        {
            midiLearnReasserts.erase (midiLearnReasserts.begin() + i);
        }
    }

    for (int i = (int) midiLearnGestures.size(); --i >= 0;)
    {
        const auto& g = midiLearnGestures[(size_t) i];
        if ((juce::int32) (nowMs - g.lastMs) > (juce::int32) midiLearnGestureIdleMs)
        {
            g.param->endChangeGesture();
            midiLearnGestures.erase (midiLearnGestures.begin() + i);
        }
    }

    writeMidiLearnLog();
}

void FenkAudioProcessor::applyLearnedController (int cc, juce::uint32 nowMs)
{
    if (cc < 0 || cc >= 128)
        return;
    const float v = midiLearnCcValue[(size_t) cc].load (std::memory_order_relaxed);
    const auto id = midiLearnMap.paramOf (cc);

    int slot = 0;
    bool isY = false;
    if (parseXyPadParamId (id, slot, isY))
    {
        const float x = getXyPadX (slot), y = getXyPadY (slot);
        if (std::abs ((isY ? y : x) - v) > 0.000001f)
            setXyPadPosition (slot, isY ? x : v, isY ? v : y);
        return;
    }

    auto* param = parameters.getParameter (id);
    if (param == nullptr)
        return;

    const auto& range = param->getNormalisableRange();
    const float f = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));

    auto gesture = std::find_if (midiLearnGestures.begin(), midiLearnGestures.end(),
                                 [param] (const MidiLearnGesture& g) { return g.param == param; });
    if (gesture == midiLearnGestures.end())
    {
        param->beginChangeGesture();
        midiLearnGestures.push_back ({ param, nowMs });
    }
    else
    {
        gesture->lastMs = nowMs;
    }

    auto reassert = std::find_if (midiLearnReasserts.begin(), midiLearnReasserts.end(),
                                  [param] (const MidiLearnReassert& r) { return r.param == param; });
    if (reassert == midiLearnReasserts.end())
        midiLearnReasserts.push_back ({ param, id, f, nowMs + midiLearnReassertMs });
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
        const float plain = param->convertFrom0to1 (param->getValue());
        if (child.isValid() && (float) child.getProperty (valueKey) != plain)
            child.setProperty (valueKey, plain, nullptr);
    }
}

//==============================================================================
// The map across instances and sessions

void FenkAudioProcessor::saveMidiLearnMap()
{
    const auto text = midiLearnMap.toText();
    if (text.isNotEmpty())
        userSettings.setValue (mapKey, text);
    else if (userSettings.containsKey (mapKey))
        userSettings.removeValue (mapKey);

    {
        auto& shared = fenkprocess::midiLearnMapHolder();
        const juce::ScopedLock sl (shared.lock);
        shared.mapText = text;
        shared.loaded = true;
        midiLearnSharedVersion = ++shared.version;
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
        midiLearnSharedVersion = shared.version;
    }

    const auto parsed = FenkMidiLearnMap::parse (text);
    if (parsed != midiLearnMap)
    {
        midiLearnMap = parsed;
        for (int c = 0; c < 128; ++c)
            midiLearnSeen[(size_t) c] = midiLearnCcEvents[(size_t) c].load (std::memory_order_acquire);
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
    for (int c = 0; c < 128; ++c)
        midiLearnBound[(size_t) c].store (midiLearnMap.isBound (c) ? 1 : 0, std::memory_order_relaxed);

    midiLearnReasserts.erase (std::remove_if (midiLearnReasserts.begin(), midiLearnReasserts.end(),
                                              [this] (const MidiLearnReassert& r)
                                              { return r.id.isEmpty() || midiLearnMap.ccOf (r.id) < 0; }),
                              midiLearnReasserts.end());
    ++midiLearnChangeCount;
    rebuildMidiLearnListeners();
}

void FenkAudioProcessor::rebuildMidiLearnListeners()
{
    for (auto& [param, listener] : midiLearnListeners)
        param->removeListener (listener.get());
    midiLearnListeners.clear();

    if (! midiLearnLogEnabled)
        return;
    for (int c = 0; c < 128; ++c)
        if (auto* param = parameters.getParameter (midiLearnMap.paramOf (c)))
        {
            auto listener = std::make_unique<MlParamListener> (*this, c);
            param->addListener (listener.get());
            midiLearnListeners.emplace_back (param, std::move (listener));
        }
}

//==============================================================================
// Diagnostics log

void FenkAudioProcessor::logMidiLearnEvent (int type, int cc, float a, float b) noexcept
{
    if (! midiLearnLogEnabled || midiLearnLog == nullptr)
        return;
    const auto index = midiLearnLogWrite.fetch_add (1, std::memory_order_acq_rel);
    auto& e = midiLearnLog[index & (midiLearnLogSize - 1)];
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
    if (! midiLearnLogEnabled || midiLearnLog == nullptr || midiLearnLogSink == nullptr)
        return;
    const auto write = midiLearnLogWrite.load (std::memory_order_acquire);
    if (write == midiLearnLogRead)
        return;
    if (write - midiLearnLogRead > (juce::uint32) midiLearnLogSize)
        midiLearnLogRead = write - (juce::uint32) midiLearnLogSize;   // older events are lost

    juce::String text;
    for (; midiLearnLogRead != write; ++midiLearnLogRead)
    {
        const auto& e = midiLearnLog[midiLearnLogRead & (midiLearnLogSize - 1)];
        if (e.sequence.load (std::memory_order_acquire) != midiLearnLogRead + 1)
            break;   // still being written: the next tick takes it
        text << juce::String (e.timeMs) << " cc" << e.cc << " " << eventText (e.type)
             << " a=" << juce::String (e.a, 4) << " b=" << juce::String (e.b, 4)
             << (e.onMessageThread != 0 ? " [msg-thread]" : " [OTHER thread]") << "\r\n";
    }
    if (text.isNotEmpty())
        midiLearnLogSink->write (text.trimEnd());
}
