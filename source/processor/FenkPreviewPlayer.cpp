#include "processor/FenkPreviewPlayer.h"

#include "analysis/FenkAudioHeaderCheck.h"
#include "analysis/FenkWavetablePreviewSource.h"

#include <cmath>

namespace
{
// JUCE's WAV and AIFF readers hang on huge sample frames and trust the header
// for rate and length: such headers are refused before anything is read.
bool plausibleReader (const juce::AudioFormatReader& reader)
{
    return fenkaudiocheck::plausibleHeader (reader) && reader.lengthInSamples > 0;
}
// Samples per call when a preview source is rendered into a clip.
constexpr int blockSize = 512;
} // namespace

FenkPreviewPlayer::FenkPreviewPlayer() = default;

FenkPreviewPlayer::~FenkPreviewPlayer()
{
    // The owner stops audio before it destroys the player.
    published.store (nullptr);
}

void FenkPreviewPlayer::publish (std::unique_ptr<Clip> clip)
{
    playing.store (false, std::memory_order_release);
    auto* old = published.exchange (clip.get(), std::memory_order_seq_cst);
    juce::ignoreUnused (old);
    if (current != nullptr)
        retired.push_back (std::move (current));
    current = std::move (clip);
    freeRetired();
}

void FenkPreviewPlayer::freeRetired()
{
    // After the exchange the audio thread can only pick up the new clip, so a
    // retired clip that is not in the hazard slot is free.
    const auto* inUse = hazard.load (std::memory_order_seq_cst);
    for (size_t i = retired.size(); i-- > 0;)
        if (retired[i].get() != inUse)
            retired.erase (retired.begin() + (std::ptrdiff_t) i);
}

bool FenkPreviewPlayer::loadFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (file.existsAsFile() ? formats.createReaderFor (file) : nullptr);
    if (reader == nullptr || ! plausibleReader (*reader))
    {
        stop();
        return false;
    }

    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (reader->sampleRate * maxClipSeconds));
    const int channels = (int) juce::jmin (2u, reader->numChannels);
    auto clip = std::make_unique<Clip>();
    clip->sampleRate = reader->sampleRate;
    clip->audio.setSize (channels, length);
    clip->audio.clear();

    // Bounded chunks; a stereo clip takes the file's first two channels.
    constexpr int chunk = 65536;
    for (int start = 0; start < length; start += chunk)
    {
        const int count = juce::jmin (chunk, length - start);
        if (! reader->read (&clip->audio, start, count, start, true, channels > 1))
            break;
    }
    if (channels == 1 || reader->numChannels == 1)
        clip->audio.setSize (1, length, true);

    for (int ch = 0; ch < clip->audio.getNumChannels(); ++ch)
    {
        auto* d = clip->audio.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (d[i]))
                d[i] = 0.0f;
    }
    publish (std::move (clip));
    return true;
}

bool FenkPreviewPlayer::loadWavetable (const std::vector<std::vector<float>>& frames, double hz)
{
    if (frames.empty() || frames.front().empty() || ! (hz > 0.0))
    {
        stop();
        return false;
    }

    // The table's one sweep (FenkWavetablePreviewSource), rendered here on
    // the message thread at 48 kHz into a clip the audio thread only reads.
    constexpr double rate = 48000.0;
    FenkWavetablePreviewSource source (frames, hz);
    source.prepareToPlay (blockSize, rate);
    source.setNextReadPosition (0);
    const auto length = source.getTotalLength();
    if (length <= 0 || length > (juce::int64) (rate * 60.0))
    {
        stop();
        return false;
    }
    auto clip = std::make_unique<Clip>();
    clip->sampleRate = rate;
    clip->loops = false;
    clip->audio.setSize (1, (int) length);
    for (int from = 0; from < (int) length; from += blockSize)
    {
        const int n = juce::jmin (blockSize, (int) length - from);
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&clip->audio, from, n));
    }
    publish (std::move (clip));
    return true;
}

bool FenkPreviewPlayer::start()
{
    freeRetired();
    if (published.load() == nullptr)
        return false;
    rewindRequest.store (true, std::memory_order_release);
    playing.store (true, std::memory_order_release);
    return true;
}

void FenkPreviewPlayer::stop()
{
    // The flag first, so the audio side stops reading before the clip goes.
    playing.store (false, std::memory_order_release);
    published.store (nullptr, std::memory_order_seq_cst);
    if (current != nullptr)
        retired.push_back (std::move (current));
    freeRetired();
}

void FenkPreviewPlayer::mixInto (juce::AudioBuffer<float>& buffer, int numSamples, double deviceRate) noexcept
{
    if (! playing.load (std::memory_order_acquire) || numSamples < 1 || ! (deviceRate > 0.0))
        return;

    // Announce the clip, then check it is still the published one: a clip
    // retired in between is then seen in the slot and not freed.
    const Clip* clip = nullptr;
    for (;;)
    {
        clip = published.load (std::memory_order_seq_cst);
        hazard.store (const_cast<Clip*> (clip), std::memory_order_seq_cst);
        if (clip == published.load (std::memory_order_seq_cst))
            break;
    }
    if (clip == nullptr)
    {
        hazard.store (nullptr, std::memory_order_seq_cst);
        return;
    }
    if (rewindRequest.exchange (false, std::memory_order_acq_rel) || clip != lastClip)
        position = 0.0;
    lastClip = clip;

    const int length = clip->audio.getNumSamples();
    const int clipChannels = clip->audio.getNumChannels();
    const double ratio = clip->sampleRate / deviceRate;
    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    double pos = position;
    bool finished = false;
    for (int i = 0; i < n && ! finished; ++i)
    {
        const int k = (int) pos;
        const float frac = (float) (pos - k);
        const int next = k + 1 < length ? k + 1 : (clip->loops ? 0 : k);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* src = clip->audio.getReadPointer (juce::jmin (ch, clipChannels - 1));
            buffer.addSample (ch, i, gain * (src[k] + frac * (src[next] - src[k])));
        }
        pos += ratio;
        if (pos >= length)
        {
            if (clip->loops)
                pos = std::fmod (pos, (double) length);
            else
                finished = true;
        }
    }
    position = pos;
    if (finished)
        playing.store (false, std::memory_order_release);
    hazard.store (nullptr, std::memory_order_seq_cst);
}
