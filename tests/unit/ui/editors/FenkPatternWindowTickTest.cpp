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

// While PLAY runs the lanes follow the engine: repainted when a playhead or
// the note pool moved, not on ticks where nothing did, and once more when
// PLAY stops (the playheads go).
TEST_F (PatternTick, WhilePlayRunsTheLanesAreRepaintedWhenWhatTheyShowOfTheEngineMoved)
{
    auto& proc = p();
    proc.prepareToPlay (48000.0, 512);
    auto* on = proc.parameters.getParameter ("play_on");
    ASSERT_NE (on, nullptr);
    on->setValueNotifyingHost (1.0f);
    tick();
    recorder->clear();
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();

    // A key held: the engine steps on, block by block.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Where the playheads are: the pattern's step and every lane's.
    const auto stepOf = [&] {
        const auto m = proc.getPlayMonitor();
        std::vector<int> at { (int) m.currentStep };
        at.insert (at.end(), m.lanePositions.begin(), m.lanePositions.end());
        return at;
    };
    proc.processBlock (buffer, midi);
    tick();
    EXPECT_TRUE (recorder->all || recorder->areas.intersects (w().laneAreaRect));
    const auto step = stepOf();
    for (int b = 0; b < 200 && stepOf() == step; ++b)
    {
        juce::MidiBuffer none;   // the block's MIDI out is not fed back in
        proc.processBlock (buffer, none);
    }
    ASSERT_NE (stepOf(), step);
    recorder->clear();
    tick();
    EXPECT_TRUE (recorder->all || recorder->areas.containsRectangle (w().laneAreaRect));
    recorder->clear();
    tick();
    tick();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();

    on->setValueNotifyingHost (0.0f);
    tick();
    EXPECT_TRUE (recorder->all || recorder->areas.containsRectangle (w().laneAreaRect));
    recorder->clear();
    tick();
    EXPECT_FALSE (recorder->any()) << recorder->areas.getBounds().toString();
    proc.releaseResources();
}
