// The live SYNC MULT of the synced things (the twelve MOD slots, PLAY,
// CHORUS, DELAY and SMEAR) as the editor shows it: the multiplier in force,
// the one modulation asks for while it waits for its switch point, and the
// note division that results. The processor's audio thread publishes the
// exponents (relaxed atomics); a stale value only shows an older result for
// one refresh. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkModTargetTable.h"

#include <numeric>

namespace
{
constexpr int playSyncMultTarget = 526;
constexpr float routedDepth = 1.0e-6f;

// What one synced thing publishes; `valid` false means nothing to show.
struct LiveState
{
    bool valid = false;
    bool modulated = false;
    int applied = 0, requested = 0;
    const std::atomic<float>* divisionNum = nullptr;   // its "_syncnum" and "_syncden"
    const std::atomic<float>* divisionDen = nullptr;
};

bool isOn (const std::atomic<float>* v) { return v != nullptr && v->load (std::memory_order_relaxed) >= 0.5f; }

// A division part rounded to the nearest integer; 0, negative or missing
// count as 1.
int divisionPart (const std::atomic<float>* v)
{
    if (v != nullptr)
        if (const float x = v->load (std::memory_order_relaxed); std::isfinite (x))
            return juce::jlimit (1, 1 << 20, (int) std::lround (x));
    return 1;
}

bool anySlotRoutes (const FenkAudioProcessor& p, int target, bool activeOnly)
{
    for (int s = 0; s < 12; ++s)
        if ((! activeOnly || p.isModSlotActive (s)) && std::abs (p.getModDepth (s, target)) > routedDepth)
            return true;
    return false;
}

// n/d made 2^exponent times faster (x2 halves the note), in lowest terms.
std::pair<int, int> scaledDivision (int n, int d, int exponent)
{
    exponent = juce::jlimit (-3, 3, exponent);
    if (exponent < 0)
        n <<= -exponent;
    else
        d <<= exponent;
    const int g = juce::jmax (1, std::gcd (n, d));
    return { n / g, d / g };
}

juce::String divisionText (std::pair<int, int> nd) { return juce::String (nd.first) + "/" + juce::String (nd.second); }

int fxIndexOf (int fxType)
{
    switch (fxType)
    {
        case 2: return 0;
        case 3: return 1;
        case 5: return 2;
        default: return -1;
    }
}

LiveState fxState (const FenkAudioProcessor& p, int fxType)
{
    static const char* const prefixes[3] = { "fxChorus", "fxDelay", "fxSmear" };
    LiveState st;
    const int j = fxIndexOf (fxType);
    if (j < 0 || ! isOn (p.parameters.getRawParameterValue (juce::String (prefixes[j]) + "_syncon")))
        return st;
    const auto& e = p.syncMultiplier.effects[(size_t) j];
    st.valid = true;
    st.divisionNum = p.parameters.getRawParameterValue (juce::String (prefixes[j]) + "_syncnum");
    st.divisionDen = p.parameters.getRawParameterValue (juce::String (prefixes[j]) + "_syncden");
    st.modulated = anySlotRoutes (p, fenkfx::SyncMultiplier::firstModTarget + j, false);
    st.applied = e.shown.load (std::memory_order_relaxed);
    st.requested = e.requested.load (std::memory_order_relaxed);
    return st;
}

LiveState playState (const FenkAudioProcessor& p)
{
    LiveState st;
    if (! isOn (p.paramCache.get (FenkParamCache::play_syncon)))
        return st;
    st.valid = true;
    st.divisionNum = p.paramCache.get (FenkParamCache::play_syncnum);
    st.divisionDen = p.paramCache.get (FenkParamCache::play_syncden);
    st.modulated = anySlotRoutes (p, playSyncMultTarget, true);
    st.applied = p.playEngine.shownSyncMultExp.load (std::memory_order_relaxed);
    st.requested = p.playEngine.requestedSyncMultExp.load (std::memory_order_relaxed);
    return st;
}

LiveState modState (const FenkAudioProcessor& p, int slot)
{
    LiveState st;
    if (slot < 0 || slot > 11 || ! p.isModSlotSynced (slot))
        return st;
    const auto& sync = p.tempoState.modSyncMult[(size_t) slot];
    st.valid = true;
    st.divisionNum = p.paramCache.slot (slot, FenkParamCache::Slot::syncnum);
    st.divisionDen = p.paramCache.slot (slot, FenkParamCache::Slot::syncden);
    st.modulated = anySlotRoutes (p, fenkmodtargets::firstSyncMultTarget + slot, false);
    st.applied = sync.displayExponent.load (std::memory_order_relaxed);
    st.requested = sync.displayTarget.load (std::memory_order_relaxed);
    return st;
}

// The name, division and waiting flag of a state; false when there is
// nothing to show (no route and x1 in force).
bool liveResult (const LiveState& st, juce::String& name, juce::String& division,
                 bool& pending)
{
    if (! st.valid || (! st.modulated && st.applied == 0))
        return false;
    const int shown = st.modulated ? st.requested : 0;
    pending = st.applied != shown;
    name = fenksync::syncMultName (shown);
    division = divisionText (scaledDivision (divisionPart (st.divisionNum), divisionPart (st.divisionDen), shown));
    return true;
}
} // namespace

bool FenkEditorContent::fxSyncMultLive (int fxType, juce::String& name, juce::String& division, bool& pending) const
{
    return liveResult (fxState (processor, fxType), name, division, pending);
}

bool FenkEditorContent::playSyncMultLive (juce::String& name, juce::String& division, bool& pending) const
{
    return liveResult (playState (processor), name, division, pending);
}

bool FenkEditorContent::modSyncMultLive (int slot, juce::String& name, juce::String& division, bool& pending) const
{
    return liveResult (modState (processor, slot), name, division, pending);
}

juce::String FenkEditorContent::modSyncMultLiveText (int slot) const
{
    const auto st = modState (processor, slot);
    if (! st.valid || (! st.modulated && st.applied == 0))
        return {};
    const int wanted = st.modulated ? st.requested : 0;
    juce::String label = fenksync::syncMultName (st.applied);
    if (st.applied != wanted)
        label << " > " << fenksync::syncMultName (wanted);
    const int n = divisionPart (st.divisionNum);
    const int d = divisionPart (st.divisionDen);
    return label + " (" + divisionText ({ n, d }) + " -> " + divisionText (scaledDivision (n, d, st.applied)) + ")";
}

juce::String FenkEditorContent::syncMultHelpSuffix (int fxType, int modSlot) const
{
    if (modSlot >= 0)
    {
        const auto text = modSyncMultLiveText (modSlot);
        return text.isEmpty() ? juce::String() : " SYNC MULT NOW: " + text + ".";
    }
    juce::String name, division;
    bool pending = false;
    if (! fxSyncMultLive (fxType, name, division, pending))
        return {};
    return " SYNC MULT NOW: " + name + (pending ? " (WAITING FOR ITS GRID LINE)" : "") + ", DIVISION " + division + ".";
}
