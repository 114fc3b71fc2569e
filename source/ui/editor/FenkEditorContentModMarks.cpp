// FenkEditorContent: the MOD marks of collapsed section headers and the
// registration of knobs as modulation targets.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/editor/FenkModTargetGeometry.h"

#include <cmath>

namespace
{
namespace sections = fenkeditorsections;

// Goes by the section text of the parameter's label, with the id settling two cases where one
// label covers two headers: CONTROLS sends "keytrack" to the filter section, and BODY sends ids
// starting with "hb_" to controls and the rest to filter. A text that matches none of the branches
// gives -1, which refreshModMarks() takes as "no header to mark".
int sectionOfTargetId (const juce::String& id)
{
    const auto label = lookupParamLabel (id);
    // Tested first, so a modulation slot's own parameter lands in the modulation section whatever
    // its label's section text says.
    if (label.isModSlotParam)
        return sections::modulation;
    const auto& s = label.section;
    if (s == "ENGINE A" || s == "ENGINE B")
        return sections::engines;
    if (s == "CONTROLS")
        return id == "keytrack" ? sections::filter : sections::controls;
    if (s == "BODY")
        return id.startsWith ("hb_") ? sections::controls : sections::filter;
    if (s == "PLAY")
        return sections::play;
    if (s == "FM")
        return sections::fm;
    if (s == "AMP ENV")
        return sections::ampEnv;
    if (s == "FILTER")
        return sections::filter;
    if (s == "EFFECTS")
        return sections::effects;
    if (s == "POST")
        return sections::post;
    return -1;
}
} // namespace

// Looks up a table that is filled on the first call, so the string comparisons of
// sectionOfTargetId() are not repeated for each slot and target that refreshModMarks() visits. An
// index outside the table gives -1, the same answer as for a target without a section.
int FenkEditorContent::sectionOfModTarget (int targetIndex)
{
    if (! modMarks.targetSectionsBuilt)
    {
        // Entries past modTargetCount() keep this -1 when the table is larger than the target
        // list. The entries are signed 8-bit so that -1 can be stored.
        modMarks.targetSections.fill (-1);
        const int n = juce::jmin (modTargetCount(), (int) modMarks.targetSections.size());
        for (int i = 0; i < n; ++i)
            modMarks.targetSections[(size_t) i] = (std::int8_t) sectionOfTargetId (modTargetIdAt (i));
        modMarks.targetSectionsBuilt = true;
    }
    if (targetIndex < 0 || targetIndex >= (int) modMarks.targetSections.size())
        return -1;
    return modMarks.targetSections[(size_t) targetIndex];
}

// Gathers two bit masks per section, one bit per MOD slot: slotMasks for slots with a route into
// the section, liveMasks for those with at least one route that is neither bypassed nor dormant.
// They are compared with the stored masks, and a header is repainted where something changed. With
// the show-all button off the masks stay zero, which clears the marks.
void FenkEditorContent::refreshModMarks()
{
    const bool showAll = showAllButton.getToggleState();
    std::array<std::uint16_t, sections::count> slotMasks {}, liveMasks {};

    if (showAll)
    {
        const bool filter2On = processor.isFilter2Active();
        const int targets = modTargetCount();
        for (int j = 0; j < 12; ++j)
        {
            if (! processor.isModSlotActive (j))
                continue;
            for (int m = 0; m < targets; ++m)
            {
                // While filter 2 is off its targets leave no mark at all, not even a dimmed one.
                if (! filter2On && fenkmodtargets::isFilter2ModTarget (m))
                    continue;
                // Depths from -0.001 to 0.001 count as no route; a negative depth beyond that gets
                // a mark like a positive one.
                if (std::abs (processor.getModDepth (j, m)) <= 0.001f)
                    continue;
                const int s = sectionOfModTarget (m);
                if (s < 0)
                    continue;
                // Slot 0 is bit 0x001 and slot 11 is 0x800, so the twelve slots fit a 16-bit mask.
                const auto bit = (std::uint16_t) (1u << j);
                slotMasks[(size_t) s] |= bit;
                // One live route is enough to draw the slot's mark at full strength, however many
                // dimmed ones share the section.
                if (! processor.isRouteBypassed (j, m) && ! isModTargetDormant (processor, m))
                    liveMasks[(size_t) s] |= bit;
            }
        }
    }

    // Must be read before modMarksShown is overwritten. It forces every section through the update
    // when the button flips, even where the masks are equal.
    const bool showChanged = showAll != modMarks.modMarksShown;
    modMarks.modMarksShown = showAll;
    for (int s = 0; s < sections::count; ++s)
    {
        if (! showChanged && slotMasks[(size_t) s] == modMarks.modMarkSlotMasks[(size_t) s]
            && liveMasks[(size_t) s] == modMarks.modMarkLiveMasks[(size_t) s])
            continue;
        // Stored for expanded sections too, so paintModMarks() has current masks once the section
        // collapses.
        modMarks.modMarkSlotMasks[(size_t) s] = slotMasks[(size_t) s];
        modMarks.modMarkLiveMasks[(size_t) s] = liveMasks[(size_t) s];
        const auto& h = laidOut.sectionHeaderRects[(size_t) s];
        if (sectionView.sectionCollapsed[(size_t) s] && ! h.isEmpty())
        {
            // Clips the strip to the component: a header at y = -10 with height 24 repaints 0 to
            // 14. A header wholly outside gives bottom <= top and is skipped.
            const int top = juce::jmax (h.getY(), 0);
            const int bottom = juce::jmin (getHeight(), h.getBottom());
            if (bottom > top)
                repaint (0, top, getWidth(), bottom - top);
        }
    }
}

// Spreads twelve upright bars to the left of the header's content. The pitch shrinks with the
// header's x and is capped at 5: x = 40 gives 46 / 11 = 4.18 and bars 2 wide, x = 20 gives 26 / 11
// = 2.36 and bars 1 wide.
juce::Rectangle<float> FenkEditorContent::modMarkRect (int section, int slot) const
{
    if (section < 0 || section >= sections::count)
        return {};
    const auto& h = laidOut.sectionHeaderRects[(size_t) section];
    const float pitch = juce::jmin (5.0f, (float) (h.getX() + 12 - 3 - 2 - 1) / 11.0f);
    const float barWidth = pitch >= 4.0f ? 2.0f : 1.0f;
    const int d = juce::roundToInt (0.6f * (float) h.getHeight());
    // Rounds to a whole pixel so the thin bars stay sharp: slot 3 at pitch 4.18 gives floor
    // (14.04) = 14.
    const float left = std::floor ((float) slot * pitch + 1.0f + 0.5f);
    // Centres the bar on the header: y = 100 and height 24 give d = 14 and top = 100 + 12 - 7 =
    // 105.
    const int top = h.getY() + h.getHeight() / 2 - d / 2;
    return { left, (float) top, barWidth, (float) d };
}

// Draws from the masks that refreshModMarks() stored and does not look at the routes, so a route
// edit shows here after the next refresh.
void FenkEditorContent::paintModMarks (juce::Graphics& g, int section)
{
    if (! modMarks.modMarksShown || section < 0 || section >= sections::count || ! sectionView.sectionCollapsed[(size_t) section]
        || modMarks.modMarkSlotMasks[(size_t) section] == 0)
        return;
    const float skinAlpha = panelAlpha();
    for (int j = 0; j < 12; ++j)
    {
        const auto bit = (std::uint16_t) (1u << j);
        if ((modMarks.modMarkSlotMasks[(size_t) section] & bit) == 0)
            continue;
        const auto colour = modSlotColours[(size_t) j];
        int alpha = juce::jmin (255, (int) std::lround ((double) colour.getAlpha() * skinAlpha));
        // A bypassed or dormant route: 30 %, halves rounded up (255 -> 77).
        if ((modMarks.modMarkLiveMasks[(size_t) section] & bit) == 0)
            alpha = juce::jmin (255, (alpha * 3 + 5) / 10);
        g.setColour (colour.withAlpha ((juce::uint8) alpha));
        g.fillRect (modMarkRect (section, j));
    }
}

// Registers a rotary knob with the overlay. An id that is no modulation target and a hidden knob
// are passed over silently, so callers need not check first.
void FenkEditorContent::addModTarget (FenkModOverlay& overlay, juce::Slider& knob, const juce::String& paramId)
{
    const int index = modTargetIndexOf (paramId);
    if (index < 0 || ! knob.isVisible())
        return;

    auto square = fenkKnobRotaryArea (knob);
    auto textBox = fenkKnobTextArea (knob);

    // The entries are in the overlay's coordinates; an overlay that covers
    // the knob's parent from (0, 0) gets them unchanged.
    auto* parent = knob.getParentComponent();
    // The general case: the parent sits elsewhere in the same window, so the areas are mapped
    // through the component tree. The top-level comparison keeps out a knob that does not share a
    // window with the overlay.
    if (parent != nullptr && parent != &overlay && parent != overlay.getParentComponent()
        && parent->getTopLevelComponent() == overlay.getTopLevelComponent())
    {
        square = overlay.getLocalArea (parent, square);
        if (! textBox.isEmpty())
            textBox = overlay.getLocalArea (parent, textBox);
    }
    else if (parent != nullptr && parent == overlay.getParentComponent() && overlay.getPosition() != juce::Point<int>())
    {
        // Parent and overlay origin differ by the overlay's position alone: a knob area at (50,
        // 40) under an overlay at (10, 5) becomes (40, 35).
        square -= overlay.getPosition();
        if (! textBox.isEmpty())
            textBox -= overlay.getPosition();
    }
    overlay.addTarget (index, square, false, false, {}, textBox);
}

// Walks the component tree below root and registers the sliders that carry a "midiParam" property.
// A hidden child ends the walk there, so nothing inside it becomes a target; the overlay itself is
// skipped as well.
void FenkEditorContent::addBoundSliderTargets (FenkModOverlay& overlay, juce::Component& root)
{
    static const juce::Identifier midiParam ("midiParam");
    for (auto* child : root.getChildren())
    {
        if (child == &overlay || ! child->isVisible())
            continue;
        auto* slider = dynamic_cast<juce::Slider*> (child);
        const auto id = slider != nullptr ? slider->getProperties()[midiParam].toString() : juce::String();
        // Containers, and sliders without a bound id, are searched for bound sliders inside them.
        if (slider == nullptr || id.isEmpty())
        {
            addBoundSliderTargets (overlay, *child);
            continue;
        }
        if (slider->isRotary())
        {
            addModTarget (overlay, *slider, id);
            continue;
        }
        const int index = modTargetIndexOf (id);
        if (index < 0)
            continue;
        // A linear slider offers its whole bounds as the target, converted from its parent's
        // coordinates; the flag tells the overlay which way the track runs.
        const bool vertical = slider->getSliderStyle() == juce::Slider::LinearVertical
                           || slider->getSliderStyle() == juce::Slider::LinearBarVertical;
        overlay.addTarget (index, overlay.getLocalArea (slider->getParentComponent(), slider->getBounds()), true,
                           vertical);
    }
}
