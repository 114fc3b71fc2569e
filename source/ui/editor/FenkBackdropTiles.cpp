/*
 * Turns groups of controls into backdrop panels, then finds the lines between them. Each group's
 * extent is widened by the margins and cut to the clip; panels that lie too near each other are
 * joined, and the result is sorted. The groove pass takes the finished panel list and compares its
 * panels in pairs. Nothing is kept between calls.
 */
#include "ui/editor/FenkBackdropTiles.h"

#include <algorithm>

juce::Rectangle<int> FenkBackdropGroup::extent (juce::Point<int> origin) const
{
    juce::Rectangle<int> u;
    // An empty `u` means nothing gathered yet, so the first non-empty rectangle replaces it
    // instead of being joined to one at 0,0.
    auto take = [&u] (juce::Rectangle<int> r) {
        if (! r.isEmpty())
            u = u.isEmpty() ? r : u.getUnion (r);
    };
    // isVisible() reads the control's own flag, so a hidden parent does not exclude it. Bounds are
    // relative to the parent, so the controls of a group must share the one `origin` stands for.
    for (const auto* c : controls)
        if (c != nullptr && c->isVisible())
            take (c->getBounds() + origin);
    for (const auto& r : areas)
        take (r + origin);
    return u;
}

std::vector<juce::Rectangle<int>> fenkBackdropTiles (const std::vector<FenkBackdropGroup>& groups, juce::Point<int> origin,
                                                     int marginX, int marginY, juce::Rectangle<int> clip, int minGap)
{
    std::vector<juce::Rectangle<int>> tiles;
    // A group that shows nothing or falls outside the clip adds no tile, so tile indices do not
    // match group indices.
    for (const auto& group : groups)
        if (const auto e = group.extent (origin); ! e.isEmpty())
            if (const auto t = e.expanded (marginX, marginY).getIntersection (clip); ! t.isEmpty())
                tiles.push_back (t);
    // Merged until no two panels come closer than minGap: a merge can bring
    // the grown panel near a third, so the pass repeats.
    const int reach = juce::jmax (0, minGap - 1);
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < tiles.size() && ! merged; ++i)
            for (size_t j = i + 1; j < tiles.size() && ! merged; ++j)
                if (tiles[i].expanded (reach).intersects (tiles[j]))
                {
                    // The union can cover ground neither tile had. Erasing j shifts the later
                    // tiles, so both loops stop and the search restarts; each merge removes one
                    // tile, which ends the passes.
                    tiles[i] = tiles[i].getUnion (tiles[j]);
                    tiles.erase (tiles.begin() + (std::ptrdiff_t) j);
                    merged = true;
                }
    }
    // Top to bottom, then left to right, so callers and tests can name them.
    std::sort (tiles.begin(), tiles.end(), [] (const auto& a, const auto& b) {
        return a.getY() != b.getY() ? a.getY() < b.getY() : a.getX() < b.getX();
    });
    return tiles;
}

std::vector<juce::Rectangle<int>> fenkBackdropGrooves (const std::vector<juce::Rectangle<int>>& tiles)
{
    std::vector<juce::Rectangle<int>> grooves;
    auto gapIsFree = [&tiles] (juce::Rectangle<int> gap, size_t a, size_t b) {
        for (size_t k = 0; k < tiles.size(); ++k)
            if (k != a && k != b && tiles[k].intersects (gap))
                return false;
        return true;
    };
    // Both orders of a pair are visited, but only the one with b right of or below a passes the
    // tests, so a pair gives one groove at most.
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = 0; j < tiles.size(); ++j)
        {
            const auto& a = tiles[i];
            const auto& b = tiles[j];
            if (i == j)
                continue;
            // b right of a, sharing rows.
            const int top = juce::jmax (a.getY(), b.getY()), bottom = juce::jmin (a.getBottom(), b.getBottom());
            // Needs a gap of 2 px or more. With a ending at x 100 over rows 10 to 60 and b
            // starting at 108 over rows 30 to 90, the groove is at x 104, from row 30, 30 px high.
            if (b.getX() > a.getRight() + 1 && bottom > top)
            {
                const juce::Rectangle<int> gap (a.getRight(), top, b.getX() - a.getRight(), bottom - top);
                if (gapIsFree (gap, i, j))
                    grooves.push_back ({ (a.getRight() + b.getX()) / 2, top, 1, bottom - top });
            }
            // b below a, sharing columns.
            const int left = juce::jmax (a.getX(), b.getX()), right = juce::jmin (a.getRight(), b.getRight());
            if (b.getY() > a.getBottom() + 1 && right > left)
            {
                const juce::Rectangle<int> gap (left, a.getBottom(), right - left, b.getY() - a.getBottom());
                if (gapIsFree (gap, i, j))
                    grooves.push_back ({ left, (a.getBottom() + b.getY()) / 2, right - left, 1 });
            }
        }
    return grooves;
}
