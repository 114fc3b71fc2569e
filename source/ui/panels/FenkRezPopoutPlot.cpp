// The REZN8R popout's plot: the cached grid, the spectra, partial ticks and
// labels, pitch labels, axis labels and the waterfall.
#include "ui/panels/FenkRezPopout.h"

#include "ui/foundation/FenkAxisText.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkRezSnapshotParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
// Draws the analyser plot as layers that share one logarithmic frequency axis. paintGridImage
// caches the background in an image with its own origin, while the spectra, pitch labels and axis
// texts are drawn in the component's coordinates. The waterfall keeps its levels in dB in a ring
// of rows. pushWaterfallRow adds the newest row and scrolls the image by one pixel, and
// rebuildWaterfallImage redraws the picture from the ring. The rebuild also makes the
// column-to-bin tables that renderWaterfallRow reads, so it has to run before a row can be
// rendered.
const float gridFrequencies[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

float midiHz (float note) noexcept
{
    return 440.0f * std::pow (2.0f, (note - 69.0f) / 12.0f);
}

// Expects a pitch class already reduced to 0..11 with C as 0; other values count as white keys.
bool isBlackKey (int pitchClass) noexcept
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
} // namespace

const std::array<juce::PixelARGB, 256>& RezPopout::waterfallColourMap()
{
    // Built once, on the first call, so the reference stays valid for later callers and rendering
    // a row costs just a lookup.
    static const std::array<juce::PixelARGB, 256> map = [] {
        std::array<juce::PixelARGB, 256> m {};
        const juce::Colour dark (0xFF050308), mid (0xFFBA438D), light (0xFFFFD6EE);
        for (int i = 0; i < 256; ++i)
        {
            const float x = (float) i / 255.0f;
            // The two blends meet at the middle colour: entry 178 (x = 0.698) is almost pure mid,
            // and entry 179 (x = 0.702) has just begun to move towards light.
            const auto c = x < 0.7f ? dark.interpolatedWith (mid, x / 0.7f) : mid.interpolatedWith (light, (x - 0.7f) / 0.3f);
            // PixelARGB holds premultiplied colour. The three colours are opaque, so the
            // components stay unchanged and can be written straight into an ARGB image.
            m[(size_t) i] = c.getPixelARGB();
        }
        return m;
    }();
    return map;
}

int RezPopout::waterfallColourIndex (float db, float span) noexcept
{
    // Span is the divisor and must be above zero. The squaring below darkens low levels: -50 dB
    // with a span of 100 gives h = 0.5, then 0.25, then index 64 instead of 128.
    const float h = (db + span) / span;
    // Negative values have to leave before the squaring, which would turn them positive: -150 dB
    // with a span of 100 gives h = -0.5 and would come out as index 64.
    if (! (h >= 0.0f)) // also NaN
        return 0;
    const float e = std::min (h, 1.0f);
    return juce::jlimit (0, 255, (int) (e * e * 255.0f + 0.5f));
}

//==============================================================================
// Grid

bool RezPopout::showsSilence() const noexcept
{
    // A level exactly on the floor counts as silent. A NaN fails the comparison, so it makes the
    // plot count as not silent.
    const auto atFloor = [] (const std::array<float, binCount>& levels) {
        return std::all_of (levels.begin(), levels.end(), [] (float db) { return db <= floorDb; });
    };
    // Both arrays are tested whether or not IN and OUT are switched on.
    return atFloor (inputDb) && atFloor (outputDb);
}

void RezPopout::paintGridImage()
{
    const int mode = status.mode;
    const bool silent = showsSilence();
    // The key lists what the background depends on, and an equal key keeps the old image. A new
    // input to the drawing needs an entry here and a larger gridKey, or the picture goes stale.
    // The scale mask counts as 0 outside scale mode, so a change to it there causes no redraw.
    const std::array<int, 10> key = { plotArea.getWidth(),
                                     plotArea.getHeight(),
                                     spectrumArea.getHeight(),
                                     rangeIndex,
                                     dbRangeIndex,
                                     mode,
                                     status.rootPitchClass,
                                     mode == FenkRezPopoutStatus::modeScale ? status.scaleMask : 0,
                                     (int) fenkpalette::dimText.getARGB(),
                                     silent ? 1 : 0 };
    if (gridImage.isValid() && key == gridKey)
        return;
    gridKey = key;
    const int W = plotArea.getWidth(), P = plotArea.getHeight(), H = spectrumArea.getHeight();
    // An image needs at least one pixel each way, so an empty plot still gets a 1 x 1 image.
    gridImage = juce::Image (juce::Image::ARGB, std::max (W, 1), std::max (P, 1), true);
    juce::Graphics g (gridImage);
    const auto r = currentRange();
    const float lo = r.lowHz, hi = r.highHz;
    const float logSpan = std::log (hi / lo);
    // Positions count from the image's left edge, not from plotArea. With a range of 20 Hz to 20
    // kHz and 900 px, 200 Hz lands at 300. The lower bound of 0.001 keeps the logarithm finite.
    const auto xu = [&] (float f) { return std::log (std::max (f, 0.001f) / lo) / logSpan * (float) W; };
    // Whole pixels keep a line one column wide instead of smearing it over two.
    const auto xf = [&] (float f) { return std::floor (xu (f)); };

    g.fillAll (juce::Colour (0xFF000000));
    g.setColour (pinkByte (0x12));
    // Seven lines at sixths of the height. The last would fall just below the spectrum, so it is
    // pulled up: at H = 240 they lie at 0, 40, 80 and so on to 200, then 239.
    for (int i = 0; i <= 6; ++i)
        g.fillRect (0, juce::jlimit (0, std::max (H - 1, 0), i * H / 6), W, 1);
    g.setColour (pinkByte (0x0B));
    for (float f : gridFrequencies)
        if (f >= lo && f <= hi)
            g.fillRect (xf (f), 0.0f, 1.0f, (float) P);

    const bool scaleColumns = mode == FenkRezPopoutStatus::modeScale && status.scaleMask != 0;
    // The double modulo also wraps negative roots, so -1 becomes 11.
    const int root = ((status.rootPitchClass % 12) + 12) % 12;
    for (int n = 12; n <= 120; ++n)
    {
        const float m = midiHz ((float) n);
        // Half a semitone is a factor of about 1.029. The 3 % margin keeps a note whose centre
        // lies just outside the range while its edge still reaches in; the image clips the rest.
        if (m < lo / 1.03f || m > hi * 1.03f)
            continue;
        const int pc = n % 12;
        // Bits count from C, not from the root: C major is bits 0, 2, 4, 5, 7, 9 and 11, which is
        // 2741.
        const bool inScale = scaleColumns && (status.scaleMask & (1 << pc)) != 0;
        // The edges lie half a semitone to either side, so the columns of neighbouring notes meet
        // without a gap.
        const float x0 = xu (midiHz ((float) n - 0.5f)), x1 = xu (midiHz ((float) n + 0.5f));
        if (inScale)
        {
            g.setColour (pinkAt (pc == root ? 0.11f : 0.055f));
            g.fillRect (x0, 0.0f, std::max (x1 - x0, 1.0f), (float) H);
        }
        // The plain keys sit in the spectrum's lowest 8 px: over silence a row
        // of grey blocks at the floor reads as a level, so only the scale's
        // keys stay then.
        if (x1 - x0 >= 1.5f && (inScale || ! silent))
        {
            if (inScale)
                g.setColour (pinkAt (pc == root ? 0.95f : 0.6f));
            else
                g.setColour (juce::Colour (0xFFB9A8C4).withAlpha (isBlackKey (pc) ? 0.05f : 0.13f));
            // Half a pixel is left free on both sides, which separates neighbouring keys by one
            // pixel: a key 4 px wide gets a block of 3 px.
            g.fillRect (x0 + 0.5f, (float) H - 8.0f, std::max (x1 - x0 - 1.0f, 1.0f), 8.0f);
        }
    }
    g.setColour (pinkByte (0x33));
    // The same C notes that paintAxes labels. The lines span the full plot height, so they carry
    // on through the waterfall's part of the background.
    for (int n = 24; n <= 108; n += 12)
    {
        const float f = midiHz ((float) n);
        if (f >= lo && f <= hi)
            g.fillRect (xf (f), 0.0f, 1.0f, (float) P);
    }
    if (! waterfallArea.isEmpty())
    {
        g.setColour (pinkByte (0x1F));
        g.fillRect (0.0f, (float) H + 1.5f, (float) W, 1.0f);
    }
}

//==============================================================================
// Spectra

bool RezPopout::buildSpectrumPath (const std::array<float, binCount>& values, bool closed, juce::Path& path) const
{
    const auto r = currentRange();
    // One extra bin at either end lets the curve run up to the plot's edges instead of stopping at
    // the last bin centre inside.
    const int first = std::max (spectrumBinForHz (std::max (r.lowHz, axisLowHz)) - 1, 0);
    const int last = std::min (spectrumBinForHz (std::min (r.highHz, axisHighHz)) + 1, binCount - 1);
    if (last < first)
        return false;
    const float left = (float) spectrumArea.getX() - 2.0f, right = (float) spectrumArea.getRight() + 2.0f;
    const float bottom = (float) spectrumArea.getBottom();
    bool started = false;
    float lastX = 0.0f;
    for (int i = first; i <= last; ++i)
    {
        const float x = xForHz (fineBinCentreHz (i));
        if (x < left || x > right)
            continue;
        const float y = yForDb (values[(size_t) i]);
        if (! started)
        {
            // A closed path is meant for filling: it starts on the bottom edge, follows the curve
            // and drops back to the bottom at the last point kept.
            if (closed)
            {
                path.startNewSubPath (x, bottom);
                path.lineTo (x, y);
            }
            else
            {
                path.startNewSubPath (x, y);
            }
            started = true;
            lastX = x;
        }
        else if (x >= lastX + 0.6f)
        {
            // Points less than 0.6 px from the last one kept are skipped to keep the path short
            // where bins crowd together. Of x = 10.0, 10.3, 10.5 and 10.7, the first and the last
            // stay.
            path.lineTo (x, y);
            lastX = x;
        }
    }
    // No bin centre fell inside the area, so the path is still empty and the caller draws nothing.
    if (! started)
        return false;
    if (closed)
    {
        path.lineTo (lastX, bottom);
        path.closeSubPath();
    }
    return true;
}

void RezPopout::paintSpectra (juce::Graphics& g, juce::Colour colour) const
{
    const auto r = currentRange();
    const float top = (float) spectrumArea.getY(), bottom = (float) spectrumArea.getBottom();
    struct Mark
    {
        float x, db, amp;
    };
    // Filled while the partial ticks are drawn, but used after the curves, so that the dots and
    // numbers lie on top of them.
    std::vector<Mark> marks;
    // The ticks outlast the signal for a few editor ticks. The counter's initial 99 keeps them off
    // before the first snapshot.
    if (hasSignal || ticksSinceSnapshot < 8)
    {
        // noteCount and partialCount index the snapshot's arrays directly here, so they must stay
        // within those arrays' sizes.
        for (int i = 0; i < snapshot.noteCount; ++i)
            for (int k = 1; k <= snapshot.partialCount; ++k)
            {
                const float d = snapshot.partialAmp[(size_t) (k - 1)];
                // Written as a negated comparison so that NaN is skipped along with zero and
                // negative amplitudes.
                if (! (d > 0.0f))
                    continue;
                // Partial k lies at k to the power of the stretch, times the shift, times the
                // note. For 110 Hz with no shift, the third partial is at 330 Hz with stretch 1.0
                // and about 368 Hz with 1.1.
                const float f = std::pow ((float) k, snapshot.stretchPower) * snapshot.shiftRatio * snapshot.noteHz[(size_t) i];
                if (! (f >= r.lowHz && f <= r.highHz && f >= axisLowHz && f <= axisHighHz))
                    continue;
                // The middle of a pixel column, so the tick fills exactly that column and the dot
                // sits centred on it.
                const float x = std::floor (xForHz (f)) + 0.5f;
                const float column = std::floor (x);
                g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.1f * d + 0.06f)));
                g.fillRect (column, top, 1.0f, bottom - top);
                // The brighter foot stands on top of the 8 px key strip and grows with the
                // amplitude, from just over 3 px to 14 px at amplitude 1.
                const float footTop = bottom - 8.0f - (11.0f * d + 3.0f);
                g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * d + 0.55f)));
                g.fillRect (column, footTop, 1.0f, bottom - 8.0f - footTop);
                // The dot takes its height from the displayed output level at this frequency, not
                // from the partial's amplitude, so it sits at the level the output curve shows.
                marks.push_back ({ x, outputDb[(size_t) spectrumBinForHz (f)], d });
            }
    }

    if (showInput)
    {
        juce::Path p;
        if (buildSpectrumPath (inputDb, true, p))
        {
            g.setColour (juce::Colour (0xFFB9A8C4).withAlpha (0.2f));
            g.fillPath (p);
        }
    }
    if (peakHold)
    {
        juce::Path p;
        if (buildSpectrumPath (peakDb, false, p))
        {
            g.setColour (juce::Colour (0xFFF6D3E8).withAlpha (0.55f));
            fenkui::strokeCurve (g, p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
    // The silence test looks at input and output together. While the input still has level, an
    // output at the floor is drawn as the ordinary line.
    if (showOutput && showsSilence())
    {
        // No level to trace: a dim line along the floor across the analysed
        // band instead of the bright output line lying on it.
        const float x0 = std::max (xForHz (std::max (r.lowHz, axisLowHz)), (float) spectrumArea.getX());
        // A range that does not overlap the analysed band leaves x1 at or below x0, and no line is
        // drawn.
        const float x1 = std::min (xForHz (std::min (r.highHz, axisHighHz)), (float) spectrumArea.getRight());
        g.setColour (colour.withAlpha ((juce::uint8) 0x40));
        if (x1 > x0)
            g.fillRect (x0, bottom - 1.0f, x1 - x0, 1.0f);
    }
    else if (showOutput)
    {
        juce::Path p;
        if (buildSpectrumPath (outputDb, false, p))
        {
            // The same path is stroked twice, the wide translucent glow first so that the solid
            // line stays crisp on top.
            g.setColour (colour.withAlpha ((juce::uint8) 0x33));
            fenkui::strokeCurve (g, p, juce::PathStrokeType (3.4f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
            g.setColour (colour);
            fenkui::strokeCurve (g, p, juce::PathStrokeType (1.3f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
        }
    }

    if (marks.empty())
        return;
    // The overlap test below compares with the last label drawn and needs the marks from left to
    // right; they were gathered note by note.
    std::sort (marks.begin(), marks.end(), [] (const Mark& a, const Mark& b) { return a.x < b.x; });
    const auto font = fenklegible::legible (fenkDisplayFontFor (this, 9.0f));
    g.setFont (font);
    const float span = levelSpanDb();
    const auto dot = fenkTowardsWhite (colour, 0.625f);
    float lastRight = -1000.0f;
    for (const auto& m : marks)
    {
        // Marks in the lowest 6 dB of the scale get no dot: with a span of 60 dB the limit is -54
        // dB. NaN fails the test too.
        if (! (m.db >= 6.0f - span))
            continue;
        const float y = yForDb (m.db);
        g.setColour (dot);
        g.fillEllipse (m.x - 2.0f, y - 2.0f, 4.0f, 4.0f);
        const juce::String label (juce::roundToInt (m.db));
        const float c = font.getStringWidthFloat (label) + 3.0f;
        const float d = m.x - c / 2.0f;
        // A number that would touch the previous one is left out while its dot stays. The dot must
        // also lie at least 36 px down, where the three rows of pitch labels end (3 + 3 x 11).
        if (d >= lastRight + 2.0f && y >= top + 36.0f)
        {
            g.setColour (juce::Colour (0xB2000000));
            fenkui::drawText (g, label, juce::Rectangle<float> (d + 1.0f, y - 12.0f, c, 10.0f), juce::Justification::centred, false);
            g.setColour (dimText (1.0f));
            fenkui::drawText (g, label, juce::Rectangle<float> (d, y - 13.0f, c, 10.0f), juce::Justification::centred, false);
            lastRight = d + c;
        }
    }
}

void RezPopout::paintPitchLabels (juce::Graphics& g) const
{
    std::array<PitchLabel, FenkRezUiSnapshot::maxNotes> pitches;
    const int count = sortedPitches (snapshot, pitches);
    if (count <= 0)
        return;
    const auto r = currentRange();
    const auto font = fenkUiFontFor (this, 9.0f);
    g.setFont (font);
    // The right edge of the last label in each of three rows; -1000 marks a row as empty. Labels
    // are placed in the order sortedPitches returns, so earlier pitches get first claim on the
    // upper rows.
    float rowRight[3] = { -1000.0f, -1000.0f, -1000.0f };
    const float left = (float) spectrumArea.getX(), right = (float) spectrumArea.getRight();
    for (int i = 0; i < count; ++i)
    {
        const auto& p = pitches[(size_t) i];
        if (! (p.hz >= r.lowHz && p.hz <= r.highHz))
            continue;
        auto text = noteName (p.hz);
        if (text.isEmpty())
            continue;
        if (p.level > 0.0f)
            text << " " << juce::roundToInt (std::min (p.level, 1.0f) * 100.0f) << "%";
        const float o = font.getStringWidthFloat (text) + 4.0f;
        // The label is centred on its pitch and then pushed inside the spectrum. The right limit
        // is applied last, so a label wider than the area sticks out on the left.
        const float x = std::min (std::max (xForHz (p.hz) - o / 2.0f, left), right - o);
        int row = -1;
        for (int j = 0; j < 3 && row < 0; ++j)
            if (x >= rowRight[j] + 1.0f)
                row = j;
        // Three rows are occupied at this position, so the label is dropped rather than drawn over
        // another.
        if (row < 0)
            continue;
        const float y = (float) spectrumArea.getY() + 3.0f + 11.0f * (float) row;
        g.setColour (juce::Colour (0xBF000000));
        fenkui::drawText (g, text, juce::Rectangle<float> (x + 1.0f, y + 1.0f, o, 11.0f), juce::Justification::centred, false);
        // A pitch without a level is drawn at full strength and without a percentage. Otherwise
        // the level sets the opacity: 0.42 gives about 0.68.
        g.setColour (dimText (p.level > 0.0f ? std::min (p.level, 1.0f) * 0.55f + 0.45f : 1.0f));
        fenkui::drawText (g, text, juce::Rectangle<float> (x, y, o, 11.0f), juce::Justification::centred, false);
        rowRight[row] = x + o;
    }
}

void RezPopout::paintAxes (juce::Graphics& g) const
{
    const auto r = currentRange();
    const float s = levelSpanDb();
    const int top = spectrumArea.getY(), h = spectrumArea.getHeight();
    const float plotBottom = (float) plotArea.getBottom();

    g.setFont (fenklegible::legible (fenkDisplayFontFor (this, 9.0f)));
    g.setColour (dimText (0.85f));
    for (int i = 0; i <= 6; ++i)
    {
        // Text 10 px high is centred on its grid line, then kept inside the spectrum: with top =
        // 40 and h = 240 the labels start at 40, 75, 115 and so on, and the last moves from 275 to
        // 270.
        const int y = juce::jlimit (top, std::max (top + h - 10, top), h * i / 6 + top - 5);
        fenkui::drawText (g, fenkAxisNumber (juce::String (juce::roundToInt (-s * (float) i / 6.0f))), juce::Rectangle<int> (0, y, 35, 10),
                    juce::Justification::centredRight, false);
    }
    // The newest row is the waterfall's top row, so the label belongs beside it.
    if (! waterfallArea.isEmpty())
    {
        g.setFont (fenkUiFontFor (this, 8.0f));
        g.setColour (dimText (0.55f));
        fenkui::drawText (g, "NOW", juce::Rectangle<int> (0, waterfallArea.getY() + 1, 35, 10), juce::Justification::centredRight,
                    false);
    }

    g.setFont (fenkUiFontFor (this, 9.0f).boldened());
    g.setColour (fenklegible::onPanel (pink().brighter (0.2f).withAlpha (0.9f)));
    // The octave counts along with the note: 24 is C1, 60 is C4 and 108 is C8.
    for (int n = 24, octave = 1; n <= 108; n += 12, ++octave)
    {
        const float f = midiHz ((float) n);
        if (f >= r.lowHz && f <= r.highHz)
            fenkui::drawText (g, "C" + juce::String (octave), juce::Rectangle<float> (xForHz (f) - 14.0f, plotBottom + 3.0f, 28.0f, 11.0f),
                        juce::Justification::centred, false);
    }

    const auto font = fenklegible::legible (fenkDisplayFontFor (this, 9.0f));
    g.setFont (font);
    g.setColour (dimText (0xCC / 255.0f));
    float lastRight = -1000.0f;
    for (float f : gridFrequencies)
    {
        if (! (f >= r.lowHz && f <= r.highHz))
            continue;
        // The division is cut to a whole number, which suits the present grid: 2000 becomes 2k. A
        // grid frequency of 1500 would read 1k.
        const juce::String text = f >= 1000.0f ? juce::String ((int) (f / 1000.0f)) + "k" : juce::String ((int) f);
        const float w = font.getStringWidthFloat (text) + 4.0f;
        const float x = xForHz (f) - w / 2.0f;
        if (x >= lastRight + 2.0f)
        {
            fenkui::drawText (g, text, juce::Rectangle<float> (x, plotBottom + 15.0f, w, 11.0f), juce::Justification::centred, false);
            lastRight = x + w;
        }
    }
}

//==============================================================================
// Waterfall

void RezPopout::pushWaterfallRow()
{
    // The index moves before the write, so it points at the newest row afterwards;
    // rebuildWaterfallImage counts back from it.
    waterfallWriteIndex = (waterfallWriteIndex + 1) % historyRows;
    // The ring stores dB levels rather than colours, so a new range or span can redraw the past.
    // waterfallHistory must already hold historyRows x binCount values.
    std::copy (rawOutputDb.begin(), rawOutputDb.end(), waterfallHistory.begin() + (ptrdiff_t) waterfallWriteIndex * binCount);
    waterfallRowCount = std::min (waterfallRowCount + 1, historyRows);
    // The ring was filled above even if the waterfall is hidden, so switching it on again can show
    // the rows from the meantime.
    if (showWaterfall && ! waterfallArea.isEmpty() && waterfallImage.isValid() && waterfallImage.getHeight() > 1)
    {
        // Moves the picture down one pixel; the oldest visible row falls off the bottom and row 0
        // is free for the new one.
        waterfallImage.moveImageSection (0, 1, 0, 0, waterfallImage.getWidth(), waterfallImage.getHeight() - 1);
        juce::Image::BitmapData data (waterfallImage, juce::Image::BitmapData::writeOnly);
        renderWaterfallRow (data, 0, rawOutputDb.data());
    }
}

void RezPopout::renderWaterfallRow (juce::Image::BitmapData& data, int row, const float* values) const
{
    const auto& map = waterfallColourMap();
    const float span = levelSpanDb();
    // Pixels are written directly as PixelARGB, so the image must be in ARGB format, and the two
    // bin tables need an entry for every column of it.
    auto* line = data.getLinePointer (row);
    for (int c = 0; c < data.width; ++c)
    {
        int index = 0;
        if (columnFirstBin[(size_t) c] >= 0)
        {
            // A column shows the loudest of its bins, so a narrow peak survives where many bins
            // share a pixel. NaN loses the comparison in std::max and is ignored.
            float v = -200.0f;
            for (int b = columnFirstBin[(size_t) c]; b <= columnLastBin[(size_t) c]; ++b)
                v = std::max (v, values[b]);
            index = waterfallColourIndex (v, span);
        }
        *reinterpret_cast<juce::PixelARGB*> (line + c * data.pixelStride) = map[(size_t) index];
    }
}

void RezPopout::rebuildWaterfallImage()
{
    // Clearing comes first: after the early return below the image is invalid, which stops
    // pushWaterfallRow from reading the empty tables.
    waterfallImage = {};
    columnFirstBin.clear();
    columnLastBin.clear();
    const int W = waterfallArea.getWidth(), R = waterfallArea.getHeight();
    if (! showWaterfall || W <= 0 || R <= 0)
        return;
    waterfallImage = juce::Image (juce::Image::ARGB, W, R, true);
    columnFirstBin.assign ((size_t) W, -1);
    columnLastBin.assign ((size_t) W, -1);
    const auto r = currentRange();
    for (int c = 0; c < W; ++c)
    {
        // Column c covers the stretch from c/W to (c+1)/W of the logarithmic axis. For 20 Hz to 20
        // kHz on 300 px, column 100 runs from 200 to about 204.7 Hz. Columns wholly outside the
        // analysed band keep -1 and get the darkest colour.
        const float f0 = r.lowHz * std::pow (r.highHz / r.lowHz, (float) c / (float) W);
        const float f1 = r.lowHz * std::pow (r.highHz / r.lowHz, (float) (c + 1) / (float) W);
        if (f1 >= axisLowHz && f0 <= axisHighHz)
        {
            const int first = spectrumBinForHz (std::max (f0, axisLowHz));
            columnFirstBin[(size_t) c] = first;
            // A column narrower than one bin still has to read that bin, so the last bin is never
            // below the first.
            columnLastBin[(size_t) c] = std::max (first, spectrumBinForHz (std::min (f1, axisHighHz)));
        }
    }
    juce::Image::BitmapData data (waterfallImage, juce::Image::BitmapData::writeOnly);
    const auto& map = waterfallColourMap();
    for (int k = 0; k < R; ++k)
    {
        if (k < waterfallRowCount)
        {
            // Image row k is k rows older than the newest. The double modulo wraps below zero:
            // with write index 2, k = 5 reads ring row 253.
            const int row = ((waterfallWriteIndex - k) % historyRows + historyRows) % historyRows;
            renderWaterfallRow (data, k, waterfallHistory.data() + (ptrdiff_t) row * binCount);
        }
        else
        {
            // Rows without history get the darkest colour, as a new ARGB image would otherwise
            // stay transparent there.
            auto* line = data.getLinePointer (k);
            for (int c = 0; c < W; ++c)
                *reinterpret_cast<juce::PixelARGB*> (line + c * data.pixelStride) = map[0];
        }
    }
}
} // namespace fenkrez
