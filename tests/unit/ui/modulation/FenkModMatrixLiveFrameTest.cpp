// ANIMATE's tick: an idle matrix repaints nothing; what moves (a source's
// card, the knob and rings of each row it drives, the dashes along a flowing
// wire) is repainted, and only that: a frame drawn over the last one within
// the repainted pieces alone is the frame drawn whole.
#include "FenkModMatrixTestSupport.h"

#include "unit/ui/FenkUiTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
struct MatrixTick : MatrixFixture
{
    fenkuitest::RepaintRecorder* recorder = nullptr;
    double clock = 10.0;

    void SetUp() override
    {
        MatrixFixture::SetUp();
        matrix.flowClock = [this] { return clock; };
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
    juce::Rectangle<int> rowArea (const char* id) const
    {
        for (const auto& n : matrix.targetNodes)
            for (const auto& r : n.rows)
                if (r.target == target (id))
                    return matrix.rowKnobArea (n, r);
        ADD_FAILURE() << "no row for " << id;
        return {};
    }
    static juce::int64 areaOf (const juce::RectangleList<int>& list)
    {
        juce::int64 sum = 0;
        for (const auto& r : list)
            sum += (juce::int64) r.getWidth() * r.getHeight();
        return sum;
    }
    bool covers (juce::Rectangle<int> r) const { return recorder->areas.containsRectangle (r); }

    juce::Image snapshot (float scale) { return matrix.createComponentSnapshot (matrix.getLocalBounds(), true, scale); }
    // What a window shows after the tick's repaint: the last frame, with the
    // repainted pieces cleared and painted afresh, clipped to them.
    juce::Image repaintedOver (const juce::Image& last, float scale)
    {
        auto image = last.createCopy();
        for (const auto& r : recorder->areas)
            image.clear ((r.toFloat() * scale).getSmallestIntegerContainer());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (recorder->areas);
        matrix.paintEntireComponent (g, true);
        return image;
    }
};

// The pixels of b that are not a's, as a rectangle (empty when none). A
// shape's smoothed edge where a clip's rectangle ends may come out one level
// darker: JUCE's own partial repaints do that too, and no eye sees it.
juce::Rectangle<int> differingPixels (const juce::Image& a, const juce::Image& b)
{
    const auto differs = [] (juce::Colour p, juce::Colour q) {
        return std::abs ((int) p.getRed() - (int) q.getRed()) > 2 || std::abs ((int) p.getGreen() - (int) q.getGreen()) > 2
            || std::abs ((int) p.getBlue() - (int) q.getBlue()) > 2 || std::abs ((int) p.getAlpha() - (int) q.getAlpha()) > 2;
    };
    juce::Rectangle<int> off;
    if (a.getBounds() != b.getBounds())
        return a.getBounds().getUnion (b.getBounds());
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (differs (pa.getPixelColour (x, y), pb.getPixelColour (x, y)))
                off = off.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : off.getUnion ({ x, y, 1, 1 });
    return off;
}
} // namespace

TEST_F (MatrixTick, AnIdleGraphRepaintsNothing)
{
    for (int i = 0; i < 5; ++i)
        matrix.timerCallback();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();
}

TEST_F (MatrixTick, AnUnroutedSourceThatMovesRepaintsItsCardsValueOnly)
{
    output (1, 0.5f);
    matrix.timerCallback();
    ASSERT_TRUE (recorder->any());
    EXPECT_FALSE (recorder->all);
    const auto card = matrix.sourceLiveArea (1);
    EXPECT_FALSE (card.isEmpty());
    EXPECT_EQ (recorder->areas.getBounds(), card);
    EXPECT_FALSE (recorder->areas.getBounds().intersects (matrix.sourceLiveArea (0)));

    // The same value on the next tick: nothing more.
    recorder->clear();
    matrix.timerCallback();
    EXPECT_FALSE (recorder->any());
}

TEST_F (MatrixTick, ARoutedSourceRepaintsItsCardItsRowsAndItsWiresNotTheGraph)
{
    route (1, "cutoff", 0.5f);
    route (1, "resonance", -0.3f);
    sync();
    settle();
    EXPECT_FALSE (recorder->any()) << "a routed source at rest";

    output (1, 0.6f);
    matrix.timerCallback();
    EXPECT_FALSE (recorder->all);
    EXPECT_TRUE (covers (matrix.sourceLiveArea (1)));
    EXPECT_TRUE (covers (rowArea ("cutoff")));
    EXPECT_TRUE (covers (rowArea ("resonance")));
    EXPECT_LT (areaOf (recorder->areas), areaOf (juce::RectangleList<int> (graph())) / 3);

    // The wires now flow: their dashes move on every tick, the output
    // standing still; the card and the rows stay as they are.
    clock += 0.1;
    recorder->clear();
    matrix.timerCallback();
    ASSERT_TRUE (recorder->any());
    EXPECT_FALSE (covers (matrix.sourceLiveArea (1)));
    EXPECT_TRUE (recorder->areas.containsPoint (view (matrix.wireBadgePoint (*matrix.wireEndpoints (matrix.wires[0], 0))).toInt()));

    // A target's value moved by the host repaints its knob.
    output (1, 0.0f);
    settle();
    matrix.timerCallback();
    EXPECT_FALSE (recorder->any()) << "no flow at rest";
    setParam (processor, "cutoff", 0.3f);
    matrix.timerCallback();
    EXPECT_EQ (recorder->areas.getBounds(), rowArea ("cutoff"));

    matrix.animate = false;
    output (1, 0.9f);
    recorder->clear();
    matrix.timerCallback();
    EXPECT_FALSE (recorder->any());
}

TEST_F (MatrixTick, ASlotsDepthReachingZeroRepaintsTheGraph)
{
    route (1, "cutoff", 0.5f);
    sync();
    output (1, 0.6f);
    settle();
    setParam (processor, "lfo2_depth", 0.0f);
    matrix.timerCallback();
    EXPECT_EQ (recorder->areas.getBounds(), graph()) << "the wire's style and DEPTH 0 change";
}

// The pieces must hold everything that moved, and painting them alone must
// draw what a whole paint draws there (each node, wire and badge painted where
// the clip reaches it, an input port on a card too), at the display's own
// scale too, and with the cards showing their values as text.
TEST_F (MatrixTick, AFrameRepaintedInPiecesIsTheFrameDrawnWhole)
{
    activate (2, talven::sourceEnv);
    route (1, "cutoff", 0.5f);
    route (1, "resonance", -0.3f);
    route (2, "pitch", 0.4f);
    // The envelope drives the LFO's rate: an input port on the LFO's card.
    route (2, "lfo2_rate", 0.4f);
    sync();
    ASSERT_FALSE (matrix.sourceNodes[1].inputs.empty());

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "sources move, the wires start flowing", [&] { output (1, 0.4f); output (2, 0.7f); } },
        { "the dashes move on", [&] { clock += 0.05; } },
        { "an unrouted source and a target's value", [&] { output (0, 0.3f); setParam (processor, "resonance", 0.8f); } },
        { "a wire stops flowing", [&] { output (2, 0.0f); clock += 0.05; } },
    };
    for (const auto& [scale, textOnly] : { std::pair { 1.0f, false }, std::pair { 2.0f, false }, std::pair { 1.0f, true } })
    {
        matrix.textOnlyButton.setToggleState (textOnly, juce::sendNotificationSync);
        ASSERT_EQ (matrix.textOnly, textOnly);
        output (1, 0.0f);
        output (2, 0.0f);
        settle();
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.what) + " at " + juce::String (scale) + (textOnly ? ", text only" : ""));
            const auto last = snapshot (scale);
            step.change();
            recorder->clear();
            matrix.timerCallback();
            ASSERT_TRUE (recorder->any());
            ASSERT_FALSE (recorder->all);
            const auto whole = snapshot (scale);
            EXPECT_EQ (differingPixels (whole, repaintedOver (last, scale)), juce::Rectangle<int>());
        }
    }
}

// A card's input port is painted wherever a repaint reaches it: a piece
// through its label alone, or over its circle's edge, paints what the whole
// frame shows there.
TEST_F (MatrixTick, AnInputPortRepaintedInAnyPieceIsThePortDrawnWhole)
{
    activate (2, talven::sourceEnv);
    route (2, "lfo2_rate", 0.4f);
    sync();
    const auto& inputs = matrix.sourceNodes[1].inputs;
    ASSERT_EQ (inputs.size(), 1u);
    const auto port = matrix.inputPortPoint (1, inputs[0].label);
    const float labelMiddle = matrix.inputEdgeOf (1, inputs[0].fromSlot) == 'T' ? port.y - 9.0f : port.y + 9.0f;
    const auto whole = snapshot (1.0f);
    const std::vector<juce::Rectangle<float>> pieces {
        { port.x - 30.0f, labelMiddle - 1.0f, 28.0f, 2.0f },   // the label's left half
        { port.x + 2.0f, labelMiddle - 1.0f, 28.0f, 2.0f },    // its right half
        { port.x - 4.0f, port.y + 2.0f, 8.0f, 2.0f },          // the circle's lower edge
    };
    for (const auto& piece : pieces)
    {
        const auto area = piece.transformedBy (matrix.graphToView()).getSmallestIntegerContainer();
        ASSERT_TRUE (matrix.graphArea.toNearestInt().contains (area));
        auto image = whole.createCopy();
        image.clear (area);
        {
            juce::Graphics g (image);
            g.reduceClipRegion (area);
            matrix.paintEntireComponent (g, true);
        }
        EXPECT_EQ (differingPixels (whole, image), juce::Rectangle<int>()) << area.toString();
    }
}
