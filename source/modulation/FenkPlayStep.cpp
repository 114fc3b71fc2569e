// One PLAY step: the chance roll, repeats, the twelve lanes with their own
// playheads, evolution (LOCK, DRIFT, HOME), ratchets, gate, slide, tie and
// accent, and the note-offs of every generated note. Also the engine's
// working and drawn pattern copies. Audio thread, inside PlayEngine.
#include "modulation/FenkPlayEngine.h"

#include "modulation/FenkPlayScales.h"
#include "modulation/FenkXorshift.h"

#include <algorithm>
#include <cmath>

namespace
{
// The limits within which evolution may move a value; minStep is the smallest move it makes.
struct Range
{
    float lo, hi, minStep;
    bool clampTarget;   // the pair differs from its default
};

// Turns whole percents into the fractions the float lanes hold: 0 and 200 become 0.0 and 2.0, and
// the smallest move is 0.1, ten percent.
Range percentRange (int32_t lo, int32_t hi, int32_t defLo, int32_t defHi) noexcept
{
    return { (float) lo / 100.0f, (float) hi / 100.0f, 0.1f, lo != defLo || hi != defHi };
}

Range intRange (int32_t lo, int32_t hi, int32_t defLo, int32_t defHi) noexcept
{
    return { (float) lo, (float) hi, 1.0f, lo != defLo || hi != defHi };
}

// The chance that an unlocked value mutates. The square makes it fall quickly as lock rises: 1 at
// lock 0, 0.25 at lock 0.5, 0 at lock 1.
float gateFactor (float lock) noexcept
{
    const float open = 1.0f - lock;
    return open * open;
}

int64_t roundToInt64 (double x) noexcept { return (int64_t) std::llround (x); }
} // namespace

// Unsigned arithmetic wraps, so negative seeds are valid too. A state of 0 is replaced because a
// xorshift generator that reaches zero stays there.
uint32_t PlayEngine::evolveSeed (int32_t seed) noexcept
{
    const uint32_t state = 1u - (uint32_t) seed * 0x61C8864Fu;
    return state == 0 ? fenkrng::seed : state;
}

//==============================================================================
// Evolution

namespace
{
// Applies one round of evolution to a single value. The generator is held by reference, so these
// const methods still advance the engine's own random state, and the order of calls decides which
// draw a value gets.
struct Evolver
{
    uint32_t& rng;
    float lock, drift, home;

    bool open (float& u) const noexcept
    {
        u = fenkrng::unit (rng);
        return u < gateFactor (lock);
    }

    // One draw serves both tests, with HOME first: a value that has moved away returns to its
    // target when home exceeds u, and otherwise mutates when u is below the lock factor. With lock
    // 0.5 and u 0.2, home 0.3 brings the value back, while home 0.1 lets it drift.
    void evolveFloat (float& value, float drawn, const Range& r) const noexcept
    {
        const float target = r.clampTarget ? std::clamp (drawn, r.lo, r.hi) : drawn;
        const float u = fenkrng::unit (rng);
        const bool differs = value != target || std::isnan (value) || std::isnan (target);
        if (differs && home > u)
        {
            value = target;
            return;
        }
        if (u >= gateFactor (lock))
            return;
        // DRIFT scales only the part of the range beyond the smallest move. For 0.0 to 2.0 with
        // drift 0.5, the span is 1.9 * 0.5 = 0.95, so a move lies between 0.1 and 1.05.
        const float span = (std::max (r.hi - r.lo, r.minStep) - r.minStep) * std::clamp (drift, 0.0f, 1.0f);
        const float delta = r.minStep + fenkrng::unit (rng) * std::max (span, 0.0f);
        const bool up = (fenkrng::next (rng) & 1u) != 0;
        // A value that is not finite drifts from the target instead, since NaN would pass through
        // both the addition and the clamp.
        const float moved = (std::isfinite (value) ? value : target) + (up ? delta : -delta);
        value = std::clamp (moved, r.lo, r.hi);
    }

    // The same HOME and LOCK decision as evolveFloat, but in whole steps, so a mutation asks for a
    // move of at least 1.
    void evolveInt (int32_t& value, int32_t drawn, const Range& r) const noexcept
    {
        const int lo = (int) r.lo, hi = (int) r.hi;
        const int target = r.clampTarget ? std::clamp ((int) drawn, lo, hi) : (int) drawn;
        const float u = fenkrng::unit (rng);
        if (value != target && home > u)
        {
            value = target;
            return;
        }
        if (u >= gateFactor (lock))
            return;
        const float u2 = fenkrng::unit (rng);
        // The widest move is 1 + reach. For -24 to 24 with drift 0.5, reach is 47 * 0.5 = 23.5,
        // and u2 = 0.4 gives 10.4, rounded to 10. With equal bounds reach is 0, and the final
        // clamp holds the value in place.
        const float reach = std::max (0.0f, std::clamp (drift, 0.0f, 1.0f) * (float) (std::max (1, hi - lo) - 1));
        const int step = std::max (1, (int) std::lround (u2 * reach + 1.0f));
        const bool up = (fenkrng::next (rng) & 1u) != 0;
        value = std::clamp (value + (up ? step : -step), lo, hi);
    }

    // A switch has no distance to drift, so a mutation flips it, away from the target as well as
    // back to it.
    void evolveBool (bool& value, bool target) const noexcept
    {
        const float u = fenkrng::unit (rng);
        if (value != target && home > u)
            value = target;
        else if (u < gateFactor (lock))
            value = ! value;
    }
};

// A length of 0 or less counts as 1, so the result is a valid index even then.
int positionIn (int position, int length) noexcept
{
    return std::clamp (position, 0, std::max (1, length) - 1);
}
} // namespace

// Evolves the one pattern step at index in the working copy, with the same step of the given
// pattern as its HOME target. The index is not checked, so the caller must keep it inside the step
// array. Rests are left alone.
void PlayEngine::evolvePatternStep (int index, const PlayPattern& given) noexcept
{
    auto& wp = working.pattern;
    if (! wp.evolve || wp.locked)
        return;
    auto& step = wp.steps[(size_t) index];
    if (step.rest)
        return;
    const Evolver e { evolveRng, current.lock, current.drift, current.home };
    // Play mode 1 takes the pattern's own range, its upper end raised to the lower one if the pair
    // is reversed, because std::clamp needs ordered bounds. Other modes use 0 to 127 and leave the
    // target unclamped.
    const Range r = current.playMode == 1
                        ? Range { (float) given.genPatLo, (float) std::max (given.genPatLo, given.genPatHi), 1.0f,
                                  given.genPatLo != -24 || given.genPatHi != 24 }
                        : Range { 0.0f, 127.0f, 1.0f, false };
    e.evolveInt (step.index, given.steps[(size_t) index].index, r);
}

//==============================================================================
// Lanes

int PlayEngine::advanceLanePlayhead (int mode, int length, float randomTimeBeats, float stepLength, uint32_t& rng,
                                     LaneState& st) noexcept
{
    // Returns the position to play now and leaves the next one in st.position. A position outside
    // the lane, as after the lane was shortened, restarts at 0 before anything is read with it.
    const int d = std::max (1, length);
    if (st.position < 0 || st.position > d - 1)
        st.position = 0;
    const int p = st.position;
    switch (mode)
    {
        case PlayPattern::modeReverse:
            // The remainder of -1 is negative in C++, so d is added before the second one: from
            // position 0 in a lane of 4 this gives 3.
            st.position = (d + (p - 1) % d) % d;
            break;
        case PlayPattern::modePendulum:
            // The end steps are not repeated: a lane of 4 plays 0 1 2 3 2 1 0 1. A lane of one
            // step must stay put, as turning round would put it at -1.
            if (d > 1)
            {
                if (st.direction > 0)
                {
                    if (p >= d - 1) { st.direction = -1; st.position = p - 1; }
                    else st.position = p + 1;
                }
                else
                {
                    if (p <= 0) { st.direction = 1; st.position = p + 1; }
                    else st.position = p - 1;
                }
            }
            break;
        // Stays on the last step once it is reached; oneShotDone is set when that step is played,
        // not when the playhead arrives there.
        case PlayPattern::modeOneShot:
            if (p < d - 1)
                st.position = p + 1;
            else
                st.oneShotDone = true;
            break;
        case PlayPattern::modeStatic:
            return std::min (d - 1, p);
        case PlayPattern::modeRandom:
        case PlayPattern::modeRandStart:
        case PlayPattern::modeRandEnd:
        {
            // Steps between two jumps: 1 beat at a step length of 0.25 gives 4. The playhead jumps
            // when the counter is a multiple of that and walks forward in between; the jump is
            // heard on the following step, since p is returned. The lower limit on stepLength
            // prevents a division by zero.
            const int g = std::max (1, (int) std::lround (randomTimeBeats / std::max (stepLength, 0.0001f)));
            if (st.jumpCounter % g != 0)
                st.position = (p + 1) % d;
            else if (mode == PlayPattern::modeRandom)
                st.position = fenkrng::below (rng, d);
            else
                st.position = mode == PlayPattern::modeRandStart ? 0 : d - 1;
            ++st.jumpCounter;
            break;
        }
        default:
            st.position = (p + 1) % d;
            break;
    }
    return p;
}

// Moves all twelve playheads by one, evolves the values they point at and collects what this step
// plays. With evolve false, as on a repeat, the playheads still move but no value changes.
PlayEngine::LaneValues PlayEngine::evaluateLanes (const PlayPattern& pattern, const PlayStepLanes& given,
                                                  bool evolve) noexcept
{
    using L = PlayStepLanes;
    auto& w = working.lanes;
    const Evolver e { evolveRng, current.lock, current.drift, current.home };
    std::array<int, L::numLanes> pos {};

    const auto advance = [&] (int lane)
    {
        // Length comes from the given lane and each lane has its own state, so lanes of different
        // lengths run against each other: 3 against 4 line up again after 12 steps in forward
        // mode.
        pos[(size_t) lane] = advanceLanePlayhead (pattern.mode, given.laneLength (lane), pattern.randomTimeBeats,
                                                  current.stepLenQuarters, noteRng, laneStates[(size_t) lane]);
        return pos[(size_t) lane];
    };
    const auto canEvolve = [evolve] (const auto& lane) { return evolve && lane.gen && ! lane.locked; };
    const auto evolveFloatLane = [&] (int lane, PlayLane<float>& wl, const PlayLane<float>& gl, const Range& r)
    {
        // Advancing comes first because it returns the position played now. Only that value
        // evolves, and it is read back below, so a change is heard on the step that made it.
        const int p = advance (lane);
        if (canEvolve (wl))
            e.evolveFloat (wl.values[(size_t) p], gl.values[(size_t) p], r);
    };
    const auto evolveIntLane = [&] (int lane, PlayLane<int32_t>& wl, const PlayLane<int32_t>& gl, const Range& r)
    {
        const int p = advance (lane);
        if (canEvolve (wl))
            e.evolveInt (wl.values[(size_t) p], gl.values[(size_t) p], r);
    };
    const auto evolveBoolLane = [&] (int lane, PlayLane<bool>& wl, const PlayLane<bool>& gl)
    {
        const int p = advance (lane);
        if (canEvolve (wl))
            e.evolveBool (wl.values[(size_t) p], gl.values[(size_t) p]);
    };

    const auto& pt = pattern;
    // These calls share evolveRng, so their order is part of what a seed produces; moving one
    // changes the evolution of every lane after it.
    evolveFloatLane (L::vel, w.velLane, given.velLane, percentRange (pt.genVelLo, pt.genVelHi, 0, 200));
    evolveFloatLane (L::gate, w.gateLane, given.gateLane, percentRange (pt.genGateLo, pt.genGateHi, 0, 200));
    evolveIntLane (L::oct, w.octLane, given.octLane,
                   intRange (pt.genOctLo, std::max (pt.genOctLo, pt.genOctHi), -3, 3));
    evolveIntLane (L::transp, w.transpLane, given.transpLane,
                   intRange (pt.genTranspLo, std::max (pt.genTranspLo, pt.genTranspHi), -24, 24));
    evolveIntLane (L::ratchet, w.ratchetLane, given.ratchetLane, intRange (pt.genRatchetLo, pt.genRatchetHi, 1, 8));
    evolveBoolLane (L::tie, w.tieLane, given.tieLane);
    evolveBoolLane (L::accent, w.accentLane, given.accentLane);
    advance (L::chance);   // CHANCE evolved when the step began
    evolveBoolLane (L::slide, w.slideLane, given.slideLane);
    evolveFloatLane (L::timbreA, w.timbreALane, given.timbreALane,
                     percentRange (pt.genTimbALo, pt.genTimbAHi, -100, 100));
    evolveFloatLane (L::timbreB, w.timbreBLane, given.timbreBLane,
                     percentRange (pt.genTimbBLo, pt.genTimbBHi, -100, 100));
    evolveIntLane (L::harmonic, w.harmonicLane, given.harmonicLane, intRange (pt.genHarmLo, pt.genHarmHi, 0, 16));

    // Reads the working copy, after evolution. The index is held within the array's size rather
    // than the lane's length.
    const auto at = [&pos] (const auto& lane, int index)
    {
        return lane.values[(size_t) positionIn (pos[(size_t) index], PlayPattern::maxSteps)];
    };
    LaneValues v;
    v.vel = at (w.velLane, L::vel);
    v.gate = at (w.gateLane, L::gate);
    v.oct = at (w.octLane, L::oct);
    v.transp = at (w.transpLane, L::transp);
    v.chance = at (w.chanceLane, L::chance);
    v.ratchet = at (w.ratchetLane, L::ratchet);
    v.tie = at (w.tieLane, L::tie);
    // SLIDE looks one step ahead: a flag on a step makes the note before it
    // last into it.
    v.slide = w.slideLane.values[(size_t) positionIn (laneStates[(size_t) L::slide].position, PlayPattern::maxSteps)];
    v.accent = at (w.accentLane, L::accent);
    v.timbreA = at (w.timbreALane, L::timbreA);
    v.timbreB = at (w.timbreBLane, L::timbreB);
    v.harmonic = at (w.harmonicLane, L::harmonic);

    // Kept in the engine as well as returned: fireStep takes the timbre, velocity, accent and
    // harmonic values for its notes from here.
    laneOut = { v.timbreA, v.timbreB, v.vel, v.accent ? 1.0f : 0.0f, (float) v.harmonic };
    // Relaxed order is enough because each position stands alone and no other data is published
    // through it.
    for (size_t i = 0; i < pos.size(); ++i)
        monitor.lanePositions[i].store (pos[i], std::memory_order_relaxed);
    return v;
}

//==============================================================================
// Working and drawn copies

void PlayEngine::loadPattern (const PlayPattern& p, const PlayStepLanes& l) noexcept
{
    // The working copy is the one that evolves and plays; the drawn copy remembers what was last
    // given, so that mergePatternEdits can tell an edit from evolution. Loading resets both, which
    // drops any evolved values.
    working.pattern = drawn.pattern = p;
    working.lanes = drawn.lanes = l;
    // Restarting the generator from the pattern's seed makes evolution begin from the same random
    // state on each load.
    evolveRng = evolveSeed (p.seed);
    // The lock states are recorded so that syncPatternHeader reacts only to a lock that comes on
    // after this load.
    givenLocked = p.locked;
    l.forEach ([this] (int i, const auto& lane) { givenLaneLocked[(size_t) i] = lane.locked; });
}

// Takes over the settings of the given pattern without touching evolved steps or lane values. The
// exception is a lock that has just come on, which brings in the given content.
void PlayEngine::syncPatternHeader (const PlayPattern& p, const PlayStepLanes& l) noexcept
{
    auto& w = working.pattern;
    w.length = p.length;
    w.mode = p.mode;
    w.stepMode = p.stepMode;
    w.randomTimeBeats = p.randomTimeBeats;
    w.wrap = p.wrap;
    w.wrapPitch = p.wrapPitch;
    w.wrapRange = p.wrapRange;
    w.evolve = p.evolve;
    w.seed = p.seed;
    // Compares with the previous lock state, so this runs once per locking and must come before
    // givenLocked is updated. The drawn steps are set too, so that the new content does not look
    // like an edit to mergePatternEdits.
    if (p.locked && ! givenLocked)
    {
        w.steps = drawn.pattern.steps = p.steps;
        drawn.pattern.length = p.length;
    }
    w.locked = p.locked;
    givenLocked = p.locked;

    auto& wl = working.lanes;
    const auto follow = [this] (int index, auto& workingLane, const auto& givenLane)
    {
        workingLane.length = givenLane.length;
        workingLane.gen = givenLane.gen;
        // Each lane has its own lock edge, so locking one lane takes its given values and leaves
        // the evolution of the others as it is.
        if (givenLane.locked && ! givenLaneLocked[(size_t) index])
            workingLane.values = givenLane.values;
        workingLane.locked = givenLane.locked;
        givenLaneLocked[(size_t) index] = givenLane.locked;
    };
    using L = PlayStepLanes;
    follow (L::vel, wl.velLane, l.velLane);
    follow (L::gate, wl.gateLane, l.gateLane);
    follow (L::oct, wl.octLane, l.octLane);
    follow (L::transp, wl.transpLane, l.transpLane);
    follow (L::chance, wl.chanceLane, l.chanceLane);
    follow (L::ratchet, wl.ratchetLane, l.ratchetLane);
    follow (L::tie, wl.tieLane, l.tieLane);
    follow (L::slide, wl.slideLane, l.slideLane);
    follow (L::accent, wl.accentLane, l.accentLane);
    follow (L::timbreA, wl.timbreALane, l.timbreALane);
    follow (L::timbreB, wl.timbreBLane, l.timbreBLane);
    follow (L::harmonic, wl.harmonicLane, l.harmonicLane);
}

// Compares the given data with the drawn copy, not the working one, which may differ through
// evolution alone. If a step was drawn as 5 and has evolved to 7, a given 5 leaves the 7 playing,
// while a given 6 is an edit and replaces the steps as a whole.
void PlayEngine::mergePatternEdits (const PlayPattern& p, const PlayStepLanes& l) noexcept
{
    if (! fenkplay::sameSteps (p, drawn.pattern))
    {
        working.pattern.steps = drawn.pattern.steps = p.steps;
        working.pattern.length = drawn.pattern.length = p.length;
    }
    const auto merge = [] (auto& workingLane, auto& drawnLane, const auto& givenLane)
    {
        // Lanes are compared one at a time, so an edit to one lane does not discard what has
        // evolved in the others.
        if (fenkplay::sameLane (givenLane, drawnLane))
            return;
        workingLane.length = givenLane.length;
        workingLane.values = givenLane.values;
        drawnLane = givenLane;
    };
    auto& w = working.lanes;
    auto& d = drawn.lanes;
    merge (w.velLane, d.velLane, l.velLane);
    merge (w.gateLane, d.gateLane, l.gateLane);
    merge (w.octLane, d.octLane, l.octLane);
    merge (w.transpLane, d.transpLane, l.transpLane);
    merge (w.chanceLane, d.chanceLane, l.chanceLane);
    merge (w.ratchetLane, d.ratchetLane, l.ratchetLane);
    merge (w.tieLane, d.tieLane, l.tieLane);
    merge (w.slideLane, d.slideLane, l.slideLane);
    merge (w.accentLane, d.accentLane, l.accentLane);
    merge (w.timbreALane, d.timbreALane, l.timbreALane);
    merge (w.timbreBLane, d.timbreBLane, l.timbreBLane);
    merge (w.harmonicLane, d.harmonicLane, l.harmonicLane);
}

//==============================================================================
// The step

void PlayEngine::fireStep (int pos, int numSamples, double sampleRate, float stepsPerSecond,
                           const PlayPattern& pattern, const PlayStepLanes& lanes, bool newNote) noexcept
{
    using L = PlayStepLanes;
    // A step is new once its repeats are used up. With repeats at 3 the counter is set to 3 and
    // drops to 2, the next two calls reuse the notes and bring it to 0, and the fourth call picks
    // new ones.
    const bool newStep = repeatCounter < 1;
    auto& chanceState = laneStates[(size_t) L::chance];
    const int chanceLength = lanes.laneLength (L::chance);
    // The same correction as in advanceLanePlayhead, needed here because CHANCE is read before
    // evaluateLanes moves its playhead.
    if (chanceState.position < 0 || chanceState.position > std::max (1, chanceLength) - 1)
        chanceState.position = 0;
    const int chancePos = chanceState.position;
    if (newStep && working.lanes.chanceLane.gen && ! working.lanes.chanceLane.locked)
    {
        const Evolver e { evolveRng, current.lock, current.drift, current.home };
        e.evolveFloat (working.lanes.chanceLane.values[(size_t) chancePos], lanes.chanceLane.values[(size_t) chancePos],
                       percentRange (pattern.genChanceLo, pattern.genChanceHi, 0, 100));
    }

    // Lane and overall chance multiply: 0.8 and 0.5 give 0.4. A product that is not finite counts
    // as 0.
    float p = working.lanes.chanceLane.values[(size_t) chancePos] * current.chance;
    p = std::isfinite (p) ? std::clamp (p, 0.0f, 1.0f) : 0.0f;
    bool plays = true;
    // A certain step draws nothing, so it leaves the noteRng sequence where it was for later rolls
    // and random playheads.
    if (p < 1.0f)
        plays = p > fenkrng::unit (noteRng);
    // In this mode a failed roll holds everything: repeats, note order and lane playheads wait for
    // the next call. In other modes the step goes by in silence and they all move on.
    if (! plays && current.chanceMode == 1)
        return;

    const bool patternDriven = current.playMode == 1 || current.order == PlayArpSettings::orderPattern;
    if (newStep)
    {
        // The picked notes stay in stepNotes, where the repeats of this step find them again.
        stepNoteCount = patternDriven ? patternStepNotes (current, pattern, newNote, stepNotes.data())
                                      : nextArpNotes (current, stepNotes.data());
        repeatCounter = std::max (1, (int) current.repeats);
    }
    --repeatCounter;
    ++firedSteps;

    // Runs before the silent return, so the lanes keep moving through rests and failed rolls.
    const auto values = evaluateLanes (pattern, lanes, newStep);
    if (stepNoteCount <= 0 || ! plays)
        return;

    std::array<NoteEntry, maxStepNotes> notes {};
    const int count = stepNoteCount;
    // finishStepNotes gets a copy, so that each repeat starts from the notes as they were picked
    // and not from a finished result.
    for (int i = 0; i < count; ++i)
        notes[(size_t) i] = stepNotes[(size_t) i];
    finishStepNotes (notes.data(), count, current, values, patternDriven);

    const int m = std::clamp ((int) values.ratchet, 1, 8);
    // At 48000 Hz and 8 steps per second a step is 6000 samples, and a gate of 1.5 holds the note
    // for 9000, into the next step.
    const double stepSamples = sampleRate / std::max ((double) stepsPerSecond, 0.001);
    float gate = values.gate * current.gate;
    gate = std::isfinite (gate) ? std::clamp (gate, 0.01f, 2.0f) : 1.0f;
    const double G = gate * stepSamples;

    // A tie holds the sounding note on instead of striking it again.
    if (values.tie && count == 1 && notes[0].note == lastSingleNote)
    {
        // The off time can only move later, so a short gate on the tied step does not cut the
        // note. The step then ends without a new note-on and without changing velRamp.
        for (auto& o : noteOffs)
            if (o.active && o.note == lastSingleNote && o.channel == lastSingleChannel)
                o.time = std::max (o.time, sampleClock + roundToInt64 (G) + pos);
        return;
    }

    const LaneOutputs outputs = laneOut;
    int firstNote = -1;
    for (int k = 0; k < count; ++k)
    {
        const int note = fenkplay::snapToScale (std::clamp ((int) notes[(size_t) k].note, 0, 127), current.key,
                                                current.scale);
        const int velocity = std::clamp ((int) notes[(size_t) k].velocity, 1, 127);
        const int channel = std::clamp ((int) notes[(size_t) k].channel, 1, 16);
        // Clamped again because snapping can leave the MIDI range: note 0 with key 2 in major
        // snaps down to -1.
        const int snapped = std::clamp (note, 0, 127);
        if (k == 0)
            firstNote = snapped;

        // A ratcheted note is queued as m separate hits. Their times are absolute samples on
        // sampleClock, since later hits may fall in later blocks.
        if (m > 1)
        {
            for (int r = 0; r < m; ++r)
            {
                Ratchet entry;
                entry.note = snapped;
                entry.channel = channel;
                entry.velocity = velocity;
                entry.start = sampleClock + pos + roundToInt64 (stepSamples / m * r);
                // At most 95 percent of a hit's share of the step, which leaves a gap before the
                // next one. With 6000 samples, 3 hits and gate 0.5, hits start 2000 apart and last
                // min (1900, 1000) = 1000.
                entry.length = std::max<int64_t> (1, roundToInt64 (std::min (stepSamples / m * 0.95, G / m)));
                entry.active = true;
                entry.timbreA = outputs.timbreA;
                entry.timbreB = outputs.timbreB;
                entry.velMul = outputs.velocity;
                entry.accent = outputs.accent;
                entry.harmonic = outputs.harmonic;
                Ratchet* slot = nullptr;
                for (auto& x : ratchets)
                    if (! x.active) { slot = &x; break; }
                // With every slot taken, the entry with the earliest start is overwritten and does
                // not sound.
                if (slot == nullptr)
                {
                    slot = &ratchets[0];
                    for (auto& x : ratchets)
                        if (x.start < slot->start)
                            slot = &x;
                }
                *slot = entry;
            }
            // Plays the hits that fall inside this block straight away; the others stay queued.
            flushDueRatchets (numSamples);
        }
        else
        {
            int64_t length = std::max<int64_t> (1, roundToInt64 (G));
            // One sample beyond the step makes the note overlap the next one: in a step of 6000
            // samples it ends at 6001.
            if (values.slide)
                length = std::max (length, roundToInt64 (stepSamples) + 1);
            noteOn (pos, snapped, channel, velocity, outputs);
            scheduleNoteOff (snapped, channel, sampleClock + pos + length, numSamples);
        }
        // Ties compare against this note, so a chord leaves the last single note as it was.
        if (count == 1)
        {
            lastSingleNote = snapped;
            lastSingleChannel = channel;
        }
    }

    if (! patternDriven)
        monitor.currentStep.store (arpPos, std::memory_order_relaxed);
    monitor.lastNote.store (firstNote, std::memory_order_relaxed);
    const auto& list = activeList();
    monitor.heldCount.store (list.count, std::memory_order_relaxed);
    for (int i = 0; i < list.count; ++i)
        monitor.heldNotes[(size_t) i].store (list.notes[(size_t) i].note, std::memory_order_relaxed);

    // Reached only by steps that strike or queue notes, so silent and tied steps do not move the
    // ramp.
    velRamp = std::clamp (velRamp + current.velDecay, 0.0f, 1.0f);
    rampStarted = true;
}

//==============================================================================
// Notes out

void PlayEngine::noteOn (int pos, int note, int channel, int velocity, const LaneOutputs& values) noexcept
{
    // Note-offs due at this sample go first, so that a note ending where
    // the next one of the same pitch starts does not cut the new one.
    for (auto& o : noteOffs)
        if (o.active && o.time <= sampleClock + pos)
            emitNoteOff (o, pos + 1, false);

    // A MidiBuffer keeps events at the same position in the order they were added, so the
    // note-offs sent above stay ahead of this note-on.
    const auto msg = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    output.addEvent (msg, pos);
    if (midiOutActive)
        midiOutScratch.addEvent (msg, pos);
    // A full log drops the entry, but the MIDI message has already gone out.
    if (noteOnCount < maxLog)
        noteOnLogEntries[(size_t) noteOnCount++] = { pos, note, channel, values.timbreA, values.timbreB,
                                                     values.velocity, values.accent, values.harmonic };
}

void PlayEngine::logNoteOff (int offset, int note, int channel) noexcept
{
    if (noteOffCount < maxLog)
        noteOffLogEntries[(size_t) noteOffCount++] = { offset, note, channel };
}

// Sends the note-off if it falls within numSamples and frees its slot; otherwise returns false and
// leaves it pending. At clock 10000 an off at 10300 stays out of a 256-sample block and goes out
// at offset 44 of the next. Overdue and forced offs go out at offset 0.
bool PlayEngine::emitNoteOff (PendingOff& entry, int numSamples, bool force) noexcept
{
    int64_t offset = force ? 0 : entry.time - sampleClock;
    if (offset < 0)
        offset = 0;
    if (offset >= numSamples)
        return false;
    const auto msg = juce::MidiMessage::noteOff (entry.channel, entry.note, (juce::uint8) 0);
    output.addEvent (msg, (int) offset);
    logNoteOff ((int) offset, entry.note, entry.channel);
    if (midiOutActive)
        midiOutScratch.addEvent (msg, (int) offset);
    entry = PendingOff();
    return true;
}

// Takes a free slot for the note-off. If there is none, the note due to end first is ended at
// once, so that no sounding note loses its note-off.
void PlayEngine::scheduleNoteOff (int note, int channel, int64_t offTime, int numSamples) noexcept
{
    PendingOff* slot = nullptr;
    for (auto& o : noteOffs)
        if (! o.active) { slot = &o; break; }
    if (slot == nullptr)
    {
        slot = &noteOffs[0];
        for (auto& o : noteOffs)
            if (o.time < slot->time)
                slot = &o;
        emitNoteOff (*slot, numSamples, true);
    }
    slot->note = note;
    slot->channel = channel;
    slot->time = offTime;
    slot->active = true;
    // An off that falls within this block is sent immediately and the slot is free again.
    emitNoteOff (*slot, numSamples, false);
}

void PlayEngine::flushDueNoteOffs (int numSamples) noexcept
{
    for (auto& o : noteOffs)
        if (o.active)
            emitNoteOff (o, numSamples, false);
}

void PlayEngine::flushDueRatchets (int numSamples) noexcept
{
    for (auto& r : ratchets)
    {
        if (! r.active || r.start >= sampleClock + numSamples)
            continue;
        // A hit whose start has already passed is played at the beginning of the block instead of
        // being lost.
        const int offset = (int) std::clamp<int64_t> (r.start - sampleClock, 0, numSamples - 1);
        // The entry is copied before its slot is cleared, because the note-on and note-off below
        // still need its values.
        const auto entry = r;
        r = Ratchet();
        noteOn (offset, entry.note, entry.channel, entry.velocity,
                { entry.timbreA, entry.timbreB, entry.velMul, entry.accent, entry.harmonic });
        // Counted from the offset actually used, so a late hit keeps its full length.
        scheduleNoteOff (entry.note, entry.channel, sampleClock + offset + entry.length, numSamples);
    }
}

// Ends all sounding notes at pos, whatever their off times, and writes to the buffer it is given
// instead of output. Queued ratchets are dropped as well, since they would otherwise start notes
// after the release.
void PlayEngine::releaseAllNotes (juce::MidiBuffer& target, int pos) noexcept
{
    for (auto& o : noteOffs)
    {
        if (! o.active)
            continue;
        const auto msg = juce::MidiMessage::noteOff (o.channel, o.note, (juce::uint8) 0);
        target.addEvent (msg, pos);
        logNoteOff (pos, o.note, o.channel);
        if (midiOutActive)
            midiOutScratch.addEvent (msg, pos);
        o = PendingOff();
    }
    for (auto& r : ratchets)
        r = Ratchet();
}
