// The pattern window's tick repaints the slot strip, the title and the MOD
// badges only when what they show changed: an idle window paints nothing.
#include "FenkPatternTestSupport.h"

#include "unit/ui/FenkUiTestSupport.h"

namespace
{
struct PatternTick : fenkpattest::PatternFixture, ::testing::Test
{
    PatternTick()
    {
        window->setVisible (true);
        tick();
        recorder = &fenkuitest::RepaintRecorder::install (*window);
    }
    fenkuitest::RepaintRecorder* recorder = nullptr;
};
} // namespace

TEST_F (PatternTick, AnIdleWindowRepaintsNothingAndAChangedSlotRepaintsTheStrip)
{
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();

    // A slot captured and launched: the strip and the title show it.
    p().capturePlaySlot (0, nullptr);
    p().launchPlaySlot (0, nullptr);
    tick();
    ASSERT_TRUE (recorder->any());
    EXPECT_TRUE (recorder->all || recorder->areas.containsRectangle (w().slotStripRect));
    EXPECT_TRUE (recorder->all || recorder->areas.intersects (w().titleRect.getSmallestIntegerContainer()));

    recorder->clear();
    tick();
    tick();
    EXPECT_FALSE (recorder->any());

    // The label mode (TRIGGER OCTAVE on: note names) changes every label.
    auto* octave = p().parameters.getParameter ("play_triggeroctave");
    ASSERT_NE (octave, nullptr);
    octave->setValueNotifyingHost (octave->convertTo0to1 (3.0f));
    tick();
    EXPECT_TRUE (recorder->all || recorder->areas.containsRectangle (w().slotStripRect));
}
