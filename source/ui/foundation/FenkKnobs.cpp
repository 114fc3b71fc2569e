/*
 * Decides where mouse, wheel and popup input on knobs, sliders and combos goes. A right press is
 * offered to the knob's own handler, then to the nearest MIDI-learn host above it, and reaches
 * juce::Slider if neither exists; rightClickHandled carries that decision to the drag and release.
 * A wheel turn on a FenkKnob goes to the slider, the page or the parent, depending on modifiers,
 * pointer position and recent scrolling. Combos open their menu asynchronously and apply the
 * choice in a later callback.
 */
#include "ui/foundation/FenkKnobs.h"

#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkDiagWheelSpy.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace
{
const juce::Identifier midiParamId ("midiParam");

bool isRightClick (const juce::MouseEvent& e) { return e.mods.isRightButtonDown(); }


// The right-click protocol shared by both knob classes.
template <typename Knob, typename Base>
struct KnobMouse
{
    static void down (Knob& knob, const juce::MouseEvent& e)
    {
        if (isRightClick (e))
        {
            if (knob.onRightClick)
            {
                // Set before the handler runs, so that a drag or release arriving while it is
                // still at work is swallowed too.
                knob.rightClickHandled = true;
                knob.onRightClick (e);
                return;
            }
            if (auto* host = knob.findMidiLearnHost())
            {
                knob.rightClickHandled = true;
                host->showKnobMidiMenu (knob, fenkMidiParamOf (knob));
                return;
            }
        }
        knob.rightClickHandled = false;
        // The qualified call goes straight to the base; a plain mouseDown would enter the knob's
        // override, which calls this method again.
        knob.Base::mouseDown (e);
    }

    static void drag (Knob& knob, const juce::MouseEvent& e)
    {
        // A knob disabled in mid-drag stops following the mouse, but up still hands the release to
        // the base, so that the drag begun there is ended.
        if (knob.rightClickHandled || fenkSelfOrParentDisabled (knob))
            return;
        knob.Base::mouseDrag (e);
    }

    static void up (Knob& knob, const juce::MouseEvent& e)
    {
        if (knob.rightClickHandled)
        {
            knob.rightClickHandled = false;
            return;
        }
        knob.Base::mouseUp (e);
    }

    static void doubleClick (Knob& knob, const juce::MouseEvent& e)
    {
        // Swallowed when there is a taker for right clicks, as in down; the slider could otherwise
        // reset its value on the second click.
        if (isRightClick (e) && (knob.onRightClick || knob.findMidiLearnHost() != nullptr))
            return;
        if (fenkSelfOrParentDisabled (knob))
            return;
        knob.Base::mouseDoubleClick (e);
    }
};

bool wantsZoom (const juce::MouseEvent& e) { return e.mods.isCtrlDown() || e.mods.isAltDown(); }
} // namespace

void fenkSetMidiParam (juce::Component& component, const juce::String& parameterId)
{
    component.getProperties().set (midiParamId, parameterId);
}

juce::String fenkMidiParamOf (const juce::Component& component)
{
    if (auto* value = component.getProperties().getVarPointer (midiParamId))
        return value->toString();
    return {};
}

FenkMidiLearnHost* fenkFindMidiLearnHost (const juce::Component& c)
{
    if (fenkMidiParamOf (c).isEmpty())
        return nullptr;
    // The search starts at the parent and the nearest host wins. It runs anew on each call, so it
    // follows a knob moved to another parent.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* host = dynamic_cast<FenkMidiLearnHost*> (p))
            return host;
    return nullptr;
}

void FenkWindowKnobHost::showKnobMidiMenu (juce::Component& knob, const juce::String& parameterId)
{
    if (onKnobMidiMenu)
        onKnobMidiMenu (knob, parameterId);
}

juce::String FenkWindowKnobHost::getKnobTooltipSuffix (juce::Component& knob)
{
    return onKnobTooltipSuffix ? onKnobTooltipSuffix (knob) : juce::String();
}

juce::String FenkWindowKnobHost::getKnobBaseTooltip (juce::Component& knob)
{
    return onKnobBaseTooltip ? onKnobBaseTooltip (knob) : juce::String();
}

//==============================================================================
void fenkStyleSliderTextBox (juce::Slider& slider, juce::Slider::SliderStyle style,
                             juce::Slider::TextEntryBoxPosition position, int boxWidth, int boxHeight,
                             const FenkTextBoxColours& colours)
{
    // The box is taken away first and put back last: juce::Slider builds its text box from the
    // current colours and style, so these have to be in place by then.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, boxWidth, boxHeight);
    slider.setColour (juce::Slider::textBoxTextColourId, colours.text);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, colours.background);
    slider.setColour (juce::Slider::textBoxOutlineColourId, colours.outline);
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (position, false, boxWidth, boxHeight);
    slider.setTextBoxIsEditable (true);
}

FenkKnob::~FenkKnob() { onRightClick = nullptr; }
FenkMidiLearnHost* FenkKnob::findMidiLearnHost() const { return fenkFindMidiLearnHost (*this); }
void FenkKnob::mouseDown (const juce::MouseEvent& e) { KnobMouse<FenkKnob, juce::Slider>::down (*this, e); }
void FenkKnob::mouseDrag (const juce::MouseEvent& e) { KnobMouse<FenkKnob, juce::Slider>::drag (*this, e); }
void FenkKnob::mouseUp (const juce::MouseEvent& e) { KnobMouse<FenkKnob, juce::Slider>::up (*this, e); }
void FenkKnob::mouseDoubleClick (const juce::MouseEvent& e) { KnobMouse<FenkKnob, juce::Slider>::doubleClick (*this, e); }

FenkWheelEventCounters fenkWheelEventCounters;

void FenkKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* page = findParentComponentOfClass<FenkPageScrollHost>();
    const int n = ++fenkWheelEventCounters.knobs;
    const char* result = "TO-SLIDER";
    bool toPage = false, toSlider = false, toParent = false;

    if (wantsZoom (e))
    {
        // On a page no flag is set, so a Ctrl or Alt wheel does nothing here; elsewhere it goes up
        // to the parent.
        if (page != nullptr)
            result = "IGNORED-MODIFIER";
        else
        {
            result = "PASSED-UP(modifier)";
            toParent = true;
        }
    }
    else if (page == nullptr || page->getMaxScrollY() <= 0)
    {
        // With nothing to scroll, the wheel turns the knob wherever the pointer is.
        toSlider = true;
    }
    else
    {
        const auto w = (float) getWidth();
        // The width serves for both coordinates, so the dial is taken as a square at the top. At a
        // width of 60 the centre is (30, 30) and the radius 20.4: a pointer at (30, 45) turns the
        // knob, one at (30, 55) scrolls the page.
        const float d = e.position.getDistanceFrom ({ w * 0.5f, w * 0.5f });
        const auto last = page->getLastWheelTimeMs();
        // Keeps a knob that slides under the pointer during a scroll from turning: within 400 ms
        // of the page's last wheel time the page gets the wheel even over the dial's centre. A
        // time of 0 does not count.
        const bool pageScrolling = last != 0 && juce::Time::getMillisecondCounter() - last < 400u;
        toPage = d > 0.34f * w || pageScrolling;
        toSlider = ! toPage;
        if (toPage)
            result = "FORWARDED-TO-PAGE-SCROLL";
    }

    if (FenkDiagLog::shouldLogWheelEvent (n))
    {
        juce::String body = "popout";
        if (page != nullptr)
            body = "main(maxScrollY=" + juce::String (page->getMaxScrollY()) + " scrollY=" + juce::String (page->getScrollY()) + ")";
        FenkDiagLog::write ("WHEEL-KNOB #" + juce::String (n) + " '" + getName() + "' " + result + " "
                            + FenkDiagLog::describeWheelEvent (e, wheel) + " body=" + body);
    }

    if (toPage)
    {
        auto& pageComponent = page->getPageComponent();
        pageComponent.mouseWheelMove (e.getEventRelativeTo (&pageComponent), wheel);
    }
    else if (toSlider)
        juce::Slider::mouseWheelMove (e, wheel);
    else if (toParent)
        juce::Component::mouseWheelMove (e, wheel);
}

void FenkZoomAwareSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wantsZoom (e))
        juce::Component::mouseWheelMove (e, wheel);
    else
        juce::Slider::mouseWheelMove (e, wheel);
}

FenkWindowKnob::~FenkWindowKnob() { onRightClick = nullptr; }
FenkMidiLearnHost* FenkWindowKnob::findMidiLearnHost() const { return fenkFindMidiLearnHost (*this); }
void FenkWindowKnob::mouseDown (const juce::MouseEvent& e) { KnobMouse<FenkWindowKnob, juce::Slider>::down (*this, e); }
void FenkWindowKnob::mouseDrag (const juce::MouseEvent& e) { KnobMouse<FenkWindowKnob, juce::Slider>::drag (*this, e); }
void FenkWindowKnob::mouseUp (const juce::MouseEvent& e) { KnobMouse<FenkWindowKnob, juce::Slider>::up (*this, e); }
void FenkWindowKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    KnobMouse<FenkWindowKnob, juce::Slider>::doubleClick (*this, e);
}

juce::String FenkWindowKnob::getTooltip()
{
    auto tip = juce::Slider::getTooltip();
    if (auto* host = findMidiLearnHost())
    {
        // The knob's own text wins over the host's base text. The suffix is added only to an
        // existing text, so it does not show alone.
        if (tip.isEmpty())
            tip = host->getKnobBaseTooltip (*this);
        if (tip.isNotEmpty())
            tip += host->getKnobTooltipSuffix (*this);
    }
    return tip;
}

//==============================================================================
juce::PopupMenu fenkComboPopupMenu (juce::ComboBox& combo)
{
    // A copy, so that the ticks set below leave the combo's own menu as it is.
    juce::PopupMenu menu (*combo.getRootMenu());
    bool hasItem = false;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! it.getItem().isSeparator)
            hasItem = true;
    if (hasItem)
    {
        const int selected = combo.getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            // Entries with id 0, such as section headings, keep their state; without this test a
            // combo with nothing selected (id 0) would tick them.
            if (item.itemID != 0)
                item.isTicked = item.itemID == selected;
        }
    }
    else
    {
        // Added disabled, so the -1 can't come back as a choice.
        menu.addItem (-1, combo.getTextWhenNoChoicesAvailable(), false, false);
    }
    return menu;
}

juce::PopupMenu::Options fenkComboPopupOptions (juce::ComboBox& combo)
{
    const int selected = combo.getSelectedId();
    // Rows follow the combo's height: 24 gives 22, while 16 gives the minimum of 16 instead of 14.
    return juce::PopupMenu::Options()
        .withTargetComponent (&combo)
        .withItemThatMustBeVisible (selected)
        .withInitiallySelectedItem (selected)
        .withMinimumWidth (combo.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (std::max (combo.getHeight() - 2, 16));
}

void FenkZoomAwareCombo::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wantsZoom (e))
        juce::Component::mouseWheelMove (e, wheel);
    else
        juce::ComboBox::mouseWheelMove (e, wheel);
}

void FenkZoomAwareCombo::showPopup()
{
    // ComboBox marks its popup active before it calls this; a disabled combo
    // that returned without clearing the mark would never open again.
    if (fenkSelfOrParentDisabled (*this))
    {
        hidePopup();
        return;
    }
    auto menu = fenkComboPopupMenu (*this);
    menu.setLookAndFeel (&getLookAndFeel());
    // The combo may be deleted while the menu is open; the callback then finds a null pointer
    // instead of a dangling one.
    juce::Component::SafePointer<juce::Component> self (this);
    fenkShowMenuAsync (menu, fenkComboPopupOptions (*this), [self] (int id) { applyPopupResult (self, id); });
}

void FenkZoomAwareCombo::applyPopupResult (juce::Component::SafePointer<juce::Component> combo, int itemId)
{
    auto* box = dynamic_cast<FenkZoomAwareCombo*> (combo.getComponent());
    if (box == nullptr)
        return;
    // Needed for a dismissed menu (id 0) too, or the combo would stay marked as open. It comes
    // before the selection, whose synchronous callbacks may delete the combo.
    box->hidePopup();
    if (itemId != 0)
        box->setSelectedId (itemId, juce::sendNotificationSync);
}

void FenkInputBlocker::paint (juce::Graphics& g)
{
    // 0x33 is 51 of 255, a tint of about 20 % that leaves the content beneath visible.
    g.fillAll (fenkpalette::shade.withAlpha ((juce::uint8) 0x33));
}
