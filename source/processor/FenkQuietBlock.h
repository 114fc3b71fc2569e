#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The bookkeeping of quiet blocks: blocks in which an instance at rest (no
// voice, no MIDI, nothing ringing, nothing changed) gives silence without
// running the settings, modulation and voice stages, whose results would be
// those of the last full block (see FenkQuietBlock.cpp for the argument).
//
// Thread contract: setRegions on the message thread while audio is stopped
// (it sizes the image); everything else on the audio thread (fixed buffers:
// no allocation, no lock).
class FenkQuietBlock
{
public:
    // What a block reads besides the voices and its MIDI, in a form that is
    // equal when nothing of it changed. Filled by the processor; compared
    // byte for byte (the fields leave no padding).
    struct Inputs
    {
        uint64_t settingsStamp = 0;     // parameter values and response curves
        double sampleRate = 0.0;
        double bpm = 0.0;
        const void* publishedTables = nullptr;
        const void* playedTables = nullptr;
        uint32_t stateChanges = 0;      // the state tree's listener
        uint32_t depthChanges = 0;      // route depths (process-wide)
        int32_t numSamples = 0;
        int32_t sideChainSamples = 0;
        int32_t timeSigNumerator = 0, timeSigDenominator = 0;
        uint8_t playing = 0, playingWithPosition = 0, wasPlaying = 0, barStartKnown = 0;
        uint8_t mpeInput = 0, ecoMode = 0, offline = 0, editorCreated = 0;
    };
    static_assert (sizeof (Inputs) == 5 * 8 + 6 * 4 + 8, "Inputs is compared byte for byte: no padding");

    static bool sameInputs (const Inputs& a, const Inputs& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (Inputs)) == 0;
    }

    // The state the skipped stages keep from block to block: regions of
    // plain bytes whose image is kept after each full block at rest.
    struct Region
    {
        const void* data;
        size_t size;
    };
    void setRegions (std::initializer_list<Region> list)
    {
        regions.assign (list.begin(), list.end());
        size_t total = 0;
        for (const auto& r : regions)
            total += r.size;
        image.assign (total, 0);
        imageValid = false;
    }

    // True when every region holds the bytes it held when this was last
    // called (and that call found an image to compare with); the image then
    // takes the present bytes.
    bool imageHolds() noexcept
    {
        bool same = imageValid;
        size_t at = 0;
        for (const auto& r : regions)
        {
            auto* kept = image.data() + at;
            if (same && std::memcmp (kept, r.data, r.size) != 0)
                same = false;
            if (! same)
                std::memcpy (kept, r.data, r.size);
            at += r.size;
        }
        imageValid = true;
        return same;
    }

    // Forgets the image and the arming (prepare, a reset, anything that
    // changed the state outside the stages).
    void disarm() noexcept
    {
        armed = false;
        imageValid = false;
        previousValid = false;
    }

    // A full block runs once at least this many samples went by in quiet
    // blocks (see FenkQuietBlock.cpp).
    static constexpr int refreshSamples = 8192;

    bool armed = false;                 // the next block may be quiet
    Inputs armedInputs;                 // ... while its inputs equal these
    Inputs previousInputs;              // the last full block's
    bool previousValid = false;
    int quietSamples = 0;               // in quiet blocks since the last full block
    uint64_t taken = 0;                 // quiet blocks so far (bench and tests)

private:
    std::vector<Region> regions;
    std::vector<unsigned char> image;
    bool imageValid = false;
};
