// The MOD MATRIX inspector's controls and geometry: the look of its knobs,
// captions and button pairs, the routing and MOD layouts with scrolling,
// the MOD slot's own controls by source type, the refresh that shows and
// places every child, and the hit test and clicks of the panel's rows.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkTextFit.h"

namespace
{
// The content sits 12 px inside the panel on both sides: 280 - 2 * 12 = 256. The three values must
// change together, or the rows laid out over contentWidth no longer end at the right inset.
constexpr float panelWidth = 280.0f, contentWidth = 256.0f, panelInset = 12.0f;
// A knob cell of the MOD layout: the knob with its value box, its caption above.
constexpr float knobCellWidth = 58.0f;
const juce::Colour alertRed (0xFFB0282C), controlFill (0xFF141414);

// The types whose speed comes from addRate, as a free RATE or as NUM and DEN. The result is kept
// in inspectedSyncable, which gives the panel its sync row and the sync button its attachment.
bool isSyncable (int type) noexcept
{
    return type == talven::sourceLfo || type == talven::sourceStep || type == talven::sourcePachinko
        || type == talven::sourceMseg;
}

// A rectangle the current layout did not assign stays empty and fails here, so its control is
// hidden. A row that is partly scrolled out still intersects and counts as in view.
bool inView (const juce::Rectangle<float>& r, const juce::Rectangle<float>& visible)
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f && r.intersects (visible);
}
} // namespace

//==============================================================================
void FenkModMatrix::InspSyncKnob::mouseDown (const juce::MouseEvent& e)
{
    // The right button opens the division menu and must not reach the slider, which would take the
    // press as the start of a drag. This branch does not ask isEnabled(), unlike the drag and the
    // double click below.
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::Slider::mouseDown (e);
}

void FenkModMatrix::InspSyncKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || ! isEnabled())
        return;
    juce::Slider::mouseDrag (e);
}

void FenkModMatrix::InspSyncKnob::mouseUp (const juce::MouseEvent& e)
{
    // The slider was never told of the right press, so it is not told of its release either; it
    // would end a drag that had not begun.
    if (e.mods.isRightButtonDown())
        return;
    juce::Slider::mouseUp (e);
}

void FenkModMatrix::InspSyncKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click can return a slider to its default value, so a quick pair of right clicks on
    // the menu is kept away from it.
    if (e.mods.isRightButtonDown() || ! isEnabled())
        return;
    juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
void FenkModMatrix::styleInspectorKnob (juce::Slider& knob, juce::Colour accent)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The value box takes the cell's whole 58 px: the readout font's texts
    // ("0.60 Hz") are wider than the 52 px the layout was measured with.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 58, 16);
    // Lets the knob art pass the 58 px cell; inspectorKnobWidth() allows for that width when the
    // grid is spread.
    knob.setPaintingIsUnclipped (true);
    // The ARGB value is unsigned and its alpha sets the top bit, so an int would turn negative:
    // 0xFFB0282C is 4289734700 as int64 but -5232596 as int.
    knob.getProperties().set ("accentColour", (juce::int64) accent.getARGB());
    knob.setColour (juce::Slider::textBoxTextColourId, accent);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, controlFill);
    knob.setColour (juce::Slider::textBoxOutlineColourId, fenkBorderColour (-1));
}

// The width a knob covers on screen, not the width of its cell. The caption fit, the caption
// bounds and the spacing of the grid all use it, so they stay in step when the look's art changes.
// Without the look or its frames it falls back to the 58 px cell.
float FenkModMatrix::inspectorKnobWidth() const
{
    // The look's knob art is drawn at its own size about the knob's centre,
    // past a narrower cell (the knobs paint unclipped).
    if (const auto* look = dynamic_cast<const FenkLookAndFeel*> (&getLookAndFeel()); look != nullptr && ! look->knobFrames.empty())
        return std::max (knobCellWidth, fenkArtDesignWidth (look->knobFrames.front()));
    return knobCellWidth;
}

void FenkModMatrix::styleInspectorLabel (juce::Label& label, const juce::String& text, float fontHeight)
{
    // The caption at `fontHeight`, or smaller down to 8 px where the knob's
    // width is too narrow for it, shortened (the whole caption in its hover
    // help) only below that.
    label.setBorderSize (juce::BorderSize<int> (1));
    // The whole caption is kept beside the label, because the label's own text may be the
    // shortened one. rebuildModInspectorControls reads it back when it fits the captions a second
    // time.
    label.getProperties().set ("fkCaption", text);
    // The 2 px are the label's border, 1 px on each side: a 58 px knob leaves 56 px for the text.
    const auto fitted = fenkFitText (text, fenkUiFontFor (this, fontHeight), inspectorKnobWidth() - 2.0f);
    label.setText (fitted.text, juce::dontSendNotification);
    label.setTooltip (fitted.shortened ? text : juce::String());
    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, fenkpalette::dimText);
    label.setFont (fitted.font);
    // The height that was really reached, read back by rebuildModInspectorControls to find the
    // smallest among the captions.
    label.getProperties().set ("fkFontHeight", fitted.font.getHeight());
}

// Places two buttons at the ends of one row, each as wide as its text needs. When they do not fit
// beside a 6 px gap, both get half the row less 3 px, whatever their texts are.
void FenkModMatrix::layoutButtonPair (juce::Rectangle<float> row, const juce::String& leftText,
                                      const juce::String& rightText, juce::Rectangle<float>& leftArea,
                                      juce::Rectangle<float>& rightArea) const
{
    const auto font = fenkUiFontFor (this, 10.0f);
    // 13 px of room on both sides of the text, and at least 60 px so that a short word such as UNI
    // still gives a button that is easy to hit.
    const float wl = std::max (font.getStringWidthFloat (leftText) + 26.0f, 60.0f);
    const float wr = std::max (font.getStringWidthFloat (rightText) + 26.0f, 60.0f);
    if (row.getWidth() >= wl + 6.0f + wr)
    {
        leftArea = { row.getX(), row.getY(), wl, row.getHeight() };
        rightArea = { row.getRight() - wr, row.getY(), wr, row.getHeight() };
        return;
    }
    // In a 256 px row the halves are 256 / 2 - 3 = 125 px, the right one starting at 131, which
    // leaves the 6 px gap and ends at 256. The lower bound keeps the width from going negative in
    // a very narrow row.
    const float h = std::max (row.getWidth() / 2.0f - 3.0f, 0.0f);
    leftArea = { row.getX(), row.getY(), h, row.getHeight() };
    rightArea = { row.getX() + row.getWidth() / 2.0f + 3.0f, row.getY(), h, row.getHeight() };
}

//==============================================================================
void FenkModMatrix::layoutInspector (InspectorLayout& L) const
{
    // Clearing comes first because an empty rectangle is the sign for "not in this layout"; a
    // value left from an earlier selection would show a control that has no place now.
    L.clear();
    // Content coordinates, starting at 0 and not scrolled. The height is just large enough never
    // to run out; inspectorLayoutInWindow moves the result into the window.
    juce::Rectangle<float> area (0.0f, 0.0f, contentWidth, 100000.0f);
    float bottom = 0.0f;
    // Cuts one row from the top and then a 4 px gap. The bottom is noted before the gap, so the
    // content height ends at the last row: 34 px and then 14 px give rows at 0 to 34 and 38 to 52,
    // with a bottom of 52.
    const auto take = [&area, &bottom] (float height) {
        const auto r = area.removeFromTop (height);
        bottom = r.getBottom();
        area.removeFromTop (std::min (4.0f, area.getHeight()));
        return r;
    };

    if (selection.kind == 3)
    {
        L.routingLayout = true;
        // An index past the wires, as after a routing was removed, gives null. The fixed rows are
        // still laid out then, but the info lines and the remap rows are left out, and
        // refreshInspector hides the buttons.
        const MmWire* w = selection.index >= 0 && selection.index < (int) wires.size() ? &wires[(size_t) selection.index]
                                                                                       : nullptr;
        L.routeHeader = take (34.0f);
        L.routeSection = take (14.0f);
        L.depthDial = take (76.0f);
        L.depthText = take (20.0f);
        L.dragHint = take (14.0f);
        // The word is chosen by the same test as the button's text in refreshInspector, so the
        // width measured here belongs to the word that is shown.
        layoutButtonPair (take (24.0f), w != nullptr && w->bypassed ? "ENABLE" : "BYPASS", "INVERT", L.bypassRect,
                          L.invertRect);
        layoutButtonPair (take (24.0f), "REMAP", "RESET REMAP", L.remapRect, L.resetRemapRect);
        L.removeRect = take (24.0f);
        // Taken before the info lines are reserved: paintInspector starts its lines at the top of
        // this area, which lies at 262 here. In the MOD layout the same field is set last and
        // holds the ROUTINGS list.
        L.remainingArea = area;
        if (w != nullptr)
        {
            const bool srcBypassed = w->srcSlot >= 0 && w->srcSlot < (int) sourceNodes.size()
                                  && sourceNodes[(size_t) w->srcSlot].bypassed;
            // Must equal the number of lines routingInfoLines returns: REMAP, BYPASS and
            // EFFECTIVE, plus one for a bypassed source and one for a gated routing. With a wrong
            // count the lines would run into the REMAP heading or leave a hole. Three lines take 3
            // * 22 px, so the heading starts at 262 + 66 = 328.
            const int lines = 3 + (srcBypassed ? 1 : 0) + (w->gatedOff ? 1 : 0);
            for (int i = 0; i < lines; ++i)
                take (18.0f);
            L.sectionHeader = take (14.0f);
            L.remapPreview = take (64.0f);
            // The rectangles run parallel to wireInspectorRows: the same index finds the row in
            // painting, hovering and clicking.
            for (size_t i = 0; i < wireInspectorRows (selection.index).size(); ++i)
                L.rowRects.push_back (take (20.0f));
        }
    }
    else if (selection.kind == 1)
    {
        L.modLayout = true;
        L.modTitle = take (18.0f);
        L.modLabel = take (14.0f);
        L.modStatus = take (14.0f);
        // The widths come from the buttons' current texts, so refreshModButtons has to run before
        // the layout; refreshInspector keeps that order.
        layoutButtonPair (take (24.0f), polarityButton.getButtonText(), modBypassButton.getButtonText(), L.polarityRect,
                          L.modBypassRect);
        if (inspectedSyncable)
            L.syncRect = take (24.0f);
        // Three knob cells a row, spread over the panel's width, and rows
        // 12 px apart: at 14 and 4 px the knobs, their value boxes and the
        // next row's captions touched.
        // The knobs as drawn (their art may be wider than the cell) stay
        // inside the content's width, clear of the panel's edges.
        const float drawn = inspectorKnobWidth();
        // The outer knobs touch the content's edges as drawn. With 58 px art the pitch is 99 and
        // the cells start at 0, 99 and 198, the last ending at 256. With 70 px art the pitch is 93
        // and the inset 6: the cells start at 6, 99 and 192, and the last knob covers 186 to 256.
        const float pitch = (contentWidth - drawn) / 2.0f, inset = (drawn - knobCellWidth) / 2.0f;
        for (size_t i = 0; i < inspectorControls.size(); i += 3)
        {
            const auto row = take (92.0f);
            // These 8 px add to the 4 px that take() already left, which makes the 12 px between
            // rows.
            area.removeFromTop (std::min (8.0f, area.getHeight()));
            // One cell per control, in the order the controls were added; refreshInspector pairs
            // them by index. Five controls give a row of three and a row of two.
            for (size_t c = 0; c < 3 && i + c < inspectorControls.size(); ++c)
                L.cellRects.push_back ({ row.getX() + inset + pitch * (float) c, row.getY(), knobCellWidth, 92.0f });
        }
        // The cached type belongs to inspectedSlot. The comparison keeps the type of a MOD shown
        // earlier from adding a line to the one selected now.
        if (inspectedSourceType == talven::sourceContext && inspectedSlot == selection.index)
            L.contextLine = take (20.0f);
        L.openInDrawerRect = take (24.0f);
        if (const auto rows = nodeSettingRows (selection.index); ! rows.empty())
        {
            L.sectionHeader = take (14.0f);
            for (size_t i = 0; i < rows.size(); ++i)
                L.rowRects.push_back (take (20.0f));
            juce::String step, division;
            bool pending = false;
            // Asked here just for whether there is a live division; the texts are thrown away and
            // fetched again when painting. The row is not put in rowRects, so it can neither be
            // hovered nor clicked.
            if (liveSyncDivisionText (selection.index, step, division, pending))
                L.syncMultLiveRect = take (20.0f);
        }
        L.remainingArea = area;
    }
    L.contentHeight = bottom;
}

juce::Rectangle<float> FenkModMatrix::inspectorPanel() const
{
    return { graphArea.getRight() - panelWidth, graphArea.getY(), panelWidth, graphArea.getHeight() };
}

juce::Rectangle<float> FenkModMatrix::inspectorVisibleArea() const
{
    const auto p = inspectorPanel();
    // Inset at the top and bottom but not at the sides, so knob art that reaches into the side
    // margins is not cut off by the painting clip or the view tests.
    return { p.getX(), p.getY() + panelInset, panelWidth, std::max (0.0f, p.getHeight() - 2.0f * panelInset) };
}

// The one layout that painting, placing children and hit testing share, so what is drawn and what
// is clicked agree. It also clamps inspectorScroll and writes it back, so content that became
// shorter pulls the scroll position in at the next call.
void FenkModMatrix::inspectorLayoutInWindow (InspectorLayout& L)
{
    layoutInspector (L);
    if (L.modLayout)
    {
        int count = 0;
        for (const auto& w : wires)
            count += w.srcSlot == selection.index ? 1 : 0;
        // The ROUTINGS list is drawn below the laid-out rows, so its height is added here: 22 px
        // for the heading and its gap, 21 px for each routing. Three routings add 85 px. These
        // figures must follow the row heights in paintInspector, or the list's end cannot be
        // scrolled into view.
        L.contentHeight += 22.0f + 21.0f * (float) count;
    }
    const float visible = std::max (1.0f, graphArea.getHeight() - 2.0f * panelInset);
    // Content of 500 px in a view of 400 px scrolls from 0 to 100; content that fits stays at 0.
    inspectorScroll = inspectorScroll < 0.0f ? 0.0f : std::min (inspectorScroll, std::max (0.0f, L.contentHeight - visible));
    const juce::Point<float> offset (graphArea.getRight() - panelWidth + panelInset, graphArea.getY() + panelInset - inspectorScroll);
    // Empty rectangles are passed over so that they remain empty for inView. A new rectangle in
    // the layout must be listed here too, or it stays in content coordinates near the window's
    // corner.
    for (auto* r : { &L.routeHeader, &L.routeSection, &L.depthDial, &L.depthText, &L.dragHint, &L.bypassRect, &L.invertRect,
                     &L.remapRect, &L.resetRemapRect, &L.removeRect, &L.modTitle, &L.modLabel, &L.modStatus,
                     &L.polarityRect, &L.modBypassRect, &L.syncRect, &L.contextLine, &L.openInDrawerRect,
                     &L.sectionHeader, &L.remapPreview, &L.syncMultLiveRect, &L.remainingArea })
        if (! r->isEmpty())
            *r += offset;
    for (auto& r : L.rowRects)
        r += offset;
    for (auto& r : L.cellRects)
        r += offset;
}

//==============================================================================
void FenkModMatrix::addInspectorKnob (const juce::String& paramId, const juce::String& labelText, int kind, int slot,
                                      juce::Colour colour)
{
    // A parameter that does not exist adds no record, so the grid closes up with no empty cell.
    if (processor == nullptr || processor->parameters.getParameter (paramId) == nullptr)
        return;
    auto record = std::make_unique<InspectorControl>();
    std::unique_ptr<juce::Slider> knob;
    // Kind 0 is a plain knob. Kinds 1 and 2 are the NUM and DEN of a synced rate, and the kind
    // tells the menu which of the two was clicked.
    if (kind == 0)
    {
        knob = std::make_unique<FenkWindowKnob>();
    }
    else
    {
        auto sync = std::make_unique<InspSyncKnob>();
        sync->onRightClick = [this, slot, numerator = kind == 1] {
            if (onShowSyncDivMenu)
                onShowSyncDivMenu (slot, numerator, this);
        };
        knob = std::move (sync);
    }
    styleInspectorKnob (*knob, colour);
    knob->getProperties().set ("midiParam", paramId);
    record->label = std::make_unique<juce::Label>();
    styleInspectorLabel (*record->label, labelText);
    // The attachment gives the knob its range and value from the parameter and keeps a reference
    // to it. Moving the unique_ptr into the record below leaves the knob at the same address, so
    // that reference holds.
    record->sliderAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor->parameters, paramId, *knob);
    if (helpTextForParam)
        knob->setTooltip (helpTextForParam (paramId));
    addAndMakeVisible (*knob);
    addAndMakeVisible (*record->label);
    record->control = std::move (knob);
    inspectorControls.push_back (std::move (record));
}

void FenkModMatrix::onPlayOutputChanged (int slot, int outputIndex)
{
    if (processor == nullptr)
        return;
    processor->setPendingUndoName ("Set MOD " + juce::String (slot + 1) + " Output");
    processor->setPlayOutput (slot, outputIndex);
    // The rebuild deletes the box whose handler is running: it runs later,
    // from the message loop, and only while the matrix still exists.
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    // If another MOD was selected before the message arrives, the slot no longer matches and that
    // MOD's controls are left alone.
    juce::MessageManager::callAsync ([safe, slot] {
        if (auto* m = safe.getComponent(); m != nullptr && m->inspectedSlot == slot)
        {
            // Called outright, since refreshInspector rebuilds on a change of slot, type, sync or
            // step domain and would not notice a move between two outputs of the same domain.
            m->rebuildModInspectorControls (slot);
            m->refreshInspector();
        }
    });
}

// Needs a processor and a valid slot, which both callers have checked. It sets texts and colours
// on existing buttons and creates nothing, so it can run during a drag.
void FenkModMatrix::refreshModButtons (int s)
{
    // Every refresh: the MOD's bypass and polarity may change from its node
    // menu or the editor while the panel shows.
    auto& p = *processor;
    const auto colour = slotColour (s);
    const auto lighter = colour.interpolatedWith (juce::Colour (0xFFFFFFFF), 0.6f);
    const bool bi = p.getModSlotPolarity (s) != 0;
    // Sent without notification: the state is copied from the processor, and a refresh must not
    // act like a click of the user.
    polarityButton.setToggleState (bi, juce::dontSendNotification);
    polarityButton.setButtonText (bi ? "BI" : "UNI");
    polarityButton.setColour (juce::TextButton::buttonColourId, controlFill);
    polarityButton.setColour (juce::TextButton::textColourOffId, colour);
    polarityButton.setColour (juce::TextButton::textColourOnId, lighter);
    // The cast picks the overload that takes alpha as a byte; 0x4C is 76 of 255, about 30 percent.
    // The float overload expects 0 to 1.
    polarityButton.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha ((juce::uint8) 0x4C));
    syncButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    syncButton.setColour (juce::TextButton::textColourOnId, lighter);
    syncButton.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha ((juce::uint8) 0x4C));
    const bool bypassed = p.modEngine.bypassed[(size_t) s];
    modBypassButton.setToggleState (bypassed, juce::dontSendNotification);
    modBypassButton.setButtonText (bypassed ? "ENABLE MOD" : "BYPASS MOD");
    modBypassButton.setColour (juce::TextButton::buttonColourId, bypassed ? alertRed.withAlpha ((juce::uint8) 0x40) : controlFill);
    modBypassButton.setColour (juce::TextButton::textColourOffId, bypassed ? alertRed : fenkpalette::dimText);
    modBypassButton.setColour (juce::TextButton::textColourOnId, alertRed.interpolatedWith (juce::Colour (0xFFFFFFFF), 0.5f));
    modBypassButton.setColour (juce::TextButton::buttonOnColourId, alertRed.withAlpha ((juce::uint8) 0x4C));
}

void FenkModMatrix::rebuildModInspectorControls (int s)
{
    // Deletes the knobs and boxes together with their attachments; a component leaves its parent
    // when it is destroyed. For that reason this method must not run inside a callback of one of
    // these controls.
    inspectorControls.clear();
    if (processor == nullptr || s < 0 || s >= (int) sourceNodes.size() || s > 11)
    {
        inspectedSlot = -1;
        return;
    }
    auto& p = *processor;
    // The parameters of a slot carry this prefix whatever its source type, and they count from 1:
    // slot 0 uses "lfo1_", slot 11 "lfo12_".
    const juce::String prefix ("lfo" + juce::String (s + 1) + "_");
    const auto colour = slotColour (s);
    const auto& st = p.modEngine.slots[(size_t) s];
    // These fields record what the controls are built for. refreshInspector compares four of them
    // with the processor to decide on a rebuild, and the layout reads inspectedSyncable.
    inspectedSlot = s;
    inspectedSourceType = st.sourceType;
    inspectedSynced = isSlotSyncOn (s);
    inspectedStepDomain = p.getPlayStepDomain (s);
    inspectedSyncable = isSyncable (inspectedSourceType);

    refreshModButtons (s);

    // The old attachment has to go before the new one is made. While both were bound to the
    // button, the new one's first toggle would reach the old one as a click and write the previous
    // MOD's sync parameter.
    syncAttachment.reset();
    if (inspectedSyncable && p.parameters.getParameter (prefix + "syncon") != nullptr)
        syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.parameters, prefix + "syncon",
                                                                                                  syncButton);

    const auto addDepth = [&] {
        addInspectorKnob (prefix + "depth", "MOD DEPTH", 0, s, colour);
        if (! inspectorControls.empty())
            if (auto* knob = dynamic_cast<juce::Slider*> (inspectorControls.back()->control.get()))
                knob->setTooltip ("This MOD's own DEPTH. At 0 it silences every routing it drives.");
    };
    // A synced rate takes two cells and a free one takes one, so switching sync changes the grid
    // and needs a rebuild.
    const auto addRate = [&] {
        if (inspectedSynced)
        {
            addInspectorKnob (prefix + "syncnum", "NUM", 1, s, colour);
            addInspectorKnob (prefix + "syncden", "DEN", 2, s, colour);
        }
        else
        {
            addInspectorKnob (prefix + "rate", "RATE", 0, s, colour);
        }
    };
    const auto addBox = [&] (std::unique_ptr<juce::ComboBox> box, const juce::String& caption, const juce::String& paramId) {
        auto record = std::make_unique<InspectorControl>();
        record->label = std::make_unique<juce::Label>();
        styleInspectorLabel (*record->label, caption);
        // Every item fitted to the 58 px cell (smaller down to 8 px).
        box->getProperties().set (fenkFitTextProperty, true);
        // The box must already hold its items, because the attachment turns the parameter's value
        // into an item by their count. An empty id leaves the box unattached, and the caller then
        // sets its selection and handler.
        if (paramId.isNotEmpty() && p.parameters.getParameter (paramId) != nullptr)
            record->comboAttachment =
                std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (p.parameters, paramId, *box);
        addAndMakeVisible (*box);
        addAndMakeVisible (*record->label);
        record->control = std::move (box);
        inspectorControls.push_back (std::move (record));
    };
    const auto addPad = [&] (const juce::String& caption, bool isX) {
        auto slider = std::make_unique<juce::Slider>();
        styleInspectorKnob (*slider, colour);
        slider->setRange (0.0, 1.0, 0.001);
        // Set before the handler exists and without notification, so building the panel does not
        // move the pad.
        slider->setValue (isX ? p.getXyPadX (s) : p.getXyPadY (s), juce::dontSendNotification);
        auto* raw = slider.get();
        // The pad position is performance data: no undo step.
        slider->onValueChange = [this, s, isX, raw] {
            if (processor == nullptr)
                return;
            const float v = (float) raw->getValue();
            // The setter takes both axes. The other one is read at the time of the change and not
            // when the knob was built, so turning one knob cannot bring back an old position of
            // the other.
            processor->setXyPadPosition (s, isX ? v : processor->getXyPadX (s), isX ? processor->getXyPadY (s) : v);
        };
        auto record = std::make_unique<InspectorControl>();
        record->label = std::make_unique<juce::Label>();
        styleInspectorLabel (*record->label, caption);
        addAndMakeVisible (*slider);
        addAndMakeVisible (*record->label);
        record->control = std::move (slider);
        inspectorControls.push_back (std::move (record));
    };

    switch (inspectedSourceType)
    {
        case talven::sourceLfo:
        {
            auto shape = std::make_unique<FenkZoomAwareCombo>();
            shape->addItemList ({ "SINE", "TRI", "SAW", "SQUARE", "STEPPY RND", "CURVY RND", "BROWN RND", "PERLIN RND",
                                  "LORENZ", "ROSSLER" },
                                1);
            addBox (std::move (shape), "SHAPE", prefix + "shape");
            addRate();
            addDepth();
            break;
        }
        case talven::sourceEnv:
            addDepth();
            addInspectorKnob (prefix + "atk", "ATTACK", 0, s, colour);
            addInspectorKnob (prefix + "dec", "DECAY", 0, s, colour);
            addInspectorKnob (prefix + "sus", "SUSTAIN", 0, s, colour);
            addInspectorKnob (prefix + "rel", "RELEASE", 0, s, colour);
            break;
        case talven::sourceStep:
        case talven::sourcePachinko:
        case talven::sourceMseg:
            addRate();
            addDepth();
            break;
        case talven::sourceMacro:
            addDepth();
            addInspectorKnob (prefix + "macro", "MACRO", 0, s, colour);
            break;
        case talven::sourceFollow:
            addDepth();
            addInspectorKnob (prefix + "fatk", "ATTACK", 0, s, colour);
            addInspectorKnob (prefix + "frel", "RELEASE", 0, s, colour);
            addInspectorKnob (prefix + "fgain", "GAIN", 0, s, colour);
            break;
        case talven::sourceXyPad:
            addDepth();
            addPad ("PAD X", true);
            addPad ("PAD Y", false);
            break;
        case talven::sourcePlay:
        {
            addDepth();
            auto output = std::make_unique<FenkZoomAwareCombo>();
            output->addItemList ({ "TIMBRE A", "TIMBRE B", "VELOCITY", "ACCENT", "HARMONIC" }, 1);
            // Item ids start at 1, as 0 means that nothing is selected: output 2 becomes id 3,
            // VELOCITY. The handler passes the selected index, which starts at 0 again.
            output->setSelectedId (juce::jlimit (0, 4, (int) st.playOutput) + 1, juce::dontSendNotification);
            auto* raw = output.get();
            // The handler's last action may delete this box (see onPlayOutputChanged).
            output->onChange = [this, s, raw] { onPlayOutputChanged (s, raw->getSelectedItemIndex()); };
            addBox (std::move (output), "OUTPUT", {});
            if (inspectedStepDomain)
                addInspectorKnob (prefix + "playsmooth", "SMOOTH", 0, s, colour);
            break;
        }
        default: addDepth(); break;
    }

    // One size for the grid's captions: the largest every one fits at.
    float height = 11.0f;
    // Captions fitted at 11, 11 and 9.5 px give 9.5. The second loop then fits again just those
    // that came out larger, from their whole text.
    for (const auto& c : inspectorControls)
        height = std::min (height, (float) c->label->getProperties()["fkFontHeight"]);
    for (const auto& c : inspectorControls)
        if ((float) c->label->getProperties()["fkFontHeight"] > height)
            styleInspectorLabel (*c->label, c->label->getProperties()["fkCaption"].toString(), height);
}

//==============================================================================
void FenkModMatrix::refreshInspector()
{
    // Source nodes past the twelfth have no slot parameters and get no controls.
    if (selection.kind == 1 && selection.index >= 0 && selection.index < (int) sourceNodes.size() && selection.index < 12
        && processor != nullptr)
    {
        const int s = selection.index;
        const int type = processor->modEngine.slots[(size_t) s].sourceType;
        // The controls are rebuilt when the set of knobs may differ. Doing so at each refresh
        // would delete a knob the user is turning.
        if (s != inspectedSlot || type != inspectedSourceType || isSlotSyncOn (s) != inspectedSynced
            || processor->getPlayStepDomain (s) != inspectedStepDomain)
            rebuildModInspectorControls (s);
        else
            refreshModButtons (s);
    }
    else
    {
        // Makes the next MOD selection rebuild, even if it is the same slot again. The old
        // controls stay in the list and are hidden further down.
        inspectedSlot = -1;
    }

    InspectorLayout L;
    // Comes after the rebuild, because the layout counts the controls and measures the buttons'
    // texts.
    inspectorLayoutInWindow (L);
    // Empty outside the routing layout, so no dial area is left behind from a routing shown
    // before.
    inspectorDialArea = L.routingLayout ? L.depthDial : juce::Rectangle<float>();
    const auto visible = inspectorVisibleArea();
    const MmWire* w = L.routingLayout ? selectedWire() : nullptr;
    const bool nodeShown = L.modLayout && selection.index >= 0 && selection.index < (int) sourceNodes.size();

    const auto place = [&visible] (juce::Component& c, const juce::Rectangle<float>& r, bool on) {
        c.setVisible (on && inView (r, visible));
        if (c.isVisible())
            c.setBounds (r.toNearestInt());
    };
    place (routeBypassButton, L.bypassRect, w != nullptr);
    place (invertButton, L.invertRect, w != nullptr);
    place (remapButton, L.remapRect, w != nullptr);
    place (resetRemapButton, L.resetRemapRect, w != nullptr);
    place (removeButton, L.removeRect, w != nullptr);
    place (openInDrawerButton, L.openInDrawerRect, nodeShown);
    place (polarityButton, L.polarityRect, nodeShown);
    place (modBypassButton, L.modBypassRect, nodeShown);
    place (syncButton, L.syncRect, nodeShown && inspectedSyncable);

    // All are hidden first and the loop below shows the cells in view. Controls kept from an
    // earlier MOD thus disappear when a routing or nothing is selected.
    for (auto& c : inspectorControls)
    {
        c->control->setVisible (false);
        c->label->setVisible (false);
    }

    if (w != nullptr)
    {
        const auto text = w->bypassed ? "ENABLE" : "BYPASS";
        if (routeBypassButton.getButtonText() != text)
            routeBypassButton.setButtonText (text);
        remapButton.setColour (juce::TextButton::buttonColourId,
                               w->remapActive ? fenkpalette::accentB.withAlpha ((juce::uint8) 0x59) : controlFill);
        remapButton.setColour (juce::TextButton::textColourOffId, w->remapActive ? fenkpalette::text : fenkpalette::dimText);
        routeBypassButton.setColour (juce::TextButton::buttonColourId,
                                     w->bypassed ? alertRed.withAlpha ((juce::uint8) 0x40) : controlFill);
        routeBypassButton.setColour (juce::TextButton::textColourOffId, w->bypassed ? alertRed : fenkpalette::dimText);
        resetRemapButton.setEnabled (w->remapActive);
    }
    if (nodeShown)
        for (size_t i = 0; i < inspectorControls.size() && i < L.cellRects.size(); ++i)
        {
            const auto cell = L.cellRects[i];
            if (! inView (cell, visible))
                continue;
            auto& c = *inspectorControls[i];
            c.control->setVisible (true);
            c.label->setVisible (true);
            // The caption as wide as the knob is drawn, centred over it.
            const float captionWidth = inspectorKnobWidth();
            c.label->setBounds (juce::Rectangle<float> (cell.getCentreX() - captionWidth / 2.0f, cell.getY(), captionWidth, 14.0f)
                                    .toNearestInt());
            // A box is 24 px high and centred where a knob would be: in a 92 px cell it starts at
            // 16 + 38 - 12 = 42. A knob takes the 76 px below the caption, its value box included.
            if (dynamic_cast<juce::ComboBox*> (c.control.get()) != nullptr)
                c.control->setBounds (juce::Rectangle<float> (cell.getX(), cell.getY() + 16.0f + (cell.getHeight() - 16.0f) / 2.0f - 12.0f,
                                                              cell.getWidth(), 24.0f)
                                          .toNearestInt());
            else
                c.control->setBounds (
                    juce::Rectangle<float> (cell.getX(), cell.getY() + 16.0f, cell.getWidth(), cell.getHeight() - 16.0f).toNearestInt());
        }
}

//==============================================================================
int FenkModMatrix::inspectorHitTest (juce::Point<float> p, int& row)
{
    row = -1;
    // Tested before the rows, as a row scrolled out of view still has a rectangle and would
    // otherwise take clicks above or below the panel's content.
    if (selection.kind == 0 || ! inspectorVisibleArea().contains (p))
        return 0;
    InspectorLayout L;
    inspectorLayoutInWindow (L);
    // The result is 1 for the remap preview, 2 for a row with its index in `row`, and 0 for
    // anything else.
    if (L.routingLayout && selectedWire() != nullptr && L.remapPreview.contains (p))
        return 1;
    for (size_t i = 0; i < L.rowRects.size(); ++i)
        if (L.rowRects[i].contains (p))
        {
            row = (int) i;
            return 2;
        }
    return 0;
}

void FenkModMatrix::handleInspectorClick (int hit, int row)
{
    InspectorLayout L;
    inspectorLayoutInWindow (L);
    // With a routing selected the click ends in this branch, whether or not something opened; the
    // MOD rows below are for a selected node.
    if (const auto* w = selectedWire())
    {
        if (hit == 1)
        {
            if (onOpenRemapEditor)
                onOpenRemapEditor (w->srcSlot, w->targetIndex, w->xyAxis);
        }
        else if (row >= 0 && row < (int) L.rowRects.size())
        {
            showBadgeMenuAt (selection.index, L.rowRects[(size_t) row]);
        }
        return;
    }
    if (selection.kind == 1 && selection.index >= 0 && selection.index < (int) sourceNodes.size() && hit == 2)
    {
        const auto rows = nodeSettingRows (selection.index);
        // The rows are fetched anew, so the index is checked against them and against the
        // rectangles: a setting may have gone since the hit test.
        if (row >= 0 && row < (int) rows.size() && row < (int) L.rowRects.size())
            showSettingMenu (selection.index, rows[(size_t) row].kind, L.rowRects[(size_t) row]);
    }
}
