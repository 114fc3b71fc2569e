// The panels of the EFFECTS rack, the POST header and PLAY are drawn where the
// layout puts the controls: every rack column, POST tab (with its PRE button)
// and PLAY control lies on one panel, so no control straddles a seam (the
// content is laid out at its design width at every window scale).
#include "FenkEditorTestSupport.h"
#include "ui/editor/FenkEditorSections.h"

#include <algorithm>

using namespace fenkeditortest;
namespace sections = fenkeditorsections;

namespace
{
// The tile that holds r entirely, or -1.
int tileHolding (const std::vector<juce::Rectangle<int>>& tiles, juce::Rectangle<int> r)
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].contains (r))
            return (int) i;
    return -1;
}

void expectApart (const std::vector<juce::Rectangle<int>>& tiles)
{
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j)
            EXPECT_FALSE (tiles[i].intersects (tiles[j])) << tiles[i].toString() << " / " << tiles[j].toString();
}
} // namespace

TEST (EditorBackdropTiles, EveryRackPostAndPlayControlSitsOnOnePanel)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    for (int s : { sections::effects, sections::post, sections::play })
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (s)), false, nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    editor.setSize (900, editor.getHeight());
    {

        const auto rack = c.fxRackTiles();
        ASSERT_EQ (rack.size(), (size_t) 8);   // seven columns and the mix knob's
        expectApart (rack);
        std::vector<int> used;
        for (int t = 0; t < 7; ++t)
        {
            const int tab = tileHolding (rack, c.fxView.fxTabRects[(size_t) t]);
            EXPECT_GE (tab, 0) << c.fxModules[(size_t) t].name;
            EXPECT_EQ (tileHolding (rack, c.fxModules[(size_t) t].rack.knob.getBounds()), tab)
                << c.fxModules[(size_t) t].name << " " << c.fxModules[(size_t) t].rack.knob.getBounds().toString() << " / "
                << (tab >= 0 ? rack[(size_t) tab].toString() : juce::String());
            used.push_back (tab);
        }
        std::sort (used.begin(), used.end());
        EXPECT_EQ (std::unique (used.begin(), used.end()) - used.begin(), 7);   // one effect per panel
        EXPECT_EQ (tileHolding (rack, c.fxMixKnob.knob.getBounds()), 7);

        const auto post = c.postHeaderTiles();
        ASSERT_EQ (post.size(), (size_t) 5);   // four tabs and RESET
        expectApart (post);
        for (int m = 0; m < 4; ++m)
        {
            const auto tab = c.postView.postTabAreas[(size_t) m];
            const int tile = tileHolding (post, tab);
            EXPECT_GE (tile, 0) << m;
            if (m < 3)
            {
                EXPECT_EQ (tileHolding (post, c.postPreButtons[(size_t) m].getBounds()), tile) << m;
            }
        }
        EXPECT_EQ (tileHolding (post, c.postResetButton.getBounds()), 4);

        const auto play = c.playTiles();
        ASSERT_EQ (play.size(), (size_t) 2);
        expectApart (play);
        for (auto* control : c.playPanelComponents())
            if (control != nullptr && control->isVisible() && ! control->getBounds().isEmpty())
            {
                EXPECT_GE (tileHolding (play, control->getBounds()), 0) << control->getBounds().toString();
            }
    }
}
