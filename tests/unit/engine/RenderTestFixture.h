#pragma once

#include "engine/FenkVoiceRender.h"

#include <algorithm>
#include <vector>

namespace fenktest
{
// A voice pool, render settings and the generator's default table, with a
// helper that starts a plain voice at a frequency and one that renders
// through the voice render in blocks. Every filter block's rows are
// committed unless filterRows is false (then the filters whose block has no
// rows run voice by voice until the test commits them).
struct RenderFixture
{
    explicit RenderFixture (double fs = 48000.0, bool filterRows = true) : rate (fs)
    {
        pool.prepare (rate, 512, 32);
        settings.reset (rate);
        render.prepare (rate, generator);
        if (filterRows)
            for (const int type : { fenkfilter::lp, fenkfilter::comb, fenkfilter::reso })
                render.commitFilterRows (type, -1);
        generator.start();
    }

    FenkVoice& startVoice (double hz)
    {
        auto* v = pool.allocateVoice (pool.nextStamp());
        v->note = 69;
        v->pitch = 69.0f;
        v->currentFrequency = v->targetFrequency = hz;
        v->phaseIncrement = hz * 2048.0 / rate;
        v->gain = v->gainTarget = 1.0f;
        v->ampEnv.gateOn();
        v->filterEnv.gateOn();
        return *v;
    }

    void run (std::vector<float>& l, std::vector<float>* r, int block = 256)
    {
        for (int s = 0; s < (int) l.size(); s += block)
        {
            const int n = std::min (block, (int) l.size() - s);
            render.beginBlock (pool, generator, settings);
            render.render (pool, generator, settings, l.data() + s, r != nullptr ? r->data() + s : nullptr, 0, n);
        }
    }

    double rate;
    FenkTableGenerator generator;
    FenkVoicePool pool;
    FenkRenderSettings settings;
    FenkVoiceRender render;
};
} // namespace fenktest
