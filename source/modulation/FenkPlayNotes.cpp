// Which notes a PLAY step plays: the note orders over the held keys, the
// octave layers, the pattern cursor and its playhead modes, the transpose
// passes and the velocity rules. Audio thread, inside PlayEngine; every
// random choice comes from noteRng, so a given state always picks alike.
#include "modulation/FenkPlayEngine.h"

#include "modulation/FenkPlayNoteOrder.h"
#include "modulation/FenkPlayScales.h"
#include "modulation/FenkXorshift.h"

#include <algorithm>
#include <cmath>

namespace fenkplay
{
// Every branch appends through add, so len is both the write position and the result. The longest
// form is the inclusive up-down with 2n entries, and the thumb and pinky orders give 2(n - 1).
int buildOrderSequence (int order, int n, int* out) noexcept
{
    if (n <= 0)
        return 0;
    // A single note has to be handled here: the thumb and pinky loops below would add nothing for
    // n of 1, and the inclusive up-down would give two entries.
    if (n == 1)
    {
        out[0] = 0;
        return 1;
    }
    int len = 0;
    const auto add = [&] (int v) { out[len++] = v; };
    switch (order)
    {
        case PlayArpSettings::orderDown:
            for (int i = n - 1; i >= 0; --i) add (i);
            break;
        // The turning points are not doubled, neither at the top nor where the sequence wraps: n
        // of 4 gives 0 1 2 3 2 1, and n of 2 just 0 1.
        case PlayArpSettings::orderUpDownExcl:
            for (int i = 0; i < n; ++i) add (i);
            for (int i = n - 2; i >= 1; --i) add (i);
            break;
        case PlayArpSettings::orderUpDownIncl:
            for (int i = 0; i < n; ++i) add (i);
            for (int i = n - 1; i >= 0; --i) add (i);
            break;
        case PlayArpSettings::orderDownUp:
            for (int i = n - 1; i >= 0; --i) add (i);
            for (int i = 1; i <= n - 2; ++i) add (i);
            break;
        // Takes indices from both ends inwards: n of 5 gives 0 4 1 3 2. The second test of lo
        // against hi keeps the middle index of an odd n from being added twice.
        case PlayArpSettings::orderConverge:
        case PlayArpSettings::orderDiverge:
        {
            int lo = 0, hi = n - 1;
            while (lo <= hi)
            {
                add (lo++);
                if (lo <= hi)
                    add (hi--);
            }
            // Diverge is the same sequence backwards, 2 3 1 4 0 for n of 5. Only the entries
            // written by this call are reversed, so a caller may pass a pointer into a sequence it
            // has already begun, as shape 12 does.
            if (order == PlayArpSettings::orderDiverge)
                std::reverse (out, out + len);
            break;
        }
        // Alternates one fixed end with the other notes: thumb over 4 notes gives 0 1 0 2 0 3,
        // pinky gives 3 0 3 1 3 2.
        case PlayArpSettings::orderThumb:
            for (int i = 1; i < n; ++i) { add (0); add (i); }
            break;
        case PlayArpSettings::orderPinky:
            for (int i = 0; i < n - 1; ++i) { add (n - 1); add (i); }
            break;
        default:
            for (int i = 0; i < n; ++i) add (i);
            break;
    }
    return len;
}

int buildShapeSequence (int shape, int passes, uint32_t& rng, ShapeRandomState& state, int* out) noexcept
{
    // At least one pass is assumed, so each shape yields at least one entry. The longest shapes, 7
    // and 9, reach 4(r - 1) entries.
    const int r = std::clamp (passes, 1, 64);
    int len = 0;
    const auto add = [&] (int v) { out[len++] = v; };
    const auto thumb = [&]
    {
        // With one pass the loop adds nothing, so the lone 0 keeps the sequence from being empty.
        // The pinky helper needs the same.
        if (r == 1) add (0);
        for (int i = 1; i < r; ++i) { add (0); add (i); }
    };
    const auto pinky = [&]
    {
        if (r == 1) add (0);
        for (int i = 0; i < r - 1; ++i) { add (r - 1); add (i); }
    };
    // Appends the entries so far in reverse, repeating the one at the turn: shape 7 with 3 passes
    // gives 0 1 0 2 2 0 1 0. The loop start is read before add moves len, so it never runs into
    // its own output.
    const auto mirrored = [&] (int from)
    {
        for (int i = len - 1; i >= from; --i) add (out[i]);
    };
    switch (shape)
    {
        case 1: for (int i = 0; i < r; ++i) add (-i); break;
        // Both halves contain the 0, so it comes up twice a round: 3 passes give 0 1 2 0 -1 -2.
        case 2: case 4:
            for (int i = 0; i < r; ++i) add (i);
            for (int i = 0; i < r; ++i) add (-i);
            break;
        case 3: case 5:
            for (int i = 0; i < r; ++i) add (-i);
            for (int i = 0; i < r; ++i) add (i);
            break;
        case 6: thumb(); break;
        case 7: thumb(); mirrored (0); break;
        case 8: pinky(); break;
        case 9: pinky(); mirrored (0); break;
        case 10: len = buildOrderSequence (PlayArpSettings::orderConverge, r, out); break;
        case 11: len = buildOrderSequence (PlayArpSettings::orderDiverge, r, out); break;
        // The second half goes in directly after the first: 4 passes give 0 3 1 2 and then 2 1 3
        // 0.
        case 12:
            len = buildOrderSequence (PlayArpSettings::orderConverge, r, out);
            len += buildOrderSequence (PlayArpSettings::orderDiverge, r, out + len);
            break;
        case 13: add (0); break;
        case 14: for (int i = 0; i < r; ++i) add (fenkrng::below (rng, r)); break;
        case 15:
            for (int i = 0; i < r; ++i)
            {
                int v = fenkrng::below (rng, r);
                // A repeated draw moves on to the next value, so with 4 passes a second 3 becomes
                // 0. lastValue outlives the call, so the first value here also differs from the
                // last one of the previous call. With one pass there is no alternative and the 0
                // stays.
                if (r > 1 && v == state.lastValue)
                    v = (v + 1) % r;
                state.lastValue = v;
                add (v);
            }
            break;
        case 16:
            for (int i = 0; i < r; ++i)
            {
                const int step = (fenkrng::next (rng) & 1u) != 0 ? 1 : -1;
                // A step past either end is absorbed by the clamp, so the position then repeats.
                // The clamp also pulls in a position kept from a larger pass count.
                state.driftPosition = std::clamp (state.driftPosition + step, 0, r - 1);
                add (state.driftPosition);
            }
            break;
        case 17:
            // Drawn at the first use after restartCursors clears onceDrawn; later calls reuse the
            // value and take nothing from the generator.
            if (! state.onceDrawn)
            {
                state.onceValue = fenkrng::below (rng, r);
                state.onceDrawn = true;
            }
            for (int i = 0; i < r; ++i) add (state.onceValue);
            break;
        default: for (int i = 0; i < r; ++i) add (i); break;
    }
    return len;
}
} // namespace fenkplay

//==============================================================================

void PlayEngine::restartCursors (int offset) noexcept
{
    // Kept unclamped, so it can be negative or larger than the pool; nextArpNotes folds it into
    // range when it picks. The pattern cursor is clamped instead, to the 64 steps a pattern can
    // have.
    arpPos = offset;
    patIndex = std::clamp (offset, 0, 63);
    octLayer = 0;
    octDir = 1;
    // No draw can equal -1, so the first random pick after a restart is taken as it falls.
    lastRandomIndex = -1;
    patDir = 1;
    oneShotDone = false;
    // A count of 0 makes the random playhead modes choose a new position as soon as the first step
    // has been taken.
    patJumps = 0;
    repeatCounter = 0;
    transposePass = 0;
    // The multiple starts at 0 without asking the shape. The shape's sequence is first consulted,
    // at index 1, when advanceTransposePass runs for the first time.
    shiftIndex = 0;
    // Only the drawn flag is cleared: the no-dup value, the drift position and walkPos carry on
    // through a restart.
    shapeState.onceDrawn = false;
    stepTicks = 0;
    lastSingleNote = -1;
    lastSingleChannel = 1;
}

// Each lane wraps the offset by its own length: offset 10 starts a lane of 8 at step 2 and a lane
// of 16 at step 10. The lanes come in as an argument because a slot launch calls this before
// loadPattern has loaded them. A negative offset starts at 0, and a length of 0 counts as 1.
void PlayEngine::restartLanes (int offset, const PlayStepLanes& lanesInForce) noexcept
{
    for (int l = 0; l < PlayStepLanes::numLanes; ++l)
    {
        auto& st = laneStates[(size_t) l];
        st = LaneState();
        st.position = std::max (0, offset) % std::max (1, lanesInForce.laneLength (l));
    }
}

void PlayEngine::advanceOctaveLayer() noexcept
{
    const int o = current.octaves;
    // With fewer than two octaves the layer returns to 0, which also drops a layer left over from
    // a larger setting.
    if (o < 2)
    {
        octLayer = 0;
        return;
    }
    switch (current.octOrder)
    {
        case PlayArpSettings::octUp: octLayer = (octLayer + 1) % o; break;
        // Adding o - 1 steps down without going negative: 3 octaves run 0 2 1 0.
        case PlayArpSettings::octDown: octLayer = (octLayer + o - 1) % o; break;
        case PlayArpSettings::octUpDown:
            if (o == 2)
            {
                octLayer = octLayer == 0 ? 1 : 0;
            }
            else if (octDir > 0)
            {
                // The ends are not repeated: 3 octaves run 0 1 2 1 0 1. Testing with >= also
                // catches a layer left above the top after the octave count was lowered.
                if (octLayer >= o - 1) { octDir = -1; octLayer = o - 2; }
                else ++octLayer;
            }
            else
            {
                if (octLayer <= 0) { octDir = 1; octLayer = 1; }
                else --octLayer;
            }
            break;
        case PlayArpSettings::octRandom: octLayer = fenkrng::below (noteRng, o); break;
        // With octWithOrder the octaves are already part of the note pool, so the layer does not
        // move.
        default: break;
    }
}

// The sequence is rebuilt on each call and a single entry is used. For the fixed shapes this walks
// through the round, so a plain rising shape with range 3 gives 1, 2, 0 after a restart. The
// random shapes draw afresh for a whole round each time, which advances noteRng by more than the
// one value used; only RND ONCE keeps its draw.
void PlayEngine::advanceTransposePass() noexcept
{
    ++transposePass;
    std::array<int, 128> sequence {};
    const int len = std::max (1, fenkplay::buildShapeSequence (current.transposeShape,
                                                                std::max (1, current.transposeRange), noteRng,
                                                                shapeState, sequence.data()));
    shiftIndex = sequence[(size_t) ((len + transposePass % len) % len)];
}

int PlayEngine::shiftedNote (int note, const PlayArpSettings& s) const noexcept
{
    // The shift multiple scales only transposeShift: transpose 2, shift 12 and multiple 1 give 14.
    // That is 14 semitones, or the same count handed to transposeInScale in degree mode. The
    // result can leave 0..127, so callers clamp it.
    const int t = s.transpose + s.transposeShift * shiftIndex;
    return s.transposeDegrees ? fenkplay::transposeInScale (note, t, s.key, s.scale) : note + t;
}

namespace
{
int clampNote (int note) noexcept { return std::clamp (note, 0, 127); }

// The held notes (in the order given) for each octave layer, each note once,
// at most 128; one layer is the held notes as they are.
int octavePool (const PlayEngine::NoteEntry* held, int heldCount, int layers, PlayEngine::NoteEntry* pool) noexcept
{
    int n = 0;
    for (int j = 0; j < layers; ++j)
        for (int h = 0; h < heldCount && n < PlayEngine::maxStepNotes; ++h)
        {
            // Clamped before the duplicate test, so layers that run past the top collapse into one
            // 127.
            const int note = clampNote (held[h].note + 12 * j);
            bool there = false;
            for (int k = 0; k < n && ! there; ++k)
                there = pool[k].note == note;
            // Held 60 and 72 over two layers give 60, 72, 84, the shared 72 keeping the channel
            // and velocity of its first entry. With one layer repeats stay, so pool indices match
            // held indices.
            if (! there || layers == 1)
                pool[n++] = { note, held[h].channel, held[h].velocity };
        }
    return n;
}
} // namespace

// Returns the picked note without the transpose, which finishStepNotes adds later. With nothing
// held it returns before any cursor or random state moves. The chord order can fill up to
// maxStepNotes entries of out; the other orders write one.
int PlayEngine::nextArpNotes (const PlayArpSettings& s, NoteEntry* out) noexcept
{
    const auto& list = activeList();
    if (list.count == 0)
        return 0;

    const bool asPlayed = s.order == PlayArpSettings::orderAsPlayed;
    std::array<NoteEntry, maxHeld> held {};
    int heldCount = 0;

    // A chord takes all octaves at once, whatever the octave order, and returns before the cursor,
    // so neither the octave layer nor the transpose pass advances. Three held notes over two
    // octaves give six.
    if (s.order == PlayArpSettings::orderChord)
    {
        sortedHeld (held.data(), heldCount, false);
        int count = 0;
        for (int j = 0; j < std::max (1, s.octaves) && count < maxStepNotes; ++j)
            for (int h = 0; h < heldCount && count < maxStepNotes; ++h)
                out[count++] = { clampNote (held[(size_t) h].note + 12 * j), held[(size_t) h].channel,
                                 held[(size_t) h].velocity };
        return count;
    }

    // The pool.
    std::array<NoteEntry, maxStepNotes> pool {};
    sortedHeld (held.data(), heldCount, asPlayed);
    const int n = octavePool (held.data(), heldCount,
                              s.octOrder == PlayArpSettings::octWithOrder ? std::max (1, (int) s.octaves) : 1,
                              pool.data());
    if (n == 0)
        return 0;
    monitor.poolCount.store (n, std::memory_order_relaxed);
    for (int k = 0; k < n; ++k)
        monitor.poolNotes[(size_t) k].store (pool[(size_t) k].note, std::memory_order_relaxed);

    // The pick.
    NoteEntry picked;
    bool orderSequence = false;
    int L = n;
    switch (s.order)
    {
        case PlayArpSettings::orderAsPlayed:
            // The double modulo brings a negative cursor into range: with 4 notes, -1 picks index
            // 3.
            picked = pool[(size_t) ((n + arpPos % n) % n)];
            break;
        case PlayArpSettings::orderRandom:
        case PlayArpSettings::orderRandomNoRepeat:
        {
            int k = fenkrng::below (noteRng, n);
            // A repeat moves to the next pool entry, from the last one round to the first. A pool
            // of one has to repeat.
            if (s.order == PlayArpSettings::orderRandomNoRepeat && n > 1 && k == lastRandomIndex)
                k = (k + 1) % n;
            lastRandomIndex = k;
            picked = pool[(size_t) k];
            break;
        }
        case PlayArpSettings::orderRandomWalk:
        {
            const int step = (fenkrng::next (noteRng) & 1u) != 0 ? 1 : -1;
            // At either end an outward step stays put and repeats the note. When keys are released
            // the clamp brings the walk back inside the smaller pool.
            walkPos = std::clamp (walkPos + step, 0, n - 1);
            picked = pool[(size_t) walkPos];
            break;
        }
        default:
        {
            std::array<int, 2 * maxStepNotes> sequence {};
            const int order = std::clamp ((int) s.order, 0, (int) PlayArpSettings::orderPinky);
            L = std::max (1, fenkplay::buildOrderSequence (order, n, sequence.data()));
            picked = pool[(size_t) std::clamp (sequence[(size_t) ((L + arpPos % L) % L)], 0, n - 1)];
            orderSequence = true;
            break;
        }
    }
    ++arpPos;

    // A pass ends when the cursor comes round.
    const int period = orderSequence ? L : n;
    if (arpPos % period == 0)
    {
        if (s.octOrder != PlayArpSettings::octWithOrder)
            advanceOctaveLayer();
        advanceTransposePass();
    }
    if (s.octOrder != PlayArpSettings::octWithOrder)
        picked.note = clampNote (picked.note + 12 * octLayer);
    out[0] = picked;
    return 1;
}

// Plays the step the cursor stands on and moves the cursor for the next call. Pitches leave here
// already transposed, so finishStepNotes must be told patternDriven. A return of 0 means silence,
// though the cursor has usually moved by then.
int PlayEngine::patternStepNotes (const PlayArpSettings& s, const PlayPattern& given, bool newNote,
                                  NoteEntry* out) noexcept
{
    const auto& list = activeList();
    if (list.count == 0)
        return 0;

    // In this mode a step's index is a semitone offset from held notes; in the other it is a
    // position in the note pool.
    const bool seq = s.playMode == 1;
    std::array<NoteEntry, maxHeld> held {};
    int heldCount = 0;
    sortedHeld (held.data(), heldCount, false);

    std::array<NoteEntry, maxStepNotes> pool {};
    const bool layered = ! seq && s.octOrder == PlayArpSettings::octWithOrder && s.octaves > 1;
    const int n = octavePool (held.data(), heldCount, layered ? (int) s.octaves : 1, pool.data());
    monitor.poolCount.store (n, std::memory_order_relaxed);
    for (int k = 0; k < n; ++k)
        monitor.poolNotes[(size_t) k].store (pool[(size_t) k].note, std::memory_order_relaxed);

    // The pattern cursor.
    const auto& p = working.pattern;
    const int b = std::clamp ((int) p.length, 1, 64);
    // Taken before the switch moves patIndex, so the step at the restart offset is heard first.
    int play = patIndex;
    bool passEnd = false;
    switch (p.mode)
    {
        case PlayPattern::modeReverse:
        {
            // Going below 0 wraps to the end, and that upward jump marks the pass: with 4 steps, 0
            // goes to 3 while 2 goes to 1.
            const int next = (b + (patIndex - 1) % b) % b;
            passEnd = next > patIndex;
            patIndex = next;
            break;
        }
        case PlayPattern::modePendulum:
            if (b > 1)
            {
                if (patDir > 0)
                {
                    // The end steps sound once per turn, 0 1 2 3 2 1 0 for length 4, and both
                    // turns count as a pass end.
                    if (patIndex >= b - 1) { patDir = -1; patIndex = patIndex - 1; passEnd = true; }
                    else ++patIndex;
                }
                else
                {
                    if (patIndex <= 0) { patDir = 1; patIndex = patIndex + 1; passEnd = true; }
                    else --patIndex;
                }
            }
            break;
        case PlayPattern::modeOneShot:
            if (oneShotDone)
                return 0;
            // The last step still plays on this call; after that the function returns 0 until
            // restartCursors clears the flag. This mode never ends a pass.
            if (patIndex >= b - 1)
                oneShotDone = true;
            else
                ++patIndex;
            break;
        case PlayPattern::modeStatic:
            play = std::clamp (s.offset, 0, b - 1);
            break;
        case PlayPattern::modeRandom:
        case PlayPattern::modeRandStart:
        case PlayPattern::modeRandEnd:
        {
            // The time between jumps, converted to steps: 1 beat with quarter-beat steps gives 4.
            // In between the cursor runs forward. The floors keep a zero step length out of the
            // division and a zero out of the modulo below.
            const int g = std::max (1, (int) std::lround (p.randomTimeBeats / std::max (s.stepLenQuarters, 0.0001f)));
            if (patJumps % g != 0)
                patIndex = (patIndex + 1) % b;
            else if (p.mode == PlayPattern::modeRandom)
                patIndex = fenkrng::below (noteRng, b);
            else
                patIndex = p.mode == PlayPattern::modeRandStart ? 0 : b - 1;
            ++patJumps;
            // The position jumps about, so a pass is counted as b steps taken.
            passEnd = patJumps % b == 0;
            break;
        }
        default:
            patIndex = (patIndex + 1) % b;
            passEnd = patIndex == 0;
            break;
    }
    if (passEnd)
    {
        // Both calls can draw from noteRng, so swapping them would change the random results for
        // the same state.
        advanceTransposePass();
        advanceOctaveLayer();
    }

    const int stepIndex = std::clamp (play, 0, 63);
    monitor.currentStep.store (play, std::memory_order_relaxed);
    // Runs before the step is read, so a change it makes to this step counts at once, and before
    // the rest and new-note tests, so it also runs for steps that stay silent.
    evolvePatternStep (stepIndex, given);
    const auto& step = working.pattern.steps[(size_t) stepIndex];

    if (step.rest)
        return 0;
    const bool newOnly = p.stepMode == PlayPattern::stepNewOnly || p.stepMode == PlayPattern::stepChordNew;
    if (newOnly && ! newNote)
        return 0;
    const bool chord = p.stepMode == PlayPattern::stepChord || p.stepMode == PlayPattern::stepChordNew;

    int count = 0;
    if (seq)
    {
        const auto& root = held[0];
        if (chord)
        {
            for (int h = 0; h < heldCount; ++h)
                out[count++] = { shiftedNote (held[(size_t) h].note + step.index, s), held[(size_t) h].channel,
                                 held[(size_t) h].velocity };
        }
        else
        {
            out[count++] = { shiftedNote (root.note + step.index, s), root.channel, root.velocity };
        }
    }
    else
    {
        int k = step.index;
        int w = 0;
        if (n > 0 && k >= n)
        {
            if (p.wrap != 0)
            {
                // Each full trip round the pool adds wrapPitch, and wrapRange limits the trips
                // before the pitch falls back. With 3 notes, index 7, wrapPitch 12 and wrapRange 4
                // it adds 24 and plays pool note 1; wrapRange 2 would add 0. Without wrap, indices
                // past the end stay on the last note.
                w = ((k / n) % std::max (1, (int) p.wrapRange)) * p.wrapPitch;
                k = k % n;
            }
            else
            {
                k = n - 1;
            }
        }
        k = std::max (0, k);
        const int u = s.octOrder != PlayArpSettings::octWithOrder ? 12 * octLayer : 0;
        if (chord)
        {
            // A chord plays all held notes, so the index matters only through the wrap pitch.
            for (int h = 0; h < heldCount; ++h)
                out[count++] = { shiftedNote (w + held[(size_t) h].note + u, s), held[(size_t) h].channel,
                                 held[(size_t) h].velocity };
        }
        else if (n > 0)
        {
            const auto& e = pool[(size_t) k];
            out[count++] = { shiftedNote (e.note + w + u, s), e.channel, e.velocity };
        }
    }
    for (int i = 0; i < count; ++i)
        out[i].note = clampNote (out[i].note);
    return count;
}

void PlayEngine::finishStepNotes (NoteEntry* notes, int count, const PlayArpSettings& s, const LaneValues& lanes,
                                  bool patternDriven) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& e = notes[i];
        // Pattern notes were shifted in patternStepNotes; shifting them again would double the
        // transpose.
        if (! patternDriven)
            e.note = shiftedNote (e.note, s);
        // The lane offsets are added before the clamp, so a lane can bring back an arp note that
        // the transpose pushed out of range.
        e.note = clampNote (e.note + 12 * lanes.oct + lanes.transp);
        float v = (s.velMode == 1 ? (float) s.velocity : (float) e.velocity) * lanes.vel;
        // The ramp acts on the lane-scaled velocity and the accent comes after it, so accents are
        // not faded: 100 with lane 0.8 is 80, a ramp of 0.5 towards 40 gives 60, and a full accent
        // 123.
        if (s.velDecay > 0.0f)
            v += ((float) s.velTarget - v) * velRamp;
        if (lanes.accent)
            v += s.accentAmount * 63.0f;
        // The floor is 1 because a MIDI note-on with velocity 0 means note-off. Values that are
        // not finite are caught before the rounding, whose result would be unspecified.
        e.velocity = std::isfinite (v) ? std::clamp ((int) std::lround (v), 1, 127) : 1;
    }
}
