// The sample browser's painting: panel, title and the preview strip (a
// sample's waveform or a wavetable's stacked frames).
#include "ui/panels/FenkSampleBrowser.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

// The frame numbers come out highest first, so a caller that paints in this order puts frame 0 on
// top. For n = 256 the step is 256 / 40 = 6, the start is 255 / 6 * 6 = 252, and the list runs
// 252, 246 ... 0. The start is a multiple of the step, so frame 0 is in any list that isn't empty.
std::vector<int> FenkSampleBrowser::framesToDraw (int n)
{
    std::vector<int> frames;
    if (n <= 0)
        return frames;
    // Integer division keeps the step at 1 up to 79 frames, so as many as 79 curves are drawn; at
    // 80 the step becomes 2 and 40 remain.
    const int s = std::max (1, n / std::min (n, 40));
    for (int v = (n - 1) / s * s; v >= 0; v -= s)
        frames.push_back (v);
    return frames;
}

juce::String FenkSampleBrowser::frameCountText (int n)
{
    return juce::String (n) + (n == 1 ? " frame" : " frames");
}

juce::String FenkSampleBrowser::lengthText (double seconds)
{
    // 0.25 gives "250 ms" and 1.5 gives "1.500 s". The test comes before rounding, so 0.9996 reads
    // "1000 ms".
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 3) + " s";
}

juce::String FenkSampleBrowser::previewPlaceholder() const
{
    // Both preview painters ask for this text when they have nothing to draw, so a file that is
    // already selected means its data hasn't arrived yet.
    if (hasSelectedFile())
        return "reading...";
    return mode == 1 ? "select a wavetable" : "select a sample";
}

void FenkSampleBrowser::paint (juce::Graphics& g)
{
    // Both results are kept in members because the const preview painters, called further down,
    // scale their text colours by panelAlpha. They must be set before anything else is drawn.
    skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    panelAlpha = skinned ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    const auto panel = panelArea.toFloat();
    if (! skinned)
    {
        g.fillAll (fenkpalette::deepPanel.withAlpha ((juce::uint8) 0xE6));
        g.setColour (fenkpalette::field);
        g.fillRoundedRectangle (panel, 6.0f);
    }
    g.setColour (fenkpalette::accentA.withMultipliedAlpha (0.35f * panelAlpha));
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);
    if (skinned && frosted && fileBrowser != nullptr)
        fenkcarapace::paintSkinnedFrame (g, this, fileBrowser->getBounds(), 0.0f, juce::Colour (0xFF08090C), true, 1.0f);

    g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha));
    g.setFont (fenkUiFontFor (this, 16.0f).boldened());
    fenkui::drawText (g, title, headerArea, juce::Justification::centredLeft, true);

    if (previewArea.isEmpty())
        return;
    // The skinned frame is tried only on a skinned panel. If it reports false, the flat fill takes
    // its place, so the strip has a background before the outline and the preview go on top.
    if (! (skinned && fenkcarapace::paintSkinnedFrame (g, this, previewArea, 0.0f, juce::Colour (0xFF08090C), true, 1.0f)))
    {
        g.setColour (fenkpalette::deepPanel);
        g.fillRect (previewArea);
    }
    g.setColour (fenkpalette::dimText.withMultipliedAlpha (0.4f * panelAlpha));
    g.drawRect (previewArea, 1);
    if (mode == 1)
        paintWavetablePreview (g, previewArea);
    else
        paintSamplePreview (g, previewArea);
}

void FenkSampleBrowser::paintSamplePreview (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto dim = fenkScaleAlpha (fenkpalette::dimText, panelAlpha);
    const double length = thumbnail.getTotalLength();
    if (length > 0.0 && thumbnailSourceSet)
    {
        const auto inner = area.reduced (6);
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0xE6));
        thumbnail.drawChannels (g, inner, 0.0, length, 1.0f);
        g.setColour (dim);
        g.setFont (fenkUiFontFor (this, 12.0f));
        fenkui::drawText (g, lengthText (length), inner.reduced (4), juce::Justification::topRight, false);
        return;
    }
    g.setColour (dim);
    g.setFont (fenkUiFontFor (this, 13.0f));
    fenkui::drawText (g, previewPlaceholder(), area, juce::Justification::centred, false);
}

void FenkSampleBrowser::paintWavetablePreview (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto dim = fenkScaleAlpha (fenkpalette::dimText, panelAlpha);
    const int n = (int) wavetableFrames.size();
    if (n == 0)
    {
        g.setColour (dim);
        g.setFont (fenkUiFontFor (this, 13.0f));
        fenkui::drawText (g, previewPlaceholder(), area, juce::Justification::centred, false);
        return;
    }
    {
        // The saved state confines the clip to this block, so the frame count below is drawn
        // without it. The clip is needed because a sample limited to 4 still moves the curve by
        // 0.88 of the height.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        const float w = (float) area.getWidth() - 20.0f, h = (float) area.getHeight() - 20.0f;
        const float ox = (float) area.getX() + 10.0f, oy = (float) area.getY() + 10.0f;
        for (int v : framesToDraw (n))
        {
            const auto& frame = wavetableFrames[(size_t) v];
            const int length = (int) frame.size();
            if (length < 2)
                continue;
            // Depth runs from 0 for frame 0 to 1 for the last frame; a lone frame takes 0, which
            // avoids dividing by zero.
            const float d = n < 2 ? 0.0f : (float) v / (float) (n - 1);
            juce::Path path;
            for (int i = 0; i < 220; ++i)
            {
                // Picks 220 points from a frame of any length: i = 219 lands exactly on the last
                // sample, and with 2048 samples i = 1 reads index 9.
                const float raw = frame[(size_t) ((length - 1) * i / 219)];
                const float sample = std::isfinite (raw) ? juce::jlimit (-4.0f, 4.0f, raw) : 0.0f;
                const float x = ox + d * 0.16f * w + (float) i / 219.0f * (w - 0.16f * w);
                // Frame 0 is centred at 0.78 of the height and the last at 0.22. A full-scale
                // sample moves 0.22 either way, so curves within -1 to 1 just fill the strip.
                const float y = oy + h - 0.22f * h - d * (h - 0.44f * h) - 0.22f * h * sample;
                if (i == 0)
                    path.startNewSubPath (x, y);
                else
                    path.lineTo (x, y);
            }
            g.setColour (fenkpalette::accentB.interpolatedWith (fenkpalette::accentA, d)
                             .withAlpha ((1.0f - d) * 0.55f + 0.35f));
            g.strokePath (path, juce::PathStrokeType (1.0f));
        }
    }
    g.setColour (dim);
    g.setFont (fenkUiFontFor (this, 12.0f));
    fenkui::drawText (g, frameCountText (n), area.reduced (6), juce::Justification::topRight, false);
}
