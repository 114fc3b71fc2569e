/*
 * Rolls new random values for one lane. randomizeLane reads the lane's length and GEN range, then
 * picks a recipe by lane number. PATTERN writes the pattern's steps directly, while the other
 * lanes go through setLaneValue, which converts to the lane's own value type. Both passes of a
 * ranged lane draw from the caller's generator, so adding, dropping or reordering a draw changes
 * what a fixed seed gives.
 */
#include "ui/editors/FenkPatternDice.h"

#include "ui/editors/FenkPatternLanes.h"

namespace fenkpat
{
namespace
{
// The order must match the lane tables in FenkPatternLanes.cpp, or a recipe would be applied to
// another lane.
enum Lane
{
    pattern = 0, velocity, gate, octave, transpose, chance, ratchet, tie, slide, accent, timbreA, timbreB, harmonic
};

// A lane's GEN range in the units its values use (OCTAVE in octaves), high
// never below low.
struct Range
{
    int lo, hi;
    bool holds (int v) const noexcept { return lo <= v && v <= hi; }
    // Both ends can come up: for 2..5, nextInt (4) gives 0..3. nextInt needs a positive argument,
    // so hi must not be below lo.
    int draw (juce::Random& r) const { return lo + r.nextInt (hi - lo + 1); }
};

Range rangeOf (const PlayPattern& p, int lane)
{
    // genRangeLow and genRangeHigh give OCTAVE in semitones, so -24 turns back into -2 here. A
    // reversed pair such as 5..3 becomes 5..5.
    const int unit = lane == octave ? 12 : 1;
    const int lo = genRangeLow (p, lane) / unit;
    return { lo, juce::jmax (lo, genRangeHigh (p, lane) / unit) };
}

// Calls f (step) for the steps within the lane's length.
template <typename F>
void eachStep (int n, F&& f)
{
    for (int step = 0; step < n; ++step)
        f (step);
}
} // namespace

void randomizeLane (PlayPattern& p, PlayStepLanes& lanes, int lane, bool seq, juce::Random& r)
{
    if (lane < 0 || lane >= numLanes)
        return;
    const int n = laneLength (p, lanes, lane);
    const bool ranged = hasGenRange (p, lane);
    const auto range = rangeOf (p, lane);
    auto set = [&] (int step, float v) { setLaneValue (lanes, lane, step, v); };

    switch (lane)
    {
        case pattern:
            eachStep (n, [&] (int step) {
                auto& s = p.steps[(size_t) step];
                s.rest = r.nextFloat() < 0.12f;
                // SEQ gets offsets -4..3, the other modes rows 0..7. A GEN range then overwrites
                // the SEQ offset.
                s.index = seq ? r.nextInt (8) - 4 : r.nextInt (8);
                if (seq && ranged)
                    s.index = range.draw (r);
            });
            return;

        case velocity:
        case gate:
            eachStep (n, [&] (int step) { set (step, r.nextFloat() + 0.5f); });
            if (ranged)
                eachStep (n, [&] (int step) {
                    // The range is in percent but the lane holds fractions: 50..150 with a draw of
                    // 0.25 gives 75, stored as 0.75.
                    set (step, (r.nextFloat() * (float) (range.hi - range.lo) + (float) range.lo) / 100.0f);
                });
            return;

        case chance:
            eachStep (n, [&] (int step) { set (step, r.nextFloat() < 0.7f ? 1.0f : 0.5f); });
            if (ranged)
                eachStep (n, [&] (int step) {
                    // Full chance is favoured only when the range reaches 100. With 20..80 the
                    // value is spread evenly over 0.2..0.8.
                    if (range.hi >= 100 && r.nextFloat() < 0.7f)
                        set (step, 1.0f);
                    else
                        set (step, (r.nextFloat() * (float) (range.hi - range.lo) + (float) range.lo) / 100.0f);
                });
            return;

        case octave:
        case transpose:
        {
            // A reach of 3 makes the draw nextInt (7) - 3, so -3..3. That draw can also hit 0, so
            // OCTAVE rests on about 66% of steps, not 60%.
            const int reach = lane == octave ? 3 : 24;
            eachStep (n, [&] (int step) {
                if (r.nextFloat() < 0.6f)
                    set (step, 0.0f);
                else
                    set (step, (float) (r.nextInt (2 * reach + 1) - reach));
            });
            if (ranged)
                eachStep (n, [&] (int step) {
                    // A range such as 5..12 excludes 0, so there each step is drawn from the
                    // range.
                    if (range.holds (0) && r.nextFloat() < 0.6f)
                        set (step, 0.0f);
                    else
                        set (step, (float) range.draw (r));
                });
            return;
        }

        case timbreA:
        case timbreB:
            eachStep (n, [&] (int step) {
                if (r.nextFloat() < 0.6f)
                    set (step, 0.0f);
                else
                    set (step, 2.0f * r.nextFloat() - 1.0f);
            });
            if (ranged)
                eachStep (n, [&] (int step) {
                    // The range counts hundredths: a draw of 37 is stored as 0.37.
                    if (range.holds (0) && r.nextFloat() < 0.6f)
                        set (step, 0.0f);
                    else
                        set (step, (float) range.draw (r) / 100.0f);
                });
            return;

        case ratchet:
            eachStep (n, [&] (int step) {
                // One repeat comes up on about 87% of steps: these 80% plus a third of the rest.
                if (r.nextFloat() < 0.8f)
                    set (step, 1.0f);
                else
                    set (step, (float) (r.nextInt (3) + 1));
            });
            if (ranged)
                eachStep (n, [&] (int step) {
                    if (range.holds (1) && r.nextInt (100) < 80)
                        set (step, 1.0f);
                    else
                        set (step, (float) range.draw (r));
                });
            return;

        case harmonic:
            eachStep (n, [&] (int step) {
                if (r.nextFloat() < 0.7f)
                    set (step, 0.0f);
                else
                    set (step, (float) (r.nextInt (6) + 1));
            });
            if (ranged)
                eachStep (n, [&] (int step) {
                    if (range.holds (0) && r.nextInt (100) < 70)
                        set (step, 0.0f);
                    else
                        set (step, (float) range.draw (r));
                });
            return;

        default:   // TIE, SLIDE, ACCENT
            eachStep (n, [&] (int step) { set (step, r.nextFloat() < 0.25f ? 1.0f : 0.0f); });
            return;
    }
}
} // namespace fenkpat
