/*
 * Keeps the editor's sections in one constant table and works out how tall their stack is. The
 * lookups take a section index and cope with values outside the table, while contentHeight adds
 * expandedHeight for each open section to the fixed bars and gaps. The tables are constant, so
 * results depend on the arguments alone.
 */
#include "ui/editor/FenkEditorSections.h"

namespace fenkeditorsections
{
const std::array<Info, count>& table() noexcept
{
    // Rows must stand in enum order, because the lookups use the index as the subscript and do not
    // search the index field.
    static const std::array<Info, count> sections { {
        { modulation, "MODULATION", "lfoCollapsed", true },
        { filter, "FILTER", "filterCollapsed", true },
        { ampEnv, "AMP ENV", "ampCollapsed", true },
        { wavetable, "WAVETABLE", "displayCollapsed", false },
        { controls, "CONTROLS", "ctrlCollapsed", false },
        { engines, "ENGINES", "enginesCollapsed", false },
        { effects, "EFFECTS", "fxCollapsed", true },
        { post, "POST", "postCollapsed", true },
        { play, "PLAY", "playCollapsed", true },
        { fm, "FM", "fmCollapsed", true },
    } };
    return sections;
}

const std::array<int, count>& screenOrder() noexcept
{
    static const std::array<int, count> order { wavetable, engines, controls, fm, play, ampEnv, filter, modulation, effects, post };
    return order;
}

juce::String title (int index)
{
    return table()[(size_t) (index >= 0 && index < count ? index : ampEnv)].title;
}

juce::String stateKey (int index)
{
    return table()[(size_t) (index >= 0 && index < count ? index : ampEnv)].stateKey;
}

bool collapsedByDefault (int index) noexcept
{
    return index >= 0 && index < count && table()[(size_t) index].collapsedByDefault;
}

int expandedHeight (int index, const Rows& rows) noexcept
{
    switch (index)
    {
        case modulation: return rows.modDrawerHeight;
        // Each optional row adds 99 px: with both shown the body is 102 + 99 + 99 = 300.
        case filter:     return 102 + (rows.resonatorRowShown ? 99 : 0) + (rows.bodyRowShown ? 99 : 0);
        case ampEnv:     return 113;
        case wavetable:  return 178;
        case controls:   return rows.hbRowShown ? 204 : 102;
        case engines:    return 395;
        case effects:    return 116;
        case post:       return 230;
        case play:       return 219;
        case fm:         return 102;
        default:         return 100;
    }
}

int contentHeight (const std::array<bool, count>& collapsed, const Rows& rows) noexcept
{
    int h = topBarHeight;
    // A sum does not depend on screen order, so plain index order will do. All collapsed gives 52
    // + 10 x 22 + 10 = 282; opening EFFECTS adds 116 + 6 + 126 = 248.
    for (int i = 0; i < count; ++i)
    {
        h += headerHeight;
        if (collapsed[(size_t) i])
            continue;
        h += expandedHeight (i, rows) + bodyGap;
        if (i == effects)
            h += fxRackStripHeight;
        else if (i == post)
            h += postHeaderStripHeight;
    }
    return h + bottomMargin;
}
} // namespace fenkeditorsections
