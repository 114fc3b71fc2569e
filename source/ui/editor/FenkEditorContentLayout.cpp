// FenkEditorContent: the section model, the layout pass and scrolling (wheel,
// scroll bar). The clicks and keys that open and close sections are in
// FenkEditorContentMouse.cpp and FenkEditorContentKeys.cpp.

#include "ui/editor/FenkEditorContent.h"

#include "library/FenkDiagLog.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkDiagWheelSpy.h"
#include "ui/foundation/FenkLayoutHold.h"

namespace
{
namespace sections = fenkeditorsections;

// Header squares line up after the title "MODULATION" in the base font.
int titleWidth (const juce::String& text) { return FenkEditorContent::headerTextWidth (text); }

// A missing parameter reads as 0. Relaxed order is enough because no other data is read on the
// strength of this value.
float rawValue (const std::atomic<float>* v) { return v != nullptr ? v->load (std::memory_order_relaxed) : 0.0f; }

// The 32-bit counter wraps after about 49 days. Elapsed times must therefore be unsigned
// differences, as in now - lastWheelApplyMs, and not comparisons of two absolute times.
juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }
} // namespace

//==============================================================================
// Section model

const juce::Identifier& FenkEditorContent::sectionStateId (int index)
{
    // Built once on first use and kept for the rest of the run, so the returned reference stays
    // valid. An index outside the range shares the identifier made for -1.
    static const auto ids = [] {
        std::array<juce::Identifier, sections::count> made;
        for (int i = 0; i < sections::count; ++i)
            made[(size_t) i] = juce::Identifier (sections::stateKey (i));
        return made;
    }();
    static const juce::Identifier outside (sections::stateKey (-1));
    return index >= 0 && index < sections::count ? ids[(size_t) index] : outside;
}

// The same Rows values go into computeContentHeight. Both must see the same flags and drawer
// height, or the sections would not add up to the height of the content.
int FenkEditorContent::sectionExpandedHeight (int index) const noexcept
{
    sections::Rows rows { sectionView.hbRowShown, sectionView.bodyRowShown, sectionView.resonatorRowShown, modDrawerHeight() };
    return sections::expandedHeight (index, rows);
}

int FenkEditorContent::computeContentHeight() const noexcept
{
    sections::Rows rows { sectionView.hbRowShown, sectionView.bodyRowShown, sectionView.resonatorRowShown, modDrawerHeight() };
    return sections::contentHeight (sectionView.sectionCollapsed, rows);
}

// The collapsed state goes to three places: the view, the parameter state tree and the user
// settings. The nullptr leaves the change out of undo. An index out of range changes nothing.
void FenkEditorContent::setSectionCollapsed (int index, bool collapsed)
{
    if (index < 0 || index >= sections::count)
        return;
    sectionView.sectionCollapsed[(size_t) index] = collapsed;
    const auto key = sectionStateKey (index);
    processor.parameters.state.setProperty (juce::Identifier (key), collapsed, nullptr);
    processor.userSettings.setValue (key, collapsed ? 1 : 0);
    applySectionVisibility();
    relayoutAfterHeightChange();
}

// Only updates the flags and reports a change; the caller has to lay out again when it returns
// true. An amount up to 0.0001 counts as off, unless the setting keeps both rows shown.
bool FenkEditorContent::refreshBodyVisibility()
{
    const bool hb = settingsFlags.showBodyAlways || rawValue (hbAmountRaw) > 1.0e-4f;
    const bool body = settingsFlags.showBodyAlways || rawValue (processor.paramCache.get (FenkParamCache::body_mix)) > 1.0e-4f;
    const bool changed = hb != sectionView.hbRowShown || body != sectionView.bodyRowShown;
    sectionView.hbRowShown = hb;
    sectionView.bodyRowShown = body;
    return changed;
}

// Follows the filter that is shown now, so a switch between filters can change the row as well as
// a new type can. As in refreshBodyVisibility, the relayout is left to the caller.
bool FenkEditorContent::refreshResoFlag()
{
    const bool reso = filterTypeIndex (shownFilter()) == 9;
    const bool changed = reso != sectionView.resonatorRowShown;
    sectionView.resonatorRowShown = reso;
    return changed;
}

void FenkEditorContent::applySectionVisibility()
{
    // Controls of a collapsed section are hidden; the panels add theirs here.
    renderScaleButton.setVisible (! sectionView.sectionCollapsed[sections::wavetable]);
}

// setSize calls resized() only when the size really changes. With an equal height, resized() is
// called directly so that a change inside the content still gets its layout pass. 900 is the width
// used before the component has one.
void FenkEditorContent::relayoutAfterHeightChange()
{
    const int h = computeContentHeight();
    if (getHeight() != h)
        setSize (getWidth() > 0 ? getWidth() : 900, h);   // resized() runs the pass
    else
        resized();
    repaint();
}

//==============================================================================
// Layout pass

void FenkEditorContent::resized()
{
    // A held pass leaves every rectangle and control where it was, and onLayoutChanged is not
    // called.
    if (FenkLayoutHold::holds (*this))
        return;
    const int w = getWidth();
    // Scrolling is part of the layout: the component stays in place and its sections start scrollY
    // pixels higher. Whoever changes scrollY must therefore call resized() as well.
    int y = sections::topBarHeight - scrolling.scrollY;
    for (int index : sections::screenOrder())
    {
        const juce::Rectangle<int> header { 16, y, w - 32, sections::headerHeight };
        laidOut.sectionHeaderRects[(size_t) index] = header;
        const bool open = ! sectionView.sectionCollapsed[(size_t) index];
        // layoutSection runs for closed sections too, because it places their header buttons and
        // empties their body areas. Its result is the height of the open body, so y adds it only
        // when the section is open.
        const int body = layoutSection (index, header, open);
        y += sections::headerHeight + (open ? body + sections::bodyGap : 0);
    }

    // These steps follow the loop because the header rectangles are only complete then;
    // layoutHeaderHotspots reads them all. placeOverlays comes after the popups' and panels'
    // targets are registered.
    layoutFilterHeader();
    layoutModSlotTabs();
    registerModTargets();
    placeOverlays();
    positionAirColorPopup();   // AIR COLOR: under its knob, behind the overlay
    layoutHeaderHotspots();
    if (onLayoutChanged)
        onLayoutChanged();
}

// Body areas of a closed section become empty rectangles, while items that sit in the header are
// placed either way. Here hb is the bottom edge of the header, where the body starts.
int FenkEditorContent::layoutSection (int index, juce::Rectangle<int> header, bool open)
{
    const int w = getWidth();
    const int hb = header.getBottom();
    // Measured from the title "MODULATION" for every section, so that the dots form one column
    // whatever the section's own title is.
    const int dotX = 16 + titleWidth ("MODULATION") + 42;
    switch (index)
    {
        case sections::wavetable:
        {
            laidOut.wavetableDisplayArea = open ? juce::Rectangle<int> (16, hb + 4, w - 32, 170) : juce::Rectangle<int>();
            renderScaleButton.setVisible (! laidOut.wavetableDisplayArea.isEmpty());
            if (! laidOut.wavetableDisplayArea.isEmpty())
                renderScaleButton.setBounds (laidOut.wavetableDisplayArea.getRight() - 46, laidOut.wavetableDisplayArea.getY() + 6, 38, 16);
            break;
        }
        case sections::engines:
        {
            // The engine panels place their controls from these areas.
            const int c = (w - 72) / 2;
            // Two equal columns with a gap of 40 pixels. At a width of 900, c is 414: the left one
            // spans 16 to 430 and the right one 470 to 884, which is the header's right edge.
            laidOut.engineAreas[0] = open ? juce::Rectangle<int> (16, hb + 4, c, 336) : juce::Rectangle<int>();
            laidOut.engineAreas[1] = open ? juce::Rectangle<int> (c + 56, hb + 4, c, 336) : juce::Rectangle<int>();
            layoutEnginePanels (hb, open);
            randomizeButton.setBounds (w - 88, header.getY() + 3, 44, 16);
            break;
        }
        case sections::play:
        {
            laidOut.bypassDots[sections::play] = { dotX, header.getY() + 7, 8, 8 };
            // Twelve tiles of 18 pixels, one every 19, fill the strip exactly: 11 * 19 + 18 = 227.
            // It ends 34 pixels before the header's right edge, clear of the hotspot that starts
            // at 24. A change to one of these numbers needs the others adjusted.
            laidOut.playSlotStrip = { header.getRight() - 261, header.getY() + 2, 227, 18 };
            for (int i = 0; i < 12; ++i)
                laidOut.playSlotTiles[(size_t) i] = { header.getRight() - 261 + 19 * i, header.getY() + 2, 18, 18 };
            laidOut.playBody = open ? juce::Rectangle<int> (16, hb, w - 32, 219) : juce::Rectangle<int>();
            layoutPlayPanel();
            break;
        }
        case sections::ampEnv:
            // Set before the row is laid out; layoutBypassDots also reads it to place the UNISON
            // dot. At a width of 900 it is 83 + 409 = 492.
            laidOut.unisonTitleX = (w - 734) / 2 + 409;
            layoutAmpUnison (hb, open);
            break;
        case sections::modulation:
        {
            layoutBypassDots();
            // With the header ending at 884, randX is 812 and SHOW ALL spans 724 to 808, four
            // pixels short of it.
            const int randX = header.getRight() - 72;
            showAllButton.setBounds (randX - 88, header.getY() + 3, 84, 16);
            layoutModHeaderButtons (header);
            layoutModSection (hb, open);
            break;
        }
        case sections::effects:
        {
            laidOut.bypassDots[sections::effects] = { dotX, header.getY() + 7, 8, 8 };
            // The body splits in two: the rack strip directly under the header, then the modules
            // area below it. POST is divided the same way.
            laidOut.fxRackArea = open ? juce::Rectangle<int> (16, hb, w - 32, sections::fxRackStripHeight) : juce::Rectangle<int>();
            randomizeFxButton.setBounds (header.getRight() - 72, header.getY() + 3, 44, 16);
            laidOut.fxModulesArea = open ? juce::Rectangle<int> (16, hb + sections::fxRackStripHeight, w - 32, 116)
                                 : juce::Rectangle<int>();
            layoutFxRack();      // EFFECTS rack row and shown module
            layoutFxModules();
            break;
        }
        case sections::post:
        {
            laidOut.bypassDots[sections::post] = { dotX, header.getY() + 7, 8, 8 };
            laidOut.postHeaderArea = open ? juce::Rectangle<int> (16, hb, w - 32, sections::postHeaderStripHeight) : juce::Rectangle<int>();
            laidOut.postBodyArea = open ? juce::Rectangle<int> (16, hb + sections::postHeaderStripHeight, w - 32, 230)
                                : juce::Rectangle<int>();
            layoutPostHeader();    // POST section
            layoutPostModules();
            break;
        }
        case sections::controls:
            layoutControlsRow (hb, open);
            break;
        case sections::fm:
            layoutFmRow (hb, open);
            break;
        case sections::filter:
            layoutFilterSection (hb, open);
            break;
        default:
            // Their knob rows join with their panels.
            break;
    }

    // The strips of EFFECTS and POST come on top of sectionExpandedHeight. Without them the next
    // section would start too high and overlap the modules.
    int body = sectionExpandedHeight (index);
    if (index == sections::effects)
        body += sections::fxRackStripHeight;
    else if (index == sections::post)
        body += sections::postHeaderStripHeight;
    return body;
}

void FenkEditorContent::layoutBypassDots()
{
    // Falls back to the left margin of 16 while the MODULATION header has no rectangle yet. Each
    // dot is 8 pixels high, so half the header height less 4 centres it.
    const auto& mod = laidOut.sectionHeaderRects[sections::modulation];
    const int dotX = (mod.isEmpty() ? 16 : mod.getX()) + titleWidth ("MODULATION") + 42;
    for (int index : { (int) sections::modulation, (int) sections::filter, (int) sections::ampEnv, (int) sections::fm })
    {
        const auto& h = laidOut.sectionHeaderRects[(size_t) index];
        laidOut.bypassDots[(size_t) index] = h.isEmpty() ? juce::Rectangle<int>()
                                                 : juce::Rectangle<int> (dotX, h.getY() + h.getHeight() / 2 - 4, 8, 8);
    }
    // UNISON has no header of its own and shares the one of AMP ENV, so its dot needs both that
    // rectangle and a title position above 0.
    const auto& amp = laidOut.sectionHeaderRects[sections::ampEnv];
    laidOut.unisonBypassDot = (amp.isEmpty() || laidOut.unisonTitleX <= 0) ? juce::Rectangle<int>()
                                    : juce::Rectangle<int> (laidOut.unisonTitleX + titleWidth ("UNISON") + 36,
                                                            amp.getY() + amp.getHeight() / 2 - 4, 8, 8);
}

// A square of 12 pixels, 12 in from the header's right edge and centred in its height. WAVETABLE
// gets an empty one, which no point can hit.
void FenkEditorContent::layoutHeaderHotspots()
{
    for (int i = 0; i < sections::count; ++i)
    {
        const auto& h = laidOut.sectionHeaderRects[(size_t) i];
        laidOut.headerHotspots[(size_t) i] = (i == sections::wavetable || h.isEmpty())
                                         ? juce::Rectangle<int>()
                                         : juce::Rectangle<int> (h.getRight() - 24, h.getY() + h.getHeight() / 2 - 6, 12, 12);
    }
}

void FenkEditorContent::registerModTargets()
{
    // The fixed knobs of every panel register here, in panel order, once the
    // panels exist (engines, CONTROLS, FM, FILTER, AMP ENV, UNISON, BODY,
    // H-BODY, then PLAY, FX rack and POST). Until each panel lists its own,
    // every bound slider of the content registers in child order.
    FenkModOverlay::TargetDiffScope diff (modOverlay);
    // The whole set is registered anew in each layout pass, so the old entries go first. The scope
    // object above lives until the function returns and so spans both the clearing and the new
    // registrations.
    modOverlay.clearTargets();
    addBoundSliderTargets (modOverlay, *this);
    registerFxModTargets();   // EFFECTS: ON indicators and sync multipliers
    // PLAY: its knobs only while the live program is edited, then the header boxes.
    refreshPlayPanelModTargets();
    registerPlayBoxModTargets();
    registerPostModTargets();   // POST: the selected EQ band's FREQ, GAIN, Q
    registerFilterModTargets();   // FILTER 2's on/off area in the FILTER header
    registerAirColorPopupTarget();   // AIR COLOR: the open popup's slider
}

void FenkEditorContent::placeOverlays()
{
    const juce::Rectangle<int> all { 0, 0, getWidth(), getHeight() };
    for (juce::Component* overlay : { (juce::Component*) &modOverlay, (juce::Component*) &midiArmOverlay,
                                      (juce::Component*) &helpOverlay })
    {
        // Raised one after another, so the last in the list ends on top: help above the MIDI arm
        // overlay, and that above the mod overlay. The false keeps toFront from taking the
        // keyboard focus.
        overlay->setBounds (all);
        overlay->toFront (false);
    }
    modOverlay.repaint();
}

//==============================================================================
// Scrolling

void FenkEditorContent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Counts every event, also the ignored ones, so that the numbers in the trace have no gaps of
    // their own.
    const int n = ++fenkWheelEventCounters.content;
    const bool trace = FenkDiagLog::shouldLogWheelEvent (n);
    const int startY = scrolling.scrollY;
    juce::String result;

    // Captures by reference, so it logs the values at the moment of the call. Each path has to set
    // result and finish its scrolling before it calls this; startY keeps the position from before.
    auto writeTrace = [&] {
        if (trace)
            FenkDiagLog::write ("WHEEL-CONTENT #" + juce::String (n) + " " + result + " "
                                + FenkDiagLog::describeWheelEvent (e, wheel) + " maxScrollY=" + juce::String (scrolling.maxScrollY)
                                + " scrollY " + juce::String (startY) + "->" + juce::String (scrolling.scrollY)
                                + " pending=" + juce::String (scrolling.pendingWheelPx));
    };

    // A wheel turn with Ctrl or Alt ends here and does not reach the parent.
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        result = "IGNORED-MODIFIER";
        writeTrace();
        return;
    }
    // With nothing to scroll, the base class hands the event to the parent component.
    if (scrolling.maxScrollY <= 0)
    {
        result = "PASSED-UP(maxScrollY<=0)";
        writeTrace();
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto now = nowMs();
    scrolling.lastWheelTimeMs = now;
    // Turning the wheel down gives a negative deltaY and a positive step: -0.1 moves 30 pixels
    // down the content.
    const float step = -wheel.deltaY * 300.0f;
    // At the top, a step of -30 clamps back to 0 and is dropped, so no travel piles up beyond the
    // end. While other travel is pending this test is skipped, since the step may still count
    // against it.
    if (step == 0.0f)
        result = "NO-OP(step==0)";
    else if (scrolling.pendingWheelPx == 0.0f
             && juce::roundToInt (juce::jlimit (0.0f, (float) scrolling.maxScrollY, (float) scrolling.scrollY + step)) == scrolling.scrollY)
        result = "NO-OP(at limit)";
    else
    {
        scrolling.pendingWheelPx += step;
        // Each applied scroll costs a full layout pass, so passes from the wheel are at least 16
        // ms apart and the steps between them are summed. After a pass at 1000, an event at 1005
        // starts the timer with 12 ms.
        if (now - scrolling.lastWheelApplyMs < 16u)
        {
            // A running timer is left alone; restarting it at each event would put off the flush
            // for as long as the wheel turns.
            if (! scrollFlushTimer.isTimerRunning())
                scrollFlushTimer.startTimer ((int) (scrolling.lastWheelApplyMs + 17u - now));
            result = "SCROLL-QUEUED";
        }
        else
        {
            flushPendingScroll();
            result = "SCROLLED";
        }
    }
    writeTrace();
}

void FenkEditorContent::flushPendingScroll()
{
    // JUCE timers repeat until stopped, and a direct call from mouseWheelMove makes a waiting one
    // needless.
    scrollFlushTimer.stopTimer();
    const auto now = nowMs();
    scrolling.lastWheelApplyMs = now;
    const int px = juce::roundToInt (scrolling.pendingWheelPx);
    // Cleared before the early returns, so neither the rounding remainder nor travel beyond a
    // limit carries over to the next event.
    scrolling.pendingWheelPx = 0.0f;
    if (px == 0 || scrolling.maxScrollY <= 0)
        return;
    const int target = juce::jlimit (0, scrolling.maxScrollY, scrolling.scrollY + px);
    if (target == scrolling.scrollY)
        return;
    scrolling.scrollY = target;
    scrolling.lastScrollActivityMs = now;
    // The size has not changed, so nothing else would trigger the pass that moves the sections.
    resized();
    repaint();
}

// The component is as tall as its content, and H - maxScrollY is the part in view; t is the track
// below the top bar. If H less the top bar is 1200 and maxScrollY is 400, t is 800 and the thumb
// is 800 / 1200 * 800 * 0.25, about 133. At scrollY 200 it sits halfway along the remaining 667
// pixels.
juce::Rectangle<float> FenkEditorContent::scrollBarThumbArea() const
{
    const float H = (float) getHeight();
    const float t = H - (float) scrolling.maxScrollY - (float) sections::topBarHeight;
    // A track of 8 pixels or less gets no thumb at all.
    if (scrolling.maxScrollY <= 0 || t <= 8.0f)
        return {};
    const float th = juce::jmin (t, juce::jmax (14.0f, (t / juce::jmax (1.0f, H - (float) sections::topBarHeight)) * t * 0.25f));
    const float y = (float) sections::topBarHeight + ((float) scrolling.scrollY / (float) scrolling.maxScrollY) * (t - th);
    return { (float) getWidth() - 7.0f, y, 6.0f, th };
}

// The reverse of scrollBarThumbArea: t and th must be computed exactly as there, or the thumb
// drifts away from the pointer.
void FenkEditorContent::dragScrollThumb (float y)
{
    if (scrolling.maxScrollY <= 0)
        return;
    const float H = (float) getHeight();
    const float t = H - (float) scrolling.maxScrollY - (float) sections::topBarHeight;
    const float th = juce::jmin (t, juce::jmax (14.0f, (t / juce::jmax (1.0f, H - (float) sections::topBarHeight)) * t * 0.25f));
    // The pointer holds the middle of the thumb, hence th / 2. With the numbers above, a pointer
    // 400 below the top bar gives (400 - 67) / 667 = 0.5 and so scrollY 200. The lower bound of 1
    // avoids a division by zero when the thumb fills the track.
    const float f = juce::jlimit (0.0f, 1.0f, (y - th / 2.0f - (float) sections::topBarHeight) / juce::jmax (1.0f, t - th));
    const int target = juce::roundToInt ((float) scrolling.maxScrollY * f);
    // Small pointer moves often round to the same position, and this saves them the layout pass.
    if (target == scrolling.scrollY)
        return;
    scrolling.scrollY = target;
    scrolling.lastScrollActivityMs = nowMs();
    resized();
    repaint();
}

// Does two jobs per tick: it fades the scroll bar, and it returns whether animations should pause
// for a knob drag or a recent scroll.
bool FenkEditorContent::tickScrollBar (juce::uint32 now)
{
    const int w = getWidth(), h = getHeight();
    const auto at = scrolling.scrollBarPointer;
    // Hovering counts within 18 pixels of the right edge, wider than the 10 that isOnScrollBar
    // accepts, so the bar appears before the pointer can grab it.
    const bool hovered = scrolling.maxScrollY > 0 && at.x >= w - 18 && at.x < w && at.y >= sections::topBarHeight
                         && at.y <= h - scrolling.maxScrollY;
    // A time of 0 stands for no scrolling so far; without that test the bar could show shortly
    // after the counter starts.
    const bool recent = scrolling.lastScrollActivityMs != 0 && now - scrolling.lastScrollActivityMs < 900u;
    const float target = scrolling.maxScrollY > 0 && (scrolling.draggingScrollBar || hovered || recent) ? 0.22f : 0.0f;
    // Eased a quarter of the way per tick; the last small step snaps.
    const float eased = scrolling.scrollBarAlpha + (target - scrolling.scrollBarAlpha) * 0.25f;
    // From 0 towards 0.22 the first ticks give 0.055 and 0.096. Once a step is no larger than
    // 0.002 the value jumps to the target, and from then on nothing repaints. Only the strip at
    // the right edge is redrawn.
    if (std::abs (eased - scrolling.scrollBarAlpha) > 0.002f)
    {
        scrolling.scrollBarAlpha = eased;
        repaint (w - 22, 44, 22, h - 44);
    }
    else if (scrolling.scrollBarAlpha != target)
    {
        scrolling.scrollBarAlpha = target;
        repaint (w - 22, 44, 22, h - 44);
    }
    // Shorter than the 900 ms of the fade, so animations resume while the bar is still visible.
    const bool scrolledJustNow = scrolling.lastScrollActivityMs != 0 && now - scrolling.lastScrollActivityMs < 200u;
    return settingsFlags.pauseAnimOnDrag && (scrolling.knobDragging || scrolledJustNow);
}

bool FenkEditorContent::isOnScrollBar (juce::Point<float> p) const
{
    // The component reaches below the visible part by maxScrollY, so its own height cannot serve
    // as the lower limit.
    const float visibleBottom = (float) (getHeight() - scrolling.maxScrollY);
    return scrolling.maxScrollY > 0 && p.x >= (float) getWidth() - 10.0f && p.y >= (float) sections::topBarHeight
           && p.y < visibleBottom;
}

int FenkEditorContent::sectionHeaderAt (juce::Point<int> p) const
{
    // Scrolled sections move up behind the top bar and keep their rectangles there. Without this
    // test a click on the bar could hit a hidden header.
    if (p.y < sections::topBarHeight)
        return -1;   // under the top bar
    for (int i = 0; i < sections::count; ++i)
        if (laidOut.sectionHeaderRects[(size_t) i].contains (p))
            return i;
    return -1;
}
