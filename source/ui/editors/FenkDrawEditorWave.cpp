/*
 * Converts the drawn wave between samples, harmonic levels, nodes and a cycle of fixed length. The
 * samples are the common ground: cycleTool brings them up to date before it derives the next
 * tool's data from them. Spectral work copies them to cycleSize points, removes the mean and
 * transforms that copy, so the result does not depend on the plot width. Tools whose result exists
 * only as samples switch to the pen, which keeps a later render from replacing it.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "ui/foundation/FenkAsyncMenu.h"

#include <cmath>

// DRAW WAVE: the tool cycle between nodes, pen and harmonics, additive
// synthesis and analysis of the 32 harmonics, and the 2048-sample cycle that
// LIVE and OK hand to the engine.

namespace
{
// `samples` read at 2048 evenly spaced positions with linear interpolation.
void resampleCycle (const std::vector<float>& samples, float* out, int count)
{
    const int n = (int) samples.size();
    for (int j = 0; j < count; ++j)
    {
        if (n == 0)
        {
            out[j] = 0.0f;
            continue;
        }
        // The first and last samples land on the first and last outputs; 3 samples read at 5
        // points use positions 0, 0.5, 1, 1.5 and 2.
        const double pos = (double) j * (n - 1) / (count - 1);
        const int a = juce::jlimit (0, n - 1, (int) std::floor (pos));
        const int b = std::min (a + 1, n - 1);
        const float f = (float) (pos - a);
        const float v = samples[(size_t) a] + (samples[(size_t) b] - samples[(size_t) a]) * f;
        out[j] = std::isfinite (v) ? v : 0.0f;
    }
}

void removeMean (float* x, int count)
{
    double sum = 0.0;
    for (int j = 0; j < count; ++j)
        sum += x[j];
    const float mean = (float) (sum / count);
    for (int j = 0; j < count; ++j)
        x[j] -= mean;
}

void scalePeakTo (float* x, int count, float level)
{
    // The floor avoids a division by zero for a silent cycle, which stays silent.
    float peak = 1.0e-6f;
    for (int j = 0; j < count; ++j)
        peak = std::max (peak, std::abs (x[j]));
    const float g = level / peak;
    for (int j = 0; j < count; ++j)
        x[j] *= g;
}
} // namespace

void FenkDrawEditor::renderOutputCycle (float* out) const
{
    // The caller provides room for cycleSize floats.
    if (out == nullptr)
        return;
    resampleCycle (samples, out, cycleSize);
    // The mean goes first, because shifting the wave changes its peak.
    removeMean (out, cycleSize);
    scalePeakTo (out, cycleSize, 0.9f);
}

void FenkDrawEditor::updateBandLimitPreview()
{
    const int n = (int) samples.size();
    if (n <= 1)
    {
        previewSamples.clear();
        return;
    }
    // The real-only transform works in place and needs twice the size, as it writes interleaved
    // real and imaginary parts.
    std::vector<float> buffer ((size_t) cycleSize * 2, 0.0f);
    resampleCycle (samples, buffer.data(), cycleSize);
    removeMean (buffer.data(), cycleSize);
    scalePeakTo (buffer.data(), cycleSize, 0.9f);
    fft.performRealOnlyForwardTransform (buffer.data());
    // Harmonics above 256 go; the inverse already divides by the size and
    // the result is deliberately not scaled again.
    for (int bin = 257; bin <= cycleSize / 2; ++bin)
        buffer[(size_t) (2 * bin)] = buffer[(size_t) (2 * bin + 1)] = 0.0f;
    fft.performRealOnlyInverseTransform (buffer.data());
    previewSamples.assign ((size_t) n, 0.0f);
    // Picks the nearest cycle point for each column, first on first and last on last.
    for (int i = 0; i < n; ++i)
        previewSamples[(size_t) i] =
            buffer[(size_t) juce::jlimit (0, cycleSize - 1, juce::roundToInt ((double) i / (n - 1) * (cycleSize - 1)))];
}

juce::PopupMenu FenkDrawEditor::buildSpecMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "BRIGHTER (TILT UP)");
    menu.addItem (2, "DARKER (TILT DOWN)");
    menu.addItem (3, "ODD HARMONICS ONLY");
    menu.addItem (4, "EVEN HARMONICS ONLY");
    return menu;
}

void FenkDrawEditor::showSpecMenu()
{
    auto menu = buildSpecMenu();
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&specButton), [self] (int id) {
        // The editor may be gone by the time the menu answers.
        if (self != nullptr)
            self->applySpecMenuResult (id);
    });
}

void FenkDrawEditor::applySpecMenuResult (int id)
{
    if (id < 1 || id > 4)
        return;
    // Comes after the id check, so a dismissed menu leaves no undo step.
    pushUndoSnapshot();
    applySpectralTool (id);
}

void FenkDrawEditor::applySpectralTool (int action)
{
    // Gain by harmonic number; the fundamental keeps its level when tilting. Harmonic 4 is
    // multiplied by about 1.62 for brighter and 0.62 for darker.
    auto gainOf = [action] (int h) -> float {
        switch (action)
        {
            case 1: return std::pow ((float) h, 0.35f);
            case 2: return std::pow ((float) h, -0.35f);
            case 3: return h % 2 == 0 ? 0.0f : 1.0f;
            case 4: return h % 2 == 0 ? 1.0f : 0.0f;
            default: return 1.0f;
        }
    };
    if (tool == toolHarmonics)
    {
        float strongest = 1.0e-9f;
        for (int h = 1; h <= numHarmonics; ++h)
        {
            harmonics[(size_t) h - 1] *= gainOf (h);
            strongest = std::max (strongest, harmonics[(size_t) h - 1]);
        }
        // The strongest level returns to 1. If the tool removed practically everything, such as
        // EVEN on a wave of odd harmonics, the remains are left unscaled.
        if (strongest > 1.0e-6f)
            for (auto& level : harmonics)
                level /= strongest;
        synthesizeHarmonics();
        repaint();
        return;
    }

    dirty = true;
    // With the node tool the samples may lag behind, and they are the input of the transform.
    if (! strokeActive)
        renderCurveSamples();
    const int n = (int) samples.size();
    if (n < 2)
        return;
    std::vector<float> buffer ((size_t) cycleSize * 2, 0.0f);
    resampleCycle (samples, buffer.data(), cycleSize);
    removeMean (buffer.data(), cycleSize);
    fft.performRealOnlyForwardTransform (buffer.data());
    // The constant part is cleared separately and the loop starts at bin 1, since a negative power
    // of 0 would be infinite.
    buffer[0] = buffer[1] = 0.0f;
    for (int bin = 1; bin <= cycleSize / 2; ++bin)
    {
        const float g = gainOf (bin);
        buffer[(size_t) (2 * bin)] *= g;
        buffer[(size_t) (2 * bin + 1)] *= g;
    }
    fft.performRealOnlyInverseTransform (buffer.data());
    // Measured over the whole cycle rather than the picked columns, so a narrow plot cannot
    // overstate the level.
    float peak = 1.0e-6f;
    for (int j = 0; j < cycleSize; ++j)
        peak = std::max (peak, std::abs (buffer[(size_t) j]));
    for (int i = 0; i < n; ++i)
    {
        const int at = juce::jlimit (0, cycleSize - 1, juce::roundToInt ((double) i / (n - 1) * (cycleSize - 1)));
        samples[(size_t) i] = juce::jlimit (-1.0f, 1.0f, 0.9f / peak * buffer[(size_t) at]);
    }
    // The filtered wave exists only in the samples; with the node tool the next render would
    // overwrite it.
    tool = toolPen;
    dirty = true;
    refreshToolRow();
    repaint();
}

void FenkDrawEditor::synthesizeHarmonics()
{
    const int N = std::max (plotBounds.getWidth(), 2);
    if ((int) samples.size() != N)
        samples.assign ((size_t) N, 0.0f);
    constexpr float twoPi = 6.2831855f;
    float peak = 1.0e-6f;
    for (int i = 0; i < N; ++i)
    {
        float s = 0.0f;
        // Dividing by N - 1 makes the plot show one full cycle, with the phase at zero in the
        // first column and a whole turn in the last.
        for (int h = 1; h <= numHarmonics; ++h)
            s += harmonics[(size_t) h - 1] * std::sin (twoPi * (float) h * (float) i / (float) (N - 1));
        samples[(size_t) i] = s;
        peak = std::max (peak, std::abs (s));
    }
    // Scaled to a peak of 0.9, so the levels set the balance between harmonics and not the
    // loudness. With all levels at 0 the floor of the peak leaves a flat line.
    for (auto& s : samples)
        s = juce::jlimit (-1.0f, 1.0f, 0.9f * s / peak);
    dirty = true;
}

void FenkDrawEditor::analyseHarmonics()
{
    harmonics.assign ((size_t) numHarmonics, 0.0f);
    if (samples.size() < 2)
        return;
    std::vector<float> buffer ((size_t) cycleSize * 2, 0.0f);
    resampleCycle (samples, buffer.data(), cycleSize);
    removeMean (buffer.data(), cycleSize);
    fft.performRealOnlyForwardTransform (buffer.data(), true);
    float strongest = 1.0e-9f;
    for (int h = 1; h <= numHarmonics; ++h)
    {
        // The buffer holds exactly one cycle, so bin h is harmonic h. Only the magnitude is kept;
        // resynthesis starts every harmonic as a sine, so the wave can change shape even when its
        // levels match.
        const float re = buffer[(size_t) (2 * h)], im = buffer[(size_t) (2 * h + 1)];
        harmonics[(size_t) h - 1] = std::sqrt (re * re + im * im);
        strongest = std::max (strongest, harmonics[(size_t) h - 1]);
    }
    // Levels become relative to the strongest, which gets 1.
    for (auto& level : harmonics)
        level /= strongest;
}

void FenkDrawEditor::nodesFromSamples()
{
    nodes.clear();
    // Nine nodes bound eight segments, so both lists need eight entries.
    curvatures.assign (8, 0.0f);
    segmentTypes.assign (8, 0);
    const int N = (int) samples.size();
    for (int i = 0; i <= 8; ++i)
    {
        const float x = (float) i / 8.0f;
        // With 201 samples, the node at 0.125 reads sample 25. Detail between the nine positions
        // is lost.
        const int at = N > 0 ? juce::jlimit (0, N - 1, (int) std::round (x * (float) (N - 1))) : 0;
        nodes.push_back ({ x, N > 0 ? samples[(size_t) at] : 0.0f, false });
    }
}

void FenkDrawEditor::cycleTool()
{
    switch (getMode())
    {
        case Mode::remap:
        case Mode::response:
        case Mode::mseg:
            // Switching during a stroke would clear the selection and drag state under it.
            if (strokeActive)
                return;
            // These modes flip curvePen and leave tool alone, and the switch adds no undo step.
            curvePen = ! curvePen;
            for (auto& n : nodes)
                n.selected = false;
            dragIndex = -1;
            dragKind = 0;
            renderCurveSamples();
            break;
        case Mode::eq:
            pushUndoSnapshot();
            tool = tool == toolPen ? toolNodes : toolPen;
            renderCurveSamples();
            break;
        case Mode::drawWave:
            pushUndoSnapshot();
            // The samples must show the current tool's wave before they are analysed or turned
            // into nodes.
            if (tool == toolHarmonics)
                synthesizeHarmonics();
            else
                renderCurveSamples();
            if (tool == toolNodes)
            {
                tool = toolPen;
                renderCurveSamples();
            }
            else if (tool == toolPen)
            {
                // Analysis reads the pen's wave, so it comes before the synthesis that overwrites
                // the samples.
                analyseHarmonics();
                tool = toolHarmonics;
                synthesizeHarmonics();
            }
            else
            {
                // The wave is read into nodes first; the render then replaces the samples with the
                // curve through those nodes.
                nodesFromSamples();
                tool = toolNodes;
                renderCurveSamples();
            }
            break;
    }
    refreshToolRow();
    repaint();
}
