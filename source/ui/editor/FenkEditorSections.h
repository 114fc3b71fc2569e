#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The ten collapsible sections of the main editor: identity, title, state key,
// default and body height, and the order in which they stack on screen. The
// index is the identity every other part uses (state keys, painting, key
// shortcuts, section presets); the screen order is only the layout's.
namespace fenkeditorsections
{
constexpr int count = 10;

enum Index
{
    modulation = 0,
    filter = 1,
    ampEnv = 2,
    wavetable = 3,
    controls = 4,
    engines = 5,
    effects = 6,
    post = 7,
    play = 8,
    fm = 9
};

struct Info
{
    int index;
    const char* title;
    const char* stateKey;
    bool collapsedByDefault;
};

// By index.
const std::array<Info, count>& table() noexcept;

// Top to bottom: WAVETABLE, ENGINES, CONTROLS, FM, PLAY, AMP ENV, FILTER,
// MODULATION, EFFECTS, POST. The key shortcuts 1..9, 0 follow it too.
const std::array<int, count>& screenOrder() noexcept;

// Design px of the fixed top bar, one header, the gap under an open body and
// the margin under the last section.
constexpr int topBarHeight = 52;
constexpr int headerHeight = 22;
constexpr int bodyGap = 6;
constexpr int bottomMargin = 10;
// The strips that EFFECTS and POST add above their body when open.
constexpr int fxRackStripHeight = 126;
constexpr int postHeaderStripHeight = 54;

// "AMP ENV" / "ampCollapsed" for an index outside the table.
juce::String title (int index);
juce::String stateKey (int index);
bool collapsedByDefault (int index) noexcept;

// The row flags that change section heights.
struct Rows
{
    bool hbRowShown = false;         // CONTROLS' H-BODY row
    bool bodyRowShown = false;       // FILTER's BODY row
    bool resonatorRowShown = false;  // FILTER's RESO row (shown filter is type 9)
    int modDrawerHeight = 191;       // MODULATION's body: the focused slot's drawer
};

// The body height of an open section (without EFFECTS' rack strip and POST's
// header strip); 100 for an index outside 0..9.
int expandedHeight (int index, const Rows& rows) noexcept;

// 52 + 22 per header + (body + strips + 6) per open section + 10.
int contentHeight (const std::array<bool, count>& collapsed, const Rows& rows) noexcept;
} // namespace fenkeditorsections
