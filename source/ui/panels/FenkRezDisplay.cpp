/*
 * Shows input and output band spectra with note markers, pitch labels and status text over them. A
 * tick that has a new snapshot goes through setSnapshot, and one without goes through decay; both
 * let the held levels sink, so calling both in a tick would double the fall. Notes and partials
 * are dropped as soon as the signal ends, while the spectra sink gradually. Painting reads the
 * held state and changes none of it.
 */
#include "ui/panels/FenkRezDisplay.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkPostDisplayParts.h"
#include "ui/panels/FenkRezNotes.h"
#include "ui/panels/FenkRezSnapshotParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
// Rises at once to a louder value, else falls by 2.5 dB to the floor.
float follow (float shown, float fresh) noexcept
{
    // From -20 dB a fresh value of -40 shows as -22.5. A NaN fails the comparison and is treated
    // as a quiet value.
    return fresh > shown ? fresh : std::max (shown - Display::fallDb, Display::floorDb);
}

// Black at 75 %, drawn one pixel down and to the right under the text so that it stays readable
// over the spectra.
const juce::Colour shadow = juce::Colour (0xFF000000).withAlpha ((juce::uint8) 0xBF);
} // namespace

Display::Display() : font (fenkVerdanaFont (10.0f, juce::Font::plain))
{
    for (int i = 0; i < 3; ++i)
    {
        // The shift yields the captions 1024, 2048 and 4096.
        sizeItems[(size_t) i].setText (juce::String (1024 << i), TextItem::unselected);
        makePointingHand (sizeItems[(size_t) i]);
        addAndMakeVisible (sizeItems[(size_t) i]);
    }
    for (auto& s : separators)
    {
        s.setText ("/", TextItem::unselected);
        // The slashes are decoration, so clicks on them pass through to the display.
        s.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (s);
    }
    for (auto* label : { &rangeLabel, &scaleLabel })
    {
        makePointingHand (*label);
        // Added without being shown; whoever needs one makes it visible. Both sit in the same
        // corner, so showing the two together would overlap them.
        addChildComponent (*label);
    }
    addAndMakeVisible (popoutTriangle);
    // The held levels must begin at the floor, because follow and decay work from the previous
    // value.
    inputDb.fill (floorDb);
    outputDb.fill (floorDb);
}

void Display::setSnapshot (const FenkRezUiSnapshot& s)
{
    // Just the sanitised copy is kept, since the paint loops take their counts and array indexes
    // from it.
    snapshot = sanitisedSnapshot (s);
    hasSignal = snapshot.bands > 0;
    ticksSinceSnapshot = 0;
    for (int i = 0; i < bandCount; ++i)
    {
        // A snapshot without bands counts as silence: the floor is fed in, and the curves sink
        // step by step instead of vanishing.
        const float a = hasSignal ? snapshot.inBands[(size_t) i] : floorDb;
        const float b = hasSignal ? snapshot.outBands[(size_t) i] : floorDb;
        inputDb[(size_t) i] = follow (inputDb[(size_t) i], a);
        outputDb[(size_t) i] = follow (outputDb[(size_t) i], b);
    }
    if (! hasSignal)
    {
        snapshot.noteCount = 0;
        snapshot.partialCount = 0;
    }
    repaint();
}

void Display::decay()
{
    ++ticksSinceSnapshot;
    // The last notes survive dropAfterTicks ticks without a snapshot, which bridges short gaps,
    // and are cleared on the next one.
    if (ticksSinceSnapshot > dropAfterTicks)
    {
        snapshot.noteCount = 0;
        snapshot.partialCount = 0;
        hasSignal = false;
    }
    bool fell = false;
    for (auto* spectrum : { &inputDb, &outputDb })
        for (auto& v : *spectrum)
            if (v > floorDb)
            {
                v = std::max (v - fallDb, floorDb);
                fell = true;
            }
    // Once all levels are at the floor, one more repaint is needed on the very tick that drops the
    // notes. After that an idle display asks for none.
    if (fell || ticksSinceSnapshot == dropAfterTicks + 1)
        repaint();
}

void Display::setFont (const juce::Font& f)
{
    font = f;
    // The child items hold their own font and must be told, while the painted texts derive their
    // sizes from the stored one.
    for (auto& item : sizeItems)
        item.setFont (f);
    for (auto& item : separators)
        item.setFont (f);
    rangeLabel.setFont (f);
    scaleLabel.setFont (f);
    repaint();
}

void Display::setStatusText (const juce::String& t)
{
    // Unchanged text returns early, so setting it repeatedly causes no repaint.
    if (t == statusText)
        return;
    statusText = t;
    repaint();
}

void Display::setDetailText (const juce::String& t)
{
    if (t == detailText)
        return;
    detailText = t;
    repaint();
}

void Display::setTextColour (juce::Colour c)
{
    if (c == textColour)
        return;
    textColour = c;
    repaint();
}

void Display::resized()
{
    // The row is 106 px wide: three items of 30 and two separators of 8. At a width of 306 the
    // items start at 100, 138 and 176, with the separators at 130 and 168.
    int c = (getWidth() - 106) / 2;
    const int y = getHeight() - 13;
    for (int i = 0; i < 3; ++i)
    {
        sizeItems[(size_t) i].setBounds (c, y, 30, 12);
        if (i < 2)
        {
            separators[(size_t) i].setBounds (c + 30, y, 8, 12);
            c += 38;
        }
    }
    rangeLabel.setBounds (3, 2, 50, 12);
    scaleLabel.setBounds (3, 2, 76, 12);
    popoutTriangle.setBounds (getWidth() - 15, 1, 14, 14);
}

// Logarithmic axis with a 4 px margin: axisLowHz lands on 4 and axisHighHz on width - 4. The floor
// of 1 Hz keeps the logarithm finite. Frequencies beyond the axis give positions outside the plot,
// so callers have to filter or clamp.
float Display::xForHz (float hz) const noexcept
{
    const float u = (float) (getWidth() - 8);
    return (float) (std::log (std::max (hz, 1.0f) / axisLowHz) / std::log (axisHighHz / axisLowHz)) * u + 4.0f;
}

void Display::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The plot runs from y = 3 to 14 px above the lower edge, which leaves the row below it to the
    // size items.
    const float u = w - 8.0f, bottom = h - 14.0f, plotH = h - 17.0f;
    g.setColour (juce::Colour (0xFF000000));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (pinkAt (0.07f));
    for (float f : { 100.0f, 1000.0f, 10000.0f })
        g.fillRect ((float) juce::roundToInt (xForHz (f)), 3.0f, 1.0f, plotH);

    if (showsSignal())
    {
        paintPartialTicks (g, u, bottom, plotH);
        paintSpectra (g, u, bottom, plotH);
        paintPitchLabels (g, u);
    }
    // Drawn with or without a signal, after the spectra so that the text stays on top.
    paintStatus (g, u, getHeight() - 17);

    g.setColour (pinkByte (0x38));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 5.0f, 1.0f);
}

void Display::paintPartialTicks (juce::Graphics& g, float, float bottom, float plotH) const
{
    for (int i = 0; i < snapshot.noteCount; ++i)
        for (int k = 1; k <= snapshot.partialCount; ++k)
        {
            const float a = snapshot.partialAmp[(size_t) (k - 1)];
            if (! (a > 0.0f))
                continue;
            // The partial number is raised to the stretch power before shift and note are applied.
            // With stretch and shift both 1, partial 3 of a 110 Hz note falls on 330 Hz.
            const float f = std::pow ((float) k, snapshot.stretchPower) * snapshot.shiftRatio * snapshot.noteHz[(size_t) i];
            // The negated range test also discards a NaN frequency.
            if (! (f >= axisLowHz && f <= axisHighHz))
                continue;
            const float x = std::floor (xForHz (f));
            g.setColour (pinkAt (0.1f * a + 0.07f));
            g.fillRect (x, 3.0f, 1.0f, plotH);
            // On top of the faint full-height line stands a brighter foot whose height and opacity
            // follow the amplitude: 12 px at 1 and 7.5 px at 0.5.
            const float top = bottom - (9.0f * a + 3.0f);
            g.setColour (pinkAt (0.35f * a + 0.55f));
            g.fillRect (x, top, 1.0f, bottom - top);
        }
}

void Display::paintSpectra (juce::Graphics& g, float u, float bottom, float plotH) const
{
    // The scale spans 84 dB: -90 lies on the bottom edge, -48 halfway up and -6 at the top;
    // anything beyond is clamped.
    const auto yFor = [&] (float v) { return bottom - plotH * juce::jlimit (0.0f, 1.0f, (v + 90.0f) / 84.0f); };
    // Bands are placed by index at the centre of equal slots, not by frequency. They match the
    // grid lines as long as the bands are evenly spaced on the same logarithmic axis.
    const auto xFor = [&] (int i) { return ((float) i + 0.5f) * u / (float) bandCount + 4.0f; };

    juce::Path input;
    input.startNewSubPath (xFor (0), bottom);
    for (int i = 0; i < bandCount; ++i)
        input.lineTo (xFor (i), yFor (inputDb[(size_t) i]));
    // With 256 bands this is exactly the centre of the last one, so the right side of the fill
    // drops straight down.
    input.lineTo (u + 4.0f - u / 512.0f, bottom);
    input.closeSubPath();
    g.setColour (juce::Colour (0x33B9A8C4));
    g.fillPath (input);

    juce::Path output;
    output.startNewSubPath (xFor (0), yFor (outputDb[0]));
    for (int i = 1; i < bandCount; ++i)
        output.lineTo (xFor (i), yFor (outputDb[(size_t) i]));
    // A wide faint stroke under the narrow bright one gives the line its glow.
    g.setColour (pinkByte (0x33));
    g.strokePath (output, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (pink());
    g.strokePath (output, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Display::paintPitchLabels (juce::Graphics& g, float u) const
{
    std::array<PitchLabel, FenkRezUiSnapshot::maxNotes> pitches;
    const int count = sortedPitches (snapshot, pitches);
    bool anyLevel = false;
    for (int i = 0; i < count; ++i)
        anyLevel = anyLevel || pitches[(size_t) i].level > 0.0f;

    // Labels may stack in three rows as soon as one pitch has a level; otherwise a single row is
    // used.
    const int rows = anyLevel ? 3 : 1;
    float rowRight[3] = { -1000.0f, -1000.0f, -1000.0f };
    const auto labelFont = font.withHeight (8.0f);
    const float alpha = fenkpostui::panelAlpha (this);
    g.setFont (labelFont);
    for (int i = 0; i < count; ++i)
    {
        const auto& p = pitches[(size_t) i];
        const auto label = noteName (p.hz);
        if (label.isEmpty())
            continue;
        const float w = labelFont.getStringWidthFloat (label) + 2.0f;
        // Centred on the pitch, then pushed inward so that the whole label fits between the
        // margins.
        const float x = std::min (std::max (xForHz (p.hz) - w / 2.0f, 4.0f), u + 4.0f - w);
        int row = -1;
        // Takes the first row whose last label ends at least 1 px before this one. With right
        // edges 60 and 40 and x = 50, row 0 is refused and row 1 is used. Remembering just the
        // right edge is enough because the pitches come sorted; a label that fits no row is left
        // out.
        for (int r = 0; r < rows && row < 0; ++r)
            if (rowRight[r] + 1.0f <= x)
                row = r;
        if (row < 0)
            continue;
        const float y = 15.0f + 9.0f * (float) row;
        g.setColour (shadow);
        fenkui::drawText (g, label, juce::Rectangle<float> (x + 1.0f, y + 1.0f, w, 10.0f), juce::Justification::centred, false);
        // A level of 0.5 gives 72.5 % opacity. A pitch without a level is drawn at full strength,
        // so missing levels do not hide the names.
        const float levelFactor = p.level > 0.0f ? std::min (p.level, 1.0f) * 0.55f + 0.45f : 1.0f;
        g.setColour (fenkScaleAlpha (textColour, levelFactor * alpha));
        fenkui::drawText (g, label, juce::Rectangle<float> (x, y, w, 10.0f), juce::Justification::centred, false);
        if (p.level > 0.0f)
        {
            // The level bar spans the text width at 1 and keeps at least 2 px, so that a weak note
            // still shows one.
            const float barW = std::max ((w - 2.0f) * std::min (p.level, 1.0f), 2.0f);
            g.setColour (pinkByte (0xD9));
            g.fillRect (x + (w - barW) / 2.0f, y + 9.5f, barW, 1.5f);
        }
        rowRight[row] = x + w;
    }
}

void Display::paintStatus (juce::Graphics& g, float u, int plotH) const
{
    const auto text = fenkScaleAlpha (textColour, fenkpostui::panelAlpha (this));
    if (statusText.isNotEmpty())
    {
        g.setFont (font.withHeight (10.0f));
        // Centres the 14 px line in the plot: a plot height of 100 gives y = 43 and, with the 3 px
        // top margin, text at 46.
        const float y = (float) ((plotH - 14) / 2);
        g.setColour (shadow);
        fenkui::drawText (g, statusText, juce::Rectangle<float> (5.0f, y + 4.0f, u, 14.0f), juce::Justification::centred, false);
        g.setColour (text);
        fenkui::drawText (g, statusText, juce::Rectangle<float> (4.0f, y + 3.0f, u, 14.0f), juce::Justification::centred, false);
    }
    if (detailText.isNotEmpty())
    {
        g.setFont (font.withHeight (8.0f));
        // The detail line sits at the foot of the plot, clear of the centred status.
        const float t = (float) plotH;
        g.setColour (shadow);
        fenkui::drawText (g, detailText, juce::Rectangle<float> (5.0f, t - 7.0f, u, 10.0f), juce::Justification::centred, false);
        g.setColour (text);
        fenkui::drawText (g, detailText, juce::Rectangle<float> (4.0f, t - 8.0f, u, 10.0f), juce::Justification::centred, false);
    }
}
} // namespace fenkrez
