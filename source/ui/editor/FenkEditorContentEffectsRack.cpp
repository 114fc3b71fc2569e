/*
 * Turns the packed effect order into a row of rack columns and stores each effect's LED and tab
 * rectangles by effect type. Painting, hit testing and modulation target registration then read
 * those rectangles instead of working out positions again. Clicks and drags end in processor calls
 * for bypass or order, after which the rack is repainted or laid out anew. The rack layout has to
 * run before the module layout, because the module layout finishes by registering targets from the
 * tab rectangles. The timer tick and the type callback bring combos, marks and the module panel
 * back in line with the parameters, without sending notifications.
 */
#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkSelectedTabFace.h"
#include "ui/editor/FenkBackdropTiles.h"

#include "fx/FenkFxRackState.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

// The EFFECTS rack row (columns in processing order, LEDs, tabs, rack knobs
// and the FX mix knob), its mouse handling (select, bypass, drag to reorder),
// the layout of the shown module, the FX modulation targets, the type marks
// and the OVERSAMPLE text. Message thread.

namespace
{
namespace sections = fenkeditorsections;

// Distance between the centres of neighbouring columns. Layout, tiles, the drop marker and the
// drag arithmetic all use it, so a drop lands in the column that is drawn.
constexpr int columnPitch = 98;

// Indexed by effect type, not by rack slot, so the order must match fxModules and the bits of the
// bypass mask.
const char* const onTargets[7] = { "fxSat_on",  "fxGrind_on", "fxChorus_on", "fxDelay_on",
                                   "fxReverb_on", "fxSmear_on", "fxRez_on" };
// Runs parallel to the synced[] list in registerFxModTargets: entries 0, 1 and 2 belong to types
// 2, 3 and 5.
const char* const syncMultTargetIds[3] = { "fxChorus_syncmult", "fxDelay_syncmult", "fxSmear_syncmult" };

// The FX-rack target set, by index in the modulation target table: the six
// effects' knobs, their on switches, the REZN8R knobs, the sync multipliers,
// the REZN8R on switch and SC CUT.
bool isFxRackTarget (int t) noexcept
{
    // Both ends of each range are included. registerFxModTargets removes by this test before it
    // adds again, so the ranges have to follow the table if its indices move.
    return (t >= 358 && t <= 403) || (t >= 506 && t <= 511) || (t >= 527 && t <= 548) || (t >= 561 && t <= 565);
}

juce::Colour moduleColour (int fxType) { return fenkpalette::fxColours[juce::jlimit (0, 6, fxType)]; }

// Three bits per slot, with slot 0 in the lowest bits. If the low six bits are 000 010, slot 0
// holds type 2 and slot 1 holds type 0. The field can also hold 7, which is no effect type, so
// callers must check for it.
int orderTypeAt (std::uint32_t word, int slot) noexcept { return (int) ((word >> (3 * slot)) & 7u); }

// Stacks a 14 px caption and a 76 px knob with a 2 px gap, 58 by 92 in all, and shows both.
// Callers hide everything first and let this call bring back what belongs on screen.
void placeCaptioned (FenkEditorContent::CaptionedKnob& k, int x, int y)
{
    k.caption.setBounds (x, y, 58, 14);
    k.knob.setBounds (x, y + 16, 58, 76);
    k.caption.setVisible (true);
    k.knob.setVisible (true);
}
} // namespace

//==============================================================================
// Rack row

void FenkEditorContent::layoutFxRack()
{
    const auto area = laidOut.fxRackArea;
    // With no room for the rack, the empty rectangles stop painting and clicks from finding a tab,
    // and the knobs are hidden because their old bounds would otherwise stay on screen.
    if (area.getWidth() < 1 || area.getHeight() < 1)
    {
        fxView.fxLedRects.fill ({});
        fxView.fxTabRects.fill ({});
        fxView.fxMixCentreX = 0;
        fxMixKnob.knob.setVisible (false);
        fxMixKnob.caption.setVisible (false);
        for (auto& m : fxModules)
        {
            m.rack.knob.setVisible (false);
            m.rack.caption.setVisible (false);
        }
        return;
    }

    // Cleared every pass: an effect missing from a malformed order word then
    // has no tab or LED that could take clicks.
    fxView.fxLedRects.fill ({});
    fxView.fxTabRects.fill ({});
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    // Centre of the first column, half of one seventh of the width in from the left. fxRackTiles,
    // paintFxRack and fxRackMouseDrag repeat this formula, so a change here has to be made there
    // as well.
    const int c0 = x + w / 14;
    const auto font = FenkLookAndFeel::getBaseFont();
    const auto word = processor.fxRackState.orderWord();
    for (auto& m : fxModules)
    {
        m.rack.knob.setVisible (false);
        m.rack.caption.setVisible (false);
    }
    for (int k = 0; k < 7; ++k)
    {
        const int t = orderTypeAt (word, k);
        // An index of 7 would run past the seven effects, so such a slot leaves its column blank.
        if (t == 7)
            continue;
        auto& m = fxModules[(size_t) t];
        // The knob is 58 wide, so starting 29 px left of the column centre centres it.
        const int left = c0 - 29 + columnPitch * k;
        // Width of LED, gap and name together: 8 + 6 + text. The group is centred on the column,
        // so a 46 px name gives e = 60 and starts 30 px left of the centre. The LED and the tab
        // share that left edge.
        const int e = (int) font.getStringWidthFloat (m.name) + 14;
        fxView.fxLedRects[(size_t) t] = { left + 29 - e / 2, y + 9, 8, 8 };
        fxView.fxTabRects[(size_t) t] = { left + 29 - e / 2, y + 6, e, 20 };
        placeCaptioned (m.rack, left, y + 28);
    }
    // Halfway between the right edge of the seventh knob and the right edge of the rack. The
    // seventh column's centre is c0 + 588, and half a knob more gives 617. With x = 0 and w = 980,
    // c0 is 70 and the mix knob's centre is 833.
    fxView.fxMixCentreX = (x + w + c0 + 617) / 2;
    placeCaptioned (fxMixKnob, fxView.fxMixCentreX - 29, y + 28);
}

std::vector<juce::Rectangle<int>> FenkEditorContent::fxRackTiles() const
{
    // One per column of the layout, from above its tab to below its knob's
    // value box, then the mix knob's column up to the rack's right edge;
    // 8 px between them.
    std::vector<juce::Rectangle<int>> tiles;
    const auto area = laidOut.fxRackArea;
    if (area.isEmpty())
        return tiles;
    const int c0 = area.getX() + area.getWidth() / 14;
    // Measured from the bounds that layoutFxRack gave the knobs, so the tiles are right only after
    // that layout has run.
    int bottom = fxMixKnob.knob.getBottom();
    for (const auto& m : fxModules)
        bottom = juce::jmax (bottom, m.rack.knob.getBottom(), m.rack.caption.getBottom());
    const int top = area.getY() + 3;
    const int height = juce::jmax (0, bottom + 3 - top);
    // A column's territory starts half a pitch left of its centre, and 4 px are trimmed from each
    // side. With c0 = 70 the first tile spans 25 to 115 and the second starts at 123.
    for (int k = 0; k < 7; ++k)
        tiles.push_back ({ c0 - 49 + columnPitch * k + 4, top, columnPitch - 8, height });
    const int mixLeft = c0 - 49 + columnPitch * 7 + 4;
    // In a narrow rack the right edge can fall left of this column, so the width is held at zero
    // rather than going negative.
    tiles.push_back ({ mixLeft, top, juce::jmax (0, area.getRight() - 4 - mixLeft), height });
    return tiles;
}

std::vector<juce::Rectangle<int>> FenkEditorContent::fxDetailTiles()
{
    // One panel round every shown control of the module, inside the
    // module's band, so none hangs over the panel's edge.
    const auto area = laidOut.fxModulesArea;
    if (area.isEmpty())
        return {};
    std::vector<FenkBackdropGroup> groups (1);
    auto& u = fxModules[(size_t) juce::jlimit (0, 6, fxView.shownFx)];
    // The rack knob and its caption belong to the module object but sit up in the rack row.
    // Including them would stretch the panel out of its band.
    for (auto* c : u.components())
        if (c != &u.rack.knob && c != &u.rack.caption)
            groups[0].add (*c);
    groups[0].add (rezDisplay);
    return fenkBackdropTiles (groups, {}, 6, 3, area.withX (12).withWidth (getWidth() - 24));
}

void FenkEditorContent::paintFxRack (juce::Graphics& g)
{
    if (laidOut.fxRackArea.isEmpty())
        return;
    const auto font = FenkLookAndFeel::getBaseFont();
    g.setFont (font);
    const float alphaScale = panelAlpha();
    auto scaled = [alphaScale] (juce::Colour c) { return fenkScaleAlpha (c, alphaScale); };
    // One bit per effect type rather than per slot, so reordering leaves the mask alone. A mask of
    // binary 101 means types 0 and 2 are bypassed.
    const auto mask = processor.fxRackState.bypassMask();
    for (int t = 0; t < 7; ++t)
    {
        // An empty rectangle means that the order word gave this type no column.
        const auto r = fxView.fxLedRects[(size_t) t];
        if (r.isEmpty())
            continue;
        const bool bypassed = ((mask >> t) & 1u) != 0;
        const bool dragged = fxView.fxDragging && fxView.fxPressedTab == t;
        if (dragged)
        {
            g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 0x59)));
            g.fillRect (r.expanded (5));
        }
        if (t == fxView.shownFx)
        {
            // Drawn before the LED and the name so that both stay on top of the face.
            fenkPaintSelectedTabFace (g, fxView.fxTabRects[(size_t) t], alphaScale);   // the module shown below
        }
        // On: lit in the module's colour. Off: an unlit socket, dark inside a
        // grey ring, so that it never reads as a dim light.
        if (bypassed)
        {
            g.setColour (scaled (fenkpalette::deepPanel));
            g.fillRect (r);
            g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0xB3)));
            g.drawRect (r, 1);
        }
        else
        {
            g.setColour (scaled (moduleColour (t)));
            g.fillRect (r);
        }
        if (t == fxView.shownFx)
        {
            g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 0xBF)));
            g.drawRect (r.toFloat(), dragged ? 2.4f : 1.6f);
        }
        g.setColour (scaled (bypassed ? fenkpalette::dimText.withAlpha ((juce::uint8) 0x99) : fenkpalette::text));
        fenkui::drawText (g, fxModules[(size_t) t].name, r.getRight() + 6, r.getY() - 3, 90, r.getHeight() + 6,
                    juce::Justification::centredLeft, true);
    }
    if (fxView.fxDragging && fxView.fxDropSlot >= 0)
    {
        // Where the dragged effect would land.
        const int c0 = laidOut.fxRackArea.getX() + laidOut.fxRackArea.getWidth() / 14;
        g.setColour (scaled (fenkpalette::highlight.withAlpha ((juce::uint8) 0x80)));
        // The marker sits on the left boundary of the slot's territory, half a pitch before the
        // column centre: slot 3 puts it at c0 + 245.
        g.fillRect (c0 - 49 + columnPitch * fxView.fxDropSlot, laidOut.fxRackArea.getY() + 4, 2, 24);
    }
    if (fxView.fxMixCentreX > 0)
    {
        g.setColour (scaled (fenkpalette::text));
        fenkui::drawText (g, "EFFECTS", fxView.fxMixCentreX - 45, laidOut.fxRackArea.getY() + 6, 90, 14, juce::Justification::centred, false);
    }
}

void FenkEditorContent::selectFxModule (int fxType)
{
    fxView.shownFx = juce::jlimit (0, 6, fxType);
    // -2 equals neither a combo index nor the -1 used for modules without a type combo, so the
    // next refreshEffectsTick sees a change and lays the panel out once more.
    fxView.fxLastSeenType = -2;
    layoutFxModules();
    repaint (laidOut.fxRackArea);
}

//==============================================================================
// Module panel

void FenkEditorContent::layoutFxModules()
{
    // Everything is hidden first and only the controls in use are shown again below. The rack
    // knobs are left alone while the section is open, since layoutFxRack decides on them, but a
    // collapsed section hides them too.
    const bool collapsed = sectionView.sectionCollapsed[(size_t) sections::effects];
    for (auto& m : fxModules)
        for (auto* c : m.components())
            if (c != &m.rack.knob && c != &m.rack.caption)
                c->setVisible (false);
            else if (collapsed)
                c->setVisible (false);
    rezDisplay.setVisible (false);
    if (collapsed || laidOut.fxModulesArea.isEmpty())
        return;

    auto& u = fxModules[(size_t) juce::jlimit (0, 6, fxView.shownFx)];
    if (u.isRez)
        layoutRezPanel();
    else
    {
        const int x = laidOut.fxModulesArea.getX(), y = laidOut.fxModulesArea.getY();
        // Picks which knob group is shown. A module without a type combo uses 0, which matters for
        // the extra combo's test further down.
        const int sel = u.hasTypeCombo ? u.typeCombo.getSelectedItemIndex() : 0;
        const int top = y + 15;
        if (u.hasTypeCombo)
        {
            u.typeLabel.setBounds (x + 22, top, 100, 14);
            u.typeCombo.setBounds (x + 34, y + 30, 76, 22);
            u.typeLabel.setVisible (true);
            u.typeCombo.setVisible (true);
        }
        // Running left edge of the next control. The first 136 px are kept for the type combo and
        // the controls stacked under it.
        int col = x + 136;
        for (int i = 0; i < u.knobCount; ++i)
        {
            // Group -1 is shown for each type, other groups only while their type is selected. A
            // skipped knob does not advance col, so the visible ones close up without gaps.
            const int group = u.knobGroup[(size_t) i];
            if (! (group == -1 || (u.hasTypeCombo && group == sel)))
                continue;
            placeCaptioned (u.knobs[(size_t) i], col, top);
            // The sync controls stand right of their knob and end at col + 202, so this knob takes
            // three ordinary steps of 72. If the second of three knobs is the synced one, they
            // start at x + 136, x + 208 and x + 424.
            if (u.hasSync && i == u.syncKnobIndex)
            {
                u.syncOnButton.setBounds (col + 72, top + 16, 24, 24);
                u.syncNumerator.setBounds (col + 106, top + 16, 38, 24);
                u.slashLabel.setBounds (col + 144, top + 16, 20, 24);
                u.syncDenominator.setBounds (col + 164, top + 16, 38, 24);
                for (juce::Component* c : std::initializer_list<juce::Component*> {
                         &u.syncOnButton, &u.syncNumerator, &u.slashLabel, &u.syncDenominator })
                    c->setVisible (true);
                col += 216;
            }
            else
                col += 72;
        }
        if (u.hasExtraCombo && sel == u.extraGroup)
        {
            u.extraLabel.setBounds (col, top, 60, 14);
            u.extraCombo.setBounds (col, y + 30, 60, 22);
            u.extraLabel.setVisible (true);
            u.extraCombo.setVisible (true);
            col += 74;
        }
        if (u.togglePresent[0])
        {
            u.toggles[0].setBounds (col, y + 58, 60, 22);
            u.toggles[0].setVisible (true);
        }
        // The left-hand stack depends on what shares it. Under a type combo, which ends at y + 52,
        // the toggle starts at y + 59 if a poly button must fit 29 px below it, otherwise at y +
        // 72. With no combo above, it moves up to y + 50.
        const int y1 = u.hasTypeCombo ? (u.hasPoly ? y + 59 : y + 72) : y + 50;
        if (u.togglePresent[1])
        {
            u.toggles[1].setBounds (x + 34, y1, 76, 22);
            u.toggles[1].setVisible (true);
        }
        if (u.hasOversample)
        {
            // Positioned from the first toggle's bounds, so this has to stay after the block that
            // places that toggle.
            const auto s = u.toggles[0].getBounds();
            u.oversampleButton.setBounds (s.getRight() + 10, s.getY(), s.getWidth(), s.getHeight());
            u.oversampleLabel.setBounds (s.getRight() + 10, s.getY() - 15, s.getWidth(), 14);
            u.oversampleButton.setVisible (true);
            u.oversampleLabel.setVisible (true);
        }
        if (u.hasPoly)
        {
            u.polyButton.setBounds (x + 34, y1 + 29, 76, 22);
            u.polyButton.setVisible (true);
        }
    }

    // The look-and-feel draws combos and buttons by these tags.
    for (auto& m : fxModules)
        for (auto* c : m.components())
        {
            // A control with no width has not been laid out yet, and its tag could not be chosen
            // because combos are tagged by width.
            if (c->getWidth() <= 0)
                continue;
            if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            {
                const int w = box->getWidth();
                // The width picks the skin: a 76 px type combo becomes "fxtype", a 60 px combo
                // "fxtoggle", and 90 px or more "fxcombo".
                box->getProperties().set ("winSkin", w >= 90 ? "fxcombo" : (w >= 70 ? "fxtype" : "fxtoggle"));
            }
            else if (dynamic_cast<juce::TextButton*> (c) != nullptr && c != &m.syncOnButton)
                c->getProperties().set ("winSkin", "fxtoggle");
        }

    // Comes last because registration reads the bounds and visibility set above.
    registerFxModTargets();
}

//==============================================================================
// Modulation targets

void FenkEditorContent::registerFxModTargets()
{
    // Lives until the function returns, so it spans both the removal and the adding that follows.
    FenkModOverlay::TargetDiffScope diff (modOverlay);
    modOverlay.unregisterTargets ([] (int t) { return isFxRackTarget (t); });
    fxView.fxOnIndicatorRects.fill ({});
    // The old targets and indicator rectangles are already gone at this point, so a collapsed
    // section ends up with none.
    if (sectionView.sectionCollapsed[(size_t) sections::effects])
        return;

    // Goes through the knobs of all modules, not only those of the shown one.
    for (auto& m : fxModules)
    {
        addModTarget (modOverlay, m.rack.knob, m.rackParamId);
        for (int i = 0; i < m.knobCount; ++i)
            addModTarget (modOverlay, m.knobs[(size_t) i].knob, m.knobParamIds[(size_t) i]);
    }
    addModTarget (modOverlay, fxMixKnob.knob, "fxmix");

    for (int t = 0; t < 7; ++t)
    {
        const auto r = fxView.fxTabRects[(size_t) t];
        const int target = modTargetIndexOf (onTargets[t]);
        if (r.isEmpty() || target < 0)
            continue;
        // An 8 px strip across the tab's top edge, centred and at least 40 px wide. A 30 px tab at
        // x = 100 gets a strip from 95 to 135.
        const int w = juce::jmax (r.getWidth(), 40);
        const juce::Rectangle<int> indicator (r.getX() + r.getWidth() / 2 - w / 2, r.getY() - 6, w, 8);
        fxView.fxOnIndicatorRects[(size_t) t] = indicator;
        auto hit = r;
        // The hit area leaves out the LED, which has its own clicks. For a tab from 100 to 160
        // whose LED ends at 108, it runs from 111 to 160. The jmin keeps the left side from
        // passing the right.
        const auto led = fxView.fxLedRects[(size_t) t];
        if (! led.isEmpty())
            hit = hit.withLeft (juce::jmin (r.getRight(), led.getRight() + 3));
        modOverlay.addTarget (target, indicator, true, false, hit);
    }

    const int synced[3] = { 2, 3, 5 };
    for (int j = 0; j < 3; ++j)
    {
        auto& m = fxModules[(size_t) synced[j]];
        // layoutFxModules shows the sync fields of the shown module only, so visibility is what
        // keeps out the bounds that hidden modules still hold.
        if (! m.hasSync || ! m.syncNumerator.isVisible() || ! m.syncDenominator.isVisible())
            continue;
        // The union also covers the slash between the two fields: 38 + 20 + 38 = 96 px, with the
        // indicator inset 4 px at each end.
        const auto u = m.syncNumerator.getBounds().getUnion (m.syncDenominator.getBounds());
        const int target = modTargetIndexOf (syncMultTargetIds[j]);
        if (target < 0 || u.isEmpty())
            continue;
        modOverlay.addTarget (target, { u.getX() + 4, u.getY() - 6, u.getWidth() - 8, 8 }, true, false, u);
    }
}

//==============================================================================
// Type marks and OVERSAMPLE

void FenkEditorContent::refreshFxTypeMarks()
{
    for (auto& m : fxModules)
    {
        if (! m.hasTypeCombo)
            continue;
        // The last array element is reserved for the current type, so of the 33 elements at most
        // 32 can hold counts.
        const int types = juce::jmin (m.typeNames.size(), (int) m.typeMarkShown.size() - 1);
        // The pointer is kept after the first successful lookup, and a failed lookup is tried
        // again on the next call.
        if (m.typeRaw == nullptr)
            m.typeRaw = processor.parameters.getRawParameterValue (m.typeParamId);
        int cur = m.typeRaw != nullptr ? juce::jlimit (0, juce::jmax (0, types - 1), juce::roundToInt (m.typeRaw->load()))
                                       : m.typeCombo.getSelectedItemIndex();
        // A combo with nothing selected reports -1, which must not reach the comparisons or the
        // selection below.
        cur = juce::jmax (0, cur);

        // Counts per type, then the type: compared with what is shown.
        std::array<int, 33> counts {};
        bool any = false;
        for (int i = 0; i < types; ++i)
        {
            // The current type counts as zero, because its own knobs are the active ones and carry
            // no dormant mark.
            counts[(size_t) i] = i == cur ? 0 : countDormantRoutesForChoice (processor, m.typeParamId, i);
            any = any || counts[(size_t) i] > 0;
        }
        counts.back() = cur;
        // Runs from the refresh timer, so unchanged marks leave here without touching the combo.
        // The flag forces the first pass, when the stored array could match by chance.
        if (m.typeMarksShown && counts == m.typeMarkShown)
            continue;
        m.typeMarkShown = counts;
        m.typeMarksShown = true;

        // Item ids start at 1 while type indices start at 0.
        for (int i = 0; i < types; ++i)
            m.typeCombo.changeItemText (i + 1, m.typeNames[i] + (counts[(size_t) i] > 0 ? "  *" : ""));
        // changeItemText alters only the list entry. Selecting the item again also renews the text
        // in the closed box, and without a notification this does not count as a user's choice.
        m.typeCombo.setSelectedItemIndex (cur, juce::dontSendNotification);
        m.typeLabel.setText (m.labelBaseText + (any ? " *" : ""), juce::dontSendNotification);

        // The plain tooltip is saved once, before the first overwrite. Reading it back later would
        // append the dormant notes to themselves.
        if (! m.typeBaseHelpTaken)
        {
            m.typeBaseHelp = m.typeCombo.getTooltip();
            m.typeBaseHelpTaken = true;
        }
        juce::String help = m.typeBaseHelp;
        if (any)
        {
            // Counts of 1 and 3 on types named A and B give "1 MOD ON A KNOBS (DORMANT), 3 MODS ON
            // B KNOBS (DORMANT)."
            juce::StringArray parts;
            for (int i = 0; i < types; ++i)
                if (const int n = counts[(size_t) i]; n > 0)
                    parts.add (juce::String (n) + (n == 1 ? " MOD ON " : " MODS ON ") + m.typeNames[i].toUpperCase()
                               + " KNOBS (DORMANT)");
            help << "  " << parts.joinIntoString (", ") << ".";
        }
        m.typeCombo.setTooltip (help);
    }
}

void FenkEditorContent::refreshOversampleButton()
{
    auto& m = fxModules[0];
    if (! m.hasOversample)
        return;
    auto* raw = processor.parameters.getRawParameterValue ("fxSat_os");
    const int v = juce::jlimit (0, 2, raw != nullptr ? (int) raw->load() : 0);
    // Stores the value before clamping, because refreshEffectsTick compares against the unclamped
    // parameter. A raw 3 would show "4X" yet be stored as 3; storing the clamped 2 would cause a
    // refresh on every tick.
    fxView.fxLastOsValue = raw != nullptr ? (int) raw->load() : 0;
    static const char* const texts[3] = { "OFF", "2X", "4X" };
    m.oversampleButton.setButtonText (texts[v]);
    m.oversampleButton.setToggleState (v > 0, juce::dontSendNotification);
}

//==============================================================================
// The type watcher's callback (message thread, posted by the watcher after
// any watched type parameter changed, from whatever thread changed it). The
// combos' own attachments follow later on their own async update; the
// watcher does not wait for them, so the panels re-lay from the parameters.

void FenkEditorContent::refreshFxTypes()
{
    for (auto& m : fxModules)
    {
        const int items = m.typeCombo.getNumItems();
        if (! m.hasTypeCombo || items <= 0)
            continue;
        auto* raw = processor.parameters.getRawParameterValue (m.typeParamId);
        if (raw == nullptr)
            continue;
        const float value = raw->load();
        // A value that is not finite cannot be rounded to a meaningful index, so it falls back to
        // the first type.
        const int index = std::isfinite (value) ? juce::jlimit (0, items - 1, juce::roundToInt (value)) : 0;
        if (index != m.typeCombo.getSelectedItemIndex())
            m.typeCombo.setSelectedItemIndex (index, juce::dontSendNotification);
    }
    if (! sectionView.sectionCollapsed[(size_t) sections::effects])
    {
        const auto& u = fxModules[(size_t) juce::jlimit (0, 6, fxView.shownFx)];
        // Recorded before the layout so that the next tick finds no difference and does not repeat
        // the work.
        fxView.fxLastSeenType = u.hasTypeCombo ? u.typeCombo.getSelectedItemIndex() : -1;
        layoutFxModules();
        repaint (laidOut.fxModulesArea);
    }
    refreshRezDisplay (false);
    arrangeFilterPanels();
    modOverlay.repaint();
}

//==============================================================================
// The refresh timer's EFFECTS work

void FenkEditorContent::refreshEffectsTick (bool animationPaused)
{
    if (stateGate.isOpen())   // types and routes are parameters and tree
        refreshFxTypeMarks();
    if (auto* raw = processor.paramCache.get (FenkParamCache::fxSat_os); raw != nullptr && (int) raw->load() != fxView.fxLastOsValue)
        refreshOversampleButton();

    if (! sectionView.sectionCollapsed[(size_t) sections::effects])
    {
        const auto& u = fxModules[(size_t) juce::jlimit (0, 6, fxView.shownFx)];
        const int type = u.hasTypeCombo ? u.typeCombo.getSelectedItemIndex() : -1;
        // Catches a type picked in the combo as well as the -2 left by selectFxModule. The layout
        // also renews the modulation targets, since other knobs may now be showing.
        if (type != fxView.fxLastSeenType)
        {
            fxView.fxLastSeenType = type;
            layoutFxModules();
        }
        if (u.isRez)
        {
            const int flag = otherRezPagesModulated() ? 1 : 0;
            // Repaints only when the answer flips, not on each tick.
            if (flag != rezView.rezOtherPagesFlag)
            {
                rezView.rezOtherPagesFlag = flag;
                repaint (laidOut.fxModulesArea);
            }
        }
    }
    refreshRezDisplay (animationPaused);
}

//==============================================================================
// Rack mouse

void FenkEditorContent::toggleFxBypass (int fxType)
{
    // Guards the shift and the array index below, since both need a type from 0 to 6.
    if (fxType < 0 || fxType > 6)
        return;
    const bool bypassed = ((processor.fxRackState.bypassMask() >> fxType) & 1u) != 0;
    processor.beginUndoStep (&processor.undoManager, "Toggle " + fxModules[(size_t) fxType].name + " bypass");
    processor.setFxBypass (fxType, ! bypassed, &processor.undoManager);
    processor.endUndoStep (&processor.undoManager);
    repaint (laidOut.fxRackArea);
}

// Removes the effect and inserts it so that targetSlot is its final position. In 0 1 2 3 4 5 6,
// moving type 1 to slot 3 first leaves 0 2 3 4 5 6 and then gives 0 2 3 1 4 5 6. A type absent
// from the order or a negative slot changes nothing.
void FenkEditorContent::commitFxReorder (int fxType, int targetSlot)
{
    auto order = fenkfx::FxRackState::unpackOrder (processor.fxRackState.orderWord());
    std::vector<int> list (order.begin(), order.end());
    const auto found = std::find (list.begin(), list.end(), fxType);
    if (found == list.end() || targetSlot < 0)
        return;
    list.erase (found);
    // The list is one shorter after the erase, so the last slot means appending at the end.
    list.insert (list.begin() + juce::jmin ((int) list.size(), targetSlot), fxType);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = list[i];
    processor.beginUndoStep (&processor.undoManager, "Reorder " + fxModules[(size_t) fxType].name);
    processor.setFxOrder (order, &processor.undoManager);
    processor.endUndoStep (&processor.undoManager);
    // The rack goes first: the module layout registers targets from the tab rectangles that this
    // call moves.
    layoutFxRack();
    layoutFxModules();
    repaint (laidOut.fxRackArea);
}

// Starts the press, drag and release sequence. A plain press selects the effect at once and arms a
// possible drag; a popup click never arms one. The result tells the caller whether the click
// landed on a tab.
bool FenkEditorContent::fxRackMouseDown (const juce::MouseEvent& e)
{
    if (laidOut.fxRackArea.isEmpty())
        return false;
    const auto p = e.getPosition();
    for (int t = 0; t < 7; ++t)
    {
        if (! fxView.fxTabRects[(size_t) t].contains (p))
            continue;
        if (e.mods.isPopupMenu())
        {
            // The 3 px margin helps only inside the tab, because the tab test above has already
            // passed.
            if (fxView.fxLedRects[(size_t) t].expanded (3).contains (p))
            {
                if (e.mods.isShiftDown())
                {
                    if (const int target = modTargetIndexOf (onTargets[t]); target >= 0)
                        modOverlay.showAssignToMenu (target);
                }
                else
                    toggleFxBypass (t);
            }
            // A popup click elsewhere on the tab is still consumed, without selecting the effect.
            return true;
        }
        // Remembers the type, not the slot. The drop slot stays at -1 until the pointer has moved
        // far enough to count as a drag.
        fxView.fxPressedTab = t;
        fxView.fxDragging = false;
        fxView.fxPressX = e.position.x;
        fxView.fxDropSlot = -1;
        selectFxModule (t);
        return true;
    }
    return false;
}

bool FenkEditorContent::fxRackMouseDrag (const juce::MouseEvent& e)
{
    if (fxView.fxPressedTab < 0 || laidOut.fxRackArea.isEmpty())
        return false;
    // Movement under 5 px is still a click, so a slightly shaky press does not reorder. Once
    // dragging has begun the test no longer applies, even if the pointer returns to its start.
    if (! fxView.fxDragging && std::abs (e.position.x - fxView.fxPressX) < 5.0f)
        return true;
    fxView.fxDragging = true;
    const int c0 = laidOut.fxRackArea.getX() + laidOut.fxRackArea.getWidth() / 14;
    // Rounds to the nearest column centre and clamps at the ends. With c0 = 70, x = 300 gives 2.35
    // and slot 2, while x = 315 gives exactly 2.5 and slot 3, the same boundary at which the
    // marker is drawn.
    const int slot = juce::jlimit (0, 6, (int) std::floor ((e.position.x - (float) c0) / (float) columnPitch + 0.5f));
    if (slot != fxView.fxDropSlot)
    {
        fxView.fxDropSlot = slot;
        repaint (laidOut.fxRackArea);
    }
    return true;
}

bool FenkEditorContent::fxRackMouseUp (const juce::MouseEvent&)
{
    if (fxView.fxPressedTab < 0)
        return false;
    // The state is copied and cleared before the commit, so the layout and repaint that follow no
    // longer see a drag in progress.
    const int type = fxView.fxPressedTab, slot = fxView.fxDropSlot;
    const bool moved = fxView.fxDragging;
    fxView.fxPressedTab = -1;
    fxView.fxDragging = false;
    fxView.fxDropSlot = -1;
    // Without a drag nothing is left to do but repaint, as the press has already selected the
    // module.
    if (moved)
        commitFxReorder (type, slot);
    repaint (laidOut.fxRackArea);
    return true;
}

// Toggles bypass from anywhere on the tab, not just the LED. Popup clicks are refused because
// fxRackMouseDown already handles each of them, and a double one would toggle once too often.
bool FenkEditorContent::fxRackDoubleClick (const juce::MouseEvent& e)
{
    if (laidOut.fxRackArea.isEmpty() || e.mods.isPopupMenu())
        return false;
    for (int t = 0; t < 7; ++t)
        if (fxView.fxTabRects[(size_t) t].contains (e.getPosition()))
        {
            toggleFxBypass (t);
            return true;
        }
    return false;
}
