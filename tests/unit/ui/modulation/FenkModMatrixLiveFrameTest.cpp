// ANIMATE's tick: an idle matrix repaints nothing, a source whose output
// moves repaints its own card, and a routed source that moves or a flowing
// wire repaints the graph.
#include "FenkModMatrixTestSupport.h"

#include "unit/ui/FenkUiTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
struct MatrixTick : MatrixFixture
{
    fenkuitest::RepaintRecorder* recorder = nullptr;

    void SetUp() override
    {
        MatrixFixture::SetUp();
        activate (1, talven::sourceLfo);
        sync();
        matrix.setVisible (true);
        recorder = &fenkuitest::RepaintRecorder::install (matrix);
        settle();
    }
    void output (int slot, float value) { processor.liveModOutputs[(size_t) slot] = value; }
    // Ticks until what the graph shows is the tick's.
    void settle()
    {
        matrix.timerCallback();
        matrix.timerCallback();
        recorder->clear();
    }
    juce::Rectangle<int> graph() const { return matrix.graphArea.toNearestInt(); }
};
} // namespace

TEST_F (MatrixTick, AnIdleGraphRepaintsNothing)
{
    for (int i = 0; i < 5; ++i)
        matrix.timerCallback();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();
}

TEST_F (MatrixTick, AnUnroutedSourceThatMovesRepaintsItsCardOnly)
{
    output (1, 0.5f);
    matrix.timerCallback();
    ASSERT_TRUE (recorder->any());
    EXPECT_FALSE (recorder->all);
    const auto card = matrix.sourceCardArea (1);
    EXPECT_FALSE (card.isEmpty());
    EXPECT_EQ (recorder->areas.getBounds(), card);
    EXPECT_FALSE (recorder->areas.getBounds().intersects (matrix.sourceCardArea (0)));

    // The same value on the next tick: nothing more.
    recorder->clear();
    matrix.timerCallback();
    EXPECT_FALSE (recorder->any());
}

TEST_F (MatrixTick, ARoutedSourceOrAFlowingWireRepaintsTheGraphAndAnimateOffNothing)
{
    route (1, "cutoff", 0.5f);
    sync();
    settle();
    EXPECT_FALSE (recorder->any()) << "a routed source at rest";

    output (1, 0.6f);
    matrix.timerCallback();
    EXPECT_EQ (recorder->areas.getBounds(), graph());

    // The wire now flows: its dashes move on every tick, the output standing still.
    for (int i = 0; i < 3; ++i)
    {
        recorder->clear();
        matrix.timerCallback();
        EXPECT_EQ (recorder->areas.getBounds(), graph()) << "tick " << i;
    }

    // A target's value moved by the host repaints the graph (its knob).
    output (1, 0.0f);
    settle();
    EXPECT_FALSE (recorder->any());
    setParam (processor, "cutoff", 0.3f);
    matrix.timerCallback();
    EXPECT_EQ (recorder->areas.getBounds(), graph());

    matrix.animate = false;
    output (1, 0.9f);
    recorder->clear();
    matrix.timerCallback();
    EXPECT_FALSE (recorder->any());
}
