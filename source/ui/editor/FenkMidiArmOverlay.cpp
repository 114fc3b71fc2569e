/*
 * Draws two kinds of ring around knobs, a pulsing one for the armed target and a fading one for a
 * flash. setArmedTarget and flash store a weak target and start the one shared timer; tick
 * advances the fade, stops the timer when neither ring is left and asks for a repaint. paint then
 * works out each ring's place afresh through ringFor, so a ring follows a target that has moved.
 */
#include "ui/editor/FenkMidiArmOverlay.h"

#include "ui/foundation/FenkPalette.h"

#include <cmath>

FenkMidiArmOverlay::FenkMidiArmOverlay()
{
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
}

FenkMidiArmOverlay::~FenkMidiArmOverlay() { stopTimer(); }

void FenkMidiArmOverlay::setArmedTarget (juce::Component* target)
{
    armedTarget = target;
    // The last call sets the shared timer's interval. The pulse reads the clock, so its speed does
    // not depend on it, while the fade counts ticks.
    if (target != nullptr)
        startTimer (33);
    else if (flashLevel <= 0.0f)
        stopTimer();
    repaint();
}

void FenkMidiArmOverlay::flash (juce::Component* target)
{
    flashTarget = target;
    flashLevel = 1.0f;
    startTimer (16);
    repaint();
}

void FenkMidiArmOverlay::tick()
{
    if (flashLevel > 0.0f)
    {
        flashLevel -= 0.06f;
        // After 16 ticks the level is about 0.04 and the next step would go below zero; exactly 0
        // is what the stop test below compares with.
        if (flashLevel <= 0.0f)
            flashLevel = 0.0f;
    }
    // A deleted target reads as null here, so the timer ends without a call from the owner. The
    // repaint that follows clears the last ring.
    if (armedTarget == nullptr && flashLevel == 0.0f)
        stopTimer();
    repaint();
}

float FenkMidiArmOverlay::pulseAlpha (double milliseconds) noexcept
{
    // The fraction of the current second: 1250 ms gives 0.25 and full opacity, 1750 ms gives 0.75
    // and 0.3.
    const double phase = milliseconds / 1000.0 - std::floor (milliseconds / 1000.0);
    return (float) ((std::sin (juce::MathConstants<double>::twoPi * phase) * 0.5 + 0.5) * 0.7 + 0.3);
}

juce::uint8 FenkMidiArmOverlay::alphaByte (float alpha) noexcept
{
    const float a = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;   // NaN gives 0
    return (juce::uint8) juce::roundToInt (a * 255.0f);
}

FenkMidiArmOverlay::Ring FenkMidiArmOverlay::ringFor (const juce::Component& target, const juce::Component& overlay,
                                                      float gap)
{
    Ring ring;
    if (auto* slider = dynamic_cast<const juce::Slider*> (&target);
        slider != nullptr && slider->isRotary())
    {
        int x0 = 0, y0 = 0, w = slider->getWidth(), h = slider->getHeight();
        // Capped at the slider's size so that the subtraction below cannot leave a negative width
        // or height.
        const int boxW = juce::jmin (slider->getTextBoxWidth(), w);
        const int boxH = juce::jmin (slider->getTextBoxHeight(), h);
        switch (slider->getTextBoxPosition())
        {
            case juce::Slider::TextBoxLeft:  x0 = boxW; w -= boxW; break;
            case juce::Slider::TextBoxRight: w -= boxW; break;
            case juce::Slider::TextBoxAbove: y0 = boxH; h -= boxH; break;
            case juce::Slider::TextBoxBelow: h -= boxH; break;
            case juce::Slider::NoTextBox:
            default: break;
        }
        const int s = juce::jmin (w, h);
        const juce::Rectangle<int> square (w / 2 - s / 2 + x0, h / 2 - s / 2 + y0, s, s);
        const auto converted = overlay.getLocalArea (&target, square.toFloat());
        // The side is measured after conversion, so a scale between target and overlay changes the
        // circle but not the gap. Unscaled, a 60 x 80 slider with a 20 px text box below has a
        // side of 60 and, with gap 2, a radius of 27.2.
        const float radius = converted.getWidth() * 0.42f + gap;
        const auto centre = converted.getCentre();
        ring.circle = true;
        ring.area = { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
        return ring;
    }
    auto area = overlay.getLocalArea (&target, target.getLocalBounds().toFloat()).expanded (gap * 0.5f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    ring.area = area;
    return ring;
}

bool FenkMidiArmOverlay::isTargetShown (const juce::Component* target) const
{
    if (target == nullptr)
        return false;
    // An overlay without a parent gives null here, and the walk then goes up to the topmost
    // ancestor.
    const auto* stop = getParentComponent();
    for (auto* c = target; c != nullptr && c != stop; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

void FenkMidiArmOverlay::paintRing (juce::Graphics& g, const juce::Component& target, juce::Colour colour,
                                    float thickness, float gap)
{
    const auto ring = ringFor (target, *this, gap);
    g.setColour (colour);
    if (ring.circle)
        g.drawEllipse (ring.area, thickness);
    else
        g.drawRoundedRectangle (ring.area, 3.0f, thickness);
}

void FenkMidiArmOverlay::paint (juce::Graphics& g)
{
    if (auto* armed = armedTarget.getComponent(); armed != nullptr && isTargetShown (armed))
    {
        const float alpha = pulseAlpha ((double) juce::Time::getMillisecondCounter());
        paintRing (g, *armed, fenkpalette::accentA.withAlpha (alphaByte (alpha)), 3.0f, 2.0f);
    }
    // Drawn second and with the wider gap, so on a knob that is also armed the flash lies outside
    // the pulsing ring.
    if (auto* flashed = flashTarget.getComponent(); flashLevel > 0.001f && flashed != nullptr && isTargetShown (flashed))
        paintRing (g, *flashed, fenkpalette::highlight.withAlpha (alphaByte (flashLevel * 0.9f)), 2.5f, 4.0f);
}
