/*
 * Shows a name as the combo's text for no selection and scrolls it round when it is wider than the
 * box. A new name, a resize or switching scrolling on measures the text again and restarts from
 * the left; the timer is started only on overflow. Each tick moves the offset that paint uses,
 * after an opening pause. Without overflow the stock combo painting is used.
 */
#include "ui/editor/FenkPresetComboBox.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace fenkeditorwidgets
{
PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String()) {}

PresetComboBox::~PresetComboBox()
{
    stopTimer();
    onRightClick = nullptr;
    onLeftClick = nullptr;
}

juce::Font PresetComboBox::nameFont() { return getLookAndFeel().getComboBoxFont (*this); }

void PresetComboBox::setShownName (const juce::String& name)
{
    // Setting the same name again must not send a running scroll back to its start.
    if (getTextWhenNothingSelected() == name)
        return;
    setTextWhenNothingSelected (name);
    if (scrollEnabled)
        updateNameScroll();
}

void PresetComboBox::updateNameScroll()
{
    // Matches the clip in paint, 2 px off each side: a 100 px box leaves 96, so a 130 px name
    // overflows by 34. A space of 0 counts as no overflow.
    const float space = getWidth() < 5 ? 0.0f : (float) (getWidth() - 4);
    nameWidth = nameFont().getStringWidthFloat (getTextWhenNothingSelected());
    scrollPhase = 0;
    scrollElapsedMs = 0.0;
    scrollOffset = 0.0f;
    if (nameWidth > space && space > 0.0f)
    {
        scrollOverflow = nameWidth - space;
        // Starting a timer that already runs would reset its countdown.
        if (! isTimerRunning())
            startTimer (33);
    }
    else
    {
        scrollOverflow = 0.0f;
        stopTimer();
    }
    repaint();
}

void PresetComboBox::stopNameScroll()
{
    stopTimer();
    scrollOffset = 0.0f;
    scrollOverflow = 0.0f;
    repaint();
}

void PresetComboBox::setScrollEnabled (bool enabled)
{
    if (scrollEnabled == enabled)
        return;
    scrollEnabled = enabled;
    if (enabled)
        updateNameScroll();
    else
        stopNameScroll();
}

void PresetComboBox::tick()
{
    scrollElapsedMs += tickMs;
    if (scrollPhase == 0)
    {
        // 45 added thirds of 100 ms fall a hair short of 1500 in double.
        if (scrollElapsedMs >= 1500.0 - 1.0e-6)
        {
            scrollPhase = 1;
            scrollElapsedMs = 0.0;
        }
    }
    else
    {
        scrollOffset += stepPx;
        const float period = nameWidth + gapPx;
        // Subtracting the period keeps the overshoot, so the loop joins without a jump; the phase
        // stays 1, so the pause is not repeated.
        if (period > 0.0f && scrollOffset >= period)
            scrollOffset -= period;
    }
    repaint();
}

void PresetComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        // A right press ends here even with no callback set, so it does not open the list.
        return;
    }
    // A left callback replaces the combo's own popup handling.
    if (onLeftClick)
    {
        onLeftClick();
        return;
    }
    juce::ComboBox::mouseDown (e);
}

void PresetComboBox::paint (juce::Graphics& g)
{
    if (! scrollEnabled || scrollOverflow <= 0.0f)
    {
        juce::ComboBox::paint (g);
        paintModifiedDot (g);
        return;
    }

    const int w = getWidth(), h = getHeight();
    // Draws the box alone, since the stock paint would also draw the name standing still.
    getLookAndFeel().drawComboBox (g, w, h, false, 0, 0, 0, 0, *this);
    const auto name = getTextWhenNothingSelected();
    if (name.isNotEmpty())
    {
        g.saveState();
        g.reduceClipRegion (2, 1, juce::jmax (0, w - 4), juce::jmax (0, h - 2));
        g.setColour (findColour (juce::ComboBox::textColourId));
        g.setFont (nameFont());
        const int step = (int) std::ceil (nameWidth) + (int) gapPx;
        const float space = (float) (w - 4);
        int x = 2 - juce::roundToInt (scrollOffset);
        // Later copies follow the first, so the name re-enters on the right as it leaves on the
        // left. In a 100 px box the loop ends once x passes 98, the clip's right edge.
        for (int copy = 0; copy < 3 && (float) x <= space + 2.0f; ++copy, x += step)
            fenkui::drawText (g, name, x, 1, (int) std::ceil (nameWidth) + 4, juce::jmax (0, h - 2),
                        juce::Justification::centredLeft, false);
        g.restoreState();
    }
    paintModifiedDot (g);
}

void PresetComboBox::paintModifiedDot (juce::Graphics& g)
{
    if (! showModifiedDot)
        return;
    // At width 100 the dot spans 91 to 97, on a shade disc 1.5 px larger all round.
    const float x = (float) getWidth() - 9.0f;
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x8C));
    g.fillEllipse (x - 1.5f, 1.5f, 9.0f, 9.0f);
    g.setColour (fenkpalette::accentA);
    g.fillEllipse (x, 3.0f, 6.0f, 6.0f);
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();   // the label's place, for a box of positive size
    // The available space follows the width, so the overflow must be measured again.
    if (scrollEnabled)
        updateNameScroll();
}
} // namespace fenkeditorwidgets
