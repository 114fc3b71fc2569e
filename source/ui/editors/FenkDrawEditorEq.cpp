/*
 * Edits an EQ either as bands or as a drawn response, with samples holding the gain in dB for each
 * plot column. Each band is a node plus an entry at the same index in eqBandTypes and eqBandQs, so
 * adding, removing and sorting must change all three. Band edits change the nodes and then have
 * the samples rendered from them, while the brush and step painting write the samples directly.
 * writeEqText and loadEqModel carry both forms to and from the model, and the paint methods only
 * read this state.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "ui/foundation/FenkAxisText.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

// EQ mode: the POST EQ's bands as nodes (x = log frequency 0..1 over
// 20 Hz..20 kHz, y = gain in dB) with a band type and a Q beside each node,
// or, with PEN, a drawn response written as the model's 256-point table. The
// band gestures, PEN brush and step painting, and the EQ canvas layers.

namespace
{
// 20 Hz to 20 kHz is a factor of 1000, so ln(f / 20) divided by this runs from 0 to 1.
const float lnThousand = std::log (1000.0f);

constexpr float minQ = 0.1f, maxQ = 30.0f;

// Frequencies a band snaps to, and the labelled lines of the decade grid.
constexpr float decadeHz[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
const char* const decadeText[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
constexpr float octaveHz[] = { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
const char* const octaveText[] = { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };
constexpr float minorHz[] = { 30.0f,  40.0f,  60.0f,  70.0f,  80.0f,  90.0f,  300.0f,  400.0f,  600.0f,
                              700.0f, 800.0f, 900.0f, 3000.0f, 4000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f };

// Keeps a gain within -24..24 dB. A NaN or infinite value reads 0 dB, since a plain clamp would
// let NaN through.
float clampGain (float db) noexcept
{
    return juce::jlimit (-24.0f, 24.0f, std::isfinite (db) ? db : 0.0f);
}

juce::Colour atAlpha (juce::Colour c, float a)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * a)));
}
} // namespace

// Maps 0..1 to 20 Hz..20 kHz in equal ratios: 0.5 gives about 632 Hz, the geometric middle. A
// non-finite position reads 0.
float FenkDrawEditor::eqFrequencyAt (float norm) noexcept
{
    return 20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, std::isfinite (norm) ? norm : 0.0f));
}

// The inverse of eqFrequencyAt, with the frequency held to 20 Hz..20 kHz: 200 Hz is one of three
// decades up and gives 1/3.
float FenkDrawEditor::eqNormOf (float hz) noexcept
{
    const float f = hz >= 20.0f ? std::min (hz, 20000.0f) : 20.0f; // NaN goes to 20 Hz
    return std::log (f / 20.0f) / lnThousand;
}

//==============================================================================
// Bands <-> nodes, EQ text

fenkpost::FenkEqModel FenkDrawEditor::eqModelFromNodes() const
{
    fenkpost::FenkEqModel model { fenkpost::FenkEqModel::EmptyTag {} };
    model.mode = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        fenkpost::EqBand band;
        // The type and Q lists may be shorter than the nodes; a band without an entry is a peak
        // with Q 1.
        band.type = i < eqBandTypes.size() ? eqBandTypes[i] : fenkpost::eqPeak;
        band.frequency = eqFrequencyAt (nodes[i].x);
        band.gain = clampGain (nodes[i].y);
        band.q = i < eqBandQs.size() ? eqBandQs[i] : 1.0f;
        band.on = 1;
        model.bands.push_back (band);
    }
    return model;
}

juce::String FenkDrawEditor::writeEqText() const
{
    auto model = eqModelFromNodes();
    // The bands are written in both modes, so a drawn response still carries the bands to return
    // to.
    model.mode = tool == toolPen ? 1 : 0;
    const int n = (int) samples.size();
    if (tool == toolPen && n > 0)
        for (int i = 0; i < fenkpost::kEqTableSize; ++i)
        {
            const float f = juce::jlimit (20.0f, 20000.0f, 20.0f * std::pow (1000.0f, (float) i / 255.0f));
            // Table entries are evenly spaced in log frequency, as are the columns, so entry i
            // lies at i / 255 of the width. With 501 columns, entry 51 reads position 100;
            // positions between two columns are interpolated.
            const float pos = std::log (f / 20.0f) / lnThousand * (float) (n - 1);
            const int a = juce::jlimit (0, n - 1, (int) std::floor (pos));
            const int b = std::min (a + 1, n - 1);
            const float t = pos - (float) a;
            model.table[(size_t) i] = clampGain (samples[(size_t) a] + (samples[(size_t) b] - samples[(size_t) a]) * t);
        }
    return fenkpost::eqModelToText (model);
}

void FenkDrawEditor::loadEqModel (const fenkpost::FenkEqModel& model)
{
    tool = model.mode == 1 ? toolPen : toolNodes;
    nodes.clear();
    eqBandTypes.clear();
    eqBandQs.clear();
    for (const auto& band : model.bands)
    {
        // Bands beyond the editor's limit are dropped, and with them their types and Qs.
        if ((int) nodes.size() >= maxEqBands)
            break;
        nodes.push_back ({ eqNormOf (band.frequency), clampGain (band.gain), false });
        eqBandTypes.push_back (juce::jlimit (0, 5, band.type));
        eqBandQs.push_back (juce::jlimit (minQ, maxQ, std::isfinite (band.q) ? band.q : 1.0f));
    }
    // A drawn model without bands still gets one flat band to return to.
    if (nodes.empty())
    {
        nodes.push_back ({ eqNormOf (1000.0f), 0.0f, false });
        eqBandTypes.push_back (fenkpost::eqPeak);
        eqBandQs.push_back (1.0f);
    }
    // EQ nodes aren't joined by segments, so the lists of a node curve must not linger here.
    curvatures.clear();
    segmentTypes.clear();

    // One sample per plot column, but at least two even before the plot has a size.
    const int width = std::max (2, plotBounds.getWidth());
    if ((int) samples.size() != width)
        samples.assign ((size_t) width, 0.0f);
    if (tool == toolPen)
    {
        const int n = (int) samples.size();
        for (int i = 0; i < n; ++i)
        {
            const float f = 20.0f * std::pow (1000.0f, (float) i / (float) std::max (n - 1, 1));
            // The way back from writeEqText: each column's frequency becomes a position in the
            // table, interpolated between two entries. At the top end a and b both stop at the
            // last entry.
            const float pos = fenkpost::eqTableIndex (f);
            const int a = juce::jlimit (0, fenkpost::kEqTableSize - 1, (int) std::floor (pos));
            const int b = std::min (a + 1, fenkpost::kEqTableSize - 1);
            const float t = pos - (float) a;
            samples[(size_t) i] = clampGain (model.table[(size_t) a] + (model.table[(size_t) b] - model.table[(size_t) a]) * t);
        }
    }
    renderCurveSamples();
}

void FenkDrawEditor::renderEqNodes()
{
    // In PEN mode the samples are the drawing itself, and rendering the bands would overwrite it.
    if (tool == toolPen || ! evalEqResponse)
        return;
    const int n = (int) samples.size();
    if (n == 0)
        return;
    std::vector<float> hz ((size_t) n), db ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        hz[(size_t) i] = 20.0f * std::pow (1000.0f, (float) i / (float) std::max (n - 1, 1));
    evalEqResponse (eqModelFromNodes(), hz.data(), db.data(), n);
    for (int i = 0; i < n; ++i)
        samples[(size_t) i] = clampGain (db[(size_t) i]);
}

void FenkDrawEditor::refreshModulatedEq()
{
    // Switched off first, so the early returns below leave no outdated modulated curve on show.
    eqModulatedView = false;
    if (tool != toolNodes || ! getModulatedBand || ! evalEqResponse)
        return;
    auto moved = fenkpost::modulatedEqModel (eqModelFromNodes(), getModulatedBand);
    // The flags are stored even when no band moved, so they match the current bands.
    eqModulatedBands = moved.bandMoved;
    const int n = (int) samples.size();
    if (! moved.anyMoved || n < 2)
        return;
    std::vector<float> hz ((size_t) n);
    for (int i = 0; i < n; ++i)
        hz[(size_t) i] = 20.0f * std::pow (1000.0f, (float) i / (float) (n - 1));
    eqModulatedCurve.assign ((size_t) n, 0.0f);
    evalEqResponse (moved.model, hz.data(), eqModulatedCurve.data(), n);
    // The model is handed over after the response has been evaluated from it.
    // drawModulatedBandDots later reads it together with the flags, and the view is switched on
    // only once both and the curve are ready.
    eqModel = std::move (moved.model);
    eqModulatedView = true;
}

//==============================================================================
// Band gestures

float FenkDrawEditor::snapGainToGrid (float v) const noexcept
{
    // A grid of 0 or less falls back to 6 dB.
    const float step = (float) (eqGridDb > 0 ? eqGridDb : 6);
    // At a step of 6, a gain of 7.4 rounds to one step, 6 dB. The clamp matters for steps that
    // don't divide 24: at 9 dB a gain of 24 would round to 27.
    return clampGain ((float) std::round ((double) v / step) * step);
}

// Finds the nearest candidate by frequency ratio, not by distance in Hz: 32 Hz goes to 50 (ratio
// 1.56) and not to 20 (ratio 1.6). A frequency that isn't finite and positive counts as 20 Hz.
float FenkDrawEditor::snapEqFrequency (float hz) noexcept
{
    const double f = std::isfinite (hz) && hz > 0.0f ? (double) hz : 20.0;
    float best = decadeHz[0];
    double bestDistance = std::abs (std::log (decadeHz[0] / f));
    for (float candidate : decadeHz)
    {
        const double d = std::abs (std::log (candidate / f));
        // A tie (within rounding) keeps the lower candidate.
        if (d < bestDistance - 1.0e-9)
        {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

void FenkDrawEditor::moveEqBand (juce::Point<float> p)
{
    if (dragIndex < 0 || dragIndex >= (int) nodes.size())
        return;
    float x = xToNorm (p.x);
    float gain = yToValue (p.y);
    if (snap)
    {
        // The snap works in Hz, so the position is converted to a frequency and back.
        x = eqNormOf (snapEqFrequency (eqFrequencyAt (x)));
        gain = snapGainToGrid (gain);
    }
    nodes[(size_t) dragIndex].x = juce::jlimit (0.0f, 1.0f, x);
    nodes[(size_t) dragIndex].y = clampGain (gain);
    // dragIndex is passed by reference and follows the band to its new place; otherwise the drag
    // would go on with the neighbour it has just passed.
    resortBand (dragIndex);
    renderCurveSamples();
    repaint();
}

// Moves one band to its place by x and updates the caller's index. It relies on the other bands
// being in order already. If the first of 0.2, 0.4, 0.6 is dragged to 0.5, it swaps once and its
// index becomes 1.
void FenkDrawEditor::resortBand (int& index)
{
    const int count = (int) nodes.size();
    if (index < 0 || index >= count)
        return;
    // The swaps touch all three lists, so short ones are filled up first.
    eqBandTypes.resize ((size_t) count, fenkpost::eqPeak);
    eqBandQs.resize ((size_t) count, 1.0f);
    auto swapWith = [this] (int a, int b) {
        std::swap (nodes[(size_t) a], nodes[(size_t) b]);
        std::swap (eqBandTypes[(size_t) a], eqBandTypes[(size_t) b]);
        std::swap (eqBandQs[(size_t) a], eqBandQs[(size_t) b]);
    };
    // Strict comparisons leave bands at the same x in their order, so two equal ones don't keep
    // changing places.
    while (index > 0 && nodes[(size_t) index - 1].x > nodes[(size_t) index].x)
    {
        swapWith (index - 1, index);
        --index;
    }
    while (index + 1 < count && nodes[(size_t) index + 1].x < nodes[(size_t) index].x)
    {
        swapWith (index, index + 1);
        ++index;
    }
}

void FenkDrawEditor::scaleEqBandQ (int band, float factor)
{
    // A NaN or infinite factor is ignored, because the product would spoil the stored Q.
    if (band < 0 || band >= (int) nodes.size() || ! std::isfinite (factor))
        return;
    eqBandQs.resize (nodes.size(), 1.0f);
    eqBandQs[(size_t) band] = juce::jlimit (minQ, maxQ, eqBandQs[(size_t) band] * factor);
    renderCurveSamples();
    repaint();
}

bool FenkDrawEditor::addEqBandAt (juce::Point<float> p)
{
    if ((int) nodes.size() >= maxEqBands)
        return false;
    // Both lists are brought to the node count before anything is appended; otherwise the new type
    // and Q could land at an earlier band's index.
    eqBandTypes.resize (nodes.size(), fenkpost::eqPeak);
    eqBandQs.resize (nodes.size(), 1.0f);
    nodes.push_back ({ xToNorm (p.x), clampGain (yToValue (p.y)), false });
    eqBandTypes.push_back (fenkpost::eqPeak);
    eqBandQs.push_back (1.0f);
    int at = (int) nodes.size() - 1;
    // Sorts the new band in from the end. Its final index isn't reported, and the samples aren't
    // rendered here.
    resortBand (at);
    return true;
}

bool FenkDrawEditor::removeEqBand (int band)
{
    // The last band can't be removed, in line with loadEqModel, which also leaves at least one.
    if (nodes.size() < 2 || band < 0 || band >= (int) nodes.size())
        return false;
    nodes.erase (nodes.begin() + band);
    // The lists may be shorter than the nodes, so each is checked before its entry is erased.
    if (band < (int) eqBandTypes.size())
        eqBandTypes.erase (eqBandTypes.begin() + band);
    if (band < (int) eqBandQs.size())
        eqBandQs.erase (eqBandQs.begin() + band);
    return true;
}

juce::PopupMenu FenkDrawEditor::buildEqTypeMenu (int band) const
{
    juce::PopupMenu menu;
    if (band < 0 || band >= (int) nodes.size())
        return menu;
    const int current = band < (int) eqBandTypes.size() ? eqBandTypes[(size_t) band] : fenkpost::eqPeak;
    for (int type = 0; type <= fenkpost::eqNotch; ++type)
        menu.addItem (type + 1, fenkpost::eqBandTypeName (type), true, type == current);
    return menu;
}

void FenkDrawEditor::showEqTypeMenuFor (int band)
{
    auto menu = buildEqTypeMenu (band);
    if (menu.getNumItems() == 0)
        return;
    // The menu answers later, when the editor may be gone; the safe pointer is null by then and
    // the result is dropped.
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    const auto screen = localPointToGlobal (lastMouse.roundToInt());
    fenkShowMenuAsync (menu,
                       juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                           { screen.x, screen.y, 1, 1 }),
                       [self, band] (int id) {
                           if (self != nullptr)
                               self->applyEqTypeMenuResult (band, id);
                       });
}

void FenkDrawEditor::applyEqTypeMenuResult (int band, int id)
{
    // The band is checked again because the nodes may have changed while the menu was open. Id 0,
    // a closed menu, ends here too.
    if (id < 1 || id > fenkpost::eqNotch + 1 || band < 0 || band >= (int) nodes.size())
        return;
    // Taken before the change so that undo restores the old type, and after the checks so that a
    // closed menu leaves no empty undo step.
    pushUndoSnapshot();
    eqBandTypes.resize (nodes.size(), fenkpost::eqPeak);
    eqBandTypes[(size_t) band] = id - 1;
    renderCurveSamples();
    repaint();
}

//==============================================================================
// PEN brush and steps

void FenkDrawEditor::stampBrushShape (int first, int last, int shape, float level)
{
    const int n = (int) samples.size();
    if (n == 0)
        return;
    int a = juce::jlimit (0, n - 1, first), b = juce::jlimit (0, n - 1, last);
    if (a > b)
        std::swap (a, b);
    // Stretches the shape over the columns so that k / span runs from 0 to 1: five columns give 0,
    // 0.25, 0.5, 0.75 and 1. A single column reads the shape at 0, and the span of 1 avoids a
    // division by zero.
    const int span = b - a >= 2 ? b - a : 1;
    for (int k = 0; k <= b - a; ++k)
        samples[(size_t) (a + k)] = clampGain (fenkdrawcurve::plainBrushShape (shape, (float) k / (float) span) * level);
}

void FenkDrawEditor::paintEqBrushAt (juce::Point<float> p)
{
    const int cells = gridCells();
    const float level = yToValue (p.y);
    const int n = (int) samples.size();
    const float x = xToNorm (p.x);
    const bool widthCells = brushWidth > 0.0f;
    const float w = brushWidthOrDefault();
    const float o = brushOffset;
    // Cells of a set width start at the offset and may have negative numbers: with w = 0.25, o =
    // 0.1 and x = 0.05 the cell is -1. Grid cells are clamped instead, since x = 1 would give one
    // past the last.
    const int current = widthCells ? (int) std::floor ((x - o) / w)
                                   : juce::jlimit (0, cells - 1, (int) std::floor ((float) cells * x));
    // A fast drag can skip cells between two mouse events, so all cells from the last one to the
    // current one are stamped at the current level. The first event has only its own cell. The
    // marker for no last cell can't be a simple test for below 0, as negative cells occur.
    const int from = brushLastCell == noBrushCell ? current : std::min (brushLastCell, current);
    const int to = brushLastCell == noBrushCell ? current : std::max (brushLastCell, current);
    for (int cell = from; cell <= to; ++cell)
    {
        float start = (float) cell / (float) cells, end = (float) (cell + 1) / (float) cells;
        if (widthCells)
        {
            // Cell -1 of the example above spans -0.15..0.1 and is cut to 0..0.1. A cell entirely
            // outside the plot shrinks to nothing and is skipped.
            start = juce::jlimit (0.0f, 1.0f, (float) cell * w + o);
            end = juce::jlimit (0.0f, 1.0f, (float) (cell + 1) * w + o);
            if (! (end > start))
                continue;
        }
        stampBrushShape (juce::roundToInt (start * (float) (n - 1)), juce::roundToInt (end * (float) (n - 1)), brushShape,
                         level);
    }
    brushLastCell = current;
    dirty = true;
}

void FenkDrawEditor::paintEqStepsAt (juce::Point<float> p)
{
    const int cells = gridCells();
    const int n = (int) samples.size();
    const float x = xToNorm (p.x);
    const float level = clampGain (yToValue (p.y));
    const int current = juce::jlimit (0, cells - 1, (int) std::floor ((float) cells * x));
    // Here cells are never negative, so a value below 0 can mean that no cell has been painted
    // yet.
    const int from = stepLastCell < 0 ? current : std::min (stepLastCell, current);
    const int to = stepLastCell < 0 ? current : std::max (stepLastCell, current);
    for (int h = from; h <= to; ++h)
    {
        const int a = juce::roundToInt ((float) h / (float) cells * (float) (n - 1));
        // A cell covers the columns from a up to but not including b, where the next cell starts.
        // With four cells and 101 columns, cell 1 sets 25..49.
        const int b = std::min (n, juce::roundToInt ((float) (h + 1) / (float) cells * (float) (n - 1)));
        for (int i = std::max (0, a); i < b; ++i)
            samples[(size_t) i] = level;
        // The last cell has no neighbour to set its end column: with 101 columns it fills 75..99
        // and column 100 is set here.
        if (h == cells - 1 && b < n && b >= 0)
            samples[(size_t) b] = level;
    }
    stepLastCell = current;
    dirty = true;
}

//==============================================================================
// Canvas layers

std::vector<FenkDrawEditor::EqGridLabel> FenkDrawEditor::eqFrequencyLabels() const
{
    std::vector<EqGridLabel> labels;
    const float* hz = eqGridOctave ? octaveHz : decadeHz;
    const char* const* text = eqGridOctave ? octaveText : decadeText;
    // Both frequency tables and both text tables have ten entries; the count must change along
    // with them.
    for (int i = 0; i < 10; ++i)
        labels.push_back ({ (int) std::floor (normToX (eqNormOf (hz[i]))), text[i] });
    return labels;
}

std::vector<FenkDrawEditor::EqGridLabel> FenkDrawEditor::eqGainLabels() const
{
    std::vector<EqGridLabel> labels;
    for (int db : { -24, -12, 0, 12, 24 })
        labels.push_back ({ (int) std::floor (valueToY ((float) db)), (db > 0 ? "+" : "") + juce::String (db) });
    return labels;
}

void FenkDrawEditor::paintEqGrid (juce::Graphics& g, float panelAlpha)
{
    const auto dim = fenkpalette::dimText;
    const auto plot = plotBounds;
    const int step = eqGridDb > 0 ? eqGridDb : 6;
    g.setColour (dim.withAlpha ((juce::uint8) 0x1A));
    // Draws each line together with its mirror below 0 dB. The labelled lines, 0 and ±24 among
    // them, follow further down, so a step of 6 draws 6, 12 and 18 here.
    for (int db = step; (float) db < 24.0f - 0.01f; db += step)
    {
        g.fillRect (plot.getX(), (int) std::floor (valueToY ((float) db)), plot.getWidth(), 1);
        g.fillRect (plot.getX(), (int) std::floor (valueToY ((float) -db)), plot.getWidth(), 1);
    }

    g.setFont (fenkDisplayFontFor (this, 12.0f));
    if (! eqGridOctave)
    {
        g.setColour (dim.withAlpha ((juce::uint8) 0x0F));
        for (float hz : minorHz)
            g.fillRect ((int) std::floor (normToX (eqNormOf (hz))), plot.getY(), 1, plot.getHeight());
    }
    for (const auto& label : eqFrequencyLabels())
    {
        g.setColour (dim.withAlpha ((juce::uint8) 0x24));
        g.fillRect (label.pos, plot.getY(), 1, plot.getHeight());
        // Centres the 32 pixel label on its line, but shifts it inwards at the plot's edges so
        // that it isn't cut off. The inner maximum keeps the limits in order when the plot is
        // narrower than a label.
        const int left = juce::jlimit (plot.getX(), std::max (plot.getX(), plot.getRight() - 32), label.pos - 16);
        g.setColour (atAlpha (dim, panelAlpha * 0.6f));
        fenkui::drawText (g, label.text, juce::Rectangle<int> (left, plot.getBottom() - 15, 32, 14), juce::Justification::centred,
                    false);
    }
    // The dB labels start clear of the plot's frame line, which took a
    // minus sign for part of itself ("-12" read as ".12").
    const int gainLabelLeft = plot.getX() + 6;
    for (const auto& label : eqGainLabels())
    {
        // The 0 dB line is drawn stronger and is recognised by its label text, so a change to that
        // text in eqGainLabels must be made here too.
        g.setColour (dim.withAlpha ((juce::uint8) (label.text == "0" ? 0x80 : 0x33)));
        g.fillRect (plot.getX(), label.pos, plot.getWidth(), 1);
        // The label sits on top of its line, except near the plot's top, where it is pushed down
        // to stay inside.
        const int top = juce::jlimit (plot.getY() + 1, std::max (plot.getY() + 1, plot.getBottom() - 29), label.pos - 14);
        g.setColour (atAlpha (dim, panelAlpha * 0.75f));
        fenkui::drawText (g, fenkAxisNumber (label.text), juce::Rectangle<int> (gainLabelLeft, top, 36, 14), juce::Justification::centredLeft,
                    false);
    }
}

void FenkDrawEditor::paintEqSpectra (juce::Graphics& g)
{
    if (! getEqSpectrum || samples.empty())
        return;
    constexpr int count = 200;
    float hz[count], db[count];
    for (int which = 0; which < 2; ++which)
    {
        for (int i = 0; i < count; ++i)
        {
            hz[i] = 20.0f * std::pow (1000.0f, (float) i / (float) (count - 1));
            // Cleared for each pass, so the second spectrum can't inherit values from the first.
            db[i] = 0.0f;
        }
        // Without data only this spectrum is left out; the other one is still drawn.
        if (! getEqSpectrum (hz, db, count, which == 1))
            continue;
        juce::Path path;
        const float bottom = (float) plotBounds.getBottom();
        // The outline starts and ends at the plot's bottom edge, so the closed path fills the area
        // under the spectrum.
        path.startNewSubPath (normToX (0.0f), bottom);
        for (int i = 0; i < count; ++i)
            path.lineTo (normToX ((float) i / (float) (count - 1)), valueToY (clampGain (db[i])));
        path.lineTo ((float) plotBounds.getRight(), bottom);
        path.closeSubPath();
        g.setColour (which == 0 ? accentColour.withAlpha ((juce::uint8) 0x1F)
                                : fenkpalette::accentA.withAlpha ((juce::uint8) 0x38));
        g.fillPath (path);
    }
}

void FenkDrawEditor::drawModulatedBandDots (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
    // The flags cover a fixed number of bands, so bands beyond it get no dot.
    const int count = std::min ((int) eqModel.bands.size(), fenkpost::kModulatedEqBands);
    for (int b = 0; b < count; ++b)
    {
        if (! eqModulatedBands[(size_t) b])
            continue;
        const auto& band = eqModel.bands[(size_t) b];
        // Only peaks and shelves have a gain; the dots of the other types lie on the 0 dB line,
        // whatever gain the band holds.
        const bool hasGain = band.type == fenkpost::eqPeak || band.type == fenkpost::eqLowShelf
                             || band.type == fenkpost::eqHighShelf;
        const float x = normToX (eqNormOf (band.frequency));
        const float y = valueToY (hasGain ? clampGain (band.gain) : 0.0f);
        g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    }
}
