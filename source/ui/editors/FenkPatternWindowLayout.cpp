// The pattern window's layout: a header of 34 px rows into which the title,
// the slot strip and the mode controls flow, a bottom band of 120 px rows of
// labelled footer controls, and the 13 lanes between them. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "ui/editors/FenkPatternLayout.h"
#include "ui/foundation/FenkLookAndFeel.h"

#include <cmath>

namespace
{
// Measured with the UI font for this component at the given height; callers add 16 or 20 px for
// the margins around the text.
int textWidth (const juce::Component* c, const juce::String& text, float height)
{
    return juce::roundToInt (fenkUiFontFor (c, height).getStringWidthFloat (text));
}
} // namespace

void FenkPatternWindow::layout()
{
    using namespace fenkpat;
    const int w = getWidth(), h = getHeight();

    // Header.
    struct HeaderItem
    {
        juce::Component* component;   // null: the title (0) or the slot strip (1)
        int width;
    };
    // The order is fixed for the first two entries: they have no component, and the placing loop
    // tells the title (index 0) from the slot strip by index. The title's width follows its text
    // with a minimum of 130, so another title can change how the header flows. The strip's 334 px
    // are 11 steps of 28 plus a last slot of 26.
    std::vector<HeaderItem> header {
        { nullptr, juce::jmax (textWidth (this, titleText(), 11.0f) + 16, 130) },
        { nullptr, 334 },
        { &arpButton, textWidth (this, "ARP", 10.0f) + 20 },
        { &seqButton, textWidth (this, "SEQ", 10.0f) + 20 },
        { &orderCombo, 130 },
        { &playheadCombo, 110 },
        { &timeCombo, 90 },
        { &stepModeCombo, 130 },
        { &polymeterButton, textWidth (this, "POLYMETER", 10.0f) + 20 },
        { &dragMidiHandle, textWidth (this, "DRAG MIDI", 10.0f) + 20 },
    };
    const std::vector<int> groupWidths { textWidth (this, "CLOSE", 10.0f) + 20 };
    const int available = juce::jmax (w - 16, 200);
    std::vector<int> widths;
    for (const auto& item : header)
        widths.push_back (item.width);
    // Each row is a list of indices into widths, which has the same order as header. The gap of 4
    // must match the one added to x while placing, or a row that was found to fit would run too
    // wide.
    const auto rows = flowRows (widths, available, 4);
    std::vector<int> lastRowWidths;
    for (int index : rows.back())
        lastRowWidths.push_back (widths[(size_t) index]);
    // CLOSE sits at the right edge and takes no part in the flow. If it does not fit beside the
    // last row it gets a row of its own, which headerRowCount includes: two flowed rows then count
    // as 3, and the lanes start at 34 * 3 + 6 = 108.
    const bool groupOnLastRow = groupFitsOnRow (lastRowWidths, groupWidths, available, 4);
    headerRowCount = (int) rows.size() + (groupOnLastRow ? 0 : 1);

    for (int r = 0; r < (int) rows.size(); ++r)
    {
        const int y = headerRowHeight * r;
        int x = 8;
        for (int index : rows[(size_t) r])
        {
            const auto& item = header[(size_t) index];
            // 6 px above and below a 22 px control fill the 34 px row; the slot strip does the
            // same with 3 + 28 + 3.
            if (item.component != nullptr)
                item.component->setBounds (x, y + 6, item.width, 22);
            else if (index == 0)
                titleRect = { (float) x, (float) y, (float) item.width, (float) headerRowHeight };
            else
            {
                slotStripRect = { x, y + 3, 334, 28 };
                for (int k = 0; k < 12; ++k)
                    slotRects[(size_t) k] = { x + 28 * k, y + 3, 26, 28 };
            }
            x += item.width + 4;
        }
    }
    {
        const int row = groupOnLastRow ? (int) rows.size() - 1 : (int) rows.size();
        int x = w - 8;
        closeButton.setBounds (x - groupWidths[0], headerRowHeight * row + 6, groupWidths[0], 22);
        x -= groupWidths[0] + 4;
    }

    // Bottom band. Each item is as wide as its caption needs at the caption
    // size (TRIGGER OCTAVE, RETRIG EVERY N and HARM AMOUNT are the long ones),
    // so that the row's captions come in one size.
    enum class Kind { knob, box, button };
    struct BottomItem
    {
        Kind kind;
        juce::Component* control;
        juce::Label* caption;
        int width;
    };
    // Knobs and boxes must come with a caption, which the placing code uses without a test;
    // buttons carry their own text and pass nullptr.
    const std::vector<BottomItem> bottom {
        { Kind::knob, &triggerOctaveKnob, &triggerOctaveCaption, 90 },
        { Kind::box, &launchQuantCombo, &launchQuantCaption, 90 },
        { Kind::button, &midiOutButton, nullptr, 80 },
        { Kind::knob, &velDecayKnob, &velDecayCaption, 70 },
        { Kind::knob, &velTargetKnob, &velTargetCaption, 70 },
        { Kind::button, &velRetrigButton, nullptr, 90 },
        { Kind::knob, &retrigEveryKnob, &retrigEveryCaption, 90 },
        { Kind::button, &wrapButton, nullptr, 70 },
        { Kind::knob, &wrapPitchKnob, &wrapPitchCaption, 70 },
        { Kind::knob, &wrapRangeKnob, &wrapRangeCaption, 70 },
        { Kind::knob, &lockKnob, &lockCaption, 70 },
        { Kind::knob, &driftKnob, &driftCaption, 70 },
        { Kind::knob, &homeKnob, &homeCaption, 70 },
        { Kind::button, &keepButton, nullptr, 70 },
        { Kind::button, &newSeedButton, nullptr, 90 },
        { Kind::knob, &harmAmountKnob, &harmAmountCaption, 80 },
        { Kind::knob, &harmWidthKnob, &harmWidthCaption, 70 },
    };
    std::vector<int> bottomWidths;
    for (const auto& item : bottom)
        bottomWidths.push_back (item.width);
    const auto bottomRows = flowRows (bottomWidths, juce::jmax (w - 20, 200), 8);
    const int bandHeight = bottomRowHeight * (int) bottomRows.size();
    // In a window lower than the band, the band starts at 0 and its rows share what height there
    // is: with h = 200 and two rows, the first gets 120 and the second 80.
    int rowTop = h - juce::jmin (h, bandHeight);
    int remainingBand = juce::jmin (h, bandHeight);
    for (const auto& row : bottomRows)
    {
        const int rowHeight = juce::jmin (remainingBand, bottomRowHeight);
        int x = 10, remaining = juce::jmax (w - 20, 0);
        for (int index : row)
        {
            const auto& item = bottom[(size_t) index];
            // The flow assumes at least 200 px, while remaining counts the real width. At w = 150
            // there are 130 px: the first 90 px item and its gap leave 32, so the second shrinks
            // to 32 instead of running past the margin.
            const int iw = juce::jmin (item.width, remaining);
            const juce::Rectangle<int> r (x, rowTop + 6, iw, juce::jmax (rowHeight - 12, 0));
            switch (item.kind)
            {
                case Kind::knob:
                    item.caption->setBounds (r.getX(), r.getY(), r.getWidth(), 14);
                    item.control->setBounds (r.getX(), r.getY() + 16, r.getWidth(), 76);
                    break;
                case Kind::box:
                    item.caption->setBounds (r.getX(), r.getY(), r.getWidth(), 14);
                    item.control->setBounds (r.getX(), r.getY() + 20, r.getWidth(), 22);
                    break;
                case Kind::button:
                    // The same offset of 20 as a box's, so buttons and combo boxes in a row line
                    // up.
                    item.control->setBounds (r.getX(), r.getY() + 20, r.getWidth(), 22);
                    break;
            }
            const int gap = juce::jmin (remaining - iw, 8);
            x += iw + gap;
            remaining -= iw + gap;
        }
        rowTop += rowHeight;
        remainingBand -= rowHeight;
    }

    // Lanes area.
    const int ay = headerRowHeight * headerRowCount + 6;
    // What is left between header and band, less 4 px, and never negative. With h = 700, one
    // header row and two band rows: ay = 40 and the height is 700 - 40 - 240 - 4 = 416.
    laneAreaRect = { 10, ay, juce::jmax (w - 20, 0), juce::jmax (juce::jmax (h - ay, 0) - bandHeight - 4, 0) };

    // Needs the new laneAreaRect, since every lane position is derived from it. The callback comes
    // last, when all bounds are set.
    layoutLanes();
    if (onBindingChanged)
        onBindingChanged();
}

void FenkPatternWindow::layoutLanes()
{
    using namespace fenkpat;
    const int ax = laneAreaRect.getX(), ay = laneAreaRect.getY(), aw = laneAreaRect.getWidth(),
              ah = laneAreaRect.getHeight();
    // A taller window can leave the old offset beyond the end. With 900 px of content in a 500 px
    // area, an offset of 450 becomes 400; when everything fits it becomes 0.
    laneScrollY = juce::jlimit (0, juce::jmax (laneContentHeight - ah, 0), laneScrollY);

    const int sw = juce::jmin (aw, 10);
    laneScrollBarRect = { ax + aw - sw + 2, ay, juce::jmax (sw - 4, 0), ah };
    laneButtonLayer.setBounds (laneAreaRect);

    // Columns from left to right: labels, cells, controls, scroll bar. The fixed ones are served
    // first and the cells take the rest: at aw = 880 that is 880 - 10 - 150 - 96 - 8 = 616. In a
    // narrow window the cells are the first to reach 0.
    const int L = juce::jmin (aw - sw, 150);
    const int C = juce::jmin (aw - sw - L, 96);
    const int W = juce::jmax (aw - sw - L - C - 8, 0);
    const int controlsX = ax + aw - sw - C;

    // Lane buttons live in the layer, whose origin is the lanes area's; the
    // layer clips those partly scrolled out, and those scrolled out entirely
    // are hidden (nothing to click, focus or read there).
    const juce::Rectangle<int> shown (0, 0, aw, ah);
    // Callers pass window coordinates, as for the painted rectangles; subtracting ax and ay turns
    // them into the layer's. The bounds are set first because the visibility test reads them back.
    auto place = [ax, ay, shown] (juce::Component& c, int x, int y, int cw, int ch) {
        c.setBounds (x - ax, y - ay, cw, ch);
        c.setVisible (c.getBounds().intersects (shown));
    };

    for (int i = 0; i < numLanes; ++i)
    {
        // Scrolled-out lanes get rectangles too, lying outside laneAreaRect. Hit tests therefore
        // have to check that area first, as tooltipAt() does.
        const int y = ay - laneScrollY + laneTop (i);
        const int lh = laneHeight (i);
        laneLockRects[(size_t) i] = { ax + L - 18, y + (lh - 16) / 2, 16, 16 };
        laneCellRects[(size_t) i] = { ax + L + 4, y, W, lh };
        int cx = controlsX, cwidth = C;
        if (i == 0)
        {
            // The PATTERN lane fits two extra parts into the same columns: the axis takes its
            // width from the label, the pitch bar from the controls. At full width the axis is 28
            // px, and the bar's 7 px plus a gap of 3 leave 86 of the 96 px for the buttons.
            const int R = juce::jmin (L - 20, 28);
            laneLabelRects[0] = { ax + 2, y, juce::jmax (L - 24 - R, 0), lh };
            patternAxisRect = { ax + L - 20 - R, y, R, lh };
            pitchBarRect = { cx, y, juce::jmin (C, 7), lh };
            const int shift = juce::jmin (C, 7) + juce::jmin (C - 7, 3);
            cx += shift;
            cwidth -= shift;
        }
        else
        {
            laneLabelRects[(size_t) i] = { ax + 2, y, juce::jmax (L - 24, 0), lh };
        }

        place (lengthDownButtons[(size_t) i], cx, y, 20, 18);
        place (lengthUpButtons[(size_t) i], cx + cwidth - 20, y, 20, 18);
        laneLengthRects[(size_t) i] = { cx + 20, y, cwidth - 40, 18 };
        // ACCENT and the two TIMBRE lanes have a third row of controls, so their rows stand at
        // fixed offsets 0, 26 and 52. The other lanes put the second row at half their height.
        if (i >= 9 && i <= 11)
        {
            place (diceButtons[(size_t) i], cx, y + 26, 44, 18);
            place (genButtons[(size_t) i], cx + 46, y + 26, 40, 18);
            auto& extra = i == 9 ? accent303Button : (i == 10 ? targetAButton : targetBButton);
            place (extra, cx, y + 52, 86, 18);
            // At the full 96 px the badge starts at 87, just right of the 86 px button, and is
            // centred on that button's height.
            badgeRects[(size_t) i] = { cx + cwidth - 9, y + 57, 8, 8 };
        }
        else
        {
            place (diceButtons[(size_t) i], cx, y + lh / 2, 44, 18);
            place (genButtons[(size_t) i], cx + 46, y + lh / 2, 40, 18);
        }
    }
}

void FenkPatternWindow::scrollLanesFromBar (int y)
{
    const int m = fenkpat::laneContentHeight - laneAreaRect.getHeight();
    if (m <= 0)
        return;
    // The pointer's place along the bar as a fraction, held to 0..1 when a drag leaves the bar;
    // the jmax avoids dividing by a height of 0. With m = 400 and a 500 px bar, 125 px down gives
    // 0.25 and an offset of 100.
    const float f = juce::jlimit (0.0f, 1.0f,
                                  (float) (y - laneScrollBarRect.getY())
                                      / (float) juce::jmax (laneScrollBarRect.getHeight(), 1));
    laneScrollY = juce::jlimit (0, m, (int) std::lround (m * f));
    // Only the lanes depend on the offset, so header and band are not laid out again. The
    // rectangles must be moved before the repaint, as painting and hit tests share them.
    layoutLanes();
    repaint (laneAreaRect);
}
