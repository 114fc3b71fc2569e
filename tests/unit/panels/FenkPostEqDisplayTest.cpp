/*
 * Tests the EQ display as an editor of the processor's stored EQ text. Mouse actions change
 * `display.model`; live pushes send it to the processor without an undo step, and a commit records
 * one. `syncFromProcessor` goes the other way and adopts text changed elsewhere, except during a
 * drag. Further tests cover the mapping between pixels and values, the modulation overlay, the
 * analyser fed through `postTaps`, and the painted result. Most tests place the mouse through the
 * display's own mapping, which is why that mapping is checked against fixed numbers first.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/panels/FenkPostEqDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace fenkpaneltest;

namespace
{
// A display on a real processor, 432 x 215: plot (30, 2, 400, 200), centre line y 102.
struct EqFixture : ::testing::Test
{
    // Declared before the display, so it is destroyed after it; the display holds only a plain
    // pointer to it.
    std::unique_ptr<FenkAudioProcessor> processor = std::make_unique<FenkAudioProcessor>();
    FenkPostEqDisplay display;
    // Count the callbacks, so a test can tell one notification from none or from several.
    int modelChanges = 0, selectionChanges = 0;

    EqFixture()
    {
        display.setBounds (0, 0, 432, 215);
        display.processor = processor.get();
        display.onModelChanged = [this] { ++modelChanges; };
        display.onSelectionChanged = [this] { ++selectionChanges; };
        // Starts each test with an empty history, so `canUndo` and the description speak only for
        // the edit under test.
        processor->undoManager.clearUndoHistory();
    }
    // Finds a band's node through the display's mapping, so an event placed here hits the node
    // even after the band has moved.
    juce::Point<float> bandPoint (int i) const
    {
        const auto& b = display.model.bands[(size_t) i];
        return { display.frequencyToX (b.frequency), display.gainToY (b.gain) };
    }
    void setBands (int count)
    {
        display.model.bands.clear();
        for (int i = 0; i < count; ++i)
        {
            fenkpost::EqBand b;
            // Spreads the bands by a factor of 1.5 so that the nodes stand apart. Band 15, the
            // last of sixteen, lands near 10.9 kHz, still inside the 20 kHz limit.
            b.frequency = 25.0f * std::pow (1.5f, (float) i);
            // Gains cycle through -2 to 2 dB, which keeps the area high above the centre line free
            // of nodes.
            b.gain = (float) (i % 5) - 2.0f;
            display.model.bands.push_back (b);
        }
    }
    juce::String undoName() const { return processor->undoManager.getUndoDescription(); }
    // Gives the point for pen table entry `k`. The 256 entries are spaced logarithmically, entry 0
    // at 20 Hz and entry 255 at 20 kHz.
    juce::Point<float> penPoint (int k, float db) const
    {
        const float hz = 20.0f * std::pow (1000.0f, (float) k / 255.0f);
        return { display.frequencyToX (hz), display.gainToY (db) };
    }
};
} // namespace

TEST_F (EqFixture, MappingSpansThePlotAndTheGainAxisUsesEightyEightPercent)
{
    const auto plot = display.computePlotArea();
    EXPECT_EQ (plot, juce::Rectangle<int> (30, 2, 400, 200));
    EXPECT_FLOAT_EQ (display.frequencyToX (20.0f), 30.0f);
    EXPECT_FLOAT_EQ (display.frequencyToX (20000.0f), 430.0f);
    EXPECT_FLOAT_EQ (display.frequencyToX (5.0f), 30.0f); // clamped
    // 632.456 Hz is the geometric mean of 20 and 20000, so on a logarithmic axis it falls halfway:
    // 30 + 200 = 230.
    EXPECT_NEAR (display.frequencyToX (632.456f), 230.0f, 0.01f);
    // 24 dB sits 88 px above the centre line at y 14 and -24 dB as far below it, so 176 of the 200
    // px are used and 12 px stay free at each end.
    EXPECT_FLOAT_EQ (display.gainToY (24.0f), 102.0f - 0.44f * 200.0f);
    EXPECT_FLOAT_EQ (display.gainToY (-24.0f), 102.0f + 0.44f * 200.0f);
    EXPECT_FLOAT_EQ (display.gainToY (48.0f), display.gainToY (24.0f));
    // The inverse mappings must return what went in, since a drag turns pixels back into values.
    // Outside the plot they stop at the axis ends.
    EXPECT_NEAR (display.xToFrequency (display.frequencyToX (1234.0f)), 1234.0f, 0.2f);
    EXPECT_NEAR (display.yToGain (display.gainToY (-7.5f)), -7.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (display.yToGain (-500.0f), 24.0f);
    EXPECT_FLOAT_EQ (display.xToFrequency (-100.0f), 20.0f);

    // A plot narrower than 2 px does not divide by zero.
    display.setBounds (0, 0, 33, 10);
    // The margins take 32 px, 30 on the left and 2 on the right, so a width of 33 leaves a plot of
    // a single pixel.
    EXPECT_TRUE (std::isfinite (display.xToFrequency (40.0f)));
}

TEST_F (EqFixture, GridLabelsRunFromTwentyToTwentyKOrThirtyOneToSixteenK)
{
    std::vector<juce::String> decade, octave;
    // The decade grid also holds unlabelled minor lines, which are skipped here. The octave list
    // below is taken unfiltered, so it also proves that this grid has none.
    for (const auto& line : FenkPostEqDisplay::gridLines (false))
        if (line.label[0] != 0)
            decade.push_back (line.label);
    for (const auto& line : FenkPostEqDisplay::gridLines (true))
        octave.push_back (line.label);
    EXPECT_EQ (decade, (std::vector<juce::String> { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" }));
    EXPECT_EQ (octave, (std::vector<juce::String> { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" }));
    EXPECT_EQ (FenkPostEqDisplay::gridLines (false).size(), 28u); // 18 minor lines
}

TEST_F (EqFixture, DoubleClickOnEmptySpaceAddsASelectedPeakUntilSixteenBands)
{
    // The bands made by `setBands` stay within 2 dB of the centre line, so 15 dB is clear of them.
    const juce::Point<float> empty (display.frequencyToX (3000.0f), display.gainToY (15.0f));
    setBands (16);
    // If this point hit a node, the double click would delete instead of add and the limit would
    // not be tested.
    ASSERT_LT (display.nodeAt (empty), 0);
    display.mouseDoubleClick (mouseEvent (display, empty, {}, 2));
    EXPECT_EQ (display.model.bandCount(), 16);
    EXPECT_FALSE (processor->undoManager.canUndo());

    setBands (15);
    // Selects another band first, so that the new selection of 15 can only come from the added
    // node.
    display.selectedNode = 2;
    display.mouseDoubleClick (mouseEvent (display, empty, {}, 2));
    ASSERT_EQ (display.model.bandCount(), 16);
    const auto& added = display.model.bands.back();
    EXPECT_EQ (added.type, fenkpost::eqPeak);
    EXPECT_FLOAT_EQ (added.q, 1.0f);
    EXPECT_EQ (added.on, 1);
    EXPECT_NEAR (added.frequency, 3000.0f, 2.0f);
    EXPECT_NEAR (added.gain, 15.0f, 0.01f);
    EXPECT_EQ (display.selectedNode, 15);
    EXPECT_EQ (undoName(), "Add EQ node");
    EXPECT_EQ (processor->post.eqModelText(), fenkpost::eqModelToText (display.model));
    // Both counters stand at 1 after two double clicks, so the refused one at sixteen bands sent
    // no notification.
    EXPECT_EQ (modelChanges, 1);
    EXPECT_EQ (selectionChanges, 1);
}

TEST_F (EqFixture, DoubleClickDeletesANodeButNeverTheLast)
{
    // With one band left the double click hits its node but must leave it, and must not record an
    // empty undo step.
    setBands (1);
    display.mouseDoubleClick (mouseEvent (display, bandPoint (0), {}, 2));
    EXPECT_EQ (display.model.bandCount(), 1);
    EXPECT_FALSE (processor->undoManager.canUndo());

    setBands (5);
    // A copy, taken because the bands move down one place when band 0 is deleted.
    const auto formerFour = display.model.bands[4];
    display.selectedNode = 3;
    display.mouseDoubleClick (mouseEvent (display, bandPoint (0), {}, 2));
    ASSERT_EQ (display.model.bandCount(), 4);
    EXPECT_EQ (display.selectedNode, 3); // not shifted down: now the former band 4
    EXPECT_EQ (display.model.bands[3], formerFour);
    EXPECT_EQ (undoName(), "Delete EQ node");

    // Deleting the selected last band moves the selection to the new last one.
    display.selectedNode = 3;
    display.mouseDoubleClick (mouseEvent (display, bandPoint (3), {}, 2));
    EXPECT_EQ (display.model.bandCount(), 3);
    EXPECT_EQ (display.selectedNode, 2);
    // Nothing selected: the selection becomes 0.
    display.selectedNode = -1;
    display.mouseDoubleClick (mouseEvent (display, bandPoint (1), {}, 2));
    EXPECT_EQ (display.selectedNode, 0);
}

TEST_F (EqFixture, WheelOnTheSelectedBandScalesQElseScrollsTheParent)
{
    WheelParent parent;
    parent.setBounds (0, 0, 600, 400);
    parent.addAndMakeVisible (display);
    // Moves the display away from the parent's origin; at (0, 0) a missing coordinate conversion
    // would go unnoticed.
    display.setBounds (10, 20, 432, 215);
    display.selectNode (1);
    const float q0 = display.model.bands[1].q;
    display.mouseWheelMove (mouseEvent (display, bandPoint (1)), wheel (0.5f));
    // Q is multiplied by 2 to the power of half the wheel step: 0.5 gives 2^0.25, about 1.19.
    // Being a factor, the same step reversed returns exactly to the start, as the next event
    // shows.
    EXPECT_NEAR (display.model.bands[1].q, q0 * std::pow (2.0f, 0.25f), 1.0e-5f);
    EXPECT_EQ (undoName(), "EQ node Q");
    display.mouseWheelMove (mouseEvent (display, bandPoint (1)), wheel (0.5f, true));
    EXPECT_NEAR (display.model.bands[1].q, q0, 1.0e-5f);
    // Clamped to 0.05..20.
    for (int i = 0; i < 40; ++i)
        display.mouseWheelMove (mouseEvent (display, bandPoint (1)), wheel (1.0f));
    // Forty full steps would multiply Q by 2^20, so only the clamp can give 20.
    EXPECT_FLOAT_EQ (display.model.bands[1].q, 20.0f);
    // The parent got nothing, not even from the steps that changed nothing because Q was already
    // at its limit.
    EXPECT_EQ (parent.wheels, 0);

    // An unselected band, or PEN mode: the parent scrolls, in its coordinates.
    display.mouseWheelMove (mouseEvent (display, bandPoint (2)), wheel (0.5f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (parent.lastPosition, bandPoint (2) + juce::Point<float> (10.0f, 20.0f));
    // Band 1 is still selected here, so it is the mode alone that sends the wheel on to the
    // parent.
    display.model.mode = 1;
    display.mouseWheelMove (mouseEvent (display, bandPoint (1)), wheel (0.5f));
    EXPECT_EQ (parent.wheels, 2);
}

TEST_F (EqFixture, DragPushesLiveClampsAndCommitsOneStepOnRelease)
{
    // A stored text to go back to (a fresh state has none).
    processor->setPostEqModel (fenkpost::eqModelToText (display.model), &processor->undoManager);
    // Storing the text above recorded a step of its own, which must not be mistaken for one made
    // by the drag.
    processor->undoManager.clearUndoHistory();
    display.mouseDown (mouseEvent (display, bandPoint (1)));
    EXPECT_EQ (display.draggedNode, 1);
    EXPECT_FALSE (processor->undoManager.canUndo()); // the press alone sends nothing
    // Taken after the press and before the first move: this is the text that undo has to bring
    // back.
    const auto before = processor->post.eqModelText();
    // Far above and left of the plot, so both axes are driven to their limits.
    display.mouseDrag (mouseEvent (display, { -50.0f, -80.0f }));
    EXPECT_FLOAT_EQ (display.model.bands[1].frequency, 20.0f);
    EXPECT_FLOAT_EQ (display.model.bands[1].gain, 24.0f);
    // Each move already reaches the processor, so the edit is heard at once, but no undo step
    // exists until the release.
    EXPECT_EQ (processor->post.eqModelText(), fenkpost::eqModelToText (display.model));
    EXPECT_FALSE (processor->undoManager.canUndo());

    // While the drag runs, a change from elsewhere is not adopted.
    processor->setPostEqModel (before, nullptr);
    display.syncFromProcessor();
    EXPECT_FLOAT_EQ (display.model.bands[1].gain, 24.0f);
    // Sends the dragged model again over the text just written from outside, so the release
    // commits what the display shows.
    display.pushModelLive();

    display.mouseUp (mouseEvent (display, { -50.0f, -80.0f }));
    EXPECT_EQ (display.draggedNode, -1);
    EXPECT_EQ (undoName(), "Edit EQ");

    // Undo reaches the processor's text; the next sync adopts it.
    processor->undoManager.undo();
    // One undo goes back to before the press and not to some live position along the way.
    EXPECT_EQ (processor->post.eqModelText(), before);
    const int changes = modelChanges;
    display.syncFromProcessor();
    EXPECT_EQ (fenkpost::eqModelToText (display.model), before);
    // Adopting the undone text counts as a single model change, so listeners refresh once.
    EXPECT_EQ (modelChanges, changes + 1);
}

TEST_F (EqFixture, PenStrokeFillsTheJumpLinearlyAndDoubleClickResetsTheCurve)
{
    display.model.mode = 1;
    display.mouseDown (mouseEvent (display, penPoint (10, 6.0f)));
    EXPECT_TRUE (display.penActive);
    display.mouseDrag (mouseEvent (display, penPoint (40, -12.0f)));
    // Read back from the table instead of assumed, because the pen point passes through pixel
    // mapping and may differ slightly from the 6 and -12 dB asked for.
    const float v10 = display.model.table[10], v40 = display.model.table[40];
    EXPECT_NEAR (v10, 6.0f, 0.2f);
    EXPECT_NEAR (v40, -12.0f, 0.2f);
    // One mouse event can skip many entries, so the gap is filled in a straight line: entry 25 is
    // halfway and gets about 6 - 18 * 15 / 30 = -3 dB.
    for (int k = 10; k <= 40; ++k)
        ASSERT_NEAR (display.model.table[(size_t) k], v10 + (v40 - v10) * (float) (k - 10) / 30.0f, 1.0e-4f) << k;
    // The fill stops at the entry under the mouse and must not run past it.
    EXPECT_EQ (display.model.table[41], 0.0f);
    EXPECT_FALSE (processor->undoManager.canUndo()); // live until the release
    display.mouseUp (mouseEvent (display, penPoint (40, -12.0f)));
    EXPECT_FALSE (display.penActive);
    EXPECT_EQ (undoName(), "Edit EQ");

    display.mouseDoubleClick (mouseEvent (display, penPoint (100, 0.0f), {}, 2));
    // In PEN mode a double click clears the whole curve, not just the entry that was hit.
    for (const float v : display.model.table)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (undoName(), "Reset EQ Pen");

    // Outside the plot nothing starts.
    display.mouseDown (mouseEvent (display, { 5.0f, 5.0f }));
    // x 5 lies in the label margin left of the plot, which begins at 30.
    EXPECT_FALSE (display.penActive);
}

TEST_F (EqFixture, TypeMenuReplyIgnoresStaleBandsAndDismissal)
{
    // Menu replies count from 1, since 0 is what a dismissed menu returns; reply 6 stands for the
    // notch type.
    display.applyNodeTypeChoice (2, 6);
    EXPECT_EQ (display.model.bands[2].type, fenkpost::eqNotch);
    EXPECT_EQ (undoName(), "Edit EQ");
    // Clears the step from the valid choice, so the three ignored replies can be seen to record
    // nothing.
    processor->undoManager.clearUndoHistory();
    display.applyNodeTypeChoice (2, 0);   // dismissed
    display.applyNodeTypeChoice (9, 2);   // the band went away while the menu was open
    display.applyNodeTypeChoice (-1, 2);
    EXPECT_EQ (display.model.bands[2].type, fenkpost::eqNotch);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (EqFixture, SelectedNodeValuesAreClampedAndCommitOnlyWhenAsked)
{
    display.selectNode (0);
    // The first argument picks the value: 0 is frequency, 1 is gain and 2 is Q. The last one
    // decides whether an undo step is recorded.
    display.setSelectedNodeValue (0, 50000.0f, false);
    EXPECT_FLOAT_EQ (display.model.bands[0].frequency, 20000.0f);
    EXPECT_FALSE (processor->undoManager.canUndo());
    display.setSelectedNodeValue (1, -30.0f, true);
    EXPECT_FLOAT_EQ (display.model.bands[0].gain, -24.0f);
    EXPECT_EQ (undoName(), "Edit EQ");
    // Q stops at 0.05 and never reaches 0.
    display.setSelectedNodeValue (2, 0.0f, false);
    EXPECT_FLOAT_EQ (display.model.bands[0].q, 0.05f);
    const auto kept = display.model;
    // Value kind 3 does not exist, and after it a selection of 9 has no band. Both calls ask for a
    // commit and must still leave the model as it was.
    display.setSelectedNodeValue (3, 1.0f, true);
    display.selectedNode = 9;
    display.setSelectedNodeValue (1, 3.0f, true);
    EXPECT_TRUE (display.model == kept);
}

TEST_F (EqFixture, SyncClampsTheSelectionAndABadTextFallsBackToTheDefault)
{
    // Band 3 vanishes when the two-band text arrives, so the selection falls to the last remaining
    // index, 1, and reports that once.
    display.selectedNode = 3;
    fenkpost::FenkEqModel two;
    two.bands.resize (2);
    processor->setPostEqModel (fenkpost::eqModelToText (two), nullptr);
    display.syncFromProcessor();
    EXPECT_EQ (display.model.bandCount(), 2);
    EXPECT_EQ (display.selectedNode, 1);
    EXPECT_EQ (selectionChanges, 1);

    processor->setPostEqModel ("", nullptr);
    display.syncFromProcessor();
    EXPECT_TRUE (display.model == fenkpost::FenkEqModel());
    EXPECT_EQ (display.selectedNode, 1);

    // Starting from no selection, the sync must pick band 0 if there is one, so the selection
    // always fits the adopted model.
    display.selectedNode = -1;
    processor->setPostEqModel ("garbage | that | is not a model", nullptr);
    display.syncFromProcessor();
    EXPECT_EQ (display.selectedNode, display.model.bandCount() > 0 ? 0 : -1);
    // The text is remembered as received, not as the fallback model would be written.
    EXPECT_EQ (display.lastModelText, "garbage | that | is not a model");

    // Without a processor nothing is sent and editing still works.
    display.processor = nullptr;
    // These calls are checked only by returning without touching the missing processor.
    display.commitModel ("Edit EQ");
    display.pushModelLive();
    display.syncFromProcessor();
    display.tick();
}

TEST_F (EqFixture, ActivationFollowsTheRateAndDeactivationDropsSpectraAndModulation)
{
    // An impossible rate, set so that the fallback to 48000 is seen to be written and not left
    // over.
    display.sampleRate = 1.0;
    display.setActive (true); // an unprepared processor reports 0
    EXPECT_DOUBLE_EQ (display.sampleRate, 48000.0);
    EXPECT_TRUE (processor->postTaps.analyserEnabled.load());
    processor->setRateAndBufferSizeDetails (96000.0, 128);
    // Activating again while already active must read the rate anew; the display would otherwise
    // keep 48000 and place the spectrum wrongly.
    display.setActive (true);
    EXPECT_DOUBLE_EQ (display.sampleRate, 96000.0);

    display.spectrumValid = true;
    // Modulates only the gain (kind 1) of band 0, so band 1 can show that the flag is kept per
    // band.
    display.modulationOffset = [] (int band, int kind) { return band == 0 && kind == 1 ? 0.25f : 0.0f; };
    display.rebuildResponse();
    EXPECT_TRUE (display.hasModulation);
    EXPECT_TRUE (display.bandModulated[0]);
    EXPECT_FALSE (display.bandModulated[1]);
    // The offset is a fraction of the range and not decibels: 0.25 raises the gain by more than 5
    // dB. It goes into a separate model, and the edited one stays unmodulated.
    EXPECT_GT (display.modulatedModel.bands[0].gain, display.model.bands[0].gain + 5.0f);
    display.setActive (false);
    EXPECT_FALSE (processor->postTaps.analyserEnabled.load());
    EXPECT_FALSE (display.spectrumValid);
    EXPECT_FALSE (display.hasModulation);

    // PEN mode shows no modulation overlay.
    display.model.mode = 1;
    // The offset function is still set, so only the mode can have switched the overlay off.
    display.rebuildResponse();
    EXPECT_FALSE (display.hasModulation);
}

TEST_F (EqFixture, AnalyseSpectrumReadsAFullScaleBinSineAtSixDbAndAverages)
{
    std::vector<float> sine (2048), silence (2048, 0.0f);
    // Exactly 64 cycles fit into the 2048 samples, so the energy gathers around bin 64 and bin 200
    // stays far below.
    for (int i = 0; i < 2048; ++i)
        sine[(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * 64.0f * (float) i / 2048.0f);
    float spectrum[1024];
    display.analyseSpectrum (sine.data(), spectrum, true);
    EXPECT_NEAR (spectrum[64], 6.0f, 0.1f);   // |X| ~ N/4: 20 log10(1) + 6
    EXPECT_LT (spectrum[200], -60.0f);
    // With `true` the new spectrum replaces the old one, so nothing of the sine is left in the
    // result.
    display.analyseSpectrum (silence.data(), spectrum, true);
    EXPECT_FLOAT_EQ (spectrum[64], -114.0f);  // floored at -120, then +6
    display.analyseSpectrum (sine.data(), spectrum, false);
    // With `false` it is averaged half and half with the stored one, in decibels: (6 - 114) / 2 =
    // -54.
    EXPECT_NEAR (spectrum[64], (6.0f - 114.0f) * 0.5f, 0.1f);
}

TEST_F (EqFixture, ReadAnalyserWaitsForTwoFullRings)
{
    std::vector<float> x (3000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * std::sin ((float) i * 0.2f);
    display.setActive (true);
    FenkPostTaps::tapEqPre (&processor->postTaps, x.data(), 3000);
    // The pre ring has its 2048 samples but the post ring has only 1000, so no spectrum may be
    // shown yet. The next 1048 fill it exactly.
    FenkPostTaps::tapEqPost (&processor->postTaps, x.data(), 1000);
    display.readAnalyser();
    EXPECT_FALSE (display.spectrumValid);
    FenkPostTaps::tapEqPost (&processor->postTaps, x.data(), 1048);
    display.readAnalyser();
    EXPECT_TRUE (display.spectrumValid);
    // A step of 0.2 radians per sample falls at 0.2 / 2π * 2048 = 65.2, so the peak is in bin 65.
    const int peakBin = (int) std::round (0.2 / juce::MathConstants<double>::twoPi * 2048.0);
    EXPECT_GT (display.preSpectrum[peakBin], -10.0f);
    EXPECT_GT (display.postSpectrum[peakBin], -10.0f);

    // Counters past 2^31 (12 h of audio) still read.
    display.spectrumValid = false;
    // Only 256 samples below 2^31, so the next 3000 carry both counters across it. Read as signed
    // numbers they would turn negative and look like empty rings.
    processor->postTaps.eqPreWrite.store (0x7FFFFF00u);
    processor->postTaps.eqPostWrite.store (0x7FFFFF00u);
    FenkPostTaps::tapEqPre (&processor->postTaps, x.data(), 3000);
    FenkPostTaps::tapEqPost (&processor->postTaps, x.data(), 3000);
    display.readAnalyser();
    EXPECT_TRUE (display.spectrumValid);
}

TEST_F (EqFixture, PaintsCurveNodesAndSpectra)
{
    display.curveColour = 0xFF00FF00;
    const auto flat = display.createComponentSnapshot (display.getLocalBounds());
    // A flat model: the curve lies on the 0 dB line.
    EXPECT_GT (countNear (flat, { 30, 100, 400, 5 }, juce::Colour (0xFF00FF00), 60), 300);

    display.model.bands[1].gain = 12.0f;
    display.selectNode (1);
    std::vector<float> noise (4096);
    // A fixed seed gives the same noise, and so the same picture, on each run.
    juce::Random random (7);
    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;
    display.setActive (true);
    FenkPostTaps::tapEqPre (&processor->postTaps, noise.data(), 4096);
    FenkPostTaps::tapEqPost (&processor->postTaps, noise.data(), 4096);
    // Called by hand after both rings hold more than 2048 samples, so the spectra are ready before
    // the snapshot.
    display.readAnalyser();
    const auto drawn = display.createComponentSnapshot (display.getLocalBounds());
    saveSnapshot (drawn, "post-eq.png");
    const float nodeY = display.gainToY (12.0f);
    // Looks at the 7 x 7 px around the selected node, which sits at y 58 for 12 dB. The wide
    // tolerance allows for blended edges and the spectra behind it.
    EXPECT_GT (countNear (drawn, juce::Rectangle<int> ((int) bandPoint (1).x - 3, (int) nodeY - 3, 7, 7),
                          juce::Colour (0xFF00FF00), 90), 8);
    // The octave grid is only saved as a picture; its lines are checked by the grid test.
    display.octaveGrid = true;
    saveSnapshot (display.createComponentSnapshot (display.getLocalBounds()), "post-eq-octave.png");
}
