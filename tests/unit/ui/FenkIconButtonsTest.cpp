/*
 * Paints icon buttons into off-screen images and compares single pixels or pixel counts with the
 * colours set on them, so no window is needed. The caption and label editor tests read bounds,
 * texts and colours from the components instead. Where a test uses a look and feel, it is declared
 * before the components, so it outlives them, and it is detached again at the end. Buttons need
 * their size before they are painted, because the image takes its size from them.
 */
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

using fenkuitest::blankImage;

namespace
{
// Passing true makes the painting ignore the component's own alpha. A parent's alpha has no part
// in it either, since only c and its children are drawn.
juce::Image paintOf (juce::Component& c)
{
    auto image = blankImage (c.getWidth(), c.getHeight());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// How many pixels of the colour lie in the left and the right half of the lower half.
std::pair<int, int> lowerHalves (const juce::Image& image, juce::Colour colour)
{
    int left = 0, right = 0;
    for (int y = image.getHeight() / 2; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // getPixelAt gives the colour without its alpha multiplied in, so a faint edge pixel
            // can still read as full red; the alpha limit keeps those out. For red, a pixel counts
            // with red from 226 up and green and blue up to 29.
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) < 30
                && std::abs (p.getGreen() - colour.getGreen()) < 30 && std::abs (p.getBlue() - colour.getBlue()) < 30)
                (x < image.getWidth() / 2 ? left : right)++;
        }
    return { left, right };
}
} // namespace

TEST (FenkIconButtons, IconsParseAndTheRedoArrowIsMirrored)
{
    FenkLookAndFeel lnf;
    FenkArrowButton undo (0), redo (1);
    for (auto* b : { &undo, &redo })
    {
        ASSERT_NE (b->icon, nullptr);
        b->setLookAndFeel (&lnf);
        // With a transparent background, the coloured pixels can only come from the icon.
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        b->setSize (110, 110);
    }
    // The arrowhead (tip near (217, 931) of the 1298-unit view box) lies at the
    // lower left of the undo icon and, mirrored, at the lower right of redo.
    const auto undoImage = paintOf (undo);
    const auto redoImage = paintOf (redo);
    // The exact comparison needs a pixel wholly inside the arrowhead, free of edge smoothing. 88
    // is 110 - 22, the same distance from the other side.
    EXPECT_EQ (undoImage.getPixelAt (22, 66).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ (redoImage.getPixelAt (88, 66).getARGB(), juce::Colours::red.getARGB());
    // Mirrored: the two lower quarters swap.
    EXPECT_EQ (lowerHalves (undoImage, juce::Colours::red), std::make_pair (lowerHalves (redoImage, juce::Colours::red).second,
                                                                            lowerHalves (redoImage, juce::Colours::red).first));
    EXPECT_EQ (undo.iconColour, juce::Colours::red);

    // A colour change recolours the icon on the next paint, and back again.
    undo.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);
    // The count is taken from a fresh paint, as setting the colour alone does not have to touch
    // the icon. Returning to red afterwards shows that the recolouring works more than once.
    EXPECT_GT (lowerHalves (paintOf (undo), juce::Colours::blue).first, 0);
    undo.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    EXPECT_GT (lowerHalves (paintOf (undo), juce::Colours::red).first, 0);

    FenkGearButton gear;
    EXPECT_NE (gear.icon, nullptr);
    for (auto* b : { &undo, &redo })
        b->setLookAndFeel (nullptr);
}

TEST (FenkIconButtons, GearDotsSitAtTheRightEdge)
{
    FenkLookAndFeel lnf;
    FenkGearButton gear;
    gear.setLookAndFeel (&lnf);
    gear.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // Button and text colour are both transparent, which leaves the two dots as the only thing to
    // be seen.
    gear.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
    gear.setSize (40, 40);
    gear.setUpdateDot (true);
    gear.setTuningDot (true);
    const auto image = paintOf (gear);
    EXPECT_EQ (image.getPixelAt (34, 6).getARGB(), fenkpalette::accentA.getARGB());
    EXPECT_EQ (image.getPixelAt (34, 34).getARGB(), fenkpalette::accentB.getARGB());
    // Half way between the dots nothing is painted, so they are two separate marks and not one
    // strip.
    EXPECT_EQ (image.getPixelAt (34, 20).getAlpha(), 0);
    gear.setLookAndFeel (nullptr);
}

TEST (FenkIconButtons, DisabledStarInAFadedPanelKeepsItsColour)
{
    FenkLookAndFeel lnf;
    juce::Component panel;
    FenkStarButton star;
    panel.addAndMakeVisible (star);
    panel.setLookAndFeel (&lnf);
    star.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    star.setSize (30, 30);
    star.starred = true;
    // The star is disabled only through its parent, and it also finds the look and feel through
    // that parent.
    panel.setEnabled (false);

    auto centre = [&star] { return paintOf (star).getPixelAt (15, 16); };
    EXPECT_EQ (centre().getAlpha(), 102); // 0.4 of 255
    panel.setAlpha (0.5f);
    // The panel's alpha is not part of this image, so the opaque colour is what the star itself
    // paints: in a panel that is already faded it leaves out its own 0.4, or the two would
    // multiply.
    EXPECT_EQ (centre().getARGB(), fenkpalette::accentA.getARGB());
    panel.setLookAndFeel (nullptr);
}

TEST (FenkSyncCaption, PartsFollowTheLeftTextAndTheLayout)
{
    FenkSyncCaption caption;
    caption.setColour (juce::Label::textColourId, juce::Colour (0xFF404040));
    caption.setBounds (0, 0, 30, 16);
    EXPECT_EQ (caption.leftPart.getWidth(), 0);
    // The right part reaches 8 px beyond the caption on both sides: 30 + 2 * 8 = 46.
    EXPECT_EQ (caption.rightPart.getBounds(), juce::Rectangle<int> (-8, 0, 46, 16));

    // Without a left text both parts are hidden, yet the right text is stored all the same.
    caption.setParts ({}, "x2", false);
    EXPECT_FALSE (caption.leftPart.isVisible());
    EXPECT_FALSE (caption.rightPart.isVisible());
    EXPECT_EQ (caption.rightPart.getText(), "x2");

    caption.setParts ("1/4", "x2", false);
    EXPECT_TRUE (caption.rightPart.isVisible());
    // 37.5 % of the way to white: 255 - 191 * 0.625 = 135.6 -> 135.
    EXPECT_EQ (caption.leftPart.findColour (juce::Label::textColourId).getARGB(), 0xFF878787u);
    caption.setParts ("1/4", "x2", true);
    // The flag changes only the alpha of the right part: 0x73 is 115, about 0.45 of 255, over the
    // unchanged 404040.
    EXPECT_EQ (caption.rightPart.findColour (juce::Label::textColourId).getARGB(), 0x73404040u);
}

TEST (FenkLabelEditor, GrowsAboutItsCentreAndRestores)
{
    for (int height : { 12, 20 })
    {
        juce::Component parent;
        juce::Label label;
        parent.addAndMakeVisible (label);
        label.setBounds (10, 20, 100, height);
        label.setEditable (true);
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setFont (juce::Font (14.2f));

        fenkGrowLabelEditor (label);
        // With an 18 px text area a 20 px label needs 26 and moves up by 3.
        const int needed = 8 + std::max (label.getCurrentTextEditor()->getTextHeight(), 15);
        EXPECT_EQ (label.getHeight(), std::max (height, needed)) << "text area " << label.getCurrentTextEditor()->getTextHeight();
        if (needed > height)
        {
            // Each half is rounded down by itself. For the 20 px label and needed = 26 this is 20
            // + 10 - 13 = 17.
            EXPECT_EQ (label.getY(), 20 + height / 2 - needed / 2);
        }
        // A second call must not store the grown bounds as the original ones, or the restore below
        // would bring back the wrong size.
        fenkGrowLabelEditor (label);
        fenkRestoreLabelBounds (label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 20, 100, height));
        EXPECT_FALSE (label.getProperties().contains ("fenkEditOrigBounds"));
        // The stored bounds are gone after the first restore, so a repeated one must leave the
        // label where it is.
        fenkRestoreLabelBounds (label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 20, 100, height));
    }
}
