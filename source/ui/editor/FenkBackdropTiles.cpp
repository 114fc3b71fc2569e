#include "ui/editor/FenkBackdropTiles.h"

#include <algorithm>

juce::Rectangle<int> FenkBackdropGroup::extent (juce::Point<int> origin) const
{
    juce::Rectangle<int> u;
    auto take = [&u] (juce::Rectangle<int> r) {
        if (! r.isEmpty())
            u = u.isEmpty() ? r : u.getUnion (r);
    };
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
