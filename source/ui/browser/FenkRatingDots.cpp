/*
 * Lays out, paints and hit-tests a row of five dots. Painting and clicking both start from
 * dotDiameter, computed afresh from the component's size, so the click areas follow the drawn dots
 * after a resize. A release on a dot only calls the callback; the picture changes once the owner
 * has written the rating back and repainted.
 */
#include "ui/browser/FenkRatingDots.h"

#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinHost.h"

int FenkRatingDots::dotDiameter() const noexcept
{
    // At 100 x 16 this is min(20, 16) - 4 = 12, so dots start every 16 px.
    return juce::jmax (juce::jmin (getWidth() / 5, getHeight()) - 4, 6);
}

juce::Rectangle<float> FenkRatingDots::dotBounds (int index) const noexcept
{
    const int d = dotDiameter();
    return { (float) (index * dotPitch()), (float) (getHeight() - d) * 0.5f, (float) d, (float) d };
}

int FenkRatingDots::dotAt (juce::Point<int> p) const noexcept
{
    const int d = dotDiameter();
    const int pitch = dotPitch();
    const float top = (float) (getHeight() - d) * 0.5f - 2.0f;
    const float side = (float) juce::jmax (pitch, 0);
    for (int i = 0; i < 5; ++i)
    {
        // Half-open squares one pitch wide meet without overlapping: with a pitch of 16, x = 13 is
        // dot 0 and x = 14 is dot 1.
        const float left = (float) (i * pitch - 2);
        if ((float) p.x >= left && (float) p.x < left + side && (float) p.y >= top && (float) p.y < top + side)
            return i;
    }
    return -1;
}

void FenkRatingDots::mouseUp (const juce::MouseEvent& e)
{
    if (! enabled)
        return;
    const int i = dotAt (e.getPosition());
    if (i < 0 || onRatingClicked == nullptr)
        return;
    // With rating 3, index 2 asks for 0 and index 4 asks for 5.
    onRatingClicked (i + 1 == rating ? 0 : i + 1);
}

void FenkRatingDots::paint (juce::Graphics& g)
{
    const bool skinned = fenkcarapace::isSkinActiveFor (this);
    for (int i = 0; i < 5; ++i)
    {
        const bool lit = i < rating;
        const auto bounds = dotBounds (i);
        g.setColour (lit ? fenkpalette::accentA
                         : (skinned ? fenkpalette::shade.withAlpha ((juce::uint8) 0x59) : juce::Colour (0xFF141414)));
        g.fillEllipse (bounds);
        g.setColour (fenkScaleByPanelAlpha (this, (lit ? fenkpalette::accentA : fenkpalette::dimText)
                                                      .withAlpha ((juce::uint8) 0x99)));
        g.drawEllipse (bounds, 1.0f);
    }
}
