// FenkEditorContent: the section model, the layout pass and scrolling (wheel,
// scroll bar). The clicks and keys that open and close sections are in
// FenkEditorContentMouse.cpp and FenkEditorContentKeys.cpp.

#include "ui/editor/FenkEditorContent.h"

#include "library/FenkDiagLog.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkDiagWheelSpy.h"

namespace
{
namespace sections = fenkeditorsections;

// Header squares line up after the title "MODULATION" in the base font.
int titleWidth (const juce::String& text) { return FenkEditorContent::headerTextWidth (text); }

float rawValue (FenkAudioProcessor& p, const char* id)
{
    if (auto* v = p.parameters.getRawParameterValue (id))
        return v->load();
    return 0.0f;
}

juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }
} // namespace

//==============================================================================
// Section model

int FenkEditorContent::sectionExpandedHeight (int index) const noexcept
{
    sections::Rows rows { hbRowShown, bodyRowShown, resonatorRowShown, modDrawerHeight() };
    return sections::expandedHeight (index, rows);
}

int FenkEditorContent::computeContentHeight() const noexcept
{
    sections::Rows rows { hbRowShown, bodyRowShown, resonatorRowShown, modDrawerHeight() };
    return sections::contentHeight (sectionCollapsed, rows);
}

void FenkEditorContent::setSectionCollapsed (int index, bool collapsed)
{
    if (index < 0 || index >= sections::count)
        return;
    sectionCollapsed[(size_t) index] = collapsed;
    const auto key = sectionStateKey (index);
    processor.parameters.state.setProperty (juce::Identifier (key), collapsed, nullptr);
    processor.userSettings.setValue (key, collapsed ? 1 : 0);
    applySectionVisibility();
    relayoutAfterHeightChange();
}

bool FenkEditorContent::refreshBodyVisibility()
{
    const bool hb = showBodyAlways || rawValue (processor, "hb_amt") > 1.0e-4f;
    const bool body = showBodyAlways || rawValue (processor, "body_mix") > 1.0e-4f;
    const bool changed = hb != hbRowShown || body != bodyRowShown;
    hbRowShown = hb;
    bodyRowShown = body;
    return changed;
}

bool FenkEditorContent::refreshResoFlag()
{
    const bool reso = filterTypeIndex (shownFilter()) == 9;
    const bool changed = reso != resonatorRowShown;
    resonatorRowShown = reso;
    return changed;
}

void FenkEditorContent::applySectionVisibility()
{
    // Controls of a collapsed section are hidden; the panels add theirs here.
    renderScaleButton.setVisible (! sectionCollapsed[sections::wavetable]);
}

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
    const int w = getWidth();
    int y = sections::topBarHeight - scrollY;
    for (int index : sections::screenOrder())
    {
        const juce::Rectangle<int> header { 16, y, w - 32, sections::headerHeight };
        sectionHeaderRects[(size_t) index] = header;
        const bool open = ! sectionCollapsed[(size_t) index];
        const int body = layoutSection (index, header, open);
        y += sections::headerHeight + (open ? body + sections::bodyGap : 0);
    }

    layoutFilterHeader();
    layoutModSlotTabs();
    registerModTargets();
    placeOverlays();
    positionAirColorPopup();   // AIR COLOR: under its knob, behind the overlay
    layoutHeaderHotspots();
    if (onLayoutChanged)
        onLayoutChanged();
}

int FenkEditorContent::layoutSection (int index, juce::Rectangle<int> header, bool open)
{
    const int w = getWidth();
    const int hb = header.getBottom();
    const int dotX = 16 + titleWidth ("MODULATION") + 42;
    switch (index)
    {
        case sections::wavetable:
        {
            wavetableDisplayArea = open ? juce::Rectangle<int> (16, hb + 4, w - 32, 170) : juce::Rectangle<int>();
            renderScaleButton.setVisible (! wavetableDisplayArea.isEmpty());
            if (! wavetableDisplayArea.isEmpty())
                renderScaleButton.setBounds (wavetableDisplayArea.getRight() - 46, wavetableDisplayArea.getY() + 6, 38, 16);
            break;
        }
        case sections::engines:
        {
            // The engine panels place their controls from these areas.
            const int c = (w - 72) / 2;
            engineAreas[0] = open ? juce::Rectangle<int> (16, hb + 4, c, 336) : juce::Rectangle<int>();
            engineAreas[1] = open ? juce::Rectangle<int> (c + 56, hb + 4, c, 336) : juce::Rectangle<int>();
            layoutEnginePanels (hb, open);
            randomizeButton.setBounds (w - 88, header.getY() + 3, 44, 16);
            break;
        }
        case sections::play:
        {
            bypassDots[sections::play] = { dotX, header.getY() + 7, 8, 8 };
            playSlotStrip = { header.getRight() - 261, header.getY() + 2, 227, 18 };
            for (int i = 0; i < 12; ++i)
                playSlotTiles[(size_t) i] = { header.getRight() - 261 + 19 * i, header.getY() + 2, 18, 18 };
            playBody = open ? juce::Rectangle<int> (16, hb, w - 32, 219) : juce::Rectangle<int>();
            layoutPlayPanel();
            break;
        }
        case sections::ampEnv:
            unisonTitleX = (w - 734) / 2 + 409;
            layoutAmpUnison (hb, open);
            break;
        case sections::modulation:
        {
            layoutBypassDots();
            const int randX = header.getRight() - 72;
            showAllButton.setBounds (randX - 88, header.getY() + 3, 84, 16);
            layoutModHeaderButtons (header);
            layoutModSection (hb, open);
            break;
        }
        case sections::effects:
        {
            bypassDots[sections::effects] = { dotX, header.getY() + 7, 8, 8 };
            fxRackArea = open ? juce::Rectangle<int> (16, hb, w - 32, sections::fxRackStripHeight) : juce::Rectangle<int>();
            randomizeFxButton.setBounds (header.getRight() - 72, header.getY() + 3, 44, 16);
            fxModulesArea = open ? juce::Rectangle<int> (16, hb + sections::fxRackStripHeight, w - 32, 116)
                                 : juce::Rectangle<int>();
            layoutFxRack();      // EFFECTS rack row and shown module
            layoutFxModules();
            break;
        }
        case sections::post:
        {
            bypassDots[sections::post] = { dotX, header.getY() + 7, 8, 8 };
            postHeaderArea = open ? juce::Rectangle<int> (16, hb, w - 32, sections::postHeaderStripHeight) : juce::Rectangle<int>();
            postBodyArea = open ? juce::Rectangle<int> (16, hb + sections::postHeaderStripHeight, w - 32, 230)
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

    int body = sectionExpandedHeight (index);
    if (index == sections::effects)
        body += sections::fxRackStripHeight;
    else if (index == sections::post)
        body += sections::postHeaderStripHeight;
    return body;
}

void FenkEditorContent::layoutBypassDots()
{
    const auto& mod = sectionHeaderRects[sections::modulation];
    const int dotX = (mod.isEmpty() ? 16 : mod.getX()) + titleWidth ("MODULATION") + 42;
    for (int index : { (int) sections::modulation, (int) sections::filter, (int) sections::ampEnv, (int) sections::fm })
    {
        const auto& h = sectionHeaderRects[(size_t) index];
        bypassDots[(size_t) index] = h.isEmpty() ? juce::Rectangle<int>()
                                                 : juce::Rectangle<int> (dotX, h.getY() + h.getHeight() / 2 - 4, 8, 8);
    }
    const auto& amp = sectionHeaderRects[sections::ampEnv];
    unisonBypassDot = (amp.isEmpty() || unisonTitleX <= 0) ? juce::Rectangle<int>()
                                    : juce::Rectangle<int> (unisonTitleX + titleWidth ("UNISON") + 36,
                                                            amp.getY() + amp.getHeight() / 2 - 4, 8, 8);
}

void FenkEditorContent::layoutHeaderHotspots()
{
    for (int i = 0; i < sections::count; ++i)
    {
        const auto& h = sectionHeaderRects[(size_t) i];
        headerHotspots[(size_t) i] = (i == sections::wavetable || h.isEmpty())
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
        overlay->setBounds (all);
        overlay->toFront (false);
    }
    modOverlay.repaint();
}

//==============================================================================
// Scrolling

void FenkEditorContent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int n = ++fenkWheelEventCounters.content;
    const bool trace = FenkDiagLog::shouldLogWheelEvent (n);
    const int startY = scrollY;
    juce::String result;

    auto writeTrace = [&] {
        if (trace)
            FenkDiagLog::write ("WHEEL-CONTENT #" + juce::String (n) + " " + result + " "
                                + FenkDiagLog::describeWheelEvent (e, wheel) + " maxScrollY=" + juce::String (maxScrollY)
                                + " scrollY " + juce::String (startY) + "->" + juce::String (scrollY)
                                + " pending=" + juce::String (pendingWheelPx));
    };

    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        result = "IGNORED-MODIFIER";
        writeTrace();
        return;
    }
    if (maxScrollY <= 0)
    {
        result = "PASSED-UP(maxScrollY<=0)";
        writeTrace();
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto now = nowMs();
    lastWheelTimeMs = now;
    const float step = -wheel.deltaY * 300.0f;
    if (step == 0.0f)
        result = "NO-OP(step==0)";
    else if (pendingWheelPx == 0.0f
             && juce::roundToInt (juce::jlimit (0.0f, (float) maxScrollY, (float) scrollY + step)) == scrollY)
        result = "NO-OP(at limit)";
    else
    {
        pendingWheelPx += step;
        if (now - lastWheelApplyMs < 16u)
        {
            if (! scrollFlushTimer.isTimerRunning())
                scrollFlushTimer.startTimer ((int) (lastWheelApplyMs + 17u - now));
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
    scrollFlushTimer.stopTimer();
    const auto now = nowMs();
    lastWheelApplyMs = now;
    const int px = juce::roundToInt (pendingWheelPx);
    pendingWheelPx = 0.0f;
    if (px == 0 || maxScrollY <= 0)
        return;
    const int target = juce::jlimit (0, maxScrollY, scrollY + px);
    if (target == scrollY)
        return;
    scrollY = target;
    lastScrollActivityMs = now;
    resized();
    repaint();
}

juce::Rectangle<float> FenkEditorContent::scrollBarThumbArea() const
{
    const float H = (float) getHeight();
    const float t = H - (float) maxScrollY - (float) sections::topBarHeight;
    if (maxScrollY <= 0 || t <= 8.0f)
        return {};
    const float th = juce::jmin (t, juce::jmax (14.0f, (t / juce::jmax (1.0f, H - (float) sections::topBarHeight)) * t * 0.25f));
    const float y = (float) sections::topBarHeight + ((float) scrollY / (float) maxScrollY) * (t - th);
    return { (float) getWidth() - 7.0f, y, 6.0f, th };
}

void FenkEditorContent::dragScrollThumb (float y)
{
    if (maxScrollY <= 0)
        return;
    const float H = (float) getHeight();
    const float t = H - (float) maxScrollY - (float) sections::topBarHeight;
    const float th = juce::jmin (t, juce::jmax (14.0f, (t / juce::jmax (1.0f, H - (float) sections::topBarHeight)) * t * 0.25f));
    const float f = juce::jlimit (0.0f, 1.0f, (y - th / 2.0f - (float) sections::topBarHeight) / juce::jmax (1.0f, t - th));
    const int target = juce::roundToInt ((float) maxScrollY * f);
    if (target == scrollY)
        return;
    scrollY = target;
    lastScrollActivityMs = nowMs();
    resized();
    repaint();
}

bool FenkEditorContent::tickScrollBar (juce::uint32 now)
{
    const int w = getWidth(), h = getHeight();
    const auto at = scrollBarPointer;
    const bool hovered = maxScrollY > 0 && at.x >= w - 18 && at.x < w && at.y >= sections::topBarHeight
                         && at.y <= h - maxScrollY;
    const bool recent = lastScrollActivityMs != 0 && now - lastScrollActivityMs < 900u;
    const float target = maxScrollY > 0 && (draggingScrollBar || hovered || recent) ? 0.22f : 0.0f;
    // Eased a quarter of the way per tick; the last small step snaps.
    const float eased = scrollBarAlpha + (target - scrollBarAlpha) * 0.25f;
    if (std::abs (eased - scrollBarAlpha) > 0.002f)
    {
        scrollBarAlpha = eased;
        repaint (w - 22, 44, 22, h - 44);
    }
    else if (scrollBarAlpha != target)
    {
        scrollBarAlpha = target;
        repaint (w - 22, 44, 22, h - 44);
    }
    const bool scrolledJustNow = lastScrollActivityMs != 0 && now - lastScrollActivityMs < 200u;
    return pauseAnimOnDrag && (knobDragging || scrolledJustNow);
}

bool FenkEditorContent::isOnScrollBar (juce::Point<float> p) const
{
    const float visibleBottom = (float) (getHeight() - maxScrollY);
    return maxScrollY > 0 && p.x >= (float) getWidth() - 10.0f && p.y >= (float) sections::topBarHeight
           && p.y < visibleBottom;
}

int FenkEditorContent::sectionHeaderAt (juce::Point<int> p) const
{
    if (p.y < sections::topBarHeight)
        return -1;   // under the top bar
    for (int i = 0; i < sections::count; ++i)
        if (sectionHeaderRects[(size_t) i].contains (p))
            return i;
    return -1;
}
