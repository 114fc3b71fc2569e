#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The process-wide palette every window draws with. Message thread only: the
// globals are plain values, written by the static initialisers and by
// fenkSetHighContrast.
namespace fenkpalette
{
extern const juce::Colour baseText;
extern const juce::Colour baseDimText;
extern const juce::Colour baseAccentA;
extern const juce::Colour baseAccentB;

// The switchable colours (HIGH CONTRAST rewrites them).
extern juce::Colour text;
extern juce::Colour dimText;
extern juce::Colour accentA;
extern juce::Colour accentB;

extern const juce::Colour background;
extern const juce::Colour field;
extern const juce::Colour highlight;
extern const juce::Colour shade;
extern const juce::Colour deepPanel;
extern const juce::Colour midGrey;

// Indexed by fenkfx::FxType; entries 0 and 2 hold the start-up accents and
// never follow HIGH CONTRAST.
extern juce::Colour fxColours[7];

extern bool highContrast;
} // namespace fenkpalette

// The editor's width / 900, stored on every resize; readers clamp it.
extern float fenkDialogScale;

// fenkDialogScale limited to 0.75..2.0.
float fenkClampedDialogScale() noexcept;

// Switches text, dimText, accentA and accentB and stores the flag. Callers
// re-apply the colour scheme of every live look-and-feel and repaint.
void fenkSetHighContrast (bool on);

// The four switchable colours (text, dimText, accentA, accentB) as
// fenkSetHighContrast (on) sets them, without setting them.
std::array<juce::Colour, 4> fenkSwitchableColoursFor (bool on);

// The colour with its alpha byte multiplied by f, rounded to nearest, capped
// at 255 (and not below 0).
juce::Colour fenkScaleAlpha (juce::Colour c, double f) noexcept;

// Each channel moved towards white: 255 - (255 - c) * k, truncated; alpha kept.
juce::Colour fenkTowardsWhite (juce::Colour c, float k) noexcept;

// The lightening and saturation boost of the HIGH CONTRAST accents.
juce::Colour fenkContrastDerivation (juce::Colour c, float k, float m) noexcept;
