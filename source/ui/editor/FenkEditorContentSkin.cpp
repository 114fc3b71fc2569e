// FenkEditorContent: the content's side of the CARAPACE look. The per-tick
// refresh (transient detection on while the look shows, accent spots, new
// field frames repainted around the wavetable display), the spots' drawing
// and the top bar with its version label in both looks. Message thread; the
// processor's onset meter is written by the audio thread (counter read with
// acquire before the level).

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
namespace sections = fenkeditorsections;

double nowHiRes() { return juce::Time::getMillisecondCounterHiRes(); }

const juce::Colour topBarFill (0xFF1E1E1E);
} // namespace

float fenkVersionLabelHeight (float widthAt10) noexcept
{
    if (! (widthAt10 > 0.0f) || ! std::isfinite (widthAt10))
        return 10.0f;
    // Fitted to 58.25 px, but never below the smallest legible text height.
    return juce::jlimit (8.0f, 10.0f, 582.5f / widthAt10);
}

//==============================================================================
// Tick

void FenkEditorContent::setSkinListening (bool on)
{
    skinState.skinListening = on;
    auto& meter = processor.onsetMeter;
    meter.enabled.store (on);
    if (on)
        skinState.lastPulseCount = meter.changeCounter.load (std::memory_order_acquire);
}

void FenkEditorContent::skinTick (bool pauseAnimation)
{
    auto* field = carapaceField != nullptr ? carapaceField->get() : nullptr;
    const bool active = skinState.skinIndex == 1 && field != nullptr && ! skinState.windowMinimised && fenkVisibleInItsWindow (*this) && ! pauseAnimation;
    if (active != skinState.skinListening)
        setSkinListening (active);
    if (! active)
        return;

    auto& meter = processor.onsetMeter;
    const auto count = meter.changeCounter.load (std::memory_order_acquire);
    if (count != skinState.lastPulseCount)
    {
        skinState.lastPulseCount = count;
        const int H = getHeight();
        const int visible = H - scrolling.maxScrollY;
        const juce::Rectangle<float> area (0.0f, (float) (scrolling.scrollY + sections::topBarHeight), (float) getWidth(),
                                           visible < 54 ? 1.0f : (float) (visible - sections::topBarHeight));
        float level = meter.level.load (std::memory_order_relaxed);
        level = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
        skinSpots.trySpawn (skinState.spotRandom, area, (float) getWidth(), level, nowHiRes());
    }

    field->touch();
    field->pullFrame();
    if (field->frameCount == skinState.fieldTickFrame)
        return;
    // A full repaint of the content costs tens of milliseconds, so a new
    // frame is shown at most five times a second and not while a mouse
    // button is held; the frame waits for the next tick.
    const auto now = juce::Time::getMillisecondCounter();
    if (now - skinState.lastBackdropRepaintMs < 200u || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    skinState.lastBackdropRepaintMs = now;
    skinState.fieldTickFrame = field->frameCount;

    // The new frame shows everywhere but inside the wavetable display, whose
    // waterfall does not change with the backdrop.
    const juce::Rectangle<int> whole (0, 0, getWidth(), juce::jmax (sections::topBarHeight, getHeight() - scrolling.maxScrollY));
    if (sectionView.sectionCollapsed[sections::wavetable] || laidOut.wavetableDisplayArea.isEmpty())
        repaint (whole);
    else
    {
        juce::RectangleList<int> parts (whole);
        parts.subtract (laidOut.wavetableDisplayArea.reduced (6));
        for (const auto& r : parts)
            repaint (r);
    }
    if (topBarState.topBarComponent != nullptr && topBarState.topBarComponent != this)
        topBarState.topBarComponent->repaint (0, 0, juce::jmin (topBarState.topBarComponent->getWidth(), 900),
                                  juce::jmin (topBarState.topBarComponent->getHeight(), sections::topBarHeight));
}

void FenkEditorContent::paintSkinSpots (juce::Graphics& g, float dx, float dy, juce::Rectangle<int> clip, float alpha)
{
    if (skinSpots.count == 0)
        return;
    auto* field = carapaceField != nullptr ? carapaceField->get() : nullptr;
    static const juce::Image none;
    skinSpots.paint (g, dx, dy, clip, alpha, field != nullptr ? field->largeImage : none, nowHiRes());
}

//==============================================================================
// Top bar

void FenkEditorContent::paintTopBarArt (juce::Graphics& g, int width)
{
    const int barH = sections::topBarHeight;
    auto* field = carapaceField != nullptr ? carapaceField->get() : nullptr;
    if (isSkinActive() && field != nullptr)
    {
        const float p = panelAlpha();
        if (field->hasFrame && field->largeImage.isValid())
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (0, 0, width, barH);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setOpacity (1.0f);
            g.drawImage (field->largeImage, juce::Rectangle<float> (0.0f, 0.0f, (float) width, 2560.0f),
                         juce::RectanglePlacement::stretchToFit);
            paintSkinSpots (g, 0.0f, 0.0f, { 0, 0, width, barH }, 1.0f);
        }
        else
        {
            g.setColour (fenkpalette::field);
            g.fillRect (0, 0, width, barH);
        }
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x29));
        g.fillRect (0, 0, width, 1);
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x88));
        g.fillRect (0, 51, width, 1);

        const auto stripAlpha = (juce::uint8) juce::jmin (255, juce::roundToInt (p * 255.0f));
        juce::ColourGradient strip (juce::Colour (0x88, 0xBC, 0x4E).withAlpha (stripAlpha), 5.0f, 0.0f,
                                    juce::Colour (0x9B, 0x5A, 0xBC).withAlpha (stripAlpha), 895.0f, 0.0f, false);
        strip.addColour (0.5, juce::Colour (0x96, 0x77, 0x9A).withAlpha (stripAlpha));
        g.setGradientFill (strip);
        g.fillRect (juce::Rectangle<float> (5.0f, 41.25f, 890.0f, 2.75f));

        if (logoDrawable != nullptr)
            logoDrawable->drawWithin (g, { 10.25f, 8.75f, 63.25f, 16.75f }, juce::RectanglePlacement::stretchToFit, p);
        paintVersionLabel (g, p);
        if (wordmarkDrawable != nullptr)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (820, 10, 68, 26);
            // As large as the bar's corner right of the settings button holds,
            // so that the name reads as the buttons' texts do.
            wordmarkDrawable->drawWithin (g, wordmarkArea(), juce::RectanglePlacement::centred, p);
        }
        return;
    }

    const auto& art = panelImages[imgTopBar];
    if (art.isValid())
    {
        g.drawImage (art, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) barH), juce::RectanglePlacement::stretchToFit);
        const float sx = (float) width / (float) art.getWidth(), sy = (float) barH / (float) art.getHeight();
        const float f = (float) art.getWidth() / 900.0f, k = (float) art.getHeight() / 52.0f;
        auto patch = [&] (int designX, juce::Rectangle<int> clipArea, float ty) {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (clipArea);
            const auto sub = art.getClippedImage ({ (int) (designX * f), (int) (10 * k), (int) (68 * f), (int) (24 * k) });
            g.drawImageTransformed (sub, juce::AffineTransform::scale (sx, sy).translated (8.0f, ty));
        };
        patch (84, { 8, 10, 68, 24 }, 10.0f);
        patch (8, { 8, 5, 68, 40 }, 5.0f);
    }
    else
    {
        // No art: the bar's own fill, a plain panel strip and the name.
        g.setColour (fenkpalette::field);
        g.fillRect (0, 0, width, 44);
        g.setColour (fenkpalette::accentA);
        g.setFont (FenkLookAndFeel::getBaseFont().withHeight (20.0f).boldened());
        fenkui::drawText (g, "FENK", 16, 0, 120, 30, juce::Justification::centredLeft, false);
    }
    paintVersionLabel (g, 1.0f);
}

void FenkEditorContent::paintVersionLabel (juce::Graphics& g, float opacity)
{
    paintBpmCaption (g, opacity);
    const auto alpha = (juce::uint8) juce::jmin (255, juce::roundToInt (fenkpalette::dimText.getAlpha() * opacity));
    const juce::String text = juce::String ("v") + JucePlugin_VersionString;
    auto font = mainLookAndFeel.getDisplayFont (10.0f);
    font = fenklegible::legible (font.withHeight (fenkVersionLabelHeight (font.getStringWidthFloat (text))));
    g.setColour (fenkpalette::dimText.withAlpha (alpha));
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 15.25f, 34.0f);
    fenkui::drawGlyphs (g, line, text);
}
