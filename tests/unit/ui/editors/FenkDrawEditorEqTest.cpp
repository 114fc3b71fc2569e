/*
 * Drives the draw editor's EQ mode from its text input to its text output. Each test builds an
 * EqEditor, opens an EQ text, then acts through synthetic mouse events, direct method calls or
 * direct writes to members, and calls timerCallback by hand where a tick matters. Band i is spread
 * over parallel lists in the editor: ed.nodes[i] holds its frequency as a 0 to 1 position (x) and
 * its gain in dB (y), while eqBandTypes[i] and eqBandQs[i] hold the rest. Whatever adds, removes
 * or reorders bands has to change these lists together. The recorded live and commit texts show
 * what was sent, and the undo stack's size shows what counted as one user step.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "support/FenkUiAudit.h"
#include "unit/ui/editors/FenkDrawEditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// EQ mode of the draw editor on its own: bands as nodes, the EQ text it
// sends, the band gestures, PEN painting, the transforms' EQ branches and the
// grid. The response link is the model's own biquad response at 48 kHz, as
// the main editor's link answers.
using namespace fenkdrawtest;

namespace
{
// Wires the editor's callbacks to plain recorders, so a test can count and read what was sent. The
// callbacks capture this, so an EqEditor must stay where it was built; a copied or moved one would
// still record into the first object.
struct EqEditor
{
    FenkDrawEditor ed;
    std::vector<juce::String> live, commits;
    int closes = 0;

    // Passing false leaves evalEqResponse unset, which is how a test gets an editor whose NODES
    // curve has no source.
    explicit EqEditor (bool withResponse = true)
    {
        ed.setSize (760, 476);
        ed.onLiveText = [this] (const juce::String& t) { live.push_back (t); };
        ed.onCommitText = [this] (const juce::String& t, bool) { commits.push_back (t); };
        ed.onRequestClose = [this] { ++closes; };
        if (withResponse)
            ed.evalEqResponse = [] (const fenkpost::FenkEqModel& m, const float* hz, float* db, int n) {
                m.responseDb (48000.0, hz, db, n);
            };
    }
    void open (const juce::String& text) { ed.openEq (text, "POST EQ", juce::Colours::orange); }
    // Turns a frequency and gain into the pixel a mouse event needs, using the editor's own
    // mappings, so the gestures don't depend on hard-coded coordinates.
    juce::Point<float> at (float hz, float db) const { return { ed.normToX (FenkDrawEditor::eqNormOf (hz)), ed.valueToY (db) }; }
    // A band's frequency is stored only as a position, so reading it back goes through the axis
    // mapping and rounds; compare the result with a tolerance.
    float hzOf (int band) const { return FenkDrawEditor::eqFrequencyAt (ed.nodes[(size_t) band].x); }
    // Gains in band order, so a whole set can be compared in one expectation before and after a
    // gesture.
    std::vector<float> gains() const
    {
        std::vector<float> g;
        for (const auto& n : ed.nodes)
            g.push_back (n.y);
        return g;
    }
};

struct ExpectedBand
{
    int type;
    float hz, gain, q;
};

// Compares bands by index, so the order of the expected list matters too. The size checks must
// come first because the loop indexes by the expected count; a failed ASSERT leaves only this
// helper, and the calling test carries on. The frequency tolerance is relative: 0.1 Hz at 1000 Hz,
// 2 Hz at 20 kHz.
void expectBands (const EqEditor& e, const std::vector<ExpectedBand>& want)
{
    ASSERT_EQ (e.ed.nodes.size(), want.size());
    ASSERT_EQ (e.ed.eqBandTypes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ (e.ed.eqBandTypes[i], want[i].type) << i;
        EXPECT_NEAR (e.hzOf ((int) i), want[i].hz, want[i].hz * 1.0e-4f) << i;
        EXPECT_NEAR (e.ed.nodes[i].y, want[i].gain, 1.0e-4f) << i;
        EXPECT_NEAR (e.ed.eqBandQs[i], want[i].q, 1.0e-5f) << i;
    }
}

// What the editor shows for an empty text, for "E 0" without bands and after RESET. All gains are
// 0, so these bands sit on the 0 dB line.
const std::vector<ExpectedBand> defaultBands { { fenkpost::eqLowShelf, 120.0f, 0.0f, 0.7f },
                                               { fenkpost::eqPeak, 400.0f, 0.0f, 1.0f },
                                               { fenkpost::eqPeak, 3000.0f, 0.0f, 1.0f },
                                               { fenkpost::eqHighShelf, 8000.0f, 0.0f, 0.7f } };

int countWords (const juce::String& section)
{
    juce::StringArray words;
    words.addTokens (section.trim(), " ", {});
    // Without this, doubled spaces would count as words and inflate the table length.
    words.removeEmptyStrings();
    return words.size();
}
} // namespace

//==============================================================================
// Opening, EQ text, RESET

TEST (DrawEditorEq, OpeningParsesTheTextIntoBands)
{
    // The number after E picks the tool: 0 opens in NODES and 1 in PEN. "E 1" without bands yields
    // a single flat PEAK at 1000 Hz, not the four default bands.
    struct Case
    {
        const char* text;
        int tool;
        std::vector<ExpectedBand> bands;
    };
    const std::vector<Case> cases {
        { "", FenkDrawEditor::toolNodes, defaultBands },
        { "E 0", FenkDrawEditor::toolNodes, defaultBands },
        { "E 1", FenkDrawEditor::toolPen, { { fenkpost::eqPeak, 1000.0f, 0.0f, 1.0f } } },
        // Unknown types read PEAK; a band word of fewer than five fields is
        // skipped; non-finite numbers read 0, then clamped (10 Hz -> the 20 Hz edge).
        { "E 0 | N FOO,500,3,2,1 PEAK,1000,2 HP,nan,inf,0.7,1", FenkDrawEditor::toolNodes,
          { { fenkpost::eqPeak, 500.0f, 3.0f, 2.0f }, { fenkpost::eqHighPass, 20.0f, 0.0f, 0.7f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EqEditor e;
        e.open (c.text);
        EXPECT_EQ (e.ed.tool, c.tool);
        expectBands (e, c.bands);
        EXPECT_TRUE (e.ed.isTimerRunning());
        // The first tick sends the opened curve.
        e.ed.timerCallback();
        ASSERT_EQ (e.live.size(), 1u);
        EXPECT_TRUE (e.live[0].startsWith (c.tool == FenkDrawEditor::toolPen ? "E 1 | N " : "E 0 | N ")) << e.live[0];
        e.ed.stopTimer();
    }
}

TEST (DrawEditorEq, NodesFollowTheResponseLinkAndOkCommitsTheText)
{
    EqEditor e;
    e.open ("E 0 | N PEAK,1000,12,1,1");
    // The axis is logarithmic from 20 Hz to 20 kHz, so 1000 Hz lies at log(50) / log(1000), about
    // 0.566 of the samples. The nearest sample can miss the exact peak slightly, hence the 0.2 dB
    // tolerance.
    const int mid = juce::roundToInt (FenkDrawEditor::eqNormOf (1000.0f) * (float) (e.ed.samples.size() - 1));
    EXPECT_NEAR (e.ed.samples[(size_t) mid], 12.0f, 0.2f);
    EXPECT_NEAR (e.ed.samples.front(), 0.0f, 0.2f);

    // Without the response link the NODES curve is not recomputed.
    EqEditor noLink (false);
    noLink.open ("E 0 | N PEAK,1000,12,1,1");
    for (float s : noLink.ed.samples)
        EXPECT_EQ (s, 0.0f);

    e.ed.applyAndClose();
    // OK sends the text once through the commit callback and asks once to close. Gain and Q are
    // written with four decimals, so 12 becomes 12.0000.
    ASSERT_EQ (e.commits.size(), 1u);
    EXPECT_TRUE (e.commits[0].startsWith ("E 0 | N PEAK,")) << e.commits[0];
    EXPECT_TRUE (e.commits[0].contains (",12.0000,1.0000,1")) << e.commits[0];
    EXPECT_EQ (e.closes, 1);
}

TEST (DrawEditorEq, PenWritesTheDrawnTableOnlyWhenItIsNotFlat)
{
    EqEditor e;
    // A PEAK with gain 0 has a flat response, so the drawing starts at 0 dB throughout and only
    // the later stroke can make a table appear.
    e.open ("E 0 | N PEAK,1000,0,1,1");
    EXPECT_FALSE (e.ed.writeEqText().contains ("| P"));

    // The tool switch is one undo step.
    e.ed.cycleTool();
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen);
    EXPECT_EQ (e.ed.toolButton.getButtonText(), "PEN");
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    // A flat drawing writes the bands and no table.
    EXPECT_TRUE (e.ed.writeEqText().startsWith ("E 1 | N PEAK,"));
    EXPECT_FALSE (e.ed.writeEqText().contains ("| P"));

    press (e.ed, e.at (200.0f, 9.0f));
    dragTo (e.ed, e.at (2000.0f, 9.0f));
    release (e.ed, e.at (2000.0f, 9.0f));
    const auto text = e.ed.writeEqText();
    const int p = text.indexOf ("| P");
    // indexOf gives -1 when the table is absent; stopping here keeps the substring below from
    // starting at a wrong place.
    ASSERT_GT (p, 0) << text;
    EXPECT_TRUE (text.startsWith ("E 1 | N PEAK,")) << "the bands stay in PEN";
    // Skipping three characters drops the "| P" marker itself, leaving only the table's values to
    // count.
    EXPECT_EQ (countWords (text.substring (p + 3)), 256);

    // The drawn table reads back into the same curve.
    fenkpost::FenkEqModel model;
    fenkpost::parseEqModel (text, model);
    EXPECT_EQ (model.mode, 1);
    // 600 Hz lies inside the 200 to 2000 Hz stroke and reads its 9 dB; 8000 Hz lies outside and
    // must still be 0.
    EXPECT_NEAR (fenkpost::eqTableValueAt (model.table, 600.0f), 9.0f, 0.3f);
    EXPECT_NEAR (fenkpost::eqTableValueAt (model.table, 8000.0f), 0.0f, 0.01f);

    EqEditor reopened;
    reopened.open (text);
    EXPECT_EQ (reopened.ed.tool, FenkDrawEditor::toolPen);
    const auto at600 = (size_t) juce::roundToInt (FenkDrawEditor::eqNormOf (600.0f) * (float) (reopened.ed.samples.size() - 1));
    EXPECT_NEAR (reopened.ed.samples[at600], 9.0f, 0.3f);

    // Back to NODES: the band response again, one more undo step; undo brings the drawing back.
    e.ed.cycleTool();
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_FALSE (e.ed.writeEqText().contains ("| P"));
    e.ed.undo();
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen);
    EXPECT_TRUE (e.ed.writeEqText().contains ("| P"));
}

TEST (DrawEditorEq, ResetLoadsTheDefaultBandsAndSendsAtOnce)
{
    EqEditor e;
    e.open ("E 1 | N PEAK,500,6,2,1");
    // Opening in PEN with a brush chosen gives RESET a tool and a brush shape to put back, besides
    // the bands.
    e.ed.setBrushShape (3);
    // This tick uses up the send that opening left pending, and the list is then emptied, so the
    // later counts cover RESET alone.
    e.ed.timerCallback();
    e.live.clear();

    e.ed.clearCurve();
    EXPECT_EQ (e.ed.clearButton.getButtonText(), "RESET");
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolNodes);
    EXPECT_EQ (e.ed.brushShape, 0);
    expectBands (e, defaultBands);
    ASSERT_EQ (e.live.size(), 1u);
    EXPECT_EQ (e.live[0], e.ed.writeEqText());
    // RESET sends by itself and must clear the dirty flag, or the next tick would send the same
    // text again.
    EXPECT_FALSE (e.ed.dirty);
    e.ed.timerCallback();
    EXPECT_EQ (e.live.size(), 1u) << "nothing more to send";

    e.ed.undo();
    expectBands (e, { { fenkpost::eqPeak, 500.0f, 6.0f, 2.0f } });
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen);
}

//==============================================================================
// Band gestures

TEST (DrawEditorEq, SnapPicksTheNearestDecadeStepAndTheGainGrid)
{
    // 700 Hz is closer to 500 than to 1000 both by ratio (1.40 against 1.43) and by difference
    // (200 against 300). The next value, about 31.6 Hz, is the geometric middle of 20 and 50 and
    // goes to the lower step. Values beyond the axis land on its end steps.
    EXPECT_EQ (FenkDrawEditor::snapEqFrequency (700.0f), 500.0f);
    EXPECT_EQ (FenkDrawEditor::snapEqFrequency (std::sqrt (20.0f * 50.0f)), 20.0f);
    EXPECT_EQ (FenkDrawEditor::snapEqFrequency (3.0f), 20.0f);
    EXPECT_EQ (FenkDrawEditor::snapEqFrequency (90000.0f), 20000.0f);

    EqEditor e;
    e.open ("E 0 | N PEAK,1000,0,1,1");
    e.ed.snap = true;
    e.ed.eqGridDb = 3;
    // With a 3 dB grid, 4.4 / 3 is 1.47 and rounds to one step, while 4.6 / 3 is 1.53 and rounds
    // to two. The result is also held to the plot's range, so -40 gives -24.
    EXPECT_EQ (e.ed.snapGainToGrid (4.4f), 3.0f);
    EXPECT_EQ (e.ed.snapGainToGrid (4.6f), 6.0f);
    EXPECT_EQ (e.ed.snapGainToGrid (-40.0f), -24.0f);

    // A drag of the band to 700 Hz and 4.6 dB lands on 500 Hz and 6 dB.
    press (e.ed, e.at (1000.0f, 0.0f));
    // The undo step is recorded at the press, before anything moves; the same count after the
    // release shows that dragging adds no further steps.
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    dragTo (e.ed, e.at (700.0f, 4.6f));
    EXPECT_NEAR (e.hzOf (0), 500.0f, 0.05f);
    EXPECT_EQ (e.ed.nodes[0].y, 6.0f);
    EXPECT_EQ (e.ed.readoutText(), "PEAK  500 Hz  +6.0 dB  Q 1.00");
    release (e.ed, e.at (700.0f, 4.6f));
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
}

TEST (DrawEditorEq, DraggedBandsStayInFrequencyOrderWithTheirTypesAndQs)
{
    EqEditor e;
    e.open ("E 0 | N LOWSHELF,100,0,0.7,1 PEAK,1000,3,2,1 HIGHSHELF,10000,0,0.7,1");
    press (e.ed, e.at (100.0f, 0.0f));
    // Passing the PEAK at 1000 Hz moves the dragged shelf from index 0 to 1. If dragIndex stayed
    // at 0, the next drag event would move the PEAK instead. Type and Q have to move along with
    // the node, which the final comparison checks for all three bands.
    dragTo (e.ed, e.at (5000.0f, -6.0f));
    EXPECT_EQ (e.ed.dragIndex, 1) << "the drag follows the band";
    dragTo (e.ed, e.at (15000.0f, -6.0f));
    release (e.ed, e.at (15000.0f, -6.0f));
    expectBands (e, { { fenkpost::eqPeak, 1000.0f, 3.0f, 2.0f },
                      { fenkpost::eqHighShelf, 10000.0f, 0.0f, 0.7f },
                      { fenkpost::eqLowShelf, 15000.0f, -6.0f, 0.7f } });
}

TEST (DrawEditorEq, QFollowsAltDragAndWheelWithinItsRange)
{
    EqEditor e;
    e.open ("E 0 | N PEAK,1000,0,1,1");
    const auto band = e.at (1000.0f, 0.0f);
    press (e.ed, band, altLeft);
    EXPECT_FALSE (e.ed.shiftDragActive) << "Alt on a band sets its Q";
    // Moving up 50 pixels doubles Q, from 1 to 2.
    dragTo (e.ed, band.translated (0.0f, -50.0f), altLeft);
    EXPECT_NEAR (e.ed.eqBandQs[0], 2.0f, 1.0e-5f);
    EXPECT_NEAR (e.hzOf (0), 1000.0f, 0.01f) << "Alt-drag changes only Q";
    // A move far beyond the plot must stop at the upper limit of 30.
    dragTo (e.ed, band.translated (0.0f, -5000.0f), altLeft);
    EXPECT_EQ (e.ed.eqBandQs[0], 30.0f);
    release (e.ed, band, altLeft);

    // Written directly rather than by a gesture, so it adds no undo step and the count below stays
    // at one drag plus three wheel steps.
    e.ed.eqBandQs[0] = 1.0f;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    e.ed.mouseWheelMove (mouseAt (e.ed, band), wheel);
    EXPECT_NEAR (e.ed.eqBandQs[0], std::sqrt (2.0f), 1.0e-5f);
    // A reversed wheel flips the direction: the first step multiplied Q by the square root of 2,
    // and this one divides it back to 1. The large reversed step after it runs into the lower
    // limit of 0.1.
    wheel.isReversed = true;
    e.ed.mouseWheelMove (mouseAt (e.ed, band), wheel);
    EXPECT_NEAR (e.ed.eqBandQs[0], 1.0f, 1.0e-5f);
    wheel.deltaY = 40.0f;
    e.ed.mouseWheelMove (mouseAt (e.ed, band), wheel);
    EXPECT_EQ (e.ed.eqBandQs[0], 0.1f);
    EXPECT_EQ (e.ed.undoStack.size(), 4u); // the drag and three wheel steps

    // Band indices out of range are ignored.
    e.ed.scaleEqBandQ (5, 2.0f);
    e.ed.scaleEqBandQ (-1, 2.0f);
    e.ed.applyEqTypeMenuResult (7, 2);
    EXPECT_EQ (e.ed.eqBandQs.size(), 1u);
    EXPECT_EQ (e.ed.undoStack.size(), 4u);
}

TEST (DrawEditorEq, DoubleClickAddsUpToSixteenBandsAndKeepsTheLast)
{
    EqEditor e;
    e.open ("");
    // The clicks run from 25 Hz to about 11.3 kHz, each 1.6 times the last. They sit at +15 dB,
    // clear of the default bands at 0 dB, because a double-click on a band removes it. Four bands
    // plus twelve added make sixteen, so the last two clicks are refused.
    for (int k = 0; k < 14; ++k)
        e.ed.mouseDoubleClick (mouseAt (e.ed, e.at (25.0f * std::pow (1.6f, (float) k), 15.0f), leftButton, 2));
    ASSERT_EQ (e.ed.nodes.size(), 16u);
    for (size_t i = 1; i < e.ed.nodes.size(); ++i)
        EXPECT_LT (e.ed.nodes[i - 1].x, e.ed.nodes[i].x) << "added bands are sorted in";
    EXPECT_EQ (e.ed.undoStack.size(), 12u) << "the two refused adds record nothing";
    // Two of the default bands are PEAK and the twelve added ones are too, which makes 14.
    EXPECT_EQ (std::count (e.ed.eqBandTypes.begin(), e.ed.eqBandTypes.end(), (int) fenkpost::eqPeak), 14);

    EqEditor one;
    one.open ("E 0 | N HP,1000,0,1,1 PEAK,4000,6,1,1");
    one.ed.mouseDoubleClick (mouseAt (one.ed, one.at (4000.0f, 6.0f), leftButton, 2));
    expectBands (one, { { fenkpost::eqHighPass, 1000.0f, 0.0f, 1.0f } });
    one.ed.mouseDoubleClick (mouseAt (one.ed, one.at (1000.0f, 0.0f), leftButton, 2));
    EXPECT_EQ (one.ed.nodes.size(), 1u) << "the last band stays";
    EXPECT_EQ (one.ed.undoStack.size(), 1u);
}

TEST (DrawEditorEq, TypeMenuTicksTheBandsTypeAndItsReplySetsIt)
{
    EqEditor e;
    e.open ("E 0 | N PEAK,1000,0,1,1 LOWSHELF,100,0,0.7,1");
    // Opening keeps the order of the text: the LOWSHELF at 100 Hz stays band 1 behind the PEAK at
    // 1000 Hz, so the tick (shown as *) belongs on LOWSHELF. Item ids start at 1, leaving 0 for a
    // dismissed menu.
    auto menu = e.ed.buildEqTypeMenu (1);
    EXPECT_EQ (menuRows (menu), (std::vector<std::pair<int, juce::String>> {
                                    { 1, "PEAK" }, { 2, "LOWSHELF *" }, { 3, "HIGHSHELF" }, { 4, "LP" }, { 5, "HP" }, { 6, "NOTCH" } }));
    EXPECT_EQ (e.ed.buildEqTypeMenu (2).getNumItems(), 0);

    e.ed.applyEqTypeMenuResult (0, 0); // dismissed
    EXPECT_TRUE (e.ed.undoStack.empty());
    e.ed.applyEqTypeMenuResult (0, 6);
    EXPECT_EQ (e.ed.eqBandTypes[0], fenkpost::eqNotch);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    EXPECT_TRUE (e.ed.writeEqText().contains ("NOTCH,"));
}

TEST (DrawEditorEq, AltDragOnEmptyCanvasShiftsGainBandsAndEscapeRestoresThem)
{
    EqEditor e;
    e.open ("E 0 | N PEAK,100,0,1,1 HP,400,0,1,1 HIGHSHELF,3000,2,0.7,1 NOTCH,8000,0,4,1 LOWSHELF,12000,-1,0.7,1");
    const auto before = e.gains();
    // No band lies at 1500 Hz and -12 dB, so Alt starts a shift of the gains here; on a band it
    // would change that band's Q.
    press (e.ed, e.at (1500.0f, -12.0f), altLeft);
    ASSERT_TRUE (e.ed.shiftDragActive);
    dragTo (e.ed, e.at (1500.0f, -6.0f), altLeft);
    EXPECT_EQ (e.ed.readoutText(), "SHIFT +6.0 dB");
    // The drag from -12 to -6 dB adds 6 to the PEAK and both shelves, for example 2 to 8 and -1 to
    // 5. HP and NOTCH keep 0.
    const auto g = e.gains();
    EXPECT_NEAR (g[0], 6.0f, 1.0e-3f);
    EXPECT_EQ (g[1], 0.0f);
    EXPECT_NEAR (g[2], 8.0f, 1.0e-3f);
    EXPECT_EQ (g[3], 0.0f);
    EXPECT_NEAR (g[4], 5.0f, 1.0e-3f);

    EXPECT_TRUE (e.ed.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The comparison is exact: Escape has to bring back the original gains themselves, not values
    // that are merely close.
    EXPECT_EQ (e.gains(), before);
    EXPECT_FALSE (e.ed.shiftDragActive);
    EXPECT_EQ (e.closes, 0) << "Escape ends the shift, not the editor";
}

TEST (DrawEditorEq, BrushStrokesPaintEveryCellPassedInEitherDirection)
{
    EqEditor e;
    e.open ("E 1");
    e.ed.gridDivisions = 8;
    e.ed.splitGrid = true; // never doubles in EQ
    e.ed.setBrushShape (5); // SQUARE
    EXPECT_EQ (e.ed.brushButton.getButtonText(), "BRUSH: SQUARE");
    const int n = (int) e.ed.samples.size();
    // First sample index of a cell when the axis is cut into eight equal cells.
    auto cellStart = [n] (int cell) { return juce::roundToInt ((float) cell / 8.0f * (float) (n - 1)); };
    // Takes a position in cells, so 6.5 is the middle of cell 6.
    auto atCell = [&] (float cell, float db) { return juce::Point<float> (e.ed.normToX (cell / 8.0f), e.ed.valueToY (db)); };

    // The drag jumps from cell 6 to cell 1 in a single event, so the cells between are painted
    // only if the stroke fills in every cell it passed.
    press (e.ed, atCell (6.5f, 12.0f));
    EXPECT_TRUE (e.ed.brushActive);
    dragTo (e.ed, atCell (1.5f, 12.0f));
    release (e.ed, atCell (1.5f, 12.0f));
    EXPECT_FALSE (e.ed.brushActive);
    for (int cell = 0; cell < 8; ++cell)
    {
        const bool painted = cell >= 1 && cell <= 6;
        EXPECT_NEAR (e.ed.samples[(size_t) cellStart (cell) + 2], painted ? 12.0f : 0.0f, 0.05f) << cell;
        // SQUARE puts the drawn level in the first half of a cell and 0 in the second. Both probes
        // sit a few samples past an edge, so the exact column of the step doesn't matter.
        EXPECT_EQ (e.ed.samples[(size_t) (cellStart (cell) + cellStart (cell + 1)) / 2 + 3], 0.0f) << cell;
    }
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    // Back in NODES the EQ has no brush.
    e.ed.cycleTool();
    EXPECT_EQ (e.ed.brushShape, 0);
    EXPECT_FALSE (e.ed.brushButton.isEnabled());
}

TEST (DrawEditorEq, ShiftDragInPenPaintsFlatSteps)
{
    EqEditor e;
    e.open ("E 1");
    e.ed.gridDivisions = 4;
    const int n = (int) e.ed.samples.size();
    press (e.ed, { e.ed.normToX (0.9f), e.ed.valueToY (-6.0f) }, shiftLeft);
    dragTo (e.ed, { e.ed.normToX (0.3f), e.ed.valueToY (-6.0f) }, shiftLeft);
    release (e.ed, { e.ed.normToX (0.3f), e.ed.valueToY (-6.0f) }, shiftLeft);
    // With four cells, 0.9 falls in the last and 0.3 in the second, which begins at 0.25. The
    // steps fill whole cells, so everything from a quarter of the way to the right end is -6 dB,
    // including columns the mouse never reached.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (e.ed.samples[(size_t) i], i < juce::roundToInt ((n - 1) * 0.25f) ? 0.0f : -6.0f, 0.05f) << i;
}

//==============================================================================
// Transforms

TEST (DrawEditorEq, InvertReverseAndMirrorWorkOnTheBands)
{
    EqEditor e;
    e.open ("E 0 | N LOWSHELF,100,3,0.7,1 HP,1000,0,2,1 PEAK,5000,-5,1,1");
    e.ed.invertButton.onClick();
    EXPECT_EQ (e.gains(), (std::vector<float> { -3.0f, 0.0f, 5.0f }));
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    // Reversing maps a frequency f to 20 * 20000 / f: 5000 becomes 80, 1000 becomes 400 and 100
    // becomes 4000. The band order turns round with it, and the gains are still the inverted ones
    // from the step before.
    e.ed.reverseButton.onClick();
    expectBands (e, { { fenkpost::eqPeak, 20000.0f * 20.0f / 5000.0f, 5.0f, 1.0f },
                      { fenkpost::eqLowPass, 400.0f, 0.0f, 2.0f },
                      { fenkpost::eqHighShelf, 4000.0f, -3.0f, 0.7f } });
    EXPECT_EQ (e.ed.reverseButton.getTooltip(),
               "REVERSE: flips the frequency axis (20 Hz <-> 20 kHz); shelf and LP/HP band types swap.");

    // Ten bands below the middle: the eight nearest it and their mirrors.
    EqEditor ten;
    juce::String text ("E 0 | N");
    for (int i = 0; i < 10; ++i)
        text << " " << (i == 9 ? "LOWSHELF" : "PEAK") << "," << FenkDrawEditor::eqFrequencyAt (0.02f + 0.05f * (float) i) << ",1,1,1";
    ten.open (text);
    ten.ed.mirrorCurve();
    // The bands lie at positions 0.02, 0.07 and so on up to 0.47. Mirroring all ten would give
    // twenty, over the limit of sixteen, so only those from 0.12 upwards are kept.
    ASSERT_EQ (ten.ed.nodes.size(), 16u);
    EXPECT_NEAR (ten.ed.nodes[0].x, 0.12f, 1.0e-4f) << "the two lowest bands go";
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (ten.ed.nodes[15 - i].x, 1.0f - ten.ed.nodes[i].x, 1.0e-5f);
    // The band at 0.47 is the LOWSHELF and ends up at index 7; its mirror at 0.53 follows at index
    // 8 and must become a HIGHSHELF to bend the other end.
    EXPECT_EQ (ten.ed.eqBandTypes[7], fenkpost::eqLowShelf);
    EXPECT_EQ (ten.ed.eqBandTypes[8], fenkpost::eqHighShelf);

    EqEditor middle;
    // 632.4555 Hz is the square root of 20 * 20000, the middle of the axis. Such a band is its own
    // mirror, so no second one is added on top of it.
    middle.open ("E 0 | N PEAK,632.4555,4,1,1");
    middle.ed.mirrorCurve();
    EXPECT_EQ (middle.ed.nodes.size(), 1u);
}

//==============================================================================
// Grid, texts and the owner's analyser and modulation links

TEST (DrawEditorEq, GridLabelsAndTheGridButtonCycle)
{
    EqEditor e;
    e.open ("");
    auto texts = [] (const std::vector<FenkDrawEditor::EqGridLabel>& labels) {
        juce::StringArray out;
        for (const auto& l : labels)
            out.add (l.text);
        return out.joinIntoString (" ");
    };
    EXPECT_EQ (texts (e.ed.eqFrequencyLabels()), "20 50 100 200 500 1k 2k 5k 10k 20k");
    EXPECT_EQ (e.ed.eqFrequencyLabels()[5].pos, (int) std::floor (e.ed.normToX (FenkDrawEditor::eqNormOf (1000.0f))));
    e.ed.eqGridOctave = true;
    EXPECT_EQ (texts (e.ed.eqFrequencyLabels()), "31 63 125 250 500 1k 2k 4k 8k 16k");
    EXPECT_EQ (texts (e.ed.eqGainLabels()), "-24 -12 0 +12 +24");

    EXPECT_EQ (e.ed.gridButton.getButtonText(), "GRID 6 dB");
    for (const char* next : { "GRID 3 dB", "GRID 1 dB", "GRID 6 dB" })
    {
        e.ed.cycleGrid();
        EXPECT_EQ (e.ed.gridButton.getButtonText(), next);
    }
    EXPECT_FALSE (e.ed.splitGridButton.isEnabled());
}

TEST (DrawEditorEq, SpectraAndTheModulatedViewNeedTheirLinks)
{
    EqEditor e;
    e.open ("");
    std::vector<bool> asked;
    bool answer = false;
    // Fills the buffer whatever it returns, so the first picture also checks that a false answer
    // keeps the values from being drawn.
    e.ed.getEqSpectrum = [&] (float*, float* db, int count, bool which) {
        asked.push_back (which);
        for (int i = 0; i < count; ++i)
            db[i] = 12.0f;
        return answer;
    };
    // A pixel high in the plot, above every curve, shows only a spectrum fill.
    const auto probe = juce::Point<int> ((int) e.ed.normToX (0.7f), (int) e.ed.valueToY (6.0f));
    auto pixel = [&] {
        return e.ed.createComponentSnapshot (e.ed.getLocalBounds(), true, 1.0f).getPixelAt (probe.x, probe.y);
    };
    const auto without = pixel();
    // One paint asks for two spectra, false first and then true. This has to be checked before the
    // next snapshot, which adds more requests to the list.
    EXPECT_EQ (asked, (std::vector<bool> { false, true }));
    answer = true;
    EXPECT_NE (pixel(), without) << "a spectrum the link gives is drawn";

    // Without the modulation link there is no modulated view; with it, a moved band shows.
    e.ed.timerCallback();
    EXPECT_FALSE (e.ed.eqModulatedView);
    // Parameter 1 is the gain, as the check on bands[1].gain shows: an offset of 0.25 lifts the
    // second default band from 0 dB to more than 1 dB. The other bands get 0 and must not be
    // marked as modulated.
    e.ed.getModulatedBand = [] (int band, int param) { return band == 1 && param == 1 ? 0.25f : 0.0f; };
    e.ed.timerCallback();
    EXPECT_TRUE (e.ed.eqModulatedView);
    EXPECT_TRUE (e.ed.eqModulatedBands[1]);
    EXPECT_FALSE (e.ed.eqModulatedBands[0]);
    EXPECT_GT (e.ed.eqModel.bands[1].gain, 1.0f);
    EXPECT_EQ (e.ed.eqModulatedCurve.size(), e.ed.samples.size());
    // PEN shows no modulated view.
    e.ed.cycleTool();
    e.ed.timerCallback();
    EXPECT_FALSE (e.ed.eqModulatedView);
    e.ed.stopTimer();
}

// The dB labels at the plot's left edge stand clear of its frame line (a
// minus sign against the line read as a dot: "-12" as ".12"), at the
// window's default size and at twice it.
TEST (DrawEditorEq, TheGainLabelsStandClearOfThePlotsFrame)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        EqEditor e;
        e.ed.setSize (juce::roundToInt (760 * scale), juce::roundToInt (476 * scale));
        e.open ({});
        const auto plot = e.ed.plotBounds.toFloat();
        int labels = 0;
        // Looks at the text as painted and keeps runs that start with a sign and have their ink
        // within 20 pixels of the plot's left edge, so signed text elsewhere in the window doesn't
        // count.
        for (const auto& run : fenkuiaudit::paintedRuns (e.ed))
            if (run.text.startsWithChar ('-') || run.text.startsWithChar ('+'))
                if (plot.contains (run.ink) && run.ink.getX() < plot.getX() + 20.0f)
                {
                    ++labels;
                    EXPECT_GE (run.ink.getX() - plot.getX(), 4.0f) << run.text << " at " << run.ink.toString();
                }
        // Without this count the test would pass even if no label had been found.
        EXPECT_GE (labels, 2);
    }
}
