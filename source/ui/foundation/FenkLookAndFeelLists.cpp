// FenkLookAndFeel: combo boxes, labels, menus, tooltips, alerts, text
// editors, table headers and file-browser rows.
#include "ui/foundation/FenkLookAndFeel.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkMenuText.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// A property that was never set reads as false, so arrow, fitted text and frosted editor are
// opt-in.
bool isTrueProperty (const juce::Component& c, const char* name)
{
    if (auto* v = c.getProperties().getVarPointer (name))
        return (bool) *v;
    return false;
}

const juce::Colour darkTint (0xFF08090C);

// The list interface is not itself a component, hence the cast across to one. A list that is no
// component gets its colours from JUCE's default look-and-feel.
juce::Colour findListColour (juce::DirectoryContentsDisplayComponent& list, int colourId)
{
    if (auto* c = dynamic_cast<juce::Component*> (&list))
        return c->findColour (colourId);
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (colourId);
}

// The field backdrop plus a tinted frame when the skin is active, else the
// plain rounded fill.
void fillSkinAwareBox (juce::Graphics& g, juce::Component& c, int w, int h, juce::Colour bg)
{
    if (fenkcarapace::isSkinActiveFor (&c))
    {
        // The backdrop comes first because the frame is tinted over it. The saved state keeps what
        // drawing the frame changes in the context from reaching the caller.
        fenkcarapace::paintSkinnedBackdrop (g, &c, { 0, 0, w, h });
        juce::Graphics::ScopedSaveState saved (g);
        fenkcarapace::drawTintedFrame (g, { 0.0f, 0.0f, (float) w, (float) h }, 3.0f, bg, false, 1.0f);
        return;
    }
    g.setColour (bg);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
}

// The bitmap is the fallback for when paintSkinnedFrame reports that it painted nothing. The
// opacity is set first, since an alpha left by an earlier colour would make the image translucent.
void drawSkinArt (juce::Graphics& g, juce::Component& c, const juce::Image& image, int w, int h)
{
    if (! fenkcarapace::paintSkinnedFrame (g, &c, { 0, 0, w, h }, 3.0f, darkTint, false, 1.0f))
    {
        g.setOpacity (1.0f);
        g.drawImage (image, { 0.0f, 0.0f, (float) w, (float) h }, juce::RectanglePlacement::stretchToFit);
    }
}
} // namespace

//==============================================================================
juce::Path fenkComboArrowPath (int width, int height)
{
    // A triangle 9 wide and 5 high pointing down, centred vertically. In a box 100 by 24 its top
    // edge runs from 84.5 to 93.5 at y 9.5 and its tip is at 89, 14.5.
    const float w = (float) width;
    const float t = ((float) height - 5.0f) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (w - 15.5f, t, w - 6.5f, t, w - 11.0f, t + 5.0f);
    return arrow;
}

void fenkShowComboArrow (juce::ComboBox& box)
{
    // Has to be set before resized(), which makes JUCE call positionComboBoxText, where the
    // property is read.
    box.getProperties().set ("fkArrow", true);
    box.resized();   // the value's room ends before the arrow
    box.repaint();
}

// An empty caption takes an earlier one away: the drawing and the text position both test the
// string for being empty, not the property for being present.
void fenkSetComboCaption (juce::ComboBox& box, const juce::String& caption)
{
    box.getProperties().set ("fkCaption", caption);
    box.resized();   // the value moves below the caption
    box.repaint();
}

// Unset and cleared captions both come back as an empty string, so callers need one test.
juce::String fenkComboCaption (const juce::ComboBox& box)
{
    if (auto* v = box.getProperties().getVarPointer ("fkCaption"))
        return v->toString();
    return {};
}

juce::Rectangle<int> fenkComboCaptionArea (const juce::ComboBox& box)
{
    // The arrow begins 15.5 px from the right edge, so 22 px on top of the 4 px margin keep the
    // caption clear of it. A box 100 wide gives a strip from 4 to 96 without an arrow and from 4
    // to 74 with one.
    const int arrow = isTrueProperty (box, "fkArrow") ? 22 : 0;
    return { 4, 1, juce::jmax (0, box.getWidth() - 8 - arrow), 9 };
}

namespace
{
// Called last by drawComboBox on both of its routes, because the face would cover a caption drawn
// earlier.
void drawComboCaption (juce::Graphics& g, juce::ComboBox& box)
{
    const auto caption = fenkComboCaption (box);
    if (caption.isEmpty())
        return;
    const float f = fenkDisabledOpacity (&box) * fenkcarapace::panelAlphaFor (&box);
    const auto bg = box.findColour (juce::ComboBox::backgroundColourId);
    const auto colour = fenkScaleAlpha (fenkpalette::dimText, f);
    // With an opaque background the contrast is judged against that colour; a translucent one does
    // not tell what is seen behind the text, so the panel is assumed instead.
    g.setColour (bg.isOpaque() ? fenklegible::onFace (colour, bg) : fenklegible::onPanel (colour));
    g.setFont (fenklegible::legible (fenkUiFontFor (&box, fenkComboCaptionHeight)));
    fenkui::drawFittedText (g, caption, fenkComboCaptionArea (box), juce::Justification::centred, 1, 1.0f);
}
} // namespace

void fenkDrawComboArrow (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    // Callers may call this for any box, as it does nothing unless fenkShowComboArrow has set the
    // property.
    if (! isTrueProperty (box, "fkArrow"))
        return;
    const float f = fenkDisabledOpacity (&box) * fenkcarapace::panelAlphaFor (&box);
    g.setColour (fenkScaleAlpha (box.findColour (juce::ComboBox::arrowColourId), f));
    g.fillPath (fenkComboArrowPath (width, height));
}

// JUCE's button rectangle and pressed state are ignored; the arrow's place comes from the box's
// size. The value is not drawn here: it belongs to the box's child label, which is painted
// afterwards through drawLabel.
void FenkLookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool, int, int, int, int, juce::ComboBox& box)
{
    auto image = fenkSkinImageFor (&box);
    if (image.isValid())
    {
        // This route ends without fenkDrawComboArrow, so a box with art shows no separate arrow
        // even when fkArrow is set.
        drawSkinArt (g, box, image, w, h);
        drawComboCaption (g, box);
        return;
    }
    const auto bg = box.findColour (juce::ComboBox::backgroundColourId);
    // A transparent background takes the plain route even under the skin, so such a box gets
    // neither backdrop nor frame, just its outline.
    if (! bg.isTransparent() && fenkcarapace::isSkinActiveFor (&box))
    {
        fillSkinAwareBox (g, box, w, h, bg);
    }
    else
    {
        g.setColour (bg);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 3.0f, 0.7f);
    }
    fenkDrawComboArrow (g, w, h, box);
    drawComboCaption (g, box);
}

// Runs when the box is resized, which is why the functions that set the arrow and the caption call
// resized().
void FenkLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    const int top = fenkComboCaption (box).isNotEmpty() ? 9 : 1;
    // The value is centred: its whole box is room for the text.
    label.setBorderSize ({ 1, 0, 1, 0 });
    // A box 100 by 30 gives the label 96 by 28 at y 1; with a caption and an arrow it is 74 by 20
    // at y 9. The height stops at zero for a box lower than the caption.
    label.setBounds (2, top, isTrueProperty (box, "fkArrow") ? w - 26 : w - 4, juce::jmax (0, h - top - 1));
    label.setFont (getComboBoxFont (box));
}

// The label's bounds are in the box's coordinates, which this context uses too, so the placeholder
// appears where the value would.
void FenkLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (fenkScaleAlpha (box.findColour (juce::ComboBox::textColourId), fenkcarapace::panelAlphaFor (&box)));
    g.setFont (getComboBoxFont (box));
    fenkui::drawFittedText (g, box.getTextWhenNothingSelected(), label.getBounds(), juce::Justification::centred, 1, 1.0f);
}

// The parent decides the treatment: a slider's label gets art, the display font and fitted text, a
// combo box's label gets the box's font, and other labels keep their own font and justification.
void FenkLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth(), h = label.getHeight();
    auto* parent = label.getParentComponent();
    auto* slider = dynamic_cast<juce::Slider*> (parent);
    auto* combo = dynamic_cast<juce::ComboBox*> (parent);

    juce::Image art;
    if (slider != nullptr)
    {
        // The slider's own art comes first, then the general "value" art. Labels outside sliders
        // skip this and use their background colour.
        art = fenkSkinImageFor (slider);
        if (! art.isValid())
            art = fenkSkinImageForKey ("value");
    }
    if (art.isValid())
    {
        drawSkinArt (g, label, art, w, h);
    }
    else
    {
        const auto bg = label.findColour (juce::Label::backgroundColourId);
        if (! bg.isTransparent())
            fillSkinAwareBox (g, label, w, h, bg);
    }

    // While the label is edited its text editor shows the text, and drawing it here as well would
    // put two copies on top of each other. The face above is still painted.
    if (label.isBeingEdited())
        return;

    auto font = getLabelFont (label);
    auto justification = label.getJustificationType();
    // The parent cases below override this, so the component ID matters just for labels outside
    // combo boxes and sliders.
    if (label.getComponentID() == "num")
        font = getDisplayFont (14.0f);
    if (combo != nullptr)
    {
        font = getComboBoxFont (*combo);
        justification = juce::Justification::centred;
    }
    else if (slider != nullptr)
    {
        font = getDisplayFont (14.0f);
        justification = juce::Justification::centred;
    }

    const float f = fenkDisabledOpacity (&label) * fenkcarapace::panelAlphaFor (&label);
    auto colour = fenkScaleAlpha (label.findColour (juce::Label::textColourId), f);
    // The text of a control (a knob's value, a stepper's digits) stands out
    // from its face by the clickable minimum in every look; under HIGH
    // CONTRAST every text, a disabled one too, by the HIGH CONTRAST one. The
    // face is the label's own fill, else the panel it sits on.
    {
        const auto bg = label.findColour (juce::Label::backgroundColourId);
        // A translucent fill does not count as the label's own face, because what shows through it
        // is unknown here. Art does, whatever the background colour is.
        const bool ownFace = art.isValid() || bg.isOpaque();
        const auto face = art.isValid() ? fenklegible::faceOfArt (art) : bg;
        // Controls first get the clickable minimum, judged against the background colour where
        // they have no face of their own. The next step then works on that result, so the order
        // matters.
        if ((slider != nullptr || combo != nullptr) && label.isEnabled())
            colour = fenklegible::readableOn (colour, ownFace ? face : fenkpalette::background,
                                              fenklegible::minimumContrast);
        colour = ownFace ? fenklegible::onFace (colour, face) : fenklegible::onPanel (colour);
    }
    g.setColour (colour);
    g.setFont (font);
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // Captions that ask for it, and knob values: smaller rather than squeezed;
    // a caption written on two lines keeps both.
    if (isTrueProperty (label, fenkFitTextProperty) || slider != nullptr)
    {
        fenktextfit::draw (g, label.getText(), font, area, justification, fenktextfit::explicitLines (label.getText()));
        return;
    }
    fenkui::drawFittedText (g, label.getText(), area, justification, 1, label.getMinimumHorizontalScale());
}

//==============================================================================
void FenkLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0xFF444444));
    g.drawRect (0, 0, w, h, 1);
}

// A standard height of 22 gives 22 px rows and separators 50 by 2. The width is that of the text
// plus two row heights, 44 px here, for what stands on either side of the text.
void FenkLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                 int& idealWidth, int& idealHeight)
{
    const int H = std::max (standardHeight, 22);
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = H / 10;
        return;
    }
    auto font = getPopupMenuFont();
    // The font is limited to the row height over 1.3, about 16.9 px for a row of 22, so that an
    // oversized menu font does not widen the menu.
    if (font.getHeight() > (float) H / 1.3f)
        font.setHeight ((float) H / 1.3f);
    idealHeight = H;
    // Measured on the converted text, because drawPopupMenuItem draws that one; the raw text could
    // have another width and be cut.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (fenkUpperMenuText (text))) + 2 * H;
}

void FenkLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The icon's help text serves as a marker. An item carrying one of these two names has its
    // icon withheld from JUCE and gets a coloured dot in that place instead.
    const auto help = icon != nullptr ? icon->getHelpText() : juce::String();
    const bool updateDot = help == "fenkUpdateDot";
    const bool tuningDot = help == "fenkTuningDot";
    const bool dot = updateDot || tuningDot;

    // The tick is drawn here rather than by JUCE, whose tick fills its box
    // up to where the text begins: ours keeps the left part of the box, so
    // a gap of two fifths of it stands between tick and text.
    const bool ownTick = isTicked && ! isSeparator && icon == nullptr;
    // JUCE draws the row, its highlight and the text first, since the tick and dot go on top. It
    // reserves the icon's room even when told of no tick, so the text does not move.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked && ! ownTick,
                                             hasSubMenu, fenkUpperMenuText (text), shortcutKeyText,
                                             dot ? nullptr : icon, textColour);
    if (ownTick)
    {
        // The box JUCE's layout keeps for an icon or tick: the row less a
        // 1 px border and a side inset, as wide as the largest font fits tall.
        auto r = area.reduced (1);
        r.reduce (std::min (5, area.getWidth() / 20), 0);
        // For a row 200 by 22: 1 px border, inset 5, then 20 / 1.3 rounded gives a box 15 wide
        // from x 6 to 21. This has to follow JUCE's layout, or the tick would drift from the text.
        const auto box = r.removeFromLeft (juce::roundToInt ((float) r.getHeight() / 1.3f)).toFloat();
        const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        // On an active highlighted row the highlight's text colour wins over the item's own; an
        // inactive row shows its colour at half alpha, highlighted or not.
        g.setColour (isHighlighted && isActive ? findColour (juce::PopupMenu::highlightedTextColourId)
                                               : colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        const auto tick = getTickShape (1.0f);
        // The tick keeps its proportions within the left three fifths, 9 of 15 px in that example.
        g.fillPath (tick, tick.getTransformToScaleToFit (box.withWidth (box.getWidth() * 0.6f), true));
    }
    if (! dot || isSeparator)
        return;

    // The same icon box as for the tick, worked out again with limits for tiny rows. A row 22 high
    // gives h2 = 20, m = 15.38 and a box 15 wide, so the dot's centre is 13.5 px from the row's
    // left edge.
    const int h2 = area.getHeight() < 3 ? 0 : area.getHeight() - 2;
    const float m = (float) h2 / 1.3f;
    const int inset = std::min (area.getWidth() / 20, 5);
    const float left = (float) (area.getX() + inset + 1);
    const float box = std::min ((float) std::max (0, area.getWidth() - 2 - 2 * inset), (float) juce::roundToInt (m));
    // The diameter follows the menu font but is capped by the row, at about 6.6 px for a row of
    // 22.
    const float d = std::min (m, getPopupMenuFont().getHeight()) * 0.42857143f;
    const juce::Point<float> centre (left + box / 2.0f, (float) (area.getY() + 1) + (float) h2 / 2.0f);

    // On a highlighted active row the update dot turns dark and drops its halo. The tuning dot
    // keeps accentB and its halo in every state.
    const bool onHighlight = updateDot && isHighlighted && isActive;
    if (! onHighlight)
    {
        const float halo = 1.5f * d;
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x8C));
        g.fillEllipse (centre.x - halo / 2.0f, centre.y - halo / 2.0f, halo, halo);
    }
    g.setColour (onHighlight ? fenkpalette::shade : (updateDot ? fenkpalette::accentA : fenkpalette::accentB));
    g.fillEllipse (centre.x - d / 2.0f, centre.y - d / 2.0f, d, d);
}

//==============================================================================
juce::TextLayout fenkLayoutTooltipText (const juce::String& text, juce::Colour colour)
{
    // Used for both measuring and drawing a tooltip; if the two laid the text out differently, it
    // would not fit the window. Lines wrap at 300 px and the height is practically unlimited. The
    // colour has no effect on the size.
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, fenkVerdanaFont (14.0f, juce::Font::plain), colour);
    juce::TextLayout layout;
    layout.createLayout (s, 300.0f, 10000000.0f);
    return layout;
}

juce::Rectangle<int> FenkLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> p,
                                                        juce::Rectangle<int> parentArea)
{
    const auto layout = fenkLayoutTooltipText (tipText, fenkpalette::text);
    // The 18 px are the 9 px margin on both sides, the same 9 at which drawTooltip places the
    // text.
    const int w = (int) std::ceil (layout.getWidth()) + 18;
    const int h = (int) std::ceil (layout.getHeight()) + 18;
    // The tip opens towards the middle of the parent area. In an area from 0 to 1000, a tip 200
    // wide goes to x 588 for a pointer at 800 and to x 224 for a pointer at 200.
    const int x = p.x > parentArea.getCentreX() ? p.x - w - 12 : p.x + 24;
    const int y = p.y > parentArea.getCentreY() ? p.y - h - 6 : p.y + 6;
    // Near an edge the tip is moved back inside, and one larger than the area is cut down to it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void FenkLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int w, int h)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (0, w - 1), (float) std::max (0, h - 1), 4.0f, 1.0f);
    const auto layout = fenkLayoutTooltipText (text, findColour (juce::TooltipWindow::textColourId));
    fenkui::drawLayout (g, layout, text, { 9.0f, 9.0f, layout.getWidth(), layout.getHeight() });
}

//==============================================================================
juce::Array<int> FenkLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&,
                                                           const juce::Array<juce::TextButton*>& buttons)
{
    const float s = fenkClampedDialogScale();
    const auto font = getBaseFont().withHeight (14.0f * s);
    // All buttons share the width of the widest, at least 72 px before scaling. At scale 1 a text
    // of 50 px gives 82, one of 30 px stays at 72.
    int width = juce::roundToInt (72.0f * s);
    for (auto* b : buttons)
        if (b != nullptr)
            width = std::max (width, juce::roundToInt (32.0f * s)
                                         + (int) std::ceil (font.getStringWidthFloat (b->getButtonText())));
    juce::Array<int> widths;
    // Null entries are skipped when measuring but still get a width, since the result must match
    // the buttons index by index.
    for (int i = 0; i < buttons.size(); ++i)
        widths.add (width);
    return widths;
}

// Under the skin the box is drawn from back to front: panel, dark veil, outline, message. The text
// area JUCE passes in is then unused, as the message gets a place of its own.
void FenkLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                    juce::TextLayout& textLayout)
{
    if (! fenkcarapace::isSkinActiveFor (&alert))
    {
        juce::LookAndFeel_V4::drawAlertBox (g, alert, textArea, textLayout);
        return;
    }
    const int w = alert.getWidth(), h = alert.getHeight();
    if (! fenkcarapace::paintSkinnedPanel (g, &alert, { 0, 0, w, h }))
        g.fillAll (fenkpalette::background);
    g.setColour (juce::Colour (0x4C08090C));
    g.fillRect (0, 0, w, h);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);

    // A copy, because the caller's layout is passed by reference and recolouring its runs would
    // change it. The runs carry their own colours, so setting the context's colour would not
    // affect them.
    juce::TextLayout layout (textLayout);
    const auto textColour = alert.findColour (juce::AlertWindow::textColourId);
    for (int i = 0; i < layout.getNumLines(); ++i)
        for (auto* run : layout.getLine (i).runs)
            if (run != nullptr)
                run->colour = textColour;
    const int wide = w < 3 ? 0 : w - 2;
    const int high = h < 3 ? 0 : h - 2;
    // The message starts 30 px from the top and keeps clear of the button row. With a height of
    // 200 and buttons 30 high it gets 198 - 30 - 20 = 148 px and ends at 178.
    fenkui::drawLayout (g, layout, {}, juce::Rectangle<int> (1, 30, wide, high - getAlertWindowButtonHeight() - 20).toFloat());
}

void FenkLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor& editor)
{
    // The frame is tried only for editors that ask for it; when it could not be painted, the plain
    // background below still applies.
    if (isTrueProperty (editor, "fkFrost")
        && fenkcarapace::paintSkinnedFrame (g, &editor, { 0, 0, w, h }, 3.0f, darkTint, true, 1.0f))
        return;
    const auto bg = editor.findColour (juce::TextEditor::backgroundColourId);
    // An editor directly inside an alert gets its fill plus a single line along the bottom edge;
    // elsewhere the fill alone is drawn.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        g.fillAll (bg);
        return;
    }
    g.setColour (bg);
    g.fillRect (0, 0, w, h);
    if (w > 0)
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.fillRect (0, h - 1, w, 1);
    }
}

//==============================================================================
void FenkLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const int w = header.getWidth(), h = header.getHeight();
    // Remembered, as the column lines below need a colour to match whichever background was
    // painted.
    const bool skinned = fenkcarapace::paintSkinnedFrame (g, &header, { 0, 0, w, h }, 0.0f, darkTint, false, 1.0f);
    if (! skinned)
        g.fillAll (fenkpalette::field);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x59));
    // The strip is one pixel high, or nothing when the header has no height.
    g.fillRect (0, h - std::min (h, 1), w, std::min (h, 1));

    g.setColour (skinned ? fenkpalette::highlight.withAlpha ((juce::uint8) 0x1A)
                         : fenkTowardsWhite (fenkpalette::field, 0.89285713f));
    // Counts visible columns, which is also how getColumnPosition numbers them; counting hidden
    // ones would ask for positions that do not exist.
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto column = header.getColumnPosition (i);
        // A column of zero width gets no line rather than one drawn over its neighbour.
        const int lineWidth = std::min (column.getWidth(), 1);
        g.fillRect (column.getRight() - lineWidth, 0, lineWidth, h);
    }
}

void FenkLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                             const juce::String& name, int, int width, int height, bool mouseOver,
                                             bool mouseDown, int flags)
{
    if (mouseDown || mouseOver)
    {
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) (mouseDown ? 0x2E : 0x14)));
        g.fillRect (0, 0, width, height);
    }
    const float B = fenkcarapace::panelAlphaFor (&header);
    juce::Rectangle<int> textArea (4, 0, std::max (0, width - 8), height);
    const bool forwards = (flags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (flags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        // The arrow's room is taken from the text area before the name is drawn, so a long name
        // cannot run beneath it. For a column 100 by 24, a is 12, the name keeps 80 px from x 4,
        // and the arrow's box is 8 by 20 at x 86.
        const int a = std::min (textArea.getWidth(), height / 2);
        textArea.removeFromRight (a);
        juce::Path triangle;
        // With y growing downwards, the negative tip points up for forwards sorting and the
        // positive one points down for backwards. Only the shape counts, as it is then scaled into
        // the box with its proportions kept.
        triangle.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        const juce::Rectangle<float> box ((float) (4 + textArea.getWidth() + 2), 2.0f, (float) std::max (0, a - 4),
                                          (float) std::max (0, height - 4));
        g.setColour (fenkScaleAlpha (fenkpalette::accentA, B));
        g.fillPath (triangle, triangle.getTransformToScaleToFit (box, true));
    }
    g.setColour (fenkScaleAlpha (fenkpalette::dimText, B));
    g.setFont (getBaseFont().withHeight (9.0f).boldened());
    fenkui::drawFittedText (g, name, textArea, juce::Justification::centredLeft, 1);
}

//==============================================================================
void FenkLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                          const juce::String& filename, juce::Image* icon,
                                          const juce::String& sizeText, const juce::String& dateText,
                                          bool isDirectory, bool selected, int index,
                                          juce::DirectoryContentsDisplayComponent& list)
{
    // Drawn the same way with and without the skin (JUCE's own row draws
    // size and date in dark grey, which vanishes on the selection colour).
    juce::ignoreUnused (file, index);
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    // The panel's alpha counts only under an active skin; otherwise icon and text are drawn at
    // full strength.
    const float B = fenkcarapace::isSkinActiveFor (listComponent) ? fenkcarapace::panelAlphaFor (listComponent) : 1.0f;
    if (selected)
        g.fillAll (findListColour (list, juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The icon column ends at 30, and the name starts at 32 in both layouts below.
    const juce::Rectangle<float> iconBox (2.0f, 2.0f, 28.0f, (float) (height - 4));
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    // A missing or invalid icon is replaced by the look-and-feel's folder or document image; when
    // that is null too, the column stays empty.
    if (icon != nullptr && icon->isValid())
    {
        g.setOpacity (B);
        g.drawImage (*icon, iconBox, placement);
    }
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        drawable->drawWithin (g, iconBox, placement, B);
    }

    const auto textColour = findListColour (list, selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                                      : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (fenkScaleAlpha (textColour, B));
    g.setFont (g.getCurrentFont().withHeight (0.7f * (float) height));
    // Folders, and rows narrower than 451 px, show the name across the whole width without size or
    // date.
    if (width < 451 || isDirectory)
    {
        fenkui::drawFittedText (g, filename, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }
    // At a width of 500 the name runs from 32 to 350, the size from 350 to 392 and the date from
    // 400 to 492, the last two right-aligned with 8 px free after them.
    const int sx = juce::roundToInt (0.7f * (float) width);
    const int dx = juce::roundToInt (0.8f * (float) width);
    fenkui::drawFittedText (g, filename, 32, 0, sx - 32, height, juce::Justification::centredLeft, 1);
    // Size and date are set at half the row height against 0.7 for the name: 10 and 14 px in a row
    // of 20.
    g.setFont (g.getCurrentFont().withHeight (0.5f * (float) height));
    // On the selection, in the selected name's colour: dim text on the
    // highlight falls below a legible contrast.
    g.setColour (fenkScaleAlpha (selected ? textColour : fenkpalette::dimText, B));
    fenkui::drawFittedText (g, sizeText, sx, 0, dx - sx - 8, height, juce::Justification::centredRight, 1);
    fenkui::drawFittedText (g, dateText, dx, 0, width - dx - 8, height, juce::Justification::centredRight, 1);
}

// JUCE's button is made first and at most its image replaced, so its behaviour stays JUCE's. The
// caller takes ownership of the result.
juce::Button* FenkLookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = juce::LookAndFeel_V4::createFileBrowserGoUpButton();
    auto* drawableButton = dynamic_cast<juce::DrawableButton*> (button);
    // The skin is read once, when the button is made; an existing button keeps its image if the
    // selection changes later.
    if (fenkcarapace::selectedSkin.load() == 1 && drawableButton != nullptr)
    {
        juce::Path arrow;
        // The line runs from bottom to top, so the arrow points up: a shaft 40 wide under a head
        // 100 wide and 50 long. The button scales the shape, so its proportions matter rather than
        // its units.
        arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);
        juce::DrawablePath image;
        image.setPath (arrow);
        image.setFill (fenkScaleAlpha (fenkpalette::dimText, fenkpalette::highContrast ? 1.0f : 0.8f));
        // The button keeps its own copy of the drawable, so the local one may go out of scope
        // here.
        drawableButton->setImages (&image);
    }
    return button;
}
