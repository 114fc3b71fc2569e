/*
 * Defines the colours the whole process paints with and the arithmetic that derives others from
 * them. A contrast switch asks fenkSwitchableColoursFor for four colours and copies them into the
 * live globals, which painters read as they paint. The base constants are never written, so
 * switching off restores the start-up values exactly.
 */
#include "ui/foundation/FenkPalette.h"

#include <algorithm>
#include <cmath>

namespace fenkpalette
{
const juce::Colour baseText (0xFFF7F7F7);
const juce::Colour baseDimText (0xFFB4B4B4);
const juce::Colour baseAccentA (0xFFB4FF61);
const juce::Colour baseAccentB (0xFFCF70FF);

// Defined below the base constants they copy, because a translation unit initialises its globals
// from top to bottom.
juce::Colour text = baseText;
juce::Colour dimText = baseDimText;
juce::Colour accentA = baseAccentA;
juce::Colour accentB = baseAccentB;

const juce::Colour background (0xFF1E1E1E);
const juce::Colour field (0xFF141414);
const juce::Colour highlight (0xFFFFFFFF);
const juce::Colour shade (0xFF000000);
const juce::Colour deepPanel (0xFF080808);
const juce::Colour midGrey (0xFF808080);

// Initialised after accentA and accentB (same translation unit, in order).
juce::Colour fxColours[7] = { accentA,
                              juce::Colour (0xFFFF6A6A),
                              accentB,
                              juce::Colour (0xFF17D3FF),
                              juce::Colour (0xFFFFB145),
                              juce::Colour (0xFF88FFB7),
                              juce::Colour (0xFFBA438D) };

bool highContrast = false;
} // namespace fenkpalette

float fenkDialogScale = 1.0f;

float fenkClampedDialogScale() noexcept
{
    const float s = fenkDialogScale;
    // Written as a negated comparison so that a NaN scale also ends at 0.75.
    if (! (s > 0.75f))
        return 0.75f;
    return std::min (s, 2.0f);
}

juce::Colour fenkScaleAlpha (juce::Colour c, double f) noexcept
{
    const double a = (double) c.getAlpha() * f;
    // JUCE's rounding (halves to even): 255 x 0.3 gives 76, as the colour
    // scheme's own withMultipliedAlpha would.
    const int alpha = a >= 255.0 ? 255 : (a > 0.0 ? juce::roundToInt (a) : 0);
    return c.withAlpha ((juce::uint8) alpha);
}

juce::Colour fenkTowardsWhite (juce::Colour c, float k) noexcept
{
    // With k from 0 (white) to 1 (unchanged) the result stays within a byte: channel 180 at k =
    // 0.69 gives 255 - 75 * 0.69 = 203.25, stored as 203.
    auto move = [k] (juce::uint8 ch) { return (juce::uint8) (int) (255.0f - (255.0f - (float) ch) * k); };
    return juce::Colour (move (c.getRed()), move (c.getGreen()), move (c.getBlue()), c.getAlpha());
}

juce::Colour fenkContrastDerivation (juce::Colour c, float k, float m) noexcept
{
    // Lightening washes a colour out, so its saturation is measured afterwards and multiplied by
    // m. baseAccentA becomes (203, 255, 146): saturation 109 / 255 = 0.43, times 1.1 gives 0.47.
    const auto light = fenkTowardsWhite (c, k);
    const int r = light.getRed(), g = light.getGreen(), b = light.getBlue();
    const int hi = std::max ({ r, g, b });
    const int lo = std::min ({ r, g, b });
    // Black has hi = 0 and would divide by zero.
    const float saturation = hi > 0 ? (float) (hi - lo) / (float) hi : 0.0f;
    const float brightness = (float) hi / 255.0f;
    return juce::Colour::fromHSV (light.getHue(), std::min (1.0f, saturation * m), brightness, c.getFloatAlpha());
}

std::array<juce::Colour, 4> fenkSwitchableColoursFor (bool on)
{
    using namespace fenkpalette;
    if (! on)
        return { baseText, baseDimText, baseAccentA, baseAccentB };
    return { highlight, juce::Colour (0xFFF6F6F6), fenkContrastDerivation (baseAccentA, 0.6896551f, 1.1f),
             fenkContrastDerivation (baseAccentB, 0.5405405f, 1.3f) };
}

void fenkSetHighContrast (bool on)
{
    using namespace fenkpalette;
    highContrast = on;
    // The array order must match the four assignments below.
    const auto colours = fenkSwitchableColoursFor (on);
    text = colours[0];
    dimText = colours[1];
    accentA = colours[2];
    accentB = colours[3];
}
