#include "ui/editor/FenkLockIcons.h"

#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPaintWatch.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

FenkLockIcons::FenkLockIcons()
    : lockedIcon (fenkLoadDrawable ("Lock.svg")), openIcon (fenkLoadDrawable ("Lock-Open.svg"))
{
}

juce::Colour FenkLockIcons::inkFor (bool locked)
{
    // The open lock's grey stays the start-up dim text under HIGH CONTRAST
    // too (that grey already clears 4.5:1): the switched dim text is near
    // white, as light as the lit accent, and the two states would differ
    // only in hue.
    const auto ink = locked ? fenkpalette::accentA
                            : fenklegible::readableOn (fenkpalette::baseDimText, fenklegible::lightestPanel);
    return ink.withAlpha ((juce::uint8) 0xFF);
}

void FenkLockIcons::draw (juce::Graphics& g, juce::Rectangle<float> area, bool locked, float opacity,
                          const juce::String& name)
{
    auto* drawable = (locked ? lockedIcon : openIcon).get();
    if (drawable == nullptr || area.isEmpty())
        return;
    fenkRecolourDrawable (*drawable, locked ? lockedInk : openInk, inkFor (locked));
    const fenkui::ScopedClickableIcon reported (g, name, area);
    fenkDrawWithinArea (g, *drawable, area, juce::RectanglePlacement::centred, opacity);
}
