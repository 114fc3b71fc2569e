// The REZN8R popout's footer on a real processor: held notes in KEYS reach
// the footer's PITCHES and PARTIALS counts on screen, not only the plot.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
// Counts the paints of the strip it covers (it paints nothing itself).
struct PaintProbe : juce::Component
{
    PaintProbe()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};
} // namespace

TEST (EditorRezFooter, HeldNotesInKeysReachTheFooterCounts)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (fenkeditorsections::effects)),
                                    false, nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    addEditorToDesktop (editor);
    editor.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.isShowing(); }));
    p.setFxBypass (6, false, nullptr);   // REZN8R in the rack
    ASSERT_EQ (p.parameters.getRawParameterValue ("fxRez_mode")->load(), 0.0f);   // KEYS
    p.prepareToPlay (48000.0, 512);
    c.selectFxModule (6);
    c.openRezPopout();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isRezPopoutShown(); }));
    auto& popout = c.rezPopoutWindow->content;
    // Placed once the window manager has sized the window.
    auto size = popout.getBounds();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] {
        fenkuitest::pumpFor (300);
        const bool settled = popout.getHeight() > 40 && popout.getBounds() == size;
        size = popout.getBounds();
        return settled;
    }));
    PaintProbe probe;
    popout.addAndMakeVisible (probe);
    probe.setBounds (popout.footerArea());
    fenkuitest::pumpFor (100);

    // A2, E3 and A3 held.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer chord;
    for (int note : { 45, 52, 57 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    // Each block, the editor's tick hands the popout what the audio thread
    // published; the window paints what was asked before the next block.
    bool counted = false;
    for (int block = 0; block < 400 && ! counted; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi = chord;
        buffer.clear();
        p.processBlock (buffer, midi);
        fenkuitest::pumpFor (5);
        probe.paints = 0;
        c.refreshEffectsTick (false);
        counted = popout.getSnapshot().noteCount == 3;
    }
    ASSERT_TRUE (counted);
    EXPECT_TRUE (popout.getSnapshot().partialCount > 0);
    juce::String footer;
    for (const auto& run : popout.footerRuns())
        footer << run.text;
    EXPECT_TRUE (footer.contains ("PITCHES 3   PARTIALS ")) << footer;
    EXPECT_FALSE (footer.contains ("PARTIALS 0")) << footer;

    // What the footer says is what the window shows: its strip was painted anew.
    ASSERT_EQ (probe.getBounds(), popout.footerArea());
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return probe.paints > 0; }, 2000));
    popout.removeChildComponent (&probe);
    editor.setVisible (false);
}
