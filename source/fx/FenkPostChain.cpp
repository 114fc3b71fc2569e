/*
 * Runs a compressor, an EQ and a stereo image stage in place on audio blocks, and fades stages in
 * and out so that switching them does not click. Two fades are nested: process crossfades each
 * stage against its own input, and processPostCrossfade crossfades a whole pass against that
 * pass's input. Flags and order arrive through atomics, while the fade positions are plain members
 * advanced by the processing calls. prepare must come before processing, because it sizes the
 * buffers and sets the fades to match the flags. Within a block the first pass must run before the
 * second, which reuses its master ramp.
 */
#include "fx/FenkPostChain.h"

#include <algorithm>

namespace fenkpost
{
namespace
{
void growTo (std::vector<float>& v, int n)
{
    // Never shrinks, so a shorter block after a longer one costs no allocation. n must not be
    // negative, since the cast would turn it into a huge size.
    if (v.size() < (size_t) n)
        v.resize ((size_t) n, 0.0f);
}

float fadeStep (double sampleRate) noexcept
{
    // Gives the fade change per sample: 0.015 * 44100 = 661.5 samples, so about 0.00151. The lower
    // bound of one sample keeps the step at or below 1 for tiny or zero rates.
    return (float) (1.0 / std::max (0.015 * sampleRate, 1.0));
}
} // namespace

PostChain::PostChain()
{
    // Starts with all stages bypassed and in the post pass, in the order compressor, EQ, image.
    const int identity[3] = { 0, 1, 2 };
    order.store (packOrder (identity));
    for (int s = 0; s < kChainStages; ++s)
    {
        bypassed[(size_t) s].store (true);
        pre[(size_t) s].store (false);
    }
}

std::uint32_t PostChain::packOrder (const int (&o)[3]) noexcept
{
    std::uint32_t word = 0;
    for (int slot = 0; slot < 3; ++slot)
    {
        // One byte per slot, slot 0 lowest: { 0, 1, 2 } packs to 0x020100. An out-of-range value
        // becomes 3, so { 2, 7, 0 } packs to 0x000302 and the middle slot is skipped by process.
        const auto v = (o[slot] >= 0 && o[slot] <= 2) ? (std::uint32_t) o[slot] : kEmptySlot;
        word |= v << (8 * slot);
    }
    return word;
}

void PostChain::setOrder (const int (&o)[3]) noexcept { order.store (packOrder (o), std::memory_order_release); }

std::array<int, 3> PostChain::getOrder() const noexcept
{
    const auto word = order.load (std::memory_order_acquire);
    return { (int) (word & 0xff), (int) ((word >> 8) & 0xff), (int) ((word >> 16) & 0xff) };
}

void PostChain::setBypassed (int stage, bool b) noexcept
{
    if (stage >= 0 && stage < kChainStages)
        bypassed[(size_t) stage].store (b, std::memory_order_release);
}

void PostChain::setPre (int stage, bool p) noexcept
{
    if (stage >= 0 && stage < kChainStages)
        pre[(size_t) stage].store (p, std::memory_order_release);
}

bool PostChain::isBypassed (int stage) const noexcept
{
    // An unknown stage counts as bypassed, so a caller passing a bad index never treats it as
    // running.
    return stage >= 0 && stage < kChainStages ? bypassed[(size_t) stage].load (std::memory_order_acquire) : true;
}

bool PostChain::isPre (int stage) const noexcept
{
    return stage >= 0 && stage < kChainStages && pre[(size_t) stage].load (std::memory_order_acquire);
}

void PostChain::setTaps (MonoTap postEq, MonoTap preEq, void* eqUser, StereoTap scope, void* scopeUser) noexcept
{
    postEqTap = postEq;
    preEqTap = preEq;
    eqTapUser = eqUser;
    scopeTap = scope;
    scopeTapUser = scopeUser;
}

void PostChain::prepare (double rate, int maxBlock)
{
    const double sr = rate > 0.0 ? rate : 44100.0;
    sampleRate = sr; // the fades must follow the rate even when the caller sets nothing more
    compressor.prepare (sr);
    eq.prepare (sr, maxBlock);
    image.prepare (sr);
    for (int s = 0; s < kChainStages; ++s)
    {
        // Fades jump straight to the flag's value here, so a stage that is already on starts at
        // full level instead of fading in.
        const bool b = isBypassed (s);
        fade[(size_t) s] = b ? 0.0f : 1.0f;
        cleared[(size_t) s] = b;
    }
    const int tapSize = std::max (64, maxBlock);
    postEqMono.assign ((size_t) tapSize, 0.0f);
    preEqMono.assign ((size_t) tapSize, 0.0f);
    growTo (dry[0], maxBlock);
    growTo (dry[1], maxBlock);
    growTo (ramp, maxBlock);
}

void PostChain::reset() noexcept
{
    for (int s = 0; s < kChainStages; ++s)
        resetStage (s);
}

void PostChain::resetStage (int stage) noexcept
{
    switch (stage)
    {
        case stageComp: compressor.reset(); break;
        case stageEq: eq.reset(); break;
        case stageImage: image.clear(); break;
        default: break;
    }
}

bool PostChain::passHasWork (int pass) const noexcept
{
    // A bypassed stage still counts while its fade is above zero; otherwise process would return
    // early and cut the fade-out short.
    for (int s = 0; s < kChainStages; ++s)
        if ((isPre (s) ? 1 : 0) == pass && (! isBypassed (s) || fade[(size_t) s] > 0.0f))
            return true;
    return false;
}

void PostChain::processStage (int stage, float* left, float* right, int n, const PostParams& p,
                              const float* freqMod, const float* gainMod, const float* qMod) noexcept
{
    switch (stage)
    {
        case stageComp:
            compressor.process (left, right, n, p);
            break;
        case stageEq:
            // Must come before eq.process, which overwrites the same buffers. The post-EQ tap is
            // fed by process instead, after any crossfade, so it sees the blended signal.
            feedPreEqTap (left, right, n);
            eq.process (left, right, n, p.eqOut, freqMod, gainMod, qMod);
            break;
        case stageImage:
            image.process (left, right, n, p.imgWidth, p.imgSpace, p.imgBassMono);
            break;
        default:
            break;
    }
}

namespace
{
void feedMonoTap (MonoTap tap, void* user, std::vector<float>& mono, const float* left, const float* right, int n) noexcept
{
    if (tap == nullptr || n <= 0 || left == nullptr)
        return;
    growTo (mono, n); // only for a block longer than announced
    // Averaging keeps the level of identical channels: 0.5 and 0.5 give 0.5, not 1.0. With no
    // right channel the left is copied as is.
    if (right != nullptr)
        for (int i = 0; i < n; ++i)
            mono[(size_t) i] = (left[i] + right[i]) * 0.5f;
    else
        std::copy (left, left + n, mono.begin());
    tap (user, mono.data(), n);
}
} // namespace

void PostChain::feedPostEqTap (const float* left, const float* right, int n) noexcept
{
    feedMonoTap (postEqTap, eqTapUser, postEqMono, left, right, n);
}

void PostChain::feedPreEqTap (const float* left, const float* right, int n) noexcept
{
    feedMonoTap (preEqTap, eqTapUser, preEqMono, left, right, n);
}

void PostChain::process (int pass, float* left, float* right, int n, const PostParams& p,
                         const float* freqMod, const float* gainMod, const float* qMod) noexcept
{
    if (n < 1 || left == nullptr || ! passHasWork (pass))
        return;

    // Read once per pass, so an order change in the middle of a pass takes effect at the next one.
    const auto slots = getOrder();
    for (int slot = 0; slot < 3; ++slot)
    {
        const int s = slots[(size_t) slot];
        // An empty slot reads 3 and is dropped before its value can index the stage arrays.
        if (s > 2 || (isPre (s) ? 1 : 0) != pass)
            continue;
        const auto si = (size_t) s;
        const float target = isBypassed (s) ? 0.0f : 1.0f;

        // Exact float comparison works here and below because the ramp is clamped and therefore
        // lands on exactly 0 or 1.
        if (fade[si] == 0.0f && target == 0.0f)
        {
            if (! cleared[si])
            {
                resetStage (s);
                cleared[si] = true;
            }
            continue;
        }

        if (fade[si] == 1.0f && target == 1.0f)
        {
            processStage (s, left, right, n, p, freqMod, gainMod, qMod);
            if (s == stageEq)
                feedPostEqTap (left, right, n);
            else if (s == stageImage && right != nullptr && scopeTap != nullptr)
                scopeTap (scopeTapUser, left, right, n);
            continue;
        }

        // Fading: run the stage on the block and crossfade against a dry copy.
        cleared[si] = false;
        growTo (dry[0], n);
        growTo (dry[1], n);
        growTo (ramp, n);
        // The stages write in place, so the input has to be saved before processStage runs.
        std::copy (left, left + n, dry[0].begin());
        if (right != nullptr)
            std::copy (right, right + n, dry[1].begin());
        processStage (s, left, right, n, p, freqMod, gainMod, qMod);
        // Starts from the current fade, so a bypass toggled halfway reverses without a jump. At
        // 44.1 kHz a 512-sample block moves the fade by about 0.774, so a full fade-in ends inside
        // the second block.
        const float step = target > fade[si] ? fadeStep (sampleRate) : -fadeStep (sampleRate);
        float f = fade[si];
        for (int i = 0; i < n; ++i)
        {
            f = juce::jlimit (0.0f, 1.0f, f + step);
            ramp[(size_t) i] = f;
        }
        fade[si] = f;
        for (int i = 0; i < n; ++i)
            left[i] = dry[0][(size_t) i] + (left[i] - dry[0][(size_t) i]) * ramp[(size_t) i];
        if (right != nullptr)
            for (int i = 0; i < n; ++i)
                right[i] = dry[1][(size_t) i] + (right[i] - dry[1][(size_t) i]) * ramp[(size_t) i];

        if (s == stageEq)
            feedPostEqTap (left, right, n);
        else if (s == stageImage && right != nullptr && scopeTap != nullptr)
            scopeTap (scopeTapUser, left, right, n);

        if (fade[si] == 0.0f && target == 0.0f)
        {
            // Clears the stage's state once it is inaudible, so old signal does not reappear when
            // it is switched on again.
            resetStage (s);
            cleared[si] = true;
        }
    }
}

//==============================================================================
void PostMasterFade::prepare (int maxBlock, bool masterBypassed)
{
    dry.setSize (2, std::max (1, maxBlock), false, false, true);
    if (ramp.size() < (size_t) maxBlock)
        ramp.resize ((size_t) maxBlock, 0.0f);
    // Both values start at the flag's end position, so no master fade runs on the first block
    // unless the flag changes.
    masterFade = masterBypassed ? 0.0f : 1.0f;
    blockStartFade = masterFade;
}

void processPostCrossfade (PostChain& chain, PostMasterFade& master, const PostPassContext& ctx, int pass,
                           juce::AudioBuffer<float>& buffer, int numChannels, bool firstPass) noexcept
{
    const int n = buffer.getNumSamples();
    if (n < 1 || buffer.getNumChannels() < 1 || ctx.params == nullptr)
        return;
    const float target = ctx.masterBypassed ? 0.0f : 1.0f;
    const int channels = std::min ({ numChannels, buffer.getNumChannels(), 2 });

    // Both passes of a block decide from the fade at the block start, so that a
    // fade ending inside a block still crossfades the post-pass stages.
    if (firstPass)
        master.blockStartFade = master.masterFade;
    const float startFade = master.blockStartFade;

    if (startFade == 0.0f && target == 0.0f)
    {
        // Fully bypassed, the pass leaves the buffer untouched; the flag limits the reset to once
        // per bypass period.
        if (firstPass && ! master.masterCleared)
        {
            chain.reset();
            master.masterCleared = true;
        }
        return;
    }

    // The chain is about to run and gather state again, so the next full bypass needs a new reset.
    if (firstPass)
        master.masterCleared = false;
    // getWritePointer clears the buffer's silence flag: the chain writes into it.
    float* left = buffer.getWritePointer (0);
    float* right = channels >= 2 ? buffer.getWritePointer (1) : nullptr;

    if (startFade == 1.0f && target == 1.0f)
    {
        chain.process (pass, left, right, n, *ctx.params, ctx.freqMod, ctx.gainMod, ctx.qMod);
        return;
    }

    if (master.dry.getNumSamples() < n || master.dry.getNumChannels() < 2)
        master.dry.setSize (2, n, false, false, true); // only for a block longer than announced
    // Each pass saves its own input, so fading the master out removes only the chain's work and
    // keeps whatever was done to the buffer between the passes.
    for (int ch = 0; ch < channels; ++ch)
        master.dry.copyFrom (ch, 0, buffer, ch, 0, n);

    chain.process (pass, left, right, n, *ctx.params, ctx.freqMod, ctx.gainMod, ctx.qMod);

    // Advancing only in the first pass moves the fade once per block. If the second pass has to
    // rebuild the ramp, it starts from the same startFade and does not advance twice.
    if (firstPass || master.ramp.size() < (size_t) n)
    {
        if (master.ramp.size() < (size_t) n)
            master.ramp.resize ((size_t) n, 0.0f);
        const float step = fadeStep (ctx.sampleRate);
        float f = startFade;
        for (int i = 0; i < n; ++i)
        {
            // Towards the target and then stay there (never step back off it).
            f = target > f ? std::min (target, f + step) : std::max (target, f - step);
            master.ramp[(size_t) i] = f;
        }
        master.masterFade = f;
    }

    // Both channels share one ramp, which keeps the stereo balance steady during the fade. At ramp
    // 0.25, dry 0.4 and processed 0.8 give 0.5.
    for (int ch = 0; ch < channels; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        const float* d = master.dry.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] = d[i] + (out[i] - d[i]) * master.ramp[(size_t) i];
    }

    // The chain is reset once the fade has ended, after the post pass has used
    // its ramp (or at the next block's first pass when no post pass follows).
    if (! firstPass && master.masterFade == 0.0f && target == 0.0f)
    {
        // Resets every stage, including those of the post pass, which is why it cannot happen in
        // the first pass while the post pass still has to run.
        chain.reset();
        master.masterCleared = true;
    }
}
} // namespace fenkpost
