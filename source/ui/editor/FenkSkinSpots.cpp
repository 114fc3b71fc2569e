/*
 * Keeps up to two fading colour spots and draws them as radial gradients. Spawning is the step
 * that discards expired spots; painting only skips those whose fade has reached nothing. Both must
 * be given times from the same millisecond clock, because age is the difference between now and
 * the stored birth time.
 */
#include "ui/editor/FenkSkinSpots.h"

#include <cmath>

float FenkSkinSpots::envelope (double a) noexcept
{
    if (a <= 0.0)
        return 0.0f;
    auto smooth = [] (double t) { return t * t * (3.0 - 2.0 * t); };
    if (a < 0.35)
        return (float) smooth (a / 0.35);
    if (a < 0.75)
        return 1.0f;
    // The fade-out ends at 0.75 + 2.75 = 3.5 s, matching lifeSeconds; at 2.125 s, t is 0.5 and the
    // result is 0.5.
    const double t = (a - 0.75) / 2.75;
    return t >= 1.0 ? 0.0f : (float) (1.0 - smooth (t));
}

bool FenkSkinSpots::trySpawn (juce::Random& random, juce::Rectangle<float> area, float scale, float intensity, double now)
{
    // Live spots are moved to the front in place, keeping their order, so index `count` is free
    // for the new one.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if ((now - spots[i].born) / 1000.0 < lifeSeconds)
            spots[kept++] = spots[i];
    count = kept;
    if (count >= 2 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    // Up to twelve random points are tried and the one whose nearest recent spot is farthest away
    // wins. A point at least a quarter of `scale` away ends the search early; with no history the
    // distance stays at 1e9.
    float bestX = 0, bestY = 0, bestDistance = -1.0f;
    for (int c = 0; c < 12; ++c)
    {
        const float u = random.nextFloat(), v = random.nextFloat();
        const float x = area.getX() + u * area.getWidth(), y = area.getY() + v * area.getHeight();
        float distance = 1.0e9f;
        for (int r = 0; r < recentCount; ++r)
            distance = juce::jmin (distance, std::hypot (x - recentX[r], y - recentY[r]));
        if (distance > bestDistance)
        {
            bestDistance = distance;
            bestX = x;
            bestY = y;
        }
        if (distance >= scale * 0.25f)
            break;
    }
    const float r = random.nextFloat();
    spots[count++] = { bestX, bestY, (0.18f + 0.07f * r) * scale, intensity, now };
    recentX[recentNext] = bestX;
    recentY[recentNext] = bestY;
    // The history is a ring of six: once full, the next write replaces the oldest position. Order
    // does not matter to the distance search.
    recentNext = (recentNext + 1) % 6;
    recentCount = juce::jmin (6, recentCount + 1);
    return true;
}

void FenkSkinSpots::paint (juce::Graphics& g, float dx, float dy, juce::Rectangle<int> clip, float alpha,
                           const juce::Image& hueImage, double now) const
{
    if (clip.getWidth() <= 0 || clip.getHeight() <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        const auto& s = spots[i];
        const float m = envelope ((now - s.born) / 1000.0);
        if (m <= 0.002f)
            continue;
        const float cx = s.x + dx, cy = s.y + dy, R = s.radius;
        if (R <= 0.0f || ! juce::Rectangle<float> (cx - R, cy - R, 2 * R, 2 * R).intersects (clip.toFloat()))
            continue;
        // At full fade and alpha, intensity 1 gives 0.14, a centre alpha of 36 out of 255;
        // intensity 0 still keeps 60 % of that.
        const float G = (s.intensity * 0.4f + 0.6f) * 0.14f * m * alpha;
        float hue = 0.55f;
        if (hueImage.isValid())
            hue = hueImage
                      .getPixelAt (juce::jlimit (0, hueImage.getWidth() - 1, (int) (s.x / 8.0f)),
                                   juce::jlimit (0, hueImage.getHeight() - 1, (int) (s.y / 8.0f)))
                      .getHue();
        const auto colour = juce::Colour::fromHSV (hue, 0.5f, 1.0f, 1.0f);
        auto at = [&] (float f) {
            return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (f * G * 255.0f)));
        };
        juce::ColourGradient gradient (at (1.0f), cx, cy, colour.withAlpha ((juce::uint8) 0), cx + R, cy, true);
        gradient.addColour (0.25, at (0.8f));
        gradient.addColour (0.5, at (0.42f));
        gradient.addColour (0.75, at (0.14f));
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip);
        g.setGradientFill (gradient);
        g.fillEllipse (cx - R, cy - R, 2 * R, 2 * R);
    }
}
