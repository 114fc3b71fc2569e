/*
 * Hands band spectra, held notes and partial levels to a reader through two slots and a few atomic
 * counters. publishSnapshot fills the slot that the last published number does not point to, has
 * fillBandSpectra compute the dB bands, and stores the new number last. readNewest copies the slot
 * belonging to that number and accepts the copy only if no write ran meanwhile. The lowest bit of
 * the number picks the slot: after 7 in slot 1 comes 8 in slot 0.
 */
#include "fx/FenkRezn8r.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fenkfx
{
bool RezUiBuffer::readNewest (FenkRezUiSnapshot& out, int32_t& lastAccepted) noexcept
{
    // Copied through a local so that a torn copy never reaches out. The
    // snapshot is ~10 kB: fine on the message thread's stack.
    FenkRezUiSnapshot copy;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int32_t seq = sequence.load (std::memory_order_acquire);
        // Zero counts as nothing published, and an unchanged number means the caller already took
        // this snapshot.
        if (seq == 0 || seq == lastAccepted)
            return false;
        const int32_t before = writing.load (std::memory_order_acquire);
        if ((before & 1) != 0)
            continue;
        std::memcpy (&copy, &slots[(size_t) (seq & 1)], sizeof (FenkRezUiSnapshot));
        // A read-modify-write keeps the copy before it, and a write that
        // starts after it reads this value: the copy happened before it.
        if (writing.fetch_add (0, std::memory_order_acq_rel) == before && copy.stamp == seq)
        {
            out = copy;
            lastAccepted = seq;
            return true;
        }
    }
    // After four disturbed attempts the call gives up instead of spinning. Neither out nor
    // lastAccepted has changed, so the next call can still take the snapshot.
    return false;
}

void Rezn8r::publishSnapshot (int partialsUsed, float stretchPower, float shiftRatio, const float* amps) noexcept
{
    // Read and cleared in one step, so a bit set after this point stays for the next publish.
    const int32_t flags = ui.request.exchange (0, std::memory_order_acq_rel);
    const int32_t a = ui.sequence.load (std::memory_order_relaxed) + 1;
    auto& slot = ui.slots[(size_t) (a & 1)];
    // Odd while the slot is written: a copy running meanwhile is dropped.
    ui.writing.fetch_add (1, std::memory_order_acq_rel);
    slot.stamp = 0;
    slot.bands = 0;
    slot.fineBands = 0;
    slot.noteCount = 0;
    slot.partialCount = 0;

    // Without amps the snapshot still goes out, with every count at zero, so the reader gets an
    // empty picture instead of keeping the previous one.
    if (amps != nullptr)
    {
        slot.bands = FenkRezUiSnapshot::coarseBands;
        fillBandSpectra (FenkRezUiSnapshot::coarseBands, slot.inBands.data(), slot.outBands.data());
        if ((flags & RezUiBuffer::fineBit) != 0)
        {
            fillBandSpectra (FenkRezUiSnapshot::fineBandCount, slot.inFine.data(), slot.outFine.data());
            slot.fineBands = FenkRezUiSnapshot::fineBandCount;
        }
        int count = 0;
        for (const auto& v : voices)
        {
            if (count >= FenkRezUiSnapshot::maxNotes)
                break;
            if (v.active && v.held)
            {
                slot.noteHz[(size_t) count] = v.frequency;
                slot.noteGain[(size_t) count] = v.noteGain;
                ++count;
            }
        }
        slot.noteCount = count;
        slot.stretchPower = stretchPower;
        slot.shiftRatio = shiftRatio;
        const int pc = std::clamp (partialsUsed, 0, FenkRezUiSnapshot::maxPartials);
        slot.partialCount = pc;
        float loudest = 0.0f;
        // amps counts partials from 1 while partialAmp counts from 0. The loudest partial becomes
        // 1, and the floor in norm keeps the division finite when all of them are silent.
        for (int k = 1; k <= pc; ++k)
            loudest = std::max (loudest, amps[k]);
        const float norm = 1.0f / std::max (1.0e-9f, loudest);
        for (int j = 0; j < FenkRezUiSnapshot::maxPartials; ++j)
            slot.partialAmp[(size_t) j] = j < pc ? amps[j + 1] * norm : 0.0f;
    }

    slot.stamp = a;
    ui.writing.fetch_add (1, std::memory_order_acq_rel);
    // Released after the slot is complete, so a reader that sees this number also sees the slot's
    // contents.
    ui.sequence.store (a, std::memory_order_release);
}

void Rezn8r::fillBandSpectra (int bandCount, float* inDb, float* outDb) const noexcept
{
    const int N = frameN;
    const int half = N / 2;
    const double binHz = sampleRate / N;
    const double ratio = 16000.0 / 30.0;

    auto magnitude = [] (const std::vector<RezComplex>& l, const std::vector<RezComplex>& r, int k) noexcept
    {
        return std::sqrt (0.5 * ((double) std::norm (l[(size_t) k]) + (double) std::norm (r[(size_t) k])));
    };

    for (int i = 0; i < bandCount; ++i)
    {
        const double lo = 30.0 * std::pow (ratio, (double) i / bandCount);
        const double hi = 30.0 * std::pow (ratio, (double) (i + 1) / bandCount);
        // Only bins inside the band count. With 11.72 Hz bins, a band from 30 to 32 Hz spans 2.56
        // to 2.73, so first is 3, last is 2 and the band holds no bin.
        const int first = std::max ((int) std::ceil (lo / binHz), 1);
        const int last = std::min ((int) std::floor (hi / binHz), half - 1);
        double mIn = 0.0, mOut = 0.0;
        if (first <= last)
        {
            for (int k = first; k <= last; ++k)
            {
                mIn = std::max (mIn, magnitude (specL, specR, k));
                mOut = std::max (mOut, magnitude (resL, resR, k));
            }
        }
        else
        {
            // An empty band is interpolated at its centre, which keeps narrow low bands from
            // dropping to the floor. In the example above c is about 2.65, between bins 2 and 3.
            // The clamp to half - 2 keeps t + 1 below half.
            const double c = (lo + hi) / (2.0 * binHz);
            const int t = std::clamp ((int) std::floor (c), 1, half - 2);
            const double fr = std::clamp (c - t, 0.0, 1.0);
            mIn = magnitude (specL, specR, t) + (magnitude (specL, specR, t + 1) - magnitude (specL, specR, t)) * fr;
            mOut = magnitude (resL, resR, t) + (magnitude (resL, resR, t + 1) - magnitude (resL, resR, t)) * fr;
        }
        // The small addend keeps log10 defined and sets the floor at -120 dB. An input magnitude
        // of N / 4 reads 0 dB.
        inDb[i] = (float) (20.0 * std::log10 (mIn * 4.0 / N + 1.0e-6));
        outDb[i] = (float) (20.0 * std::log10 (mOut * 3.1 / N + 1.0e-6));
    }
}
} // namespace fenkfx
