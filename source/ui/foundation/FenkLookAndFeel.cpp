/*
 * Supplies the colours and fonts that JUCE's widgets ask a look-and-feel for. applyColourScheme
 * copies palette values into JUCE's colour IDs, while the font callbacks derive from getBaseFont
 * and let properties on the component override the height. Both the base font and the fallback of
 * the display font are built by fenkVerdanaFont from the embedded faces. The free functions at the
 * end offer these fonts to code that holds only a component pointer, null included, and still work
 * when that component uses some other look-and-feel.
 */
#include "ui/foundation/FenkLookAndFeel.h"

#include "ui/foundation/FenkTextFit.h"

#include "ui/foundation/FenkEmbeddedFonts.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

const juce::String& fenkBaseTypefaceName()
{
    // Worked out once, on the first call, and kept for the life of the process; the default sans
    // name stands in when no embedded face loaded.
    static const juce::String name = [] {
        const auto& sans = fenkEmbeddedFaces().sans;
        return sans != nullptr ? sans->getName() : juce::Font::getDefaultSansSerifFontName();
    }();
    return name;
}

FenkLookAndFeel::FenkLookAndFeel()
{
    applyColourScheme();
    // JUCE resolves fonts through its default look-and-feel, the resolver;
    // this one's getTypefaceForFont answers the same. No default sans name
    // is set here: setting one clears JUCE's typeface and glyph caches, and
    // every editor makes dozens of these.
    displayTypeface = fenkEmbeddedFaces().display;
}

FenkLookAndFeel::~FenkLookAndFeel()
{
    displayTypeface = nullptr;
    knobFrames.clear();
    knobWellImage = {};
}

juce::Colour FenkLookAndFeel::accent() const
{
    return secondaryAccent ? fenkpalette::accentB : fenkpalette::accentA;
}

void FenkLookAndFeel::enableSecondaryAccent()
{
    // The flag alone changes only what accent() returns; the colours already stored under JUCE's
    // IDs still hold the former accent until the scheme is applied again.
    secondaryAccent = true;
    applyColourScheme();
}

// setColour stores copies, so a change in the palette reaches widgets only when this runs again.
// Running it repeatedly is harmless, as each ID is simply overwritten.
void FenkLookAndFeel::applyColourScheme()
{
    using namespace fenkpalette;
    const auto a = accent();
    const juce::Colour outline (0xFF444444);
    // Alpha 0x33 is 51 of 255, a 20 % tint, faint enough that selected text keeps the ordinary
    // text colour below.
    const auto selection = a.withAlpha ((juce::uint8) 0x33);

    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, a);
    setColour (juce::PopupMenu::highlightedTextColourId, shade);
    setColour (juce::TooltipWindow::backgroundColourId, background);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, accentB.withAlpha ((juce::uint8) 0x8C));
    setColour (juce::AlertWindow::backgroundColourId, background);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, outline);
    setColour (juce::TextEditor::backgroundColourId, field);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, a);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::CaretComponent::caretColourId, text);
    setColour (juce::TextButton::buttonColourId, background);
    setColour (juce::TextButton::textColourOffId, dimText);
    setColour (juce::TextButton::textColourOnId, shade);
    setColour (juce::ComboBox::backgroundColourId, field);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF333333));
    setColour (juce::ScrollBar::thumbColourId, outline);
    setColour (juce::Label::textColourId, dimText);
}

juce::Font FenkLookAndFeel::getBaseFont()
{
    // The extra kerning is a proportion of the font's height, so callers that resize this font
    // with withHeight keep the same relative spacing.
    auto font = fenkVerdanaFont (10.0f, juce::Font::plain);
    font.setExtraKerningFactor (0.08f);
    return font;
}

juce::Font FenkLookAndFeel::getDisplayFont (float height) const
{
    if (displayTypeface != nullptr)
    {
        juce::Font font (displayTypeface);
        font.setHeight (height);
        font.setExtraKerningFactor (0.08f);
        return font;
    }
    // NaN counts as the smallest height.
    const float h = height > 0.1f ? std::min (height, 10000.0f) : 0.1f;
    // Only this fallback limits the height: 0 or -5 becomes 0.1 and 20000 becomes 10000, while the
    // display face above takes the height as given.
    auto font = fenkVerdanaFont (h, juce::Font::plain);
    font.setExtraKerningFactor (0.08f);
    return font;
}

juce::Typeface::Ptr FenkLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // JUCE asks its default look-and-feel (the resolver), not this one; code
    // that asks here directly gets the same answer.
    if (auto face = fenkEmbeddedFaceFor (font, fenkEmbeddedFaces()))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (fenkSystemFallbackFont (font));
}

// A label's "fkFontHeight" property (set where its text was fitted to its
// box) gives the base font at that height.
juce::Font FenkLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* height = label.getProperties().getVarPointer ("fkFontHeight"))
        return getBaseFont().withHeight ((float) (double) *height);
    return getBaseFont();
}
juce::Font FenkLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    auto* fit = box.getProperties().getVarPointer (fenkFitTextProperty);
    if (fit == nullptr || ! (bool) *fit)
        return getBaseFont();
    // One size for every item, the largest at which the widest one fits the
    // value's box (down to the smallest fitted size).
    const auto* arrow = box.getProperties().getVarPointer ("fkArrow");
    // Room for the text: a 100 px wide box leaves 74 with an arrow and 96 without, and a box
    // narrower than the margin leaves 0 rather than a negative width.
    const float room = (float) juce::jmax (0, box.getWidth() - (arrow != nullptr && (bool) *arrow ? 26 : 4));
    auto font = getBaseFont();
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        // Each item is fitted starting from the size reached so far, so the font only shrinks
        // along the loop and an item that already fits changes nothing. A box without items keeps
        // the base font.
        const auto f = fenktextfit::fittedFont (font, box.getItemText (i).trim(), room, 1000.0f);
        if (f.getHeight() < font.getHeight())
            font = f;
    }
    return font;
}
juce::Font FenkLookAndFeel::getPopupMenuFont() { return getBaseFont().withHeight (14.0f); }

juce::Font FenkLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // The order decides which height wins: a glyph height, drawn bold, comes before a fitted
    // height, and both come before the alert window's own button font.
    if (auto* height = button.getProperties().getVarPointer ("glyphFontHeight"))
        return getBaseFont().withHeight ((float) (double) *height).boldened();
    if (auto* height = button.getProperties().getVarPointer ("fkFontHeight"))
        return getBaseFont().withHeight ((float) (double) *height);
    if (button.findParentComponentOfClass<juce::AlertWindow>() != nullptr)
        return fenkAlertButtonFont();
    return getBaseFont();
}

juce::Font FenkLookAndFeel::getAlertWindowTitleFont()
{
    return getBaseFont().withHeight (18.0f * fenkClampedDialogScale()).boldened();
}

juce::Font FenkLookAndFeel::getAlertWindowMessageFont()
{
    return getBaseFont().withHeight (15.0f * fenkClampedDialogScale());
}

juce::Font FenkLookAndFeel::getAlertWindowFont() { return getBaseFont().withHeight (13.0f); }

int FenkLookAndFeel::getAlertWindowButtonHeight()
{
    // Scales by the same clamped factor as fenkAlertButtonFont, so button and text grow together:
    // at a factor of 1.5 the height is 54.
    return juce::roundToInt (36.0f * fenkClampedDialogScale());
}

juce::Font fenkVerdanaFont (float height, int styleFlags)
{
    // The font carries its embedded face, so it draws the same glyphs whether
    // or not the resolver is JUCE's default at the moment.
    const auto& faces = fenkEmbeddedFaces();
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    // Weight is chosen by picking a face, not by a style flag on the font; when there is no
    // embedded bold face, the regular one is used.
    const auto face = bold && faces.sansBold != nullptr ? faces.sansBold : faces.sans;
    // With no embedded face to carry, the font is looked up by name, and the style flags go along
    // unchanged.
    if (face == nullptr)
        return juce::Font (fenkBaseTypefaceName(), height, styleFlags);
    juce::Font font (face);
    font.setHeight (height);
    if ((styleFlags & juce::Font::italic) != 0)
        font.setItalic (true);
    if ((styleFlags & juce::Font::underlined) != 0)
        font.setUnderline (true);
    return font;
}

juce::LookAndFeel& fenkLookAndFeelOf (const juce::Component* c)
{
    return c != nullptr ? c->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
}

juce::Font fenkUiFontFor (const juce::Component* c, float height)
{
    // The base font brings its extra letter spacing along; under any other look-and-feel the same
    // face is returned without it.
    if (dynamic_cast<FenkLookAndFeel*> (&fenkLookAndFeelOf (c)) != nullptr)
        return FenkLookAndFeel::getBaseFont().withHeight (height);
    return fenkVerdanaFont (height, juce::Font::plain);
}

juce::Font fenkDisplayFontFor (const juce::Component* c, float height)
{
    // The display face belongs to the look-and-feel instance, so a component under another one
    // gets the plain sans face instead.
    if (auto* lnf = dynamic_cast<FenkLookAndFeel*> (&fenkLookAndFeelOf (c)))
        return lnf->getDisplayFont (height);
    return fenkVerdanaFont (height, juce::Font::plain);
}

juce::Font fenkAlertButtonFont()
{
    return FenkLookAndFeel::getBaseFont().withHeight (14.0f * fenkClampedDialogScale());
}
