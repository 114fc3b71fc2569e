#include "ui/foundation/FenkHintTextEditor.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"

void FenkHintTextEditor::setHint (const juce::String& text, float opacity)
{
    hint = text;
    hintOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    given = hintColour();
    setTextToShowWhenEmpty (hint, given);
}

juce::Colour FenkHintTextEditor::hintColour() const
{
    const auto face = findColour (juce::TextEditor::backgroundColourId);
    const auto colour = fenkpalette::dimText.withMultipliedAlpha (hintOpacity);
    return face.isOpaque() ? fenklegible::onFace (colour, face) : fenklegible::onPanel (colour);
}

void FenkHintTextEditor::paintOverChildren (juce::Graphics& g)
{
    // The palette may have switched since the hint was given: the text
    // editor draws it in the colour it holds, so hand it the current one
    // (this asks for one more paint, once per switch).
    if (const auto now = hintColour(); now != given && hint.isNotEmpty())
    {
        given = now;
        setTextToShowWhenEmpty (hint, given);
    }
    juce::TextEditor::paintOverChildren (g);
}
