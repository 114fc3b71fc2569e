#include "ui/foundation/FenkTextFit.h"

#include <cmath>

FenkFittedText fenkFitText (const juce::String& text, const juce::Font& font, float width, float floor)
{
    const float start = font.getHeight();
    floor = std::min (floor, start);
    auto fits = [&] (const juce::Font& f, const juce::String& t) { return f.getStringWidthFloat (t) <= width + 0.01f; };
    if (fits (font, text))
        return { font, text, false };
    // Half-pixel steps below the font's own height, the floor last.
    for (float h = std::ceil (start * 2.0f - 1.0f) / 2.0f; h > floor; h -= 0.5f)
        if (const auto f = font.withHeight (h); fits (f, text))
            return { f, text, false };
    const auto small = font.withHeight (floor);
    if (fits (small, text))
        return { small, text, false };
    auto kept = text.trimEnd();
    while (kept.isNotEmpty() && ! fits (small, kept + "..."))
        kept = kept.dropLastCharacters (1).trimEnd();
    return { small, kept + "...", true };
}

bool fenkDrawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Rectangle<float> area, juce::Justification justification, float floor)
{
    const auto fitted = fenkFitText (text, font, area.getWidth(), floor);
    g.setFont (fitted.font);
    g.drawText (fitted.text, area, justification, false);
    return fitted.shortened;
}
