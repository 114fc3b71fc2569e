/*
 * Fills the REZN8R's note list once per block and keeps the matching display values.
 * PartialSource::update clears the list, then either computes partials directly (root, chord,
 * scale or held keys) or goes down the side-chain path, and all of them end in appendPartial. On
 * the side-chain path a tracker reading is validated, snapped to a tuned note, glided in log2 Hz
 * and checked for an onset, in that order, with one VoiceTrack per voice carrying state between
 * blocks. The free functions hold no state of their own: what must persist is passed in by
 * reference. DisplayFeed copies the finished display values across threads.
 */
#include "processor/FenkRezPartials.h"

#include "engine/FenkVoice.h"
#include "fx/FenkRezChords.h"
#include "fx/FenkRezScales.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
// Bounds the sample count since the last tracker analysis. 2^28 samples is far beyond the 0.3 s it
// is compared with, so a long wait stays "not recent" and the sum cannot grow without end.
constexpr int64_t holdCap = (int64_t) 1 << 28;

// Partials past maxNotes are dropped silently, so the order of the calls decides which ones
// survive. The caller has to zero noteCount before the first call of a block.
void appendPartial (fenkfx::RezParams& p, float hz, int32_t id, float gain) noexcept
{
    if (p.noteCount >= fenkfx::RezParams::maxNotes)
        return;
    p.noteHz[(size_t) p.noteCount] = hz;
    p.noteId[(size_t) p.noteCount] = id;
    p.noteGain[(size_t) p.noteCount] = gain;
    ++p.noteCount;
}

inline double standardHz (double note) noexcept
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}
} // namespace

double Tuning::key (int k) const noexcept
{
    return keyHz != nullptr ? keyHz (context, k) : standardHz (k);
}

float noteToTunedHz (double note, const Tuning& tuning) noexcept
{
    // The upper clamp of 125 keeps the neighbour b + 1 at key 126 or below, and a non-finite note
    // becomes 60 before the cast to int.
    const double a = std::isfinite (note) ? std::clamp (note, 1.0, 125.0) : 60.0;
    const double b = std::floor (a);
    const double f0 = tuning.key ((int) b), f1 = tuning.key ((int) b + 1);
    // Interpolates by ratio, so equal steps of the fraction are equal steps in cents between the
    // two keys. In 12-TET, note 69.5 gives 440 * (466.16 / 440)^0.5, about 452.9 Hz.
    if (f0 > 0.0 && f1 > 0.0 && std::isfinite (f0) && std::isfinite (f1))
        return (float) (f0 * std::pow (f1 / f0, a - b));
    return (float) (standardHz (b) * std::pow (2.0, (a - b) / 12.0));
}

float quantizeToTunedNote (float a, int mode, uint32_t mask, float root, int32_t& held, const Tuning& tuning) noexcept
{
    // The negated comparison also catches NaN, which is handed back unchanged.
    if (mode <= 0 || ! (a > 1.0f))
    {
        held = -1;
        return a;
    }
    // Splits the root into a whole key and a fraction. A root of 62.25 gives g = 62 and shift =
    // 0.25, so mode 2 tests the mask from key 62 and compares with notes a quarter semitone
    // higher.
    const int g = (int) std::lround (std::isfinite (root) ? root : 0.0f);
    const double shift = mode == 2 ? (double) root - g : 0.0;
    const double m = 12.0 * std::log2 (a / 440.0) + 69.0;
    // The 12-TET note number just centres the search. Candidates are measured by their tuned
    // frequency, and the 14 semitones on either side leave room for tunings that lie away from
    // 12-TET.
    const int lo = std::clamp ((int) std::floor (m) - 14, 0, 127);
    const int hi = std::clamp ((int) std::ceil (m) + 14, 0, 127);
    // Adding 12 before the second modulo keeps the bit index in 0..11 for notes below the root:
    // with g = 62, note 60 gives -2 and then bit 10.
    auto allowed = [&] (int note) { return mode != 2 || ((mask >> (((note - g) % 12 + 12) % 12)) & 1u) != 0; };
    auto distance = [&] (int note) {
        const float t = noteToTunedHz (note + shift, tuning);
        // -1 marks a tuned frequency too low to compare; both callers reject negative distances.
        return t > 1.0f ? std::abs (12.0f * std::log2 (a / t)) : -1.0f;
    };
    int winner = -1;
    float best = 1.0e30f;
    for (int note = lo; note <= hi; ++note)
    {
        if (! allowed (note))
            continue;
        const float d = distance (note);
        // The strict comparison gives a tie to the lower note.
        if (d >= 0.0f && d < best)
        {
            best = d;
            winner = note;
        }
    }
    // An empty mask or an unusable tuning passes the pitch through unsnapped and leaves held as it
    // was.
    if (winner < 0)
        return a;
    // Hysteresis against flutter between neighbours. In 12-TET with 69 held, a pitch at 69.6 is
    // nearer to 70 but stays on 69; at 69.7 it moves to 70. A held note the mask no longer allows
    // is released at once.
    if (held >= 0 && held <= 127 && allowed (held))
    {
        const float d = distance (held);
        if (d >= 0.0f && d <= 0.66f)
            winner = held;
    }
    held = winner;
    return noteToTunedHz (held + shift, tuning);
}

void trackRezVoice (VoiceTrack& v, const TrackedRecord& r, bool active, float sens, float glide, int n,
                    double sr, const SnapContext& snap, const Tuning& tuning) noexcept
{
    // Sensitivity lowers both gates together: 0 asks for a confidence of 0.97 and -30 dB, 1 for
    // 0.57 and -70 dB.
    sens = std::clamp (std::isfinite (sens) ? sens : 0.0f, 0.0f, 1.0f);
    const bool valid = active && r.pitch > 0.0f && r.confidence >= 0.97f - 0.4f * sens
                       && r.levelDb >= -30.0f - 40.0f * sens;
    if (valid)
    {
        v.frequency = r.pitch;
        v.confidence = r.confidence;
    }
    // Without a valid reading so far there is nothing to ring. Once there has been one, an invalid
    // reading keeps the last frequency going in state 2, still snapped and glided with the current
    // settings.
    if (! (v.frequency > 0.0f))
    {
        v.state = 0;
        return;
    }
    const float q = quantizeToTunedNote (v.frequency, snap.mode, snap.mask, snap.root, v.held, tuning);
    const double h = std::log2 (std::max (q, 1.0f));
    // A first reading, or a glide under 1 ms, jumps to the target. Otherwise the step depends on
    // the block's length, so block size doesn't alter the glide time: 480 samples at 48 kHz with a
    // glide of 0.1 s cover 1 - exp(-0.1), about 9.5% of the distance.
    if (! (glide >= 0.001f) || ! v.glidedValid || sr <= 0.0)
        v.glided = h;
    else
        v.glided += (h - v.glided) * (1.0 - std::exp (-n / (sr * glide)));
    v.glidedValid = true;
    v.state = valid ? 3 : 2;
}

//==============================================================================
void PartialSource::reset() noexcept
{
    keys = {};
    keyCount = 0;
    resetSideChain();
    lastVoices = -1;
}

// The held keys are left alone, so a key set survives a visit to another mode and rings again on
// return to KEYS.
void PartialSource::resetSideChain() noexcept
{
    tracks = {};
    slotWasOn = {};
    chord = {};
    hold = 0;
    display = {};
}

void PartialSource::collectKeys (const Inputs& in) noexcept
{
    // Gathers into a local array first, so that the stored set is replaced as a whole or not at
    // all.
    std::array<KeyEntry, 8> found {};
    int count = 0;
    for (int i = 0; i < in.voiceCount; ++i)
    {
        const auto& v = in.voices[i];
        if (! v.isSounding() || ! v.held || ! (v.frequency > 1.0) || v.note < 0)
            continue;
        const auto hz = (float) v.frequency;
        auto* same = std::find_if (found.begin(), found.begin() + count, [&] (const KeyEntry& e) { return e.note == v.note; });
        // One entry per note: of several voices on the same note the one with the newest stamp
        // supplies the frequency.
        if (same != found.begin() + count)
        {
            if (v.stamp > same->serial)
                *same = { v.note, hz, v.stamp };
            continue;
        }
        if (count < 8)
        {
            found[(size_t) count++] = { v.note, hz, v.stamp };
            continue;
        }
        // With eight notes found, a newer voice displaces the one with the lowest stamp, which
        // leaves the eight most recent notes.
        auto* oldest = std::min_element (found.begin(), found.end(),
                                         [] (const KeyEntry& x, const KeyEntry& y) { return x.serial < y.serial; });
        if (v.stamp > oldest->serial)
            *oldest = { v.note, hz, v.stamp };
    }
    // With no key held the last set keeps ringing.
    if (count > 0)
    {
        keys = found;
        keyCount = count;
    }
}

void PartialSource::update (fenkfx::RezParams& p, const Inputs& in) noexcept
{
    p.matchCents = 40.0f;
    p.repitch = false;
    p.noteCount = 0;
    const double sr = in.sampleRate > 0.0 ? in.sampleRate : 44100.0;
    auto add = [&p] (float hz, int32_t id, float gain) { appendPartial (p, hz, id, gain); };

    if (p.mode == 4)
    {
        auto local = in;
        local.sampleRate = sr;
        sideChainPartials (p, local);
        return;
    }

    // Runs on each block outside side-chain mode, so re-entering that mode starts with empty
    // tracks and no leftover glide.
    resetSideChain();
    lastVoices = -1;
    switch (p.mode)
    {
        case 1:
            // The id bases (500, 1000, 2000, 3000) keep the sources apart from each other and from
            // KEYS, which uses the MIDI note itself as id.
            add (noteToTunedHz (p.root, in.tuning), 500, 0.0f);
            break;
        case 2:
        {
            const auto& shape = fenkfx::rezChordShape (p.chord);
            for (int k = 0; k < shape.count; ++k)
                add (noteToTunedHz (p.root + shape.intervals[(size_t) std::min (k, 3)], in.tuning), 1000 + k, 0.0f);
            break;
        }
        case 3:
        {
            std::array<int32_t, fenkfx::RezParams::maxNotes> notes {};
            const int count = fenkfx::buildScaleNotes (p.scale, p.range, notes.data(), (int) notes.size());
            for (int k = 0; k < count; ++k)
                add (noteToTunedHz (p.root + notes[(size_t) k], in.tuning), 2000 + notes[(size_t) k], 0.0f);
            break;
        }
        // Any mode value without a case of its own is treated as KEYS.
        default:
            collectKeys (in);
            for (int i = 0; i < keyCount; ++i)
                add (keys[(size_t) i].hz, keys[(size_t) i].note, 0.0f);
            break;
    }
}

// A step of more than 70 cents between successive readings counts as a new note: 440 to 466.16 Hz
// (100 cents) does, 440 to 450 Hz (about 39) doesn't. The glide then jumps to the last valid
// frequency, and the raised counter gives the partial a new id. Since the reference follows each
// positive reading, slow drift doesn't trigger it.
void PartialSource::onsetCheck (VoiceTrack& v, float reading, bool detect, bool recent) noexcept
{
    if (detect && recent && v.lastOnsetHz > 0.0f && reading > 0.0f
        && std::abs (1200.0f * std::log2 (reading / v.lastOnsetHz)) > 70.0f)
    {
        if (v.frequency > 0.0f)
            v.glided = std::log2 (std::max (v.frequency, 1.0f));
        ++v.onsets;
    }
    if (reading > 0.0f)
        v.lastOnsetHz = reading;
}

void PartialSource::sideChainPartials (fenkfx::RezParams& p, const Inputs& in) noexcept
{
    const double sr = in.sampleRate;
    const auto* tracker = in.tracker;
    const int voices = std::clamp (p.scVoices, 1, 4);
    // A changed voice count gives the slots a different source, so tracks from the old layout are
    // discarded.
    if (voices != lastVoices)
    {
        tracks = {};
        slotWasOn = {};
        chord = {};
        lastVoices = voices;
    }

    // A missing tracker counts as "no new analysis", which lets hold run on until onsets are no
    // longer accepted.
    const int32_t frame = tracker != nullptr ? tracker->analysisCount() : lastFrame;
    if (frame == lastFrame)
        hold = in.numSamples + std::min (hold, holdCap);
    else
    {
        hold = 0;
        lastFrame = frame;
    }
    const bool recent = (double) hold < 0.3 * sr;

    const float cut = std::clamp (std::isfinite (p.scCut) ? p.scCut : 0.0f, 0.0f, 1.0f);
    const bool detect = cut > 0.001f;
    // Falls exponentially with the cut: near 0 it is about 1.2, at 0.5 about 0.17, at 1 it is
    // 0.025. With the cut off, the value already in p stays.
    if (detect)
        p.voiceRelease = 1.2f * std::pow (1.0f / 48.0f, cut);

    const bool active = in.trackerActive && tracker != nullptr;
    const float levelDb = tracker != nullptr ? tracker->level() : -120.0f;

    SnapContext snap;
    const int snapMode = std::clamp (p.snap, 0, 3);
    if (snapMode == 1)
        snap.mode = 1;
    else if (snapMode == 2)
    {
        snap.mode = 2;
        snap.mask = fenkfx::scalePitchClassMask (p.scale);
        snap.root = p.root;
    }
    else if (snapMode == 3)
    {
        std::array<float, 4> pitches {};
        int count = 0;
        for (int k = 0; k < voices && tracker != nullptr; ++k)
        {
            const auto& o = tracker->output (k);
            const float f = voices == 1 ? tracker->pitch() : o.frequency;
            if ((voices == 1 || o.on) && f > 0.0f)
                pitches[(size_t) count++] = 12.0f * std::log2 (f / 440.0f) + 69.0f;
        }
        // The previous block's chord goes in with the new pitches, so chord has to persist between
        // blocks.
        chord = fenkfx::recogniseChord (pitches.data(), count, chord);
        if (chord.valid)
        {
            const auto& shape = fenkfx::rezChordShape (chord.shape);
            snap.mode = 2;
            snap.mask = 0;
            for (int t = 0; t < shape.count; ++t)
                snap.mask |= 1u << (shape.intervals[(size_t) t] % 12);
            snap.root = (float) chord.root;
        }
        else
            snap.mode = 1;
    }

    auto add = [&p] (float hz, int32_t id, float gain) { appendPartial (p, hz, id, gain); };

    for (int k = 0; k < voices; ++k)
    {
        auto& v = tracks[(size_t) k];
        TrackedRecord r;
        float level = 0.0f;
        if (tracker != nullptr)
        {
            if (voices == 1)
                r = { tracker->pitch(), tracker->rawConfidence(), levelDb };
            else
            {
                const auto& o = tracker->output (k);
                // A slot that switches off loses its pitch at once instead of ringing on, and its
                // next note starts without a glide. The onset count is carried over and raised, so
                // that note also gets a different id.
                if (slotWasOn[(size_t) k] && ! o.on)
                {
                    const int32_t onsets = v.onsets + 1;
                    v = {};
                    v.onsets = onsets;
                }
                slotWasOn[(size_t) k] = o.on;
                // Maps the slot's confidence onto the scale of the gates in trackRezVoice: at
                // sensitivity 0, 0.97 is reached from about 0.93.
                r = { o.on ? o.frequency : 0.0f, 0.45f * o.confidence + 0.55f, levelDb };
                level = o.on ? o.confidence : 0.0f;
            }
        }
        trackRezVoice (v, r, active, p.scSens, p.scGlide, in.numSamples, sr, snap, in.tuning);
        // Has to follow trackRezVoice, because an onset overwrites the glided pitch just computed,
        // and has to precede the id below, which uses the new count.
        onsetCheck (v, active ? r.pitch : 0.0f, detect, recent);
        const auto hz = (float) std::exp2 (v.glided);
        // Voice 2 after 5 onsets gets 3000 + 2 + 20 = 3022. The factor 4 keeps the voices' ids
        // distinct, and the modulo limits them to 7095.
        if (v.state != 0 && hz > 15.0f)
            add (hz, k + 3000 + 4 * (v.onsets % 1024), voices == 1 ? v.confidence : level);
        display.pitchHz[(size_t) k] = v.state != 0 ? hz : 0.0f;
        display.rawHz[(size_t) k] = r.pitch;
        display.level[(size_t) k] = voices == 1 ? v.confidence : level;
    }
    for (int k = voices; k < 4; ++k)
        display.pitchHz[(size_t) k] = display.rawHz[(size_t) k] = display.level[(size_t) k] = 0.0f;

    if (p.noteCount > 0)
    {
        if (p.scGlide >= 0.001f)
            p.matchCents = 4800.0f;
        p.repitch = true;
    }
    display.voiceCount = voices;
    display.trackerFrame = frame;
    display.rawFrequency = tracker != nullptr ? tracker->rawFrequency() : 0.0f;
    display.rawConfidence = tracker != nullptr ? tracker->rawConfidence() : 0.0f;
    display.levelDb = levelDb;
    display.onsetCount = tracker != nullptr ? tracker->onsetCount() : 0;
    display.trackerActive = active;
    display.trackedLevel = levelDb > -120.0f ? std::pow (10.0f, levelDb / 20.0f) : 0.0f;
    display.state = 0;
    display.frequency = 0.0f;
    display.note = -1;
    // The first voice with a usable pitch supplies the summary values; its note is -1 while
    // snapping is off.
    for (int k = 0; k < voices; ++k)
        if (tracks[(size_t) k].state != 0 && display.pitchHz[(size_t) k] > 15.0f)
        {
            display.state = tracks[(size_t) k].state;
            display.frequency = display.pitchHz[(size_t) k];
            display.note = tracks[(size_t) k].held;
            break;
        }
    if (display.state == 0 && active && levelDb > -120.0f)
        display.state = 1; // a signal without a pitch
}

// Each field is stored on its own, so a field added to the display state needs a line both here
// and in load.
void DisplayFeed::store (const fenkfx::RezDisplayState& d) noexcept
{
    constexpr auto r = std::memory_order_relaxed;
    state.store (d.state, r);
    pitchHz.store (d.pitchHz, r);
    rawHz.store (d.rawHz, r);
    confidence.store (d.confidence, r);
    levelDb.store (d.levelDb, r);
    confident.store (d.confident, r);
    signal.store (d.signal, r);
    for (size_t k = 0; k < 4; ++k)
    {
        voiceHz[k].store (d.voices[k].hz, r);
        voiceRawHz[k].store (d.voices[k].rawHz, r);
        voiceConfidence[k].store (d.voices[k].confidence, r);
    }
    voiceCount.store (d.voiceCount, r);
    onsetCount.store (d.onsetCount, r);
}

fenkfx::RezDisplayState DisplayFeed::load() const noexcept
{
    constexpr auto r = std::memory_order_relaxed;
    fenkfx::RezDisplayState d;
    d.state = state.load (r);
    d.pitchHz = pitchHz.load (r);
    d.rawHz = rawHz.load (r);
    d.confidence = confidence.load (r);
    d.levelDb = levelDb.load (r);
    d.confident = confident.load (r);
    d.signal = signal.load (r);
    for (size_t k = 0; k < 4; ++k)
        d.voices[k] = { voiceHz[k].load (r), voiceRawHz[k].load (r), voiceConfidence[k].load (r) };
    d.voiceCount = voiceCount.load (r);
    d.onsetCount = onsetCount.load (r);
    return d;
}

fenkfx::RezDisplayState PartialSource::displayState() const noexcept
{
    fenkfx::RezDisplayState d;
    d.state = display.state;
    d.pitchHz = display.frequency;
    d.rawHz = display.rawFrequency;
    d.confidence = display.rawConfidence;
    d.levelDb = display.levelDb;
    // Only state 3, a valid reading in this block, counts as confident; a pitch held over from
    // earlier (state 2) does not.
    d.confident = display.state == 3 ? 1 : 0;
    d.signal = display.trackerActive ? 1 : 0;
    for (size_t k = 0; k < 4; ++k)
        d.voices[k] = { display.pitchHz[k], display.rawHz[k], display.level[k] };
    d.voiceCount = display.voiceCount;
    d.onsetCount = display.onsetCount;
    return d;
}
} // namespace fenkrez
