/*
 * Translates between parameter ids with float values and the members of PlayArpSettings, driven by
 * one table of member pointers. readPlaySettings fills a whole settings object through a callback,
 * applyPlaySetting writes a single value, and valueForParam turns a member back into a parameter
 * value. All three look at the same entries, so a new table row reaches each of them and the id
 * list as well. The on, latch, sync length, MIDI out, trigger octave and launch grid fields are
 * outside the table and are set only by readPlaySettings.
 */
#include "modulation/FenkPlayParamMirror.h"

#include <algorithm>
#include <cmath>

namespace
{
enum class Kind { toggle, integer, real, rate };

// Exactly one of the three member pointers is set, and kind says which: flag for toggle, whole for
// integer, number for real and rate. The switches below dereference it without a null test, so the
// two must agree.
struct Entry
{
    const char* id;
    Kind kind;
    bool PlayArpSettings::* flag = nullptr;
    int32_t PlayArpSettings::* whole = nullptr;
    float PlayArpSettings::* number = nullptr;
    bool applyClamped = false;   // apply: the nearest integer clamped to lo..hi
    bool readClamped = false;    // read: the truncated value clamped to lo..hi
    int lo = 0, hi = 0;
};

Entry toggle (const char* id, bool PlayArpSettings::* f) { return { id, Kind::toggle, f }; }
Entry real (const char* id, float PlayArpSettings::* f) { return { id, Kind::real, nullptr, nullptr, f }; }
Entry whole (const char* id, int32_t PlayArpSettings::* f, bool applyClamped, bool readClamped, int lo, int hi)
{
    return { id, Kind::integer, nullptr, f, nullptr, applyClamped, readClamped, lo, hi };
}
// The zero bounds are never used, since both clamp flags are off.
Entry unbounded (const char* id, int32_t PlayArpSettings::* f) { return whole (id, f, false, false, 0, 0); }

using S = PlayArpSettings;

// Push order.
const std::vector<Entry>& entries()
{
    // Built on the first call and constant afterwards, so pointers into it stay valid. Rows with
    // true, false are limited only when applied: an octave count of 6 becomes 4 through
    // applyPlaySetting but stays 6 through readPlaySettings.
    static const std::vector<Entry> list {
        whole ("play_order", &S::order, true, true, 0, 14),
        toggle ("play_syncon", &S::syncOn),
        { "play_rate", Kind::rate, nullptr, nullptr, &S::freeRateHz },
        real ("play_swing", &S::swing),
        real ("play_gate", &S::gate),
        whole ("play_octaves", &S::octaves, true, false, 1, 4),
        whole ("play_octorder", &S::octOrder, true, true, 0, 4),
        toggle ("play_thru", &S::thru),
        toggle ("play_thruvoice", &S::thruSeparate),
        whole ("play_retrig", &S::retrig, true, true, 0, 3),
        whole ("play_velmode", &S::velMode, true, true, 0, 1),
        whole ("play_velocity", &S::velocity, true, false, 1, 127),
        whole ("play_key", &S::key, true, false, 0, 11),
        whole ("play_scale", &S::scale, true, true, 0, 14),
        whole ("play_mode", &S::playMode, true, true, 0, 2),
        real ("play_chance", &S::chance),
        whole ("play_chancemode", &S::chanceMode, true, true, 0, 1),
        unbounded ("play_shift", &S::transposeShift),
        toggle ("play_shiftmode", &S::transposeDegrees),
        whole ("play_transpose", &S::transpose, true, false, -24, 24),
        whole ("play_range", &S::transposeRange, true, false, 1, 8),
        whole ("play_rangeshape", &S::transposeShape, true, true, 0, 17),
        unbounded ("play_offset", &S::offset),
        whole ("play_repeats", &S::repeats, true, false, 1, 8),
        real ("play_veldecay", &S::velDecay),
        whole ("play_veltarget", &S::velTarget, true, false, 1, 127),
        toggle ("play_velretrig", &S::velRetrig),
        unbounded ("play_retrigeveryn", &S::retrigEveryNSteps),
        real ("play_accentamt", &S::accentAmount),
        real ("play_lock", &S::lock),
        real ("play_drift", &S::drift),
        real ("play_home", &S::home),
        real ("play_harm_amount", &S::harmAmount),
        real ("play_harm_width", &S::harmWidth),
    };
    return list;
}

const Entry* findEntry (const juce::String& id)
{
    for (const auto& e : entries())
        if (id == e.id)
            return &e;
    return nullptr;
}

// Nearest integer, halves to even, saturating at the int range.
int nearestEven (float v) noexcept
{
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint ((double) v);
    // The limits are applied as doubles, which hold both int bounds exactly; casting a value
    // outside them would be undefined.
    return (int) std::clamp (r, -2147483648.0, 2147483647.0);
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities become 0.
int truncated (float v) noexcept
{
    return std::isfinite (v) ? (int) std::clamp ((double) v, -2147483648.0, 2147483647.0) : 0;
}

void readEntry (PlayArpSettings& s, const Entry& e, float v)
{
    switch (e.kind)
    {
        // The comparison is strict, so exactly 0.5 reads as off.
        case Kind::toggle: s.*e.flag = v > 0.5f; break;
        case Kind::real: s.*e.number = v; break;
        case Kind::rate: s.*e.number = fenksync::freeRateHz (v); break;
        case Kind::integer:
        {
            const int t = truncated (v);
            s.*e.whole = e.readClamped ? std::clamp (t, e.lo, e.hi) : t;
            break;
        }
    }
}
} // namespace

namespace fenkplay
{
const juce::StringArray& slotParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto& e : entries())
            list.add (e.id);
        return list;
    }();
    return ids;
}

// Only table entries count: play_on, play_latch and play_midiout are read as switches too, yet
// return false here.
bool isSwitchParameter (const juce::String& parameterId)
{
    const auto* e = findEntry (parameterId);
    return e != nullptr && e->kind == Kind::toggle;
}

PlayArpSettings readPlaySettings (const std::function<float (const char*)>& valueOf)
{
    PlayArpSettings s;
    s.on = valueOf ("play_on") > 0.5f;
    for (const auto& e : entries())
        readEntry (s, e, valueOf (e.id));
    s.latch = valueOf ("play_latch") > 0.5f;
    // Both parts are at least 1, which rules out a division by zero; 3 over 16 gives 0.75
    // quarters.
    const int num = std::max (truncated (valueOf ("play_syncnum")), 1);
    const int den = std::max (truncated (valueOf ("play_syncden")), 1);
    s.stepLenQuarters = (float) num / (float) den * 4.0f;
    s.midiOutOn = valueOf ("play_midiout") > 0.5f;
    // Left unclamped: handleSlotLaunches takes values outside 0..10 as no trigger octave.
    s.triggerOctave = truncated (valueOf ("play_triggeroctave"));
    // The range matches the cases of gridQuarters, where 0 means no grid.
    s.launchQuant = std::clamp (truncated (valueOf ("play_launchquant")), 0, 6);
    return s;
}
} // namespace fenkplay

// An unknown id or a value that is not finite returns false and leaves the settings untouched. The
// finite test also protects nearestEven, which does not handle NaN itself.
bool applyPlaySetting (PlayArpSettings& settings, const juce::String& parameterId, float v)
{
    const auto* e = findEntry (parameterId);
    if (e == nullptr || ! std::isfinite (v))
        return false;
    switch (e->kind)
    {
        case Kind::toggle: settings.*e->flag = v > 0.5f; break;
        case Kind::real: settings.*e->number = v; break;
        case Kind::rate: settings.*e->number = fenksync::freeRateHz (v); break;
        case Kind::integer:
        {
            // Rounds where readEntry truncates: 2.6 becomes 3 here and 2 there.
            const int a = nearestEven (v);
            settings.*e->whole = e->applyClamped ? std::clamp (a, e->lo, e->hi) : a;
            break;
        }
    }
    return true;
}

// Leaves out unchanged when it returns false.
bool PlayArpSettings::valueForParam (const juce::String& parameterId, float& out) const
{
    const auto* e = findEntry (parameterId);
    if (e == nullptr)
        return false;
    switch (e->kind)
    {
        case Kind::toggle: out = (this->*e->flag) ? 1.0f : 0.0f; break;
        case Kind::real: out = this->*e->number; break;
        // The member holds a rate in Hz, so it is converted back to the parameter's own scale, the
        // counterpart of freeRateHz on the way in.
        case Kind::rate: out = fenkplay::playRatePosition (this->*e->number); break;
        case Kind::integer: out = (float) (this->*e->whole); break;
    }
    return true;
}
