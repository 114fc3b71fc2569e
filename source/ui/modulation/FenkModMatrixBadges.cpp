// The REMAP badges on the MOD MATRIX wires and the TIME SOURCE links that
// end at them: placement clear of the depth gauges and of each other, hit
// tests, tooltips, the badge and link menus, the routing rows of the
// inspector, and their painting. Graph units; the list is rebuilt by every
// caller (paint, hover, press), nothing of it is kept.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// The spots along a wire that collectBadges tries for a badge, as fractions of the wire's length,
// in order of preference. The first entry doubles as the fallback when none is free, so the order
// matters and not just the values.
constexpr float badgeFractions[] = { 0.72f, 0.78f, 0.66f, 0.84f, 0.6f, 0.3f, 0.24f, 0.36f, 0.9f };
const juce::Colour alertRed (0xFFB0282C);

// Each obstacle is grown by 2 units, so boxes that nearly touch count as colliding: a box ending
// at x = 100 hits an obstacle starting at 101 if they overlap in height. Empty boxes never
// collide.
bool collides (const juce::Rectangle<float>& box, const std::vector<juce::Rectangle<float>>& obstacles)
{
    for (const auto& o : obstacles)
    {
        const auto grown = o.expanded (2.0f);
        if (box.getWidth() > 0 && box.getHeight() > 0 && grown.getWidth() > 0 && grown.getHeight() > 0
            && box.intersects (grown))
            return true;
    }
    return false;
}

// 'N' and any unknown letter both read as OFF.
juce::String modeName (char mode)
{
    return mode == 'V' ? "VALUE" : mode == 'T' ? "TIME" : mode == 'B' ? "BOTH" : "OFF";
}

bool isTimeMode (char mode) noexcept
{
    return mode == 'T' || mode == 'B';
}
} // namespace

// The width is 4 units of padding on either side plus 7 for each mark: the mode letter, an S for a
// time source and a 1 for first-key retrigger. One mark gives 15 units, two 22 and three 29.
// paintRemapBadges starts 4 units in and steps by 7, so the two must change together. Mode 'N'
// gets a 9 x 9 square around its dot.
juce::Rectangle<float> FenkModMatrix::badgeBox (juce::Point<float> anchor, const MmRemapBadge& b)
{
    if (b.mode == 'N')
        return { anchor.x - 4.5f, anchor.y - 4.5f, 9.0f, 9.0f };
    const int marks = 1 + (b.hasTimeSource ? 1 : 0) + (b.firstKeyRetrig ? 1 : 0);
    const float width = 8.0f + 7.0f * (float) marks;
    return { anchor.x - width / 2.0f, anchor.y - 6.5f, width, 13.0f };
}

// Works in two passes. The first gathers the gauge boxes of all shown wires, the second places the
// badges, so a badge also keeps clear of the gauge of a wire that comes later in the list. Without
// a processor the list is empty.
std::vector<MmBadge> FenkModMatrix::collectBadges() const
{
    std::vector<MmBadge> out;
    if (processor == nullptr)
        return out;
    struct Shown
    {
        int wire;
        juce::Path path;
        float length;
        MmRemapBadge summary;
    };
    std::vector<Shown> shown;
    std::vector<juce::Rectangle<float>> obstacles;
    findShownWire ([&] (int i, const MmWire& w, const WireEnds& ends) {
        auto path = buildWirePath (ends.start, ends.end, ends.endEdge, ends.side);
        // The length and every point taken along the path use the same 0.6 tolerance, so a
        // fraction of this length lands at that fraction of the flattened curve.
        const float length = path.getLength ({}, 0.6f);
        if (depthArcs)
        {
            // Keeps a box free around the middle of the wire for its depth gauge, a wider and
            // lower one when depths show as text. With depthArcs off nothing is reserved and the
            // badges only avoid each other.
            const auto gauge = path.getPointAlongPath (length * (ends.endEdge == 'N' ? 0.55f : 0.5f), {}, 0.6f);
            obstacles.push_back (textOnly ? juce::Rectangle<float> (gauge.x - 15.0f, gauge.y - 7.0f, 30.0f, 14.0f)
                                          : juce::Rectangle<float> (gauge.x - 8.0f, gauge.y - 8.0f, 16.0f, 16.0f));
        }
        // The path is moved away here, so the length and the gauge point have to be taken from it
        // before this.
        shown.push_back ({ i, std::move (path), length, remapBadgeOf (w) });
        return false;
    });

    out.reserve (shown.size());
    for (const auto& s : shown)
    {
        MmBadge badge;
        badge.wire = s.wire;
        badge.summary = s.summary;
        bool placed = false;
        // The first free spot wins. On a wire 200 units long the badge is tried at 144, then 156,
        // then 132 and so on.
        for (const float f : badgeFractions)
        {
            const auto anchor = s.path.getPointAlongPath (s.length * f, {}, 0.6f);
            const auto box = badgeBox (anchor, s.summary);
            if (! collides (box, obstacles))
            {
                badge.anchor = anchor;
                badge.box = box;
                placed = true;
                break;
            }
        }
        // Crowded out everywhere: it still shows, where it would go first.
        if (! placed)
        {
            badge.anchor = s.path.getPointAlongPath (s.length * badgeFractions[0], {}, 0.6f);
            badge.box = badgeBox (badge.anchor, s.summary);
        }
        // A placed badge becomes an obstacle for those after it, even one that was crowded out.
        // Earlier wires therefore get the first choice of spots.
        obstacles.push_back (badge.box);
        out.push_back (badge);
    }
    return out;
}

// Returns the index of the wire, not of the badge, or -1. The search runs backwards because
// painting runs forwards: where two badges overlap, the one drawn on top gets the hit.
int FenkModMatrix::badgeAt (juce::Point<float> p) const
{
    const auto badges = collectBadges();
    for (auto it = badges.rbegin(); it != badges.rend(); ++it)
    {
        // A dot is small: its hit square is 14 x 14.
        const auto area = it->summary.mode == 'N' ? juce::Rectangle<float> (it->anchor.x - 7.0f, it->anchor.y - 7.0f, 14.0f, 14.0f)
                                                  : it->box.expanded (2.0f);
        if (area.contains (p))
            return it->wire;
    }
    return -1;
}

// Indexes the wires and source nodes unchecked, so call it only for a badge that hasTimeSourceLink
// has accepted.
juce::Path FenkModMatrix::timeSourceLinkPath (const MmBadge& badge) const
{
    const int t = wires[(size_t) badge.wire].timeSource;
    const auto& n = sourceNodes[(size_t) t].position;
    // The link leaves the node on the side of its centre line that faces the badge. For a node at
    // x = 100 the centre is 175: a badge at 160 gives 'L' and a start at 137, one at 175 or beyond
    // gives 'R' and a start at 213.
    const char side = badge.anchor.x < n.x + 75.0f ? 'L' : 'R';
    const juce::Point<float> start (n.x + 75.0f + (side == 'L' ? -38.0f : 38.0f), n.y + 32.0f);
    return buildWirePath (start, badge.anchor, 'N', side);
}

// The one test for whether a link exists, shared by painting and hit testing, so a link that is
// hidden can't be hit either. It also proves both indices that timeSourceLinkPath uses.
bool FenkModMatrix::hasTimeSourceLink (const MmBadge& badge) const
{
    if (! layerControl || ! badge.summary.externalTimeSource || badge.wire < 0 || badge.wire >= (int) wires.size())
        return false;
    const int t = wires[(size_t) badge.wire].timeSource;
    return t >= 0 && t < (int) sourceNodes.size() && isNodeShown (t);
}

// Takes the first link passing within 5 units of the point, in list order, and returns the index
// of the wire it belongs to, or -1.
int FenkModMatrix::timeSourceLinkAt (juce::Point<float> p) const
{
    for (const auto& badge : collectBadges())
        if (hasTimeSourceLink (badge) && distanceToPath (timeSourceLinkPath (badge), p) < 5.0f)
            return badge.wire;
    return -1;
}

//==============================================================================
juce::String FenkModMatrix::timeSourceItemLabel (int slot, int ownSlot) const
{
    auto text = modSlotDisplayName (processor, slot).toUpperCase();
    if (slot == ownSlot)
        text << "  (THIS ROUTING'S OWN SOURCE)";
    // The clamp applies to this lookup only and keeps the slot within 0 to 11. Without a processor
    // the slot reads as empty.
    if (processor == nullptr || ! processor->isModSlotActive (juce::jlimit (0, 11, slot)))
        text << "  (EMPTY)";
    return text;
}

juce::String FenkModMatrix::badgeTooltip (int wire) const
{
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return {};
    const auto& w = wires[(size_t) wire];
    const auto b = remapBadgeOf (w);
    auto text = "REMAP " + modeName (b.mode);
    // An empty source outranks the own-source note, as the reader first needs to know that the
    // clock is running instead.
    if (b.hasTimeSource)
        text << ", SOURCE " << modSlotDisplayName (processor, w.timeSource).toUpperCase()
             << (b.timeSourceInactive ? " (EMPTY, CLOCK USED)" : b.timeSourceIsSelf ? " (OWN)" : "");
    if (b.firstKeyRetrig)
        text << ", RETRIG FIRST KEY";
    text << ". Click: REMAP editor. Right-click: menu. ";
    // The hint follows the mode because a drop on a badge that is not yet in a time mode also
    // changes the mode.
    text << (isTimeMode (b.mode) ? "Drop a MOD output: change SOURCE."
                                 : "Drop a MOD output: set TIME SOURCE (switches to TIME).");
    return text;
}

juce::String FenkModMatrix::controlLinkTooltip (int wire) const
{
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return {};
    const auto& w = wires[(size_t) wire];
    const auto name = modSlotDisplayName (processor, w.timeSource).toUpperCase();
    if (w.timeSourceInactive)
        return "TIME SOURCE " + name + " is EMPTY, so the CLOCK runs. Right-click: REMOVE SOURCE.";
    return "TIME SOURCE: " + name + " sets the position on this routing's TIME curve. Right-click: REMOVE SOURCE.";
}

//==============================================================================
juce::PopupMenu FenkModMatrix::buildBadgeMenu (int wire) const
{
    // The item ids are the contract with applyWireMenuResult, which receives whichever one is
    // picked. 0 stands for a dismissed menu, so no item may use it. A bad wire index gives an
    // empty menu.
    juce::PopupMenu menu;
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return menu;
    const auto& w = wires[(size_t) wire];
    const auto b = remapBadgeOf (w);
    const auto cfg = processor->getRouteTimeRemap (w.srcSlot, w.targetIndex);
    // A full pool greys out TIME, BOTH and every slot under TIME SOURCE, even the one in use,
    // which keeps its tick. OFF, VALUE and CLOCK stay available.
    const bool full = processor->isRemapPoolFull();

    juce::PopupMenu remap;
    remap.addItem (1, "OFF", true, b.mode == 'N');
    remap.addItem (2, "VALUE", true, b.mode == 'V');
    remap.addItem (3, "TIME", ! full, b.mode == 'T');
    remap.addItem (4, "BOTH", ! full, b.mode == 'B');
    menu.addSubMenu ("REMAP", remap, true);

    juce::PopupMenu retrig;
    // Two flags make three exclusive choices. firstKey counts only while retrig is on, so with
    // retrig off OFF is ticked whatever firstKey holds.
    retrig.addItem (10, "OFF", true, ! cfg.retrig);
    retrig.addItem (11, "VOICE", true, cfg.retrig && ! cfg.firstKey);
    retrig.addItem (12, "FIRST KEY", true, cfg.retrig && cfg.firstKey);
    menu.addSubMenu ("RETRIG", retrig, isTimeMode (b.mode));

    juce::PopupMenu source;
    // Any stored source outside 0 to 11 means the clock, so -1 and 12 both tick this item.
    const bool clock = cfg.timeSource < 0 || cfg.timeSource > 11;
    source.addItem (40, "CLOCK (SYNC / RATE / RETRIG)", true, clock);
    source.addSeparator();
    for (int s = 0; s < 12; ++s)
    {
        // An empty slot can't be picked unless it is the current source, which would otherwise
        // show as ticked but greyed out. The ids run from 100 for slot 0 to 111 for slot 11.
        const bool current = cfg.timeSource == s;
        source.addItem (100 + s, timeSourceItemLabel (s, w.srcSlot), ! full && (processor->isModSlotActive (s) || current),
                        current);
    }
    menu.addSubMenu ("TIME SOURCE", source, true);

    menu.addItem (20, "BYPASS", true, w.bypassed);
    menu.addItem (22, "OPEN REMAP EDITOR...", onOpenRemapEditor != nullptr, false);
    menu.addItem (25, "COPY REMAP", processor->routeHasRemapData (w.srcSlot, w.targetIndex), false);
    menu.addItem (26, "PASTE REMAP", canPasteRemap (wire), false);
    menu.addSeparator();
    menu.addItem (23, "REMOVE ROUTING", true, false);
    return menu;
}

// An area with no width or height means there is nothing to attach to, and the menu opens at the
// mouse. showControlWireMenu relies on this by passing an empty area.
juce::PopupMenu::Options FenkModMatrix::menuOptionsFor (juce::Rectangle<float> area)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (this);
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        return options.withTargetScreenArea (localAreaToGlobal (area.toNearestInt()));
    return options.withTargetScreenArea (juce::Rectangle<int>().withPosition (juce::Desktop::getMousePosition()));
}

// The wire index must be valid, as it is used unchecked; both callers test it first. The reply
// remembers the routing by slot, axis and target and looks it up again, because the graph may be
// rebuilt while the menu is open and the index then points at another wire. If the routing is
// gone, the choice is dropped.
void FenkModMatrix::showWireScopedMenu (int wire, juce::PopupMenu menu, juce::Rectangle<float> area)
{
    const auto& w = wires[(size_t) wire];
    // The menu can reply after this component has been deleted, so the reply must not capture a
    // bare this.
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, menuOptionsFor (area), [safe, s = w.srcSlot, x = w.xyAxis, t = w.targetIndex] (int id) {
        auto* m = safe.getComponent();
        if (m == nullptr || id == 0)
            return;
        if (const int found = m->findWire (s, x, t); found >= 0)
            m->applyWireMenuResult (found, id);
    });
}

void FenkModMatrix::showBadgeMenuAt (int wire, juce::Rectangle<float> area)
{
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return;
    showWireScopedMenu (wire, buildBadgeMenu (wire), area);
}

void FenkModMatrix::showControlWireMenu (int wire)
{
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return;
    juce::PopupMenu menu;
    // These ids go through the same handler as those of the badge menu, so 22 has to mean the same
    // in both.
    menu.addItem (24, "REMOVE SOURCE (BACK TO CLOCK)", true, false);
    menu.addItem (22, "OPEN REMAP EDITOR...", onOpenRemapEditor != nullptr, false);
    showWireScopedMenu (wire, menu, {});
}

//==============================================================================
std::vector<FenkModMatrix::InspectorRow> FenkModMatrix::wireInspectorRows (int wire) const
{
    std::vector<InspectorRow> rows;
    if (processor == nullptr || wire < 0 || wire >= (int) wires.size())
        return rows;
    const auto& w = wires[(size_t) wire];
    const auto b = remapBadgeOf (w);
    rows.push_back ({ "MODE", modeName (b.mode), false, 0 });
    // Outside the time modes no clock runs for the routing, so MODE is the only row.
    if (! isTimeMode (b.mode))
        return rows;
    const auto cfg = processor->getRouteTimeRemap (w.srcSlot, w.targetIndex);
    const auto name = b.hasTimeSource ? modSlotDisplayName (processor, w.timeSource).toUpperCase() : juce::String();
    juce::String clock;
    // The order of the tests decides what is named: an empty source falls back to the clock, a
    // live source replaces it, then sync comes before the free rate. A sync of 1 over 4 reads
    // "SYNC 1/4", a rate of 0.5 reads "RATE 0.50 S".
    if (b.hasTimeSource && b.timeSourceInactive)
        clock = name + " (EMPTY) > CLOCK";
    else if (b.hasTimeSource)
        clock = "SOURCE " + name;
    else if (cfg.syncOn != 0)
        clock = "SYNC " + juce::String (cfg.syncNum) + "/" + juce::String (cfg.syncDen);
    else
        clock = "RATE " + juce::String (cfg.rate, 2) + " S";
    rows.push_back ({ "CLOCK", clock, false, 0 });
    // The retrigger acts on the clock only: dim while a MOD drives the curve.
    rows.push_back ({ "RETRIG", ! cfg.retrig ? "OFF" : cfg.firstKey ? "FIRST KEY" : "VOICE",
                      b.hasTimeSource && ! b.timeSourceInactive, 0 });
    return rows;
}

//==============================================================================
void FenkModMatrix::paintTimeSourceLinks (juce::Graphics& g, const std::vector<MmBadge>& badges)
{
    // The badges must come from the current wires, since their indices are used directly once
    // hasTimeSourceLink has checked them.
    for (const auto& badge : badges)
    {
        if (! hasTimeSourceLink (badge))
            continue;
        const auto& w = wires[(size_t) badge.wire];
        const bool hovered = hoveredLinkWire == badge.wire;
        // The factors multiply, so the states add up: a hovered link whose source is empty gets
        // 0.95 x 0.4 = 0.38, and if its wire is not lit 0.076, before overlayAlpha.
        float alpha = (hovered ? 0.95f : 0.55f) * (badge.summary.timeSourceInactive ? 0.4f : 1.0f)
                    * (badge.summary.dimmed ? 0.6f : 1.0f) * (isWireLit (badge.wire) ? 1.0f : 0.2f) * overlayAlpha;
        g.setColour (slotColour (w.timeSource).withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        const float pattern[] = { 1.2f, 4.6f };
        juce::Path dashes;
        juce::PathStrokeType (hovered ? 1.6f : 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
            .createDashedStroke (dashes, timeSourceLinkPath (badge), pattern, 2);
        g.fillPath (dashes);
    }
}

void FenkModMatrix::paintRemapBadges (juce::Graphics& g, const std::vector<MmBadge>& badges)
{
    int dropWire = -1;
    // Only a plain connect drag marks a badge as its drop target. A drag from an XY axis can't set
    // a time source, and finishWireDrag ignores it on a badge.
    if (connectDragActive && connectXyAxis < 0)
        dropWire = badgeAt (connectPoint);
    // Scales the alpha the colour already has, while juce::Colour::withAlpha replaces it.
    const auto withAlpha = [] (juce::Colour c, float factor) {
        return c.withAlpha (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * factor));
    };
    const auto font = fenkUiFontFor (this, 9.0f);
    for (const auto& badge : badges)
    {
        const auto& w = wires[(size_t) badge.wire];
        const auto& b = badge.summary;
        const float a = (isWireLit (badge.wire) ? 1.0f : 0.2f) * (b.dimmed ? 0.45f : 1.0f);
        // Bypass outranks mute, and both hide the colour of the source slot.
        const auto c = w.bypassed ? alertRed : w.muted ? juce::Colour (0xFF555555) : slotColour (w.srcSlot);
        const bool hot = badge.wire == hoveredBadgeWire || badge.wire == dropWire;
        // With the remap off there is only a dot, plus a ring when it is hovered or a drop target;
        // everything below is for badges with letters.
        if (b.mode == 'N')
        {
            g.setColour (withAlpha (fenkpalette::dimText, (hot ? 0.95f : 0.5f) * a));
            g.fillEllipse (badge.anchor.x - 2.5f, badge.anchor.y - 2.5f, 5.0f, 5.0f);
            if (hot)
            {
                g.setColour (withAlpha (c, 0.9f * a));
                g.drawEllipse (badge.anchor.x - 5.5f, badge.anchor.y - 5.5f, 11.0f, 11.0f, 1.2f);
            }
            continue;
        }
        const auto box = badge.box;
        g.setColour (skinned ? fenkpalette::shade.withAlpha (0.65f * a) : withAlpha (juce::Colour (0xFF070707), a));
        g.fillRoundedRectangle (box, 3.0f);
        // Rounded to whole alpha steps twice, before and after overlayAlpha: a hot badge on an
        // unlit wire gives 255 x 0.2 = 51, and at an overlayAlpha of 0.5 that becomes 26. The
        // clamp keeps the cast to uint8 from wrapping.
        const int outline = std::min (255, (int) std::lround (std::lround (255.0f * (hot ? 1.0f : 0.7f) * a) * overlayAlpha));
        g.setColour (c.withAlpha ((juce::uint8) std::max (0, outline)));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, hot ? 1.6f : 1.0f);

        g.setFont (font);
        float x = box.getX() + 4.0f;
        // Draws one mark and moves x on by 7, so the order of the calls is the order on the badge.
        // The cells are 8 wide and overlap by one unit.
        const auto letter = [&] (const char* text, juce::Colour colour) {
            g.setColour (graphText (withAlpha (colour, std::min (1.0f, panelAlpha) * a)));
            fenkui::drawText (g, text, juce::Rectangle<float> (x, box.getY(), 8.0f, box.getHeight()).toNearestInt(),
                        juce::Justification::centred, true);
            x += 7.0f;
        };
        letter (b.mode == 'V' ? "V" : b.mode == 'T' ? "T" : "B", fenkpalette::text);
        if (b.hasTimeSource)
        {
            auto sc = slotColour (w.timeSource);
            if (b.timeSourceInactive)
                sc = withAlpha (sc, 0.4f);
            letter ("S", sc);
        }
        if (b.firstKeyRetrig)
            letter ("1", fenkpalette::accentA);

        // A routing timed by its own source gets a small loop at the top right corner, outside the
        // box and so not part of the collision test.
        if (b.timeSourceIsSelf)
        {
            const juce::Point<float> centre (box.getRight() + 1.0f, box.getY() - 2.0f);
            g.setColour (withAlpha (slotColour (w.timeSource), 0.95f * a * overlayAlpha));
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, 4.0f, 4.0f, 0.0f, 0.5f, 5.5f, true);
            g.strokePath (arc, juce::PathStrokeType (1.2f));
            const float end = 5.5f;
            // Angles run clockwise from the top, hence sin for x and minus cos for y. At 5.5
            // radians the arc ends about 2.8 units left of and above the centre, and the tangent
            // points the arrowhead onward along the turn.
            const juce::Point<float> p (centre.x + 4.0f * std::sin (end), centre.y - 4.0f * std::cos (end));
            const juce::Point<float> tangent (std::cos (end), std::sin (end)), radial (std::sin (end), -std::cos (end));
            juce::Path head;
            head.addTriangle (p + tangent * 3.0f, p + radial * 2.2f, p - radial * 2.2f);
            g.fillPath (head);
        }
    }
}
