#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <optional>

// Number readers for text that comes from outside (typed curve text, presets,
// state restored from XML). Unlike juce::String::getDoubleValue they refuse
// "nan" and "inf" and unlike getIntValue they saturate instead of wrapping.
namespace fenktext
{
// The leading decimal number of the text (leading white space skipped,
// optional sign, digits with an optional fraction and exponent). Nothing when
// the text does not start with a number or the number is not finite.
std::optional<double> readLeadingDecimal (const juce::String& text);

// The C atoi rule (white space, optional sign, leading digits; 0 when there
// are none), saturating at the int range.
int readLeadingInt (const juce::String& text);

// The same readers over the bytes [begin, end) of UTF-8 text, which need not
// end in a zero: long texts are read in place, token by token.
std::optional<double> readLeadingDecimal (const char* begin, const char* end);
int readLeadingInt (const char* begin, const char* end);

// A property read with a fallback: missing, unreadable or non-finite values
// give the fallback. Integers saturate; doubles are truncated toward zero.
int readIntProperty (const juce::ValueTree& tree, const juce::Identifier& key, int fallback);
double readDoubleProperty (const juce::ValueTree& tree, const juce::Identifier& key, double fallback);
} // namespace fenktext
