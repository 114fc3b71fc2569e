// What the MOD MATRIX shows when it opens and when the inspector opens: a
// MOD added after the layout was saved is brought into view (every MOD, where
// the view cannot hold the sources column at a legible zoom), and a graph
// seen whole stays whole beside the inspector rather than under it.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
struct MatrixReveal : MatrixFixture
{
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

    // A view the user zoomed into is left as it is.
    matrix.clearSelection();
    matrix.zoomAt (2.5f, 300.0f, 300.0f);
    const float zoomed = matrix.zoom, panX = matrix.panX;
    matrix.showInInspector ({ 3, wire, -1, -1 });
    EXPECT_FLOAT_EQ (matrix.zoom, zoomed);
    EXPECT_FLOAT_EQ (matrix.panX, panX);
}
} // namespace
