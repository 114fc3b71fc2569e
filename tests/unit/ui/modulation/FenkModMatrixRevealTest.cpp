// What the MOD MATRIX shows when it opens and when the inspector opens: a
// MOD added after the layout was saved is brought into view (every MOD, where
// the view cannot hold the sources column at a legible zoom), and a graph
// seen whole stays whole beside the inspector rather than under it, and a
// selected routing's cards are never left under the inspector.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
struct MatrixReveal : MatrixFixture
{
    // The cards a routing joins, in graph units: the sending MOD's card and
    // the target's frame, or the receiving MOD's card for a control wire.
    struct Cards
    {
        juce::Rectangle<float> source, target;
    };
    std::optional<Cards> cardsOf (int wire) const
    {
        if (wire < 0 || wire >= (int) matrix.wires.size())
            return std::nullopt;
        const auto& w = matrix.wires[(size_t) wire];
        const auto source = FenkModMatrix::sourceCard (matrix.sourceNodes[(size_t) w.srcSlot].position);
        if (w.isControlWire())
            return Cards { source, FenkModMatrix::sourceCard (matrix.sourceNodes[(size_t) w.dstSlot].position) };
        for (const auto& n : matrix.targetNodes)
            for (const auto& r : n.rows)
                if (r.target == w.target)
                    return Cards { source, { n.position.x, n.position.y, n.width, n.height } };
        return std::nullopt;
    }

    // Two MODs, laid out, fitted and saved as closing the window saves them.
    void saveLayoutWithTwoMods()
    {
        activate (1, talven::sourceLfo);
        route (0, "cutoff", 0.5f);
        route (1, "resonance", 0.5f);
        matrix.showAndRestore();
        matrix.fitView();
        matrix.saveLayout();
    }
};

TEST_F (MatrixReveal, AModAddedAfterTheLayoutWasSavedOpensInView)
{
    saveLayoutWithTwoMods();
    const float savedZoom = matrix.zoom;

    // Reopened as saved: the stored view stays.
    matrix.showAndRestore();
    EXPECT_FLOAT_EQ (matrix.zoom, savedZoom);

    // Three more MODs since: the added ones are inside the view, at a zoom
    // that keeps the graph's texts legible.
    for (int s = 2; s < 5; ++s)
    {
        activate (s, talven::sourceLfo);
        route (s, "cutoff", 0.2f);
    }
    const auto inView = [this] (int from, int to)
    {
        const auto open = matrix.openGraphArea();
        for (int s = from; s < to; ++s)
        {
            const auto& n = matrix.sourceNodes[(size_t) s];
            EXPECT_TRUE (matrix.viewWithin (FenkModMatrix::sourceNodeExtent (n), open))
                << "MOD " << (s + 1) << " at " << n.position.toString() << ", zoom " << matrix.zoom;
        }
    };
    matrix.showAndRestore();
    EXPECT_GE (matrix.zoom, FenkModMatrix::legibleZoom());
    inView (2, 5);

    // Where the window holds them all at that zoom, all of them show.
    matrix.setSize (900, 1400);
    matrix.saveLayout();
    for (int s = 5; s < 6; ++s)
    {
        activate (s, talven::sourceLfo);
        route (s, "resonance", 0.2f);
    }
    matrix.showAndRestore();
    inView (0, 6);
}

TEST_F (MatrixReveal, EveryModShowsWhenTheLayoutWasSavedWithFewer)
{
    saveLayoutWithTwoMods();
    const auto first = matrix.sourceNodes[0].position, second = matrix.sourceNodes[1].position;

    // Five MODs at the next opening, in the window's own size: too many for
    // one column at the legible zoom, yet every node shows whole.
    for (int s = 2; s < 5; ++s)
    {
        activate (s, talven::sourceLfo);
        route (s, s % 2 == 0 ? "cutoff" : "resonance", 0.2f);
    }
    matrix.showAndRestore();
    EXPECT_GE (matrix.zoom, FenkModMatrix::legibleZoom());
    const auto open = matrix.openGraphArea();
    for (int s = 0; s < 5; ++s)
    {
        const auto& n = matrix.sourceNodes[(size_t) s];
        EXPECT_TRUE (matrix.viewWithin (FenkModMatrix::sourceNodeExtent (n), open))
            << "MOD " << (s + 1) << " at " << n.position.toString() << ", zoom " << matrix.zoom;
        for (int t = s + 1; t < 5; ++t)
            EXPECT_FALSE (FenkModMatrix::sourceCard (n.position)
                              .intersects (FenkModMatrix::sourceCard (matrix.sourceNodes[(size_t) t].position)))
                << "MOD " << (s + 1) << " and MOD " << (t + 1) << " overlap";
    }
    // The stored places stay, and a place found for an added MOD is kept.
    EXPECT_EQ (matrix.sourceNodes[0].position, first);
    EXPECT_EQ (matrix.sourceNodes[1].position, second);
    const auto fifth = matrix.sourceNodes[4].position;
    matrix.saveLayout();
    matrix.showAndRestore();
    EXPECT_EQ (matrix.sourceNodes[4].position, fifth);
}

TEST_F (MatrixReveal, TheInspectorOpensBesideAWholeGraphNotOverIt)
{
    for (int s = 1; s < 5; ++s)
        activate (s, talven::sourceLfo);
    for (int s = 0; s < 5; ++s)
        route (s, s % 2 == 0 ? "cutoff" : "resonance", 0.4f);
    // A tall window: the fitted graph is as wide as the window lets it be.
    matrix.setSize (900, 1400);
    matrix.showAndRestore();
    matrix.fitView();
    ASSERT_TRUE (matrix.contentWithin (matrix.graphArea));
    ASSERT_FALSE (matrix.contentWithin (matrix.graphArea.withTrimmedRight (matrix.inspectorPanel().getWidth())))
        << "the fitted graph must reach under where the inspector opens";

    const int wire = matrix.findWire (0, -1, target ("cutoff"));
    ASSERT_GE (wire, 0);
    matrix.showInInspector ({ 3, wire, -1, -1 });
    EXPECT_TRUE (matrix.contentWithin (matrix.openGraphArea()));
    EXPECT_FALSE (matrix.openGraphArea().intersects (matrix.inspectorPanel()));

    // At the window's first size five MODs do not fit at a legible zoom, yet
    // the fitted graph moves beside the inspector: no target card under it.
    matrix.clearSelection();
    matrix.setSize (1100, 700);
    matrix.fitView();
    matrix.showInInspector ({ 3, wire, -1, -1 });
    const auto open = matrix.openGraphArea();
    for (const auto& t : matrix.targetNodes)
        EXPECT_LE (matrix.graphToView ({ t.position.x + t.width, t.position.y }).x, open.getRight())
            << "a target card runs under the inspector, zoom " << matrix.zoom;

    // A view the user zoomed into keeps its zoom; it pans only as far as the
    // selected routing's target card needs to leave the inspector.
    matrix.clearSelection();
    matrix.zoomAt (2.5f, 300.0f, 300.0f);
    const float zoomed = matrix.zoom;
    matrix.showInInspector ({ 3, wire, -1, -1 });
    EXPECT_FLOAT_EQ (matrix.zoom, zoomed);
    const auto cards = cardsOf (wire);
    ASSERT_TRUE (cards.has_value());
    EXPECT_TRUE (matrix.viewWithin (cards->target, matrix.openGraphArea()));
}

TEST_F (MatrixReveal, ASelectedRoutingsCardsShowBesideTheInspector)
{
    for (int s = 1; s < 5; ++s)
        activate (s, talven::sourceLfo);
    for (int s = 0; s < 5; ++s)
        route (s, s % 2 == 0 ? "cutoff" : "resonance", 0.4f);
    activate (5, talven::sourceLfo);
    route (5, "lfo5_rate", 0.4f);   // a control wire into MOD 5
    matrix.showAndRestore();
    const int cutoff = matrix.findWire (0, -1, target ("cutoff"));
    const int control = matrix.findWire (5, -1, target ("lfo5_rate"));
    ASSERT_GE (cutoff, 0);
    ASSERT_GE (control, 0);
    const auto stored = matrix.nodePositions;

    const auto toView = [this] (juce::Rectangle<float> r) { return r.transformedBy (matrix.graphToView()); };
    // The window at 100 %, and at 200 % on a 1920 x 1080 screen (half its
    // pixels): there five MODs do not fit the view at a legible zoom.
    const juce::Point<int> sizes[] = { { 1100, 700 }, { 960, 540 } };
    struct Case
    {
        const char* how;
        int wire;
        std::function<void()> select;
        bool userView = false;   // a view the user panned or zoomed: its zoom stays
        bool fitsBoth = true;    // false: only the target card need show
    };
    const Case cases[] = {
        { "clicked, in the fitted view", cutoff, [&] { matrix.showInInspector ({ 3, cutoff, -1, -1 }); } },
        { "picked on the editor", cutoff, [&] { EXPECT_TRUE (matrix.revealRouting (0, target ("cutoff"))); } },
        { "clicked, the target card panned to the view's right edge", cutoff,
          [&] {
              const auto card = cardsOf (cutoff);
              ASSERT_TRUE (card.has_value());
              matrix.panX += matrix.graphArea.getRight() - 10.0f - toView (card->target).getRight();
              matrix.viewFitted = false;
              matrix.showInInspector ({ 3, cutoff, -1, -1 });
          },
          true },
        { "a control wire, its receiving MOD at the view's right edge", control,
          [&] {
              const auto card = cardsOf (control);
              ASSERT_TRUE (card.has_value());
              matrix.panX += matrix.graphArea.getRight() - 10.0f - toView (card->target).getRight();
              matrix.panY += matrix.graphArea.getY() + 40.0f - toView (card->source.getUnion (card->target)).getY();
              matrix.viewFitted = false;
              matrix.showInInspector ({ 3, control, -1, -1 });
          },
          true },
        { "selected in a wider window, which then shrinks", cutoff,
          [&] {
              const auto size = matrix.getBounds();
              matrix.setSize (1600, 900);
              matrix.fitView();
              matrix.showInInspector ({ 3, cutoff, -1, -1 });
              matrix.setBounds (size);
          } },
        { "zoomed in too far for both cards", cutoff,
          [&] {
              matrix.zoomAt (3.0f, matrix.graphArea.getCentreX(), matrix.graphArea.getCentreY());
              const auto card = cardsOf (cutoff);
              ASSERT_TRUE (card.has_value());
              matrix.panX += matrix.graphArea.getRight() - 10.0f - toView (card->target).getRight();
              matrix.showInInspector ({ 3, cutoff, -1, -1 });
          },
          true, false },
    };
    for (const auto size : sizes)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + ", " + c.how);
            matrix.clearSelection();
            matrix.setSize (size.x, size.y);
            matrix.fitView();
            const float zoom = c.fitsBoth ? matrix.zoom : 3.0f;
            c.select();
            ASSERT_EQ (matrix.selection.kind, 3);
            ASSERT_EQ (matrix.selection.index, c.wire);
            if (c.userView)
            {
                EXPECT_FLOAT_EQ (matrix.zoom, zoom);
            }
            EXPECT_GE (matrix.zoom, FenkModMatrix::legibleZoom());
            const auto cards = cardsOf (c.wire);
            ASSERT_TRUE (cards.has_value());
            const auto panel = matrix.inspectorPanel(), open = matrix.openGraphArea();
            EXPECT_TRUE (open.contains (toView (cards->target)))
                << "target card " << toView (cards->target).toString() << ", inspector " << panel.toString();
            if (c.fitsBoth)
            {
                EXPECT_TRUE (open.contains (toView (cards->source)))
                    << "source card " << toView (cards->source).toString() << ", inspector " << panel.toString();
            }
            else
            {
                EXPECT_FALSE (toView (cards->source).intersects (panel));
            }
            EXPECT_EQ (matrix.nodePositions, stored) << "a node moved";
        }
}

// The window as it meets a user: the layout saved with two MODs, three added
// since (placed beside the column, the graph wider than the view at a
// legible zoom), MOD 1 -> CUTOFF selected in the graph or on the editor.
TEST_F (MatrixReveal, ARoutingSelectedInARevealedLayoutShowsBothCardsBesideTheInspector)
{
    for (const juce::Point<int> size : { juce::Point<int> (1100, 700), juce::Point<int> (960, 540) })
        for (const bool onEditor : { false, true })
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + (onEditor ? ", picked on the editor" : ", clicked"));
            for (int s = 0; s < 5; ++s)
                processor.setModSlotActive (s, s == 0, nullptr);
            layoutTree().removeAllChildren (nullptr);
            matrix.nodePositions.clear();
            matrix.clearSelection();
            matrix.setSize (size.x, size.y);
            saveLayoutWithTwoMods();
            for (int s = 2; s < 5; ++s)
            {
                activate (s, talven::sourceLfo);
                route (s, s % 2 == 0 ? "cutoff" : "resonance", 0.2f);
            }
            matrix.showAndRestore();
            const auto stored = matrix.nodePositions;
            const int wire = matrix.findWire (0, -1, target ("cutoff"));
            ASSERT_GE (wire, 0);
            if (onEditor)
                ASSERT_TRUE (matrix.revealRouting (0, target ("cutoff")));
            else
                matrix.showInInspector ({ 3, wire, -1, -1 });
            const auto cards = cardsOf (wire);
            ASSERT_TRUE (cards.has_value());
            const auto open = matrix.openGraphArea();
            EXPECT_TRUE (matrix.viewWithin (cards->target, open)) << "the target card under the inspector";
            EXPECT_TRUE (matrix.viewWithin (cards->source, open)) << "the source card under the inspector";
            EXPECT_GE (matrix.zoom, FenkModMatrix::legibleZoom());
            EXPECT_EQ (matrix.nodePositions, stored) << "a node moved";
        }
}
} // namespace
