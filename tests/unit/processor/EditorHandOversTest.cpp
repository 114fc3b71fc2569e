/*
 * Drives a FenkAudioProcessor as an editor would: a value goes in through one call or field and
 * has to come back through another. Every test builds its own processor, so nothing carries over
 * between them. Only the first one renders audio; the others work directly on the parameter state,
 * the curve bank and the source file data, one of them while a second thread reads.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <thread>

// The processor flags and hand-overs the editor reads and sets.

namespace
{
// Three points rise from 0 to 1 at the middle and fall back to 0, so inputs 0.25 and 0.75 both
// come out as 0.5.
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";

// The events go into the first block only: midi is emptied after it, which also lets the caller
// fill the same buffer again.
void render (FenkAudioProcessor& p, juce::MidiBuffer& midi, int blocks = 1)
{
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < blocks; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }
}
} // namespace

TEST (EditorHandOvers, AnyVoiceActiveFollowsTheSoundingVoices)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "arelease", 0.01f);
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.isAnyVoiceActive());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    render (p, midi);
    EXPECT_TRUE (p.isAnyVoiceActive());

    // Released and faded out: nothing sounds any more.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    // 40 blocks of 256 samples are 10240 samples, about 213 ms at 48 kHz, which leaves the short
    // release time to run out.
    render (p, midi, 40);
    EXPECT_FALSE (p.isAnyVoiceActive());
}

TEST (EditorHandOvers, FlagsOfTuningFmAndImports)
{
    FenkAudioProcessor p;
    EXPECT_FALSE (p.isCustomTuningActive());
    juce::String error;
    // In Scala text the line after the ! comment is the description, then come the number of notes
    // and the pitches: four in cents, 240 apart, and the ratio 2/1 as the octave.
    ASSERT_TRUE (p.loadTuningScl ("! five\n5 equal\n5\n240.\n480.\n720.\n960.\n2/1\n", "five", error)) << error;
    EXPECT_TRUE (p.isCustomTuningActive());
    p.resetTuning();
    EXPECT_FALSE (p.isCustomTuningActive());

    EXPECT_FALSE (p.isFmBypassed());
    p.setFmBypass (true, nullptr);
    EXPECT_TRUE (p.isFmBypassed());
    // Writing the state property without the setter must change the answer too, so isFmBypassed
    // cannot rest on a copy that only setFmBypass updates.
    p.parameters.state.setProperty ("fmBypass", false, nullptr);
    EXPECT_FALSE (p.isFmBypassed());

    EXPECT_FALSE (p.hasImportedCycles());
    p.wavetable.importedCyclesValid = true;
    EXPECT_TRUE (p.hasImportedCycles());
}

TEST (EditorHandOvers, EditorAttachedIsItsOwnFlag)
{
    FenkAudioProcessor p;
    EXPECT_FALSE (p.isEditorAttached());
    p.setEditorAttached (true);
    EXPECT_TRUE (p.isEditorAttached());
    EXPECT_FALSE (p.environment.editorCreated.load());
    p.environment.editorCreated = true;
    p.setEditorAttached (false);
    EXPECT_FALSE (p.isEditorAttached());
    EXPECT_TRUE (p.environment.editorCreated.load());
}

TEST (EditorHandOvers, CurvedPositionAndCurvedNormalisedValues)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "position", 0.25f);
    EXPECT_FLOAT_EQ (p.getCurvedPosition(), 0.25f);
    ASSERT_TRUE (p.curveBank.setCurveText ("position", tent, false));
    EXPECT_NEAR (p.getCurvedPosition(), 0.5f, 1.0e-3f);

    auto& position = *p.parameters.getParameter ("position");
    EXPECT_NEAR (fenkcurve::curvedNormalisedValue (position, 0.25f), 0.5f, 1.0e-3f);
    EXPECT_NEAR (fenkcurve::curvedNormalisedValue (position, 0.75f), 0.5f, 1.0e-3f);
    // Without a curve, and for a parameter that cannot have one, the value
    // passes unchanged.
    EXPECT_EQ (fenkcurve::curvedNormalisedValue (*p.parameters.getParameter ("cutoff"), 0.3f), 0.3f);
    juce::AudioParameterBool plain ({ "plain", 1 }, "PLAIN", false);
    EXPECT_EQ (fenkcurve::curvedNormalisedValue (plain, 0.7f), 0.7f);

    EXPECT_FALSE (p.curveBank.modThroughCurveOf ("position"));
    // The last argument is what modThroughCurveOf reports: position was set with false, cutoff
    // with true. This has to follow the check above that expects cutoff to have no curve.
    ASSERT_TRUE (p.curveBank.setCurveText ("cutoff", tent, true));
    EXPECT_TRUE (p.curveBank.modThroughCurveOf ("cutoff"));
    EXPECT_FALSE (p.curveBank.modThroughCurveOf ("noSuchParameter"));
}

TEST (EditorHandOvers, SourceFileDataAndItsName)
{
    FenkAudioProcessor p;
    p.setSourceFileRef ("/tmp/take.wav", "h1", "sample");
    p.setSourceFileData ("RIFFdata", 8, "take.wav");
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 8u);
    EXPECT_EQ (p.sourceFileName(), "take.wav");
    EXPECT_EQ (p.sourceFilePath(), "/tmp/take.wav");   // the reference stays

    // A reader on another thread sees one name or the other, never a mix.
    std::atomic<bool> stop { false }, torn { false };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            const auto name = p.sourceFileName();
            if (name != "take.wav" && name != "other-file-name.wav")
                torn = true;
        }
    });
    for (int i = 0; i < 2000; ++i)
        p.setSourceFileData ("x", 1, (i & 1) != 0 ? "take.wav" : "other-file-name.wav");
    stop = true;
    // The thread holds references to p, stop and torn, so it has to end before they do, and before
    // the name is emptied below, which the reader would count as torn.
    reader.join();
    EXPECT_FALSE (torn.load());

    p.setSourceFileData (nullptr, 0, {});
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_TRUE (p.sourceFileName().isEmpty());
}

TEST (EditorHandOvers, SlotNamesAreClampedAndDefaultsAreEmpty)
{
    FenkAudioProcessor p;
    auto& s = p.parameters.state;
    // Property names count from 1 and slots from 0: lfo1Name is slot 0 and lfo12Name slot 11. So
    // -4 reads slot 0 and 30 reads slot 11.
    s.setProperty ("lfo1Name", "WOBBLE", nullptr);
    s.setProperty ("lfo12Name", "LAST", nullptr);
    EXPECT_EQ (p.getModSlotName (0), "WOBBLE");
    EXPECT_EQ (p.getModSlotName (-4), "WOBBLE");
    EXPECT_EQ (p.getModSlotName (11), "LAST");
    EXPECT_EQ (p.getModSlotName (30), "LAST");
    EXPECT_TRUE (p.getModSlotName (5).isEmpty());

    // Slot 2 is SLOT 3 by default, so giving it that name leaves it without a custom one.
    p.renamePlaySlot (2, "SLOT 3", nullptr);
    EXPECT_TRUE (p.playSlotCustomName (2).isEmpty());
    p.renamePlaySlot (2, "VERSE", nullptr);
    EXPECT_EQ (p.playSlotCustomName (2), "VERSE");
    p.renamePlaySlot (3, "SLOT 3", nullptr);   // another slot's default is a name
    EXPECT_EQ (p.playSlotCustomName (3), "SLOT 3");
    p.renamePlaySlot (11, "END", nullptr);
    EXPECT_EQ (p.playSlotCustomName (40), "END");
    EXPECT_TRUE (p.playSlotCustomName (-1).isEmpty());
}
