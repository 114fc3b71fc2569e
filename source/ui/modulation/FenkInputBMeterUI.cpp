/*
 * Paints one slot's INPUT B as a bar growing from the zero level, over an optional threshold line
 * and band. valueToY() places all of these on one scale, and isBipolar() picks whether that scale
 * runs from -1 to 1 or from 0 to 1. Slot settings, parameters and the live value are read afresh
 * on each paint, so a change shows only after a repaint.
 */
#include "ui/modulation/FenkInputBMeterUI.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModDisplayParts.h"

#include <cmath>

namespace
{
constexpr float innerX = 2.0f, innerY = 6.0f;
}

bool FenkInputBMeterUI::isBipolar() const
{
    if (processor == nullptr)
        return true;
    const auto& st = processor->modEngine.slots[(size_t) clampedSlot()];
    if (st.inputBType == 2)
        return talven::isContextBipolar (st.inputBContext);
    // The source slot index is clamped to 0..11 so a stored value outside that range cannot index
    // past the slots.
    if (st.inputBType == 1)
        return processor->modEngine.slots[(size_t) juce::jlimit (0, 11, (int) st.inputBSlot)].bipolar;
    return true;
}

float FenkInputBMeterUI::valueToY (float value) const
{
    const float h = juce::jmax (0.0f, (float) getHeight() - 12.0f);
    // Both scales leave 4 % of h free at each end. With h = 100, bipolar 1 and -1 give y = 10 and
    // 102, and unipolar 1 and 0 give the same two.
    if (isBipolar())
        return innerY + h * 0.5f - juce::jlimit (-1.0f, 1.0f, value) * h * 0.46f;
    return (innerY + h) - 0.04f * h - 0.92f * h * juce::jlimit (0.0f, 1.0f, value);
}

void FenkInputBMeterUI::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    fenkmoddisplay::paintGround (g, *this, background, true);

    const float w = juce::jmax (0.0f, (float) getWidth() - 4.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 12.0f);
    if (w < 2.0f || h < 4.0f)
        return;
    const float cy = innerY + h * 0.5f;
    if (isBipolar())
    {
        g.setColour (juce::Colour (0xFF262626));
        g.drawLine (innerX, cy, innerX + w, cy, 1.0f);
    }

    const int s = clampedSlot();
    const auto& st = processor->modEngine.slots[(size_t) s];
    if (st.func >= 1 && st.func <= 4)   // ABOVE, BELOW, INSIDE, OUTSIDE
    {
        // Slots count from 0 but parameter IDs from 1: slot 0 reads "lfo1_thresh".
        const auto prefix = "lfo" + juce::String (s + 1);
        const float t = fenkmoddisplay::rawParameter (processor, prefix + "_thresh");
        const float hw = fenkmoddisplay::rawParameter (processor, prefix + "_width") * 0.5f;
        if (st.func >= 3)
        {
            // The width is split around the threshold: 0.5 with width 0.4 spans 0.3 to 0.7.
            // valueToY() cuts the band at the ends of the scale, and a zero width still shows 1
            // px.
            const float ya = valueToY (t + hw), yb = valueToY (t - hw);
            g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
            g.fillRect (innerX, juce::jmin (ya, yb), w, juce::jmax (std::abs (ya - yb), 1.0f));
        }
        const float yt = valueToY (t);
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x8C));
        g.drawLine (innerX, yt, innerX + w, yt, 1.2f);
    }

    // The block's INPUT B value as the audio thread published it.
    float live = processor->editorFeeds.modDisplayFeeds[(size_t) s].inputB.load (std::memory_order_relaxed);
    live = std::isfinite (live) ? juce::jlimit (-1.0f, 1.0f, live) : 0.0f;
    const float bw = juce::jmin (0.6f * w, 10.0f);
    const float bx = innerX + w * 0.5f - bw * 0.5f;
    const float y0 = valueToY (0.0f), y1 = valueToY (live);
    g.setColour (colour.withAlpha ((juce::uint8) 0xD9));
    // Negative values hang below the zero level, hence the smaller y as the top. The 2 px minimum
    // keeps a mark visible at zero.
    g.fillRect (bx, juce::jmin (y0, y1), bw, juce::jmax (std::abs (y1 - y0), 2.0f));
}
