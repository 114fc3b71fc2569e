#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's embedded fonts and the resolver that makes JUCE draw with
// them. JUCE asks only its default look-and-feel for the typeface of a font
// name, and on Linux a family that is not installed draws nothing, so the
// resolver is JUCE's default while any FenkLookAndFeel lives: the base face
// (DejaVu Sans, also standing in for "Verdana" and JUCE's sans-serif
// placeholder) and the display face (Jost Medium) come from the embedded data.
// Message thread only.

// The three embedded faces; any of them may be null when its data is missing
// or unusable, and callers then use the system's sans-serif face.
struct FenkFontFaces
{
    juce::Typeface::Ptr sans, sansBold, display;
};

// The faces made once from the embedded resources.
const FenkFontFaces& fenkEmbeddedFaces();

// Makes the faces ahead of the first editor. The first typeface a process
// makes has JUCE list every font installed on the system (FreeType opens each
// file: tens of milliseconds), and that list is not thread-safe, so this is
// done on the message thread only: at once when called there, else posted to
// it. Any thread.
void fenkMakeFacesAhead();

// A typeface from TrueType bytes; null when the bytes give no usable face.
juce::Typeface::Ptr fenkTypefaceFromData (const void* data, size_t size);

// The face of `faces` that a font of this name and style draws with: the base
// family, "Verdana" and the sans-serif placeholder give the sans face (bold:
// the bold face), the display family the display face; null for any other
// font or when that face is missing.
juce::Typeface::Ptr fenkEmbeddedFaceFor (const juce::Font& font, const FenkFontFaces& faces);

// The font that the system resolves in place of one naming a missing
// "Verdana": the same font on JUCE's sans-serif placeholder.
juce::Font fenkSystemFallbackFont (const juce::Font& font);

// A look-and-feel that only resolves fonts. Held through a
// juce::SharedResourcePointer by every FenkLookAndFeel: while it lives it is
// JUCE's default look-and-feel; creating and destroying it clear JUCE's
// typeface cache, so that no face resolved before stays in use.
class FenkFontResolver : public juce::LookAndFeel_V4
{
public:
    FenkFontResolver();
    ~FenkFontResolver() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (FenkFontResolver)
};
