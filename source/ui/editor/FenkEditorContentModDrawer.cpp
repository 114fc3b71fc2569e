// The MOD drawer's arrangement: which of the shown slot's controls exist for
// its source kind and where they sit (fixed pixel geometry in drawer
// coordinates), the FUNC + PROC chain rows, the slot display and IN B meter,
// the X/Y pad cluster, the drawer's height and its modulation targets.
// Message thread; runs when something the drawer shows changes, never per
// frame (the tick compares a small key of the shown slot's settings).
#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkBackdropTiles.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModParamIds.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <algorithm>

namespace
{
namespace slotui = fenkeditormodslot;
using ModSlotUI = fenkeditormodslot::ModSlotUI;

// A caption's box holds a whole line of the caption font (10 px), so the
// text fits its box rather than running over it.
constexpr int knobW = 58, knobH = 82, captionH = 10;

// A knob unit: its caption above the knob.
void placeKnob (juce::Slider& knob, juce::Label& label, int x, int labelY, int knobY)
{
    // The caption is 10 px high, so a top-row knob with its caption at 22 has it end at 32 and the
    // knob run from 35 to 117. Every knob in the drawer shares the 58 by 82 size, which is why the
    // column lists below count a knob as 58.
    label.setBounds (x, labelY, knobW, captionH);
    knob.setBounds (x, knobY, knobW, knobH);
}
void placeTopKnob (juce::Slider& knob, juce::Label& label, int x) { placeKnob (knob, label, x, 22, 35); }
// Caption at 66 and knob from 79 to 161, which clears the 22 px boxes that start at 34 and end at
// 56, and stays above the separator at 185.
void placeSecondRowKnob (juce::Slider& knob, juce::Label& label, int x) { placeKnob (knob, label, x, 66, 79); }

// A control with its caption 12 px above it.
void placeLabelled (juce::Component& c, juce::Label& label, int x, int y, int w, int h)
{
    // The caption box is 10 px high and starts 12 px up, leaving 2 px of air. A control passed
    // with y = 34 therefore has its caption at 22, level with the captions of the top-row knobs
    // beside it.
    label.setBounds (x, y - 12, w, captionH);
    c.setBounds (x, y, w, h);
}

// The group is exactly 130 px wide: button 24, gap 10, numerator 38, slash 20, denominator 38.
// Callers reserve 130 in their column widths, so a change of any part here has to be carried into
// those lists.
void placeSyncGroup (ModSlotUI& m, int x)
{
    m.syncCaption.setBounds (x, 22, 130, captionH);
    m.syncButton.setBounds (x, 34, 24, 24);
    m.syncNumSlider.setBounds (x + 34, 34, 38, 24);
    m.syncSlashLabel.setBounds (x + 72, 34, 20, 24);
    m.syncDenSlider.setBounds (x + 92, 34, 38, 24);
}

// The clocked kinds' first two columns: DEPTH and RATE, then the sync group.
void placeClockHead (ModSlotUI& m, const std::vector<int>& c)
{
    // RATE starts 68 px after DEPTH and is 58 wide, so the pair fills 126 px. That is the first
    // width in the column lists of the kinds that call this, and the second must be the 130 px of
    // the sync group.
    placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
    placeTopKnob (m.rateKnob, m.rateLabel, c[0] + 68);
    placeSyncGroup (m, c[1]);
}

// The FUNC values 1 to 4 are the ones that bring the OUT, gate and probability controls and the
// taller drawer. Other functions, and 0 for none, have no second chain row.
bool isComparator (int func) { return func >= 1 && func <= 4; }

void showAll (std::initializer_list<juce::Component*> list, bool on)
{
    for (auto* c : list)
        c->setVisible (on);
}

// The skin style the look-and-feel gives a control of this width.
juce::String skinFor (juce::Component& c)
{
    // The width alone picks the style, so resizing a control can change its look. The thresholds
    // sit just under the sizes used here: 110 gives wide, 88 dir, 84 modcombo, 64 filtcombo, 40
    // polarity and 24 square. Sliders without inc/dec buttons get an empty string, which the
    // caller takes as no tag.
    const int w = c.getWidth();
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return slider->getSliderStyle() == juce::Slider::IncDecButtons ? (w >= 60 ? "steps" : "square") : juce::String();
    if (dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::TextButton*> (&c) != nullptr)
        return w >= 105 ? "wide" : w >= 87 ? "dir" : w >= 75 ? "modcombo" : w >= 55 ? "filtcombo" : w >= 34 ? "polarity"
                                                                                                        : "square";
    return {};
}
} // namespace

//==============================================================================
std::vector<int> fenkeditormodslot::spreadColumns (int left, int right, const std::vector<int>& widths)
{
    // Free space is shared among n + 1 gaps, one before each column and one after the last. With
    // left 92, right 728 and two widths of 58, the gap is 520 / 3 = 173 and the columns start at
    // 265 and 496. The division's remainder stays at the right.
    const int n = (int) widths.size();
    int sum = 0;
    for (int w : widths)
        sum += w;
    // When the widths do not fit, the gap stops at 4 px, so columns keep their order and never
    // overlap each other but run past the right edge instead.
    const int gap = juce::jmax (4, (right - left - sum) / (n + 1));
    std::vector<int> xs;
    int x = left + gap;
    for (int w : widths)
    {
        xs.push_back (x);
        x += w + gap;
    }
    return xs;
}

// A snapshot of the settings the layout depends on. layoutLfoDrawer stores it and
// relayoutModDrawerIfNeeded compares a fresh one with it. A setting that newly decides what shows
// or where it sits belongs in here too, otherwise a change of it alone leaves the old arrangement
// standing.
fenkeditormodslot::DrawerKey FenkEditorContent::modDrawerKeyOf (int s) const
{
    auto& p = processor;
    const auto steps = p.getModStepSequence (s);
    // The last entry packs the x10 switches of both PROC stages into two bits, so stage one on and
    // stage two off gives 1, and both on gives 3. They move nothing, but they alter the amount
    // knobs' texts, which are refreshed during layout. That query takes the slot counted from one,
    // unlike the others.
    return { s,
             p.getModSlotSource (s),
             p.getModSlotDomain (s),
             p.getInputBType (s),
             p.getSlotFunc (s),
             p.getCondOutMode (s),
             p.getModSlotProc (s, 0),
             p.getModSlotProc (s, 1),
             p.getContextSource (s),
             steps.direction,
             p.getFollowerTap (s),
             p.getFollowerBand (s),
             p.getEnvMode (s),
             p.getMsegTrigger (s),
             p.isCarryApplicable (s) ? 1 : 0,
             settingsFlags.modChainOpen ? 1 : 0,
             lfoDrawer.getWidth(),
             (p.isProcAmountX10 (s + 1, 0) ? 1 : 0) | (p.isProcAmountX10 (s + 1, 1) ? 2 : 0) };
}

// The closed height of 191 ends just under the separator at 185. An X/Y slot ignores the chain
// switch, because its pad cluster reaches down to 294 and needs the tall drawer.
int FenkEditorContent::modDrawerHeight() const noexcept
{
    const int s = displayedModSlot();
    if (! settingsFlags.modChainOpen && processor.getModSlotSource (s) != talven::sourceXyPad)
        return 191;
    // Both heights leave 10 px under the lowest knob: the PROC amounts end at 210 + 82 = 292, and
    // the comparator's gate knobs at 254 + 82 = 336.
    return processor.getInputBType (s) != 0 && isComparator (processor.getSlotFunc (s)) ? 346 : 302;
}

// An IN B source without a FUNC does not count as use, while either PROC stage does so by itself.
// The answer does not depend on whether the chain rows are open, so a closed drawer still shows
// through the button's colour that the chain is working.
bool FenkEditorContent::modChainInUse() const
{
    const int s = displayedModSlot();
    return (processor.getInputBType (s) != 0 && processor.getSlotFunc (s) != 0) || processor.getModSlotProc (s, 0) != 0
           || processor.getModSlotProc (s, 1) != 0;
}

void FenkEditorContent::refreshModChainButton()
{
    const int s = displayedModSlot();
    auto& button = modSlots[(size_t) s].chainButton;
    const auto colour = modChainInUse() ? modSlotColours[(size_t) s] : fenkpalette::dimText;
    // The tick asks on every frame: the colour last given is compared first
    // (a look-up of the button's colour costs a pooled-string search). A
    // recolouring of the window forgets it.
    if (&button == chainButtonColoured.button && colour.getARGB() == chainButtonColoured.argb)
        return;
    // Recorded before the button's own colour is looked up, so that even when nothing needs
    // setting the next tick leaves at the cheap comparison. The button is part of the record
    // because each slot has its own.
    chainButtonColoured = { &button, colour.getARGB() };
    if (button.findColour (juce::TextButton::textColourOffId) == colour)
        return;
    // Open, the button is lit in the slot's colour and its text is the
    // bright one (the slot's colour would sink into the lit face).
    button.setColour (juce::TextButton::textColourOffId, colour);
    button.setColour (juce::TextButton::textColourOnId, fenkpalette::text);
    button.repaint();
}

// Called from the tick, so the usual path must end without laying anything out. The chain button
// is refreshed before the comparison because its colour can change while height and key stay the
// same. A collapsed section skips both.
void FenkEditorContent::relayoutModDrawerIfNeeded()
{
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation])
        return;
    refreshModChainButton();
    // Three things must agree: the drawer's height, the height of the whole content, and the
    // stored key. A mismatch in any of them takes the full relayout, since a drawer that grows
    // from 191 to 302 also moves what lies below it.
    if (lfoDrawer.getHeight() == modDrawerHeight() && getHeight() == computeContentHeight()
        && modDrawerKeyOf (displayedModSlot()) == modView.modDrawerLaidOutFor)
        return;
    relayoutAfterHeightChange();
}

// Clears one routing through the undo manager. Every refusal returns before anything is written,
// so an invalid slot or target, or a routing that is already at zero, leaves neither a state
// change nor an undo step.
void FenkEditorContent::removeModRouting (int slot, int target)
{
    auto& p = processor;
    auto* undo = &p.undoManager;
    if (slot < 0 || slot > 11 || target < 0)
        return;
    // A target held by one of the slot's four X/Y edges is left alone: that routing belongs to the
    // pad's edge assignment, and zeroing its depth here would leave the edge naming a target it no
    // longer moves.
    for (int edge = 0; edge < 4; ++edge)
        if (p.getXyPadTarget (slot, edge) == target)
            return;
    if (std::abs (p.getModDepth (slot, target)) <= 0.0f)
        return;
    // The depth is zeroed first because the save that follows writes the routings as they then
    // stand. The remap is cleared last, with the same undo manager, so that it does not outlive
    // its routing.
    p.setModDepth (slot, target, 0.0f);
    p.saveModRoutingsToState (undo);
    p.clearRouteRemap (slot, target, undo);
}

//==============================================================================
void FenkEditorContent::layoutModSection (int headerBottom, bool open)
{
    lfoDrawer.setVisible (open);
    if (! open)
        return;
    // The bounds come before the layout because layoutLfoDrawer derives its inner width, and with
    // it each column, from the drawer's current width. The key it stores holds that width too.
    lfoDrawer.setBounds (16, headerBottom, getWidth() - 32, modDrawerHeight());
    layoutLfoDrawer();
}

// What the drawer's layout steps share: the shown slot, its kind and the
// switches its controls depend on.
struct FenkEditorContent::ModDrawerLayout
{
    // The fields are filled in stages as layoutLfoDrawer runs: slot, kind and colour there, domain
    // and envMode by syncModDrawerControlStates, the flags and right by readModDrawerKind, half by
    // the chain rows and height by the frame. A step may read only what an earlier one has set.
    int slot = 0;
    int width = 0;            // the drawer's inner width
    int rawType = 0;          // the slot's source kind as stored
    bool knownType = false;
    // The layout branches on this one, while the slot display receives rawType.
    int kind = 0;             // rawType, or PACHINKO for a kind this version does not know
    ModSlotUI* controls = nullptr;
    juce::Colour colour;
    int domain = 0, envMode = 0;
    // What exists for this kind (readModDrawerKind).
    int inB = 0, func = 0, outMode = 0, proc1 = 0, proc2 = 0, tap = 0;
    // These are derived once so that visibility and placement cannot disagree: a column is
    // reserved for CARRY by the same flag that shows the knob.
    bool chainOn = false, comparator = false, prob = false, hasRate = false, carry = false, stepRandom = false,
         smooth = false, meter = false;
    int right = 0;            // the right edge of the top area (left of the IN B meter)
    int half = 0;             // where the chain rows split
    int height = 0;           // the drawer's height
};

// Order matters here. Control states are synchronised first, the kind's flags are read next, and
// visibility is set before placement, because the chain rows, the overlay and the display steps
// ask isVisible. The overlay comes after the frame, whose height it uses, and the skins come last
// because they depend on final widths.
void FenkEditorContent::layoutLfoDrawer()
{
    ModDrawerLayout d;
    // The inner width never drops below 200, so a drawer not yet sized still gives the arithmetic
    // below a usable value. modDrawerTiles repeats this formula to find the middle, and the two
    // must stay equal.
    d.width = juce::jmax (200, lfoDrawer.getWidth() - 8);
    d.slot = displayedModSlot();
    d.rawType = processor.getModSlotSource (d.slot);
    d.knownType = d.rawType >= 0 && d.rawType <= talven::sourcePlay;
    d.kind = d.knownType ? d.rawType : talven::sourcePachinko;
    d.controls = &modSlots[(size_t) d.slot];
    d.colour = modSlotColours[(size_t) d.slot];
    // Stored ahead of the X/Y branch, which returns early. Without it an X/Y slot would never
    // match its key, and each tick would lay the drawer out again.
    modView.modDrawerLaidOutFor = modDrawerKeyOf (d.slot);

    showOnlyModSlotTitle (d);
    syncModDrawerControlStates (d);
    placeModDrawerLeftColumn (d);
    if (d.kind == talven::sourceXyPad)
    {
        layoutXyDrawer (d.slot, d.width);
        return;
    }
    // The pad cluster is shared by all slots and is not among a slot's own components, so
    // showOnlyModSlotTitle does not reach it. After a switch from an X/Y slot to another kind it
    // would stay on top of the new controls.
    for (juce::Component* c : xyClusterComponents())
        c->setVisible (false);

    readModDrawerKind (d);
    showModDrawerControls (d);
    placeModDrawerTopArea (d);
    placeModDrawerChainRows (d);
    placeModDrawerFrame (d);
    placeModDrawerDisplays (d);
    placeModDrawerOverlay (d);
    tagModDrawerSkins();
}

// Only the shown slot's controls; its title across the top (the title
//    stays visible: hiding it would end a rename in progress).
void FenkEditorContent::showOnlyModSlotTitle (const ModDrawerLayout& d)
{
    const int W = d.width, s = d.slot;
    auto& m = *d.controls;
    modSlots.forEachMade ([&] (int other, ModSlotUI& slot) {
        for (auto* c : slot.components())
            if (other != s || c != &m.titleLabel)
                c->setVisible (false);
    });
    // The title ends at y = 18, above the first captions at 22. modDrawerTiles uses this bottom
    // edge as the upper limit of the panels.
    m.titleLabel.setBounds (4, 8, W - 8, captionH);
}

// Control states the layout depends on (no notifications).
void FenkEditorContent::syncModDrawerControlStates (ModDrawerLayout& d)
{
    auto& p = processor;
    const int s = d.slot, t = d.kind;
    auto& m = *d.controls;
    // The general refresh goes first so that the adjustments below have the last word, among them
    // the source box, which shows its first entry for an unknown kind.
    refreshModSlotControls (s);
    if (! d.knownType)
        m.sourceBox.setSelectedId (1, juce::dontSendNotification);
    d.domain = p.getModSlotDomain (s);
    d.envMode = p.getEnvMode (s);
    // TRIGGER is disabled when the slot's domain is 1 or its envelope mode is 2; both are read
    // just above, as the processor holds them now.
    m.triggerBox.setEnabled (d.domain != 1 && d.envMode != 2);
    {
        const bool play = t == talven::sourcePlay;
        // The box is shared by three kinds, and its first item tells which wording it holds. The
        // items are rebuilt only when that wording is wrong: going from MSEG to PLAY finds GLOBAL
        // where NOTE is wanted and refills the box. Ids 1 and 2 keep their positions in both
        // wordings.
        if ((m.voicingBox.getItemText (0) == "NOTE") != play)
        {
            m.voicingBox.clear (juce::dontSendNotification);
            m.voicingBox.addItem (play ? "NOTE" : "GLOBAL", 1);
            m.voicingBox.addItem (play ? "STEP" : "PER-VOICE", 2);
        }
        // The same second entry stands for a different setting per kind: per-voice for MSEG and
        // PACHINKO, the step domain for PLAY. The selection must follow a rebuild, because
        // clearing the box drops it.
        const bool second = t == talven::sourceMseg ? p.getMsegPerVoice (s)
                            : play                  ? p.getPlayStepDomain (s)
                                                    : p.getPachinko (s).perVoice.load();
        m.voicingBox.setSelectedId (second ? 2 : 1, juce::dontSendNotification);
        m.voicingLabel.setText (play || t == talven::sourceMseg ? "DOMAIN" : "VOICING", juce::dontSendNotification);
        setControlHelp (m.voicingBox, play ? fenkeditormodslot::playDomainHelp
                                           : t == talven::sourceMseg ? fenkeditormodslot::msegDomainHelp
                                                                     : fenkeditormodslot::pachinkoVoicingHelp);
        setControlHelp (m.modeBox, t == talven::sourceMseg ? fenkeditormodslot::msegModeHelp
                                                           : fenkeditormodslot::envModeHelp);
    }
}

// The fixed left column.
void FenkEditorContent::placeModDrawerLeftColumn (const ModDrawerLayout& d)
{
    auto& m = *d.controls;
    placeLabelled (m.sourceBox, m.sourceLabel, 8, 34, 84, 22);
    m.assignButton.setBounds (8, 61, 84, 22);
    // Only ENV and MSEG show MODE, and both move it into the top area afterwards. For the other
    // kinds these bounds belong to a hidden box, which is why it may share space with the chain
    // button.
    placeLabelled (m.modeBox, m.modeLabel, 8, 108, 84, 22);
    m.chainButton.setBounds (8, 88, 84, 22);
    m.chainButton.setToggleState (settingsFlags.modChainOpen, juce::dontSendNotification);
    m.polarityLabel.setBounds (8, 143, 84, captionH);
    m.polarityButton.setBounds (8, 155, 40, 22);
    // The two 40 px buttons and the 4 px between them fill the column from 8 to 92. That right
    // edge is the column's limit elsewhere as well: the top area spreads from 92, and
    // modDrawerTiles sorts by it.
    m.flipButton.setBounds (52, 155, 40, 22);
}

// What exists for this kind ...
void FenkEditorContent::readModDrawerKind (ModDrawerLayout& d) const
{
    auto& p = processor;
    const int s = d.slot, t = d.kind;
    d.inB = p.getInputBType (s);
    d.func = p.getSlotFunc (s);
    d.outMode = p.getCondOutMode (s);
    d.proc1 = p.getModSlotProc (s, 0);
    d.proc2 = p.getModSlotProc (s, 1);
    d.chainOn = settingsFlags.modChainOpen;
    // Needs an IN B source as well as a comparator function, the same test that modDrawerHeight
    // makes, so the second row shows only when the drawer is tall enough for it.
    d.comparator = d.inB != 0 && isComparator (d.func);
    d.prob = d.comparator && (d.outMode == 1 || d.outMode == 2);
    d.hasRate = talven::modSourceHasRate (t);
    d.carry = p.isCarryApplicable (s);
    d.stepRandom = p.getModStepSequence (s).direction == 3;
    d.tap = p.getFollowerTap (s);
    d.smooth = t == talven::sourcePlay && p.getPlayStepDomain (s);
    d.meter = d.inB != 0 && d.func != 0;
    // The 26 px make room for the meter. With W = 900 the right edge becomes 874, the display
    // covers 702 to 866 and the meter 870 to 892. The meter depends on IN B and FUNC alone, so the
    // room is taken even while the chain rows are closed.
    d.right = d.meter ? d.width - 26 : d.width;
}

//    ... and which controls show for it.
void FenkEditorContent::showModDrawerControls (const ModDrawerLayout& d)
{
    auto& p = processor;
    const int s = d.slot, t = d.kind;
    auto& m = *d.controls;
    const auto vis = showAll;
    vis ({ &m.titleLabel, &m.sourceLabel, &m.sourceBox, &m.assignButton, &m.chainButton, &m.depthKnob,
           &m.depthLabel }, true);
    vis ({ &m.rateKnob, &m.rateLabel, &m.syncCaption, &m.syncButton, &m.syncNumSlider, &m.syncSlashLabel,
           &m.syncDenSlider }, d.hasRate);
    vis ({ &m.shapeLabel, &m.shapeBox }, t == talven::sourceLfo);
    // LFO has this button in every domain, MSEG only in domain 0. It may be visible and still
    // disabled by the lock queried next.
    vis ({ &m.retrigButton }, t == talven::sourceLfo || (t == talven::sourceMseg && d.domain == 0));
    m.retrigButton.setEnabled (! p.isMsegRetrigLocked (s));
    vis ({ &m.modeLabel, &m.modeBox }, t == talven::sourceEnv || t == talven::sourceMseg);
    vis ({ &m.triggerLabel, &m.triggerBox }, t == talven::sourceMseg);
    for (size_t i = 0; i < 5; ++i)
        vis ({ &m.envKnobs[i], &m.envLabels[i] }, t == talven::sourceEnv);
    vis ({ &m.valueLabel, &m.valueBox }, t == talven::sourceContext);
    // The controller number matters for just one of the context sources, the one numbered 20.
    vis ({ &m.ccLabel, &m.ccSlider }, t == talven::sourceContext && p.getContextSource (s) == 20);
    vis ({ &m.stepsLabel, &m.stepsSlider, &m.rotateLabel, &m.rotateSlider, &m.dirLabel, &m.dirBox,
           &m.stepsEditButton, &m.stepGrid }, t == talven::sourceStep);
    vis ({ &m.randomTypeBox, &m.randomLockButton }, t == talven::sourceStep && d.stepRandom);
    vis ({ &m.glideKnob, &m.glideLabel }, t == talven::sourceStep || t == talven::sourcePachinko);
    vis ({ &m.polarityLabel, &m.polarityButton, &m.flipButton }, t != talven::sourceStep);
    vis ({ &m.macroKnob, &m.macroLabel }, t == talven::sourceMacro);
    macroPopoutButton.setVisible (t == talven::sourceMacro);
    vis ({ &m.lengthLabel, &m.lengthSlider }, t == talven::sourcePachinko);
    for (size_t i = 0; i < 4; ++i)
        vis ({ &m.shapingKnobs[i], &m.shapingLabels[i] }, t == talven::sourcePachinko);
    vis ({ &m.voicingLabel, &m.voicingBox },
         t == talven::sourcePachinko || t == talven::sourceMseg || t == talven::sourcePlay);
    vis ({ &m.msegEditButton }, t == talven::sourceMseg);
    vis ({ &m.outputLabel, &m.outputBox }, t == talven::sourcePlay);
    vis ({ &m.smoothKnob, &m.smoothLabel }, d.smooth);
    vis ({ &m.detectLabel, &m.detectBox, &m.bandLabel, &m.bandBox, &m.tapLabel, &m.tapBox, &m.followKnobs[0],
           &m.followLabels[0], &m.followKnobs[1], &m.followLabels[1], &m.followKnobs[2], &m.followLabels[2] },
         t == talven::sourceFollow);
    // MS goes away for tap 2, and FREQ appears only for band 4. Both settings are in the drawer
    // key, so changing them brings the layout back here.
    vis ({ &m.msLabel, &m.msBox }, t == talven::sourceFollow && d.tap != 2);
    vis ({ &m.followKnobs[3], &m.followLabels[3] }, t == talven::sourceFollow && p.getFollowerBand (s) == 4);
    vis ({ &m.carryKnob, &m.carryLabel }, d.carry);
    vis ({ &m.inBLabel, &m.inBBox, &m.proc1Label, &m.proc1Box }, d.chainOn);
    vis ({ &m.funcLabel, &m.funcBox }, d.chainOn && d.inB != 0);
    // The two source boxes lie on the same spot, and IN B's type decides which one shows: 1 for
    // the slot list, 2 for the context list, neither when there is no IN B.
    vis ({ &m.inBSlotBox }, d.chainOn && d.inB == 1);
    vis ({ &m.inBContextBox }, d.chainOn && d.inB == 2);
    vis ({ &m.outLabel, &m.outBox, &m.gateKnobs[0], &m.gateLabels[0], &m.gateKnobs[1], &m.gateLabels[1],
           &m.gateKnobs[2], &m.gateLabels[2] }, d.chainOn && d.comparator);
    vis ({ &m.probKnob, &m.probLabel, &m.everyNLabel, &m.everyNSlider }, d.chainOn && d.prob);
    // The second stage is offered once the first is in use. Clearing the first hides the second
    // stage and its amount even if the second still holds a type.
    vis ({ &m.proc2Label, &m.proc2Box, &m.proc1AmtKnob, &m.proc1AmtLabel }, d.chainOn && d.proc1 != 0);
    vis ({ &m.proc2AmtKnob, &m.proc2AmtLabel }, d.chainOn && d.proc1 != 0 && d.proc2 != 0);
}

// The top area of the kind.
void FenkEditorContent::placeModDrawerTopArea (const ModDrawerLayout& d)
{
    const int W = d.width, R = d.right, t = d.kind;
    auto& m = *d.controls;
    const auto vis = showAll;
    using slotui::spreadColumns;
    // Controls spread between the left column and the display, whose left edge is R - 172. With W
    // = 900 and no meter that is 92 to 728; STEP sets its own limit because it has no display.
    const int L = 92, top = R - 172;
    switch (t)
    {
        case talven::sourceLfo:
        {
            // CARRY is a real column here, so its appearance shifts the others. Between 92 and 728
            // the gap is 296 / 4 = 74 and the columns start at 166, 366 and 570. With CARRY the
            // gap is 238 / 5 = 47 and they start at 139, 312, 489 and 620.
            std::vector<int> widths { 126, 130, 84 };
            if (d.carry)
                widths.push_back (58);
            const auto c = spreadColumns (L, top, widths);
            placeClockHead (m, c);
            placeLabelled (m.shapeBox, m.shapeLabel, c[2], 34, 84, 22);
            m.retrigButton.setBounds (c[2], 61, 84, 22);
            if (d.carry)
                placeTopKnob (m.carryKnob, m.carryLabel, c[3]);
            break;
        }
        case talven::sourceEnv:
        {
            // Seven columns whether CARRY shows or not: the knobs keep their places.
            const auto c = spreadColumns (L, top, { 58, 58, 58, 58, 58, 58, 58 });
            placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
            for (size_t i = 0; i < 5; ++i)
                placeTopKnob (m.envKnobs[i], m.envLabels[i], c[i + 1]);
            placeTopKnob (m.carryKnob, m.carryLabel, c[6]);
            // Centred below the display: the box spans R - 132 to R - 48 and the display R - 172
            // to R - 8, both with their middle at R - 90. The display ends at 127 and this caption
            // starts at 135.
            placeLabelled (m.modeBox, m.modeLabel, R - 132, 147, 84, 22);
            break;
        }
        case talven::sourceContext:
        {
            std::vector<int> widths { 58, 110 };
            if (d.carry)
                widths.push_back (58);
            const auto c = spreadColumns (L, top, widths);
            placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
            placeLabelled (m.valueBox, m.valueLabel, c[1], 34, 110, 22);
            if (d.carry)
                placeTopKnob (m.carryKnob, m.carryLabel, c[2]);
            else
                placeLabelled (m.ccSlider, m.ccLabel, c[1], 68, 64, 22);
            break;
        }
        case talven::sourceStep:
        {
            std::vector<int> widths { 126, 130, 64, 88, 58, 64 };
            if (d.carry)
                widths.push_back (58);
            // Without a display the columns may run to 8 px before the right edge, less the
            // meter's 26 px when it shows. This equals R - 8, where the step grid ends too.
            const auto c = spreadColumns (L, W - 8 - (d.meter ? 26 : 0), widths);
            placeClockHead (m, c);
            placeLabelled (m.stepsSlider, m.stepsLabel, c[2], 34, 64, 24);
            m.stepsEditButton.setBounds (c[2], 60, 64, 22);
            placeLabelled (m.dirBox, m.dirLabel, c[3], 34, 88, 22);
            m.randomTypeBox.setBounds (c[3], 60, 88, 22);
            m.randomLockButton.setBounds (c[3], 86, 88, 22);
            placeTopKnob (m.glideKnob, m.glideLabel, c[4]);
            placeLabelled (m.rotateSlider, m.rotateLabel, c[5], 34, 64, 24);
            if (d.carry)
                placeTopKnob (m.carryKnob, m.carryLabel, c[6]);
            // The grid fills 127 to 175, below the knobs that end at 117 and above the separator
            // at 185.
            m.stepGrid.setBounds (8, 127, R - 16, 48);
            break;
        }
        case talven::sourceMacro:
        {
            const auto c = spreadColumns (L, top, { 58, 58 });
            placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
            placeTopKnob (m.macroKnob, m.macroLabel, c[1]);
            macroPopoutButton.setBounds (c[1] + 60, 31, 20, 20);
            macroPopoutButton.toFront (false);
            break;
        }
        case talven::sourceFollow:
        {
            const auto c = spreadColumns (L, top, { 58, 84, 84, 84, 84 });
            placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
            placeLabelled (m.detectBox, m.detectLabel, c[1], 34, 84, 22);
            placeLabelled (m.bandBox, m.bandLabel, c[2], 34, 84, 22);
            placeLabelled (m.tapBox, m.tapLabel, c[3], 34, 84, 22);
            placeLabelled (m.msBox, m.msLabel, c[4], 34, 84, 22);
            // The second row: ATK, REL, GAIN, FREQ, CARRY from under DETECT,
            // spaced as five knob columns would be.
            const int x0 = c[1] - 3;
            const auto second = spreadColumns (x0, top, { 58, 58, 58, 58, 58 });
            // Only the distance between columns is taken from the spread; the row itself starts at
            // x0. With W = 900 and no meter, DETECT is at 230 and x0 at 227, the gap is 211 / 6 =
            // 35 and the step 93, giving knobs at 227, 320, 413, 506 and 599. FREQ keeps its place
            // while hidden.
            const int step = second.size() > 1 ? second[1] - second[0] : 62;
            for (size_t i = 0; i < 4; ++i)
                placeSecondRowKnob (m.followKnobs[i], m.followLabels[i], x0 + (int) i * step);
            placeSecondRowKnob (m.carryKnob, m.carryLabel, x0 + 4 * step);
            break;
        }
        case talven::sourceMseg:
        {
            std::vector<int> widths { 126, 130, 84, 84, 84 };
            if (d.carry)
                widths.push_back (58);
            const auto c = spreadColumns (L, top, widths);
            placeClockHead (m, c);
            placeLabelled (m.modeBox, m.modeLabel, c[2], 34, 84, 22);
            m.retrigButton.setBounds (c[2], 61, 84, 22);
            placeLabelled (m.triggerBox, m.triggerLabel, c[3], 34, 84, 22);
            placeLabelled (m.voicingBox, m.voicingLabel, c[4], 34, 84, 22);
            m.msegEditButton.setBounds (c[4], 61, 84, 22);
            if (d.carry)
                placeTopKnob (m.carryKnob, m.carryLabel, c[5]);
            break;
        }
        case talven::sourcePlay:
        {
            // SMOOTH (STEP domain) and CARRY (NOTE domain) share the fourth column.
            std::vector<int> widths { 58, 84, 84 };
            if (d.smooth || d.carry)
                widths.push_back (58);
            const auto c = spreadColumns (L, top, widths);
            placeTopKnob (m.depthKnob, m.depthLabel, c[0]);
            placeLabelled (m.outputBox, m.outputLabel, c[1], 34, 84, 22);
            placeLabelled (m.voicingBox, m.voicingLabel, c[2], 34, 84, 22);
            if (d.smooth)
                placeTopKnob (m.smoothKnob, m.smoothLabel, c[3]);
            else if (d.carry)
                placeTopKnob (m.carryKnob, m.carryLabel, c[3]);
            // Overrides the visibility set earlier from the carry flag alone. With SMOOTH in the
            // shared column CARRY is not placed, so it must be hidden or it would appear at bounds
            // left from another layout.
            vis ({ &m.carryKnob, &m.carryLabel }, d.carry && ! d.smooth);
            break;
        }
        default:   // PACHINKO, and any kind this version does not know
        {
            placeTopKnob (m.depthKnob, m.depthLabel, 102);
            placeTopKnob (m.rateKnob, m.rateLabel, 170);
            // The parentheses matter: they make five or six entries of 58, where braces would make
            // a list of two numbers. The spread starts at 228, the right edge of the RATE knob
            // placed at 170.
            std::vector<int> widths (d.carry ? 6 : 5, 58);
            const auto c = spreadColumns (228, top, widths);
            for (size_t i = 0; i < 4; ++i)
                placeSecondRowKnob (m.shapingKnobs[i], m.shapingLabels[i], c[i]);
            placeSecondRowKnob (m.glideKnob, m.glideLabel, c[4]);
            if (d.carry)
                placeSecondRowKnob (m.carryKnob, m.carryLabel, c[5]);
            // The upper row reuses the lower knobs' columns. With W = 900 and neither CARRY nor
            // meter they start at 263, 356, 449, 542 and 635, so the 130 px sync group spans the
            // first two, LENGTH sits over the third and VOICING over the fourth.
            placeSyncGroup (m, c[0]);
            placeLabelled (m.lengthSlider, m.lengthLabel, c[2], 34, 64, 24);
            placeLabelled (m.voicingBox, m.voicingLabel, c[3], 34, 84, 22);
            break;
        }
    }
}

// The chain rows: IN B and its FUNC on the left half, PROC on the right,
//    the comparator row under IN B.
void FenkEditorContent::placeModDrawerChainRows (ModDrawerLayout& d)
{
    using slotui::spreadColumns;
    auto& m = *d.controls;
    const int W = d.width;
    d.half = W / 2;
    const int H = d.half;
    {
        // Each half keeps 12 px clear of the divider at H. With W = 900, H is 450, the gap is 152
        // / 4 = 38 and the boxes start at 46, 168 and 316. Placement runs with the rows closed
        // too; the controls are hidden then.
        const auto c = spreadColumns (8, H - 12, { 84, 110, 84 });
        placeLabelled (m.inBBox, m.inBLabel, c[0], 209, 84, 22);
        m.inBSlotBox.setBounds (c[1], 209, 110, 22);
        m.inBContextBox.setBounds (c[1], 209, 110, 22);
        placeLabelled (m.funcBox, m.funcLabel, c[2], 209, 84, 22);
        if (d.prob)
        {
            // With probability the row needs six columns totalling 400 px, so it gets a spread of
            // its own. Otherwise OUT aligns under IN B and the gate knobs share what is left from
            // 10 px after it.
            const auto k = spreadColumns (8, H - 12, { 84, 58, 58, 58, 58, 84 });
            placeLabelled (m.outBox, m.outLabel, k[0], 253, 84, 22);
            for (size_t i = 0; i < 3; ++i)
                placeKnob (m.gateKnobs[i], m.gateLabels[i], k[i + 1], 241, 254);
            placeKnob (m.probKnob, m.probLabel, k[4], 241, 254);
            placeLabelled (m.everyNSlider, m.everyNLabel, k[5], 253, 84, 22);
        }
        else
        {
            placeLabelled (m.outBox, m.outLabel, c[0], 253, 84, 22);
            const auto k = spreadColumns (c[0] + 94, H - 12, { 58, 58, 58 });
            for (size_t i = 0; i < 3; ++i)
                placeKnob (m.gateKnobs[i], m.gateLabels[i], k[i], 241, 254);
        }
    }
    {
        const auto c = spreadColumns (H + 12, W - 8, { 84, 84, 58, 58 });
        placeLabelled (m.proc1Box, m.proc1Label, c[0], 209, 84, 22);
        placeLabelled (m.proc2Box, m.proc2Label, c[1], 209, 84, 22);
        placeKnob (m.proc1AmtKnob, m.proc1AmtLabel, c[2], 197, 210);
        placeKnob (m.proc2AmtKnob, m.proc2AmtLabel, c[3], 197, 210);
        // The amounts' texts follow the stages' types and x10 switches.
        for (auto* amt : { &m.proc1AmtKnob, &m.proc2AmtKnob })
            if (amt->isVisible())
                amt->updateText();
    }
}

// FUNC + PROC's colour, the height and the painter's separators.
void FenkEditorContent::placeModDrawerFrame (ModDrawerLayout& d)
{
    const int W = d.width, H = d.half;
    refreshModChainButton();
    // Taken from the same function that sized the drawer, so the divider and the overlay end where
    // the drawer does.
    d.height = modDrawerHeight();
    const int h = d.height;
    // First the line across, then the upright, both in drawer coordinates; the painter and the
    // tile code rely on that order. At the closed height of 191 the upright's height is held at 0,
    // which makes it empty and keeps it from being drawn.
    modView.modDrawerSeparators = { juce::Rectangle<int> (8, 185, W - 16, 1),
                            juce::Rectangle<int> (H, 197, 1, juce::jmax (0, h - 197)) };
}

// The slot display (not for STEP, whose grid takes the row) and the
//    IN B meter.
void FenkEditorContent::placeModDrawerDisplays (const ModDrawerLayout& d)
{
    const int W = d.width, R = d.right, s = d.slot, t = d.kind;
    modDisplay.setVisible (t != talven::sourceStep);
    if (modDisplay.isVisible())
    {
        modDisplay.setSlot (s);
        modDisplay.setSourceType (d.rawType);
        modDisplay.setColour (d.colour);
        modDisplay.setBounds (R - 172, 23, 164, 104);
        modDisplay.toFront (false);
    }
    inputBMeter.setVisible (d.meter);
    if (d.meter)
    {
        inputBMeter.setSlot (s);
        inputBMeter.setColour (d.colour);
        // For STEP the meter moves down to 71, so that its bottom at 175 lines up with the bottom
        // of the step grid.
        inputBMeter.setBounds (W - 30, t == talven::sourceStep ? 71 : 23, 22, 104);
        inputBMeter.toFront (false);
    }
}

// Targets of the drawer overlay: the sync division, then the knobs. A
//    right click on a shown numerator or denominator is the sync menu's.
void FenkEditorContent::placeModDrawerOverlay (const ModDrawerLayout& d)
{
    const int W = d.width, s = d.slot, h = d.height;
    auto& m = *d.controls;
    // The callback keeps the slot's index and looks the controls up when asked, testing visibility
    // and bounds at that moment. Every layout of a kind other than X/Y installs it anew for the
    // slot then shown.
    drawerModOverlay.claimRightClick = [this, s] (juce::Point<float> at) {
        auto& slot = modSlots[(size_t) s];
        for (auto* div : { &slot.syncNumSlider, &slot.syncDenSlider })
            if (div->isVisible() && div->getBounds().toFloat().contains (at))
                return true;
        return false;
    };
    {
        // Clearing and refilling both happen within this object's lifetime, as they do in
        // layoutXyDrawer. Calls that add targets belong inside the braces.
        FenkModOverlay::TargetDiffScope diff (drawerModOverlay);
        drawerModOverlay.clearTargets();
        if (m.syncNumSlider.isVisible() && d.hasRate && d.domain != 1)
        {
            // One target stands for the whole division. The union covers numerator, slash and
            // denominator, 96 px in all, and the strip above it is inset by 4 px at each end,
            // which leaves 88.
            const auto u = m.syncNumSlider.getBounds().getUnion (m.syncDenSlider.getBounds());
            drawerModOverlay.addTarget (modSyncTarget (s), { u.getX() + 4, u.getY() - 6, u.getWidth() - 8, 8 }, true,
                                        false, u, {});
        }
        // Parameter ids count slots from one, so slot 2 with the key glide gives lfo3_glide.
        const auto prefix = "lfo" + juce::String (s + 1) + "_";
        static const char* const order[] = { "rate",  "depth", "atk",   "hold",    "dec",  "sus",  "rel",   "glide",
                                             "macro", "thresh", "width", "gslew",  "prob", "p1amt", "p2amt", "fatk",
                                             "frel",  "fgain", "ffreq", "lock",    "scatter", "tilt", "grid", "carry" };
        juce::Slider* rateSlider = &m.rateKnob;
        juce::Slider* depthSlider = &m.depthKnob;
        for (const char* key : order)
        {
            // Rate and depth are taken directly, the other keys from the slot's bound sliders. A
            // key that no slider carries leaves the pointer null and adds no target.
            juce::Slider* slider = juce::String (key) == "rate" ? rateSlider : juce::String (key) == "depth" ? depthSlider : nullptr;
            if (slider == nullptr)
                for (const auto& b : m.boundSliders())
                    if (juce::String (b.key) == key)
                        slider = b.slider;
            if (slider != nullptr)
                addModTarget (drawerModOverlay, *slider, prefix + key);
        }
    }
    // The colour follows the slot being assigned, or the focused one when assignModSlot is
    // negative. It can therefore differ from the colour of the slot whose controls are shown.
    const int e0 = modView.assignModSlot >= 0 ? modView.assignModSlot : modView.focusedModSlot;
    drawerModOverlay.setSlot (s, modSlotColours[(size_t) e0]);
    drawerModOverlay.setAssignSlot (modView.assignModSlot);
    drawerModOverlay.setBounds (0, 0, W, h);
    // Raised after the display and the meter have been brought to the front, so the overlay ends
    // up above both.
    drawerModOverlay.toFront (false);
    drawerModOverlay.repaint();
    popupModOverlay.repaint();
    lfoDrawer.repaint();
}

std::vector<juce::Rectangle<int>> FenkEditorContent::modDrawerGrooves()
{
    if (sectionBodyRect (fenkeditorsections::modulation).isEmpty() || shownSlotIsXyPad() || modDrawerHeight() <= 191)
        return {};
    // The chain rows are framed by their own lines: a groove there would be
    // a second divider in empty space beside them.
    auto tiles = modDrawerTiles();
    if (const auto frame = modView.modDrawerSeparators[0]; ! frame.isEmpty())
    {
        // Separators are in drawer coordinates and tiles in content coordinates, hence the
        // drawer's y. With the drawer at y = 400 the frame lies at 585, and each tile reaching
        // below that is dropped.
        const int frameTop = frame.getY() + lfoDrawer.getY();
        tiles.erase (std::remove_if (tiles.begin(), tiles.end(), [frameTop] (const auto& t) { return t.getBottom() > frameTop; }),
                     tiles.end());
    }
    return fenkBackdropGrooves (tiles);
}

std::vector<juce::Rectangle<int>> FenkEditorContent::modDrawerFrameLines()
{
    std::vector<juce::Rectangle<int>> lines;
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation] || ! lfoDrawer.isVisible())
        return lines;
    const auto origin = lfoDrawer.getPosition();
    const auto& across = modView.modDrawerSeparators[0];
    // A copy, because it is shortened below; the stored separator keeps its full length for the
    // next call.
    auto upright = modView.modDrawerSeparators[1];
    if (! across.isEmpty())
        lines.push_back (across + origin);
    if (! upright.isEmpty())
    {
        // Down to the lowest chain panel, not through the drawer's bevel.
        int bottom = upright.getY();
        for (const auto& t : modDrawerTiles())
            if (t.getY() > across.getY() + origin.y)
                bottom = juce::jmax (bottom, t.getBottom() - origin.y);
        // The line can only get shorter. If no tile lies below the line across, bottom is still
        // the upright's own top, the rectangle becomes empty and is left out.
        upright.setBottom (juce::jmin (upright.getBottom(), bottom));
        if (! upright.isEmpty())
            lines.push_back (upright + origin);
    }
    return lines;
}

std::vector<juce::Rectangle<int>> FenkEditorContent::modDrawerTiles()
{
    // Around the drawer's groups of controls as the layout placed them for
    // the shown kind: the left column (SOURCE, ASSIGN, CHAIN, POLARITY), the
    // kind's top area with its display, and the chain rows' two halves; for
    // X/Y the left column and the pad with its four sources. The title runs
    // across the top above every panel. In content coordinates.
    std::vector<juce::Rectangle<int>> tiles;
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation] || ! lfoDrawer.isVisible())
        return tiles;
    const int slot = displayedModSlot();
    auto& m = modSlots[(size_t) slot];
    enum { leftColumn, topArea, chainIn, chainProc, groupCount };
    std::vector<FenkBackdropGroup> groups (groupCount);
    // Must give the same middle as the layout's half, or chain controls would be sorted into the
    // wrong panel.
    const int half = juce::jmax (200, lfoDrawer.getWidth() - 8) / 2;
    auto place = [&] (const juce::Component& c) {
        if (! c.isVisible() || c.getBounds().isEmpty())
            return;
        // Anything ending at or above the separator belongs to the upper groups, the rest to the
        // chain halves. An X/Y layout clears the separators, so the empty test sends all its
        // controls to the upper groups.
        if (c.getBottom() <= modView.modDrawerSeparators[0].getY() || modView.modDrawerSeparators[0].isEmpty())
            groups[c.getRight() <= 92 ? leftColumn : topArea].add (c);
        else
            groups[c.getX() < half ? chainIn : chainProc].add (c);
    };
    for (auto* c : m.components())
        if (c != &m.titleLabel)
            place (*c);
    for (juce::Component* c : { (juce::Component*) &modDisplay, (juce::Component*) &inputBMeter,
                                (juce::Component*) &macroPopoutButton })
        place (*c);
    // Added to the top area whatever their x. In a narrow drawer the left source can end before
    // 92, and place would then put it into the left column's panel.
    for (auto* c : xyClusterComponents())
        if (c->isVisible())
            groups[topArea].add (*c);
    const auto drawer = lfoDrawer.getBounds();
    const auto clip = drawer.expanded (4, 0).withTrimmedTop (m.titleLabel.getBottom() + 1);
    return fenkBackdropTiles (groups, drawer.getPosition(), 6, 4, clip);
}

void FenkEditorContent::paintModDrawerSeparators (juce::Graphics& g)
{
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation] || ! lfoDrawer.isVisible())
        return;
    // The chain rows' frame: under the top area, and between IN B and PROC.
    g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x30));
    // The lines arrive in content coordinates and already trimmed, so they are filled as they are.
    for (const auto& r : modDrawerFrameLines())
        g.fillRect (r);
}

void FenkEditorContent::tagModDrawerSkins()
{
    // Runs after each layout, since the tag follows the width. Controls without a width are passed
    // over, and a tag is written only when it differs, so repeated layouts do not touch the
    // properties again.
    static const juce::Identifier skin ("winSkin");
    modSlots.forEachMade ([&] (int, ModSlotUI& slot) {
        for (auto* c : slot.components())
            if (c->getWidth() >= 1)
                if (const auto tag = skinFor (*c); tag.isNotEmpty() && c->getProperties()[skin].toString() != tag)
                    c->getProperties().set (skin, tag);
    });
}

//==============================================================================
void FenkEditorContent::layoutXyDrawer (int s, int W)
{
    auto& m = modSlots[(size_t) s];
    for (auto* c : m.components())
        c->setVisible (false);
    modDisplay.setVisible (false);
    inputBMeter.setVisible (false);
    macroPopoutButton.setVisible (false);
    // These are only made visible here. Their bounds come from showOnlyModSlotTitle and
    // placeModDrawerLeftColumn, which layoutLfoDrawer has to run before this method.
    for (auto* c : { (juce::Component*) &m.titleLabel, (juce::Component*) &m.sourceLabel, (juce::Component*) &m.sourceBox })
        c->setVisible (true);

    xyPad.setBounds ((W - 180) / 2, 60, 180, 180);
    xyPad.inset = 15;
    xyPad.setVisible (true);
    xyPad.toFront (false);
    const int h = modDrawerHeight();
    // Empty separators mark the layout as having no chain rows: no frame lines are drawn, and
    // modDrawerTiles sorts by the left column's edge alone.
    modView.modDrawerSeparators = {};
    {
        FenkModOverlay::TargetDiffScope diff (drawerModOverlay);
        drawerModOverlay.clearTargets();
        // Called inside the scope because it adds the overlay targets of both axis strips.
        layoutXyCluster (s, W);
    }
    drawerModOverlay.setBounds (0, 0, W, h);
    drawerModOverlay.setVisible (true);
    drawerModOverlay.toFront (false);
    tagModDrawerSkins();
}

// Does nothing for a slot that is not on display, as the cluster's components are shared and would
// otherwise take on another slot's values.
void FenkEditorContent::relayoutXyClusterOf (int slot)
{
    const int shown = displayedModSlot();
    const int k = juce::jlimit (0, 11, shown);
    // The drawer lays out the X/Y cluster of the slot it shows.
    if (processor.modEngine.slots[(size_t) k].sourceType == talven::sourceXyPad && slot == shown)
        layoutLfoDrawer();
}

// The one list of the shared pad parts, used both to hide them for other kinds and to build their
// panel. A part added to the cluster has to be entered here as well, or it stays visible after the
// switch.
std::vector<juce::Component*> FenkEditorContent::xyClusterComponents()
{
    std::vector<juce::Component*> list { &xyPad, &xyPopoutButton, &xyKnobX, &xyKnobY };
    for (size_t j = 0; j < 4; ++j)
    {
        list.push_back (&xySourceLabels[j]);
        list.push_back (&xySourceButtons[j]);
        list.push_back (&xySourcePolarityButtons[j]);
    }
    return list;
}

void FenkEditorContent::layoutXyCluster (int slot, int drawerWidth)
{
    slot = juce::jlimit (0, 11, slot);
    const int x0 = (drawerWidth - 180) / 2;
    // The order is top, right, bottom, left, and the index is the edge number used with
    // getXyPadTarget. Each block is 112 px wide, so the offset of 34 centres it on the 180 px pad.
    const juce::Point<int> rows[] = { { x0 + 34, 20 }, { x0 + 220, 135 }, { x0 + 34, 262 }, { x0 - 164, 135 } };
    for (size_t k = 0; k < 4; ++k)
    {
        const auto r = rows[k];
        xySourceLabels[k].setBounds (r.x, r.y, 112, 12);
        xySourceButtons[k].setBounds (r.x, r.y + 14, 88, 18);
        xySourcePolarityButtons[k].setBounds (r.x + 92, r.y + 14, 20, 18);
        for (juce::Component* c : { (juce::Component*) &xySourceLabels[k], (juce::Component*) &xySourceButtons[k],
                                    (juce::Component*) &xySourcePolarityButtons[k] })
            c->setVisible (true);
    }
    xyKnobY.setBounds (x0 - 22, 60, 14, 180);
    xyKnobX.setBounds (x0, 244, 180, 14);
    xyPopoutButton.setBounds (x0 + 183, 37, 20, 20);
    xyPopoutButton.setVisible (true);
    xyPopoutButton.toFront (false);
    for (int axis = 0; axis < 2; ++axis)
    {
        auto& strip = axis == 0 ? xyKnobX : xyKnobY;
        const auto id = modPadParamId (slot, axis == 1);
        // Set before the target lookup, so a strip carries its parameter id even when that id has
        // no entry in the target table.
        strip.getProperties().set ("midiParam", id);
        strip.setVisible (true);
        const int index = modTargetIndexOf (id);
        if (index < 0)
            continue;
        const auto b = strip.getBounds();
        // The target bar lies above the horizontal strip and to the left of the vertical one, 7 px
        // thick and 8 px short of each end.
        if (axis == 0)
            drawerModOverlay.addTarget (index, { b.getX() + 8, b.getY() - 9, b.getWidth() - 16, 7 }, true, false, b, {});
        else
            drawerModOverlay.addTarget (index, { b.getX() - 9, b.getY() + 8, 7, b.getHeight() - 16 }, true, true, b, {});
    }
    // Comes last to fill the placed parts with the slot's values, target names and signs.
    refreshXyCluster();
}

juce::String FenkEditorContent::xyEdgeTargetText (int target) const
{
    // A negative target means the edge is unassigned; it shows a single character so that the
    // button is not blank. The text lies outside ASCII and therefore has to go through fromUTF8.
    if (target < 0)
        return juce::String::fromUTF8 ("\xe2\x80\x94");
    const auto label = lookupParamLabel (modTargetIdAt (target));
    // Parameters of a modulation slot are named with that slot's display name, since the short
    // label alone would read the same for every slot.
    if (label.isModSlotParam && label.modSlot >= 0)
        return modSlotDisplayName (&processor, label.modSlot) + " " + label.slotLabel;
    return label.fullLabel;
}

void FenkEditorContent::refreshXyCluster()
{
    const int slot = xySlot();
    // While the pad or either strip is held, the stored values are not pushed back into them, so
    // the refresh does not pull the control from under the mouse. The display value set afterwards
    // still follows the processor.
    const bool dragging = xyPad.isMouseButtonDown() || xyKnobX.isMouseButtonDown() || xyKnobY.isMouseButtonDown();
    const float x = processor.getXyPadX (slot), y = processor.getXyPadY (slot);
    if (! dragging)
    {
        xyPad.setValue (x, y);
        xyKnobX.setValue (x, juce::dontSendNotification);
        // The vertical strip runs opposite to the pad's y, so a stored y of 0.25 puts it at 0.75.
        xyKnobY.setValue (1.0 - y, juce::dontSendNotification);
    }
    xyPad.setDisplayValue (x, y);
    xyPad.padColour = modSlotColours[(size_t) slot];
    for (int j = 0; j < 4; ++j)
    {
        const int target = processor.getXyPadTarget (slot, j);
        auto& edge = xySourceButtons[(size_t) j];
        const auto text = xyEdgeTargetText (target);
        if (edge.getButtonText() != text)
            edge.setButtonText (text);
        // The dashed mark: the edge's routing has a remap.
        const bool marked = target >= 0 && processor.routeRemapActive (slot, target);
        const auto colour = modSlotColours[(size_t) slot];
        // The refresh can run often, so texts and marks are compared first, and an edge is
        // repainted for its mark only when mark or colour has changed.
        if (edge.showEdgeLine != marked || edge.edgeColour != colour)
        {
            edge.showEdgeLine = marked;
            edge.edgeColour = colour;
            edge.repaint();
        }
        // The edge waiting for its target is lit.
        edge.setToggleState (modView.xySelectedSource == j, juce::dontSendNotification);
        const bool positive = ! processor.getXyPadTargetInvert (slot, j);
        auto& sign = xySourcePolarityButtons[(size_t) j];
        // The sign button is lit for an inverted edge and shows a minus then; unlit means plus.
        sign.setToggleState (! positive, juce::dontSendNotification);
        if (sign.getButtonText() != (positive ? "+" : "-"))
            sign.setButtonText (positive ? "+" : "-");
    }
}
