/*
 * Swaps a leading hyphen for an en dash only when a digit follows it.
 */
#include "ui/foundation/FenkAxisText.h"

juce::String fenkAxisNumber (const juce::String& text)
{
    if (text.length() < 2 || text[0] != '-' || ! juce::CharacterFunctions::isDigit (text[1]))
        return text;
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + text.substring (1);
}
