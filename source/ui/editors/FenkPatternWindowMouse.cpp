// The pattern window's mouse: the slot strip (select, launch, menu), the
// title strip (moving the window), the scroll bars, MOD badges, LANE LOCK,
// cell painting and END-marker drags, the wheel and the cursor. Lane edits
// commit without undo while the button is held and once with undo at
// release, so one gesture is one undo step. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editors/FenkPatternLayout.h"

#include <cmath>

namespace
{
bool inside (juce::Rectangle<int> r, juce::Point<int> p)
{
    return fenkpat::containsPoint (r, p);
}

// A scroll bar takes presses 3 px beyond each side.
juce::Rectangle<int> widenedBar (juce::Rectangle<int> r)
{
    // Grows the bar sideways but not vertically: a bar at x 100 and 10 wide becomes x 97 and 16
    // wide. The jmax calls keep a negative size from reaching the hit test.
    return { r.getX() - 3, r.getY(), juce::jmax (r.getWidth() + 6, 0), juce::jmax (r.getHeight(), 0) };
}

// The lane cells show 16 steps. Whole-pixel division leaves spare pixels at the right: cells 330
// wide give columns of 20 and 10 px over. The minimum of 1 keeps the divisions by this width
// valid, and paintLanes uses the same formula, so a press lands in the column that is drawn.
int columnWidth (juce::Rectangle<int> cells)
{
    return juce::jmax (cells.getWidth() / 16, 1);
}
} // namespace

int FenkPatternWindow::slotAt (juce::Point<int> p) const
{
    for (int k = 0; k < 12; ++k)
        if (inside (slotRects[(size_t) k], p))
            return k;
    return -1;
}

int FenkPatternWindow::badgeSlotAt (juce::Point<int> p) const
{
    for (int lane = 9; lane <= 11; ++lane)
    {
        const auto r = badgeRects[(size_t) lane];
        // The size test comes before the 2 px widening, because an empty badge rectangle would
        // otherwise grow into a 4 px target.
        if (r.getWidth() > 0 && r.getHeight() > 0 && inside (r.expanded (2), p))
        {
            // Lane 9 is the accent badge; lanes 10 and 11 ask for timbre 0 and 1. A negative slot
            // lets the search go on, so the press can still reach the cells.
            const int slot = lane == 9 ? accentModSlot() : timbreModSlot (lane - 10);
            if (slot >= 0)
                return slot;
        }
    }
    return -1;
}

// The first region hit takes the press, so the order of the tests matters. A press that starts a
// drag sets one flag or one lane index, and mouseDrag and mouseUp follow that instead of testing
// the position again.
void FenkPatternWindow::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (const int n = slotAt (p); n >= 0)
    {
        if (e.mods.isRightButtonDown())
        {
            showSlotMenu (n);
        }
        else if (processor != nullptr)
        {
            processor->selectPlaySlot (n);   // selects only: the sound does not change
            slotBinder.refreshBinding();
            // Read back from the processor rather than set to n, so the window remembers the slot
            // the processor really holds before it reloads.
            seenEditSlot = processor->playRuntime.editPlaySlot;
            reloadFromProcessor (true);
        }
        // Leaves even without a processor, so a press on a slot never falls through to moving the
        // window.
        return;
    }
    // Both the header rows and whatever lies below the lane area act as a handle for the window.
    // Slots were tested first, so they keep their presses.
    if (p.y < fenkpat::headerRowHeight * headerRowCount || p.y >= laneAreaRect.getBottom())
    {
        draggingWindow = true;
        if (onWindowDragStart)
            onWindowDragStart (e);
        return;
    }
    if (inside (widenedBar (laneScrollBarRect), p))
    {
        draggingLaneScrollBar = true;
        scrollLanesFromBar (p.y);
        return;
    }
    if (inside (widenedBar (pitchBarRect), p))
    {
        draggingPitchBar = true;
        scrollPitchBarTo (p.y);
        return;
    }
    if (const int slot = badgeSlotAt (p); slot >= 0)
    {
        if (onOpenModSlot)
            onOpenModSlot (slot);
        return;
    }
    // Locks are tested before the cells, because the locked-lane test below would swallow the
    // press and a locked lane could not be opened again.
    if (toggleLaneLockAt (p))
        return;
    for (int lane = 0; lane < fenkpat::numLanes; ++lane)
    {
        const auto cells = laneCellRects[(size_t) lane];
        if (cells.getWidth() <= 0 || cells.getHeight() <= 0 || ! inside (cells, p))
            continue;
        // A locked lane takes the press and does nothing: neither cells nor the END marker
        // respond.
        if (isLaneLocked (lane))
            return;
        // k is the END marker's column counted from the first visible step. Length 12 with step 4
        // first gives k = 8, so the marker stands 8 columns in and can be grabbed within 5 px on
        // both sides. 16 is allowed because a marker after the last visible column sits on the
        // right edge. The marker wins over the cell beneath it.
        const int k = laneLength (lane) - firstVisibleStep;
        if (k >= 0 && k <= 16 && std::abs (p.x - (cells.getX() + k * columnWidth (cells))) <= 5)
        {
            lengthDragLane = lane;
            return;
        }
        cellDragLane = lane;
        // Fixed at the press, so the whole drag either draws or erases.
        cellDragErase = e.mods.isRightButtonDown();
        // The press itself writes a cell, so a click without movement also edits.
        editCellAt (lane, p);
        return;
    }
}

// A cell drag stays with the lane it began in, even when the pointer passes over another lane.
void FenkPatternWindow::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (draggingWindow)
    {
        if (onWindowDrag)
            onWindowDrag (e);
    }
    else if (draggingLaneScrollBar)
        scrollLanesFromBar (p.y);
    else if (draggingPitchBar)
        scrollPitchBarTo (p.y);
    else if (lengthDragLane >= 0)
        setLaneLengthFromDrag (p);
    else if (cellDragLane >= 0)
        editCellAt (cellDragLane, p);
}

void FenkPatternWindow::mouseUp (const juce::MouseEvent& e)
{
    if (draggingWindow)
    {
        draggingWindow = false;
        if (onWindowDragEnd)
            onWindowDragEnd (e);
        return;
    }
    draggingLaneScrollBar = draggingPitchBar = false;
    if (lengthDragLane >= 0)
    {
        // The drag committed its changes without undo; this commit records the finished length as
        // one step.
        commitPattern (true);
        lengthDragLane = -1;
        resized();
    }
    if (cellDragLane >= 0)
    {
        commitPattern (true);
        cellDragLane = -1;
    }
}

void FenkPatternWindow::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int n = slotAt (e.getPosition());
    if (n < 0 || processor == nullptr)
        return;
    auto* undo = &processor->undoManager;
    // An unused slot is captured first, so the launch has something to play. Both calls get the
    // same undo manager.
    if (! processor->playSlotBank.slot (n).used)
        processor->capturePlaySlot (n, undo);
    processor->launchPlaySlot (n, undo);
    slotBinder.refreshBinding();
    seenActiveSlot = processor->playRuntime.activePlaySlot;
    const int edited = processor->playRuntime.editPlaySlot;
    // When the edited slot is not the one now playing, the lanes on show are unaffected and just
    // the strip is redrawn. Otherwise, also when no slot is edited, the window reloads.
    if (edited >= 0 && edited != processor->playRuntime.activePlaySlot)
        repaint (slotStripRect);
    else
        reloadFromProcessor (true);
}

void FenkPatternWindow::scrollPitchBarTo (int y)
{
    const bool seq = editSettings.playMode == 1;
    // patternViewRow is the value in the top row of 13, so the low limits put -24 (SEQ) or 0 (ARP)
    // in the bottom row.
    const int lo = seq ? -12 : 12, hi = seq ? 24 : 127;
    const float t = juce::jlimit (0.0f, 1.0f,
                                  (float) (y - pitchBarRect.getY()) / (float) juce::jmax (pitchBarRect.getHeight(), 1));
    // The top of the bar is the highest row. In SEQ, a quarter of the way down gives -12 + 0.75 *
    // 36 = 15.
    patternViewRow = juce::jlimit (lo, hi, (int) std::lround (lo + (1.0f - t) * (float) (hi - lo)));
    repaint (laneAreaRect);
}

void FenkPatternWindow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.getPosition();
    if (! inside (laneAreaRect, p))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const bool up = wheel.deltaY > 0.0f;
    if (e.mods.isShiftDown())
    {
        int longest = 1;
        for (int lane = 0; lane < fenkpat::numLanes; ++lane)
            longest = juce::jmax (longest, laneLength (lane));
        // Scrolls four steps at a time until the longest lane's end reaches the last column: a
        // longest lane of 24 allows 8 at most, and lanes of 16 or fewer stay at 0.
        firstVisibleStep = juce::jlimit (0, juce::jmax (0, longest - 16), firstVisibleStep + (up ? -4 : 4));
        repaint (laneAreaRect);
        return;
    }
    if (inside (laneCellRects[0], p) || inside (patternAxisRect, p) || inside (pitchBarRect, p))
    {
        const bool seq = editSettings.playMode == 1;
        patternViewRow = juce::jlimit (seq ? -12 : 12, seq ? 24 : 127, patternViewRow + (up ? 1 : -1));
        repaint (laneAreaRect);
        return;
    }
    const int scrolled = juce::jlimit (0, juce::jmax (0, fenkpat::laneContentHeight - laneAreaRect.getHeight()),
                                       laneScrollY + (up ? -24 : 24));
    if (scrolled != laneScrollY)
    {
        // The lanes are laid out again before the repaint, so that painting and hit tests use the
        // new scroll position.
        laneScrollY = scrolled;
        layoutLanes();
        repaint (laneAreaRect);
    }
}

juce::MouseCursor FenkPatternWindow::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    if (windowDragCursor && p.y < fenkpat::headerRowHeight * headerRowCount)
        return windowDragCursor (p);
    for (const auto& r : laneLockRects)
        if (inside (r, p))
            return juce::MouseCursor::PointingHandCursor;
    if (badgeSlotAt (p) >= 0)
        return juce::MouseCursor::PointingHandCursor;
    return juce::MouseCursor::NormalCursor;
}

//==============================================================================
// Lane edits by mouse

void FenkPatternWindow::editCellAt (int lane, juce::Point<int> p)
{
    if (lane < 0 || lane >= fenkpat::numLanes)
        return;
    const auto cells = laneCellRects[(size_t) lane];
    if (cells.getWidth() <= 0 || cells.getHeight() <= 0)
        return;
    const int j = (p.x - cells.getX()) / columnWidth (cells);
    // Division truncates towards zero, so a pointer 5 px left of the cells would give column 0.
    // The separate x test rejects it.
    if (p.x < cells.getX() || j > 15)
        return;
    const int s = firstVisibleStep + j;
    if (s < 0 || s > 63)
        return;
    // 1 at the top of the cells and 0 at the bottom, held at the ends when the pointer leaves the
    // lane vertically.
    const float e = juce::jlimit (0.0f, 1.0f,
                                  1.0f - (float) (p.y - cells.getY()) / (float) juce::jmax (cells.getHeight(), 1));

    if (lane == fenkpat::patternLane)
    {
        auto& step = editPattern.steps[(size_t) s];
        if (cellDragErase)
            step.rest = true;   // the stored value stays for the next draw
        else
        {
            // r counts rows down from the top one: halfway up the lane gives 6, and with
            // patternViewRow at 12 the step gets value 6.
            const int r = juce::jlimit (0, 12, (int) std::lround ((1.0f - e) * 12.0f));
            const bool seq = editSettings.playMode == 1;
            step.rest = false;
            step.index = juce::jlimit (seq ? -24 : 0, seq ? 24 : 127, patternViewRow - r);
        }
    }
    else
    {
        float v = 0.0f;
        // Erasing writes the lane's resting value, which is 1 for some lanes and 0 for others.
        // Drawing maps the height to the lane's own range: at e = 0.75, lane 1 gets 1.5, lane 4
        // gets 12, lane 6 gets 6 and lane 10 gets 0.5.
        switch (lane)
        {
            case 1: case 2: v = cellDragErase ? 1.0f : 2.0f * e; break;
            case 3: v = cellDragErase ? 0.0f : (float) std::lround ((2.0f * e - 1.0f) * 3.0f); break;
            case 4: v = cellDragErase ? 0.0f : (float) std::lround ((2.0f * e - 1.0f) * 24.0f); break;
            case 5: v = cellDragErase ? 1.0f : e; break;
            case 6: v = cellDragErase ? 1.0f : (float) juce::jmax ((int) std::lround (e * 8.0f), 1); break;
            case 7: case 8: case 9: v = cellDragErase ? 0.0f : 1.0f; break;
            case 10: case 11: v = cellDragErase ? 0.0f : 2.0f * e - 1.0f; break;
            case 12: v = cellDragErase ? 0.0f : (float) juce::jlimit (0, 16, (int) std::lround (e * 16.0f)); break;
            default: break;
        }
        fenkpat::setLaneValue (editLanes, lane, s, v);
    }
    commitPattern (false);
}

void FenkPatternWindow::setLaneLengthFromDrag (juce::Point<int> p)
{
    if (lengthDragLane < 0 || lengthDragLane >= fenkpat::numLanes)
        return;
    const auto cells = laneCellRects[(size_t) lengthDragLane];
    if (cells.getWidth() <= 0 || cells.getHeight() <= 0)
        return;
    // Snaps to the nearest column edge: 170 px in with columns of 20 is 8.5, rounded to 9, and
    // with step 4 first the length is 13. The pointer may go past the right edge, up to length 64.
    const int n = juce::jlimit (1, 64, firstVisibleStep
                                           + (int) std::lround ((double) (p.x - cells.getX()) / columnWidth (cells)));
    // Without polymeter the lanes share one length, so dragging one marker sets them together.
    if (polymeter)
        setLaneLength (lengthDragLane, n);
    else
        for (int lane = 0; lane < fenkpat::numLanes; ++lane)
            setLaneLength (lane, n);
    commitPattern (false);
}

bool FenkPatternWindow::toggleLaneLockAt (juce::Point<int> p)
{
    for (int lane = 0; lane < fenkpat::numLanes; ++lane)
    {
        if (! inside (laneLockRects[(size_t) lane], p))
            continue;
        fenkpat::setLaneLocked (editPattern, editLanes, lane, ! isLaneLocked (lane));
        // The click is a complete gesture, so it commits with undo at once; no release step
        // follows for it.
        commitPattern (true);
        updateInactiveControls();
        repaint (laneAreaRect);
        return true;
    }
    return false;
}
