// The embedded fonts reach every text the program draws: the base font and
// its bold, the Verdana stand-in, JUCE's default font (while a
// FenkLookAndFeel lives) and the display font.
#include "ui/foundation/FenkEmbeddedFonts.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The tests compare typeface pointers with these, so a match means the very same face object and
// not just one with an equal name.
const FenkFontFaces& faces() { return fenkEmbeddedFaces(); }

// Draws the text in white on transparent and counts the lit pixels.
int litPixels (const juce::Font& font, const juce::String& text = "Fenk 123")
{
    auto image = fenkuitest::blankImage (160, 40);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    }
    // Any alpha above 0 counts, so the soft edges of the glyphs are included. A blank result gives
    // 0.
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return lit;
}

// Draws the same text with both fonts and compares every pixel without tolerance, so face, height
// and kerning must all agree. Two blank images count as equal too, so a true result does not by
// itself show that anything was drawn.
bool sameGlyphs (const juce::Font& a, const juce::Font& b)
{
    auto draw = [] (const juce::Font& font) {
        auto image = fenkuitest::blankImage (160, 40);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Fenk 123", image.getBounds(), juce::Justification::centredLeft, false);
        return image;
    };
    const auto x = draw (a), y = draw (b);
    for (int j = 0; j < x.getHeight(); ++j)
        for (int i = 0; i < x.getWidth(); ++i)
            if (x.getPixelAt (i, j) != y.getPixelAt (i, j))
                return false;
    return true;
}

// Builds the font straight from the typeface, without a lookup by name, which makes it the
// reference for fonts that were found by name.
juce::Font onFace (const juce::Typeface::Ptr& face, float height)
{
    juce::Font font (face);
    font.setHeight (height);
    return font;
}
} // namespace

TEST (FenkEmbeddedFonts, TheThreeFacesLoadFromTheResources)
{
    // These have to be assertions that stop the test, as the lines after them dereference the
    // faces.
    ASSERT_NE (faces().sans, nullptr);
    ASSERT_NE (faces().sansBold, nullptr);
    ASSERT_NE (faces().display, nullptr);
    EXPECT_EQ (faces().sans->getName(), "DejaVu Sans");
    EXPECT_EQ (faces().sansBold->getName(), "DejaVu Sans");
    // The regular and the bold face share one family name, so the style is what tells them apart.
    EXPECT_EQ (faces().sansBold->getStyle(), "Bold");
    EXPECT_EQ (faces().display->getName(), "Jost");
    EXPECT_EQ (faces().display->getStyle(), "Medium");
    EXPECT_EQ (fenkBaseTypefaceName(), "DejaVu Sans");
}

TEST (FenkEmbeddedFonts, BaseFontsDrawTheEmbeddedGlyphsWithAndWithoutALookAndFeel)
{
    // Verdana is not installed here; nothing may depend on it.
    const auto check = [] (const char* when) {
        EXPECT_EQ (fenkVerdanaFont (12.0f, juce::Font::plain).getTypefacePtr(), faces().sans) << when;
        EXPECT_EQ (fenkVerdanaFont (12.0f, juce::Font::bold).getTypefacePtr(), faces().sansBold) << when;
        EXPECT_EQ (FenkLookAndFeel::getBaseFont().getTypefacePtr(), faces().sans) << when;
        // A correct typeface pointer does not prove that glyphs come out. The image has 160 * 40 =
        // 6400 pixels, and more than 50 lit ones show that text was drawn.
        EXPECT_GT (litPixels (fenkVerdanaFont (14.0f, juce::Font::plain)), 50) << when;
        EXPECT_GT (litPixels (FenkLookAndFeel::getBaseFont().withHeight (14.0f)), 50) << when;
        EXPECT_TRUE (sameGlyphs (fenkVerdanaFont (14.0f, juce::Font::bold), onFace (faces().sansBold, 14.0f))) << when;
    };
    // This must run before the look-and-feel below is created: the fonts have to reach the
    // embedded faces without the name lookup that a living FenkLookAndFeel provides.
    check ("without a look-and-feel");

    FenkLookAndFeel lnf;
    check ("with a look-and-feel");
    // Making the base font bold has to switch to the embedded bold face, not keep the regular one.
    EXPECT_EQ (FenkLookAndFeel::getBaseFont().boldened().getTypefacePtr(), faces().sansBold);
    // The base font carries extra kerning, which the reference font needs as well. The factor is a
    // share of the height, so at 14 it adds 0.08 * 14 = 1.12 pixels per character, and without it
    // the images would differ.
    EXPECT_TRUE (sameGlyphs (FenkLookAndFeel::getBaseFont().withHeight (14.0f).boldened(),
                             onFace (faces().sansBold, 14.0f).withExtraKerningFactor (0.08f)));
}

TEST (FenkEmbeddedFonts, WhileALookAndFeelLivesJuceResolvesTheProgramsNames)
{
    {
        // Two are alive together so that one can be asked directly further down; both are gone at
        // the end of this scope, which the checks after it depend on.
        FenkLookAndFeel first, second;
        // JUCE asks its default look-and-feel for the typeface of a font that is known only by
        // name, so the resolver has to sit there to reach text drawn outside any component.
        EXPECT_NE (dynamic_cast<FenkFontResolver*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        // JUCE's default font, "Verdana" and the base family, plain and bold.
        for (const auto& name : { juce::Font::getDefaultSansSerifFontName(), juce::String ("Verdana"),
                                  fenkBaseTypefaceName() })
        {
            EXPECT_EQ (juce::Font (name, 13.0f, juce::Font::plain).getTypefacePtr(), faces().sans) << name;
            EXPECT_EQ (juce::Font (name, 13.0f, juce::Font::bold).getTypefacePtr(), faces().sansBold) << name;
        }
        // Fonts built without a name carry JUCE's default sans-serif name and so take the same
        // path as the first name in the loop.
        EXPECT_EQ (juce::Font (13.0f).getTypefacePtr(), faces().sans);
        EXPECT_EQ (juce::Font().getTypefacePtr(), faces().sans);
        EXPECT_GT (litPixels (juce::Font (14.0f)), 50);
        EXPECT_TRUE (sameGlyphs (juce::Font (14.0f), onFace (faces().sans, 14.0f)));

        // The display face, through the look-and-feel and by its family name.
        EXPECT_EQ (first.displayTypeface, faces().display);
        EXPECT_EQ (first.getDisplayFont (14.0f).getTypefacePtr(), faces().display);
        EXPECT_FLOAT_EQ (first.getDisplayFont (14.0f).getExtraKerningFactor(), 0.08f);
        // The style is passed as a string here, because Medium cannot be expressed with the plain
        // and bold flags.
        EXPECT_EQ (juce::Font ("Jost", "Medium", 14.0f).getTypefacePtr(), faces().display);
        EXPECT_GT (litPixels (first.getDisplayFont (14.0f)), 50);
        EXPECT_FALSE (sameGlyphs (first.getDisplayFont (14.0f), onFace (faces().sans, 14.0f)));

        // A component's own look-and-feel answers the same.
        EXPECT_EQ (second.getTypefaceForFont (juce::Font ("Verdana", 13.0f, juce::Font::plain)), faces().sans);
        EXPECT_EQ (second.getTypefaceForFont (juce::Font (13.0f, juce::Font::bold)), faces().sansBold);
    }
    // The last look-and-feel gone, JUCE's own default is back and other text
    // still draws (with the system's face).
    EXPECT_EQ (dynamic_cast<FenkFontResolver*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_GT (litPixels (juce::Font (14.0f)), 50);
}

TEST (FenkEmbeddedFonts, UnusableFontDataFallsBackToTheSystemFace)
{
    const char garbage[] = "not a font at all, just some bytes";
    // Three kinds of bad input follow: bytes that are no font, a null pointer with a non-zero
    // size, and a valid pointer with size 0. Each must give a null face.
    EXPECT_EQ (fenkTypefaceFromData (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (fenkTypefaceFromData (nullptr, 100), nullptr);
    EXPECT_EQ (fenkTypefaceFromData (garbage, 0), nullptr);

    // Without embedded faces no name is mapped, and "Verdana" turns into the
    // system's sans-serif face, which draws.
    const FenkFontFaces none;
    const juce::Font verdana ("Verdana", 14.0f, juce::Font::bold);
    EXPECT_EQ (fenkEmbeddedFaceFor (verdana, none), nullptr);
    EXPECT_EQ (fenkEmbeddedFaceFor (juce::Font (14.0f), none), nullptr);
    // Only the family name is replaced; bold and the height of 14 have to carry over from the font
    // that was asked for.
    const auto fallback = fenkSystemFallbackFont (verdana);
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (fallback.isBold());
    EXPECT_FLOAT_EQ (fallback.getHeight(), 14.0f);
    EXPECT_GT (litPixels (fallback), 50);
    // Other families are left to the system.
    EXPECT_EQ (fenkSystemFallbackFont (juce::Font ("Liberation Mono", 9.0f, 0)).getTypefaceName(), "Liberation Mono");
    // Even with the embedded faces present, a family the program does not map gives null.
    EXPECT_EQ (fenkEmbeddedFaceFor (juce::Font ("Liberation Mono", 9.0f, 0), faces()), nullptr);

    // A look-and-feel whose display face failed uses the base face.
    FenkLookAndFeel lnf;
    // Clearing the member affects this one instance only; the shared set of faces stays as it is,
    // so the base face is still there to fall back on.
    lnf.displayTypeface = nullptr;
    EXPECT_EQ (lnf.getDisplayFont (12.0f).getTypefacePtr(), faces().sans);
}

TEST (FenkEmbeddedFonts, GlyphButtonsInAnAlertTakeTheirOwnHeight)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    const float savedScale = fenkDialogScale;
    // The expected heights are stated for a dialog scale of 1, so the scale is pinned here and put
    // back on the last line.
    fenkDialogScale = 1.0f;
    FenkLookAndFeel lnf;
    juce::AlertWindow alert ("Fenk test", "A message.", juce::MessageBoxIconType::NoIcon);
    alert.addButton ("OK", 1);
    juce::TextButton* ok = nullptr;
    // The loop would keep the last text button it meets; the alert has just one, the OK button
    // added above.
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            ok = b;
    ASSERT_NE (ok, nullptr);

    // The look-and-feel is asked directly, without being set on the alert. An ordinary button in
    // an alert gets height 14, although the button height passed in is 30.
    const auto plain = lnf.getTextButtonFont (*ok, 30);
    EXPECT_FLOAT_EQ (plain.getHeight(), 14.0f);
    EXPECT_FALSE (plain.isBold());

    // With this property the same button gets a bold font of the stored height, here 22, in place
    // of the plain 14. It is read when the font is asked for, so setting it after the button was
    // created is enough.
    ok->getProperties().set ("glyphFontHeight", 22);
    const auto glyph = lnf.getTextButtonFont (*ok, 30);
    EXPECT_FLOAT_EQ (glyph.getHeight(), 22.0f);
    EXPECT_TRUE (glyph.isBold());
    EXPECT_FLOAT_EQ (glyph.getExtraKerningFactor(), 0.08f);
    // Bold has to mean the embedded bold face itself, as isBold alone would not show which face is
    // used.
    EXPECT_EQ (glyph.getTypefacePtr(), faces().sansBold);
    fenkDialogScale = savedScale;
}
