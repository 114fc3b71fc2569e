/*
 * Turns the size and contrast minimums into usable fonts and colours. legible measures a face
 * through capRatio and raises the font's height where it falls short; readableOn measures a text
 * as it appears over its face through contrastRatio and shifts its colour where it falls short.
 * onFace and onPanel apply that shift only while fenkpalette::highContrast is on, and read the
 * flag at each call, so no result is cached here.
 */
#include "ui/foundation/FenkLegibility.h"

#include "ui/foundation/FenkPalette.h"

#include <algorithm>
#include <cmath>

namespace fenklegible
{
namespace
{
double luminance (juce::Colour c)
{
    const auto opaque = juce::Colours::black.overlaidWith (c);
    auto channel = [] (juce::uint8 v) {
        // Channels are made linear before weighting, since stored values are not proportional to
        // light; the weights sum to 1, so white gives 1 and black 0.
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (opaque.getRed()) + 0.7152 * channel (opaque.getGreen())
           + 0.0722 * channel (opaque.getBlue());
}
} // namespace

float capRatio (const juce::Font& font)
{
    // The lower of a capital's and a flat-topped figure's ink: a face may
    // set its figures lower than its capitals.
    constexpr float probe = 100.0f;
    float lowest = probe;
    for (const char* glyph : { "H", "2", "7" })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font.withHeight (probe), glyph, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        const float ink = outline.getBounds().getHeight();
        // A blank glyph has an empty outline; counting it would pull the ratio to 0, which legible
        // divides by.
        if (ink > 1.0f && std::isfinite (ink))
            lowest = std::min (lowest, ink);
    }
    // A face without outlines (nothing loaded) counts as Jost's 0.65.
    return lowest < probe ? lowest / probe : 0.65f;
}

juce::Font legible (const juce::Font& font, float scale)
{
    // A zero, negative, NaN or infinite scale counts as 1, which keeps the divisions below finite.
    const float s = scale > 0.01f && std::isfinite (scale) ? scale : 1.0f;
    // For a face with a ratio of 0.5 at scale 1, capitals need 5.2 / 0.5 = 10.4, more than
    // minimumHeight's 8, so an 8 px font is raised to 10.4.
    const float byCapitals = minimumCapHeight / (capRatio (font) * s);
    const float needed = std::max (minimumHeight / s, byCapitals);
    return font.getHeight() + 0.01f >= needed ? font : font.withHeight (needed);
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

double requiredContrast() { return fenkpalette::highContrast ? highContrastMinimum : minimumContrast; }

juce::Colour onFace (juce::Colour text, juce::Colour face)
{
    return fenkpalette::highContrast ? readableOn (text, face, highContrastMinimum) : text;
}

juce::Colour onPanel (juce::Colour text) { return onFace (text, lightestPanel); }

juce::Colour faceOfArt (const juce::Image& art)
{
    if (! art.isValid())
        return juce::Colours::black;
    return juce::Colours::black.overlaidWith (art.getPixelAt (art.getWidth() / 2, art.getHeight() / 2));
}

juce::Colour readableOn (juce::Colour text, juce::Colour face, double minimum, bool keepHue)
{
    const auto opaqueFace = juce::Colours::black.overlaidWith (face);
    const auto seen = opaqueFace.overlaidWith (text);
    if (contrastRatio (seen, opaqueFace) >= minimum)
        return text;
    // A text lighter than its face is lifted towards white keeping its hue,
    // one darker pressed towards black; where that does not reach, the one
    // of light text and black that stands out more.
    const bool lighter = contrastRatio (seen, juce::Colours::black) > contrastRatio (opaqueFace, juce::Colours::black);
    for (float k = 0.1f; keepHue && k < 1.0f; k += 0.1f)
    {
        const auto moved = lighter ? text.interpolatedWith (juce::Colours::white, k)
                                   : text.interpolatedWith (juce::Colours::black, k);
        // Mixing with opaque white or black raises the alpha too, so the text's own alpha is put
        // back before the contrast is measured.
        const auto opaque = moved.withAlpha ((juce::uint8) 255);
        if (contrastRatio (opaqueFace.overlaidWith (opaque.withAlpha (text.getAlpha())), opaqueFace) >= minimum)
            return opaque.withAlpha (text.getAlpha());
    }
    const auto light = fenkpalette::highContrast ? fenkpalette::highlight : fenkpalette::text;
    const auto dark = fenkpalette::shade;
    const auto best = contrastRatio (light, opaqueFace) >= contrastRatio (dark, opaqueFace) ? light : dark;
    const auto kept = best.withAlpha (text.getAlpha());
    if (text.isOpaque() || contrastRatio (opaqueFace.overlaidWith (kept), opaqueFace) >= minimum)
        return kept;
    // seen is opaque, so the inner call returns at the isOpaque test at the latest: the recursion
    // is one level deep.
    return readableOn (seen, opaqueFace, minimum, keepHue);
}
} // namespace fenklegible
