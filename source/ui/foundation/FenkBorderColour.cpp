/*
 * Turns a border index into a colour and a ring, and keeps that index in two separate places: as a
 * property on components, looked up through their parents, and in the processor's state tree.
 * Nothing here copies one to the other.
 */
#include "ui/foundation/FenkBorderColour.h"

#include "processor/FenkAudioProcessor.h"

juce::Colour fenkBorderColour (int index)
{
    switch (index)
    {
        case 0: return juce::Colour (0xFFFF7A40).brighter (0.2f);
        case 1: return juce::Colour (0xFFFFD23A);
        case 2: return juce::Colour (0xFF00CFFF).brighter (0.2f);
        case 3: return juce::Colour (0xFF4F9BFF);
        case 4: return juce::Colour (0xFFFF4CC8).brighter (0.2f);
        case 5: return juce::Colour (0xFFFF5C82);
        default: return juce::Colour (0x00000000);
    }
}

void fenkPaintBorderRing (juce::Graphics& g, juce::Rectangle<int> r, int index, float thickness)
{
    // As unsigned, -1 becomes a huge value, so one comparison rejects both ends.
    if ((unsigned int) index > 5u)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (fenkBorderColour (index).withAlpha ((juce::uint8) 0x66));
    g.drawRect (r.toFloat(), thickness);
}

const juce::Identifier& fenkBorderIdxProperty()
{
    static const juce::Identifier id ("fenkUiBorderIdx");
    return id;
}

void fenkSetBorderIdx (juce::Component* c, int index)
{
    if (c != nullptr)
        c->getProperties().set (fenkBorderIdxProperty(), index);
}

int fenkFindBorderIdx (const juce::Component* c)
{
    // The nearest value wins, even a stored -1, which ends the walk before an ancestor's colour.
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (auto* value = p->getProperties().getVarPointer (fenkBorderIdxProperty()))
            return (int) *value;
    return -1;
}

namespace
{
const juce::Identifier uiBorderColorKey ("uiBorderColor");
}

void setUiBorderColor (FenkAudioProcessor& processor, int index)
{
    processor.parameters.state.setProperty (uiBorderColorKey, juce::jlimit (-1, 5, index), nullptr);
}

int getUiBorderColor (const FenkAudioProcessor& processor)
{
    // Clamped on reading too, as the tree can be changed without the setter: 9 reads as 5.
    const int index = (int) processor.parameters.state.getProperty (uiBorderColorKey, -1);
    return juce::jlimit (-1, 5, index);
}
