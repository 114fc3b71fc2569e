/*
 * Checks the colours and fonts of the user interface against exact values. The palette and the
 * dialog scale are global state, so tests that change them hold a guard that puts them back for
 * the tests that follow. A FenkLookAndFeel copies palette colours into its own colour table when
 * its scheme is applied, and its fonts are checked both directly and through the component tree.
 */
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <gtest/gtest.h>

namespace
{
// Its destructor also runs when a failed ASSERT leaves the test early, so high contrast does not
// leak into the next test.
struct HighContrastGuard
{
    ~HighContrastGuard() { fenkSetHighContrast (false); }
};

struct DialogScaleGuard
{
    // Takes the value at construction, so the guard has to be declared before the test assigns a
    // new scale.
    float saved = fenkDialogScale;
    ~DialogScaleGuard() { fenkDialogScale = saved; }
};

juce::uint32 argb (juce::Colour c) { return c.getARGB(); }
} // namespace

TEST (FenkPalette, HighContrastDerivesTheAccentsAndRestoresTheBaseColours)
{
    HighContrastGuard guard;
    fenkSetHighContrast (true);
    EXPECT_TRUE (fenkpalette::highContrast);
    EXPECT_EQ (argb (fenkpalette::text), 0xFFFFFFFFu);
    EXPECT_EQ (argb (fenkpalette::dimText), 0xFFF6F6F6u);
    // The factor is the share of the distance to white that is kept. Red 180 lies 75 below 255;
    // 0.69 of that is about 52, which gives 203, or 0xCB.
    EXPECT_EQ (argb (fenkTowardsWhite (fenkpalette::baseAccentA, 0.6896551f)), 0xFFCBFF92u);
    EXPECT_EQ (argb (fenkTowardsWhite (fenkpalette::baseAccentB, 0.5405405f)), 0xFFE5B1FFu);
    // The accents themselves move less far than the two mixes above: red goes from 180 to 198,
    // keeping 57 of its 75 steps.
    EXPECT_EQ (argb (fenkpalette::accentA), 0xFFC6FF87u);
    EXPECT_EQ (argb (fenkpalette::accentB), 0xFFDD9AFFu);
    // The effect colours keep the start-up accents.
    EXPECT_EQ (argb (fenkpalette::fxColours[0]), 0xFFB4FF61u);
    EXPECT_EQ (argb (fenkpalette::fxColours[2]), 0xFFCF70FFu);

    fenkSetHighContrast (false);
    EXPECT_FALSE (fenkpalette::highContrast);
    EXPECT_EQ (argb (fenkpalette::text), 0xFFF7F7F7u);
    EXPECT_EQ (argb (fenkpalette::dimText), 0xFFB4B4B4u);
    EXPECT_EQ (argb (fenkpalette::accentA), 0xFFB4FF61u);
    EXPECT_EQ (argb (fenkpalette::accentB), 0xFFCF70FFu);
}

TEST (FenkPalette, AlphaScalingRoundsAndCaps)
{
    const juce::Colour green (0xFFB4FF61);
    // 255 * 0.28 = 71.4 gives 71; scaling that by 0.6 gives 42.6, which rounds up to 43 where
    // cutting off would give 42.
    EXPECT_EQ (fenkScaleAlpha (green, 0.28f).getAlpha(), 71);
    EXPECT_EQ (fenkScaleAlpha (fenkScaleAlpha (green, 0.28f), 0.6f).getAlpha(), 43);
    // 128 * 3 = 384 is capped at 255; a negative or NaN factor ends at 0.
    EXPECT_EQ (fenkScaleAlpha (juce::Colour (0x80FFFFFF), 3.0f).getAlpha(), 255);
    EXPECT_EQ (fenkScaleAlpha (green, -1.0f).getAlpha(), 0);
    EXPECT_EQ (fenkScaleAlpha (green, std::numeric_limits<float>::quiet_NaN()).getAlpha(), 0);
}

TEST (FenkLookAndFeelScheme, AccentEntriesFollowTheAccentChoiceAtTheTimeOfTheCall)
{
    HighContrastGuard guard;
    FenkLookAndFeel primary;
    EXPECT_EQ (argb (primary.findColour (juce::PopupMenu::highlightedBackgroundColourId)), 0xFFB4FF61u);
    EXPECT_EQ (argb (primary.findColour (juce::Label::textColourId)), 0xFFB4B4B4u);
    EXPECT_EQ (argb (primary.findColour (juce::ComboBox::outlineColourId)), 0xFF333333u);
    EXPECT_EQ (argb (primary.findColour (juce::TextButton::textColourOnId)), 0xFF000000u);

    FenkLookAndFeel second;
    // Takes effect without a separate applyColourScheme call; the highlight entries use the same
    // accent at alpha 0x33, a fifth of full.
    second.enableSecondaryAccent();
    EXPECT_EQ (argb (second.findColour (juce::PopupMenu::highlightedBackgroundColourId)), 0xFFCF70FFu);
    EXPECT_EQ (argb (second.findColour (juce::TextEditor::focusedOutlineColourId)), 0xFFCF70FFu);
    EXPECT_EQ (argb (second.findColour (juce::TextEditor::highlightColourId)), 0x33CF70FFu);
    EXPECT_EQ (argb (second.findColour (juce::Slider::textBoxHighlightColourId)), 0x33CF70FFu);
    // The tooltip outline is accentB on both.
    EXPECT_EQ (argb (second.findColour (juce::TooltipWindow::outlineColourId)), 0x8CCF70FFu);
    EXPECT_EQ (argb (primary.findColour (juce::TooltipWindow::outlineColourId)), 0x8CCF70FFu);

    // A contrast switch reaches a look-and-feel only when its scheme is re-applied.
    fenkSetHighContrast (true);
    // Still the old accent, because findColour reads the entry stored at construction and not the
    // palette.
    EXPECT_EQ (argb (primary.findColour (juce::PopupMenu::highlightedBackgroundColourId)), 0xFFB4FF61u);
    primary.applyColourScheme();
    EXPECT_EQ (argb (primary.findColour (juce::PopupMenu::highlightedBackgroundColourId)), 0xFFC6FF87u);
    EXPECT_EQ (argb (primary.findColour (juce::PopupMenu::textColourId)), 0xFFFFFFFFu);
}

TEST (FenkLookAndFeelFonts, DisplayFontWithoutTypefaceClampsItsHeight)
{
    FenkLookAndFeel lnf;
    lnf.displayTypeface = nullptr; // as when the embedded face could not be loaded
    // Heights are held between 0.1 and 10000, and NaN falls to the lower end, so no unusable
    // height reaches the font.
    EXPECT_FLOAT_EQ (lnf.getDisplayFont (0.05f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (lnf.getDisplayFont (20000.0f).getHeight(), 10000.0f);
    EXPECT_FLOAT_EQ (lnf.getDisplayFont (std::numeric_limits<float>::quiet_NaN()).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (lnf.getDisplayFont (14.0f).getExtraKerningFactor(), 0.08f);
}

TEST (FenkLookAndFeelFonts, FontsFollowTheComponentsLookAndFeel)
{
    // Declared before the components, so it is destroyed after them.
    FenkLookAndFeel lnf;
    juce::Component parent, child, loose;
    parent.addChildComponent (child);
    parent.setLookAndFeel (&lnf);

    // The child has no look-and-feel of its own; the lookup climbs to the parent's, which shows in
    // the 0.08 kerning.
    const auto inherited = fenkUiFontFor (&child, 12.0f);
    EXPECT_FLOAT_EQ (inherited.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (inherited.getExtraKerningFactor(), 0.08f);

    // A precondition of the plain case: were the default a FenkLookAndFeel, the loose component
    // would get its kerning too.
    ASSERT_EQ (dynamic_cast<FenkLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    const auto plain = fenkUiFontFor (&loose, 12.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (plain.getExtraKerningFactor(), 0.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (fenkDisplayFontFor (&loose, 9.5f).getExtraKerningFactor(), 0.0f);

    parent.setLookAndFeel (nullptr);
}

TEST (FenkLookAndFeelFonts, TextButtonFontRules)
{
    DialogScaleGuard scale;
    fenkDialogScale = 1.5f;
    FenkLookAndFeel lnf;

    juce::TextButton loose ("OK");
    // A button outside an alert window ignores the dialog scale of 1.5 set above.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (loose, 30).getHeight(), 10.0f);

    // (Alert windows go on the desktop when built, so the alert case is not
    // exercised here; a glyph height wins over it.)
    loose.getProperties().set ("glyphFontHeight", 22);
    const auto glyph = lnf.getTextButtonFont (loose, 30);
    EXPECT_FLOAT_EQ (glyph.getHeight(), 22.0f);
    EXPECT_TRUE (glyph.isBold());
    EXPECT_FLOAT_EQ (fenkAlertButtonFont().getHeight(), 21.0f);

    EXPECT_EQ (lnf.getAlertWindowButtonHeight(), 54);
    fenkDialogScale = 5.0f;
    // Grows from 54 to 72 and not to the 180 that a scale of 5 would give in proportion, so large
    // scales are capped.
    EXPECT_EQ (lnf.getAlertWindowButtonHeight(), 72);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowTitleFont().getHeight(), 36.0f);
    fenkDialogScale = std::numeric_limits<float>::quiet_NaN();
    // A NaN scale still has to give a finite height, here half of the 54 at scale 1.5.
    EXPECT_EQ (lnf.getAlertWindowButtonHeight(), 27);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowFont().getHeight(), 13.0f);
}
