#include "ui/editor/FenkEditorContent.h"

#include "ui/carapace/FenkWindowSkin.h"

// The CARAPACE field behind the content and its descendants: one continuous
// image over the whole content, moving with the scroll offset like the
// sections do, so every panel shows its own piece of it.

juce::Rectangle<float> FenkEditorContent::backdropFieldBounds (const juce::Component& painted, const juce::Component& host,
                                                               int offsetY) const
{
    auto r = fenkcarapace::WindowSkin::placement (host.getWidth(), host.getHeight(), 0.5f, 0.5f)
                 .translated (0.0f, (float) -offsetY);
    if (&painted != &host && host.isParentOf (&painted))
    {
        const auto origin = host.getLocalPoint (&painted, juce::Point<int>());
        r = r.translated ((float) -origin.x, (float) -origin.y);
    }
    return r;
}

void FenkEditorContent::paintBackdrop (juce::Graphics& g, juce::Component& painted, juce::Rectangle<int> area)
{
    paintBackdrop (g, painted, *this, area, scrollY);
}

void FenkEditorContent::paintBackdrop (juce::Graphics& g, juce::Component& painted, juce::Component& host,
                                       juce::Rectangle<int> area, int offsetY)
{
    if (skinIndex != 1 || carapaceField == nullptr || area.isEmpty())
        return;
    auto* field = carapaceField->get();
    if (field == nullptr)
        return;
    field->touch();
    if (! field->hasFrame)
        field->pullFrame();
    if (! field->hasFrame || ! field->largeImage.isValid())
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (field->largeImage, backdropFieldBounds (painted, host, offsetY), juce::RectanglePlacement::stretchToFit);
}

void FenkEditorContent::advanceBackdrop()
{
    // The field renders only while someone asks for frames; the content is
    // its keeper. New frames are shown at most five times a second and never
    // during a drag, so the backdrop costs the panels little.
    if (! isSkinActive() || ! isShowing())
        return;
    auto* field = carapaceField->get();
    if (field == nullptr)
        return;
    field->touch();
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastBackdropRepaintMs < 200u || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    if (field->pullFrame())
    {
        lastBackdropRepaintMs = now;
        repaint();
    }
}
