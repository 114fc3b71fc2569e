// The pattern window's painting: panel, title, slot strip, the 13 lanes with
// their cells, the PATTERN row labels and the lanes scroll bar. Everything is
// read at each paint from the window's copies, the live copies and one PLAY
// monitor snapshot. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkValueText.h"
#include "ui/editors/FenkPatternLayout.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
using fenkpat::PatternLaneKind;

// 2.5 becomes 3 and -2.5 becomes -3, so shapes above and below a centre line round alike.
int nearest (double x)
{
    // Halves away from zero.
    return (int) std::lround (x);
}

juce::Colour withAlpha (juce::Colour c, float a)
{
    // The limit keeps the cast to 8 bits from wrapping: 0.5 gives 128, and anything above 1 stays
    // at 255.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, nearest (255.0 * a)));
}

} // namespace

void FenkPatternWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    // skinned and panelAlpha are set before anything else is drawn, because the slot strip, lanes
    // and cells painted later in this call read them.
    skinned = fenkcarapace::paintSkinnedPanel (g, this, bounds);
    panelAlpha = 1.0f;
    if (skinned)
        if (auto* host = fenkcarapace::findSkinHost (this))
            panelAlpha = host->panelAlpha();

    // With a skin the panel is already painted and just the header rows get a well; without one
    // the whole window is filled.
    if (skinned)
        fenkPaintWell (g, juce::Rectangle<int> (0, 0, getWidth(), fenkpat::headerRowHeight * headerRowCount).toFloat());
    else
        g.fillAll (panelColour);

    // The accent frame is drawn when there is no processor to ask or when the border colour
    // setting is -1.
    if (processor == nullptr || getUiBorderColor (*processor) == -1)
    {
        g.setColour (fenkScaleAlpha (withAlpha (fenkpalette::accentA, 0.7f), panelAlpha));
        g.drawRect (bounds, 1);
    }

    g.setColour (fenkScaleAlpha (fenkpalette::accentA, panelAlpha));
    g.setFont (fenkUiFontFor (this, 11.0f));
    fenkui::drawFittedText (g, titleText(), titleRect.toNearestInt(), juce::Justification::centredLeft, 1);

    paintSlotStrip (g);
    {
        // Lanes scrolled partly out of the area are cut at its edge. The saved state ends the clip
        // with this block, so the scroll bar below is drawn without it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (laneAreaRect);
        paintLanes (g);
    }

    const int areaHeight = laneAreaRect.getHeight();
    // No bar when the lanes fit. The test also keeps the division by the hidden height below from
    // being a division by zero.
    if (fenkpat::laneContentHeight > areaHeight && ! laneScrollBarRect.isEmpty())
    {
        const auto track = laneScrollBarRect;
        g.setColour (skinned ? fenkpalette::dimText.withAlpha ((juce::uint8) 0x59) : juce::Colour (0xFF0B0B0Bu));
        g.fillRect (track);
        // The thumb's share of the track is the visible share of the content, but at least 14 px
        // so it stays visible. Content 1000, area 500 and track 400 give a thumb of 200.
        const int thumbH = juce::jmax (
            14, nearest ((double) areaHeight / fenkpat::laneContentHeight * track.getHeight()));
        const int travel = juce::jmax (track.getHeight() - thumbH, 0);
        // The scroll position is mapped to the travel left beside the thumb, so the thumb ends
        // exactly at the track's end. In the same example, laneScrollY 250 of 500 puts it 100 px
        // down.
        const int top = track.getY()
                        + nearest ((double) laneScrollY / (fenkpat::laneContentHeight - areaHeight) * travel);
        g.setColour (fenkpalette::text.withAlpha ((juce::uint8) juce::jmin (255, nearest (178.0 * panelAlpha))));
        g.fillRect (track.getX() + 1, top, juce::jmax (track.getWidth() - 2, 0), thumbH);
    }
}

// Playing and edited are independent marks that one slot can carry together: the fill and the
// label colour show the playing slot, a thicker, brighter outline the edited one. A dimmer label
// means an unused slot.
void FenkPatternWindow::paintSlotStrip (juce::Graphics& g)
{
    // -1 matches no slot, so without a processor the strip shows none as edited or playing.
    const int e = processor != nullptr ? processor->playRuntime.editPlaySlot : -1;
    const int a = processor != nullptr ? processor->playRuntime.activePlaySlot : -1;
    auto* host = fenkcarapace::findSkinHost (this);
    const bool skin = skinned && host != nullptr && host->isSkinActive();
    const auto font = fenkUiFontFor (this, 9.0f);

    for (int k = 0; k < 12; ++k)
    {
        const auto r = slotRects[(size_t) k];
        if (r.isEmpty())
            continue;
        const bool playing = k == a, edited = k == e;
        const bool used = processor != nullptr && processor->playSlotBank.slot (k).used;
        if (skin)
        {
            host->paintBackdrop (g, *this, r);
            fenkcarapace::drawTintedFrame (g, r.toFloat(), 2.0f,
                                           juce::Colour (playing ? 0xFF18230Du : 0xFF08090Cu), true, 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (playing ? 0xFF18230Du : 0xFF141414u));
            g.fillRect (r);
        }
        const auto outline = edited ? fenkpalette::text : fenkpalette::dimText.withAlpha ((juce::uint8) 0x99);
        g.setColour (fenkScaleAlpha (outline, panelAlpha));
        g.drawRect (r.toFloat(), edited ? 2.0f : 1.0f);

        const auto labelColour = playing ? fenkpalette::accentA
                                         : (used ? fenkpalette::dimText
                                                 : fenkpalette::dimText.withAlpha ((juce::uint8) 0x66));
        g.setColour (fenklegible::onPanel (fenkScaleAlpha (labelColour, panelAlpha)));
        g.setFont (font);
        // The label's box ends 4 px above the slot's bottom, which leaves room for the mark of a
        // used slot.
        fenkui::drawText (g, slotLabel (k), juce::Rectangle<int> (r.getX(), r.getY(), r.getWidth(), juce::jmax (r.getHeight() - 4, 0)),
                    juce::Justification::centred, true);
        if (used)
        {
            g.setColour (fenkScaleAlpha (playing ? fenkpalette::accentA : fenkpalette::dimText, panelAlpha));
            // A bar 10 px wide and 2 px high, centred in those last 4 px.
            g.fillRect (r.getX() + r.getWidth() / 2 - 5, r.getBottom() - 4, 10, 2);
        }
    }
}

// Works in two passes over the lanes: the first finds a common hint size, the second draws. Lanes
// without a cell area are skipped in both.
void FenkPatternWindow::paintLanes (juce::Graphics& g)
{
    // One snapshot serves all lanes and the row labels, so the playheads and the note pool in one
    // paint belong together.
    const auto monitor = processor != nullptr ? processor->getPlayMonitor() : PlayMonitorSnapshot();
    const int e = processor != nullptr ? processor->playRuntime.editPlaySlot : -1;
    const int a = processor != nullptr ? processor->playRuntime.activePlaySlot : -1;
    // True when the window shows a slot other than the playing one. The engine's positions then
    // belong to another pattern, so no playhead is drawn.
    const bool otherSlotShown = e >= 0 && e != a;
    const bool seq = editSettings.playMode == 1;
    const bool newSlot = isEditingNewSlot();
    // The engine's positions mean nothing while PLAY is off: no playheads then.
    const auto* playOn = processor != nullptr ? processor->paramCache.get (FenkParamCache::play_on) : nullptr;
    const bool running = playOn != nullptr && playOn->load() > 0.5f;

    // The lanes' hints are a row of like texts: all at one size, the largest
    // at which every hint fits its box (each fitted alone came in a size of
    // its own). PATTERN's warning in ARP is not a hint and fits itself. The
    // name takes up to 26 px above its hint.
    const bool patternInactive = ! seq && editSettings.order != PlayArpSettings::orderPattern;
    auto hintFont = fenkUiFontFor (this, 17.0f);
    // PATTERN is left out when its hint gives way to the warning, so a text that is not drawn
    // cannot shrink the others.
    for (int i = patternInactive ? 1 : 0; i < fenkpat::numLanes; ++i)
    {
        const auto cells = laneCellRects[(size_t) i];
        const auto label = laneLabelRects[(size_t) i];
        if (cells.getWidth() <= 0 || cells.getHeight() <= 0)
            continue;
        const auto& info = fenkpat::laneInfo (i);
        const auto area = label.withTrimmedTop (juce::jmin (label.getHeight(), 26));
        const auto fitted = fenktextfit::fittedFont (hintFont, seq ? info.seqHint : info.arpHint, (float) area.getWidth(),
                                                     (float) area.getHeight(), 3);
        // Each lane is fitted starting from the size found so far and the font is replaced only by
        // a smaller one, so the loop ends with a size that suits the tightest box.
        if (fitted.getHeight() < hintFont.getHeight())
            hintFont = fitted;
    }

    for (int i = 0; i < fenkpat::numLanes; ++i)
    {
        const auto cells = laneCellRects[(size_t) i];
        if (cells.getWidth() <= 0 || cells.getHeight() <= 0)
            continue;
        const auto& info = fenkpat::laneInfo (i);
        const auto label = laneLabelRects[(size_t) i];

        // Name and hint.
        const int nameH = juce::jmin (label.getHeight(), 26);
        g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha));
        fenktextfit::draw (g, info.name, fenkUiFontFor (this, 20.0f), label.withHeight (nameH),
                           juce::Justification::centredLeft);
        // The hint at the row's size, never squeezed.
        const auto hintArea = label.withTrimmedTop (nameH);
        const auto warningFont = fenkUiFontFor (this, 17.0f);
        bool inactive = false;
        if (i == 0 && ! seq && editSettings.order != PlayArpSettings::orderPattern)
        {
            // Also keeps the playhead off the PATTERN lane, because the steps do not drive the
            // notes in this order mode.
            inactive = true;
            g.setColour (fenkScaleAlpha (withAlpha (highlightColour, 0.8f), panelAlpha));
            fenktextfit::draw (g, "ACTIVE WHEN ORDER = PATTERN", warningFont, hintArea, juce::Justification::topLeft, 3);
        }
        else
        {
            g.setColour (fenkScaleAlpha (withAlpha (fenkpalette::dimText, 0.6f), panelAlpha));
            fenktextfit::draw (g, seq ? info.seqHint : info.arpHint, hintFont, hintArea, juce::Justification::topLeft, 3);
        }

        // Lock icon.
        const auto lockRect = laneLockRects[(size_t) i];
        const bool locked = isLaneLocked (i);
        lockIcons.draw (g, lockRect.toFloat(), locked, panelAlpha, "LANE LOCK");

        // MOD badge.
        if (i >= 9 && i <= 11 && ! badgeRects[(size_t) i].isEmpty())
        {
            // The same mapping from lane to slot as badgeSlotAt, so a click opens the slot whose
            // colour is shown. A negative slot draws no badge.
            const int s = i == 9 ? accentModSlot() : timbreModSlot (i - 10);
            if (s >= 0)
            {
                // The colour table is read for slots below 12 only; without a table, or for a
                // higher slot, the badge is drawn dim.
                const auto c = (modSlotColours != nullptr && s < 12) ? modSlotColours[s] : fenkpalette::dimText;
                g.setColour (fenkScaleAlpha (c, panelAlpha));
                g.fillEllipse (badgeRects[(size_t) i].toFloat());
            }
        }

        // Cell area.
        if (skinned && fenkcarapace::paintSkinnedBackdrop (g, this, cells))
            fenkcarapace::drawTintedFrame (g, cells.toFloat(), 2.0f, juce::Colour (0xFF08090Cu), true, 1.0f);
        else
        {
            g.setColour (juce::Colour (0xFF0B0B0Bu));
            g.fillRect (cells);
        }
        g.setColour (skinned ? juce::Colours::white.withAlpha (0.08f) : juce::Colour (0xFF222222u));
        g.drawRect (cells.toFloat(), 1.0f);

        // Columns.
        const int cw = juce::jmax (cells.getWidth() / 16, 1);
        const int n = laneLength (i);
        int p = -1;
        // PATTERN has its own position; the monitor's lane array starts with lane 1, hence i - 1.
        if (running && ! otherSlotShown && ! inactive)
            p = i == 0 ? monitor.currentStep : monitor.lanePositions[(size_t) (i - 1)];
        for (int j = 0; j < 16; ++j)
        {
            const int s = firstVisibleStep + j;
            const juce::Rectangle<int> column (cells.getX() + j * cw, cells.getY(), cw, cells.getHeight());
            if (skinned)
            {
                // Steps past the lane's length are darkened. Of the others, columns 4 to 7 and 12
                // to 15 are slightly lighter, which makes groups of four.
                if (s >= n)
                    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4C));
                else if ((j & 4) != 0)
                    g.setColour (juce::Colours::white.withAlpha (0.025f));
                else
                    g.setColour (juce::Colours::transparentBlack);
            }
            else
                g.setColour (juce::Colour (s >= n ? 0xFF070707u : ((j & 4) != 0 ? 0xFF101010u : 0xFF0D0D0Du)));
            g.fillRect (column);
            g.setColour (skinned ? juce::Colours::white.withAlpha ((juce::uint8) 0x0F) : juce::Colour (0xFF1C1C1Cu));
            g.fillRect (column.getX(), column.getY(), 1, column.getHeight());
            // Cells are drawn up to the lane's length, and the second test keeps the step index
            // within the stored pattern.
            if (s < n && s < PlayPattern::maxSteps)
            {
                paintCell (g, i, s, column);
                // Drawn after the cell as a translucent wash, so the value under the playhead
                // stays readable.
                if (s == p)
                {
                    g.setColour (juce::Colours::white.withAlpha (0.25f));
                    g.fillRect (column.getX() + 1, column.getY() + 1, juce::jmax (cw - 2, 0),
                                juce::jmax (column.getHeight() - 2, 0));
                }
            }
        }

        // End marker.
        const int k = n - firstVisibleStep;
        if (k >= 0 && k <= 16)
        {
            // The limit keeps the 2 px line inside the cells when it falls on the right edge:
            // cells from 0 to 320 with k = 16 and columns of 20 give x = 318.
            const int x = juce::jmin (cells.getX() + k * cw, cells.getRight() - 1) - 1;
            g.setColour (withAlpha (fenkpalette::accentA, newSlot ? 0.2f : 0.5f));
            g.fillRect (x, cells.getY(), 2, cells.getHeight());
        }
        else if (k > 16)
        {
            const float tipX = (float) cells.getRight() - 3.0f, tipY = (float) cells.getY() + cells.getHeight() / 2.0f;
            juce::Path triangle;
            // The tip points right: the lane goes on past the visible steps.
            triangle.addTriangle (tipX, tipY, tipX - 7.0f, tipY - 6.0f, tipX - 7.0f, tipY + 6.0f);
            g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0xE6));
            g.fillPath (triangle);
        }

        // Length number.
        if (! laneLengthRects[(size_t) i].isEmpty())
        {
            // Lengths are compared with PATTERN's, so a lane that runs at another length stands
            // out. PATTERN itself is never highlighted.
            const bool differs = i != 0 && n != laneLength (0);
            g.setColour (fenklegible::onPanel (fenkScaleAlpha (differs ? highlightColour : fenkpalette::dimText, panelAlpha)));
            g.setFont (fenkDisplayFontFor (this, 12.0f));
            fenkui::drawText (g, juce::String (n), laneLengthRects[(size_t) i], juce::Justification::centred, false);
        }

        if (i == 0)
            paintPatternRowLabels (g, cells, monitor);
    }
}

// Labels the 13 rows beside the PATTERN cells and draws the pitch bar. Both follow patternViewRow,
// the value in the top row.
void FenkPatternWindow::paintPatternRowLabels (juce::Graphics& g, juce::Rectangle<int> cells,
                                               const PlayMonitorSnapshot& monitor)
{
    const bool seq = editSettings.playMode == 1;
    // Kept fractional and rounded row by row, so the error does not add up: at a height of 100,
    // row 6 starts at 46, where a rounded row height of 8 would put it at 48.
    const double rh = cells.getHeight() / 13.0;
    g.setFont (fenklegible::legible (fenkDisplayFontFor (this, 9.0f)));
    // The count from the monitor is held within the note array, so the label code is never told of
    // more notes than the array holds.
    const int b = juce::jlimit (0, (int) monitor.poolNotes.size(), (int) monitor.poolCount);
    for (int r = 0; r < 13; ++r)
    {
        // Values fall going down: with patternViewRow 12 the rows run from 12 to 0.
        const int d = patternViewRow - r;
        const juce::Rectangle<int> rect (patternAxisRect.getX(), cells.getY() + nearest (r * rh),
                                         patternAxisRect.getWidth(), nearest (rh));
        const auto label = fenkpat::patternRowLabel (seq, d, monitor.poolNotes.data(), b, editPattern.wrap == 1,
                                                     editPattern.wrapPitch, editPattern.wrapRange);
        const auto text = label.text;
        const auto colour = label.accent ? fenkpalette::accentA
                                         : fenkpalette::dimText.withAlpha ((juce::uint8) (label.dimmed ? 0x59 : 0xB2));
        g.setColour (fenklegible::onPanel (fenkScaleAlpha (colour, panelAlpha)));
        fenkui::drawFittedText (g, text, rect, juce::Justification::centredRight, 1);
    }

    const auto bar = pitchBarRect;
    if (bar.isEmpty())
        return;
    g.setColour (skinned ? juce::Colours::black.withAlpha ((juce::uint8) 0x59) : juce::Colour (0xFF0B0B0Bu));
    g.fillRect (bar);
    // u is the lowest top row and t the distance to the highest: -12 to 24 is 36, 12 to 127 is
    // 115. These limits must match those in scrollPitchBarTo and the wheel code.
    const int u = seq ? -12 : 12, t = seq ? 36 : 115;
    const int v = seq ? 24 : 127, w = seq ? -24 : 0;
    // 13 visible rows out of the whole range of values, v down to w. SEQ has 49 values, so a bar
    // of 196 px gets a thumb of 52, and the minimum is 14.
    const int th = juce::jmax (nearest (13.0 / (v - w + 1) * bar.getHeight()), 14);
    // The highest view row puts the thumb at the top. In SEQ with that bar, row 6 is halfway (18
    // of 36), so the thumb starts 72 px down its 144 px of travel.
    const int top = bar.getY() + nearest ((1.0 - (double) (patternViewRow - u) / t) * (bar.getHeight() - th));
    g.setColour (fenkScaleAlpha (fenkpalette::dimText.withAlpha ((juce::uint8) 0xB2), panelAlpha));
    g.fillRect (bar.getX() + 1, top, bar.getWidth() - 2, th);
}

// Draws one step of one lane. In live view the solid shape is the live value, and a
// half-transparent ghost marks an edited value that differs; otherwise the edited value is drawn
// solid and there is no ghost.
void FenkPatternWindow::paintCell (juce::Graphics& g, int lane, int step, juce::Rectangle<int> column)
{
    const int e = processor != nullptr ? processor->playRuntime.editPlaySlot : -1;
    const int a = processor != nullptr ? processor->playRuntime.activePlaySlot : -1;
    // Live values are shown when the live copies are valid and the window is not on a slot other
    // than the playing one, since those copies would then describe a different pattern.
    const bool liveView = liveValid && ! (e >= 0 && e != a);
    const float cellAlpha = liveMarkAlpha();
    const auto accent = withAlpha (fenkpalette::accentA, cellAlpha);
    const auto ghost = fenkpalette::accentA.withAlpha ((juce::uint8) 0x80);
    const int x = column.getX(), y = column.getY(), w = column.getWidth(), h = column.getHeight();
    // A 2 px margin keeps values clear of the column line; very small columns give an empty
    // rectangle instead of a negative one.
    const juce::Rectangle<int> inner (x + 2, y + 2, juce::jmax (w - 4, 0), juce::jmax (h - 4, 0));
    const auto& info = fenkpat::laneInfo (lane);

    if (info.kind == PatternLaneKind::pattern)
    {
        const double rh = h / 13.0;
        const bool seq = editSettings.playMode == 1;
        for (int r = 1; r <= 12; ++r)
        {
            // In SEQ the line at the top of a row whose value is a multiple of 12 is stronger. The
            // test also works below zero, because -12 % 12 is 0.
            const bool strong = seq && (patternViewRow - r) % 12 == 0;
            if (skinned)
                g.setColour (juce::Colours::white.withAlpha (strong ? 0.16f : 0.05f));
            else
                g.setColour (juce::Colour (strong ? 0xFF3A3A3Au : 0xFF161616u));
            g.fillRect (x, y + nearest (r * rh), w, 1);
        }
        const auto& edited = editPattern.steps[(size_t) step];
        const auto& live = livePattern.steps[(size_t) step];
        // Gives the box of a value's row with a small gap around it, never less than 1 px high. It
        // does not check that the row is visible, so the callers test for rows 0 to 12 first.
        const auto bar = [&] (int value) {
            const int row = patternViewRow - value;
            return juce::Rectangle<int> (x + 2, y + 2 + nearest (row * rh), inner.getWidth(),
                                         juce::jmax (nearest (rh) - 4, 1));
        };
        // The ghost needs an edited step that is not a rest and differs from the live one, either
        // in value or because the live step rests. An edited rest over a live note leaves no
        // ghost.
        if (liveView && ! edited.rest && (live.rest || live.index != edited.index)
            && patternViewRow - edited.index >= 0 && patternViewRow - edited.index <= 12)
        {
            g.setColour (ghost);
            g.drawRect (bar (edited.index), 1);
        }
        const auto& shown = liveView ? live : edited;
        // A rest is a short dash in the middle of the column, whatever index the step still
        // stores, so it shows at any scroll position.
        if (shown.rest)
        {
            g.setColour (skinned ? juce::Colours::white.withAlpha ((juce::uint8) 0x2E) : juce::Colour (0xFF333333u));
            g.fillRect (x + 2 + inner.getWidth() / 2 - 3, y + h / 2 - 1, 6, 2);
        }
        else if (patternViewRow - shown.index >= 0 && patternViewRow - shown.index <= 12)
        {
            g.setColour (accent);
            g.fillRect (bar (shown.index));
        }
        return;
    }

    const float editedValue = fenkpat::laneValue (editLanes, lane, step);
    const float shownValue = liveView ? fenkpat::laneValue (liveLanes, lane, step) : editedValue;
    // Without live view both values are the same, so the ghosts below are tied to live view.
    const bool differs = liveView && ! (editedValue == shownValue);

    switch (info.kind)
    {
        case PatternLaneKind::level:
        {
            const bool chance = lane == 5;
            // Lane 5 runs from 0 to 1 and the other level lanes from 0 to 2, so those are halved
            // to fill the same height: 1.5 in a 40 px column is a bar of 30 px.
            const float scale = chance ? 1.0f : 0.5f;
            const int barH = nearest (juce::jlimit (0.0f, 1.0f, shownValue * scale) * inner.getHeight());
            // A chance below 1 is drawn dim, so steps that may be skipped differ from certain ones
            // by colour as well as by height.
            g.setColour (chance && shownValue < 1.0f ? withAlpha (fenkpalette::dimText, cellAlpha) : accent);
            g.fillRect (inner.getX(), inner.getBottom() - barH, inner.getWidth(), barH);
            if (differs)
            {
                // A 2 px line at the height the edited value would reach, drawn over the live bar
                // so that it shows inside a taller one.
                g.setColour (ghost);
                g.fillRect (inner.getX(),
                            y + inner.getHeight()
                                - nearest (inner.getHeight() * juce::jlimit (0.0f, 1.0f, editedValue * scale)) + 1,
                            inner.getWidth(), 2);
            }
            break;
        }
        case PatternLaneKind::bipolar:
        {
            const int cy = y + h / 2;
            g.setColour (skinned ? juce::Colours::white.withAlpha ((juce::uint8) 0x1F) : juce::Colour (0xFF262626u));
            g.fillRect (x, cy, w, 1);
            // The lane's range fills half the column on each side of the centre line. The minimum
            // of 1 prevents a division by zero.
            const float range = (float) juce::jmax (info.range, 1);
            if (shownValue != 0.0f)
            {
                // Signed pixels from the centre: value 12 of range 24 in a 40 px column is 10 px
                // up, and -12 is 10 px down. The downward branch negates it, because a rectangle
                // needs a positive height.
                const int amount = nearest (shownValue / range * inner.getHeight() / 2.0f);
                g.setColour (withAlpha (fenkpalette::accentB, cellAlpha));
                if (amount > 0)
                    g.fillRect (inner.getX(), cy - amount, inner.getWidth(), amount);
                else
                    g.fillRect (inner.getX(), cy, inner.getWidth(), -amount);
            }
            if (differs)
            {
                // A negative or zero edited value is marked on the centre line.
                const int at = editedValue > 0.0f ? cy - nearest (editedValue / range * inner.getHeight() / 2.0f) - 1
                                                  : cy - 1;
                g.setColour (ghost);
                g.fillRect (inner.getX(), at, inner.getWidth(), 2);
            }
            break;
        }
        case PatternLaneKind::count:
        {
            // Lane 6 counts from 1, as its editing does, so at least one block is drawn there; the
            // other count lanes may be empty.
            const int maxCount = info.range, minCount = lane == 6 ? 1 : 0;
            const int c = juce::jlimit (minCount, maxCount, (int) std::lround (shownValue));
            // Height per block, with 2 px kept free. An inner height of 82 and a maximum of 8 give
            // 10 px per count, drawn as blocks of 8 with gaps of 2, stacked from the bottom.
            const double unit = (inner.getHeight() - 2) / (double) maxCount;
            g.setColour (accent);
            for (int k = 1; k <= c; ++k)
                g.fillRect (x + 2, y + h - nearest (k * unit) - 2, inner.getWidth(), juce::jmax (nearest (unit) - 2, 1));
            const int ec = juce::jlimit (minCount, maxCount, (int) std::lround (editedValue));
            // The rounded counts are compared, not the raw values, so a difference too small to
            // change the number of blocks draws no ghost.
            if (liveView && ec != c)
            {
                g.setColour (ghost);
                g.fillRect (inner.getX(), y + h - nearest (unit * ec) - 2, inner.getWidth(), 2);
            }
            break;
        }
        case PatternLaneKind::toggle:
        {
            const auto laneColour = lane == 7 ? fenkpalette::accentA : (lane == 8 ? accentColour : highlightColour);
            // Values above 0.5 count as on, which fills the cell; off is an outline, so an empty
            // step still shows where to click.
            if (shownValue > 0.5f)
            {
                g.setColour (withAlpha (laneColour, cellAlpha));
                g.fillRect (inner);
            }
            else
            {
                g.setColour (skinned ? juce::Colours::white.withAlpha ((juce::uint8) 0x21) : juce::Colour (0xFF2A2A2Au));
                g.drawRect (inner.toFloat(), 1.0f);
            }
            // A ghost border appears when the edited and live values fall on different sides of
            // 0.5. It frames the fill when the live step is on and covers the grey outline when it
            // is off.
            if (liveView && (editedValue > 0.5f) != (shownValue > 0.5f))
            {
                g.setColour (laneColour.withAlpha ((juce::uint8) 0x80));
                g.drawRect (inner.toFloat(), 1.0f);
            }
            break;
        }
        // Dealt with before the switch, which returns early for this kind.
        case PatternLaneKind::pattern:
            break;
    }
}
