#pragma once

#include "ui/foundation/FenkDeviceImage.h"

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// The WAVETABLE display: render scale, strip view, the morph trail, what the
// tick last showed and the waterfall background's cache
// (source/ui/editor/FenkEditorContentWaveDisplay.cpp).
struct FenkTableSet;

struct FenkWaveDisplayState
{
    float displayRenderScale = 1.0f;        // 1/4, 1/2 or FULL (1)
    // The WAVETABLE render scale: the direction of the next click (+1, -1).
    int renderScaleStep = 1;
    // The strip view of a table with axes (MASTER / STRIP labels choose it).
    bool stripView = false;
    juce::Rectangle<int> masterLabelBounds, stripLabelBounds;
    // Recent morph positions (0..1) and their age (0..1), oldest first.
    struct TrailPoint
    {
        float position = 0.0f, age = 0.0f;
    };
    std::vector<TrailPoint> positionTrail;
    float trailLastMain = -1.0f;
    std::array<float, 16> trailLastVoices { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                                            -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };   // -1 unset
    const void* shownDisplaySet = nullptr;
    const float* shownLiveTable = nullptr;
    float shownMorphPosition = -1.0f;
    bool waveDisplayDirty = false;
    // The 64-frame background, drawn at the render scale; rebuilt when its
    // key changes. A pooled set comes back at the same address, so the key
    // holds the generator's build count too; the accents are the traces'
    // colours (HIGH CONTRAST switches them).
    struct WaterfallKey
    {
        const FenkTableSet* set = nullptr;
        std::int32_t builds = -1;
        const float* live = nullptr;
        juce::Rectangle<int> area;
        int frameStep = 0, kind = -1, axis1Engine = -1;
        float scale = 0.0f;
        bool strip = false;
        juce::uint32 accentA = 0, accentB = 0;
        bool operator== (const WaterfallKey& o) const noexcept
        {
            return set == o.set && builds == o.builds && live == o.live && area == o.area && frameStep == o.frameStep
                   && kind == o.kind && axis1Engine == o.axis1Engine && std::abs (scale - o.scale) <= 0.001f && strip == o.strip
                   && accentA == o.accentA && accentB == o.accentB;
        }
    };
    WaterfallKey waterfallKey;
    juce::Image waterfallCache;
    // The rebuild count names the cache's pixels (a background taken from
    // the processor's last editor counts too); the frames drawn are the last
    // drawing's, and the taken count how often the last editor's was used.
    int waterfallRebuilds = 0, waterfallFramesDrawn = 0, waterfallsTaken = 0;
    // The cache as the device shows it (stretched once, then blitted).
    FenkDeviceImage waterfallDevice;
};
