/*
 * Turns the newest stereo samples into a mid/side dot cloud and a smoothed correlation value. Each
 * update polls the ring's write count: a changed count leads to a copy, a new correlation and new
 * points, while an unchanged one counts towards "no signal". Painting works from these stored
 * results and does not touch the rings. Capture has to be switched on through setActive first,
 * since update does nothing while inactive.
 */
#include "ui/panels/FenkPostImageDisplay.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkPostDisplayParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

FenkPostImageDisplay::FenkPostImageDisplay()
    : font (FenkLookAndFeel::getBaseFont()), valueFont (fenkDisplayFontFor (nullptr, 14.0f))
{
    // All buffers get their full size once, so ticks need not allocate. The two sample vectors
    // must be resized and not just reserved, because update hands their raw data pointers to
    // copyNewest for up to scopeRingSize values.
    scopePoints.reserve (maxPoints);
    left.resize ((size_t) FenkPostTaps::scopeRingSize);
    right.resize ((size_t) FenkPostTaps::scopeRingSize);
}

void FenkPostImageDisplay::setActive (bool on)
{
    active = on;
    // Without a processor the flag is not written, so the processor must be assigned before the
    // page is activated. Relaxed order is enough for a plain on/off flag that publishes no other
    // data.
    if (processor != nullptr)
        processor->postTaps.scopeEnabled.store (on, std::memory_order_relaxed);
    if (! on)
    {
        hasSignal = false;
        lastCounter = -1;
        staleTicks = 0;
        scopePoints.clear();
        repaint();
    }
}

void FenkPostImageDisplay::update()
{
    if (processor == nullptr || ! active)
        return;
    auto& taps = processor->postTaps;
    const uint32_t counter = FenkPostTaps::count (taps.scopeWrite);
    // The comparison is made in 64 bits so that the "none" value -1 cannot equal a count:
    // 4294967295 stays positive instead of turning into -1.
    if ((int64_t) counter == lastCounter)
    {
        ++staleTicks;
        const bool bypassNow = processor->post.chain.isBypassed (2);
        // Five ticks without new samples, about a sixth of a second at 30 Hz, end the signal
        // state. A repaint then follows just when the message or the picture would change, so an
        // idle page costs no painting.
        if (staleTicks >= staleTicksForNoSignal && (hasSignal || bypassed != bypassNow))
        {
            bypassed = bypassNow;
            hasSignal = false;
            repaint();
        }
        return;
    }
    lastCounter = (int64_t) counter;
    staleTicks = 0;
    // The minimum is taken while the count is still unsigned; converting 3000000000 to int first
    // would give a negative length.
    const int n = (int) std::min<uint32_t> (counter, (uint32_t) FenkPostTaps::scopeRingSize);
    // With fewer than 64 samples the previous picture and correlation stay as they are.
    if (n < 64)
        return;
    FenkPostTaps::copyNewest (taps.scopeLeftRing, counter, n, left.data());
    FenkPostTaps::copyNewest (taps.scopeRightRing, counter, n, right.data());

    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double l = left[(size_t) i], r = right[(size_t) i];
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // Near silence has no meaningful correlation, so the old value is kept. The test also shuts
    // out NaN and infinity, which would otherwise stay in the smoothed value for good.
    if (ll + rr > 1.0e-9 && std::isfinite (ll + rr))
    {
        // Identical channels give +1 and inverted ones -1. The tiny term keeps the division
        // defined when one channel is silent, which then yields 0. Each tick moves the shown value
        // 35 % of the way: from 0 towards 1 it reads 0.35, then 0.58.
        const double r = juce::jlimit (-1.0, 1.0, lr / std::sqrt (ll * rr + 1.0e-20));
        correlation += ((float) r - correlation) * 0.35f;
    }

    scopePoints.clear();
    // Takes the newest maxPoints samples and keeps them oldest first, the order on which the
    // fading in paint depends.
    const int count = std::min (n, maxPoints);
    for (int i = n - count; i < n; ++i)
    {
        const float l = left[(size_t) i], r = right[(size_t) i];
        // Scaling by 1/sqrt(2) makes this a pure rotation: a mono sample of 0.5 in both channels
        // becomes side 0 and mid 0.707, on the vertical line.
        scopePoints.emplace_back ((l - r) * 0.70710677f, (l + r) * 0.70710677f);
    }
    hasSignal = true;
    bypassed = false;
    repaint();
}

juce::String FenkPostImageDisplay::correlationText() const
{
    if (! hasSignal)
        return "--";
    return (correlation >= 0.0f ? "+" : "") + juce::String (correlation, 2);
}

void FenkPostImageDisplay::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    const float k = fenkpostui::panelAlpha (this);
    const auto highlight = fenkpalette::highlight;
    const juce::Colour meter (meterColour);

    // The lowest 44 px belong to the correlation part. At a height of 200 the scope ends at 156,
    // the caption starts at 162, the bar covers 179 to 188 and the scale begins at 189.
    const int scopeHeight = std::max (0, H - 44);
    const int s = std::min (scopeHeight, W);
    const int cx = W / 2, cy = scopeHeight / 2;
    const juce::Rectangle<int> square (cx - s / 2, cy - s / 2, s, s);
    const float r = (float) s * 0.5f - 3.0f;
    fenkpostui::paintWell (g, *this, square);

    g.setColour (highlight.withAlpha ((juce::uint8) 0x1F));
    g.fillRect ((float) (square.getX() + 2), (float) cy, (float) (s - 4), 1.0f);
    g.fillRect ((float) cx, (float) (square.getY() + 2), 1.0f, (float) (s - 4));
    g.setColour (highlight.withAlpha ((juce::uint8) 0x12));
    g.drawLine ((float) cx - r, (float) cy + r, (float) cx + r, (float) cy - r, 1.0f);
    g.drawLine ((float) cx - r, (float) cy - r, (float) cx + r, (float) cy + r, 1.0f);

    g.setFont (font);
    g.setColour (fenklegible::onPanel (fenkpostui::withAlphaFraction (highlight, 0.45f * k)));
    fenkui::drawText (g, "L", square.getX() + 4, square.getY() + 2, 14, 12, juce::Justification::centredLeft, false);
    fenkui::drawText (g, "R", square.getRight() - 18, square.getY() + 2, 14, 12, juce::Justification::centredRight, false);
    fenkui::drawText (g, "MID", cx - 14, square.getY() + 2, 28, 12, juce::Justification::centred, false);
    fenkui::drawText (g, "SIDE", square.getRight() - 32, cy + 2, 30, 12, juce::Justification::centredRight, false);

    if (hasSignal && ! scopePoints.empty())
    {
        const size_t total = scopePoints.size();
        // Six groups stand for age, with opacity rising from about 0.23 for the oldest to 0.9 for
        // the newest. The integer bounds meet without gaps or overlap: 10 points split at 0, 1, 3,
        // 5, 6, 8 and 10. One path per group needs one fill instead of one per dot.
        for (int group = 1; group <= 6; ++group)
        {
            const size_t from = total * (size_t) (group - 1) / 6, to = total * (size_t) group / 6;
            juce::Path dots;
            dots.preallocateSpace ((int) (to - from) * 5);
            for (size_t i = from; i < to; ++i)
            {
                // Louder points are held at the edge instead of leaving the well.
                const float x = (float) cx + juce::jlimit (-1.0f, 1.0f, scopePoints[i].first) * r;
                const float y = (float) cy - juce::jlimit (-1.0f, 1.0f, scopePoints[i].second) * r;
                dots.addRectangle (x - 0.75f, y - 0.75f, 1.5f, 1.5f);
            }
            g.setColour (fenkpostui::withAlphaFraction (meter, 0.1f + 0.8f * (float) group / 6.0f));
            g.fillPath (dots);
        }
    }
    else
    {
        g.setColour (fenklegible::onPanel (fenkpostui::withAlphaFraction (highlight, 0.4f * k)));
        fenkui::drawText (g, bypassed ? "IMAGE BYPASSED" : "NO SIGNAL", square, juce::Justification::centred, false);
    }

    const int G = H - 38;
    g.setColour (fenklegible::onPanel (fenkpostui::withAlphaFraction (highlight, 0.7f * k)));
    fenkui::drawText (g, "CORRELATION", 0, G, W / 2, 12, juce::Justification::centredLeft, false);
    g.setFont (valueFont);
    g.setColour (fenklegible::onPanel (fenkpostui::withAlphaFraction (meter, 0.95f * k)));
    fenkui::drawText (g, correlationText(), W / 2, G - 1, W / 2, 14, juce::Justification::centredRight, false);

    const int Q = G + 17;
    const juce::Rectangle<float> bar (0.0f, (float) Q, (float) W, 9.0f);
    g.setColour (juce::Colour (0xFF15151A));
    g.fillRoundedRectangle (bar, 2.0f);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (bar, 2.0f, 1.0f);
    if (hasSignal)
    {
        const float u = juce::jlimit (-1.0f, 1.0f, correlation);
        // The bar grows from the centre to either side. With W = 200 and u = -0.5, x1 is 50.5, so
        // the fill needs the smaller x and the absolute width. The 1 px taken off keeps it inside
        // the border.
        const float x0 = (float) W * 0.5f, x1 = x0 + ((float) W * 0.5f - 1.0f) * u;
        g.setColour ((u >= 0.0f ? meter : juce::Colour (0xFFE0524A)).withAlpha ((juce::uint8) 0xD9));
        g.fillRect (juce::Rectangle<float> (std::min (x0, x1), (float) Q + 1.5f, std::abs (x1 - x0), 6.0f));
    }
    g.setColour (highlight.withAlpha ((juce::uint8) 0x80));
    // Drawn after the fill so that the zero mark stays visible.
    g.fillRect ((float) (W / 2), (float) Q, 1.0f, 9.0f);

    g.setFont (font);
    g.setColour (fenklegible::onPanel (fenkpostui::withAlphaFraction (highlight, 0.45f * k)));
    const int y = H - 11;
    fenkui::drawText (g, "-1", 0, y, 20, 11, juce::Justification::centredLeft, false);
    fenkui::drawText (g, "0", W / 2 - 10, y, 20, 11, juce::Justification::centred, false);
    fenkui::drawText (g, "+1", W - 20, y, 20, 11, juce::Justification::centredRight, false);
}

void FenkPostImageDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    fenkpostui::forwardWheelToParent (*this, e, wheel);
}
