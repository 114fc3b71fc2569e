/*
 * Paints the top bar's icon buttons and manages two label helpers. Each paintButton draws the
 * look-and-feel's background, then its symbol over it, with colours looked up during the paint.
 * FenkSyncCaption remembers the parts it last showed and skips equal requests; a colour change
 * drops that memory so that the parts are coloured again. fenkGrowLabelEditor and
 * fenkRestoreLabelBounds are a pair: the first keeps the old bounds in the label's own properties,
 * the second reads and removes them.
 */
#include "ui/foundation/FenkIconButtons.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
void paintBackground (juce::Graphics& g, juce::Button& b, bool highlighted, bool down)
{
    b.getLookAndFeel().drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), highlighted, down);
}

// Returns null when the text does not parse; the buttons then paint their background alone.
std::unique_ptr<juce::Drawable> parseIcon (const juce::String& svg)
{
    return juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
}

// Recolours the icon when the button's text colour changed since the last paint.
void syncIconColour (juce::Button& b, juce::Drawable& icon, juce::Colour& iconColour)
{
    fenkRecolourDrawable (icon, iconColour, b.findColour (juce::TextButton::textColourOffId));
}

juce::Rectangle<float> iconArea (const juce::Component& c)
{
    // A 30 by 24 button gives an icon area of 20 by 14; below 10 px the size stays at zero rather
    // than going negative.
    return { 5.0f, 5.0f, (float) std::max (c.getWidth() - 10, 0), (float) std::max (c.getHeight() - 10, 0) };
}

float iconOpacity (const juce::Component& c)
{
    return (fenkSelfOrParentDisabled (c) ? 0.4f : 1.0f) * fenkcarapace::panelAlphaFor (&c);
}

void drawDot (juce::Graphics& g, float x, float y, juce::Colour colour)
{
    // The shaded disc shares the dot's centre: with x at 10 it spans 8.5 to 17.5 and the dot 10 to
    // 16.
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x8C));
    g.fillEllipse (x - 1.5f, y - 1.5f, 9.0f, 9.0f);
    g.setColour (colour);
    g.fillEllipse (x, y, 6.0f, 6.0f);
}
} // namespace

//==============================================================================
FenkStarButton::FenkStarButton() : juce::Button ({}) {}

void FenkStarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (g, *this, highlighted, down);
    const auto colour = starred ? fenkpalette::accentA : fenkpalette::dimText;
    const double factor = (double) fenkDisabledOpacity (this) * (double) fenkcarapace::panelAlphaFor (this);
    const juce::Rectangle<float> area (3.0f, 3.0f, (float) std::max (getWidth() - 6, 0),
                                       (float) std::max (getHeight() - 6, 0));
    const fenkui::ScopedClickableIcon reported (g, "STAR", area);
    fenkDrawStar (g, area, fenkScaleAlpha (colour, factor));
}

FenkArrowButton::FenkArrowButton (int d)
    : juce::Button ({}), direction (d), icon (parseIcon (fenkUndoIconSvg())), iconColour (fenkpalette::highlight)
{
}

FenkArrowButton::~FenkArrowButton() = default;

void FenkArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (g, *this, highlighted, down);
    if (icon == nullptr)
        return;
    syncIconColour (*this, *icon, iconColour);
    const auto area = iconArea (*this);
    const float opacity = iconOpacity (*this);
    const fenkui::ScopedClickableIcon reported (g, direction == 0 ? "UNDO" : "REDO", area);
    if (direction == 0)
    {
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
        return;
    }
    juce::Graphics::ScopedSaveState saved (g);
    // Mirrors about the area's own centre, so the icon stays in place: in an area from x 5 to 25,
    // the edge at 5 lands on 25.
    g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, area.getCentreX(), area.getCentreY()));
    icon->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}

FenkGearButton::FenkGearButton()
    : juce::Button ({}), icon (parseIcon (fenkGearIconSvg())), iconColour (fenkpalette::highlight)
{
}

FenkGearButton::~FenkGearButton() = default;

void FenkGearButton::setTuningDot (bool on)
{
    if (tuningDot != on)
    {
        tuningDot = on;
        repaint();
    }
}

void FenkGearButton::setUpdateDot (bool on)
{
    if (updateDot != on)
    {
        updateDot = on;
        repaint();
    }
}

void FenkGearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (g, *this, highlighted, down);
    if (icon == nullptr)
        return;
    syncIconColour (*this, *icon, iconColour);
    {
        // The braces end reported before the dots are drawn, so it spans the gear alone.
        const fenkui::ScopedClickableIcon reported (g, "SETTINGS", iconArea (*this));
        icon->drawWithin (g, iconArea (*this), juce::RectanglePlacement::centred, iconOpacity (*this));
    }

    // Both dots keep 3 px from the edges: on a 30 by 24 button they span x 21 to 27, the upper one
    // y 3 to 9, the lower one y 15 to 21.
    const float x = (float) getWidth() - 9.0f;
    if (updateDot)
        drawDot (g, x, 3.0f, fenkpalette::accentA);
    if (tuningDot)
        drawDot (g, x, (float) getHeight() - 9.0f, fenkpalette::accentB);
}

FenkPanicButton::FenkPanicButton() : juce::Button ({}) {}

void FenkPanicButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintBackground (g, *this, highlighted, down);
    auto colour = findColour (juce::TextButton::textColourOffId);
    if (fenkSelfOrParentDisabled (*this))
        colour = fenkScaleAlpha (colour, 0.4);
    g.setColour (fenkScaleAlpha (colour, fenkcarapace::panelAlphaFor (this)));
    g.setFont (fenkVerdanaFont (16.0f, juce::Font::bold));
    fenkui::drawFittedText (g, "!", 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1);
}

//==============================================================================
FenkSyncCaption::FenkSyncCaption()
{
    for (auto* part : { &leftPart, &rightPart })
    {
        part->setJustificationType (juce::Justification::centredLeft);
        part->setBorderSize (juce::BorderSize<int> (0));
        // Clicks on the parts go to the caption behind them. addChildComponent leaves the parts
        // hidden until setParts shows them.
        part->setInterceptsMouseClicks (false, false);
        addChildComponent (*part);
    }
}

FenkSyncCaption::~FenkSyncCaption() = default;

void FenkSyncCaption::resized()
{
    juce::Label::resized();
    const int w = getWidth(), h = getHeight();
    // At a width of 120 the left part spans 0 to 42 and the right one 82 to 128, of which 38 px
    // lie inside the caption. In a caption narrower than 38 px the left part has no width.
    leftPart.setBounds (0, 0, std::max (w / 2 - 18, 0), h);
    rightPart.setBounds (w - 38, 0, 46, h);
}

void FenkSyncCaption::colourChanged()
{
    juce::Label::colourChanged();
    // The parts' colour derives from the caption's: shown parts take the new
    // one now (a palette switch recolours the caption, not its parts).
    const bool shown = partsShown;
    // Clearing the flag gets setParts past its early return. It was read first, so a caption that
    // has shown no parts yet stays without them.
    partsShown = false;
    if (shown)
        setParts (shownLeft, shownRight, shownDimmed);
}

void FenkSyncCaption::setParts (const juce::String& left, const juce::String& right, bool dimmed)
{
    if (partsShown && dimmed == shownDimmed && left == shownLeft && right == shownRight)
        return;
    partsShown = true;
    shownLeft = left;
    shownRight = right;
    shownDimmed = dimmed;
    auto base = findColour (juce::Label::textColourId);
    base = dimmed ? fenkScaleAlpha (base, 0.45) : fenkTowardsWhite (base, 0.625f);
    for (auto* part : { &leftPart, &rightPart })
    {
        // The left text decides for both parts: when it is empty, the right part is hidden too,
        // whatever its text.
        part->setVisible (left.isNotEmpty());
        if (part->findColour (juce::Label::textColourId) != base)
            part->setColour (juce::Label::textColourId, base);
    }
    if (leftPart.getText() != left)
        leftPart.setText (left, juce::dontSendNotification);
    if (rightPart.getText() != right)
        rightPart.setText (right, juce::dontSendNotification);
}

//==============================================================================
namespace
{
const juce::Identifier origBoundsId ("fenkEditOrigBounds");
}

void fenkGrowLabelEditor (juce::Label& label)
{
    auto* editor = label.getCurrentTextEditor();
    if (editor == nullptr)
        return;
    editor->setBorder (juce::BorderSize<int> (1));
    editor->setIndents (4, 0);
    const auto border = editor->getBorder();
    const int content = std::max (editor->getTextHeight(), (int) std::ceil (editor->getFont().getHeight()));
    // With a font 14.2 px high, content is at least 15 and needed at least 1 + 1 + 6 + 15 = 23. At
    // 23, a label 16 high at y 100 moves to 100 + 8 - 11 = 97.
    const int needed = border.getTop() + border.getBottom() + 6 + content;
    // Stored on the first call only: growing again before a restore would otherwise save the grown
    // bounds as the old ones.
    if (! label.getProperties().contains (origBoundsId))
        label.getProperties().set (origBoundsId, label.getBounds().toString());
    if (label.getHeight() < needed)
        label.setBounds (label.getX(), label.getY() + label.getHeight() / 2 - needed / 2, label.getWidth(), needed);
    // The grown label may overlap its neighbours, so it goes above them; false leaves the keyboard
    // focus where it is.
    label.toFront (false);
}

void fenkRestoreLabelBounds (juce::Label& label)
{
    auto* value = label.getProperties().getVarPointer (origBoundsId);
    if (value == nullptr || value->isVoid())
        return;
    label.setBounds (juce::Rectangle<int>::fromString (value->toString()));
    // Removed so that the next edit stores the bounds the label has then.
    label.getProperties().remove (origBoundsId);
}
