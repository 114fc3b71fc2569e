// FenkEditorContent: the surfaces of floating windows with knobs (PATTERN,
// MACROS, MOD MATRIX). A surface gives a window content what the editor's
// own knobs have: the knob menu and tooltip notes through the window's knob
// host, curve marks, the MIDI-learn ring and flash, Escape cancelling an arm,
// and (with an overlay of its own) modulation targets and route rings. The
// editor refreshes every surface each tick; while the processor's state is
// still, a still window costs a check of its knob list and one signature.
// Also the wiring every mod overlay gets:
// slot names, the X/Y relayout and the knob rows of ASSIGN TO menus.
// Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkModTargetGeometry.h"

#include <cstring>

namespace
{
// collectWindowKnobs keeps only sliders that pass this test, so a linear slider in a window gets
// no curve mark, learn ring or modulation target from its surface.
bool isRotary (const juce::Slider& s)
{
    switch (s.getSliderStyle())
    {
        case juce::Slider::Rotary:
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::RotaryVerticalDrag:
        case juce::Slider::RotaryHorizontalVerticalDrag:
            return true;
        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearVertical:
        case juce::Slider::LinearBar:
        case juce::Slider::LinearBarVertical:
        case juce::Slider::IncDecButtons:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::TwoValueVertical:
        case juce::Slider::ThreeValueHorizontal:
        case juce::Slider::ThreeValueVertical:
        default:
            return false;
    }
}

using WindowKnob = FenkEditorContent::WinSurface::Knob;

// The presence of this property is the mark; its value is not read here. refreshWindowSurface sets
// and removes it.
const juce::Identifier respCurveMark ("respCurve");

// Walks the visible components depth first and appends to `out` without clearing it. The two
// skipped components are the surface's overlays, which lie in the same content but hold none of
// its knobs.
void collectWindowKnobs (juce::Component& parent, const juce::Component* skipA, const juce::Component* skipB,
                         std::vector<WindowKnob>& out)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden component ends the walk for its whole subtree, so knobs on a hidden page are
        // not listed. windowKnobsStale checks the same visibility for knobs already listed.
        if (child == nullptr || ! child->isVisible() || child == skipA || child == skipB)
            continue;
        if (auto* s = dynamic_cast<juce::Slider*> (child))
        {
            if (auto id = fenkMidiParamOf (*s); id.isNotEmpty() && isRotary (*s) && s->getWidth() > 0)
                out.push_back ({ s, std::move (id) });
            // A slider's own children, such as its text box, are not searched, whether or not the
            // slider was taken.
            continue;
        }
        collectWindowKnobs (*child, skipA, skipB, out);
    }
}

// The spaces keep different rectangles apart in the signature: without them 1, 23 and 12, 3 would
// read the same.
juce::String rectText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight());
}

// One FNV-1a step, taken over a whole 32-bit word instead of a byte. The product wraps modulo
// 2^32, which is well defined for unsigned values, and the result depends on the order of the
// words.
juce::uint32 fnvMix (juce::uint32 hash, juce::uint32 value) { return (hash ^ value) * 16777619u; }

// Restores the flag on every way out of the wrapped call.
struct FlagScope
{
    // `saved` takes the earlier value before the body sets the flag, so a nested scope puts back
    // true and only the outermost one ends the effect. The flag is held by reference and must
    // outlive the scope.
    FlagScope (bool& f) : flag (f), saved (f) { flag = true; }
    ~FlagScope() { flag = saved; }
    bool& flag;
    bool saved;
};
} // namespace

//==============================================================================
FenkEditorContent::WinSurface::WinSurface (FenkEditorContent& o, juce::Component& c) : owner (&o), content (&c) {}

FenkEditorContent::WinSurface::~WinSurface()
{
    // The window's content may already be gone. If it is still there it holds a bare pointer to
    // this listener, which has to be taken back before the surface dies.
    if (auto* c = content.getComponent())
        c->removeKeyListener (this);
}

// Handles plain Escape only; with Shift, Ctrl or Alt the key passes on. One press ends one thing:
// if a drag and an arm are both pending, the first Escape cancels the drag and the second the arm.
// With nothing to cancel it returns false, so the window can still use the key.
bool FenkEditorContent::WinSurface::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (owner->modSourceDrag.cancel())   // a MOD source drag ends with nothing routed
        return true;
    if (owner->midiLearnView.midiArmedId.isEmpty())
        return false;
    owner->cancelMidiLearnArm();
    return true;
}

// Gives a window content its surface, once per content. With `overlay` null the surface creates
// and wires its own modulation overlay; otherwise it uses the one passed in, which must stay alive
// as long as the surface.
void FenkEditorContent::attachWindowSurface (juce::Component& windowContent, FenkWindowKnobHost& host,
                                             FenkModOverlay* overlay)
{
    // The callbacks capture this editor content directly, so the host must not call them after the
    // content is destroyed.
    host.onKnobMidiMenu = [this] (juce::Component& knob, const juce::String& id) { showKnobMidiMenu (knob, id); };
    host.onKnobTooltipSuffix = [this] (juce::Component& knob) { return windowKnobHelpSuffix (knob); };
    host.onKnobBaseTooltip = [this] (juce::Component& knob) { return mainKnobHelpFor (knob); };

    // Attaching the same content again renews the host's callbacks above but adds no second
    // surface, which would handle every key twice. A surface whose content was deleted holds null
    // and matches nothing.
    for (auto& s : windowSurfaces)
        if (s->content.getComponent() == &windowContent)
            return;

    auto surface = std::make_unique<WinSurface> (*this, windowContent);
    if (overlay != nullptr)
    {
        surface->activeOverlay = overlay;
        // This makes refreshWindowSurface leave the borrowed overlay's bounds, slot state and
        // targets alone.
        surface->usesOwnOverlay = false;
    }
    else
    {
        auto& own = surface->ownOverlay;
        surface->activeOverlay = &own;
        own.setProcessor (&processor);
        own.setSlotColours (modSlotColours);
        // These callbacks are copied as they are now, so the main overlay must be wired before a
        // window is attached; a later change to it does not reach this one.
        own.onRoutingChanged = modOverlay.onRoutingChanged;
        own.openRemapEditor = modOverlay.openRemapEditor;
        own.focusRouting = modOverlay.focusRouting;
        own.isEdgeAssignPending = modOverlay.isEdgeAssignPending;
        // Has to run before onExtraItem is wrapped below: it assigns that callback, and the
        // wrapper keeps the assigned one as `inner`. In the other order the wrapper would be
        // overwritten.
        wireModOverlayCommon (own);
        // A MIDI LEARN chosen in this window's ASSIGN TO menu leaves the
        // keyboard focus in the window.
        own.onExtraItem = [this, inner = own.onExtraItem] (int target, int item) {
            // The flag stays set only while the chosen item is handled and is restored on return.
            FlagScope scope (midiLearnView.suppressFocusGrab);
            if (inner)
                inner (target, item);
        };
        // The slot is passed on unchanged while the colour index is limited to 0..11, so a focused
        // slot of -1 takes colour 0 instead of reading outside the array.
        own.setSlot (modView.focusedModSlot, modSlotColours[(size_t) juce::jlimit (0, 11, modView.focusedModSlot)]);
        // A negative assignModSlot means ASSIGN mode is off; the number alone carries both the
        // mode and the slot.
        own.setAssignMode (modView.assignModSlot >= 0);
        own.setAssignSlot (modView.assignModSlot);
        own.setShowAll (showAllButton.getToggleState());
        windowContent.addAndMakeVisible (own);
    }
    // Added after the surface's own overlay, so the learn ring lies on top of the modulation
    // rings.
    windowContent.addAndMakeVisible (surface->armOverlay);
    // The listener's address stays valid when the list of surfaces grows, since the vector moves
    // only the unique_ptr and not the surface.
    windowContent.addKeyListener (surface.get());
    windowSurfaces.push_back (std::move (surface));
}

// walkKnobs forces every shown window to collect its knobs again; otherwise each surface decides
// through windowKnobsStale.
void FenkEditorContent::refreshWindowSurfaces (bool walkKnobs)
{
    for (auto& s : windowSurfaces)
        refreshWindowSurface (*s, walkKnobs);
}

// Tells whether the stored knob list must be collected again. It checks only knobs already in the
// list, so a newly shown one is found when the state gate is open, the content changes size or the
// caller asks for a walk.
bool FenkEditorContent::windowKnobsStale (const WinSurface& s) const
{
    const auto* c = s.content.getComponent();
    // The null test stands before the bounds test because that one uses the pointer.
    if (stateGate.isOpen() || c == nullptr || c->getLocalBounds() != s.knobsCollectedIn)
        return true;
    for (const auto& k : s.knobs)
    {
        const auto* knob = k.knob.getComponent();
        if (knob == nullptr || knob->getWidth() <= 0 || fenkMidiParamOf (*knob) != k.id)
            return true;
        // Still shown inside the content, as the walk would find it.
        const juce::Component* at = knob;
        // Climbs from the knob to the content and stops at the first hidden component. Ending
        // anywhere else, including at null for a knob that was taken out, means the list is out of
        // date.
        while (at != nullptr && at != c && at->isVisible())
            at = at->getParentComponent();
        if (at != c)
            return true;
    }
    return false;
}

void FenkEditorContent::flashWindowSurfaces (const juce::String& learnedId)
{
    // Searches the components themselves and not the stored knob list, so the flash does not
    // depend on when the last refresh ran.
    for (auto& s : windowSurfaces)
        if (auto* c = s->content.getComponent())
            if (auto* knob = findTaggedSlider (*c, learnedId, s->activeOverlay, &s->armOverlay))
                s->armOverlay.flash (knob);
}

// The steps build on each other: overlay bounds and stacking first, then the knob list, then the
// curve marks and the learn ring that use it, and last the targets and route rings of an own
// overlay. A hidden or empty window is left as it is until a refresh finds it shown.
void FenkEditorContent::refreshWindowSurface (WinSurface& s, bool walkKnobs)
{
    auto* c = s.content.getComponent();
    if (c == nullptr || ! c->isVisible() || c->getWidth() <= 0 || c->getHeight() <= 0)
        return;

    // The overlays cover the content exactly, so positions in the content and in an overlay are
    // the same.
    const juce::Rectangle<int> all (0, 0, c->getWidth(), c->getHeight());
    if (s.armOverlay.getBounds() != all)
        s.armOverlay.setBounds (all);
    if (s.usesOwnOverlay && s.ownOverlay.getBounds() != all)
        s.ownOverlay.setBounds (all);

    // The own overlay follows the MOD section's focus, ASSIGN mode and SHOW
    // ALL (each setter repaints, so only on a change).
    if (s.usesOwnOverlay)
    {
        auto& own = s.ownOverlay;
        if (own.getCurrentSlot() != modView.focusedModSlot)
            own.setSlot (modView.focusedModSlot, modSlotColours[(size_t) juce::jlimit (0, 11, modView.focusedModSlot)]);
        if (own.getAssignMode() != (modView.assignModSlot >= 0))
            own.setAssignMode (modView.assignModSlot >= 0);
        if (own.getAssignSlot() != modView.assignModSlot)
            own.setAssignSlot (modView.assignModSlot);
        if (own.getShowAll() != showAllButton.getToggleState())
            own.setShowAll (showAllButton.getToggleState());
    }

    // The last child is painted on top, and a window may add children after it was attached. The
    // order must end with the own overlay and then the arm overlay, so it is tested on every
    // refresh and changed only when it is wrong.
    const int n = c->getNumChildComponents();
    if (s.usesOwnOverlay)
    {
        if (n < 2 || c->getChildComponent (n - 2) != &s.ownOverlay || c->getChildComponent (n - 1) != &s.armOverlay)
        {
            // The arm overlay is raised second and so ends on top. Passing false leaves the
            // keyboard focus where it is.
            s.ownOverlay.toFront (false);
            s.armOverlay.toFront (false);
        }
    }
    else if (n < 1 || c->getChildComponent (n - 1) != &s.armOverlay)
    {
        s.armOverlay.toFront (false);
    }

    // A still window costs no walk of its components: the list is checked.
    const bool walked = walkKnobs || windowKnobsStale (s);
    if (walked)
    {
        // collectWindowKnobs only appends, so the old entries must go first or each walk would
        // double the list.
        s.knobs.clear();
        collectWindowKnobs (*c, s.activeOverlay, &s.armOverlay, s.knobs);
        // windowKnobsStale compares this with the content's bounds, so any resize leads to a new
        // walk.
        s.knobsCollectedIn = all;
    }
    const auto& knobs = s.knobs;

    // Response curves are the processor's settings: looked at with a walk,
    // which every open tick of the state gate makes.
    if (walked)
        for (auto& k : knobs)
        {
            const bool curved = processor.curveBank.getCurveText (k.id).isNotEmpty();
            // Where mark and curve agree the knob is skipped, so text and dial are redrawn only
            // when a curve appears or disappears.
            if (curved == k.knob->getProperties().contains (respCurveMark))
                continue;
            if (curved)
                k.knob->getProperties().set (respCurveMark, true);
            else
                k.knob->getProperties().remove (respCurveMark);
            k.knob->updateText();
            k.knob->repaint();
        }

    // Stays null when nothing is armed or the armed parameter has no knob in this window, and that
    // takes the ring away. If two knobs share the parameter, the first one in walk order gets it.
    juce::Component* armed = nullptr;
    if (midiLearnView.midiArmedId.isNotEmpty())
        for (auto& k : knobs)
            if (k.id == midiLearnView.midiArmedId)
            {
                armed = k.knob;
                break;
            }
    if (armed != s.armOverlay.getArmedTarget())
    {
        s.armOverlay.setArmedTarget (armed);
        s.armOverlay.repaint();
    }

    // From here on only an overlay the surface owns is filled.
    if (! s.usesOwnOverlay)
        return;

    struct Entry
    {
        // The index in the modulation target table; `ring` and `value` end up in the overlay's
        // coordinates. An empty `value` means the knob has no text area.
        int target;
        juce::Rectangle<int> ring, value;
    };
    std::vector<Entry> entries;
    juce::String signature;
    auto& overlay = s.ownOverlay;
    for (auto& k : knobs)
    {
        auto* parent = k.knob->getParentComponent();
        // A negative index means the parameter cannot be modulated, so the knob gets no target.
        const int t = modTargetIndexOf (k.id);
        if (parent == nullptr || t < 0)
            continue;
        auto ring = fenkKnobRotaryArea (*k.knob);
        auto value = fenkKnobTextArea (*k.knob);
        if (auto* viewport = k.knob->findParentComponentOfClass<juce::Viewport>())
        {
            // A knob counts as visible while any part of its ring is inside the viewport; it is
            // left out once the ring is wholly outside.
            const auto inView = viewport->getLocalArea (parent, ring);
            if (inView.getIntersection (viewport->getLocalBounds()).isEmpty())
                continue;   // scrolled out of view
        }
        // The areas come in the coordinates of the knob's parent. Converting them on every refresh
        // is what makes targets follow scrolling, which moves knobs without changing the knob
        // list.
        ring = overlay.getLocalArea (parent, ring);
        if (! value.isEmpty())
            value = overlay.getLocalArea (parent, value);
        entries.push_back ({ t, ring, value });
        // One piece reads like "12:10 20 48 48:10 70 48 14|", for target 12 with its ring and
        // value areas. Any move, addition, removal or reordering changes the text and rebuilds the
        // targets below.
        signature << t << ":" << rectText (ring) << ":" << rectText (value) << "|";
    }
    const bool targetsMoved = signature != s.targetSignature;
    if (targetsMoved)
    {
        s.targetSignature = signature;
        overlay.clearTargets();
        for (auto& e : entries)
            overlay.addTarget (e.target, e.ring, false, false, {}, e.value);
        overlay.repaint();
    }

    // Routings are the processor's tree and parameters: looked at while they
    // may have moved, or when the targets did.
    if (! targetsMoved && ! walked)
        return;
    // Starts from the usual FNV offset basis. The hash stands in for a stored copy of every depth
    // and flag: each target adds two words for each of the 12 slots.
    juce::uint32 hash = 2166136261u;
    for (auto& e : entries)
        for (int slot = 0; slot < 12; ++slot)
        {
            const bool active = processor.isModSlotActive (slot);
            const float depth = processor.getModDepth (slot, e.target);
            juce::uint32 bits = 0;
            // Hashes the exact bits, so even a tiny change of depth is noticed. memcpy is the
            // permitted way to read a float's bits as an integer.
            std::memcpy (&bits, &depth, sizeof (bits));
            hash = fnvMix (hash, bits);
            juce::uint32 routeBits = 0;
            // Bypass and remap are asked only for targets up to voiceLevelTarget; beyond it the
            // flags stay 0 and the depth alone can change the hash. Bit 1 is bypassed and bit 2
            // remapped, so 3 means both.
            if (e.target <= fenkmodtargets::voiceLevelTarget)
            {
                if (active && processor.isRouteBypassed (slot, e.target))
                    routeBits |= 1;
                if (processor.routeRemapActive (slot, e.target))
                    routeBits |= 2;
            }
            hash = fnvMix (hash, routeBits);
        }
    if (hash != s.routeHash)
    {
        s.routeHash = hash;
        overlay.repaint();
    }
}

//==============================================================================
void FenkEditorContent::wireModOverlayCommon (FenkModOverlay& overlay)
{
    // The name is looked up at each call, so a renamed slot shows up without wiring the overlay
    // again.
    overlay.slotNameFor = [this] (int slot) { return modSlotDisplayName (&processor, slot); };
    overlay.onXyPadEdgesChanged = [this] (int slot) { relayoutXyClusterOf (slot); };
    // NEW MOD of ASSIGN TO: a slot of the chosen kind in the first free place.
    overlay.createModSlot = [this] (talven::SourceType kind, const std::function<void (int)>& inSameStep)
    {
        return addModSlot ((int) kind, {}, inSameStep);
    };
    hookMidiOverlay (overlay);
}

// The two callbacks belong together: the first builds the menu rows for a target and the second
// receives the chosen row's number. Both must sort targets into the same groups, or a number would
// reach the wrong handler.
void FenkEditorContent::hookMidiOverlay (FenkModOverlay& overlay)
{
    overlay.extraItemsFor = [this] (int target) { return overlayExtraItems (target); };
    overlay.onExtraItem = [this] (int target, int item) { overlayExtraItemChosen (target, item); };
}

namespace
{
// Also the exclusive end of the MOD slots' sync multipliers in the range tests below. It is a
// fixed position in the target table and must move with it, as must the numbers in the switch.
constexpr int playSyncMultTarget = 526;   // "play_syncmult"

// The sync multipliers of CHORUS, DELAY and SMEAR.
int fxTypeOfSyncMultTarget (int target)
{
    // The effect types 2, 3 and 5 are not consecutive, so they cannot be computed from the target.
    // -1 means the target is none of these, which the callers test with fx >= 0.
    switch (target)
    {
        case 561: return 2;
        case 562: return 3;
        case 563: return 5;
        default: return -1;
    }
}
} // namespace

std::vector<fenkassign::ExtraItem> FenkEditorContent::overlayExtraItems (int target)
{
    if (target < 0 || target > fenkmodtargets::voiceLevelTarget)
        return {};
    // Sync multipliers have menus of their own and are sorted out before the general case, which
    // looks the target up as a knob by its parameter id.
    if (const int fx = fxTypeOfSyncMultTarget (target); fx >= 0)
        return fxSyncMultMenuRows (fx);
    // The distance from the first sync target is the slot number: first + 3 belongs to slot 3.
    if (target >= fenkmodtargets::firstSyncMultTarget && target < playSyncMultTarget)
        return modSyncMultMenuRows (target - fenkmodtargets::firstSyncMultTarget);
    if (target == playSyncMultTarget)
        return playSyncMultMenuRows();
    const auto id = modTargetIdAt (target);
    // The knob menu rows need a parameter that can be learned and a knob for it in the editor;
    // without either the target adds no rows.
    if (! processor.isMidiLearnable (id) || findMidiKnob (id) == nullptr)
        return {};
    return buildKnobMenuItems (id);
}

// Repeats the tests of overlayExtraItems in the same order, because an item number has a meaning
// only within the menu it came from. A new group of targets must be added to both.
void FenkEditorContent::overlayExtraItemChosen (int target, int item)
{
    if (target < 0 || target > fenkmodtargets::voiceLevelTarget)
        return;
    if (const int fx = fxTypeOfSyncMultTarget (target); fx >= 0)
    {
        applyFxSyncMult (fx, item);
        return;
    }
    if (target >= fenkmodtargets::firstSyncMultTarget && target < playSyncMultTarget)
        applyModSyncMult (target - fenkmodtargets::firstSyncMultTarget, item);
    else if (target == playSyncMultTarget)
        applyPlaySyncMult (item);
    else
        handleKnobMenuResult (modTargetIdAt (target), item, nullptr);
}

//==============================================================================
juce::String FenkEditorContent::windowKnobHelpSuffix (juce::Component& knob)
{
    juce::String suffix;
    // The text starts with a space because it is appended to the knob's own help. Knobs that are
    // no modulation target do not get the hint.
    if (modTargetIndexOf (fenkMidiParamOf (knob)) >= 0)
        suffix << " Right-click the knob to ASSIGN TO a MOD.";
    return suffix + midiCcHelpSuffix (knob) + curveHelpSuffix (knob);
}

// Borrows the help of the editor's own knob for the same parameter, so a window's knob need not
// carry a second copy. The result is empty when the editor has no such knob or no text for it.
juce::String FenkEditorContent::mainKnobHelpFor (juce::Component& knob)
{
    auto* main = findMidiKnob (fenkMidiParamOf (knob));
    if (main == nullptr)
        return {};
    const auto found = hoverHelp.helpTexts.find (main);
    return found != hoverHelp.helpTexts.end() ? found->second : juce::String();
}
