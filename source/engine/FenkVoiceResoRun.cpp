#include "engine/FenkVoiceRenderStretch.h"

#include <algorithm>
#include <cstring>

namespace
{
// The weights of a span whose bank output is read as it is (the wet rows).
constexpr float unitWeights[fenkfilter::resoSpan] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
static_assert (fenkfilter::resoSpan == 16, "one weight per sample of a span");

// The lanes of one pass: voices first .. first + voices - 1 of a group, each
// one's channels side by side (left lanes first, then right), of filter
// `filter`'s RESO. A voice that sounds none of the run keeps its channels
// untouched: the lanes are the voices' channels that do (in that order);
// laneOf gives each voice channel's lane (-1: none).
struct ResoPass
{
    int voices = 0, channels = 1, loaded = 0;
    fenkfilter::ResoLane lane[fenkfilter::resoLanes];
    int ends[fenkfilter::resoLanes];
    int laneOf[fenkfilter::resoLanes];
    // Per voice: its samples in the run from its start (past the run's
    // length where it goes on), the run's sample where its RESO refresh
    // comes due, and its countdown at the pass's start. Kept here through
    // the pass (with the earliest due sample of all), so that a sample
    // between two set-ups reads no voice record.
    int until[fenkfilter::resoLanes];
    int dueAt[fenkfilter::resoLanes];
    int32_t countdown[fenkfilter::resoLanes];
    FenkVoice* voice[fenkfilter::resoLanes];
    int length = 0, nextDue = 0;

    template <class Run>
    void load (FenkVoice* const* group, const Run* runs, int first, int count, int channelCount, int filter, int start,
               int runLength) noexcept
    {
        voices = count;
        channels = channelCount;
        loaded = 0;
        length = runLength;
        nextDue = runLength;
        for (int j = 0; j < voices; ++j)
        {
            voice[j] = group[first + j];
            until[j] = runs[first + j].length - start;
            countdown[j] = voice[j]->resoCountdown;
            // (a countdown that is 1 or less on a sample's arrival is due there)
            dueAt[j] = std::max (countdown[j], 1);
            nextDue = std::min (nextDue, dueAt[j]);
        }
        for (int ch = 0; ch < channels; ++ch)
            for (int j = 0; j < voices; ++j)
            {
                FenkVoice& v = *group[first + j];
                const int at = ch * voices + j;
                const int end = std::clamp (runs[first + j].length - start, 0, runLength);
                laneOf[at] = -1;
                if (end <= 0)
                    continue;
                lane[loaded] = { &v.resoBanks[(size_t) filter], &v.resoChannels[(size_t) (2 * filter + ch)], ch };
                ends[loaded] = end;
                laneOf[at] = loaded++;
            }
    }

    int laneAt (int j, int ch) const noexcept { return laneOf[ch * voices + j]; }
    // Every voice channel has its lane, in order (no voice left out).
    bool whole() const noexcept { return loaded == voices * channels; }

    // Between two samples (sample n of the run): the voices' RESO set-ups
    // due there (setUp (j) runs voice j's refresh and tells whether a set-up
    // ran), and the new coefficients of the lanes they refreshed. Every
    // sample of a run counts down each running voice's refresh; only a
    // voice whose countdown ends there, or every one where everyVoice, is
    // asked, its record holding the countdown the samples before left.
    template <class SetUp>
    void refresh (fenkfilter::ResoBlock& b, int n, bool everyVoice, SetUp&& setUp) noexcept
    {
        if (n < nextDue && ! everyVoice)
            return;
        nextDue = length;
        for (int j = 0; j < voices; ++j)
        {
            if (n >= until[j])
                continue;
            if (dueAt[j] > n && ! everyVoice)
            {
                nextDue = std::min (nextDue, dueAt[j]);
                continue;
            }
            voice[j]->resoCountdown = dueAt[j] - n + 1;
            const bool ran = setUp (j);
            dueAt[j] = n + voice[j]->resoCountdown;
            nextDue = std::min (nextDue, dueAt[j]);
            if (ran)
                for (int ch = 0; ch < channels; ++ch)
                    fenkfilter::refreshResoLane (b, laneAt (j, ch));
        }
    }

    // The end of the samples from n that can run in one kernel call: before
    // the next set-up due, the next lane's end and the run's end.
    int spanEnd (int n) const noexcept
    {
        int end = std::min ({ nextDue, length, n + fenkfilter::resoSpan });
        for (int k = 0; k < loaded; ++k)
            if (ends[k] > n)
                end = std::min (end, ends[k]);
        return end;
    }

    // At the pass's end: each voice's countdown after its last sample in
    // the run back to its record (unchanged where it had none after the first).
    void storeCountdowns() const noexcept
    {
        for (int j = 0; j < voices; ++j)
        {
            const int last = std::min (length, until[j]) - 1;
            voice[j]->resoCountdown = last >= 1 ? dueAt[j] - last : countdown[j];
        }
    }

    // After sample n: the lanes whose voices end there keep their state.
    void storeEnding (fenkfilter::ResoBlock& b, int n) const noexcept
    {
        for (int k = 0; k < loaded; ++k)
            if (ends[k] == n + 1)
                fenkfilter::storeResoLane (b, k);
    }
};

// The lanes' inputs of a pass through the run into rows (the lanes of
// voices that end early read zeros past their ends: the block's later
// samples of them are not kept).
template <class Run>
void loadPassInputs (const ResoPass& pass, const Run* runs, int first, int start, int length,
                     float (*rows)[fenkfilter::blockLanes]) noexcept
{
    const float* inputs[fenkfilter::resoLanes];
    for (int ch = 0; ch < pass.channels; ++ch)
        for (int j = 0; j < pass.voices; ++j)
            if (const int k = pass.laneAt (j, ch); k >= 0)
                inputs[k] = (ch == 0 ? runs[first + j].outL : runs[first + j].outR) + start;
    fenkfilter::loadColumns (rows, inputs, pass.loaded, length);
    for (int k = 0; k < pass.loaded; ++k)
        for (int n = pass.ends[k]; n < length; ++n)
            rows[n][k] = 0.0f;
}

// The passes of a RESO run through `length` samples from `start` of filter
// `filter`'s banks: for each pass of voices, passStart (pass, first) once
// its lanes are loaded, then per sample the set-ups due (setUp (voice, i),
// everyVoice (i) as ResoPass::refresh takes it) and sample (pass, first, n,
// span): samples n .. n + span, one at a time unless `spans` (then as many
// as run between two set-ups and lane ends).
template <class Run, class SetUp, class EveryVoice, class PassStart, class Sample>
void runResoPasses (fenkfilter::ResoBlock& b, FenkVoice* const* voices, Run* runs, int count, bool stereo, int filter,
                    int start, int length, bool spans, SetUp&& setUp, EveryVoice&& everyVoice, PassStart&& passStart,
                    Sample&& sample) noexcept
{
    const int channels = stereo ? 2 : 1;
    const int perPass = fenkfilter::resoLanes / channels;
    ResoPass pass;
    for (int first = 0; first < count; first += perPass)
    {
        pass.load (voices, runs, first, std::min (perPass, count - first), channels, filter, start, length);
        passStart (pass, first);
        // (the first sample's set-ups ran before the run)
        fenkfilter::beginResoBlock (b, pass.lane, pass.loaded);
        for (int n = 0; n < length;)
        {
            const int i = start + n;
            if (n > 0)
                pass.refresh (b, n, everyVoice (i), [&] (int j) noexcept { return setUp (first + j, i); });
            const int span = spans ? pass.spanEnd (n) - n : 1;
            sample (pass, first, n, span);
            n += span;
            // (the lanes that run to the end go back together after the loop)
            if (n < length)
                pass.storeEnding (b, n - 1);
        }
        fenkfilter::endResoBlock (b);
        pass.storeCountdowns();
    }
}
} // namespace

void FenkVoiceRender::runResoBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                                    const FenkRenderSettings& s, int start, int end, bool weighted) noexcept
{
    const int length = end - start;
    auto& b = resoRun->block;
    bool whole = false;
    runResoPasses (
        b, voices, runs, count, g.stereo[start], 0, start, length, true,
        [&] (int k, int i) noexcept { return refreshReso (*voices[k], runs[k], g, i, s, resoBank1); },
        [] (int) noexcept { return false; },
        [&] (const ResoPass& pass, int first) noexcept
        {
            loadPassInputs (pass, runs, first, start, length, resoRun->x);
            whole = pass.whole();
        },
        [&] (const ResoPass& pass, int first, int n, int span) noexcept
        {
            fenkfilter::processResoSamples (b, resoRun->x + n, weighted ? g.w1 + start + n : unitWeights, span);
            for (int t = 0; t < span; ++t)
            {
                // Unweighted: the bank's own output (filter 2's routing weighs it).
                const float* const out = weighted ? b.spanY[t] : b.spanWet[t];
                for (int ch = 0; ch < pass.channels; ++ch)
                {
                    float* const y = resoRun->y[ch][n + t] + first;
                    if (whole)
                    {
                        std::memcpy (y, out + ch * pass.voices, sizeof (float) * (size_t) pass.voices);
                        continue;
                    }
                    for (int j = 0; j < pass.voices; ++j)
                    {
                        const int k = pass.laneAt (j, ch);
                        y[j] = k >= 0 ? out[k] : 0.0f;
                    }
                }
            }
        });
}

void FenkVoiceRender::runFilter2Reso (FenkVoice* const* voices, VoiceRun* runs, int count, const Stretch& g,
                                      const FenkRenderSettings& s, int start, int end,
                                      const float (*const* filter1)[fenkfilter::blockLanes], bool straight) noexcept
{
    const int length = end - start;
    auto& b = resoRun->block;
    Filter2Part parts[fenkfilter::resoLanes];
    // Where filter 1 is a RESO that does not take part at a sample, each
    // voice's refresh drops filter 1's strike there: every voice is asked.
    const bool filter1Reso = s.sectionRunning && applied1.config.type == fenkfilter::reso;
    // Filter 1's rows come from its own run, which set its banks up.
    const int banks = filter1 != nullptr ? resoBank2 : resoBothBanks;
    // Straight after filter 1's rows (nothing routed around filter 2), the
    // lanes run through whole runs between set-ups: there filter 1 takes
    // part at every sample, so no voice is asked out of turn, and a filter 1
    // RESO ran its set-ups in its own run from the same countdowns, so that
    // this pass's set-ups fall on the same samples.
    runResoPasses (
        b, voices, runs, count, g.stereo[start], 1, start, length, straight,
        [&] (int k, int i) noexcept { return refreshReso (*voices[k], runs[k], g, i, s, banks); },
        [&] (int i) noexcept { return filter1Reso && ! (g.w1[i] > 0.0f); },
        [] (const ResoPass&, int) noexcept {},
        [&] (const ResoPass& pass, int first, int n, int span) noexcept
        {
            const int i = start + n;
            if (straight)
            {
                alignas (64) float x[fenkfilter::resoSpan][fenkfilter::resoLanes];
                for (int t = 0; t < span; ++t)
                {
                    for (int ch = 0; ch < pass.channels; ++ch)
                        for (int j = 0; j < pass.voices; ++j)
                            if (const int k = pass.laneAt (j, ch); k >= 0)
                                x[t][k] = n + t >= pass.ends[k] ? 0.0f : filter1[ch][n + t][first + j];
                }
                fenkfilter::processResoSamples (b, x, unitWeights, span);
                for (int t = 0; t < span; ++t)
                    for (int ch = 0; ch < pass.channels; ++ch)
                        for (int j = 0; j < pass.voices; ++j)
                        {
                            const int k = pass.laneAt (j, ch);
                            if (k < 0 || n + t >= pass.ends[k])
                                continue;
                            auto& run = runs[first + j];
                            const float y = b.spanWet[t][k];
                            (ch == 0 ? run.wetL : run.wetR)[i + t] = y;
                            if (pass.channels == 1)
                                run.wetR[i + t] = y;
                        }
                return;
            }
            // Each voice channel's routing up to filter 2 (filter 1 on its own).
            for (int ch = 0; ch < pass.channels; ++ch)
                for (int j = 0; j < pass.voices; ++j)
                    if (const int k = pass.laneAt (j, ch); k >= 0)
                    {
                        auto& run = runs[first + j];
                        const float in = ch == 0 ? run.outL[i] : run.outR[i];
                        if (n >= pass.ends[k])
                            b.x[k] = 0.0f;
                        else if (filter1 != nullptr)
                            b.x[k] = routeToFilter2 (in, filter1[ch][n][first + j], s, g, i, parts[k]);
                        else
                            b.x[k] = beforeFilter2 (*voices[first + j], ch, in, s, g, i, run.envAt (i), run.cutoff1[i],
                                                    run.amount1[i], &run, parts[k]);
                    }
            b.weight = 1.0f;
            fenkfilter::processResoSample (b);
            for (int ch = 0; ch < pass.channels; ++ch)
                for (int j = 0; j < pass.voices; ++j)
                {
                    const int k = pass.laneAt (j, ch);
                    if (k < 0 || n >= pass.ends[k])
                        continue;
                    auto& run = runs[first + j];
                    const float y = afterFilter2 (*voices[first + j], ch, b.wet[k], s, g, i, parts[k]);
                    (ch == 0 ? run.wetL : run.wetR)[i] = y;
                    if (pass.channels == 1)
                        run.wetR[i] = y;
                }
        });
}
