/*
 * Moves colours already set on live controls from one palette state to another. The caller takes
 * one snapshot before the switch and one after; the tree walk then matches each control's own
 * colours against the first and writes from the second.
 */
#include "ui/editor/FenkContrastRecolour.h"

#include "ui/foundation/FenkPalette.h"

std::array<juce::Colour, 4> fenkSwitchableColours()
{
    return { fenkpalette::text, fenkpalette::dimText, fenkpalette::accentA, fenkpalette::accentB };
}

void fenkRecolourComponentTree (juce::Component& root, const FenkPaletteSwitch& palette)
{
    static constexpr int colourIds[] = {
        juce::Label::textColourId,           juce::Label::backgroundColourId,
        juce::Label::outlineColourId,        juce::ComboBox::textColourId,
        juce::Slider::textBoxTextColourId,   juce::Slider::textBoxOutlineColourId,
        juce::TextButton::textColourOffId,   juce::TextButton::textColourOnId,
        juce::TextButton::buttonColourId,    juce::TextButton::buttonOnColourId,
        juce::TextEditor::textColourId,
    };
    if ((bool) root.getProperties().getWithDefault (fenkFixedColoursProperty, false))
        return;
    for (const int id : colourIds)
    {
        // findColour would fall back to the look-and-feel here, and setColour would then pin that
        // colour to the component.
        if (! root.isColourSpecified (id))
            continue;
        const auto current = root.findColour (id);
        for (size_t i = 0; i < palette.before.size(); ++i)
            if (current.withAlpha ((juce::uint8) 255) == palette.before[i].withAlpha ((juce::uint8) 255))
            {
                // Half-transparent old accent becomes half-transparent new accent: the match
                // ignores alpha, and the result takes it from the current colour.
                const auto wanted = palette.after[i].withAlpha (current.getAlpha());
                if (wanted != current)
                    root.setColour (id, wanted);
                break;
            }
    }
    for (auto* child : root.getChildren())
        fenkRecolourComponentTree (*child, palette);
}
