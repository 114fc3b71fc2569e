// The chip layout under a MOD MATRIX source node: its tags flow in rows of
// at most 146 units, every setting chip sits on a row of its own, and from
// the eighth row on everything goes behind one "+N" chip.
#include "ui/modulation/FenkModMatrix.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"

namespace
{
constexpr float rowLimit = 146.0f, chipGap = 3.0f, rowPitch = 14.0f, chipHeight = 12.0f;
constexpr int maxRows = 7;
} // namespace

// Builds the flat list of items, breaks it into rows, folds what overflows, and only then
// positions the rows, since centring needs their final widths.
std::vector<MmNodeChip> FenkModMatrix::layoutNodeChips (int node) const
{
    std::vector<MmNodeChip> out;
    if (! layerSettings || node < 0 || node >= (int) sourceNodes.size())
        return out;
    const auto& n = sourceNodes[(size_t) node];
    const auto font = fenklegible::legible (fenkUiFontFor (this, smallestTextHeight));
    const auto widthOf = [&font] (const juce::String& text) { return font.getStringWidthFloat (text) + 8.0f; };

    std::vector<MmNodeChip> items;
    for (const auto& tag : n.tags)
        items.push_back ({ MmChipKind::Tag, tag, {}, false });
    for (const auto& chip : n.chips)
        items.push_back ({ chip.kind, chip.text, chip.tooltip, chip.inactive });
    if (items.empty())
        return out;

    // Starts with one empty row so that rows.back() is valid from the first item.
    std::vector<std::vector<MmNodeChip>> rows (1);
    float running = 0.0f;
    for (auto& item : items)
    {
        item.width = widthOf (item.text);
        if (item.kind == MmChipKind::Tag)
        {
            const float gap = rows.back().empty() ? 0.0f : chipGap;
            // Tags of 60, 50 and 40 units: the second brings the row to 113, the third would make
            // 156 and opens a new row. A tag wider than the limit still gets a row, uncut.
            if (! rows.back().empty() && gap + item.width + running > rowLimit)
            {
                rows.emplace_back();
                running = 0.0f;
                rows.back().push_back (item);
                running = item.width;
            }
            else
            {
                rows.back().push_back (item);
                running += gap + item.width;
            }
        }
        else
        {
            // Opens a row only if the current one is in use, so a node without tags doesn't start
            // with a blank row.
            if (! rows.back().empty())
                rows.emplace_back();
            rows.back().push_back (item);
            running = rowLimit;   // a setting chip fills its row
        }
    }

    if ((int) rows.size() > maxRows)
    {
        juce::StringArray dropped;
        // The last chip of the seventh row gives up its place to the "+N" chip and is counted in
        // it. With nine rows of one chip each, the seventh, eighth and ninth fold into "+3".
        auto& seventh = rows[(size_t) maxRows - 1];
        if (! seventh.empty())
        {
            dropped.add (seventh.back().text);
            seventh.pop_back();
        }
        for (size_t r = (size_t) maxRows; r < rows.size(); ++r)
            for (const auto& item : rows[r])
                dropped.add (item.text);
        // Shrinking the vector leaves the seventh row in place, so the reference to it stays
        // valid.
        rows.resize ((size_t) maxRows);
        MmNodeChip more { MmChipKind::More, "+" + juce::String (dropped.size()), "MORE: " + dropped.joinIntoString (", "), false };
        more.width = widthOf (more.text);
        seventh.push_back (more);
    }

    // Inputs from nodes not above this one arrive on the bottom edge and push the chips down.
    bool bottomInputs = false;
    // A node at the same height counts as not above. Inputs with a slot out of range are ignored.
    for (const auto& in : n.inputs)
        if (in.fromSlot >= 0 && in.fromSlot < (int) sourceNodes.size()
            && ! (sourceNodes[(size_t) in.fromSlot].position.y < n.position.y))
            bottomInputs = true;
    const float y0 = n.position.y + 94.0f + (bottomInputs ? 14.0f : 0.0f);
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        float total = 0.0f;
        for (const auto& item : rows[(size_t) r])
            total += item.width;
        total += chipGap * (float) std::max (0, (int) rows[(size_t) r].size() - 1);
        // Centres the row on the node's middle, 75 units in. Chips of 60 and 50 with the gap total
        // 113, so they start 18.5 and 81.5 units from the node's left edge.
        float x = n.position.x + 75.0f - total / 2.0f;
        for (auto item : rows[(size_t) r])
        {
            item.row = r;
            item.x = x;
            item.y = y0 + rowPitch * (float) r;
            item.height = chipHeight;
            x += item.width + chipGap;
            out.push_back (std::move (item));
        }
    }
    return out;
}
