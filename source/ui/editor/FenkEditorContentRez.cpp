/*
 * Derives what the panel and its popout show from parameter values read afresh on each pass, so no
 * second copy of the mode has to be kept in step. The page is the exception: it lives in
 * rezView.rezPage, is mirrored into the saved state tree, and steers both the knob layout and the
 * search for modulation on the other pages. Menu choices go back through setParamValueWithUndo, so
 * the host sees them as ordinary parameter gestures. A refresh takes one snapshot, hands it to
 * whichever views are showing, and then asks the audio side for the detail the next tick needs.
 */
#include "ui/editor/FenkEditorContent.h"

#include "fx/FenkRezScales.h"
#include "modulation/FenkPlayScales.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

// The REZN8R module panel: its layout by mode and page, the page dots, the
// side-chain and scale menus, the per-tick refresh of the inline display and
// of the popout (with the lock-free snapshot read), and the popout window.
// Message thread; the only data shared with the audio thread is the rack's
// RezUiBuffer (read by readNewest, request word written last each tick) and
// the tracker record (copied by getRezDisplayState).

namespace
{
namespace sections = fenkeditorsections;

const char* const pageNames[3] = { "RESONATE", "MOTION", "DYNAMICS" };
const char* const rangeNames[4] = { "FULL", "LOW", "MID", "HIGH" };
// Runs parallel to rangeNames and is indexed by fxRez_scrange, so both tables must keep the same
// order. The side-chain menu also computes the lookahead latency from it.
constexpr int rangeLowestHz[4] = { 30, 40, 80, 160 };

// The raw value is in the parameter's own units, not 0..1, so a choice parameter reads as its
// index. Rounding absorbs float error, and a missing parameter gives the fallback instead of a
// null dereference.
int roundedParam (const FenkAudioProcessor& p, const char* id, int fallback = 0)
{
    auto* raw = p.parameters.getRawParameterValue (id);
    return raw != nullptr ? juce::roundToInt (raw->load()) : fallback;
}

// The unrounded twin of roundedParam; the on/off parameters here are tested against 0.5.
float rawParam (const FenkAudioProcessor& p, const char* id, float fallback = 0.0f)
{
    auto* raw = p.parameters.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : fallback;
}

// The parameter's current value text; `fallback` when it does not exist.
juce::String valueText (const FenkAudioProcessor& p, const char* id, const juce::String& fallback)
{
    auto* param = p.parameters.getParameter (id);
    return param != nullptr ? param->getCurrentValueAsText() : fallback;
}

// Shows the component but has no way to hide it: a control that the layout skips keeps the
// visibility it had on entry.
void place (juce::Component& c, int x, int y, int w, int h)
{
    c.setBounds (x, y, w, h);
    c.setVisible (true);
}
} // namespace

//==============================================================================
// Layout and pages

void FenkEditorContent::layoutRezPanel()
{
    auto& u = fxModules[6];
    const int X = laidOut.fxModulesArea.getX(), Y = laidOut.fxModulesArea.getY(), H = laidOut.fxModulesArea.getHeight();
    const int m = juce::jlimit (0, 4, roundedParam (processor, "fxRez_mode"));
    const int s = juce::jlimit (0, 3, roundedParam (processor, "fxRez_snap"));

    // MODE and PAGE stand 2 px lower than the rows below would need, clear of
    // the module well's edge and the rack's frames just above them.
    place (u.typeLabel, X + 10, Y + 6, 84, 11);
    place (u.typeCombo, X + 10, Y + 17, 84, 22);
    // One label serves three pickers: mode 2 reads CHORD, mode 3 SCALE and mode 4 SNAP. In modes 0
    // and 1 the text is CHORD too, but the label is hidden below.
    u.chordLabel.setText (m == 4 ? "SNAP" : (m == 3 ? "SCALE" : "CHORD"), juce::dontSendNotification);
    u.chordLabel.setBounds (X + 10, Y + 41, 84, 11);
    u.chordLabel.setVisible (m >= 2);
    // The three combos share one rectangle. Their visibility tests compare against different
    // modes, so at most one of them shows.
    for (auto* box : { &u.chordCombo, &u.scaleCombo, &u.snapCombo })
        box->setBounds (X + 10, Y + 52, 84, 22);
    // A combo whose parameter is missing stays empty and hidden.
    u.chordCombo.setVisible (m == 2 && u.chordCombo.getNumItems() > 0);
    u.scaleCombo.setVisible (m == 3 && u.scaleCombo.getNumItems() > 0);
    u.snapCombo.setVisible (m == 4 && u.snapCombo.getNumItems() > 0);
    place (u.timbreLabel, X + 10, Y + 78, 84, 11);
    place (u.timbreCombo, X + 10, Y + 89, 84, 22);

    // Clamped before use because the page indexes pageNames just below.
    rezView.rezPage = juce::jlimit (0, 2, rezView.rezPage);
    place (u.pageLabel, X + 100, Y + 6, 84, 11);
    u.pageButton.setButtonText (pageNames[rezView.rezPage]);
    place (u.pageButton, X + 100, Y + 17, 84, 22);
    place (u.toggles[0], X + 100, Y + 52, 84, 22);
    place (u.toggles[1], X + 100, Y + 89, 84, 22);

    // 92 is the height of one knob cell: a 14 px caption, a 2 px gap and a 76 px knob. With H =
    // 132 the cell starts 20 px below Y.
    const int ky = Y + (H - 92) / 2;
    // The root has no place in mode 0, and in mode 4 it is wanted only when the snap choice is 2.
    const bool rootHidden = m == 0 || (m == 4 && s != 2);
    for (int i = 0; i < u.knobCount; ++i)
    {
        if (u.knobPage[(size_t) i] != rezView.rezPage)
            continue;
        // Bit m of the mask admits the knob in mode m, and a mask of 0 means no restriction. A
        // mask of 12, for example, shows the knob in modes 2 and 3: 12 >> 2 is 3, whose low bit is
        // set, while 12 >> 1 is 6, whose low bit is clear.
        const int mask = u.knobModeMask[(size_t) i];
        if (mask != 0 && ((mask >> m) & 1) == 0)
            continue;
        // The mask knows the mode but not the snap choice, so the root knob needs this extra test
        // in mode 4.
        if (m == 4 && s != 2 && u.knobParamIds[(size_t) i] == "fxRez_root")
            continue;
        // When the root is hidden, the first page's knobs above column 0 move one column left to
        // close the gap. Other pages keep their columns.
        int c = u.knobColumn[(size_t) i];
        if (rezView.rezPage == 0 && c > 0 && rootHidden)
            --c;
        // Columns 0 to 3 stand left of the display and later ones right of it. Column 3 starts at
        // X + 400 and ends at X + 458, the display covers X + 466 to X + 592, and column 4 starts
        // at X + 600.
        const int x = c < 4 ? X + 196 + 68 * c : X + 328 + 68 * c;
        auto& k = u.knobs[(size_t) i];
        place (k.caption, x, ky, 58, 14);
        place (k.knob, x, ky + 16, 58, 76);
    }

    // Placing the display makes it visible, which isRezDisplayShown tests, so this has to come
    // before the refresh. Passing true updates the texts without reading a snapshot or advancing
    // the decay, so a relayout does not disturb the animation.
    place (rezDisplay, X + 466, Y + (laidOut.fxModulesArea.getHeight() - 90) / 2, 126, 90);
    refreshRezDisplay (true);
}

void FenkEditorContent::selectRezPage (int page)
{
    // The clamped page is stored even when it equals the current one; only the relayout is skipped
    // in that case.
    page = juce::jlimit (0, 2, page);
    // UI state saved with the plug-in state, not an edit of the patch.
    processor.parameters.state.setProperty ("fxRezPage", page, nullptr);
    if (page == rezView.rezPage)
        return;
    // Must be set before layoutFxModules, since layoutRezPanel picks its knobs by this value.
    rezView.rezPage = page;
    layoutFxModules();
    repaint (laidOut.fxModulesArea);
}

// Tells whether a knob on a page that is not showing has live modulation. It walks the knobs of
// the other two pages and stops at the first active slot with a non-zero depth.
bool FenkEditorContent::otherRezPagesModulated() const
{
    const auto& u = fxModules[6];
    const bool filter2On = processor.isFilter2Active();
    for (int p = 0; p < 3; ++p)
    {
        if (p == rezView.rezPage)
            continue;
        for (int i = 0; i < u.knobCount; ++i)
        {
            if (u.knobPage[(size_t) i] != p)
                continue;
            // A negative entry marks a knob without a modulation target. It must be rejected
            // before t is used to look up a depth.
            const int t = rezView.rezKnobTargets[(size_t) i];
            if (t < 0 || isModTargetDormant (processor, t))
                continue;
            for (int k = 0; k < 12; ++k)
            {
                // A depth stored for a filter 2 target does not count while filter 2 is off.
                if (! processor.isModSlotActive (k) || (fenkmodtargets::isFilter2ModTarget (t) && ! filter2On))
                    continue;
                // The magnitude is tested so that negative depths count too, and the small
                // threshold treats float residue as zero.
                if (std::abs (processor.getModDepth (k, t)) > 1.0e-6f)
                    return true;
            }
        }
    }
    return false;
}

//==============================================================================
// Menus

void FenkEditorContent::setParamValueWithUndo (const char* paramId, int value, const char* undoName)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (paramId));
    if (param == nullptr)
        return;
    // The value is snapped to a legal step first and then normalised, because
    // setValueNotifyingHost and getValue both work in 0..1.
    const auto& range = param->getNormalisableRange();
    const float target = range.convertTo0to1 (range.snapToLegalValue ((float) value));
    // Choosing the value already set ends here, before an undo name is left pending or a gesture
    // is sent to the host.
    if (std::abs (target - param->getValue()) < 1.0e-6f)
        return;
    // The name is handed over before the gesture starts, so it is in place when the change
    // arrives. Begin and end must stay paired around the write so the host sees one complete edit.
    processor.setPendingUndoName (undoName);
    param->beginChangeGesture();
    param->setValueNotifyingHost (target);
    param->endChangeGesture();
}

// The item ids are a contract with handleRezScChoice: 1 to 4 for voices, 11 to 14 for range and 21
// for lookahead. Change both methods together.
juce::PopupMenu FenkEditorContent::buildRezScMenu() const
{
    const int v = juce::jlimit (0, 3, roundedParam (processor, "fxRez_scvoices"));
    const int r = juce::jlimit (0, 3, roundedParam (processor, "fxRez_scrange"));
    const bool look = rawParam (processor, "fxRez_sclook") > 0.5f;
    juce::PopupMenu menu;
    menu.addSectionHeader ("SC VOICES");
    const char* const voices[4] = { "MONO", "2 VOICES", "3 VOICES", "4 VOICES" };
    for (int k = 1; k <= 4; ++k)
        menu.addItem (k, voices[k - 1], true, k - 1 == v);
    menu.addSectionHeader ("SC RANGE (LOWEST PITCH)");
    for (int j = 0; j < 4; ++j)
        menu.addItem (11 + j, juce::String (rangeNames[j]) + "  " + juce::String (rangeLowestHz[j]) + " Hz", true, j == r);
    menu.addSectionHeader ("SC LOOKAHEAD");
    // Two and a half periods of the range's lowest pitch plus 5 ms, rounded. FULL at 30 Hz gives
    // 83.3 + 5, shown as 88 ms; HIGH at 160 Hz gives 15.6 + 5, shown as 21 ms.
    const int ms = juce::roundToInt ((2.5 / rangeLowestHz[r] + 0.005) * 1000.0);
    menu.addItem (21, "LOOKAHEAD  ADDS " + juce::String (ms) + " ms LATENCY", true, look);
    return menu;
}

void FenkEditorContent::showRezScMenu()
{
    auto menu = buildRezScMenu();
    // The menu answers after this method has returned, and the editor may be gone by then. The
    // SafePointer turns null in that case and the choice is dropped.
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [safe] (int result) {
                           if (safe != nullptr)
                               safe->handleRezScChoice (result);
                       });
}

// Maps an id back to a zero-based parameter value, so 13 stores range 2. A dismissed menu gives 0,
// which matches no branch. Item 21 carries no value and flips the current setting instead.
void FenkEditorContent::handleRezScChoice (int result)
{
    if (result >= 1 && result <= 4)
        setParamValueWithUndo ("fxRez_scvoices", result - 1, "REZN8R SC VOICES");
    else if (result >= 11 && result <= 14)
        setParamValueWithUndo ("fxRez_scrange", result - 11, "REZN8R SC RANGE");
    else if (result == 21)
        setParamValueWithUndo ("fxRez_sclook", rawParam (processor, "fxRez_sclook") <= 0.5f ? 1 : 0,
                               "REZN8R SC LOOKAHEAD");
}

// Returns false when the scale parameter is missing or is not a choice. True means that the menu
// was launched, not that something was picked.
bool FenkEditorContent::showRezScaleMenu()
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("fxRez_scale"));
    if (choice == nullptr)
        return false;
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a dismissed menu; the callback subtracts the 1
    // again.
    for (int i = 0; i < choice->choices.size(); ++i)
        menu.addItem (i + 1, choice->choices[i], true, i == choice->getIndex());
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [safe] (int result) {
                           if (safe != nullptr && result > 0)
                               safe->setParamValueWithUndo ("fxRez_scale", result - 1, "REZN8R SCALE");
                       });
    return true;
}

// Empty outside mode 4. With voices at 2, range at 1 and lookahead on, the parts are POLY 3, LOW
// and LA, joined by middle dots.
juce::String FenkEditorContent::rezSidechainSummary() const
{
    if (roundedParam (processor, "fxRez_mode") != 4)
        return {};
    const juce::String separator = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + " ";
    const int v = juce::jlimit (0, 3, roundedParam (processor, "fxRez_scvoices"));
    juce::String s = v == 0 ? juce::String ("MONO") : "POLY " + juce::String (v + 1);
    s << separator << rangeNames[juce::jlimit (0, 3, roundedParam (processor, "fxRez_scrange"))];
    if (rawParam (processor, "fxRez_sclook") > 0.5f)
        s << separator << "LA";
    return s;
}

//==============================================================================
// Per-tick refresh

bool FenkEditorContent::isRezDisplayShown() const
{
    // Visibility of the display alone is not enough: the effects section must be open and this
    // module must be the one shown in it.
    return ! sectionView.sectionCollapsed[(size_t) sections::effects] && fxView.shownFx == 6 && rezDisplay.isVisible();
}

bool FenkEditorContent::isRezPopoutShown() const
{
    // The window object outlives its closing, so a non-null pointer does not mean that it is on
    // screen.
    return rezPopoutWindow != nullptr && rezPopoutWindow->isOnDesktop() && rezPopoutWindow->isVisible();
}

// Texts are refreshed first, even when paused; snapshot, decay and request follow only when the
// editor is really visible. With neither view showing it returns at once and leaves the request
// word alone.
void FenkEditorContent::refreshRezDisplay (bool animationPaused)
{
    const bool displayShown = isRezDisplayShown();
    const bool popoutShown = isRezPopoutShown();
    if (! displayShown && ! popoutShown)
        return;

    const int mode = roundedParam (processor, "fxRez_mode");
    if (displayShown)
    {
        // TextItem::setText stores and repaints only on change.
        rezDisplay.setTextColour (fenkpalette::dimText);
        const int size = juce::jlimit (0, 2, roundedParam (processor, "fxRez_size"));
        const char* const sizeTexts[3] = { "1024", "2048", "4096" };
        for (int i = 0; i < 3; ++i)
            rezDisplay.sizeItem (i).setText (sizeTexts[i], i == size ? fenkrez::TextItem::selected
                                                                       : fenkrez::TextItem::unselected);
        auto& range = rezDisplay.getRangeLabel();
        range.setText ("RANGE " + juce::String (roundedParam (processor, "fxRez_range")), fenkrez::TextItem::plain);
        range.setVisible (mode == 3);
        auto& scale = rezDisplay.getScaleLabel();
        // Without the parameter the label keeps the text it had.
        if (processor.parameters.getParameter ("fxRez_scale") != nullptr)
            scale.setText (valueText (processor, "fxRez_scale", {}).toUpperCase(), fenkrez::TextItem::plain);
        scale.setVisible (mode == 4 && roundedParam (processor, "fxRez_snap") == 2);
        rezDisplay.setDetailText (rezSidechainSummary());
        juce::String status;
        if (mode == 4)
        {
            const auto tracker = processor.getRezDisplayState();
            // A tracker state other than 0 or 1 clears the message.
            status = tracker.state == 0 ? "NO SIDECHAIN" : (tracker.state == 1 ? "LISTENING" : "");
        }
        rezDisplay.setStatusText (status);
    }
    if (popoutShown)
        refreshRezPopoutStatus();

    // Leaving here also skips the request below, so a minimised or hidden editor stops asking for
    // data.
    if (animationPaused || skinState.windowMinimised || ! fenkVisibleInItsWindow (*this))
        return;

    auto& buffer = processor.fxRack.rezUiBuffer();
    // One read serves both views. rezLastSequence is carried between ticks so that the buffer can
    // tell whether it holds something newer; if not, the views decay from what they last showed.
    if (buffer.readNewest (rezView.rezSnapshot, rezView.rezLastSequence))
    {
        if (displayShown)
            rezDisplay.setSnapshot (rezView.rezSnapshot);
        if (popoutShown)
            rezPopoutWindow->content.setSnapshot (rezView.rezSnapshot);
    }
    else
    {
        if (displayShown)
            rezDisplay.decay();
        if (popoutShown && ! rezPopoutWindow->content.isFrozen())
            rezPopoutWindow->content.decay();
    }

    // Stored last, so the audio side publishes only while somebody asks.
    if (popoutShown && rezPopoutWindow->content.isVisible() && ! rezPopoutWindow->content.isFrozen())
        buffer.request.store (fenkfx::RezUiBuffer::requestFine);
    else if (displayShown)
        buffer.request.store (fenkfx::RezUiBuffer::requestCoarse);
}

void FenkEditorContent::refreshRezPopoutStatus()
{
    if (rezPopoutWindow == nullptr)
        return;
    // Built from its defaults on every call, so the scale mask and the tracker fields of an
    // earlier mode cannot linger.
    FenkRezPopoutStatus st;
    st.mode = juce::jlimit (0, 4, roundedParam (processor, "fxRez_mode"));
    st.modeName = valueText (processor, "fxRez_mode", "KEYS").toUpperCase();
    const auto rootText = valueText (processor, "fxRez_root", {}).toUpperCase();
    // The % operator keeps the sign in C++, so adding 12 and reducing again brings negative roots
    // into 0..11: -3 becomes 9.
    st.rootPitchClass = ((roundedParam (processor, "fxRez_root") % 12) + 12) % 12;
    const auto scaleText = valueText (processor, "fxRez_scale", {}).toUpperCase();
    switch (st.mode)
    {
        case 1: st.detail = "ROOT " + rootText; break;
        case 2: st.detail = valueText (processor, "fxRez_chord", {}).toUpperCase() + " ON " + rootText; break;
        case 3:
        {
            st.detail = scaleText + " x" + juce::String (roundedParam (processor, "fxRez_range")) + " ON " + rootText;
            std::array<int32_t, 13> notes {};
            const int n = fenkfx::buildScaleNotes (roundedParam (processor, "fxRez_scale"), 1, notes.data(),
                                                   (int) notes.size());
            // Bit n stands for pitch class n. With root 2, a note offset of 4 sets bit 6; an
            // offset of 12 falls on the same bit as 0, so a repeated octave adds nothing.
            for (int i = 0; i < n; ++i)
                st.scaleMask |= 1 << (((notes[(size_t) i] + st.rootPitchClass) % 12 + 12) % 12);
            break;
        }
        default: break;
    }
    st.sizeText = valueText (processor, "fxRez_size", st.sizeText);
    st.decayText = valueText (processor, "fxRez_decay", st.decayText);

    if (st.mode == 4)
    {
        const auto tracker = processor.getRezDisplayState();
        st.trackerState = tracker.state;
        st.trackedHz = tracker.pitchHz;
        st.trackedConfidence = tracker.confidence;
        st.voiceCount = tracker.voiceCount;
        // Copies as many voices as the status holds, whatever voiceCount says, so the tracker's
        // array must be at least that long.
        for (size_t i = 0; i < st.voiceHz.size(); ++i)
        {
            st.voiceHz[i] = tracker.voices[i].hz;
            st.voiceLevel[i] = tracker.voices[i].confidence;
        }
        st.scaleMask = 0;
        switch (juce::jlimit (0, 3, roundedParam (processor, "fxRez_snap")))
        {
            case 3: st.detail = "SNAP CHORD"; break;
            case 1: st.detail = "SNAP SEMI"; break;
            case 2:
            {
                st.detail = "SNAP " + scaleText + " ON " + rootText;
                const int scale = juce::jlimit (0, 13, roundedParam (processor, "fxRez_scale"));
                static constexpr int chromatic[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
                const auto iv = fenkplay::scaleIntervals (scale);
                // Scale 0, or one without intervals, lights all twelve pitch classes.
                const int* intervals = scale == 0 || iv.count == 0 ? chromatic : iv.intervals;
                const int count = juce::jmin (13, scale == 0 || iv.count == 0 ? 12 : iv.count);
                for (int i = 0; i < count; ++i)
                    st.scaleMask |= 1 << (((intervals[i] + st.rootPitchClass) % 12 + 12) % 12);
                break;
            }
            default: st.detail = {}; break;
        }
    }
    rezPopoutWindow->content.setStatus (st);
}

// The window is created on first use and then reused. If it is already on screen it just comes to
// the front, with its view settings left as they are.
void FenkEditorContent::openRezPopout()
{
    if (isRezPopoutShown())
    {
        rezPopoutWindow->toFront (true);
        return;
    }
    if (rezPopoutWindow == nullptr)
    {
        rezPopoutWindow = std::make_unique<FenkDesktopContentWindow<fenkrez::RezPopout>> ("rezPopout", 760, 440, 560, 340);
        // A desktop window has no parent component to inherit a look from, so it is set
        // explicitly.
        rezPopoutWindow->setLookAndFeel (&mainLookAndFeel);
        rezPopoutWindow->setName ("REZN8R");
    }
    auto& popout = rezPopoutWindow->content;
    // Has to precede saveViewSettings below, or the popout would save its settings before loading
    // them.
    popout.setProcessor (&processor);   // loads its view settings, FREEZE off
    auto* parent = getParentComponent();
    auto* anchor = parent != nullptr ? parent : static_cast<juce::Component*> (this);
    rezPopoutWindow->openNear (&processor, anchor->getScreenBounds(), parent);
    popout.setVisible (true);
    popout.grabKeyboardFocus();
    popout.saveViewSettings();
    popout.refreshItems();
    popout.repaint();
    // Fills in the status at once, so the window need not wait for the next tick.
    refreshRezPopoutStatus();
}
